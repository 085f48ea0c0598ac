// The posting of payment journals on the stand-in server, the routines of the base package behind the methods
// PostPayJournal and AnnulJournal and the posted journal's commands, on the posting kit (PostingKit.h): its caller
// check, closed period, accounts (a contragent's of its posting group), entry writers and annulment writer.
//
//   usp_PostPayJournal(company, bgroup, user, session, line ids): posts the listed lines of G_LJournalLine (the lines
//     the journal's provider holds: the server method reads them and calls this routine) as one unit: each line becomes
//     a payment document of G_LJnlLine_Archive with a number of its series (the kit's NextDocumentNo: one counter for
//     the company, a number a payment or a journal line of the company holds passed over), its general-ledger
//     entries (the account side debited with a positive Amount_LCY, the balancing side credited), the contragent's
//     entry of the payment applied to the entry of the document it pays, and the line leaves the journal. One row [1, created documents]:
//     per posted line [archive id, number, amount, receipt mode, receipt wanted, fiscal payment type], then one empty
//     element (the client reads all but the last). [0, Null] when none of the lines is left to post (posted already:
//     a second click or another client). Refused, with nothing written: a user without the finish right of the
//     journal's screen, a cash line of a user who is no cashier, a line with a contragent on both sides, without an
//     account, of an unknown payment method, of a currency without rate, without an amount, dated in the company's
//     closed period, paying a document that has no open entry of the line's contragent, and payments of a document
//     above what is left of it.
//   srv_AnnulJournal(company, bgroup, user, session, PostRecord_Id, AnnulDescr, AnnulDate): annuls a posted line:
//     each of its ledger entries gets a reversing entry dated AnnulDate (today when empty), its contragent entry is
//     taken off the document it paid (which is open again) and closed by a reversing entry, and the line is marked
//     Annul 1 with the reason and date. [0]. Refused: a line the company does not have, one annulled already, a user
//     without the annul right of the posted journal's screen, a date in the closed period.
//   usp_AnnulAndNewJournal(company, line): a new journal line of the same batch from an annulled posted line, for
//     the user of the session holding the annul right of the posted journal. One row [Result, Line_Id, Journal]:
//     0, the new line and its batch; -1 when the line is not annulled (or not the company's).
//   fn_CheckPostFormIdForPrint(FormID): one row [PostForm_Id], the screen whose print forms print a journal's posted
//     lines: 960 for the cash receipts (830), 1100 for the payments of invoices (1040), 792 for the item journal (790),
//     2530 for the physical inventory journal (641), 2800 for the revaluation journal (640), the screen itself
//     otherwise.
#include "PaymentPosting.h"
#include "PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMap>

#include <cmath>
#include <utility>

namespace {

using namespace PostingKit;

// ---- the journals' screens ----------------------------------------------------------------------------------------

// The screens of a journal type: the journal (finish right) and its posted lines (annul right).
int journalForm(int type)
{
    return type == 1 ? 830 : type == 0 ? 1040 : 370;
}
int postedForm(int type)
{
    return PostedJournalForm(type);
}

// ---- usp_PostPayJournal -----------------------------------------------------------------------------------------------

struct TJournalLine {
    QString id, batch, contragent, documentNo, appliesTo, externalNo, description, currency, series;
    QString accountId, balAccountId, method;
    QString postingGroup, assetAccount;   // a fixed asset's posting group and the account that holds its value
    QString deprBook;                     // a fixed asset's depreciation book (its default book when empty)
    int faPostingType = 1;                // a fixed asset's posting type (1 acquisition, 2 depreciation, ...)
    Variant postingDate, documentDate, appliesType, genType, descriptionBal;
    int lineNo = 0, type = -1;
    Variant accountType, balAccountType;
    double factor = 1;
    qint64 amount = 0, amountLcy = 0;
    Variant amountValue, amountLcyValue, factorValue;   // as stored, checked before they are taken
    int directPay = 0;
};

// The largest amount a money column holds to the cent (its cents a whole number a double keeps exactly).
constexpr double kMaxMoney = 90071992547409.91;

// An amount of a line as cents; false for a value that is no number, not finite or beyond what the tables hold.
bool moneyValue(const Variant &v, qint64 &out)
{
    out = 0;
    if (v.IsNull() || v.IsEmpty()) return true;
    bool ok = false;
    const double d = NumberOf(v, &ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > kMaxMoney) return false;
    out = qRound64(d * 100.0);
    return true;
}

// Whether a local amount is the amount at the rate: the amount times the rate to the cent, or (as a local amount
// typed on the journal gives) the amount is the local amount divided by the rate to the cent.
bool localAgrees(qint64 amount, qint64 local, double factor)
{
    const long double a = amount, l = local, f = factor;
    return std::llroundl(a * f) == local || std::llroundl(l / f) == amount;
}

// The ids of the lines to post: an array of ids, or a text of ids separated by commas.
QStringList lineIds(const Variant &v)
{
    QStringList ids;
    if (v.IsArray()) {
        for (const Variant &e : v.Elements())
            if (!VarToStr(e).trimmed().isEmpty()) ids << VarToStr(e).trimmed();
    } else {
        for (const QString &s : VarToStr(v).split(u',', Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty()) ids << s.trimmed();
    }
    ids.removeDuplicates();
    return ids;
}

// A kind of account of a journal line as a number (-1 for none).
int kindOf(const Variant &v)
{
    bool ok = false;
    const double d = NumberOf(v, &ok);
    return ok ? int(d) : -1;
}

struct TMethod {
    bool known = false;
    int directPay = 0, payType = 0;
    Variant autoPrint;
};

TMethod methodOf(Database &db, const QString &company, const QString &group, const QString &method)
{
    TMethod m;
    const SqlResult r = db.Query(QStringLiteral("SELECT DirectPay, PayTypeFisCheck, AutoPrintFisCheck FROM "
                                                "N_CashBankOperation WHERE Comp_Id = ?1 AND PaymentMethod_Id = ?3 "
                                                "ORDER BY BusinessGroup_Id = ?2 DESC LIMIT 1"),
                                 {Variant(company), Variant(group), Variant(method)});
    if (r.rows.isEmpty()) return m;
    m.known = true;
    m.directPay = r.rows[0][0].ToInt();
    m.payType = r.rows[0][1].ToInt();
    m.autoPrint = r.rows[0][2];
    return m;
}

SqlResult postPayJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_PostPayJournal");
    // The session's company and own user; the finish right of each journal's screen is checked below, once the
    // lines say which journals they are of.
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::None, {});
    const QString company = caller.company, group = RoutineText(args, 1), user = caller.user;
    const QStringList ids = lineIds(args.value(4));
    const QStringList columns{QStringLiteral("Result"), QStringLiteral("CreatedDocs")};
    const QString json =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
    const SqlResult lr = db.Query(
        QStringLiteral(
            "SELECT l.Id, l.JournalBatch_Id, l.Line_No, b.JournalType, l.AccountType, l.Account_Id, l.Bal_AccountType, "
            "l.Bal_Account_Id, l.Contragent_Id, '' || l.PostingDate, '' || l.DocumentDate, l.DocumentNo, "
            "l.Currency_Id, l.CurrencyFactor, l.Amount, l.Amount_LCY, l.DirectPay, l.AppliesToDoc_Id, "
            "l.AppliesToDoc_Type, l.ExternalDocumentNo, l.Description, l.Description_BalAccount, l.Gen_PostingType, "
            "coalesce(nullif(trim(l.Post_Series_Id), ''), b.Post_Series_Id), l.PostingGroup_Id "
            "FROM G_LJournalLine l LEFT JOIN G_LJournalBatch b ON b.Comp_Id = l.Comp_Id AND b.Id = l.JournalBatch_Id "
            "WHERE l.Comp_Id = ?1 AND l.Id IN (SELECT value FROM json_each(?2)) ORDER BY l.JournalBatch_Id, l.Line_No, "
            "l.Id"),
        {Variant(company), Variant(json)});
    if (lr.rows.isEmpty()) return Answer(columns, {Variant(0), Variant::Null()});

    QList<TJournalLine> lines;
    for (const auto &r : lr.rows) {
        TJournalLine l;
        l.id = VarToStr(r[0]);
        l.batch = VarToStr(r[1]).trimmed();
        l.lineNo = r[2].ToInt();
        l.type = r[3].IsNull() ? -1 : r[3].ToInt();
        l.accountType = r[4];
        l.accountId = VarToStr(r[5]).trimmed();
        l.balAccountType = r[6];
        l.balAccountId = VarToStr(r[7]).trimmed();
        l.contragent = VarToStr(r[8]).trimmed();
        l.postingDate = r[9];
        l.documentDate = r[10];
        l.documentNo = VarToStr(r[11]).trimmed();
        l.currency = VarToStr(r[12]).trimmed();
        l.factorValue = r[13];
        l.amountValue = r[14];
        l.amountLcyValue = r[15];
        l.directPay = r[16].ToInt();
        l.appliesTo = VarToStr(r[17]).trimmed();
        l.appliesType = r[18];
        l.externalNo = VarToStr(r[19]);
        l.description = VarToStr(r[20]);
        l.descriptionBal = r[21];
        l.genType = r[22];
        l.series = VarToStr(r[23]).trimmed();
        l.postingGroup = VarToStr(r[24]).trimmed();
        lines.append(l);
    }

    // A fixed asset's posting type and book, where the journal carries them (the accounting package's columns).
    if (!db.Query(QStringLiteral("SELECT 1 FROM pragma_table_info('G_LJournalLine') WHERE name = 'FA_PostingType'"))
             .rows.isEmpty())
        for (TJournalLine &l : lines) {
            const SqlResult fa = db.Query(QStringLiteral("SELECT FA_PostingType, trim(ifnull(DeprBook_Id, '')) FROM "
                                                         "G_LJournalLine WHERE Comp_Id = ?1 AND Id = ?2"),
                                          {Variant(company), Variant(l.id)});
            if (fa.rows.isEmpty()) continue;
            if (!fa.rows[0][0].IsNull()) l.faPostingType = fa.rows[0][0].ToInt();
            l.deprBook = VarToStr(fa.rows[0][1]);
        }

    // The finish right of each journal's screen.
    QList<int> types;
    for (const TJournalLine &l : lines)
        if (!types.contains(l.type)) types << l.type;
    for (int type : types)
        if (!RoutineUserHolds(db, company, user, RoutineRight::Finish, {journalForm(type)}))
            Refuse(db, "err_PayJournal_NoFinishRight",
                   QStringLiteral("Текущият потребител няма права за приключване на документи от текущия тип за форма "
                                  "с код : %1"),
                   {QString::number(journalForm(type))});

    // A line's sides: the kinds of account, the contragent, the payment method of a cash or bank side.
    const bool cashier = CallerIsCashier(db, caller);
    QMap<QString, qint64> applied;      // document -> cents applied by the lines
    QMap<QString, QString> appliedNo;   // document -> its number as the lines name it
    for (TJournalLine &l : lines) {
        const QString where = QStringLiteral("%1/%2").arg(l.batch).arg(l.lineNo);
        const int a = kindOf(l.accountType), b = kindOf(l.balAccountType);
        if ((a == 0 || a == 1) && (b == 0 || b == 1))
            Refuse(db, "err_AccountAndBanAccountNotContr",
                   QStringLiteral("Вид с-ка или вид кореспондираща с-ка тряба да бъдат счетоводна с-ка или парични "
                                  "средства "));
        for (int k : {a, b})
            if (k < 0 || k > 4)
                Refuse(db, "err_PayJournal_Kind",
                       QStringLiteral("Ред %1 на журнала: видът на сметката (%2) не се осчетоводява от журнала за "
                                      "плащания."),
                       {where, k < 0 ? QStringLiteral("няма") : QString::number(k)});
        if (l.accountId.isEmpty() || l.balAccountId.isEmpty())
            Refuse(db, "err_PayJournal_NoAccount",
                   QStringLiteral("Ред %1 на журнала е без сметка или без "
                                  "кореспондираща сметка."),
                   {where});
        // A fixed asset's side goes to the account that holds the asset's value: the acquisition-cost account of the
        // fixed-asset posting group the line names.
        if (a == 4 || b == 4) {
            const bool groups =
                db.Query(
                      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'G_FAPostingGroup'"))
                    .rows.size() == 1;
            const SqlResult g = groups && !l.postingGroup.isEmpty()
                ? db.Query(QStringLiteral("SELECT trim(coalesce(AcquisCostAccount_Id, '')) FROM G_FAPostingGroup "
                                          "WHERE Comp_Id = ?1 AND Id = ?2"),
                           {Variant(company), Variant(l.postingGroup)})
                : SqlResult();
            l.assetAccount = g.rows.isEmpty() ? QString() : VarToStr(g.rows[0][0]);
            // A depreciation's asset side is the cost of depreciation where the group names its account.
            if (l.faPostingType == 2 && !l.assetAccount.isEmpty() &&
                !db.Query(QStringLiteral("SELECT 1 FROM pragma_table_info('G_FAPostingGroup') WHERE name = "
                                         "'DeprCostAccount_Id'"))
                     .rows.isEmpty()) {
                const SqlResult c = db.Query(QStringLiteral("SELECT trim(ifnull(DeprCostAccount_Id, '')) FROM "
                                                            "G_FAPostingGroup WHERE Comp_Id = ?1 AND Id = ?2"),
                                             {Variant(company), Variant(l.postingGroup)});
                if (!c.rows.isEmpty() && !VarToStr(c.rows[0][0]).isEmpty()) l.assetAccount = VarToStr(c.rows[0][0]);
            }
            if (l.assetAccount.isEmpty())
                Refuse(db, "err_PayJournal_NoAssetAccount",
                       QStringLiteral("Ред %1 на журнала: дълготрайният актив е без група за осчетоводяване със "
                                      "сметка за стойността на актива (\"%2\")."),
                       {where, l.postingGroup});
        }
        if ((a == 0 || a == 1 || b == 0 || b == 1) && l.contragent.isEmpty())
            Refuse(db, "err_PayJournal_NoContragent", QStringLiteral("Ред %1 на журнала е без контрагент."), {where});
        for (const auto &[kind, account] : {std::pair{a, l.accountId}, std::pair{b, l.balAccountId}}) {
            if (kind != 3) continue;
            const TMethod m = methodOf(db, company, group, account);
            if (!m.known)
                Refuse(db, "err_PayJournal_UnknownMethod",
                       QStringLiteral("Ред %1 на журнала: няма парично средство \"%2\"."), {where, account});
            if (m.directPay == 1 && !cashier)
                Refuse(db, "err_NotCashier", QStringLiteral("Нямате права за работа с каса!"));
        }
        // Amounts and rate: numbers within what the tables hold, the local amount the amount at the rate.
        for (const Variant &v : {l.amountValue, l.amountLcyValue})
            if (qint64 c = 0; !moneyValue(v, c))
                Refuse(db, "err_PayJournal_BadAmount",
                       QStringLiteral("Ред %1 на журнала: сумата %2 не е число в допустимите граници (до %3)."),
                       {where, VarToStr(v), QString::number(kMaxMoney, 'f', 2)});
        moneyValue(l.amountValue, l.amount);
        moneyValue(l.amountLcyValue, l.amountLcy);
        {
            bool ok = false;
            l.factor = l.factorValue.IsNull() ? 1.0 : NumberOf(l.factorValue, &ok);
            if (!l.factorValue.IsNull() && (!ok || !std::isfinite(l.factor) || l.factor < 0 || l.factor > 1e9))
                Refuse(db, "err_PayJournal_BadRate",
                       QStringLiteral("Ред %1 на журнала: курсът \"%2\" не е число над нула."),
                       {where, VarToStr(l.factorValue)});
        }
        // A revaluation line carries its currency's difference in local currency only: no amount and no rate.
        const bool localOnly = !l.currency.isEmpty() && l.factor == 0 && l.amount == 0 && l.amountLcy != 0;
        if (!l.currency.isEmpty() && l.factor <= 0 && !localOnly)
            Refuse(db, "err_PayJournal_NoRate", QStringLiteral("Ред %1 на журнала: валутата %2 е без курс."),
                   {where, l.currency});
        if (l.amountLcy == 0 || (l.amount == 0 && !localOnly))
            Refuse(db, "err_PayJournal_ZeroAmount", QStringLiteral("Ред %1 на журнала е със сума нула."), {where});
        if (!localOnly && !localAgrees(l.amount, l.amountLcy, l.currency.isEmpty() ? 1.0 : l.factor))
            Refuse(db, "err_PayJournal_LocalAmount",
                   QStringLiteral("Ред %1 на журнала: сумата в лева %2 не е сумата %3 по курса %4."),
                   {where, MoneyText(l.amountLcy), MoneyText(l.amount),
                    l.currency.isEmpty() ? QStringLiteral("1") : QString::number(l.factor, 'g', 10)});
        const QString day = DayOf(db, l.postingDate, QStringLiteral("Датата на ред %1").arg(where));
        if (day.isEmpty())
            Refuse(db, "err_PayJournal_NoDate", QStringLiteral("Ред %1 на журнала е без дата на осчетоводяване."),
                   {where});
        l.postingDate = Variant(day);
        const QString docDay = DayOf(db, l.documentDate, QStringLiteral("Датата на документа на ред %1").arg(where));
        l.documentDate = docDay.isEmpty() ? Variant(day) : Variant(docDay);
        RefuseClosedDate(db, company, day, l.documentNo.isEmpty() ? where : l.documentNo);
        if (!l.appliesTo.isEmpty()) {
            // The effect of the line on the contragent (below 0: owed less) goes to the document's open entry.
            const qint64 effect = (a == 0 || a == 1) ? l.amountLcy : -l.amountLcy;
            const QString key = l.contragent + QChar(0x1f) + l.appliesTo;
            applied[key] += effect;
            appliedNo[key] = l.externalNo.isEmpty() ? l.appliesTo : l.externalNo;
        }
    }
    // What the lines pay of each document: against what is left of its open entry, and in the direction that settles it.
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        // The document's open entry of the line's contragent.
        const QStringList key = it.key().split(QChar(0x1f));
        const SqlResult e = db.Query(QStringLiteral("SELECT CAST(round(Remaining * 100) AS INTEGER) FROM "
                                                    "dv_ContragentEntry WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                                                    "Contragent_Id = ?3 AND Annul = 0 AND Opened = 1 "
                                                    "ORDER BY Id LIMIT 1"),
                                     {Variant(company), Variant(key.value(1)), Variant(key.value(0))});
        if (e.rows.isEmpty())
            Refuse(db, "err_PayJournal_NoOpenEntry",
                   QStringLiteral("Документ %1 няма неплатен остатък: плащането не е осчетоводено."),
                   {appliedNo.value(it.key())});
        const qint64 rest = e.rows[0][0].ToInt64();
        if ((rest > 0 && it.value() > 0) || (rest < 0 && it.value() < 0) || qAbs(it.value()) > qAbs(rest))
            Refuse(db, "err_PayJournal_OverPaid",
                   QStringLiteral("Сумата на плащанията по документ No : \"%1\" (%2) е по-голяма от остатъчната му "
                                  "стойност (%3): нищо не е осчетоводено."),
                   {appliedNo.value(it.key()), MoneyText(qAbs(it.value())), MoneyText(qAbs(rest))});
    }

    // Posting.
    const QString now = NowText(db);
    const Variant vCompany(company);
    const bool dimensions = !db.Query(QStringLiteral("SELECT 1 FROM pragma_table_info('G_LJournalLine') "
                                                     "WHERE name = 'AccountDimension_Id'"))
                                 .rows.isEmpty();
    TVariantArray created;
    QStringList posted;
    for (const TJournalLine &l : lines) {
        const int a = kindOf(l.accountType), b = kindOf(l.balAccountType);
        QString number = l.documentNo;
        if (number.isEmpty()) {
            if (l.series.isEmpty())
                Refuse(db, "err_PayJournal_NoNumber",
                       QStringLiteral("Ред %1/%2 на журнала е без номер на документ и журналът е без серия."),
                       {l.batch, QString::number(l.lineNo)});
            // One counter for the company's series, passing over a number a posted payment or a journal line of the
            // company holds already, whichever object or user drew it.
            number = NextDocumentNo(db, company, l.series, QStringLiteral("%1/%2").arg(l.batch).arg(l.lineNo),
                                    {{QStringLiteral("G_LJnlLine_Archive")}, {QStringLiteral("G_LJournalLine")}});
        }
        const QString id = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
        const QString day = VarToStr(l.postingDate);
        // The general ledger: a contragent's account (its posting group's payables or receivables), the account
        // itself, or the cash desk or bank of the method.
        TMethod method;
        QString methodId;
        auto ledgerAccount = [&](int kind, const QString &account) -> QString {
            const QString who = l.contragent.isEmpty() ? account : l.contragent;
            if (kind == 0)
                return ContragentAccount(db, company, who, QStringLiteral("PayablesAccount"), QStringLiteral("401"),
                                         number);
            if (kind == 1)
                return ContragentAccount(db, company, who, QStringLiteral("ReceivablesAccount"), QStringLiteral("411"),
                                         number);
            if (kind == 2) return account;
            if (kind == 4) return l.assetAccount;
            method = methodOf(db, company, group, account);
            methodId = account;
            return method.directPay == 1 ? CashAccount() : BankAccount();
        };
        const QString debit = ledgerAccount(a, l.accountId), credit = ledgerAccount(b, l.balAccountId);
        const TPostedDocument payment{company, id, number, day, group, l.contragent, QString()};
        const qint64 s = l.amountLcy;
        WriteGLEntry(db, payment, s > 0 ? debit : credit, l.description, qAbs(s), 0);
        WriteGLEntry(db, payment, s > 0 ? credit : debit, l.description, 0, qAbs(s));
        // A fixed asset's side moves its value in its book (a depreciation or write-down lowers it): the posting
        // kit's asset entry, checked there. The accounting journal posts to the ledger: a book that keeps the
        // posting type out of it is refused (such a line belongs to the fixed-asset journal).
        if (a == 4 || b == 4) {
            const qint64 assetDebit = a == 4 ? s : -s;
            TFAEntry fa;
            fa.asset = a == 4 ? l.accountId : l.balAccountId;
            fa.book = l.deprBook;
            fa.postGroup = l.postingGroup;
            fa.description = l.description;
            fa.postingType = l.faPostingType;
            fa.cents = (l.faPostingType == 2 || l.faPostingType == 3) ? -assetDebit : assetDebit;
            QString book;
            WriteFAEntry(db, payment, fa, true, &book);
            if (!BookIntegrates(db, company, book, l.faPostingType))
                Refuse(db, "err_PayJournal_BookNotInLedger",
                       QStringLiteral("Ред %1/%2 на журнала: амортизационна книга \"%3\" не осчетоводява този вид "
                                      "операция с дълготраен актив в главната книга; осчетоводете го от дневника за "
                                      "дълготрайни активи."),
                       {l.batch, QString::number(l.lineNo), book});
        }

        // The contragent's entry of the payment, applied to the document it pays.
        const bool customer = a == 1 || b == 1, vendor = a == 0 || b == 0;
        const qint64 effect = (a == 0 || a == 1) ? s : -s;
        if (customer || vendor) {
            TContragentEntry e;
            e.postingType = customer ? 1 : 0;
            e.documentType = 4;
            e.externalNo = l.externalNo;
            e.description = l.description;
            e.cents = effect;
            // In the line's currency, with the sign of the effect (0 for a line carrying a local difference only:
            // nothing of it to revalue).
            e.currency = l.currency;
            e.currencyCents = (a == 0 || a == 1) ? l.amount : -l.amount;
            const qint64 entry = WriteContragentEntry(db, payment, e);
            if (!l.appliesTo.isEmpty()) {
                const qint64 target = db.Query(QStringLiteral("SELECT Id FROM G_ContragentEntry WHERE Comp_Id = ?1 "
                                                              "AND Document_Id = ?2 AND Contragent_Id = ?3 AND "
                                                              "Annul = 0 AND Opened = 1 ORDER BY Id LIMIT 1"),
                                               {vCompany, Variant(l.appliesTo), Variant(l.contragent)})
                                          .rows[0][0]
                                          .ToInt64();
                SettleEntries(db, company, l.contragent, day, id, target, entry, -effect, user, now);
            }
        }

        // The posted line.
        const bool direct = method.directPay == 1 || l.directPay == 1;
        db.Query(
            QStringLiteral(
                "INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, JournalType, Line_No, "
                "DocumentNo, DocumentDate, PostingDate, AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, "
                "Gen_PostingType, AppliesToDoc_Id, AppliesToDoc_Type, ExternalDocumentNo, Contragent_Id, Description, "
                "PaymentMethod_Id, DirectPay, PayTypeFisCheck, AutoPrintFisCheck, Currency_Id, CurrencyFactor, Amount, "
                "Amount_LCY, C_User_Id, C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29)"),
            {Variant(id),
             vCompany,
             Variant(group),
             Variant(l.batch),
             l.type < 0 ? Variant::Null() : Variant(l.type),
             Variant(l.lineNo),
             Variant(number),
             l.documentDate,
             Variant(day),
             l.accountType,
             Variant(l.accountId),
             l.balAccountType,
             Variant(l.balAccountId),
             l.genType,
             l.appliesTo.isEmpty() ? Variant::Null() : Variant(l.appliesTo),
             l.appliesType,
             Variant(l.externalNo),
             l.contragent.isEmpty() ? Variant::Null() : Variant(l.contragent),
             Variant(l.description),
             methodId.isEmpty() ? Variant::Null() : Variant(methodId),
             Variant(direct ? 1 : 0),
             Variant(method.payType),
             method.autoPrint,
             l.currency.isEmpty() ? Variant::Null() : Variant(l.currency),
             Variant(l.factor > 0 ? l.factor : 1.0),
             Money(l.amount),
             Money(s),
             Variant(user),
             Variant(now)});
        // The account dimensions of its two sides, where the journal carries them (the accounting package's).
        if (dimensions)
            db.Query(QStringLiteral("UPDATE G_LJnlLine_Archive SET (AccountDimension_Id, BalAccountDimension_Id) = "
                                    "(SELECT nullif(trim(j.AccountDimension_Id), ''), "
                                    "nullif(trim(j.BalAccountDimension_Id), '') FROM G_LJournalLine j "
                                    "WHERE j.Comp_Id = ?1 AND j.Id = ?2) WHERE Comp_Id = ?1 AND Id = ?3"),
                     {vCompany, Variant(l.id), Variant(id)});
        db.Query(QStringLiteral("DELETE FROM G_LJournalLine WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(l.id)});

        // A cash receipt from a customer wants its fiscal receipt, in the method's mode.
        const bool receipt = direct && customer && effect < 0;
        created.append(Variant(TVariantArray{Variant(id), Variant(number), Money(qAbs(s)),
                                             method.autoPrint.IsNull() ? Variant(0) : method.autoPrint,
                                             Variant(receipt), Variant(method.payType)}));
        posted << id;
    }
    created.append(Variant(TVariantArray{}));
    LogPosting(db, args, "PostPayJournal", lines.first().batch,
               QStringLiteral("Lines=%1; Posted=%2").arg(ids.join(u',')).arg(posted.join(u',')));
    return Answer(columns, {Variant(1), Variant(created)});
}

// ---- srv_AnnulJournal -------------------------------------------------------------------------------------------------

SqlResult annulJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_AnnulJournal");
    const QString company = RoutineText(args, 0), id = RoutineText(args, 4);
    const QString descr = RoutineText(args, 5);
    CheckRoutineCompany(db, routine, company);
    const SqlResult r = db.Query(QStringLiteral("SELECT DocumentNo, Annul, JournalType FROM G_LJnlLine_Archive "
                                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(id)});
    if (r.rows.isEmpty())
        Refuse(db, "err_AnnulJournal_NoLine", QStringLiteral("Фирмата няма осчетоводен ред на журнал \"%1\"."), {id});
    const QString number = VarToStr(r.rows[0][0]);
    if (r.rows[0][1].ToInt() != 0)
        Refuse(db, "err_AnnulJournal_Annulled", QStringLiteral("Плащане %1 е анулирано вече."), {number});
    const int form = postedForm(r.rows[0][2].IsNull() ? -1 : r.rows[0][2].ToInt());
    const QString user =
        PostingCaller(db, routine, args, RoutineRight::Annul, {form}, [&] {
            return Message(db, "err_PayJournal_NoAnnulRight",
                           QStringLiteral("Текущият потребител няма права за анулиране на документи от текущия тип "
                                          "за форма с код : %1"),
                           {QString::number(form)});
        }).user;
    QString day = DayOf(db, args.value(6), QStringLiteral("Датата на анулиране на плащане %1").arg(number));
    if (day.isEmpty()) day = Today(db);
    RefuseClosedDate(db, company, day, number);
    // The posting kit's annulment writer: each entry of the line reversed, its contragent entry taken off the document
    // it paid (which is open again) and closed by a reversing entry, the line marked annulled.
    AnnulPayment(db, company, id, day, descr, user, NowText(db));
    LogPosting(db, args, "AnnulJournal", id, QStringLiteral("DocumentNo=%1").arg(number), descr, Variant(day));
    return Answer({QStringLiteral("Result")}, {Variant(0)});
}

// ---- usp_AnnulAndNewJournal ---------------------------------------------------------------------------------------------

SqlResult annulAndNewJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AnnulAndNewJournal");
    const QString company = RoutineText(args, 0), id = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    const QStringList columns{QStringLiteral("Result"), QStringLiteral("Line_Id"), QStringLiteral("Journal")};
    const SqlResult r = db.Query(QStringLiteral("SELECT JournalType, Annul, JournalBatch_Id FROM G_LJnlLine_Archive "
                                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(id)});
    if (r.rows.isEmpty() || r.rows[0][1].ToInt() != 1 || VarToStr(r.rows[0][2]).trimmed().isEmpty())
        return Answer(columns, {Variant(QStringLiteral("-1")), Variant::Null(), Variant::Null()});
    const int form = postedForm(r.rows[0][0].IsNull() ? -1 : r.rows[0][0].ToInt());
    const QString user = CheckRoutineCaller(db, routine, company, QString(), RoutineRight::Annul, {form}, [&] {
                             return Message(db, "err_PayJournal_NoAnnulRight",
                                            QStringLiteral("Текущият потребител няма права за анулиране на документи "
                                                           "от текущия тип за форма с код : %1"),
                                            {QString::number(form)});
                         }).user;
    // An annulled payment is made anew once: the server's posting log keeps the line it was made from.
    {
        SqlGuardRelax relax(db);
        if (!db.Query(QStringLiteral("SELECT 1 FROM S_PostingLog WHERE Comp_Id = ?1 AND Method = 'AnnulAndNewJournal' "
                                     "AND Doc_Id = ?2 LIMIT 1"),
                      {Variant(company), Variant(id)})
                 .rows.isEmpty())
            Refuse(db, "err_AnnulAndNew_Made",
                   QStringLiteral("Анулираното плащане е въведено наново вече: не се въвежда втори път."));
    }
    const QString batch = VarToStr(r.rows[0][2]).trimmed();
    const QString line = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    db.Query(QStringLiteral(
                 "INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, AccountType, "
                 "Account_Id, Bal_AccountType, Bal_Account_Id, Contragent_Id, PostingDate, DocumentDate, Currency_Id, "
                 "CurrencyFactor, Amount, Amount_LCY, DebitAmount, CreditAmount, DirectPay, AppliesToDoc_Id, "
                 "AppliesToDoc_Type, ExternalDocumentNo, PaymentMethod_Id, Gen_PostingType, Description, C_User_Id, "
                 "C_Datetime) "
                 "SELECT ?3, a.Comp_Id, a.BusinessGroup_Id, a.JournalBatch_Id, (SELECT ifnull(max(Line_No), 0) + 1 "
                 "FROM G_LJournalLine j WHERE j.Comp_Id = a.Comp_Id AND j.JournalBatch_Id = a.JournalBatch_Id), "
                 "a.AccountType, a.Account_Id, a.Bal_AccountType, a.Bal_Account_Id, a.Contragent_Id, a.PostingDate, "
                 "a.DocumentDate, a.Currency_Id, a.CurrencyFactor, a.Amount, a.Amount_LCY, "
                 "CASE WHEN a.Amount > 0 THEN a.Amount ELSE 0 END, CASE WHEN a.Amount < 0 THEN -a.Amount ELSE 0 END, "
                 "a.DirectPay, a.AppliesToDoc_Id, a.AppliesToDoc_Type, a.ExternalDocumentNo, a.PaymentMethod_Id, "
                 "a.Gen_PostingType, a.Description, ?4, strftime('%Y%m%d %H:%M:%S', 'now', 'localtime') "
                 "FROM G_LJnlLine_Archive a WHERE a.Comp_Id = ?1 AND a.Id = ?2"),
             {Variant(company), Variant(id), Variant(line), Variant(user)});
    LogPosting(db, {Variant(company), Variant(), Variant(user), Variant()}, "AnnulAndNewJournal", id,
               QStringLiteral("Line_Id=%1").arg(line));
    return Answer(columns, {Variant(QStringLiteral("0")), Variant(line), Variant(batch)});
}

// ---- usp_SetLastPenaltyDate -----------------------------------------------------------------------------------------

// usp_SetLastPenaltyDate(company, bgroup, user, form, kind, document, day): stores the day up to which a penalty was
// charged for an open entry of the payment screens (980 sale side, 982 purchase side; form is the calling screen,
// whose edit right the user must hold): LastPenaltyDate of a posted payment line (kind 0, not annulled) or of a posted
// sale invoice (kind 2 or 7, not annulled), that column alone; an empty day clears it. One row [Result 0]. Refused:
// another screen, a user without its edit right, a day that names no day, a document of the kind the company does not
// have.
SqlResult setLastPenaltyDate(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_SetLastPenaltyDate");
    const qint64 form = RoutineWholeNumber(args, 3, routine, QStringLiteral("form"));
    if (form != 980 && form != 982)
        throw ESqlError(QStringLiteral("%1: form %2 does not keep penalty days").arg(routine).arg(form));
    const QString company =
        CheckRoutineCaller(
            db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Edit, {int(form)},
            [&] {
                return Message(
                    db, "err_Penalty_NoEditRight",
                    QStringLiteral("Текущият потребител няма права за редактиране на документи от текущия тип "
                                   "за форма с код : %1"),
                    {QString::number(form)});
            })
            .company;
    const QString document = RoutineText(args, 5);
    const qint64 kind = RoutineWholeNumber(args, 4, routine, QStringLiteral("document kind"));
    const QString day = DayOf(db, args.value(6), QStringLiteral("Датата на неустойката"));
    const Variant vDay = day.isEmpty() ? Variant::Null() : Variant(day);
    if (kind == 0)
        db.Query(QStringLiteral("UPDATE G_LJnlLine_Archive SET LastPenaltyDate = ?3 WHERE Comp_Id = ?1 AND Id = ?2 AND "
                                "Annul = 0"),
                 {Variant(company), Variant(document), vDay});
    else if ((kind == 2 || kind == 7) && DatabaseHasTable(db, QStringLiteral("D_SaleInvoiceHeader")))
        db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET LastPenaltyDate = ?3 WHERE Comp_Id = ?1 AND Id = ?2 "
                                "AND Annulled = 0"),
                 {Variant(company), Variant(document), vDay});
    else
        throw ESqlError(QStringLiteral("%1: document kind %2 keeps no penalty day").arg(routine).arg(kind));
    if (db.Query(QStringLiteral("SELECT changes()")).rows.value(0).value(0).ToInt() != 1)
        Refuse(db, "err_Penalty_NoDocument", QStringLiteral("Няма неанулиран осчетоводен документ \"%1\"."),
               {document});
    return Answer({QStringLiteral("Result")}, {Variant(0)});
}

// ---- fn_CheckPostFormIdForPrint -------------------------------------------------------------------------------------

SqlResult checkPostFormIdForPrint(Database &, const QList<Variant> &args)
{
    const qint64 form =
        RoutineWholeNumber(args, 0, QStringLiteral("fn_CheckPostFormIdForPrint"), QStringLiteral("FormID"));
    static const QMap<qint64, qint64> posted{{830, 960}, {1040, 1100}, {790, 792}, {641, 2530}, {640, 2800}};
    const qint64 post = posted.value(form, form);
    return Answer({QStringLiteral("PostForm_Id")}, {Variant(int(post))});
}

}   // namespace

void RegisterPaymentRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_PostPayJournal"), 5, 5, postPayJournal);
    registry.AddProcedure(QStringLiteral("srv_AnnulJournal"), 7, 7, annulJournal);
    registry.AddProcedure(QStringLiteral("usp_AnnulAndNewJournal"), 2, 2, annulAndNewJournal);
    registry.AddProcedure(QStringLiteral("usp_SetLastPenaltyDate"), 7, 7, setLastPenaltyDate);
    registry.AddTableFunction(QStringLiteral("fn_CheckPostFormIdForPrint"), 1, 1, checkPostFormIdForPrint);
}
