// The rights screens through real window events against the real application server, as the administrator: the
// rights groups (420) opened from the catalogue, a group clicked and its rights opened by Ctrl+Enter and by a
// double click (421, only that group's rows); the functions button's menu clicked to the sub-detail rights of the
// item card's row (11370), whose grid shows the card's two detail datasets with the stored rights, a cell changed
// and saved by the Ok button; a row without rights dropped by the save the close button's question asks for. Each window is closed by its close button and
// by Esc, and no window is left behind. Pictures go to <build>/screenshots.
#include "nomenclatures/rights/uBrUserRights.h"
#include "nomenclatures/rights/uBrUserRightsDetail.h"
#include "nomenclatures/rights/uEdUserRightsSubDetails.h"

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
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

#include <gtest/gtest.h>

namespace QtRightsScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
    using QtTest::whenShown;
};

QString text(TDataSet *ds, const char *field)
{
    return ds->FieldByName(QString::fromLatin1(field))->AsString();
}

class QtRightsScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("rights-screens"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        peek.reset();
        ScreenServerTest::TearDown();
    }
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
        if (screen) screen->SetBounds(30, 30, 640, 420);
        return screen;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Clicks the first cell of a grid row.
    static bool clickRow(TwwDBGrid *grid, int row)
    {
        QTableView *t = tableOf(grid);
        if (!t) return false;
        const QRect r = t->visualRect(t->model()->index(row, 0));
        return re::ClickWidget(t->viewport(), r.center());
    }
    // Answers the message box that comes next by a click on the answer's button.
    void answerWith(TMsgDlgBtn answer, QString *seen)
    {
        Kit::whenShown<QMessageBox>([answer, seen](QMessageBox *box) {
            if (seen) *seen = box->text();
            Kit::settle();
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(answer)));
            if (!b) {
                ADD_FAILURE() << "no such button";
                box->reject();
                return;
            }
            re::ClickWidget(b);
        });
    }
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
        bool all = ds->RecordCount() > 0;
        for (ds->First(); !ds->Eof(); ds->Next()) all = all && text(ds, "Master_Id") == QLatin1String(group);
        ds->First();
        return all;
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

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
    ASSERT_TRUE(Kit::waitUntil([grid] { return grid->RowCount() == 3; }, "the card's two detail datasets"));
    EXPECT_EQ(grid->Rows(1).mid(0, 4), (QStringList{"Заменими артикули", "Да", "Да", "Не"}));
    EXPECT_EQ(grid->Rows(2).mid(0, 4), (QStringList{"Снимки", "Не", "Не", "Не"}));
    EXPECT_EQ(text(sub->cdsMaster, "Object_Id"), "401");
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(sub), QStringLiteral("sub_detail_rights"));

    // The pictures' insert cell clicked and set to yes, saved by Ctrl+S: the row's XML.
    QWidget *gridWidget = TQtUIService::WidgetOf(grid);
    ASSERT_NE(gridWidget, nullptr);
    auto *cells = qobject_cast<QTableView *>(gridWidget) ? qobject_cast<QTableView *>(gridWidget)
                                                         : gridWidget->findChild<QTableView *>();
    ASSERT_NE(cells, nullptr);
    ASSERT_TRUE(re::ClickWidget(cells->viewport(), cells->visualRect(cells->model()->index(2, 1)).center()));
    re::ProcessPending();
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);
    grid->EditCell(1, 2, sub->YesText());
    ASSERT_TRUE(re::Click(re::FindControl(sub, QStringLiteral("btnOk"))));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdUserRightsSubDetails>() == 0; }, "saved and closed by Ok"));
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
    rights->acSubDetailRights->Execute();
    sub = waitScreen<TfEdUserRightsSubDetails>("the sub-detail rights shown again");
    ASSERT_NE(sub, nullptr);
    grid = sub->advgridSubDetailOptions;
    ASSERT_TRUE(Kit::waitUntil([grid] { return grid->RowCount() == 3; }, "the datasets again"));
    EXPECT_EQ(grid->Rows(2).mid(0, 4), (QStringList{"Снимки", "Да", "Не", "Не"}));
    ASSERT_TRUE(re::PressCloseButton(sub));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdUserRightsSubDetails>() == 0; }, "closed by button"));
    ASSERT_TRUE(Kit::waitUntil([rights] { return re::ActiveWindowForm() == rights; }, "the rights active again"));
    rights->acSubDetailRights->Execute();
    sub = waitScreen<TfEdUserRightsSubDetails>("the sub-detail rights shown again");
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(sub->ActiveControl())));
    EXPECT_TRUE(re::PressKey(sub, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdUserRightsSubDetails>() == 0; }, "closed by Esc"));

    // A row with no right left and no filter is dropped by the save, here the close button's question answered
    // Yes; a row refusing a right stays. Opened again by a double click on another group and closed by Esc.
    ASSERT_TRUE(r->Locate(QStringLiteral("Object_Id"), Variant(99), {}));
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
    r->FieldByName(QStringLiteral("DeleteRight"))->SetAsInteger(2);
    r->Post();
    QString asked;
    answerWith(mbYes, &asked);
    ASSERT_TRUE(re::PressCloseButton(rights));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRightsDetail>() == 0; }, "rights saved and closed"));
    EXPECT_TRUE(asked.contains(QStringLiteral("запишете"))) << asked.toStdString();
    ASSERT_TRUE(Kit::waitUntil(
        [this] {
            return stored(QStringLiteral("SELECT count(*) FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = "
                                         "'SALES' AND Object_Id = 99")) == QLatin1String("0");
        },
        "the empty row deleted"));
    EXPECT_EQ(stored(QStringLiteral("SELECT DeleteRight FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = "
                                    "'SALES' AND Object_Id = 110")),
              "2");

    ASSERT_TRUE(Kit::waitUntil([list] { return re::ActiveWindowForm() == list; }, "the groups active again"));
    ASSERT_TRUE(g->Locate(QStringLiteral("ID"), Variant(QStringLiteral("STORE")), {}));
    ASSERT_TRUE(clickRow(list->dbgMaster, list->dbgMaster->CurrentRow()));
    re::ProcessPending();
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
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(ID) FROM N_UserRights WHERE Comp_Id = '1'")),
              "ADMIN,SALES,STORE");
    list = groups();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(list->ActiveControl())));
    EXPECT_TRUE(re::PressKey(list, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUserRights>() == 0; }, "groups closed by Esc"));
}

}   // namespace QtRightsScreensTestUnit
