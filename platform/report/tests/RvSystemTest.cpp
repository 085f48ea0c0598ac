/*
 * Drives TRvSystem through complete runs and checks where the pages end up: printer service,
 * preview hook or file. A print handler or a producer draws on the report object it is given, and
 * the destination gets the result only if the drawing ends without an abort or error. A fake
 * printer service and a handler object record what reaches them, and the tests compare these
 * records after Execute returns. The printer service and the default preview handler are
 * registered globally, so the fixture clears both after a test.
 */
#include "platform/report/RvSystem.h"

#include "PdfTools.h"
#include "platform/report/ReportBase.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace RvSystemTestUnit {

// A printer service that records what it is asked to print.
class TFakePrinters final : public IReportPrinters {
public:
    QStringList Printers() override { return {QStringLiteral("Office"), QStringLiteral("Store")}; }
    QString DefaultPrinter() override { return QStringLiteral("Office"); }
    bool SupportsDuplex(const QString &) override { return true; }
    // Counts and copies before deciding the result, so a failed print also raises calls and leaves
    // its document and job for the test to read.
    bool Print(const TReportDocument &Doc, const TReportPrintJob &Job, QString &Error) override
    {
        ++calls;
        printed = Doc;
        job = Job;
        if (!fail.isEmpty()) Error = fail;
        return fail.isEmpty();
    }
    bool SetupDialog(const QString &) override { return false; }

    int calls = 0;
    TReportDocument printed;
    TReportPrintJob job;
    // Empty means success; other text makes Print return false and becomes its error message.
    QString fail;
};

// Installs a fake printer service for one test and puts the previous one back.
class RvSystemTest : public ::testing::Test {
protected:
    // The fixture object outlives the test body, so the registered address stays valid throughout
    // the test.
    void SetUp() override { SetReportPrinters(&printers); }
    void TearDown() override
    {
        // Both registrations are global; left in place, they would point at objects of a finished
        // test when the next one runs.
        SetReportPrinters(nullptr);
        SetDefaultPreviewHandler(nullptr);
    }

    TFakePrinters printers;
};

// A report of n pages, each with a title line and ten numbered lines.
void pages(TBaseReport &r, int n)
{
    // The first page needs no NewPage, so the call is made only between pages: three pages take
    // two calls.
    for (int p = 1; p <= n; ++p) {
        if (p > 1) r.NewPage();
        // The size is set again for the title because the previous page ended in size 10.
        r.SetFont(QStringLiteral("Arial"), 14);
        r.PrintLeft(QStringLiteral("Страница %1 от отчета").arg(p), 0.5);
        r.SetFont(QStringLiteral("Arial"), 10);
        for (int l = 1; l <= 10; ++l) {
            r.NewLine();
            r.PrintLeft(QStringLiteral("ред %1.%2").arg(p).arg(l), 0.5);
        }
    }
}

// The object whose member function the report system's events are bound to.
class THandlers : public TObject {
public:
    // The system passes the report itself as Sender. The cast is unchecked, so this handler must
    // not be bound to an event with another kind of sender.
    void print(TObject *Sender) { pages(*static_cast<TBaseReport *>(Sender), pageCount); }
    // Form is a reference that the system keeps between phases: what omCreate stores there must
    // come back in omShow. The handler object itself serves as the form, so no window is needed.
    void preview(TRvSystem *System, TOverrideMode Mode, TObject *&Form)
    {
        previewPhases.push_back(Mode);
        if (Mode == omCreate) Form = this;
        if (Mode == omShow) {
            EXPECT_EQ(Form, this);
            // Keeps a copy to load after the run, which also shows that the snapshot is complete
            // before the preview opens.
            shownStream = System->OutputStream();
        }
    }
    // Has the same signature as preview, so one event type serves both hooks. It leaves the form
    // unset.
    void status(TRvSystem *System, TOverrideMode Mode, TObject *&)
    {
        statusPhases.push_back(Mode);
        statusAtPhase.push_back(System->StatusText());
    }

    int pageCount = 3;
    std::vector<TOverrideMode> previewPhases, statusPhases;
    QStringList statusAtPhase;
    QByteArray shownStream;
};

TEST_F(RvSystemTest, PrinterDestinationHandsThePagesAndTheJobSettingsToThePrinterService)
{
    THandlers h;
    TRvSystem rv(nullptr);
    rv.OnPrint = TNotifyEvent(&h, &THandlers::print);
    // The settings part ways on output: copies, collation, duplex and title travel in the
    // document, while the printer name and orientation go into the job.
    rv.SystemPrinter.Copies = 3;
    rv.SystemPrinter.Collate = false;
    rv.SystemPrinter.Duplex = TReportDuplex::On;
    rv.SystemPrinter.Orientation = poLandscape;
    rv.SystemPrinter.Printer = QStringLiteral("Store");
    rv.SystemPrinter.Title = QStringLiteral("Справка");
    ASSERT_TRUE(rv.Execute()) << rv.LastError().toStdString();
    // Three copies still make a single Print call with three pages; repeating them is left to the
    // printer service.
    ASSERT_EQ(printers.calls, 1);
    EXPECT_EQ(printers.printed.Pages.size(), 3u);
    EXPECT_EQ(printers.printed.Copies, 3);
    EXPECT_FALSE(printers.printed.Collate);
    EXPECT_EQ(printers.printed.Duplex, TReportDuplex::On);
    EXPECT_EQ(printers.printed.Title, QStringLiteral("Справка"));
    EXPECT_EQ(printers.job.Printer, QStringLiteral("Store"));
    EXPECT_TRUE(printers.job.Landscape);
    // An A4 sheet is 8.27 by 11.69 inches, so the long side is now the width. Orientation must
    // therefore take effect when the pages are made, not just when they are printed.
    EXPECT_EQ(printers.printed.Pages[0].Width, 11.69);   // landscape pages
    EXPECT_EQ(rv.Document().Pages.size(), 3u);

    // The snapshot of the run holds the same job settings.
    TReportDocument back;
    ASSERT_TRUE(ReportSnapshot::Load(rv.OutputStream(), back));
    EXPECT_EQ(back.Copies, 3);
    EXPECT_EQ(back.Pages.size(), 3u);
}

// Two ways to fail: the service reports an error, which must arrive unchanged in LastError, or
// there is no real service to ask.
TEST_F(RvSystemTest, APrinterThatFailsOrIsMissingGivesItsMessage)
{
    THandlers h;
    TRvSystem rv(nullptr);
    rv.OnPrint = TNotifyEvent(&h, &THandlers::print);
    printers.fail = QStringLiteral("Принтерът \"Store\" не е достъпен.");
    EXPECT_FALSE(rv.Execute());
    EXPECT_EQ(rv.LastError(), printers.fail);

    SetReportPrinters(nullptr);   // the headless default knows no printer
    EXPECT_FALSE(rv.Execute());
    EXPECT_FALSE(rv.LastError().isEmpty());
    // The one call is from the first run; the second never reached the fake.
    EXPECT_EQ(printers.calls, 1);
}

TEST_F(RvSystemTest, PreviewHookRunsItsFourPhasesWithTheSnapshot)
{
    THandlers h;
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdPreview;
    rv.OnPrint = TNotifyEvent(&h, &THandlers::print);
    rv.OnOverridePreview = TRvOverrideEvent(&h, &THandlers::preview);
    rv.OnOverrideStatus = TRvOverrideEvent(&h, &THandlers::status);
    ASSERT_TRUE(rv.Execute()) << rv.LastError().toStdString();
    // Comparing whole lists also catches a phase that is repeated, skipped or out of order.
    EXPECT_EQ(h.previewPhases, (std::vector<TOverrideMode>{omCreate, omShow, omWait, omFree}));
    EXPECT_EQ(h.statusPhases, (std::vector<TOverrideMode>{omCreate, omShow, omFree}));   // no wait without soWaitForOK
    TReportDocument shown;
    ASSERT_TRUE(ReportSnapshot::Load(h.shownStream, shown));
    EXPECT_EQ(shown.Pages.size(), 3u);
    EXPECT_EQ(printers.calls, 0);
}

// The same system runs twice, first with no preview handler at all and then with the global
// default, so a failed run must not block the next.
TEST_F(RvSystemTest, WithoutItsOwnHookThePreviewIsTheInstalledDefaultElseAnError)
{
    THandlers h;
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdPreview;
    rv.OnPrint = TNotifyEvent(&h, &THandlers::print);
    EXPECT_FALSE(rv.Execute());
    EXPECT_FALSE(rv.LastError().isEmpty());

    SetDefaultPreviewHandler(TRvOverrideEvent(&h, &THandlers::preview));
    ASSERT_TRUE(rv.Execute()) << rv.LastError().toStdString();
    EXPECT_EQ(h.previewPhases, (std::vector<TOverrideMode>{omCreate, omShow, omWait, omFree}));
}

// The option bits govern the status hook but not StatusSink: with options 0 the hook stays silent,
// while the sink still receives the text for pages 1 to 4.
TEST_F(RvSystemTest, StatusShowsTheRunInItsPhasesAndPagesAsTheyAreMade)
{
    const struct {
        uint16_t options;
        std::vector<TOverrideMode> phases;
    } cases[] = {
        {soShowStatus, {omCreate, omShow, omFree}},
        {soShowStatus | soWaitForOK, {omCreate, omShow, omWait, omFree}},
        {0, {}},
    };
    for (const auto &c : cases) {
        THandlers h;
        h.pageCount = 4;
        TRvSystem rv(nullptr);
        rv.SystemOptions = c.options;
        rv.OnPrint = TNotifyEvent(&h, &THandlers::print);
        rv.OnOverrideStatus = TRvOverrideEvent(&h, &THandlers::status);
        QStringList seen;
        rv.StatusSink = [&](const QString &text) { seen << text; };
        ASSERT_TRUE(rv.Execute()) << rv.LastError().toStdString();
        EXPECT_EQ(h.statusPhases, c.phases) << c.options;
        for (int p = 1; p <= 4; ++p) EXPECT_TRUE(seen.contains(QStringLiteral("Подготвя се страница %1").arg(p))) << p;
        // With options 0 nothing was recorded, and first or last must not be called on an empty
        // list. In the other cases the text has to change between omCreate and omFree.
        if (!h.statusAtPhase.isEmpty()) {
            EXPECT_NE(h.statusAtPhase.last(), h.statusAtPhase.first());
        }
    }
}

TEST_F(RvSystemTest, AbortFromTheStatusStopsTheRunAndOutputsNothing)
{
    for (TReportDest dest : {rdPrinter, rdPreview, rdFile}) {
        // The repeated run at the end of the rdPrinter round does print, so later rounds start
        // with calls at 1. Comparing with the earlier value isolates the aborted run.
        const int printedBefore = printers.calls;
        THandlers h;
        h.pageCount = 10;
        TRvSystem rv(nullptr);
        rv.DefaultDest = dest;
        // A new folder for each round starts empty, so a file left by the aborted run would show.
        auto folder = MakeTestFolder(QStringLiteral("rv-abort"));
        rv.OutputFileName = folder->filePath(QStringLiteral("out.pdf"));
        rv.OnPrint = TNotifyEvent(&h, &THandlers::print);
        rv.OnOverridePreview = TRvOverrideEvent(&h, &THandlers::preview);
        rv.StatusSink = [&](const QString &text) {
            // Stops the run at the third of ten pages, when two are already finished and have to
            // be thrown away.
            if (text == QStringLiteral("Подготвя се страница 3")) rv.Abort();
        };
        EXPECT_FALSE(rv.Execute());
        EXPECT_TRUE(rv.Aborted());
        EXPECT_FALSE(rv.LastError().isEmpty());
        EXPECT_EQ(printers.calls, printedBefore);
        EXPECT_TRUE(h.previewPhases.empty());
        EXPECT_TRUE(QDir(folder->path()).isEmpty());
        EXPECT_TRUE(rv.Document().Pages.empty());

        // The next run starts afresh.
        rv.StatusSink = nullptr;
        // The sink had to be removed first, or it would abort this run at page 3 as well.
        EXPECT_TRUE(rv.Execute()) << rv.LastError().toStdString();
        EXPECT_FALSE(rv.Aborted());
    }
}

TEST_F(RvSystemTest, AReportWithNoPagesOrAFailingHandlerOutputsNothing)
{
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdPrinter;
    EXPECT_FALSE(rv.Execute());   // neither a print handler nor a producer
    EXPECT_FALSE(rv.LastError().isEmpty());

    // Returning true is not enough: a page comes into being only when something is drawn, so
    // moving the cursor leaves the document empty.
    rv.SetProducer([](TBaseReport &r, QString &) {
        r.NewLine();   // moves the cursor but draws nothing
        return true;
    });
    EXPECT_FALSE(rv.Execute());
    EXPECT_EQ(rv.LastError(), QStringLiteral("Справката няма нито една страница."));

    // The return type is spelled out because the body only throws, and the lambda would otherwise
    // be deduced as void. The line drawn before the exception must not reach the printer.
    rv.SetProducer([](TBaseReport &r, QString &) -> bool {
        r.PrintLeft(QStringLiteral("half"), 1);
        throw Exception(QStringLiteral("Полето \"Qty\" липсва"));
    });
    EXPECT_FALSE(rv.Execute());
    EXPECT_EQ(rv.LastError(), QStringLiteral("Полето \"Qty\" липсва"));

    // A producer can also refuse without throwing; its own text then becomes LastError.
    rv.SetProducer([](TBaseReport &, QString &Error) {
        Error = QStringLiteral("Формата \"Фактура\" не е валидна");
        return false;
    });
    EXPECT_FALSE(rv.Execute());
    EXPECT_EQ(rv.LastError(), QStringLiteral("Формата \"Фактура\" не е валидна"));
    EXPECT_EQ(printers.calls, 0);
}

TEST_F(RvSystemTest, FileDestinationChoosesTheRendererByExtension)
{
    auto folder = MakeTestFolder(QStringLiteral("rv-files"));
    THandlers h;
    h.pageCount = 2;
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdFile;
    rv.OnPrint = TNotifyEvent(&h, &THandlers::print);
    // Extensions match without regard to case, as r.TXT shows. The expected beginnings are
    // compared as bytes, so the text file must be UTF-8 and start with the title itself, with no
    // byte order mark or indent.
    const struct {
        const char *name;
        const char *startsWith;
    } cases[] = {{"r.pdf", "%PDF-"},
                 {"r.TXT", "Страница 1 от отчета"},
                 {"r.html", "<!DOCTYPE html>"},
                 {"r.htm", "<!DOCTYPE html>"},
                 {"r.ndr", "CRVNDR"}};
    for (const auto &c : cases) {
        rv.OutputFileName = folder->filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(rv.Execute()) << c.name << ": " << rv.LastError().toStdString();
        QFile f(rv.OutputFileName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_TRUE(f.readAll().startsWith(QByteArray(c.startsWith))) << c.name;
    }
    rv.OutputFileName = folder->filePath(QStringLiteral("r.docx"));
    EXPECT_FALSE(rv.Execute());
    EXPECT_TRUE(rv.LastError().contains(QStringLiteral("r.docx")));
    EXPECT_FALSE(QFile::exists(rv.OutputFileName));
    // One file for each of the five accepted names; the refused docx adds none.
    EXPECT_EQ(QDir(folder->path()).entryList(QDir::Files).size(), 5);
}

TEST_F(RvSystemTest, AFolderThatCannotBeWrittenGivesAMessageAndLeavesNoFile)
{
    auto folder = MakeTestFolder(QStringLiteral("rv-unwritable"));
    // A plain file used as a folder blocks writing below it whatever the user's rights, which
    // permission bits would not do for root.
    QFile blocker(folder->filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();
    THandlers h;
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdFile;
    rv.OnPrint = TNotifyEvent(&h, &THandlers::print);
    // Covers a folder that does not exist, a path through a plain file, a system folder that takes
    // no new files, and no name at all.
    for (const QString &target :
         {folder->filePath(QStringLiteral("missing/r.pdf")), folder->filePath(QStringLiteral("not-a-folder/r.txt")),
          QStringLiteral("/proc/r.html"), QString()}) {
        rv.OutputFileName = target;
        EXPECT_FALSE(rv.Execute()) << target.toStdString();
        EXPECT_FALSE(rv.LastError().isEmpty());
        // An empty target has no path that the message could contain.
        if (!target.isEmpty()) {
            EXPECT_TRUE(rv.LastError().contains(QDir::toNativeSeparators(target))) << rv.LastError().toStdString();
        }
    }
    // Only the blocker may remain: the missing folder is not created on demand, and the Hidden
    // flag would reveal a leftover temporary file.
    EXPECT_EQ(QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("not-a-folder")});
}

TEST_F(RvSystemTest, AFailedRunLeavesAnExistingFileWhole)
{
    auto folder = MakeTestFolder(QStringLiteral("rv-keep"));
    const QString target = folder->filePath(QStringLiteral("kept.pdf"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old content");
    f.close();
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdFile;
    rv.OutputFileName = target;
    // Draws something first, so the run fails with a page under way rather than before any output
    // exists.
    rv.SetProducer([](TBaseReport &r, QString &) -> bool {
        r.PrintLeft(QStringLiteral("half"), 1);
        throw Exception(QStringLiteral("stopped"));
    });
    EXPECT_FALSE(rv.Execute());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The target may be replaced only by a finished report; opening it for writing at the start
    // would already have emptied it.
    EXPECT_EQ(f.readAll(), QByteArray("old content"));
    EXPECT_EQ(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(RvSystemTest, AVeryLargeReportReachesThePdf)
{
    auto folder = MakeTestFolder(QStringLiteral("rv-large"));
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdFile;
    rv.OutputFileName = folder->filePath(QStringLiteral("large.pdf"));
    rv.SetProducer([](TBaseReport &r, QString &) {
        for (int p = 1; p <= 2000; ++p) {
            if (p > 1) r.NewPage();
            r.PrintLeft(QStringLiteral("Лист %1").arg(p), 1);
            // The footer takes its number from the report, the line above from the loop; checking
            // both on one page shows that the two counts stay in step.
            r.PrintFooter(QStringLiteral("Page: %1").arg(r.CurrentPage()), TTabJustify::Right);
        }
        return true;
    });
    ASSERT_TRUE(rv.Execute()) << rv.LastError().toStdString();
    EXPECT_EQ(rv.Document().Pages.size(), 2000u);
    EXPECT_EQ(PdfPageCount(rv.OutputFileName), 2000);
    const QStringList pagesText = PdfText(rv.OutputFileName).split(u'\f');
    // The form feed after the last page can leave an empty piece at the end, so the list may be
    // longer than 2000. Page p is at index p - 1.
    ASSERT_GE(pagesText.size(), 2000);
    for (int p : {1, 999, 2000}) {
        EXPECT_TRUE(pagesText[p - 1].contains(QStringLiteral("Лист %1").arg(p))) << p;
        EXPECT_TRUE(pagesText[p - 1].contains(QStringLiteral("Page: %1").arg(p))) << p;
    }
}

TEST_F(RvSystemTest, ARunStartedFromItsOwnHookIsRefused)
{
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdPrinter;
    // Starts as true so that the check fails if the producer never runs.
    bool nested = true;
    rv.SetProducer([&](TBaseReport &r, QString &) {
        // Calls Execute while the outer run is still drawing. The inner call must return false
        // without disturbing the outer one, which goes on to print exactly once.
        nested = rv.Execute();
        r.PrintLeft(QStringLiteral("x"), 1);
        return true;
    });
    EXPECT_TRUE(rv.Execute()) << rv.LastError().toStdString();
    EXPECT_FALSE(nested);
    EXPECT_EQ(printers.calls, 1);
}

}   // namespace RvSystemTestUnit
