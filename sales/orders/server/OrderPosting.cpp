// The order buffers' posting on the stand-in server: srv_PostSaleOrder carries out one operation of a buffer on its
// sale order (0 shipment, 1 return, 2 rejection, 3 invoice, 4 shipment and invoice, 5 return and rejection), the
// suggestion of the order lines to ship (usp_GetSaleOrderSuggestion) and the description of an order line
// (fn_GetOrderLineDescription, the function proc_GetOrderDescription names).
//
// The quantities are the order's: each buffer line names its order line (OrderLine_Id), and what the operation may
// take is worked out again from the order line's ShippedQty, InvoicedQty, ReturnedQty and RejectedQty as they stand
// when the buffer is posted (never from what a screen computed): shipped + rejected <= ordered, invoiced <= shipped
// on item lines (ordered - rejected on the other lines), a return no more than shipped - invoiced. ShippedQty is
// what is out with the customer (a return takes it back). The server's unit of work holds the write lock from the
// first read to the commit, so two buffers of one order posted at once are checked one after the other.
//
// The documents: a shipment (D_ShipmentHeader DocKind 0) takes the goods out of the store with its item entries, a
// return (1) brings them back, a rejection (2) closes order quantities; an invoice is the sale posting's own
// (srv_PostSale, on a sale document the routine writes from the buffer's lines), which takes no goods out: they
// leave with the shipments. The buffer posts once: it is removed with its posting.
#include "base/server/PostingKit.h"
#include "sales/charges/server/ItemChargePosting.h"
#include "sales/posting/server/PostSale.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>

namespace {

using namespace PostingKit;

enum Operation { Ship = 0, Return = 1, Reject = 2, Invoice = 3, ShipAndInvoice = 4, ReturnAndReject = 5 };

struct TBufLine {
    QString id, orderLine, code, description;
    int lineNo = 0, type = 1;
    qint64 qty = 0;   // thousandths
    qint64 value = 0;
    qint64 cost = 0;   // ten-thousandths per unit
    // The customer's advance payment a general-ledger line deducts (an analytic dimension of its account, Code).
    QString dimension;
    bool freeLine() const { return orderLine.isEmpty(); }
    bool advance() const { return type == 2 && !dimension.isEmpty(); }
};

struct TOrderLine {
    QString orderId;
    int lineNo = 0, type = 1;
    qint64 ordered = 0, shipped = 0, invoiced = 0, returned = 0, rejected = 0;
};

QString qtyText(qint64 thousandths)
{
    return QString::number(double(thousandths) / 1000.0, 'f', 3);
}

// The next number of the company's warehouse documents of a kind: its prefix and eight digits, after the highest
// the company holds.
QString nextWarehouseNo(Database &db, const QString &company, int kind)
{
    static const char *const prefixes[] = {"ЕБ", "ВР", "ОТ"};
    const QString prefix = QString::fromUtf8(prefixes[kind]);
    const SqlResult r = db.Query(QStringLiteral("SELECT ifnull(MAX(CAST(substr(DocumentNo, ?3) AS INTEGER)), 0) FROM "
                                                "D_ShipmentHeader WHERE Comp_Id = ?1 AND DocKind = ?2 AND "
                                                "substr(DocumentNo, 1, ?4) = ?5"),
                                 {Variant(company), Variant(kind), Variant(int(prefix.size()) + 1),
                                  Variant(int(prefix.size())), Variant(prefix)});
    const qint64 last = r.rows.isEmpty() ? 0 : r.rows[0][0].ToInt64();
    return prefix + QStringLiteral("%1").arg(last + 1, 8, 10, QLatin1Char('0'));
}

struct TBuffer {
    QString id, no, day, contragent, group, orderId, orderNo, subDoc;
    QString company, user, bgroup, now;
};

// Writes a warehouse document of the buffer's lines (their quantities, thousandths, by line) and, for a shipment and
// a return, the item entries that move the goods (by buffer line into entries, when given); its id.
QString writeWarehouseDoc(Database &db, const TBuffer &b, int kind, const QList<TBufLine> &lines,
                          const QMap<QString, qint64> &qty, const QString &appliesTo,
                          QMap<QString, qint64> *entries = nullptr)
{
    const QString id = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString no = nextWarehouseNo(db, b.company, kind);
    const Variant vCompany(b.company), vId(id);
    db.Query(QStringLiteral("INSERT INTO D_ShipmentHeader (Id, Comp_Id, DocKind, BusinessGroup_Id, DocumentNo, "
                            "DocumentDate, PostingDate, Contragent_Id, Order_Id, OrderNo, AppliesToDoc_Id, "
                            "SourceDoc_Id, SourceDocumentNo, DocSubType_Id, PostingUser_Id, C_Datetime) VALUES "
                            "(?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)"),
             {vId, vCompany, Variant(kind), Variant(b.group), Variant(no), Variant(b.day), Variant(b.contragent),
              Variant(b.orderId), Variant(b.orderNo), Variant(appliesTo.isEmpty() ? b.orderId : appliesTo),
              Variant(b.id), Variant(b.no), b.subDoc.isEmpty() ? Variant::Null() : Variant(b.subDoc), Variant(b.user),
              Variant(b.now)});
    const TPostedDocument doc{b.company, id, no, b.day, b.group, b.contragent, b.group};
    qint64 total = 0;
    int n = 0;
    for (const TBufLine &l : lines) {
        const qint64 q = qty.value(l.id);
        if (q == 0) continue;
        ++n;
        const qint64 value = l.qty == 0 ? 0 : DivRound(__int128(l.value) * q, l.qty);
        total += value;
        db.Query(QStringLiteral("INSERT INTO D_ShipmentLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                                "Measure_Id, OrderLine_Id, Quantity, UnitPrice_LCY, LineDiscount, TotalValue_LCY, "
                                "UnitCost_LCY) SELECT ?3 || '-' || ?4, l.Comp_Id, ?3, ?4, l.Type, l.Code, "
                                "l.Description, l.Measure_Id, l.OrderLine_Id, ?5, l.UnitPrice_LCY, l.LineDiscount, ?6, "
                                "?7 FROM D_SaleOrderBufLine l WHERE l.Comp_Id = ?1 AND l.Id = ?2"),
                 {vCompany, Variant(l.id), vId, Variant(n), Variant(double(q) / 1000.0), Money(value),
                  Variant(double(l.cost) / 10000.0)});
        if (kind == 2 || l.type != 1) continue;
        // Out with a shipment (below 0), back in with a return, at the item's cost.
        const qint64 signedQty = kind == 0 ? -q : q;
        const double quantity = double(signedQty) / 1000.0;
        const qint64 entry = WriteItemEntry(db, doc, ItemEntryKind::Sale, l.code, l.description, quantity);
        WriteValueEntry(db, doc, ItemEntryKind::Sale, entry, l.code, quantity,
                        DivRound(__int128(signedQty) * l.cost, 100000), 0);
        if (entries) entries->insert(l.id, entry);
    }
    db.Query(QStringLiteral("UPDATE D_ShipmentHeader SET TotalValue_LCY = ?3 WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vId, Money(total)});
    return id;
}

// srv_PostSaleOrder(company, bgroup, user, session, Doc_Id, outCreatedDocs, SelectOpt, inPaymentDistrib): [1,
// [shipment id, return id, invoice id, invoice number, payment ids joined by ";", shipment number, return number]]
// (an empty element: no such document). Refused, with nothing written: a buffer the company does not have (a buffer
// posted already is one), an operation outside 0-5, a buffer in the warehouse check, an invoicing buffer (3, 4)
// without the sub-type its invoice is made as (its series and print forms are the sub-type's), a free item line (no order line) under operations 0, 1,
// 3 and 5, a line naming an order line the company does not have or one of another order than the buffer's first
// line's, a quantity below 0 or no quantity at all, a quantity above what the order line has left for the operation
// (naming the line, the order and the quantities), a store going below 0 where the company does not allow it, and
// what the sale posting refuses of the invoice; a user without the finish right of the buffer screens.
SqlResult postSaleOrder(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostSaleOrder");
    const QString bufferId = RoutineText(args, 4);
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, {10550, 10551}, [&] {
        return Message(db, "err_PostSaleOrder_NoFinishRight",
                       QStringLiteral("Текущият потребител няма права за приключване на документи от текущия тип за "
                                      "форма с код : 10551. Буферът не е осчетоводен."));
    });
    TBuffer b;
    b.company = caller.company;
    b.user = caller.user;
    b.bgroup = RoutineText(args, 1);
    b.id = bufferId;
    const Variant vCompany(b.company), vBuffer(bufferId);
    bool opOk = false;
    const int op = RoutineText(args, 6).trimmed().toInt(&opOk);
    if (!opOk || op < 0 || op > 5)
        Refuse(db, "err_PostSaleOrder_BadOperation",
               QStringLiteral("Операцията \"%1\" не е операция на буфер за поръчка (0 до 5)."), {RoutineText(args, 6)});

    const SqlResult head =
        db.Query(QStringLiteral("SELECT DocumentNo, '' || DocumentDate, Contragent_Id, BusinessGroup_Id, CheckStatus, "
                                "DocSubType_Id FROM D_SaleOrderBufHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vBuffer});
    if (head.rows.isEmpty())
        Refuse(db, "err_PostSaleOrder_NoBuffer",
               QStringLiteral("Фирмата няма буфер за поръчка \"%1\": осчетоводен е вече или е изтрит."), {bufferId});
    const QList<Variant> &h = head.rows[0];
    b.no = VarToStr(h[0]);
    if (h[4].ToInt() == 1)
        Refuse(db, "err_PostSaleOrder_InWarehouseCheck",
               QStringLiteral("Буфер %1 е изпратен за проверка в склада и проверката не е приключила: не може да се "
                              "осчетоводи."),
               {b.no});
    b.day = DayOf(db, h[1], QStringLiteral("Датата на буфер %1").arg(b.no));
    b.contragent = VarToStr(h[2]).trimmed();
    b.group = VarToStr(h[3]).trimmed().isEmpty() ? b.bgroup : VarToStr(h[3]).trimmed();
    b.subDoc = VarToStr(h[5]).trimmed();
    if ((op == Invoice || op == ShipAndInvoice) && b.subDoc.isEmpty())
        Refuse(db, "err_PostSaleOrder_NoSubDocument",
               QStringLiteral("Буфер %1 няма подвид документ: фактурата му не може да се осчетоводи. Изберете "
                              "\"Подвид документ\" в буфера и го запишете. Буферът не е осчетоводен."),
               {b.no});
    b.now = NowText(db);
    RefuseClosedDate(db, b.company, b.day, b.no);

    // The lines and their order lines.
    QList<TBufLine> lines;
    QMap<QString, TOrderLine> orderLines;
    const SqlResult lr = db.Query(
        QStringLiteral("SELECT l.Id, ifnull(trim(l.OrderLine_Id), ''), l.Line_No, l.Type, ifnull(trim(l.Code), ''), "
                       "l.Description, l.Quantity, l.TotalValue_LCY, CASE WHEN l.Type = 1 THEN ifnull(i.UnitCost, 0) "
                       "ELSE 0 END, ifnull(trim(l.AccountDimension_Id), '') FROM D_SaleOrderBufLine l LEFT JOIN "
                       "N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 "
                       "ORDER BY l.Line_No, l.Id"),
        {vCompany, vBuffer});
    for (const auto &r : lr.rows) {
        TBufLine l;
        l.id = VarToStr(r[0]);
        l.orderLine = VarToStr(r[1]);
        l.lineNo = r[2].ToInt();
        l.type = r[3].ToInt();
        l.code = VarToStr(r[4]);
        l.description = VarToStr(r[5]);
        l.qty = Thousandths(r[6]);
        l.value = Hundredths(r[7]);
        l.cost = TenThousandths(r[8]);
        l.dimension = VarToStr(r[9]);
        // An advance is deducted by a line of quantity -1 (the sale posting checks what is left of it).
        if (l.qty < 0 && !l.advance())
            Refuse(db, "err_PostSaleOrder_NegativeQty",
                   QStringLiteral("Ред %1 (%2) на буфер %3 е с количество под 0 (%4): буферът не е осчетоводен."),
                   {QString::number(l.lineNo), l.code, b.no, qtyText(l.qty)});
        if (l.freeLine() && l.type == 1 && op != Reject && op != ShipAndInvoice)
            Refuse(db, "err_PostSaleOrder_FreeLine",
                   QStringLiteral("Ред %1 (%2) на буфер %3 не е от поръчката: свободни редове с артикули се "
                                  "осчетоводяват само при отказ и при експедиране с фактуриране."),
                   {QString::number(l.lineNo), l.code, b.no});
        if (!l.freeLine() && !orderLines.contains(l.orderLine)) {
            const SqlResult o = db.Query(
                QStringLiteral("SELECT s.Master_Id, s.Line_No, s.Type, s.Quantity, s.ShippedQty, s.InvoicedQty, "
                               "s.ReturnedQty, s.RejectedQty, h.DocumentNo FROM D_SaleLine s JOIN D_SaleHeader h ON "
                               "h.Comp_Id = s.Comp_Id AND h.Id = s.Master_Id AND h.DocumentType = 1 "
                               "WHERE s.Comp_Id = ?1 AND s.Id = ?2"),
                {vCompany, Variant(l.orderLine)});
            if (o.rows.isEmpty())
                Refuse(db, "err_PostSaleOrder_NoOrderLine",
                       QStringLiteral("Ред %1 (%2) на буфер %3 е по ред на поръчка, който фирмата няма (\"%4\")."),
                       {QString::number(l.lineNo), l.code, b.no, l.orderLine});
            TOrderLine ol;
            ol.orderId = VarToStr(o.rows[0][0]);
            ol.lineNo = o.rows[0][1].ToInt();
            ol.type = o.rows[0][2].ToInt();
            ol.ordered = Thousandths(o.rows[0][3]);
            ol.shipped = Thousandths(o.rows[0][4]);
            ol.invoiced = Thousandths(o.rows[0][5]);
            ol.returned = Thousandths(o.rows[0][6]);
            ol.rejected = Thousandths(o.rows[0][7]);
            if (b.orderId.isEmpty()) {
                b.orderId = ol.orderId;
                b.orderNo = VarToStr(o.rows[0][8]);
            } else if (b.orderId != ol.orderId)
                Refuse(db, "err_PostSaleOrder_TwoOrders",
                       QStringLiteral("Редовете на буфер %1 са от две поръчки (%2 и %3): един буфер изпълнява една "
                                      "поръчка."),
                       {b.no, b.orderNo, VarToStr(o.rows[0][8])});
            orderLines.insert(l.orderLine, ol);
        }
        lines.append(l);
    }

    // The item charges' shares the buffer's charge lines hold (10600 writes them under the buffer and its line).
    QMap<QString, int> shares;   // buffer line -> its shares
    if (DatabaseHasTable(db, QStringLiteral("D_ItemChargeAssignment")))
        for (const auto &r :
             db.Query(QStringLiteral("SELECT DocumentLine_Id, count(*) FROM D_ItemChargeAssignment WHERE Comp_Id = ?1 "
                                     "AND Document_Id = ?2 AND SalePurch = 1 GROUP BY DocumentLine_Id"),
                      {vCompany, vBuffer})
                 .rows)
            shares.insert(VarToStr(r[0]), r[1].ToInt());

    // What the operation does with each line: to ship, to return, to reject, to invoice (thousandths by line).
    QMap<QString, qint64> toShip, toReturn, toReject, toInvoice;
    bool any = false;
    for (const TBufLine &l : lines) {
        if (l.qty == 0) continue;
        const bool item = l.type == 1;
        if (l.freeLine()) {
            // A free line is shipped and invoiced with the order's lines (operation 4); a free line of another kind
            // than an item (an advance deducted, a charge, an account) is invoiced by operation 3 too (the item lines
            // are refused there above); a rejection passes it by.
            if (op == ShipAndInvoice || op == Invoice) {
                if (item) toShip[l.id] = l.qty;
                toInvoice[l.id] = l.qty;
                any = true;
            }
            continue;
        }
        switch (op) {
        case Ship:
            if (item) toShip[l.id] = l.qty;
            break;
        case Return:
            if (item) toReturn[l.id] = l.qty;
            break;
        case Reject:
            toReject[l.id] = l.qty;
            break;
        case Invoice:
            toInvoice[l.id] = l.qty;
            break;
        case ShipAndInvoice:
            if (item) toShip[l.id] = l.qty;
            toInvoice[l.id] = l.qty;
            break;
        case ReturnAndReject:
            if (item) {
                toReturn[l.id] = l.qty;
                toReject[l.id] = l.qty;
            }
            break;
        }
        if (item || (op != Ship && op != Return && op != ReturnAndReject)) any = true;
    }
    // An advance deducted and a charge spread over the goods post with an invoice only: under another operation they
    // would be lost with the buffer.
    for (const TBufLine &l : lines)
        if (l.qty != 0 && (l.advance() || (l.type == 4 && shares.contains(l.id))) && !toInvoice.contains(l.id))
            Refuse(db, "err_PostSaleOrder_NotInvoicedLine",
                   QStringLiteral("Ред %1 (%2) на буфер %3 %4: той се осчетоводява само с фактура (фактуриране или "
                                  "експедиране с фактуриране). Буферът не е осчетоводен."),
                   {QString::number(l.lineNo), l.code, b.no,
                    l.advance() ? QStringLiteral("приспада аванс")
                                : QStringLiteral("е разпределен допълнителен разход за артикул")});
    if (!any)
        Refuse(db, "err_NoPostQuantity", QStringLiteral("Буфер %1 няма количество за осчетоводяване по тази операция."),
               {b.no});

    // The order's figures after the operation, line by line (two buffer lines of one order line add up), checked
    // against the order.
    QMap<QString, TOrderLine> after = orderLines;
    for (const TBufLine &l : lines) {
        if (l.freeLine()) continue;
        TOrderLine &o = after[l.orderLine];
        const bool item = o.type == 1;
        o.shipped += toShip.value(l.id) - toReturn.value(l.id);
        o.returned += toReturn.value(l.id);
        o.rejected += toReject.value(l.id);
        o.invoiced += toInvoice.value(l.id);
        auto refuse = [&](const QString &rule) {
            Refuse(db, "err_PostSaleOrder_OverOrder",
                   QStringLiteral("Ред %1 (%2) на буфер %3: %4 по ред %5 на поръчка %6 (поръчано %7, експедирано %8, "
                                  "фактурирано %9, отказано %10). Буферът не е осчетоводен."),
                   {QString::number(l.lineNo), l.code, b.no, rule, QString::number(o.lineNo), b.orderNo,
                    qtyText(o.ordered), qtyText(orderLines[l.orderLine].shipped),
                    qtyText(orderLines[l.orderLine].invoiced), qtyText(orderLines[l.orderLine].rejected)});
        };
        if (item && o.shipped + o.rejected > o.ordered)
            refuse(QStringLiteral("експедираното и отказаното стават повече от поръчаното"));
        if (!item && o.invoiced + o.rejected > o.ordered)
            refuse(QStringLiteral("фактурираното и отказаното стават повече от поръчаното"));
        if (item && o.invoiced > o.shipped)
            refuse(toReturn.value(l.id) > 0 ? QStringLiteral("връща се повече от експедираното и нефактурирано")
                                            : QStringLiteral("фактурира се повече от експедираното"));
    }

    // The documents. The invoice first (its id is what the shipment of operation 4 applies to).
    QString invoiceId, invoiceNo, payments, shipmentId, returnId;
    if (!toInvoice.isEmpty()) {
        // The sale document of the invoice: the buffer's header and the lines to invoice, posted by the sale
        // posting with the buffer named (its goods leave with the shipments).
        const QString draft = bufferId + QStringLiteral("-INV");
        db.Query(
            QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, "
                           "DocumentNo, DocumentDate, Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, "
                           "Currency_Id, CurrencyFactor, DocSubType_Id, AllowLineDiscount, GenBusPostGroup_Id, "
                           "VATBusPostGroup_Id, PayTerm_Id, DueDate, DoNotIncInVATLedger, Comment, C_User_Id, "
                           "C_Datetime, C_Businessgroup_Id, ReasonNotCalcVAT) SELECT ?3, Comp_Id, 2, "
                           "BusinessGroup_Id, Series_Id, DocumentNo, ?4, Contragent_Id, PayMethod_Id, DirectPay, "
                           "PriceIncludingVAT, Currency_Id, CurrencyFactor, DocSubType_Id, AllowLineDiscount, "
                           "GenBusPostGroup_Id, VATBusPostGroup_Id, PayTerm_Id, DueDate, NotIncludeVatLedger, "
                           "Comment, ?5, ?6, ?7, ReasonNotCalcVAT FROM D_SaleOrderBufHeader WHERE Comp_Id = ?1 "
                           "AND Id = ?2"),
            {vCompany, vBuffer, Variant(draft), Variant(b.day), Variant(b.user), Variant(b.now), Variant(b.group)});
        int n = 0;
        for (const TBufLine &l : lines) {
            const qint64 q = toInvoice.value(l.id);
            if (q == 0) continue;
            ++n;
            db.Query(
                QStringLiteral(
                    "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, "
                    "Quantity, QtyPerUnitOfMeasure, Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice, "
                    "OriginalPrice, UnitPrice_LCY, LineDiscount, InvDiscAmount, VATPercent, TotalValue, "
                    "VATBaseAmount, GenBusPostGroup_Id, GenProdPostGroup_Id, VATBusPostGroup_Id, "
                    "VATProdPostGroup_Id, VATCalculationType, VATLedger, VAT0Type, BusinessGroup_Id, "
                    "AccountDimension_Id) "
                    "SELECT ?3 || '-' || ?4, Comp_Id, ?3, ?4, Type, Code, Description, Measure_Id, ?5, "
                    "QtyPerUnitOfMeasure, ?5 * QtyPerUnitOfMeasure, PriceIncludingVAT, Currency_Id, UnitPrice, "
                    "OriginalPrice, UnitPrice_LCY, LineDiscount, InvDiscAmount, VATPercent, TotalValue, "
                    "VATBaseAmount, "
                    "GenBusPostGroup_Id, GenProdPostGroup_Id, VATBusPostGroup_Id, VATProdPostGroup_Id, "
                    "VATCalculationType, VATLedger, VAT0Type, BusinessGroup_Id, "
                    "nullif(trim(AccountDimension_Id), '') FROM D_SaleOrderBufLine WHERE Comp_Id = ?1 AND Id = ?2"),
                {vCompany, Variant(l.id), Variant(draft), Variant(n), Variant(double(q) / 1000.0)});
        }
        // The invoice's figures are the recalculation's: the net value follows the quantity (a VAT base set by hand
        // stays only on a line invoiced whole).
        const Variant split = op == Invoice || op == ShipAndInvoice ? args.value(7) : Variant::Null();
        const SqlResult posted = PostOrderBufferInvoice(
            db, {vCompany, Variant(b.bgroup), Variant(b.user), args.value(3), Variant(draft), split}, bufferId);
        const TVariantArray out = posted.rows.value(0).value(1).Elements();
        invoiceId = VarToStr(out.value(0));
        invoiceNo = VarToStr(out.value(2));
        payments = VarToStr(out.value(3));
        // What the invoice invoiced of each order line.
        n = 0;
        for (const TBufLine &l : lines) {
            const qint64 q = toInvoice.value(l.id);
            if (q == 0) continue;
            ++n;
            if (l.freeLine()) continue;
            db.Query(QStringLiteral("INSERT INTO D_SaleOrderInvoicedLine (Comp_Id, Invoice_Id, Line_No, OrderLine_Id, "
                                    "Quantity) VALUES (?1, ?2, ?3, ?4, ?5)"),
                     {vCompany, Variant(invoiceId), Variant(n), Variant(l.orderLine), Variant(double(q) / 1000.0)});
        }
    }
    QMap<QString, qint64> shippedEntries;   // buffer line -> the item entry its shipment wrote
    if (!toShip.isEmpty()) {
        QList<TStockTaken> taken;
        for (const TBufLine &l : lines)
            if (toShip.value(l.id) > 0 && l.type == 1) taken.append({l.code, toShip.value(l.id)});
        RefuseStoreBelowZero(db, b.company, b.group, b.no, taken);
        shipmentId = writeWarehouseDoc(db, b, 0, lines, toShip, invoiceId, &shippedEntries);
    }
    // The item charges the invoice charges: each share a value entry of the invoice on the sales amount of the item
    // entry it receives (one chosen from the item ledger, else the one of the buffer line it names: the shipment's
    // just written, or the order line's latest shipment for an invoice of goods shipped before). A charge takes the
    // invoice line's local value, which its shares must add up to.
    if (!invoiceId.isEmpty() && !shares.isEmpty()) {
        QList<TItemChargeLine> charges;
        int n = 0;
        for (const TBufLine &l : lines) {
            if (toInvoice.value(l.id) == 0) continue;
            ++n;
            if (l.type != 4 || !shares.contains(l.id)) continue;
            const SqlResult v = db.Query(QStringLiteral("SELECT TotalValue_LCY FROM D_SaleInvoiceLine WHERE Comp_Id = "
                                                        "?1 AND Master_Id = ?2 AND Line_No = ?3"),
                                         {vCompany, Variant(invoiceId), Variant(n)});
            charges.append({l.id, l.lineNo, l.code, v.rows.isEmpty() ? l.value : Hundredths(v.rows[0][0])});
        }
        QMap<QString, qint64> lineEntries = shippedEntries;
        for (const TBufLine &l : lines) {
            if (l.type != 1 || l.freeLine() || lineEntries.contains(l.id)) continue;
            const SqlResult e = db.Query(
                QStringLiteral("SELECT e.Id FROM D_ShipmentLine s JOIN D_ShipmentHeader h ON h.Comp_Id = s.Comp_Id "
                               "AND h.Id = s.Master_Id AND h.DocKind = 0 JOIN G_LItemEntry e ON e.Comp_Id = h.Comp_Id "
                               "AND e.Document_Id = h.Id AND e.Item_Id = s.Code AND ifnull(e.Reversal, 0) = 0 WHERE "
                               "s.Comp_Id = ?1 AND s.OrderLine_Id = ?2 ORDER BY h.C_Datetime DESC, h.rowid DESC, "
                               "e.Id LIMIT 1"),
                {vCompany, Variant(l.orderLine)});
            if (!e.rows.isEmpty()) lineEntries.insert(l.id, e.rows[0][0].ToInt64());
        }
        const TPostedDocument invoiceDoc{
            b.company, invoiceId, invoiceNo, b.day, b.bgroup.isEmpty() ? b.group : b.bgroup, b.contragent, b.group};
        PostItemCharges(db, invoiceDoc, bufferId, b.no, charges, 1, lineEntries);
    }
    // Shares of lines the posting carried out without charging them (a quantity of 0) go with the buffer.
    if (!shares.isEmpty())
        db.Query(QStringLiteral("DELETE FROM D_ItemChargeAssignment WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                                "SalePurch = 1"),
                 {vCompany, vBuffer});
    if (!toReturn.isEmpty()) returnId = writeWarehouseDoc(db, b, 1, lines, toReturn, QString());
    if (!toReject.isEmpty()) writeWarehouseDoc(db, b, 2, lines, toReject, QString());

    // The order's figures.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const TOrderLine &o = it.value();
        const qint64 open = std::max<qint64>(o.ordered - o.shipped - o.rejected, 0);
        db.Query(QStringLiteral("UPDATE D_SaleLine SET ShippedQty = ?3, InvoicedQty = ?4, ReturnedQty = ?5, "
                                "RejectedQty = ?6, QtyToShip = ?7, ShippedQty_base = ?3 * QtyPerUnitOfMeasure, "
                                "InvoicedQty_base = ?4 * QtyPerUnitOfMeasure, QtyToShip_base = ?7 * "
                                "QtyPerUnitOfMeasure WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(it.key()), Variant(double(o.shipped) / 1000.0),
                  Variant(double(o.invoiced) / 1000.0), Variant(double(o.returned) / 1000.0),
                  Variant(double(o.rejected) / 1000.0), Variant(double(open) / 1000.0)});
    }

    // The buffer is posted: it leaves the buffers.
    db.Query(QStringLiteral("DELETE FROM D_SaleOrderBufLine WHERE Comp_Id = ?1 AND Master_Id = ?2"),
             {vCompany, vBuffer});
    db.Query(QStringLiteral("DELETE FROM D_SaleOrderBufHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vBuffer});
    LogPosting(db, args, "PostSaleOrder", bufferId,
               QStringLiteral("Operation=%1; Shipment=%2; Return=%3; Invoice=%4; DocumentNo=%5")
                   .arg(op)
                   .arg(shipmentId, returnId, invoiceId, invoiceNo));
    auto numberOf = [&](const QString &id) {
        if (id.isEmpty()) return QString();
        const SqlResult r =
            db.Query(QStringLiteral("SELECT DocumentNo FROM D_ShipmentHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                     {vCompany, Variant(id)});
        return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    };
    return Answer(
        {Variant(1),
         Variant(TVariantArray{Variant(shipmentId), Variant(returnId), Variant(invoiceId), Variant(invoiceNo),
                               Variant(payments), Variant(numberOf(shipmentId)), Variant(numberOf(returnId))})});
}

// usp_GetSaleOrderSuggestion(company): the suggestion of the company's open sale order lines to ship
// (D_SaleOrderSuggestion) made anew: one row per item line of an order with something left to ship (ordered -
// shipped - rejected above 0), proposing what the order line sets aside to ship (QtyToShip), no more than is left;
// Description2 is the order line's own (the customer's code of the item), empty when it has none. One row [Result] 0. Only the session's company, with the edit right of the suggestion (10553).
SqlResult saleOrderSuggestion(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_GetSaleOrderSuggestion");
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {10553}).company;
    const Variant vCompany(company);
    db.Query(QStringLiteral("DELETE FROM D_SaleOrderSuggestion WHERE Comp_Id = ?1"), {vCompany});
    db.Query(QStringLiteral(
                 "INSERT INTO D_SaleOrderSuggestion (Comp_Id, SaleLine_Id, Order_Id, Contragent_Id, Item_Id, "
                 "Description2, Quantity, ShippedQty, QtyToShip, Closed, PriceIncludingVAT) "
                 "SELECT l.Comp_Id, l.Id, h.Id, h.Contragent_Id, l.Code, l.Description2, l.Quantity, l.ShippedQty, "
                 "CASE WHEN l.QtyToShip < l.Quantity - l.ShippedQty - l.RejectedQty THEN max(l.QtyToShip, 0) ELSE "
                 "l.Quantity - l.ShippedQty - l.RejectedQty END, 0, "
                 "h.PriceIncludingVAT FROM D_SaleLine l JOIN D_SaleHeader h ON h.Comp_Id = l.Comp_Id AND "
                 "h.Id = l.Master_Id AND h.DocumentType = 1 WHERE l.Comp_Id = ?1 AND l.Type = 1 AND "
                 "l.Quantity - l.ShippedQty - l.RejectedQty > 0 ORDER BY h.DocumentDate, h.DocumentNo, l.Line_No"),
             {vCompany});
    return Answer({QStringLiteral("Result")}, {Variant(0)});
}

// fn_GetOrderLineDescription(company, order line): one row [Description2] of the company's sale order line (its
// second description, else its description); none for a line the company does not have.
SqlResult orderLineDescription(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, QStringLiteral("fn_GetOrderLineDescription"), company);
    SqlResult r = db.Query(QStringLiteral("SELECT coalesce(nullif(l.Description2, ''), l.Description) AS Description2 "
                                          "FROM D_SaleLine l JOIN D_SaleHeader h ON h.Comp_Id = l.Comp_Id AND "
                                          "h.Id = l.Master_Id AND h.DocumentType = 1 WHERE l.Comp_Id = ?1 AND "
                                          "l.Id = ?2"),
                           {Variant(company), Variant(RoutineText(args, 1))});
    return r;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostSaleOrder"), 8, 8, postSaleOrder);
    registry.AddProcedure(QStringLiteral("usp_GetSaleOrderSuggestion"), 1, 1, saleOrderSuggestion);
    registry.AddTableFunction(QStringLiteral("fn_GetOrderLineDescription"), 2, 2, orderLineDescription);
}
