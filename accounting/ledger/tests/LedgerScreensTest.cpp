// The accounting screens: the package's screen classes as it registers them, the rules the screens apply (read as
// tables of cases), and the screens against the real application server: opened by FormID with the demo data,
// the chart's sums recalculated from the list, the setup buttons of the posting groups, a new fiscal year, the
// numbering of a new dimension and a funds transfer dispatched and received from its card.
#include "accounting/funds/uFundsTransfer.h"
#include "accounting/ledger/LedgerRules.h"
#include "accounting/ledger/uClosingSuggestions.h"
#include "accounting/ledger/uEdAccountingPeriods.h"
#include "accounting/ledger/uGLAccounts.h"
#include "accounting/ledger/uPostingSetup.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/FormClasses.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QHash>
#include <gtest/gtest.h>

// Checks the accounting package at three depths: which screen classes are registered, what the
// pure functions in the ledger namespace return for tables of cases, and how the screens behave on
// a running server. The registration check works on a snapshot taken before the tests run. The
// server tests share one fixture: they log in, open a screen by its form number, execute its
// actions and read the result from the screen's dataset or through a second connection. Answers to
// messages and modal dialogs have to be queued in ui before the action that raises them, because
// the action does not return until it is answered.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace LedgerScreensTestUnit {

// The function-local static is filled on the first call and keeps its own copy of the list, so
// classes registered afterwards do not show up in it.
const QList<TFormClass> &classesAtStart()
{
    static const QList<TFormClass> classes = RegisteredFormClasses();
    return classes;
}
// Makes that first call during static initialisation instead of inside a test. The comma
// expression discards the list and yields true, which the registration test asserts.
const bool captured = (classesAtStart(), true);

// The package's 36 screen classes in the order of their units; false marks a class not built yet (the VAT
// ledgers and returns, the report generator, Intrastat, the VAT protocols, the credit register and the budgets).
const struct {
    const char *name;
    // Selects the expected number of registrations: exactly one for true, none for false.
    bool built;
} kScreenClasses[] = {
    {"TfGLAccounts", true},
    {"TfBrGLAccounts", true},
    {"TfBrGLEntry", true},
    {"TfEdBusinessPostGr", true},
    {"TfEdVATBusinessPGr", true},
    {"TfedG_VATedPostingSetup", true},
    {"TfEdGLPostSetup", true},
    {"TfGLSetup", true},
    {"TfAccountingJournal", true},
    {"TfEdVATLedgers", true},
    {"TfReportGenerator", true},
    {"TfEdAccountReports", true},
    {"TfEdVatReport", true},
    {"TfEdReportColumns", true},
    {"TfEdAccountingPeriods", true},
    {"TfBrAccountReportResult", true},
    {"TfIntrastatDeclaration", true},
    {"TfEdIntrastatJournal", true},
    {"TfEdVATMountLedger", true},
    {"TfEdAccountDimension", true},
    {"TfEdProtocol", true},
    {"TfEdPostProtocol", true},
    {"TfSelectTransferAccounts", true},
    {"TfEdFundsTransfer", true},
    {"TfBrFundsTransfer", true},
    {"TfBrPostFundsTransfer", true},
    {"TfEdPostFundsTransfer", true},
    {"TfCCRSetup", true},
    {"TfBrCCRCheck", true},
    {"TfCurrRevaluationJournal", true},
    {"TfEdAutoAccountPosting", true},
    {"TfAccountPostingSuggestion", true},
    {"TfCurrencyCorrectionSuggestion", true},
    {"TfEdBudget", true},
    {"TfEdGlobalDimension", true},
    {"TfBrGlobalDimension", true},
};

TEST(LedgerClassesTest, ThePackageRegistersEachBuiltScreenClassOnceAndNoDialogItMakesItself)
{
    ASSERT_TRUE(captured);
    // Ties the table to the stated package size, so adding or dropping a row without changing the
    // number stops the build.
    static_assert(std::size(kScreenClasses) == 36);
    // Counting instead of collecting names exposes duplicates: a class registered twice gives 2
    // and fails against 1.
    QHash<QString, int> count;
    for (const TFormClass &c : classesAtStart()) ++count[c.Name];
    // value() returns 0 for a name that was not registered and does not insert it, so a forgotten
    // registration fails with its class name in the message.
    for (const auto &c : kScreenClasses) EXPECT_EQ(count.value(QString::fromLatin1(c.name)), c.built ? 1 : 0) << c.name;
    // These two dialogs must stay out of the registry. The periods dialog, for one, is made by the
    // command that shows it.
    for (const char *made : {"TfAccPeriodsSetup", "TfSetNewBudgetData"})
        EXPECT_EQ(count.value(QString::fromLatin1(made)), 0) << made;
}

// ---- the rules -------------------------------------------------------------------------------------------------

QString day(TDateTime d)
{
    // Reduces a date to its day as text, so a time part cannot disturb a comparison and a failure
    // prints a readable date.
    return FormatDateTime(QStringLiteral("yyyymmdd"), d);
}

TEST(LedgerRulesTest, ANewFiscalYearProposesItsStartFromTheLastPeriod)
{
    // The current day is passed in and fixed here, which keeps the expectations independent of the
    // clock.
    const TDateTime today = EncodeDate(2024, 6, 15);
    // Without a last period the proposal is 1 January of the current year.
    EXPECT_EQ(day(ledger::ProposedFiscalYearStart(false, {}, false, today)), "20240101");
    // A last period already marked as opening a fiscal year is itself the proposed start, so the
    // new year begins on it and not a month later.
    EXPECT_EQ(day(ledger::ProposedFiscalYearStart(true, EncodeDate(2025, 1, 1), true, today)), "20250101");
    // Otherwise the proposal is the first day of the month after the last period; December 2024
    // rolls over to 1 January 2025.
    EXPECT_EQ(day(ledger::ProposedFiscalYearStart(true, EncodeDate(2024, 12, 1), false, today)), "20250101");
    // A period starting in mid-month still leads to the first of the next month: 17 March gives 1
    // April, not 17 April.
    EXPECT_EQ(day(ledger::ProposedFiscalYearStart(true, EncodeDate(2024, 3, 17), false, today)), "20240401");
}

TEST(LedgerRulesTest, TheStepsOfANewFiscalYearMakeItsPeriodsAndMarkTheFirstAndTheNextYears)
{
    // Each run yields count periods plus one closing entry that opens the following year, so 2
    // weeks give three dates and a count of 0 gives only the marked start. Each step is taken from
    // the previous date, not from the original start: by months, 31 January goes to 29 February
    // and then to 29 March. Thirty days from 31 January 2024 is 1 March, as that February has 29
    // days.
    const struct {
        const char *what;
        TDateTime start;
        int count, length;
        // When the last period starts on the very day of the new year, that day is left out of the
        // result because it already exists. The second case therefore begins with 20250201 and
        // holds 12 entries where the first holds 13.
        bool hasLast;
        TDateTime last;
        const char *periods;   // start days, "*" marking a new fiscal year
    } cases[] = {
        {"empty table, defaults",
         EncodeDate(2024, 1, 1),
         12,
         ledger::plMonth,
         false,
         {},
         "20240101* 20240201 20240301 20240401 20240501 20240601 20240701 20240801 20240901 20241001 20241101 "
         "20241201 20250101*"},
        {"the last period opens the year", EncodeDate(2025, 1, 1), 12, ledger::plMonth, true, EncodeDate(2025, 1, 1),
         "20250201 20250301 20250401 20250501 20250601 20250701 20250801 20250901 20251001 20251101 20251201 "
         "20260101*"},
        {"no periods", EncodeDate(2024, 3, 1), 0, ledger::plMonth, true, EncodeDate(2024, 2, 1), "20240301*"},
        {"quarters",
         EncodeDate(2024, 1, 1),
         4,
         ledger::plQuarter,
         false,
         {},
         "20240101* 20240401 20240701 20241001 20250101*"},
        {"weeks", EncodeDate(2024, 1, 1), 2, ledger::plWeek, false, {}, "20240101* 20240108 20240115*"},
        {"30 days", EncodeDate(2024, 1, 31), 1, ledger::pl30Days, false, {}, "20240131* 20240301*"},
        {"month ends", EncodeDate(2024, 1, 31), 2, ledger::plMonth, false, {}, "20240131* 20240229 20240329*"},
    };
    for (const auto &c : cases) {
        // Starts as false so that the check below proves the function sets it.
        bool valid = false;
        QStringList got;
        for (const ledger::TNewPeriod &p :
             ledger::FiscalYearPeriods(c.start, c.count, c.length, c.hasLast, c.last, &valid))
            got << day(p.StartingDate) + (p.NewFiscalYear ? QStringLiteral("*") : QString());
        EXPECT_TRUE(valid) << c.what;
        EXPECT_EQ(got.join(u' '), QString::fromLatin1(c.periods)) << c.what;
    }
    const QList<ledger::TNewPeriod> year =
        ledger::FiscalYearPeriods(EncodeDate(2024, 1, 1), 12, ledger::plMonth, false, {});
    // Descriptions are the Bulgarian month names. Index 11 is December, and the last entry is the
    // thirteenth, the January that opens the next year.
    EXPECT_EQ(year.first().Description, QStringLiteral("януари"));
    EXPECT_EQ(year[11].Description, QStringLiteral("декември"));
    EXPECT_EQ(year.last().Description, QStringLiteral("януари"));
    // The lengths are numbered from 0 to 6, so 7 is the first one out of range. The function then
    // clears the flag, which is why it starts as true here, and still returns a single entry; a
    // caller has to look at the flag and not at whether the list is empty.
    bool valid = true;
    EXPECT_EQ(ledger::FiscalYearPeriods(EncodeDate(2024, 1, 1), 12, 7, false, {}, &valid).size(), 1);
    EXPECT_FALSE(valid);
}

TEST(LedgerRulesTest, ANewDefinitionLineIsTheGreatestPlusAHundredRoundedHalfToEven)
{
    // The hundred is added first and the sum is then rounded to a whole hundred, with ties going
    // to the even one: 150 becomes 250 and rounds to 200, while 250 becomes 350 and rounds to 400.
    // 1049 becomes 1149 and gives 1100. Null, meaning there is no line yet, counts as 0 and gives
    // 100.
    const struct {
        Variant greatest;
        int line;
    } cases[] = {{Variant::Null(), 100}, {Variant(200), 300}, {Variant(150), 200},  {Variant(250), 400},
                 {Variant(100), 200},    {Variant(0), 100},   {Variant(1049), 1100}};
    for (const auto &c : cases)
        EXPECT_EQ(ledger::NextDefinitionLine(c.greatest), c.line) << VarToStr(c.greatest).toStdString();
}

TEST(LedgerRulesTest, TheClosingSuggestionProposesTodayTheMonthsOrTheYearsEnd)
{
    const TDateTime march15 = EncodeDate(2024, 3, 15);
    // With the first argument false the given day is returned unchanged.
    EXPECT_EQ(day(ledger::ProposedSuggestionDate(false, 0, march15)), "20240315");
    // Mode 1 gives the last day of the month before the given day, here 29 February of a leap
    // year.
    EXPECT_EQ(day(ledger::ProposedSuggestionDate(true, 1, march15)), "20240229");
    // Mode 2 gives the last day of the previous year.
    EXPECT_EQ(day(ledger::ProposedSuggestionDate(true, 2, march15)), "20231231");
    // In January the previous month lies in the previous year, so mode 1 has to step the year back
    // as well.
    EXPECT_EQ(day(ledger::ProposedSuggestionDate(true, 1, EncodeDate(2024, 1, 10))), "20231231");
}

TEST(LedgerRulesTest, TheReceiptChecksTheAccountTheAmountAndItsLimit)
{
    // The limit has a small tolerance: against 100 an entry of 100.004 passes and is handed on
    // unrounded, while 100.01 is refused. Text that is not a number, such as 1.2.3, gets the same
    // refusal as an empty amount. The text 0.00 is refused, but a plain 0 is accepted as zero.
    const struct {
        const char *account, *amount;
        double proposed;
        const char *refusal;
        double taken;
    } cases[] = {
        {"", "10", 100, "err_NotTransferAccountSelected", 0},
        {"КАСА", "", 100, "err_NoValueForFundsTransfer", 0},
        {"КАСА", "0.00", 100, "err_NoValueForFundsTransfer", 0},
        {"КАСА", "0", 100, "", 0},
        {"КАСА", "100.004", 100, "", 100.004},
        {"КАСА", "100.01", 100, "err_TransferAmountOverLimit", 0},
        {"КАСА", "1.2.3", 100, "err_NoValueForFundsTransfer", 0},
        {"КАСА", "55.5", 100, "", 55.5},
    };
    for (const auto &c : cases) {
        // The value -1 occurs in none of the cases, so an accepted entry whose amount was not
        // written would be noticed.
        double taken = -1;
        EXPECT_EQ(
            ledger::CheckReceiptEntry(QString::fromUtf8(c.account), QString::fromLatin1(c.amount), c.proposed, taken),
            QString::fromLatin1(c.refusal))
            << c.amount;
        // An empty refusal means the entry was accepted. Only then is the amount compared; after a
        // refusal its value is left open.
        if (!*c.refusal) EXPECT_DOUBLE_EQ(taken, c.taken) << c.amount;
    }
}

TEST(LedgerRulesTest, TheLocalAmountsOfATransferFollowItsRate)
{
    // The arguments are the amount, whether the transfer has a currency, the rate and the number
    // of decimals. Here 10.01 times 1.5 is 15.015, which rounds up to 15.02.
    EXPECT_DOUBLE_EQ(ledger::TransferLocalAmount(10.01, true, 1.5, 2), 15.02);
    EXPECT_DOUBLE_EQ(ledger::TransferLocalAmount(10.01, false, 1.5, 2), 10.01);   // no currency: copied
    EXPECT_DOUBLE_EQ(ledger::TransferLocalAmount(10.01, true, 0, 2), 10.01);      // no rate: copied
    // 2.675 has no exact binary form and is stored slightly below its decimal value, so naive
    // rounding of the double would give 2.67. The rule has to round the decimal value.
    EXPECT_DOUBLE_EQ(ledger::TransferLocalAmount(2.675, true, 1, 2), 2.68);       // half away from zero
}

TEST(LedgerRulesTest, TheTransferSuggestionFillsOneLinePerRowOnTheCardsOrTheListsSide)
{
    // Each row holds two accounts and an amount, in that order.
    const Variant rows =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("601")), Variant(QStringLiteral("123")), Variant(80.0)}),
                    VarArrayOf({Variant(QStringLiteral("702")), Variant(QStringLiteral("123")), Variant(-500.0)})});
    // The second argument is the number of rows to take and the last one chooses the card's side.
    // Each row becomes three values, so two rows give six.
    const TDefaultValues list = TransferLines(rows, 2, false);
    ASSERT_EQ(list.size(), 6);
    // On the list's side the two accounts of a row change places: the row's second account, 123,
    // comes first and 601 follows.
    EXPECT_EQ(VarToStr(list[0].Value), "123");
    EXPECT_EQ(VarToStr(list[1].Value), "601");
    // The first value of a row has SameLine false, which starts a new line; the other two stay on
    // it. Were it true, the values of both rows would land on one line.
    EXPECT_FALSE(list[0].SameLine);
    EXPECT_TRUE(list[1].SameLine && list[2].SameLine);
    EXPECT_EQ(list[5].FieldName, "Amount");
    EXPECT_EQ(VarToStr(list[5].Value), "-500");
    // Only one row is taken although two are passed, so the count decides and not the size of the
    // array. On the card's side the accounts keep the order of the row.
    const TDefaultValues card = TransferLines(rows, 1, true);
    ASSERT_EQ(card.size(), 3);
    EXPECT_EQ(VarToStr(card[0].Value), "601");
    EXPECT_EQ(VarToStr(card[1].Value), "123");
}

// ---- against the server ------------------------------------------------------------------------------------------

class LedgerScreensTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("ledger-screens")); }
    // Screens are freed first and the checking connection is dropped next, since it is connected
    // to the fixture's server; the base fixture is torn down last.
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // Returns null when no screen of class T is open after the request, so callers assert the
    // result before using it. A Null filter opens the screen unrestricted.
    template <class T> T *opened(int formId, const Variant &filter = Variant::Null())
    {
        RequestForm(formId, {so_Normal}, filter);
        return FindOpenScreen<T>();
    }
    // Reads one value over a connection separate from the screen's, so it shows what reached the
    // database and not what the screen merely holds. Queries join several columns into one text
    // where a single comparison should cover them all.
    QString stored(const QString &select)
    {
        // The connection is made on first use and kept until TearDown, so it also outlives a
        // change of user within a test. A login result of 0 is success.
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // Counts by walking the dataset and leaves the cursor on the first record. Any position found
    // earlier, for example by Locate, is lost; callers that read fields afterwards read the first
    // row.
    static int rows(TDataSet *ds)
    {
        int n = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) ++n;
        ds->First();
        return n;
    }
    // Null until stored() is first called.
    std::unique_ptr<TTestClient> peek;
};

TEST_F(LedgerScreensTest, TheMenuScreensOpenWithTheDemoData)
{
    login("SYSADMIN", "admin");
    const struct {
        int form;
        const char *cls;
        // Expected number of records in the master dataset; -1 checks only that the screen opens
        // with its dataset active.
        int rows;
    } cases[] = {
        {800, "TfBrGLAccounts", 33},
        {802, "TfEdBusinessPostGr", 3},
        {803, "TfEdVATBusinessPGr", 3},
        {805, "TfBrGlobalDimension", 2},
        {807, "TfEdAccountingPeriods", 13},
        {809, "TfEdAutoAccountPosting", -1},
        {940, "TfBrFundsTransfer", 3},
        {942, "TfBrPostFundsTransfer", 2},
        {370, "TfBrGLEntry", -1},
        {3190, "TfEdAccountDimension", -1},
        {804, "TfGLSetup", 1},
        {570, "TfEdGLPostSetup", -1},
        {580, "TfedG_VATedPostingSetup", -1},
        {4260, "TfAccountPostingSuggestion", -1},
        {4140, "TfCurrencyCorrectionSuggestion", -1},
        {801, "TfGLAccounts", -1},
        {806, "TfEdGlobalDimension", -1},
        {941, "TfEdFundsTransfer", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        RequestForm(c.form, {so_Normal});
        TfBase *screen = nullptr;
        // The class differs per case, so the form is looked up by its class name at run time. The
        // cast skips forms not derived from TfBase, and the loop ends at the first match.
        for (int i = 0; i < Screen()->FormCount() && !screen; ++i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->ClassName() == QLatin1String(c.cls))
                screen = f;
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->cdsMaster->Active());
        if (c.rows >= 0) EXPECT_EQ(rows(screen->cdsMaster), c.rows);
        // Closing the screens after each case keeps the next search from meeting a form left by an
        // earlier one.
        FreeScreens();
    }
}

TEST_F(LedgerScreensTest, TheListRecalculatesTheSumsOfTheChartAndRefreshes)
{
    login("SYSADMIN", "admin");
    auto *list = opened<TfBrGLAccounts>(800);
    ASSERT_NE(list, nullptr);
    // Queued before the action: the message appears while Execute is running and is answered with
    // OK there.
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    list->acCheckSumsAccountEnd->Execute();
    // Zero pending expectations proves that the success message was really shown; without this the
    // sums could be compared after an action that reported nothing.
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // The demo sale postings are summed: the clients' account equals its entries.
    EXPECT_EQ(
        stored(
            QStringLiteral("SELECT CAST(Balance AS VARCHAR(20)) FROM G_LAccount WHERE Comp_Id = '1' AND Id = '411'")),
        stored(QStringLiteral("SELECT CAST(ISNULL(SUM(DebitAmount - CreditAmount), 0) AS VARCHAR(20)) FROM G_LEntry "
                              "WHERE Comp_Id = '1' AND GLAccount_Id = '411'")));
}

TEST_F(LedgerScreensTest, TheSetupButtonOpensTheSetupsOfTheCurrentGroup)
{
    login("SYSADMIN", "admin");
    auto *groups = opened<TfEdBusinessPostGr>(802);
    ASSERT_NE(groups, nullptr);
    // The setup action works on the current record, so the group has to be made current first.
    ASSERT_TRUE(groups->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ЕС")), {}));
    auto *setup = dynamic_cast<TAction *>(groups->FindComponent(QStringLiteral("acSetup")));
    ASSERT_NE(setup, nullptr);
    setup->Execute();
    auto *setups = FindOpenScreen<TfEdGLPostSetup>();
    ASSERT_NE(setups, nullptr);
    // A single row shows that the screen was opened filtered to the chosen group. The count also
    // puts the cursor on that row for the field checks that follow.
    EXPECT_EQ(rows(setups->cdsMaster), 1);
    EXPECT_EQ(setups->cdsMaster->FieldByName(QStringLiteral("Gen_Bus_PostingGroup"))->AsString(), "ЕС");
    EXPECT_EQ(setups->cdsMaster->FieldByName(QStringLiteral("SalesAccount"))->AsString(), "702");
}

TEST_F(LedgerScreensTest, ANewFiscalYearFollowsTheLastPeriodAndIsSaved)
{
    login("SYSADMIN", "admin");
    auto *periods = opened<TfEdAccountingPeriods>(807);
    ASSERT_NE(periods, nullptr);
    // The screen's own dialog, made as the command makes it, with its controls: the proposed start, 12 months.
    TDateTime proposed{};
    // The lambda runs while the dialog is modal inside Execute. A failed ASSERT leaves only the
    // lambda and not the test, so the proposed date is carried out by reference and checked
    // afterwards.
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *dialog = dynamic_cast<TfAccPeriodsSetup *>(form);
            ASSERT_NE(dialog, nullptr);
            ASSERT_NE(dialog->dtpStartDate.get(), nullptr);
            proposed = dialog->dtpStartDate->Date();
            EXPECT_EQ(dialog->seNumberOfPeriods->Value(), 12);
            EXPECT_EQ(dialog->cbPeriodLength->ItemIndex(), int(ledger::plMonth));
            EXPECT_EQ(dialog->cbPeriodLength->Items()->Count(), int(ledger::PeriodLengthCaptions().size()));
            dialog->btnOk->Click();
        },
        QStringLiteral("TfAccPeriodsSetup"));
    periods->acCreateFiscalYear->Execute();
    EXPECT_EQ(day(proposed), "20250101");
    // The demo data has 13 periods, the last of them already opening 2025, so twelve months add 12
    // records and not 13. They are only in the screen's dataset until acSave runs.
    EXPECT_EQ(rows(periods->cdsMaster), 25);
    periods->acSave->Execute();
    // StartingDate is stored as yyyymmdd text, so MAX compares it in date order and it can be
    // joined to the count.
    EXPECT_EQ(stored(QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(10)) + ' ' + MAX(StartingDate) FROM "
                                    "G_LAccountingPeriods WHERE Comp_Id = '1'")),
              "25 20260101");
    EXPECT_EQ(
        stored(QStringLiteral("SELECT CAST(SUM(ISNULL(NewFiscalYear, 0)) AS VARCHAR(10)) FROM G_LAccountingPeriods "
                              "WHERE Comp_Id = '1'")),
        "3");
    // Cancelled: nothing more.
    ui.ExpectModal([](TCustomForm *form) { dynamic_cast<TfAccPeriodsSetup &>(*form).btnCancel->Click(); },
                   QStringLiteral("TfAccPeriodsSetup"));
    // The second run is cancelled in the dialog, so the dataset has to keep its 25 records.
    periods->acCreateFiscalYear->Execute();
    EXPECT_EQ(rows(periods->cdsMaster), 25);
}

TEST_F(LedgerScreensTest, ADimensionSavedWithoutACodeTakesTheNextNumberOfItsSeries)
{
    login("SYSADMIN", "admin");
    auto *card = opened<TfEdAccountDimension>(3190);
    ASSERT_NE(card, nullptr);
    card->acInsertRecord->Execute();
    TDataSet *m = card->cdsMaster;
    m->FieldByName(QStringLiteral("Account_Id"))->SetAsString(QStringLiteral("411"));
    m->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Аванси от Тракия Трейд"));
    // A code of blanks only must count as empty; otherwise the record would be saved under the
    // blanks instead of getting a number.
    m->FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("   "));
    card->acSave->Execute();
    // The code is assigned during the save and is not known beforehand, so the record is found by
    // its description.
    const QString id = stored(QStringLiteral("SELECT Id FROM G_LAccountDimension WHERE Comp_Id = '1' AND "
                                             "Description = 'Аванси от Тракия Трейд'"));
    // The exact number is left open: the code needs the prefix of the series and at least one
    // character after it.
    EXPECT_TRUE(id.startsWith(QStringLiteral("АН"))) << id.toStdString();
    EXPECT_GT(id.size(), 2);
}

TEST_F(LedgerScreensTest, ATransferIsDispatchedBySenderAndReceivedByTheReceiversCard)
{
    // The third argument selects the group the user works in. Group 1 is the sender of this
    // transfer and group 2 its receiver.
    login("SYSADMIN", "admin", "1");
    auto *card = opened<TfEdFundsTransfer>(941,
                                           FilterRows().Where(QStringLiteral("D_FundsTransfer.Id"), QStringLiteral("="),
                                                              Variant(QStringLiteral("FT-1-0001"))));
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "FT-1-0001");
    // The popup handler is called directly because it sets the caption of the posting item, which
    // depends on the side the logged-in group is on.
    card->popPostPopup(nullptr);
    EXPECT_EQ(card->miPost->Caption(), "Изпращане");
    ui.ExpectMessage(mrYes, QStringLiteral("изпратите"));
    card->acPostDocument->Execute();
    // Packs two columns into one number: 1 * 10 + 1 gives 11 only if the transfer is both shipped
    // and in status 1.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT CompletelyShiped * 10 + DocStatus FROM D_FundsTransfer WHERE Id = 'FT-1-0001'")),
        "11");
    // The open card must show the new state too, without being reopened.
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("CompletelyShiped"))->AsInteger(), 1);
    // The sender cannot receive it.
    ui.ExpectMessage(mrOk, QStringLiteral("не може да осчетоводи"));
    card->acPostDocument->Execute();
    // The first session's screens and then its data module are released before the other group
    // logs in, so nothing opened by the sender carries over.
    FreeScreens();
    dm.reset();

    // The receiving group receives 600 into a cash desk of the company, by a user with the finish right of the
    // transfer screen (the demo's sellers only read it).
    login("SYSADMIN", "admin", "2");
    card = opened<TfEdFundsTransfer>(941,
                                     FilterRows().Where(QStringLiteral("D_FundsTransfer.Id"), QStringLiteral("="),
                                                        Variant(QStringLiteral("FT-1-0001"))));
    ASSERT_NE(card, nullptr);
    card->popPostPopup(nullptr);
    EXPECT_EQ(card->miPost->Caption(), "Получаване");
    // Takes the place of the account dialog. The amount arrives as the proposed 1500 and leaves as
    // the 600 actually received, and returning true confirms the receipt.
    card->SelectAccounts = [](QString &account, double &amount, TDateTime &) {
        EXPECT_DOUBLE_EQ(amount, 1500);
        account = QStringLiteral("КАСА-СОФ");
        amount = 600;
        return true;
    };
    ui.ExpectMessage(mrYes, QStringLiteral("получите"));
    card->acPostDocument->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT CAST(ReceivedValue AS VARCHAR(20)) + ' ' + ReceiverBankAccount_Id FROM "
                                    "D_FundsTransfer WHERE Id = 'FT-1-0001'")),
              "600 КАСА-СОФ");
    // Debits and credits must cancel out over all entries of the document. The count of 4 covers
    // dispatch and receipt together and keeps an empty set or a doubled posting from passing.
    EXPECT_EQ(stored(QStringLiteral("SELECT CAST(SUM(DebitAmount) - SUM(CreditAmount) AS VARCHAR(20)) + ' ' + "
                                    "CAST(COUNT(*) AS VARCHAR(5)) FROM G_LEntry WHERE Document_Id = 'FT-1-0001'")),
              "0 4");
}

TEST_F(LedgerScreensTest, TheReceiptDialogListsTheAccountsAndTakesOnlyDigitsAndThePoint)
{
    login("SYSADMIN", "admin");
    auto *dialog = New<TfSelectTransferAccounts>(nullptr);
    // With no accounts to offer the method returns false, which tells the caller there is nothing
    // to choose from.
    EXPECT_FALSE(dialog->FillAccounts(Variant::Null(), 0));
    const Variant rows =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("КАСА-СОФ")), Variant(QStringLiteral("Каса София"))}),
                    VarArrayOf({Variant(QStringLiteral("ФИБ-BGN")), Variant(QStringLiteral("Банка"))})});
    ASSERT_TRUE(dialog->FillAccounts(rows, 2));
    // The first account is preselected, and what comes back is its code, not the name shown beside
    // it.
    EXPECT_EQ(dialog->ChosenAccount(), "КАСА-СОФ");
    dialog->cbxBankAccount->SetItemIndex(1);
    EXPECT_EQ(dialog->ChosenAccount(), "ФИБ-BGN");
    const struct {
        char16_t key;
        bool kept;
    } keys[] = {{u'7', true}, {u'.', true}, {u'\b', true}, {u'\r', true}, {u'a', false}, {u'-', false}, {u',', false}};
    for (const auto &k : keys) {
        // The handler receives the character by reference and sets it to zero to swallow the key.
        // Backspace and Enter have to pass or the field could not be edited or confirmed; the
        // comma is refused, since the decimal sign is the point.
        QChar c(k.key);
        dialog->edtAmountKeyPress(nullptr, c);
        EXPECT_EQ(c.unicode() != 0, k.kept) << int(k.key);
    }
    // Created without an owner, so the test frees it itself.
    dialog->Free();
}

TEST_F(LedgerScreensTest, ThePeriodsDialogOffersTheLengthsAndGivesBackWhatWasChosen)
{
    login("SYSADMIN", "admin");
    auto *dialog = New<TfAccPeriodsSetup>(nullptr);
    EXPECT_EQ(dialog->Caption(), "Създаване на счетоводен период");
    EXPECT_EQ(dialog->cbPeriodLength->Items()->Count(), 7);
    // These variables are both input and output: they fill the dialog's controls and receive the
    // user's choice.
    TDateTime start = EncodeDate(2025, 1, 1);
    int count = 12, length = ledger::plMonth;
    ui.ExpectModal([](TCustomForm *f) {
        auto *d = dynamic_cast<TfAccPeriodsSetup *>(f);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->seNumberOfPeriods->Value(), 12);
        d->seNumberOfPeriods->SetValue(4);
        d->cbPeriodLength->SetItemIndex(ledger::plQuarter);
        // Setting the modal result ends the dialog as accepted without a click on its button, so
        // the values must be read back from the controls after it closes.
        f->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->DoShowSetupForm(start, count, length), mrOk);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(length, int(ledger::plQuarter));
    // The start date was not touched in the dialog and has to come back unchanged.
    EXPECT_EQ(day(start), "20250101");
    dialog->Free();
}

// The VAT posting setup shows its fields on three pages: the group with the reverse-charge and unrealized VAT, the
// sales with the zero-VAT kinds of goods and services, the purchases with the purchase ledger; every label is a
// caption, never the column's name, and the pick lists offer their captions.
TEST_F(LedgerScreensTest, TheVATPostingSetupShowsItsPagesWithCaptionedFields)
{
    login("SYSADMIN", "admin");
    auto *setup = opened<TfedG_VATedPostingSetup>(580);
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(setup->cdsMaster->Active());
    // A page that is not found is skipped here and then makes the list comparison fail, so a
    // missing page and a wrong caption are both noticed.
    QStringList pages;
    for (const char *name : {"tsMainData", "tsSales", "tsPurchase"})
        if (auto *page = dynamic_cast<TTabSheet *>(setup->FindComponent(QString::fromLatin1(name))))
            pages << page->Caption();
    EXPECT_EQ(pages, (QStringList{"Група ДДС", "Продажби", "Доставки"}));
    QStringList fields;
    // Each line on the pages must be bound to a field of the master dataset, and a label equal to
    // the field's name means that its caption was forgotten.
    for (const TFieldLine &line : setup->FieldLines()) {
        fields << line.Field;
        TField *f = setup->cdsMaster->FindField(line.Field);
        ASSERT_NE(f, nullptr) << line.Field.toStdString();
        EXPECT_NE(f->DisplayLabel(), f->FieldName());
    }
    // Only the presence of these fields is required; further fields and their order are not
    // checked here.
    for (const char *field :
         {"Unrealized_VAT_Type", "Reverse_Chrg_VAT_Acc", "Reverse_Chrg_VATUnreal_Acc", "Adjust_for_PaymentDiscount",
          "VATIdentifier", "SalesVATAccount", "SalesVATUnreal_Account", "GoodsVATType", "ServicesVATType",
          "PurchaseVATAccount", "Purch_VATUnreal_Account", "PurchaseVATLedger"})
        EXPECT_TRUE(fields.contains(QString::fromLatin1(field))) << field;
    auto *goods = dynamic_cast<TDBComboBox *>(setup->FieldLine(QStringLiteral("GoodsVATType"))->Editor);
    ASSERT_NE(goods, nullptr);
    QStringList kinds;
    for (int i = 0; i < goods->Items()->Count(); ++i) kinds << goods->Items()->Strings(i);
    EXPECT_EQ(kinds, (QStringList{"Облагаема", "ВОД", "Износ", "Освободена"}));
    // The editor must show the caption belonging to the record's value, not the raw value.
    EXPECT_EQ(goods->Text(), "Облагаема");
}

// The GL entries (370) show their 27 columns in order, titled as the entries list is.
TEST_F(LedgerScreensTest, TheEntriesShowTheirColumnsInOrder)
{
    login("SYSADMIN", "admin");
    RequestForm(370, {so_Normal});
    auto *entries = FindOpenScreen<TfBrGLEntry>();
    ASSERT_NE(entries, nullptr);
    ASSERT_NE(entries->dbgMaster, nullptr);
    // Titles are collected in grid order and only for visible fields, so a hidden column does not
    // shift the comparison.
    QStringList titles;
    for (const TDBGridColumn &c : entries->dbgMaster->Columns())
        if (TField *f = entries->cdsMaster->FindField(c.FieldName); f && f->Visible()) titles << f->DisplayLabel();
    const QStringList expected{"Дата осчет.",
                               "Вид документ",
                               "ДокументNo",
                               "СметкаNo",
                               "ЗаписNo.",
                               "Кор.с-каNo",
                               "Описание",
                               "Сума",
                               "ДДС",
                               "Общ тип осч.",
                               "ОБСГ",
                               "ОСГА",
                               "Кор. с-ка вид",
                               "Транз-я No",
                               "Дебит сума",
                               "Кредит сума",
                               "Дата докум.",
                               "Външ.No",
                               "Тип изт.",
                               "Изт. No.",
                               "З-с ст-т",
                               "Числ. с-я",
                               "ДДС сч. гр.",
                               "ДДС сч.гр. арт.",
                               "Сума(вал.)",
                               "Дебит сума(вал.)",
                               "Кредит сума(вал.)"};
    // Only the leading titles are compared: extra columns after the expected ones are allowed,
    // while a missing, renamed or moved one fails.
    EXPECT_EQ(titles.mid(0, expected.size()), expected) << titles.join(u'|').toStdString();
}

}   // namespace LedgerScreensTestUnit
