// The job screens in the running client under a real window manager, against the server program, opened from the
// main window's sales tree as the user opens them (pictures in <build>/screenshots): the job list and, by Ctrl+Enter,
// the card of a job; the job entry list and the card of a waiting entry, posted by its button "Осчетов..." and the
// menu item, the question answered Yes; the windows close by their close buttons and by Esc.
// (The card's notice that the entry is posted stays over it a while: the card closes by its button.)
#include "job/entries/uBrJobEntry.h"
#include "job/entries/uEdJobEntry.h"
#include "job/jobs/uBrJobs.h"
#include "job/jobs/uEdJob.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

namespace QtJobMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The menu-run helpers of the test kit, without its in-process server.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtJobMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("job-menu-wm")); }
    // Opens a screen by a click on its node of the sales tree.
    template <class T> static T *openNode(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // Ctrl+Enter on the list's current row opens its card.
    template <class C, class L> static C *openCard(L *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        C *card = nullptr;
        QtHelpers::waitUntil([&card] { return (card = FindOpenScreen<C>()) != nullptr && re::IsWindowShown(card); },
                             "the card shown");
        return card;
    }
};
}   // namespace

TEST_F(QtJobMenuTest, AJobIsOpenedAndAWaitingEntryIsPostedFromItsCard)
{
    QString question;
    const bool ran = runClient([&] {
        auto *jobs = openNode<TfBrJobs>(QStringLiteral("Списък на проектите"));
        ASSERT_NE(jobs, nullptr);
        auto *job = openCard<TfEdJob>(jobs, QStringLiteral("ПР000001"));
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "ПР000001");
        EXPECT_EQ(job->cdsDetail->RecordCount(), 3);   // its stages
        QtHelpers::save(TQtUIService::Grab(job), QStringLiteral("job_card"));
        EXPECT_TRUE(Menu::closeByButton(job));
        EXPECT_TRUE(Menu::closeByEsc(jobs));

        auto *entries = openNode<TfBrJobEntry>(QStringLiteral("Записи за проекти"));
        ASSERT_NE(entries, nullptr);
        auto *card = openCard<TfEdJobEntry>(entries, QStringLiteral("JE-1-3"));
        ASSERT_NE(card, nullptr);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("job_entry_card"));
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        Menu::answer(QMessageBox::Yes, &question);
        EXPECT_TRUE(re::Click(card->btnPost));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] { return stored(QStringLiteral("SELECT Posted FROM G_LJobEntry WHERE Id = 'JE-1-3'")) == "1"; },
            "the entry posted"));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("Posted"))->AsInteger() == 1; },
            "the card read again"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("job_entry_posted"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(entries));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(question.contains(QStringLiteral("осчетоводите"))) << question.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo FROM G_LJobEntry WHERE Id = 'JE-1-3'")), "ЗП00000003");
}

}   // namespace QtJobMenuTestUnit
