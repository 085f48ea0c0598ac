// The dealer edition's activities calendar and contragent list in the running client of the dealer company, as its
// sales user DEMO uses them through real window events. The calendar from its node of the area "Маркетинг": a double
// click on an activity of the day opens the edition's activity card (860181) on that activity, which closes by Esc;
// the calendar closes by its close button. The contragent list from its node: "Маркетинг", "Дейности" of the card
// button opens the general and the edition's activity lists, both with only the contragent's activities; "Създай
// Контакт" opens a new dealer contact with the contragent's name, Bulstat and VAT number, whose "Test Drive" and
// "Оферта" say that their screens are not registered; each window closes by Esc or its close button.
#include "crm/activities/uBrActivities.h"
#include "crm/activities/uEdActivities.h"
#include "dealer/crm/uBrContragentListVostrel.h"
#include "dealer/crm/uEdActivitiesCalendarVostrel.h"
#include "dealer/crm/uEdContactsVostrel.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QMenu>

namespace QtDealerCalendarContragentMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtDealerCalendarContragentMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("dealer-calendar-menu-qt"));
        writeIni();
        // The sales user of the dealer company keeps the window options he has in the first company (the navigation
        // open at its width): the demo leaves his settings of company 2 empty.
        execute(QStringLiteral("UPDATE s_UserSettings SET Settings = (SELECT Settings FROM s_UserSettings WHERE Id = "
                               "'DEMO' AND Comp_Id = '1') WHERE Id = 'DEMO' AND Comp_Id = '2'"));
    }
    // Runs the client as the dealer company's sales user; body runs once the main window is shown at 1280x800.
    bool runAsDealerUser(const std::function<void()> &body)
    {
        bool done = false;
        poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
            re::ProcessPending();
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "1", "-l", "BUL"}), 0);
        return done;
    }
    // The open screens of the class and FormID.
    template <class T> static QList<T *> screensOf(int formId)
    {
        QList<T *> out;
        for (int i = 0; i < fMain->MDIChildCount(); ++i)
            if (auto *f = dynamic_cast<T *>(fMain->MDIChildren(i)); f && f->pblForm_Id == formId) out << f;
        return out;
    }
    // Chooses the item of the shown pop-up menu, then that item of the sub-menu it opens.
    static void whenSubMenu(const QString &item, const QString &sub, bool *chosen, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [item, sub, chosen, tries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QAction *found = nullptr;
            if (menu)
                for (QAction *a : menu->actions())
                    if (a->text().remove(u'&') == item) found = a;
            if (!found) {
                if (tries > 0)
                    whenSubMenu(item, sub, chosen, tries - 1);
                else
                    ADD_FAILURE() << "no menu item " << item.toStdString();
                return;
            }
            re::ClickWidget(menu, menu->actionGeometry(found).center());
            whenItemOf(menu, sub, chosen);
        });
    }
    static void whenItemOf(QMenu *parent, const QString &item, bool *chosen, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [parent, item, chosen, tries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || menu == parent) {
                if (tries > 0)
                    whenItemOf(parent, item, chosen, tries - 1);
                else
                    ADD_FAILURE() << "no sub-menu with " << item.toStdString();
                return;
            }
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == item) {
                    *chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                    return;
                }
            ADD_FAILURE() << "no menu item " << item.toStdString();
            menu->close();
        });
    }
    // "Маркетинг" and its item from the list's card button, by clicks.
    static bool marketing(TfBrContragentListVostrel *list, const QString &item)
    {
        bool chosen = false;
        whenSubMenu(s("Маркетинг"), item, &chosen);
        EXPECT_TRUE(re::Click(list->btnCard));
        return QtHelpers::waitUntil([&chosen] { return chosen; }, "the menu item chosen");
    }
};
}   // namespace

TEST_F(QtDealerCalendarContragentMenuTest, ADoubleClickOnAnActivityOpensTheEditionsActivityCard)
{
    // An activity of the sales user today, from 10:00 to 11:00.
    const QString today = FormatDateTime(QStringLiteral("yyyymmdd"), Date());
    execute(QStringLiteral("INSERT INTO D_CRMActivities (Id, Comp_Id, Subject, ActivityType, Status, Priority, "
                           "User_Id, RelatedToType, RelatedToType_Id, RelatedToType_Name, StartDate, StartDateTime, "
                           "EndDate, EndDateTime, AllDay, Remind, C_User_Id, C_datetime) VALUES ('ACT-2-0090', '2', ") +
            s("'Демонстрация на Felis', 0, 0, 1, 'DEMO', 2, 'КТ000002', 'Ралица Георгиева', '") + today + "', '" +
            today + " 10:00:00', '" + today + "', '" + today + " 11:00:00', 0, 0, 'DEMO', '" + today + "')");
    const bool ran = runAsDealerUser([] {
        auto *calendar = openFromTree<TfEdActivitiesCalendarVostrel>(11, s("Календар на дейностите (дилър)"));
        ASSERT_NE(calendar, nullptr);
        TScheduler *sch = calendar->schMainCalendar;
        int event = -1;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [sch, &event] {
                for (int i = 0; i < sch->EventCount(); ++i)
                    if (sch->Events(i).Id == QLatin1String("ACT-2-0090")) event = i;
                return event >= 0;
            },
            "the activity in the calendar"));
        EXPECT_EQ(sch->Events(event).ResourceId, QStringLiteral("DEMO"));
        auto *view = dynamic_cast<QAbstractScrollArea *>(TQtUIService::WidgetOf(sch));
        ASSERT_NE(view, nullptr);
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(calendar), QStringLiteral("dealer_calendar"));
        const QRect r = SchedulerEventRect(sch, event);
        ASSERT_FALSE(r.isEmpty());
        // The activity reads on the screen: its caption is drawn on a light fill (not black on black).
        EXPECT_FALSE(SchedulerEventText(sch, event).isEmpty());
        const QImage shown = view->viewport()->grab().toImage();
        EXPECT_GT(shown.pixelColor(r.topLeft() + QPoint(r.width() - 4, r.height() / 2)).lightness(), 160);
        ASSERT_TRUE(qtinput::DoubleClick(TQtSpot{view->viewport(), r}));
        TfEdActivities *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] {
                const QList<TfEdActivities *> cards = screensOf<TfEdActivities>(860181);
                card = cards.isEmpty() ? nullptr : cards.first();
                return card && re::IsWindowShown(card) && card->cdsMaster->Active();
            },
            "the edition's activity card"));
        EXPECT_TRUE(screensOf<TfEdActivities>(2921).isEmpty()) << "the CRM card opened as well";
        EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("ACT-2-0090"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Subject"))->AsString(), s("Демонстрация на Felis"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_calendar_activity_card"));
        EXPECT_TRUE(closeByEsc(card));
        EXPECT_TRUE(closeByButton(calendar));
    });
    EXPECT_TRUE(ran);
}

TEST_F(QtDealerCalendarContragentMenuTest, TheContragentsMarketingMenuOpensTheEditionsActivitiesAndANewContact)
{
    // An activity about the dealer's contragent 7 and one about another record: the lists show only the first.
    execute(s("INSERT INTO D_CRMActivities (Id, Comp_Id, Subject, ActivityType, Status, Priority, User_Id, "
              "RelatedToType, RelatedToType_Id, RelatedToType_Name, StartDate, StartDateTime, EndDate, EndDateTime, "
              "AllDay, Remind, C_User_Id, C_datetime) VALUES "
              "('ACT-2-0091', '2', 'Договор за сервиз', 0, 0, 1, 'DEMO', 1, '7', 'Автоцентър Витоша ЕООД', "
              "'20240306', '20240306 10:00:00', '20240306', '20240306 11:00:00', 0, 0, 'DEMO', '20240301'), "
              "('ACT-2-0092', '2', 'Друг контрагент', 0, 0, 1, 'DEMO', 1, '8', 'Друг', "
              "'20240307', '20240307 10:00:00', '20240307', '20240307 11:00:00', 0, 0, 'DEMO', '20240301')"));
    const bool ran = runAsDealerUser([] {
        auto *list = openFromTree<TfBrContragentListVostrel>(11, s("Контрагенти (дилър)"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->Active(); }, "the contragents"));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(7)));
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster)));
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_contragent_list"));

        // "Дейности": the general list and the edition's, each with the contragent's activity only.
        ASSERT_TRUE(marketing(list, s("Дейности")));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [] {
                const QList<TfBrActivities *> general = screensOf<TfBrActivities>(2920),
                                              dealer = screensOf<TfBrActivities>(860180);
                return general.size() == 1 && dealer.size() == 1 && general.first()->cdsMaster->Active() &&
                    dealer.first()->cdsMaster->Active() && re::IsWindowShown(dealer.first());
            },
            "both activity lists"));
        for (TfBrActivities *activities :
             {screensOf<TfBrActivities>(2920).first(), screensOf<TfBrActivities>(860180).first()}) {
            SCOPED_TRACE(activities->pblForm_Id);
            EXPECT_EQ(activities->cdsMaster->RecordCount(), 1);
            EXPECT_EQ(activities->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(),
                      QStringLiteral("ACT-2-0091"));
        }
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("dealer_contragent_activities"));
        // The edition's list, in front, closes by Esc; the general one, brought to the front by its tab, by its
        // close button.
        TfBrActivities *dealerList = screensOf<TfBrActivities>(860180).first();
        EXPECT_TRUE(re::PressKey(dealerList, Qt::Key_Escape));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return screensOf<TfBrActivities>(860180).isEmpty(); },
                                         "the edition's list closed by Esc"));
        TfBrActivities *general = screensOf<TfBrActivities>(2920).first();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTab(fMain->advActiveWinTab, 1)));
        ASSERT_TRUE(QtHelpers::waitUntil([general] { return re::FormInFront() == general; }, "the general list"));
        EXPECT_TRUE(closeByButton(general));

        // "Създай Контакт": a new dealer contact with the contragent's data.
        ASSERT_TRUE(marketing(list, s("Създай Контакт")));
        TfEdContactsVostrel *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdContactsVostrel>()) != nullptr && re::IsWindowShown(card) &&
                    card->cdsMaster->State() == dsInsert;
            },
            "the new contact"));
        const struct {
            const char *field, *value;
        } defaults[] = {{"Contragent_Id", "7"},
                        {"Contragent_Code", "K-0001"},
                        {"Contragent_Name", "Автоцентър Витоша ЕООД"},
                        {"_Contragent_BulstatEGN", "175400123"},
                        {"_VATRegistrationNo", "BG175400123"}};
        for (const auto &d : defaults)
            EXPECT_EQ(card->cdsMaster->FieldByName(QString::fromLatin1(d.field))->AsString(), s(d.value)) << d.field;
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_contragent_new_contact"));
        // Its test drive saves it first: the save is refused (no client kind chosen), with the reason, and nothing
        // opens; its close button asks whether to save, and "No" closes it with nothing written.
        auto *testDrive = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("btnSetCalendarRecord")));
        ASSERT_NE(testDrive, nullptr);
        QStringList texts;
        EXPECT_TRUE(clickAndAnswer(testDrive, 1, &texts));
        EXPECT_EQ(texts, QStringList{s("Изберете дали клиентът е физическо или юридическо лице (Не е избрано).")});
        EXPECT_EQ(card->cdsMaster->State(), dsInsert);
        QString question;
        QtHelpers::whenShown<QMessageBox>([&question](QMessageBox *box) {
            question = box->text();
            for (QAbstractButton *b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::NoRole) {
                    re::ClickWidget(b);
                    return;
                }
            ADD_FAILURE() << "no No button";
            box->reject();
        });
        EXPECT_TRUE(re::PressCloseButton(card));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdContactsVostrel>() == nullptr; },
                                         "the card closed by its button"));
        EXPECT_EQ(question, s("Желаете ли да запишете промените?"));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_CRMContacts WHERE Comp_Id = '2'")), QStringLiteral("3"));
}

}   // namespace QtDealerCalendarContragentMenuTestUnit
