// The client settings dialog drawn by the Qt renderer and worked through real window events: its pages chosen by
// their tabs, its controls clicked, closed by "Изход", by Escape and by the window's close button; and opened
// modally by the login dialog's connection button. Each page is photographed once (<build>/screenshots).
#include "base/settings/uSettings.h"

#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QTabBar>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtSettingsTestUnit {

namespace {

::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Counts the settings dialogs in the Screen list, hidden ones included, and leaves out those
// already being destroyed. A result of 0 therefore means that each one is gone or on its way out,
// which is stronger than "none is visible".
int openSettingsDialogs()
{
    int n = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfSettings *>(Screen()->Forms(i)); f && !f->Destroying()) ++n;
    return n;
}

// Finds the first settings dialog whose window is really shown, or returns nullptr. The modal test
// needs it because the login dialog creates the settings dialog itself, so the test holds no
// pointer to it.
TfSettings *shownSettings()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfSettings *>(Screen()->Forms(i));
            f && !f->Destroying() && realevents::IsWindowShown(f))
            return f;
    return nullptr;
}

class QtSettingsTest : public QtTest {
protected:
    // The order matters: the folder comes first because the path overrides point into it, and the
    // server starts before the ini file is written because its port goes into that file.
    void SetUp() override
    {
        QtTest::SetUp();
        tmp = MakeTestFolder(QStringLiteral("qt-settings"));
        ASSERT_TRUE(tmp->isValid());
        const QString root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        server = std::make_unique<TTestAppServer>();
        ASSERT_TRUE(server->IsValid());
        server->Start();
        // The local QFile is closed by its destructor when SetUp ends, so the whole text is
        // written out before a test body opens a dialog.
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first test relies on these values: it expects the database group hidden at the
        // start, and "db1" in cbDBServerName once the custom connection is chosen.
        f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n[User]\nUser=DEMO\nObject=1\n"
                               "Company=1\nLanguage=BUL\n[DBServer]\nServerName=db1\nDBName=demo\n"
                               "CustomConnection=0\nAuthentication=SQL Server Authentication\n")
                    .arg(server->Port())
                    .toUtf8());
    }
    // The paths and LocalData are global to the process and outlive the fixture. They are reset
    // here so that the next test in the same executable doesn't start with this one's folder or
    // login data.
    void TearDown() override
    {
        server->Stop();
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        LocalData = TLocalData();
        QtTest::TearDown();
    }
    // Chooses the page by a click on its tab.
    bool clickTab(TfSettings *f, TTabSheet *page)
    {
        // The page control's widget holds the tab bar as a child. The tab is matched by its text,
        // not by the page's index, and the result is false if there is no tab bar, no tab with
        // that caption, or the page doesn't become active in time.
        auto *tabs = TQtUIService::WidgetOf(f->pcSettings)->findChild<QTabBar *>();
        if (!tabs) return false;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == page->Caption()) {
                realevents::ClickWidget(tabs, tabs->tabRect(i).center());
                return waitUntil([&] { return f->pcSettings->ActivePage() == page; }, "the page chosen");
            }
        return false;
    }
    // Returns nullptr if the window isn't shown and active in time, so callers check the result
    // before using it. The form has no owner and the tests never free it: closing it is what
    // destroys it.
    TfSettings *openShown()
    {
        TfSettings *f = New<TfSettings>(nullptr);
        f->Show();
        // Shown and given the keyboard by the window manager, as the user sees it before pressing a key.
        if (!waitUntil([f] { return realevents::IsWindowShown(f) && realevents::ActiveWindowForm() == f; },
                       "the settings dialog shown and active"))
            return nullptr;
        settle();
        return f;
    }
    // Declared before the server, so it is destroyed after it and the folder outlives the server
    // object.
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TTestAppServer> server;
};

}

TEST_F(QtSettingsTest, ThePagesAreWorkedByMouseAndTheDialogClosesByItsButtonEscapeAndTheFrame)
{
    TfSettings *f = openShown();
    ASSERT_NE(f, nullptr);
    // Closing destroys the form and leaves f dangling, so the waits after a close look at this
    // weak reference and never at f.
    TWeak<TfSettings> alive(f);
    EXPECT_EQ(f->pcSettings->ActivePage(), f->tsConnection);
    EXPECT_FALSE(f->gbDatabase->Visible());
    save(TQtUIService::Grab(f), QStringLiteral("settings_connection"));

    // The custom connection shows the database group.
    ASSERT_TRUE(realevents::Click(f->rbUseCustom));
    ASSERT_TRUE(waitUntil([f] { return f->gbDatabase->Visible(); }, "the database group shown"));
    EXPECT_FALSE(f->rbUseStandart->Checked());
    EXPECT_EQ(f->cbDBServerName->Text(), "db1");
    settle();
    save(TQtUIService::Grab(f), QStringLiteral("settings_connection_custom"));

    ASSERT_TRUE(clickTab(f, f->tsForms));
    // The starting state is read, not assumed, so the check is only that one click flips the
    // option.
    const bool filter = f->cbFilter->Checked();
    // A click on the box itself (the middle of the control lies past its caption).
    QWidget *filterBox = TQtUIService::WidgetOf(f->cbFilter);
    ASSERT_NE(filterBox, nullptr);
    // The point is relative to the widget: 8 pixels from its left edge and halfway down, so a
    // height of 20 gives (8, 10).
    ASSERT_TRUE(realevents::ClickWidget(filterBox, QPoint(8, filterBox->height() / 2)));
    EXPECT_TRUE(waitUntil([&] { return f->cbFilter->Checked() != filter; }, "the filter option ticked"));
    settle();
    save(TQtUIService::Grab(f), QStringLiteral("settings_forms"));

    ASSERT_TRUE(clickTab(f, f->tsDevices));
    settle();
    save(TQtUIService::Grab(f), QStringLiteral("settings_devices"));

    ASSERT_TRUE(clickTab(f, f->tsExport));
    EXPECT_FALSE(f->gbSeparator->Enabled());
    ASSERT_TRUE(realevents::Click(f->rbSeparated));
    EXPECT_TRUE(waitUntil([f] { return f->gbSeparator->Enabled(); }, "the separators enabled"));
    settle();
    save(TQtUIService::Grab(f), QStringLiteral("settings_export"));

    ASSERT_TRUE(clickTab(f, f->tseDocuments));
    settle();
    save(TQtUIService::Grab(f), QStringLiteral("settings_edocuments"));

    // "Изход" closes it and saves nothing.
    ASSERT_TRUE(realevents::Click(f->btnCancel));
    EXPECT_TRUE(waitUntil([&] { return !alive; }, "the dialog closed by Изход"));

    // Escape closes it.
    f = openShown();
    ASSERT_NE(f, nullptr);
    // Points the same weak reference at the new dialog. This has to come before the key press,
    // which may already destroy the form.
    alive.reset(f);
    ASSERT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
    EXPECT_TRUE(waitUntil([&] { return !alive; }, "the dialog closed by Escape"));

    // And the frame's close button.
    f = openShown();
    ASSERT_NE(f, nullptr);
    alive.reset(f);
    ASSERT_TRUE(realevents::PressCloseButton(f));
    EXPECT_TRUE(waitUntil([&] { return !alive; }, "the dialog closed by its frame"));
    // Lets outstanding events run before the count, which then covers all three dialogs opened
    // above.
    realevents::ProcessPending();
    EXPECT_EQ(openSettingsDialogs(), 0);
}

TEST_F(QtSettingsTest, TheFontListHoldsTheFontsInstalledOnTheMachine)
{
    TfSettings *f = openShown();
    ASSERT_NE(f, nullptr);
    TWeak<TfSettings> alive(f);
    // Builds the expected list: private families are left out, repeats removed and the rest sorted
    // without regard to case, so "courier", "Arial", "Arial" becomes "Arial", "courier". The
    // comparison below is exact, so the dialog's order has to match too.
    QStringList installed;
    for (const QString &family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family)) installed << family;
    installed.removeDuplicates();
    installed.sort(Qt::CaseInsensitive);
    QStringList listed;
    for (int i = 0; i < f->cbFontName->Items()->Count(); ++i) listed << f->cbFontName->Items()->Strings(i);
    EXPECT_EQ(listed, installed);
    EXPECT_TRUE(listed.contains(QStringLiteral("DejaVu Sans")));
    ASSERT_TRUE(realevents::Click(f->btnCancel));
    EXPECT_TRUE(waitUntil([&] { return !alive; }, "the dialog closed"));
}

TEST_F(QtSettingsTest, TheLoginDialogsConnectionButtonOpensTheConnectionPageModally)
{
    // Declared before the login dialog, which receives its address, and still alive when that
    // dialog is freed at the end.
    TDM dm;
    ASSERT_TRUE(dm.SetUpRemoteCon());
    auto *login = new TfLogin(&dm);
    login->Show();
    ASSERT_TRUE(waitUntil([login] { return realevents::IsWindowShown(login); }, "the login dialog shown"));
    settle();

    // Set only inside the action below, so it also stays false if that action never runs.
    bool limited = false;
    // Registered before the click because the dialog opens modally: the click may not return until
    // the dialog closes, so the steps that close it must already be waiting.
    when([] { return shownSettings() != nullptr; },
         [&] {
             TfSettings *f = shownSettings();
             limited = f->Modal() && f->OnlyConnectionSettings() && !f->tsForms->TabVisible();
             settle();
             save(TQtUIService::Grab(f), QStringLiteral("settings_before_login"));
             realevents::Click(f->btnCancel);
         },
         "the settings dialog over the login dialog");
    ASSERT_TRUE(realevents::Click(login->btnConnection));
    EXPECT_TRUE(waitUntil([] { return openSettingsDialogs() == 0; }, "the settings dialog gone after Изход"));
    EXPECT_TRUE(limited);

    // Escape closes the modal dialog as well.
    when([] { return shownSettings() != nullptr && realevents::ActiveWindowForm() == shownSettings(); },
         [] {
             // If the key can't be delivered, the modal loops are ended so that the test doesn't
             // stay stuck inside the dialog.
             if (!realevents::PressKey(shownSettings(), Qt::Key_Escape)) endModalLoops();
         },
         "the settings dialog shown again");
    ASSERT_TRUE(realevents::Click(login->btnConnection));
    EXPECT_TRUE(waitUntil([] { return openSettingsDialogs() == 0; }, "the settings dialog gone after Escape"));
    // The login dialog must still be on the screen after both rounds; closing the settings dialog
    // must not take it along.
    EXPECT_TRUE(QtTest::waitUntil([&] { return realevents::IsWindowShown(login); }, "the window on the screen"));
    login->Free();
    realevents::ProcessPending();
}

}
