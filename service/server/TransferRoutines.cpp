// The workshop's stock transfers: the parts an order needs moved into the workshop, the parts a changed order no
// longer needs moved back, and the free quantities of a store (docs/workshop.md, "Transfers").
//
// usp_CallTransferForNeededQty(company, source, transit, workshop, user, order): writes one transfer (not shipped)
//   from the source store through the transit store into the order's workshop, with one line per part line of the
//   order whose _CalculatedQty is above 0 (that quantity, in the item's base unit), ServiceOrder_Id the order and the
//   order's number as its comment, numbered from the inventory setup's transfer series. Answer [Doc_Id, Error,
//   ErrMsg]: Error 0 and the transfer's id, or Error 1 and the reason with nothing written (no such order, no line
//   to transfer, a store the company does not have, the same store twice, no transfer series). Runs as the
//   session's user in its company with the edit right of a screen that transfers an order's parts (the work order
//   screens' or the workshop's) and the insert right of the transfers.
// usp_CorrectTransfer(company, workshop, store, order, deleted codes): reads only. The rows [Quantity, Item_id] of
//   what the workshop holds for the order above what its part lines need now: per item, what the order's transfers
//   from the store into the workshop asked for, less what its transfers back to the store asked for, less the base
//   quantities of the order's part lines. The deleted codes (";"-separated) name items the order lost a line of; an
//   item no line needs any more is returned whole whether or not it is named.
// fn_GetAllFreeQty(company, store): rows [Item_Id, FreeQty]: per item, the store's stock (its item entries) less the
//   base quantities of the open service orders' part lines taken from that store; only items with a free quantity
//   above 0, by item.
#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QUuid>

namespace {

using namespace PostingKit;

// The screens that transfer an order's needed parts: the dealer edition's work order list and card (860050, 860051)
// and the workshop's order list and card (the last: a refusal names it).
const QList<int> kOrderForms{860050, 860051, 10480, 10481};
const QList<int> kTransferForms{10410, 10411};

QString newId(const char *prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).left(23).toUpper();
}

SqlResult transferAnswer(const QString &doc, int error, const QString &message)
{
    return Answer({QStringLiteral("Doc_Id"), QStringLiteral("Error"), QStringLiteral("ErrMsg")},
                  {doc.isEmpty() ? Variant::Null() : Variant(doc), Variant(error),
                   message.isEmpty() ? Variant::Null() : Variant(message)});
}

SqlResult callTransferForNeededQty(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CallTransferForNeededQty");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 4), RoutineRight::Edit, kOrderForms);
    const QString company = caller.company;
    // The transfer is written for the user: it takes the right to write transfers too.
    if (!RoutineUserHolds(db, company, caller.user, RoutineRight::Insert, kTransferForms))
        Refuse(db, "err_TransferInsertNotAllowed",
               QStringLiteral("Текущият потребител няма права за създаване на трансфери (форма с код : 10411)."));
    const QString source = RoutineText(args, 1).trimmed(), transit = RoutineText(args, 2).trimmed(),
                  workshop = RoutineText(args, 3).trimmed(), order = RoutineText(args, 5).trimmed();
    const Variant vc(company), vo(order);

    const SqlResult head = db.Query(QStringLiteral("SELECT DocumentNo, BusinessGroup_Id FROM D_ServiceOrderHeader "
                                                   "WHERE Comp_Id = ?1 AND Id = ?2"),
                                    {vc, vo});
    if (head.rows.isEmpty())
        return transferAnswer({}, 1,
                              Message(db, "err_ServiceOrderNotFound",
                                      QStringLiteral("Сервизната поръчка \"%1\" не е намерена."), {order}));
    const QString number = VarToStr(head.rows[0][0]).trimmed();
    const QString receiver = workshop.isEmpty() ? VarToStr(head.rows[0][1]).trimmed() : workshop;

    auto known = [&](const QString &group) {
        return !group.isEmpty() &&
            !db.Query(QStringLiteral("SELECT 1 FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = ?2"),
                      {vc, Variant(group)})
                 .rows.isEmpty();
    };
    if (!known(source) || !known(transit) || !known(receiver) || source == receiver)
        return transferAnswer(
            {}, 1,
            Message(db, "err_TransferObjects",
                    QStringLiteral("Изберете склад-изпращач и транзитен склад на фирмата, различни от сервиза.")));

    const SqlResult lines = db.Query(
        QStringLiteral("SELECT l.Code, sum(l._CalculatedQty) FROM D_ServiceOrderLine l JOIN N_Item i ON i.Comp_Id = "
                       "l.Comp_Id AND i.Id = l.Code WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND l.Type = 1 AND "
                       "l._CalculatedQty > 0 GROUP BY l.Code ORDER BY min(l.Line_No)"),
        {vc, vo});
    if (lines.rows.isEmpty())
        return transferAnswer({}, 1,
                              Message(db, "err_EmptyTransferLines",
                                      QStringLiteral("Няма редове за трансфер: наличностите покриват поръчката.")));
    const QString series =
        VarToStr(db.Query(QStringLiteral("SELECT TransferSeries_Id FROM C_InventorySetup WHERE Id = ?1"), {vc})
                     .rows.value(0)
                     .value(0))
            .trimmed();
    if (series.isEmpty())
        return transferAnswer({}, 1,
                              Message(db, "err_NoTransferSeries",
                                      QStringLiteral("Не е зададена серия на трансферите в настройката на склада.")));

    const QString doc = newId("TRS-");
    const QString docNo = NextDocumentNo(db, company, series, QStringLiteral("трансфер за поръчка %1").arg(number),
                                         {TTakenNumbers{QStringLiteral("D_TransferHeader")}});
    const QString day = Today(db), now = NowText(db);
    db.Query(QStringLiteral("INSERT INTO D_TransferHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, "
                            "PostingDate, Businessgroup_Id, InTransitBGroup_Id, RecvBGroup_Id, ServiceOrder_Id, "
                            "Comment, User_Id, C_Businessgroup_Id, C_User_Id, C_Datetime) VALUES (?1, ?2, ?3, ?4, "
                            "?5, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?6, ?11, ?12)"),
             {Variant(doc), vc, Variant(series), Variant(docNo), Variant(day), Variant(source), Variant(transit),
              Variant(receiver), vo, Variant(number), Variant(caller.user), Variant(now)});
    int lineNo = 0;
    for (const QList<Variant> &row : lines.rows) {
        ++lineNo;
        db.Query(QStringLiteral("INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Description, "
                                "Measure_Id, Quantity, QtyPerUnit, Quantity_Base, QtyToShip, QtyToShip_Base, "
                                "UnitPrice, UnitCost, TotalValue, TotalCost, ShipFromBg, ShipToBg, C_User_Id, "
                                "C_Datetime) SELECT ?3 || '-' || ?4, ?1, ?3, ?4, i.Id, i.Description, i.Measure_Id, "
                                "?5, 1, ?5, ?5, ?5, i.UnitPrice, i.UnitCost, round(?5 * i.UnitPrice, 2), "
                                "round(?5 * i.UnitCost, 2), ?6, ?7, ?8, ?9 FROM N_Item i WHERE i.Comp_Id = ?1 AND "
                                "i.Id = ?2"),
                 {vc, row[0], Variant(doc), Variant(lineNo), Variant(NumberOf(row[1])), Variant(source),
                  Variant(receiver), Variant(caller.user), Variant(now)});
    }
    db.Query(QStringLiteral("UPDATE D_TransferHeader SET TotalValue = (SELECT ifnull(sum(TotalValue), 0) FROM "
                            "D_TransferLine WHERE Master_Id = ?1), TotalCost = (SELECT ifnull(sum(TotalCost), 0) "
                            "FROM D_TransferLine WHERE Master_Id = ?1) WHERE Id = ?1"),
             {Variant(doc)});
    return transferAnswer(doc, 0, {});
}

SqlResult correctTransfer(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, QStringLiteral("usp_CorrectTransfer"), company);
    const QString workshop = RoutineText(args, 1).trimmed(), store = RoutineText(args, 2).trimmed(),
                  order = RoutineText(args, 3).trimmed();
    SqlResult out;
    out.columns.append({QStringLiteral("Quantity"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("Item_id"), QString(), QString(), QString()});
    if (workshop.isEmpty() || store.isEmpty() || order.isEmpty()) return out;
    out.rows = db.Query(QStringLiteral(
                            "WITH moved AS ("
                            " SELECT l.Item_Id AS item, sum(CASE WHEN h.Businessgroup_Id = ?3 AND h.RecvBGroup_Id = "
                            "?2 THEN l.Quantity_Base ELSE -l.Quantity_Base END) AS qty FROM D_TransferLine l JOIN "
                            "D_TransferHeader h ON h.Id = l.Master_Id WHERE h.Comp_Id = ?1 AND h.ServiceOrder_Id = ?4 "
                            "AND ((h.Businessgroup_Id = ?3 AND h.RecvBGroup_Id = ?2) OR (h.Businessgroup_Id = ?2 AND "
                            "h.RecvBGroup_Id = ?3)) GROUP BY l.Item_Id), "
                            "needed AS (SELECT Code AS item, sum(Quantity_Base) AS qty FROM D_ServiceOrderLine WHERE "
                            "Comp_Id = ?1 AND Master_Id = ?4 AND Type = 1 GROUP BY Code) "
                            "SELECT round(m.qty - ifnull(n.qty, 0), 5), m.item FROM moved m LEFT JOIN needed n ON "
                            "n.item = m.item WHERE round(m.qty - ifnull(n.qty, 0), 5) > 0 ORDER BY m.item"),
                        {Variant(company), Variant(workshop), Variant(store), Variant(order)})
                   .rows;
    return out;
}

SqlResult allFreeQty(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0), store = RoutineText(args, 1).trimmed();
    CheckRoutineCompany(db, QStringLiteral("fn_GetAllFreeQty"), company);
    SqlResult out;
    out.columns.append({QStringLiteral("Item_Id"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("FreeQty"), QString(), QString(), QString()});
    if (store.isEmpty()) return out;
    out.rows =
        db.Query(QStringLiteral("WITH stock AS (SELECT Item_Id AS item, sum(Quantity) AS qty FROM G_LItemEntry WHERE "
                                "Comp_Id = ?1 AND BusinessGroup_Id = ?2 GROUP BY Item_Id), "
                                "used AS (SELECT l.Code AS item, sum(l.Quantity_Base) AS qty FROM D_ServiceOrderLine l "
                                "JOIN D_ServiceOrderHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id WHERE "
                                "l.Comp_Id = ?1 AND l.Type = 1 AND coalesce(nullif(trim(l.BusinessGroup_Id), ''), "
                                "h.BusinessGroup_Id) = ?2 GROUP BY l.Code) "
                                "SELECT s.item, round(s.qty - ifnull(u.qty, 0), 5) FROM stock s JOIN N_Item i ON "
                                "i.Comp_Id = ?1 AND i.Id = s.item LEFT JOIN used u ON u.item = s.item WHERE "
                                "round(s.qty - ifnull(u.qty, 0), 5) > 0 ORDER BY s.item"),
                 {Variant(company), Variant(store)})
            .rows;
    return out;
}

// fn_GetPaintMIXItem(company, component): one row [Result, Id, ErrMsg]: 1 and the item of the company whose maker's
// code (VendorItemNo) is the paint-mixing system's component code, else whose id is; 0 for none; -1 with the reason
// when the maker's code names more than one item.
SqlResult paintMixItem(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0), code = RoutineText(args, 1).trimmed();
    CheckRoutineCompany(db, QStringLiteral("fn_GetPaintMIXItem"), company);
    SqlResult out;
    for (const char *c : {"Result", "Id", "ErrMsg"})
        out.columns.append({QString::fromLatin1(c), QString(), QString(), QString()});
    const Variant vc(company), vcode(code);
    QList<QList<Variant>> items = code.isEmpty()
        ? QList<QList<Variant>>()
        : db.Query(QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = ?1 AND VendorItemNo = ?2 "
                                  "ORDER BY Id LIMIT 2"),
                   {vc, vcode})
              .rows;
    if (items.isEmpty() && !code.isEmpty())
        items = db.Query(QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = ?1 AND Id = ?2"), {vc, vcode}).rows;
    if (items.size() > 1)
        out.rows.append({Variant(-1), Variant::Null(),
                         Variant(QStringLiteral("кодът е на повече от един артикул (%1, %2)")
                                     .arg(VarToStr(items[0][0]), VarToStr(items[1][0])))});
    else if (items.size() == 1)
        out.rows.append({Variant(1), items[0][0], Variant::Null()});
    else
        out.rows.append({Variant(0), Variant::Null(), Variant::Null()});
    return out;
}

}   // namespace

// Called by the folder's one registration (ServiceOrderPosting.cpp).
void RegisterServiceTransferRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_CallTransferForNeededQty"), 6, 6, callTransferForNeededQty);
    registry.AddProcedure(QStringLiteral("usp_CorrectTransfer"), 4, 5, correctTransfer);
    registry.AddTableFunction(QStringLiteral("fn_GetAllFreeQty"), 2, 2, allFreeQty);
    registry.AddTableFunction(QStringLiteral("fn_GetPaintMIXItem"), 2, 2, paintMixItem);
}
