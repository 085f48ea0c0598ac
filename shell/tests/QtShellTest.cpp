// The client's start drawn offscreen: without arguments the login dialog appears; with the command-line login
// the main window appears with its trees, tabs and status bar. Pictures of both go to <build>/screenshots.
#include "shell/ClientStartup.h"
#include "ShellMenu.h"
#include "shell/uMain.h"

#include "base/connection/uLogin.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "platform/qt/QtUIService.h"
#include "testkit/ClientFixture.h"
#include "testkit/QtFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDropEvent>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtShellTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// RunClient blocks until the client ends, so a test first queues its checks with poll and then
// starts the client; the checks run inside the client's own event loop. The step has to end the
// client itself, by closing the main window or cancelling the login, and the test reads the exit
// code afterwards.
class ShellQtTest : public ClientServerTest {
    TShellTestMenu menu;   // the test's own menu and favourites

protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("shell-qt"));
        writeIni();
    }
    void TearDown() override
    {
        // The application object outlives a single test. The terminated flag and the exit code
        // left by one run are cleared here, so that the next run does not start with them.
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
    }
    // Runs step every 50 ms (at most 30 s) until it answers true; the run of the client goes on meanwhile.
    static void poll(std::function<bool()> step, int tries = 600)
    {
        // Each try is a single shot, and the next one is armed after step has answered false. A
        // step that processes events itself therefore cannot be entered a second time from a timer
        // of the same chain. step and tries are captured by value, because this call has returned
        // by the time the timer fires.
        QTimer::singleShot(50, qApp, [step, tries] {
            if (step()) return;
            if (tries > 0)
                poll(step, tries - 1);
            else {
                // ADD_FAILURE records the failure and goes on, so the clean-up below still runs.
                ADD_FAILURE() << "the awaited window was never shown";
                // The client's loops end, so the test does too.
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (Screen()->Forms(i)->Modal()) Screen()->Forms(i)->SetModalResult(mrCancel);
                // The modal forms got their mrCancel first, so that they end as cancelled; this
                // then tells the Qt event loop to leave.
                QCoreApplication::exit(1);
            }
        });
    }
    static QString shot(TCustomForm *form, const char *name)
    {
        // Pending layout and paint events are handled before the window is grabbed. The answer is
        // the path of the saved picture, which the splash test loads again.
        QApplication::processEvents();
        const QImage img = TQtUIService::Grab(form);
        EXPECT_FALSE(img.isNull());
        EXPECT_GT(img.width(), 200);
        return Saver::Save(img, QString::fromLatin1(name));
    }
    // The screenshot folder of the renderer tests.
    struct Saver : QtTest {
        // save belongs to QtTest, while the fixture derives from ClientServerTest; this small
        // derived class gives shot a way to reach it.
        static QString Save(const QImage &img, const QString &name) { return save(img, name); }
    };
};
}

TEST_F(ShellQtTest, WithoutArgumentsTheLoginDialogAppears)
{
    // Set by the step once its window is up. Checked after the run, it tells a client that ended
    // early from one whose window was really examined.
    bool seen = false;
    poll([&] {
        // The cast gives null both for no active form and for a form of another class, so in
        // either case polling goes on. The window must also exist and be visible before it is
        // drawn.
        auto *login = dynamic_cast<TfLogin *>(Screen()->ActiveForm());
        if (!login || !TQtUIService::WindowOf(login) || !TQtUIService::WindowOf(login)->isVisible()) return false;
        seen = true;
        EXPECT_GT(login->cbCompany->Items()->Count(), 0);
        shot(login, "shell_login_dialog");
        // The click ends the dialog and with it the run, so it comes after the checks and the
        // picture.
        login->btnCancel->Click();
        return true;
    });
    const int code = RunClient({});
    EXPECT_TRUE(seen);
    // Cancelled: no main window, a failure exit code.
    EXPECT_NE(code, 0);
    EXPECT_EQ(fMain, nullptr);
}

TEST_F(ShellQtTest, TheCommandLineLoginReachesTheMainWindow)
{
    bool seen = false;
    poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        seen = true;
        EXPECT_EQ(fMain->Caption(), LocalData.CompanyName);
        EXPECT_GT(fMain->TreeById(4)->Items()->Count(), 0);
        // A click on a screen's node opens it as an MDI child with its tab.
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        // An ASSERT macro returns without a value, which a lambda answering bool does not allow;
        // hence EXPECT followed by a test of the pointer.
        EXPECT_NE(tw, nullptr);
        if (!tw) return true;
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Контрагенти"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 2);   // the folder and its screen
        if (items.size() < 2) return true;
        // The recursive match meets a parent before its children, so index 0 is the folder and
        // index 1 the screen inside it. The rectangle is in viewport coordinates, which is why the
        // mouse events go to the viewport and not to the tree widget.
        const QPoint p = tw->visualItemRect(items.at(1)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The buttons argument is the state after the event: the left button is held after the
            // press, and none after the release.
            QMouseEvent e(type, p, tw->viewport()->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tw->viewport(), &e);
        }
        QApplication::processEvents();
        EXPECT_EQ(fMain->OpenScreens().size(), 1);
        EXPECT_EQ(fMain->advActiveWinTab->Tabs()->Count(), 1);
        // A wider window, so every status panel has its place; a press on panel 6 with orders waiting toggles
        // their panel.
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1300, 760);
        QList<int> toggled;
        // The recorder takes the handler's place, so the press just notes the panel's number.
        fMain->OnToggleOrdersPanel = [&toggled](int panel) { toggled << panel; };
        fMain->SetMemos(3, Variant::Null());
        // Several rounds, since handling one event can post others, such as a layout followed by a
        // repaint. The bar has to be up to date before its coordinates are used.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        QWidget *bar = TQtUIService::WidgetOf(fMain->statBar);
        EXPECT_NE(bar, nullptr);
        if (bar) {
            // The first six numbers are the widths of panels 0 to 5 and add up to 888, where panel
            // 6 begins. Another 75 gives x = 963, inside panel 6 and well within the window's
            // 1300. A changed panel width has to be changed here too.
            const QPoint p(193 + 150 + 374 + 71 + 50 + 50 + 75, bar->height() / 2);
            QMouseEvent e(QEvent::MouseButtonPress, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        }
        // Comparing the whole list also proves that one press toggles once.
        EXPECT_EQ(toggled, QList<int>{6});
        shot(fMain, "shell_main_window");
        // Nobody can answer a question in an offscreen run, so the confirmation is switched off
        // before Close.
        fMain->ConfirmExit = false;
        fMain->Close();
        return true;
    });
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(seen);
    EXPECT_EQ(code, 0);
    // The global pointer must be null again after the run: the steps of other tests take a set
    // fMain as the sign that the main window has been created.
    EXPECT_EQ(fMain, nullptr);
}

namespace {
// A picture drawn for the tests: a blue gradient with the product's name.
QByteArray drawnPicture(int w, int h, const char *format)
{
    // The pixels of a new QImage are uninitialised; the gradient below covers the whole rectangle.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x1F, 0x3A, 0x6B));
    g.setColorAt(1, QColor(0x7A, 0xA7, 0xD9));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    // The size is in pixels, not points, so the picture does not depend on the screen's
    // resolution: a height of 300 gives letters of 50 pixels.
    f.setPixelSize(h / 6);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Corvan"));
    // The painter has to let go of the image before it is encoded.
    p.end();
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return data;
}

QPoint centreOf(QWidget *w, const QRect &r)
{
    // An item that is not laid out has an invalid rectangle; the widget's middle is used then.
    return r.isValid() ? r.center() : w->rect().center();
}
}

// One run of the client serves all these checks, and they build on each other. The open screens go
// from three to two by the close button, stay two after a press beside the tabs, and become one
// after a middle click on a tab. The favourites and the status bar are checked with that one
// screen still open.
TEST_F(ShellQtTest, TabsCloseFavouritesDragAndTheStatusBarShowsWhereItTakesAPress)
{
    // The path has no extension. The file is written as .jpg, and LoadBackgroundPicture gets the
    // bare path and has to find the file from it.
    const QString picture = root + QStringLiteral("background/CorvanClient");
    QDir().mkpath(root + QStringLiteral("background"));
    {
        // The block closes the file at its end, so all its bytes are on disk before the client
        // starts.
        QFile f(picture + QStringLiteral(".jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(drawnPicture(800, 500, "JPG"));
    }
    bool seen = false;
    poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        seen = true;
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1300, 760);
        fMain->LoadBackgroundPicture(picture);
        EXPECT_NE(fMain->imgBackground, nullptr);
        // The height differs by one pixel from the bounds set before, which makes this a real
        // resize.
        fMain->SetBounds(0, 0, 1300, 761);   // laid out again with the picture
        fMain->ShowArea(int(fMain->Areas.size()) - 1);
        shot(fMain, "shell_main_window_background");
        // A double click on the empty frame reaches the window as a press with ssDouble and the keys held.
        if (auto *mdi = TQtUIService::WidgetOf(fMain)->findChild<QMdiArea *>()) {
            TShiftState got = 0;
            // The recorder refers to a local of this block, so the former handler is kept and put
            // back before the block ends.
            const auto keep = fMain->OnMouseDown;
            fMain->OnMouseDown = [&got](TObject *, TMouseButton, TShiftState s, int, int) { got = s; };
            const QPoint p(300, 200);
            QMouseEvent dbl(QEvent::MouseButtonDblClick, p, mdi->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
            QApplication::sendEvent(mdi->viewport(), &dbl);
            // Equality, not a mask test: a further flag, such as one for the left button, would
            // fail here.
            EXPECT_EQ(got, TShiftState(ssDouble | ssCtrl | ssShift));
            fMain->OnMouseDown = keep;
        } else {
            ADD_FAILURE() << "the frame has no MDI area";
        }

        // Three screens, three closable tabs.
        TTreeView *tree = fMain->TreeById(4);
        // The folder and its screen have the same caption; the item with Data set is the one that
        // can be opened.
        for (int i = 0; i < tree->Items()->Count(); ++i)
            if (tree->Items()->Item(i)->Text() == QStringLiteral("Контрагенти") && tree->Items()->Item(i)->Data())
                tree->SetSelected(tree->Items()->Item(i));
        fMain->ShowArea(4);
        // The first call opens the selected item, and each of the next two opens the same item
        // once more in a window of its own. One node thus gives three tabs.
        fMain->acOpenTreeItemExecute(tree);
        fMain->acNewOpenTreeItemExecute(nullptr);
        fMain->acNewOpenTreeItemExecute(nullptr);
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        auto *tabs = qobject_cast<QTabBar *>(TQtUIService::WidgetOf(fMain->advActiveWinTab));
        EXPECT_NE(tabs, nullptr);
        if (!tabs) return true;
        EXPECT_TRUE(tabs->tabsClosable());
        EXPECT_EQ(tabs->count(), 3);
        fMain->WindowList.at(2)->SetWindowState(wsNormal);
        shot(fMain, "shell_main_window_tabs");
        QList<int> asked;
        // The original handler is copied into the wrapper and still called, so the screens really
        // close while the asked indexes are noted.
        const auto closeTab = fMain->advActiveWinTab->OnTabClose;
        fMain->advActiveWinTab->OnTabClose = [&asked, closeTab](TObject *s, int i) {
            asked << i;
            closeTab(s, i);
        };
        // The close button of the middle tab.
        auto *close = qobject_cast<QAbstractButton *>(tabs->tabButton(1, QTabBar::RightSide));
        EXPECT_NE(close, nullptr);
        if (close) close->click();
        // The closed screen is freed by the application's queue.
        Application()->ProcessMessages();
        // The application's queue has freed the screen by now; these rounds let the tab bar catch
        // up before it is counted.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        EXPECT_EQ(fMain->OpenScreens().size(), 2);
        EXPECT_EQ(tabs->count(), 2);
        // A middle click right of the tabs closes nothing; on a tab it closes that tab's screen.
        auto middle = [&](const QPoint &p) {
            // There is no release event: the press alone has to close the tab.
            QMouseEvent e(QEvent::MouseButtonPress, p, tabs->mapToGlobal(p), Qt::MiddleButton, Qt::MiddleButton,
                          Qt::NoModifier);
            QApplication::sendEvent(tabs, &e);
            Application()->ProcessMessages();
            for (int i = 0; i < 10; ++i) QApplication::processEvents();
        };
        // 40 pixels beyond the right edge of the last tab there is no tab under the pointer.
        middle(QPoint(tabs->tabRect(tabs->count() - 1).right() + 40, tabs->height() / 2));
        EXPECT_EQ(tabs->count(), 2);
        middle(tabs->tabRect(0).center());
        EXPECT_EQ(fMain->OpenScreens().size(), 1);
        EXPECT_EQ(tabs->count(), 1);
        // Index 1 comes from the close button and index 0 from the middle click; the press on the
        // empty part added nothing.
        EXPECT_EQ(asked, (QList<int>{1, 0}));

        // Favourites: "Артикули" dragged onto "Контрагенти" goes after it.
        fMain->ShowArea(int(fMain->Areas.size()) - 1);
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        auto *fav = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(0)));
        EXPECT_NE(fav, nullptr);
        if (!fav) return true;
        EXPECT_TRUE(fav->dragEnabled());
        // Without the recursive flag the search covers top-level items only. Each caption must be
        // found exactly once, because the first match is used below.
        const QList<QTreeWidgetItem *> a = fav->findItems(QStringLiteral("Артикули"), Qt::MatchExactly);
        const QList<QTreeWidgetItem *> k = fav->findItems(QStringLiteral("Контрагенти"), Qt::MatchExactly);
        EXPECT_EQ(a.size(), 1);
        EXPECT_EQ(k.size(), 1);
        if (a.size() != 1 || k.size() != 1) return true;
        // The drag events are sent by hand, so no real drag has made the dragged row current; this
        // does it.
        fav->setCurrentItem(a.at(0));
        QMimeData mime;
        // This is the format that Qt's own item views give to their drags.
        mime.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
        // Over empty space the drop is refused.
        const QPoint empty(5, fav->viewport()->height() - 3);
        QDragMoveEvent overEmpty(empty, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fav->viewport(), &overEmpty);
        EXPECT_FALSE(overEmpty.isAccepted());
        const QPoint target = centreOf(fav, fav->visualItemRect(k.at(0)));
        // Enter, move and drop follow in the order of a real drag, all at the same point over the
        // target row.
        QDragEnterEvent enter(target, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fav->viewport(), &enter);
        QDragMoveEvent move(target, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fav->viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(target), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fav->viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);   // the view never removes the dragged row itself
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        EXPECT_EQ(fMain->TreeById(0)->Items()->Item(0)->Text(), QStringLiteral("Контрагенти"));
        EXPECT_EQ(fMain->TreeById(0)->Items()->Item(1)->Text(), QStringLiteral("Артикули"));
        // The control's items and the rows of the Qt widget are checked separately, as one could
        // change without the other.
        EXPECT_EQ(fav->topLevelItem(1)->text(0), QStringLiteral("Артикули"));
        EXPECT_TRUE(fMain->Action(QStringLiteral("acSaveFavorites"))->Enabled());

        // The status bar: the hand over the orders' panel while orders wait, the arrow elsewhere.
        fMain->SetMemos(3, Variant::Null());
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        QWidget *bar = TQtUIService::WidgetOf(fMain->statBar);
        EXPECT_NE(bar, nullptr);
        if (bar) {
            // Without mouse tracking Qt sends move events only while a button is held, and the
            // cursor could not follow a plain hover.
            EXPECT_TRUE(bar->hasMouseTracking());
            auto moveTo = [&](int x) {
                const QPoint p(x, bar->height() / 2);
                QMouseEvent e(QEvent::MouseMove, p, bar->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(bar, &e);
                QApplication::processEvents();
                return bar->cursor().shape();
            };
            EXPECT_EQ(moveTo(193 + 150 + 374 + 71 + 50 + 50 + 75), Qt::PointingHandCursor);
            // 193 + 150 + 374 is 717, where panel 3 begins; 30 more is 747, inside its width of
            // 71.
            EXPECT_EQ(moveTo(193 + 150 + 374 + 30), Qt::ArrowCursor);
        }
        // The drop left this action enabled. It is disabled again so that the window closes with
        // no changed favourites to save.
        fMain->Action(QStringLiteral("acSaveFavorites"))->SetEnabled(false);
        fMain->ConfirmExit = false;
        fMain->Close();
        return true;
    });
    const int code = RunClient({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(seen);
    EXPECT_EQ(code, 0);
}

TEST_F(ShellQtTest, TheSplashTakesThePictureOfItsWorkingFolder)
{
    // The current folder belongs to the whole process, so it is remembered here and set back at
    // the end.
    const QString old = QDir::currentPath();
    const QString folder = root + QStringLiteral("splash");
    QDir().mkpath(folder);
    ASSERT_TRUE(QDir::setCurrent(folder));
    TQtUIService qt;
    // This test does not run the client, so it installs a UI service of its own. The service is a
    // local object: both forms are freed and the previous service is put back before it goes out
    // of scope.
    TUIService *previous = SetUIService(&qt);
    // Without a picture: the built-in one.
    auto *plain = new TfSplashForm(nullptr);
    plain->Construct();
    EXPECT_EQ(plain->imgSplash, nullptr);
    plain->ShowSpashForm();
    shot(plain, "shell_splash_builtin");
    FreeComponentNow(plain);
    {
        // The picture is written after the first form was built, because the form looks for it in
        // the current folder during Construct.
        QFile f(folder + QStringLiteral("/SplashImage.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(drawnPicture(542, 300, "JPG"));
    }
    auto *splash = new TfSplashForm(nullptr);
    splash->Construct();
    EXPECT_NE(splash->imgSplash, nullptr);
    splash->ShowSpashForm();
    const QString file = shot(splash, "shell_splash_picture");
    // The picture fills the window: its middle is the drawn blue, not the built-in dark panel.
    const QImage img(file);
    // The point is a quarter of the way in, clear of the centred text. The gradient there is about
    // red 54 and blue 134, a difference of 80, so the margin of 40 leaves room for JPEG losses.
    const QColor mid = img.pixelColor(img.width() / 4, img.height() / 4);
    EXPECT_GT(mid.blue(), mid.red() + 40);
    FreeComponentNow(splash);
    SetUIService(previous);
    QDir::setCurrent(old);
}

namespace {
// A plain MDI screen with one edit, for keys typed in the running client.
class TKeypadScreen : public TForm {
public:
    explicit TKeypadScreen(TComponent *owner) : TForm(owner)
    {
        SetFormStyle(fsMDIChild);
        SetBounds(10, 10, 300, 120);
        // The form is both owner and parent of the edit, so the edit is freed along with it.
        edit = new TEdit(this);
        edit->SetParent(this);
        edit->SetBounds(10, 10, 200, 24);
    }
    TEdit *edit;
};
}

TEST_F(ShellQtTest, TheKeypadsDecimalKeyTypesAFullStopInTheRunningClient)
{
    bool seen = false;
    poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        seen = true;
        auto *screen = new TKeypadScreen(fMain);
        screen->Show();
        screen->SetActiveControl(screen->edit);
        screen->edit->SetText(QStringLiteral("3"));
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        QWidget *edit = TQtUIService::WidgetOf(screen->edit);
        EXPECT_NE(edit, nullptr);
        if (edit) {
            // The keys go to the focus widget, so the edit needs the focus first; the check below
            // makes sure it got it.
            edit->activateWindow();
            edit->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), edit);
            // The keypad's key gives a comma in a Bulgarian layout; the main keyboard's comma stays a comma.
            auto press = [&](Qt::KeyboardModifiers m, const QString &text) {
                // Both presses use the same key code and the same text; the keypad modifier is the
                // one difference between them.
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Comma, m, text);
                QApplication::sendEvent(QApplication::focusWidget(), &down);
                QKeyEvent up(QEvent::KeyRelease, Qt::Key_Comma, m, text);
                QApplication::sendEvent(QApplication::focusWidget(), &up);
                for (int i = 0; i < 5; ++i) QApplication::processEvents();
            };
            press(Qt::KeypadModifier, QStringLiteral(","));
            EXPECT_EQ(screen->edit->Text(), QStringLiteral("3."));
            // The text grows from "3." to "3.,", so the comma of the main keyboard passes
            // unchanged.
            press(Qt::NoModifier, QStringLiteral(","));
            EXPECT_EQ(screen->edit->Text(), QStringLiteral("3.,"));
        }
        // The main window owns the screen, but the screen is freed first, so that Close finds it
        // gone.
        FreeComponentNow(screen);
        fMain->ConfirmExit = false;
        fMain->Close();
        return true;
    });
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(seen);
    EXPECT_EQ(code, 0);
}
}
