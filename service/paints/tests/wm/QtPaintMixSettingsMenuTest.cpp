// The paint-mixing driver's settings in the running client under a real window manager, against the server
// program, opened the way a user opens them: the main window's menu "Настройки" → "Настройки...", the page
// "Периферия" of the client settings, the button "Настройки" of "Смесване на бои". "Настройки на бои" shows the
// local folder of the client's ini section with its help button; a folder typed without its closing separator and
// "Ок" clicked store it with one, the driver made again reads it, and the settings close by "Изход".
#include "service/paints/uPaintMixSettings.h"
#include "service/paints/uPaintsMIX.h"

#include "base/connection/DataModule.h"
#include "base/settings/uSettings.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>

namespace QtPaintMixSettingsMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::whenMenu;
};

TfSettings *shownSettings()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfSettings *>(Screen()->Forms(i)); f && !f->Destroying() && re::IsWindowShown(f))
            return f;
    return nullptr;
}

}   // namespace

class QtPaintMixSettingsMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("paint-mix-settings-menu-wm")); }
};

TEST_F(QtPaintMixSettingsMenuTest, TheSettingsFromTheMainMenuShowTheFolderAndStoreATypedOneWithItsSeparator)
{
    const QString folder = root + QStringLiteral("paintmix/");
    const QString typed = root + QStringLiteral("paintmix2");
    {
        QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("\n[Devices]\nPMixType=TPMixBASFv14\nPMixName=BASF v14\n[TPMixBASFv14]\n"
                                 "PMixLocation=0\nPMixPath=%1\n")
                      .arg(folder)
                      .toUtf8());
    }
    QString shownFolder, helpCaption, graze;
    bool localShown = false, ftpShown = true, helpBound = false;
    const bool ran = runClient([&] {
        // The main window's menu bar: "Настройки" → "Настройки...".
        auto *bar = TQtUIService::WindowOf(fMain)->findChild<QMenuBar *>();
        ASSERT_NE(bar, nullptr);
        QAction *top = nullptr;
        for (QAction *a : bar->actions())
            if (a->text().remove(u'&') == s("Настройки")) top = a;
        ASSERT_NE(top, nullptr);
        bool picked = false;
        Menu::whenMenu(s("Настройки..."), &picked);
        EXPECT_TRUE(re::ClickWidget(bar, bar->actionGeometry(top).center()));
        TfSettings *settings = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return picked && (settings = shownSettings()) != nullptr; },
                                         "the client settings shown"));
        bool tabbed = false;
        for (QTabBar *b : TQtUIService::WindowOf(settings)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count() && !tabbed; ++i)
                if (b->tabText(i).remove(u'&') == s("Периферия")) tabbed = re::ClickTab(b, i);
        ASSERT_TRUE(tabbed);
        re::ProcessPending();
        ASSERT_TRUE(re::Click(settings->btnPaintsMIXSettings));
        TfPaintMixSettings *mix = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&mix] { return (mix = FindOpenScreen<TfPaintMixSettings>()) != nullptr && re::IsWindowShown(mix); },
            "the paint settings shown"));
        ASSERT_TRUE(re::WaitWindowSettled(mix));
        shownFolder = mix->edtLocalDir->Text();
        localShown = mix->pLocalDirectory->Visible();
        ftpShown = mix->pFTP->Visible();
        auto *help = dynamic_cast<TButton *>(mix->FindComponent(QStringLiteral("btnHelp")));
        if (help) {
            helpCaption = help->Caption();
            helpBound = help->Action() == mix->acHelp.get() && help->Visible();
        }
        QtHelpers::save(TQtUIService::Grab(mix), QStringLiteral("paint_mix_settings"));
        // The folder typed over the one shown, without its closing separator, and "Ок" clicked.
        ASSERT_TRUE(re::Click(mix->edtLocalDir));
        EXPECT_TRUE(re::PressKey(mix, Qt::Key_A, Qt::ControlModifier));
        for (QChar c : typed) EXPECT_TRUE(re::PressKey(mix, Qt::Key_unknown, Qt::NoModifier, QString(c)));
        re::ProcessPending();
        EXPECT_TRUE(re::Click(mix->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfPaintMixSettings>() == nullptr; },
                                         "the paint settings closed"));
        if (auto *driver = DM ? dynamic_cast<TPMixBASFv14 *>(DM->PaintMIX) : nullptr) graze = driver->GrazeDirectory;
        ASSERT_TRUE(re::Click(settings->btnCancel));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return shownSettings() == nullptr; }, "the settings closed"));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(shownFolder, folder);
    EXPECT_TRUE(localShown);
    EXPECT_FALSE(ftpShown);
    EXPECT_EQ(helpCaption, s("Помощ"));
    EXPECT_TRUE(helpBound);
    EXPECT_EQ(graze, typed + QLatin1Char('\\'));
    QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("PMixPath=") + typed + QLatin1Char('\\'))) << text.toStdString();
}

}   // namespace QtPaintMixSettingsMenuTestUnit
