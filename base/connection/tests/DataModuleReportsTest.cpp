// The data module's report hooks in their four phases: the preview window made, shown (modally or not), waited for
// and freed; the status window showing the report's status, stopping it, waiting for the user's OK; the module's
// preview as the program's default preview.
#include "base/connection/DataModule.h"
#include "base/print/uPrintPreview.h"
#include "base/print/uPrintStatus.h"

#include "platform/report/ReportBase.h"
#include "platform/ui/ActnList.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenModuleFixture.h"
#include "testkit/ScreenServices.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace DataModuleReportsTestUnit {

namespace {

// Builds a document of n blank pages; the tests care about the page count alone.
TReportDocument pages(int n)
{
    TReportDocument doc;
    for (int i = 0; i < n; ++i) doc.Pages.push_back(TReportPage{});
    return doc;
}

// Gives each test a data module without screen tables and a separate report system whose output
// already holds four pages, so previews can be tested without running a report.
class DataModuleReportsTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<>(QStringLiteral("U1"));
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{});
        system = new TRvSystem(nullptr);
        system->OutputStream() = ReportSnapshot::Save(pages(4));
    }
    void TearDown() override
    {
        // The report system is test-owned and goes first. Clearing the default preview handler
        // keeps a hook bound by one test from reaching into the next, after its module is gone.
        delete system;
        SetDefaultPreviewHandler(TRvOverrideEvent());
        ScreenModuleTest::TearDown();
    }
    TDM &dm() { return *module->dm; }
    TRvSystem *system = nullptr;
};

}   // namespace

// Drives the hook through create, show, wait and free as the report engine would. The form
// variable carries the window between the phases and must be null after omFree.
TEST_F(DataModuleReportsTest, AModalPreviewIsMadeWithTheSystemsTitleAndSizeShowsItsOutputAndIsFreed)
{
    system->TitlePreview = QStringLiteral("Справка за продажби");
    system->SystemPreview.FormWidth = 700;
    system->SystemPreview.FormHeight = 500;
    TObject *form = nullptr;
    dm().RvSystemOverridePreview(system, omCreate, form);
    auto *preview = dynamic_cast<TfPrintPreview *>(form);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Owner(), &dm());
    EXPECT_EQ(preview->ReportSystem, system);
    EXPECT_EQ(preview->Caption(), QStringLiteral("Справка за продажби"));
    EXPECT_EQ(preview->Width(), 700);
    EXPECT_EQ(preview->Height(), 500);
    int shownPages = 0;
    // The handler runs while the preview is modal and has to close it, or the omShow call below
    // would not return.
    ui.ExpectModal([&](TCustomForm *f) {
        auto *p = static_cast<TfPrintPreview *>(f);
        shownPages = p->ScrollBox1->PageCount();
        p->actnFile_Exit->Execute();
    });
    dm().RvSystemOverridePreview(system, omShow, form);
    // Four is the page count stored by SetUp, which shows that the preview read the system's own
    // output.
    EXPECT_EQ(shownPages, 4);
    EXPECT_TRUE(preview->FormClosed);
    // The modal window has closed by now, so the wait phase must return at once.
    dm().RvSystemOverridePreview(system, omWait, form);
    dm().RvSystemOverridePreview(system, omFree, form);
    EXPECT_EQ(form, nullptr);
    // The report system's own output is left as it was.
    EXPECT_EQ(system->OutputStream(), ReportSnapshot::Save(pages(4)));
}

// Without soPreviewModal the show phase returns with the window still open, and the wait phase
// does the blocking.
TEST_F(DataModuleReportsTest, AModelessPreviewIsWaitedForUntilItIsHidden)
{
    // The complement of the flag is an int, so it is cast back to the 16 bits of the options
    // before masking.
    system->SystemOptions &= uint16_t(~soPreviewModal);
    TObject *form = nullptr;
    dm().RvSystemOverridePreview(system, omCreate, form);
    dm().RvSystemOverridePreview(system, omShow, form);
    auto *preview = dynamic_cast<TfPrintPreview *>(form);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->Visible());
    // Queued before the wait starts, so the exit action runs from the message loop inside omWait;
    // nothing else would end that wait.
    Application()->Queue([preview] { preview->actnFile_Exit->Execute(); });
    dm().RvSystemOverridePreview(system, omWait, form);
    EXPECT_FALSE(preview->Visible());
    dm().RvSystemOverridePreview(system, omFree, form);
    EXPECT_EQ(form, nullptr);
}

// Follows one status window through its life: not made without soShowStatus, then fed by
// StatusSink, then used to abort, and finally kept open until the user confirms.
TEST_F(DataModuleReportsTest, TheStatusWindowShowsTheStatusStopsTheReportAndWaitsForOk)
{
    TObject *form = nullptr;
    system->SystemOptions &= uint16_t(~soShowStatus);
    dm().RvSystemOverrideStatus(system, omCreate, form);
    // With the status option off the create phase leaves the form null, so later phases have no
    // window to work on.
    EXPECT_EQ(form, nullptr);

    system->SystemOptions |= soShowStatus | soWaitForOK;
    dm().RvSystemOverrideStatus(system, omCreate, form);
    auto *status = dynamic_cast<TfPrintStatus *>(form);
    ASSERT_NE(status, nullptr);
    dm().RvSystemOverrideStatus(system, omShow, form);
    EXPECT_TRUE(status->Visible());
    EXPECT_EQ(status->CancelButton->Caption(), QStringLiteral("Отказ"));
    ASSERT_TRUE(bool(system->StatusSink));
    system->StatusSink(QStringLiteral("Страница 3"));
    EXPECT_EQ(status->StatusLabel->Caption(), QStringLiteral("Страница 3"));
    // During printing a click asks the report to abort but leaves the window open, because the
    // report still has to come to its end.
    status->CancelButton->Click();
    EXPECT_TRUE(system->Aborted());
    EXPECT_FALSE(status->FormClosed);

    // In the wait phase the same button has become Ok. The queued click checks that first and then
    // closes the window, which lets omWait return.
    Application()->Queue([status] {
        EXPECT_EQ(status->CancelButton->Caption(), QStringLiteral("Ok"));
        EXPECT_EQ(status->CancelButton->ModalResult(), mrOk);
        status->CancelButton->Click();
    });
    dm().RvSystemOverrideStatus(system, omWait, form);
    EXPECT_TRUE(status->FormClosed);
    dm().RvSystemOverrideStatus(system, omFree, form);
    EXPECT_EQ(form, nullptr);
    // The sink must be empty after omFree, or a later status text would go to a freed window.
    EXPECT_FALSE(bool(system->StatusSink));
}

// Runs the module's own report system from start to end, so its hooks are called by the engine and
// not by the test.
TEST_F(DataModuleReportsTest, TheModulesReportSystemShowsItsStatusAndPreviewInTheModulesWindows)
{
    ASSERT_NE(dm().RvSystem, nullptr);
    TRvSystem *rv = dm().RvSystem;
    rv->DefaultDest = rdPreview;
    QStringList statusSeen;
    // The status window is looked up among the module's components during printing, because the
    // engine gives the print handler no direct access to it.
    rv->OnPrint = TNotifyEvent([&](TObject *Sender) {
        auto *report = static_cast<TBaseReport *>(Sender);
        // The status window is up while the pages are made, showing the engine's status.
        for (int i = 0; i < dm().ComponentCount(); ++i)
            if (auto *status = dynamic_cast<TfPrintStatus *>(dm().Components(i)))
                statusSeen << status->StatusLabel->Caption();
        report->NewLine();
        report->PrintLeft(QStringLiteral("ред"), 0.5);
    });
    int shownPages = 0;
    ui.ExpectModal([&](TCustomForm *f) {
        auto *p = static_cast<TfPrintPreview *>(f);
        EXPECT_EQ(p->Owner(), &dm());
        shownPages = p->ScrollBox1->PageCount();
        p->actnFile_Exit->Execute();
    });
    EXPECT_TRUE(rv->Execute()) << rv->LastError().toStdString();
    EXPECT_EQ(shownPages, 1);
    // One entry means the handler ran once and found exactly one status window.
    ASSERT_EQ(statusSeen.size(), 1);
    EXPECT_FALSE(statusSeen[0].isEmpty());
    // Both windows are gone afterwards.
    Application()->ProcessMessages();
    // Checked after the messages are processed, so that windows whose release was put off until
    // then are gone too.
    for (int i = 0; i < dm().ComponentCount(); ++i) {
        EXPECT_EQ(dynamic_cast<TfPrintStatus *>(dm().Components(i)), nullptr);
        EXPECT_EQ(dynamic_cast<TfPrintPreview *>(dm().Components(i)), nullptr);
    }
}

// A report system created elsewhere, with no preview hook of its own, must end up in the module's
// window through the default handler.
TEST_F(DataModuleReportsTest, AReportSystemWithoutItsOwnHookPreviewsInTheModulesWindow)
{
    dm().BindReportHooks();
    TRvSystem grid(nullptr);
    grid.DefaultDest = rdPreview;
    // Assigning the modal flag alone switches every other option off, the status window among
    // them.
    grid.SystemOptions = soPreviewModal;
    grid.OnPrint = TNotifyEvent([](TObject *Sender) {
        auto *report = static_cast<TBaseReport *>(Sender);
        report->NewLine();
        report->PrintLeft(QStringLiteral("ред"), 0.5);
        report->NewPage();
        report->NewLine();
        report->PrintLeft(QStringLiteral("ред 2"), 0.5);
    });
    // The handler prints one line, starts a new page and prints another, so two pages are
    // expected.
    int shownPages = 0;
    QString className;
    ui.ExpectModal([&](TCustomForm *f) {
        className = f->ClassName();
        auto *p = static_cast<TfPrintPreview *>(f);
        shownPages = p->ScrollBox1->PageCount();
        p->actnFile_Exit->Execute();
    });
    EXPECT_TRUE(grid.Execute()) << grid.LastError().toStdString();
    EXPECT_EQ(className, QStringLiteral("TfPrintPreview"));
    EXPECT_EQ(shownPages, 2);
}

}   // namespace DataModuleReportsTestUnit
