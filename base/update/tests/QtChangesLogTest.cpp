// The changes log window drawn by the Qt renderer and worked through real window events (pictures in
// <build>/screenshots): the check box and the label "Покажи всички" toggle the shown changes, "&Затвори", Esc and the
// close button close it; while an update runs "&Затвори" asks whether to stop, and a stop replaces nothing. No
// window is left behind.
#include "base/update/ClientUpdate.h"
#include "base/update/uChangesLog.h"

#include "base/update/tests/UpdateFtpServer.h"
#include "platform/qt/QtUIService.h"
#include "platform/report/RtfText.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/TestFolder.h"

#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtChangesLogTestUnit {

using namespace update_test;

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class QtChangesLogTest : public QtTest {
protected:
    void TearDown() override
    {
        settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        QtTest::TearDown();
    }
    TfChangesLog *make()
    {
        auto *w = New<TfChangesLog>(nullptr);
        w->OnOpenLink = [this](const QString &url) { opened << url; };
        return w;
    }
    // Presses the button of the shown message box whose role is the answer.
    static void answer(TMsgDlgBtn which)
    {
        auto *box = findDialog<QMessageBox>();
        ASSERT_NE(box, nullptr);
        auto *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(which)));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(realevents::ClickWidget(b));
    }
    QStringList opened;
};

}   // namespace

TEST_F(QtChangesLogTest, TheCheckBoxAndTheLabelToggleAndEveryWayOutCloses)
{
    struct Case {
        const char *How;
        std::function<void(TfChangesLog *)> Close;
    };
    const QList<Case> cases = {
        {"the close button \"&Затвори\"", [](TfChangesLog *w) { EXPECT_TRUE(realevents::Click(w->btnOk)); }},
        {"Esc", [](TfChangesLog *w) { EXPECT_TRUE(realevents::PressKey(w, Qt::Key_Escape)); }},
        {"the window's close button", [](TfChangesLog *w) { EXPECT_TRUE(realevents::PressCloseButton(w)); }},
    };
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.How);
        TfChangesLog *w = make();
        bool worked = false;
        when([w] { return realevents::ActiveWindowForm() == w; },
             [&, w] {
                 EXPECT_EQ(w->Caption(), QStringLiteral("Какво ново"));
                 EXPECT_EQ(w->btnOk->Caption(), QStringLiteral("&Затвори"));
                 EXPECT_FALSE(w->pUpdate->Visible());
                 EXPECT_FALSE(w->cbNewOnly->Checked());
                 EXPECT_TRUE(realevents::Click(w->cbNewOnly));
                 EXPECT_TRUE(waitUntil([w] { return w->cbNewOnly->Checked(); }, "all changes asked for"));
                 EXPECT_TRUE(realevents::Click(w->lblShowAll));
                 EXPECT_TRUE(waitUntil([w] { return !w->cbNewOnly->Checked(); }, "the new changes asked for"));
                 if (first) {
                     w->mChanges->SetRichText(
                         RtfToHtml("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Segoe UI;}}\\f0\\fs20{\\pard\\b\\fs24 "
                                   "\\'c2\\'e5\\'f0\\'f1\\'e8\\'ff 1.1.0.0\\par}{\\pard \\'cd\\'ee\\'e2 "
                                   "\\'ef\\'f0\\'ee\\'e7\\'ee\\'f0\\'e5\\'f6.\\par}{\\pard "
                                   "https://corvan.example.bg/novo\\par}}"));
                     EXPECT_TRUE(w->mChanges->Text().contains(QStringLiteral("Версия 1.1.0.0")));
                     settle(60);
                     save(TQtUIService::Grab(w), QStringLiteral("changes_log"));
                 }
                 worked = true;
                 c.Close(w);
             },
             "the window in front");
        w->ShowModal();
        EXPECT_TRUE(worked);
        EXPECT_FALSE(realevents::IsWindowShown(w));
        FreeComponentNow(w);
        settle();
        first = false;
    }
}

// While the update runs, "&Затвори" asks whether to stop; "No" lets it go on, "Yes" stops it before the next file
// and nothing of the program folder is replaced; then the window closes by Esc.
TEST_F(QtChangesLogTest, CloseDuringTheUpdateAsksAndAStopReplacesNothing)
{
    auto tmp = MakeTestFolder(QStringLiteral("qtupdate"));
    const QString program = tmp->path() + QStringLiteral("/program/");
    const QString remote = tmp->path() + QStringLiteral("/ftp/");
    WriteBytes(program + "CorvanClient", "old program");
    WriteBytes(program + "libStemwerk.so", "old library");
    QByteArray manifest;
    for (const char *name : {"CorvanClient", "libStemwerk.so", "libLexicor.so"}) {
        const QByteArray bytes = QByteArray("new ") + name;
        WriteBytes(remote + "client/" + name, bytes);
        manifest += Sha256Hex(bytes) + "  " + name + '\n';
    }
    WriteBytes(remote + "client/" + UpdateManifestName(), manifest);
    TFtpServer server(remote);
    ASSERT_GT(server.port, 0);
    SetUpdateProgramFolder(program);
    const QMap<QString, QByteArray> before = Snapshot(program);

    TfChangesLog *w = make();
    w->Update = true;
    w->FTPAddress = QStringLiteral("127.0.0.1:%1").arg(server.port);
    w->FTPFolder = QStringLiteral("client");
    w->FTPUser = kUser;
    w->FTPPass = kPassword;
    w->ManifestDigest = QString::fromLatin1(Sha256Hex(manifest));
    QStringList asked;
    int files = 0;
    // The question is worked from inside the update's step after a file, as the user answers it while the update
    // waits: "No" after the first file, "Yes" after the second.
    w->OnFileDownloaded = [&](const QString &) {
        ++files;
        if (files > 2) return;
        const TMsgDlgBtn reply = files == 1 ? mbNo : mbYes;
        when([] { return findDialog<QMessageBox>() != nullptr; },
             [&asked, reply] {
                 asked << findDialog<QMessageBox>()->text();
                 answer(reply);
             },
             "the stop question");
        EXPECT_TRUE(realevents::Click(w->btnOk));
        EXPECT_TRUE(waitUntil([&asked, &files] { return asked.size() == files; }, "the question answered"));
        if (files == 2) {
            EXPECT_FALSE(w->Update);
        }
    };
    bool closed = false;
    // The update has ended once its staging folder is gone.
    when(
        [w, &files, program] {
            return realevents::IsWindowShown(w) && !w->Update && files == 2 &&
                !QFileInfo::exists(program + QStringLiteral(".update-staging"));
        },
        [&closed, w] {
            settle(60);
            save(TQtUIService::Grab(w), QStringLiteral("changes_log_update_stopped"));
            closed = true;
            // The question took the activation; the user clicks back into the window and presses Esc.
            EXPECT_TRUE(waitFocus(TQtUIService::WidgetOf(w->btnOk)));
            EXPECT_TRUE(realevents::PressKey(w, Qt::Key_Escape));
        },
        "the update stopped", endModalLoops, 15000);
    w->ShowModal();
    EXPECT_TRUE(closed);
    EXPECT_EQ(files, 2);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(0).contains(QStringLiteral("прекъснете обновяването")));
    EXPECT_FALSE(w->Success);
    EXPECT_EQ(Snapshot(program), before);
    FreeComponentNow(w);
    SetUpdateProgramFolder(QString());
}

}   // namespace QtChangesLogTestUnit
