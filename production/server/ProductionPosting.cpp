// The posting of production protocols on the stand-in server: srv_PostProduction, the routine behind the server
// method PostProduction(Doc_Id, out outCreatedDocs), called with the session's company, business group, user and
// session id and the protocol's id, inside one unit of work: a refusal raises with its reason (the texts of this
// folder's rows.sql) and leaves every table as it was.
//
// The server works the cost out again, whatever the client saved: a component's value is its base quantity x its
// item's unit cost (N_Item.UnitCost) to the cent, half away from zero; a produced line's value is the sum of its
// components' values. The components leave the protocol's store (its business group, else the session's) and the
// produced items come into it, each as an item entry of the production kind (EntryType 5) with its value entry at
// that value: the stock's value moves from the components to the products and the company's stock value stays what
// it was, so no general-ledger, contragent or VAT entry applies. The posted protocol (D_PostProductionProtHeader, its
// lines and components) is numbered from the production setup's posted series and takes the open one's place; the
// open one is deleted.
#include "base/server/PostingKit.h"
#include "production/server/ProductionRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>

namespace {

using namespace PostingKit;

// The production protocols' screens: the list and the card; the card's finish right posts.
constexpr int kProtocolList = 11420;
constexpr int kProtocolCard = 11421;

// The kind of the item entries of production (G_LItemEntry.EntryType): components out, products in.
constexpr auto kProductionItemEntry = static_cast<ItemEntryKind>(5);

struct TComponent {
    QString id, item, description;
    int lineNo = 0;
    qint64 quantity = 0;   // thousandths of the base unit
    qint64 unitCost = 0;   // ten-thousandths
    qint64 value = 0;      // cents
};

struct TProduced {
    QString id, item, description;
    int lineNo = 0;
    qint64 quantity = 0;   // thousandths of the base unit
    qint64 value = 0;      // cents: its components' values
    QList<TComponent> components;
};

// srv_PostProduction(company, bgroup, user, session, Doc_Id): [1, [posted protocol id]]. Refused, with nothing
// written: a user without the finish right of the protocols' screens, a protocol the company does not have (one posted
// already is named with its posted number), one without produced lines, a produced line without an item, with an item
// the company does not have, without a quantity or without components, a component without an item the company has or
// without a quantity, the day in a closed period or a text that names no day, a company without the posted series, a
// store going below 0 where the company does not allow it.
SqlResult postProduction(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostProduction");
    const QString doc = RoutineText(args, 4);
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, {kProtocolList, kProtocolCard});
    const QString company = caller.company, session = RoutineText(args, 1), user = caller.user;
    const Variant vCompany(company), vDoc(doc);

    const SqlResult head = db.Query(QStringLiteral("SELECT ifnull(DocumentNo, ''), PostingDate, DocumentDate, "
                                                   "ifnull(Businessgroup_Id, '') FROM D_ProductionProtHeader "
                                                   "WHERE Comp_Id = ?1 AND Id = ?2"),
                                    {vCompany, vDoc});
    if (head.rows.isEmpty()) {
        const SqlResult posted = db.Query(QStringLiteral("SELECT DocumentNo, ifnull(ProtocolNo, '') FROM "
                                                         "D_PostProductionProtHeader WHERE Comp_Id = ?1 AND "
                                                         "Protocol_Id = ?2"),
                                          {vCompany, vDoc});
        if (!posted.rows.isEmpty()) {
            const QString no = VarToStr(posted.rows[0][1]);
            Refuse(db, "err_PostProduction_Posted",
                   QStringLiteral("Протокол за производство %1 е осчетоводен вече (%2)."),
                   {no.isEmpty() ? doc : no, VarToStr(posted.rows[0][0])});
        }
        Refuse(db, "err_PostProduction_NoDocument", QStringLiteral("Фирмата няма протокол за производство \"%1\"."),
               {doc});
    }
    const QList<Variant> &h = head.rows[0];
    const QString protocolNo = VarToStr(h[0]).trimmed();
    const QString name = protocolNo.isEmpty() ? doc : protocolNo;
    QString day = DayOf(db, h[1], QStringLiteral("Датата на осчетоводяване на протокол %1").arg(name));
    if (day.isEmpty()) day = DayOf(db, h[2], QStringLiteral("Датата на протокол %1").arg(name));
    if (day.isEmpty()) day = Today(db);
    RefuseClosedDate(db, company, day, name);
    const QString store = VarToStr(h[3]).trimmed().isEmpty() ? session : VarToStr(h[3]).trimmed();

    // The produced lines and their components, checked before anything is written.
    const SqlResult lineRows = db.Query(
        QStringLiteral("SELECT l.Id, ifnull(l.Item_Id, ''), ifnull(i.Description, ''), l.Line_No, l.Quantity_Base, "
                       "l.Quantity, i.Id IS NOT NULL FROM D_ProductionProtLine l LEFT JOIN N_Item i "
                       "ON i.Comp_Id = l.Comp_Id AND i.Id = l.Item_Id WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 "
                       "ORDER BY l.Line_No, l.Id"),
        {vCompany, vDoc});
    if (lineRows.rows.isEmpty())
        Refuse(db, "err_PostProduction_NoLines",
               QStringLiteral("Протокол за производство %1 няма артикули за производство."), {name});
    QList<TProduced> lines;
    QMap<QString, qint64> taken;   // component item -> base quantity out of the store, thousandths
    qint64 total = 0;
    for (const auto &r : lineRows.rows) {
        TProduced p;
        p.id = VarToStr(r[0]);
        p.item = VarToStr(r[1]).trimmed();
        p.description = VarToStr(r[2]);
        p.lineNo = r[3].ToInt();
        // The base quantity; a line saved without it (0) counts its quantity.
        p.quantity = Thousandths(r[4]);
        if (p.quantity == 0) p.quantity = Thousandths(r[5]);
        const QString line = QString::number(p.lineNo);
        if (p.item.isEmpty())
            Refuse(db, "err_PostProduction_NoItem", QStringLiteral("Ред %1 на протокол %2 няма артикул."),
                   {line, name});
        if (r[6].ToInt() != 1)
            Refuse(db, "err_PostProduction_UnknownItem",
                   QStringLiteral("Ред %1 на протокол %2: фирмата няма артикул %3."), {line, name, p.item});
        if (p.quantity <= 0)
            Refuse(db, "err_PostProduction_NoQuantity", QStringLiteral("Ред %1 (%2) на протокол %3 няма количество."),
                   {line, p.item, name});
        const SqlResult compRows =
            db.Query(QStringLiteral(
                         "SELECT c.Id, ifnull(c.Item_Id, ''), ifnull(i.Description, ''), c.Line_No, c.Quantity_Base, "
                         "c.Quantity, i.Id IS NOT NULL, ifnull(i.UnitCost, 0) FROM D_ProductionProtLineDetail c "
                         "LEFT JOIN N_Item i ON i.Comp_Id = c.Comp_Id AND i.Id = c.Item_Id "
                         "WHERE c.Comp_Id = ?1 AND c.Master_Id = ?2 AND c.MasterLine_Id = ?3 ORDER BY c.Line_No, c.Id"),
                     {vCompany, vDoc, Variant(p.id)});
        if (compRows.rows.isEmpty())
            Refuse(db, "err_PostProduction_NoComponents", QStringLiteral("Ред %1 (%2) на протокол %3 няма съставки."),
                   {line, p.item, name});
        for (const auto &c : compRows.rows) {
            TComponent k;
            k.id = VarToStr(c[0]);
            k.item = VarToStr(c[1]).trimmed();
            k.description = VarToStr(c[2]);
            k.lineNo = c[3].ToInt();
            k.quantity = Thousandths(c[4]);
            if (k.quantity == 0) k.quantity = Thousandths(c[5]);
            k.unitCost = TenThousandths(c[7]);
            const QString component = QString::number(k.lineNo);
            if (k.item.isEmpty() || c[6].ToInt() != 1)
                Refuse(db, "err_PostProduction_NoComponentItem",
                       QStringLiteral("Съставка %1 на ред %2 на протокол %3 няма артикул или фирмата го няма."),
                       {component, line, name});
            if (k.quantity <= 0)
                Refuse(db, "err_PostProduction_NoComponentQuantity",
                       QStringLiteral("Съставка %1 (%2) на ред %3 на протокол %4 няма количество."),
                       {component, k.item, line, name});
            k.value = DivRound(__int128(k.quantity) * k.unitCost, 100000);
            p.value += k.value;
            taken[k.item] += k.quantity;
            p.components << k;
        }
        total += p.value;
        lines << p;
    }
    // A component that is also produced by the protocol counts only what leaves the store.
    QList<TStockTaken> out;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) out << TStockTaken{it.key(), it.value()};
    RefuseStoreBelowZero(db, company, store, name, out);

    // The posted number: the setup's posted series.
    const QString series = VarToStr(db.Query(QStringLiteral("SELECT ifnull(PostProductionSerie_Id, '') FROM "
                                                            "C_ProductionSetup WHERE Id = ?1"),
                                             {vCompany})
                                        .rows.value(0)
                                        .value(0))
                               .trimmed();
    if (series.isEmpty())
        Refuse(db, "err_PostProduction_NoSeries",
               QStringLiteral("Фирмата няма серия за номерата на осчетоводените протоколи за производство."));
    const QString number = NextDocumentNo(db, company, series, name, {{QStringLiteral("D_PostProductionProtHeader")}});

    // The posted protocol.
    const QString posted = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString now = NowText(db);
    db.Query(QStringLiteral("INSERT INTO D_PostProductionProtHeader (Id, Comp_Id, Protocol_Id, ProtocolNo, Series_Id, "
                            "DocumentNo, DocumentDate, PostingDate, Description, PerfEmployee_Name, QAEmployee_Name, "
                            "Businessgroup_Id, TotalCost, Comment, User_Id, C_User_Id, C_Datetime) "
                            "SELECT ?3, Comp_Id, Id, DocumentNo, ?4, ?5, ifnull(DocumentDate, ?6), ?6, Description, "
                            "PerfEmployee_Name, QAEmployee_Name, ?7, ?8, Comment, ?9, ?9, ?10 "
                            "FROM D_ProductionProtHeader WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(posted), Variant(series), Variant(number), Variant(day), Variant(store),
              Money(total), Variant(user), Variant(now)});
    const TPostedDocument pdoc{company, posted, number, day, session, QString(), store};
    const QString text = QStringLiteral("Производство по протокол %1").arg(number);
    for (const TProduced &p : lines) {
        const QString postedLine =
            posted + QStringLiteral("-") + QString::number(p.lineNo) + QStringLiteral("-") + p.id;
        db.Query(QStringLiteral("INSERT INTO D_PostProductionProtLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, "
                                "Recipe_Id, Measure_Id, Quantity, QtyPerUnitOfMeasure, Quantity_Base, "
                                "BusinessGroup_Id, TotalCost, SerialNo, PartNo) "
                                "SELECT ?3, Comp_Id, ?4, Line_No, Item_Id, Recipe_Id, Measure_Id, Quantity, "
                                "QtyPerUnitOfMeasure, ?5, ifnull(BusinessGroup_Id, ?6), ?7, SerialNo, PartNo "
                                "FROM D_ProductionProtLine WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(p.id), Variant(postedLine), Variant(posted), Variant(double(p.quantity) / 1000.0),
                  Variant(store), Money(p.value)});
        for (const TComponent &k : p.components) {
            db.Query(
                QStringLiteral("INSERT INTO D_PostProductionProtLineDetail (Id, Comp_Id, Master_Id, MasterLine_Id, "
                               "Line_No, BusinessGroup_Id, Item_Id, Measure_Id, Quantity, QtyPerUnitOfMeasure, "
                               "Quantity_Base, UnitCost, TotalCost, PartNo) "
                               "SELECT ?3, Comp_Id, ?4, ?5, Line_No, ifnull(BusinessGroup_Id, ?6), Item_Id, "
                               "Measure_Id, Quantity, QtyPerUnitOfMeasure, ?7, ?8, ?9, PartNo "
                               "FROM D_ProductionProtLineDetail WHERE Comp_Id = ?1 AND Id = ?2"),
                {vCompany, Variant(k.id), Variant(postedLine + QStringLiteral("-") + k.id), Variant(posted),
                 Variant(postedLine), Variant(store), Variant(double(k.quantity) / 1000.0),
                 Variant(double(k.unitCost) / 10000.0), Money(k.value)});
            const double q = double(k.quantity) / 1000.0;
            const qint64 e = WriteItemEntry(db, pdoc, kProductionItemEntry, k.item, text, -q);
            WriteValueEntry(db, pdoc, kProductionItemEntry, e, k.item, -q, -k.value, 0);
        }
        const double q = double(p.quantity) / 1000.0;
        const qint64 e = WriteItemEntry(db, pdoc, kProductionItemEntry, p.item, text, q);
        WriteValueEntry(db, pdoc, kProductionItemEntry, e, p.item, q, p.value, 0);
    }
    db.Query(QStringLiteral("DELETE FROM D_ProductionProtLineDetail WHERE Comp_Id = ?1 AND Master_Id = ?2"),
             {vCompany, vDoc});
    db.Query(QStringLiteral("DELETE FROM D_ProductionProtLine WHERE Comp_Id = ?1 AND Master_Id = ?2"),
             {vCompany, vDoc});
    db.Query(QStringLiteral("DELETE FROM D_ProductionProtHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc});
    LogPosting(db, args, "PostProduction", doc,
               QStringLiteral("Document_Id=%1; DocumentNo=%2; TotalCost=%3").arg(posted, number, MoneyText(total)));
    return Answer({Variant(1), Variant(TVariantArray{Variant(posted)})});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostProduction"), 5, 5, postProduction);
    AddProductionPlanRoutines(registry);
}
