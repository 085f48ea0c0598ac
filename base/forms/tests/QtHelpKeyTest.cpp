// F1 on an open screen through real window events against the real application server, over the probe card
// (FormID 49934, MasterProbeScreens.h): with a page of the card's FormID in the help folder beside the program the
// page is handed to the desktop as a file address; without it a message says that this screen has no help, its OK
// button ends it, and the card stays open.
#include "base/forms/BaseEditMaster.h"

#include "MasterProbeScreens.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtHelpKeyTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::when;
};

// The renderer's service, except that addresses are recorded instead of reaching the desktop.
class TAddressRecordingUI : public TQtUIService {
public:
    bool OpenUrl(const QString &url) override
    {
        Opened << url;
        return true;
    }
    QStringList Opened;
};

class QtHelpKeyTest : public MasterProbeServerTest {
protected:
    void SetUp() override
    {
        MasterProbeServerTest::SetUp();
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
        MasterProbeServerTest::TearDown();
    }

    TAddressRecordingUI qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtHelpKeyTest, F1OpensTheScreensPageOrSaysThereIsNoHelpForIt)
{
    auto *card = open<TfMasterProbe>(49934);
    ASSERT_NE(card, nullptr);
    card->SetBounds(40, 40, 640, 420);
    ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
    ASSERT_TRUE(Kit::waitUntil([card] { return re::ActiveWindowForm() == card; }, "the card active"));

    // A help folder with the card's page.
    const QString page = root + QStringLiteral("bin/help/49934.html");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("bin/help")));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>Карта</body></html>");
    }
    EXPECT_TRUE(re::PressKey(card, Qt::Key_F1));
    re::ProcessPending();
    EXPECT_EQ(qtUi.Opened, QStringList{QUrl::fromLocalFile(page).toString()});
    EXPECT_EQ(card->HelpContext(), 49934);

    // Without the page: the message, answered by its OK button; no address goes out.
    ASSERT_TRUE(QFile::remove(page));
    QString said;
    Kit::when([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; },
              [&said] {
                  auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                  said = box->text();
                  Kit::save(box->grab().toImage(), QStringLiteral("help_no_page"));
                  if (auto *ok = box->findChild<QPushButton *>(QStringLiteral("mb%1").arg(int(mbOK))))
                      re::ClickWidget(ok);
                  else
                      box->accept();
              },
              "the message that there is no help");
    EXPECT_TRUE(re::PressKey(card, Qt::Key_F1));
    re::ProcessPending();
    EXPECT_TRUE(said.contains(QStringLiteral("Няма помощ за този екран"))) << said.toStdString();
    EXPECT_EQ(qtUi.Opened.size(), 1);
    EXPECT_TRUE(re::IsWindowShown(card)) << "the card stays open";
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterProbe>() == 0; }, "the card closed"));
}
}
