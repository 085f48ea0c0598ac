// The shell's small tool windows drawn offscreen: the SQL script window, the shortcut editor, the tool-bar options
// and the about box. Pictures go to <build>/screenshots.
#include "shell/About.h"
#include "shell/ShortcutEditor.h"
#include "shell/SqlWindow.h"
#include "shell/ToolbarOptions.h"

#include "base/forms/FormClasses.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "platform/qt/QtPeersStd.h"
#include "platform/qt/QtUIService.h"
#include "testkit/QtFixture.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtGui/QImage>
#include <QtWidgets/QListWidget>

#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtToolWindowsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class QtToolWindowsTest : public QtTest {
protected:
    // Shows the window, draws it and saves the picture; the picture is not empty and has the window's size.
    void shoot(TCustomForm *w, const QString &name)
    {
        w->Show();
        settle(80);
        const QImage img = TQtUIService::Grab(w);
        ASSERT_FALSE(img.isNull()) << name.toStdString();
        EXPECT_GE(img.width(), w->Width() - 20);
        save(img, name);
        w->Hide();
    }
};
}   // namespace

TEST_F(QtToolWindowsTest, TheSqlWindowShowsItsScriptInAFixedFont)
{
    auto *w = New<TfSQLExecute>(nullptr);
    w->mSQL->SetText(
        QStringLiteral("/* Файл: /tmp/update-city.sql */\r\n\r\nUPDATE N_Company SET City = 'Русе'\r\nWHERE Id = '1'"));
    shoot(w, QStringLiteral("shell_sql_window"));
    FreeComponentNow(w);
}

TEST_F(QtToolWindowsTest, TheShortcutEditorShowsCategoriesCommandsAndTheShortcut)
{
    auto *owner = new TForm(nullptr);
    auto *actions = new TActionList(owner);
    for (const auto &a : {std::pair{"Запис", "Ctrl+S"}, {"Търсене", "F3"}, {"Печат", "Ctrl+P"}, {"Следващ", ""}}) {
        auto *act = new TAction(owner);
        act->SetCaption(QString::fromUtf8(a.first));
        act->SetCategory(QStringLiteral("Редакция"));
        act->SetShortCut(TextToShortCut(QString::fromLatin1(a.second)));
        act->SetActionList(actions);
    }
    auto *editor = New<TfMenuOption>(owner);
    editor->amOptions = actions;
    editor->FormShow(editor);
    editor->lbAvailActions->ClickItem(1);
    shoot(editor, QStringLiteral("shell_shortcut_editor"));
    FreeComponentNow(owner);
}

TEST_F(QtToolWindowsTest, TheToolBarOptionsShowFourBoxes)
{
    auto *d = New<TfToolbarOptions>(nullptr);
    d->cbToolbar->SetChecked(true);
    d->cbShortCuts->SetChecked(true);
    shoot(d, QStringLiteral("shell_toolbar_options"));
    FreeComponentNow(d);
}

TEST_F(QtToolWindowsTest, TheAboutBoxShowsTheProductTheMakerAndTheVersion)
{
    auto *about = New<TfAbout>(nullptr);
    shoot(about, QStringLiteral("shell_about"));
    FreeComponentNow(about);
}

TEST_F(QtToolWindowsTest, ACommandAndASeparatorDraggedOutOfTheEditorLandOnTheToolBarWhereTheyAreDropped)
{
    auto *owner = new TForm(nullptr);
    owner->SetBounds(40, 40, 560, 120);
    owner->SetCaption(QStringLiteral("Корван"));
    auto *actions = new TActionList(owner);
    QList<TAction *> acts;
    for (const char *caption : {"Запис", "Печат", "Търсене"}) {
        auto *act = new TAction(owner);
        act->SetCaption(QString::fromUtf8(caption));
        act->SetCategory(QStringLiteral("Редакция"));
        act->SetActionList(actions);
        acts << act;
    }
    auto *bar = new TUserToolBar(owner);
    bar->SetParent(owner);
    bar->SetAlign(alTop);
    bar->DesignMode = true;
    bar->InsertItem(acts[0]);
    owner->Show();
    auto *editor = New<TfMenuOption>(owner);
    editor->amOptions = actions;
    editor->ToolBar = bar;
    editor->FormShow(editor);
    editor->Show();
    settle(80);

    auto *list = qobject_cast<QListWidget *>(TQtUIService::WidgetOf(editor->lbAvailActions));
    QWidget *barWidget = TQtUIService::WidgetOf(bar);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(barWidget, nullptr);
    EXPECT_TRUE(list->dragEnabled()) << "the commands are dragged out of the list";
    EXPECT_TRUE(barWidget->acceptDrops());

    // Lets an item of the list go over the bar at x; whether the bar took it.
    auto dropAt = [&](const QString &item, int x) {
        const int row = editor->lbAvailActions->Items()->IndexOf(item);
        std::unique_ptr<QMimeData> data(BeginControlDrag(editor->lbAvailActions, row));
        const QPoint at(x, barWidget->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(barWidget, &enter);
        bool taken = false;
        if (enter.isAccepted()) {
            QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(barWidget, &drop);
            taken = drop.isAccepted();
        }
        EndControlDrag();
        return taken;
    };
    // A command at the end, the separator between the two.
    EXPECT_TRUE(dropAt(QStringLiteral("Печат"), barWidget->width() - 10));
    // Just left of the second button's middle: between the two commands.
    ASSERT_EQ(bar->Bar()->ButtonCount(), 2);
    const TToolButton *second = bar->Bar()->Buttons(1);
    EXPECT_TRUE(dropAt(TfMenuOption::SeparatorText(), second->Left() + 2));
    ASSERT_EQ(bar->ItemCount(), 3);
    EXPECT_EQ(bar->Items()[0], acts[0]);
    EXPECT_EQ(bar->Items()[1], nullptr);
    EXPECT_EQ(bar->Items()[2], acts[1]);
    // A command already there is refused; so is a drag from anywhere else.
    EXPECT_FALSE(dropAt(QStringLiteral("Запис"), 5));
    QMimeData foreign;
    foreign.setText(QStringLiteral("Търсене"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(barWidget, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(bar->ItemCount(), 3);
    EXPECT_EQ(editor->lbAvailActions->DraggedItem(), -1) << "no item is under way after the drag";
    settle(80);
    save(TQtUIService::Grab(owner), QStringLiteral("shell_toolbar_after_drops"));

    // Out of design mode the bar takes nothing.
    bar->DesignMode = false;
    EXPECT_FALSE(dropAt(QStringLiteral("Търсене"), 5));
    EXPECT_EQ(bar->ItemCount(), 3);
    FreeComponentNow(owner);
}
}
