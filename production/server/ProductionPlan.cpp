// A production protocol generated from a line of a production plan: usp_GenProductionProtocol(company, bgroup, user,
// plan line, recipe, quantity), called by the plan screen with the session's values, as one unit of work. The open
// protocol gets one produced line (the recipe's item, the quantity in the recipe's unit) and the recipe's lines as its
// components, each at the line's base quantity x its quantity per base unit of the product (to 3 decimals); the
// produced line's UnitCost is the value of its components (each base quantity x its item's unit cost rounded up to
// 3 decimals, then added). The number comes from the production setup's series of generated protocols, else its
// series of protocols. The plan line names the protocol. Answer: one row [0, the protocol's id].
#include "production/server/ProductionRoutines.h"

#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

using namespace PostingKit;

// The plan's screen and the protocols' screens: inserting a protocol is their insert right.
const QList<int> kGenerationForms = {3790, 11420, 11421};

// Refused with nothing written: a user without the insert right, a plan line the company does not have, one that has
// a protocol already (open or posted), a recipe that is not the line's or that the company does not have, a recipe
// without lines, a quantity of 0 or less, a company without a series to number the protocol.
SqlResult genProductionProtocol(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_GenProductionProtocol");
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2),
                                                    RoutineRight::Insert, kGenerationForms);
    const QString company = caller.company, group = RoutineText(args, 1), user = caller.user;
    const QString planLine = RoutineText(args, 3), recipe = RoutineText(args, 4);
    bool ok = false;
    const double quantity = NumberOf(args.value(5), &ok);
    const Variant vCompany(company);

    const SqlResult plan = db.Query(QStringLiteral("SELECT ifnull(Recipe_id, ''), ifnull(Protocol_Id, '') FROM "
                                                   "N_ProductionPlan WHERE Comp_Id = ?1 AND Id = ?2"),
                                    {vCompany, Variant(planLine)});
    if (plan.rows.isEmpty())
        Refuse(db, "err_GenProduction_NoPlanLine", QStringLiteral("Фирмата няма ред на производствен план \"%1\"."),
               {planLine});
    const QString protocol = VarToStr(plan.rows[0][1]).trimmed();
    if (!protocol.isEmpty() &&
        !db.Query(QStringLiteral("SELECT 1 FROM D_ProductionProtHeader WHERE Comp_Id = ?1 AND Id = ?2 UNION ALL "
                                 "SELECT 1 FROM D_PostProductionProtHeader WHERE Comp_Id = ?1 AND Protocol_Id = ?2"),
                  {vCompany, Variant(protocol)})
             .rows.isEmpty())
        Refuse(db, "err_GenProduction_Generated",
               QStringLiteral("По реда на плана вече е създаден протокол за производство."));
    if (recipe.isEmpty() || VarToStr(plan.rows[0][0]).trimmed().compare(recipe, Qt::CaseInsensitive) != 0)
        Refuse(db, "err_NoRecipeFound", QStringLiteral("Няма избрана рецепта."));
    if (!ok || quantity <= 0) Refuse(db, "err_NoQuantity", QStringLiteral("Няма въведено количество."));
    const SqlResult head = db.Query(QStringLiteral("SELECT ifnull(Item_Id, ''), Measure_Id, QtyPerUnitOfMeasure, "
                                                   "ifnull(Description, '') FROM N_Recipe WHERE Comp_Id = ?1 AND "
                                                   "Id = ?2"),
                                    {vCompany, Variant(recipe)});
    if (head.rows.isEmpty() || VarToStr(head.rows[0][0]).isEmpty())
        Refuse(db, "err_NoRecipeFound", QStringLiteral("Няма избрана рецепта."));
    const SqlResult lines = db.Query(
        QStringLiteral("SELECT d.Item_Id, d.Measure_Id, d.QtyPerUnitOfMeasure, d.BaseQuantity, ifnull(i.UnitCost, 0) "
                       "FROM N_RecipeDetail d LEFT JOIN N_Item i ON i.Comp_Id = d.Comp_Id AND i.Id = d.Item_Id "
                       "WHERE d.Comp_Id = ?1 AND d.Master_Id = ?2 ORDER BY d.Line_No, d.Id"),
        {vCompany, Variant(recipe)});
    if (lines.rows.isEmpty()) Refuse(db, "err_GenProduction_NoRecipeLines", QStringLiteral("Рецептата няма суровини."));

    const SqlResult setup = db.Query(QStringLiteral("SELECT ifnull(nullif(RecipeProductionSerie_Id, ''), "
                                                    "ifnull(ProductionSerie_Id, '')) FROM C_ProductionSetup "
                                                    "WHERE Id = ?1"),
                                     {vCompany});
    const QString series = VarToStr(setup.rows.value(0).value(0)).trimmed();
    if (series.isEmpty())
        Refuse(db, "err_GenProduction_NoSeries",
               QStringLiteral("Фирмата няма серия за номерата на протоколите за производство."));
    const QString number = NextDocumentNo(db, company, series, planLine, {{QStringLiteral("D_ProductionProtHeader")}});

    const QString id = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString day = Today(db), now = NowText(db);
    db.Query(QStringLiteral("INSERT INTO D_ProductionProtHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, "
                            "PostingDate, Description, Businessgroup_Id, ProductionPlan_Id, User_Id, C_User_Id, "
                            "C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?8, ?9, ?9, ?10)"),
             {Variant(id), vCompany, Variant(series), Variant(number), Variant(day), head.rows[0][3], Variant(group),
              Variant(planLine), Variant(user), Variant(now)});
    const qint64 qty = Thousandths(Variant(quantity));
    qint64 factor = PostingKit::Thousandths(head.rows[0][2]);
    if (factor <= 0) factor = 1000;
    const qint64 base = DivRound(__int128(qty) * factor, 1000);
    const QString line = id + QStringLiteral("-1");
    qint64 cost = 0;   // thousandths of the currency: each component's value rounded up to 3 decimals
    int no = 0;
    for (const auto &r : lines.rows) {
        // BaseQuantity has 6 decimals: millionths.
        const qint64 perUnit = qRound64(NumberOf(r[3]) * 1000000.0);
        const qint64 compBase = DivRound(__int128(base) * perUnit, 1000000);
        qint64 compFactor = Thousandths(r[2]);
        if (compFactor <= 0) compFactor = 1000;
        const qint64 compQty = DivRound(__int128(compBase) * 1000, compFactor);
        cost += DivRound(__int128(compBase) * TenThousandths(r[4]), 10000);
        db.Query(QStringLiteral("INSERT INTO D_ProductionProtLineDetail (Id, Comp_Id, Master_Id, MasterLine_Id, "
                                "Line_No, BusinessGroup_Id, Item_Id, Measure_Id, Quantity, QtyPerUnitOfMeasure, "
                                "Quantity_Base, BaseQuantity) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                                "?12)"),
                 {Variant(line + QStringLiteral("-") + QString::number(++no)), vCompany, Variant(id), Variant(line),
                  Variant(no), Variant(group), r[0], r[1], Variant(double(compQty) / 1000.0),
                  Variant(double(compFactor) / 1000.0), Variant(double(compBase) / 1000.0), r[3]});
    }
    db.Query(QStringLiteral("INSERT INTO D_ProductionProtLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Recipe_Id, "
                            "Measure_Id, Quantity, QtyPerUnitOfMeasure, Quantity_Base, BusinessGroup_Id, UnitCost) "
                            "VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
             {Variant(line), vCompany, Variant(id), head.rows[0][0], Variant(recipe), head.rows[0][1],
              Variant(double(qty) / 1000.0), Variant(double(factor) / 1000.0), Variant(double(base) / 1000.0),
              Variant(group), Variant(double(cost) / 1000.0)});
    db.Query(QStringLiteral("UPDATE N_ProductionPlan SET Protocol_Id = ?3, C_User_Id = ?4, C_Datetime = ?5 "
                            "WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, Variant(planLine), Variant(id), Variant(user), Variant(now)});
    return Answer({QStringLiteral("Result"), QStringLiteral("Id")}, {Variant(0), Variant(id)});
}

}   // namespace

void AddProductionPlanRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_GenProductionProtocol"), 6, 6, genProductionProtocol);
}
