// A production protocol generated from a line of a production plan: usp_GenProductionProtocol(company, bgroup, user,
// plan line, recipe, quantity), called by the plan screen with the session's values, as one unit of work. The open
// protocol gets one produced line (the recipe's item, the quantity in the recipe's unit) and the recipe's lines as its
// components, each at the line's base quantity x its quantity per base unit of the product (to 3 decimals); the
// produced line's UnitCost is the value of its components (each base quantity x its item's unit cost rounded up to
// 3 decimals, then added). The number comes from the production setup's series of generated protocols, else its
// series of protocols. The plan line names the protocol. Answer: one row [0, the protocol's id, ""]; a refused
// generation answers [-1, "", its reason] (a user without the right is refused outright, as an error).
#include "production/server/ProductionRoutines.h"

#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

using namespace PostingKit;

// The plan's screen and the protocols' screens: inserting a protocol is their insert right.
const QList<int> kGenerationForms = {3790, 11420, 11421};

// Refused with nothing written (answered with the reason): a plan line the company does not have, one that has
// a protocol already (open or posted), a recipe that is not the line's or that the company does not have, a recipe
// without lines, a quantity of 0 or less, a company without a series to number the protocol. A user without the
// insert right is refused outright.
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
    // A refusal is answered with its reason (nothing is written before the last check): [-1, "", the reason].
    const auto refused = [&db](const char *key, const QString &fallback, const QStringList &values = {}) {
        return Answer({QStringLiteral("Result"), QStringLiteral("Id"), QStringLiteral("ErrMsg")},
                      {Variant(-1), Variant(QString()), Variant(Message(db, key, fallback, values))});
    };

    const SqlResult plan = db.Query(QStringLiteral("SELECT ifnull(Recipe_id, ''), ifnull(Protocol_Id, '') FROM "
                                                   "N_ProductionPlan WHERE Comp_Id = ?1 AND Id = ?2"),
                                    {vCompany, Variant(planLine)});
    if (plan.rows.isEmpty())
        return refused("err_GenProduction_NoPlanLine", QStringLiteral("Фирмата няма ред на производствен план \"%1\"."),
                       {planLine});
    const QString protocol = VarToStr(plan.rows[0][1]).trimmed();
    if (!protocol.isEmpty() &&
        !db.Query(QStringLiteral("SELECT 1 FROM D_ProductionProtHeader WHERE Comp_Id = ?1 AND Id = ?2 UNION ALL "
                                 "SELECT 1 FROM D_PostProductionProtHeader WHERE Comp_Id = ?1 AND Protocol_Id = ?2"),
                  {vCompany, Variant(protocol)})
             .rows.isEmpty())
        return refused("err_GenProduction_Generated",
                       QStringLiteral("По реда на плана вече е създаден протокол за производство."));
    if (recipe.isEmpty() || VarToStr(plan.rows[0][0]).trimmed().compare(recipe, Qt::CaseInsensitive) != 0)
        return refused("err_NoRecipeFound", QStringLiteral("Няма избрана рецепта."));
    if (!ok || quantity <= 0) return refused("err_NoQuantity", QStringLiteral("Няма въведено количество."));
    const SqlResult head = db.Query(QStringLiteral("SELECT ifnull(Item_Id, ''), Measure_Id, QtyPerUnitOfMeasure, "
                                                   "ifnull(Description, '') FROM N_Recipe WHERE Comp_Id = ?1 AND "
                                                   "Id = ?2"),
                                    {vCompany, Variant(recipe)});
    if (head.rows.isEmpty() || VarToStr(head.rows[0][0]).isEmpty())
        return refused("err_NoRecipeFound", QStringLiteral("Няма избрана рецепта."));
    const SqlResult lines = db.Query(
        QStringLiteral("SELECT d.Item_Id, d.Measure_Id, d.QtyPerUnitOfMeasure, d.BaseQuantity, ifnull(i.UnitCost, 0) "
                       "FROM N_RecipeDetail d LEFT JOIN N_Item i ON i.Comp_Id = d.Comp_Id AND i.Id = d.Item_Id "
                       "WHERE d.Comp_Id = ?1 AND d.Master_Id = ?2 ORDER BY d.Line_No, d.Id"),
        {vCompany, Variant(recipe)});
    if (lines.rows.isEmpty())
        return refused("err_GenProduction_NoRecipeLines", QStringLiteral("Рецептата няма суровини."));

    const SqlResult setup = db.Query(QStringLiteral("SELECT ifnull(nullif(RecipeProductionSerie_Id, ''), "
                                                    "ifnull(ProductionSerie_Id, '')) FROM C_ProductionSetup "
                                                    "WHERE Id = ?1"),
                                     {vCompany});
    const QString series = VarToStr(setup.rows.value(0).value(0)).trimmed();
    if (series.isEmpty())
        return refused("err_GenProduction_NoSeries",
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
    return Answer({QStringLiteral("Result"), QStringLiteral("Id"), QStringLiteral("ErrMsg")},
                  {Variant(0), Variant(id), Variant(QString())});
}

// ---- usp_CreateTransferFromPlan ------------------------------------------------------------------------------------

// The transfer screen of a plan line and the plan: moving the components is their insert right.
const QList<int> kTransferForms = {12030, 3790};

SqlResult transferAnswer(int result, const QString &numbers, const QString &error)
{
    return Answer({QStringLiteral("Result"), QStringLiteral("Doc_No"), QStringLiteral("ErrMsg")},
                  {Variant(result), Variant(numbers), Variant(error)});
}

// usp_CreateTransferFromPlan(company, generation, user, bgroup): the rows the session wrote under the generation
// into D_ProductionPlanTransfer become the inventory's unposted transfers into the session's store, one per store the
// components come from, numbered from the inventory setup's transfer series, each line at its item's base unit and
// unit cost. The free quantity is checked again here: a store's stock less what its unshipped transfers already
// take. Answer [1, the numbers, ""]; a refusal answers [0, "", its reason] and leaves nothing: the generation's rows
// go, no transfer is written. A user without the insert right is refused outright.
SqlResult createTransferFromPlan(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CreateTransferFromPlan");
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2),
                                                    RoutineRight::Insert, kTransferForms);
    const QString company = caller.company, generation = RoutineText(args, 1), user = caller.user;
    const QString target = RoutineText(args, 3);
    const Variant vCompany(company), vGeneration(generation);
    const auto dropRows = [&] {
        db.Query(QStringLiteral("DELETE FROM D_ProductionPlanTransfer WHERE Comp_id = ?1 AND Gen_id = ?2"),
                 {vCompany, vGeneration});
    };
    const auto refused = [&](const char *key, const QString &fallback, const QStringList &values) {
        dropRows();
        return transferAnswer(0, QString(), Message(db, key, fallback, values));
    };
    if (!DatabaseHasTable(db, QStringLiteral("D_TransferHeader")))
        return refused("err_CreateTransfer_NoInventory", QStringLiteral("Трансферите на склада не са инсталирани."),
                       {});
    // Only the session's own rows of the generation count: another user's rows are not this user's request.
    const SqlResult rows = db.Query(
        QStringLiteral("SELECT t.BusinessGroup_id, t.Item_id, SUM(t.Quantity), i.Description, i.Measure_Id, "
                       "ifnull(i.UnitCost, 0), ifnull(i.UnitPrice, 0), count(i.Id) FROM D_ProductionPlanTransfer t "
                       "LEFT JOIN N_Item i ON i.Comp_Id = t.Comp_id AND i.Id = t.Item_id WHERE t.Comp_id = ?1 AND "
                       "t.Gen_id = ?2 AND t.C_User_id = ?3 GROUP BY t.BusinessGroup_id, t.Item_id "
                       "ORDER BY t.BusinessGroup_id, t.Item_id"),
        {vCompany, vGeneration, Variant(user)});
    if (rows.rows.isEmpty()) return refused("err_NoLineForTrandfer", QStringLiteral("Няма редове за трансфер!"), {});
    for (const auto &r : rows.rows) {
        const QString store = VarToStr(r[0]).trimmed(), item = VarToStr(r[1]).trimmed();
        const qint64 qty = Thousandths(r[2]);
        if (r[7].ToInt64() == 0)
            return refused("err_CreateTransfer_NoItem", QStringLiteral("Фирмата няма артикул \"%1\"."), {item});
        if (qty <= 0)
            return refused("err_CreateTransfer_Quantity",
                           QStringLiteral("Количеството за трансфер на \"%1\" от обект %2 трябва да е над 0."),
                           {item, store});
        if (store.isEmpty() || store.compare(target, Qt::CaseInsensitive) == 0)
            return refused("err_CreateTransfer_SameStore",
                           QStringLiteral("Артикул \"%1\" не може да се прехвърли от обект \"%2\" в същия обект."),
                           {item, store});
        if (db.Query(QStringLiteral("SELECT 1 FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = ?2"),
                     {vCompany, Variant(store)})
                .rows.isEmpty())
            return refused("err_CreateTransfer_NoStore", QStringLiteral("Фирмата няма обект \"%1\"."), {store});
        const qint64 stock = Thousandths(
            db.Query(QStringLiteral("SELECT ifnull(SUM(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = ?1 AND "
                                    "Item_Id = ?2 AND BusinessGroup_Id = ?3"),
                     {vCompany, Variant(item), Variant(store)})
                .rows[0][0]);
        const qint64 taken = Thousandths(
            db.Query(QStringLiteral("SELECT ifnull(SUM(l.Quantity_Base - l.QtyShipped), 0) FROM D_TransferLine l JOIN "
                                    "D_TransferHeader h ON h.Id = l.Master_Id WHERE h.Comp_Id = ?1 AND "
                                    "h.Businessgroup_Id = ?3 AND l.Item_Id = ?2 AND l.Quantity_Base > l.QtyShipped"),
                     {vCompany, Variant(item), Variant(store)})
                .rows[0][0]);
        if (qty > stock - taken)
            return refused("err_NotEnoughFreeQty",
                           QStringLiteral("Недостатъчно свободно количество: \"%1\" в обект %2 има свободни %3, "
                                          "а се иска %4."),
                           {item, store, QString::number(double(stock - taken) / 1000.0, 'f', 3),
                            QString::number(double(qty) / 1000.0, 'f', 3)});
    }
    const SqlResult setup = db.Query(QStringLiteral("SELECT ifnull(TransferSeries_Id, ''), DefaultTransitBG FROM "
                                                    "C_InventorySetup WHERE Id = ?1"),
                                     {vCompany});
    const QString series = VarToStr(setup.rows.value(0).value(0)).trimmed();
    if (series.isEmpty())
        return refused("err_GetSeriesNo", QStringLiteral("Фирмата няма серия за номерата на трансферите."), {});
    const Variant transit = setup.rows.value(0).value(1);

    const QString day = Today(db), now = NowText(db);
    QStringList numbers;
    QString header, store;
    int line = 0;
    for (const auto &r : rows.rows) {
        if (header.isEmpty() || VarToStr(r[0]).trimmed().compare(store, Qt::CaseInsensitive) != 0) {
            store = VarToStr(r[0]).trimmed();
            header = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
            const QString number =
                NextDocumentNo(db, company, series, generation, {{QStringLiteral("D_TransferHeader")}});
            numbers << number;
            line = 0;
            db.Query(QStringLiteral("INSERT INTO D_TransferHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, "
                                    "PostingDate, Businessgroup_Id, InTransitBGroup_Id, RecvBGroup_Id, Comment, "
                                    "User_Id, C_Businessgroup_Id, C_User_Id, C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, "
                                    "?5, ?6, ?7, ?8, ?9, ?10, ?8, ?10, ?11)"),
                     {Variant(header), vCompany, Variant(series), Variant(number), Variant(day), Variant(store),
                      transit, Variant(target),
                      Variant(Message(db, "msg_TransferFromPlanComment", QStringLiteral("Суровини за производство"))),
                      Variant(user), Variant(now)});
        }
        const qint64 qty = Thousandths(r[2]);
        const qint64 costCents = DivRound(__int128(qty) * TenThousandths(r[5]), 100000);
        const qint64 valueCents = DivRound(__int128(qty) * TenThousandths(r[6]), 100000);
        db.Query(QStringLiteral("INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Description, "
                                "Measure_Id, Quantity, QtyPerUnit, Quantity_Base, UnitPrice, UnitCost, TotalValue, "
                                "TotalCost, ShipFromBg, ShipToBg, C_User_Id, C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, "
                                "?6, ?7, ?8, 1, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)"),
                 {Variant(header + QStringLiteral("-") + QString::number(line + 1)), vCompany, Variant(header),
                  Variant(++line), r[1], r[3], r[4], Variant(double(qty) / 1000.0), r[6], r[5], Money(valueCents),
                  Money(costCents), Variant(store), Variant(target), Variant(user), Variant(now)});
        db.Query(QStringLiteral("UPDATE D_TransferHeader SET TotalCost = TotalCost + ?2, TotalValue = TotalValue + ?3 "
                                "WHERE Id = ?1"),
                 {Variant(header), Money(costCents), Money(valueCents)});
    }
    dropRows();
    return transferAnswer(1, numbers.join(QStringLiteral(", ")), QString());
}

}   // namespace

void AddProductionPlanRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_GenProductionProtocol"), 6, 6, genProductionProtocol);
    registry.AddProcedure(QStringLiteral("usp_CreateTransferFromPlan"), 4, 4, createTransferFromPlan);
}
