// The review screens, the VAT protocols and the VIES declaration against the real application server with the demo
// month: every menu screen opens, the ledger lines' footers and their renumbering in date order, the return's cells
// kept in step (the Part's cases), the protocol's margin and VAT, its posting refused in the closed period and
// posted and annulled otherwise, and the VIES declaration read for the range and written in both forms byte for byte,
// asking its range first when opened from the navigation.
#include "accounting/vat/uEdProtocol.h"
#include "accounting/vat/uEdVATLedgers.h"
#include "accounting/vat/uEdVATReport.h"
#include "base/exchange/uEdVIESDeclaration.h"

#include "base/connection/LocalData.h"
#include "base/formbases/uTableFilter.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace VatScreensTestUnit {

// Fixture for the tests that drive real screens against the test server. SetUp prepares the
// screens and logs in, and a test then opens a form by number, finds its window by class, sets
// fields or runs actions, and reads the dataset back. What reached the database is checked
// separately through a second client, created on first use. Dialogs are scripted: the expected
// answer is queued on ui before the step that raises it. Tests on ledgers, the return or the
// opened declaration start from generatedMarch, which must run first because those screens show
// what it generates.
class VatScreensTest : public ScreenServerTest {
protected:
    // A fatal assertion inside SetUpScreens only leaves that function, so HasFatalFailure is
    // tested here to keep the login from running on a half-built fixture.
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("vat-screens"));
        if (HasFatalFailure()) return;
        login("SYSADMIN", "admin");
    }
    // Screens go first, then the second client, and only then the base teardown, so nothing that
    // talks to the server outlives it.
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // Runs the select in a session of its own, so the result is what was saved and not what a
    // screen still holds in its dataset. The login is checked with EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The dummy select is there for its side effect: stored() creates and logs in the client if
    // there is none yet, so peek is never null on the next line.
    TrdmCorvanClient &peekClient()
    {
        stored(QStringLiteral("SELECT 1"));
        return peek->S();
    }
    // The VAT ledgers screen on March 2024 with the month generated.
    TfEdVATLedgers *generatedMarch()
    {
        // Returns null if the screen did not open, so callers must assert the pointer before using
        // it. Month and year are set before SetStartAndEndDate, which takes the range from them;
        // the month index counts from zero, so 2 is March. The success message is queued before
        // the click because the click is what shows it.
        RequestForm(1150, {so_Normal});
        auto *ledgers = FindOpenScreen<TfEdVATLedgers>();
        if (!ledgers) return nullptr;
        ledgers->cbMonths->SetItemIndex(2);
        ledgers->eYear->SetValue(2024);
        ledgers->SetStartAndEndDate();
        ui.ExpectMessage(mrOk, QStringLiteral("Генерирането на ДДС дневниците приключи успешно!"));
        ledgers->miGenVATLedgerALLClick(ledgers);
        return ledgers;
    }
    static double amount(TDataSet *ds, const char *name)
    {
        return ds->FieldByName(QString::fromLatin1(name))->AsFloat();
    }
    // The dataset must already be in edit state; callers call Edit() first. Dependent fields are
    // expected to be recomputed by the assignment itself, without a Post.
    static void set(TDataSet *ds, const char *name, double v)
    {
        ds->FieldByName(QString::fromLatin1(name))->SetAsFloat(v);
    }
    std::unique_ptr<TTestClient> peek;
};

TEST_F(VatScreensTest, TheMenuScreensOpenWithTheDemoData)
{
    // Rows are the exact master record counts for the demo data before anything is generated or
    // posted. Two form numbers share the class TfEdVatReport.
    const struct {
        int form;
        const char *cls;
        int rows;
    } cases[] = {
        {1150, "TfEdVATLedgers", 1},     {1140, "TfEdVatReport", 0}, {1142, "TfEdVatReport", 0},
        {3180, "TfEdVATMountLedger", 0}, {887, "TfEdProtocol", 1},   {888, "TfEdPostProtocol", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        RequestForm(c.form, {so_Normal});
        // Takes the first open form whose class name matches exactly; the cast skips forms that
        // are not TfBase screens.
        TfBase *screen = nullptr;
        for (int i = 0; i < Screen()->FormCount() && !screen; ++i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->ClassName() == QLatin1String(c.cls))
                screen = f;
        ASSERT_NE(screen, nullptr);
        // Checked apart from the count, since a screen with zero rows must still have its dataset
        // open.
        ASSERT_TRUE(screen->cdsMaster->Active());
        EXPECT_EQ(screen->cdsMaster->RecordCount(), c.rows);
        // Without this the search for 1142 could find the TfEdVatReport left open by 1140 and pass
        // wrongly.
        FreeScreens();
    }
}

TEST_F(VatScreensTest, TheLedgerLinesShowTheirSumsAndAreNumberedInDateOrder)
{
    TfEdVATLedgers *ledgers = generatedMarch();
    ASSERT_NE(ledgers, nullptr);
    // The lines screen takes its range from the ledgers screen, hence the whole of March in the
    // two date checks below.
    ledgers->miPreviewSaleVatLedgerClick(ledgers);
    auto *lines = FindOpenScreen<TfEdVatReport>();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->cdsMaster->RecordCount(), 4);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), lines->eStartDate->Date()), "20240301");
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), lines->eFinalDate->Date()), "20240331");
    EXPECT_EQ(lines->FooterOf(QStringLiteral("TotalBase")), "23000");
    EXPECT_EQ(lines->FooterOf(QStringLiteral("VAT20")), "950");
    // Numbers out of date order are renumbered by date and saved.
    TDataSet *m = lines->cdsMaster;
    for (m->First(); !m->Eof(); m->Next()) {
        m->Edit();
        m->FieldByName(QStringLiteral("Line_No"))
            ->SetAsInteger(10 - m->FieldByName(QStringLiteral("Line_No"))->AsInteger());
        m->Post();
    }
    // Recalculation must come before the save, as it assigns the new numbers and the save is what
    // stores them for the query below.
    lines->acRecalculate->Execute();
    lines->acSave->Execute();
    // The inner select orders by Line_No before the numbers are joined, so had the reversed
    // numbering survived, the documents would be listed backwards.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT group_concat(DocumentNo, ' ') FROM (SELECT DocumentNo FROM G_VATSalesLedger "
                              "WHERE TaxPeriod = '202403' ORDER BY Line_No)")),
        "0000001201 0000001202 0000001203 0000001204");
}

TEST_F(VatScreensTest, TheReturnKeepsItsComputedCellsInStep)
{
    TfEdVATLedgers *ledgers = generatedMarch();
    ASSERT_NE(ledgers, nullptr);
    ledgers->miMonthDeclarationPreviwClick(ledgers);
    auto *ret = FindOpenScreen<TfEdVATMountLedger>();
    ASSERT_NE(ret, nullptr);
    TDataSet *m = ret->cdsMaster;
    ASSERT_EQ(m->FieldByName(QStringLiteral("Id"))->AsString(), "202403");
    EXPECT_DOUBLE_EQ(amount(m, "SaleVATBaseAmount"), 23000);
    m->Edit();
    set(m, "SaleVATBaseAmount7", 100);
    // The total follows the single cell at once: 23000 plus the 100 just entered.
    EXPECT_DOUBLE_EQ(amount(m, "SaleVATBaseAmount"), 23100);
    // The first five values are entered, the last four expected. The credit is c41 + c42 * c33 +
    // c43, rounded to cents: 100 + 50.25 * 0.5 = 125.125 gives 125.13, and with a correction of
    // -30, 95.125 gives 95.13. Both are exact halves, so rounding half to even would fail here.
    // The difference from c20 lands in c50 when positive (200 - 125.13 = 74.87) and in c60 when
    // negative (100 - 130 gives 30); the other one stays 0.
    const struct {
        double c21, c41, c42, c33, c43;
        double c20, c40, c50, c60;
    } cases[] = {
        {100, 130, 0, 0, 0, 100, 130, 0, 30},
        {130, 100, 0, 0, 0, 130, 100, 30, 0},
        {100, 100, 0, 0, 0, 100, 100, 0, 0},
        {200, 100, 50.25, 0.5, 0, 200, 125.13, 74.87, 0},
        {200, 100, 50.25, 0.5, -30, 200, 95.13, 104.87, 0},
    };
    // All cases run on the same record without a reset, so each row must set all five inputs, and
    // results are compared only after the last of them is in.
    for (const auto &c : cases) {
        set(m, "SaleVATAmount20", c.c21);
        set(m, "PurchVATAmountFullTaxCredit", c.c41);
        set(m, "PurchVATAmountPartTaxCredit", c.c42);
        set(m, "ResultKoeficientPoCH73", c.c33);
        set(m, "PurchYearlyCorrection", c.c43);
        EXPECT_DOUBLE_EQ(amount(m, "SaleVATAmount"), c.c20);
        EXPECT_DOUBLE_EQ(amount(m, "ResultALLVATAmount"), c.c40);
        // These two are differences of amounts, where binary subtraction can leave a tiny error,
        // so a tolerance far below a cent is used.
        EXPECT_NEAR(amount(m, "ResultVATAmountForImport"), c.c50, 1e-9);
        EXPECT_NEAR(amount(m, "ResultVATAmountForGet"), c.c60, 1e-9);
    }
    // The record still holds the last case, which is why its 95.13 and 104.87 are expected in the
    // table.
    ret->acSave->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f %.2f', ResultALLVATAmount, ResultVATAmountForImport) FROM "
                                    "G_VATMonthLedger WHERE Id = '202403'")),
              "95.13 104.87");
    // A month never generated: told, nothing opened.
    FreeScreens<TfEdVATMountLedger>();
    // Index 4 is May, and the year is still 2024, hence 202405 in the message. Only the return was
    // freed above, so the ledgers screen is still usable and a return found afterwards could only
    // be a newly opened one.
    ledgers->cbMonths->SetItemIndex(4);
    ui.ExpectMessage(mrOk, QStringLiteral("Не е генерирана месечна декларация за 202405."));
    ledgers->miMonthDeclarationPreviwClick(ledgers);
    EXPECT_EQ(FindOpenScreen<TfEdVATMountLedger>(), nullptr);
}

TEST_F(VatScreensTest, AProtocolKeepsItsMarginPostsOutsideTheClosedPeriodAndIsAnnulled)
{
    RequestForm(887, {so_Normal});
    auto *card = FindOpenScreen<TfEdProtocol>();
    ASSERT_NE(card, nullptr);
    TDataSet *m = card->cdsMaster;
    ASSERT_EQ(m->FieldByName(QStringLiteral("Id"))->AsString(), "VP-1-0001");
    // The margin is sale less purchase, never below zero, and the VAT is contained in it: 1200 -
    // 1000 = 200, of which 200 * 20 / 120 = 33.33 is VAT and 166.67 base. At 9 percent, 109 splits
    // into 100 and 9. A sale below the purchase (1200 against 1300) gives zeros throughout.
    const struct {
        double purchase, sale, percent;
        double marge, base, vat, total;
    } cases[] = {
        {1000, 1200, 20, 200, 166.67, 33.33, 200}, {1300, 1200, 20, 0, 0, 0, 0}, {1000, 1109, 9, 109, 100, 9, 109}};
    m->Edit();
    for (const auto &c : cases) {
        set(m, "VATPercent", c.percent);
        set(m, "Purch_TotalVAT", c.purchase);
        set(m, "Sale_TotalVAT", c.sale);
        EXPECT_DOUBLE_EQ(amount(m, "Marge"), c.marge) << c.sale;
        EXPECT_DOUBLE_EQ(amount(m, "TotalValue"), c.base) << c.sale;
        EXPECT_DOUBLE_EQ(amount(m, "VATValue"), c.vat) << c.sale;
        EXPECT_DOUBLE_EQ(amount(m, "TotalVAT"), c.total) << c.sale;
    }
    // The posting groups' rate: a pair without a setup is told and keeps the rate.
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при извличане на ДДС ставка !"));
    // The last case left the rate at 9, so 9 shows that the failed lookup changed nothing. The
    // next assignment finds a setup and brings the rate to 20, on which the 33.33 posted later
    // depends.
    m->FieldByName(QStringLiteral("VATProd_PostingGroup"))->SetAsString(QStringLiteral("НЯМА"));
    EXPECT_DOUBLE_EQ(amount(m, "VATPercent"), 9);
    m->FieldByName(QStringLiteral("VATProd_PostingGroup"))->SetAsString(QStringLiteral("ДДС20"));
    EXPECT_DOUBLE_EQ(amount(m, "VATPercent"), 20);
    set(m, "Sale_TotalVAT", 1200);
    set(m, "Purch_TotalVAT", 1000);
    // Dated in the closed period (up to 31.12.2023): the server refuses, nothing is posted.
    m->FieldByName(QStringLiteral("ProtocolDate"))->SetAsDateTime(EncodeDate(2023, 12, 31));
    // The date is saved before posting is tried. Two dialogs follow in this order: the question,
    // answered yes, and then the refusal.
    card->acSave->Execute();
    ui.ExpectMessage(mrYes);
    ui.ExpectMessage(mrOk, QStringLiteral("0000000041"));
    card->acPostDocument->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT Posted FROM D_VATProtocol WHERE Id = 'VP-1-0001'")), "0");
    // The same record is edited again with a date in an open period; the refused attempt must not
    // have locked it.
    m->Edit();
    m->FieldByName(QStringLiteral("ProtocolDate"))->SetAsDateTime(EncodeDate(2024, 3, 15));
    card->acSave->Execute();
    ui.ExpectMessage(mrYes);
    card->acPostDocument->Execute();
    // The posted VAT is that of the 200 margin at 20 percent. SQLite's total() returns 0.0 rather
    // than NULL when there are no entries, which the check after the annulment can also rely on.
    EXPECT_EQ(stored(QStringLiteral("SELECT Posted || ' ' || printf('%.2f', (SELECT total(VATAmount) FROM G_VATEntry "
                                    "WHERE Document_Id = 'VP-1-0001')) FROM D_VATProtocol WHERE Id = 'VP-1-0001'")),
              "1 33.33");
    FreeScreens();
    RequestForm(888, {so_Normal});
    auto *posted = FindOpenScreen<TfEdPostProtocol>();
    ASSERT_NE(posted, nullptr);
    // The posted list was empty with the demo data, so the one row is the protocol posted above.
    ASSERT_EQ(posted->cdsMaster->RecordCount(), 1);
    // Stands in for the window that asks for reason and date. It checks that the protocol's own
    // date is offered, leaves it unchanged, and returns true to go on; the reason must come back
    // as AnnulDescription.
    posted->AskAnnulment = [](QString &reason, TDateTime &when) {
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), when), "20240315");
        reason = QStringLiteral("грешен протокол");
        return true;
    };
    ui.ExpectMessage(mrYes, QStringLiteral("анулирате"));
    posted->acAnnulDocument->Execute();
    // Only the sum of the entries is checked, so it holds whether the VAT is reversed by opposite
    // entries or removed.
    EXPECT_EQ(stored(QStringLiteral("SELECT Annul || ' ' || AnnulDescription || ' ' || printf('%.2f', (SELECT "
                                    "total(VATAmount) FROM G_VATEntry WHERE Document_Id = 'VP-1-0001')) FROM "
                                    "D_VATProtocol WHERE Id = 'VP-1-0001'")),
              "1 грешен протокол 0.00");
}

// The recalculation posts every line again: a header whose sale value does not follow its lines (700 + 500) takes
// their sum and the margin of it; a line saved without a number is numbered after the greatest. The post button drops
// down posting and posting with printing.
TEST_F(VatScreensTest, TheRecalculationTakesEveryLinesSaleValueAndNumbersUnnumberedLines)
{
    // The data is changed before the screen opens, so the screen loads the mismatched header and
    // the line whose Line_No of 0 means unnumbered.
    ASSERT_EQ(peekClient().ExecuteSQLScript(QStringLiteral(
                  "UPDATE D_VATProtocol SET Sale_TotalVAT = 999, Purch_TotalVAT = 1000 WHERE Id = 'VP-1-0001'; "
                  "INSERT INTO D_VATProtocolLine (Comp_Id, Protocol_Id, Line_No, Description, Sale_TotalVAT) VALUES "
                  "('1', 'VP-1-0001', 0, 'Джанти', 60)")),
              0);
    RequestForm(887, {so_Normal});
    auto *card = FindOpenScreen<TfEdProtocol>();
    ASSERT_NE(card, nullptr);
    TDataSet *m = card->cdsMaster;
    ASSERT_EQ(m->FieldByName(QStringLiteral("Id"))->AsString(), "VP-1-0001");
    // Loading alone leaves the wrong 999 in place; only the recalculation corrects it.
    EXPECT_DOUBLE_EQ(amount(m, "Sale_TotalVAT"), 999);
    card->acReCalcDocument->Execute();
    // 700 + 500 + 60 = 1260, so the margin over 1000 is 260, with 260 * 20 / 120 = 43.33 VAT and
    // 216.67 base. Had 999 been kept, the margin would be 0.
    EXPECT_DOUBLE_EQ(amount(m, "Sale_TotalVAT"), 1260);
    EXPECT_DOUBLE_EQ(amount(m, "Marge"), 260);
    EXPECT_DOUBLE_EQ(amount(m, "TotalValue"), 216.67);
    EXPECT_DOUBLE_EQ(amount(m, "VATValue"), 43.33);
    QStringList numbers;
    for (card->cdsDetail->First(); !card->cdsDetail->Eof(); card->cdsDetail->Next())
        numbers << card->cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsString();
    // Sorted so that the order of the detail rows does not matter. The sort is by text, which is
    // enough for single digits.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
    auto *button = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("btnPost")));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->PopupMenu(), nullptr);
    QStringList commands;
    for (int i = 0; i < button->PopupMenu()->Items()->Count(); ++i)
        commands << button->PopupMenu()->Items()->Items(i)->Caption();
    EXPECT_EQ(commands, (QStringList{"Осчетоводи", "Осчетоводяване и печат"}));
}

TEST_F(VatScreensTest, TheVIESDeclarationFromTheNavigationAsksItsRangeFirst)
{
    // Only a visible window counts, so one that is closed but still listed is not found. The cast
    // on the null gives both returns the same type, as the deduced return type requires.
    auto paramWindow = [] {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *w = dynamic_cast<TfTableFilter *>(Screen()->Forms(i)); w && w->Visible()) return w;
        return static_cast<TfTableFilter *>(nullptr);
    };
    // Rows are searched from 1, so a found row is above 0 and -1 means no such caption.
    auto rowOf = [](TfTableFilter *w, const char *caption) {
        for (int r = 1; r < w->sgMain->RowCount(); ++r)
            if (w->sgMain->Cells(TfTableFilter::colField, r) == QString::fromUtf8(caption)) return r;
        return -1;
    };
    // Closed without a range: the screen goes too.
    RequestForm(11090, {so_Normal});
    auto *vies = FindOpenScreen<TfEdVIESDeclaration>();
    ASSERT_NE(vies, nullptr);
    // While the range is being asked the screen exists but is hidden, and its dataset has not been
    // opened.
    EXPECT_FALSE(vies->Visible());
    EXPECT_FALSE(vies->cdsMaster->Active());
    ASSERT_NE(paramWindow(), nullptr);
    EXPECT_EQ(paramWindow()->Owner(), vies);
    paramWindow()->Close();
    // Lets queued messages run before looking, so that closing work left to the message loop is
    // done.
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdVIESDeclaration>(), nullptr);

    RequestForm(11090, {so_Normal});
    // Looked up again, since the screen from the first attempt is gone and the old pointer must
    // not be used.
    vies = FindOpenScreen<TfEdVIESDeclaration>();
    ASSERT_NE(vies, nullptr);
    TfTableFilter *window = paramWindow();
    ASSERT_NE(window, nullptr);
    const int from = rowOf(window, "Начална дата"), to = rowOf(window, "Крайна дата");
    ASSERT_GT(from, 0);
    ASSERT_GT(to, 0);
    // A value that is no date is said (by the window); nothing is read and the window stays for another try.
    window->SetCellText(TfTableFilter::colValue, from, QStringLiteral("01.03.2024"));
    window->SetCellText(TfTableFilter::colValue, to, QStringLiteral("абв"));
    ui.ExpectMessage(mrOk, QStringLiteral("Крайна дата - Грешно въведена дата"));
    window->btnOk->Click();
    Application()->ProcessMessages();
    // Shows that the message did appear: its expectation has been used up.
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_FALSE(vies->Visible());
    // The same window is still open with the start date already entered, so only the end date is
    // typed again.
    ASSERT_EQ(paramWindow(), window);
    // March typed as the user types dates: the declaration of the demo month with its two partners.
    window->SetCellText(TfTableFilter::colValue, to, QStringLiteral("31.03.2024"));
    window->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(paramWindow(), nullptr);
    ASSERT_TRUE(vies->Visible());
    ASSERT_TRUE(vies->cdsMaster->Active());
    EXPECT_EQ(vies->cdsMaster->FieldByName(QStringLiteral("VIESRowCount"))->AsInteger(), 2);
    // The declaration's date is the last day of the range.
    EXPECT_EQ(vies->cdsMaster->FieldByName(QStringLiteral("InvDate"))->AsString(), "20240331");
    EXPECT_EQ(vies->cdsDetail->RecordCount(), 2);
    // Asked again for February, which has no intra-Community supplies: the lines follow the range.
    vies->acTableFilter->Execute();
    window = paramWindow();
    ASSERT_NE(window, nullptr);
    // The window offers the range used last, so both dates have to be replaced.
    EXPECT_EQ(window->sgMain->Cells(TfTableFilter::colValue, rowOf(window, "Начална дата")), "01.03.2024");
    window->SetCellText(TfTableFilter::colValue, rowOf(window, "Начална дата"), QStringLiteral("01.02.2024"));
    window->SetCellText(TfTableFilter::colValue, rowOf(window, "Крайна дата"), QStringLiteral("29.02.2024"));
    window->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(vies->cdsMaster->FieldByName(QStringLiteral("VIESRowCount"))->AsInteger(), 0);
    EXPECT_EQ(vies->cdsDetail->RecordCount(), 0);
    // Update() re-evaluates the action's state, which is then read directly; with no lines there
    // is nothing to export.
    vies->acExportTXT->Update();
    EXPECT_FALSE(vies->acExportTXT->Enabled());
}

TEST_F(VatScreensTest, TheVIESDeclarationReadsItsRangeAndWritesBothFormsByteForByte)
{
    TfEdVATLedgers *ledgers = generatedMarch();
    ASSERT_NE(ledgers, nullptr);
    // Opened from the ledgers the screen takes their range, so no range window is answered here
    // and the lines are there at once.
    ledgers->miVIESDeclarationPreviewClick(ledgers);
    auto *vies = FindOpenScreen<TfEdVIESDeclaration>();
    ASSERT_NE(vies, nullptr);
    EXPECT_EQ(vies->cdsMaster->FieldByName(QStringLiteral("VIESRowCount"))->AsInteger(), 2);
    EXPECT_EQ(vies->cdsDetail->RecordCount(), 2);
    vies->acExportCSV->Update();
    EXPECT_TRUE(vies->acExportCSV->Enabled());
    const auto folder = MakeTestFolder(QStringLiteral("vies-screen"));
    // std::tuple deduces const char * for the literals whatever their length, so both entries have
    // one type, as the braced list needs.
    for (const auto &[kind, file, golden] :
         {std::tuple{etTXT, "vies.txt", "vies_demo.txt"}, std::tuple{etCSV, "vies.csv", "vies_demo.csv"}}) {
        const QString name = folder->path() + QStringLiteral("/") + QString::fromLatin1(file);
        // The answers are queued in the order they are used: the file name first, then the message
        // that ends the export.
        ui.ExpectSaveFile(name);
        ui.ExpectMessage(mrOk, QStringLiteral("Операцията приключи успешно"));
        vies->ExportData(kind);
        QFile written(name),
            expected(QStringLiteral(CORVAN_SOURCE_DIR "/base/exchange/tests/golden/") + QString::fromLatin1(golden));
        // Opened without text mode, so line ends and encoding are compared as written. A file that
        // cannot be opened stops the test, since two unopened files would both read as empty and
        // compare equal.
        ASSERT_TRUE(written.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly)) << file;
        EXPECT_EQ(written.readAll(), expected.readAll()) << file;
    }
    // Cancelled: nothing written, nothing shown.
    ui.ExpectSaveFile(QString());
    vies->ExportData(etTXT);
    // The queued answer is used up, so the export did ask for a file name before giving up.
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

}   // namespace VatScreensTestUnit
