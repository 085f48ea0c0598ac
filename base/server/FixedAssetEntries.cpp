// The fixed-asset entries of the posting kit: the one writer of G_LFAEntry with the checks every posting of an asset
// passes, whoever posts it (the fixed-asset journal, the accounting journal's asset lines, a purchase of an asset).
// The asset tables (N_FixedAsset, N_DepreciationBook) are the fixed-asset package's: where the database has none the
// checks that read them are passed over and every posting type goes to the general ledger.
#include "PostingKit.h"

#include "appserver/db/Database.h"

namespace PostingKit {

namespace {

// Views count as tables here, so a package may supply either. The name is compared as stored,
// letter case included, because SQLite's = on text is case-sensitive by default.
bool hasTable(Database &db, const QString &table)
{
    return !db.Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1"),
                     {Variant(table)})
                .rows.isEmpty();
}

// Gives the N_DepreciationBook flag column that belongs to a posting type. The names are fixed
// literals because a column name can't be bound as a parameter and is put into the SQL text. A
// type outside 1 to 5 gives nullptr, which callers must test.
const char *integrationColumn(int postingType)
{
    switch (postingType) {
    case 1:
        return "G_LIntegr_AcqCost";
    case 2:
        return "G_LIntegr_Depr";
    case 3:
        return "G_LIntegr_Decrease";
    case 4:
        return "G_LIntegr_Increase";
    case 5:
        return "G_LIntegr_Realize";
    default:
        return nullptr;
    }
}

}   // namespace

// Answers true for a type without a flag column and for a database without N_DepreciationBook.
// Once the table exists, a book it does not list answers false. WriteFAEntry does not call this:
// postPayJournal asks after the entry is written, with the book that call resolved.
bool BookIntegrates(Database &db, const QString &company, const QString &book, int postingType)
{
    const char *column = integrationColumn(postingType);
    if (!column || !hasTable(db, QStringLiteral("N_DepreciationBook"))) return true;
    // %1 is filled by arg() with a name from integrationColumn, while the company and book stay
    // bound as ?1 and ?2.
    const SqlResult r = db.Query(QStringLiteral("SELECT ifnull(%1, 0) FROM N_DepreciationBook WHERE Comp_Id = ?1 AND "
                                                "Id = ?2")
                                     .arg(QString::fromLatin1(column)),
                                 {Variant(company), Variant(book)});
    return !r.rows.isEmpty() && r.rows[0][0].ToInt() == 1;
}

// Gives the latest day of a depreciation (type 2) that still stands, or an empty string when there
// is none. A reversal is matched by company and document alone, so a document with a reversing row
// drops out with its original rows too.
QString LastDepreciationDay(Database &db, const QString &company, const QString &asset, const QString &book)
{
    const SqlResult r = db.Query(
        QStringLiteral("SELECT max(e.PostingDate) FROM G_LFAEntry e WHERE e.Comp_Id = ?1 AND e.FA_Id = ?2 AND "
                       "e.DepreciationBook_Id = ?3 AND e.FA_PostingType = 2 AND e.Reversal = 0 AND NOT EXISTS "
                       "(SELECT 1 FROM G_LFAEntry r WHERE r.Comp_Id = e.Comp_Id AND r.Document_Id = e.Document_Id "
                       "AND r.Reversal = 1)"),
        {Variant(company), Variant(asset), Variant(book)});
    // max() without GROUP BY gives one row even when nothing matches, holding NULL, hence the null
    // test. Eight characters keep the day and cut any time: "20240131 10:15:00" becomes
    // "20240131".
    return r.rows.isEmpty() || r.rows[0][0].IsNull() ? QString() : VarToStr(r.rows[0][0]).left(8);
}

// Sums the entries in whole cents, rounding each amount before adding, so binary fractions can't
// build up: 0.10 and 0.20 give 10 + 20 = 30. Reversing rows and entries of every date and type
// count; no entries give 0.
qint64 BookValue(Database &db, const QString &company, const QString &asset, const QString &book)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT ifnull(sum(CAST(round(Amount * 100) AS INTEGER)), 0) FROM "
                                                "G_LFAEntry WHERE Comp_Id = ?1 AND FA_Id = ?2 AND "
                                                "DepreciationBook_Id = ?3"),
                                 {Variant(company), Variant(asset), Variant(book)});
    return r.rows.isEmpty() ? 0 : r.rows[0][0].ToInt64();
}

// Resolves the book and runs every check before the single INSERT, so a refusal here leaves no
// entry of this call. glIntegrated is stored as the caller gives it, without being compared with
// the book's flags.
qint64 WriteFAEntry(Database &db, const TPostedDocument &doc, const TFAEntry &entry, bool glIntegrated,
                    QString *bookOut)
{
    const Variant vCompany(doc.company), vAsset(entry.asset);
    const QString shown = doc.number.isEmpty() ? doc.id : doc.number;
    if (entry.asset.isEmpty())
        Refuse(db, "err_FAEntry_NoAsset", QStringLiteral("Документ %1: редът е без дълготраен актив."), {shown});
    if (entry.postingType < 1 || entry.postingType > 5)
        Refuse(db, "err_FAEntry_Type",
               QStringLiteral("Документ %1: дълготраен актив %2 с непознат вид на операцията (%3)."),
               {shown, entry.asset, QString::number(entry.postingType)});
    // Kept for two checks: the asset's own state here and its membership of the book further down.
    const bool assets = hasTable(db, QStringLiteral("N_FixedAsset"));
    if (assets) {
        const SqlResult a =
            db.Query(QStringLiteral("SELECT ifnull(Blocked, 0), ifnull(Inactive, 0) FROM N_FixedAsset WHERE "
                                    "Comp_Id = ?1 AND Id = ?2"),
                     {vCompany, vAsset});
        // The next check reads rows[0] directly, so this relies on Refuse not returning.
        if (a.rows.isEmpty())
            Refuse(db, "err_FAEntry_UnknownAsset",
                   QStringLiteral("Документ %1: фирмата няма дълготраен актив \"%2\": нищо не е осчетоводено."),
                   {shown, entry.asset});
        if (a.rows[0][0].ToInt() == 1 || a.rows[0][1].ToInt() == 1)
            Refuse(db, "err_FAEntry_Blocked",
                   QStringLiteral("Дълготрайният актив \"%1\" е блокиран или неактивен: документ %2 не е "
                                  "осчетоводен."),
                   {entry.asset, shown});
    }
    // The book: the one named, else the asset's default book; the asset must be kept in it.
    QString book = entry.book.trimmed();
    // Ordering by Id makes the choice repeatable if several lines are marked as default.
    if (book.isEmpty()) {
        const SqlResult d = db.Query(QStringLiteral("SELECT DeprBook_Id FROM N_FADeprBookLine WHERE Comp_Id = ?1 AND "
                                                    "Master_Id = ?2 AND DefaultBook = 1 ORDER BY Id LIMIT 1"),
                                     {vCompany, vAsset});
        book = d.rows.isEmpty() ? QString() : VarToStr(d.rows[0][0]).trimmed();
    }
    if (book.isEmpty())
        Refuse(db, "err_FAEntry_NoBook",
               QStringLiteral("Документ %1: дълготраен актив \"%2\" е без амортизационна книга."),
               {shown, entry.asset});
    if (assets &&
        db.Query(QStringLiteral("SELECT 1 FROM N_FADeprBookLine WHERE Comp_Id = ?1 AND Master_Id = ?2 AND "
                                "DeprBook_Id = ?3"),
                 {vCompany, vAsset, Variant(book)})
            .rows.isEmpty())
        Refuse(db, "err_FAEntry_NotInBook",
               QStringLiteral("Документ %1: дълготраен актив \"%2\" не се води в амортизационна книга \"%3\"."),
               {shown, entry.asset, book});
    // Days are compared as text, which orders them rightly only as year, month, day. The last day
    // itself is refused too: after 20240131, the same day fails and 20240201 passes.
    if (entry.postingType == 2) {
        const QString last = LastDepreciationDay(db, doc.company, entry.asset, book);
        if (!last.isEmpty() && doc.day <= last)
            Refuse(db, "err_FAEntry_DeprDate",
                   QStringLiteral("Дълготраен актив \"%1\" е амортизиран в книга \"%2\" до %3: амортизация с дата %4 "
                                  "(документ %5) не се осчетоводява."),
                   {entry.asset, book, last, doc.day, shown});
    }
    // Only a lowering amount is tested. With 500.00 left (50000 cents), -50000 reaches 0 and
    // passes, while -60000 gives -10000 and is refused unless the book allows it.
    if (entry.cents < 0) {
        bool below = false;
        // Without the table, or without the book's row, below stays false and the limit of zero
        // still applies.
        if (hasTable(db, QStringLiteral("N_DepreciationBook"))) {
            const SqlResult b = db.Query(QStringLiteral("SELECT ifnull(AllowDeprBelowZero, 0) FROM N_DepreciationBook "
                                                        "WHERE Comp_Id = ?1 AND Id = ?2"),
                                         {vCompany, Variant(book)});
            below = !b.rows.isEmpty() && b.rows[0][0].ToInt() == 1;
        }
        // Read before the INSERT, so the new amount is added by hand in the test. Entries written
        // earlier through the same db, such as those of previous journal lines, are already in the
        // sum.
        const qint64 value = BookValue(db, doc.company, entry.asset, book);
        if (!below && value + entry.cents < 0)
            Refuse(db, "err_FAEntry_BelowZero",
                   QStringLiteral("Стойността на дълготраен актив \"%1\" в книга \"%2\" е %3: документ %4 я сваля под "
                                  "нула (%5), а книгата не го позволява."),
                   {entry.asset, book, MoneyText(value), shown, MoneyText(value + entry.cents)});
    }
    // Reversal is not in the column list, so its value comes from the table's default.
    // LastDepreciationDay counts only rows where it is 0.
    db.Query(QStringLiteral("INSERT INTO G_LFAEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, DocumentDate, "
                            "FA_Id, DepreciationBook_Id, FA_PostingType, Amount, DeprDays, FA_PostGroup_Id, "
                            "Description, BusinessGroup_Id, GLIntegrated, C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                            "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)"),
             {vCompany, Variant(doc.id), Variant(doc.number), Variant(doc.day),
              entry.documentDate.isEmpty() ? Variant(doc.day) : Variant(entry.documentDate), vAsset, Variant(book),
              Variant(entry.postingType), Money(entry.cents), Variant(entry.deprDays),
              entry.postGroup.isEmpty() ? Variant::Null() : Variant(entry.postGroup), Variant(entry.description),
              doc.group.isEmpty() ? Variant::Null() : Variant(doc.group), Variant(glIntegrated ? 1 : 0),
              Variant(NowText(db))});
    // Hands back the book actually used, which the caller can't know when it left entry.book
    // empty.
    if (bookOut) *bookOut = book;
    return LastId(db);
}

}   // namespace PostingKit
