// The scheduler's renderer: a week of three resources painted with overlapping events side by side and their
// captions elided to the lanes (screenshots), and real presses, double clicks and the Insert key reaching the model.
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Scheduler.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

namespace QtSchedulerTestUnit {

namespace re = realevents;

namespace {
constexpr double kMinute = 1.0 / 1440;

TDateTime at(int day, int hour, int minute = 0)
{
    return EncodeDate(2024, 5, day) + (hour * 60 + minute) * kMinute;
}

class SchedulerView : public QtTest {
protected:
    void TearDown() override
    {
        if (form) form->Free();
        re::ProcessPending();
        QtTest::TearDown();
    }
    void show(TSchedulerViewKind kind, TSchedulerGrouping grouping, int width = 1000, int height = 620)
    {
        form = new TForm(nullptr);
        form->SetCaption(QStringLiteral("Календар"));
        form->SetBounds(0, 0, width, height);
        s = new TScheduler(form.get());
        s->SetName(QStringLiteral("schMainCalendar"));
        s->SetParent(form.get());
        s->SetAlign(alClient);
        s->BeginUpdate();
        s->SetShownDate(at(15, 0));
        s->SetViewKind(kind);
        s->SetGrouping(grouping);
        s->AddResource(QStringLiteral("4"), QStringLiteral("Георги Стоянов"));
        s->AddResource(QStringLiteral("7"), QStringLiteral("Димитър Колев"));
        s->AddResource(QStringLiteral("47"), QStringLiteral("Стефан Ангелов"));
        QList<TSchedulerEvent> events;
        auto add = [&](const char *caption, TDateTime start, TDateTime finish, const char *resource,
                       bool allDay = false, int colour = -1) {
            TSchedulerEvent e;
            e.Id = QString::number(events.size() + 1);
            e.Caption = QString::fromUtf8(caption);
            e.Start = start;
            e.Finish = finish;
            e.ResourceId = QString::fromLatin1(resource);
            e.AllDay = allDay;
            e.LabelColor = colour;
            events << e;
        };
        add("Смяна на ангренажен ремък на лек автомобил", at(15, 9), at(15, 12), "4");
        add("Диагностика", at(15, 10), at(15, 11), "4", false, 0x00C0F0C0);
        add("Реглаж на преден мост", at(15, 10, 30), at(15, 11, 30), "4");
        add("Смяна на масло", at(15, 13), at(15, 13, 30), "7");
        add("Отпуск", at(16, 0), at(17, 0), "47", true);
        add("Без продължителност", at(15, 15), at(15, 15), "7");
        s->SetEvents(events);
        s->EndUpdate();
        form->Show();
        re::ProcessPending();
        settle();
        view = dynamic_cast<QAbstractScrollArea *>(TQtUIService::WidgetOf(s));
        ASSERT_NE(view, nullptr);
        view->verticalScrollBar()->setValue(8 * 4 * 18);   // 08:00 at the top
        settle();
    }
    TQtSpot spot(const QPoint &p) const { return TQtSpot{view->viewport(), QRect(p, QSize(1, 1))}; }
    TQtSpot spotOfEvent(int event) const { return TQtSpot{view->viewport(), SchedulerEventRect(s, event)}; }

    TWeak<TForm> form;
    TScheduler *s = nullptr;
    QAbstractScrollArea *view = nullptr;
};
}   // namespace

TEST_F(SchedulerView, OverlappingEventsStandSideBySideWithElidedCaptions)
{
    show(svDay, sgResource);
    const QRect first = SchedulerEventRect(s, 0), second = SchedulerEventRect(s, 1), third = SchedulerEventRect(s, 2);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    ASSERT_FALSE(third.isEmpty());
    // Three lanes in the first resource's column: no two overlap sideways, each a third of the column.
    EXPECT_LT(first.right(), second.left());
    EXPECT_LT(second.right(), third.left());
    EXPECT_NEAR(first.width(), second.width(), 2);
    EXPECT_LT(first.top(), second.top());   // 09:00 above 10:00
    // The long caption is cut to its lane with an ellipsis; the short one stands whole.
    const QString cut = SchedulerEventText(s, 0);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LT(cut.size(), s->Events(0).Caption.size());
    EXPECT_EQ(SchedulerEventText(s, 3), s->Events(3).Caption);
    // The event without length is drawn once, one step high; the all-day event is in another day.
    EXPECT_GE(SchedulerEventRect(s, 5).height(), 10);
    EXPECT_TRUE(SchedulerEventRect(s, 4).isEmpty());
    save(view->grab().toImage(), QStringLiteral("scheduler-day-by-resource"));

    s->SetViewKind(svWeek);
    s->SetGrouping(sgNone);
    settle();
    EXPECT_FALSE(SchedulerEventRect(s, 4).isEmpty());   // in the band of Thursday
    save(view->grab().toImage(), QStringLiteral("scheduler-week"));
    s->SetShowWorkTimeOnly(true);
    s->SetGrouping(sgDate);
    s->SetResourcesPerPage(2);
    settle();
    save(view->grab().toImage(), QStringLiteral("scheduler-week-by-date-work-time"));
}

TEST_F(SchedulerView, PressesAndDoubleClicksSelectOpenAndInsert)
{
    show(svDay, sgResource);
    QStringList said;
    struct Listener {
        QStringList *said;
        TScheduler *s;
        void dbl(TObject *) { *said << QStringLiteral("open ") + s->Events(s->SelectedEvents().first()).Id; }
        void insert(TObject *)
        {
            *said << QStringLiteral("insert %1 %2")
                         .arg(FormatDateTime(QStringLiteral("hh:nn"), s->SelStart()))
                         .arg(s->SelResource() < 0 ? QStringLiteral("-") : s->Resources(s->SelResource()).Id);
        }
    } listener{&said, s};
    s->OnEventDblClick = TNotifyEvent(&listener, &Listener::dbl);
    s->OnInsertRequest = TNotifyEvent(&listener, &Listener::insert);

    // A press on a free slot of the second resource selects it; Shift with a lower slot extends the period.
    ASSERT_TRUE(qtinput::Click(spot(SchedulerSlotPoint(s, 1, 9 * 60))));
    re::ProcessPending();
    EXPECT_EQ(s->SelResource(), 1);
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), s->SelStart()), QStringLiteral("09:00"));
    ASSERT_TRUE(qtinput::Click(spot(SchedulerSlotPoint(s, 1, 10 * 60)), Qt::LeftButton, Qt::ShiftModifier));
    re::ProcessPending();
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), s->SelFinish()), QStringLiteral("10:15"));
    // A press on an event selects it, Ctrl adds another.
    ASSERT_TRUE(qtinput::Click(spotOfEvent(1)));
    ASSERT_TRUE(qtinput::Click(spotOfEvent(2), Qt::LeftButton, Qt::ControlModifier));
    re::ProcessPending();
    EXPECT_EQ(s->SelectedEvents(), (QList<int>{1, 2}));
    // A double click on an event opens it; on a free slot it asks for an insert there; so does Insert.
    ASSERT_TRUE(qtinput::DoubleClick(spotOfEvent(3)));
    re::ProcessPending();
    ASSERT_TRUE(qtinput::DoubleClick(spot(SchedulerSlotPoint(s, 2, 14 * 60 + 30))));
    re::ProcessPending();
    ASSERT_TRUE(qtinput::Click(spot(SchedulerSlotPoint(s, 0, 15 * 60 + 30))));
    ASSERT_TRUE(re::PressKey(form.get(), Qt::Key_Insert));
    re::ProcessPending();
    EXPECT_EQ(said, (QStringList{"open 4", "insert 14:30 47", "insert 15:30 4"}));
    save(view->grab().toImage(), QStringLiteral("scheduler-selection"));
}

}   // namespace QtSchedulerTestUnit
