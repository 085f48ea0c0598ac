// The shortcut editor over a list of commands: categories, the commands of one or all, shortcuts changed from
// the list, commands and separators put on the tool bar once, and the tool bar after the editor closes.
#include "shell/ShortcutEditor.h"
#include "platform/ui/ToolBar.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "testkit/Print.h"
#include "testkit/UiFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ShortcutEditorTestUnit {

namespace {
// Each test starts with a form that owns five commands, a tool bar and an editor over both, in a
// documents folder of its own. Tests of the editor's controls use that editor directly; tests of
// opening and closing free it and go through ShowShortcutEditor.
class ShortcutEditorTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The editor keeps the tool bar in the client ini file of the documents folder: a folder of the test's own.
        docs = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(docs->isValid());
        // Set before the bar and the editor exist, so that nothing made below reads or writes the
        // ini file of the real documents folder.
        SetMyDocumentsDirOverride(docs->path());
        owner = new TForm(nullptr);
        actions = new TActionList(owner);
        // The commands differ in what the lists must handle: a category with spaces around it, a
        // command without a shortcut, one without a caption and one without a category.
        auto add = [&](const char *name, const char *caption, const char *category, const char *shortCut) {
            auto *a = new TAction(owner);
            a->SetName(QString::fromLatin1(name));
            a->SetCaption(QString::fromUtf8(caption));
            a->SetCategory(QString::fromUtf8(category));
            a->SetShortCut(TextToShortCut(QString::fromLatin1(shortCut)));
            a->SetActionList(actions);
            return a;
        };
        save = add("acGlobalSave", "Запис", " Редакция ", "Ctrl+S");
        add("acFind", "Търсене", "Навигация", "F3");
        add("acNext", "Следващ", "Навигация", "");
        add("acHidden", "", "Редакция", "");
        add("acPrint", "Печат", "", "Ctrl+P");
        bar = new TUserToolBar(owner);
        editor = New<TfMenuOption>(owner);
        // The editor needs its commands and its bar before FormShow, which is called by hand
        // because the form itself is not shown here. The tests find the lists already filled.
        editor->amOptions = actions;
        editor->ToolBar = bar;
        editor->FormShow(editor);
    }
    void TearDown() override
    {
        // The later sessions' bars point to actions that belong to owner, so their forms go first.
        // Freeing owner then takes the actions, the bar and, where a test has not freed it, the
        // editor.
        for (TForm *f : sessions) FreeComponentNow(f);
        FreeComponentNow(owner);
        SetMyDocumentsDirOverride(QString());
        UiTest::TearDown();
    }
    QString iniText() const
    {
        // A file that cannot be opened reads as empty text, so a check that something is absent
        // proves little without one that something else is present.
        QFile f(GetInitialDir() + CorvanClientINIFileName);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The lookup by name given to LoadUserToolBar. Null tells the loader that the command does not
    // exist.
    TCustomAction *find(const QString &name) const
    {
        for (int i = 0; i < actions->ActionCount(); ++i)
            if (auto *a = dynamic_cast<TCustomAction *>(actions->Actions(i)); a && a->Name() == name) return a;
        return nullptr;
    }
    // The tool bar of a later session's main window.
    TUserToolBar *nextSessionBar()
    {
        // Each bar gets its own form, kept until TearDown, so that bars of several sessions can be
        // compared within one test.
        sessions << new TForm(nullptr);
        return new TUserToolBar(sessions.last());
    }
    QList<TForm *> sessions;
    std::unique_ptr<QTemporaryDir> docs;
    QStringList commands() const { return editor->lbAvailActions->Items()->ToStringList(); }
    // Rows are found by caption because their numbers depend on the sorting and on the category
    // chosen.
    int commandIndex(const QString &caption) const { return editor->lbAvailActions->Items()->IndexOf(caption); }
    TForm *owner = nullptr;
    TActionList *actions = nullptr;
    TAction *save = nullptr;
    TUserToolBar *bar = nullptr;
    // Tests that free the editor must not use this pointer afterwards; they work on the form
    // handed to the ExpectModal callback.
    TfMenuOption *editor = nullptr;
};
}   // namespace

TEST_F(ShortcutEditorTest, CategoriesListTheirCommandsAndTheFirstListsAll)
{
    // " Редакция " is trimmed and so shares one entry with acHidden's category. Entries keep the
    // order in which the commands were added, and acPrint's empty category adds none.
    EXPECT_EQ(editor->lbCategories->Items()->ToStringList(),
              (QStringList{QStringLiteral("Bсички"), QStringLiteral("Редакция"), QStringLiteral("Навигация")}));
    // The Cyrillic letter looks the same but is another character, so a retyped caption would no
    // longer match.
    EXPECT_EQ(editor->lbCategories->Items()->Strings(0).at(0), QLatin1Char('B')) << "a Latin B";
    // Sorted by caption under the separator: acNext comes before acFind although it was added
    // later. acHidden is left out because it has no caption.
    EXPECT_EQ(commands(), (QStringList{"--- Разделител ---", "Запис", "Печат", "Следващ", "Търсене"}));
    editor->lbCategories->ClickItem(2);
    EXPECT_EQ(commands(), (QStringList{"--- Разделител ---", "Следващ", "Търсене"}));
    editor->lbCategories->ClickItem(0);
    EXPECT_EQ(commands().size(), 5);
}

TEST_F(ShortcutEditorTest, AShortcutIsShownAndChangedFromTheList)
{
    const QStringList texts = TfMenuOption::ShortCutTexts();
    EXPECT_EQ(texts.first(), QString());
    // The 1 is the empty first entry, and the sum is 104. Offering one shortcut more or less has
    // to change this line too.
    EXPECT_EQ(texts.size(), 1 + 26 + 26 + 10 + 11 + 11 + 11 + 8);
    EXPECT_FALSE(texts.contains(QStringLiteral("F1")));
    EXPECT_FALSE(texts.contains(QStringLiteral("F5")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Ctrl+F5")));
    for (const QString &t : texts)
        if (!t.isEmpty()) {
            // TextToShortCut gives 0 for a text it cannot read; the empty entry is skipped because
            // it stands for no shortcut.
            EXPECT_NE(TextToShortCut(t), 0) << t.toStdString() << " is a shortcut the platform reads";
        }

    editor->lbAvailActions->ClickItem(commandIndex(QStringLiteral("Запис")));
    EXPECT_EQ(editor->edShortCut->Text(), QStringLiteral("Ctrl+S"));
    editor->edShortCut->SetText(QStringLiteral("Shift+Ctrl+F12"));
    editor->btnChange->Click();
    // Read from the action and not from the box, so this shows that the button really changed the
    // command.
    EXPECT_EQ(ShortCutToText(save->ShortCut()), QStringLiteral("Shift+Ctrl+F12"));
    // An empty box changes nothing; the separator has no shortcut.
    editor->edShortCut->SetText(QString());
    editor->btnChange->Click();
    EXPECT_EQ(ShortCutToText(save->ShortCut()), QStringLiteral("Shift+Ctrl+F12"));
    editor->lbAvailActions->ClickItem(0);
    EXPECT_EQ(editor->edShortCut->Text(), QString());
}

TEST_F(ShortcutEditorTest, ACommandGoesOnTheToolBarOnceAndSeparatorsAreDropped)
{
    editor->lbAvailActions->ClickItem(commandIndex(QStringLiteral("Запис")));
    editor->btnAdd->Click();
    editor->btnAdd->Click();   // already there: nothing
    EXPECT_EQ(bar->Items(), QList<TCustomAction *>{save});
    editor->lbAvailActions->ClickItem(0);
    editor->btnAdd->Click();   // the separator is never added this way
    EXPECT_EQ(bar->ItemCount(), 1);
    // Dragging works only while the tool bar is in design mode.
    EXPECT_FALSE(editor->DropOnToolBar(0, 0));
    bar->DesignMode = true;
    // The first argument is a row of the command list, the second a place on the bar, with -1 for
    // the end. The bar goes from Запис to Запис, separator, and then to Запис, separator, Печат.
    EXPECT_TRUE(editor->DropOnToolBar(0, 1));
    EXPECT_TRUE(editor->DropOnToolBar(commandIndex(QStringLiteral("Печат")), -1));
    // The rule of one place per command holds for dropping as well as for the button.
    EXPECT_FALSE(editor->DropOnToolBar(commandIndex(QStringLiteral("Запис")), -1));
    ASSERT_EQ(bar->ItemCount(), 3);
    // The bar keeps a separator as a null item, so code walking Items() must expect nulls.
    EXPECT_EQ(bar->Items()[1], nullptr);
    EXPECT_EQ(bar->Items()[2]->Caption(), QStringLiteral("Печат"));
}

TEST_F(ShortcutEditorTest, AfterTheEditorAnEmptyToolBarIsHiddenAndAFullOneShowsIconsWithHints)
{
    FreeComponentNow(editor);
    // Announced before the call, since ShowShortcutEditor returns only once the form has closed;
    // the callback therefore has to click the exit button.
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *e = static_cast<TfMenuOption *>(form);
            EXPECT_TRUE(bar->Visible());
            EXPECT_TRUE(bar->DesignMode);
            // The commands are suspended while the bar is being arranged, so that a click on one
            // does not run it. Closing must bring back asNormal, or they would stay dead in the
            // main window.
            EXPECT_EQ(actions->State(), asSuspendedEnabled);
            e->btnExit->Click();
        },
        QStringLiteral("TfMenuOption"));
    ShowShortcutEditor(owner, actions, bar);
    // Nothing was added, so the bar shown for the editing is hidden again.
    EXPECT_FALSE(bar->Visible());
    EXPECT_FALSE(bar->DesignMode);
    EXPECT_EQ(actions->State(), asNormal);

    save->SetImageIndex(3);
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *e = static_cast<TfMenuOption *>(form);
            e->lbAvailActions->ClickItem(e->lbAvailActions->Items()->IndexOf(QStringLiteral("Запис")));
            e->btnAdd->Click();
            e->btnExit->Click();
        },
        QStringLiteral("TfMenuOption"));
    ShowShortcutEditor(owner, actions, bar);
    EXPECT_TRUE(bar->Visible());
    EXPECT_FALSE(bar->ShowCaptions);
    EXPECT_TRUE(bar->ShowHints);
    // One tool button showing the command's picture without its caption, the caption as its hint.
    ASSERT_NE(bar->Bar(), nullptr);
    ASSERT_EQ(bar->Bar()->ButtonCount(), 1);
    TToolButton *button = bar->Bar()->Buttons(0);
    EXPECT_FALSE(bar->Bar()->ShowCaptions());
    EXPECT_EQ(button->Action(), save);
    EXPECT_EQ(button->ImageIndex(), 3);
    EXPECT_EQ(button->Hint(), QStringLiteral("Запис"));
}

TEST_F(ShortcutEditorTest, TheToolBarTheEditorLeavesIsThereInTheNextSession)
{
    FreeComponentNow(editor);
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *e = static_cast<TfMenuOption *>(form);
            e->lbAvailActions->ClickItem(e->lbAvailActions->Items()->IndexOf(QStringLiteral("Печат")));
            e->btnAdd->Click();
            // The separator goes to the end between the two commands, which makes three items:
            // Печат, null, Запис.
            EXPECT_TRUE(e->DropOnToolBar(0, -1));
            EXPECT_TRUE(e->DropOnToolBar(e->lbAvailActions->Items()->IndexOf(QStringLiteral("Запис")), -1));
            e->btnExit->Click();
        },
        QStringLiteral("TfMenuOption"));
    ShowShortcutEditor(owner, actions, bar);
    ASSERT_EQ(bar->ItemCount(), 3);

    // The next session: a new bar over the same commands.
    auto *next = nextSessionBar();
    // The result counts the entries that could not be loaded, here none.
    EXPECT_EQ(LoadUserToolBar(next, [this](const QString &n) { return find(n); }), 0);
    EXPECT_EQ(next->Items(), bar->Items());
    EXPECT_EQ(next->Items()[1], nullptr);

    // Emptied in the editor, the bar is saved empty too.
    ui.ExpectModal(
        [&](TCustomForm *form) {
            // Cleared while the editor is still open, so that closing it saves the empty bar over
            // the three items stored before. If an empty bar were not saved, the third session
            // would get those back.
            bar->Clear();
            static_cast<TfMenuOption *>(form)->btnExit->Click();
        },
        QStringLiteral("TfMenuOption"));
    ShowShortcutEditor(owner, actions, bar);
    auto *third = nextSessionBar();
    EXPECT_EQ(LoadUserToolBar(third, [this](const QString &n) { return find(n); }), 0);
    EXPECT_EQ(third->ItemCount(), 0);
}

TEST_F(ShortcutEditorTest, ASavedToolBarNamingUnknownOrRepeatedCommandsLoadsTheRest)
{
    QFile f(GetInitialDir() + CorvanClientINIFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Server]\nServerPort=1\n[MainToolBar]\n1=acPrint\n2=acGone\n3=-\n4=acPrint\n5=\n6=acFind\n");
    f.close();
    // Left out are acGone, which find does not know, the second acPrint and the empty fifth entry.
    // The first, third and sixth remain.
    EXPECT_EQ(LoadUserToolBar(bar, [this](const QString &n) { return find(n); }), 3);
    ASSERT_EQ(bar->ItemCount(), 3);
    EXPECT_EQ(bar->Items()[0]->Name(), QStringLiteral("acPrint"));
    EXPECT_EQ(bar->Items()[1], nullptr);
    EXPECT_EQ(bar->Items()[2]->Name(), QStringLiteral("acFind"));
    // Saving replaces only its own section.
    bar->InsertItem(save, 0);
    SaveUserToolBar(bar);
    const QString text = iniText();
    EXPECT_TRUE(text.contains(QStringLiteral("ServerPort=1"))) << text.toStdString();
    // The section is written anew from the bar, so entries skipped on loading disappear from the
    // file, and the next load reports 0.
    EXPECT_FALSE(text.contains(QStringLiteral("acGone"))) << text.toStdString();
    auto *again = nextSessionBar();
    EXPECT_EQ(LoadUserToolBar(again, [this](const QString &n) { return find(n); }), 0);
    EXPECT_EQ(again->Items(), bar->Items());
}

// The editor is no screen of the catalogue: its help button opens the help's contents page beside the program, or
// says that there is no help; the editor stays either way.
TEST_F(ShortcutEditorTest, HelpOpensTheContentsOrSaysThereIsNoneAndTheEditorStays)
{
    // The help is looked for in a help folder beside the executable, and this path has none yet.
    SetExecutablePath(docs->path() + QStringLiteral("/bin/CorvanClient"));
    ui.ExpectMessage(mrOk, "Няма помощ за програмата.");
    editor->btnHelp->Click();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_TRUE(ui.ShownOf(TShownKind::Url).isEmpty());
    QDir().mkpath(docs->path() + QStringLiteral("/bin/help"));
    QFile index(docs->path() + QStringLiteral("/bin/help/index.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // An empty page is enough, because only its address is compared. The same editor finds it on
    // the next click, so the earlier failure is not remembered.
    index.close();
    editor->btnHelp->Click();
    ASSERT_EQ(ui.ShownOf(TShownKind::Url).size(), 1);
    EXPECT_EQ(ui.ShownOf(TShownKind::Url).at(0).Text, QUrl::fromLocalFile(index.fileName()).toString());
    // The path is shared by the whole program and has to be reset for the tests that follow.
    SetExecutablePath(QString());
    EXPECT_EQ(bar->ItemCount(), 0);
    EXPECT_EQ(editor->lbAvailActions->Items()->Count(), 5) << "the editor goes on with its list";
}
}
