// The posting of purchase invoices on the stand-in server: srv_PostPurchase, the routine behind the server method
// PostPurchase, and usp_AnnulPurchInvoice, which the annulment of documents (srv_AnnulDocument of the sales package)
// hands a posted purchase invoice to. The server calls srv_PostPurchase with the session's company, business group,
// user and session id followed by the document's id, inside one unit of work that it commits when the routine returns
// and rolls back when it raises: a refusal raises with its reason (the texts of this folder's posting.sql) and leaves
// every table as it was.
//
// Posting a purchase invoice (D_PurchHeader / D_PurchaseLine, DocumentType 2) runs on the posting kit
// (base/server/PostingKit.h): it writes the posted invoice (D_PurchInvoiceHeader / Line) under the document's own
// number, per item line an item entry and its value entry in the document's store (the goods come in at their net
// cost), the general-ledger entries (each line's account debited with its net value, the purchase VAT account of each
// rate's VAT posting setup debited with its VAT, the payables account of the vendor's posting group credited with the
// total with VAT; the chart's 4531 and 401 without a setup), one VAT entry per VAT rate, the vendor's payable (a
// contragent entry below 0), and the document the purchase VAT ledger reads (G_VATDocument, where the accounting
// package keeps it). A line's account: a ledger-account line (Type 2) its own code, any other line the purchase
// account of the posting setup of the document's and the line's general posting groups (G_LPostingSetup.
// Purch_Account; a row without it is refused), else 304 (goods). VAT ledger of the lines (VATLedger): 1 full tax
// credit, 2 partial credit, 3 no credit (the VAT is part of the cost: the line's account takes it, the VAT entry
// carries the whole as its base and no VAT, as the purchase ledger lists such a document). A document paid at once
// (DirectPay 1) gets a cash payment document (payables debit, cash credit) applied against the payable. An item
// charge line (Type 3) is debited like any other line and its shares go into the cost of the goods they were spread
// over, as value entries of the invoice on their item entries (postCharges).
#include "PurchPosting.h"

#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>

namespace {

using namespace PostingKit;

// ---- srv_PostPurchase ---------------------------------------------------------------------------------------------

struct TLine {
    int lineNo = 0, type = 1, ledger = 1;
    QString id, code, description, account, vatProd;
    double qtyBase = 0;
    qint64 value = 0, vat = 0, rate = 0;   // local cents, local cents, hundredths of a percent
    qint64 groupBase = 0;                  // what the line adds to its rate's VAT base, document currency cents
    bool typedBase = false;                // the line's VAT base was typed in place of its net value
};

// The screens whose finish right posts a document of the kind: the invoice screens (the list, the card and their
// posting-group variants) and the debit memo screens; an offer, an order or a credit memo is refused by its kind, under
// the invoices' right.
QList<int> postingForms(int documentType)
{
    if (documentType == 4) return {10070, 10071};
    return {10010, 10011, 10210, 10211};
}

// The local VAT base of a rate: its lines' local net values, those whose VAT base was typed in place of their net
// value counting that base instead, their typed bases (document currency cents) taken into local currency together.
qint64 VATEntryBase(const QList<TLine> &lines, qint64 rate, qint64 typed, double factor)
{
    qint64 kept = 0;
    for (const TLine &l : lines)
        if (l.rate == rate && !l.typedBase) kept += l.value;
    return kept + qRound64(double(typed) * factor);
}

QString ledgerKind(int ledger)
{
    return ledger == 3 ? QStringLiteral("NOCREDIT") : ledger == 2 ? QStringLiteral("PART") : QStringLiteral("FULL");
}

// The item charges of a purchase document (lines of Type 3): the shares the item charge assignment (10600) gave a
// charge line (D_ItemChargeAssignment of the document and the line) become value entries of the posted invoice on
// their receiving item entries: the entry a share names (AppliesToItemEntry_Id, a purchase entry of the company that
// brought goods in), else the entry this posting wrote for the document's item line the share names
// (AppliesToDocLine_Id). The shares must add up to the charge line's local net value to the cent (without tax credit
// each share carries its part of the charge's VAT into the cost as well); a charge line of some value without
// shares, a share on no item entry, or shares that do not add up, refuse the posting. The shares are kept
// posted (D_PostItemChargeAssigment, SalePurch 0) and leave the document.
void postCharges(Database &db, const TPostedDocument &invoice, const QString &document, const QString &docNo,
                 const QList<TLine> &lines, const QMap<QString, qint64> &lineEntries, bool noCredit)
{
    bool charges = false;
    for (const TLine &l : lines) charges = charges || l.type == 3;
    if (!charges) return;
    const bool assigned = DatabaseHasTable(db, QStringLiteral("D_ItemChargeAssignment"));
    const Variant vCompany(invoice.company), vDocument(document);
    for (const TLine &l : lines) {
        if (l.type != 3) continue;
        const QString named = l.code.isEmpty() ? l.description : l.code;
        const SqlResult shares = assigned
            ? db.Query(QStringLiteral("SELECT Id, ifnull(trim(AppliesToDocLine_Id), ''), "
                                      "AppliesToItemEntry_Id, AmountToAssign, Description, UnitCost, "
                                      "QtyToAssign, AppliesToDoc_Id FROM D_ItemChargeAssignment WHERE "
                                      "Comp_Id = ?1 AND Document_Id = ?2 AND DocumentLine_Id = ?3 AND "
                                      "AmountToAssign <> 0 ORDER BY rowid"),
                       {vCompany, vDocument, Variant(l.id)})
            : SqlResult();
        // A charge goes into the cost of the goods it is spread over: one spread over nothing is not posted (a
        // charge of nothing has nothing to spread).
        if (shares.rows.isEmpty() && l.value == 0) continue;
        if (shares.rows.isEmpty())
            Refuse(db, "err_PostPurch_ChargeNotSpread",
                   QStringLiteral("Ред %1 (%2) на документ %3 е допълнителен разход, който не е разпределен върху "
                                  "стоките: разпределете го (\"Разпределение на доп. разходи\") и осчетоводете "
                                  "отново. Документът не е осчетоводен."),
                   {QString::number(l.lineNo), named, docNo});
        qint64 sum = 0;
        for (const auto &r : shares.rows) sum += Hundredths(r[3]);
        if (sum != l.value)
            Refuse(db, "err_PostPurch_ChargeShares",
                   QStringLiteral("Ред %1 (%2) на документ %3: разпределените суми (%4) не са равни на "
                                  "допълнителния разход (%5): документът не е осчетоводен."),
                   {QString::number(l.lineNo), named, docNo, MoneyText(sum), MoneyText(l.value)});
        // Without tax credit the charge's VAT is part of the cost too: each share takes its part of it, the last
        // share what the rounding leaves.
        qint64 vatLeft = noCredit ? l.vat : 0;
        for (int i = 0; i < shares.rows.size(); ++i) {
            const auto &r = shares.rows[i];
            const qint64 amount = Hundredths(r[3]);
            const qint64 vatPart = !noCredit  ? 0
                : i + 1 == shares.rows.size() ? vatLeft
                                              : DivRound(__int128(l.vat) * amount, l.value == 0 ? 1 : l.value);
            vatLeft -= vatPart;
            qint64 entry = 0;
            QString item;
            if (!r[2].IsNull()) {
                const SqlResult e = db.Query(QStringLiteral("SELECT Id, Item_Id FROM G_LItemEntry WHERE Comp_Id = ?1 "
                                                            "AND Id = ?2 AND EntryType = 0 AND Quantity > 0"),
                                             {vCompany, r[2]});
                if (!e.rows.isEmpty()) {
                    entry = e.rows[0][0].ToInt64();
                    item = VarToStr(e.rows[0][1]);
                }
            } else if (lineEntries.contains(VarToStr(r[1]))) {
                entry = lineEntries.value(VarToStr(r[1]));
                const SqlResult e =
                    db.Query(QStringLiteral("SELECT Item_Id FROM G_LItemEntry WHERE Id = ?1"), {Variant(entry)});
                if (!e.rows.isEmpty()) item = VarToStr(e.rows[0][0]);
            }
            if (entry == 0)
                Refuse(db, "err_PostPurch_ChargeNoEntry",
                       QStringLiteral("Ред %1 (%2) на документ %3: допълнителният разход е разпределен върху запис "
                                      "или ред без получена стока: документът не е осчетоводен."),
                       {QString::number(l.lineNo), named, docNo});
            WriteValueEntry(db, invoice, ItemEntryKind::Purchase, entry, item, 0.0, amount + vatPart, 0);
            const qint64 valueEntry = LastId(db);
            db.Query(QStringLiteral("INSERT INTO D_PostItemChargeAssigment (Id, Comp_Id, SalePurch, Document_Id, "
                                    "DocumentLine_Id, PostedDocument_Id, AppliesToDoc_Id, AppliesToItemEntry_Id, "
                                    "ValueEntry_Id, ItemCharge_Id, Item_Id, Description, UnitCost, QtyToAssign, "
                                    "AmountToAssign) VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                                    "?13, ?14)"),
                     {r[0], vCompany, vDocument, Variant(l.id), Variant(invoice.id), r[7], Variant(entry),
                      Variant(valueEntry), Variant(l.code), Variant(item), r[4], r[5], r[6], r[3]});
        }
        db.Query(QStringLiteral("DELETE FROM D_ItemChargeAssignment WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                                "DocumentLine_Id = ?3"),
                 {vCompany, vDocument, Variant(l.id)});
    }
}

// srv_PostPurchase(company, bgroup, user, session, DocId[, outCreatedDocs as sent]): [1, [invoice id, Null, Null,
// number, sub-type]]. Posts a purchase invoice (DocumentType 2) or a debit memo (4, posted alike: the vendor's entry is
// a debit memo's, the purchase VAT ledger lists it as '02'). Refused, with nothing written: a user without the finish
// right of the screens of the document's kind (postingForms), a document the company does not have or posted already,
// one that is neither (an offer is converted to an invoice first, ConvertPurchOffer; orders and credit memos have
// their own postings), one whose warehouse check is under way, without a number, a vendor or lines, one for the
// purchase VAT ledger without the vendor's number of it (VendorInvoiceNo), a debit memo naming no invoice
// (ToInvoiceNo), a line with a quantity or value below 0, a ledger-account line without its account, lines of several
// VAT ledgers, totals that do not match the lines, a number a posted invoice of the company holds, a day in the
// company's closed period, an item charge not spread over the goods whole (postCharges). The server's recalculation of the document runs first. Entries are dated by the document's
// posting date (its date when it has none).
SqlResult postPurchase(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostPurchase");
    const QString doc = RoutineText(args, 4);
    const SqlResult kindRow =
        db.Query(QStringLiteral("SELECT DocumentNo, DocumentType FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(RoutineText(args, 0)), Variant(doc)});
    const QList<int> forms = postingForms(kindRow.rows.isEmpty() ? 2 : kindRow.rows[0][1].ToInt());
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, forms, [&] {
        return Message(db, "err_PostPurch_NoFinishRight",
                       QStringLiteral("Текущият потребител няма права за приключване на документи от текущия тип "
                                      "за форма с код : %2. Документ %1 не е осчетоводен."),
                       {kindRow.rows.isEmpty() ? doc : VarToStr(kindRow.rows[0][0]), QString::number(forms.value(1))});
    });
    const QString company = caller.company, bgroup = RoutineText(args, 1), user = caller.user;
    db.CallProcedure(QStringLiteral("usp_RefusePostingInCheck"), {Variant(company), Variant(doc), Variant(3)});
    const Variant vCompany(company), vDoc(doc);

    const bool exists =
        !db.Query(QStringLiteral("SELECT 1 FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc})
             .rows.isEmpty();
    if (exists)
        if (const SqlRoutineEntry *recalc = db.Procedures().Find(QStringLiteral("srv_RecalcDocument_0"));
            recalc && recalc->kind == SqlRoutineKind::Procedure)
            db.CallProcedure(recalc->name, {vCompany, vDoc});
    const SqlResult head = db.Query(
        QStringLiteral(
            "SELECT DocumentNo, DocumentType, Contragent_Id, PayMethod_Id, DirectPay, TotalValue_LCY, "
            "VATValue_LCY, TotalVAT_LCY, BusinessGroup_Id, CheckStatus, '' || DocumentDate, "
            "'' || PostingDate, '' || DueDate, VendorInvoiceNo, GenBusPostGroup_Id, DocSubType_Id, "
            "CASE WHEN ifnull(Currency_Id, '') = '' THEN 1 ELSE CurrencyFactor END, "
            "ifnull(VATBusPostGroup_Id, ''), DoNotIncInVATLedger, ToInvoiceNo FROM D_PurchHeader WHERE Comp_Id = ?1 "
            "AND Id = ?2"),
        {vCompany, vDoc});
    const QString shownNo = head.rows.isEmpty() ? doc : VarToStr(head.rows[0][0]);
    const SqlResult posted =
        db.Query(QStringLiteral("SELECT DocumentNo FROM D_PurchInvoiceHeader WHERE Comp_Id = ?1 AND SourceDoc_Id = ?2"),
                 {vCompany, vDoc});
    if (!posted.rows.isEmpty())
        Refuse(db, "err_PostPurch_AlreadyPosted", QStringLiteral("Документът е осчетоводен вече: фактура %1."),
               {VarToStr(posted.rows[0][0])});
    if (head.rows.isEmpty())
        Refuse(db, "err_PostPurch_NoDocument", QStringLiteral("Фирмата няма документ за покупка \"%1\"."), {doc});
    const QList<Variant> &h = head.rows[0];
    const QString docNo = VarToStr(h[0]).trimmed();
    const int documentType = h[1].ToInt();
    if (documentType == 0)
        Refuse(db, "err_PostPurch_Offer",
               QStringLiteral("Документ %1 е оферта за покупка: превърнете я във фактура и осчетоводете фактурата."),
               {shownNo});
    if (documentType != 2 && documentType != 4)
        Refuse(db, "err_PostPurch_NotInvoice",
               QStringLiteral("Документ %1 не е фактура или дебитно известие за покупка: не е осчетоводен тук."),
               {shownNo});
    const bool debitMemo = documentType == 4;
    const bool noVATLedger = h[18].ToInt() == 1;
    if (h[9].ToInt() == 1)
        Refuse(db, "err_PostPurch_InWarehouseCheck",
               QStringLiteral("Документ %1 е изпратен за проверка в склада и проверката не е приключила: не може да се "
                              "осчетоводи."),
               {shownNo});
    if (docNo.isEmpty())
        Refuse(db, "err_PostPurch_NoNumber", QStringLiteral("Документът за покупка няма номер: запишете го отново."));
    const QString vendor = VarToStr(h[2]).trimmed();
    if (vendor.isEmpty())
        Refuse(db, "err_PostPurch_NoVendor", QStringLiteral("Документ %1 няма доставчик: не е осчетоводен."), {docNo});
    // The purchase VAT ledger lists a document under the vendor's own number, and a debit memo with the invoice it
    // corrects.
    if (!noVATLedger && VarToStr(h[13]).trimmed().isEmpty())
        Refuse(db, "err_PostPurch_NoVendorDocNo",
               QStringLiteral("Документ %1 няма номер на документа на доставчика (\"Фактура на доставчика\"): "
                              "дневникът за покупки го вписва под този номер. Въведете номера и осчетоводете "
                              "отново."),
               {docNo});
    if (debitMemo && VarToStr(h[19]).trimmed().isEmpty())
        Refuse(db, "err_PostPurch_DebitMemoNoInvoice",
               QStringLiteral("Дебитно известие %1 не посочва фактурата, която коригира (\"Към фактура №\"): "
                              "въведете номера на фактурата на доставчика и осчетоводете отново."),
               {docNo});
    const QString docDate = DayOf(db, h[10], QStringLiteral("Датата на документ %1").arg(docNo));
    QString day = DayOf(db, h[11], QStringLiteral("Датата на осчетоводяване на документ %1").arg(docNo));
    if (day.isEmpty()) day = docDate;
    QString due = DayOf(db, h[12], QStringLiteral("Падежът на документ %1").arg(docNo));
    if (due.isEmpty()) due = day;

    // The lines and their accounts.
    QMap<QString, QString> purchAccounts;   // the line's product group -> its purchase account, looked up once
    const SqlResult lr = db.Query(
        QStringLiteral("SELECT l.Line_No, l.Type, l.Code, l.Description, l.Quantity, "
                       "CASE WHEN l.Quantity_Base <> 0 THEN l.Quantity_Base ELSE l.Quantity * "
                       "CASE WHEN l.QtyPerUnitOfMeasure <> 0 THEN l.QtyPerUnitOfMeasure ELSE 1 END END, "
                       "l.TotalValue_LCY, l.VATValue_LCY, l.VATPercent, l.VATLedger, l.GenProdPostGroup_Id, "
                       "l.TotalValue, l.VATBaseAmount, ifnull(l.VATProdPostGroup_Id, ''), l.Id "
                       "FROM D_PurchaseLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No, l.Id"),
        {vCompany, vDoc});
    QList<TLine> lines;
    for (const auto &r : lr.rows) {
        TLine l;
        l.lineNo = r[0].ToInt();
        l.type = r[1].ToInt();
        l.code = VarToStr(r[2]).trimmed();
        l.description = VarToStr(r[3]);
        l.qtyBase = NumberOf(r[5]);
        l.value = Hundredths(r[6]);
        l.vat = Hundredths(r[7]);
        const qint64 valueAcy = Hundredths(r[11]), baseAcy = Hundredths(r[12]);
        l.groupBase = baseAcy != valueAcy ? baseAcy : valueAcy;
        l.typedBase = baseAcy != valueAcy;
        l.rate = Hundredths(r[8]);
        l.ledger = r[9].IsNull() ? 1 : r[9].ToInt();
        if (NumberOf(r[4]) < 0 || l.value < 0 || l.vat < 0)
            Refuse(db, "err_PostPurch_NegativeLine",
                   QStringLiteral("Ред %1 (%2) на документ %3 е с отрицателно количество или стойност: документът не е "
                                  "осчетоводен. Върнатите стоки се осчетоводяват с кредитно известие."),
                   {QString::number(l.lineNo), l.code.isEmpty() ? l.description : l.code, docNo});
        if (l.type == 2) {
            l.account = l.code;
            if (l.account.isEmpty())
                Refuse(db, "err_PostPurch_NoAccount",
                       QStringLiteral("Ред %1 на документ %2 е счетоводна сметка без код: документът не е "
                                      "осчетоводен."),
                       {QString::number(l.lineNo), docNo});
        } else {
            const QString pair = VarToStr(r[10]).trimmed();
            if (!purchAccounts.contains(pair))
                purchAccounts[pair] = GeneralAccount(db, company, VarToStr(h[14]).trimmed(), pair,
                                                     QStringLiteral("Purch_Account"), QStringLiteral("304"), docNo);
            l.account = purchAccounts.value(pair);
        }
        l.vatProd = VarToStr(r[13]).trimmed();
        l.id = VarToStr(r[14]).trimmed();
        lines.append(l);
    }
    if (lines.isEmpty())
        Refuse(db, "err_PostPurch_NoLines", QStringLiteral("Документ %1 няма редове: няма какво да се осчетоводи."),
               {docNo});
    // The purchase VAT ledger lists a document in the columns of one kind of tax credit.
    for (const TLine &l : lines)
        if (ledgerKind(l.ledger) != ledgerKind(lines.first().ledger))
            Refuse(db, "err_PostPurch_MixedLedger",
                   QStringLiteral("Редовете на документ %1 са за различни колони на дневника за покупки (ред %2 и ред "
                                  "%3): осчетоводете ги с отделни документи."),
                   {docNo, QString::number(lines.first().lineNo), QString::number(l.lineNo)});
    const QString kind = ledgerKind(lines.first().ledger);
    const bool noCredit = kind == QLatin1String("NOCREDIT");

    // Totals: the header's against its lines. The document's VAT is rounded once per rate, on the rate's VAT base in
    // the document's currency (a line's typed VAT base where it has one), then taken into local currency: each rate's
    // VAT entry is that, the rate of the largest base taking the cent the conversion of the whole leaves. A line's
    // own VAT only shares out the VAT of a purchase without tax credit among the accounts.
    const double factor = NumberOf(h[16]) > 0 ? NumberOf(h[16]) : 1.0;
    const qint64 totalNet = Hundredths(h[5]), totalVat = Hundredths(h[6]), totalGross = Hundredths(h[7]);
    qint64 linesNet = 0, linesVat = 0;
    QMap<qint64, qint64> bases, groupBases, vats;   // rate -> cents
    QMap<qint64, qint64> typedBases;                // rate -> the typed VAT bases, document currency cents
    QMap<QString, qint64> debits;                   // account -> cents
    QStringList accounts;
    for (const TLine &l : lines) {
        linesNet += l.value;
        linesVat += l.vat;
        bases[l.rate] += l.value;
        groupBases[l.rate] += l.groupBase;
        if (l.typedBase) typedBases[l.rate] += l.groupBase;
        if (!debits.contains(l.account)) accounts << l.account;
        debits[l.account] += l.value + (noCredit ? l.vat : 0);
    }
    qint64 vatSum = 0, largest = bases.isEmpty() ? 0 : bases.firstKey();
    for (auto it = groupBases.cbegin(); it != groupBases.cend(); ++it) {
        const qint64 vatAcy = DivRound(__int128(it.value()) * it.key(), 10000);
        vats[it.key()] = qRound64(double(vatAcy) * factor);
        vatSum += vats[it.key()];
        if (qAbs(bases.value(it.key())) > qAbs(bases.value(largest))) largest = it.key();
    }
    const qint64 rest = totalVat - vatSum;
    if (linesNet != totalNet || qAbs(rest) > vats.size() || totalNet + totalVat != totalGross)
        Refuse(
            db, "err_PostPurch_Totals",
            QStringLiteral("Сумите на документ %1 (%2 без ДДС, %3 ДДС, %4 с ДДС) не отговарят на редовете му (%5 без "
                           "ДДС, %6 ДДС): запишете документа отново."),
            {docNo, MoneyText(totalNet), MoneyText(totalVat), MoneyText(totalGross), MoneyText(linesNet),
             MoneyText(vatSum)});
    vats[largest] += rest;
    // Without tax credit the accounts take the document's VAT: what the lines' own VAT leaves goes to the largest.
    if (noCredit && linesVat != totalVat) {
        QString top = accounts.first();
        for (const QString &a : accounts)
            if (qAbs(debits.value(a)) > qAbs(debits.value(top))) top = a;
        debits[top] += totalVat - linesVat;
    }
    RefuseClosedDate(db, company, day, docNo);
    if (!db.Query(QStringLiteral("SELECT 1 FROM D_PurchInvoiceHeader WHERE Comp_Id = ?1 AND DocumentNo = ?2"),
                  {vCompany, Variant(docNo)})
             .rows.isEmpty())
        Refuse(db, "err_PostPurch_NumberTaken",
               QStringLiteral("Осчетоводена фактура за покупка с номер %1 вече има: документът не е осчетоводен."),
               {docNo});

    // The posted invoice, a copy of the document.
    const QString group = bgroup.isEmpty() ? VarToStr(h[8]).trimmed() : bgroup;
    const QString invoice = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString now = NowText(db);
    const Variant vInvoice(invoice), vNo(docNo), vDay(day);
    db.Query(
        QStringLiteral(
            "INSERT INTO D_PurchInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, DocumentNo, "
            "DocumentDate, PostingDate, Contragent_Id, VendorInvoiceNo, VendorOrderNo, PayMethod_Id, DirectPay, "
            "PriceIncludingVAT, Currency_Id, CurrencyFactor, GenBusPostGroup_Id, VATBusPostGroup_Id, PayTerm_Id, "
            "DueDate, LedgerSubjectType, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
            "DoNotIncInVATLedger, DocumentType, SourceDoc_Id, Comment, PostingUser_Id, User_Id, C_Datetime, "
            "C_Businessgroup_Id, ToInvoiceNo, InvoiceDate, AbsoluteNo, CustomsDeclarationNo, VendorShipmentNo, "
            "SalesPerson_Id, CntrPostingGroup_Id, BankAccount_Id, VATLedger, PurchType163a, ThirdSideOfDeal, "
            "DealKind, StatProcedure, TermsOfDelivery, TransportType, TransportCountry) "
            "SELECT ?3, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, DocumentNo, ?4, ?5, Contragent_Id, "
            "VendorInvoiceNo, VendorOrderNo, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
            "GenBusPostGroup_Id, VATBusPostGroup_Id, PayTerm_Id, ?6, LedgerSubjectType, TotalValue, VatValue, "
            "TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, DocumentType, Id, Comment, ?7, "
            "COALESCE(NULLIF(User_Id, ''), C_User_Id), ?8, ?9, ToInvoiceNo, InvoiceDate, AbsoluteNo, "
            "CustomsDeclarationNo, VendorShipmentNo, SalesPerson_Id, CntrPostingGroup_Id, BankAccount_Id, VATLedger, "
            "PurchType163a, ThirdSideOfDeal, DealKind, StatProcedure, TermsOfDelivery, TransportType, "
            "TransportCountry "
            "FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vDoc, vInvoice, Variant(docDate), vDay, Variant(due), Variant(user), Variant(now), Variant(group)});
    db.Query(QStringLiteral(
                 "INSERT INTO D_PurchInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                 "Measure_Id, Quantity, Quantity_Base, DirectUnitCost_ACY, UnitPrice_LCY, LineDiscount, VATPercent, "
                 "VATLedger, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, "
                 "TotalVAT_LCY, GenProdPostGroup_Id, VATProdPostGroup_Id) "
                 "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
                 "l.Description, l.Measure_Id, l.Quantity, CASE WHEN l.Quantity_Base <> 0 THEN l.Quantity_Base ELSE "
                 "l.Quantity * CASE WHEN l.QtyPerUnitOfMeasure <> 0 THEN l.QtyPerUnitOfMeasure ELSE 1 END END, "
                 "l.DirectUnitCost_ACY, l.UnitCost_LCY, "
                 "l.LineDiscount, l.VATPercent, l.VATLedger, l.TotalValue, l.VATBaseAmount, l.VATValue, l.TotalVAT, "
                 "l.TotalValue_LCY, l.VATValue_LCY, l.TotalVAT_LCY, l.GenProdPostGroup_Id, l.VATProdPostGroup_Id "
                 "FROM D_PurchaseLine l "
                 "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2"),
             {vCompany, vDoc, vInvoice});

    // The accounts of the VAT of each rate (the VAT posting setup of its first line's groups, else the chart's 4531)
    // and of the vendor's payable (its posting group's, else 401).
    QMap<qint64, QString> rateAccount;
    for (const TLine &l : lines)
        if (!rateAccount.contains(l.rate))
            rateAccount[l.rate] = VATAccount(db, company, VarToStr(h[17]).trimmed(), l.vatProd,
                                             QStringLiteral("PurchaseVATAccount"), QStringLiteral("4531"), docNo);
    const QString payableAccount =
        ContragentAccount(db, company, vendor, QStringLiteral("PayablesAccount"), QStringLiteral("401"), docNo);

    // The goods come in: an item entry and its value entry per item line, in the document's store.
    const QString store = VarToStr(h[8]).trimmed().isEmpty() ? group : VarToStr(h[8]).trimmed();
    const TPostedDocument invoiceDoc{company, invoice, docNo, day, group, vendor, store};
    QMap<QString, qint64> lineEntries;   // an item line's id -> the item entry its goods came in with
    for (const TLine &l : lines) {
        if (l.type != 1) continue;
        const qint64 entry = WriteItemEntry(db, invoiceDoc, ItemEntryKind::Purchase, l.code, l.description, l.qtyBase);
        WriteValueEntry(db, invoiceDoc, ItemEntryKind::Purchase, entry, l.code, l.qtyBase,
                        l.value + (noCredit ? l.vat : 0), 0);
        lineEntries[l.id] = entry;
    }
    // The item charges go into the cost of the goods they were spread over.
    postCharges(db, invoiceDoc, doc, docNo, lines, lineEntries, noCredit);

    // The ledger.
    for (const QString &account : accounts)
        if (debits.value(account) != 0)
            WriteGLEntry(db, invoiceDoc, account, QStringLiteral("Покупка по фактура ") + docNo, debits.value(account),
                         0);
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
                WriteGLEntry(db, invoiceDoc, account, QStringLiteral("ДДС за покупки"), vatByAccount.value(account), 0);
    }
    WriteGLEntry(db, invoiceDoc, payableAccount, QStringLiteral("Задължения към доставчици"), 0, totalGross);
    // Each rate's VAT entry carries the base its VAT was taken on: the lines' local net value, a VAT base typed in
    // place of a line's net value taken into local currency instead.
    for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
        const qint64 vat = vats.value(it.key());
        WriteVATEntry(db, invoiceDoc,
                      noCredit ? it.value() + vat : VATEntryBase(lines, it.key(), typedBases.value(it.key()), factor),
                      noCredit ? 0 : vat, it.key());
    }

    // The vendor's payable.
    const QString external = VarToStr(h[13]).trimmed();
    // A document in a foreign currency: the payable keeps its currency and its amount in it (the document's total with
    // VAT), so that what stays open of it is revalued.
    const SqlResult currency = db.Query(
        QStringLiteral("SELECT ifnull(h.Currency_Id, ''), CAST(round(h.TotalVat * 100) AS INTEGER), ifnull((SELECT "
                       "s.Currency_LCY FROM C_CompanySetup s WHERE s.Id = h.Comp_Id), '') FROM D_PurchHeader h "
                       "WHERE h.Comp_Id = ?1 AND h.Id = ?2"),
        {vCompany, vDoc});
    const QString docCurrency = currency.rows.isEmpty() ? QString() : VarToStr(currency.rows[0][0]).trimmed();
    const bool foreign = !docCurrency.isEmpty() &&
        docCurrency.compare(VarToStr(currency.rows[0][2]).trimmed(), Qt::CaseInsensitive) != 0;
    auto contragentEntry = [&](const TPostedDocument &d, int type, qint64 cents, const QString &what, bool inCurrency) {
        TContragentEntry e;
        e.postingType = 0;
        e.documentType = type;
        e.externalNo = external;
        e.description = what;
        e.dueDay = type == 4 ? day : due;
        e.cents = cents;
        if (inCurrency) {
            e.currency = docCurrency;
            e.currencyCents = -currency.rows[0][1].ToInt64();
        }
        return WriteContragentEntry(db, d, e);
    };
    const qint64 payable = contragentEntry(
        invoiceDoc, debitMemo ? 3 : 1, -totalGross,
        debitMemo ? QStringLiteral("Дебитно известие за покупка") : QStringLiteral("Фактура за покупка"), foreign);

    // Paid at once: a cash payment document settles the payable.
    QString payment;
    if (h[4].ToInt() == 1 && totalGross > 0) {
        payment = invoice + QStringLiteral("-P1");
        const QString no = docNo + QStringLiteral("/1");
        db.Query(
            QStringLiteral("INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, "
                           "PostingDate, AccountType, Account_Id, Gen_PostingType, AppliesToDoc_Id, AppliesToDoc_Type, "
                           "ExternalDocumentNo, Contragent_Id, Description, PaymentMethod_Id, DirectPay, Amount, "
                           "Amount_LCY, C_User_Id, C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?5, 0, ?6, 2, ?7, 2, ?8, "
                           "?6, ?9, ?10, 1, ?11, ?11, ?12, ?13)"),
            {Variant(payment), vCompany, Variant(group), Variant(no), vDay, Variant(vendor), vInvoice, Variant(docNo),
             Variant(QStringLiteral("Плащане по фактура ") + docNo), Variant(VarToStr(h[3]).trimmed()),
             Money(totalGross), Variant(user), Variant(now)});
        const TPostedDocument paymentDoc{company, payment, no, day, group, vendor, store};
        WriteGLEntry(db, paymentDoc, payableAccount, QStringLiteral("Задължения към доставчици"), totalGross, 0);
        WriteGLEntry(db, paymentDoc, CashAccount(), QStringLiteral("Каса"), 0, totalGross);
        const qint64 paid = contragentEntry(paymentDoc, 4, totalGross, QStringLiteral("Плащане"), false);
        SettleEntries(db, company, vendor, day, payment, payable, paid, -totalGross, user, now);
    }

    // The document the purchase VAT ledger lists (the accounting package keeps the ledgers' documents).
    bool goods = false;
    for (const TLine &l : lines) goods = goods || l.type == 1;
    if (!noVATLedger)
        WriteVATDocument(db, company, invoice, 0, external.isEmpty() ? docNo : external.left(20), Variant(docDate),
                         vendor, goods, kind, debitMemo ? QStringLiteral("02") : QStringLiteral("01"));

    // The document is posted: it leaves the documents being written.
    db.Query(QStringLiteral("DELETE FROM D_PurchaseLine WHERE Comp_Id = ?1 AND Master_Id = ?2"), {vCompany, vDoc});
    db.Query(QStringLiteral("DELETE FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc});
    LogPosting(db, args, "PostPurchase", doc,
               QStringLiteral("Invoice_Id=%1; DocumentNo=%2; Payment=%3").arg(invoice, docNo, payment));
    return Answer({Variant(1), Variant(TVariantArray{vInvoice, Variant::Null(), Variant::Null(), vNo, h[15]})});
}

// ---- usp_AnnulPurchInvoice ------------------------------------------------------------------------------------------

// An invoice an order buffer wrote (D_PurchOrderBufHeader.Invoice_Id) invoiced its order lines: annulled, what it
// invoiced of each order line is open to be invoiced again (InvoicedQty and the figures the buffer's posting keeps
// from it), and each order takes its state again from its lines (done only while every line is at its end).
void GiveBackInvoicedQuantities(Database &db, const QString &company, const QString &invoice)
{
    if (!DatabaseHasTable(db, QStringLiteral("D_PurchOrderBufHeader"))) return;
    const Variant vCompany(company);
    const SqlResult moved = db.Query(
        QStringLiteral("SELECT l.OrderLine_Id, CAST(round(sum(l.Quantity) * 1000) AS INTEGER) FROM D_PurchOrderBufLine "
                       "l JOIN D_PurchOrderBufHeader b ON b.Comp_Id = l.Comp_Id AND b.Id = l.Master_Id "
                       "WHERE b.Comp_Id = ?1 AND b.Invoice_Id = ?2 AND b.Posted = 1 AND ifnull(trim(l.OrderLine_Id), "
                       "'') <> '' AND l.Quantity <> 0 GROUP BY l.OrderLine_Id ORDER BY min(l.Line_No)"),
        {vCompany, Variant(invoice)});
    QStringList orders;
    for (const auto &m : moved.rows) {
        const SqlResult o = db.Query(
            QStringLiteral("SELECT Master_Id, Type, Quantity, ReceivedQty, InvoicedQty, RejectedQty, CASE WHEN "
                           "QtyPerUnitOfMeasure <> 0 THEN QtyPerUnitOfMeasure ELSE 1 END FROM D_PurchaseLine "
                           "WHERE Comp_Id = ?1 AND Id = ?2"),
            {vCompany, m[0]});
        if (o.rows.isEmpty()) continue;
        const QList<Variant> &r = o.rows[0];
        const qint64 ordered = Thousandths(r[2]), received = Thousandths(r[3]), rejected = Thousandths(r[5]);
        const qint64 invoiced = qMax<qint64>(Thousandths(r[4]) - m[1].ToInt64(), 0);
        const double perUnit = NumberOf(r[6]);
        const qint64 toInvoice =
            r[1].ToInt() == 1 ? qMax<qint64>(received - invoiced, 0) : qMax<qint64>(ordered - invoiced - rejected, 0);
        const qint64 notInvoiced = qMax<qint64>(received - invoiced, 0);
        const auto q = [](qint64 t) { return Variant(double(t) / 1000.0); };
        const auto qb = [perUnit](qint64 t) { return Variant(double(t) / 1000.0 * perUnit); };
        db.Query(
            QStringLiteral("UPDATE D_PurchaseLine SET InvoicedQty = ?3, InvoicedQty_Base = ?4, QtyToInvoice = ?5, "
                           "QtyToInvoice_Base = ?6, QtyRcdNotInvoiced = ?7, QtyRcdNotInvoiced_Base = ?8 "
                           "WHERE Comp_Id = ?1 AND Id = ?2"),
            {vCompany, m[0], q(invoiced), qb(invoiced), q(toInvoice), qb(toInvoice), q(notInvoiced), qb(notInvoiced)});
        if (!orders.contains(VarToStr(r[0]))) orders << VarToStr(r[0]);
    }
    for (const QString &order : orders)
        db.Query(
            QStringLiteral("UPDATE D_PurchHeader SET DocStatus = CASE WHEN NOT EXISTS (SELECT 1 FROM D_PurchaseLine l "
                           "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND (l.ReceivedQty + l.RejectedQty < l.Quantity "
                           "OR (l.Type = 1 AND l.InvoicedQty < l.ReceivedQty) OR (l.Type <> 1 AND l.InvoicedQty + "
                           "l.RejectedQty < l.Quantity AND l.ReceivedQty = 0))) THEN 2 ELSE 1 END "
                           "WHERE Comp_Id = ?1 AND Id = ?2 AND DocumentType = 1"),
            {vCompany, Variant(order)});
}

// usp_AnnulPurchInvoice(company, bgroup, user, session, Doc_Id, DocType, AnnulDescr, AnnulDate, DefParam): [0,
// JournalValueLCY]. Annuls a posted purchase invoice of the company through the posting kit's annulment writer: each
// of its entries, and of its cash payment, gets a reversing entry of the opposite sign dated AnnulDate (today when
// empty), the applications of its contragent entries are undone and each entry is closed against a reversing one,
// the purchase VAT ledger counts the reversal in the annulment's period (the filed period keeps the invoice), what an
// order buffer's invoice invoiced of its order lines is given back to them (GiveBackInvoicedQuantities), and the
// invoice is marked annulled with the reason, date and user. DefParam 1 annuls the journals' payments of the invoice
// with it. JournalValueLCY: the cash the annulled payments had paid, back in the cash desk (Null when none was in
// cash). Refused, with nothing written: an invoice the company does not have or annulled already, a user without the
// annul right of the posted invoice screens, an invoice a posted credit memo in force corrects, a day in the
// company's closed period, an invoice that payments of a journal still pay without DefParam 1 (they are annulled
// first).
SqlResult annulPurchInvoice(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AnnulPurchInvoice");
    const QString doc = RoutineText(args, 4);
    const QString descr = RoutineText(args, 6);
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Annul, {10020, 10021}, [&] {
        const SqlResult no =
            db.Query(QStringLiteral("SELECT DocumentNo FROM D_PurchInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(RoutineText(args, 0)), Variant(doc)});
        return Message(db, "err_AnnulPurch_NoAnnulRight",
                       QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип "
                                      "за форма с код : 10021. Фактура %1 не е анулирана."),
                       {no.rows.isEmpty() ? doc : VarToStr(no.rows[0][0])});
    });
    const QString company = caller.company, user = caller.user;
    const Variant vCompany(company), vDoc(doc);
    const SqlResult inv = db.Query(QStringLiteral("SELECT DocumentNo, Annul, TotalVAT_LCY FROM D_PurchInvoiceHeader "
                                                  "WHERE Comp_Id = ?1 AND Id = ?2"),
                                   {vCompany, vDoc});
    if (inv.rows.isEmpty())
        Refuse(db, "err_AnnulPurch_NoInvoice", QStringLiteral("Фирмата няма осчетоводена фактура за покупка \"%1\"."),
               {doc});
    const QString number = VarToStr(inv.rows[0][0]);
    if (inv.rows[0][1].ToInt() != 0)
        Refuse(db, "err_Annul_AlreadyAnnulled", QStringLiteral("Фактура %1 е анулирана вече."), {number});
    // A posted credit memo in force corrects the invoice: its stock, vendor credit and VAT ledger document stand on
    // the invoice, so the invoice is not annulled under it.
    const SqlResult memo =
        db.Query(QStringLiteral("SELECT DocumentNo FROM D_PurchCrMemoHeader WHERE Comp_Id = ?1 AND AppliesToDoc_Id = "
                                "?2 AND Annul = 0 ORDER BY DocumentNo LIMIT 1"),
                 {vCompany, vDoc});
    if (!memo.rows.isEmpty())
        Refuse(db, "err_AnnulPurch_HasCrMemo",
               QStringLiteral("Фактура %1 е коригирана с кредитно известие %2, което е в сила: фактурата не може да "
                              "се анулира."),
               {number, VarToStr(memo.rows[0][0]).trimmed()});
    QString day = DayOf(db, args.value(7), QStringLiteral("Датата на анулиране на фактура %1").arg(number));
    if (day.isEmpty()) day = Today(db);
    RefuseClosedDate(db, company, day, number);
    const Variant vDay(day);
    const QString now = NowText(db);
    // A payment of a journal that pays the invoice keeps standing on its own (annulling the invoice under it would
    // leave the payment applied to nothing) unless the caller asks it annulled with the invoice (DefParam 1); then the
    // invoice and its own cash payment, unless that was annulled on its own already.
    const TAnnulPayments payments =
        AnnulPayments(db, company, doc, args.value(8), day, descr, user, now, "err_AnnulPurch_Paid",
                      QStringLiteral("Фактура %1 е платена с плащане %2: анулирайте първо плащането."), number);
    // The goods go out of the store again: refused where the store would go below 0 (sold meanwhile).
    RefuseAnnulmentBelowZero(db, company, doc, number);
    ReverseDocuments(db, company, OwnPaymentDocuments(), {vDoc}, day, user, now);
    MarkOwnPaymentsAnnulled(db, company, doc, descr, day);
    GiveBackInvoicedQuantities(db, company, doc);
    db.Query(QStringLiteral("UPDATE D_PurchInvoiceHeader SET Annul = 1, AnnulDescription = ?3, AnnulDate = ?4, "
                            "AnnulUser_Id = ?5 WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(descr), vDay, Variant(user)});
    LogPosting(db, args, "AnnulDocument", doc, QStringLiteral("DocType=%1").arg(RoutineText(args, 5)), descr, vDay);
    return Answer({Variant(0), payments.anyCash ? Money(payments.cashBack) : Variant::Null()});
}

// usp_CreatePurchaseProtocol(company, bgroup, posted invoice, user): the purchase protocol (11001) of a posted
// invoice. The protocols have no tables here yet, so it refuses, naming itself, and creates nothing.
SqlResult createPurchaseProtocol(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CreatePurchaseProtocol");
    CheckRoutineCompany(db, routine, RoutineText(args, 0));
    // The invoice is named by its number, as the user knows it (its id when the company has no such invoice).
    const QString id = RoutineText(args, 2);
    const SqlResult no =
        db.Query(QStringLiteral("SELECT DocumentNo FROM D_PurchInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(RoutineText(args, 0)), Variant(id)});
    const QString named = no.rows.isEmpty() ? id : VarToStr(no.rows[0].value(0)).trimmed();
    throw ESqlError(QStringLiteral("%1: протоколите за покупка (11001) още не се водят в системата; протокол за "
                                   "фактура %2 не е създаден.")
                        .arg(routine, named));
}

}   // namespace

void RegisterPurchPostingRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostPurchase"), 5, 6, postPurchase);
    registry.AddProcedure(QStringLiteral("usp_AnnulPurchInvoice"), 9, 9, annulPurchInvoice);
    registry.AddProcedure(QStringLiteral("usp_CreatePurchaseProtocol"), 4, 4, createPurchaseProtocol);
}
