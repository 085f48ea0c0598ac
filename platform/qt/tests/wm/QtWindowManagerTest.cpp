// The renderer under a real window manager (openbox on a virtual X display, started by the CTest fixture of the
// label "xvfb"): a maximised window is the manager's maximised window inside the screen's work area, a borderless
// window has no frame, the centred positions hold, and a window shown while a modal window runs lies above it.
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include "platform/ui/StdCtrls.h"

#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <cstdio>
#include <cstdlib>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtWindowManagerTestUnit {

namespace re = realevents;

namespace {

// The display the fixture started: the folder is named by CORVAN_XVFB_DIR.
class WindowManagerEnvironment : public QtEnvironment {
public:
    void SetUp() override
    {
        if (!re::UseVirtualDisplay()) {
            std::fprintf(stderr, "no virtual display: run through ctest (label xvfb), whose fixture starts one\n");
            std::exit(EXIT_FAILURE);
        }
        QtEnvironment::SetUp();
    }
};

[[maybe_unused]] ::testing::Environment *const wmEnv =
    ::testing::AddGlobalTestEnvironment(new WindowManagerEnvironment);

class WindowManager : public QtTest {
protected:
    void TearDown() override
    {
        endModalLoops();
        for (const TWeak<TCustomForm> &f : forms)
            if (f) f->Free();
        Application()->SetMainForm(nullptr);
        re::ProcessPending();
        Application()->ClearTerminated();
        QtTest::TearDown();
    }
    TForm *form(const QString &caption, int width, int height)
    {
        auto *f = new TForm(nullptr);
        f->SetCaption(caption);
        f->SetBounds(10, 10, width, height);
        forms.append(f);
        return f;
    }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static QList<WId> stacking() { return re::StackingOrder(); }
    QList<TWeak<TCustomForm>> forms;
};

TEST_F(WindowManager, AMaximisedMainWindowIsTheManagersMaximisedWindowInsideTheWorkArea)
{
    TForm *main = form(QStringLiteral("Корван"), 1900, 1300);   // designed larger than the screen
    main->SetFormStyle(fsMDIForm);
    main->SetWindowState(wsMaximized);
    Application()->SetMainForm(main);
    main->Show();
    QWidget *w = re::WindowOf(main);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(waitUntil([w] { return w->windowHandle()->windowStates() & Qt::WindowMaximized; },
                          "the window manager's maximised state"));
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
    EXPECT_TRUE(waitUntil([framed] { return framed->frameGeometry().height() > framed->geometry().height(); },
                          "the manager's frame around the sizeable window"));
    re::ProcessPending();
    EXPECT_EQ(bare->frameGeometry(), bare->geometry()) << "no frame around the borderless window";
    EXPECT_TRUE(bare->windowFlags() & Qt::FramelessWindowHint);
}

struct CentreCase {
    const char *name;
    TPosition position;
    bool ownerCentred;   // centred on its owner's window, else on the screen's work area
};

class WindowManagerCentre : public WindowManager, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(WindowManagerCentre, ACentredWindowIsCentred)
{
    const CentreCase c = GetParam();
    TForm *owner = form(QStringLiteral("Главен"), 700, 500);
    owner->SetPosition(poDesigned);
    owner->SetBounds(20, 30, 700, 500);
    Application()->SetMainForm(owner);
    owner->Show();
    QWidget *ow = re::WindowOf(owner);
    ASSERT_TRUE(waitUntil([ow] { return ow->isVisible() && ow->frameGeometry().top() >= 0; }, "the owner placed"));
    auto *f = new TForm(owner);
    f->SetCaption(QStringLiteral("Диалог"));
    f->SetBounds(0, 0, 300, 160);
    f->SetPosition(c.position);
    f->Show();
    QWidget *w = re::WindowOf(f);
    ASSERT_NE(w, nullptr);
    const QPoint want = c.ownerCentred ? ow->frameGeometry().center() : available().center();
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
    when([modal] { return re::IsWindowShown(modal) && re::ActiveWindowForm() == modal; },
         [&] {
             messages->Show();
             QWidget *top = re::WindowOf(messages);
             QWidget *under = re::WindowOf(modal);
             waitUntil(
                 [&] {
                     const QList<WId> order = stacking();
                     return order.indexOf(top->winId()) > order.indexOf(under->winId()) &&
                         order.indexOf(under->winId()) >= 0;
                 },
                 "the window above the modal one");
             const QList<WId> order = stacking();
             above = order.indexOf(top->winId()) > order.indexOf(under->winId());
             re::Click(label);
             re::ProcessPending();
             modal->SetModalResult(mrOk);
         },
         "the modal window active");
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_TRUE(above);
    EXPECT_EQ(clicks, 1) << "the modal window does not block it";
    save(re::WindowOf(messages)->grab().toImage(), QStringLiteral("wm_window_over_modal"));
}

}   // namespace
}
