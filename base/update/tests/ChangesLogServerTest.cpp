// The changes log against the real stand-in server: fn_ChangesLog gives the new changes or all of them as one RTF
// text, and the window asks for the new ones while "Покажи всички" is off and for all of them when it is on.
#include "base/update/uChangesLog.h"

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/uServerMethods.h"
#include "platform/report/RtfText.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Application.h"
#include "testkit/ClientFixture.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ChangesLogServerTestUnit {

namespace {
class ChangesLogServerTest : public ClientServerTest {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        SetUpClient(QStringLiteral("changeslog"));
        writeIni();
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
    }
    void TearDown() override
    {
        dm.reset();
        Application()->ProcessMessages();
        ClientServerTest::TearDown();
    }
    QString changes(const char *arg)
    {
        Variant answer;
        EXPECT_EQ(dm->GetServerMethods()->RequestValue(0, QStringLiteral("fn_ChangesLog('%1')").arg(arg),
                                                       QStringLiteral("Text"), Variant::Null(), answer, false),
                  1);
        return VarToStr(answer.IsArray() ? answer[answer.LowBound()] : answer);
    }
    std::unique_ptr<TDM> dm;
};
}   // namespace

TEST_F(ChangesLogServerTest, TheServerGivesTheNewOrAllChangesAsOneRtfText)
{
    const QString all = changes("0"), fresh = changes("1");
    for (const QString &text : {all, fresh}) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251"))) << text.left(40).toStdString();
        EXPECT_TRUE(text.endsWith(u'}'));
        EXPECT_EQ(text.count(u'{'), text.count(u'}'));
    }
    // "Версия 1.0.1.0" in code page 1251 escapes.
    const QString older = QStringLiteral("\\'c2\\'e5\\'f0\\'f1\\'e8\\'ff 1.0.1.0");
    EXPECT_TRUE(all.contains(older));
    EXPECT_FALSE(fresh.contains(older));
    EXPECT_TRUE(fresh.contains(QStringLiteral("1.1.0.0")));
    EXPECT_TRUE(fresh.contains(QStringLiteral("https://corvan.example.bg/novo")));
    // Only "0" and "1" are answered.
    Variant answer;
    EXPECT_LT(dm->GetServerMethods()->RequestValue(0, QStringLiteral("fn_ChangesLog('x')"), QStringLiteral("Text"),
                                                   Variant::Null(), answer, false),
              1);
    EXPECT_TRUE(VarToStr(answer).isEmpty());
}

TEST_F(ChangesLogServerTest, TheWindowShowsTheNewChangesAndAllOfThemOnTheCheckBox)
{
    auto *w = new TfChangesLog(nullptr);
    w->Construct();
    w->LoadChanges();
    EXPECT_FALSE(w->cbNewOnly->Checked());
    EXPECT_EQ(QString::fromLatin1(w->ChangesText), changes("1"));
    // The label toggles the check box, whose click shows every change.
    w->lblShowAllClick(w->lblShowAll);
    EXPECT_TRUE(w->cbNewOnly->Checked());
    w->cbNewOnlyClick(w->cbNewOnly);
    EXPECT_EQ(QString::fromLatin1(w->ChangesText), changes("0"));
    FreeComponentNow(w);
}

// The text is shown with its formatting, its links open through the window's opener, and it is saved as RTF.
TEST_F(ChangesLogServerTest, TheChangesAreShownWithLinksAndSavedAsRtf)
{
    auto *w = new TfChangesLog(nullptr);
    w->Construct();
    QStringList opened;
    w->OnOpenLink = [&opened](const QString &url) { opened << url; };
    w->LoadChanges();
    EXPECT_FALSE(w->mChanges->RichText().isEmpty());
    const QString shown = w->mChanges->Text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Версия 1.1.0.0"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("„Какво ново“")));
    EXPECT_FALSE(shown.contains(QStringLiteral("1.0.1.0")));
    EXPECT_TRUE(w->mChanges->AutoUrlDetect);
    w->mChanges->LinkClick(QStringLiteral("https://corvan.example.bg/novo"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://corvan.example.bg/novo")});

    const QString file = root + QStringLiteral("changes.rtf");
    ui.ExpectSaveFile(file);
    w->acExportToFileExecute(w);
    const QList<TShownItem> asked = ui.ShownOf(TShownKind::SaveFile);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).File.FileName, QStringLiteral("CorvanChangesLog.rtf"));
    EXPECT_EQ(asked.at(0).File.Filter, QStringLiteral("Rich Text Format (*.rtf)|*.rtf"));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray rtf = saved.readAll();
    EXPECT_TRUE(IsRtfText(rtf));
    QString why;
    const QString back = RtfToHtml(rtf, &why);
    EXPECT_TRUE(back.contains(QStringLiteral("Версия 1.1.0.0"))) << why.toStdString();
    // No file chosen: nothing is written.
    ui.ExpectSaveFile(QString());
    w->acExportToFileExecute(w);
    FreeComponentNow(w);
}

}   // namespace ChangesLogServerTestUnit
