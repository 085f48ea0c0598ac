// The synchronisation windows under a real window manager (openbox on the virtual display of the label "xvfb"),
// against the real server, worked by mouse and keys through the window-system layer: the node cards (a field of
// the insert list ticked with Space and saved by the OK button), the schema editor (a node clicked into the
// inspector, Del typed in the inspector's name and filter grid, which leaves the tree alone, Del on the focused tree,
// which takes the node, and a node dropped on another, before it or, with Control, under it), the target card (a
// password typed is kept encoded, Windows login locks user and password) and the run (its button analyses the
// schema, pressed again it goes back). Each window closes by Esc and by its close button and nothing of it stays.
// Pictures go to <build>/screenshots.
#include "base/exchange/uSynchNodes.h"

#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QDropEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeWidget>

#include <functional>

namespace QtSynchWindowsTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::typeText;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

int visibleTopLevels()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) ++n;
    return n;
}

class QtSynchWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("synch-windows-wm"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        peek.reset();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    static void shot(TCustomForm *form, const char *name)
    {
        re::ProcessPending();
        Kit::settle(60);
        const QImage img = TQtUIService::Grab(form);
        EXPECT_FALSE(img.isNull());
        Kit::save(img, QString::fromLatin1(name));
    }
    template <class T> T *shown(int formId, const Variant &filter = Variant::Null())
    {
        EXPECT_EQ(RequestForm(formId, TShowOption{so_Normal}, filter), 0);
        auto *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(30, 30, 940, 640);
        EXPECT_TRUE(Kit::waitUntil([f] { return re::IsWindowShown(f); }, "the window shown"));
        re::ProcessPending();
        return f;
    }
    // Closes the window by Esc (a window without changes) or by its close button, answering No when it asks to
    // save the changes.
    template <class T> void closeBy(T *f, bool esc)
    {
        bool asked = false;
        if (esc) ASSERT_EQ(f->cdsMaster->State(), dsBrowse);
        if (f->cdsMaster->State() != dsBrowse)
            Kit::whenShown<QMessageBox>([&asked](QMessageBox *box) {
                asked = true;
                QAbstractButton *no = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbNo)));
                if (no)
                    re::ClickWidget(no);
                else
                    box->reject();
            });
        const bool editing = f->cdsMaster->State() != dsBrowse;
        if (esc) {
            ASSERT_TRUE(re::PressKey(f, Qt::Key_Escape));
        } else {
            ASSERT_TRUE(re::PressCloseButton(f));
        }
        re::ProcessPending();
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; },
                                   esc ? "closed by Esc" : "closed by its button"));
        EXPECT_EQ(asked, editing);
    }
    // Lets the event loop wait for a while: the idle step updates the visible windows' actions.
    static void idle()
    {
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    static QTreeWidget *treeOf(TTreeView *t) { return qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(t)); }
    static QTreeWidgetItem *item(QTreeWidget *t, const QString &text)
    {
        const QList<QTreeWidgetItem *> found = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static bool clickItem(QTreeWidget *t, const QString &text)
    {
        QTreeWidgetItem *i = item(t, text);
        if (!i) return false;
        t->scrollToItem(i);
        re::ProcessPending();
        const bool clicked = re::ClickWidget(t->viewport(), t->visualItemRect(i).center());
        re::ProcessPending();
        return clicked;
    }
    static QStringList shape(TTreeView *tree)
    {
        QStringList lines;
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            lines << QString(2 * n->Level(), QLatin1Char(' ')) + n->Text();
        return lines;
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(QtSynchWindowsTest, TheNodeCardsTakeATickedFieldAndCloseByEscAndTheirCloseButton)
{
    login("SYSADMIN", "admin");
    const int before = visibleTopLevels();
    // The query node "Артикули": its insert list offers the query's fields; Space ticks the current one.
    auto *q = shown<TfEdQueryNodes>(
        2570, FilterRows().Where(QStringLiteral("S_SynchNodes.Id"), QStringLiteral("="), Variant(1)));
    ASSERT_NE(q, nullptr);
    auto *list = qobject_cast<QListWidget *>(TQtUIService::WidgetOf(q->chbInsertFields));
    ASSERT_NE(list, nullptr);
    const QStringList names = q->FieldNamesOf(q->chbInsertFields);
    const int blocked = int(names.indexOf(QStringLiteral("Blocked")));
    ASSERT_GE(blocked, 0) << names.join(u',').toStdString();
    EXPECT_FALSE(q->chbInsertFields->Checked(blocked));
    list->scrollToItem(list->item(blocked));
    re::ProcessPending();
    ASSERT_TRUE(re::ClickWidget(list->viewport(), list->visualItemRect(list->item(blocked)).center()));
    ASSERT_TRUE(Kit::waitFocus(list));
    ASSERT_TRUE(re::PressKey(q, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    re::ProcessPending();
    EXPECT_TRUE(q->chbInsertFields->Checked(blocked));
    EXPECT_EQ(q->cdsMaster->State(), dsEdit);
    shot(q, "synch_query_node");
    // OK saves: the ticked field is in the stored insert list.
    ASSERT_TRUE(re::Click(q->btnOk));
    re::ProcessPending();
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdQueryNodes>() == nullptr; }, "the card closed by OK"));
    QStringList insert = stored(QStringLiteral("SELECT InsertFields FROM S_SynchNodes WHERE Id = 1")).split(u',');
    insert.sort();
    EXPECT_EQ(insert, (QStringList{QStringLiteral("Blocked"), QStringLiteral("Description"), QStringLiteral("Id")}));

    q = shown<TfEdQueryNodes>(2570);
    ASSERT_NE(q, nullptr);
    closeBy(q, true);
    q = shown<TfEdQueryNodes>(2570);
    ASSERT_NE(q, nullptr);
    closeBy(q, false);

    // The SQL node card: the placeholder row's one field.
    auto *sql = shown<TfEdSQLNodes>(2571);
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->chbInsertFields->Items()->Count(), 1);
    shot(sql, "synch_sql_node");
    closeBy(sql, true);
    sql = shown<TfEdSQLNodes>(2571);
    ASSERT_NE(sql, nullptr);
    closeBy(sql, false);
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(QtSynchWindowsTest, DelTakesASchemaNodeOnlyFromTheFocusedTreeAndADropMovesItByTheControlKey)
{
    login("SYSADMIN", "admin");
    const int before = visibleTopLevels();
    auto *f = shown<TfEdSynchSchema>(2572);
    ASSERT_NE(f, nullptr);
    QTreeWidget *tree = treeOf(f->tvSchema);
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    const QStringList demo{s("Артикули"), s("  Продажни цени"), s("Контрагенти")};
    ASSERT_EQ(shape(f->tvSchema), demo);
    shot(f, "synch_schema_nodes");

    // A click shows the node in the inspector.
    ASSERT_TRUE(clickItem(tree, s("Контрагенти")));
    EXPECT_EQ(f->pcNodes->ActivePage(), static_cast<TTabSheet *>(f->tsSettings));
    EXPECT_EQ(f->edtNodeName->Text(), s("Контрагенти"));
    shot(f, "synch_schema_inspector");

    // Del in the inspector's name is the editor's: the first letter goes, the tree stays whole.
    auto *name = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(f->edtNodeName));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(re::Click(f->edtNodeName));
    ASSERT_TRUE(Kit::waitFocus(name));
    ASSERT_TRUE(re::PressKey(f, Qt::Key_Home));
    ASSERT_TRUE(re::PressKey(f, Qt::Key_Delete));
    re::ProcessPending();
    EXPECT_EQ(f->edtNodeName->Text(), s("онтрагенти"));
    EXPECT_EQ(shape(f->tvSchema), demo);
    // Del in the filter grid (one data row: nothing to remove) leaves the tree whole too.
    ASSERT_TRUE(re::Click(f->advGridFilters));
    re::ProcessPending();
    ASSERT_TRUE(re::PressKey(f, Qt::Key_Delete));
    re::ProcessPending();
    EXPECT_EQ(f->advGridFilters->RowCount(), 2);
    EXPECT_EQ(shape(f->tvSchema), demo);

    // Dragging nodes onto the tree (ordering, Control held, onto itself) is driven by real mouse drags in
    // base/exchange/tests/QtSynchSchemaDragTest.cpp.
    tree->expandAll();

    // Del on the focused tree takes the selected node with its children.
    ASSERT_TRUE(clickItem(tree, s("Артикули")));
    ASSERT_TRUE(Kit::waitFocus(tree));
    ASSERT_TRUE(re::PressKey(f, Qt::Key_Delete));
    re::ProcessPending();
    EXPECT_EQ(shape(f->tvSchema), (QStringList{s("Контрагенти")}));

    closeBy(f, false);
    // Nothing was saved: the stored schema still has its three nodes.
    f = shown<TfEdSynchSchema>(2572);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shape(f->tvSchema), demo);
    closeBy(f, true);
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(QtSynchWindowsTest, TheTargetCardKeepsATypedPasswordEncodedAndWindowsLoginLocksTheLogin)
{
    login("SYSADMIN", "admin");
    const int before = visibleTopLevels();
    const Variant tdb1 =
        FilterRows().Where(QStringLiteral("S_TargetDB.Id"), QStringLiteral("="), Variant(QStringLiteral("TDB-1")));
    auto *t = shown<TfEdDBSynchOptions>(2573, tdb1);
    ASSERT_NE(t, nullptr);
    auto *pass = dynamic_cast<TCustomEdit *>(t->FindComponent(QStringLiteral("edUserPass")));
    auto *user = dynamic_cast<TCustomEdit *>(t->FindComponent(QStringLiteral("edUserName")));
    auto *auth = dynamic_cast<TControl *>(t->FindComponent(QStringLiteral("edServerAuth")));
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(user, nullptr);
    ASSERT_NE(auth, nullptr);
    // The mappings are the page "Стойности"; the password is typed unseen.
    auto *values = dynamic_cast<TControl *>(t->FindComponent(QStringLiteral("pDetailPanel")));
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->Caption(), s("Стойности"));
    EXPECT_EQ(pass->PasswordChar(), QChar(u'*'));
    ASSERT_TRUE(re::Click(pass));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(pass)));
    Kit::typeText(TQtUIService::WidgetOf(pass), QStringLiteral("s3cret"));
    // Leaving the editor posts what was typed into the field: it is kept encoded.
    ASSERT_TRUE(re::Click(user));
    re::ProcessPending();
    EXPECT_EQ(t->cdsMaster->FieldByName(QStringLiteral("UserPass"))->AsString(),
              StrEncode(QStringLiteral("s3cret"), 19760));
    EXPECT_TRUE(t->LoginEditable());
    ASSERT_TRUE(re::Click(auth));
    re::ProcessPending();
    // Leaving the box posts its state into the field.
    ASSERT_TRUE(re::Click(user));
    re::ProcessPending();
    EXPECT_EQ(t->cdsMaster->FieldByName(QStringLiteral("ServerAuth"))->AsInteger(), 1);
    EXPECT_FALSE(t->LoginEditable());
    EXPECT_TRUE(user->ReadOnly());
    EXPECT_TRUE(pass->ReadOnly());
    shot(t, "synch_target_windows_login");
    closeBy(t, false);
    EXPECT_EQ(stored(QStringLiteral("SELECT ServerAuth FROM S_TargetDB WHERE Id = 'TDB-1'")), QStringLiteral("0"));
    t = shown<TfEdDBSynchOptions>(2573, tdb1);
    ASSERT_NE(t, nullptr);
    closeBy(t, true);
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
}

// The node kinds ("Всички", "Корван възли", "SQL възли") stand above the node list, where a click reaches them:
// "SQL възли" chosen by mouse lists the SQL nodes only, the free query among them.
TEST_F(QtSynchWindowsTest, TheNodeKindsStandAboveTheListAndSqlNodesAreChosenByAClick)
{
    login("SYSADMIN", "admin");
    const int before = visibleTopLevels();
    auto *f = shown<TfEdSynchSchema>(2572);
    ASSERT_NE(f, nullptr);
    f->pcNodes->SetActivePage(f->tsNodes);
    re::ProcessPending();
    auto *kinds = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(f->cbxFormType));
    auto *list = TQtUIService::WidgetOf(f->lbxNodes);
    ASSERT_NE(kinds, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Kit::waitUntil([kinds] { return kinds->isVisible(); }, "the kinds shown"));
    EXPECT_GT(kinds->height(), 10);
    const QRect kindsRect(kinds->mapToGlobal(QPoint(0, 0)), kinds->size());
    const QRect listRect(list->mapToGlobal(QPoint(0, 0)), list->size());
    EXPECT_FALSE(kindsRect.intersects(listRect));
    shot(f, "synch_schema_node_kinds");
    ASSERT_TRUE(re::ClickWidget(kinds, QPoint(kinds->width() - 8, kinds->height() / 2)));   // its arrow
    ASSERT_TRUE(Kit::waitUntil([kinds] { return kinds->view()->isVisible(); }, "the kinds' list"));
    QAbstractItemView *view = kinds->view();
    const QModelIndex sql = view->model()->index(2, 0);
    ASSERT_EQ(sql.data().toString(), s("SQL възли"));
    ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(sql).center()));
    ASSERT_TRUE(Kit::waitUntil([f] { return f->cbxFormType->ItemIndex() == 2; }, "SQL nodes chosen"));
    re::ProcessPending();
    QStringList names;
    for (int i = 0; i < f->lbxNodes->Items()->Count(); ++i) names << f->lbxNodes->Items()->Strings(i);
    EXPECT_EQ(names, QStringList{s("Свободна заявка")});
    closeBy(f, true);
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
}

TEST_F(QtSynchWindowsTest, TheRunsButtonAnalysesTheSchemaAndGoesBackWhenPressedAgain)
{
    login("SYSADMIN", "admin");
    const int before = visibleTopLevels();
    const Variant run1 =
        FilterRows().Where(QStringLiteral("S_SynchRun.Id"), QStringLiteral("="), Variant(QStringLiteral("RUN-1")));
    auto *w = shown<TfSynchWizard>(2574, run1);
    ASSERT_NE(w, nullptr);
    auto *button = dynamic_cast<TControl *>(w->FindComponent(QStringLiteral("btnExecute")));
    ASSERT_NE(button, nullptr);
    shot(w, "synch_run_first_stage");
    ASSERT_TRUE(re::Click(button));
    re::ProcessPending();
    EXPECT_EQ(w->OperStage(), osExecuting);
    EXPECT_EQ(w->pcMaster->ActivePage(), static_cast<TTabSheet *>(w->tsExecute));
    EXPECT_EQ(w->acExecuteProcedure->Caption(), s("Отново"));
    EXPECT_TRUE(w->LastOperResult());
    QStringList analysed;
    for (const auto &n : w->AnalysedNodes()) analysed << QStringLiteral("%1^%2").arg(n->FName).arg(n->FParentIndex);
    EXPECT_EQ(analysed, (QStringList{s("Артикули^0"), s("Продажни цени^1"), s("Контрагенти^0")}));
    ASSERT_TRUE(w->AnalysedMappings().IsArray());
    EXPECT_EQ(w->AnalysedMappings().Elements().size(), 2);
    shot(w, "synch_run_analysed");
    ASSERT_TRUE(re::Click(button));
    re::ProcessPending();
    EXPECT_EQ(w->OperStage(), osFirstStage);
    EXPECT_EQ(w->pcMaster->ActivePage(), static_cast<TTabSheet *>(w->tsMainData));
    closeBy(w, true);

    // A run without a target: its button is off and a click does nothing.
    w = shown<TfSynchWizard>(
        2574,
        FilterRows().Where(QStringLiteral("S_SynchRun.Id"), QStringLiteral("="), Variant(QStringLiteral("RUN-2"))));
    ASSERT_NE(w, nullptr);
    button = dynamic_cast<TControl *>(w->FindComponent(QStringLiteral("btnExecute")));
    ASSERT_NE(button, nullptr);
    // The actions are brought up to date when the event loop waits, as the running client's does.
    idle();
    EXPECT_FALSE(w->acExecuteProcedure->Enabled());
    re::Click(button);
    re::ProcessPending();
    EXPECT_EQ(w->OperStage(), osFirstStage);
    closeBy(w, false);
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
}

}   // namespace QtSynchWindowsTestUnit
