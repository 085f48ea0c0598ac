// The renderer under a real window manager (openbox on a virtual X display, started by the CTest fixture of the
// label "xvfb"): a maximised window is the manager's maximised window inside the screen's work area, a borderless
// window has no frame, the centred positions hold, and a window shown while a modal window runs lies above it; a
// button's pop-up menu opens at the button in a window of its own and in an MDI child; a maximised MDI child keeps
// its layout while a dialog comes and goes, and after a restore and a second maximise.
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include "platform/qt/QtPeer.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>

#include <cstdio>
#include <cstdlib>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtWindowManagerTestUnit {

namespace re = realevents;

namespace {

// The initialiser runs before main, so the environment is registered in time for googletest to set
// it up ahead of the first test and tear it down after the last. Googletest takes ownership of the
// object; the pointer exists only to make the call happen, hence maybe_unused.
[[maybe_unused]] ::testing::Environment *const wmEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

// Shared ground of the tests below: forms made through form() have no owner and are remembered in
// a list, and TearDown frees them, so a test may stop at a failed ASSERT without cleaning up.
// Dialogs that need an owner are made directly with new and belong to that owner instead.
class WindowManager : public QtTest {
protected:
    void TearDown() override
    {
        // Modal loops end before any form is freed, since a form must not go while its own
        // ShowModal is still on the stack.
        endModalLoops();
        // The last made first: an MDI child goes before its frame.
        for (auto it = forms.crbegin(); it != forms.crend(); ++it)
            if (*it) (*it)->Free();
        Application()->SetMainForm(nullptr);
        // Events left by the closing windows are delivered here, and the terminated mark is
        // cleared only afterwards, so that neither reaches the next test through the shared
        // Application.
        re::ProcessPending();
        Application()->ClearTerminated();
        QtTest::TearDown();
    }
    // Makes a hidden form at 10,10 and records it for TearDown. The order of calls matters: the
    // list is freed backwards, so an MDI frame has to be made before its children.
    TForm *form(const QString &caption, int width, int height)
    {
        auto *f = new TForm(nullptr);
        f->SetCaption(caption);
        f->SetBounds(10, 10, width, height);
        forms.append(f);
        return f;
    }
    // Asked afresh on each call, so a wait condition that uses it compares with the work area of
    // that moment.
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The tests read the order from bottom to top: a larger index lies higher, and indexOf gives
    // -1 for a window not in the list.
    static QList<WId> stacking() { return re::StackingOrder(); }
    // Weak entries, because a form may be gone before TearDown reaches it; the null check there
    // skips such an entry.
    QList<TWeak<TCustomForm>> forms;
};

TEST_F(WindowManager, AMaximisedMainWindowIsTheManagersMaximisedWindowInsideTheWorkArea)
{
    TForm *main = form(QStringLiteral("Корван"), 1900, 1300);   // designed larger than the screen
    main->SetFormStyle(fsMDIForm);
    // Set before Show, so the window's first appearance is already the maximised one.
    main->SetWindowState(wsMaximized);
    Application()->SetMainForm(main);
    main->Show();
    QWidget *w = re::WindowOf(main);
    ASSERT_NE(w, nullptr);
    // The state is read from the native window's QWindow, not from the form's own property, which
    // would only repeat what the test set. The handle exists only once the window has been
    // created, hence after Show.
    EXPECT_TRUE(waitUntil([w] { return w->windowHandle()->windowStates() & Qt::WindowMaximized; },
                          "the window manager's maximised state"));
    // frameGeometry counts the manager's title bar and borders, so a client area that fits while
    // its frame sticks out still fails.
    EXPECT_TRUE(waitUntil([w] { return available().contains(w->frameGeometry()); }, "the frame inside the work area"))
        << "frame " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width()
        << "x" << w->frameGeometry().height();
    save(w->grab().toImage(), QStringLiteral("wm_maximised_main"));
}

TEST_F(WindowManager, ALargeNormalWindowIsNoLargerThanTheWorkArea)
{
    TForm *f = form(QStringLiteral("Голям"), 2400, 1600);
    f->SetPosition(poScreenCenter);
    f->Show();
    QWidget *w = re::WindowOf(f);
    ASSERT_NE(w, nullptr);
    // Here geometry() is compared, which is the client area without the manager's frame; the
    // maximised test above holds the frame itself to the work area.
    EXPECT_TRUE(waitUntil([w] { return w->isVisible() && available().contains(w->geometry()); },
                          "the window inside the work area"));
}

TEST_F(WindowManager, ABorderlessWindowHasNoFrameAndASizeableOneHas)
{
    TForm *plain = form(QStringLiteral("Рамка"), 300, 200);
    TForm *splash = form(QStringLiteral("Начален екран"), 300, 200);
    splash->SetBorderStyle(bsNone);
    plain->Show();
    splash->Show();
    QWidget *framed = re::WindowOf(plain);
    QWidget *bare = re::WindowOf(splash);
    ASSERT_TRUE(framed && bare);
    // Until the manager has decorated a window its frame and client rectangles are equal. Waiting
    // for the sizeable one to grow a frame shows that the manager is decorating, which gives the
    // equality expected of the borderless window its meaning.
    EXPECT_TRUE(waitUntil([framed] { return framed->frameGeometry().height() > framed->geometry().height(); },
                          "the manager's frame around the sizeable window"));
    re::ProcessPending();
    EXPECT_EQ(bare->frameGeometry(), bare->geometry()) << "no frame around the borderless window";
    EXPECT_TRUE(bare->windowFlags() & Qt::FramelessWindowHint);
}

// One row of the parameterised centring test; the name becomes the last part of the test's name,
// so it may hold only letters and digits.
struct CentreCase {
    const char *name;
    TPosition position;
    bool ownerCentred;   // centred on its owner's window, else on the screen's work area
};

// WithParamInterface adds GetParam to the existing fixture, so the centring test keeps the same
// form list and TearDown as the plain tests.
class WindowManagerCentre : public WindowManager, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(WindowManagerCentre, ACentredWindowIsCentred)
{
    const CentreCase c = GetParam();
    TForm *owner = form(QStringLiteral("Главен"), 700, 500);
    // poDesigned makes the bounds count. At 20,30 with 700 by 500 the owner's middle is near
    // 370,280, before any frame is added.
    owner->SetPosition(poDesigned);
    owner->SetBounds(20, 30, 700, 500);
    Application()->SetMainForm(owner);
    owner->Show();
    QWidget *ow = re::WindowOf(owner);
    ASSERT_TRUE(waitUntil([ow] { return ow->isVisible() && ow->frameGeometry().top() >= 0; }, "the owner placed"));
    // Owned by the main form rather than made by form(): the owner is what poOwnerFormCenter goes
    // by.
    auto *f = new TForm(owner);
    f->SetCaption(QStringLiteral("Диалог"));
    f->SetBounds(0, 0, 300, 160);
    f->SetPosition(c.position);
    f->Show();
    QWidget *w = re::WindowOf(f);
    ASSERT_NE(w, nullptr);
    // Computed once, after the wait for the owner's placing; taken earlier, it could describe a
    // place the manager then changes.
    const QPoint want = c.ownerCentred ? ow->frameGeometry().center() : available().center();
    // manhattanLength adds both distances, so 12 off across and 25 off down gives 37 and passes,
    // while 30 and 15 gives 45 and fails.
    EXPECT_TRUE(
        waitUntil([w, want] { return w->isVisible() && (w->frameGeometry().center() - want).manhattanLength() <= 40; },
                  "the window centred"))
        << "centre " << w->frameGeometry().center().x() << "," << w->frameGeometry().center().y() << " wanted "
        << want.x() << "," << want.y();
}

INSTANTIATE_TEST_SUITE_P(Positions, WindowManagerCentre,
                         ::testing::Values(CentreCase{"ScreenCenter", poScreenCenter, false},
                                           CentreCase{"MainFormCenter", poMainFormCenter, true},
                                           CentreCase{"OwnerFormCenter", poOwnerFormCenter, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A dialog centred on its owner opens over it when the owner is an MDI child: over the child's window where the user
// sees it, not around the child's place inside the main window's area taken as a place on the screen.
TEST_F(WindowManager, ADialogCentredOnAnMdiChildOpensOverTheChild)
{
    TForm *main = form(QStringLiteral("Корван"), 1000, 700);
    main->SetPosition(poDesigned);
    main->SetBounds(20, 30, 1000, 700);
    main->SetFormStyle(fsMDIForm);
    Application()->SetMainForm(main);
    main->Show();
    TForm *child = form(QStringLiteral("Настройки"), 420, 320);
    child->SetFormStyle(fsMDIChild);
    child->SetPosition(poDesigned);
    child->SetBounds(450, 300, 420, 320);
    child->Show();
    QWidget *cw = re::WindowOf(child);
    ASSERT_NE(cw, nullptr);
    // Climbs from the form's widget to the enclosing MDI subwindow, starting with the widget
    // itself. With no subwindow above, the loop stops at the top-level widget and the following
    // ASSERT fails.
    QWidget *sub = cw;
    while (sub->parentWidget() && !qobject_cast<QMdiSubWindow *>(sub)) sub = sub->parentWidget();
    ASSERT_TRUE(qobject_cast<QMdiSubWindow *>(sub));
    // The child is designed at 450 across inside the area, so a screen position beyond 300 shows
    // that it has left any initial place near the left edge.
    ASSERT_TRUE(waitUntil([sub] { return sub->isVisible() && sub->mapToGlobal(QPoint(0, 0)).x() > 300; },
                          "the child placed in the area"));
    auto *dialog = new TForm(child);
    dialog->SetCaption(QStringLiteral("FTP"));
    dialog->SetBounds(0, 0, 200, 120);
    dialog->SetPosition(poOwnerFormCenter);
    dialog->Show();
    QWidget *w = re::WindowOf(dialog);
    ASSERT_NE(w, nullptr);
    // A subwindow's geometry is relative to the MDI area, so its corner is mapped to the screen.
    // With the main window at 20,30, the child's place in the area and its place on the screen
    // differ by at least 20 + 30 = 50, more than the 40 allowed below, so mixing them up is
    // noticed.
    const QRect over(sub->mapToGlobal(QPoint(0, 0)), sub->size());
    EXPECT_TRUE(waitUntil(
        [w, over] { return w->isVisible() && (w->frameGeometry().center() - over.center()).manhattanLength() <= 40; },
        "the dialog over the child"))
        << "centre " << w->frameGeometry().center().x() << "," << w->frameGeometry().center().y() << " wanted "
        << over.center().x() << "," << over.center().y();
}

TEST_F(WindowManager, AWindowShownWhileAModalOneRunsLiesAboveItAndTakesClicks)
{
    TForm *modal = form(QStringLiteral("SQL"), 500, 360);
    modal->SetPosition(poScreenCenter);
    TForm *messages = form(QStringLiteral("Съобщения от сървъра"), 400, 200);
    messages->SetPosition(poScreenCenter);
    auto *label = new TLabel(messages);
    label->SetParent(messages);
    label->SetBounds(10, 10, 200, 20);
    label->SetCaption(QStringLiteral("Грешка в ред 3"));
    int clicks = 0;
    label->OnClick = [&clicks](TObject *) { ++clicks; };
    bool above = false;
    // Arranged before ShowModal, which does not return until a modal result is set; the steps
    // therefore run inside the modal loop, once the modal window is shown and active.
    when([modal] { return re::IsWindowShown(modal) && re::ActiveWindowForm() == modal; },
         [&] {
             messages->Show();
             QWidget *top = re::WindowOf(messages);
             QWidget *under = re::WindowOf(modal);
             waitUntil(
                 [&] {
                     const QList<WId> order = stacking();
                     // A missing window has index -1, and any listed window would count as above
                     // it; the second condition keeps the wait going until the modal window is
                     // really in the list.
                     return order.indexOf(top->winId()) > order.indexOf(under->winId()) &&
                         order.indexOf(under->winId()) >= 0;
                 },
                 "the window above the modal one");
             const QList<WId> order = stacking();
             above = order.indexOf(top->winId()) > order.indexOf(under->winId());
             // The click comes before the modal result is set, so it is tried while the modal
             // window still runs.
             re::Click(label);
             re::ProcessPending();
             // Ends the loop; without it ShowModal below would go on waiting.
             modal->SetModalResult(mrOk);
         },
         "the modal window active");
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_TRUE(above);
    EXPECT_EQ(clicks, 1) << "the modal window does not block it";
    save(re::WindowOf(messages)->grab().toImage(), QStringLiteral("wm_window_over_modal"));
}

// A button inside a panel, inside a window of its own or an MDI child: its click pops up its menu beside its right
// edge, in screen coordinates, where the user sees the button.
class WindowManagerPopup : public WindowManager, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowManagerPopup, AButtonsPopUpMenuOpensAtTheButton)
{
    const bool inMdi = GetParam();
    TForm *main = form(QStringLiteral("Корван"), 900, 600);
    main->SetPosition(poDesigned);
    main->SetBounds(40, 30, 900, 600);
    // On its own, f is the main form and its first Show comes after the controls are made. In the
    // MDI case the frame is already shown and f becomes the child.
    TForm *f = main;
    if (inMdi) {
        main->SetFormStyle(fsMDIForm);
        Application()->SetMainForm(main);
        main->Show();
        f = form(QStringLiteral("Документ"), 600, 400);
        f->SetFormStyle(fsMDIChild);
        f->SetPosition(poDesigned);
        f->SetBounds(70, 50, 600, 400);
    }
    // The panel adds an offset of its own between button and window, so a conversion to the screen
    // that skips a parent gives a wrong point.
    auto *panel = new TPanel(f);
    panel->SetParent(f);
    panel->SetAlign(alBottom);
    panel->SetHeight(60);
    auto *button = new TButton(f);
    button->SetParent(panel);
    button->SetBounds(200, 15, 100, 28);
    button->SetCaption(QStringLiteral("Документ"));
    auto *menu = new TPopupMenu(f);
    auto *item = new TMenuItem(menu);
    item->SetCaption(QStringLiteral("Запиши като шаблон"));
    menu->Items()->Add(item);
    button->SetPopupMenu(menu);
    button->OnClick = [button](TObject *) {
        // The middle of the right edge in the button's own coordinates: 100 by 28 gives 100,14.
        const TPoint at = button->ClientToScreen(TPoint{button->Width(), button->Height() / 2});
        button->PopupMenu()->Popup(at.X, at.Y);
    };
    f->Show();
    QWidget *bw = nullptr;
    // The condition also fills bw. A button may have no peer yet, and activity is asked of the
    // top-level window because an MDI child lies inside it.
    ASSERT_TRUE(waitUntil(
        [&] {
            TQtPeer *p = PeerOf(button);
            bw = p ? p->Widget() : nullptr;
            return bw && bw->isVisible() && re::WindowOf(f) && re::WindowOf(f)->window()->isActiveWindow();
        },
        "the window shown and active"));
    // The same point worked out by Qt from the drawn widget, independently of the model's
    // ClientToScreen used in the handler.
    const QPoint want = bw->mapToGlobal(QPoint(bw->width(), bw->height() / 2));
    const TPoint model = button->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(QPoint(model.X, model.Y), bw->mapToGlobal(QPoint(0, 0))) << "the model's screen point of the button";
    QRect shown;
    // Stays a null rectangle unless the callback below meets a menu, which the ASSERT after the
    // click relies on.
    when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             QWidget *popup = QApplication::activePopupWidget();
             shown = popup->geometry();
             // The geometry is taken first, then the menu is closed so that it does not stay open
             // over the rest of the test.
             popup->close();
         },
         "the pop-up menu");
    ASSERT_TRUE(re::Click(button));
    re::ProcessPending();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE((shown.topLeft() - want).manhattanLength(), 4)
        << "menu at " << shown.x() << "," << shown.y() << ", button's edge at " << want.x() << "," << want.y();
}

// Names the two runs by their kind of window in place of googletest's default indexes.
INSTANTIATE_TEST_SUITE_P(Windows, WindowManagerPopup, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "MdiChild" : "OwnWindow"); });

TEST_F(WindowManager, AMaximisedMdiChildKeepsItsLayoutWhileADialogComesAndGoesAndAfterARestore)
{
    TForm *main = form(QStringLiteral("Корван"), 1000, 700);
    main->SetFormStyle(fsMDIForm);
    main->SetPosition(poDesigned);
    main->SetBounds(20, 20, 1000, 700);
    Application()->SetMainForm(main);
    main->Show();
    TForm *card = form(QStringLiteral("Карта"), 640, 420);
    card->SetFormStyle(fsMDIChild);
    card->SetWindowState(wsMaximized);
    auto *top = new TPanel(card);
    top->SetParent(card);
    top->SetAlign(alTop);
    top->SetHeight(80);
    auto *bottom = new TPanel(card);
    bottom->SetParent(card);
    bottom->SetAlign(alBottom);
    bottom->SetHeight(40);
    auto *ok = new TButton(card);
    ok->SetParent(bottom);
    ok->SetAlign(alRight);
    ok->SetWidth(90);
    auto *lines = new TMemo(card);
    lines->SetParent(card);
    lines->SetAlign(alClient);
    card->Show();
    auto *sub = qobject_cast<QMdiSubWindow *>(re::WindowOf(card));
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sub->isMaximized() && re::FrontMdiChild(main) == card; }, "the card maximised"));
    // Lets late resizes finish before the baseline is taken; a half-done layout kept as the
    // baseline would make the later comparisons meaningless.
    settle(100);
    // Positions are relative to the top-level window, so a shift of any parent inside it shows up,
    // while moving the main window on the screen does not. A control without a widget gives a null
    // rectangle.
    auto geometryOf = [](const TControl *c) {
        TQtPeer *p = PeerOf(c);
        return p && p->Widget() ? QRect(p->Widget()->mapTo(p->Widget()->window(), QPoint(0, 0)), p->Widget()->size())
                                : QRect();
    };
    auto layout = [&] { return QList<QRect>{geometryOf(top), geometryOf(bottom), geometryOf(ok), geometryOf(lines)}; };
    const QList<QRect> before = layout();
    // Null rectangles would compare equal before and after, so the baseline must hold none.
    ASSERT_FALSE(before.contains(QRect()));
    // The lines fill what the panels leave of the maximised card.
    EXPECT_EQ(before.at(3).height(), sub->widget()->height() - 80 - 40);

    // A modal dialog over it opens and closes.
    TForm *dialog = form(QStringLiteral("Избор"), 300, 200);
    dialog->SetPosition(poMainFormCenter);
    // Queued ahead of ShowModal for the same reason as in the modal test above: the callback is
    // what closes the dialog.
    when([dialog] { return re::IsWindowShown(dialog) && re::ActiveWindowForm() == dialog; },
         [dialog] { dialog->SetModalResult(mrOk); }, "the dialog active");
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    // The comparison waits for the main window to be active again, since the change of activation
    // is what might disturb the maximised child.
    ASSERT_TRUE(waitUntil([&] { return re::ActiveWindowForm() == main; }, "the main window active again"));
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(card->WindowState(), wsMaximized);
    EXPECT_TRUE(waitUntil([&] { return layout() == before; }, "the layout after the dialog"));

    // Restored and maximised again: the same layout.
    sub->showNormal();
    // The restore is made on the Qt side, so this checks that the form's state follows it. It also
    // guards the next wait: without it, wsMaximized could be the old value and pass at once.
    ASSERT_TRUE(waitUntil([&] { return card->WindowState() == wsNormal; }, "the card restored"));
    // Gives the restored, smaller layout time to be applied, so that the second maximise has to
    // build the large one anew.
    settle(50);
    sub->showMaximized();
    ASSERT_TRUE(waitUntil([&] { return card->WindowState() == wsMaximized; }, "the card maximised again"));
    EXPECT_TRUE(waitUntil([&] { return layout() == before; }, "the layout after a restore and a second maximise"));
    save(re::WindowOf(main)->grab().toImage(), QStringLiteral("wm_maximised_card"));
}

}   // namespace
}
