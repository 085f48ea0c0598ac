// The resources' calendar in the running client under a real window manager, against the server program, opened from
// the main window's nomenclatures tree ("Услуги и ресурси", "Календар на ресурсите") as the user opens it (pictures
// in <build>/screenshots): a day typed into the date box, wherever in the day the cursor stands, is the day the
// calendar shows; grouped by resource, the day has a column for each ticked resource. The service prices and the
// synchronisation targets from their menus read whole. Each window closes by Esc.
#include "nomenclatures/calendars/uEdCalendars.h"

#include "base/forms/Base.h"
#include "platform/rtl/DateUtils.h"
#include "platform/qt/QtUserInput.h"
#include "platform/qt/QtWindowCheck.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Scheduler.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>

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
    // Opens the node of the tree (under the folder, when one is named) and waits for a screen of the class.
    static TfBase *openNode(int treeId, const QString &folder, const QString &node, const QString &cls)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == treeId) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(treeId)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItem *i : tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive))
            if (folder.isEmpty() ? !i->parent() : (i->parent() && i->parent()->text(0) == folder)) item = i;
        EXPECT_NE(item, nullptr) << node.toStdString();
        if (!item) return nullptr;
        tw->scrollToItem(item);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(item).center()));
        TfBase *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen, cls] {
                for (int i = 0; i < fMain->MDIChildCount(); ++i)
                    if (auto *b = dynamic_cast<TfBase *>(fMain->MDIChildren(i)); b && b->ClassName() == cls) screen = b;
                return screen && re::IsWindowShown(screen);
            },
            "the screen shown");
        return screen;
    }
    static void whenSubMenu(QMenu *parent, const QString &item, bool *chosen, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [parent, item, chosen, tries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || menu == parent) {
                if (tries > 0) whenSubMenu(parent, item, chosen, tries - 1);
                return;
            }
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == item) {
                    *chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
    }
    // Chooses the item of the shown pop-up menu, then, when a sub-item is named, that item of the sub-menu it opens.
    static void whenMenu(const QString &item, const QString &sub, bool *chosen, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [item, sub, chosen, tries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                if (tries > 0) whenMenu(item, sub, chosen, tries - 1);
                return;
            }
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == item) {
                    const bool clicked = re::ClickWidget(menu, menu->actionGeometry(a).center());
                    if (sub.isEmpty())
                        *chosen = clicked;
                    else
                        whenSubMenu(menu, sub, chosen);
                    return;
                }
            menu->close();
        });
    }
    // The pop-up menu of the scheduler by a right click, its item and sub-item chosen by clicks.
    static bool chooseOnScheduler(TfEdCalendarResource *calendar, const QString &item, const QString &sub)
    {
        bool chosen = false;
        whenMenu(item, sub, &chosen);
        if (!qtinput::Click(qtinput::SpotOfControl(calendar->schMainCalendar), Qt::RightButton)) return false;
        return QtHelpers::waitUntil([&chosen] { return chosen; }, "the menu's item chosen");
    }
    // Ticks or unticks the resource list's item by a click on its check box.
    static bool clickCheck(TfEdCalendarResource *calendar, int row)
    {
        auto *list = qobject_cast<QListWidget *>(TQtUIService::WidgetOf(calendar->lstResource));
        if (!list || row >= list->count()) return false;
        QListWidgetItem *item = list->item(row);
        list->scrollToItem(item);
        QStyleOptionViewItem opt;
        opt.initFrom(list->viewport());
        opt.rect = list->visualItemRect(item);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
        return re::ClickWidget(list->viewport(), box.center());
    }
    static int ticked(TfEdCalendarResource *calendar)
    {
        int n = 0;
        for (int i = 0; i < calendar->lstResource->Items()->Count(); ++i)
            if (calendar->lstResource->Checked(i)) ++n;
        return n;
    }
};
}   // namespace

// The resources' calendar from the menu, opened for the first time, shows its day ungrouped: one column for every
// ticked resource. "Групиране", "Ресурс" of its pop-up menu gives each ticked resource its own column of the day;
// a resource unticked in the list takes its column away, ticked again brings it back. Closed by Esc and opened
// again, the calendar keeps the grouping by resource.
TEST_F(QtCalendarMenuTest, GroupedByResourceTheDayHasAColumnForEachTickedResource)
{
    const bool ran = runClient([&] {
        TfEdCalendarResource *calendar = openCalendar();
        ASSERT_NE(calendar, nullptr);
        TScheduler *s = calendar->schMainCalendar;
        ASSERT_EQ(s->ViewKind(), svDay);
        const int resources = calendar->lstResource->Items()->Count();
        ASSERT_GE(resources, 2) << "the demo has fewer than two resources";
        EXPECT_EQ(ticked(calendar), resources);
        EXPECT_EQ(s->Columns().size(), 1);
        ASSERT_TRUE(chooseOnScheduler(calendar, QStringLiteral("Групиране"), QStringLiteral("Ресурс")));
        ASSERT_TRUE(QtHelpers::waitUntil([s] { return s->Grouping() == sgResource; }, "grouped by resource"));
        re::ProcessPending();
        EXPECT_EQ(s->Columns().size(), resources);
        QtHelpers::save(TQtUIService::Grab(calendar), QStringLiteral("calendar_grouped_by_resource"));
        ASSERT_TRUE(clickCheck(calendar, 0));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return ticked(calendar) == resources - 1; }, "one unticked"));
        re::ProcessPending();
        EXPECT_EQ(s->Columns().size(), resources - 1);
        for (const TSchedulerColumn &c : s->Columns())
            EXPECT_NE(c.Resource, 0) << "the unticked resource keeps a column";
        ASSERT_TRUE(clickCheck(calendar, 0));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return ticked(calendar) == resources; }, "ticked again"));
        re::ProcessPending();
        EXPECT_EQ(s->Columns().size(), resources);
        EXPECT_TRUE(Menu::closeByEsc(calendar));

        calendar = openCalendar();
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->schMainCalendar->Grouping(), sgResource);
        EXPECT_EQ(calendar->schMainCalendar->Columns().size(), resources);
        EXPECT_TRUE(Menu::closeByEsc(calendar));
    });
    EXPECT_TRUE(ran);
}

// "Цени на услуги" from the menu's folder "Услуги и ресурси": the window and its page are titled by the screen's
// name, and the window check finds nothing in it (no field names for titles, nothing cut or covered). "Целеви бази от
// данни" from the synchronisation menu: the target's value mappings are the page "Стойности", the password is typed
// unseen, and the window check finds nothing. Each closes by Esc; all of it in a main window of 1280x800 and of
// 800x600.
TEST_F(QtCalendarMenuTest, TheServicePricesAndTheSynchronisationTargetsFromTheMenuReadWhole)
{
    const bool ran = runClient([&] {
        for (const QSize &size : {QSize(1280, 800), QSize(800, 600)}) {
            SCOPED_TRACE(size.width());
            fMain->SetBounds(0, 0, size.width(), size.height());
            re::ProcessPending();
            TfBase *prices = openNode(4, QStringLiteral("Услуги и ресурси"), QStringLiteral("Цени на услуги"),
                                      QStringLiteral("TfEdPrices"));
            ASSERT_NE(prices, nullptr);
            ASSERT_TRUE(QtHelpers::waitUntil([prices] { return prices->cdsMaster->Active(); }, "the prices' rows"));
            re::ProcessPending();
            EXPECT_EQ(re::WindowOf(prices)->windowTitle(), QStringLiteral("Цени на услуги"));
            auto *page = dynamic_cast<TTabSheet *>(prices->FindComponent(QStringLiteral("tsMaster")));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->Caption(), QStringLiteral("Цени на услуги"));
            for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(prices))
                ADD_FAILURE() << f.Control.toStdString() << ": " << f.Text.toStdString();
            QtHelpers::save(TQtUIService::Grab(prices), QStringLiteral("service_prices_from_menu"));
            EXPECT_TRUE(Menu::closeByEsc(prices));

            TfBase *target =
                openNode(6, QString(), QStringLiteral("Целеви бази от данни"), QStringLiteral("TfEdDBSynchOptions"));
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(QtHelpers::waitUntil([target] { return target->cdsMaster->Active(); }, "the target's rows"));
            re::ProcessPending();
            QStringList tabs;
            for (QTabBar *bar : re::WindowOf(target)->findChildren<QTabBar *>())
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->isVisible()) tabs << bar->tabText(i).remove(u'&');
            EXPECT_TRUE(tabs.contains(QStringLiteral("Стойности"))) << tabs.join(u'|').toStdString();
            EXPECT_FALSE(tabs.contains(QStringLiteral("Детайли"))) << tabs.join(u'|').toStdString();
            auto *pass = dynamic_cast<TControl *>(target->FindComponent(QStringLiteral("edUserPass")));
            ASSERT_NE(pass, nullptr);
            auto *passBox = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(pass));
            if (!passBox && TQtUIService::WidgetOf(pass))
                passBox = TQtUIService::WidgetOf(pass)->findChild<QLineEdit *>();
            ASSERT_NE(passBox, nullptr);
            EXPECT_EQ(passBox->echoMode(), QLineEdit::Password);
            for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(target))
                ADD_FAILURE() << f.Control.toStdString() << ": " << f.Text.toStdString();
            QtHelpers::save(TQtUIService::Grab(target), QStringLiteral("synch_targets_from_menu"));
            EXPECT_TRUE(Menu::closeByEsc(target));
        }
    });
    EXPECT_TRUE(ran);
}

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
