// The resources' calendar in the running client under a real window manager, against the server program, opened from
// the main window's nomenclatures tree ("Услуги и ресурси", "Календар на ресурсите") as the user opens it (pictures
// in <build>/screenshots): a day typed into the date box, wherever in the day the cursor stands, is the day the
// calendar shows. The calendar closes by Esc.
#include "nomenclatures/calendars/uEdCalendars.h"

#include "platform/rtl/DateUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Scheduler.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QDateTimeEdit>

namespace QtCalendarMenuTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

struct Kit : QtTest {
    using QtTest::waitFocus;
};

class QtCalendarMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("calendar-menu-wm")); }
    static TfEdCalendarResource *openCalendar()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 4) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItem *i :
             tw->findItems(QStringLiteral("Календар на ресурсите"), Qt::MatchExactly | Qt::MatchRecursive))
            if (i->parent() && i->parent()->text(0) == QStringLiteral("Услуги и ресурси")) item = i;
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        tw->scrollToItem(item);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(item).center()));
        TfEdCalendarResource *calendar = nullptr;
        QtHelpers::waitUntil(
            [&calendar] {
                return (calendar = FindOpenScreen<TfEdCalendarResource>()) != nullptr && re::IsWindowShown(calendar);
            },
            "the calendar shown");
        return calendar;
    }
};
}   // namespace

// The date box clicked at the start of its day, then in the middle of it: "05" typed gives the 5th of the month shown,
// "21" the 21st; the calendar shows that day, and the box too.
TEST_F(QtCalendarMenuTest, ADayTypedIntoTheDateBoxIsTheDayTheCalendarShows)
{
    const bool ran = runClient([&] {
        TfEdCalendarResource *calendar = openCalendar();
        ASSERT_NE(calendar, nullptr);
        auto *box = qobject_cast<QDateTimeEdit *>(TQtUIService::WidgetOf(calendar->dtpDate));
        ASSERT_NE(box, nullptr);
        const TDateTime shown = calendar->schMainCalendar->ShownDate();
        const int year = YearOf(shown), month = MonthOf(shown);
        const int dayWidth = box->fontMetrics().horizontalAdvance(QStringLiteral("00"));
        const struct {
            int at;   // where in the day the click falls, in pixels from the box's text start
            const char *typed;
            int day;
        } cases[] = {{1, "05", 5}, {dayWidth / 2, "21", 21}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            const int left = box->contentsRect().left() + 3;
            ASSERT_TRUE(re::ClickWidget(box, QPoint(left + c.at, box->height() / 2)));
            ASSERT_TRUE(Kit::waitFocus(box));
            for (char ch : std::string(c.typed)) {
                ASSERT_TRUE(re::PressKey(calendar, Qt::Key(Qt::Key_0 + (ch - '0')), Qt::NoModifier,
                                         QString(QChar::fromLatin1(ch))));
                re::ProcessPending();
            }
            const TDateTime wanted = EncodeDate(year, month, c.day);
            EXPECT_TRUE(QtHelpers::waitUntil(
                [calendar, wanted] { return calendar->schMainCalendar->ShownDate() == wanted; }, "the day shown"))
                << box->text().toStdString();
            EXPECT_EQ(double(calendar->dtpDate->Date()), double(wanted));
            QtHelpers::save(TQtUIService::Grab(calendar), QStringLiteral("calendar_typed_day_%1").arg(c.day));
        }
        EXPECT_TRUE(Menu::closeByEsc(calendar));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtCalendarMenuTestUnit
