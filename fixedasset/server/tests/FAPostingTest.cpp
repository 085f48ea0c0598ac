// The fixed-asset routines on the demo database: the journal's lines posted once into the asset books (and the
// ledger where the book puts the posting type there), annulled as the exact inverse; the refusals that write nothing;
// the last depreciation's day; the generation of the depreciation due, by the card's rule; the accounting journal's
// asset lines through the same entry writer. The ledger checker of the test kit after each.
#include "fixedasset/server/FARoutines.h"
#include "base/server/PostingKit.h"
#include "testkit/LedgerCheck.h"
#include "testkit/OracleRun.h"
#include "appserver/db/tests/RoutineDbTest.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace FAPostingTestUnit {

// Runs the fixed-asset procedures against the demo database and reads back what they wrote. A test
// puts lines in a journal, posts or annuls them through the helpers, then compares table contents
// as text; a procedure's exception reaches it as an empty row plus the message. TLedgerCheck
// compares balances and looks for faults, while books() proves that a refused call added no rows.
// Snapshots have to be taken after the setup writes and before the call under test. The tests of
// the depreciation rule call DepreciationBetween directly and leave the tables alone.
class FAPostingTest : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // Gives the first row of the result, or an empty row when the procedure throws. An empty row
    // alone can also mean a result without rows, so refusals are checked by the message too. The
    // message is written only on a throw: a reused why keeps its old text after a successful call.
    QList<Variant> call(const QString &routine, const QList<Variant> &params, QString *why = nullptr,
                        const QString &user = QStringLiteral("SYSADMIN"), const QString &company = QStringLiteral("1"))
    {
        // Parameters go by position: these four lead, and the routine's own follow in the order
        // given.
        QList<Variant> args{Variant(company), Variant(QStringLiteral("1")), Variant(user),
                            Variant(QStringLiteral("S-1"))};
        args += params;
        try {
            return db.CallProcedure(routine, args).rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    // The first parameter takes a line's id or a batch's id. In the answer, column 0 is 1 on
    // success and column 1 holds an array with a row per posted line, its new id first and its
    // document number second, closed by an empty row.
    QList<Variant> post(const Variant &lines, QString *why = nullptr, const QString &user = QStringLiteral("SYSADMIN"),
                        const QString &company = QStringLiteral("1"))
    {
        return call(QStringLiteral("srv_PostFAJournal"), {lines, Variant(false)}, why, user, company);
    }
    // Takes the id the posting gave the line, not the id it had in the open journal. The company
    // stays at the default "1"; the day may be empty.
    QList<Variant> annul(const QString &doc, const QString &day, QString *why = nullptr,
                         const QString &user = QStringLiteral("SYSADMIN"))
    {
        return call(QStringLiteral("srv_AnnulFAJournal"),
                    {Variant(doc), Variant(QStringLiteral("Грешен ред")), Variant(day)}, why, user);
    }
    // Every value comes back as text, so a test can compare several columns joined in SQL with one
    // literal. Amounts go through printf in the query to fix their decimals.
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    // What a posting may write, counted: asset entries, ledger entries, posted and open journal lines.
    QString books()
    {
        // The fifth number counts the archived lines marked annulled. These are counts only: a
        // changed amount would not show here, which is why the ledger checker runs beside it.
        return value(QStringLiteral(
            "SELECT (SELECT count(*) FROM G_LFAEntry) || '/' || (SELECT count(*) FROM G_LEntry) || '/' || "
            "(SELECT count(*) FROM G_FAJnlLine_Archive) || '/' || (SELECT count(*) FROM G_FAJournalLine) || '/' || "
            "(SELECT count(*) FROM G_FAJnlLine_Archive WHERE Annul = 1)"));
    }
    // Only puts the line in the open journal; posting it is a separate step. The amount is given
    // positive, and a depreciation enters the asset book negative: 600 here becomes -600.00 there.
    void line(const QString &id, const QString &asset, const QString &book, const QString &amount, const QString &day,
              int type = 2, const QString &batch = QStringLiteral("АМОРТ"))
    {
        // The amount and the type stand unquoted in the SQL and must be valid number literals. All
        // seven values are replaced in one arg call, so the placeholders may stand out of order
        // and a percent sign inside a value is not expanded again.
        db.Execute(
            QStringLiteral("INSERT INTO G_FAJournalLine (Id, Comp_Id, Batch_Id, Line_No, Account_Id, DeprBook_Id, "
                           "FA_PostingType, Amount, PostingDate, Description, BusinessGroup_Id, DeprDays, "
                           "FA_PostGroup_Id, Post_Series_Id) VALUES ('%1', '1', '%7', (SELECT count(*) + 1 "
                           "FROM G_FAJournalLine), '%2', '%3', %6, %4, '%5', 'Амортизация', '1', 30, 'ТРАНСП', "
                           "'FAP1')")
                .arg(id, asset, book, amount, day, QString::number(type), batch));
    }
};

TEST_F(FAPostingTest, ADepreciationOfTheTaxBookEntersTheAssetBookOnlyAndIsAnnulledAsItsExactInverse)
{
    TLedgerCheck ledger(db);
    // Taken before the posting, since the annulment at the end has to bring the balances back to
    // exactly this.
    const QMap<QString, qint64> before = ledger.Balances();
    const QList<Variant> answer = post(Variant(QStringLiteral("FAJ-1-1")));
    ASSERT_EQ(answer.value(0).ToInt(), 1);
    const TVariantArray rows = answer.value(1).Elements();
    // Stops the test on another size, because the lines below index rows 0 and 1 directly.
    ASSERT_EQ(rows.size(), 2);   // the posted line and the closing empty row
    EXPECT_TRUE(rows[1].Elements().isEmpty());
    const QString id = VarToStr(rows[0].Elements().value(0));
    EXPECT_EQ(VarToStr(rows[0].Elements().value(1)), QStringLiteral("ДА00000003"));
    // Read in order: the amount, negative because it lowers the book value; type 2, a
    // depreciation; 0, kept out of the ledger; 30 days; the posting day.
    EXPECT_EQ(
        value(QStringLiteral("SELECT printf('%.2f', Amount) || ' ' || FA_PostingType || ' ' || GLIntegrated || ' ' "
                             "|| DeprDays || ' ' || PostingDate FROM G_LFAEntry WHERE Document_Id = '%1'")
                  .arg(id)),
        "-979.20 2 0 30 20240331");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LEntry WHERE Document_Id = '%1'").arg(id)), "0");
    // Posting moves the line out of the open journal, which is what makes a second posting of the
    // same id find nothing.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_FAJournalLine WHERE Id = 'FAJ-1-1'")), "0");
    // The book value is 48000.00 less 979.20, so 47020.80, and the last depreciation day moves to
    // the posting's day.
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', sBookValue) || ' ' || sLastDeprDate FROM G_LFAEntry_1 WHERE "
                                   "fComp_Id = '1' AND fFA_Id = 'ДМА-0002' AND fDepreciationBook_Id = 'ДАНЪЧНА'")),
              "47020.80 20240331");
    EXPECT_EQ(ledger.Faults(), QStringList());

    // Posted twice: the line left the journal, nothing more is written.
    const QString once = books();
    QString why;
    EXPECT_TRUE(post(Variant(QStringLiteral("FAJ-1-1")), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("осчетоводени вече"))) << qPrintable(why);
    EXPECT_EQ(books(), once);

    // The annulment's day is later than the posting's 31.03; an earlier one is refused, as
    // RefusalsWriteNothing shows.
    EXPECT_EQ(annul(id, QStringLiteral("20240405")).value(0).ToInt(), 1);
    EXPECT_EQ(ledger.Restored(before), QStringList());
    EXPECT_EQ(ledger.Faults(), QStringList());
    // An annulled depreciation no longer counts as the last one. With no other standing in this
    // book, the day is null again.
    EXPECT_EQ(value(QStringLiteral("SELECT ifnull(sLastDeprDate, 'none') FROM G_LFAEntry_1 WHERE fComp_Id = '1' AND "
                                   "fFA_Id = 'ДМА-0002' AND fDepreciationBook_Id = 'ДАНЪЧНА'")),
              "none");
    // A new snapshot is needed here, since the annulment itself changed the count of annulled
    // lines.
    const QString annulled = books();
    EXPECT_TRUE(annul(id, QStringLiteral("20240405"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("анулиран вече"))) << qPrintable(why);
    EXPECT_EQ(books(), annulled);
}

TEST_F(FAPostingTest, TheAccountingBookPutsTheDepreciationInTheLedgerFromCostToAccumulatedDepreciation)
{
    TLedgerCheck ledger(db);
    line(QStringLiteral("L-ACC"), QStringLiteral("ДМА-0001"), QStringLiteral("СЧЕТОВОДНА"), QStringLiteral("600"),
         QStringLiteral("20240229"));
    // Posts by the batch's id, the default batch of line(), instead of by the line's id.
    const QList<Variant> answer = post(Variant(QStringLiteral("АМОРТ")));
    ASSERT_EQ(answer.value(0).ToInt(), 1);
    const QString id = VarToStr(answer.value(1).Elements().value(0).Elements().value(0));
    // The inner ORDER BY fixes the order in which group_concat joins the entries. The debit of
    // 600.00 on 603 comes first, then the equal credit on 241, so the document balances.
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || printf('%.2f', DebitAmount) || ':' || "
                             "printf('%.2f', CreditAmount), ' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id = "
                             "'%1' ORDER BY Id)")
                  .arg(id)),
        "603:600.00:0.00 241:0.00:600.00");
    EXPECT_EQ(value(QStringLiteral("SELECT GLIntegrated FROM G_FAJnlLine_Archive WHERE Id = '%1'").arg(id)), "1");
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The checker keys an asset's balance by company, asset and book, and holds it in cents:
    // 3540000 less 60000 gives 3480000.
    const QMap<QString, qint64> posted = ledger.Balances();
    EXPECT_EQ(posted.value(QStringLiteral("FA 1/ДМА-0001/СЧЕТОВОДНА")), 3480000);
    // An empty day is accepted by the annulment, and the book returns to its 3540000 cents.
    EXPECT_EQ(annul(id, QString()).value(0).ToInt(), 1);
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(ledger.Balances().value(QStringLiteral("FA 1/ДМА-0001/СЧЕТОВОДНА")), 3540000);
}

TEST_F(FAPostingTest, RefusalsWriteNothing)
{
    // The block is set directly in the asset's card, so the line itself has nothing wrong in it.
    db.Execute(QStringLiteral("UPDATE N_FixedAsset SET Blocked = 1 WHERE Comp_Id = '1' AND Id = 'ДМА-0001'"));
    line(QStringLiteral("L-BLOCKED"), QStringLiteral("ДМА-0001"), QStringLiteral("ДАНЪЧНА"), QStringLiteral("10"),
         QStringLiteral("20240229"), 2, QStringLiteral("B1"));
    line(QStringLiteral("L-INACTIVE"), QStringLiteral("ДМА-0003"), QStringLiteral("ДАНЪЧНА"), QStringLiteral("10"),
         QStringLiteral("20240229"), 2, QStringLiteral("B2"));
    // This line and the next are refused because of L-MARCH, posted below on 31.03. A new
    // depreciation must be later than the last one: the same day is refused just as an earlier day
    // is.
    line(QStringLiteral("L-SAMEDAY"), QStringLiteral("ДМА-0002"), QStringLiteral("СЧЕТОВОДНА"), QStringLiteral("10"),
         QStringLiteral("20240331"), 2, QStringLiteral("B3"));
    line(QStringLiteral("L-EARLIER"), QStringLiteral("ДМА-0002"), QStringLiteral("СЧЕТОВОДНА"), QStringLiteral("10"),
         QStringLiteral("20240315"), 2, QStringLiteral("B3"));
    // One cent over the 48000.00 the van still has in the tax book, so the limit is tested at its
    // edge: the book value would become -0.01.
    line(QStringLiteral("L-BELOW"), QStringLiteral("ДМА-0002"), QStringLiteral("ДАНЪЧНА"), QStringLiteral("48000.01"),
         QStringLiteral("20240430"), 2, QStringLiteral("B4"));
    // The asset exists and the book name does not; the next line turns this round, with a known
    // book and an unknown asset. Each must give its own message.
    line(QStringLiteral("L-NOBOOK"), QStringLiteral("ДМА-0002"), QStringLiteral("НЯМА"), QStringLiteral("10"),
         QStringLiteral("20240430"), 2, QStringLiteral("B5"));
    line(QStringLiteral("L-NOASSET"), QStringLiteral("ДМА-9999"), QStringLiteral("ДАНЪЧНА"), QStringLiteral("10"),
         QStringLiteral("20240430"), 2, QStringLiteral("B6"));
    line(QStringLiteral("L-ZERO"), QStringLiteral("ДМА-0002"), QStringLiteral("ДАНЪЧНА"), QStringLiteral("0"),
         QStringLiteral("20240430"), 2, QStringLiteral("B7"));
    line(QStringLiteral("L-TYPE"), QStringLiteral("ДМА-0002"), QStringLiteral("ДАНЪЧНА"), QStringLiteral("10"),
         QStringLiteral("20240430"), 5, QStringLiteral("B8"));
    // The first line of a batch is sound: the second refuses the whole of it.
    db.Execute(
        QStringLiteral("INSERT INTO G_FAJournalBatch (Id, Comp_Id, Batchname, Post_Series_Id) VALUES ('B9', '1', "
                       "'Проба', 'FAP1')"));
    line(QStringLiteral("L-GOOD"), QStringLiteral("ДМА-0002"), QStringLiteral("СЧЕТОВОДНА"), QStringLiteral("1000"),
         QStringLiteral("20240331"), 2, QStringLiteral("B9"));
    line(QStringLiteral("L-AGAIN"), QStringLiteral("ДМА-0002"), QStringLiteral("СЧЕТОВОДНА"), QStringLiteral("1000"),
         QStringLiteral("20240331"), 2, QStringLiteral("B9"));
    // A depreciation on 31.03 standing in the accounting book of the van.
    line(QStringLiteral("L-MARCH"), QStringLiteral("ДМА-0002"), QStringLiteral("СЧЕТОВОДНА"), QStringLiteral("1000"),
         QStringLiteral("20240331"), 2, QStringLiteral("B0"));
    // Must be posted before the snapshots below, because it writes entries of its own and the day
    // refusals depend on it.
    ASSERT_EQ(post(Variant(QStringLiteral("L-MARCH"))).value(0).ToInt(), 1);
    // The text is a fragment looked for in the message, so the wording around it may change. Each
    // case names the user and company too, which lets the same line be tried by another company
    // and by a user without rights.
    const struct {
        QString lines, user, company, text;
    } cases[] = {
        {"L-BLOCKED", "SYSADMIN", "1", "блокиран или неактивен"},
        {"L-INACTIVE", "SYSADMIN", "1", "блокиран или неактивен"},
        {"L-SAMEDAY", "SYSADMIN", "1", "амортизиран в книга \"СЧЕТОВОДНА\" до 20240331"},
        {"L-EARLIER", "SYSADMIN", "1", "до 20240331"},
        {"L-BELOW", "SYSADMIN", "1", "под нула"},
        {"L-NOBOOK", "SYSADMIN", "1", "не се води в амортизационна книга \"НЯМА\""},
        {"L-NOASSET", "SYSADMIN", "1", "няма дълготраен актив \"ДМА-9999\""},
        {"L-ZERO", "SYSADMIN", "1", "без сума"},
        {"L-TYPE", "SYSADMIN", "1", "видът на операцията (5)"},
        {"B9", "SYSADMIN", "1", "до 20240331"},
        {"L-GOOD", "SYSADMIN", "2", "няма 1 от посочените 1"},   // another company's line
        {"L-GOOD", "IVAN", "1", "няма права"},                   // a seller without the finish right
        {"", "SYSADMIN", "1", "няма редове"},
    };
    TLedgerCheck ledger(db);
    // Taken once, after all the setup. Each case must leave it equal, so a case that writes
    // something is named by its own failure.
    const QString before = books();
    for (const auto &c : cases) {
        // Declared inside the loop so that the message of an earlier case cannot satisfy a later
        // one.
        QString why;
        EXPECT_TRUE(post(Variant(c.lines), &why, c.user, c.company).isEmpty()) << qPrintable(c.lines);
        EXPECT_TRUE(why.contains(c.text)) << qPrintable(c.lines + QStringLiteral(": ") + why);
        EXPECT_EQ(books(), before) << qPrintable(c.lines);
    }
    // An annulment before the posting's day, of another company's line, without the annul right: refused.
    const QString march = value(QStringLiteral("SELECT Id FROM G_FAJnlLine_Archive WHERE SourceLine_Id = 'L-MARCH'"));
    QString why;
    // One day before the posting's 31.03, the nearest day that must be refused.
    EXPECT_TRUE(annul(march, QStringLiteral("20240330"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("по-ранна дата"))) << qPrintable(why);
    // The day is a valid one here, so the missing right is the only reason left to refuse.
    EXPECT_TRUE(annul(march, QStringLiteral("20240401"), &why, QStringLiteral("IVAN")).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("няма права"))) << qPrintable(why);
    EXPECT_TRUE(annul(QStringLiteral("NOTHING"), QStringLiteral("20240401"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("няма осчетоводен ред"))) << qPrintable(why);
    EXPECT_EQ(books(), before);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

TEST_F(FAPostingTest, TheLastDepreciationDayIsTheLastStandingInTheBook)
{
    // Calls the procedure directly, since it takes no user or session and the four leading
    // parameters of call() would not fit. A null day becomes the word "null", to be told apart
    // from an empty text.
    const auto last = [&](const QString &company, const QString &asset, const QString &book) {
        const SqlResult r =
            db.CallProcedure(QStringLiteral("usp_GetLastAmortizDate"),
                             {Variant(company), Variant(QStringLiteral("1")), Variant(asset), Variant(book)});
        return r.rows.value(0).value(0).IsNull() ? QStringLiteral("null") : VarToStr(r.rows.value(0).value(0));
    };
    EXPECT_EQ(last("1", "ДМА-0001", "ДАНЪЧНА"), "20240131");
    EXPECT_EQ(last("1", "ДМА-0001", "СЧЕТОВОДНА"), "20240131");
    EXPECT_EQ(last("1", "ДМА-0002", "ДАНЪЧНА"), "null");
    // The same asset id in company 2 has its own last day, so the search must go by company as
    // well as by asset and book.
    EXPECT_EQ(last("2", "ДМА-0001", "ДАНЪЧНА"), "20240229");
    // Annuls the depreciation of 31.01. Nothing earlier stands in the tax book, so the day falls
    // back to null.
    EXPECT_EQ(annul(QStringLiteral("FAD-1-1"), QStringLiteral("20240201")).value(0).ToInt(), 1);
    EXPECT_EQ(last("1", "ДМА-0001", "ДАНЪЧНА"), "null");
}

// The card's rule: the daily rate rounded up to 5 decimals over the days (fixed-asset journal mode), the basis spread
// over the period's months (accounting mode), whole months of 30.4375 days with 1 February to 1 March one month.
TEST_F(FAPostingTest, TheDepreciationRuleGivesTheCardsAmounts)
{
    // Basis in cents, rate in hundredths of a percent: 1200000 and 2000 are 12000.00 at 20%. A
    // year's 20% is about 0.000548 a day, rounded up to 0.00055. In accounting mode the rate plays
    // no part: 33.33% of 24000 over 12 months would be 666.60, but the row expects 24000 / 36. No
    // whole month gives no amount there, as the 27 days of February show.
    const struct {
        const char *reference, *posting;
        qint64 basis, rate;
        int months;
        bool accounting;
        // The reference day itself is not counted: 31.01 to 29.02 is 29 days. Whole months are
        // reported in both modes. From 1 to 31 January is 30 days and already one month, so
        // cutting 30 / 30.4375 down would give a wrong 0.
        int days, wholeMonths;
        qint64 amount100k;
    } cases[] = {
        {"20240131", "20240229", 1200000, 2000, 60, false, 29, 0, 19140000},   // 12000 x 0.00055 x 29 = 191.4
        {"20240101", "20240131", 3600000, 2000, 60, false, 30, 1, 59400000},   // 36000 x 0.00055 x 30 = 594
        {"20230201", "20230301", 3600000, 2000, 60, true, 28, 1, 60000000},    // the February rule: one month
        {"20230201", "20230228", 3600000, 2000, 60, true, 27, 0, 0},
        {"20240101", "20240131", 3600000, 2000, 60, true, 30, 1, 60000000},
        {"20240201", "20240301", 2400000, 3333, 36, true, 29, 1, 66666667},   // 24000 / 36 = 666.66667
        {"20240131", "20240131", 1200000, 2000, 60, false, 0, 0, 0},
        {"20240131", "20240201", 1200000, 2000, 60, false, 1, 0, 660000},
    };
    for (const auto &c : cases) {
        TDepreciationInput in;
        in.basisCents = c.basis;
        in.rateHundredths = c.rate;
        in.months = c.months;
        in.accounting = c.accounting;
        const TDepreciation d = DepreciationBetween(QDate::fromString(QLatin1String(c.reference), "yyyyMMdd"),
                                                    QDate::fromString(QLatin1String(c.posting), "yyyyMMdd"), in);
        // The two dates are printed with a failure to identify the row of the table.
        EXPECT_EQ(d.days, c.days) << c.reference << " " << c.posting;
        EXPECT_EQ(d.months, c.wholeMonths) << c.reference << " " << c.posting;
        EXPECT_EQ(d.amount100k, c.amount100k) << c.reference << " " << c.posting;
    }
}

// The server's rule agrees with the decimal oracle of the card to the cent, in both modes.
TEST_F(FAPostingTest, TheDepreciationRuleAgreesWithTheOracle)
{
    QString why;
    const QJsonDocument d = testkit::RunOracle(
        QStringLiteral(CORVAN_SOURCE_DIR "/fixedasset/assets/tests/oracle/fa_depreciation_oracle.py"),
        {QStringLiteral("fa.json")}, 0, &why);
    // A null document means the oracle gave no usable answer; why then tells the reason.
    ASSERT_FALSE(d.isNull()) << qPrintable(why);
    const QJsonArray cases = d.object().value(QStringLiteral("depreciation")).toArray();
    // A missing key gives an empty array, over which the loop would pass without checking
    // anything.
    ASSERT_GE(cases.size(), 50);
    for (const QJsonValue &v : cases) {
        const QJsonObject c = v.toObject();
        TDepreciationInput in;
        // The oracle writes decimals as text. The product must be rounded, not cut: 1.15 * 100 as
        // a double falls just below 115 and would lose a cent.
        in.basisCents = qRound64(c.value(QStringLiteral("basis")).toString().toDouble() * 100);
        in.rateHundredths = qRound64(c.value(QStringLiteral("rate")).toString().toDouble() * 100);
        in.months = c.value(QStringLiteral("periodMonths")).toInt();
        in.accounting = c.value(QStringLiteral("accounting")).toBool();
        const TDepreciation r = DepreciationBetween(
            QDate::fromString(c.value(QStringLiteral("reference")).toString(), QStringLiteral("yyyyMMdd")),
            QDate::fromString(c.value(QStringLiteral("posting")).toString(), QStringLiteral("yyyyMMdd")), in);
        EXPECT_EQ(r.days, c.value(QStringLiteral("days")).toInt());
        EXPECT_EQ(r.months, c.value(QStringLiteral("months")).toInt());
        // Compared as text with exactly 5 decimals, the form the oracle uses: 60000000 becomes
        // "600.00000".
        EXPECT_EQ(QString::number(double(r.amount100k) / 100000.0, 'f', 5),
                  c.value(QStringLiteral("amount")).toString());
        // Cents come from the amount already rounded to 5 decimals: 66666667 / 1000 rounds to
        // 66667 cents, so "666.67".
        EXPECT_EQ(QString::number(double(PostingKit::DivRound(r.amount100k, 1000)) / 100.0, 'f', 2),
                  c.value(QStringLiteral("cents")).toString());
    }
}

TEST_F(FAPostingTest, TheGenerationProposesWhatIsDueUpToTheDayAndItsLinesPost)
{
    // Only reads proposals; nothing enters the journal until a test inserts a line. The order by
    // asset id puts the car in row 0 and the van in row 1.
    const auto generate = [&](const QString &day, const QString &book) {
        return db.Execute(QStringLiteral("SELECT Id, TotalPrice, PostingDate, Checked, DepreciationAccount_Id, "
                                         "FA_PostGroup_Id, JournalBG_Id FROM fn_GenerateDeficitInAccOfAmort('%1', '1', "
                                         "'%2', 0, '1') ORDER BY Id")
                              .arg(day, book));
    };
    // The tax book to 29.02: the car from its last depreciation (31.01), the van not started; the inactive lift none.
    const SqlResult tax = generate(QStringLiteral("20240229"), QStringLiteral("ДАНЪЧНА"));
    ASSERT_EQ(tax.rows.size(), 1);
    EXPECT_EQ(VarToStr(tax.rows[0][0]), "ДМА-0001");
    EXPECT_EQ(QString::number(tax.rows[0][1].ToDouble(), 'f', 2), "574.20");   // 36000 x 0.00055 x 29
    EXPECT_EQ(DateTimeToQDate(tax.rows[0][2].ToDateTime()), QDate(2024, 2, 29));
    EXPECT_EQ(tax.rows[0][3].ToInt(), 1);
    // The account proposed is the one the accounting book's posting credits.
    EXPECT_EQ(VarToStr(tax.rows[0][4]), "241");
    // The accounting book to 31.03: the car two whole months (600 each), the van one (31 days of 30.4375: 48000 / 48).
    const SqlResult acc = generate(QStringLiteral("20240331"), QStringLiteral("СЧЕТОВОДНА"));
    // One row per asset however many months are due: the car's two months come as a single
    // 1200.00, from 36000 / 60 = 600 a month.
    ASSERT_EQ(acc.rows.size(), 2);
    EXPECT_EQ(QString::number(acc.rows[0][1].ToDouble(), 'f', 2), "1200.00");
    EXPECT_EQ(QString::number(acc.rows[1][1].ToDouble(), 'f', 2), "1000.00");
    // Nothing due before the last depreciation.
    EXPECT_TRUE(generate(QStringLiteral("20240131"), QStringLiteral("ДАНЪЧНА")).rows.isEmpty());

    // The proposed line posts through the journal; generated again for the same day it proposes nothing.
    TLedgerCheck ledger(db);
    // The proposed amount goes into the journal line as text with 2 decimals, because line() puts
    // it in the SQL as a number.
    line(QStringLiteral("L-GEN"), QStringLiteral("ДМА-0001"), QStringLiteral("ДАНЪЧНА"),
         QString::number(tax.rows[0][1].ToDouble(), 'f', 2), QStringLiteral("20240229"));
    ASSERT_EQ(post(Variant(QStringLiteral("L-GEN"))).value(0).ToInt(), 1);
    // The posting made 29.02 the last depreciation day in this book, so no days are left to
    // propose.
    EXPECT_TRUE(generate(QStringLiteral("20240229"), QStringLiteral("ДАНЪЧНА")).rows.isEmpty());
    EXPECT_EQ(ledger.Faults(), QStringList());
}

TEST_F(FAPostingTest, TheAccountingJournalsAssetLineWritesTheAssetEntryThroughTheSameChecks)
{
    TLedgerCheck ledger(db);
    // The line names the asset on one side and account 241 on the other. The document number is
    // built from the id, GJ-1 giving АМ-GJ-1, and the test finds the posted entry by it.
    const auto journalLine = [&](const QString &id, const QString &book, const QString &day) {
        db.Execute(
            QStringLiteral("INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, "
                           "AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, PostingDate, DocumentNo, "
                           "Amount, Amount_LCY, Description, FA_PostingType, DeprBook_Id, PostingGroup_Id) "
                           "VALUES ('%1', '1', '1', 'ОБЩ', 90, 4, 'ДМА-0001', 2, '241', '%3', 'АМ-%1', 600, "
                           "600, 'Амортизация', 2, '%2', 'ТРАНСП')")
                .arg(id, book, day));
    };
    // Works as call() does, for the accounting journal's procedure with the line id as its last
    // parameter. Here why is written without a check, so it must not be null.
    const auto payJournal = [&](const QString &id, QString *why) {
        try {
            return db
                .CallProcedure(QStringLiteral("usp_PostPayJournal"),
                               {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                                Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")), Variant(id)})
                .rows.value(0);
        } catch (const std::exception &e) {
            *why = QString::fromUtf8(e.what());
            // The type is spelled out because both returns must give the lambda the same type, and
            // empty braces would give none.
            return QList<Variant>();
        }
    };
    QString why;
    journalLine(QStringLiteral("GJ-1"), QStringLiteral("СЧЕТОВОДНА"), QStringLiteral("20240229"));
    ASSERT_EQ(payJournal(QStringLiteral("GJ-1"), &why).value(0).ToInt(), 1) << qPrintable(why);
    const QString doc = value(QStringLiteral("SELECT Document_Id FROM G_LFAEntry WHERE DocumentNo = 'АМ-GJ-1'"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', Amount) || ' ' || GLIntegrated FROM G_LFAEntry WHERE "
                                   "Document_Id = '%1'")
                        .arg(doc)),
              "-600.00 1");
    // The inserted line never mentions 603: the posting finds the cost account itself and ends
    // with the same two accounts as the fixed-asset journal.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || printf('%.2f', DebitAmount), ' ') FROM "
                                   "(SELECT * FROM G_LEntry WHERE Document_Id = '%1' ORDER BY Id)")
                        .arg(doc)),
              "603:600.00 241:0.00");
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The same day again, and a book that keeps depreciation out of the ledger: refused, nothing written.
    const QString once = books();
    journalLine(QStringLiteral("GJ-2"), QStringLiteral("СЧЕТОВОДНА"), QStringLiteral("20240229"));
    EXPECT_TRUE(payJournal(QStringLiteral("GJ-2"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("до 20240229"))) << qPrintable(why);
    // This day is later than the tax book's last depreciation of 31.01, so the day check is not
    // what refuses it. The message sends the user to the fixed-asset journal instead.
    journalLine(QStringLiteral("GJ-3"), QStringLiteral("ДАНЪЧНА"), QStringLiteral("20240229"));
    EXPECT_TRUE(payJournal(QStringLiteral("GJ-3"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("дневника за дълготрайни активи"))) << qPrintable(why);
    // Compares only the first number of the snapshot, the count of asset entries.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LFAEntry")).toInt() + 0, once.section(u'/', 0, 0).toInt());
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace FAPostingTestUnit
