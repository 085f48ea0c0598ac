// A keyboard-wedge scanner under a real window manager (openbox on the virtual display of the label "xvfb"), against
// the real server: the scanner's keys come from the X server itself (xdotool, no delay between them), so the whole
// code is typed before the barcode window that its start character opens can take the keyboard. The code must reach
// the screen's barcode callback whole, on the first scan after the start and on every one after it, and no key of it
// may reach the window that had the focus.
#include "device/barcode/uBarcodeInput.h"

#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/KeyCapture.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

namespace QtBarcodeScannerTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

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

struct Kit : QtTest {
    using QtTest::settle;
    using QtTest::waitUntil;
};

}   // namespace

class QtBarcodeScannerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_FAIL() << "xdotool is not installed (scripts/install-deps.sh)";
        SetUpScreens(QStringLiteral("barcode-scanner-wm"));
        if (HasFatalFailure()) return;
        registerProbes<TfScanContragentList, TfEdContragent, TfBarcodeInput>();
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        if (DM && DM->BarcodeForm) FreeComponentNow(DM->BarcodeForm);
        FreeScreens();
        Kit::settle();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    // The scanner: the keys of the text sent by the X server's test extension with no pause between them, all
    // queued before the program reads the first, and Enter after the code (a carriage return: xdotool types a
    // line feed as the Linefeed key, which no scanner sends).
    static bool scan(const QString &text)
    {
        QProcess xdotool;
        xdotool.start(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text + QLatin1Char('\r')});
        return xdotool.waitForFinished(30000) && xdotool.exitStatus() == QProcess::NormalExit &&
            xdotool.exitCode() == 0;
    }
    // A click of the X server's pointer in the middle of a control (the window manager sees it and gives the
    // clicked window the keyboard, as it does for the user's mouse).
    static bool xclick(const TControl *control)
    {
        QWidget *w = TQtUIService::WidgetOf(control);
        if (!w) return false;
        const QPoint at = w->mapToGlobal(w->rect().center());
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
        return xdotool.waitForFinished(30000) && xdotool.exitStatus() == QProcess::NormalExit &&
            xdotool.exitCode() == 0;
    }
    // The form's window has the window system's keyboard focus.
    static bool hasKeyboard(TCustomForm *form)
    {
        return Kit::waitUntil(
            [form] {
                QWindow *w = re::TopWindowOf(form);
                return w && QGuiApplication::focusWindow() == w && re::ActiveWindowForm() == form;
            },
            "the window has the keyboard");
    }
    static TfBarcodeInput *window() { return DM ? dynamic_cast<TfBarcodeInput *>(DM->BarcodeForm) : nullptr; }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

TEST_F(QtBarcodeScannerTest, ACodeScannedWithNoDelayArrivesWholeInTheCallbackFromTheFirstScanOn)
{
    login("DEMO", "demo");
    catalogueContragents(410, QStringLiteral("TfScanContragentList"));
    ASSERT_EQ(RequestForm(410, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfScanContragentList>();
    ASSERT_NE(list, nullptr);
    list->SetBounds(40, 40, 640, 360);
    ASSERT_TRUE(Kit::waitUntil([list] { return re::IsWindowShown(list); }, "the list shown"));
    ASSERT_TRUE(re::Click(list->dbgMaster));
    ASSERT_TRUE(hasKeyboard(list));
    ASSERT_EQ(window(), nullptr);   // the first scan makes the window
    const QString current = list->cdsMaster->FieldByName("Code")->AsString();

    const QStringList codes{QStringLiteral("3800123450040"), QStringLiteral("4400"), QStringLiteral("99887766")};
    QStringList expected;
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        ASSERT_TRUE(scan(QStringLiteral("^") + code));
        expected << code + QStringLiteral("|1|1");
        ASSERT_TRUE(Kit::waitUntil([&] { return list->Scans.size() == expected.size(); }, "the code handed over"));
        EXPECT_EQ(list->Scans, expected);
        TfBarcodeInput *w = window();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(Kit::waitUntil([w] { return !re::IsWindowShown(w); }, "the barcode window hidden"));
        EXPECT_EQ(w->edBarCode->Text(), "");
        EXPECT_EQ(KeyCaptureTarget(), nullptr);
        // Nothing of the code reached the list: no search moved it, no Enter opened a card.
        EXPECT_EQ(list->cdsMaster->FieldByName("Code")->AsString(), current);
        EXPECT_EQ(FindOpenScreen<TfEdContragent>(), nullptr);
        // The user goes on in the list.
        ASSERT_TRUE(xclick(list->dbgMaster));
        ASSERT_TRUE(hasKeyboard(list));
    }
}

// A second log-in in the same process builds its data module while the first one is still up: the scanner's start
// character must open the barcode window for the new session too, and its code arrive whole, as in the first.
TEST_F(QtBarcodeScannerTest, AfterASecondLoginInTheProcessTheScannerStillReachesTheBarcodeWindow)
{
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        login("DEMO", "demo");
        catalogueContragents(410, QStringLiteral("TfScanContragentList"));
        ASSERT_EQ(RequestForm(410, {so_Normal}), 0);
        auto *list = FindOpenScreen<TfScanContragentList>();
        ASSERT_NE(list, nullptr);
        list->SetBounds(40, 40, 640, 360);
        ASSERT_TRUE(Kit::waitUntil([list] { return re::IsWindowShown(list); }, "the list shown"));
        ASSERT_TRUE(xclick(list->dbgMaster));
        ASSERT_TRUE(hasKeyboard(list));
        const QString current = list->cdsMaster->FieldByName("Code")->AsString();
        ASSERT_TRUE(scan(QStringLiteral("^3800123450040")));
        ASSERT_TRUE(Kit::waitUntil([list] { return !list->Scans.isEmpty(); }, "the code handed over"));
        EXPECT_EQ(list->Scans, QStringList{QStringLiteral("3800123450040|1|1")});
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(list->cdsMaster->FieldByName("Code")->AsString(), current);
        EXPECT_EQ(FindOpenScreen<TfEdContragent>(), nullptr);
        FreeScreens();
        Kit::settle();
    }
}

}   // namespace QtBarcodeScannerTestUnit
