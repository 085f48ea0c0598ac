// The web screens and the courier documents' window through real window events against the real application
// server: the addresses go to the desktop's browser (the test's handler of http and https records each address it
// is given), the buttons and keys of each window are worked, the windows close by their close button and by Esc,
// and nothing is left behind: no window, and no temporary PDF file.
#include "nomenclatures/web/uBcWebBrowser.h"
#include "nomenclatures/web/uSpeedyWebBrowser.h"
#include "nomenclatures/web/uWebReportsBrowser.h"

#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTextBrowser>

namespace QtWebBrowsersTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// Makes helpers of QtTest public, so the fixture below, which does not derive from Kit, can call
// them as Kit::settle() and the like without an object.
struct Kit : QtTest {
    using QtTest::endModalLoops;
    using QtTest::save;
    using QtTest::settle;
    using QtTest::typeText;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

// The printers: one, which keeps what it was asked to print.
struct TRecordingPrinters : IReportPrinters {
    QStringList Printers() override { return {QStringLiteral("Проба")}; }
    QString DefaultPrinter() override { return QStringLiteral("Проба"); }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &Doc, const TReportPrintJob &, QString &) override
    {
        // One entry a print job, holding its page count: two prints of a two-page document leave
        // {2, 2}.
        printed << int(Doc.Pages.size());
        return true;
    }
    bool SetupDialog(const QString &) override { return false; }
    QList<int> printed;
};

class QtWebBrowsersTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-web"));
        // A fatal failure in SetUpScreens ends that function alone, so it has to be looked for
        // here before the services are swapped.
        if (HasFatalFailure()) return;
        // SetUIService and SetTimerHost return what was installed before; both are kept because
        // TearDown puts them back.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        // The desktop's browser: a text browser, each address it is asked to open recorded.
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "setSource");
        // The address is kept in its fully encoded form, which is why an expected text below holds
        // percent escapes.
        QObject::connect(&browser, &QTextBrowser::sourceChanged,
                         [this](const QUrl &url) { opened << url.toString(QUrl::FullyEncoded); });
        SetReportPrinters(&printers);
    }
    void TearDown() override
    {
        SetReportPrinters(nullptr);
        // The handlers point at the browser member, so they are removed before the fixture is
        // destroyed.
        for (const char *scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // The screens are freed while the Qt service is still installed, and pending events are
        // run before the windows are looked through, so a window merely on its way out is not
        // taken for one left behind.
        FreeScreens<TfBaseCommon>();
        FreeScreens<TfPdfView>();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    // Opens a screen by its form number and returns it after waiting for it to be visible and
    // active, as the clicks and keys sent next expect. Null when the screen was not made; a wait
    // that runs out fails the test but still returns the screen.
    template <class T> T *shown(int formId)
    {
        RequestForm(formId, {so_Normal});
        auto *screen = FindScreen<T>();
        if (!screen) return nullptr;
        screen->SetBounds(40, 40, 760, 200);
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
        return screen;
    }
    bool waitOpened(int count)
    {
        return Kit::waitUntil([this, count] { return opened.size() >= count; }, "the address handed to the browser");
    }
    // A two-page PDF in a scratch folder, as a courier screen writes one.
    QString writePdf(const QString &name)
    {
        TReportDocument doc;
        // Each text makes a page of its own; the 2 pages expected of the viewer and the printer
        // come from here.
        for (const char *text : {"Товарителница 1001", "Етикет 1001"}) {
            TReportPage page;
            TPageItem item;
            item.Box = QRectF(1, 1, 5, 0.5);
            item.Text = QString::fromUtf8(text);
            item.Font.Size = 20;
            page.Items.push_back(item);
            doc.Pages.push_back(page);
        }
        const QString file = QDir(folder->path()).filePath(name);
        QString error;
        EXPECT_TRUE(WriteReportFile(doc, file, error)) << error.toStdString();
        return file;
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    QTextBrowser browser;
    QStringList opened;
    TRecordingPrinters printers;
    std::unique_ptr<QTemporaryDir> folder = MakeTestFolder(QStringLiteral("qt-web-pdf"));
};
}   // namespace

TEST_F(QtWebBrowsersTest, AWebReportOpensInTheDesktopsBrowserAndItsButtonsOpenItsAddressesAgain)
{
    login();
    const QString report =
        QStringLiteral("http://localhost:8080/reports/turnover.aspx?report=contragents&Company=1&User=DEMO");
    auto *screen = shown<TfWebReportsBrowser>(475);
    ASSERT_NE(screen, nullptr);
    // The screen opens its report on being shown, with no click, so the first address is awaited
    // straight away.
    ASSERT_TRUE(waitOpened(1));
    EXPECT_EQ(opened, QStringList{report});
    EXPECT_EQ(screen->Caption(), QStringLiteral("Оборот по контрагенти (уеб)"));
    // The label holds "&" doubled, because a single one in a caption marks an access key; the
    // report text is copied first because replace changes a string in place.
    EXPECT_TRUE(screen->lblPage->Caption().contains(QString(report).replace(u'&', QStringLiteral("&&"))));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(screen), QStringLiteral("web_report"));
    // One address has been opened, so there is nothing to go back or forward to.
    EXPECT_FALSE(screen->btnBack->Enabled());
    EXPECT_FALSE(screen->btnForward->Enabled());

    // "Презареди" opens the report again.
    ASSERT_TRUE(re::Click(screen->btnRefresh));
    ASSERT_TRUE(waitOpened(2));
    EXPECT_EQ(opened.last(), report);

    // A second address opened in the window: "Назад" goes back to the report, "Напред" to the second again.
    const QString other = QStringLiteral("https://r.example/detail?id=7");
    screen->GoToAdress(other);
    ASSERT_TRUE(waitOpened(3));
    // The address may arrive before the button is refreshed, so the button is awaited on its own.
    ASSERT_TRUE(Kit::waitUntil([screen] { return screen->btnBack->Enabled(); }, "back enabled"));
    ASSERT_TRUE(re::Click(screen->btnBack));
    ASSERT_TRUE(waitOpened(4));
    EXPECT_EQ(opened.last(), report);
    // Back at the first address the way back ends; the second one remains ahead and is what
    // "Напред" opens next.
    EXPECT_FALSE(screen->btnBack->Enabled());
    ASSERT_TRUE(re::Click(screen->btnForward));
    ASSERT_TRUE(waitOpened(5));
    EXPECT_EQ(opened.last(), other);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();

    // Closed by Esc, opened again and closed by its close button.
    ASSERT_TRUE(re::PressKey(screen, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfWebReportsBrowser>() == 0; }, "closed by Esc"));
    screen = shown<TfWebReportsBrowser>(475);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(re::PressCloseButton(screen));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfWebReportsBrowser>() == 0; }, "closed by its button"));
    // Six in all: the first showing, the refresh, the second address, back, forward, and the
    // second showing.
    EXPECT_EQ(opened.size(), 6);
}

TEST_F(QtWebBrowsersTest, TheWebBrowserOpensTheTypedAddressByGoOrEnterAndRefusesOtherKinds)
{
    login();
    auto *screen = shown<TfWebBrowser>(99);
    ASSERT_NE(screen, nullptr);
    auto *edit = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(screen->edtAddress));
    ASSERT_NE(edit, nullptr);
    // Opened from the menu: the focus waits in the empty address box and nothing was opened.
    ASSERT_TRUE(Kit::waitUntil([edit] { return QApplication::focusWidget() == edit; }, "the address box focused"));
    EXPECT_TRUE(opened.isEmpty());

    Kit::typeText(edit, QStringLiteral("https://r.example/отчет 1"));
    ASSERT_TRUE(re::Click(screen->btnGo));
    ASSERT_TRUE(waitOpened(1));
    // The five Cyrillic letters come out as their UTF-8 bytes, two escapes a letter, and the blank
    // as %20.
    EXPECT_EQ(opened.last(), QStringLiteral("https://r.example/%D0%BE%D1%82%D1%87%D0%B5%D1%82%201"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(screen), QStringLiteral("web_browser"));

    // Enter in the box presses "GO"; an address of another kind goes nowhere and the window says why.
    ASSERT_TRUE(Kit::waitFocus(edit));
    // Selected whole, so the typed text replaces the address before it.
    edit->selectAll();
    Kit::typeText(edit, QStringLiteral("javascript:alert(1)"));
    ASSERT_TRUE(re::PressKey(screen, Qt::Key_Return));
    // The words awaited are part of the error OpenInDesktopBrowser gives for an address that is
    // not http or https.
    ASSERT_TRUE(
        Kit::waitUntil([screen] { return screen->lblPage->Caption().contains(QStringLiteral("не е уеб адрес")); },
                       "the refusal shown"));
    EXPECT_EQ(opened.size(), 1);
    edit->selectAll();
    Kit::typeText(edit, QStringLiteral("localhost:8080/reports/"));
    ASSERT_TRUE(re::PressKey(screen, Qt::Key_Return));
    ASSERT_TRUE(waitOpened(2));
    // Read as a plain URL, "localhost" would be the scheme; taken as typed input it becomes the
    // host and gets http in front.
    EXPECT_EQ(opened.last(), QStringLiteral("http://localhost:8080/reports/"));

    ASSERT_TRUE(re::PressKey(screen, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfWebBrowser>() == 0; }, "closed by Esc"));
    // Opened anew, because each way of closing needs a window of its own.
    screen = shown<TfWebBrowser>(99);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(re::PressCloseButton(screen));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfWebBrowser>() == 0; }, "closed by its button"));
}

TEST_F(QtWebBrowsersTest, TheCourierWindowShowsALocalPdfPrintsItAndRemovesTheFileWhenClosed)
{
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "close button");
        const QString file = writePdf(QStringLiteral("waybill.pdf"));
        ASSERT_TRUE(QFile::exists(file));
        printers.printed.clear();
        // The weak reference turns false when the window is deleted, which the end of the pass
        // checks; until then it guards the condition below.
        TWeak<TfSpeedyWebBrowser> w(New<TfSpeedyWebBrowser>(nullptr));
        w->SetCaption(QStringLiteral("Товарителница 1001"));
        w->GoToAdress(file);
        EXPECT_TRUE(QFile::exists(file));   // only kept until shown
        // Set up before ShowModal, which does not return until the window is closed: the steps run
        // from inside its loop once the window is shown and active. They use EXPECT throughout,
        // because a failed ASSERT would leave the steps early, before the close at their end, and
        // ShowModal would wait on.
        Kit::when([&] { return w && re::IsWindowShown(w.get()) && re::ActiveWindowForm() == w.get(); },
                  [&] {
                      TfSpeedyWebBrowser *f = w.get();
                      EXPECT_EQ(f->pvPages->PageCount(), 2);
                      EXPECT_EQ(f->sbMain->PanelText(0), QStringLiteral("Стр. 1 / 2"));
                      Kit::settle(60);
                      if (byEsc) Kit::save(TQtUIService::Grab(f), QStringLiteral("courier_pdf"));
                      EXPECT_TRUE(re::Click(f->btnNext));
                      re::ProcessPending();
                      EXPECT_EQ(f->pvPages->CurrentPage(), 2);
                      EXPECT_FALSE(f->btnNext->Enabled());
                      EXPECT_TRUE(re::Click(f->btnPrevious));
                      re::ProcessPending();
                      EXPECT_EQ(f->pvPages->CurrentPage(), 1);
                      EXPECT_TRUE(re::Click(f->btnZoomIn));
                      re::ProcessPending();
                      EXPECT_EQ(f->sbMain->PanelText(1), QStringLiteral("110 %"));
                      // Ctrl+P prints, as the print button does.
                      EXPECT_TRUE(re::PressKey(f, Qt::Key_P, Qt::ControlModifier));
                      re::ProcessPending();
                      EXPECT_TRUE(re::Click(f->btnPrint));
                      re::ProcessPending();
                      // Two jobs of two pages each, one from the key and one from the button.
                      EXPECT_EQ(printers.printed, (QList<int>{2, 2}));
                      EXPECT_TRUE(QFile::exists(file));
                      if (byEsc)
                          EXPECT_TRUE(re::PressKey(f, Qt::Key_Escape));
                      else
                          EXPECT_TRUE(re::PressCloseButton(f));
                  },
                  "the courier window shown");
        w->ShowModal();
        re::ProcessPending();
        EXPECT_TRUE(w->FDocLoaded);
        EXPECT_FALSE(re::IsWindowShown(w.get()));
        EXPECT_FALSE(QFile::exists(file));   // the temporary file went with the window
        delete w.get();
        re::ProcessPending();
        EXPECT_FALSE(w);
    }
}

TEST_F(QtWebBrowsersTest, TheCourierWindowHandsAWebAddressToTheBrowserAndSaysAFileItCannotShow)
{
    {
        TfSpeedyWebBrowser *w = New<TfSpeedyWebBrowser>(nullptr);
        w->GoToAdress(QStringLiteral("https://courier.example/label?n=1001"));
        // No steps are prepared for this call, so ShowModal has to return on its own, with mrOk
        // and no window.
        EXPECT_EQ(w->ShowModal(), mrOk);
        EXPECT_FALSE(re::IsWindowShown(w));
        delete w;
    }
    ASSERT_TRUE(waitOpened(1));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://courier.example/label?n=1001")});

    // A page of the courier's error instead of a PDF: said, not shown, and removed all the same.
    const QString file = QDir(folder->path()).filePath(QStringLiteral("label.pdf"));
    {
        // The inner block closes the file and so writes its text out before the window reads it.
        // The name ends in .pdf, so the name alone gives no ground for the refusal.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>Service unavailable</body></html>");
    }
    QString said;
    // The error box is modal and holds ShowModal up until it is accepted; its text is copied
    // first, while the box still stands.
    Kit::when([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; },
              [&said] {
                  auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                  said = box->text();
                  box->accept();
              },
              "the error box shown");
    TfSpeedyWebBrowser *w = New<TfSpeedyWebBrowser>(nullptr);
    // A file address this time, where the test above gave a plain path.
    w->GoToAdress(QUrl::fromLocalFile(file).toString());
    EXPECT_EQ(w->ShowModal(), mrCancel);
    EXPECT_TRUE(said.contains(QStringLiteral("не е PDF документ"))) << said.toStdString();
    EXPECT_FALSE(re::IsWindowShown(w));
    EXPECT_FALSE(QFile::exists(file));
    delete w;
    // Still the courier's address alone: no further web address was handed over.
    EXPECT_EQ(opened.size(), 1);
}

}   // namespace QtWebBrowsersTestUnit
