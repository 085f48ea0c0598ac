// Database synchronisation against the real application server: the node cards' field lists from the catalogue's
// query and the placeholder query, the schema editor's node list (read with DECLARE/SET through RequestValue -1),
// its drops, moves and XML, the target card's password and login rules, and the run's analysis of the demo schema.
#include "base/exchange/uSynchNodes.h"

#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"
#include "testkit/Variants.h"

#include <gtest/gtest.h>

namespace SynchScreensTestUnit {

namespace {
// The expected texts are Cyrillic literals held as UTF-8 bytes, so they are decoded here before
// any comparison. Leading spaces are kept: "  Продажни цени" is how shape() renders a node one
// level deep.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Tests open real screens by form number, drive them through their handlers, read the widgets back
// as string lists and check what reached the database through a separate session.
class SynchScreensTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("synch-screens")); }
    // Screens go first, then the second session, and the base fixture's teardown last, because
    // both were set up on top of what the base provides.
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // Asks for the form by number, with an optional row filter, and returns the open screen of
    // type T. A refused request is recorded without stopping the test, so callers assert that the
    // pointer is not null before using it.
    template <class T> T *open(int formId, const Variant &filter = Variant::Null())
    {
        EXPECT_EQ(RequestForm(formId, {so_Normal}, filter), 0);
        // Pending messages are handled before the lookup, so work the form queued while opening is
        // done before a test reads its widgets.
        Application()->ProcessMessages();
        return FindOpenScreen<T>();
    }
    static QStringList items(TCustomListBox *l)
    {
        QStringList out;
        for (int i = 0; i < l->Items()->Count(); ++i) out << l->Items()->Strings(i);
        return out;
    }
    // Flattens the tree into one line per node, two spaces per level, with children straight after
    // their parent. A root "Артикули" with one child gives "Артикули", "  Продажни цени", so a
    // single list comparison checks order and nesting together.
    static QStringList shape(TTreeView *tree)
    {
        QStringList lines;
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            lines << QString(2 * n->Level(), QLatin1Char(' ')) + n->Text();
        return lines;
    }
    // Returns the first match in tree order, so of two nodes with the same text the upper one is
    // taken. A null result, when nothing matches, would be read by AddNewTreeNode as a drop on
    // empty space.
    static TTreeNode *node(TTreeView *tree, const QString &text)
    {
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
    // Reads one value through a session of its own, so the answer is what the server holds and not
    // what the screen's dataset still has in memory. The session is opened on the first call and
    // reused by later ones.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // Empty until stored() is first called; TearDown() releases it before the base fixture goes.
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(SynchScreensTest, TheSchemaEditorListsTheNodesOfEachKindThroughOneDeclaredStatement)
{
    login("SYSADMIN", "admin");
    auto *f = open<TfEdSynchSchema>(2572);
    ASSERT_NE(f, nullptr);
    // The editor opens with type 1 chosen, so the first list must equal the one expected for type
    // 1 in the table below.
    EXPECT_EQ(f->cbxFormType->ItemIndex(), 1);
    EXPECT_EQ(items(f->lbxNodes), (QStringList{s("Артикули"), s("Продажни цени"), s("Контрагенти")}));
    // Type 0 lists the nodes of both other types together: three of type 1 and one of type 2 make
    // four. The order 0, 2, 1 changes the list on every pass (3 to 4 to 1 to 3 names), so a list
    // that was not refilled, or was appended to, would show.
    const struct {
        int type;
        QStringList names;
    } cases[] = {{0, {s("Артикули"), s("Продажни цени"), s("Контрагенти"), s("Свободна заявка")}},
                 {2, {s("Свободна заявка")}},
                 {1, {s("Артикули"), s("Продажни цени"), s("Контрагенти")}}};
    for (const auto &c : cases) {
        f->cbxFormType->SetItemIndex(c.type);
        // The index is set from code, so the change handler is called by hand to refill the list.
        f->cbxFormTypeChange(f->cbxFormType);
        EXPECT_EQ(items(f->lbxNodes), c.names) << c.type;
    }
    // A null column of a node row is carried as "n/a".
    auto *prices = dynamic_cast<TNodeData *>(f->lbxNodes->Items()->Objects(1));
    // Index 1 is "Продажни цени" because the last pass of the loop left type 1 selected.
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(prices->MainFilter, QStringLiteral("n/a"));
    EXPECT_EQ(prices->Description, QStringLiteral("n/a"));
    // Errors that a screen logs instead of raising would otherwise go unnoticed; the log is
    // printed when the check fails.
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

// Each step works on the tree left by the one before, so the expected shapes have to be read from
// the top down: three nodes from the stored schema, five after two drops, the same five through
// the moves and saves, two after the delete. A step inserted in the middle changes the root
// numbers used further on.
TEST_F(SynchScreensTest, TheSchemaTreeTakesDropsMovesByModeAndSavesTheSameXmlTwice)
{
    login("SYSADMIN", "admin");
    auto *f = open<TfEdSynchSchema>(2572);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shape(f->tvSchema), (QStringList{s("Артикули"), s("  Продажни цени"), s("Контрагенти")}));
    const QString before = f->TreeToXML();
    // Shows that a flag kept in the stored schema is read into the tree's nodes and written out
    // again, not just their names and nesting.
    EXPECT_TRUE(before.contains(QStringLiteral("<ExportBeforeParent>1</ExportBeforeParent>")));

    // A node of the list dropped on empty space and on a node.
    f->AddNewTreeNode(nullptr, dynamic_cast<TNodeData *>(f->lbxNodes->Items()->Objects(2)));
    // Two roots are called "Контрагенти" by now, the stored one and the one just dropped. node()
    // finds the upper, which is why "Артикули" appears under the first of them and the second
    // stays without children.
    f->AddNewTreeNode(node(f->tvSchema, s("Контрагенти")), dynamic_cast<TNodeData *>(f->lbxNodes->Items()->Objects(0)));
    // Dropping nodes puts the record into edit state, which the later save relies on.
    EXPECT_EQ(f->cdsMaster->State(), dsEdit);
    EXPECT_EQ(shape(f->tvSchema),
              (QStringList{s("Артикули"), s("  Продажни цени"), s("Контрагенти"), s("  Артикули"), s("Контрагенти")}));
    // Ordering: the moved node goes before the target; inserting (Control held): it becomes the target's last child.
    TTreeNode *last = f->tvSchema->Items()->Root(2);
    // The target is the first argument and the moved node the second. The childless "Контрагенти"
    // at root 2 goes before "Артикули" at root 0 and so becomes the new root 0, while the other
    // two roots shift down with their children.
    f->MoveTreeNode(f->tvSchema->Items()->Root(0), last);
    EXPECT_EQ(shape(f->tvSchema),
              (QStringList{s("Контрагенти"), s("Артикули"), s("  Продажни цени"), s("Контрагенти"), s("  Артикули")}));
    Word ctrl = VK_CONTROL;
    f->FormKeyDown(f, ctrl, 0);
    EXPECT_EQ(f->TreeMode(), tmInsert);
    EXPECT_EQ(f->lTreeMode->Caption(), s("Вмъкване"));
    // Root 1, "Артикули", is the target and root 0, the childless "Контрагенти", is moved. It
    // lands after "Продажни цени" as the last child, which leaves two roots.
    f->MoveTreeNode(f->tvSchema->Items()->Root(1), f->tvSchema->Items()->Root(0));
    EXPECT_EQ(
        shape(f->tvSchema),
        (QStringList{s("Артикули"), s("  Продажни цени"), s("  Контрагенти"), s("Контрагенти"), s("  Артикули")}));
    // Releasing the key returns to ordering; without it the refused moves below would be tried in
    // the inserting mode.
    f->FormKeyUp(f, ctrl, 0);
    EXPECT_EQ(f->TreeMode(), tmOrder);
    // Onto itself or into its own branch: nothing changes.
    const QStringList now = shape(f->tvSchema);
    f->MoveTreeNode(f->tvSchema->Items()->Root(0), f->tvSchema->Items()->Root(0));
    // The target here is a child of the moved node. Carrying out such a move would hang the branch
    // beneath itself, cut off from the roots.
    f->MoveTreeNode(f->tvSchema->Items()->Root(0)->GetFirstChild(), f->tvSchema->Items()->Root(0));
    // A move without a target is ignored, unlike AddNewTreeNode, which takes a null target as a
    // request for a new root.
    f->MoveTreeNode(nullptr, f->tvSchema->Items()->Root(0));
    EXPECT_EQ(shape(f->tvSchema), now);

    // The inspector: A's name edited, then B clicked, then saved: A keeps its name; B's edit is saved.
    TTreeNode *a = f->tvSchema->Items()->Root(0);
    f->tvSchema->SetSelected(a);
    // Selecting from code is followed by the click handler, which brings up the settings page for
    // the selected node.
    f->tvSchemaClick(f->tvSchema);
    EXPECT_EQ(f->pcNodes->ActivePage(), static_cast<TTabSheet *>(f->tsSettings));
    // The text stays in the edit box: clicking B before a save drops it, which the check on the
    // stored XML below confirms.
    f->edtNodeName->SetText(s("Стоки"));
    TTreeNode *b = f->tvSchema->Items()->Root(1);
    f->tvSchema->SetSelected(b);
    f->tvSchemaClick(f->tvSchema);
    // B is still the selected node when the save runs, so the check box belongs to B and needs no
    // further click to be taken over.
    f->chbBeforeParent->SetChecked(true);
    f->acSaveExecute(f);
    EXPECT_TRUE(f->pblSuccessSave);
    const QString saved = stored(QStringLiteral("SELECT SchemeTree FROM S_SynchSchema WHERE Id = 'SCH-1'"));
    EXPECT_FALSE(saved.contains(s("Стоки")));
    // The tree is written out again after the save and must match the stored text character for
    // character, so saving leaves the screen and the database in agreement.
    EXPECT_EQ(f->TreeToXML(), saved);
    // Saved again after the record is read anew: the same text (the tree is rebuilt, not appended).
    f->acEditRecordExecute(f);
    f->acSaveExecute(f);
    EXPECT_EQ(stored(QStringLiteral("SELECT SchemeTree FROM S_SynchSchema WHERE Id = 'SCH-1'")), saved);
    // A reload that appended to the tree would give ten lines here instead of five.
    EXPECT_EQ(shape(f->tvSchema).size(), 5);
    // Delete takes the node with its children.
    f->tvSchema->SetSelected(f->tvSchema->Items()->Root(0));
    // The action works on the selection. Root 0 holds "Продажни цени" and "Контрагенти", so three
    // of the five lines disappear and the other root keeps its child.
    f->acDeleteTreeNodeExecute(f);
    EXPECT_EQ(shape(f->tvSchema), (QStringList{s("Контрагенти"), s("  Артикули")}));
}

TEST_F(SynchScreensTest, NodeCardsOfferTheQuerysFieldsOrThePlaceholderRow)
{
    login("SYSADMIN", "admin");
    // The key is given as a number here, while the target and run cards below are filtered by text
    // keys.
    auto *q = open<TfEdQueryNodes>(
        2570, FilterRows().Where(QStringLiteral("S_SynchNodes.Id"), QStringLiteral("="), Variant(1)));
    ASSERT_NE(q, nullptr);
    const QStringList fields = q->FieldNamesOf(q->chbInsertFields);
    EXPECT_TRUE(fields.contains(QStringLiteral("Description")));
    // The checked names come back joined with commas. They are sorted before the comparison, so
    // the test does not depend on the order of the fields in the list.
    QStringList checked = q->GetCheckedFields(q->chbInsertFields).split(u',');
    checked.sort();
    EXPECT_EQ(checked, (QStringList{QStringLiteral("Description"), QStringLiteral("Id")}));
    EXPECT_EQ(q->GetCheckedFields(q->chbUpdateFields), QStringLiteral("Description"));
    // Row 0 is the heading, so a count of 3 means two filter rows, and Cells(0, 1) is the first
    // column of the first of them.
    EXPECT_EQ(q->advGridFilters->RowCount(), 3);
    EXPECT_EQ(q->advGridFilters->Cells(0, 1), QStringLiteral("Blocked"));
    // Filter grid keys: Delete removes a row while two are there; Down on the last adds one.
    q->advGridFilters->SelectCell(0, 2);
    Word del = VK_DELETE;
    q->advGridFiltersKeyDown(q->advGridFilters, del, 0);
    EXPECT_EQ(q->advGridFilters->RowCount(), 2);
    // The key is handed over in a variable that a key handler may clear, so it is set again before
    // the second press.
    del = VK_DELETE;
    q->advGridFiltersKeyDown(q->advGridFilters, del, 0);
    EXPECT_EQ(q->advGridFilters->RowCount(), 2);   // one data row stays
    Word down = VK_DOWN;
    // Row 1 is the last row now that one data row is left, which is the condition for Down to add
    // another: the count goes from 2 back to 3.
    q->advGridFilters->SelectCell(0, 1);
    q->advGridFiltersKeyDown(q->advGridFilters, down, 0);
    EXPECT_EQ(q->advGridFilters->RowCount(), 3);
    // Editing the filter grid must mark the record as being edited, though the grid's cells are
    // not the dataset's own fields.
    EXPECT_EQ(q->cdsMaster->State(), dsEdit);
    // Cancelling drops the grid's changes, so no edit is pending when the screens are freed.
    q->acCancelExecute(q);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    // q points to a freed screen after this call and must not be used until it is assigned again.
    FreeScreens();
    q = open<TfEdQueryNodes>(2570);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->cdsMaster->RecordCount(), 3);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();

    auto *sqlNodes = open<TfEdSQLNodes>(2571);
    ASSERT_NE(sqlNodes, nullptr);
    // The list shows one text and keeps another as the field's name. For the placeholder row the
    // shown text is "2", while FieldNamesOf answers "1", so the two calls are not interchangeable.
    EXPECT_EQ(items(sqlNodes->chbInsertFields), QStringList{QStringLiteral("2")});
    EXPECT_EQ(sqlNodes->FieldNamesOf(sqlNodes->chbInsertFields), QStringList{QStringLiteral("1")});
}

TEST_F(SynchScreensTest, TheTargetsPasswordIsStoredEncodedAndWindowsLoginLocksUserAndPassword)
{
    login("SYSADMIN", "admin");
    auto *t = open<TfEdDBSynchOptions>(
        2573,
        FilterRows().Where(QStringLiteral("S_TargetDB.Id"), QStringLiteral("="), Variant(QStringLiteral("TDB-1"))));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cdsDetail->RecordCount(), 2);   // the target's value mappings
    t->acEditRecordExecute(t);
    t->cdsMaster->FieldByName(QStringLiteral("UserPass"))->SetAsString(QStringLiteral("s3cret"));
    // The plain text is replaced by its encoded form as soon as the field is set, before anything
    // is saved.
    EXPECT_EQ(t->cdsMaster->FieldByName(QStringLiteral("UserPass"))->AsString(),
              StrEncode(QStringLiteral("s3cret"), 19760));
    // Checked before the switch as well, so the later false is known to come from ServerAuth and
    // not from the card's starting state.
    EXPECT_TRUE(t->LoginEditable());
    t->cdsMaster->FieldByName(QStringLiteral("ServerAuth"))->SetAsInteger(1);
    EXPECT_FALSE(t->LoginEditable());
    t->acSaveExecute(t);
    // Comparing with a single StrEncode also shows that saving does not encode the already encoded
    // value a second time.
    EXPECT_EQ(stored(QStringLiteral("SELECT UserPass FROM S_TargetDB WHERE Id = 'TDB-1'")),
              StrEncode(QStringLiteral("s3cret"), 19760));
}

TEST_F(SynchScreensTest, TheRunAnalysesTheSchemaWithParentPositionsAndFiltersAndReadsTheMappings)
{
    login("SYSADMIN", "admin");
    auto *w = open<TfSynchWizard>(
        2574,
        FilterRows().Where(QStringLiteral("S_SynchRun.Id"), QStringLiteral("="), Variant(QStringLiteral("RUN-1"))));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OperStage(), osFirstStage);
    EXPECT_EQ(w->acExecuteProcedure->Caption(), s("Изпълни"));
    // The update handler is called by hand to work out whether the action is enabled at this
    // moment.
    w->acExecuteProcedureUpdate(w);
    EXPECT_TRUE(w->acExecuteProcedure->Enabled());
    w->acExecuteProcedureExecute(w);
    // The stage stays at executing after the run is done; the new caption tells that the next
    // press goes back instead of running again.
    EXPECT_EQ(w->OperStage(), osExecuting);
    EXPECT_EQ(w->acExecuteProcedure->Caption(), s("Отново"));
    EXPECT_TRUE(w->LastOperResult());
    const auto &nodes = w->AnalysedNodes();
    ASSERT_EQ(nodes.size(), 3);
    QStringList list;
    // Each node is written as name, "^", parent position, and "b" if it is exported before its
    // parent. Position 0 means no parent and real ones count from 1: "Продажни цени^1b" has the
    // first node, "Артикули", as its parent, although that node's index in the list is 0.
    for (const auto &n : nodes)
        list << QStringLiteral("%1^%2%3").arg(n->FName).arg(n->FParentIndex).arg(n->FBeforeParent ? "b" : "");
    EXPECT_EQ(list, (QStringList{s("Артикули^0"), s("Продажни цени^1b"), s("Контрагенти^0")}));
    // The main filter becomes an array of rows with four texts each: field, sign, value and the
    // word joining it to the next row. The first row ends with AND and the last with an empty
    // text, as nothing follows it.
    EXPECT_EQ(VariantText(nodes[0]->FMainFilterVariant),
              QStringLiteral("0[0[String:Blocked,String:=,String:0,String:AND],"
                             "0[String:Measure_Id,String:=,String:бр,String:]]"));
    EXPECT_TRUE(nodes[2]->FMainFilterVariant.IsNull());   // not XML: logged, the analysis goes on
    // This run is expected to log, so the log is searched for the message instead of being
    // required to be empty.
    EXPECT_TRUE(logged.join(u'\n').contains(s(" at XML : \r\nне е XML"))) << logged.join(u'\n').toStdString();
    // The mappings of the target, read with the bare row.
    ASSERT_TRUE(w->AnalysedMappings().IsArray());
    EXPECT_EQ(w->AnalysedMappings().Elements().size(), 2);
    // Pressed again: back to the first stage and page.
    w->acExecuteProcedureExecute(w);
    // The second press runs no new analysis; it resets the stage and the page so that the run can
    // be started over.
    EXPECT_EQ(w->OperStage(), osFirstStage);
    EXPECT_EQ(w->pcMaster->ActivePage(), static_cast<TTabSheet *>(w->tsMainData));

    // A record without a target: the action is off in the first stage.
    auto *none = open<TfSynchWizard>(
        2574,
        FilterRows().Where(QStringLiteral("S_SynchRun.Id"), QStringLiteral("="), Variant(QStringLiteral("RUN-2"))));
    ASSERT_NE(none, nullptr);
    none->acExecuteProcedureUpdate(none);
    EXPECT_FALSE(none->acExecuteProcedure->Enabled());
}

}   // namespace SynchScreensTestUnit
