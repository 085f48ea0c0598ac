// A user's input through the window-system layer at the places the renderer finds: a tree node inside a collapsed
// folder is opened, selected and clicked or double-clicked; a tab is chosen, closed by its close button or a middle
// click; an MDI child closes by its title bar's close button, also maximised; a key reaches the focused edit.
#include "platform/qt/QtUserInput.h"

#include "testkit/QtFixture.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtGui/QWindow>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QMdiSubWindow>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtUserInputTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Forms are held through weak pointers because a test may free one before it ends, as a child
// closed with caFree does; the pointer is then null and TearDown skips it.
class UserInput : public QtTest {
protected:
    void TearDown() override
    {
        for (const TWeak<TCustomForm> &f : forms)
            if (f) f->Free();
        // UserInputClose makes its frame the main form, so the application must let go of it
        // before the pending events run and the base fixture tears down.
        Application()->SetMainForm(nullptr);
        qtinput::ProcessPending();
        QtTest::TearDown();
    }
    // The form has no owner, so TearDown is what frees it. It comes back unshown, letting a test
    // add controls, handlers and other bounds before calling Show.
    TForm *form(TFormStyle style = fsNormal)
    {
        auto *f = new TForm(nullptr);
        f->SetFormStyle(style);
        f->SetBounds(20, 20, 420, 300);
        forms.append(f);
        return f;
    }
    QList<TWeak<TCustomForm>> forms;
};

TEST_F(UserInput, ANodeInACollapsedFolderIsOpenedSelectedAndClickedOrDoubleClicked)
{
    TForm *f = form();
    auto *tree = new TTreeView(f);
    tree->SetParent(f);
    tree->SetAlign(alClient);
    TTreeNode *folder = tree->Items()->Add(nullptr, QStringLiteral("Номенклатури"));
    tree->Items()->AddChild(folder, QStringLiteral("Контрагенти"));
    TTreeNode *items = tree->Items()->AddChild(folder, QStringLiteral("Артикули"));
    tree->Items()->Add(folder, QStringLiteral("Справки"));
    QStringList events;
    // Noting the selected node's text at the moment of the click shows that the selection has
    // already moved when OnClick runs.
    tree->OnClick = [&](TObject *) {
        events << QStringLiteral("click ") + (tree->Selected() ? tree->Selected()->Text() : QString());
    };
    tree->OnDblClick = [&](TObject *) { events << QStringLiteral("double"); };
    f->Show();
    qtinput::ProcessPending();
    // The folder must start collapsed, or the later check that it was opened would prove nothing.
    ASSERT_FALSE(folder->Expanded());

    // Asking for the spot changes the tree: it expands the folders above the node, so no separate
    // step is needed before the click.
    const TQtSpot spot = qtinput::SpotOfTreeNode(items);
    ASSERT_TRUE(spot.IsValid());
    EXPECT_TRUE(folder->Expanded()) << "the folder is opened to reach its node";
    ASSERT_TRUE(qtinput::Click(spot));
    qtinput::ProcessPending();
    EXPECT_EQ(tree->Selected(), items);
    // Comparing the whole list also rules out a second click event and a stray "double".
    EXPECT_EQ(events, QStringList{QStringLiteral("click Артикули")});

    events.clear();
    ASSERT_TRUE(qtinput::DoubleClick(qtinput::SpotOfTreeNode(folder)));
    qtinput::ProcessPending();
    EXPECT_EQ(tree->Selected(), folder);
    // Only the "double" entries are counted, so the test leaves open how many plain clicks a
    // double click reports along the way.
    EXPECT_EQ(events.count(QStringLiteral("double")), 1) << events.join(QLatin1Char('|')).toStdString();
    // Two single clicks far enough apart in time are no double click.
    events.clear();
    // The test neither waits nor processes events between these two calls, so it relies on Click
    // to keep them apart in time.
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTreeNode(folder)));
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTreeNode(folder)));
    qtinput::ProcessPending();
    EXPECT_EQ(events.count(QStringLiteral("double")), 0) << events.join(QLatin1Char('|')).toStdString();
    // A node of another tree, or no node: nowhere to click.
    EXPECT_FALSE(qtinput::SpotOfTreeNode(nullptr).IsValid());
    // A default-made spot is not valid, and Click answers false for it instead of pressing
    // somewhere.
    EXPECT_FALSE(qtinput::Click(TQtSpot{}));
}

struct TabCase {
    const char *name;
    bool closeButton;   // the close button, else a middle click on the tab
};

class UserInputTabs : public UserInput, public ::testing::WithParamInterface<TabCase> {};

TEST_P(UserInputTabs, ATabIsChosenByAClickAndAskedToCloseByItsButtonOrAMiddleClick)
{
    TForm *f = form();
    auto *tabs = new TTabSet(f);
    tabs->SetParent(f);
    tabs->SetAlign(alTop);
    tabs->SetHeight(30);
    tabs->SetCloseButtons(true);
    for (const char *t : {"Контрагенти", "Артикули", "Склад"}) tabs->Tabs()->Add(QString::fromUtf8(t));
    // Starting on tab 0 makes the later click on tab 2 a real change of tab.
    tabs->SetTabIndex(0);
    QList<int> closed;
    // The handler only records the index and removes nothing, so the three tabs keep their indexes
    // 0 to 2 for the checks that follow.
    tabs->OnTabClose = [&](TObject *, int index) { closed << index; };
    f->Show();
    qtinput::ProcessPending();
    EXPECT_EQ(qtinput::ShownTabCount(tabs), 3);

    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTab(tabs, 2)));
    qtinput::ProcessPending();
    EXPECT_EQ(tabs->TabIndex(), 2);
    // Tab 1 is closed while tab 2 is the chosen one, so a close that also chose its tab would show
    // as TabIndex 1.
    if (GetParam().closeButton)
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTabCloseButton(tabs, 1)));
    else
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTab(tabs, 1), Qt::MiddleButton));
    qtinput::ProcessPending();
    EXPECT_EQ(closed, QList<int>{1});
    EXPECT_EQ(tabs->TabIndex(), 2) << "closing a tab does not choose it";
    // With three tabs the valid indexes are 0 to 2, so 3 and -1 lie just outside at either end.
    EXPECT_FALSE(qtinput::SpotOfTab(tabs, 3).IsValid());
    EXPECT_FALSE(qtinput::SpotOfTabCloseButton(tabs, -1).IsValid());
    // A tab bar squeezed to nothing shows no tab to click.
    tabs->SetHeight(0);
    qtinput::ProcessPending();
    EXPECT_FALSE(qtinput::SpotOfTab(tabs, 0).IsValid());
    EXPECT_FALSE(qtinput::Click(qtinput::SpotOfTab(tabs, 0)));
}

INSTANTIATE_TEST_SUITE_P(Ways, UserInputTabs,
                         ::testing::Values(TabCase{"CloseButton", true}, TabCase{"MiddleClick", false}),
                         [](const auto &info) { return std::string(info.param.name); });

class UserInputClose : public UserInput, public ::testing::WithParamInterface<TWindowState> {};

TEST_P(UserInputClose, AnMdiChildClosesByItsTitleBarsCloseButton)
{
    TForm *main = form(fsMDIForm);
    main->SetBounds(0, 0, 900, 600);
    Application()->SetMainForm(main);
    main->Show();
    qtinput::ProcessPending();
    TForm *child = form(fsMDIChild);
    child->SetCaption(QStringLiteral("Контрагенти"));
    int closes = 0;
    // caFree has the form freed as a result of closing, which the weak pointer below then
    // observes.
    child->OnClose = [&closes](TObject *, TCloseAction &action) {
        ++closes;
        action = caFree;
    };
    child->Show();
    // The state is set after Show, so the maximised case changes a child that is already showing.
    child->SetWindowState(GetParam());
    qtinput::ProcessPending();
    ASSERT_NE(qtinput::WindowOf(child), nullptr);
    EXPECT_FALSE(qtinput::SpotOfCloseButton(main).IsValid()) << "a window of its own has no button to press";

    const TQtSpot close = qtinput::SpotOfCloseButton(child);
    ASSERT_TRUE(close.IsValid());
    EXPECT_EQ(close.widget.data(), qtinput::WindowOf(child));
    // Taken before the click, since the plain child pointer must not be used once the close has
    // freed the form.
    TWeak<TCustomForm> weak(child);
    ASSERT_TRUE(qtinput::Click(close));
    qtinput::ProcessPending();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(weak) << "the child and its window are gone at once";
}

// The parameter has no name of its own, so the suffix is chosen here; a further state added to the
// values would need its own, as test names must be unique.
INSTANTIATE_TEST_SUITE_P(States, UserInputClose, ::testing::Values(wsNormal, wsMaximized),
                         [](const auto &info) { return info.param == wsNormal ? "Normal" : "Maximised"; });

TEST_F(UserInput, AKeyGoesToTheFocusedEditAndTypesItsText)
{
    TForm *f = form();
    auto *edit = new TEdit(f);
    edit->SetParent(f);
    edit->SetBounds(10, 10, 200, 24);
    f->Show();
    qtinput::ProcessPending();
    auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(edit));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfControl(edit)));
    // The keys below are sent to the top window, not to the edit, so they reach it only once it
    // has the focus.
    ASSERT_TRUE(waitFocus(line));
    // A letter without a text types itself (upper case with Shift); a given text is typed as it is.
    ASSERT_TRUE(qtinput::PressKey(qtinput::TopWindowOf(f), Qt::Key_K));
    ASSERT_TRUE(qtinput::PressKey(qtinput::TopWindowOf(f), Qt::Key_O, Qt::ShiftModifier));
    // No key stands for this letter, so the text alone carries it: "k", then "O" with Shift, then
    // "ж" gives "kOж".
    ASSERT_TRUE(qtinput::PressKey(qtinput::TopWindowOf(f), Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ж")));
    qtinput::ProcessPending();
    EXPECT_EQ(line->text(), QStringLiteral("kOж"));
    // The model's text must follow what was typed into the Qt widget.
    EXPECT_EQ(edit->Text(), QStringLiteral("kOж"));
    EXPECT_FALSE(qtinput::PressKey(nullptr, Qt::Key_A));
}

TEST_F(UserInput, EnterInAMessageBoxOverAModalFormAnswersTheBoxAndLeavesTheFormsDefaultButtonAlone)
{
    TForm *f = form();
    // Key preview and the default button give the form two ways to react to Enter, so a key that
    // leaked past the box could show up in runs.
    f->SetKeyPreview(true);
    auto *run = new TButton(f);
    run->SetParent(f);
    run->SetBounds(10, 10, 100, 26);
    run->SetCaption(QStringLiteral("Изпълни"));
    run->SetDefault(true);
    int runs = 0;
    run->OnClick = [&runs](TObject *) { ++runs; };
    bool pressed = false;
    TModalResult answer = mrNone;
    // Both waits are set up before the call that blocks: this one before ShowModal, the inner one
    // before MessageDlg. The form appears, the box opens over it, Enter closes the box, and
    // MessageDlg returns its answer.
    when([f] { return QApplication::activeModalWidget() == qtinput::WindowOf(f); },
         [&] {
             // The form's window asks the user (as a failed command does) and the user presses Enter there.
             when([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; },
                  [&pressed] {
                      pressed = qtinput::PressKey(QApplication::activeModalWidget()->windowHandle(), Qt::Key_Return);
                  },
                  "the message box");
             answer = MessageDlg(QStringLiteral("Операцията не завърши успешно."), mtError, MsgButtons({mbOK}), 0);
             // Setting a modal result ends ShowModal below; without it the test would stay in the
             // form's modal loop.
             f->SetModalResult(mrCancel);
         },
         "the modal form");
    f->ShowModal();
    // Shows that the key was really sent, so that zero runs does not pass merely because nothing
    // was pressed.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(answer, mrOk);
    EXPECT_EQ(runs, 0) << "the key was the box's, not the form's under it";
}

}   // namespace
}
