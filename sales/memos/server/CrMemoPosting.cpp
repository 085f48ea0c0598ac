// The posting and the annulment of sale credit memos on the stand-in server: srv_PostSaleCrMemo behind the server
// method PostSaleCrMemo, and usp_AnnulSaleCrMemo, which srv_AnnulDocument hands a posted credit memo to. Both run in
// the server's one unit of work: a refusal raises with its reason (the texts of this folder's rows.sql) and leaves
// every table as it was.
//
// A credit memo (D_SaleHeader of DocumentType 3 with its lines) takes back part of a posted sale invoice
// (AppliesToDoc_Id): its goods come back into the store at the cost they left with, its value and VAT are taken off
// the revenue and the VAT of the sales, and the customer owes that much less. Posting writes the posted memo
// (D_SaleCrMemoHeader / Line) with the next number of its posted series, all entries through the posting kit, and
// the document the sales VAT ledger lists ('03'); applied, the memo's contragent entry closes what it can of the
// invoice's.
#include "sales/charges/server/ItemChargePosting.h"

#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>

#include <algorithm>
#include <cmath>

namespace {

using namespace PostingKit;

struct TMemoLine {
    QString lineId;
    int lineNo = 0;
    int type = 1;
    QString code, description;
    qint64 qty = 0;     // thousandths
    qint64 value = 0;   // cents, local, without VAT
    qint64 rate = 0;    // hundredths of a percent
    qint64 docValue = 0, docBase = 0;
    QString genBus, genProd, vatBus, vatProd;
    bool handSetBase() const { return docBase != docValue; }
};

const QList<int> kMemoForms{10150, 10151, 10780, 10781};

// The open contragent entry of a posted document (its first one standing) and what is left of it, cents.
struct TOpenEntry {
    qint64 id = 0;
    qint64 left = 0;
};
TOpenEntry openEntry(Database &db, const QString &company, const QString &document)
{
    const SqlResult r = db.Query(
        QStringLiteral("SELECT e.Id, CAST(round(ifnull(v.Remaining, e.Amount) * 100) AS INTEGER) FROM "
                       "G_ContragentEntry e LEFT JOIN dv_ContragentEntry v ON v.Id = e.Id WHERE e.Comp_Id = ?1 AND "
                       "e.Document_Id = ?2 AND e.Annul = 0 ORDER BY e.Id "
                       "LIMIT 1"),
        {Variant(company), Variant(document)});
    if (r.rows.isEmpty()) return {};
    return {r.rows[0][0].ToInt64(), r.rows[0][1].ToInt64()};
}

// srv_PostSaleCrMemo(company, bgroup, user, session, Doc_Id, ApplOption): [1, [memo id, "", memo number, applied
// amount]]. Refused, with nothing written: a user without the finish right of the credit memo screens, a document the
// company does not have or of another kind than a credit memo, one posted already, one under warehouse check, one
// whose invoice (AppliesToDoc_Id) the company has not posted or has annulled, or that is another customer's; no lines,
// a line below 0, an item the invoice did not sell or more of it (in quantity or in value) than the invoice has left
// after earlier memos,
// a total above what the invoice has left after the memos posted on it, totals that do not match the lines, no posted
// series, a date in the closed period, item-charge shares that do not add up to their charge. Applied
// (ApplOption true), the memo closes as much of the invoice's open amount as it can, never more than is open.
SqlResult postSaleCrMemo(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostSaleCrMemo");
    const QString doc = RoutineText(args, 4);
    const RoutineCaller caller = CheckRoutineCaller(
        db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Finish, kMemoForms, [&] {
            return Message(db, "err_PostSaleCrMemo_NoFinishRight",
                           QStringLiteral("Текущият потребител няма права за приключване на кредитни известия. "
                                          "Документ %1 не е осчетоводен."),
                           {doc});
        });
    const QString company = caller.company, bgroup = RoutineText(args, 1), user = caller.user;
    const Variant vCompany(company), vDoc(doc);
    const Variant &applyArg = args.value(5);
    // True as the client sends it: a boolean, 1 or -1.
    const QString applyText = VarToStr(applyArg).trimmed();
    const bool apply = !applyArg.IsNull() && !applyArg.IsEmpty() &&
        (applyText == QLatin1String("1") || applyText == QLatin1String("-1") ||
         applyText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);

    const SqlResult posted =
        db.Query(QStringLiteral("SELECT DocumentNo FROM D_SaleCrMemoHeader WHERE Comp_Id = ?1 AND SourceDoc_Id = ?2"),
                 {vCompany, vDoc});
    if (!posted.rows.isEmpty())
        Refuse(db, "err_PostSaleCrMemo_AlreadyPosted",
               QStringLiteral("Кредитното известие е осчетоводено вече с номер %1."), {VarToStr(posted.rows[0][0])});
    const SqlResult kind =
        db.Query(QStringLiteral("SELECT DocumentType, DocumentNo FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vDoc});
    if (kind.rows.isEmpty())
        Refuse(db, "err_PostSaleCrMemo_NoDocument", QStringLiteral("Фирмата няма кредитно известие \"%1\"."), {doc});
    if (kind.rows[0][0].ToInt() != 3)
        Refuse(db, "err_PostSaleCrMemo_NotCrMemo",
               QStringLiteral("Документ %1 не е кредитно известие: осчетоводява се като документ за продажба."),
               {VarToStr(kind.rows[0][1])});
    db.CallProcedure(QStringLiteral("usp_RefusePostingInCheck"), {vCompany, vDoc, Variant(0)});
    if (const SqlRoutineEntry *recalc = db.Procedures().Find(QStringLiteral("srv_RecalcDocument_1"));
        recalc && recalc->kind == SqlRoutineKind::Procedure)
        db.CallProcedure(recalc->name, {vCompany, vDoc});

    const SqlResult head = db.Query(
        QStringLiteral("SELECT DocumentNo, '' || DocumentDate, ifnull(trim(Contragent_Id), ''), TotalValue_LCY, "
                       "TotalVAT_LCY, BusinessGroup_Id, CurrencyFactor, VatValue, DocSubType_Id, "
                       "ifnull(trim(AppliesToDoc_Id), '') FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vDoc});
    const QList<Variant> &h = head.rows[0];
    const QString docNo = VarToStr(h[0]);
    const QString docDate = DayOf(db, h[1], QStringLiteral("Датата на документ %1").arg(docNo));
    const QString contragent = VarToStr(h[2]);
    const QString invoice = VarToStr(h[9]);

    // The invoice it corrects: posted by the company, standing, of the memo's customer.
    const SqlResult inv = db.Query(
        QStringLiteral("SELECT DocumentNo, Annulled, CAST(round(TotalVAT_LCY * 100) AS INTEGER), "
                       "ifnull(trim(Contragent_Id), '') FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, Variant(invoice)});
    if (invoice.isEmpty() || inv.rows.isEmpty())
        Refuse(db, "err_PostSaleCrMemo_NoInvoice",
               QStringLiteral("Кредитно известие %1: фирмата няма осчетоводена фактура \"%2\", към която е "
                              "известието. Документът не е осчетоводен."),
               {docNo, invoice});
    const QString invoiceNo = VarToStr(inv.rows[0][0]);
    if (inv.rows[0][1].ToInt() != 0)
        Refuse(db, "err_CantCreateCrMemoAnnulDoc",
               QStringLiteral("Не може да се осчетоводи кредитно известие към анулиран документ (%1)."), {invoiceNo});
    if (VarToStr(inv.rows[0][3]) != contragent)
        Refuse(db, "err_PostSaleCrMemo_OtherCustomer",
               QStringLiteral("Кредитно известие %1 е на друг клиент, а не на клиента на фактура %2."),
               {docNo, invoiceNo});

    // Lines.
    QList<TMemoLine> lines;
    const SqlResult lr = db.Query(
        QStringLiteral(
            "SELECT l.Id, l.Line_No, l.Type, ifnull(trim(l.Code), ''), l.Description, l.Quantity, l.TotalValue_LCY, "
            "l.VATPercent, l.TotalValue, l.VATBaseAmount, "
            "coalesce(nullif(trim(l.GenBusPostGroup_Id), ''), nullif(trim(h.GenBusPostGroup_Id), ''), "
            "c.Gen_Bus_PostingGroup, ''), "
            "coalesce(nullif(trim(l.GenProdPostGroup_Id), ''), CASE WHEN l.Type = 1 THEN i.GenProdPostGroup_Id END, "
            "''), "
            "coalesce(nullif(trim(l.VATBusPostGroup_Id), ''), nullif(trim(h.VATBusPostGroup_Id), ''), "
            "c.VATBus_PostingGroup, ''), "
            "coalesce(nullif(trim(l.VATProdPostGroup_Id), ''), CASE WHEN l.Type = 1 THEN i.VATProdPostGroup_Id END, "
            "'') "
            "FROM D_SaleLine l JOIN D_SaleHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id "
            "LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code "
            "LEFT JOIN N_Contragent c ON c.Comp_Id = h.Comp_Id AND c.Id = h.Contragent_Id "
            "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No, l.Id"),
        {vCompany, vDoc});
    for (const auto &r : lr.rows) {
        TMemoLine l;
        l.lineId = VarToStr(r[0]);
        l.lineNo = r[1].ToInt();
        l.type = r[2].ToInt();
        l.code = VarToStr(r[3]);
        l.description = VarToStr(r[4]);
        l.qty = Thousandths(r[5]);
        l.value = Hundredths(r[6]);
        l.rate = Hundredths(r[7]);
        l.docValue = Hundredths(r[8]);
        l.docBase = Hundredths(r[9]);
        l.genBus = VarToStr(r[10]).trimmed();
        l.genProd = VarToStr(r[11]).trimmed();
        l.vatBus = VarToStr(r[12]).trimmed();
        l.vatProd = VarToStr(r[13]).trimmed();
        lines.append(l);
    }
    if (lines.isEmpty())
        Refuse(db, "err_PostSaleCrMemo_NoLines",
               QStringLiteral("Кредитно известие %1 няма редове: няма какво да се осчетоводи."), {docNo});
    for (const TMemoLine &l : lines)
        if (l.qty < 0 || l.value < 0)
            Refuse(db, "err_PostSaleCrMemo_NegativeLine",
                   QStringLiteral("Ред %1 (%2) на кредитно известие %3 е с отрицателно количество или стойност: "
                                  "известието взема обратно количества и стойности над 0."),
                   {QString::number(l.lineNo), l.code.isEmpty() ? l.description : l.code, docNo});

    // The goods it takes back: no more of an item than the invoice sold less what earlier memos took back.
    QMap<QString, qint64> back;   // item -> thousandths
    QStringList items;
    for (const TMemoLine &l : lines)
        if (l.type == 1 && l.qty > 0) {
            if (!back.contains(l.code)) items << l.code;
            back[l.code] += l.qty;
        }
    for (const QString &item : items) {
        const SqlResult sold = db.Query(
            QStringLiteral("SELECT CAST(round(ifnull(sum(Quantity - ReturnedQty), 0) * 1000) AS INTEGER) FROM "
                           "D_SaleInvoiceLine WHERE Comp_Id = ?1 AND Master_Id = ?2 AND Type = 1 AND Code = ?3"),
            {vCompany, Variant(invoice), Variant(item)});
        const qint64 left = sold.rows[0][0].ToInt64();
        if (back.value(item) > left) {
            for (const TMemoLine &l : lines)
                if (l.type == 1 && l.code == item)
                    Refuse(db, "err_PostSaleCrMemo_QtyAboveInvoice",
                           QStringLiteral("Ред %1 (%2) на кредитно известие %3 връща %4, а по фактура %5 остават %6: "
                                          "документът не е осчетоводен."),
                           {QString::number(l.lineNo), item, docNo, QString::number(double(back.value(item)) / 1000.0),
                            invoiceNo, QString::number(double(left) / 1000.0)});
        }
    }

    // Nor more of an item's value than the invoice sold it for less what the standing memos on it took back of it
    // (local amounts without VAT, as the lines hold them): a price correction of an item is a line of it too.
    QMap<QString, qint64> backValue;   // item -> cents
    QStringList valued;
    for (const TMemoLine &l : lines)
        if (l.type == 1 && l.value > 0) {
            if (!backValue.contains(l.code)) valued << l.code;
            backValue[l.code] += l.value;
        }
    for (const QString &item : valued) {
        const qint64 sold =
            db.Query(
                  QStringLiteral("SELECT CAST(round(ifnull(sum(TotalValue_LCY), 0) * 100) AS INTEGER) FROM "
                                 "D_SaleInvoiceLine WHERE Comp_Id = ?1 AND Master_Id = ?2 AND Type = 1 AND Code = ?3"),
                  {vCompany, Variant(invoice), Variant(item)})
                .rows[0][0]
                .ToInt64();
        const qint64 earlier =
            db.Query(QStringLiteral("SELECT CAST(round(ifnull(sum(l.TotalValue_LCY), 0) * 100) AS INTEGER) FROM "
                                    "D_SaleCrMemoLine l JOIN D_SaleCrMemoHeader m ON m.Comp_Id = l.Comp_Id AND m.Id = "
                                    "l.Master_Id WHERE m.Comp_Id = ?1 AND m.AppliesToDocID = ?2 AND m.Annulled = 0 "
                                    "AND l.Type = 1 AND l.Code = ?3"),
                     {vCompany, Variant(invoice), Variant(item)})
                .rows[0][0]
                .ToInt64();
        if (backValue.value(item) > sold - earlier) {
            for (const TMemoLine &l : lines)
                if (l.type == 1 && l.code == item && l.value > 0)
                    Refuse(db, "err_PostSaleCrMemo_ValueAboveInvoice",
                           QStringLiteral("Ред %1 (%2) на кредитно известие %3 взема обратно %4 без ДДС, а от "
                                          "стойността на артикула по фактура %5 остават %6: документът не е "
                                          "осчетоводен."),
                           {QString::number(l.lineNo), item, docNo, MoneyText(backValue.value(item)), invoiceNo,
                            MoneyText(sold - earlier)});
        }
    }

    // Totals and VAT per rate, by the rule of the sale documents (each rate's VAT on its summed base in the
    // document's currency, converted with the document's factor).
    const qint64 totalNet = Hundredths(h[3]), totalGross = Hundredths(h[4]);
    const qint64 factor = qRound64(NumberOf(h[6]) * 1000000.0);
    auto local = [factor](qint64 cents) { return DivRound(__int128(cents) * factor, 1000000); };
    qint64 linesNet = 0;
    QMap<qint64, qint64> docBases;
    QMap<qint64, long double> lcyBases;
    for (const TMemoLine &l : lines) {
        linesNet += l.value;
        docBases[l.rate] += l.handSetBase() ? l.docBase : l.docValue;
        lcyBases[l.rate] += l.handSetBase() ? (long double)l.docBase * factor / 1000000.0L : (long double)l.value;
    }
    QMap<qint64, qint64> bases, vats;
    qint64 docVat = 0, vatSum = 0;
    for (auto it = docBases.cbegin(); it != docBases.cend(); ++it) {
        const qint64 before = local(docVat);
        docVat += VatOf(it.value(), it.key());
        vats[it.key()] = local(docVat) - before;
        vatSum += vats[it.key()];
        const long double b = lcyBases.value(it.key());
        bases[it.key()] = qint64(b < 0 ? -std::floor(-b + 0.5L) : std::floor(b + 0.5L));
    }
    if (linesNet != totalNet || totalGross - totalNet != vatSum || docVat != Hundredths(h[7]))
        Refuse(db, "err_PostSaleCrMemo_Totals",
               QStringLiteral("Сумите на кредитно известие %1 (%2 без ДДС, %3 с ДДС) не отговарят на редовете му (%4 "
                              "без ДДС, %5 с ДДС): запишете документа отново."),
               {docNo, MoneyText(totalNet), MoneyText(totalGross), MoneyText(linesNet), MoneyText(linesNet + vatSum)});

    // No more than the invoice has left after the memos posted on it.
    const qint64 taken = db.Query(QStringLiteral("SELECT CAST(round(ifnull(sum(TotalVAT_LCY), 0) * 100) AS INTEGER) "
                                                 "FROM D_SaleCrMemoHeader WHERE Comp_Id = ?1 AND AppliesToDocID = ?2 "
                                                 "AND Annulled = 0"),
                                  {vCompany, Variant(invoice)})
                             .rows[0][0]
                             .ToInt64();
    const qint64 invoiceLeft = inv.rows[0][2].ToInt64() - taken;
    if (totalGross > invoiceLeft)
        Refuse(db, "err_PostSaleCrMemo_AboveInvoice",
               QStringLiteral("Кредитно известие %1 е за %2, а от фактура %3 остават %4 след известията към нея: "
                              "документът не е осчетоводен."),
               {docNo, MoneyText(totalGross), invoiceNo, MoneyText(invoiceLeft)});

    const QString series = PostedSeries(db, company, VarToStr(h[8]).trimmed(), 0);
    if (series.isEmpty())
        Refuse(db, "err_PostSaleCrMemo_NoSeries",
               QStringLiteral("Фирмата няма серия за номерата на осчетоводените кредитни известия."));
    RefuseClosedDate(db, company, docDate, docNo);

    const QString group = bgroup.isEmpty() ? VarToStr(h[5]).trimmed() : bgroup;
    const QString store = VarToStr(h[5]).trimmed().isEmpty() ? bgroup : VarToStr(h[5]).trimmed();
    const QString memoNo = NextDocumentNo(
        db, company, series, docNo, {{QStringLiteral("D_SaleCrMemoHeader")}, {QStringLiteral("D_SaleInvoiceHeader")}});
    const QString memo = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString now = NowText(db);
    const Variant vMemo(memo), vNo(memoNo), vInvoice(invoice);

    db.Query(
        QStringLiteral(
            "INSERT INTO D_SaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, "
            "PostingDate, Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
            "TotalValue, TotalVAT, TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, AppliesToDocID, "
            "SourceDoc_Id, SourceDocumentNo, DocSubType_Id, Comment, PostingUser_Id, C_User_Id, C_Datetime, "
            "C_Businessgroup_Id, Absolute_No, PayTerm_Id, DueDate, GenBusPostGroup_Id, VATBusPostGroup_Id, "
            "CntrPostingGroup_Id, PurchType163a, User_Id, ReasonNotCalcVAT, LedgerSubjectType, Receiver, "
            "ThirdSideOfDeal, DealKind, StatProcedure, TermsOfDelivery, TransportType, TransportCountry) "
            "SELECT ?3, Comp_Id, BusinessGroup_Id, ?4, ?5, ?6, ?6, Contragent_Id, PayMethod_Id, DirectPay, "
            "PriceIncludingVAT, Currency_Id, CurrencyFactor, TotalValue, TotalVat, TotalValue_LCY, TotalVAT_LCY, "
            "DoNotIncInVATLedger, ?7, Id, DocumentNo, nullif(trim(DocSubType_Id), ''), Comment, ?8, C_User_Id, "
            "?9, ?10, AbsoluteNo, PayTerm_Id, DueDate, GenBusPostGroup_Id, VATBusPostGroup_Id, "
            "CntrPostingGroup_Id, PurchType163a, User_Id, ReasonNotCalcVAT, LedgerSubjectType, Receiver, "
            "ifnull(ThirdSideOfDeal, 0), DealKind, StatProcedure, TermsOfDelivery, TransportType, TransportCountry "
            "FROM D_SaleHeader "
            "WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vDoc, vMemo, Variant(series), vNo, Variant(docDate), vInvoice, Variant(user), Variant(now),
         Variant(group)});
    // Each item line at the cost its invoice sold it with (the item's cost where the invoice has none).
    db.Query(QStringLiteral(
                 "INSERT INTO D_SaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
                 "UnitPrice_LCY, LineDiscount, VATPercent, TotalValue, TotalValue_LCY, UnitCost_LCY) "
                 "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
                 "l.Description, l.Quantity, l.UnitPrice_LCY, l.LineDiscount, l.VATPercent, l.TotalValue, "
                 "l.TotalValue_LCY, CASE WHEN l.Type = 1 THEN coalesce((SELECT il.UnitCost_LCY FROM D_SaleInvoiceLine "
                 "il WHERE il.Comp_Id = l.Comp_Id AND il.Master_Id = ?4 AND il.Type = 1 AND il.Code = l.Code ORDER BY "
                 "il.Line_No LIMIT 1), (SELECT i.UnitCost FROM N_Item i WHERE i.Comp_Id = l.Comp_Id AND i.Id = "
                 "l.Code), 0) ELSE 0 END FROM D_SaleLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2"),
             {vCompany, vDoc, vMemo, vInvoice});

    // What came back is counted on the invoice's lines of the item, in their order, up to what each sold.
    for (const QString &item : items) {
        qint64 rest = back.value(item);
        const SqlResult il = db.Query(
            QStringLiteral("SELECT Id, CAST(round((Quantity - ReturnedQty) * 1000) AS INTEGER) FROM D_SaleInvoiceLine "
                           "WHERE Comp_Id = ?1 AND Master_Id = ?2 AND Type = 1 AND Code = ?3 ORDER BY Line_No, Id"),
            {vCompany, vInvoice, Variant(item)});
        for (const auto &row : il.rows) {
            if (rest <= 0) break;
            const qint64 part = qMin(rest, row[1].ToInt64());
            if (part <= 0) continue;
            db.Query(QStringLiteral("UPDATE D_SaleInvoiceLine SET ReturnedQty = round(ReturnedQty + ?3, 3) WHERE "
                                    "Comp_Id = ?1 AND Id = ?2"),
                     {vCompany, row[0], Variant(double(part) / 1000.0)});
            rest -= part;
        }
    }

    // Accounts: the revenue and VAT the memo takes back, the customer's receivable.
    QStringList revenueAccounts, vatAccounts;
    QMap<QString, qint64> revenue, vatByAccount;
    QMap<qint64, QString> rateAccount;
    for (const TMemoLine &l : lines) {
        const QString account = GeneralAccount(db, company, l.genBus, l.genProd, QStringLiteral("SalesAccount"),
                                               QStringLiteral("702"), docNo);
        if (!revenue.contains(account)) revenueAccounts << account;
        revenue[account] += l.value;
        if (!rateAccount.contains(l.rate))
            rateAccount[l.rate] = VATAccount(db, company, l.vatBus, l.vatProd, QStringLiteral("SalesVATAccount"),
                                             QStringLiteral("4532"), docNo);
    }
    for (auto it = vats.cbegin(); it != vats.cend(); ++it) {
        const QString account = rateAccount.value(it.key(), QStringLiteral("4532"));
        if (!vatByAccount.contains(account)) vatAccounts << account;
        vatByAccount[account] += it.value();
    }
    const QString receivable =
        ContragentAccount(db, company, contragent, QStringLiteral("ReceivablesAccount"), QStringLiteral("411"), docNo);

    // The goods come back into the store at the cost they left with.
    const TPostedDocument memoDoc{company, memo, memoNo, docDate, group, contragent, store};
    QMap<QString, qint64> lineEntries;
    QList<TItemChargeLine> charges;
    const SqlResult costs = db.Query(QStringLiteral("SELECT Line_No, UnitCost_LCY FROM D_SaleCrMemoLine WHERE "
                                                    "Comp_Id = ?1 AND Master_Id = ?2"),
                                     {vCompany, vMemo});
    QMap<int, qint64> costOf;
    for (const auto &row : costs.rows) costOf[row[0].ToInt()] = TenThousandths(row[1]);
    for (const TMemoLine &l : lines) {
        if (l.type == 4) charges.append({l.lineId, l.lineNo, l.code, l.value});
        if (l.type != 1 || l.qty == 0) continue;
        const double qty = double(l.qty) / 1000.0;
        const qint64 entry = WriteItemEntry(db, memoDoc, ItemEntryKind::Sale, l.code, l.description, qty);
        const qint64 costCents = DivRound(__int128(l.qty) * costOf.value(l.lineNo), 100000);
        WriteValueEntry(db, memoDoc, ItemEntryKind::Sale, entry, l.code, qty, costCents, -l.value);
        lineEntries[l.lineId] = entry;
    }
    PostItemCharges(db, memoDoc, doc, docNo, charges, -1, lineEntries, invoice);

    // The ledger: the revenue and the VAT are debited back, the receivable credited.
    for (const QString &account : revenueAccounts)
        WriteGLEntry(db, memoDoc, account, QStringLiteral("Кредитно известие"), revenue.value(account), 0);
    for (const QString &account : vatAccounts)
        WriteGLEntry(db, memoDoc, account, QStringLiteral("ДДС по кредитно известие"), vatByAccount.value(account), 0);
    WriteGLEntry(db, memoDoc, receivable, QStringLiteral("Вземания от клиенти"), 0, totalGross);
    for (auto it = bases.cbegin(); it != bases.cend(); ++it)
        WriteVATEntry(db, memoDoc, -it.value(), -vats.value(it.key()), it.key());
    qint64 applied = 0;
    if (!contragent.isEmpty()) {
        TContragentEntry e;
        e.postingType = 1;
        e.documentType = 2;
        e.externalNo = invoiceNo;
        e.description = QStringLiteral("Кредитно известие");
        e.cents = -totalGross;
        const qint64 memoEntry = WriteContragentEntry(db, memoDoc, e);
        // Applied, it closes what it can of the invoice's open amount: never more than is open, so neither entry
        // crosses zero.
        if (apply && totalGross > 0) {
            const TOpenEntry open = openEntry(db, company, invoice);
            applied = qMax<qint64>(0, qMin(totalGross, open.left));
            if (applied > 0) {
                SettleEntries(db, company, contragent, docDate, memo, open.id, memoEntry, applied, user, now);
                db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Remaining = round(ifnull(Remaining, "
                                        "TotalVAT_LCY) - ?3, 2) WHERE Comp_Id = ?1 AND Id = ?2"),
                         {vCompany, vInvoice, Money(applied)});
                db.Query(QStringLiteral("UPDATE D_SaleCrMemoHeader SET Applied = ?3 WHERE Comp_Id = ?1 AND Id = ?2"),
                         {vCompany, vMemo, Money(applied)});
            }
        }
    }

    // The sales VAT ledger lists it as a credit memo, unless it stays out of the ledger.
    if (db.Query(QStringLiteral("SELECT DoNotIncInVATLedger FROM D_SaleCrMemoHeader WHERE Id = ?1"), {vMemo})
            .rows[0][0]
            .ToInt() != 1) {
        const bool goods = std::any_of(lines.cbegin(), lines.cend(), [](const TMemoLine &l) { return l.type == 1; });
        qint64 rate = 2000, largest = -1;
        for (auto it = bases.cbegin(); it != bases.cend(); ++it)
            if (qAbs(it.value()) > largest) {
                largest = qAbs(it.value());
                rate = it.key();
            }
        WriteVATDocument(db, company, memo, 1, memoNo, Variant(docDate), contragent, goods,
                         rate == 2000 ? QStringLiteral("20") : QString::number(double(rate) / 100.0, 'g', 6),
                         QStringLiteral("03"));
    }

    db.Query(QStringLiteral("DELETE FROM D_SaleLine WHERE Comp_Id = ?1 AND Master_Id = ?2"), {vCompany, vDoc});
    db.Query(QStringLiteral("DELETE FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc});
    LogPosting(db, args, "PostSaleCrMemo", doc,
               QStringLiteral("CrMemo_Id=%1; DocumentNo=%2; Invoice_Id=%3; Applied=%4")
                   .arg(memo, memoNo, invoice, MoneyText(applied)));
    return Answer({Variant(1), Variant(TVariantArray{vMemo, Variant(QString()), vNo, Money(applied)})});
}

// usp_AnnulSaleCrMemo(company, bgroup, user, session, Doc_Id, DocType, AnnulDescr, AnnulDate, DefParam): [0, Null].
// Annuls a posted credit memo through the posting kit's annulment writer: every entry its posting wrote gets its
// reversing entry dated AnnulDate (today when empty), its application against the invoice is undone (the invoice is
// open again by what it had applied), the quantities it took back are the invoice's again, and it is marked annulled.
// Refused, with nothing written: a memo the company does not have, one annulled already, a user without the annul
// right of the posted credit memo screens, a date in the closed period, goods it brought back that have left the
// store since where the stock may not go below 0.
SqlResult annulSaleCrMemo(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AnnulSaleCrMemo");
    const QString company = RoutineText(args, 0), doc = RoutineText(args, 4), descr = RoutineText(args, 6);
    CheckRoutineCompany(db, routine, company);
    const Variant vCompany(company), vDoc(doc);
    const SqlResult m = db.Query(QStringLiteral("SELECT DocumentNo, Annulled, AppliesToDocID, Applied FROM "
                                                "D_SaleCrMemoHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {vCompany, vDoc});
    if (m.rows.isEmpty())
        Refuse(db, "err_AnnulCrMemo_NoMemo", QStringLiteral("Фирмата няма осчетоводено кредитно известие \"%1\"."),
               {doc});
    const QString memoNo = VarToStr(m.rows[0][0]);
    const QString user = PostingCaller(db, routine, args, RoutineRight::Annul, {10140, 10141}, [&] {
                             return Message(db, "err_AnnulCrMemo_NoAnnulRight",
                                            QStringLiteral("Текущият потребител няма права за анулиране на кредитни "
                                                           "известия. Кредитно известие %1 не е анулирано."),
                                            {memoNo});
                         }).user;
    if (m.rows[0][1].ToInt() != 0)
        Refuse(db, "err_AnnulCrMemo_AlreadyAnnulled", QStringLiteral("Кредитно известие %1 е анулирано вече."),
               {memoNo});
    QString day = DayOf(db, args.value(7), QStringLiteral("Датата на анулиране на кредитно известие %1").arg(memoNo));
    if (day.isEmpty()) day = Today(db);
    RefuseClosedDate(db, company, day, memoNo);
    RefuseAnnulmentBelowZero(db, company, doc, memoNo);
    const QString now = NowText(db);
    ReverseDocuments(db, company, QStringLiteral("(SELECT ?2)"), {vDoc}, day, user, now);
    const Variant invoice = m.rows[0][2];
    // The invoice is open again by what the memo had closed of it.
    db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Remaining = round(ifnull(Remaining, TotalVAT_LCY) + ?3, "
                            "2) WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, invoice, Money(Hundredths(m.rows[0][3]))});
    // What it took back of each item is the invoice's again, from its last lines back.
    const SqlResult back = db.Query(QStringLiteral("SELECT Code, CAST(round(sum(Quantity) * 1000) AS INTEGER) FROM "
                                                   "D_SaleCrMemoLine WHERE Comp_Id = ?1 AND Master_Id = ?2 AND Type = "
                                                   "1 GROUP BY Code"),
                                    {vCompany, vDoc});
    for (const auto &row : back.rows) {
        qint64 rest = row[1].ToInt64();
        const SqlResult il = db.Query(
            QStringLiteral("SELECT Id, CAST(round(ReturnedQty * 1000) AS INTEGER) FROM D_SaleInvoiceLine WHERE "
                           "Comp_Id = ?1 AND Master_Id = ?2 AND Type = 1 AND Code = ?3 ORDER BY Line_No DESC, Id DESC"),
            {vCompany, invoice, row[0]});
        for (const auto &line : il.rows) {
            if (rest <= 0) break;
            const qint64 part = qMin(rest, line[1].ToInt64());
            if (part <= 0) continue;
            db.Query(QStringLiteral("UPDATE D_SaleInvoiceLine SET ReturnedQty = round(ReturnedQty - ?3, 3) WHERE "
                                    "Comp_Id = ?1 AND Id = ?2"),
                     {vCompany, line[0], Variant(double(part) / 1000.0)});
            rest -= part;
        }
    }
    db.Query(QStringLiteral("UPDATE D_SaleCrMemoHeader SET Annulled = 1, AnnulDescr = ?3, AnnulDate = ?4, "
                            "AnnulUser_Id = ?5 WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(descr), Variant(day), Variant(user)});
    LogPosting(db, args, "AnnulDocument", doc, QStringLiteral("DocType=%1").arg(RoutineText(args, 5)), descr,
               Variant(day));
    return Answer({Variant(0), Variant::Null()});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostSaleCrMemo"), 6, 6, postSaleCrMemo);
    registry.AddProcedure(QStringLiteral("usp_AnnulSaleCrMemo"), 9, 9, annulSaleCrMemo);
}
