// Printing reports to a real print queue: the queue CorvanPDF of the fixture's own CUPS scheduler (cups-pdf
// backend), whose PDF files are read back with poppler's tools.
#include "platform/qt/QtReportPrinters.h"
#include "platform/report/ReportBase.h"
#include "platform/report/RvSystem.h"
#include "platform/qt/QtUserInput.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <pwd.h>
#include <unistd.h>

namespace QtCupsPrintingTestUnit {

// Sends reports through the print service to a CUPS queue that writes PDF files, then reads those
// files back as text and compares them page by page. A test gives its job a unique title, prints,
// waits until a whole PDF with that title appears in one of the output folders, and splits its
// text into pages. Other tests cover refused jobs, bad requests and the setup dialog. This
// variable exists for its initializer, which registers the Qt environment before the tests run;
// googletest owns the object and deletes it.
static ::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

const QString kQueue = QStringLiteral("CorvanPDF");

// Gives back the standard output, or an empty string when the program cannot start, takes longer
// than 60 seconds or ends with a non-zero code. Callers treat an empty result as "nothing
// readable", so a failure needs no handling of its own.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The folders cups-pdf writes to (its configuration's Out, with ${HOME} the printing user's home, and the folder
// of anonymous jobs), as /etc/cups/cups-pdf.conf names them.
QStringList outputFolders()
{
    // These defaults stay in force when the configuration cannot be opened or does not set the
    // key.
    QString out = QStringLiteral("${HOME}/PDF");
    QString anon = QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QString &raw : QString::fromUtf8(conf.readAll()).split(u'\n')) {
            const QString line = raw.trimmed();
            // The space belongs to the key, so longer keys that begin with Out do not match, nor
            // do lines commented out with #. If a key appears twice, the last line wins.
            if (line.startsWith(QLatin1String("Out "))) out = line.mid(4).trimmed();
            if (line.startsWith(QLatin1String("AnonDirName "))) anon = line.mid(12).trimmed();
        }
    }
    const passwd *pw = getpwuid(getuid());
    // The home folder comes from the user database, not from the HOME variable, which may point
    // elsewhere in a test run. With a home of /home/tester the default becomes /home/tester/PDF.
    out.replace(QStringLiteral("${HOME}"), pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath());
    out.replace(QStringLiteral("${USER}"), pw ? QString::fromLocal8Bit(pw->pw_name) : QString());
    return {out, anon};
}

// Without a running scheduler the tests are skipped, not failed, so the suite can also run on
// machines where CUPS cannot be started.
class CupsPrinting : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        const QString dir = qEnvironmentVariable("CORVAN_CUPS_DIR");
        // Only whether this file can be opened counts; its content is not read. The empty folder
        // name is tested first, so "/server" in the root is never opened.
        QFile server(dir + QStringLiteral("/server"));
        if (dir.isEmpty() || !server.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "the fixture could not start a CUPS scheduler (see " << dir.toStdString()
                         << "/log and the fixture's output)";
    }

    // The PDF cups-pdf made for the job titled title: waits (bounded) until the file is there and whole.
    static QString waitForPdf(const QString &title)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            for (const QString &folder : outputFolders()) {
                for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
                    // Part of the name is enough, as the backend may add to the title. This is why
                    // titles have to be unique: an older file with the same title would be taken
                    // for this job's.
                    if (!f.fileName().contains(title)) continue;
                    // A file still being written makes pdfinfo fail, run then returns an empty
                    // string, and the file is tried again on the next pass.
                    if (run(QStringLiteral("pdfinfo"), {f.filePath()}).contains(QStringLiteral("Pages:")))
                        return f.filePath();
                }
            }
            QThread::msleep(100);
        }
        return QString();
    }

    static QStringList pagesOf(const QString &pdf)
    {
        // pdftotext ends each page with a form feed, so three pages split into four parts, the
        // last one empty. If it fails, the single empty part is dropped too and the result is an
        // empty list.
        QStringList pages =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
        return pages;
    }

    // Yields for example CorvanTestthreex4711x1: the process id keeps runs apart, the counter
    // keeps the jobs of one run apart. Only letters and digits are used, so that the title can be
    // found unchanged in the file name.
    static QString uniqueTitle(const char *what)
    {
        static int n = 0;
        return QStringLiteral("CorvanTest%1x%2x%3").arg(QLatin1String(what)).arg(getpid()).arg(++n);
    }
};

// Three pages, each with its number in texts the test finds again, in Cyrillic and Latin. One font size only:
// the queue's PostScript round trip (pdftocairo, then ghostscript inside cups-pdf) turns a glyph that is used
// at a second size into a drawing without its character, which pdftotext cannot read back; what is printed on
// paper is the same either way.
bool threePages(TBaseReport &r, QString &)
{
    for (int p = 1; p <= 3; ++p) {
        // The report starts on its first page, so only the later ones need a new page; an
        // unconditional call would leave a blank page in front.
        if (p > 1) r.NewPage();
        r.SetFont(QStringLiteral("Arial"), 11);
        r.Font().Bold = true;
        r.NewLine();
        r.PrintLeft(QStringLiteral("Справка страница %1").arg(p), 0.75);
        r.Font().Bold = false;
        r.NewLine();
        r.NewLine();
        r.SetTab(0.75, TTabJustify::Left, 3.0, 3.0, 15, 0);
        // The second tab starts at 3.75, where the first one ends (0.75 + 3.0). The two PrintTab
        // calls below fill them in this order.
        r.SetTab(3.75, TTabJustify::Right, 1.5, 3.0, 15, 0);
        r.PrintTab(QStringLiteral("Артикул %1").arg(p));
        // Gives 100.50, 200.50 and 300.50, so each page has an amount the other two lack.
        r.PrintTab(QStringLiteral("%1.50").arg(p * 100));
        r.PrintFooter(QStringLiteral("Page: %1").arg(p), TTabJustify::Right);
    }
    return true;
}

TEST_F(CupsPrinting, TheQueueIsListedAndTheServiceIsInstalledWithTheUiService)
{
    // Both ways of reaching the service must lead to the same object; the cast below then shows
    // that it is the Qt implementation.
    EXPECT_EQ(InstalledReportPrinters(), &ReportPrinters());
    EXPECT_NE(dynamic_cast<TQtReportPrinters *>(&ReportPrinters()), nullptr);
    EXPECT_TRUE(ReportPrinters().Printers().contains(kQueue)) << ReportPrinters().Printers().join(u',').toStdString();
    EXPECT_FALSE(ReportPrinters().DefaultPrinter().isEmpty());
}

TEST_F(CupsPrinting, AThreePageReportLandsAsAPdfWithEachPagesText)
{
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdPrinter;
    rv.SystemPrinter.Printer = kQueue;
    rv.SystemPrinter.Title = uniqueTitle("three");
    rv.SetProducer(threePages);
    // Success means that the queue took the job. The PDF is made afterwards by the scheduler,
    // hence the wait.
    ASSERT_TRUE(rv.Execute()) << rv.LastError().toStdString();

    const QString pdf = waitForPdf(rv.SystemPrinter.Title);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF of the job in " << outputFolders().join(u' ').toStdString();
    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), 3) << pdf.toStdString();
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        // Each text is looked for on its own page only, so swapped or merged pages fail as well.
        const QString &text = pages[p - 1];
        EXPECT_TRUE(text.contains(QStringLiteral("Справка страница %1").arg(p))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Артикул %1").arg(p))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("%1.50").arg(p * 100))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page: %1").arg(p))) << text.toStdString();
    }
    QFile::remove(pdf);
}

TEST_F(CupsPrinting, APageListPrintsThosePagesInItsOrder)
{
    TReportDocument doc;
    doc.Title = uniqueTitle("list");
    {
        // The report writes into doc and is destroyed at the end of this block, before the
        // document is printed.
        TBaseReport r(doc);
        QString error;
        threePages(r, error);
    }
    TReportPrintJob job;
    job.Printer = kQueue;
    // Leaves out page 2 and puts page 3 first, so the test tells a list that is followed from one
    // merely used as a filter.
    job.PageList = QStringLiteral("3,1");
    QString error;
    ASSERT_TRUE(ReportPrinters().Print(doc, job, error)) << error.toStdString();
    const QString pdf = waitForPdf(doc.Title);
    ASSERT_FALSE(pdf.isEmpty());
    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Справка страница 3")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Справка страница 1")));
    QFile::remove(pdf);
}

TEST_F(CupsPrinting, AMissingPrinterOrABadPageListGivesItsMessage)
{
    TReportDocument doc;
    {
        TBaseReport r(doc);
        QString error;
        threePages(r, error);
    }
    // One row for each way to fail: an unknown queue, a page list with a semicolon, and a range
    // from 5 to 9 in a document of three pages. The message must name what was wrong: the queue,
    // the list as typed, or a 3.
    const struct {
        const char *printer;
        const char *pageList;
        int first, last;
        const char *messagePart;
    } cases[] = {
        {"NoSuchQueue", "", 1, 99999, "NoSuchQueue"},
        {"CorvanPDF", "1;2", 1, 99999, "1;2"},
        {"CorvanPDF", "", 5, 9, "3"},
    };
    for (const auto &c : cases) {
        TReportPrintJob job;
        job.Printer = QString::fromUtf8(c.printer);
        job.PageList = QString::fromUtf8(c.pageList);
        job.FirstPage = c.first;
        job.LastPage = c.last;
        QString error;
        EXPECT_FALSE(ReportPrinters().Print(doc, job, error)) << c.printer << " " << c.pageList;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.messagePart))) << error.toStdString();
    }
}

TEST_F(CupsPrinting, AJobTheQueueRefusesIsAFailureWithTheSchedulersReason)
{
    // The queue must be listed, or the failure below could be that of a missing printer instead of
    // a refusal.
    ASSERT_TRUE(ReportPrinters().Printers().contains(QStringLiteral("CorvanRefuse")));
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdPrinter;
    rv.SystemPrinter.Printer = QStringLiteral("CorvanRefuse");
    rv.SystemPrinter.Title = uniqueTitle("refused");
    rv.SetProducer(threePages);
    EXPECT_FALSE(rv.Execute());
    const QString error = rv.LastError();
    // Only the fixed beginning is compared, as the reason after the colon comes from the
    // scheduler.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Принтерът \"CorvanRefuse\" отказа печата: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("CorvanRefuse"), Qt::CaseSensitive)) << error.toStdString();
    // The queue that takes jobs prints the same run after the refusal.
    rv.SystemPrinter.Printer = kQueue;
    EXPECT_TRUE(rv.Execute()) << rv.LastError().toStdString();
    // The second run keeps the title of the refused one, so finding the PDF under it also shows
    // that the same settings still work.
    const QString pdf = waitForPdf(rv.SystemPrinter.Title);
    EXPECT_FALSE(pdf.isEmpty());
    QFile::remove(pdf);
}

// SetupDialog returns only once the dialog is closed, so the action that closes it must be
// registered with when before the call. The first pass uses the Cancel button, the second the Esc
// key.
TEST_F(CupsPrinting, TheSetupDialogClosesByItsCancelButtonAndByEsc)
{
    for (int way = 0; way < 2; ++way) {
        bool closed = false;
        when([] { return findDialog<QPrintDialog>() && findDialog<QPrintDialog>()->isVisible(); },
             [&] {
                 QPrintDialog *dialog = findDialog<QPrintDialog>();
                 save(dialog->grab().toImage(), QStringLiteral("report_printer_setup"));
                 if (way == 0) {
                     QPushButton *cancel = nullptr;
                     for (auto *box : dialog->findChildren<QDialogButtonBox *>())
                         if (QPushButton *b = box->button(QDialogButtonBox::Cancel)) cancel = b;
                     ASSERT_NE(cancel, nullptr);
                     EXPECT_TRUE(realevents::ClickWidget(cancel));
                 } else {
                     EXPECT_TRUE(qtinput::PressKey(dialog->windowHandle(), Qt::Key_Escape));
                 }
                 // Proves that the dialog did open and was closed by this action; a SetupDialog
                 // that returned false without showing anything would otherwise pass.
                 closed = true;
             },
             "the printer setup dialog");
        EXPECT_FALSE(ReportPrinters().SetupDialog(kQueue));   // cancelled: nothing chosen
        EXPECT_TRUE(closed);
        // Lets pending events run first, so that a dialog waiting to be deleted is gone before the
        // search for it.
        realevents::ProcessPending();
        EXPECT_EQ(findDialog<QPrintDialog>(), nullptr);
    }
}

TEST_F(CupsPrinting, TheSetupDialogAcceptedByEnterMakesItsPrinterTheCurrentOne)
{
    // An instance of the test's own, not the shared ReportPrinters() the other tests print
    // through. The choice is then read back from this same object.
    TQtReportPrinters printers;
    when([] { return findDialog<QPrintDialog>() && findDialog<QPrintDialog>()->isVisible(); },
         [&] {
             QPrintDialog *dialog = findDialog<QPrintDialog>();
             EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Настройки на принтера"));
             EXPECT_TRUE(qtinput::PressKey(dialog->windowHandle(), Qt::Key_Return));
         },
         "the printer setup dialog");
    EXPECT_TRUE(printers.SetupDialog(kQueue));
    EXPECT_EQ(printers.DefaultPrinter(), kQueue);
    realevents::ProcessPending();
    EXPECT_EQ(findDialog<QPrintDialog>(), nullptr);
}

}   // namespace QtCupsPrintingTestUnit
