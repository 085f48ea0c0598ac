// The fiscal printers' windows and the e-document settings through real window events, against the demo server:
// each is opened as the client settings dialog opens it, typed into and clicked, closed by its buttons, by Esc and
// by its close button, and none is left behind; the reader-wait window is cancelled by Esc and by its close button
// and closes by itself once the reader takes the file. Pictures go to <build>/screenshots.
#include "device/fiscal/tests/ScriptedFiscal.h"
#include "device/fiscal/uComFiscalPrinters.h"
#include "device/fiscal/uFiscalDelivery.h"
#include "device/fiscal/uFiscalDialogs.h"
#include "device/fiscal/uFiscalPrinters.h"

#include "base/connection/LocalData.h"
#include "base/exchange/ueDocBankServiceSettings.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace QtFiscalWindowsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// Makes these QtTest helpers public, so that the free functions and lambdas below, which are not
// fixture members, can call them as Kit::settle and so on.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::when;
};

// Fails when a visible top-level window remains and names its title. A window without a title
// counts too, because its empty title still makes the list non-empty. Hidden windows are passed
// over.
void expectNoWindowLeft()
{
    Kit::settle();
    QStringList left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) left << w->windowTitle();
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

void typeKeys(TCustomForm *form, const QString &value)
{
    for (QChar c : value) {
        // Qt numbers its Latin letter keys by the upper-case code, so 'p' goes out as Key_P with
        // the text "p"; digits, '.', ',' and '/' are unchanged by toUpper and map to their own
        // keys.
        EXPECT_TRUE(re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
        re::ProcessPending();
    }
}

// Clicks the control and types the text into it.
void typeInto(TCustomForm *form, TControl *control, const QString &value)
{
    ASSERT_TRUE(re::Click(control));
    re::ProcessPending();
    // Keys are sent to the form and not to a field, so typing before the focus has moved could
    // fill another field. The wait ends when Qt reports the control's own widget as focused.
    ASSERT_TRUE(Kit::waitUntil([control] { return QApplication::focusWidget() == TQtUIService::WidgetOf(control); },
                               "the field focused"));
    typeKeys(form, value);
}

// Gives one section of the client's INI file as text, so that a test can look for a single
// "name=value" or compare the whole section before and after.
QString section(const QString &name)
{
    TStringList l;
    GetSectionFromIni(CorvanClientINIFileName, name, l);
    QStringList lines;
    for (int i = 0; i < l.Count(); ++i) lines << l.Strings(i);
    return lines.join(QLatin1Char('\n'));
}

// Builds the parameters a printer screen is opened with, as an array of name and value pairs. The
// slot counts from 1, so slot 1 belongs to LocalData.FiscalPrinters[0].
Variant slotParams(int slot, const QString &type)
{
    return VarArrayOf({VarArrayOf({Variant(QStringLiteral("PrinterIdx")), Variant(slot)}),
                       VarArrayOf({Variant(QStringLiteral("PrinterType")), Variant(type)})});
}

// The reader-wait window shown, or nullptr.
TfReaderWait *waitWindow()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *w = dynamic_cast<TfReaderWait *>(Screen()->Forms(i)); w && re::IsWindowShown(w)) return w;
    return nullptr;
}

// The shown message box whose text holds the part.
QMessageBox *box(const QString &part)
{
    // Gives nullptr while no box is up or the active one shows another text, which lets Kit::when
    // poll it as a condition.
    auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return b && b->text().contains(part) ? b : nullptr;
}

// Runs the screens on the real Qt user interface. SetUp swaps in that interface, the timer host
// and the scripted driver and remembers what it replaced; TearDown has to undo this, because these
// settings are process-wide and would reach the next test.
class QtFiscalWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("fiscal-windows"));
        // A fatal failure inside SetUpScreens ends that function and not this one, so it is asked
        // for here and again after login.
        if (HasFatalFailure()) return;
        registerProbes<TFPEltrade, TFPDatecsMP55, TFPDaisyMicroC, TFPDatecsFP600, TFPDatecs, TFPDatecs8, TFPZeka,
                       TPFAccent, TfFiscalPrinterSettings, TfDatecsFiscalPrinterSettings, TfFiscalPrinterReport,
                       TfFiscalPrinterReportWithPeriod, TfFiscalPrinterReportDatecsMP55, TfeDocBankServiceSettings>();
        login();
        if (HasFatalFailure()) return;
        LocalData.FiscPrintDocNo = false;
        script = BindScriptedFiscal();
        // SetUIService hands back the service it replaces, which is kept for TearDown. From here
        // on dialogs and message boxes are real windows that can be clicked.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        folder = root + QStringLiteral("drop");
    }
    void TearDown() override
    {
        // The screens go first, while the Qt service that shows them is still installed; the check
        // for leftover windows follows before the services are put back.
        FreeScreens();
        expectNoWindowLeft();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
            // The slot is cleared after the delete, so that a later test does not meet a pointer
            // to a freed printer. A null slot does no harm, as delete ignores it.
            delete p.FPComp;
            p.FPComp = nullptr;
        }
        RegisterFiscalDispatch(QStringLiteral("Corvan.ScriptedFiscal"), nullptr);
        ScreenServerTest::TearDown();
    }
    // Opens a screen by its form number and waits until its window is active, because the key and
    // mouse events that follow need it in front. The result is nullptr if no screen of type T
    // appeared; callers assert on it, since ASSERT cannot be used in a function that returns a
    // value.
    template <class T> T *open(int formId, const Variant &params)
    {
        RequestForm(formId, {so_Normal}, Variant::Null(), Variant::Null(), params);
        T *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr);
        if (f) EXPECT_TRUE(Kit::waitUntil([f] { return re::ActiveWindowForm() == f; }, "the window active"));
        return f;
    }
    // Opens the screen twice and leaves it without typing, first by Esc, then by its close button.
    // The count must reach zero before the second opening, otherwise open could find the first
    // screen again.
    template <class T> void closedByEscAndCloseButton(int formId, const Variant &params)
    {
        T *f = open<T>(formId, params);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(re::PressKey(f, Qt::Key_Escape));
        EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<T>() == 0; }, "closed by Esc"));
        f = open<T>(formId, params);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(re::PressCloseButton(f));
        EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<T>() == 0; }, "closed by its close button"));
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::shared_ptr<TFiscalScript> script;
    QString folder;
};
}   // namespace

TEST_F(QtFiscalWindowsTest, TheFileDropSettingsAreTypedSavedByOkAndLeftByEscAndTheCloseButton)
{
    const Variant params = slotParams(1, QStringLiteral("TFPEltrade"));
    auto *f = open<TfFiscalPrinterSettings>(117, params);
    ASSERT_NE(f, nullptr);
    typeInto(f, f->edLocalDir, folder);
    Kit::settle(40);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("fiscal_printer_settings"));
    ASSERT_TRUE(re::Click(f->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfFiscalPrinterSettings>() == 0; }, "closed by OK"));
    // The path was typed without a final slash and is saved with one.
    EXPECT_TRUE(section(QStringLiteral("TFPEltrade_1")).contains(QStringLiteral("LocalDirectory=") + folder + '/'));
    ASSERT_NE(dynamic_cast<TFPEltrade *>(LocalData.FiscalPrinters[0].FPComp), nullptr);

    // Typed and left by Esc or the close button: nothing saved.
    const QString saved = section(QStringLiteral("TFPEltrade_1"));
    closedByEscAndCloseButton<TfFiscalPrinterSettings>(117, params);
    EXPECT_EQ(section(QStringLiteral("TFPEltrade_1")), saved);
}

TEST_F(QtFiscalWindowsTest, TheCOMSettingsTestTheDriverByAClickAndCloseByEscAndTheCloseButton)
{
    LocalData.FiscalPrinters[0].FPType = QStringLiteral("TFPDatecs");
    const Variant params = slotParams(1, QStringLiteral("TFPDatecs"));
    auto *f = open<TfDatecsFiscalPrinterSettings>(116, params);
    ASSERT_NE(f, nullptr);
    // This ProgID is the one SetUp bound to the scripted driver, so the driver test finds a
    // factory and can report success.
    typeInto(f, f->edtFPDriver, QStringLiteral("Corvan.ScriptedFiscal"));
    // The handler has to be armed before btnTest is clicked: the modal box keeps the click from
    // returning until it is closed, so no later line could close it.
    Kit::when([] { return box(QStringLiteral("успешна")) != nullptr; },
              [] {
                  QMessageBox *b = box(QStringLiteral("успешна"));
                  Kit::save(b->grab().toImage(), QStringLiteral("fiscal_driver_test"));
                  const QList<QPushButton *> buttons = b->findChildren<QPushButton *>();
                  EXPECT_EQ(buttons.size(), 1);
                  // If the button is missing or cannot be clicked, the box is rejected, so that
                  // the test does not hang in the modal loop.
                  if (buttons.isEmpty() || !re::ClickWidget(buttons.first())) b->reject();
              },
              "the success message");
    ASSERT_TRUE(re::Click(f->btnTest));
    re::ProcessPending();
    Kit::settle(40);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("fiscal_printer_com_settings"));
    ASSERT_TRUE(re::Click(f->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfDatecsFiscalPrinterSettings>() == 0; }, "closed by OK"));
    EXPECT_TRUE(section(QStringLiteral("TFPDatecs_1")).contains(QStringLiteral("DriverName=Corvan.ScriptedFiscal")));
    EXPECT_NE(dynamic_cast<TFPDatecs *>(LocalData.FiscalPrinters[0].FPComp), nullptr);
    closedByEscAndCloseButton<TfDatecsFiscalPrinterSettings>(116, params);
}

TEST_F(QtFiscalWindowsTest, TheReportScreensPrintByClicksAndClose)
{
    ASSERT_TRUE(
        CreateFiscalPrinterObject(QStringLiteral("TFPEltrade"), {QStringLiteral("LocalDirectory=") + folder}, 1));
    const Variant params = slotParams(1, QStringLiteral("TFPEltrade"));
    auto *f = open<TfFiscalPrinterReportDatecsMP55>(2812, params);
    ASSERT_NE(f, nullptr);
    typeInto(f, f->edInOutAmount, QStringLiteral("7.5"));
    ASSERT_TRUE(re::Click(f->btnInOutAmountExecute));
    re::ProcessPending();
    ASSERT_TRUE(re::Click(f->btnYearReport));
    re::ProcessPending();
    // Sorted by name, so the cash file comes before the year report whatever the order of writing.
    // The count is asserted because the two indexes below rely on it.
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(',').toStdString();
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("CashIn")));
    EXPECT_TRUE(files[1].startsWith(QStringLiteral("YP1")));
    Kit::settle(40);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("fiscal_report_month_year"));
    ASSERT_TRUE(re::Click(f->Button1));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfFiscalPrinterReportDatecsMP55>() == 0; }, "closed by Изход"));
    closedByEscAndCloseButton<TfFiscalPrinterReportDatecsMP55>(2812, params);

    // The plain report (118) and the one with a period (2810) take the same steps; the second
    // class converts to TfFiscalPrinterReport, so one pointer type serves both.
    for (int formId : {118, 2810}) {
        SCOPED_TRACE(formId);
        TfFiscalPrinterReport *r = formId == 118
            ? static_cast<TfFiscalPrinterReport *>(open<TfFiscalPrinterReport>(formId, params))
            : open<TfFiscalPrinterReportWithPeriod>(formId, params);
        ASSERT_NE(r, nullptr);
        Kit::settle(40);
        Kit::save(TQtUIService::Grab(r),
                  formId == 118 ? QStringLiteral("fiscal_report") : QStringLiteral("fiscal_report_period"));
        ASSERT_TRUE(re::Click(r->btnAccountReport));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(r, Qt::Key_Escape));
        EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfFiscalPrinterReport>() == 0; }, "closed by Esc"));
    }
    closedByEscAndCloseButton<TfFiscalPrinterReportWithPeriod>(2810, params);
}

// A cash in typed "7,30" (the decimal comma) puts 7.30 into the drawer, not 730; a text that is no amount ("7.3.0")
// is told in a message box and nothing is printed.
TEST_F(QtFiscalWindowsTest, ACashInTypedWithADecimalCommaIsItsAmountAndANonNumberIsRefused)
{
    ASSERT_TRUE(
        CreateFiscalPrinterObject(QStringLiteral("TFPEltrade"), {QStringLiteral("LocalDirectory=") + folder}, 1));
    const Variant params = slotParams(1, QStringLiteral("TFPEltrade"));
    auto *f = open<TfFiscalPrinterReportDatecsMP55>(2812, params);
    ASSERT_NE(f, nullptr);
    typeInto(f, f->edInOutAmount, QStringLiteral("7,30"));
    EXPECT_EQ(f->edInOutAmount->Text(), QStringLiteral("7,30"));
    ASSERT_TRUE(re::Click(f->btnInOutAmountExecute));
    re::ProcessPending();
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 1) << files.join(',').toStdString();
    QFile cash(folder + QLatin1Char('/') + files[0]);
    ASSERT_TRUE(cash.open(QIODevice::ReadOnly));
    // The comma became a decimal point and the final zero was dropped: "7,30" is written as 7.3.
    EXPECT_EQ(cash.readAll(), QByteArray("#R+7.3\r\n"));
    cash.close();
    // The folder is emptied so that the check at the end can show that the refused amount wrote no
    // file.
    QFile::remove(cash.fileName());

    // Cleared and typed again: no amount.
    ASSERT_TRUE(re::Click(f->edInOutAmount));
    re::ProcessPending();
    // The click may place the caret inside the text. End moves it behind the last character, and
    // four backspaces then remove the four characters of "7,30".
    EXPECT_TRUE(re::PressKey(f, Qt::Key_End));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(re::PressKey(f, Qt::Key_Backspace));
    re::ProcessPending();
    EXPECT_EQ(f->edInOutAmount->Text(), QString());
    typeKeys(f, QStringLiteral("7.3.0"));
    bool told = false;
    Kit::when([] { return box(QStringLiteral("не е число")) != nullptr; },
              [&told] {
                  QMessageBox *b = box(QStringLiteral("не е число"));
                  // The box must quote what was typed; otherwise told stays false and the wait
                  // after the click fails.
                  told = b->text().contains(QStringLiteral("\"7.3.0\""));
                  const QList<QPushButton *> buttons = b->findChildren<QPushButton *>();
                  if (buttons.isEmpty() || !re::ClickWidget(buttons.first())) b->reject();
              },
              "the refusal");
    ASSERT_TRUE(re::Click(f->btnInOutAmountExecute));
    re::ProcessPending();
    EXPECT_TRUE(Kit::waitUntil([&told] { return told; }, "the refusal told"));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    ASSERT_TRUE(re::Click(f->Button1));
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfFiscalPrinterReportDatecsMP55>() == 0; }, "closed by Изход"));
}

TEST_F(QtFiscalWindowsTest, TheReaderWaitWindowIsCancelledByEscAndItsCloseButtonAndEndsWhenTheFileIsTaken)
{
    ASSERT_TRUE(
        CreateFiscalPrinterObject(QStringLiteral("TFPDatecsMP55"), {QStringLiteral("LocalDirectory=") + folder}, 1));
    auto *p = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
    ASSERT_EQ(p->PrintDayReportWithAnnul(), 0);   // "bon<DocNo>.inp" waits for a reader that never comes
    const QString waiting = folder + QStringLiteral("/bon<DocNo>.inp");
    ASSERT_TRUE(QFileInfo::exists(waiting));
    // Arms an action for the moment the wait window is active. It must be called before the print,
    // because PrintDayReportWithoutAnnul does not return until that window has gone. The action is
    // captured by value, as it runs after this lambda has returned.
    auto whenWaiting = [](std::function<void(TfReaderWait *)> act) {
        Kit::when(
            [] {
                auto *w = waitWindow();
                return w && re::ActiveWindowForm() == w;
            },
            [act] { act(waitWindow()); }, "the wait window active");
    };
    bool shot = false;
    whenWaiting([&shot](TfReaderWait *w) {
        Kit::settle(40);
        Kit::save(TQtUIService::Grab(w), QStringLiteral("fiscal_reader_wait"));
        // Shows that the window came up and the action ran; a -1 alone could also come from a
        // print that failed without waiting.
        shot = true;
        EXPECT_TRUE(re::PressKey(w, Qt::Key_Escape));
    });
    EXPECT_EQ(p->PrintDayReportWithoutAnnul(), -1);
    EXPECT_TRUE(shot);
    whenWaiting([](TfReaderWait *w) { EXPECT_TRUE(re::PressCloseButton(w)); });
    // The first file is still in the folder after the cancelled attempt, so this print has to wait
    // again.
    EXPECT_EQ(p->PrintDayReportWithoutAnnul(), -1);
    // The reader takes the waiting file: the window goes by itself and the new file is handed over.
    whenWaiting([waiting](TfReaderWait *) { QFile::remove(waiting); });
    EXPECT_EQ(p->PrintDayReportWithoutAnnul(), 0);
    EXPECT_EQ(CountScreens<TfReaderWait>(), 0);
    // The path is the same as before, but the handler removed the earlier file, so what is read
    // here was written by the last print.
    QFile done(waiting);
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    EXPECT_EQ(done.readAll(), QByteArray("Z,1,______,_,__;0\r\n"));
}

TEST_F(QtFiscalWindowsTest, TheEDocumentSettingsAreTypedSavedAndLeftByEscAndTheCloseButton)
{
    LocalData.eDocClassProvider = QStringLiteral("TBSeDocument");
    auto *f = open<TfeDocBankServiceSettings>(3740, Variant::Null());
    ASSERT_NE(f, nullptr);
    typeInto(f, f->edtLocalDir, QStringLiteral("/srv/invoices"));
    Kit::settle(40);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("edocument_settings"));
    ASSERT_TRUE(re::Click(f->btnOkLocal));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfeDocBankServiceSettings>() == 0; }, "closed by OK"));
    EXPECT_TRUE(section(QStringLiteral("TBSeDocument")).contains(QStringLiteral("LocalDirectory=/srv/invoices/")));
    closedByEscAndCloseButton<TfeDocBankServiceSettings>(3740, Variant::Null());
}

}   // namespace QtFiscalWindowsTestUnit
