// The barcode window drawn by the Qt renderer offscreen over the demo contragent screens of the real application
// server, worked with real key presses and clicks: F3 on the list opens it, a code typed and Enter reach the list's
// barcode callback, Escape and the close button hide it; the scanner's start character on the card opens it on
// the code, and the scanned code lands in the card's focused field. A picture goes to <build>/screenshots.
#include "device/barcode/uBarcodeInput.h"
#include "platform/ui/KeyCapture.h"

#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"

#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace QtBarcodeInputTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}

// The demo contragent list, recording the codes the barcode window hands it.
class TfScanContragentList : public TfBrContragentList {
public:
    using TfBrContragentList::TfBrContragentList;
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override
    {
        TfBrContragentList::BarcodeCallBack(Barcode, Quantity, CodeType);
        Scans << QStringLiteral("%1|%2|%3").arg(Barcode).arg(Quantity).arg(CodeType);
    }
    QStringList Scans;
};

// The waits and the picture folder of the renderer tests.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

class QtBarcodeInputTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("barcode-qt"));
        if (HasFatalFailure()) return;
        registerProbes<TfScanContragentList, TfEdContragent, TfBarcodeInput>();
        scriptedUi = SetUIService(&qtUi);
        // Real timers: the busy window of a slow server call polls the connection with one.
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        if (DM && DM->BarcodeForm) FreeComponentNow(DM->BarcodeForm);
        FreeScreens();
        Kit::settle();
        // No window of the test is left on the screen.
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    // Presses the keys of a text in the window in front of the form (digits and "^").
    static void typeKeys(TCustomForm *form, const QString &text)
    {
        for (QChar c : text) {
            const Qt::Key key = c == QLatin1Char('^') ? Qt::Key_AsciiCircum : Qt::Key(c.unicode());
            EXPECT_TRUE(realevents::PressKey(form, key, Qt::NoModifier, QString(c)));
            realevents::ProcessPending();
        }
    }
    static TfBarcodeInput *window() { return DM ? dynamic_cast<TfBarcodeInput *>(DM->BarcodeForm) : nullptr; }
    // The window is shown in front with the focus on the control.
    static bool shownWithFocus(TfBarcodeInput *w, TWinControl *control)
    {
        return Kit::waitUntil([w] { return realevents::IsWindowShown(w); }, "the barcode window shown") &&
            Kit::waitFocus(TQtUIService::WidgetOf(control));
    }
    static bool hidden(TfBarcodeInput *w)
    {
        return Kit::waitUntil([w] { return !realevents::IsWindowShown(w); }, "the barcode window hidden");
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

TEST_F(QtBarcodeInputTest, F3OnTheContragentListOpensTheWindowAndATypedCodeReachesTheList)
{
    login("DEMO", "demo");
    catalogueContragents(410, QStringLiteral("TfScanContragentList"));
    ASSERT_EQ(RequestForm(410, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfScanContragentList>();
    ASSERT_NE(list, nullptr);
    list->SetBounds(40, 40, 640, 360);
    ASSERT_TRUE(Kit::waitUntil([list] { return realevents::IsWindowShown(list); }, "the list shown"));
    ASSERT_TRUE(Kit::waitUntil([list] { return realevents::ActiveWindowForm() == list; }, "the list active"));

    // F3: the window, on the quantity.
    EXPECT_TRUE(realevents::PressKey(list, Qt::Key_F3));
    TfBarcodeInput *w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(shownWithFocus(w, w->edQTY));
    EXPECT_EQ(realevents::ActiveWindowForm(), w);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(w), QStringLiteral("barcode_input_window"));

    // A quantity of 2.5 typed over the 1 (by the keyboard: selected by a double click), the code after Tab.
    EXPECT_TRUE(realevents::DoubleClick(w->edQTY));
    realevents::ProcessPending();
    typeKeys(w, QStringLiteral("2.5"));
    EXPECT_EQ(w->edQTY->Text(), "2.5");
    EXPECT_TRUE(realevents::PressKey(w, Qt::Key_Tab));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(w->edBarCode)));
    typeKeys(w, QStringLiteral("3800123"));
    EXPECT_TRUE(realevents::PressKey(w, Qt::Key_Return));
    ASSERT_TRUE(hidden(w));
    EXPECT_EQ(list->Scans, QStringList{"3800123|2.5|1"});
    EXPECT_FALSE(w->IsFormVisible());

    // F3 again shows it with the quantity back at 1; Escape hides it, the typed code kept and nothing handed on.
    ASSERT_TRUE(Kit::waitUntil([list] { return realevents::ActiveWindowForm() == list; }, "the list active again"));
    EXPECT_TRUE(realevents::PressKey(list, Qt::Key_F3));
    ASSERT_TRUE(shownWithFocus(w, w->edQTY));
    EXPECT_EQ(w->edQTY->Text(), "1");
    typeKeys(w, QStringLiteral("^44"));
    EXPECT_EQ(w->edBarCode->Text(), "44");
    EXPECT_TRUE(realevents::PressKey(w, Qt::Key_Escape));
    ASSERT_TRUE(hidden(w));
    EXPECT_EQ(list->Scans.size(), 1);

    // The close button hides it too; the window lives on and is the same at the next F3.
    ASSERT_TRUE(Kit::waitUntil([list] { return realevents::ActiveWindowForm() == list; }, "the list active again"));
    EXPECT_TRUE(realevents::PressKey(list, Qt::Key_F3));
    ASSERT_TRUE(shownWithFocus(w, w->edQTY));
    EXPECT_EQ(w->edBarCode->Text(), "44");
    EXPECT_TRUE(realevents::PressCloseButton(w));
    ASSERT_TRUE(hidden(w));
    EXPECT_FALSE(w->IsFormVisible());
    EXPECT_EQ(window(), w);
    EXPECT_EQ(list->Scans.size(), 1);

    // F3 twice on the list: shown, then hidden.
    ASSERT_TRUE(Kit::waitUntil([list] { return realevents::ActiveWindowForm() == list; }, "the list active again"));
    list->acShowBarcodeForm->Execute();
    ASSERT_TRUE(shownWithFocus(w, w->edQTY));
    list->acShowBarcodeForm->Execute();
    ASSERT_TRUE(hidden(w));

    EXPECT_TRUE(realevents::PressCloseButton(list));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfScanContragentList>() == nullptr; }, "the list closed"));
}

TEST_F(QtBarcodeInputTest, TheStartCharacterOnTheCardOpensTheWindowOnTheCodeAndTheScanFillsTheFocusedField)
{
    login("DEMO", "demo");
    ASSERT_EQ(RequestForm(411, {so_Card}, FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), "3")), 0);
    auto *card = FindOpenScreen<TfEdContragent>();
    ASSERT_NE(card, nullptr);
    auto *code = dynamic_cast<TCustomEdit *>(card->FieldLine(QStringLiteral("Code"))->Editor);
    ASSERT_NE(code, nullptr);
    const QString before = code->Text();
    ASSERT_TRUE(Kit::waitUntil([card] { return realevents::IsWindowShown(card); }, "the card shown"));
    ASSERT_TRUE(realevents::Click(code));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(code)));

    // The scanner: the start character, the code, Enter, all typed where the keyboard is. The window appears on its
    // code field and leaves the keyboard to the card, so no key goes astray while windows come and go; the code
    // goes into the window's field.
    typeKeys(card, QStringLiteral("^"));
    TfBarcodeInput *w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Kit::waitUntil([w] { return realevents::IsWindowShown(w); }, "the barcode window shown"));
    EXPECT_EQ(w->ActiveControl(), w->edBarCode);
    EXPECT_EQ(KeyCaptureTarget(), w->edBarCode);
    // Under a window manager the card keeps the keyboard (the offscreen platform activates every window shown).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        realevents::RunEventLoop(200);
        EXPECT_EQ(QGuiApplication::focusWindow(), realevents::TopWindowOf(card));
    }
    EXPECT_EQ(code->Text(), before);   // the start character never reached the card
    // The rest of the scan goes to the window that has the keyboard, as a scanner's keys do.
    TCustomForm *front = realevents::ActiveWindowForm();
    ASSERT_TRUE(front == card || front == w);
    typeKeys(front, QStringLiteral("880099"));
    EXPECT_EQ(w->edBarCode->Text(), "880099");
    EXPECT_EQ(code->Text(), before);
    EXPECT_TRUE(realevents::PressKey(front, Qt::Key_Return));
    ASSERT_TRUE(hidden(w));
    EXPECT_EQ(KeyCaptureTarget(), nullptr);
    EXPECT_EQ(code->Text(), "880099");
    EXPECT_EQ(card->cdsMaster->FieldByName("Code")->AsString(), "880099");

    // The change is dropped and the card closed by its close button.
    card->acCancel->Execute();
    EXPECT_TRUE(realevents::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "the card closed"));
}

}   // namespace QtBarcodeInputTestUnit
