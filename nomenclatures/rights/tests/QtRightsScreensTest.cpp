// The rights screens through real window events against the real application server, as the administrator: the
// rights groups (420) opened from the catalogue, a group clicked and its rights opened by Ctrl+Enter and by a
// double click (421, only that group's rows); the functions button's menu clicked to the sub-detail rights of the
// item card's row (11370), whose grid shows the card's two detail datasets with the stored rights, a cell changed
// and saved by the Ok button; a row without rights dropped by the save the close button's question asks for. Each window is closed by its close button and
// by Esc, and no window is left behind. Pictures go to <build>/screenshots.
#include "nomenclatures/rights/uBrUserRights.h"
#include "nomenclatures/rights/uBrUserRightsDetail.h"
#include "nomenclatures/rights/uEdColumnRights.h"
#include "nomenclatures/rights/uEdCopyUserRights.h"
#include "nomenclatures/rights/uEdSetUserRights.h"
#include "nomenclatures/rights/uEdUserRightsSubDetails.h"

#include "base/formbases/uTableFilter.h"
#include "base/forms/SelectorControls.h"
#include "base/print/uSelectPF.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

#include "base/connection/uLogin.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

#include <gtest/gtest.h>

namespace QtRightsScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The fixture below derives from ScreenServerTest, not from QtTest, so it can't inherit these
// helpers. The using lines republish them as public names that can be called as Kit::settle and so
// on; no Kit object is ever made.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
    using QtTest::whenShown;
};

// Reads from the dataset's current record, so the caller has to put the cursor on the wanted row
// first, by Locate or by a click.
QString text(TDataSet *ds, const char *field)
{
    return ds->FieldByName(QString::fromLatin1(field))->AsString();
}

// Runs the scenarios on real Qt widgets: SetUp swaps the UI service and the timer host, TearDown
// puts the old ones back. The helpers come in two kinds: those that act on the windows as a user
// would, and those that ask the database through a second client what was really stored.
class QtRightsScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("rights-screens"));
        // A fatal failure inside SetUpScreens ends just that function, not this one, so it has to
        // be asked for here before the services are swapped.
        if (HasFatalFailure()) return;
        // Both setters hand back what was installed before. The two pointers are kept for
        // TearDown; without them later tests would go on using qtUi after this fixture is
        // destroyed.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        // The screens are freed while the Qt service that made their widgets is still installed,
        // and pending events are handled next. Only then does a window that is still visible count
        // as one left behind.
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        // The titles of the leftover windows go into the failure text, which tells which screen
        // was not closed.
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        // The side client is connected to the server of the base fixture, so it goes before the
        // base cleans up.
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // Waits in three steps: the screen object exists, its window is shown, and it is the active
    // window, since keys sent earlier could reach another window. It returns nullptr when no such
    // screen opens. A failure of the last two steps is recorded but the screen is still returned,
    // so a test that checks for nullptr alone goes on with it.
    template <class T> T *waitScreen(const char *what)
    {
        T *screen = nullptr;
        EXPECT_TRUE(Kit::waitUntil([&screen] { return (screen = FindOpenScreen<T>()) != nullptr; }, what));
        if (!screen) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, what));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, what));
        return screen;
    }
    TfBrUserRights *groups()
    {
        RequestForm(420, {so_Normal});
        TfBrUserRights *screen = waitScreen<TfBrUserRights>("the rights groups shown");
        // A fixed place and size keep the pictures and the clicked spots the same from run to run.
        if (screen) screen->SetBounds(30, 30, 640, 420);
        return screen;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        // The widget behind a grid may be the table view itself or a container holding one, so
        // both are tried. The result is nullptr when the grid has no widget or no table is inside
        // it.
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Clicks the first cell of a grid row.
    static bool clickRow(TwwDBGrid *grid, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTableView *t = tableOf(grid);
        if (!t) return false;
        // The row is the table's row number, not a key; callers take it from CurrentRow after a
        // Locate. visualRect answers in the viewport's coordinates, which is why the click goes to
        // the viewport and not to the table.
        const QRect r = t->visualRect(t->model()->index(row, 0));
        return re::ClickWidget(t->viewport(), r.center(), mods);
    }
    // Answers the message box that comes next by a click on the answer's button.
    void answerWith(TMsgDlgBtn answer, QString *seen)
    {
        // This just arms the answer, so it has to be called before the action that raises the box.
        // The text is written through the seen pointer later, when the box appears; the caller's
        // string must still exist then.
        Kit::whenShown<QMessageBox>([answer, seen](QMessageBox *box) {
            if (seen) *seen = box->text();
            Kit::settle();
            // The buttons are found by object name, "mb" followed by the number of the answer's
            // enum value, so the search does not depend on the caption's language.
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(answer)));
            if (!b) {
                ADD_FAILURE() << "no such button";
                // Without this the box would stay open and hold up the test after the failure is
                // recorded.
                box->reject();
                return;
            }
            re::ClickWidget(b);
        });
    }
    // Asks through a client of its own, so the answer is what the database holds and not what a
    // screen still keeps unsaved. The client logs in at the first call and is reused until
    // TearDown. A NULL comes back as an empty string, which the column rights test relies on.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The rows of the group's rights, all of that group.
    static bool onlyGroup(TDataSet *ds, const char *group)
    {
        // An empty dataset gives false, so that the function can serve as a wait condition without
        // passing before the rows have arrived. It walks the whole dataset and leaves the cursor
        // on the first record; a Locate must therefore come after it.
        bool all = ds->RecordCount() > 0;
        for (ds->First(); !ds->Eof(); ds->Next()) all = all && text(ds, "Master_Id") == QLatin1String(group);
        ds->First();
        return all;
    }

    // Clicks the cell of a grid row in the column of a field.
    static bool clickCell(TwwDBGrid *grid, int row, const char *field, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTableView *t = tableOf(grid);
        // The column is looked up by field name, so a changed column order does not matter. A
        // field the grid does not show gives a negative index and the function returns false
        // without clicking.
        const int col = grid->ColumnIndex(QString::fromLatin1(field));
        if (!t || col < 0) return false;
        return re::ClickCell(t, t->model()->index(row, col), mods);
    }
    // Chooses the item of that text in a combo box by keys: a click gives it the focus, Down moves to the item.
    static bool chooseItem(TCustomForm *form, TComboBox *box, const QString &item)
    {
        auto *w = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(box));
        // An unknown text gives -1 and ends the helper before the box is touched.
        const int wanted = box->Items()->IndexOf(item);
        if (!w || wanted < 0 || !re::Click(box)) return false;
        Kit::settle();
        // The click that gives the focus may also drop the list down. It is closed again so that
        // the Down keys below move the box's own item and not the highlight in the list.
        if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
        if (!Kit::waitFocus(w)) return false;
        // Each Down moves one item: from item 0 to item 2 takes two presses. The item count limits
        // the loop, so a box that ignores the keys ends it with false instead of hanging. It moves
        // downwards only; an item above the current one is not reached and gives false.
        for (int i = 0; i < box->Items()->Count() && box->ItemIndex() < wanted; ++i) re::PressKey(form, Qt::Key_Down);
        Kit::settle();
        return box->ItemIndex() == wanted;
    }
    // The security filter window the rights of a group own (nullptr: none is open).
    static TfTableFilter *filterOf(TfBrUserRightsDetail *rights)
    {
        // The filter window is owned by the rights screen, so it is searched among that screen's
        // components. The tests also use the nullptr result as the sign that the window was closed
        // and freed.
        for (int i = 0; i < rights->ComponentCount(); ++i)
            if (auto *f = dynamic_cast<TfTableFilter *>(rights->Components(i))) return f;
        return nullptr;
    }
    // Clicks an item of the functions menu of the rights of a group.
    static bool runFunction(TfBrUserRightsDetail *rights, const QString &caption)
    {
        // Set by the handler armed below, which holds it by reference. The wait at the end keeps
        // this function, and so the variable, alive until the handler has clicked the item.
        bool chosen = false;
        // Armed before the button is clicked, because the menu exists only after that click and
        // has to be handled while it is open.
        Kit::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                  [&chosen, caption] {
                      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                      for (QAction *a : menu->actions())
                          if (a->text().remove(QLatin1Char('&')) == caption) {
                              chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                              return;
                          }
                      // With no item of that caption the menu is closed, so that it does not stay
                      // open over the screens; chosen remains false and the final wait reports it.
                      menu->close();
                  },
                  "the functions menu");
        if (!re::ClickWidget(TQtUIService::WidgetOf(rights->btnFunctions))) return false;
        re::ProcessPending();
        return Kit::waitUntil([&chosen] { return chosen; }, "the menu item clicked");
    }
    // The rights of a group opened from the groups' list by Ctrl+Enter.
    TfBrUserRightsDetail *rightsOf(TfBrUserRights *list, const char *group)
    {
        // The steps depend on their order: rows loaded, cursor on the group, its row clicked,
        // focus in the table, then the key. Each failed step gives nullptr, and waitScreen has
        // then said nothing yet, so the caller's assertion is what reports it.
        TClientDataSet *g = list->cdsMaster;
        if (!Kit::waitUntil([g] { return g->RecordCount() > 0; }, "the groups")) return nullptr;
        if (!g->Locate(QStringLiteral("ID"), Variant(QString::fromLatin1(group)), {})) return nullptr;
        // Locate has already made the group current. The click is there for the focus, without
        // which Ctrl+Enter would not reach the grid.
        if (!clickRow(list->dbgMaster, list->dbgMaster->CurrentRow())) return nullptr;
        re::ProcessPending();
        if (!Kit::waitFocus(tableOf(list->dbgMaster))) return nullptr;
        re::PressKey(list, Qt::Key_Return, Qt::ControlModifier);
        TfBrUserRightsDetail *rights = waitScreen<TfBrUserRightsDetail>("the group's rights shown");
        if (!rights) return nullptr;
        rights->SetBounds(60, 60, 900, 480);
        TClientDataSet *r = rights->cdsMaster;
        // Waits for an open dataset with rows, since the window can be active before its data has
        // arrived. A group without a single right would therefore end here with nullptr.
        if (!Kit::waitUntil([r] { return r->Active() && r->RecordCount() > 0; }, "the group's rows")) return nullptr;
        return rights;
    }
    // Counts rows instead of testing for one, so that a second row for the same group and object
    // shows up as 2.
    int rowsOf(const char *group, int object)
    {
        return stored(QStringLiteral("SELECT count(*) FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = '%1' "
                                     "AND Object_Id = %2")
                          .arg(QLatin1String(group))
                          .arg(object))
            .toInt();
    }
    // Gives the nine rights as one string of digits in the order of the SELECT. "100001000" has 1
    // in the first place (ReadRight) and in the sixth (PrintRight) and 0 elsewhere. With no such
    // row the string is empty.
    QString rightsOfRow(const char *group, int object)
    {
        return stored(
            QStringLiteral("SELECT ReadRight || EditRight || InsertRight || DeleteRight || FinishRight || "
                           "PrintRight || ExportRight || EditPropsRight || AnnulRight FROM N_UserRightsDetail "
                           "WHERE Comp_Id = '1' AND Master_Id = '%1' AND Object_Id = %2")
                .arg(QLatin1String(group))
                .arg(object));
    }

    // Must outlive the screens, whose widgets it makes; TearDown frees them and reinstalls the
    // earlier service before this member is destroyed.
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    // Empty until stored() is called for the first time; code that uses it directly needs such a
    // call before it.
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

// One long session: the groups' list stays open underneath while the rights window, and above it
// the sub-detail window, open and close. A closed screen is gone, so its pointer is fetched anew
// after each opening, and r, the dataset of the first rights window, is not read after that window
// closes.
TEST_F(QtRightsScreensTest, TheGroupsOpenTheirRightsWhoseSubDetailRightsAreEditedAndEveryWindowClosesByButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    TfBrUserRights *list = groups();
    ASSERT_NE(list, nullptr);
    TClientDataSet *g = list->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([g] { return g->RecordCount() == 3; }, "the three groups of company 1"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(list), QStringLiteral("rights_groups"));

    // The sales group clicked, its rights opened by Ctrl+Enter: only its rows.
    ASSERT_TRUE(g->Locate(QStringLiteral("ID"), Variant(QStringLiteral("SALES")), {}));
    // The row number is noted and the cursor then moved back to the first group, so that the check
    // for SALES further down proves the click selected the row and not the Locate.
    const int salesRow = list->dbgMaster->CurrentRow();
    g->First();
    ASSERT_TRUE(clickRow(list->dbgMaster, salesRow));
    re::ProcessPending();
    EXPECT_EQ(text(g, "ID"), "SALES");
    ASSERT_TRUE(Kit::waitFocus(tableOf(list->dbgMaster)));
    EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
    TfBrUserRightsDetail *rights = waitScreen<TfBrUserRightsDetail>("the group's rights shown");
    ASSERT_NE(rights, nullptr);
    rights->SetBounds(60, 60, 900, 480);
    TClientDataSet *r = rights->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([r] { return r->RecordCount() > 3; }, "the group's rows"));
    EXPECT_TRUE(onlyGroup(r, "SALES"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(rights), QStringLiteral("rights_of_a_group"));

    // The item card's row: the functions button's menu, "Права - поддетайли" clicked.
    ASSERT_TRUE(r->Locate(QStringLiteral("Object_Id"), Variant(401), {}));
    const int cardRow = rights->dbgMaster->CurrentRow();
    ASSERT_TRUE(clickRow(rights->dbgMaster, cardRow));
    re::ProcessPending();
    EXPECT_EQ(text(r, "Object_Id"), "401");
    // Filled by the handler armed next, while the menu is open; the wait after the button's click
    // makes sure it has run before the sub-detail window is looked for.
    bool chosen = false;
    Kit::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
              [&chosen] {
                  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                  for (QAction *a : menu->actions())
                      if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Права - поддетайли")) {
                          chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                          return;
                      }
                  menu->close();
              },
              "the functions menu");
    ASSERT_TRUE(re::ClickWidget(TQtUIService::WidgetOf(rights->btnFunctions)));
    re::ProcessPending();
    ASSERT_TRUE(Kit::waitUntil([&chosen] { return chosen; }, "the menu item clicked"));
    TfEdUserRightsSubDetails *sub = waitScreen<TfEdUserRightsSubDetails>("the sub-detail rights shown");
    ASSERT_NE(sub, nullptr);
    TStringGrid *grid = sub->advgridSubDetailOptions;
    // Three rows for two datasets: row 0 holds no dataset, and the data starts at row 1.
    ASSERT_TRUE(Kit::waitUntil([grid] { return grid->RowCount() == 3; }, "the card's two detail datasets"));
    // The first four cells are the dataset's name and its insert, update and delete rights. "Да",
    // "Да", "Не" in row 1 is what the saved XML below writes as 1, 1, 0.
    EXPECT_EQ(grid->Rows(1).mid(0, 4), (QStringList{"Заменими артикули", "Да", "Да", "Не"}));
    EXPECT_EQ(grid->Rows(2).mid(0, 4), (QStringList{"Снимки", "Не", "Не", "Не"}));
    EXPECT_EQ(text(sub->cdsMaster, "Object_Id"), "401");
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(sub), QStringLiteral("sub_detail_rights"));

    // The pictures' insert cell clicked and set to yes, saved: the row's XML.
    QWidget *gridWidget = TQtUIService::WidgetOf(grid);
    ASSERT_NE(gridWidget, nullptr);
    // The same search as tableOf, repeated because that helper takes a TwwDBGrid and this grid is
    // a TStringGrid.
    auto *cells = qobject_cast<QTableView *>(gridWidget) ? qobject_cast<QTableView *>(gridWidget)
                                                         : gridWidget->findChild<QTableView *>();
    ASSERT_NE(cells, nullptr);
    // The model takes the row first, so (2, 1) is the row of "Снимки" and its insert cell.
    // EditCell below takes the column first and names the same cell as (1, 2).
    ASSERT_TRUE(re::ClickWidget(cells->viewport(), cells->visualRect(cells->model()->index(2, 1)).center()));
    re::ProcessPending();
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);
    grid->EditCell(1, 2, sub->YesText());
    ASSERT_TRUE(re::Click(re::FindControl(sub, QStringLiteral("btnOk"))));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdUserRightsSubDetails>() == 0; }, "saved and closed by Ok"));
    // One dsIndex element for each dataset, in the order of the grid's rows. Only the Insert of
    // the second differs from what the grid showed on opening: "Не" became "Да", so 0 became 1.
    // The rest proves that saving leaves the untouched cells as they were.
    const QString expected = QStringLiteral("<Root><dsIndex><Insert>1</Insert><Update>1</Update><Delete>0</Delete>"
                                            "</dsIndex><dsIndex><Insert>1</Insert><Update>0</Update><Delete>0</Delete>"
                                            "</dsIndex></Root>");
    ASSERT_TRUE(Kit::waitUntil(
        [&] {
            return stored(QStringLiteral("SELECT DataSubDetails FROM N_UserRightsDetail WHERE Comp_Id = '1' AND "
                                         "Master_Id = 'SALES' AND Object_Id = 401")) == expected;
        },
        "the sub-detail rights saved"));

    // Opened again: the grid shows what was saved; closed by its close button, opened again and closed by Esc.
    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active again"));
    // The action is run directly here, as the way through the menu was shown above. It works on
    // the current row, which is still the item card's.
    rights->acSubDetailRights->Execute();
    sub = waitScreen<TfEdUserRightsSubDetails>("the sub-detail rights shown again");
    ASSERT_NE(sub, nullptr);
    // The window is a new one, so its grid has to be fetched again; the old pointer belongs to the
    // closed window.
    grid = sub->advgridSubDetailOptions;
    ASSERT_TRUE(Kit::waitUntil([grid] { return grid->RowCount() == 3; }, "the datasets again"));
    EXPECT_EQ(grid->Rows(2).mid(0, 4), (QStringList{"Снимки", "Да", "Не", "Не"}));
    ASSERT_TRUE(re::PressCloseButton(sub));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdUserRightsSubDetails>() == 0; }, "closed by button"));
    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active again"));
    rights->acSubDetailRights->Execute();
    sub = waitScreen<TfEdUserRightsSubDetails>("the sub-detail rights shown again");
    ASSERT_NE(sub, nullptr);
    // Esc goes to the control that has the focus, so the test waits until the window's active
    // control really holds it.
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(sub->ActiveControl())));
    EXPECT_TRUE(re::PressKey(sub, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdUserRightsSubDetails>() == 0; }, "closed by Esc"));

    // A row with no right left and no filter is dropped by the save, here the close button's question answered
    // Yes; a row refusing a right stays. Opened again by a double click on another group and closed by Esc.
    ASSERT_TRUE(r->Locate(QStringLiteral("Object_Id"), Variant(99), {}));
    // The nine fields are the ones rightsOfRow reads. Set to 0 together, they leave the row with
    // no right at all, which is the condition for dropping it.
    r->Edit();
    for (const char *f : {"ReadRight", "EditRight", "InsertRight", "DeleteRight", "FinishRight", "PrintRight",
                          "ExportRight", "EditPropsRight", "AnnulRight"})
        r->FieldByName(QString::fromLatin1(f))->SetAsInteger(0);
    r->Post();
    ASSERT_TRUE(r->Locate(QStringLiteral("Object_Id"), Variant(110), {}));
    r->Edit();
    for (const char *f : {"ReadRight", "EditRight", "InsertRight", "DeleteRight", "FinishRight", "PrintRight",
                          "ExportRight", "EditPropsRight", "AnnulRight"})
        r->FieldByName(QString::fromLatin1(f))->SetAsInteger(0);
    // 2 is how a refusal is stored, as the object chooser's "Не" shows in the next test, while 0
    // says nothing about the right. This single 2 is the difference between a row that stays and
    // one that is dropped.
    r->FieldByName(QStringLiteral("DeleteRight"))->SetAsInteger(2);
    r->Post();
    QString asked;
    // Armed before the close button is pressed, because the question comes up during the closing.
    answerWith(mbYes, &asked);
    ASSERT_TRUE(re::PressCloseButton(rights));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRightsDetail>() == 0; }, "rights saved and closed"));
    // A fragment of the question's text is enough to show that the box answered was the one about
    // saving and not an error message.
    EXPECT_TRUE(asked.contains(QStringLiteral("запишете"))) << asked.toStdString();
    ASSERT_TRUE(Kit::waitUntil(
        [this] {
            return stored(QStringLiteral("SELECT count(*) FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = "
                                         "'SALES' AND Object_Id = 99")) == QLatin1String("0");
        },
        "the empty row deleted"));
    // Object 110 lost its other eight rights in the same save. That its 2 is still there shows the
    // row was kept and the refusal written.
    EXPECT_EQ(stored(QStringLiteral("SELECT DeleteRight FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = "
                                    "'SALES' AND Object_Id = 110")),
              "2");

    ASSERT_TRUE(Kit::waitUntil([list] { return re::ActiveWindowForm() == list; }, "the groups active again"));
    ASSERT_TRUE(g->Locate(QStringLiteral("ID"), Variant(QStringLiteral("STORE")), {}));
    ASSERT_TRUE(clickRow(list->dbgMaster, list->dbgMaster->CurrentRow()));
    re::ProcessPending();
    // Makes sure that the click has moved the cursor to STORE, so that the double click next opens
    // this group and not the one opened before.
    EXPECT_EQ(text(g, "ID"), "STORE");
    ASSERT_TRUE(qtinput::DoubleClick(qtinput::SpotOfRow(list->dbgMaster)));
    rights = waitScreen<TfBrUserRightsDetail>("the store's rights shown");
    ASSERT_NE(rights, nullptr);
    ASSERT_TRUE(Kit::waitUntil([rights] { return rights->cdsMaster->RecordCount() > 0; }, "the store's rows"));
    EXPECT_TRUE(onlyGroup(rights->cdsMaster, "STORE"));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(rights->ActiveControl())));
    EXPECT_TRUE(re::PressKey(rights, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRightsDetail>() == 0; }, "rights closed by Esc"));

    // The groups' list closed by its close button (the double click left its grid editing a cell: the question about
    // saving answered No, nothing changed), opened again and closed by Esc.
    ASSERT_TRUE(Kit::waitUntil([list] { return re::ActiveWindowForm() == list; }, "the groups active at the end"));
    QString question;
    answerWith(mbNo, &question);
    ASSERT_TRUE(re::PressCloseButton(list));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRights>() == 0; }, "groups closed by button"));
    // Read from the database after the answer No: the three groups of the company are still there
    // under their own IDs.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(ID) FROM N_UserRights WHERE Comp_Id = '1'")),
              "ADMIN,SALES,STORE");
    // The list closed above is gone, so a new screen is opened and the pointer replaced.
    list = groups();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(list->ActiveControl())));
    EXPECT_TRUE(re::PressKey(list, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRights>() == 0; }, "groups closed by Esc"));
}

// Works on the STORE group with two objects: 420, which the group does not have yet, and 415,
// which it has. The same handover must add a row for the first and change the row of the second.
TEST_F(QtRightsScreensTest, TheObjectChooserAddsNewObjectsAndRewritesTheRightsOfObjectsTheGroupHasWithoutASecondRow)
{
    login("SYSADMIN", "admin");
    TfBrUserRights *list = groups();
    ASSERT_NE(list, nullptr);
    TfBrUserRightsDetail *rights = rightsOf(list, "STORE");
    ASSERT_NE(rights, nullptr);
    TClientDataSet *r = rights->cdsMaster;
    // These three starting values are asserted, not assumed: without them the counts and digits at
    // the end could be right with nothing handed over.
    ASSERT_EQ(rowsOf("STORE", 420), 0);
    ASSERT_EQ(rowsOf("STORE", 415), 1);
    ASSERT_EQ(rightsOfRow("STORE", 415), "100001000");

    // The object cell of the first row clicked; its selector opens the chooser of objects.
    r->First();
    ASSERT_TRUE(clickCell(rights->dbgMaster, 0, "Object_Id"));
    re::ProcessPending();
    // The cast shows that the cell is edited by a selector; a plain edit has no chooser for
    // Alt+Down to open. The pointer is not used further.
    auto *cell = dynamic_cast<TSelectorEdit *>(rights->dbgMaster->ColumnEditor(QStringLiteral("Object_Id")));
    ASSERT_NE(cell, nullptr);
    // The chooser closed by its close button and by Esc: nothing handed over.
    const int count = r->RecordCount();
    for (bool byButton : {true, false}) {
        // Alt+Down on the object's cell opens its chooser.
        ASSERT_TRUE(clickCell(rights->dbgMaster, 0, "Object_Id"));
        // The key is sent to the form, so the table must hold the focus first; otherwise Alt+Down
        // would go to another control.
        ASSERT_TRUE(Kit::waitFocus(tableOf(rights->dbgMaster)));
        ASSERT_TRUE(re::PressKey(rights, Qt::Key_Down, Qt::AltModifier));
        TfEdSetUserRights *chooser = waitScreen<TfEdSetUserRights>("the chooser shown");
        ASSERT_NE(chooser, nullptr);
        if (byButton) {
            ASSERT_TRUE(re::PressCloseButton(chooser));
        } else {
            ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(chooser->ActiveControl())));
            EXPECT_TRUE(re::PressKey(chooser, Qt::Key_Escape));
        }
        ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdSetUserRights>() == 0; }, "the chooser closed"));
        // Compared with the count taken before the loop, so a row added by a cancelled chooser
        // fails in the very round that caused it.
        EXPECT_EQ(r->RecordCount(), count);
    }
    ASSERT_TRUE(clickCell(rights->dbgMaster, 0, "Object_Id"));
    ASSERT_TRUE(Kit::waitFocus(tableOf(rights->dbgMaster)));
    ASSERT_TRUE(re::PressKey(rights, Qt::Key_Down, Qt::AltModifier));
    TfEdSetUserRights *chooser = waitScreen<TfEdSetUserRights>("the object chooser shown");
    ASSERT_NE(chooser, nullptr);
    chooser->SetBounds(90, 90, 900, 520);
    TClientDataSet *objects = chooser->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([objects] { return objects->Active() && objects->RecordCount() > 10; }, "the screens"));
    // The chooser lists the screens as something to pick from, so deleting a record must not be
    // possible there.
    EXPECT_FALSE(chooser->acDeleteRecord->Enabled());
    // Item 0 is the empty choice. A box left on it hands over 0 for its right, also to a row that
    // had something else.
    for (TComboBox *box : {chooser->cbReadRight.get(), chooser->cbEditRight.get(), chooser->cbAnnulRight.get()})
        EXPECT_EQ(box->ItemIndex(), 0);

    // Read "Да" and print "Не" chosen by the mouse; the rights groups (420) and the employee card (415, a row the
    // group has) marked by Ctrl+clicks, handed over by the Ok button.
    ASSERT_TRUE(chooseItem(chooser, chooser->cbReadRight, QStringLiteral("Да")));
    ASSERT_TRUE(chooseItem(chooser, chooser->cbPrintRight, QStringLiteral("Не")));
    // The item numbers are the digits that get stored: "Да" is item 1 and "Не" item 2.
    EXPECT_EQ(chooser->cbReadRight->ItemIndex(), 1);
    EXPECT_EQ(chooser->cbPrintRight->ItemIndex(), 2);
    for (int object : {420, 415}) {
        // Locate just finds the row's number; the marking is done by the click. Ctrl adds the row
        // to those already marked, where a plain click would not keep 420 marked once 415 is
        // clicked.
        ASSERT_TRUE(objects->Locate(QStringLiteral("Object_Id"), Variant(object), {}));
        const int row = chooser->dbgMaster->CurrentRow();
        ASSERT_TRUE(clickRow(chooser->dbgMaster, row, Qt::ControlModifier)) << object;
        re::ProcessPending();
    }
    // Asserted before Ok, because with a row unmarked the failure would otherwise appear much
    // later, in the stored rights.
    ASSERT_EQ(chooser->dbgMaster->SelectedCount(), 2);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(chooser), QStringLiteral("rights_object_chooser"));
    ASSERT_TRUE(re::Click(re::FindControl(chooser, QStringLiteral("btnOk"))));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdSetUserRights>() == 0; }, "the chooser closed by Ok"));

    // One new row, the existing row rewritten: the empty drop-downs set their rights back to 0.
    int employees = 0;
    // The rows are counted in the dataset before saving, so that a second row for 415 is caught at
    // the handover itself. The stored count is checked again after the save.
    for (r->First(); !r->Eof(); r->Next())
        if (r->FieldByName(QStringLiteral("Object_Id"))->AsInteger() == 415) ++employees;
    EXPECT_EQ(employees, 1);
    ASSERT_TRUE(r->Locate(QStringLiteral("Object_Id"), Variant(420), {}));
    // The new row must already carry the group's ID and the object's description, although the
    // chooser's user entered neither.
    EXPECT_EQ(text(r, "Master_Id"), "STORE");
    EXPECT_EQ(text(r, "ObjectDescription"), "Групи права");
    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active again"));
    rights->acSave->Execute();
    ASSERT_TRUE(Kit::waitUntil([this] { return rowsOf("STORE", 420) == 1; }, "the new row saved"));
    // "Да" for reading is the 1 in the first place and "Не" for printing the 2 in the sixth:
    // 100002000. For the existing row 415 this means that its print right went from 1 to 2, out of
    // 100001000.
    EXPECT_EQ(rightsOfRow("STORE", 420), "100002000");
    EXPECT_EQ(rightsOfRow("STORE", 415), "100002000");
    EXPECT_EQ(rowsOf("STORE", 415), 1);

    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active at the end"));
    // No answer to a question is armed here, so the closing also relies on the save having left no
    // change pending.
    ASSERT_TRUE(re::PressCloseButton(rights));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRightsDetail>() == 0; }, "the rights closed"));
    ASSERT_TRUE(re::PressCloseButton(list));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRights>() == 0; }, "the groups closed"));
}

// Two things are copied by two different ways. The marked row goes into the open rights dataset
// and reaches the database with the next save, while the column rights of the whole group are
// written at once.
TEST_F(QtRightsScreensTest, TheCopyOfRightsMergesTheMarkedRowsAndCopiesEveryColumnRightOfTheOtherGroup)
{
    login("SYSADMIN", "admin");
    // Two column rights of the sales group (one on another screen than the row that will be marked).
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM S_ColumnRights")), "0");
    // peek may be used directly because the stored() call just above has created it. The rows are
    // made so that they differ in both flags: Name has ReadOnly 1 and NotVisible 0, Description
    // the reverse, which reads later as "Description01,Name10".
    peek->S().ExecuteSQLScript(QStringLiteral(
        "INSERT INTO S_ColumnRights (Comp_Id, Role_Id, SQL_Id, Form_Id, DS_Index, FieldName, ReadOnly, NotVisible) "
        "VALUES ('1', 'SALES', 410, 410, 0, 'Name', 1, 0), ('1', 'SALES', 400, 400, 0, 'Description', 0, 1)"));
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM S_ColumnRights WHERE Role_Id = 'SALES'")), "2");
    // Kept as the expected value for the end, so that the test does not depend on which rights the
    // sales group has. An empty string would mean that there is no such row, hence the next
    // assertion.
    const QString salesCard = rightsOfRow("SALES", 401);
    ASSERT_FALSE(salesCard.isEmpty());
    ASSERT_EQ(rowsOf("STORE", 401), 1);
    // If both groups had the same rights on 401 from the start, the merge could not be seen.
    ASSERT_NE(rightsOfRow("STORE", 401), salesCard);

    TfBrUserRights *list = groups();
    ASSERT_NE(list, nullptr);
    TfBrUserRightsDetail *rights = rightsOf(list, "STORE");
    ASSERT_NE(rights, nullptr);
    // The number of rows before the copy; a merge into the group's own row must leave it as it is.
    const int before = rights->cdsMaster->RecordCount();
    ASSERT_TRUE(runFunction(rights, QStringLiteral("Копиране на права")));
    TfEdCopyUserRights *copy = waitScreen<TfEdCopyUserRights>("the copy of rights shown");
    ASSERT_NE(copy, nullptr);
    copy->SetBounds(90, 90, 900, 520);
    TClientDataSet *rows = copy->cdsMaster;
    // It opens on the first group of the company.
    ASSERT_TRUE(Kit::waitUntil([rows] { return rows->Active() && rows->RecordCount() > 0; }, "the first group's rows"));
    EXPECT_EQ(copy->cbGroup->Items()->Count(), 3);
    EXPECT_EQ(copy->ChosenGroup(), "ADMIN");
    EXPECT_TRUE(onlyGroup(rows, "ADMIN"));

    // The sales group chosen by the mouse: its rows; the item card's row clicked and handed over by Enter.
    ASSERT_TRUE(chooseItem(copy, copy->cbGroup, QStringLiteral("Продажби")));
    ASSERT_TRUE(Kit::waitUntil([copy] { return copy->ChosenGroup() == QLatin1String("SALES"); }, "sales chosen"));
    // The box changes before the new rows arrive. Without this second wait the Locate for 401
    // could run on the rows of ADMIN. onlyGroup moves the cursor to the first record, so the
    // Locate has to follow it.
    ASSERT_TRUE(Kit::waitUntil([rows] { return onlyGroup(rows, "SALES"); }, "the sales group's rows"));
    ASSERT_TRUE(rows->Locate(QStringLiteral("Object_Id"), Variant(401), {}));
    ASSERT_TRUE(clickRow(copy->dbgMaster, copy->dbgMaster->CurrentRow()));
    re::ProcessPending();
    EXPECT_EQ(text(rows, "Object_Id"), "401");
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(copy), QStringLiteral("rights_copy"));
    ASSERT_TRUE(Kit::waitFocus(tableOf(copy->dbgMaster)));
    // Enter without Ctrl hands over the current row; no row was marked by a Ctrl+click here.
    EXPECT_TRUE(re::PressKey(copy, Qt::Key_Return));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdCopyUserRights>() == 0; }, "the copy closed by Enter"));

    // Both column rights copied at once; the card's row merged into the group's own row, saved.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(FieldName || ReadOnly || NotVisible) FROM (SELECT * FROM "
                                    "S_ColumnRights WHERE Role_Id = 'STORE' ORDER BY FieldName)")),
              "Description01,Name10");
    // STORE already had a row for 401, so the copied one is merged into it and the count does not
    // grow.
    EXPECT_EQ(rights->cdsMaster->RecordCount(), before);
    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active again"));
    // The column rights were found in the database before this save; the merged row needs it to
    // get there.
    rights->acSave->Execute();
    // The result of this wait is left unchecked on purpose of the assertion below, which compares
    // again and on failure prints the number of changes, the current object and its read right.
    Kit::waitUntil([&] { return rightsOfRow("STORE", 401) == salesCard; }, "the merged row saved");
    ASSERT_EQ(rightsOfRow("STORE", 401), salesCard)
        << rights->cdsMaster->ChangeCount() << " " << text(rights->cdsMaster, "Object_Id").toStdString() << " "
        << text(rights->cdsMaster, "ReadRight").toStdString();
    EXPECT_EQ(rowsOf("STORE", 401), 1);

    // Closed by its close button and by Esc.
    for (bool byButton : {true, false}) {
        rights->acCopyUserRights->Execute();
        copy = waitScreen<TfEdCopyUserRights>("the copy shown again");
        ASSERT_NE(copy, nullptr);
        if (byButton) {
            ASSERT_TRUE(re::PressCloseButton(copy));
        } else {
            ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(copy->ActiveControl())));
            EXPECT_TRUE(re::PressKey(copy, Qt::Key_Escape));
        }
        ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdCopyUserRights>() == 0; }, "the copy closed"));
    }
    // Still the two from the first copy: opening the window twice more and leaving it without a
    // handover has written nothing.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM S_ColumnRights WHERE Role_Id = 'STORE'")), "2");
    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active at the end"));
    ASSERT_TRUE(re::PressCloseButton(rights));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRightsDetail>() == 0; }, "the rights closed"));
    ASSERT_TRUE(re::PressCloseButton(list));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRights>() == 0; }, "the groups closed"));
}

// The editor works with two datasets: cdsTempData lists every described field, and cdsMaster holds
// the rows to be stored, which come into being when a box is ticked. The second half takes a
// security filter from its window into the row, into the database and back into a new window.
TEST_F(QtRightsScreensTest, ColumnRightsKeepOnlyTheMarkedFieldsAndTheSecurityFilterIsStoredAsCompactText)
{
    login("SYSADMIN", "admin");
    TfBrUserRights *list = groups();
    ASSERT_NE(list, nullptr);
    TfBrUserRightsDetail *rights = rightsOf(list, "SALES");
    ASSERT_NE(rights, nullptr);
    TClientDataSet *r = rights->cdsMaster;

    // The contragent list's row (one query): "Права по колони" opens the editor on its dataset 0.
    ASSERT_TRUE(r->Locate(QStringLiteral("Object_Id"), Variant(410), {}));
    ASSERT_TRUE(clickRow(rights->dbgMaster, rights->dbgMaster->CurrentRow()));
    re::ProcessPending();
    ASSERT_TRUE(runFunction(rights, QStringLiteral("Права по колони")));
    TfEdColumnRights *columns = waitScreen<TfEdColumnRights>("the column rights shown");
    ASSERT_NE(columns, nullptr);
    columns->SetBounds(90, 90, 820, 480);
    TClientDataSet *work = columns->cdsTempData;
    // The expected number comes from the database, so a field added to the description does not
    // break the test. The check for more than 3 keeps it from passing on an empty or nearly empty
    // list.
    const int described = stored(QStringLiteral("SELECT count(*) FROM S_FieldList WHERE SQL_ID = 410")).toInt();
    ASSERT_GT(described, 3);
    ASSERT_TRUE(Kit::waitUntil([work, described] { return work->Active() && work->RecordCount() == described; },
                               "every field of the list"));
    EXPECT_EQ(columns->cdsMaster->RecordCount(), 0);
    // Filling the working list must not count as a change, or the editor would look edited as soon
    // as it opens.
    EXPECT_EQ(work->ChangeCount(), 0);

    // The name's "not visible" box clicked once (the screen's press handler ticks it): one master row, saved.
    ASSERT_TRUE(work->Locate(QStringLiteral("FieldName"), Variant(QStringLiteral("Name")), {}));
    EXPECT_FALSE(text(work, "Caption").isEmpty());
    ASSERT_GE(columns->dbgMaster->ColumnIndex(QStringLiteral("NotVisible")), 0);
    ASSERT_TRUE(clickCell(columns->dbgMaster, columns->dbgMaster->CurrentRow(), "NotVisible"));
    re::ProcessPending();
    // Shows that the click landed in the intended column before its effect is waited for.
    ASSERT_EQ(columns->dbgMaster->SelectedField()->FieldName(), "NotVisible");
    // Not asserted, so that the check after it can print the field, its flag and the dataset's
    // state when the row is missing.
    Kit::waitUntil([columns] { return columns->cdsMaster->RecordCount() == 1; }, "the master row");
    ASSERT_EQ(columns->cdsMaster->RecordCount(), 1)
        << text(work, "FieldName").toStdString() << " nv=" << text(work, "NotVisible").toStdString()
        << " state=" << int(work->State());
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(columns), QStringLiteral("column_rights"));
    columns->acSave->Execute();
    // Joins seven columns into one text. For the ticked box this is Name, then 0 (ReadOnly), 1
    // (NotVisible), 0 (Required), 410 (form), 0 (dataset), 410 (query): "Name0104100410". Several
    // rows would be separated by commas, so the comparison also proves that there is just one.
    const QString stamp =
        QStringLiteral("SELECT group_concat(FieldName || ReadOnly || NotVisible || Required || Form_Id "
                       "|| DS_Index || SQL_Id) FROM S_ColumnRights WHERE Role_Id = 'SALES'");
    Kit::waitUntil([&] { return stored(stamp) == QLatin1String("Name0104100410"); }, "the row saved");
    ASSERT_EQ(stored(stamp), "Name0104100410") << columns->pblSaveError.toStdString();
    // The list is read again after the save, so the cursor has to be put back on Name. The flag
    // checked next is then the one that came from the database.
    ASSERT_TRUE(Kit::waitUntil([work, described] { return work->RecordCount() == described; }, "read again"));
    ASSERT_TRUE(work->Locate(QStringLiteral("FieldName"), Variant(QStringLiteral("Name")), {}));
    EXPECT_EQ(work->FieldByName(QStringLiteral("NotVisible"))->AsInteger(), 1);

    // Cleared again and saved: no row is left. Closed by its close button.
    ASSERT_TRUE(clickCell(columns->dbgMaster, columns->dbgMaster->CurrentRow(), "NotVisible"));
    re::ProcessPending();
    // Clearing the box does not remove the master row at once: it stays with NotVisible 0, and it
    // is the save that deletes it.
    ASSERT_TRUE(Kit::waitUntil(
        [columns] {
            TClientDataSet *m = columns->cdsMaster;
            return m->RecordCount() == 1 && m->FieldByName(QStringLiteral("NotVisible"))->AsInteger() == 0;
        },
        "the master row cleared"));
    columns->acSave->Execute();
    // group_concat over no rows gives NULL, which stored() returns as an empty string, so empty
    // means that no row of the group is left.
    ASSERT_TRUE(Kit::waitUntil([&] { return stored(stamp).isEmpty(); }, "the row deleted"));
    ASSERT_TRUE(re::PressCloseButton(columns));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdColumnRights>() == 0; }, "closed by button"));
    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active again"));
    rights->acSetColumnRights->Execute();
    columns = waitScreen<TfEdColumnRights>("the column rights shown again");
    ASSERT_NE(columns, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(columns->ActiveControl())));
    EXPECT_TRUE(re::PressKey(columns, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdColumnRights>() == 0; }, "closed by Esc"));

    // The security filter of the contragents' row: the filter window over their list (whose query names its table),
    // a row typed, checked by the server against the list's query and saved.
    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active again"));
    ASSERT_TRUE(r->Locate(QStringLiteral("Object_Id"), Variant(410), {}));
    ASSERT_TRUE(clickRow(rights->dbgMaster, rights->dbgMaster->CurrentRow()));
    re::ProcessPending();
    ASSERT_TRUE(runFunction(rights, QStringLiteral("Филтър сигурност")));
    // The window is found through its owner and not by waitScreen; the predicate below stores the
    // pointer as soon as the window exists.
    TfTableFilter *filter = nullptr;
    ASSERT_TRUE(
        Kit::waitUntil([&filter, rights] { return (filter = filterOf(rights)) != nullptr; }, "the filter window"));
    ASSERT_TRUE(Kit::waitUntil([filter] { return re::IsWindowShown(filter); }, "the filter window shown"));
    EXPECT_TRUE(filter->ReturnSecurityFilter);
    // The condition is typed in by the field's caption, so the caption must be among the fields
    // the window knows. The first condition stands in grid row 1.
    ASSERT_TRUE(filter->SlFields.contains(QStringLiteral("Име")));
    filter->sgMain->SetCells(TfTableFilter::colField, 1, QStringLiteral("Име"));
    filter->sgMain->SetCells(TfTableFilter::colOperator, 1, QStringLiteral("="));
    filter->sgMain->SetCells(TfTableFilter::colValue, 1, QStringLiteral("Иван"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(filter), QStringLiteral("rights_security_filter"));
    ASSERT_TRUE(re::Click(filter->btnOk));
    ASSERT_TRUE(Kit::waitUntil([rights] { return filterOf(rights) == nullptr; }, "the filter window closed"));
    // Read after the window has closed: the text is in the rights row but not yet saved. It is
    // kept as it is and compared with the stored value, so the test does not fix the exact form of
    // the text, just that the typed name is in it.
    const QString compact = text(r, "SecurityFilter");
    EXPECT_TRUE(compact.contains(QStringLiteral("Иван"))) << compact.toStdString();
    // The filter belongs to the row it was opened on, so the cursor must still be there when the
    // text comes back.
    EXPECT_EQ(text(r, "Object_Id"), "410");
    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active again"));
    rights->acSave->Execute();
    // Read directly after Execute, without a wait: the save must have finished and set its result
    // by the time the action returns.
    EXPECT_TRUE(rights->pblSuccessSave);
    ASSERT_TRUE(Kit::waitUntil(
        [&] {
            return stored(QStringLiteral("SELECT SecurityFilter FROM N_UserRightsDetail WHERE Comp_Id = '1' AND "
                                         "Master_Id = 'SALES' AND Object_Id = 410")) == compact;
        },
        "the filter saved"));
    // Opened again on that row: the stored filter is read back into the window; closed by its close button.
    ASSERT_TRUE(r->Locate(QStringLiteral("Object_Id"), Variant(410), {}));
    // filter is set anew by the next wait; its old value points to the window that was closed.
    rights->acSecureFilter->Execute();
    ASSERT_TRUE(Kit::waitUntil([&filter, rights] { return (filter = filterOf(rights)) != nullptr; },
                               "the filter window again"));
    ASSERT_TRUE(Kit::waitUntil([filter] { return re::IsWindowShown(filter); }, "shown again"));
    TStringGrid *rows = filter->sgMain;
    // The result is not checked here because the two comparisons after it show what the cells hold
    // if the filter was not read back.
    Kit::waitUntil([rows] { return rows->Cells(TfTableFilter::colValue, 1) == QStringLiteral("Иван"); },
                   "the stored filter read back");
    EXPECT_EQ(rows->Cells(TfTableFilter::colField, 1), QStringLiteral("Име"));
    EXPECT_EQ(rows->Cells(TfTableFilter::colValue, 1), QStringLiteral("Иван"));
    ASSERT_TRUE(re::PressCloseButton(filter));
    ASSERT_TRUE(Kit::waitUntil([rights] { return filterOf(rights) == nullptr; }, "closed by its button"));

    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active at the end"));
    // The rights window goes before the list it was opened from. No answer is armed, so neither
    // window may have an unsaved change to ask about at this point.
    ASSERT_TRUE(re::PressCloseButton(rights));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRightsDetail>() == 0; }, "the rights closed"));
    ASSERT_TRUE(re::PressCloseButton(list));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRights>() == 0; }, "the groups closed"));
}

}   // namespace QtRightsScreensTestUnit
