// The purchase invoice card (10011) under a real window manager (openbox on the virtual display of the label "xvfb"), beside a
// main window with an MDI area, against the real server, worked by keys and mouse through the window-system layer:
// F12 on a line opens the stock by store on the line's item, closed by Esc; F6
// asks the posting's question, and No posts nothing; "$" beside the rate opens the rate dialog, whose rate
// goes into the document. The card closes by Esc and by its close button. Pictures go to <build>/screenshots.
#include "purchase/documents/tests/PurchPanelKit.h"
#include "purchase/documents/uEdPurchase.h"

#include "base/connection/LocalData.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <functional>

namespace QtPurchWindowsTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::typeText;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

int visibleMessageBoxes()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(w) && w->isVisible()) ++n;
    return n;
}

class QtPurchWindowsTest : public ScreenServerTest {
protected:
    static void SetUpTestSuite() { LoadScreenPackages(); }
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("purch-windows-wm"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login();
        if (HasFatalFailure()) return;
        WritePurchEntries(server->DbPath());
        main = new TForm(nullptr);
        main->SetCaption(QStringLiteral("Corvan"));
        main->SetFormStyle(fsMDIForm);
        main->SetBounds(10, 10, 1260, 780);
        Application()->SetMainForm(main);
        main->Show();
        ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(main); }, "the main window shown"));
    }
    void TearDown() override
    {
        FreeScreens();
        Application()->SetMainForm(nullptr);
        if (main) main->Free();
        main = nullptr;
        Kit::settle();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    static TfEdPurchase *open()
    {
        EXPECT_EQ(RequestForm(10011, {so_Normal}, PurchDocFilter("PD-1-0001")), 0);
        auto *p = FindOpenScreen<TfEdPurchase>();
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        p->SetBounds(0, 0, 1240, 740);
        EXPECT_TRUE(Kit::waitUntil([p] { return re::IsWindowShown(p); }, "the card shown"));
        re::ProcessPending();
        return p;
    }
    static void shot(TCustomForm *form, const char *name)
    {
        re::ProcessPending();
        Kit::settle(60);
        Kit::save(TQtUIService::Grab(form), QString::fromLatin1(name));
    }

    TForm *main = nullptr;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtPurchWindowsTest, F12OpensTheStockByStoreF6AsksBeforePostingAndDollarSetsTheRate)
{
    auto *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->cdsDetail->Active());
    ASSERT_FALSE(p->cdsDetail->IsEmpty());
    shot(p, "purchase_card_wm");

    // F12: the stock by store (880) opens on the line's item, one row per store that holds it, with no server error;
    // Esc closes it.
    const QString code = p->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString();
    logged.clear();
    ASSERT_TRUE(re::PressKey(p, Qt::Key_F12));
    TfBase *stock = nullptr;
    ASSERT_TRUE(Kit::waitUntil(
        [&stock] {
            stock = FindOpenScreen<TfBase>();
            return stock && stock->ClassName() == QLatin1String("TfBrStockByStore") && re::IsWindowShown(stock);
        },
        "the stock by store shown"));
    ASSERT_TRUE(stock->cdsMaster->Active());
    EXPECT_GT(stock->cdsMaster->RecordCount(), 0);
    for (stock->cdsMaster->First(); !stock->cdsMaster->Eof(); stock->cdsMaster->Next())
        EXPECT_EQ(stock->cdsMaster->FieldByName(QStringLiteral("fItem_Id"))->AsString(), code);
    shot(stock, "purchase_card_stock_by_store_wm");
    TWeak<TfBase> weakStock(stock);
    if (re::FormInFront() != stock) re::ClickWidget(re::WindowOf(stock), QPoint(3, 3));
    ASSERT_TRUE(Kit::waitUntil([stock] { return re::FormInFront() == stock; }, "the stock list in front"));
    ASSERT_TRUE(re::PressKey(stock, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([&weakStock] { return !weakStock || weakStock->Closed(); }, "the stock list closed"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();

    // F6: the posting's question; No posts nothing and the document stays as it was.
    re::ProcessPending();
    EXPECT_TRUE(p->acPostDocument->Enabled());
    EXPECT_TRUE(p->acPostAndPrintDocument->Enabled());
    LocalData.ConfirmPostingDoc = true;
    QString asked;
    Kit::whenShown<QMessageBox>([&asked](QMessageBox *box) {
        asked = box->text();
        QAbstractButton *no = box->button(QMessageBox::No);
        if (!no || !re::ClickWidget(no)) box->reject();
    });
    ASSERT_TRUE(re::PressKey(p, Qt::Key_F6));
    ASSERT_TRUE(Kit::waitUntil([&asked] { return !asked.isEmpty(); }, "the posting's question"));
    EXPECT_TRUE(asked.contains(QStringLiteral("осчетоводите"))) << asked.toStdString();
    re::RunEventLoop(200);
    EXPECT_EQ(visibleMessageBoxes(), 0);
    EXPECT_EQ(p->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "PD-1-0001");

    // "$" beside the rate: the rate dialog, a rate typed and taken.
    auto *dollar = re::FindControl(p, QStringLiteral("btnSetCurrencyFactor"));
    ASSERT_NE(dollar, nullptr);
    EXPECT_TRUE(dollar->Visible());
    EXPECT_EQ(dollar->Caption(), QStringLiteral("$"));
    bool typed = false;
    // Once the rate dialog is on the display (looked for every 20 ms from whichever loop runs): the shown rate
    // selected whole and typed over, then its OK.
    std::function<void(int)> whenRateDialog = [&typed, &whenRateDialog](int tries) {
        QTimer::singleShot(20, qApp, [&typed, &whenRateDialog, tries] {
            TfChangeCurrencyRate *dialog = nullptr;
            for (int i = 0; i < Screen()->FormCount() && !dialog; ++i)
                dialog = dynamic_cast<TfChangeCurrencyRate *>(Screen()->Forms(i));
            if (!dialog || !re::IsWindowShown(dialog)) {
                if (tries > 0) whenRateDialog(tries - 1);
                return;
            }
            QWidget *edit = TQtUIService::WidgetOf(dialog->eFixing);
            re::Click(dialog->eFixing);
            re::PressKey(dialog, Qt::Key_A, Qt::ControlModifier);
            Kit::typeText(edit, QStringLiteral("1.5"));
            typed = true;
            re::Click(dialog->btnOK);
        });
    };
    whenRateDialog(250);
    ASSERT_TRUE(re::Click(dollar));
    ASSERT_TRUE(Kit::waitUntil([&typed] { return typed; }, "the rate typed"));
    EXPECT_TRUE(Kit::waitUntil(
        [p] { return p->cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat() == 1.5; }, "the rate"));
    p->acCancel->Execute();
    re::ProcessPending();

    ASSERT_TRUE(re::PressKey(p, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdPurchase>() == nullptr; }, "closed by Esc"));
    p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(re::PressCloseButton(p));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdPurchase>() == nullptr; }, "closed by its button"));
}

}   // namespace QtPurchWindowsTestUnit
