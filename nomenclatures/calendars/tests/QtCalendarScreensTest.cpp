// The resources' calendar and the event card against the real application server with real clicks and keys (Qt
// renderer; pictures in <build>/screenshots): a double click on an event opens its card, a slot and Insert open a
// new one prefilled, and the windows close by their close buttons and by Esc, leaving no window behind.
#include "nomenclatures/calendars/uEdCalendars.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/Timer.h"
#include "testkit/Clock.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QCalendarWidget>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

#include <cmath>

#include <gtest/gtest.h>

namespace QtCalendarScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

class QtCalendarScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("calendars-qt"));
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
        ScreenServerTest::TearDown();
    }
    void loginWorkshop()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    TfEdCalendarResource *shown()
    {
        RequestForm(474, {so_Normal});
        auto *f = FindOpenScreen<TfEdCalendarResource>();
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(20, 20, 1000, 640);
        EXPECT_TRUE(Kit::waitUntil([f] { return realevents::IsWindowShown(f); }, "the calendar shown"));
        return f;
    }
    static QAbstractScrollArea *view(TfEdCalendar *f)
    {
        return dynamic_cast<QAbstractScrollArea *>(TQtUIService::WidgetOf(f->schMainCalendar));
    }
    static int eventIndex(TfEdCalendar *c, const char *id)
    {
        for (int i = 0; i < c->schMainCalendar->EventCount(); ++i)
            if (c->schMainCalendar->Events(i).Id == QString::fromLatin1(id)) return i;
        return -1;
    }

    // Types the digits into the focused widget by real key presses.
    static void re_type(TCustomForm *f, const char *digits)
    {
        for (const char *c = digits; *c; ++c) {
            realevents::PressKey(f, Qt::Key(Qt::Key_0 + (*c - '0')), Qt::NoModifier, QString(QLatin1Char(*c)));
            realevents::ProcessPending();
        }
    }
    static QStringList events(TfEdCalendar *c)
    {
        QStringList out;
        for (int i = 0; i < c->schMainCalendar->EventCount(); ++i) out << c->schMainCalendar->Events(i).Id;
        out.sort();
        return out;
    }
    // A change of the server's database while the client is logged in.
    void change(const QString &sql)
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(sql);
    }

    TFixedClock clock{EncodeDateTime(2024, 5, 15, 8, 0, 0, 0)};
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtCalendarScreensTest, ADoubleClickOpensTheEventAndInsertOpensANewOneTheWindowsCloseByButtonAndEsc)
{
    loginWorkshop();
    TfEdCalendarResource *f = shown();
    ASSERT_NE(f, nullptr);
    f->SetGroupingKind(1);
    QAbstractScrollArea *v = view(f);
    ASSERT_NE(v, nullptr);
    v->verticalScrollBar()->setValue(8 * 4 * 18);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("calendar_resources_day"));

    // The three overlapping repairs of resource 4 stand side by side; a double click opens the second one's card.
    const int e = eventIndex(f, "CE-0007");
    ASSERT_GE(e, 0);
    const QRect r = SchedulerEventRect(f->schMainCalendar, e);
    ASSERT_FALSE(r.isEmpty());
    ASSERT_TRUE(qtinput::DoubleClick(TQtSpot{v->viewport(), r}));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdAddCalendarEvents>() != nullptr; }, "the event card"));
    auto *card = FindOpenScreen<TfEdAddCalendarEvents>();
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("CE-0007"));
    ASSERT_TRUE(Kit::waitUntil([card] { return realevents::IsWindowShown(card); }, "the card shown"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("calendar_event_card"));
    EXPECT_TRUE(realevents::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(
        Kit::waitUntil([] { return FindOpenScreen<TfEdAddCalendarEvents>() == nullptr; }, "card closed by Esc"));

    // A slot of the second resource chosen by a click, then Insert: a new event of that resource.
    ASSERT_TRUE(
        qtinput::Click(TQtSpot{v->viewport(), QRect(SchedulerSlotPoint(f->schMainCalendar, 1, 14 * 60), QSize(1, 1))}));
    EXPECT_EQ(f->schMainCalendar->SelResource(), 1);
    ASSERT_TRUE(realevents::PressKey(f, Qt::Key_Insert));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdAddCalendarEvents>() != nullptr; }, "the new card"));
    card = FindOpenScreen<TfEdAddCalendarEvents>();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Object_ID"))->AsString(),
              f->schMainCalendar->Resources(1).Id);
    ASSERT_TRUE(Kit::waitUntil([card] { return realevents::IsWindowShown(card); }, "the new card shown"));
    card->acCancel->Execute();
    EXPECT_TRUE(realevents::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdAddCalendarEvents>() == nullptr; }, "card closed"));

    EXPECT_TRUE(realevents::PressCloseButton(f));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCalendarResource>() == nullptr; }, "closed by button"));
    f = shown();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCalendarResource>() == nullptr; }, "closed by Esc"));
}

// A day typed into the date box (its day part chosen by a double click, the digits, Enter) is the day shown, with its
// events, in the day view and in the week view.
TEST_F(QtCalendarScreensTest, ATypedDayIsTheDayShown)
{
    loginWorkshop();
    TfEdCalendarResource *f = shown();
    ASSERT_NE(f, nullptr);
    auto *edit = qobject_cast<QDateTimeEdit *>(TQtUIService::WidgetOf(f->dtpDate));
    ASSERT_NE(edit, nullptr);
    const auto typeDay = [&](const char *day) {
        EXPECT_TRUE(qtinput::DoubleClick(TQtSpot{edit, QRect(QPoint(8, edit->height() / 2), QSize(1, 1))}));
        realevents::ProcessPending();
        re_type(f, day);
        realevents::PressKey(f, Qt::Key_Return);
        realevents::ProcessPending();
        Kit::settle(60);
    };
    typeDay("16");
    EXPECT_EQ(f->dtpDate->Date(), EncodeDate(2024, 5, 16));
    EXPECT_EQ(DateOf(f->schMainCalendar->ShownDate()), EncodeDate(2024, 5, 16));
    EXPECT_GE(eventIndex(f, "CE-0010"), 0) << "the 16th's inspection";
    EXPECT_LT(eventIndex(f, "CE-0007"), 0) << "the 15th's diagnosis";
    // The week view: the 22nd typed shows the week of the 20th.
    auto *week = dynamic_cast<TControl *>(f->FindComponent(QStringLiteral("btnWeek")));
    ASSERT_NE(week, nullptr);
    ASSERT_TRUE(realevents::Click(week));
    Kit::settle(60);
    typeDay("22");
    EXPECT_EQ(f->dtpDate->Date(), EncodeDate(2024, 5, 22));
    EXPECT_EQ(f->pblFirstDate, EncodeDate(2024, 5, 20));
    EXPECT_TRUE(realevents::PressCloseButton(f));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCalendarResource>() == nullptr; }, "closed"));
}

// With the toolkit's Bulgarian texts (a Bulgarian session), the date box's pop-up calendar names the months in
// Bulgarian.
TEST_F(QtCalendarScreensTest, TheDatePopUpNamesTheMonthsInBulgarian)
{
    QTranslator bulgarian;
    ASSERT_TRUE(bulgarian.load(QStringLiteral("qtbase_bg"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&bulgarian);
    loginWorkshop();
    TfEdCalendarResource *f = shown();
    ASSERT_NE(f, nullptr);
    auto *edit = qobject_cast<QDateTimeEdit *>(TQtUIService::WidgetOf(f->dtpDate));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->calendarWidget(), nullptr);
    EXPECT_EQ(edit->calendarWidget()->locale().monthName(5), QString::fromUtf8("май"));
    EXPECT_TRUE(realevents::PressCloseButton(f));
    EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCalendarResource>() == nullptr; }, "closed"));
    QCoreApplication::removeTranslator(&bulgarian);
}

// One resource a page: "Ресурси >" clicked twice shows the third resource, "< Ресурси" steps back.
TEST_F(QtCalendarScreensTest, TheResourcePagesAreSteppedByTheirButtons)
{
    loginWorkshop();
    TfEdCalendarResource *f = shown();
    ASSERT_NE(f, nullptr);
    f->SetGroupingKind(1);
    f->SetResourcesPerPage(1);   // "Бр. на страница" 1
    TScheduler *s = f->schMainCalendar;
    ASSERT_GE(s->PageCount(), 3);
    ASSERT_TRUE(Kit::waitUntil(
        [f] {
            QWidget *b = TQtUIService::WidgetOf(f->btnResNext);
            return b && b->isVisible();
        },
        "the resource buttons"));
    EXPECT_FALSE(f->btnResPrev->Enabled());
    ASSERT_TRUE(realevents::Click(f->btnResNext));
    ASSERT_TRUE(realevents::Click(f->btnResNext));
    realevents::ProcessPending();
    EXPECT_EQ(s->ResourcePage(), 2);
    ASSERT_FALSE(s->Columns().isEmpty());
    EXPECT_EQ(s->Columns().first().Resource, 2);
    ASSERT_TRUE(realevents::Click(f->btnResPrev));
    realevents::ProcessPending();
    EXPECT_EQ(s->ResourcePage(), 1);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("calendar_resource_page"));
    EXPECT_TRUE(realevents::PressCloseButton(f));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCalendarResource>() == nullptr; }, "closed"));
}

// The day opens at the start of the working time, not at midnight.
TEST_F(QtCalendarScreensTest, TheDayOpensAtTheStartOfTheWorkingTime)
{
    loginWorkshop();
    TfEdCalendarResource *f = shown();
    ASSERT_NE(f, nullptr);
    Kit::settle(60);
    QAbstractScrollArea *v = view(f);
    ASSERT_NE(v, nullptr);
    TScheduler *s = f->schMainCalendar;
    const int workStart = int(std::lround(s->WorkStart() * 1440));
    ASSERT_GT(workStart, s->FirstMinute());
    const int firstShown = s->FirstMinute() + v->verticalScrollBar()->value() / 18 * TScheduler::ScaleMinutes;
    EXPECT_EQ(firstShown, workStart);
    EXPECT_TRUE(realevents::PressCloseButton(f));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCalendarResource>() == nullptr; }, "closed"));
}

// Forty all-day events of one day take a bounded band: the day's timed events stay in view.
TEST_F(QtCalendarScreensTest, ManyAllDayEventsLeaveTheHoursInView)
{
    for (int i = 0; i < 40; ++i)
        change(QStringLiteral("INSERT INTO D_CalendarEvents (Id, Comp_Id, Caption, Object_Type, Object_ID, "
                              "Object_Name, Priority, StartDate, StartDateTime, EndDate, EndDateTime, AllDay, "
                              "Description, User_Id, C_User_Id, C_datetime) SELECT 'CE-AD%1', Comp_Id, 'Цял ден "
                              "%1', Object_Type, Object_ID, Object_Name, Priority, StartDate, '20240515 00:00:00', "
                              "EndDate, '20240515 00:00:00', 1, NULL, User_Id, C_User_Id, C_datetime "
                              "FROM D_CalendarEvents WHERE Id = 'CE-0007'")
                   .arg(i));
    loginWorkshop();
    TfEdCalendarResource *f = shown();
    ASSERT_NE(f, nullptr);
    ASSERT_GE(eventIndex(f, "CE-AD39"), 0);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("calendar_many_all_day"));
    QAbstractScrollArea *v = view(f);
    ASSERT_NE(v, nullptr);
    const int e = eventIndex(f, "CE-0007");
    ASSERT_GE(e, 0);
    const QRect r = SchedulerEventRect(f->schMainCalendar, e);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(v->viewport()->rect().intersects(r)) << "the 10:00 repair is hidden";
    EXPECT_TRUE(realevents::PressCloseButton(f));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCalendarResource>() == nullptr; }, "closed"));
}

// An event another user wrote meanwhile shows after the main window's refresh (F5); one he deleted goes.
TEST_F(QtCalendarScreensTest, ARefreshShowsTheEventsWrittenMeanwhile)
{
    loginWorkshop();
    TfEdCalendarResource *f = shown();
    ASSERT_NE(f, nullptr);
    ASSERT_GE(eventIndex(f, "CE-0007"), 0);
    ASSERT_LT(eventIndex(f, "CE-0099"), 0);
    change(QString::fromUtf8(
        "INSERT INTO D_CalendarEvents (Id, Comp_Id, Caption, Object_Type, Object_ID, Object_Name, Priority, "
        "StartDate, StartDateTime, EndDate, EndDateTime, AllDay, Description, User_Id, C_User_Id, C_datetime) "
        "SELECT 'CE-0099', Comp_Id, 'Нова поръчка', Object_Type, Object_ID, Object_Name, Priority, StartDate, "
        "'20240515 14:00:00', EndDate, '20240515 15:00:00', 0, NULL, User_Id, C_User_Id, C_datetime "
        "FROM D_CalendarEvents WHERE Id = 'CE-0007'"));
    change(QStringLiteral("DELETE FROM D_CalendarEvents WHERE Id = 'CE-0008'"));
    Supports<IBaseIntf>(f)->Refresh();   // the main window's F5
    Kit::settle(60);
    EXPECT_GE(eventIndex(f, "CE-0099"), 0);
    EXPECT_LT(eventIndex(f, "CE-0008"), 0);
    EXPECT_GE(eventIndex(f, "CE-0007"), 0);
    EXPECT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCalendarResource>() == nullptr; }, "closed by Esc"));
}

TEST_F(QtCalendarScreensTest, AReadTheServerRefusesOrFailsIsSaidAndTheEventsShownStay)
{
    loginWorkshop();
    // The server refuses the read (the screen's error) or the screen's query fails when the rows are fetched (the
    // server's error, which names what is missing).
    const QString refused = MessageTextOr(QStringLiteral("err_NoSQL_Found"), QString());
    ASSERT_FALSE(refused.isEmpty());
    const struct {
        const char *what;
        const char *breakIt;
        const char *mendIt;
        QString said;
    } cases[] = {
        {"the right to read taken away", "UPDATE N_UserRightsDetail SET ReadRight = 0 WHERE Object_Id = 474",
         "UPDATE N_UserRightsDetail SET ReadRight = 1 WHERE Object_Id = 474", refused},
        {"the query failing",
         "UPDATE S_QueryList SET SQLText = replace(SQLText, 'FROM dv_ResourceCalendar', 'FROM "
         "dv_NoSuchCalendar') WHERE Form_Id = 474",
         "UPDATE S_QueryList SET SQLText = replace(SQLText, 'FROM dv_NoSuchCalendar', 'FROM dv_ResourceCalendar') "
         "WHERE Form_Id = 474",
         QStringLiteral("dv_NoSuchCalendar")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TfEdCalendarResource *f = shown();
        ASSERT_NE(f, nullptr);
        const QStringList day = events(f);
        ASSERT_FALSE(day.isEmpty());
        change(QString::fromLatin1(c.breakIt));
        // The week asks for its events; the server does not give them: the message, and the day's events stay.
        QString said;
        Kit::whenShown<QMessageBox>([&said](QMessageBox *box) {
            said = box->text();
            Kit::save(box->grab().toImage(), QStringLiteral("calendar_read_failed"));
            box->accept();
        });
        auto *week = dynamic_cast<TControl *>(f->FindComponent(QStringLiteral("btnWeek")));
        ASSERT_NE(week, nullptr);
        ASSERT_TRUE(realevents::Click(week));
        ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the message"));
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_EQ(f->schMainCalendar->ViewKind(), svWeek);
        EXPECT_EQ(events(f), day);
        // Mended, the next change of the period reads again.
        change(QString::fromLatin1(c.mendIt));
        auto *next = dynamic_cast<TControl *>(f->FindComponent(QStringLiteral("btnNext")));
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(realevents::Click(next));
        // The read of a week goes to the server: a loaded machine may take longer than the default wait.
        ASSERT_TRUE(Kit::waitUntil([f] { return f->pblFirstDate == EncodeDate(2024, 5, 20); }, "the next week", 20000));
        EXPECT_NE(events(f), day);
        EXPECT_TRUE(realevents::PressCloseButton(f));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCalendarResource>() == nullptr; }, "closed"));
    }
}

}   // namespace QtCalendarScreensTestUnit
