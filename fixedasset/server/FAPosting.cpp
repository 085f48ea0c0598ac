// The fixed-asset routines of the stand-in server:
//   - srv_PostFAJournal: the server method PostFAJournal(ProvName, GLIntegr, out outResult). The server hands over
//     the ids of the journal lines the screen's provider holds (or a batch's id) and GLIntegr; each line becomes one
//     posted line (G_FAJnlLine_Archive) with its asset entry (the posting kit's WriteFAEntry, which checks the asset,
//     the book, the date after the book's last depreciation and the value not below 0), and its general-ledger
//     entries where GLIntegr is true or the line's book puts its posting type in the ledger. One unit of work: a
//     refusal leaves every table as it was. The answer [1, rows [posted id, number, amount] and an empty last row].
//   - srv_AnnulFAJournal(Doc_Id, AnnulDescr, AnnulDate): reverses exactly what the posted line wrote (asset and
//     ledger entries) on the day given and marks it annulled; an annulled line is refused.
//   - usp_GetLastAmortizDate(company, group, asset, book): the day of the asset's last depreciation standing in the
//     book (yyyymmdd), Null for none.
//   - fn_GenerateDeficitInAccOfAmort(to day, company, book, scope, group): the depreciation each asset of the company
//     kept in the book has due up to the day, by the rule of the asset card (docs/fixed-assets.md).
#include "FARoutines.h"

#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <cmath>

namespace {

using namespace PostingKit;

// The screens that post and annul fixed-asset journal lines.
const QList<int> kPostingForms = {2460};
// 2470 is the screen of the posted lines. Posting is asked for from the journal itself, so each
// routine hands its own list to PostingCaller.
const QList<int> kAnnulForms = {2470};

// The accounts of a posting group a posting type puts on the debit and the credit side.
struct TSides {
    // These hold column names of G_FAPostingGroup, not account numbers; groupAccount reads the
    // accounts. They point to string literals, so the struct can be returned and copied freely.
    const char *debit, *credit;
    // Columns read when the first one is empty; nullptr stands for no second choice.
    const char *debitFallback, *creditFallback;
};
// The sides hold for a positive amount. postFAJournal swaps the two accounts for a negative one,
// so no separate case is needed here.
TSides sidesOf(int postingType)
{
    switch (postingType) {
    case 1:
        return {"AcquisCostAccount_Id", "AcquisBalAccount_Id", nullptr, nullptr};
    case 2:
        return {"DeprCostAccount_Id", "DepreciationAccount_Id", nullptr, nullptr};
    case 3:
        return {"DeprCostAccount_Id", "WriteDownAccount_Id", nullptr, nullptr};
    // Type 4 arrives here, since postFAJournal refuses everything outside 1 to 4. A group without
    // an increase account uses its acquisition cost account instead.
    default:
        return {"IncreaseAccount_Id", "AcquisBalAccount_Id", "AcquisCostAccount_Id", nullptr};
    }
}

QString groupAccount(Database &db, const QString &company, const QString &group, const char *column,
                     const char *fallback, const QString &shown)
{
    // Column names cannot be bound as parameters, so they are written into the text; they come
    // from the literals in sidesOf. Without a fallback the second column is an empty text, so the
    // row has two values either way.
    const SqlResult r =
        db.Query(QStringLiteral("SELECT trim(ifnull(%1, '')), %2 FROM G_FAPostingGroup WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(QString::fromLatin1(column),
                          fallback ? QStringLiteral("trim(ifnull(%1, ''))").arg(QString::fromLatin1(fallback))
                                   : QStringLiteral("''")),
                 {Variant(company), Variant(group)});
    // Refuse has to end the routine here, because the next step reads the first row.
    if (r.rows.isEmpty())
        Refuse(db, "err_PostFA_NoGroup",
               QStringLiteral("Документ %1: няма група за осчетоводяване на дълготрайни активи \"%2\"."),
               {shown, group});
    QString account = VarToStr(r.rows[0][0]);
    if (account.isEmpty()) account = VarToStr(r.rows[0][1]);
    if (account.isEmpty())
        Refuse(db, "err_PostFA_NoAccount",
               QStringLiteral("Документ %1: групата за осчетоводяване \"%2\" е без сметка %3."),
               {shown, group, QString::fromLatin1(column)});
    return account;
}

// The ids of the lines to post: an array of ids, a text of ids separated by commas, or one batch's id.
QStringList lineIds(Database &db, const QString &company, const Variant &v)
{
    // Blank elements are dropped and the rest trimmed, so "a, ,b" gives the two ids a and b.
    QStringList ids;
    if (v.IsArray()) {
        for (const Variant &e : v.Elements())
            if (!VarToStr(e).trimmed().isEmpty()) ids << VarToStr(e).trimmed();
    } else {
        for (const QString &s : VarToStr(v).split(u',', Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty()) ids << s.trimmed();
    }
    // A single id is tried as a batch first. If there is such a batch, its id is replaced by the
    // ids of its lines in line order; if not, it stays as a line's id. An empty batch gives an
    // empty list, which postFAJournal refuses.
    if (ids.size() == 1 &&
        !db.Query(QStringLiteral("SELECT 1 FROM G_FAJournalBatch WHERE Comp_Id = ?1 AND Id = ?2"),
                  {Variant(company), Variant(ids[0])})
             .rows.isEmpty()) {
        const QString batch = ids.takeFirst();
        for (const auto &r : db.Query(QStringLiteral("SELECT Id FROM G_FAJournalLine WHERE Comp_Id = ?1 AND "
                                                     "Batch_Id = ?2 ORDER BY Line_No, Id"),
                                      {Variant(company), Variant(batch)})
                                 .rows)
            ids << VarToStr(r[0]);
    }
    // An id given twice must count once: postFAJournal compares the number of ids with the number
    // of rows found, and a duplicate would look like a missing line.
    ids.removeDuplicates();
    return ids;
}

SqlResult postFAJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostFAJournal");
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, kPostingForms, [&] {
        return Message(db, "err_PostFA_NoFinishRight",
                       QStringLiteral("Текущият потребител няма права за осчетоводяване на дневника за дълготрайни "
                                      "активи."));
    });
    const QString company = caller.company, group = RoutineText(args, 1), user = caller.user;
    const Variant vCompany(company);
    // True sends every line to the ledger; false leaves the choice to the line's book.
    const bool forceLedger = args.value(5).ToBool();
    const QStringList ids = lineIds(db, company, args.value(4));
    if (ids.isEmpty())
        Refuse(db, "err_PostFA_NoLines",
               QStringLiteral("Дневникът за дълготрайни активи няма редове за осчетоводяване: нищо не е "
                              "осчетоводено."));
    // The ids travel as one JSON text that json_each opens into rows, so one bound parameter
    // serves a list of any length.
    const QString json =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
    // The line's own value wins and the asset or the batch fills in when it is blank: the business
    // group and posting group come from the asset, the series from the batch. The left joins keep
    // a line whose asset or batch does not exist, so it still counts as found and meets the checks
    // that follow.
    const SqlResult lr = db.Query(
        QStringLiteral("SELECT l.Id, l.Batch_Id, l.Line_No, trim(ifnull(l.Account_Id, '')), "
                       "trim(ifnull(l.DeprBook_Id, '')), l.FA_PostingType, l.Amount, '' || ifnull(l.PostingDate, ''), "
                       "'' || ifnull(l.DocumentDate, ''), trim(ifnull(l.Document_No, '')), l.Description, "
                       "coalesce(nullif(trim(l.BusinessGroup_Id), ''), a.BusinessGroup_Id), l.DeprDays, "
                       "coalesce(nullif(trim(l.FA_PostGroup_Id), ''), a.FA_PostGroup_Id, ''), "
                       "coalesce(nullif(trim(l.Post_Series_Id), ''), b.Post_Series_Id, '') "
                       "FROM G_FAJournalLine l "
                       "LEFT JOIN G_FAJournalBatch b ON b.Comp_Id = l.Comp_Id AND b.Id = l.Batch_Id "
                       "LEFT JOIN N_FixedAsset a ON a.Comp_Id = l.Comp_Id AND a.Id = l.Account_Id "
                       "WHERE l.Comp_Id = ?1 AND l.Id IN (SELECT value FROM json_each(?2)) "
                       "ORDER BY l.Batch_Id, l.Line_No, l.Id"),
        {vCompany, Variant(json)});
    // Fewer rows than ids means some lines are gone. With 5 ids and 4 rows the message speaks of 1
    // of 5, and nothing has been written yet.
    if (lr.rows.size() != ids.size())
        Refuse(db, "err_PostFA_NotFound",
               QStringLiteral("Фирмата няма %1 от посочените %2 неосчетоводени реда на дневника за дълготрайни "
                              "активи (осчетоводени вече или изтрити): нищо не е осчетоводено."),
               {QString::number(ids.size() - lr.rows.size()), QString::number(ids.size())});

    // Taken once, so all lines of one posting carry the same time.
    const QString now = NowText(db);
    TVariantArray created;
    for (const auto &r : lr.rows) {
        const QString id = VarToStr(r[0]), batch = VarToStr(r[1]).trimmed();
        // Names the line as batch/line number in the messages, because it may have no document
        // number yet.
        const QString where = QStringLiteral("%1/%2").arg(batch).arg(r[2].ToInt());
        const int type = r[5].ToInt();
        if (type < 1 || type > 4)
            Refuse(db, "err_PostFA_Type",
                   QStringLiteral("Ред %1 на дневника за дълготрайни активи: видът на операцията (%2) не се "
                                  "осчетоводява от дневника (1 придобиване, 2 амортизация, 3 обезценка, 4 "
                                  "увеличение)."),
                   {where, QString::number(type)});
        bool ok = false;
        const double amount = NumberOf(r[6], &ok);
        // The check is made on whole cents, so an amount such as 0.004 rounds to 0 and is refused
        // as no amount. The bound of 9e13 keeps the cents at 9e15 at most, below 2^53, where a
        // double still holds whole numbers exactly. A negative amount is accepted.
        const qint64 cents = qRound64(amount * 100.0);
        if (!ok || !std::isfinite(amount) || std::fabs(amount) > 9e13 || cents == 0)
            Refuse(db, "err_PostFA_Amount",
                   QStringLiteral("Ред %1 на дневника за дълготрайни активи е без сума (\"%2\")."),
                   {where, VarToStr(r[6])});
        const QString day = DayOf(db, r[7], QStringLiteral("Датата на ред %1").arg(where));
        if (day.isEmpty())
            Refuse(db, "err_PostFA_NoDate",
                   QStringLiteral("Ред %1 на дневника за дълготрайни активи е без дата на осчетоводяване."), {where});
        const QString docDay = DayOf(db, r[8], QStringLiteral("Датата на документа на ред %1").arg(where));
        QString number = VarToStr(r[9]);
        // The closed period is checked before a number is drawn from the series, so the message
        // falls back to the batch/line text when the line has none.
        RefuseClosedDate(db, company, day, number.isEmpty() ? where : number);
        // A number typed into the line is kept; the series is needed only without one. It is the
        // line's own, or else the batch's.
        if (number.isEmpty()) {
            const QString series = VarToStr(r[14]).trimmed();
            if (series.isEmpty())
                Refuse(db, "err_PostFA_NoSeries",
                       QStringLiteral("Ред %1 на дневника за дълготрайни активи е без номер и папката му е без серия "
                                      "за осчетоводени документи."),
                       {where});
            number = NextDocumentNo(db, company, series, where, {{QStringLiteral("G_FAJnlLine_Archive")}});
        }
        // This new id ties together the archive line, the asset entry and the ledger entries.
        // annulFAJournal later reverses by it, so all three must carry the same one.
        const QString posted = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
        // The last choice is the caller's group, after the line's and the asset's, which the query
        // has already tried.
        const QString bgroup = VarToStr(r[11]).trimmed().isEmpty() ? group : VarToStr(r[11]).trimmed();
        const TPostedDocument doc{company, posted, number, day, bgroup, QString(), QString()};
        TFAEntry fa;
        fa.asset = VarToStr(r[3]);
        fa.book = VarToStr(r[4]);
        fa.postGroup = VarToStr(r[13]).trimmed();
        fa.description = VarToStr(r[10]);
        fa.documentDate = docDay;
        fa.postingType = type;
        // Depreciation and write-down lower the asset's value, so their entries take the opposite
        // sign: a depreciation of 100.00 is stored as -10000 cents. The ledger and the archive
        // line go on using cents with the line's own sign.
        fa.cents = type == 2 || type == 3 ? -cents : cents;
        fa.deprDays = r[12].ToInt();
        // Filled by WriteFAEntry through the pointer. BookIntegrates and the archive line use this
        // book rather than the text of the journal line.
        QString book;
        // The entry first (its checks refuse before the ledger is touched); the ledger where the book says so.
        WriteFAEntry(db, doc, fa, false, &book);
        const bool integrated = forceLedger || BookIntegrates(db, company, book, type);
        if (integrated) {
            // A posting group is required only for the ledger, so an asset without one can still
            // be posted in a book that does not integrate the type.
            if (fa.postGroup.isEmpty())
                Refuse(db, "err_PostFA_NoGroupOfAsset",
                       QStringLiteral("Ред %1: дълготраен актив \"%2\" е без група за осчетоводяване."),
                       {where, fa.asset});
            const TSides s = sidesOf(type);
            const QString debit = groupAccount(db, company, fa.postGroup, s.debit, s.debitFallback, number);
            const QString credit = groupAccount(db, company, fa.postGroup, s.credit, s.creditFallback, number);
            const QString text = fa.description.isEmpty() ? QStringLiteral("ДА ") + fa.asset : fa.description;
            // Both entries carry the same absolute amount, so debit and credit balance. A
            // depreciation of 50.00 debits DeprCostAccount_Id and credits DepreciationAccount_Id;
            // one of -50.00 swaps the accounts and still writes 50.00 on each side.
            WriteGLEntry(db, doc, cents > 0 ? debit : credit, text, qAbs(cents), 0);
            WriteGLEntry(db, doc, cents > 0 ? credit : debit, text, 0, qAbs(cents));
            // The asset entry was written with false before the ledger was decided, so its flag is
            // set afterwards, found by the posted id.
            db.Query(QStringLiteral("UPDATE G_LFAEntry SET GLIntegrated = 1 WHERE Comp_Id = ?1 AND Document_Id = ?2"),
                     {vCompany, Variant(posted)});
        }
        // The unchanged columns are copied from the journal line inside the statement, so it must
        // run before the DELETE below. The rest are the values worked out above, and a missing
        // document date becomes the posting day.
        db.Query(QStringLiteral("INSERT INTO G_FAJnlLine_Archive (Id, Comp_Id, Batch_Id, Line_No, SourceLine_Id, "
                                "DocumentNo, Account_Id, DeprBook_Id, FA_PostingType, Amount, PostingDate, "
                                "DocumentDate, Description, BusinessGroup_Id, DeprDays, FA_PostGroup_Id, GLIntegrated, "
                                "PostingUser_Id, C_User_Id, C_Datetime) SELECT ?3, Comp_Id, Batch_Id, Line_No, Id, ?4, "
                                "Account_Id, ?5, FA_PostingType, ?6, ?7, ?8, Description, ?9, DeprDays, ?10, ?11, ?12, "
                                "C_User_Id, ?13 FROM G_FAJournalLine WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(id), Variant(posted), Variant(number), Variant(book), Money(cents), Variant(day),
                  docDay.isEmpty() ? Variant(day) : Variant(docDay), Variant(bgroup),
                  fa.postGroup.isEmpty() ? Variant::Null() : Variant(fa.postGroup), Variant(integrated ? 1 : 0),
                  Variant(user), Variant(now)});
        // The line leaves the journal in the same unit of work. A second attempt with the same id
        // then finds no row and is refused by the count.
        db.Query(QStringLiteral("DELETE FROM G_FAJournalLine WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, Variant(id)});
        // The client reads the number at index 1 of this row, so the order of the three values is
        // fixed.
        created.append(Variant(TVariantArray{Variant(posted), Variant(number), Money(cents)}));
    }
    // The last row closes the list (the journal reads every row before it).
    created.append(Variant(TVariantArray{}));
    // ids has at least one element here, since an empty list was refused at the start.
    LogPosting(db, args, "PostFAJournal", ids.first(), QStringLiteral("Lines=%1").arg(ids.join(u',')));
    return Answer({Variant(1), Variant(created)});
}

SqlResult annulFAJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_AnnulFAJournal");
    // Read before the rights are checked, because the message for a missing right names the
    // document.
    const QString doc = RoutineText(args, 4).trimmed();
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Annul, kAnnulForms, [&] {
        return Message(db, "err_AnnulFA_NoRight",
                       QStringLiteral("Текущият потребител няма права за анулиране на осчетоводени редове на "
                                      "дневника за дълготрайни активи. \"%1\" не е анулиран."),
                       {doc});
    });
    const QString company = caller.company, user = caller.user;
    const Variant vCompany(company), vDoc(doc);
    // Joining the date to an empty text makes it come back as text, which the comparison of days
    // below relies on.
    const SqlResult r = db.Query(QStringLiteral("SELECT Annul, DocumentNo, Account_Id, DeprBook_Id, '' || PostingDate "
                                                "FROM G_FAJnlLine_Archive WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {vCompany, vDoc});
    if (r.rows.isEmpty())
        Refuse(db, "err_AnnulFA_NotFound",
               QStringLiteral("Фирмата няма осчетоводен ред на дневника за дълготрайни активи \"%1\": нищо не е "
                              "анулирано."),
               {doc});
    const QString number = VarToStr(r.rows[0][1]), asset = VarToStr(r.rows[0][2]), book = VarToStr(r.rows[0][3]);
    // Refusing here keeps a document from being reversed twice.
    if (r.rows[0][0].ToInt() != 0)
        Refuse(db, "err_AnnulFA_Annulled", QStringLiteral("Документ %1 е анулиран вече: нищо не е анулирано."),
               {number});
    QString day = DayOf(db, args.value(6), QStringLiteral("Датата на анулиране на %1").arg(number));
    // No day given means today.
    if (day.isEmpty()) day = Today(db);
    // The first eight characters are the day as yyyymmdd, without any time part. In that form
    // plain text comparison follows the calendar: "20240301" is less than "20240315".
    const QString postedDay = VarToStr(r.rows[0][4]).left(8);
    if (day < postedDay)
        Refuse(db, "err_AnnulFA_Before",
               QStringLiteral("Документ %1 е осчетоводен на %2: не може да се анулира с по-ранна дата %3."),
               {number, postedDay, day});
    // It is the day of annulling that must be open, as the reversal is written on it; the original
    // posting day is not checked here.
    RefuseClosedDate(db, company, day, number);
    const QString descr = RoutineText(args, 5);
    const QString now = NowText(db);
    // The reversal is written before the value is checked, because BookValue has to see it. A
    // refusal further down undoes it with the rest of the unit of work.
    ReverseDocuments(db, company, QStringLiteral("(?2)"), {vDoc}, day, user, now);
    // The asset's value in the book stays at or above 0 unless the book allows it (an acquisition annulled after its
    // depreciation would take it below).
    const SqlResult allow = db.Query(QStringLiteral("SELECT ifnull(AllowDeprBelowZero, 0) FROM N_DepreciationBook "
                                                    "WHERE Comp_Id = ?1 AND Id = ?2"),
                                     {vCompany, Variant(book)});
    // Example: an acquisition of 1000.00 and a depreciation of 200.00 leave 800.00. Annulling the
    // acquisition gives -200.00, which is refused unless the book allows it. A book that is no
    // longer found counts as not allowing it.
    const qint64 value = BookValue(db, company, asset, book);
    if (value < 0 && (allow.rows.isEmpty() || allow.rows[0][0].ToInt() != 1))
        Refuse(db, "err_AnnulFA_BelowZero",
               QStringLiteral("Анулирането на документ %1 сваля стойността на дълготраен актив \"%2\" в книга \"%3\" "
                              "под нула (%4): нищо не е анулирано."),
               {number, asset, book, MoneyText(value)});
    // The posted line stays in the archive with its annul mark, day and reason; the check at the
    // start reads that mark.
    db.Query(QStringLiteral("UPDATE G_FAJnlLine_Archive SET Annul = 1, AnnulDate = ?3, AnnulDescr = ?4 WHERE "
                            "Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(day), Variant(descr)});
    LogPosting(db, args, "AnnulFAJournal", doc, QString(), descr, Variant(day));
    return Answer({Variant(1)});
}

SqlResult lastAmortizDate(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, QStringLiteral("usp_GetLastAmortizDate"), company);
    const QString last =
        LastDepreciationDay(db, company, RoutineText(args, 2).trimmed(), RoutineText(args, 3).trimmed());
    // There is one row in either case, so the caller finds Null rather than an empty answer when
    // the asset has no depreciation.
    SqlResult out =
        Answer(QStringList{QStringLiteral("LastAmortizDate")}, {last.isEmpty() ? Variant::Null() : Variant(last)});
    // The value is handed over as text or Null, so the column has to be told that it holds a date.
    out.columns[0].declType = QStringLiteral("DATETIME_TEXT");
    return out;
}

SqlResult generateDepreciation(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GenerateDeficitInAccOfAmort");
    const QString company = RoutineText(args, 1), book = RoutineText(args, 2).trimmed();
    const QString group = RoutineText(args, 4).trimmed();
    CheckRoutineCompany(db, routine, company);
    const QString toDay = DayOf(db, args.value(0), QStringLiteral("Датата, до която се начислява амортизация,"));
    SqlResult out;
    // Names and types are matched by position, nine each, and the rows appended at the end follow
    // the same order. A new column has to be added in all three places.
    const QStringList names{QStringLiteral("Id"),
                            QStringLiteral("Description"),
                            QStringLiteral("TotalPrice"),
                            QStringLiteral("PostingDate"),
                            QStringLiteral("Checked"),
                            QStringLiteral("DepreciationAccount_Id"),
                            QStringLiteral("BalAccount_Descr"),
                            QStringLiteral("FA_PostGroup_Id"),
                            QStringLiteral("JournalBG_Id")};
    const QStringList types{QString(),
                            QString(),
                            QStringLiteral("DECIMAL(18, 2)"),
                            QStringLiteral("DATETIME_TEXT"),
                            QStringLiteral("INTEGER"),
                            QString(),
                            QString(),
                            QString(),
                            QString()};
    // The columns are set before the checks, so the early returns below still answer with a proper
    // empty table.
    for (int i = 0; i < names.size(); ++i) out.columns.append({names[i], types[i], QString(), QString()});
    if (toDay.isEmpty() || book.isEmpty()) return out;
    const SqlResult b = db.Query(QStringLiteral("SELECT ifnull(G_LIntegr_Depr, 0), ifnull(AllowDeprBelowZero, 0) FROM "
                                                "N_DepreciationBook WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(book)});
    if (b.rows.isEmpty()) return out;
    // A book that puts depreciation in the ledger is calculated by whole months, any other by days
    // and a yearly rate; DepreciationBetween chooses by this flag.
    const bool accounting = b.rows[0][0].ToInt() == 1, belowZero = b.rows[0][1].ToInt() == 1;
    // Assets without a line for this book, or without entries in it, fall out through the inner
    // joins. The acquisition sum has no ELSE, so it is Null, not 0, when there is no acquisition.
    // The last depreciation day passes over reversals and documents that have been reversed, so
    // after an annulment the period is proposed again.
    const SqlResult assets = db.Query(
        QStringLiteral(
            "SELECT a.Id, a.Description, '' || ifnull(l.StartDate, ''), l.DeprMonths, '' || ifnull(l.EndDate, ''), "
            "l.StraightLine_Rate, s.sAcquisitionCost, s.sBookValue, s.sLastDeprDate, ifnull(a.FA_PostGroup_Id, ''), "
            "ifnull(g.DepreciationAccount_Id, ''), ifnull(acc.Name, ''), ifnull(nullif(a.BusinessGroup_Id, ''), ?3) "
            "FROM N_FixedAsset a "
            "JOIN N_FADeprBookLine l ON l.Comp_Id = a.Comp_Id AND l.Master_Id = a.Id AND l.DeprBook_Id = ?2 "
            "JOIN (SELECT e.FA_Id, sum(CASE WHEN e.FA_PostingType = 1 THEN e.Amount END) AS sAcquisitionCost, "
            "total(e.Amount) AS sBookValue, max(CASE WHEN e.FA_PostingType = 2 AND e.Reversal = 0 AND NOT EXISTS "
            "(SELECT 1 FROM G_LFAEntry r WHERE r.Comp_Id = e.Comp_Id AND r.Document_Id = e.Document_Id AND "
            "r.Reversal = 1) THEN e.PostingDate END) AS sLastDeprDate FROM G_LFAEntry e WHERE e.Comp_Id = ?1 AND "
            "e.DepreciationBook_Id = ?2 GROUP BY e.FA_Id) s ON s.FA_Id = a.Id "
            "LEFT JOIN G_FAPostingGroup g ON g.Comp_Id = a.Comp_Id AND g.Id = a.FA_PostGroup_Id "
            "LEFT JOIN G_LAccount acc ON acc.Comp_Id = a.Comp_Id AND acc.Id = g.DepreciationAccount_Id "
            "WHERE a.Comp_Id = ?1 AND a.Blocked = 0 AND a.Inactive = 0 ORDER BY a.Id"),
        {Variant(company), Variant(book), Variant(group)});
    const QDate to = QDate::fromString(toDay, QStringLiteral("yyyyMMdd"));
    for (const auto &r : assets.rows) {
        if (r[6].IsNull()) continue;   // no acquisition: nothing to depreciate
        const QDate start = QDate::fromString(VarToStr(r[2]).left(8), QStringLiteral("yyyyMMdd"));
        const QDate end = QDate::fromString(VarToStr(r[4]).left(8), QStringLiteral("yyyyMMdd"));
        const QDate last = QDate::fromString(VarToStr(r[8]).left(8), QStringLiteral("yyyyMMdd"));
        // The period starts at the last depreciation standing in the book, or at the start day for
        // the first one.
        const QDate reference = last.isValid() ? last : start;
        // With neither day there is nothing to count from, and the asset is left out.
        if (!reference.isValid()) continue;
        // Depreciation stops at the end day: with an end of 20240630 and a chosen day of 20240731
        // the line is dated 20240630. Once that day is posted, the next run counts no days and
        // skips the asset.
        const QDate posting = end.isValid() && end < to ? end : to;
        TDepreciationInput in;
        in.basisCents = Hundredths(r[6]);
        in.rateHundredths = Hundredths(r[5]);
        in.months = r[3].ToInt();
        in.accounting = accounting;
        const TDepreciation d = DepreciationBetween(reference, posting, in);
        if (d.days <= 0) continue;
        // From hundred-thousandths to cents: 12345678 stands for 123.45678 and becomes 12346
        // cents, or 123.46.
        qint64 cents = DivRound(d.amount100k, 1000);
        const qint64 value = Hundredths(r[7]);
        // With 45.00 due and 30.00 left in the book, 30.00 is proposed, which brings the value to
        // exactly 0.
        if (!belowZero && cents > value) cents = value;   // never below 0
        // Catches an asset with no value left as well as a period too short to give a whole month
        // or a cent.
        if (cents <= 0) continue;
        // The values stand in the order of names: the account and its name come before the posting
        // group, and the business group is last. The date is the capped posting day, which may be
        // earlier than the day asked for.
        out.rows.append({r[0], r[1], Money(cents), Variant(posting.toString(QStringLiteral("yyyyMMdd"))), Variant(1),
                         r[10], r[11], r[9], r[12]});
    }
    return out;
}

}   // namespace

// The depreciation of one asset in one book from the reference day to the posting day (the asset card's rule).
TDepreciation DepreciationBetween(const QDate &reference, const QDate &posting, const TDepreciationInput &in)
{
    TDepreciation d;
    // An unset day or an empty period gives back the untouched result, which generateDepreciation
    // skips because it has no days.
    if (!reference.isValid() || !posting.isValid() || posting <= reference) return d;
    // The reference day itself is not counted: from 1 January to 31 January is 30 days.
    d.days = int(reference.daysTo(posting));
    if (posting.month() == 3 && posting.day() == 1 && reference.month() == 2 && reference.day() == 1)
        d.months = 1;
    else
        d.months = int(std::floor(double(reference.daysTo(posting) + 1) / 30.4375));
    if (in.accounting) {
        // basis / months of the period x months elapsed, in hundred-thousandths.
        if (in.months > 0) d.amount100k = PostingKit::DivRound(__int128(in.basisCents) * 1000 * d.months, in.months);
    } else {
        // The daily rate rounded up to 5 decimals: rate / 100 / days of the posting day's year.
        const qint64 daily = PostingKit::DivRound(__int128(in.rateHundredths) * 10, posting.daysInYear());
        // Cents times the daily rate are divided by 100 to give hundred-thousandths of the
        // currency. 1000.00 at 55 for 30 days is 100000 x 55 x 30 / 100 = 1650000, or 16.50.
        d.amount100k = PostingKit::DivRound(__int128(in.basisCents) * daily * d.days, 100);
    }
    return d;
}

CORVAN_SERVER_ROUTINES(registry)
{
    // The argument counts go with the positions the routines read: posting reads up to index 5,
    // annulling up to 6. A change in one needs the other.
    registry.AddProcedure(QStringLiteral("srv_PostFAJournal"), 6, 6, postFAJournal);
    registry.AddProcedure(QStringLiteral("srv_AnnulFAJournal"), 7, 7, annulFAJournal);
    registry.AddProcedure(QStringLiteral("usp_GetLastAmortizDate"), 4, 4, lastAmortizDate);
    // Registered as a table function, unlike the three above, since it answers with a list of rows
    // and writes nothing.
    registry.AddTableFunction(QStringLiteral("fn_GenerateDeficitInAccOfAmort"), 5, 5, generateDepreciation);
}
