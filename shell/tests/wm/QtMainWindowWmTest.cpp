// The main window under a real window manager (openbox on the virtual display of the label "xvfb"), against the
// real server: a minimised screen gets none of the tool bar's or the keys' commands, its tab brings it back,
// Ctrl+F4 closes the screen in front, and a card on a small screen scrolls its controls, never laying a panel over
// its fields. The display comes from the executable's environment (QtSqlWindowOverModalTest).
#include "../ShellFixture.h"

#include "base/forms/Base.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/qt/QtWindowCheck.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtMainWindowWmTestUnit {

namespace re = realevents;

namespace {

class MainWindowUnderWm : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        scripted = SetUIService(&qtUi);
        // The real timers: the data module's wait for the server polls with one.
        SetTimerHost(previousHost);
    }
    void TearDown() override
    {
        closeMain();
        re::ProcessPending();
        SetUIService(scripted);
        ShellTest::TearDown();
    }
    // Lets the events come until pred holds (at most 20 s); a failure when it never does.
    static bool waitUntil(const std::function<bool()> &pred, const char *what)
    {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > 20000) {
                ADD_FAILURE() << "never came: " << what;
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
    // A list of contragents opened as a new screen of the frame.
    TfBase *openList()
    {
        const int before = int(main->OpenScreens().size());
        RequestForm(410, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
        re::ProcessPending();
        if (int(main->OpenScreens().size()) != before + 1) return nullptr;
        return dynamic_cast<TfBase *>(main->WindowList.last());
    }
    TToolButton *toolButton(const QString &name) const
    {
        for (TToolBar *bar : main->ToolBars())
            if (auto *b = dynamic_cast<TToolButton *>(bar->FindComponent(name))) return b;
        return nullptr;
    }
    static int recNo(TfBase *screen) { return screen->cdsMaster->RecNo(); }

    TQtUIService qtUi;
    TUIService *scripted = nullptr;
};

TEST_F(MainWindowUnderWm, AMinimisedScreenGetsNoCommandAndItsTabRestoresIt)
{
    login("SYSADMIN", "admin");
    makeMain();
    ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(main); }, "the main window"));
    TfBase *shown = openList();
    TfBase *hidden = openList();
    ASSERT_TRUE(shown && hidden);
    ASSERT_TRUE(shown->cdsMaster->RecordCount() > 2 && hidden->cdsMaster->RecordCount() > 2);
    shown->cdsMaster->First();
    hidden->cdsMaster->First();
    ASSERT_EQ(re::FrontMdiChild(main), hidden);

    // The user minimises the screen in front, as its title bar's button does: the other one is in front then.
    auto *sub = qobject_cast<QMdiSubWindow *>(re::WindowOf(hidden));
    ASSERT_NE(sub, nullptr);
    sub->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return re::FrontMdiChild(main) == shown; }, "the shown screen in front"));
    EXPECT_EQ(hidden->WindowState(), wsMinimized);
    EXPECT_EQ(main->FrontScreen(), shown);
    EXPECT_EQ(Screen()->ActiveForm(), shown);

    // "Следващ" on the tool bar and Ctrl+End move the shown screen only.
    TToolButton *next = toolButton(QStringLiteral("tbNext"));
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfControl(next)));
    re::ProcessPending();
    EXPECT_EQ(recNo(shown), 2);
    EXPECT_EQ(recNo(hidden), 1) << "the minimised screen took the tool bar's command";
    TAction *last = main->Action(QStringLiteral("acLast"));
    ASSERT_NE(last, nullptr);
    Word key = 0;
    TShiftState shift = 0;
    ShortCutToKey(last->ShortCut(), key, shift);
    if (key == VK_END && shift == ssCtrl) {
        re::PressKey(main, Qt::Key_End, Qt::ControlModifier);
        re::ProcessPending();
        EXPECT_TRUE(shown->cdsMaster->Eof() || recNo(shown) == shown->cdsMaster->RecordCount());
        EXPECT_EQ(recNo(hidden), 1) << "the minimised screen took the key's command";
    }

    // Its tab brings the minimised screen back as it was, in front.
    const int tab = int(main->WindowList.indexOf(hidden));
    ASSERT_GE(tab, 0);
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTab(main->advActiveWinTab, tab)));
    ASSERT_TRUE(waitUntil([&] { return re::FrontMdiChild(main) == hidden && !sub->isMinimized(); },
                          "the minimised screen restored in front"));
    EXPECT_EQ(hidden->WindowState(), wsNormal);
    EXPECT_EQ(main->FrontScreen(), hidden);
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfControl(next)));
    re::ProcessPending();
    EXPECT_EQ(recNo(hidden), 2);

    // Ctrl+F4 closes the screen in front, and that one only.
    TWeak<TfBase> closing(hidden);
    re::PressKey(main, Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !closing || !closing->Visible(); }, "the screen in front closed"));
    EXPECT_EQ(main->OpenScreens(), QList<TCustomForm *>({shown}));
    EXPECT_TRUE(waitUntil([&] { return re::FrontMdiChild(main) == shown; }, "the other screen in front"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(MainWindowUnderWm, AScreenMaximisedBeforeItWasMinimisedComesBackMaximised)
{
    login("SYSADMIN", "admin");
    makeMain();
    ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(main); }, "the main window"));
    TfBase *other = openList();
    TfBase *screen = openList();
    ASSERT_TRUE(other && screen);
    auto *sub = qobject_cast<QMdiSubWindow *>(re::WindowOf(screen));
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    ASSERT_TRUE(waitUntil([&] { return screen->WindowState() == wsMaximized; }, "the screen maximised"));
    sub->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return re::FrontMdiChild(main) == other; }, "the other screen in front"));
    // The Window menu's entry of the screen, as its tab, brings it forward: maximised as it was.
    screen->BringToFront();
    ASSERT_TRUE(waitUntil([&] { return re::FrontMdiChild(main) == screen && sub->isMaximized(); },
                          "the screen back maximised"));
    EXPECT_EQ(screen->WindowState(), wsMaximized);
}

// The contragent card in a main window of a small screen's size (800x600): it opens as large as its controls need
// as far as the frame's area allows, inside that area, every control reachable and none over another; made smaller
// by the user (its frame dragged), it scrolls them, no control lies over another, and the scrolled area is no larger
// than the controls need; back at the size it opened with, it is as it opened, with no scroll bar across.
TEST_F(MainWindowUnderWm, ACardOnASmallScreenScrollsItsControlsInsteadOfOverlappingThem)
{
    login("SYSADMIN", "admin");
    makeMain();
    ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(main); }, "the main window"));
    main->SetWindowState(wsNormal);
    main->SetBounds(0, 0, 800, 600);
    re::ProcessPending();
    const int before = int(main->OpenScreens().size());
    RequestForm(411, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
    ASSERT_TRUE(waitUntil([&] { return int(main->OpenScreens().size()) == before + 1; }, "the card open"));
    TCustomForm *card = main->WindowList.last();
    auto *sub = qobject_cast<QMdiSubWindow *>(re::WindowOf(card));
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sub->isVisible(); }, "the card shown"));
    auto *scroll = sub->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"));
    ASSERT_NE(scroll, nullptr);
    auto findings = [&] {
        QStringList out;
        for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(card))
            out << f.Control + QStringLiteral(": ") + f.Text;
        return out.join(u'\n').toStdString();
    };
    re::ProcessPending();
    const QSize opened = sub->size();
    const QSize openedClient = scroll->widget()->size();
    EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry())) << "inside the frame's area";
    EXPECT_TRUE(!scroll->verticalScrollBar()->isVisible() || opened.height() == sub->mdiArea()->viewport()->height())
        << "it scrolls only where the frame's area is too low for it";
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "as wide as its controls need";
    EXPECT_EQ(findings(), "");

    // Made lower and narrower than its controls, as dragging its frame does.
    sub->resize(opened.width() * 2 / 3, opened.height() / 2);
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->isVisible(); }, "the card scrolls"));
    re::ProcessPending();
    EXPECT_EQ(findings(), "");
    const QSize client = scroll->widget()->size();
    EXPECT_LE(client.height(), openedClient.height()) << "the scrolled area is no larger than the controls need";
    EXPECT_LE(client.width(), openedClient.width());
    // The user scrolls to the foot: the last rows of the card come into view.
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    re::ProcessPending();
    EXPECT_EQ(scroll->widget()->mapTo(scroll->viewport(), QPoint(0, client.height())).y(),
              scroll->viewport()->height());
    const QString pictures = qEnvironmentVariable("CORVAN_TEST_TMP");
    if (!pictures.isEmpty()) sub->grab().save(pictures + QStringLiteral("/contragent-card-small.png"));

    sub->resize(opened);
    ASSERT_TRUE(waitUntil(
        [&] { return scroll->widget()->size() == openedClient && !scroll->horizontalScrollBar()->isVisible(); },
        "as it opened, with no scroll bar across"));
    EXPECT_EQ(sub->size(), opened);
    EXPECT_EQ(findings(), "");
}

// The cards with a panel beside or below their fields (the contragent card's buttons, the user card's, the company
// setup's precisions, the credit register setup's export), in a main window of a small screen's size and of a larger
// one: each opens as large as its controls need where the frame's area allows, inside that area, and scrolls the
// rest. No field lies under a panel or past the scrolled area, no control over another or cut off by its
// container; scrolled to the foot, the last field is in view. On the larger screen nothing scrolls.
TEST_F(MainWindowUnderWm, CardsWithAPanelBesideTheirFieldsShowEveryFieldOnASmallScreenAndALargeOne)
{
    login("SYSADMIN", "admin");
    makeMain();
    ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(main); }, "the main window"));
    main->SetWindowState(wsNormal);
    struct TCard {
        int formId;
        const char *panel;   // besides the buttons at the card's foot
    };
    const TCard cards[] = {{411, "pnlButtons"}, {425, "pnlUserButtons"}, {435, "pnlPrecision"}, {4060, "pExport"}};
    const QSize screens[] = {{800, 600}, {1280, 800}};
    const QString pictures = qEnvironmentVariable("CORVAN_TEST_TMP");
    for (const QSize &size : screens) {
        main->SetBounds(0, 0, size.width(), size.height());
        re::ProcessPending();
        for (const TCard &c : cards) {
            SCOPED_TRACE(
                QStringLiteral("card %1 on %2x%3").arg(c.formId).arg(size.width()).arg(size.height()).toStdString());
            const int before = int(main->OpenScreens().size());
            RequestForm(c.formId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main,
                        main);
            ASSERT_TRUE(waitUntil([&] { return int(main->OpenScreens().size()) == before + 1; }, "the card open"));
            TCustomForm *card = main->WindowList.last();
            auto *sub = qobject_cast<QMdiSubWindow *>(re::WindowOf(card));
            ASSERT_NE(sub, nullptr);
            ASSERT_TRUE(waitUntil([&] { return sub->isVisible(); }, "the card shown"));
            re::ProcessPending();
            auto *scroll = sub->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"));
            ASSERT_NE(scroll, nullptr);
            QWidget *client = scroll->widget();
            QStringList findings;
            for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(card))
                findings << f.Control + QStringLiteral(": ") + f.Text;
            EXPECT_EQ(findings.join(u'\n').toStdString(), "");
            EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry()))
                << "the card lies outside the frame's area: " << sub->geometry().x() << "," << sub->geometry().y()
                << " " << sub->width() << "x" << sub->height() << " in " << sub->mdiArea()->viewport()->width() << "x"
                << sub->mdiArea()->viewport()->height();

            auto rectOf = [&](const TControl *control) {
                QWidget *w = TQtUIService::WidgetOf(control);
                return w ? QRect(w->mapTo(client, QPoint(0, 0)), w->size()) : QRect();
            };
            // The bars at the card's foot stay in view while the fields scroll, over those at the window's foot:
            // at the end of the scroll they lie where the layout put them, below every field.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            re::ProcessPending();
            QList<QRect> panels;
            for (const char *name : {"pMainHolder", c.panel}) {
                auto *panel = dynamic_cast<TControl *>(card->FindComponent(QString::fromLatin1(name)));
                ASSERT_NE(panel, nullptr) << name;
                panels << rectOf(panel);
            }
            // The editors of the first page, as a user goes through them.
            auto *page = dynamic_cast<TWinControl *>(card->FindComponent(QStringLiteral("tsMainData")));
            ASSERT_NE(page, nullptr);
            QList<TControl *> editors;
            std::function<void(TWinControl *)> collect = [&](TWinControl *parent) {
                for (int i = 0; i < parent->ControlCount(); ++i) {
                    TControl *child = parent->Controls(i);
                    if (dynamic_cast<TDBEdit *>(child) || dynamic_cast<TDBCheckBox *>(child) ||
                        dynamic_cast<TDBComboBox *>(child) || dynamic_cast<TDBMemo *>(child))
                        editors << child;
                    if (auto *wc = dynamic_cast<TWinControl *>(child)) collect(wc);
                }
            };
            collect(page);
            ASSERT_GE(editors.size(), 3);
            TControl *lowest = editors.first();
            for (TControl *e : editors) {
                const QRect r = rectOf(e);
                EXPECT_TRUE(client->rect().contains(r)) << e->Name().toStdString() << " past the scrolled area";
                for (const QRect &panel : panels)
                    EXPECT_FALSE(r.intersects(panel)) << e->Name().toStdString() << " under a panel";
                if (r.bottom() > rectOf(lowest).bottom()) lowest = e;
            }
            if (size.height() >= 800) {
                EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the card fits the larger screen";
                EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the card fits the larger screen";
            }
            // Scrolled to the foot, the lowest field is in view.
            QScrollBar *bar = scroll->verticalScrollBar();
            bar->setValue(bar->maximum());
            re::ProcessPending();
            QWidget *lowestWidget = TQtUIService::WidgetOf(lowest);
            const QRect seen(lowestWidget->mapTo(scroll->viewport(), QPoint(0, 0)), lowestWidget->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(seen)) << lowest->Name().toStdString() << " not in view";
            if (!pictures.isEmpty())
                sub->grab().save(
                    pictures + QStringLiteral("/card-%1-%2x%3.png").arg(c.formId).arg(size.width()).arg(size.height()));
            main->CloseAllScreens();
            ASSERT_TRUE(waitUntil([&] { return main->OpenScreens().isEmpty(); }, "the card closed"));
        }
    }
}

}   // namespace
}   // namespace QtMainWindowWmTestUnit

namespace QtMainWindowWmTestUnit {
namespace {

// The list screens with filter rows above their grid (the line discounts with a second row of filters, the document
// navigation, the payment journal with its totals box): the filter area is as tall as its rows and boxes need, so
// no filter control is cut off, the window check finds nothing, and the user sees every row.
TEST_F(MainWindowUnderWm, AFilterAreaHoldsEveryRowOfItsFilters)
{
    login("SYSADMIN", "admin");
    makeMain();
    ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(main); }, "the main window"));
    main->SetWindowState(wsNormal);
    main->SetBounds(0, 0, 1280, 800);
    re::ProcessPending();
    const QString pictures = qEnvironmentVariable("CORVAN_TEST_TMP");
    for (int formId : {445, 2050, 808}) {
        SCOPED_TRACE(formId);
        const int before = int(main->OpenScreens().size());
        RequestForm(formId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
        ASSERT_TRUE(waitUntil([&] { return int(main->OpenScreens().size()) == before + 1; }, "the screen open"));
        TCustomForm *screen = main->WindowList.last();
        QWidget *window = re::WindowOf(screen);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, "the screen shown"));
        re::ProcessPending();
        auto *page = dynamic_cast<TWinControl *>(screen->FindComponent(QStringLiteral("TabSheet1")));
        ASSERT_NE(page, nullptr);
        QWidget *pageWidget = TQtUIService::WidgetOf(page);
        ASSERT_NE(pageWidget, nullptr);
        ASSERT_GT(page->ControlCount(), 0);
        for (int i = 0; i < page->ControlCount(); ++i) {
            QWidget *w = TQtUIService::WidgetOf(page->Controls(i));
            if (!w || !w->isVisible()) continue;
            EXPECT_TRUE(pageWidget->rect().contains(w->geometry()))
                << page->Controls(i)->Name().toStdString() << " cut off by the filter page";
        }
        QStringList findings;
        for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(screen))
            findings << f.Control + QStringLiteral(": ") + f.Text;
        EXPECT_EQ(findings.join(u'\n').toStdString(), "");
        if (!pictures.isEmpty()) window->grab().save(pictures + QStringLiteral("/filter-%1.png").arg(formId));
        main->CloseAllScreens();
        ASSERT_TRUE(waitUntil([&] { return main->OpenScreens().isEmpty(); }, "the screen closed"));
    }
}

// What a card shows of a control, as the user sees it: the part of the control inside every widget around it up to
// the window's scrolled area, in the area's viewport (empty when none of it is in view).
QRect seenOf(QWidget *w, QScrollArea *scroll)
{
    QRect seen(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
    for (QWidget *up = w->parentWidget(); up && up != scroll->viewport(); up = up->parentWidget())
        seen &= QRect(up->mapTo(scroll->viewport(), QPoint(0, 0)), up->size());
    return seen & scroll->viewport()->rect();
}

// A label or an editor showing its whole text: as wide as the text needs.
bool readWhole(QWidget *w, const QString &text)
{
    return w && w->fontMetrics().horizontalAdvance(text) <= w->contentsRect().width();
}

class CardsOnScreens : public MainWindowUnderWm {
protected:
    // Opens the FormID as its menu node does, from the main window, and waits for its window.
    TCustomForm *openScreen(int formId)
    {
        const int before = int(main->OpenScreens().size());
        RequestForm(formId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
        if (!waitUntil([&] { return int(main->OpenScreens().size()) == before + 1; }, "the screen open"))
            return nullptr;
        TCustomForm *screen = main->WindowList.last();
        if (!waitUntil([&] { return re::IsWindowShown(screen); }, "the screen shown")) return nullptr;
        re::ProcessPending();
        return screen;
    }
    // The card of the list's row with that code, by Ctrl+Enter on the list.
    TCustomForm *openCard(TfBase *list, const char *field, const QString &code)
    {
        const int before = int(main->OpenScreens().size());
        EXPECT_TRUE(list->cdsMaster->Locate(QString::fromLatin1(field), Variant(code), {})) << code.toStdString();
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        if (!waitUntil([&] { return int(main->OpenScreens().size()) == before + 1; }, "the card open")) return nullptr;
        TCustomForm *card = main->WindowList.last();
        if (!waitUntil([&] { return re::IsWindowShown(card); }, "the card shown")) return nullptr;
        re::ProcessPending();
        return card;
    }
    static QScrollArea *scrollOf(TCustomForm *card)
    {
        QWidget *w = re::WindowOf(card);
        return w ? w->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll")) : nullptr;
    }
    static QWidget *widgetOf(TCustomForm *card, const char *name)
    {
        auto *c = dynamic_cast<TControl *>(card->FindComponent(QString::fromLatin1(name)));
        return c ? TQtUIService::WidgetOf(c) : nullptr;
    }
    static std::string findings(TCustomForm *card)
    {
        QStringList out;
        for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(card)) out << f.Control + ": " + f.Text;
        return out.join(u'\n').toStdString();
    }
    // Scrolls the card's area until the widget is in view, as the user drags the scroll bars; true when the whole
    // widget is seen then.
    static bool scrolledIntoView(QScrollArea *scroll, QWidget *w)
    {
        for (QScrollBar *bar : {scroll->verticalScrollBar(), scroll->horizontalScrollBar()}) {
            QList<int> values;
            for (int v = bar->minimum(); v < bar->maximum(); v += qMax(1, bar->pageStep() / 2)) values << v;
            values << bar->maximum();
            for (int v : values) {
                bar->setValue(v);
                re::ProcessPending();
                if (seenOf(w, scroll).size() == w->size()) return true;
            }
        }
        return false;
    }
    // Chooses the page by a click on its tab (past the tab bar's arrow while the tab is out of its view).
    static bool clickTab(QWidget *page, const QString &caption)
    {
        QTabBar *tabs = nullptr;
        for (QWidget *up = page->parentWidget(); up && !tabs; up = up->parentWidget())
            tabs = up->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
        if (!tabs) return false;
        int index = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption) index = i;
        if (index < 0) return false;
        QToolButton *right = nullptr;
        for (QToolButton *b : tabs->findChildren<QToolButton *>())
            if (b->arrowType() == Qt::RightArrow) right = b;
        for (int i = 0; i < tabs->count() && !tabs->rect().contains(tabs->tabRect(index)); ++i) {
            if (!right || !re::ClickWidget(right)) return false;
            re::ProcessPending();
        }
        return re::ClickWidget(tabs, tabs->tabRect(index).center()) &&
            waitUntil([&] { return page->isVisible(); }, "the page shown");
    }
    void sized(const QSize &size)
    {
        main->SetWindowState(wsNormal);
        main->SetBounds(0, 0, size.width(), size.height());
        re::ProcessPending();
    }
    void closeAll()
    {
        main->CloseAllScreens();
        waitUntil([&] { return main->OpenScreens().isEmpty(); }, "the screens closed");
    }
};

const QSize kScreens[] = {{800, 600}, {1280, 800}};

// The personal-data page of a natural person's card, chosen by a click on its tab: the window sizes its scrolled
// area for that page, so the forgetting part and the purposes below it are reached by scrolling on a small screen
// (not only in a maximised card), "От дата" shows its date and time whole, and nothing is cut off or overlaps.
TEST_F(CardsOnScreens, ThePersonalDataPageScrollsToItsLastControlsAndShowsItsDatesWhole)
{
    login("SYSADMIN", "admin");
    makeMain();
    ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(main); }, "the main window"));
    for (const QSize &size : kScreens) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        sized(size);
        auto *list = dynamic_cast<TfBase *>(openScreen(410));
        ASSERT_NE(list, nullptr);
        TCustomForm *card = openCard(list, "Code", QStringLiteral("K-0004"));
        ASSERT_NE(card, nullptr);
        QScrollArea *scroll = scrollOf(card);
        ASSERT_NE(scroll, nullptr);
        QWidget *page = widgetOf(card, "tsGDPR");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(clickTab(page, QStringLiteral("Защита на лични данни"))) << "the page of a natural person";
        ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }, "the personal-data page shown"));
        re::ProcessPending();
        EXPECT_EQ(findings(card), "");
        for (const char *name : {"edGDPRForgotten", "edGDPRForgottenOnDate", "edGDPRForgotByUser_Id",
                                 "btnForgetCntrData", "ckCollectionReason"}) {
            QWidget *w = widgetOf(card, name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_TRUE(scrolledIntoView(scroll, w)) << name << " never wholly in view";
        }
        for (const char *name : {"edGDPRFromDate", "edGDPRForgottenOnDate"}) {
            auto *edit = widgetOf(card, name);
            ASSERT_NE(edit, nullptr);
            const QString shown = QStringLiteral("17.12.2026 21:35");   // a date and a time as the field shows them
            EXPECT_TRUE(edit->width() - 24 >= edit->fontMetrics().horizontalAdvance(shown))
                << name << " cuts its date and time: " << edit->width();
        }
        const QString pictures = qEnvironmentVariable("CORVAN_TEST_TMP");
        if (!pictures.isEmpty())
            re::WindowOf(card)->grab().save(
                pictures + QStringLiteral("/contragent-personal-data-%1x%2.png").arg(size.width()).arg(size.height()));
        closeAll();
    }
}

// The item card's labels are read whole, however long ("Продуктова група (описание)"): the page's editors stand
// right of its longest label, and still line up.
TEST_F(CardsOnScreens, TheItemCardReadsItsLongLabelsWhole)
{
    login("SYSADMIN", "admin");
    makeMain();
    ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(main); }, "the main window"));
    for (const QSize &size : kScreens) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        sized(size);
        TCustomForm *card = openScreen(401);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(findings(card), "");
        // Each label shows its field's whole caption, and the caption ends before the editor begins.
        auto *screen = dynamic_cast<TfBase *>(card);
        ASSERT_NE(screen, nullptr);
        for (const char *field : {"N_ItemProductGroup_Caption", "N_ItemProductClass_Caption", "Fisc_print_name"}) {
            const QString caption = screen->cdsMaster->FieldByName(QLatin1String(field))->DisplayLabel();
            auto *label = qobject_cast<QLabel *>(widgetOf(card, ("lbl" + std::string(field)).c_str()));
            QWidget *editor = widgetOf(card, ("ed" + std::string(field)).c_str());
            ASSERT_TRUE(label && editor) << field;
            EXPECT_EQ(label->text().toStdString(), caption.toStdString()) << field << ": the caption is shortened";
            EXPECT_TRUE(readWhole(label, caption)) << field << " cut: " << caption.toStdString();
            const int textEnd = label->mapTo(editor->parentWidget(), QPoint(0, 0)).x() + label->contentsRect().x() +
                label->fontMetrics().horizontalAdvance(caption);
            EXPECT_LE(textEnd, editor->x()) << field << ": the editor lies over its label's text";
        }
        // The price relation's options, the longest one too, read whole in their combo box.
        auto *combo = qobject_cast<QComboBox *>(widgetOf(card, "edPriceProfitCalculateType"));
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->count(), 4);
        const int button = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo);
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + button + 8, combo->width())
                << "cut: " << combo->itemText(i).toStdString();
        QWidget *a = widgetOf(card, "edN_ItemProductGroup_Caption"), *b = widgetOf(card, "edDescription");
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->mapTo(re::WindowOf(card), QPoint(0, 0)).x(), b->mapTo(re::WindowOf(card), QPoint(0, 0)).x())
            << "the editors line up";
        closeAll();
    }
}

// The item's e-shop page chosen on a small screen: the card's area is sized for that page, so typing in its
// editor keeps the tab bar and the editor's bar in view (the area does not scroll them away).
TEST_F(CardsOnScreens, TheItemsEShopPageKeepsItsTabBarInViewWhileTyping)
{
    login("SYSADMIN", "admin");
    makeMain();
    ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(main); }, "the main window"));
    for (const QSize &size : kScreens) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        sized(size);
        auto *list = dynamic_cast<TfBase *>(openScreen(400));
        ASSERT_NE(list, nullptr);
        TCustomForm *card = openCard(list, "Id", QStringLiteral("A-2001"));
        ASSERT_NE(card, nullptr);
        QScrollArea *scroll = scrollOf(card);
        ASSERT_NE(scroll, nullptr);
        QWidget *page = widgetOf(card, "tseShop");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(clickTab(page, QStringLiteral("eShop описание")));
        re::ProcessPending();
        QWidget *editor = nullptr;
        for (auto *e : page->findChildren<QTextEdit *>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        auto *viewport = static_cast<QTextEdit *>(editor)->viewport();
        ASSERT_TRUE(re::ClickWidget(viewport, QPoint(20, 10)));
        for (const char *text : {"aa", "bb"}) {
            for (const char *c = text; *c; ++c) ASSERT_TRUE(re::PressKey(card, Qt::Key(Qt::Key_A + (*c - 'a'))));
            re::ProcessPending();
        }
        QTabBar *tabs = nullptr;
        for (QWidget *up = page->parentWidget(); up && !tabs; up = up->parentWidget())
            tabs = up->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(seenOf(tabs, scroll).size(), tabs->size()) << "the tab bar scrolled out of view";
        EXPECT_EQ(seenOf(viewport, scroll).size(), viewport->size()) << "the editor is cut off";
        EXPECT_EQ(findings(card), "");
        const QString pictures = qEnvironmentVariable("CORVAN_TEST_TMP");
        if (!pictures.isEmpty())
            re::WindowOf(card)->grab().save(
                pictures + QStringLiteral("/item-eshop-%1x%2.png").arg(size.width()).arg(size.height()));
        // The card asks whether to keep the typed text: not kept.
        QTimer no;
        QStringList asked;
        QObject::connect(&no, &QTimer::timeout, [&asked] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) asked << box->text();
            for (QAbstractButton *b : modal->findChildren<QAbstractButton *>())
                if (b->text().remove(u'&') == QStringLiteral("Не") || b->text().remove(u'&') == QStringLiteral("No")) {
                    b->click();
                    return;
                }
            if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
        });
        no.start(100);
        closeAll();
        EXPECT_LE(asked.size(), 1) << asked.join(u'|').toStdString();
    }
}

}   // namespace
}   // namespace QtMainWindowWmTestUnit
