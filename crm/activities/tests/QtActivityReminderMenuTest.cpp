// The activity card's reminder in the running client, used through real window events: "Дейности" opened by a click
// on its node of the area "Маркетинг", an activity's row clicked and Enter pressed opens its card; "Създай
// напомняне" shows "Създаване на нова дейност" with the activity's day and times, a text typed by keys and Enter
// confirms it; the message says the activity is made and the server keeps it on the start day. "Документ" drops down
// the attached files and "Генериране на журнал към проект", whose click opens the job journal with a new line of the
// activity. The button "Информация" beside the related record shows that contact's card of information, which
// closes by OK (it has no Cancel). The card closes by Esc, the list by its close button.
#include "crm/activities/uBrActivities.h"
#include "crm/activities/uEdActivities.h"
#include "crm/activities/uEdActivitiesDetail.h"
#include "crm/activities/uEdCreatNewActivities.h"
#include "job/journal/uJobJournal.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QMessageBox>

namespace QtActivityReminderMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Typing : QtTest {
    using QtTest::typeText;
};

class QtActivityReminderMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("activity-reminder-qt"));
        writeIni();
    }
};
}   // namespace

TEST_F(QtActivityReminderMenuTest, TheReminderDialogTypedAndConfirmedByEnterMakesTheActivity)
{
    const bool ran = runClient([this] {
        auto *list = openFromTree<TfBrActivities>(11, s("Дейности"));
        ASSERT_NE(list, nullptr);
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == QStringLiteral("ACT-1-0002")) break;
        ASSERT_FALSE(d->Eof());
        d->First();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdActivities *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdActivities>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("crm_activity_card"));

        // ACT-1-0002: 12 March 14:00 to 16:00.
        bool confirmed = false;
        QtHelpers::when(
            [] {
                auto *dlg = FindScreen<TfEdCreatNewActivities>();
                return dlg && re::IsWindowShown(dlg) && re::FormInFront() == dlg;
            },
            [&confirmed] {
                auto *dlg = FindScreen<TfEdCreatNewActivities>();
                EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), dlg->eStartDate->Date()),
                          QStringLiteral("12.03.2024"));
                EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), dlg->dbeSTime->Time()), QStringLiteral("14:00"));
                EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), dlg->dbeETime->Time()), QStringLiteral("16:00"));
                EXPECT_EQ(dlg->cbxRemind->Items()->Count(), 5);
                EXPECT_TRUE(re::Click(dlg->MemoText));
                QWidget *memo = TQtUIService::WidgetOf(dlg->MemoText);
                EXPECT_TRUE(QtHelpers::waitUntil([memo] { return memo->hasFocus(); }, "the text focused"));
                Typing::typeText(memo, s("Да се потвърди"));
                QtHelpers::save(TQtUIService::Grab(dlg), QStringLiteral("crm_activity_reminder"));
                confirmed = true;
                EXPECT_TRUE(re::PressKey(dlg, Qt::Key_Return));
            },
            "the reminder dialog");
        QString said;
        answer(QMessageBox::Ok, &said);
        auto *button = card->btnCreatAc.get();
        ASSERT_TRUE(re::Click(button));
        ASSERT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the message", 15000));
        EXPECT_TRUE(confirmed);
        EXPECT_TRUE(said.contains(s("създадена"))) << said.toStdString();
        EXPECT_EQ(stored(s("SELECT StartDateTime || '|' || EndDateTime || '|' || Description || '|' || Subject FROM "
                           "D_CRMActivities WHERE Comp_Id = '1' AND Id NOT LIKE 'ACT-%'")),
                  s("20240312 14:00:00|20240312 16:00:00|Да се потвърди|Среща в офиса на клиента"));

        // "Информация": the contact the activity is about.
        ASSERT_TRUE(re::Click(card->SpeedButton1.get()));
        TfEdActivitiesDetail *info = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&info] { return (info = FindOpenScreen<TfEdActivitiesDetail>()) != nullptr && re::IsWindowShown(info); },
            "the related record shown"));
        EXPECT_EQ(info->cdsMaster->FieldByName(QStringLiteral("Name"))->AsString(), s("Елена Маринова"));
        EXPECT_EQ(info->cdsMaster->FieldByName(QStringLiteral("EMail"))->AsString(), s("e.marinova@stroyinvest.bg"));
        EXPECT_FALSE(TQtUIService::WidgetOf(info->btnCancel)->isVisible());
        QtHelpers::save(TQtUIService::Grab(info), QStringLiteral("crm_activity_related_record"));
        ASSERT_TRUE(re::Click(info->btnOk));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdActivitiesDetail>() == nullptr; },
                                         "the related record closed by OK"));

        // "Документ": the job journal with a new line of the activity.
        bool chosen = false;
        whenMenu(s("Генериране на журнал към проект"), &chosen);
        ASSERT_TRUE(re::Click(card->btnDocument.get()));
        ASSERT_TRUE(QtHelpers::waitUntil([&chosen] { return chosen; }, "the menu's item chosen"));
        TfJobJournal *journal = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&journal] { return (journal = FindOpenScreen<TfJobJournal>()) != nullptr && re::IsWindowShown(journal); },
            "the job journal shown"));
        ASSERT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("DetailDescription"))->AsString(),
                  card->cdsMaster->FieldByName(QStringLiteral("Description"))->AsString());
        QtHelpers::save(TQtUIService::Grab(journal), QStringLiteral("crm_activity_job_journal"));
        journal->cdsMaster->Cancel();
        EXPECT_TRUE(closeByEsc(journal));

        EXPECT_TRUE(closeByEsc(card));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtActivityReminderMenuTestUnit
