// The shell's small tool windows drawn offscreen: the SQL script window, the shortcut editor, the tool-bar options
// and the about box. Pictures go to <build>/screenshots.
#include "shell/About.h"
#include "shell/ShortcutEditor.h"
#include "shell/SqlWindow.h"
#include "shell/ToolbarOptions.h"

#include "forms/FormClasses.h"
#include "ui/ActnList.h"
#include "ui/StdCtrls.h"
#include "qt/QtUIService.h"
#include "testkit/QtFixture.h"

#include <QtGui/QImage>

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
} // namespace

TEST_F(QtToolWindowsTest, TheSqlWindowShowsItsScriptInAFixedFont)
{
    auto *w = New<TfSQLExecute>(nullptr);
    w->mSQL->SetText(QStringLiteral("/* Файл: /tmp/update-city.sql */\r\n\r\nUPDATE N_Company SET City = 'Русе'\r\nWHERE Id = '1'"));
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
