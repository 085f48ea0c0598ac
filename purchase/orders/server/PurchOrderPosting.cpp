// The posting of purchase order buffers (srv_PostPurchOrder, the routine behind the server method PostPurchOrder) and
// the server's recalculation of a stored buffer (srv_RecalcDocument_8). docs/purchase-orders.md gives the rules.
//
// srv_PostPurchOrder(company, bgroup, user, session, Doc_Id, outCreatedDocs as sent, SelectOpt): [0, [receipt, return
// or rejection, invoice]], each the id of the posted document it wrote or empty. The operation: 0 receive, 1 return,
// 2 reject, 3 invoice, 4 receive and invoice. One unit of work on the posting kit (base/server/PostingKit.h): a refusal
// raises with its reason and nothing is written.
//   - receive (0, 4): a posted receipt (D_PurchReceiptHeader / Line) and per item line an item entry (a purchase,
//     EntryType 0, from the vendor) with its value entry at the line's net cost, in the buffer's store; the order
//     line's ReceivedQty grows;
//   - return (1): a posted return (D_PurchReturnHeader, Operation 1) and per item line an item entry going out (a
//     purchase entry below 0) at the line's cost; the order line's ReceivedQty shrinks and its ReturnedQty grows;
//   - reject (2): a posted rejection (D_PurchReturnHeader, Operation 2): nothing moves; the order line's RejectedQty
//     grows;
//   - invoice (3, 4): a posted purchase invoice (D_PurchInvoiceHeader / Line) with its general-ledger entries (each
//     line's account debited with its net value, the purchase VAT account with the VAT, the vendor's payables account
//     credited with the whole), its VAT entries, the vendor's payable (Gen_PostingType 0) and the document the purchase
//     VAT ledger lists under the vendor's invoice number (VendorInvoiceNo: a buffer without it is refused; one kept
//     out of the ledger, NotIncludeVatLedger 1, writes no such document); the order line's InvoicedQty grows.
//   - item charges (a line of Type 3 invoiced, 3 or 4): the shares the item charge assignment (10600) gave the line
//     (D_ItemChargeAssignment of the buffer and the line) become value entries of the invoice on their receiving
//     item entries: the entry a share names (AppliesToItemEntry_Id, a purchase entry of the company), else the entry
//     this posting's receipt wrote for the buffer line it names (AppliesToDocLine_Id). The shares must add up to the
//     charge line's local net value to the cent; a charge line without shares, a share on no item entry, or shares
//     that do not add up, refuse the posting. The shares are kept posted (D_PostItemChargeAssigment, SalePurch 0)
//     and leave the buffer.
// The quantities are checked against the order's lines as they stand (never the quantity the order screen proposed):
// received + rejected <= ordered; items: invoiced <= received, returned <= received - invoiced; other lines: invoiced
// + rejected <= ordered. Lines of one order line in a buffer count together. A free line (no order line) posts only
// with a rejection or a receipt with its invoice. The buffer is marked posted with the ids it wrote and posts once.
#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

namespace {

using namespace PostingKit;

// The form codes PostingCaller gets together with the Finish right. The refusal text in
// postPurchOrder names form 10501 in words, so a change to this list has to be carried into that
// text as well.
const QList<int> kBufferForms = {10501, 10500};

// An item entry counts its item in the item's own unit (its quantity is the base quantity): the unit is written
// beside it.
void entryInItemsUnit(Database &db, const QString &company, qint64 entry, const QString &item)
{
    // The unit is copied from the item's card and not from the buffer line, because the line may
    // count in boxes while the entry counts in pieces. An item with no row in N_Item makes the
    // subquery NULL, and the entry's unit becomes NULL with it. The row is found by its id alone,
    // so the id must be the one WriteItemEntry has just returned.
    db.Query(QStringLiteral("UPDATE G_LItemEntry SET Measure_Id = (SELECT i.Measure_Id FROM N_Item i WHERE "
                            "i.Comp_Id = ?1 AND i.Id = ?2) WHERE Id = ?3"),
             {Variant(company), Variant(item), Variant(entry)});
}

// A buffer line as the posting uses it. Quantities and money are whole numbers, so sums and limits
// compare exactly and no rounding error of a double can refuse a buffer or let one through; only
// qtyBase and unitCost are doubles, and no check against the order uses them.
struct TBufLine {
    QString id, orderLine, code, description, measure, account, vatProd;
    int lineNo = 0, type = 1, ledger = 1;
    qint64 qty = 0;                                       // thousandths of the line's unit
    double qtyBase = 0;                                   // in the item's base unit
    double unitCost = 0;                                  // net local unit cost
    // Two currencies stand side by side here: value and vat are local, groupBase is in the
    // document's currency. The VAT per rate is computed from groupBase and only then multiplied by
    // the currency factor, so the two must not be added together without it.
    qint64 value = 0, vat = 0, rate = 0, groupBase = 0;   // local cents, local cents, hundredths of %, document cents
    bool typedBase = false;                               // the VAT base was typed in place of the net value
};

// An order line as it stood when the buffer was read, plus the quantity the buffer moves of it.
// The checks and the final update both start from these figures, so nothing between them may
// change the order line in the database.
struct TOrderLine {
    QString id, order;
    int type = 1;
    qint64 ordered = 0, received = 0, invoiced = 0, returned = 0, rejected = 0;   // thousandths
    // Summed over the buffer's lines that name this order line. Two lines of 3 and 4 give 7000,
    // and the limits are tested once against that sum, not twice against the parts.
    qint64 moved = 0;                                                             // what this buffer moves of it
    // The order line's own units per measure, used for its base quantities in the final update.
    // The buffer line has a factor of its own, which serves the stock entries.
    double perUnit = 1;
};

// The item charges' shares of the buffer's charge lines posted as value entries of the invoice (see the head).
void postCharges(Database &db, const TPostedDocument &invoice, const QString &buffer, const QString &docNo,
                 const QList<TBufLine> &lines, const QMap<QString, qint64> &lineEntries)
{
    // Where the database has no assignment table the function ends here, so the refusals below
    // apply only to a database that has it.
    if (!DatabaseHasTable(db, QStringLiteral("D_ItemChargeAssignment"))) return;
    const Variant vCompany(invoice.company), vBuffer(buffer);
    for (const TBufLine &l : lines) {
        if (l.type != 3) continue;
        // The shares are read by column position further down: r[1] is the buffer line, r[2] the
        // item entry, r[3] the amount, and r[5] to r[8] are copied as they are. A new column
        // belongs at the end, or those indexes shift.
        const SqlResult shares = db.Query(
            QStringLiteral("SELECT Id, ifnull(trim(AppliesToDocLine_Id), ''), AppliesToItemEntry_Id, AmountToAssign, "
                           "ifnull(Item_Id, ''), Description, UnitCost, QtyToAssign, AppliesToDoc_Id "
                           "FROM D_ItemChargeAssignment WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                           "DocumentLine_Id = ?3 ORDER BY rowid"),
            {vCompany, vBuffer, Variant(l.id)});
        // A charge goes into the cost of the goods it is spread over: one spread over nothing is not posted.
        if (shares.rows.isEmpty())
            Refuse(db, "err_PostPurchOrd_ChargeNotSpread",
                   QStringLiteral("Ред %1 (%2) на буфер %3 е допълнителен разход, който не е разпределен върху "
                                  "стоките: разпределете го (\"Разпределение на доп. разходи\") и осчетоводете "
                                  "отново. Буферът не е осчетоводен."),
                   {QString::number(l.lineNo), l.code.isEmpty() ? l.description : l.code, docNo});
        // The shares are rounded to cents one by one and then added, since that is how they are
        // posted. Three shares of 33.33 give 9999 against a charge of 100.00, which is 10000, and
        // the posting is refused. No cent is moved to a share to make the sum fit.
        qint64 sum = 0;
        for (const auto &r : shares.rows) sum += Hundredths(r[3]);
        if (sum != l.value)
            Refuse(db, "err_PostPurchOrd_ChargeShares",
                   QStringLiteral("Ред %1 (%2) на буфер %3: разпределените суми (%4) не са равни на допълнителния "
                                  "разход (%5): буферът не е осчетоводен."),
                   {QString::number(l.lineNo), l.code, docNo, MoneyText(sum), MoneyText(l.value)});
        for (const auto &r : shares.rows) {
            // Zero means that no entry was found, and both ways of finding one below leave it at
            // zero when they fail.
            qint64 entry = 0;
            QString item;
            // A named item entry wins over a named buffer line. If the named entry does not
            // qualify, the share is refused even when it also names a line, because the second
            // branch is tried only where AppliesToItemEntry_Id is NULL.
            if (!r[2].IsNull()) {
                // The quantity must be above 0 because a return is also written as a purchase
                // entry, with its quantity below 0. Without that condition a charge could be laid
                // on goods that went back to the vendor.
                const SqlResult e = db.Query(QStringLiteral("SELECT Id, Item_Id FROM G_LItemEntry WHERE Comp_Id = ?1 "
                                                            "AND Id = ?2 AND EntryType = 0 AND Quantity > 0"),
                                             {vCompany, r[2]});
                if (!e.rows.isEmpty()) {
                    entry = e.rows[0][0].ToInt64();
                    item = VarToStr(e.rows[0][1]);
                }
            } else if (lineEntries.contains(VarToStr(r[1]))) {
                // The map is filled only when this same posting wrote a receipt. With operation 3
                // it is empty, so a share that names just a buffer line finds nothing and is
                // refused; such a share needs the item entry itself.
                entry = lineEntries.value(VarToStr(r[1]));
                const SqlResult e =
                    db.Query(QStringLiteral("SELECT Item_Id FROM G_LItemEntry WHERE Id = ?1"), {Variant(entry)});
                if (!e.rows.isEmpty()) item = VarToStr(e.rows[0][0]);
            }
            if (entry == 0)
                Refuse(db, "err_PostPurchOrd_ChargeNoEntry",
                       QStringLiteral("Ред %1 (%2) на буфер %3: допълнителният разход е разпределен върху запис или "
                                      "ред без получена стока: буферът не е осчетоводен."),
                       {QString::number(l.lineNo), l.code, docNo});
            // The value entry belongs to the invoice but points at the receiving item entry. Its
            // quantity is 0 because the charge adds cost and no goods: a share of 12.50 is written
            // as 1250 cents on 0 pieces.
            WriteValueEntry(db, invoice, ItemEntryKind::Purchase, entry, item, 0.0, Hundredths(r[3]), 0);
            // Read before the insert that follows, so that the id is taken while the value entry
            // is still the row written last.
            const qint64 valueEntry = LastId(db);
            // The posted row keeps the id of the share it comes from, and adds what the posting
            // found out: the invoice, the item entry actually used, its item and the value entry.
            // For a share that named only a buffer line, this is where the item entry gets
            // recorded.
            db.Query(QStringLiteral("INSERT INTO D_PostItemChargeAssigment (Id, Comp_Id, SalePurch, Document_Id, "
                                    "DocumentLine_Id, PostedDocument_Id, AppliesToDoc_Id, AppliesToItemEntry_Id, "
                                    "ValueEntry_Id, ItemCharge_Id, Item_Id, Description, UnitCost, QtyToAssign, "
                                    "AmountToAssign) VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                                    "?13, ?14)"),
                     {r[0], vCompany, vBuffer, Variant(l.id), Variant(invoice.id), r[8], Variant(entry),
                      Variant(valueEntry), Variant(l.code), Variant(item), r[5], r[6], r[7], r[3]});
        }
        // Deleted only after the line's shares have been copied, and by line, so shares of the
        // buffer's other lines stay until their own turn in the loop.
        db.Query(QStringLiteral("DELETE FROM D_ItemChargeAssignment WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                                "DocumentLine_Id = ?3"),
                 {vCompany, vBuffer, Variant(l.id)});
    }
}

QString qtyText(qint64 thousandths)
{
    // The number is printed with exactly three decimals first, which makes cutting the trailing
    // zeros harmless to the whole part: 12500 gives 12.500 and then 12.5, and 100000 gives 100.000
    // and then 100. Without the fixed decimals the pattern would shorten 100 to 1.
    return QString::number(double(thousandths) / 1000.0, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString ledgerKind(int ledger)
{
    // The ledger column as the word WriteVATDocument takes. A value other than 2 or 3 counts as
    // FULL, so lines with different numbers can still be of one kind. NOCREDIT also decides that
    // the VAT becomes part of the cost.
    return ledger == 3 ? QStringLiteral("NOCREDIT") : ledger == 2 ? QStringLiteral("PART") : QStringLiteral("FULL");
}

// Works in a fixed order: the caller's right, a fresh calculation, the checks of head and lines,
// the goods document, the invoice, the order lines, and the buffer's mark last. The invoice step
// uses the item entries the receipt step wrote, so the two cannot be swapped. Some refusals come
// after rows have been written, mixed ledger columns after the receipt for one, so they count on
// the unit of work being undone as a whole.
SqlResult postPurchOrder(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostPurchOrder");
    const QString buffer = RoutineText(args, 4);
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, kBufferForms, [&] {
        // The text names the buffer by its document number, and by its id where no such buffer or
        // company is found. The company comes from the raw arguments here, since the checked
        // caller does not exist yet.
        const SqlResult no =
            db.Query(QStringLiteral("SELECT DocumentNo FROM D_PurchOrderBufHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(RoutineText(args, 0)), Variant(buffer)});
        return Message(db, "err_PostPurchOrd_NoFinishRight",
                       QStringLiteral("Текущият потребител няма права за приключване на документи от текущия тип за "
                                      "форма с код : 10501. Буфер %1 не е осчетоводен."),
                       {no.rows.isEmpty() ? buffer : VarToStr(no.rows[0][0])});
    });
    // Company and user are taken from the caller that PostingCaller returned, not from the
    // arguments, so the rows below are written under the identity that passed the check. The
    // business group is still the argument as sent.
    const QString company = caller.company, bgroup = RoutineText(args, 1), user = caller.user;
    const Variant vCompany(company), vBuffer(buffer);
    bool opOk = false;
    // The flag matters: toInt gives 0 for text that is not a number, and 0 is a receipt. Without
    // the test of opOk an empty operation would post the buffer as received.
    const int op = VarToStr(args.value(6)).trimmed().toInt(&opOk);
    if (!opOk || op < 0 || op > 4)
        Refuse(db, "err_PostPurchOrd_Operation",
               QStringLiteral("Операция %1 не е позната: буферите се осчетоводяват с получаване (0), връщане (1), "
                              "отказване (2), фактуриране (3) или получаване и фактура (4)."),
               {VarToStr(args.value(6))});
    const bool receive = op == 0 || op == 4, invoice = op == 3 || op == 4;

    // The server's figures first, as srv_PostPurchase takes them.
    const bool exists = !db.Query(QStringLiteral("SELECT 1 FROM D_PurchOrderBufHeader WHERE Comp_Id = ?1 AND Id = ?2 "
                                                 "AND Posted = 0"),
                                  {vCompany, vBuffer})
                             .rows.isEmpty();
    // Only an unposted buffer is recalculated, so the figures of a posted one stay as they were
    // and the refusal further down answers for it. The recalculation has to run before the head
    // and the lines are read, or the posting would use the old amounts. It is found by name and
    // left out when the registry has no such procedure.
    if (exists)
        if (const SqlRoutineEntry *recalc = db.Procedures().Find(QStringLiteral("srv_RecalcDocument_8"));
            recalc && recalc->kind == SqlRoutineKind::Procedure)
            db.CallProcedure(recalc->name, {vCompany, vBuffer});
    // The rest of the routine reads this row by position, h[0] to h[17], so a column added in the
    // middle shifts the amounts, groups and dates. The factor is forced to 1 for a buffer without
    // a currency, whatever CurrencyFactor holds.
    const SqlResult head = db.Query(
        QStringLiteral("SELECT DocumentNo, Posted, Contragent_Id, CheckStatus, '' || DocumentDate, '' || PostingDate, "
                       "'' || DueDate, BusinessGroup_Id, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
                       "GenBusPostGroup_Id, ifnull(VATBusPostGroup_Id, ''), DocSubType_Id, VendorInvoiceNo, "
                       "CASE WHEN ifnull(Currency_Id, '') = '' THEN 1 ELSE CurrencyFactor END, AppliesToDoc_Id, "
                       "NotIncludeVatLedger FROM D_PurchOrderBufHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vBuffer});
    if (head.rows.isEmpty())
        Refuse(db, "err_PostPurchOrd_NoBuffer", QStringLiteral("Фирмата няма буфер на поръчка \"%1\"."), {buffer});
    const QList<Variant> &h = head.rows[0];
    const QString docNo = VarToStr(h[0]).trimmed();
    const QString shownNo = docNo.isEmpty() ? buffer : docNo;
    if (h[1].ToInt() != 0)
        Refuse(db, "err_PostPurchOrd_Posted", QStringLiteral("Буфер %1 е осчетоводен вече."), {shownNo});
    if (h[3].ToInt() == 1)
        Refuse(db, "err_PostPurchOrd_InCheck",
               QStringLiteral("Буфер %1 е изпратен за проверка в склада и проверката не е приключила: не може да се "
                              "осчетоводи."),
               {shownNo});
    // The posted documents take over this number, and the tests for a number already taken look
    // for it, so an empty one cannot go on.
    if (docNo.isEmpty())
        Refuse(db, "err_PostPurchOrd_NoNumber", QStringLiteral("Буферът няма номер: запишете го отново."));
    const QString vendor = VarToStr(h[2]).trimmed();
    if (vendor.isEmpty())
        Refuse(db, "err_PostPurchOrd_NoVendor", QStringLiteral("Буфер %1 няма доставчик: не е осчетоводен."), {docNo});
    const QString docDate = DayOf(db, h[4], QStringLiteral("Датата на буфер %1").arg(docNo));
    // The dates fall back one on another: an empty posting date becomes the document date, and an
    // empty due date becomes the posting date. The order of these lines matters, because the due
    // date must see the posting date after its own fallback.
    QString day = DayOf(db, h[5], QStringLiteral("Датата на осчетоводяване на буфер %1").arg(docNo));
    if (day.isEmpty()) day = docDate;
    QString due = DayOf(db, h[6], QStringLiteral("Падежът на буфер %1").arg(docNo));
    if (due.isEmpty()) due = day;
    // A factor of zero or below counts as 1; otherwise the VAT and the typed bases multiplied by
    // it would vanish or change sign.
    const double factor = NumberOf(h[15]) > 0 ? NumberOf(h[15]) : 1.0;

    // The lines with a quantity, and the order lines they move.
    const SqlResult lr = db.Query(
        QStringLiteral("SELECT l.Id, l.Line_No, l.Type, ifnull(l.OrderLine_Id, ''), l.Code, l.Description, l.Quantity, "
                       "CASE WHEN l.QtyPerUnitOfMeasure <> 0 THEN l.QtyPerUnitOfMeasure ELSE 1 END, l.TotalValue_LCY, "
                       "l.VATValue_LCY, l.VATPercent, l.VATLedger, l.GenProdPostGroup_Id, l.TotalValue, "
                       "l.VATBaseAmount, ifnull(l.VATProdPostGroup_Id, ''), l.Measure_Id "
                       "FROM D_PurchOrderBufLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No, l.Id"),
        {vCompany, vBuffer});
    QList<TBufLine> lines;
    QMap<QString, TOrderLine> orderLines;
    // QMap sorts by key, so this list keeps the order in which the buffer names its order lines.
    // The loops run over it, which makes a refusal name the first offending order line as the user
    // sees the buffer.
    QStringList orderLineOrder;
    // Accounts already looked up, by the product posting group. The business posting group is the
    // head's and the same for the whole buffer, so it need not be part of the key.
    QMap<QString, QString> purchAccounts;
    for (const auto &r : lr.rows) {
        TBufLine l;
        l.id = VarToStr(r[0]);
        l.lineNo = r[1].ToInt();
        l.type = r[2].ToInt();
        l.orderLine = VarToStr(r[3]).trimmed();
        l.code = VarToStr(r[4]).trimmed();
        l.description = VarToStr(r[5]);
        l.qty = Thousandths(r[6]);
        const double perUnit = NumberOf(r[7]);
        // From the rounded quantity and the line's own factor: 2.5 boxes of 12 are 2500
        // thousandths and give 30 pieces. A factor of 0 was turned into 1 by the query.
        l.qtyBase = double(l.qty) / 1000.0 * perUnit;
        l.value = Hundredths(r[8]);
        l.vat = Hundredths(r[9]);
        l.rate = Hundredths(r[10]);
        // A line with no ledger column set counts as 1, which ledgerKind turns into FULL.
        l.ledger = r[11].IsNull() ? 1 : r[11].ToInt();
        // Both are in the document's currency, so they can be compared directly. A net value of
        // 100.00 with a VAT base of 80.00 makes the line a typed one with a groupBase of 8000. A
        // base of 0 beside a net value above 0 counts as typed too, and the line then adds nothing
        // to the VAT of its rate.
        const qint64 valueAcy = Hundredths(r[13]), baseAcy = Hundredths(r[14]);
        l.groupBase = baseAcy != valueAcy ? baseAcy : valueAcy;
        l.typedBase = baseAcy != valueAcy;
        l.vatProd = VarToStr(r[15]).trimmed();
        l.measure = VarToStr(r[16]).trimmed();
        const QString what = l.code.isEmpty() ? l.description : l.code;
        // Skipped before the checks, so an order line the user left at zero neither refuses the
        // posting nor counts in the sums. The insert of the invoice lines leaves out zero
        // quantities as well, and the two conditions have to stay in step.
        if (l.qty == 0) continue;
        if (l.qty < 0 || l.value < 0 || l.vat < 0)
            Refuse(db, "err_PostPurchOrd_NegativeLine",
                   QStringLiteral("Ред %1 (%2) на буфер %3 е с количество под 0: буферът не е осчетоводен."),
                   {QString::number(l.lineNo), what, docNo});
        if (l.orderLine.isEmpty()) {
            if (op != 2 && op != 4)
                Refuse(db, "err_PostPurchOrd_FreeLine",
                       QStringLiteral("Ред %1 (%2) на буфер %3 не е от поръчка: такива редове се осчетоводяват само с "
                                      "отказване или с получаване и фактура."),
                       {QString::number(l.lineNo), what, docNo});
        } else {
            // The order line is read once, at its first buffer line; later lines only add to its
            // moved quantity.
            if (!orderLines.contains(l.orderLine)) {
                // The join ties the order line to the company, to an order (DocumentType 1) and to
                // the buffer's vendor. A line of another vendor's order gives no row, so it gets
                // the same refusal as a line that does not exist.
                const SqlResult o = db.Query(
                    QStringLiteral("SELECT l.Master_Id, l.Type, l.Quantity, l.ReceivedQty, l.InvoicedQty, "
                                   "l.ReturnedQty, l.RejectedQty, CASE WHEN l.QtyPerUnitOfMeasure <> 0 THEN "
                                   "l.QtyPerUnitOfMeasure ELSE 1 END FROM D_PurchaseLine l JOIN D_PurchHeader h ON "
                                   "h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id WHERE l.Comp_Id = ?1 AND l.Id = ?2 "
                                   "AND h.DocumentType = 1 AND h.Contragent_Id = ?3"),
                    {vCompany, Variant(l.orderLine), Variant(vendor)});
                if (o.rows.isEmpty())
                    Refuse(db, "err_PostPurchOrd_NoOrderLine",
                           QStringLiteral("Ред %1 (%2) на буфер %3 е от ред на поръчка, който фирмата няма: буферът "
                                          "не е осчетоводен."),
                           {QString::number(l.lineNo), what, docNo});
                TOrderLine ol;
                ol.id = l.orderLine;
                ol.order = VarToStr(o.rows[0][0]);
                ol.type = o.rows[0][1].ToInt();
                ol.ordered = Thousandths(o.rows[0][2]);
                ol.received = Thousandths(o.rows[0][3]);
                ol.invoiced = Thousandths(o.rows[0][4]);
                ol.returned = Thousandths(o.rows[0][5]);
                ol.rejected = Thousandths(o.rows[0][6]);
                ol.perUnit = NumberOf(o.rows[0][7]);
                orderLines.insert(l.orderLine, ol);
                orderLineOrder << l.orderLine;
            }
            orderLines[l.orderLine].moved += l.qty;
        }
        if (invoice) {
            // A line of type 2 carries the ledger account itself in its code. The other types get
            // theirs from the pair of posting groups, and the lookup is made only for an invoice,
            // so a buffer that is just received is not refused over an account.
            if (l.type == 2) {
                l.account = l.code;
            } else {
                const QString pair = VarToStr(r[12]).trimmed();
                if (!purchAccounts.contains(pair))
                    purchAccounts[pair] = GeneralAccount(db, company, VarToStr(h[11]).trimmed(), pair,
                                                         QStringLiteral("Purch_Account"), QStringLiteral("304"), docNo);
                l.account = purchAccounts.value(pair);
            }
        }
        // Derived from the value and not read from the line, so that it is per base unit: 120.00
        // for 30 pieces gives 4.00. The test for 0 keeps the division defined.
        l.unitCost = l.qtyBase != 0 ? double(l.value) / 100.0 / l.qtyBase : 0;
        lines.append(l);
    }
    // What moves stock: item lines (a receipt or a return moves only them).
    int items = 0;
    for (const TBufLine &l : lines) items += l.type == 1 ? 1 : 0;
    // A receipt or a return alone writes only item lines, so without one it would be a document
    // with no rows. The other operations accept a buffer of services or accounts. The invoice step
    // also relies on this refusal, since it takes the first line without testing for one.
    if (lines.isEmpty() || ((op == 0 || op == 1) && items == 0))
        Refuse(db, "err_PostPurchOrd_NoLines",
               QStringLiteral("Буфер %1 няма редове с количество: няма какво да се осчетоводи."), {docNo});

    // The order's lines as they stand: what the buffer moves must fit.
    for (const QString &key : orderLineOrder) {
        const TOrderLine &o = orderLines[key];
        // The pointer is used below without a test. That holds because a key enters orderLineOrder
        // only from a buffer line with a quantity, and the same line is then appended to lines
        // unless the posting is refused.
        const TBufLine *first = nullptr;
        for (const TBufLine &l : lines)
            if (l.orderLine == key) {
                first = &l;
                break;
            }
        const QStringList named{QString::number(first->lineNo),
                                first->code.isEmpty() ? first->description : first->code, docNo};
        const bool item = o.type == 1;
        // For an item line with 10 ordered, 6 received and 1 rejected, a buffer that moves 4 more
        // comes to 11 and is refused, while 3 would just fit. Rejected goods use up the ordered
        // quantity in the same way as received ones.
        if ((op == 0 || op == 2 || op == 4) && o.received + o.rejected + o.moved > o.ordered)
            Refuse(db, "err_PostPurchOrd_OverReceive",
                   QStringLiteral("Ред %1 (%2) на буфер %3: поръчани %4, получени %5, отказани %6 — не може да се "
                                  "получат или откажат още %7."),
                   named + QStringList{qtyText(o.ordered), qtyText(o.received), qtyText(o.rejected), qtyText(o.moved)});
        // Only goods not yet invoiced can go back this way: with 8 received and 5 invoiced, 3 may
        // be returned and 4 are refused. Earlier returns need no term of their own, because they
        // have already been taken off the received quantity.
        if (op == 1 && o.moved > o.received - o.invoiced)
            Refuse(db, "err_PostPurchOrd_OverReturn",
                   QStringLiteral("Ред %1 (%2) на буфер %3: получени %4, фактурирани %5 — не може да се върнат %6."),
                   named + QStringList{qtyText(o.received), qtyText(o.invoiced), qtyText(o.moved)});
        if (op == 3) {
            // An item is invoiced against what arrived: 8 received and 5 invoiced leave room for
            // 3. Other lines have no receipt to lean on, so their limit is the ordered quantity
            // less the rejected: 10 ordered, 2 rejected and 5 invoiced also leave 3. The message
            // shows whichever limit was used in the place of the received quantity.
            const bool over = item ? o.invoiced + o.moved > o.received : o.invoiced + o.rejected + o.moved > o.ordered;
            if (over)
                Refuse(db, "err_PostPurchOrd_OverInvoice",
                       QStringLiteral("Ред %1 (%2) на буфер %3: получени %4, фактурирани %5 — не може да се "
                                      "фактурират още %6."),
                       named +
                           QStringList{qtyText(item ? o.received : o.ordered - o.rejected), qtyText(o.invoiced),
                                       qtyText(o.moved)});
        }
    }
    // The invoice goes into the purchase VAT ledger under the vendor's own number (unless the buffer keeps it out).
    const bool noVATLedger = h[17].ToInt() == 1;
    if (invoice && !noVATLedger && VarToStr(h[14]).trimmed().isEmpty())
        Refuse(db, "err_PostPurchOrd_NoVendorInvoiceNo",
               QStringLiteral("Буфер %1 няма номер на фактурата на доставчика (\"Фактура на доставчика\"): "
                              "дневникът за покупки вписва фактурата под този номер. Въведете номера и осчетоводете "
                              "отново."),
               {docNo});
    // The posting date decides, not the document date, so an old vendor document can still be
    // posted on an open day. The fallback for an empty posting date must have run by now.
    RefuseClosedDate(db, company, day, docNo);

    // The two may differ on purpose: the group prefers the one the caller sent, the store prefers
    // the buffer's own. A caller in group A posting a buffer of group B writes entries for group A
    // on goods in store B. When one side is empty, the other stands in for both.
    const QString group = bgroup.isEmpty() ? VarToStr(h[7]).trimmed() : bgroup;
    const QString store = VarToStr(h[7]).trimmed().isEmpty() ? group : VarToStr(h[7]).trimmed();
    const QString now = NowText(db);
    const QString order = VarToStr(h[16]).trimmed();
    // This is the order the head names, used only for the number and dates shown on the posted
    // documents. The lines carry their own order ids, and the order update goes by those. A buffer
    // without an order leaves the three values NULL.
    const SqlResult orderHead =
        db.Query(QStringLiteral("SELECT DocumentNo, '' || DocumentDate, VendorOrderNo FROM D_PurchHeader "
                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(order)});
    const Variant orderNo = orderHead.rows.isEmpty() ? Variant::Null() : orderHead.rows[0][0];
    const Variant orderDate = orderHead.rows.isEmpty() ? Variant::Null() : orderHead.rows[0][1];
    const Variant vendorOrderNo = orderHead.rows.isEmpty() ? Variant::Null() : orderHead.rows[0][2];
    // An id stays empty unless its document is written, and the same empty text goes into the
    // buffer, the log and the answer.
    QString receiptId, returnId, invoiceId;
    QMap<QString, qint64> lineEntries;   // buffer line -> the item entry its receipt wrote
    int written = 0;                     // the posted lines' numbers in their document's ids

    // ---- the goods: a receipt or a return with its item entries, or a rejection ----
    if (receive) {
        // The number is looked for among receipts only. Operation 4 gives its receipt and its
        // invoice the same number, so a search across the tables would refuse the second of them.
        if (!db.Query(QStringLiteral("SELECT 1 FROM D_PurchReceiptHeader WHERE Comp_Id = ?1 AND DocumentNo = ?2"),
                      {vCompany, Variant(docNo)})
                 .rows.isEmpty())
            Refuse(db, "err_PostPurchOrd_NumberTaken",
                   QStringLiteral("Осчетоводен документ с номер %1 вече има: буферът не е осчетоводен."), {docNo});
        receiptId = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
        // The total follows the same rule as the cost of the lines below, item lines only and with
        // the VAT where it cannot be credited, so that the head equals the sum of its rows. A
        // change to one has to be made in the other.
        qint64 total = 0;
        for (const TBufLine &l : lines)
            if (l.type == 1) total += l.value + (l.ledger == 3 ? l.vat : 0);
        // The head is copied from the buffer inside the database, and only what the posting
        // decided is passed in. PostingUser_Id is the user who posts; User_Id is the one recorded
        // on the buffer.
        db.Query(
            QStringLiteral("INSERT INTO D_PurchReceiptHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, "
                           "DocumentNo, DocumentDate, PostingDate, OrderDate, Contragent_Id, VendorOrderNo, "
                           "VendorShipmentNo, AppliedToDoc_Id, OrderNo, Buffer_Id, Currency_Id, CurrencyFactor, "
                           "TotalValue, TotalValue_LCY, Comment, PostingUser_Id, User_Id, C_Datetime) "
                           "SELECT ?3, Comp_Id, ?4, DocSubType_Id, DocumentNo, ?5, ?6, ?7, Contragent_Id, ?8, "
                           "VendorShipmentNo, AppliesToDoc_Id, ?9, Id, Currency_Id, CurrencyFactor, ?10, ?10, "
                           "Comment, ?11, C_User_Id, ?12 FROM D_PurchOrderBufHeader WHERE Comp_Id = ?1 AND Id = ?2"),
            {vCompany, vBuffer, Variant(receiptId), Variant(store), Variant(docDate), Variant(day), orderDate,
             vendorOrderNo, orderNo, Money(total), Variant(user), Variant(now)});
        const TPostedDocument doc{company, receiptId, docNo, day, group, vendor, store};
        for (const TBufLine &l : lines) {
            if (l.type != 1) continue;
            // VAT that gives no credit is part of what the goods cost. A line of 100.00 with 20.00
            // VAT enters stock at 120.00 under ledger 3 and at 100.00 otherwise.
            const qint64 cost = l.value + (l.ledger == 3 ? l.vat : 0);
            // The item entry comes first because its id is needed three times: by the value entry,
            // by the receipt line, and by the map that lets the item charges find the goods of
            // this buffer line.
            const qint64 entry = WriteItemEntry(db, doc, ItemEntryKind::Purchase, l.code, l.description, l.qtyBase);
            entryInItemsUnit(db, company, entry, l.code);
            WriteValueEntry(db, doc, ItemEntryKind::Purchase, entry, l.code, l.qtyBase, cost, 0);
            lineEntries.insert(l.id, entry);
            // The row id is the receipt's id with a running number, such as the id followed by -1
            // for the first. Line_No is kept from the buffer for display, and two lines sharing
            // one would still get different ids.
            db.Query(QStringLiteral("INSERT INTO D_PurchReceiptLine (Id, Comp_Id, Master_Id, Line_No, Type, "
                                    "OrderLine_Id, Code, Description, Measure_Id, Quantity, Quantity_Base, "
                                    "UnitPrice_LCY, TotalValue_LCY, ItemEntry_Id) VALUES (?1 || '-' || ?3, ?2, ?1, "
                                    "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"),
                     {Variant(receiptId), vCompany, Variant(++written), Variant(l.lineNo), Variant(l.type),
                      l.orderLine.isEmpty() ? Variant::Null() : Variant(l.orderLine), Variant(l.code),
                      Variant(l.description), Variant(l.measure), Variant(double(l.qty) / 1000.0), Variant(l.qtyBase),
                      Variant(l.unitCost), Money(cost), Variant(entry)});
        }
    }
    if (op == 1 || op == 2) {
        // Returns and rejections lie in one table, so a number used by either is taken for both.
        if (!db.Query(QStringLiteral("SELECT 1 FROM D_PurchReturnHeader WHERE Comp_Id = ?1 AND DocumentNo = ?2"),
                      {vCompany, Variant(docNo)})
                 .rows.isEmpty())
            Refuse(db, "err_PostPurchOrd_NumberTaken",
                   QStringLiteral("Осчетоводен документ с номер %1 вече има: буферът не е осчетоводен."), {docNo});
        returnId = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
        const TPostedDocument doc{company, returnId, docNo, day, group, vendor, store};
        if (op == 1) {
            // The quantities leaving are gathered first, in thousandths of the base unit: 2.5
            // boxes of 12 become 30000. The check then sees the whole return at once, before any
            // outgoing entry has changed the stock. A rejection skips it, as it takes nothing out
            // of the store.
            QList<TStockTaken> taken;
            for (const TBufLine &l : lines)
                if (l.type == 1) taken.append({l.code, qint64(qRound64(l.qtyBase * 1000.0))});
            RefuseStoreBelowZero(db, company, store, docNo, taken);
        }
        qint64 total = 0;
        for (const TBufLine &l : lines)
            if (op == 2 || l.type == 1) total += l.value;
        db.Query(QStringLiteral("INSERT INTO D_PurchReturnHeader (Id, Comp_Id, Operation, BusinessGroup_Id, "
                                "DocSubType_Id, DocumentNo, DocumentDate, PostingDate, OrderDate, Contragent_Id, "
                                "VendorOrderNo, AppliedToDoc_Id, OrderNo, Buffer_Id, TotalValue_LCY, Comment, "
                                "PostingUser_Id, User_Id, C_Datetime) SELECT ?3, Comp_Id, ?4, ?5, DocSubType_Id, "
                                "DocumentNo, ?6, ?7, ?8, Contragent_Id, ?9, AppliesToDoc_Id, ?10, Id, ?11, Comment, "
                                "?12, C_User_Id, ?13 FROM D_PurchOrderBufHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vBuffer, Variant(returnId), Variant(op), Variant(store), Variant(docDate), Variant(day),
                  orderDate, vendorOrderNo, orderNo, Money(total), Variant(user), Variant(now)});
        for (const TBufLine &l : lines) {
            // A return lists the goods that moved, so it leaves out services and accounts. A
            // rejection moves nothing and lists the lines of whatever type.
            if (op == 1 && l.type != 1) continue;
            const qint64 cost = l.value + (l.ledger == 3 ? l.vat : 0);
            if (op == 1) {
                // Quantity and cost both change sign, so the return lowers the stock and its value
                // together: 30 pieces at 120.00 become -30 and -12000 cents. The document line
                // written below keeps the positive figures.
                const qint64 entry =
                    WriteItemEntry(db, doc, ItemEntryKind::Purchase, l.code, l.description, -l.qtyBase);
                entryInItemsUnit(db, company, entry, l.code);
                WriteValueEntry(db, doc, ItemEntryKind::Purchase, entry, l.code, -l.qtyBase, -cost, 0);
            }
            db.Query(QStringLiteral("INSERT INTO D_PurchReturnLine (Id, Comp_Id, Master_Id, Line_No, Type, "
                                    "OrderLine_Id, Code, Description, Measure_Id, Quantity, Quantity_Base, "
                                    "UnitPrice_LCY, TotalValue_LCY) VALUES (?1 || '-' || ?13, ?2, ?1, ?3, ?4, ?5, ?6, "
                                    "?7, ?8, ?9, ?10, ?11, ?12)"),
                     {Variant(returnId), vCompany, Variant(l.lineNo), Variant(l.type),
                      l.orderLine.isEmpty() ? Variant::Null() : Variant(l.orderLine), Variant(l.code),
                      Variant(l.description), Variant(l.measure), Variant(double(l.qty) / 1000.0), Variant(l.qtyBase),
                      Variant(l.unitCost), Money(cost), Variant(++written)});
        }
    }

    // ---- the invoice ----
    if (invoice) {
        // The ledger document takes a single kind for the whole invoice, so one line sets it and
        // the others must agree. The words are compared and not the numbers, because several
        // numbers can mean FULL.
        const QString kind = ledgerKind(lines.first().ledger);
        for (const TBufLine &l : lines)
            if (ledgerKind(l.ledger) != kind)
                Refuse(db, "err_PostPurchOrd_MixedLedger",
                       QStringLiteral("Редовете на буфер %1 са за различни колони на дневника за покупки: фактурирайте "
                                      "ги с отделни буфери."),
                       {docNo});
        const bool noCredit = kind == QLatin1String("NOCREDIT");
        const qint64 totalNet = Hundredths(h[8]), totalVat = Hundredths(h[9]);
        qint64 linesNet = 0, linesVat = 0;
        // Keyed by the VAT rate in hundredths of a percent, so 20% is 2000. The first holds local
        // net values, the second bases in the document's currency, the third local VAT.
        QMap<qint64, qint64> bases, groupBases, vats;
        QMap<qint64, qint64> kept, typed;   // rate -> local net of the lines as they are, typed bases (document cents)
        QMap<QString, qint64> debits;
        QStringList accounts;
        for (const TBufLine &l : lines) {
            linesNet += l.value;
            linesVat += l.vat;
            bases[l.rate] += l.value;
            groupBases[l.rate] += l.groupBase;
            (l.typedBase ? typed[l.rate] : kept[l.rate]) += l.typedBase ? l.groupBase : l.value;
            if (!debits.contains(l.account)) accounts << l.account;
            // Without credit the VAT is debited to the line's own account beside the net value,
            // and the separate VAT entry further down is left out. Adding it in both places would
            // leave the entries out of balance.
            debits[l.account] += l.value + (noCredit ? l.vat : 0);
        }
        // The first key exists because lines is not empty here.
        qint64 vatSum = 0, largest = bases.firstKey();
        for (auto it = groupBases.cbegin(); it != groupBases.cend(); ++it) {
            // The VAT is rounded twice, to cents of the document's currency and then to local
            // cents. A base of 100.05 at 20% is 10005 * 2000 / 10000 = 2001, and with a factor of
            // 2 it becomes 4002. The product is taken in 128 bits so that a large base cannot
            // overflow before the division.
            vats[it.key()] = qRound64(double(DivRound(__int128(it.value()) * it.key(), 10000)) * factor);
            vatSum += vats[it.key()];
            // Compares the local net values. On a tie the lower rate stays, since the map runs
            // upwards and only a larger base replaces it.
            if (qAbs(bases.value(it.key())) > qAbs(bases.value(largest))) largest = it.key();
        }
        // Rounding may set the head's VAT apart from the sum over the rates by one cent for each
        // rate and no more. With two rates, 30.02 against 30.01 is accepted and a gap of 0.03 is
        // refused. The net value gets no such allowance, because it is a plain sum of the lines.
        const qint64 rest = totalVat - vatSum;
        if (linesNet != totalNet || qAbs(rest) > vats.size())
            Refuse(db, "err_PostPurchOrd_Totals",
                   QStringLiteral("Сумите на буфер %1 (%2 без ДДС, %3 ДДС) не отговарят на редовете му (%4 без ДДС, "
                                  "%5 ДДС): запишете буфера отново."),
                   {docNo, MoneyText(totalNet), MoneyText(totalVat), MoneyText(linesNet), MoneyText(vatSum)});
        // The cents left over go to the rate with the largest base, where they weigh least. From
        // here on the VAT by rate adds up to the head's VAT exactly, and the balance of the ledger
        // entries rests on that.
        vats[largest] += rest;
        const qint64 totalGross = totalNet + totalVat;
        // The debits so far hold the VAT of the lines, while the vendor is credited with the VAT
        // of the head. The difference goes to the account with the largest debit: lines with 20.01
        // against a head with 20.02 add one cent there. Without it the debits would not reach
        // totalGross.
        if (noCredit && linesVat != totalVat) {
            QString top = accounts.first();
            for (const QString &a : accounts)
                if (qAbs(debits.value(a)) > qAbs(debits.value(top))) top = a;
            debits[top] += totalVat - linesVat;
        }
        if (!db.Query(QStringLiteral("SELECT 1 FROM D_PurchInvoiceHeader WHERE Comp_Id = ?1 AND DocumentNo = ?2"),
                      {vCompany, Variant(docNo)})
                 .rows.isEmpty())
            Refuse(db, "err_PostPurchOrd_NumberTaken",
                   QStringLiteral("Осчетоводен документ с номер %1 вече има: буферът не е осчетоводен."), {docNo});
        invoiceId = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
        const Variant vInvoice(invoiceId);
        // The amounts are copied from the buffer's head as they stand, which is safe to do only
        // after the totals have been compared with the lines. BusinessGroup_Id stays the buffer's
        // own while C_Businessgroup_Id takes the group of the posting, and SourceDoc_Id leads back
        // to the buffer.
        db.Query(QStringLiteral(
                     "INSERT INTO D_PurchInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, "
                     "DocumentNo, DocumentDate, PostingDate, Contragent_Id, VendorInvoiceNo, VendorOrderNo, "
                     "PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor, GenBusPostGroup_Id, "
                     "VATBusPostGroup_Id, PayTerm_Id, DueDate, LedgerSubjectType, TotalValue, VatValue, TotalVat, "
                     "TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, SourceDoc_Id, Comment, "
                     "PostingUser_Id, User_Id, C_Datetime, C_Businessgroup_Id, OrderNo) "
                     "SELECT ?3, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, DocumentNo, ?4, ?5, "
                     "Contragent_Id, VendorInvoiceNo, VendorOrderNo, PayMethod_Id, 0, PriceIncludingVAT, Currency_Id, "
                     "CurrencyFactor, GenBusPostGroup_Id, VATBusPostGroup_Id, PayTerm_Id, ?6, LedgerSubjectType, "
                     "TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, NotIncludeVatLedger, "
                     "Id, Comment, ?7, C_User_Id, ?8, ?9, ToOrderNo FROM D_PurchOrderBufHeader WHERE Comp_Id = ?1 AND "
                     "Id = ?2"),
                 {vCompany, vBuffer, vInvoice, Variant(docDate), Variant(day), Variant(due), Variant(user),
                  Variant(now), Variant(group)});
        // The rows are copied straight from the table and not from lines, which keeps columns this
        // routine does not read, such as the discount. The rowid in the id keeps two rows with the
        // same Line_No apart. A base quantity of 0 is worked out from the units, 2.5 * 12 = 30.
        db.Query(
            QStringLiteral(
                "INSERT INTO D_PurchInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                "Measure_Id, Quantity, Quantity_Base, DirectUnitCost_ACY, UnitPrice_LCY, LineDiscount, "
                "VATPercent, VATLedger, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, "
                "VATValue_LCY, TotalVAT_LCY, GenProdPostGroup_Id, VATProdPostGroup_Id) "
                "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
                "l.Description, l.Measure_Id, l.Quantity, CASE WHEN l.Quantity_Base <> 0 THEN l.Quantity_Base ELSE "
                "l.Quantity * CASE WHEN l.QtyPerUnitOfMeasure <> 0 THEN l.QtyPerUnitOfMeasure ELSE 1 END END, "
                "l.DirectUnitCost_ACY, l.UnitCost_LCY, "
                "l.LineDiscount, l.VATPercent, l.VATLedger, l.TotalValue, l.VATBaseAmount, l.VATValue, l.TotalVAT, "
                "l.TotalValue_LCY, l.VATValue_LCY, l.TotalVAT_LCY, l.GenProdPostGroup_Id, l.VATProdPostGroup_Id "
                "FROM D_PurchOrderBufLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND l.Quantity <> 0"),
            {vCompany, vBuffer, vInvoice});
        // One VAT account for each rate, chosen by the first line with that rate. Later lines of
        // the same rate follow it even if their VAT product group is another.
        QMap<qint64, QString> rateAccount;
        for (const TBufLine &l : lines)
            if (!rateAccount.contains(l.rate))
                rateAccount[l.rate] = VATAccount(db, company, VarToStr(h[12]).trimmed(), l.vatProd,
                                                 QStringLiteral("PurchaseVATAccount"), QStringLiteral("4531"), docNo);
        const QString payableAccount =
            ContragentAccount(db, company, vendor, QStringLiteral("PayablesAccount"), QStringLiteral("401"), docNo);
        const TPostedDocument doc{company, invoiceId, docNo, day, group, vendor, store};
        // An account used by several lines gets one entry with their sum, in the order the lines
        // first name the accounts. An account whose debit is zero gets none.
        for (const QString &account : accounts)
            if (debits.value(account) != 0)
                WriteGLEntry(db, doc, account, QStringLiteral("Покупка по поръчка ") + docNo, debits.value(account), 0);
        // Rates that share an account are added into one entry. The block is skipped without
        // credit, because the VAT already lies in the debits above.
        if (!noCredit && totalVat != 0) {
            QStringList vatAccounts;
            QMap<QString, qint64> vatByAccount;
            for (auto it = vats.cbegin(); it != vats.cend(); ++it) {
                const QString account = rateAccount.value(it.key(), QStringLiteral("4531"));
                if (!vatByAccount.contains(account)) vatAccounts << account;
                vatByAccount[account] += it.value();
            }
            for (const QString &account : vatAccounts)
                if (vatByAccount.value(account) != 0)
                    WriteGLEntry(db, doc, account, QStringLiteral("ДДС за покупки"), vatByAccount.value(account), 0);
        }
        // The credit equals the debits written before it: the net values plus the VAT, whether
        // that VAT went to its own account or into the cost.
        WriteGLEntry(db, doc, payableAccount, QStringLiteral("Задължения към доставчици"), 0, totalGross);
        // Each rate's VAT entry carries the base its VAT was taken on: a VAT base typed in place of a line's net
        // value counts, taken into local currency, for the line's local net value.
        for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
            // The VAT here includes the leftover cents from the rounding. For the base, lines
            // worth 100.00 locally and a typed base of 80.00 at a factor of 2 give 100.00 + 160.00
            // = 260.00. Without credit the whole gross amount is the base and the VAT is 0, so
            // 100.00 with 20.00 is entered as 120.00 and 0.
            const qint64 vat = vats.value(it.key());
            const qint64 base = kept.value(it.key()) + qRound64(double(typed.value(it.key())) * factor);
            WriteVATEntry(db, doc, noCredit ? it.value() + vat : base, noCredit ? 0 : vat, it.key());
        }
        const QString external = VarToStr(h[14]).trimmed();
        TContragentEntry e;
        e.postingType = 0;
        e.documentType = 1;
        e.externalNo = external;
        e.description = QStringLiteral("Фактура за покупка");
        e.dueDay = due;
        // Below zero because the company owes the amount to the vendor; it matches the credit on
        // the payables account.
        e.cents = -totalGross;
        WriteContragentEntry(db, doc, e);
        bool goods = false;
        // One item line is enough to mark the whole invoice as one for goods.
        for (const TBufLine &l : lines) goods = goods || l.type == 1;
        // The vendor's number is cut to its first 20 characters for the ledger, while the vendor's
        // entry above keeps it in full. The ledger lists the document date, not the posting date.
        if (!noVATLedger)
            WriteVATDocument(db, company, invoiceId, 0, external.left(20), Variant(docDate), vendor, goods, kind);
        // Runs last in the invoice because it needs the invoice to hang its value entries on, and
        // the item entries of the receipt when this posting wrote one.
        postCharges(db, doc, buffer, docNo, lines, lineEntries);
    }

    // ---- the order's lines and status ----
    for (const QString &key : orderLineOrder) {
        const TOrderLine &o = orderLines[key];
        // The new figures are computed from the quantities read at the start and written as whole
        // values, not as increments in the database.
        qint64 received = o.received, invoiced = o.invoiced, returned = o.returned, rejected = o.rejected;
        if (receive && o.type == 1) received += o.moved;
        if (op == 1) {
            // Returned goods leave the received quantity, so they can be received again: with 10
            // ordered and 8 received, a return of 3 leaves 5 received and 5 open.
            received -= o.moved;
            returned += o.moved;
        }
        if (op == 2) rejected += o.moved;
        if (invoice) invoiced += o.moved;
        const qint64 toReceive = qMax<qint64>(o.ordered - received - rejected, 0);
        // For an item, what is received and not yet invoiced; for the other lines, what is ordered
        // and neither invoiced nor rejected. The floor of 0 keeps the proposal on the order from
        // going negative.
        const qint64 toInvoice =
            o.type == 1 ? qMax<qint64>(received - invoiced, 0) : qMax<qint64>(o.ordered - invoiced - rejected, 0);
        const auto q = [](qint64 t) { return Variant(double(t) / 1000.0); };
        const auto qb = [&](qint64 t) { return Variant(double(t) / 1000.0 * o.perUnit); };
        db.Query(QStringLiteral("UPDATE D_PurchaseLine SET ReceivedQty = ?3, ReceivedQty_Base = ?4, InvoicedQty = ?5, "
                                "InvoicedQty_Base = ?6, ReturnedQty = ?7, RejectedQty = ?8, QtyToReceive = ?9, "
                                "QtyToReceive_Base = ?10, QtyToInvoice = ?11, QtyToInvoice_Base = ?12, "
                                "QtyRcdNotInvoiced = ?13, QtyRcdNotInvoiced_Base = ?14, CalculatedQTY = 0 "
                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(key), q(received), qb(received), q(invoiced), qb(invoiced), q(returned),
                  q(rejected), q(toReceive), qb(toReceive), q(toInvoice), qb(toInvoice),
                  q(qMax<qint64>(received - invoiced, 0)), qb(qMax<qint64>(received - invoiced, 0))});
    }
    // The lines of one buffer may belong to several orders, so the orders are gathered from the
    // lines and not from the buffer's head.
    QStringList orders;
    for (const QString &key : orderLineOrder)
        if (!orders.contains(orderLines[key].order)) orders << orderLines[key].order;
    // Comes after the update of the lines because the status is worked out from their stored
    // quantities. The start date is set by the first posting and coalesce keeps it through the
    // later ones.
    for (const QString &o : orders)
        // An order that moved is confirmed; one whose every line went to its end is done.
        db.Query(QStringLiteral(
                     "UPDATE D_PurchHeader SET DocStatus = CASE WHEN NOT EXISTS (SELECT 1 FROM D_PurchaseLine l "
                     "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND (l.ReceivedQty + l.RejectedQty < l.Quantity "
                     "OR (l.Type = 1 AND l.InvoicedQty < l.ReceivedQty) OR (l.Type <> 1 AND l.InvoicedQty + "
                     "l.RejectedQty < l.Quantity AND l.ReceivedQty = 0))) THEN 2 ELSE 1 END, AutoOrderStartDate = "
                     "coalesce(AutoOrderStartDate, ?3) WHERE Comp_Id = ?1 AND Id = ?2 AND DocumentType = 1"),
                 {vCompany, Variant(o), Variant(now)});

    // Posted is what the test near the start looks at, so the same buffer is refused the next
    // time. PostingDate receives the day actually used, which may have come from the document
    // date.
    db.Query(QStringLiteral("UPDATE D_PurchOrderBufHeader SET Posted = 1, Operation = ?3, PostingDate = ?4, "
                            "Receipt_Id = ?5, Return_Id = ?6, Invoice_Id = ?7 WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vBuffer, Variant(op), Variant(day), Variant(receiptId), Variant(returnId), Variant(invoiceId)});
    // The three ids go into one call of arg, which fills them in together, so text inside an id
    // cannot be taken for another placeholder.
    LogPosting(
        db, args, "PostPurchOrder", buffer,
        QStringLiteral("Operation=%1; Receipt=%2; Return=%3; Invoice=%4").arg(op).arg(receiptId, returnId, invoiceId));
    return Answer({Variant(0), Variant(TVariantArray{Variant(receiptId), Variant(returnId), Variant(invoiceId)})});
}

}   // namespace

// The item routines of the purchase screens (ItemRoutines.cpp).
void RegisterPurchaseItemRoutines(ProcedureRegistry &registry);

// The routine reads its arguments by position, 0 to 6, so the count of 7 given here and the
// indexes in postPurchOrder have to change together. The item routines of the purchase screens
// join the same registry through this one entry point.
CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostPurchOrder"), 7, 7, postPurchOrder);
    RegisterPurchaseItemRoutines(registry);
}
