// The payment screens through real window events against the real application server: the cash receipts journal
// (830), its posted lines (960) and the open sale entries (980) are opened, worked by mouse and keys (the grid
// clicked; on 980 an amount typed into the amount to distribute, whose letters are dropped and whose text is
// written with two decimals when the focus leaves it), pictured, and closed by their close button and by Esc; no
// window is left behind (pictures in <build>/screenshots).
#include "base/office/uEdGeneratePayments.h"
#include "base/office/uPaymentJournal.h"
#include "base/office/uPostPaymentJournal.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace QtPaymentScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

class QtPaymentScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-payments"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    template <class T> T *open(int form)
    {
        RequestForm(form, {so_Normal});
        T *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr) << form;
        if (f) EXPECT_TRUE(Kit::waitUntil([f] { return re::IsWindowShown(f); }, "the screen shown"));
        return f;
    }
    // Opened, its grid clicked, pictured, closed by its close button; opened again and closed by Esc.
    template <class T> void openAndClose(int form, const char *picture)
    {
        T *f = open<T>(form);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(re::Click(f->dbgMaster));
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->dbgMaster)));
        Kit::settle(200);
        Kit::save(TQtUIService::Grab(f), QString::fromLatin1(picture));
        EXPECT_TRUE(re::PressCloseButton(f));
        EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<T>() == 0; }, "closed by its button"));
        f = open<T>(form);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(re::Click(f->dbgMaster));
        ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->dbgMaster)));
        EXPECT_TRUE(re::PressKey(f, Qt::Key_Escape));
        EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<T>() == 0; }, "closed by Esc"));
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtPaymentScreensTest, TheJournalAndThePostedLinesOpenAndCloseByTheirButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    openAndClose<TfPaymentJournal>(830, "payment_journal");
    openAndClose<TfPostPaymentJournal>(960, "posted_payment_journal");
}

// A click on "Функции" opens the journal's functions menu (the rate, the generated payments, the applied entries and
// the operation templates).
TEST_F(QtPaymentScreensTest, TheJournalsFunctionsButtonOpensItsMenuByAClick)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    auto *j = open<TfPaymentJournal>(830);
    ASSERT_NE(j, nullptr);
    QStringList items;
    Kit::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
              [&items] {
                  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                  for (QAction *a : menu->actions()) items << a->text().remove(u'&').section(QLatin1Char('\t'), 0, 0);
                  menu->close();
              },
              "the functions menu");
    ASSERT_TRUE(re::Click(j->btnFunctions));
    ASSERT_TRUE(Kit::waitUntil([&items] { return !items.isEmpty(); }, "the menu shown"));
    EXPECT_EQ(items,
              (QStringList{"Промяна вал. курс", "Генерира плащания", "Приложи записи", "", "Зареди шаблон",
                           "Запази, като шаблон"}));
    ASSERT_TRUE(re::Click(j->dbgMaster));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(j->dbgMaster)));
    EXPECT_TRUE(re::PressKey(j, Qt::Key_Escape));
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfPaymentJournal>() == 0; }, "closed by Esc"));
}

TEST_F(QtPaymentScreensTest, TheOpenEntriesTakeAnAmountByKeysAndCloseByTheirButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    TfEdGeneratePayments *g = open<TfEdGeneratePayments>(980);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(re::Click(g->edAmount));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(g->edAmount)));
    EXPECT_EQ(g->edAmount->Text(), "");   // "0.00" is cleared on entry
    for (const QChar c : QStringLiteral("15x0")) EXPECT_TRUE(re::PressKey(g, Qt::Key_A, Qt::NoModifier, QString(c)));
    re::ProcessPending();
    EXPECT_EQ(g->edAmount->Text(), "150");
    ASSERT_TRUE(re::Click(g->dbgMaster));
    EXPECT_TRUE(Kit::waitUntil([g] { return g->edAmount->Text() == QLatin1String("150.00"); }, "the amount written"));
    Kit::settle(200);
    Kit::save(TQtUIService::Grab(g), QStringLiteral("generate_payments"));
    EXPECT_TRUE(re::PressCloseButton(g));
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdGeneratePayments>() == 0; }, "closed by its button"));
    g = open<TfEdGeneratePayments>(980);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(re::Click(g->dbgMaster));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(g->dbgMaster)));
    EXPECT_TRUE(re::PressKey(g, Qt::Key_Escape));
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdGeneratePayments>() == 0; }, "closed by Esc"));
}

}   // namespace QtPaymentScreensTestUnit
