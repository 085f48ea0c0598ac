// The purchase credit memo's posting and the offer's conversion on the stand-in server: srv_PostPurchCrMemo behind
// the server method PostPurchCrMemo and srv_ConvertPurchOffer behind ConvertPurchOffer. Each runs as one unit of work
// of the server: a refusal raises with its reason (the texts of this folder's posting.sql) and leaves every table as
// it was.
//
// A purchase credit memo (D_PurchHeader / D_PurchaseLine, DocumentType 3) is a vendor's credit against a posted
// purchase invoice (AppliesToDoc_Id): its posting, on the posting kit, is the invoice's turned round. It writes the
// posted memo (D_PurchCrMemoHeader / Line) under the memo's own number; the goods go back out of the document's store
// (an item entry and its value entry below 0 per item line); the payables account of the vendor's posting group is
// debited with the total with VAT, each line's purchase account (as the invoice's posting finds it) and the purchase
// VAT account are credited; one VAT entry per rate below 0; the vendor's credit (a contragent entry above 0, of a
// credit memo, DocumentType 2); and the document the purchase VAT ledger lists as a credit memo ('03'). Asked to
// (ApplDoc), the credit is applied to what is left of the invoice's payable.
#include "PurchPosting.h"

#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

namespace {

using namespace PostingKit;

struct TMemoLine {
    int lineNo = 0, type = 1;
    QString code, description, account, vatProd;
    double qtyBase = 0;
    qint64 value = 0, vat = 0, rate = 0;
};

// srv_PostPurchCrMemo(company, bgroup, user, session, Doc_Id[, outCreatedDocs as sent], ApplDoc): [1, [memo id, Null,
// Null, number, sub-type]]. Refused, with nothing written: a user without the finish right of the credit memo screens
// (10180, 10181), a document the company does not have or posted already, one that is no credit memo, one in a
// warehouse check that has not finished, without a number, a vendor or lines, a line below 0, a ledger-account line
// without its account, totals that do not match the lines, an invoice corrected that the company has not posted for
// the vendor or has annulled, a memo larger than what the invoice has left (its total less the credit memos posted on
// it before), more of an item than the invoice's lines had of it less what the memos in force took back, goods the
// store does not hold any more, a day in the company's closed period.
SqlResult postPurchCrMemo(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostPurchCrMemo");
    const QString doc = RoutineText(args, 4);
    // The method's out parameter is not sent (6 arguments); a caller that sends it as a var parameter sends 7.
    const int applyAt = args.size() >= 7 ? 6 : 5;
    const bool apply = args.value(applyAt).ToInt() != 0 ||
        RoutineText(args, applyAt).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const RoutineCaller caller =
        PostingCaller(db, routine, args, RoutineRight::Finish, {10180, 10181, 10080, 10081}, [&] {
            const SqlResult no =
                db.Query(QStringLiteral("SELECT DocumentNo FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                         {Variant(RoutineText(args, 0)), Variant(doc)});
            return Message(db, "err_PostPurchCrMemo_NoFinishRight",
                           QStringLiteral("Текущият потребител няма права за приключване на документи от текущия тип "
                                          "за форма с код : 10181. Документ %1 не е осчетоводен."),
                           {no.rows.isEmpty() ? doc : VarToStr(no.rows[0][0])});
        });
    const QString company = caller.company, bgroup = RoutineText(args, 1), user = caller.user;
    db.CallProcedure(QStringLiteral("usp_RefusePostingInCheck"), {Variant(company), Variant(doc), Variant(1)});
    const Variant vCompany(company), vDoc(doc);
    const SqlResult posted =
        db.Query(QStringLiteral("SELECT DocumentNo FROM D_PurchCrMemoHeader WHERE Comp_Id = ?1 AND SourceDoc_Id = ?2"),
                 {vCompany, vDoc});
    if (!posted.rows.isEmpty())
        Refuse(db, "err_PostPurch_AlreadyPosted", QStringLiteral("Документът е осчетоводен вече: фактура %1."),
               {VarToStr(posted.rows[0][0])});
    if (db.Query(QStringLiteral("SELECT 1 FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc})
            .rows.isEmpty())
        Refuse(db, "err_PostPurch_NoDocument", QStringLiteral("Фирмата няма документ за покупка \"%1\"."), {doc});
    if (const SqlRoutineEntry *recalc = db.Procedures().Find(QStringLiteral("srv_RecalcDocument_0"));
        recalc && recalc->kind == SqlRoutineKind::Procedure)
        db.CallProcedure(recalc->name, {vCompany, vDoc});
    const SqlResult head = db.Query(
        QStringLiteral("SELECT DocumentNo, DocumentType, Contragent_Id, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
                       "BusinessGroup_Id, '' || DocumentDate, '' || PostingDate, ifnull(AppliesToDoc_Id, ''), "
                       "ifnull(VendorCreditMemoNo, ''), GenBusPostGroup_Id, ifnull(VATBusPostGroup_Id, ''), "
                       "DocSubType_Id, DoNotIncInVATLedger FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vDoc});
    const QList<Variant> &h = head.rows[0];
    const QString docNo = VarToStr(h[0]).trimmed();
    if (h[1].ToInt() != 3)
        Refuse(db, "err_PostPurchCrMemo_NotMemo",
               QStringLiteral("Документ %1 не е кредитно известие за покупка: не е осчетоводен като известие."),
               {docNo.isEmpty() ? doc : docNo});
    if (docNo.isEmpty())
        Refuse(db, "err_PostPurch_NoNumber", QStringLiteral("Документът за покупка няма номер: запишете го отново."));
    const QString vendor = VarToStr(h[2]).trimmed();
    if (vendor.isEmpty())
        Refuse(db, "err_PostPurch_NoVendor", QStringLiteral("Документ %1 няма доставчик: не е осчетоводен."), {docNo});
    const QString docDate = DayOf(db, h[7], QStringLiteral("Датата на документ %1").arg(docNo));
    QString day = DayOf(db, h[8], QStringLiteral("Датата на осчетоводяване на документ %1").arg(docNo));
    if (day.isEmpty()) day = docDate;

    QMap<QString, QString> purchAccounts;
    const SqlResult lr =
        db.Query(QStringLiteral("SELECT l.Line_No, l.Type, l.Code, l.Description, l.Quantity, "
                                "CASE WHEN l.Quantity_Base <> 0 THEN l.Quantity_Base ELSE l.Quantity * "
                                "CASE WHEN l.QtyPerUnitOfMeasure <> 0 THEN l.QtyPerUnitOfMeasure ELSE 1 END END, "
                                "l.TotalValue_LCY, l.VATValue_LCY, l.VATPercent, l.GenProdPostGroup_Id, "
                                "ifnull(l.VATProdPostGroup_Id, '') FROM D_PurchaseLine l WHERE l.Comp_Id = ?1 AND "
                                "l.Master_Id = ?2 ORDER BY l.Line_No, l.Id"),
                 {vCompany, vDoc});
    QList<TMemoLine> lines;
    for (const auto &r : lr.rows) {
        TMemoLine l;
        l.lineNo = r[0].ToInt();
        l.type = r[1].ToInt();
        l.code = VarToStr(r[2]).trimmed();
        l.description = VarToStr(r[3]);
        l.qtyBase = NumberOf(r[5]);
        l.value = Hundredths(r[6]);
        l.vat = Hundredths(r[7]);
        l.rate = Hundredths(r[8]);
        l.vatProd = VarToStr(r[10]).trimmed();
        if (NumberOf(r[4]) < 0 || l.value < 0 || l.vat < 0)
            Refuse(db, "err_PostPurchCrMemo_NegativeLine",
                   QStringLiteral("Ред %1 (%2) на кредитно известие %3 е с отрицателно количество или стойност: "
                                  "известието не е осчетоводено."),
                   {QString::number(l.lineNo), l.code.isEmpty() ? l.description : l.code, docNo});
        if (l.type == 2) {
            l.account = l.code;
            if (l.account.isEmpty())
                Refuse(db, "err_PostPurch_NoAccount",
                       QStringLiteral("Ред %1 на документ %2 е счетоводна сметка без код: документът не е "
                                      "осчетоводен."),
                       {QString::number(l.lineNo), docNo});
        } else {
            const QString pair = VarToStr(r[9]).trimmed();
            if (!purchAccounts.contains(pair))
                purchAccounts[pair] = GeneralAccount(db, company, VarToStr(h[11]).trimmed(), pair,
                                                     QStringLiteral("Purch_Account"), QStringLiteral("304"), docNo);
            l.account = purchAccounts.value(pair);
        }
        lines.append(l);
    }
    if (lines.isEmpty())
        Refuse(db, "err_PostPurch_NoLines", QStringLiteral("Документ %1 няма редове: няма какво да се осчетоводи."),
               {docNo});

    // Totals: the header's against its lines (the VAT rounded once per rate; what the header's VAT differs from the
    // rates' goes to the rate of the largest base, a cent per rate at most).
    const qint64 totalNet = Hundredths(h[3]), totalVat = Hundredths(h[4]), totalGross = Hundredths(h[5]);
    qint64 linesNet = 0;
    QMap<qint64, qint64> bases, vats;
    QMap<QString, qint64> credits;
    QStringList accounts;
    for (const TMemoLine &l : lines) {
        linesNet += l.value;
        bases[l.rate] += l.value;
        if (!credits.contains(l.account)) accounts << l.account;
        credits[l.account] += l.value;
    }
    qint64 vatSum = 0, largest = bases.isEmpty() ? 0 : bases.firstKey();
    for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
        vats[it.key()] = VatOf(it.value(), it.key());
        vatSum += vats[it.key()];
        if (qAbs(it.value()) > qAbs(bases.value(largest))) largest = it.key();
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

    // The invoice corrected: the vendor's, posted and standing; the memo takes back no more than it has left.
    const QString invoice = VarToStr(h[9]).trimmed();
    qint64 invoicePayable = 0;
    if (!invoice.isEmpty()) {
        const SqlResult inv = db.Query(QStringLiteral("SELECT DocumentNo, Contragent_Id, Annul, TotalVAT_LCY FROM "
                                                      "D_PurchInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                                       {vCompany, Variant(invoice)});
        if (inv.rows.isEmpty() || VarToStr(inv.rows[0][1]).trimmed().compare(vendor, Qt::CaseInsensitive) != 0)
            Refuse(db, "err_PostPurchCrMemo_NoInvoice",
                   QStringLiteral("Кредитно известие %1 коригира фактура, която доставчикът няма осчетоводена: "
                                  "известието не е осчетоводено."),
                   {docNo});
        const QString invoiceNo = VarToStr(inv.rows[0][0]);
        if (inv.rows[0][2].ToInt() != 0)
            Refuse(db, "err_PostPurchCrMemo_InvoiceAnnulled",
                   QStringLiteral("Фактура %1 е анулирана: кредитно известие %2 не е осчетоводено."),
                   {invoiceNo, docNo});
        const qint64 earlier = Hundredths(
            db.Query(QStringLiteral("SELECT ifnull(sum(TotalVAT_LCY), 0) FROM D_PurchCrMemoHeader WHERE Comp_Id = ?1 "
                                    "AND AppliesToDoc_Id = ?2 AND Annul = 0"),
                     {vCompany, Variant(invoice)})
                .rows[0][0]);
        const qint64 left = Hundredths(inv.rows[0][3]) - earlier;
        if (totalGross > left)
            Refuse(db, "err_PostPurchCrMemo_MoreThanInvoice",
                   QStringLiteral("Кредитно известие %1 (%2) е за повече, отколкото е останало от фактура %3 (%4): "
                                  "известието не е осчетоводено."),
                   {docNo, MoneyText(totalGross), invoiceNo, MoneyText(left)});
        // The goods it takes back: of each item no more than the invoice's lines had of it, less what the memos
        // posted on it before and still in force took back (quantities in the item's base unit).
        QMap<QString, qint64> back;   // item -> thousandths of its base unit
        QStringList items;
        for (const TMemoLine &l : lines)
            if (l.type == 1 && l.qtyBase > 0) {
                if (!back.contains(l.code)) items << l.code;
                back[l.code] += qRound64(l.qtyBase * 1000);
            }
        for (const QString &item : items) {
            const SqlResult had = db.Query(
                QStringLiteral(
                    "SELECT CAST(round(ifnull((SELECT sum(CASE WHEN Quantity_Base <> 0 THEN Quantity_Base ELSE "
                    "Quantity END) FROM D_PurchInvoiceLine WHERE Comp_Id = ?1 AND Master_Id = ?2 AND Type = 1 AND "
                    "Code = ?3), 0) * 1000) AS INTEGER), CAST(round(ifnull((SELECT sum(CASE WHEN l.Quantity_Base <> "
                    "0 THEN l.Quantity_Base ELSE l.Quantity END) FROM D_PurchCrMemoLine l JOIN D_PurchCrMemoHeader m "
                    "ON m.Comp_Id = l.Comp_Id AND m.Id = l.Master_Id WHERE m.Comp_Id = ?1 AND m.AppliesToDoc_Id = ?2 "
                    "AND m.Annul = 0 AND l.Type = 1 AND l.Code = ?3), 0) * 1000) AS INTEGER)"),
                {vCompany, Variant(invoice), Variant(item)});
            const qint64 itemLeft = had.rows[0][0].ToInt64() - had.rows[0][1].ToInt64();
            if (back.value(item) <= itemLeft) continue;
            const TMemoLine *first = nullptr;
            for (const TMemoLine &l : lines)
                if (l.type == 1 && l.code == item) {
                    first = &l;
                    break;
                }
            const auto qty = [](qint64 t) {
                return QString::number(double(t) / 1000.0, 'f', 3)
                    .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
            };
            Refuse(db, "err_PostPurchCrMemo_QtyAboveInvoice",
                   QStringLiteral("Ред %1 на кредитно известие %2 връща %3 от артикул %4 (%5), а от фактура %6 са "
                                  "останали %7: известието не е осчетоводено."),
                   {QString::number(first->lineNo), docNo, qty(back.value(item)), item, first->description.trimmed(),
                    invoiceNo, qty(qMax<qint64>(itemLeft, 0))});
        }
        const SqlResult entry =
            db.Query(QStringLiteral("SELECT Id FROM G_ContragentEntry WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                                    "Gen_PostingType = 0 AND Amount < 0 ORDER BY Id LIMIT 1"),
                     {vCompany, Variant(invoice)});
        if (!entry.rows.isEmpty()) invoicePayable = entry.rows[0][0].ToInt64();
    } else if (apply) {
        Refuse(db, "err_PostPurchCrMemo_NothingToApply",
               QStringLiteral("Кредитно известие %1 не посочва фактура: няма към какво да се приложи."), {docNo});
    }
    RefuseClosedDate(db, company, day, docNo);
    if (!db.Query(QStringLiteral("SELECT 1 FROM D_PurchCrMemoHeader WHERE Comp_Id = ?1 AND DocumentNo = ?2"),
                  {vCompany, Variant(docNo)})
             .rows.isEmpty())
        Refuse(db, "err_PostPurchCrMemo_NumberTaken",
               QStringLiteral("Осчетоводено кредитно известие за покупка с номер %1 вече има: известието не е "
                              "осчетоводено."),
               {docNo});

    // The goods go back out of the store: refused where the store no longer holds them.
    const QString group = bgroup.isEmpty() ? VarToStr(h[6]).trimmed() : bgroup;
    const QString store = VarToStr(h[6]).trimmed().isEmpty() ? group : VarToStr(h[6]).trimmed();
    QList<TStockTaken> taken;
    for (const TMemoLine &l : lines)
        if (l.type == 1) taken.append({l.code, qRound64(l.qtyBase * 1000)});
    RefuseStoreBelowZero(db, company, store, docNo, taken);

    // The posted memo, a copy of the document.
    const QString memo = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString now = NowText(db);
    const Variant vMemo(memo);
    db.Query(QStringLiteral(
                 "INSERT INTO D_PurchCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, DocumentNo, "
                 "DocumentDate, PostingDate, Contragent_Id, VendorCreditMemoNo, ToInvoiceNo, InvoiceDate, "
                 "AppliesToDoc_Id, Applied, PayMethod_Id, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
                 "GenBusPostGroup_Id, VATBusPostGroup_Id, LedgerSubjectType, TotalValue, VatValue, TotalVat, "
                 "TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, SourceDoc_Id, Comment, "
                 "PostingUser_Id, User_Id, C_Datetime, C_Businessgroup_Id) "
                 "SELECT ?3, Comp_Id, BusinessGroup_Id, DocSubType_Id, DocumentNo, ?4, ?5, Contragent_Id, "
                 "VendorCreditMemoNo, ToInvoiceNo, InvoiceDate, AppliesToDoc_Id, ?6, PayMethod_Id, PriceIncludingVAT, "
                 "Currency_Id, CurrencyFactor, GenBusPostGroup_Id, VATBusPostGroup_Id, LedgerSubjectType, TotalValue, "
                 "VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, Id, Comment, "
                 "?7, C_User_Id, ?8, ?9 FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, vMemo, Variant(docDate), Variant(day), Variant(apply && invoicePayable ? 1 : 0),
              Variant(user), Variant(now), Variant(group)});
    db.Query(QStringLiteral(
                 "INSERT INTO D_PurchCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, "
                 "Quantity, Quantity_Base, DirectUnitCost_ACY, UnitPrice_LCY, VATPercent, VATLedger, TotalValue, "
                 "VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, GenProdPostGroup_Id, "
                 "VATProdPostGroup_Id) "
                 "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
                 "l.Description, l.Measure_Id, l.Quantity, CASE WHEN l.Quantity_Base <> 0 THEN l.Quantity_Base ELSE "
                 "l.Quantity * CASE WHEN l.QtyPerUnitOfMeasure <> 0 THEN l.QtyPerUnitOfMeasure ELSE 1 END END, "
                 "l.DirectUnitCost_ACY, l.UnitCost_LCY, "
                 "l.VATPercent, l.VATLedger, l.TotalValue, l.VATValue, l.TotalVAT, l.TotalValue_LCY, l.VATValue_LCY, "
                 "l.TotalVAT_LCY, l.GenProdPostGroup_Id, l.VATProdPostGroup_Id FROM D_PurchaseLine l "
                 "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2"),
             {vCompany, vDoc, vMemo});

    QMap<qint64, QString> rateAccount;
    for (const TMemoLine &l : lines)
        if (!rateAccount.contains(l.rate))
            rateAccount[l.rate] = VATAccount(db, company, VarToStr(h[12]).trimmed(), l.vatProd,
                                             QStringLiteral("PurchaseVATAccount"), QStringLiteral("4531"), docNo);
    const QString payableAccount =
        ContragentAccount(db, company, vendor, QStringLiteral("PayablesAccount"), QStringLiteral("401"), docNo);

    const TPostedDocument memoDoc{company, memo, docNo, day, group, vendor, store};
    for (const TMemoLine &l : lines) {
        if (l.type != 1) continue;
        const qint64 entry = WriteItemEntry(db, memoDoc, ItemEntryKind::Purchase, l.code, l.description, -l.qtyBase);
        WriteValueEntry(db, memoDoc, ItemEntryKind::Purchase, entry, l.code, -l.qtyBase, -l.value, 0);
    }
    WriteGLEntry(db, memoDoc, payableAccount, QStringLiteral("Задължения към доставчици"), totalGross, 0);
    for (const QString &account : accounts)
        if (credits.value(account) != 0)
            WriteGLEntry(db, memoDoc, account, QStringLiteral("Кредитно известие за покупка ") + docNo, 0,
                         credits.value(account));
    QStringList vatAccounts;
    QMap<QString, qint64> vatByAccount;
    for (auto it = vats.cbegin(); it != vats.cend(); ++it) {
        const QString account = rateAccount.value(it.key(), QStringLiteral("4531"));
        if (!vatByAccount.contains(account)) vatAccounts << account;
        vatByAccount[account] += it.value();
    }
    for (const QString &account : vatAccounts)
        if (vatByAccount.value(account) != 0)
            WriteGLEntry(db, memoDoc, account, QStringLiteral("ДДС за покупки"), 0, vatByAccount.value(account));
    for (auto it = bases.cbegin(); it != bases.cend(); ++it)
        WriteVATEntry(db, memoDoc, -it.value(), -vats.value(it.key()), it.key());

    TContragentEntry e;
    e.postingType = 0;
    e.documentType = 2;
    e.externalNo = VarToStr(h[10]).trimmed();
    e.description = QStringLiteral("Кредитно известие за покупка");
    e.dueDay = day;
    e.cents = totalGross;
    const qint64 credit = WriteContragentEntry(db, memoDoc, e);
    if (apply && invoicePayable != 0) {
        const qint64 open =
            -Hundredths(db.Query(QStringLiteral("SELECT Remaining FROM dv_ContragentEntry WHERE Id = ?1"),
                                 {Variant(invoicePayable)})
                            .rows.value(0)
                            .value(0));
        const qint64 cents = qMin(open, totalGross);
        if (cents > 0) SettleEntries(db, company, vendor, day, memo, invoicePayable, credit, -cents, user, now);
    }
    if (h[14].ToInt() != 1) {
        bool goods = false;
        for (const TMemoLine &l : lines) goods = goods || l.type == 1;
        const QString external = VarToStr(h[10]).trimmed();
        WriteVATDocument(db, company, memo, 0, external.isEmpty() ? docNo : external.left(20), Variant(docDate), vendor,
                         goods, QStringLiteral("FULL"), QStringLiteral("03"));
    }

    db.Query(QStringLiteral("DELETE FROM D_PurchaseLine WHERE Comp_Id = ?1 AND Master_Id = ?2"), {vCompany, vDoc});
    db.Query(QStringLiteral("DELETE FROM D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc});
    LogPosting(db, args, "PostPurchCrMemo", doc,
               QStringLiteral("CrMemo_Id=%1; DocumentNo=%2; Applied=%3").arg(memo, docNo).arg(apply ? 1 : 0));
    return Answer({Variant(1), Variant(TVariantArray{vMemo, Variant::Null(), Variant::Null(), Variant(docNo), h[13]})});
}

// ---- srv_ConvertPurchOffer ------------------------------------------------------------------------------------------

// srv_ConvertPurchOffer(company, bgroup, user, session, DocType, Id, SerNo as sent): [0, the new number]. Turns a
// purchase offer (DocumentType 0) into a document of the kind asked (1 an order, 2 an invoice) under the same Id: the
// header and its lines take the kind, the sub-type of the kind (N_SubDocument, a purchase one: 4 order, 1 purchase
// document) and a number drawn from the kind's series (the purchases setup's Order_Series_Id / Invoice_Series_Id,
// else the sub-type's). Refused, with nothing written: a user without the edit right of the offer screens (10060,
// 10061), an offer the company does not have, a document that is no offer, a kind other than 1 or 2, a kind without a
// series.
SqlResult convertPurchOffer(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_ConvertPurchOffer");
    const QString doc = RoutineText(args, 5);
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Edit, {10060, 10061});
    const QString company = caller.company;
    const Variant vCompany(company), vDoc(doc);
    const qint64 kind = RoutineWholeNumber(args, 4, routine, QStringLiteral("document kind"));
    const SqlResult head = db.Query(
        QStringLiteral("SELECT DocumentNo, DocumentType, BusinessGroup_Id FROM D_PurchHeader WHERE Comp_Id = ?1 AND "
                       "Id = ?2"),
        {vCompany, vDoc});
    if (head.rows.isEmpty())
        Refuse(db, "err_PostPurch_NoDocument", QStringLiteral("Фирмата няма документ за покупка \"%1\"."), {doc});
    const QString offerNo = VarToStr(head.rows[0][0]);
    if (head.rows[0][1].ToInt() != 0)
        Refuse(db, "err_ConvertPurchOffer_NotOffer",
               QStringLiteral("Документ %1 не е оферта за покупка: не може да се превърне."), {offerNo});
    if (kind != 1 && kind != 2)
        Refuse(db, "err_ConvertPurchOffer_Kind",
               QStringLiteral("Оферта %1 се превръща в поръчка (1) или фактура (2), не в %2."),
               {offerNo, QString::number(kind)});
    const int subKind = kind == 1 ? 4 : 1;
    const SqlResult sub = db.Query(QStringLiteral("SELECT Id, Series_Id FROM N_SubDocument WHERE Comp_Id = ?1 AND "
                                                  "SaleOrPurchase = 1 AND DocumentType = ?2 ORDER BY Code, Id LIMIT 1"),
                                   {vCompany, Variant(subKind)});
    QString series;
    if (DatabaseHasTable(db, QStringLiteral("C_PurchasesSetup"))) {
        const SqlResult setup =
            db.Query(QStringLiteral("SELECT %1 FROM C_PurchasesSetup WHERE Id = ?1")
                         .arg(kind == 1 ? QStringLiteral("Order_Series_Id") : QStringLiteral("Invoice_Series_Id")),
                     {vCompany});
        if (!setup.rows.isEmpty()) series = VarToStr(setup.rows[0][0]).trimmed();
    }
    if (series.isEmpty() && !sub.rows.isEmpty()) series = VarToStr(sub.rows[0][1]).trimmed();
    if (series.isEmpty())
        Refuse(db, "err_ConvertPurchOffer_NoSeries",
               QStringLiteral("Няма числова серия за %1 за покупка: оферта %2 не е превърната."),
               {kind == 1 ? QStringLiteral("поръчки") : QStringLiteral("фактури"), offerNo});
    const QString number = NextDocumentNo(
        db, company, series, offerNo, {{QStringLiteral("D_PurchHeader")}, {QStringLiteral("D_PurchInvoiceHeader")}});
    const Variant subType = sub.rows.isEmpty() ? Variant::Null() : sub.rows[0][0];
    // An order is placed on the day of the conversion: it takes that day as its order date unless it has one.
    const Variant orderDay =
        kind == 1 ? Variant(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))) : Variant::Null();
    db.Query(QStringLiteral("UPDATE D_PurchHeader SET DocumentType = ?3, DocumentNo = ?4, Series_Id = ?5, "
                            "DocSubType_Id = ifnull(?6, DocSubType_Id), OrderDate = ifnull(OrderDate, ?7) "
                            "WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(int(kind)), Variant(number), Variant(series), subType, orderDay});
    db.Query(QStringLiteral("UPDATE D_PurchaseLine SET DocumentType = ?3 WHERE Comp_Id = ?1 AND Master_Id = ?2"),
             {vCompany, vDoc, Variant(int(kind))});
    LogPosting(db, args, "ConvertPurchOffer", doc,
               QStringLiteral("DocType=%1; Offer=%2; DocumentNo=%3").arg(kind).arg(offerNo, number));
    return Answer({Variant(0), Variant(number)});
}

// usp_AnnulPurchCrMemo(company, bgroup, user, session, Doc_Id, DocType, AnnulDescr, AnnulDate, DefParam): [0, Null].
// Annuls a posted purchase credit memo of the company through the posting kit's annulment writer: every entry its
// posting wrote gets its reversing entry dated AnnulDate (today when empty): the goods it took back come into the
// store again, its credit's application against the invoice's payable is undone (the invoice is owed again by what
// the memo had closed of it), the purchase VAT ledger counts the reversal in the annulment's period; marked
// annulled, it no longer counts in what its invoice has left, in money or in goods. DefParam 1 annuls a journal's
// payments of the memo with it. Refused, with nothing written: a memo the company does not have, one annulled
// already, a user without the annul right of the posted purchase documents (10020, 10021), a date in the closed
// period, a memo a journal's payment settles without DefParam 1.
SqlResult annulPurchCrMemo(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AnnulPurchCrMemo");
    const QString doc = RoutineText(args, 4), descr = RoutineText(args, 6);
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Annul, {10020, 10021}, [&] {
        const SqlResult no =
            db.Query(QStringLiteral("SELECT DocumentNo FROM D_PurchCrMemoHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(RoutineText(args, 0)), Variant(doc)});
        return Message(db, "err_AnnulPurchCrMemo_NoAnnulRight",
                       QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип "
                                      "за форма с код : 10021. Кредитно известие %1 не е анулирано."),
                       {no.rows.isEmpty() ? doc : VarToStr(no.rows[0][0])});
    });
    const QString company = caller.company, user = caller.user;
    const Variant vCompany(company), vDoc(doc);
    const SqlResult m =
        db.Query(QStringLiteral("SELECT DocumentNo, Annul FROM D_PurchCrMemoHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vDoc});
    if (m.rows.isEmpty())
        Refuse(db, "err_AnnulPurchCrMemo_NoMemo",
               QStringLiteral("Фирмата няма осчетоводено кредитно известие за покупка \"%1\"."), {doc});
    const QString memoNo = VarToStr(m.rows[0][0]).trimmed();
    if (m.rows[0][1].ToInt() != 0)
        Refuse(db, "err_AnnulPurchCrMemo_AlreadyAnnulled", QStringLiteral("Кредитно известие %1 е анулирано вече."),
               {memoNo});
    QString day = DayOf(db, args.value(7), QStringLiteral("Датата на анулиране на кредитно известие %1").arg(memoNo));
    if (day.isEmpty()) day = Today(db);
    RefuseClosedDate(db, company, day, memoNo);
    const QString now = NowText(db);
    AnnulPayments(db, company, doc, args.value(8), day, descr, user, now, "err_AnnulPurchCrMemo_Paid",
                  QStringLiteral("Кредитно известие %1 е уредено с плащане %2: анулирайте първо плащането."), memoNo);
    ReverseDocuments(db, company, OwnPaymentDocuments(), {vDoc}, day, user, now);
    MarkOwnPaymentsAnnulled(db, company, doc, descr, day);
    db.Query(QStringLiteral("UPDATE D_PurchCrMemoHeader SET Annul = 1, AnnulDescription = ?3, AnnulDate = ?4, "
                            "AnnulUser_Id = ?5 WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(descr), Variant(day), Variant(user)});
    LogPosting(db, args, "AnnulDocument", doc, QStringLiteral("DocType=%1").arg(RoutineText(args, 5)), descr,
               Variant(day));
    return Answer({Variant(0), Variant::Null()});
}

}   // namespace

void RegisterPurchCrMemoRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_AnnulPurchCrMemo"), 9, 9, annulPurchCrMemo);
    registry.AddProcedure(QStringLiteral("srv_PostPurchCrMemo"), 6, 7, postPurchCrMemo);
    registry.AddProcedure(QStringLiteral("srv_ConvertPurchOffer"), 6, 7, convertPurchOffer);
}
