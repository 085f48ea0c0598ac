// The posting of stock transfers on the stand-in server: srv_PostTransfer, the routine behind the server method
// PostTransfer(Doc_Id, out outCreatedDoc, TransOption), called with the session's company, business group, user and
// session id, the transfer's id and the mode, inside one unit of work: a refusal raises with its reason (the texts of
// this folder's rows.sql) and leaves every table as it was.
//
// The modes: 0 shipment (out of the sender into the transit store), 1 receipt (out of transit into the receiver),
// 2 return (what is in transit back to the sender). Each writes a posted document (D_TransferShipmentHeader, a
// return one with Returned 1, or D_TransferReceiptHeader) numbered from the series of the company's inventory setup,
// and per line an item entry of kind transfer (4) with its value entry in each of the two stores, the one going out
// below 0, the other the same above: the company's stock and its value stay as they were. The shipment takes each
// line's cost at the item's unit cost (the line's, else the item card's); the receipt and the return move the cost
// the shipment put in transit, the last of a line its whole rest, so that nothing of it stays behind.
#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

using namespace PostingKit;

struct TLine {
    QString id, item, description, measure;
    int lineNo = 0;
    qint64 perUnit = 1000;                            // thousandths of a base unit per unit
    qint64 quantity = 0, toShip = 0, toReceive = 0;   // thousandths of the line's unit
    qint64 shipped = 0, received = 0, returned = 0;
    qint64 costShipped = 0, costReceived = 0, costReturned = 0;   // cents
    qint64 unitCost = 0, unitPrice = 0;                           // ten-thousandths
    qint64 inTransit() const { return shipped - received - returned; }
};

// The value at the line's unit price of a quantity in the line's unit (thousandths), cents.
qint64 valueOf(const TLine &l, qint64 q)
{
    return DivRound(__int128(q) * l.unitPrice, 100000);
}

// The quantity in the item's base unit of a quantity in the line's unit (thousandths both).
qint64 baseOf(const TLine &l, qint64 q)
{
    return DivRound(__int128(q) * l.perUnit, 1000);
}

double qty(qint64 thousandths)
{
    return double(thousandths) / 1000.0;
}

QString qtyText(qint64 thousandths)
{
    QString s = QString::number(double(thousandths) / 1000.0, 'f', 3);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

QString bgName(Database &db, const QString &company, const QString &group)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(group)});
    return r.rows.isEmpty() ? group : QStringLiteral("%1 (%2)").arg(VarToStr(r.rows[0][0]), group);
}

// srv_PostTransfer(company, bgroup, user, session, Doc_Id, TransOption): [0, [created document id, its number]].
// Refused, with nothing written: a user without the finish right of the transfer screens, a transfer the company
// does not have, a mode other than 0 to 2, one in a warehouse check (CheckStatus 1), a rejected or closed transfer, one
// locked by another business group, sender, transit and receiver not three different business groups, a shipment not
// by the sender's session, a receipt not by the receiver's (a user with the right to ship and receive,
// N_Users.TrShipRecRights, may take both), a return by the receiver's session; a shipment of a transfer shipped
// already, or of a line above what is left to ship; a receipt or return with nothing in transit, or a line's receipt
// above what is in transit; a store going below 0 where the company does not allow it; the day in a closed period;
// no numbering series in the inventory setup.
SqlResult postTransfer(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostTransfer");
    const QString doc = RoutineText(args, 4);
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, {10410, 10411});
    const QString company = caller.company, session = RoutineText(args, 1), user = caller.user;
    const Variant vCompany(company), vDoc(doc);
    const qint64 mode = RoutineWholeNumber(args, 5, routine, QStringLiteral("TransOption"));
    if (mode < 0 || mode > 2)
        Refuse(db, "err_PostTransfer_Mode",
               QStringLiteral("Непознат вид осчетоводяване на трансфер: %1 (0 експедиране, 1 получаване, 2 връщане)."),
               {QString::number(mode)});

    const SqlResult head = db.Query(
        QStringLiteral("SELECT ifnull(DocumentNo, ''), ifnull(Businessgroup_Id, ''), ifnull(InTransitBGroup_Id, ''), "
                       "ifnull(RecvBGroup_Id, ''), CompletelyShiped, CompletelyReceived, Rejected, DocStatus, Locked, "
                       "ifnull(LockedByBG, ''), '' || PostingDate, '' || DocumentDate, CheckStatus "
                       "FROM D_TransferHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vDoc});
    if (head.rows.isEmpty())
        Refuse(db, "err_PostTransfer_NoDocument", QStringLiteral("Фирмата няма трансфер \"%1\"."), {doc});
    const QList<Variant> &h = head.rows[0];
    const QString docNo = VarToStr(h[0]).trimmed().isEmpty() ? doc : VarToStr(h[0]).trimmed();
    const QString sender = VarToStr(h[1]).trimmed(), transit = VarToStr(h[2]).trimmed(),
                  receiver = VarToStr(h[3]).trimmed();
    // The check's kind: the sending side ships and returns, the receiving side receives.
    db.CallProcedure(QStringLiteral("usp_RefusePostingInCheck"), {vCompany, vDoc, Variant(mode == 1 ? 5 : 2)});
    if (h[6].ToInt() == 1)
        Refuse(db, "err_PostTransfer_Rejected", QStringLiteral("Трансфер %1 е отказан: не може да се осчетоводи."),
               {docNo});
    // A transfer received whole is closed too: said as received.
    if (mode == 0 && h[4].ToInt() == 1)
        Refuse(db, "err_TransferShipped", QStringLiteral("Трансферът вече е изпратен!"));
    if (mode != 0 && h[5].ToInt() == 1)
        Refuse(db, "err_TransferReceived", QStringLiteral("Трансферът вече е получен!"));
    if (h[7].ToInt() > 0)
        Refuse(db, "err_PostTransfer_Closed", QStringLiteral("Трансфер %1 е приключен: не може да се осчетоводи."),
               {docNo});
    if (h[8].ToInt() != 0 && VarToStr(h[9]).trimmed().compare(session, Qt::CaseInsensitive) != 0)
        Refuse(db, "err_PostTransfer_Locked", QStringLiteral("Трансфер %1 е заключен от обект %2."),
               {docNo, bgName(db, company, VarToStr(h[9]).trimmed())});
    if (sender.isEmpty() || transit.isEmpty() || receiver.isEmpty() ||
        sender.compare(transit, Qt::CaseInsensitive) == 0 || sender.compare(receiver, Qt::CaseInsensitive) == 0 ||
        transit.compare(receiver, Qt::CaseInsensitive) == 0)
        Refuse(db, "err_err_DifSenderAndReceiverAndTransit",
               QStringLiteral("Обектите изпращач, получател и транзитен трябва да са различни!"));

    // The session's part: its business group, or the user's right to ship and receive.
    const SqlResult rights =
        db.Query(QStringLiteral("SELECT TrShipRecRights FROM N_Users WHERE Id = ?1"), {Variant(user)});
    const bool shipAndReceive = !rights.rows.isEmpty() && rights.rows[0][0].ToInt() == 1;
    const bool isSender = session.compare(sender, Qt::CaseInsensitive) == 0;
    const bool isReceiver = session.compare(receiver, Qt::CaseInsensitive) == 0;
    if ((mode == 0 && !isSender && !shipAndReceive) || (mode == 1 && !isReceiver && !shipAndReceive))
        Refuse(db, "err_PostTransferWrongBGroup",
               QStringLiteral("Текущият обект не може да осчетоводи този трансфер!"));
    if (mode == 2 && isReceiver)
        Refuse(db, "err_NotAllowReturnFromReceiver", QStringLiteral("Обектът получател не може да връща трансфер!"));

    QString day = DayOf(db, h[10], QStringLiteral("Датата на осчетоводяване на трансфер %1").arg(docNo));
    if (day.isEmpty()) day = Today(db);
    RefuseClosedDate(db, company, day, docNo);

    // The lines and what this posting moves of each (thousandths of the line's unit, and the cost in cents).
    const SqlResult rows = db.Query(
        QStringLiteral("SELECT l.Id, ifnull(l.Item_Id, ''), ifnull(l.Description, i.Description), "
                       "ifnull(l.Measure_Id, i.Measure_Id), l.Line_No, l.QtyPerUnit, l.Quantity, l.QtyToShip, "
                       "l.QtyToReceive, l.QtyShipped, l.QtyReceived, l.QtyReturned, l.CostShipped, l.CostReceived, "
                       "l.CostReturned, CASE WHEN l.UnitCost <> 0 THEN l.UnitCost ELSE ifnull(i.UnitCost, 0) END, "
                       "l.UnitPrice "
                       "FROM D_TransferLine l LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Item_Id "
                       "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No, l.Id"),
        {vCompany, vDoc});
    QList<TLine> lines;
    QList<qint64> moved, costs;
    for (const auto &r : rows.rows) {
        TLine l;
        l.id = VarToStr(r[0]);
        l.item = VarToStr(r[1]).trimmed();
        l.description = VarToStr(r[2]);
        l.measure = VarToStr(r[3]);
        l.lineNo = r[4].ToInt();
        l.perUnit = Thousandths(r[5]);
        l.quantity = Thousandths(r[6]);
        l.toShip = Thousandths(r[7]);
        l.toReceive = Thousandths(r[8]);
        l.shipped = Thousandths(r[9]);
        l.received = Thousandths(r[10]);
        l.returned = Thousandths(r[11]);
        l.costShipped = Hundredths(r[12]);
        l.costReceived = Hundredths(r[13]);
        l.costReturned = Hundredths(r[14]);
        l.unitCost = TenThousandths(r[15]);
        l.unitPrice = TenThousandths(r[16]);
        if (l.item.isEmpty()) continue;
        qint64 q = 0, cost = 0;
        if (mode == 0) {
            const qint64 left = l.quantity - (l.shipped - l.returned);
            q = l.toShip > 0 ? l.toShip : qMax<qint64>(0, left);
            if (q > left)
                Refuse(db, "err_PostTransfer_ShipAboveOrdered",
                       QStringLiteral("Ред %1 (%2) на трансфер %3: за експедиране %4, а остават %5."),
                       {QString::number(l.lineNo), l.item, docNo, qtyText(l.toShip), qtyText(qMax<qint64>(0, left))});
            // Cost: base quantity (thousandths) x unit cost (ten-thousandths) = cents x 10^5.
            cost = DivRound(__int128(baseOf(l, q)) * l.unitCost, 100000);
        } else {
            const qint64 transitQ = l.inTransit();
            q = mode == 1 && l.toReceive > 0 ? l.toReceive : transitQ;
            if (q > transitQ)
                Refuse(db, "err_PostTransfer_ReceiveAboveShipped",
                       QStringLiteral("Ред %1 (%2) на трансфер %3: за получаване %4, а в транзит са %5."),
                       {QString::number(l.lineNo), l.item, docNo, qtyText(q), qtyText(transitQ)});
            const qint64 transitCost = l.costShipped - l.costReceived - l.costReturned;
            cost = q == transitQ ? transitCost : (transitQ == 0 ? 0 : DivRound(__int128(transitCost) * q, transitQ));
        }
        lines << l;
        moved << q;
        costs << cost;
    }
    bool any = false;
    for (qint64 q : moved) any = any || q > 0;
    if (!any) {
        if (mode == 0)
            Refuse(db, "err_PostTransfer_NothingToShip", QStringLiteral("Трансфер %1 няма количества за експедиране."),
                   {docNo});
        Refuse(db, "err_PostTransfer_NothingInTransit", QStringLiteral("Трансфер %1 няма стоки в транзит."), {docNo});
    }

    // Where the goods go from and to.
    const QString from = mode == 0 ? sender : transit;
    const QString to = mode == 0 ? transit : mode == 1 ? receiver : sender;
    QList<TStockTaken> taken;
    for (int i = 0; i < lines.size(); ++i)
        if (moved[i] > 0) taken << TStockTaken{lines[i].item, baseOf(lines[i], moved[i])};
    RefuseStoreBelowZero(db, company, from, docNo, taken);

    // The posted document and its number.
    const SqlResult setup = db.Query(
        QStringLiteral("SELECT ifnull(ShipmentSeries_Id, ''), ifnull(ReceiptSeries_Id, '') FROM C_InventorySetup "
                       "WHERE Id = ?1"),
        {vCompany});
    const QString series = setup.rows.isEmpty() ? QString() : VarToStr(setup.rows[0][mode == 1 ? 1 : 0]).trimmed();
    if (series.isEmpty())
        Refuse(db, "err_PostTransfer_NoSeries",
               QStringLiteral("Настройката на склада няма серия за номерата на осчетоводените %1: трансфер %2 не е "
                              "осчетоводен."),
               {mode == 1 ? QStringLiteral("получавания") : QStringLiteral("експедиции"), docNo});
    const QString number =
        NextDocumentNo(db, company, series, docNo,
                       {{QStringLiteral("D_TransferShipmentHeader")}, {QStringLiteral("D_TransferReceiptHeader")}});
    const QString created = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString now = NowText(db);
    const QString header =
        mode == 1 ? QStringLiteral("D_TransferReceiptHeader") : QStringLiteral("D_TransferShipmentHeader");
    const QString lineTable =
        mode == 1 ? QStringLiteral("D_TransferReceiptLine") : QStringLiteral("D_TransferShipmentLine");
    qint64 total = 0;
    for (qint64 c : costs) total += c;
    // The posted document: a shipment is the sender's (its receiver the transfer's), a receipt the receiver's (its
    // sender the transfer's); a return is a shipment of the sender to itself.
    const QString own = mode == 1 ? QStringLiteral("RecvBGroup_Id") : QStringLiteral("Businessgroup_Id");
    const QString other = mode == 0 ? QStringLiteral("RecvBGroup_Id") : QStringLiteral("Businessgroup_Id");
    const QString otherColumn = mode == 1 ? QStringLiteral("ReceiveFromBGroup_Id") : QStringLiteral("ShipToBGroup_Id");
    qint64 value = 0;
    for (int i = 0; i < lines.size(); ++i) value += valueOf(lines[i], moved[i]);
    db.Query(QStringLiteral("INSERT INTO %1 (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, Transfer_Id, "
                            "SourceDocumentNo, Businessgroup_Id, InTransitBGroup_Id, %2, TotalValue, TotalCost, "
                            "Comment, User_Id, C_Businessgroup_Id, C_User_Id, C_Datetime) SELECT ?3, Comp_Id, ?4, "
                            "DocumentDate, ?5, Id, DocumentNo, %3, InTransitBGroup_Id, %4, ?10, ?6, Comment, ?7, ?8, "
                            "?7, ?9 FROM D_TransferHeader WHERE Comp_Id = ?1 AND Id = ?2")
                 .arg(header, otherColumn, own, other),
             {vCompany, vDoc, Variant(created), Variant(number), Variant(day), Money(total), Variant(user),
              Variant(session), Variant(now), Money(value)});
    if (mode == 2)
        db.Query(QStringLiteral("UPDATE D_TransferShipmentHeader SET Returned = 1 WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(created)});

    const QString what = mode == 0 ? QStringLiteral("Експедиране по трансфер ")
        : mode == 1                ? QStringLiteral("Получаване по трансфер ")
                                   : QStringLiteral("Връщане по трансфер ");
    const TPostedDocument out{company, created, number, day, session, QString(), from};
    const TPostedDocument in{company, created, number, day, session, QString(), to};
    for (int i = 0; i < lines.size(); ++i) {
        const TLine &l = lines[i];
        const qint64 q = moved[i];
        if (q <= 0) continue;
        const double base = qty(baseOf(l, q));
        const qint64 e1 = WriteItemEntry(db, out, ItemEntryKind::Transfer, l.item, what + docNo, -base);
        WriteValueEntry(db, out, ItemEntryKind::Transfer, e1, l.item, -base, -costs[i], 0);
        const qint64 e2 = WriteItemEntry(db, in, ItemEntryKind::Transfer, l.item, what + docNo, base);
        WriteValueEntry(db, in, ItemEntryKind::Transfer, e2, l.item, base, costs[i], 0);
        db.Query(QStringLiteral("INSERT INTO %1 (Id, Comp_Id, Master_Id, Line_No, TransferLine_Id, Item_Id, "
                                "Description, Measure_Id, Quantity, Quantity_Base, TotalCost) VALUES (?1 || '-' || ?3, "
                                "?2, ?1, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
                     .arg(lineTable),
                 {Variant(created), vCompany, Variant(l.lineNo), Variant(l.id), Variant(l.item), Variant(l.description),
                  Variant(l.measure), Variant(qty(q)), Variant(base), Money(costs[i])});
        const char *set = mode == 0 ? "QtyShipped = QtyShipped + ?3, CostShipped = CostShipped + ?4, QtyToShip = 0"
            : mode == 1 ? "QtyReceived = QtyReceived + ?3, CostReceived = CostReceived + ?4, QtyToReceive = 0"
                        : "QtyReturned = QtyReturned + ?3, CostReturned = CostReturned + ?4, QtyToReceive = 0";
        db.Query(QStringLiteral("UPDATE D_TransferLine SET %1, QtyToShip_Base = QtyToShip * QtyPerUnit, "
                                "QtyToReceive_Base = QtyToReceive * QtyPerUnit WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(QLatin1String(set)),
                 {vCompany, Variant(l.id), Variant(qty(q)), Money(costs[i])});
    }

    // The header's state: shipped when every line is (what came back counts as not shipped: it may be shipped
    // again), received when every shipped quantity has arrived.
    const SqlResult state = db.Query(
        QStringLiteral("SELECT ifnull(sum(CASE WHEN QtyShipped - QtyReturned + 0.0005 < Quantity THEN 1 ELSE 0 END), "
                       "0), "
                       "ifnull(sum(CASE WHEN QtyShipped - QtyReceived - QtyReturned > 0.0005 THEN 1 ELSE 0 END), 0), "
                       "ifnull(sum(QtyReceived), 0) FROM D_TransferLine WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                       "AND ifnull(Item_Id, '') <> ''"),
        {vCompany, vDoc});
    const bool allShipped = state.rows[0][0].ToInt() == 0;
    const bool allReceived = allShipped && state.rows[0][1].ToInt() == 0 && NumberOf(state.rows[0][2]) > 0;
    if (mode == 0)
        db.Query(QStringLiteral("UPDATE D_TransferHeader SET CompletelyShiped = ?3, ShipmentDate = ?4, "
                                "LastShipmentNo = ?5 WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vDoc, Variant(allShipped ? 1 : 0), Variant(day), Variant(number)});
    else if (mode == 1)
        // A transfer received whole is closed: its card may finish it.
        db.Query(QStringLiteral("UPDATE D_TransferHeader SET CompletelyReceived = ?3, ReceiptDate = ?4, "
                                "LastReceiptNo = ?5, DocStatus = CASE WHEN ?3 = 1 THEN 1 ELSE DocStatus END "
                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vDoc, Variant(allReceived ? 1 : 0), Variant(day), Variant(number)});
    else
        db.Query(QStringLiteral("UPDATE D_TransferHeader SET CompletelyShiped = ?3, CompletelyReceived = ?4 "
                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vDoc, Variant(allShipped ? 1 : 0), Variant(allReceived ? 1 : 0)});
    LogPosting(db, args, "PostTransfer", doc,
               QStringLiteral("TransOption=%1; Document_Id=%2; DocumentNo=%3").arg(mode).arg(created, number));
    return Answer({Variant(0), Variant(TVariantArray{Variant(created), Variant(number)})});
}

// fn_CheckTransferForDelete(company, transfer): one row [Dell]: 1 when the transfer has shipped goods (a shipment was
// posted of it, whether or not they arrived since), so that its card does not delete it but refreshes; 0 for one
// that moved nothing, and for one the company does not have.
SqlResult checkTransferForDelete(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckTransferForDelete");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    return db.Query(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM D_TransferLine WHERE Comp_Id = ?1 AND "
                                   "Master_Id = ?2 AND (QtyShipped <> 0 OR QtyReceived <> 0 OR QtyReturned <> 0)) "
                                   "OR EXISTS (SELECT 1 FROM D_TransferShipmentHeader WHERE Comp_Id = ?1 AND "
                                   "Transfer_Id = ?2) THEN 1 ELSE 0 END AS Dell"),
                    {Variant(company), Variant(RoutineText(args, 1))});
}

// fn_GetTransferTypeForCheck(company, transfer, business group): one row [CanSendForCheck, TransferType] for sending
// the transfer to the warehouse check from the business group: the sender's side (TransferType 2) while it has
// quantities left to ship, the receiver's (5) while goods are in transit; CanSendForCheck 1 then, 0 when its side has
// nothing to check, -1 (TransferType Null) for a business group that is neither, or a transfer the company does not
// have.
SqlResult transferTypeForCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetTransferTypeForCheck");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    return db.Query(
        QStringLiteral("SELECT CASE WHEN h.Id IS NULL THEN -1 "
                       "WHEN h.Businessgroup_Id = ?3 THEN CASE WHEN EXISTS (SELECT 1 FROM D_TransferLine l WHERE "
                       "l.Comp_Id = ?1 AND l.Master_Id = ?2 AND l.Quantity - (l.QtyShipped - l.QtyReturned) > 0.0005) "
                       "THEN 1 ELSE 0 END "
                       "WHEN h.RecvBGroup_Id = ?3 THEN CASE WHEN EXISTS (SELECT 1 FROM D_TransferLine l WHERE "
                       "l.Comp_Id = ?1 AND l.Master_Id = ?2 AND l.QtyShipped - l.QtyReceived - l.QtyReturned > "
                       "0.0005) THEN 1 ELSE 0 END "
                       "ELSE -1 END AS CanSendForCheck, "
                       "CASE WHEN h.Businessgroup_Id = ?3 THEN 2 WHEN h.RecvBGroup_Id = ?3 THEN 5 END AS TransferType "
                       "FROM (SELECT 1) x LEFT JOIN D_TransferHeader h ON h.Comp_Id = ?1 AND h.Id = ?2"),
        {Variant(company), Variant(RoutineText(args, 1)), Variant(RoutineText(args, 2))});
}

// usp_FinishTransfer(company, transfer, business group, user): a transfer whose goods all arrived (or came back)
// removed with its lines, under the delete right of the transfer screens. Refused, with nothing written: a transfer
// the company does not have, one in a warehouse check (CheckStatus 1), one with goods in transit (a line shipped and
// neither received nor returned whole).
SqlResult finishTransfer(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_FinishTransfer");
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 3),
                                                    RoutineRight::Delete, {10410, 10411});
    const Variant vCompany(caller.company), vDoc(RoutineText(args, 1));
    const SqlResult head = db.Query(QStringLiteral("SELECT DocumentNo, ifnull(CheckStatus, 0) FROM D_TransferHeader "
                                                   "WHERE Comp_Id = ?1 AND Id = ?2"),
                                    {vCompany, vDoc});
    if (head.rows.isEmpty())
        Refuse(db, "err_PostTransfer_NoDocument", QStringLiteral("Фирмата няма трансфер \"%1\"."),
               {RoutineText(args, 1)});
    const QString docNo = VarToStr(head.rows[0][0]).trimmed();
    if (head.rows[0][1].ToInt() == 1)
        Refuse(db, "err_DocumentCheckIsNotFinished", QStringLiteral("Проверката на документа не е приключила!"));
    const SqlResult transit =
        db.Query(QStringLiteral("SELECT Line_No, Item_Id FROM D_TransferLine WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                "AND abs(ifnull(QtyShipped, 0) - ifnull(QtyReceived, 0) - ifnull(QtyReturned, 0)) "
                                "> 0.0000001 ORDER BY Line_No"),
                 {vCompany, vDoc});
    if (!transit.rows.isEmpty())
        Refuse(db, "err_FinishTransfer_InTransit",
               QStringLiteral("Трансфер %1 има стоки в транзит (ред %2, %3): не може да се приключи."),
               {docNo, VarToStr(transit.rows[0][0]), VarToStr(transit.rows[0][1]).trimmed()});
    db.Query(QStringLiteral("DELETE FROM D_TransferLine WHERE Comp_Id = ?1 AND Master_Id = ?2"), {vCompany, vDoc});
    db.Query(QStringLiteral("DELETE FROM D_TransferHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc});
    return Answer({QStringLiteral("Result")}, {Variant(0)});
}

// fn_GetTranBGFreeQty(company, item, sender, receiver, line): one row [FromBGFreeQty, ToBGFreeQty,
// ReusableItemsCount] for the transfer card's side panel: each store's free quantity of the item (its stock, less
// what open warehouse checks block there, less what the other open transfers from it have still to ship, in base
// units) and the number of the company's other items of the item's interchangeable group.
SqlResult tranBGFreeQty(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetTranBGFreeQty");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const QString blocked = DatabaseHasTable(db, QStringLiteral("D_DocumentForCheck"))
        ? QStringLiteral("(SELECT ifnull(sum(BlockedQty), 0) FROM dv_BlockedQty WHERE Comp_Id = ?1 AND "
                         "BusinessGroup_Id = %1 AND Item_Id = ?2)")
        : QStringLiteral("0");
    const QString free =
        QStringLiteral("(SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = ?1 AND BusinessGroup_Id = "
                       "%1 AND Item_Id = ?2) - ") +
        blocked +
        QStringLiteral(" - (SELECT ifnull(sum(max(0, l.Quantity - (l.QtyShipped - l.QtyReturned)) * "
                       "CASE WHEN ifnull(l.QtyPerUnit, 0) = 0 THEN 1 ELSE l.QtyPerUnit END), 0) FROM D_TransferLine l "
                       "JOIN D_TransferHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id WHERE l.Comp_Id = ?1 "
                       "AND l.Item_Id = ?2 AND h.Businessgroup_Id = %1 AND ifnull(h.DocStatus, 0) = 0 AND "
                       "ifnull(h.Rejected, 0) = 0 AND l.Id <> ?5)");
    return db.Query(QStringLiteral("SELECT round(%1, 3) AS FromBGFreeQty, round(%2, 3) AS ToBGFreeQty, "
                                   "(SELECT count(*) FROM N_Item o JOIN N_Item i ON i.Comp_Id = o.Comp_Id AND i.Id = "
                                   "?2 WHERE o.Comp_Id = ?1 AND ifnull(i.ReusableGroup_Id, '') <> '' AND "
                                   "o.ReusableGroup_Id = i.ReusableGroup_Id AND o.Id <> i.Id) AS ReusableItemsCount")
                        .arg(free.arg(QStringLiteral("?3")), free.arg(QStringLiteral("?4"))),
                    {Variant(company), Variant(RoutineText(args, 1)), Variant(RoutineText(args, 2)),
                     Variant(RoutineText(args, 3)), Variant(RoutineText(args, 4))});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostTransfer"), 6, 6, postTransfer);
    registry.AddProcedure(QStringLiteral("usp_FinishTransfer"), 4, 4, finishTransfer);
    registry.AddTableFunction(QStringLiteral("fn_GetTranBGFreeQty"), 5, 5, tranBGFreeQty);
    registry.AddTableFunction(QStringLiteral("fn_CheckTransferForDelete"), 2, 2, checkTransferForDelete);
    registry.AddTableFunction(QStringLiteral("fn_GetTransferTypeForCheck"), 3, 3, transferTypeForCheck);
}
