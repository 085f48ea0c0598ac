// The activities calendar in the running client, used through real window events: opened by a click on its node of
// the area "Маркетинг", it lists the users of the login's business group; another group chosen in the box "Обект" by
// clicks lists that group's users; an activity is drawn on a light fill under its readable caption. The box's choice is kept for the next opening (its second entry is not kept: the
// next opening starts at the login's group). The calendar closes by Esc and by its close button.
#include "crm/calendar/uEdActivitiesCalendar.h"
#include "testkit/QtMenuRun.h"

#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>

namespace QtActivitiesCalendarMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtActivitiesCalendarMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("activities-calendar-qt"));
        writeIni();
    }
    static TfEdActivitiesCalendar *open()
    {
        return openFromTree<TfEdActivitiesCalendar>(11, s("Календар на дейностите"));
    }
    static QStringList users(TfEdActivitiesCalendar *c)
    {
        QStringList out;
        for (int i = 0; i < c->schMainCalendar->ResourceCount(); ++i) out << c->schMainCalendar->Resources(i).Id;
        out.sort();
        return out;
    }
    // Drops the box down by a click and clicks the group's line of its list.
    static bool choose(TfEdActivitiesCalendar *c, const QString &group)
    {
        auto *box = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(c->cbBusinessGroupFilter));
        if (!box) return false;
        const int at = box->findText(group);
        if (at < 0) return false;
        // The arrow of the box drops its list down.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        if (!re::ClickWidget(box, arrow.center())) return false;
        QAbstractItemView *view = box->view();
        if (!QtHelpers::waitUntil([view] { return view->isVisible(); }, "the list of groups dropped down"))
            return false;
        const QRect line = view->visualRect(view->model()->index(at, 0));
        return re::ClickWidget(view->viewport(), line.center()) &&
            QtHelpers::waitUntil([box, at] { return !box->view()->isVisible() && box->currentIndex() == at; },
                                 "the group chosen");
    }
};
}   // namespace

TEST_F(QtActivitiesCalendarMenuTest, TheGroupChosenInTheBoxListsItsUsersAndIsKeptForTheNextOpening)
{
    // An activity of the sales user today, from 10:00 to 11:00.
    const QString today = FormatDateTime(QStringLiteral("yyyymmdd"), Date());
    execute(QStringLiteral("INSERT INTO D_CRMActivities (Id, Comp_Id, Subject, ActivityType, Status, Priority, "
                           "User_Id, RelatedToType, RelatedToType_Id, RelatedToType_Name, StartDate, StartDateTime, "
                           "EndDate, EndDateTime, AllDay, Remind, C_User_Id, C_datetime) VALUES ('ACT-1-0090', '1', ") +
            s("'Среща за годишния договор', 0, 0, 1, 'DEMO', 2, 'КТ000001', 'Николай Петров Стоянов', '") + today +
            "', '" + today + " 10:00:00', '" + today + "', '" + today + " 11:00:00', 0, 0, 'DEMO', '" + today + "')");
    const bool ran = runClient([] {
        TfEdActivitiesCalendar *c = open();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->cbBusinessGroupFilter->Text(), s("Централен офис София"));
        ASSERT_TRUE(QtHelpers::waitUntil([c] { return users(c).size() == 3; }, "the group's users listed"));
        EXPECT_EQ(users(c), (QStringList{"DEMO", "IVAN", "SYSADMIN"}));
        QtHelpers::save(TQtUIService::Grab(c), QStringLiteral("crm_calendar"));

        // The activity reads on the screen: its caption is drawn on a light fill (not black on black).
        TScheduler *sch = c->schMainCalendar;
        int event = -1;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [sch, &event] {
                for (int i = 0; i < sch->EventCount(); ++i)
                    if (sch->Events(i).Id == QLatin1String("ACT-1-0090")) event = i;
                return event >= 0;
            },
            "the activity in the calendar"));
        EXPECT_EQ(sch->Events(event).ResourceId, QStringLiteral("DEMO"));
        auto *view = dynamic_cast<QAbstractScrollArea *>(TQtUIService::WidgetOf(sch));
        ASSERT_NE(view, nullptr);
        re::ProcessPending();
        const QRect r = SchedulerEventRect(sch, event);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_FALSE(SchedulerEventText(sch, event).isEmpty());
        const QImage shown = view->viewport()->grab().toImage();
        EXPECT_GT(shown.pixelColor(r.topLeft() + QPoint(r.width() - 4, r.height() / 2)).lightness(), 160);

        // "Склад Пловдив" (the box's second entry): MARIA is in it, IVAN is not.
        ASSERT_TRUE(choose(c, s("Склад Пловдив")));
        ASSERT_TRUE(QtHelpers::waitUntil([c] { return users(c).contains(QStringLiteral("MARIA")); },
                                         "the chosen group's users listed"));
        EXPECT_EQ(users(c), (QStringList{"DEMO", "MARIA", "SYSADMIN"}));
        QtHelpers::save(TQtUIService::Grab(c), QStringLiteral("crm_calendar_group_chosen"));
        ASSERT_TRUE(closeByEsc(c));

        // The second entry is not kept: opened again, the calendar starts at the login's group.
        c = open();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->cbBusinessGroupFilter->Text(), s("Централен офис София"));
        EXPECT_EQ(users(c), (QStringList{"DEMO", "IVAN", "SYSADMIN"}));
        ASSERT_TRUE(choose(c, s("Магазин Варна")));
        ASSERT_TRUE(closeByButton(c));

        // Any other entry is: opened again, the calendar starts at it.
        c = open();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->cbBusinessGroupFilter->Text(), s("Магазин Варна"));
        EXPECT_EQ(users(c), (QStringList{"DEMO", "IVAN", "SYSADMIN"}));
        ASSERT_TRUE(choose(c, s("Склад Пловдив")));
        ASSERT_TRUE(QtHelpers::waitUntil([c] { return users(c).contains(QStringLiteral("MARIA")); },
                                         "the chosen group's users listed"));
        ASSERT_TRUE(closeByEsc(c));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtActivitiesCalendarMenuTestUnit
