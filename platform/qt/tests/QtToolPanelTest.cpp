// The tool panel driven by real window events: a click on its tab's strip rolls it out over the MDI area, a click
// into the area or a screen activated there rolls it in, its pin locks it beside the area. And the window state the
// user gives a window through its title bar reaches the form.
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include "platform/qt/QtWindow.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolPanel.h"

#include <QtCore/QProcess>
#include <QtGui/QWindow>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QToolButton>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtToolPanelTestUnit {

namespace re = realevents;

namespace {

class ToolPanelEvents : public QtTest {
protected:
    void TearDown() override
    {
        for (const TWeak<TCustomForm> &f : owned)
            if (f) f->Free();
        if (main) main->Free();
        Application()->SetMainForm(nullptr);
        re::ProcessPending();
        Application()->ClearTerminated();
        QtTest::TearDown();
    }
    // An MDI frame with the panel "Меню" (a list inside) in its tab on the given edge.
    void showMain(TToolPanelTabPosition edge = ppLeft)
    {
        main = new TForm(nullptr);
        main->SetFormStyle(fsMDIForm);
        main->SetCaption(QStringLiteral("Корван"));
        main->SetBounds(0, 0, 900, 640);
        tab = new TAdvToolPanelTab(main.get());
        tab->SetParent(main.get());
        tab->SetPosition(edge);
        panel = new TAdvToolPanel(main.get());
        panel->SetName(QStringLiteral("AdvTPMainMenu"));
        panel->SetCaption(QStringLiteral("Меню"));
        panel->SetOpenWidth(220);
        tab->InsertPanel(panel);
        content = new TListBox(main.get());
        content->SetName(QStringLiteral("lbAreas"));
        content->SetParent(panel);
        content->SetAlign(alClient);
        content->Items()->Add(QStringLiteral("Продажби"));
        Application()->SetMainForm(main.get());
        main->Show();
        re::ProcessPending();
    }
    TForm *screen()
    {
        auto *f = new TForm(nullptr);
        f->SetFormStyle(fsMDIChild);
        f->SetCaption(QStringLiteral("Екран"));
        f->SetBounds(0, 0, 300, 200);
        owned.append(f);
        return f;
    }
    QMdiArea *area() const { return WindowOfForm(main.get())->MdiArea(); }
    QWidget *panelWidget() const { return TQtUIService::WidgetOf(panel); }
    QToolButton *pin() const
    {
        return panelWidget() ? panelWidget()->findChild<QToolButton *>(QStringLiteral("corvanToolPanelPin")) : nullptr;
    }
    // The panel's widget in the coordinates of the main window's client area.
    QRect panelRect() const { return panelWidget()->geometry(); }

    TWeak<TForm> main;
    TAdvToolPanelTab *tab = nullptr;
    TAdvToolPanel *panel = nullptr;
    TListBox *content = nullptr;
    QList<TWeak<TCustomForm>> owned;
};

struct EdgeCase {
    const char *name;
    TToolPanelTabPosition edge;
};

class ToolPanelEdges : public ToolPanelEvents, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ToolPanelEdges, TheStripRollsThePanelOutOverTheAreaAndAClickIntoTheAreaRollsItIn)
{
    showMain(GetParam().edge);
    ASSERT_NE(TQtUIService::WidgetOf(tab), nullptr);
    EXPECT_FALSE(panelWidget()->isVisible()) << "an unlocked panel starts rolled in";
    const QRect strip = TQtUIService::WidgetOf(tab)->geometry();
    EXPECT_EQ(strip.width(), TAdvToolPanelTab::StripWidth);
    const QRect areaBefore = area()->geometry();
    ASSERT_TRUE(re::Click(tab));
    re::ProcessPending();
    EXPECT_TRUE(panel->RolledOut());
    ASSERT_TRUE(panelWidget()->isVisible());
    // Out over the MDI area, beside the strip, at its open width; the area keeps its place.
    EXPECT_EQ(panelRect().width(), 220);
    if (GetParam().edge == ppLeft)
        EXPECT_EQ(panelRect().left(), strip.right() + 1);
    else
        EXPECT_EQ(panelRect().right(), strip.left() - 1);
    EXPECT_TRUE(panelRect().intersects(area()->geometry()));
    EXPECT_EQ(area()->geometry(), areaBefore);
    // Its contents take clicks without rolling it in.
    ASSERT_TRUE(re::Click(content));
    re::ProcessPending();
    EXPECT_TRUE(panel->RolledOut());
    // A click into the area away from the panel rolls it in.
    const QPoint away = GetParam().edge == ppLeft ? QPoint(area()->width() - 20, area()->height() - 20)
                                                  : QPoint(20, area()->height() - 20);
    ASSERT_TRUE(re::ClickWidget(area()->viewport(), away));
    re::ProcessPending();
    EXPECT_FALSE(panel->RolledOut());
    EXPECT_FALSE(panelWidget()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Edges, ToolPanelEdges, ::testing::Values(EdgeCase{"Left", ppLeft}, EdgeCase{"Right", ppRight}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ToolPanelEvents, ThePinLocksThePanelBesideTheAreaAndUnlocksIt)
{
    showMain();
    ASSERT_TRUE(re::Click(tab));
    re::ProcessPending();
    ASSERT_NE(pin(), nullptr);
    ASSERT_TRUE(re::ClickWidget(pin()));
    re::ProcessPending();
    EXPECT_TRUE(panel->Locked());
    EXPECT_TRUE(panel->RolledOut());
    // Docked: the tab is the panel's width and the area starts after it.
    EXPECT_EQ(tab->Width(), 220);
    EXPECT_EQ(panelRect().width(), 220);
    EXPECT_GE(area()->geometry().left(), panelRect().right() + 1);
    EXPECT_FALSE(panelRect().intersects(area()->geometry()));
    // A locked panel stays out when the user works in the area or a screen comes forward.
    ASSERT_TRUE(re::ClickWidget(area()->viewport(), QPoint(300, 300)));
    TForm *s = screen();
    s->Show();
    re::ProcessPending();
    EXPECT_TRUE(panelWidget()->isVisible());
    // The pin again: unlocked, the panel lies over the area until the user works elsewhere.
    ASSERT_TRUE(re::ClickWidget(pin()));
    re::ProcessPending();
    EXPECT_FALSE(panel->Locked());
    EXPECT_TRUE(panel->RolledOut());
    EXPECT_EQ(tab->Width(), TAdvToolPanelTab::StripWidth);
    EXPECT_TRUE(panelRect().intersects(area()->geometry()));
}

TEST_F(ToolPanelEvents, AScreenActivatedInTheAreaRollsTheUnlockedPanelIn)
{
    showMain();
    TForm *a = screen();
    TForm *b = screen();
    a->Show();
    b->Show();
    re::ProcessPending();
    ASSERT_TRUE(re::Click(tab));
    re::ProcessPending();
    ASSERT_TRUE(panel->RolledOut());
    a->BringToFront();
    re::ProcessPending();
    EXPECT_EQ(re::FrontMdiChild(main.get()), a);
    EXPECT_FALSE(panel->RolledOut());
}

TEST_F(ToolPanelEvents, AClickOnTheStripOfTheFrameBehindAnotherProgramLeavesThePanelOut)
{
    // The user works in another program, then clicks the strip of the frame behind it: the press rolls the panel
    // out and the window manager brings the frame to the front, whose area names its screen again. No other
    // screen came forward: the panel stays out.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "another program's window in front needs the X display (the xcb run)";
    showMain();
    TForm *s = screen();
    s->Show();
    ASSERT_TRUE(waitUntil([this] { return re::ActiveWindowForm() == main.get(); }, "the frame in front"));
    QProcess other;
    other.start(QStringLiteral("xmessage"),
                {QStringLiteral("-geometry"), QStringLiteral("+600+500"), QStringLiteral("Друга програма")});
    ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() == nullptr; }, "the other program in front"));
    ASSERT_TRUE(re::Click(tab));
    re::ProcessPending();
    ASSERT_TRUE(panel->RolledOut());
    // What the window manager does for the click: the frame comes to the front.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QString::number(re::TopWindowOf(main.get())->winId())});
    EXPECT_TRUE(waitUntil([this] { return re::ActiveWindowForm() == main.get(); }, "the frame in front again"));
    re::ProcessPending();
    EXPECT_EQ(re::FrontMdiChild(main.get()), s);
    EXPECT_TRUE(panel->RolledOut()) << "the frame's own screen coming back is no other screen activated";
    // Another screen opened there still rolls it in.
    screen()->Show();
    re::ProcessPending();
    EXPECT_FALSE(panel->RolledOut());
    other.kill();
    other.waitForFinished();
}

TEST_F(ToolPanelEvents, TheCaptionShowsOnTheStripAndTheCaptionBar)
{
    showMain();
    panel->SetLocked(true);
    re::ProcessPending();
    auto *title = panelWidget()->findChild<QLabel *>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Меню"));
    panel->SetCaption(QStringLiteral("Menu"));
    EXPECT_EQ(title->text(), QStringLiteral("Menu"));
}

// --- the window state back from the window ---

TEST_F(ToolPanelEvents, AScreenMaximisedOrRestoredByItsTitleBarGivesTheFormItsState)
{
    showMain();
    TForm *s = screen();
    s->Show();
    re::ProcessPending();
    QMdiSubWindow *sub = WindowOfForm(s)->SubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(s->WindowState(), wsNormal);
    // The title bar's buttons act on the sub-window as these calls do.
    sub->showMaximized();
    re::ProcessPending();
    EXPECT_EQ(s->WindowState(), wsMaximized);
    EXPECT_TRUE(sub->isMaximized()) << "the state the window reported is not applied back over it";
    sub->showMinimized();
    re::ProcessPending();
    EXPECT_EQ(s->WindowState(), wsMinimized);
    sub->showNormal();
    re::ProcessPending();
    EXPECT_EQ(s->WindowState(), wsNormal);
    EXPECT_FALSE(sub->isMaximized() || sub->isMinimized());
    // The model's own change still reaches the window.
    s->SetWindowState(wsMaximized);
    re::ProcessPending();
    EXPECT_TRUE(sub->isMaximized());
}

TEST_F(ToolPanelEvents, AScreenOpenedMaximisedStaysSoWhileItIsPlaced)
{
    showMain();
    TForm *s = screen();
    s->SetWindowState(wsMaximized);
    s->Show();
    // The screen's own size settings after it shows do not restore it.
    s->SetBounds(10, 10, 420, 260);
    re::ProcessPending();
    EXPECT_EQ(s->WindowState(), wsMaximized);
    EXPECT_TRUE(WindowOfForm(s)->SubWindow()->isMaximized());
}

TEST_F(ToolPanelEvents, AWindowOfItsOwnMaximisedByTheUserGivesTheFormItsState)
{
    auto *f = new TForm(nullptr);
    owned.append(f);
    f->SetBounds(20, 20, 300, 200);
    f->Show();
    // The user maximises the window once it is on the screen; the window manager maximises it and tells the
    // program so, and the form has the state the window has then.
    ASSERT_TRUE(waitUntil([f] { return re::IsWindowShown(f); }, "the window on the screen"));
    QWidget *w = re::WindowOf(f);
    ASSERT_NE(w, nullptr);
    w->setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(waitUntil([w] { return re::MaximizedByWindowManager(w); }, "the window manager maximising it"));
    EXPECT_TRUE(waitUntil([f] { return f->WindowState() == wsMaximized; }, "the form maximised"));
    w->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(waitUntil([w] { return !re::MaximizedByWindowManager(w); }, "the window manager restoring it"));
    EXPECT_TRUE(waitUntil([f] { return f->WindowState() == wsNormal; }, "the form restored"));
    re::ProcessPending();
    EXPECT_EQ(f->WindowState(), wsNormal);
    EXPECT_FALSE(w->isMaximized());
}

}   // namespace
}
