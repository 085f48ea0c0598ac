// The user card (425) under a real window manager (openbox on the virtual display of the label "xvfb"), beside a
// main window with an MDI area, against the real server: IVAN copied as new as IVAN2 (the main window's "Копирай
// като нов", the new code typed into the question, the card's OK) may log in at once to IVAN's business groups, and
// not to another. The card closes by Esc and by its close button. Pictures go to <build>/screenshots.
#include "nomenclatures/users/uEdUsers.h"

#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>

namespace QtUserWindowsTestUnit {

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

class QtUserWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("user-windows-wm"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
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
    TfEdUsers *card(const char *user)
    {
        RequestForm(425, {so_Normal},
                    FilterRows().Where(QStringLiteral("N_Users.Id"), QStringLiteral("="), QString::fromLatin1(user)));
        auto *c = FindOpenScreen<TfEdUsers>();
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([c] { return re::IsWindowShown(c); }, "the card shown"));
        re::ProcessPending();
        return c;
    }
    int tryLogIn(const char *user, const char *password, const char *group)
    {
        TTestClient c(server->Port());
        return c.LogIn(QString::fromLatin1(user), QString::fromLatin1(password), QString::fromLatin1(group),
                       QStringLiteral("1"));
    }

    TForm *main = nullptr;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtUserWindowsTest, IvanCopiedAsIvan2LogsInToIvansBusinessGroups)
{
    login("SYSADMIN", "admin");
    main = new TForm(nullptr);
    main->SetCaption(QStringLiteral("Corvan"));
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(10, 10, 1240, 760);
    Application()->SetMainForm(main);
    main->Show();
    ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(main); }, "the main window shown"));

    auto *c = card("IVAN");
    ASSERT_NE(c, nullptr);
    // The question of the new code answered by keys.
    Kit::whenShown<QInputDialog>([](QInputDialog *d) {
        if (auto *edit = d->findChild<QLineEdit *>()) {
            Kit::typeText(edit, QStringLiteral("IVAN2"));
            qtinput::PressKey(d->windowHandle(), Qt::Key_Return);
        }
    });
    Supports<IBaseIntf>(c)->CopyNew();   // the main window's "Копирай като нов"
    ASSERT_TRUE(Kit::waitUntil([c] { return c->cdsMaster->State() == dsInsert; }, "the copy"));
    ASSERT_EQ(c->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("IVAN2"));
    Kit::save(TQtUIService::Grab(c), QStringLiteral("user_copied"));
    ASSERT_TRUE(re::Click(c->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdUsers>() == nullptr; }, "saved and closed"));
    EXPECT_EQ(tryLogIn("IVAN2", "", "1"), 0);
    EXPECT_EQ(tryLogIn("IVAN2", "", "3"), 0);
    EXPECT_EQ(tryLogIn("IVAN2", "", "2"), -4);   // not one of IVAN's
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();

    c = card("IVAN2");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(re::PressKey(c, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdUsers>() == nullptr; }, "closed by Esc"));
    c = card("IVAN2");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(re::PressCloseButton(c));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdUsers>() == nullptr; }, "closed by its button"));
}

}   // namespace QtUserWindowsTestUnit
