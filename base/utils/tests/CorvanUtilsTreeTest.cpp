/*
 * Checks the routines that turn records linked by a parent key into a tree view, list that tree in
 * a combo box, find nodes by key and delete a record with all that lies below it. A test fills an
 * in-memory dataset, has the tree built from it and compares the result as indented lines of text.
 * Nodes carry the key of their record and combo entries lead back to their nodes, so the order is
 * dataset, then tree, then combo. The dataset, tree and combo belong to the fixture and are new
 * for each test, but cases looped inside one test share them and must empty the dataset
 * themselves.
 */
#include "base/utils/uCorvanUtilsTree.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LogSpy.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace CorvanUtilsTreeTestUnit {

namespace {

// Holds bare pointers, so the texts must live until fill has copied them into the dataset.
// Literals do, but keys made at run time need an owner, as in the deep chain test.
struct Row {
    const char *Id;
    const char *Parent;   // nullptr: Null
    const char *Caption;
};

class TreeRoutines : public ::testing::Test {
public:
    // Public because a test body takes the address &TreeRoutines::OnScroll, which C++ does not
    // allow for a protected member named through the base class.
    void OnScroll(TDataSet *) { ++scrolls; }

protected:
    void SetUp() override
    {
        ds.AddFieldDef(QStringLiteral("Id"), TFieldType::ftString, 60);
        ds.AddFieldDef(QStringLiteral("Parent_Id"), TFieldType::ftString, 60);
        ds.AddFieldDef(QStringLiteral("Caption"), TFieldType::ftString, 60);
        // A second, numeric key, for building a tree whose node keys do not come from a text
        // field.
        ds.AddFieldDef(QStringLiteral("Num"), TFieldType::ftInteger);
        ds.CreateDataSet();
    }
    void fill(const QList<Row> &rows)
    {
        int n = 0;
        for (const Row &r : rows) {
            ds.Append();
            ds.FieldByName(QStringLiteral("Id"))->SetAsString(QString::fromUtf8(r.Id));
            // A null pointer leaves the field Null, while "" is stored as an empty text. The
            // builder has to take both as the top level.
            if (r.Parent) ds.FieldByName(QStringLiteral("Parent_Id"))->SetAsString(QString::fromUtf8(r.Parent));
            ds.FieldByName(QStringLiteral("Caption"))->SetAsString(QString::fromUtf8(r.Caption));
            // The first record gets 10, the second 20 and so on, so the number cannot be confused
            // with a position.
            ds.FieldByName(QStringLiteral("Num"))->SetAsInteger(++n * 10);
            ds.Post();
        }
        ds.First();
    }
    // The tree as lines: two blanks per level, then the node's text.
    QStringList shape()
    {
        QStringList lines;
        // GetNext goes down to the children before it moves on to the next sibling, so the lines
        // stand in the order of a fully expanded tree, whether or not the nodes are expanded.
        for (TTreeNode *n = tree.Items()->GetFirstNode(); n; n = n->GetNext())
            lines << QString(2 * n->Level(), QLatin1Char(' ')) + n->Text();
        return lines;
    }
    // Lists only the records the current filter lets through, and leaves the cursor at the end of
    // the dataset.
    QStringList ids()
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QStringLiteral("Id"))->AsString();
        return out;
    }
    // No key field is passed. The expectations show that the nodes get the value of Id as their
    // key.
    void redraw(bool showId = false) { RedrawDBTreeView(&ds, &tree, showId, QStringLiteral("Caption")); }

    TClientDataSet ds;
    TTreeView tree{nullptr};
    TComboBox combo{nullptr};
    int scrolls = 0;
};

struct ShapeCase {
    const char *Name;
    QList<Row> Rows;
    QStringList Expected;
    bool Logged;   // records out of reach of the top level are reported
};

}   // namespace

TEST_F(TreeRoutines, BuildsTheTreeOfEveryKindOfParentLinkWithoutLooping)
{
    // Records reachable from the top level come first, in dataset order at each level, and the
    // rest are added after them. In the cycle of P and Q, neither is reachable: P is met first and
    // goes to the top, Q goes below it, and P is not repeated under Q. With the missing parent, D
    // comes first in the dataset but its parent C exists, so C is the one moved to the top and D
    // stays below it.
    const QList<ShapeCase> cases = {
        {"two levels in dataset order",
         {{"B", nullptr, "Бета"}, {"A1", "A", "Алфа 1"}, {"A", nullptr, "Алфа"}, {"A11", "A1", "Алфа 1.1"}},
         {"Бета", "Алфа", "  Алфа 1", "    Алфа 1.1"},
         false},
        {"empty parent text is the top level", {{"A", "", "Алфа"}, {"B", "A", "Бета"}}, {"Алфа", "  Бета"}, false},
        {"a record that is its own parent is not put under itself",
         {{"R", nullptr, "Корен"}, {"X", "X", "Сам"}},
         {"Корен", "Сам"},
         true},
        {"a cycle of two is shown once at the top level",
         {{"R", nullptr, "Корен"}, {"P", "Q", "Пе"}, {"Q", "P", "Ку"}},
         {"Корен", "Пе", "  Ку"},
         true},
        {"a missing parent puts the record and its subtree at the top level",
         {{"D", "C", "Де"}, {"C", "НЯМА", "Це"}, {"R", nullptr, "Корен"}},
         {"Корен", "Це", "  Де"},
         true},
        {"a key met twice ends the branch instead of going round",
         {{"X", nullptr, "Хикс"}, {"Y", "X", "Игрек"}, {"X", "Y", "Хикс 2"}},
         {"Хикс", "  Игрек", "    Хикс 2"},
         false},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Only the dataset is emptied. The tree still shows the previous case, so redraw has to
        // clear it before building.
        ds.EmptyDataSet();
        fill(c.Rows);
        TLogSpy log;
        redraw();
        EXPECT_EQ(shape(), c.Expected);
        // One report for each build, however many records are out of reach: the cycle of two also
        // gives a single line.
        EXPECT_EQ(log.lines.size(), c.Logged ? 1 : 0) << log.lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(TreeRoutines, ADeepChainIsBuiltWholeAndDeletedWhole)
{
    // Deeper than any stack would take one frame per level.
    const int depth = 20000;
    // Owns the bytes of the keys. The rows only point into them, so this list must outlive the
    // call of fill.
    QList<QByteArray> keep;
    for (int i = 0; i < depth; ++i) keep << QByteArray::number(i);
    QList<Row> rows;
    // Record i has record i - 1 as its parent, and record 0 has none.
    for (int i = 0; i < depth; ++i) rows << Row{keep[i].constData(), i ? keep[i - 1].constData() : nullptr, "н"};
    fill(rows);
    redraw();
    ASSERT_EQ(tree.Items()->Count(), depth);
    TTreeNode *last = tree.Items()->GetFirstNode();
    while (last->GetFirstChild()) last = last->GetFirstChild();
    // Levels count from 0, so the deepest of 20000 nodes is at level 19999.
    EXPECT_EQ(last->Level(), depth - 1);
    EXPECT_EQ(TreeNodeKey(last), QString::number(depth - 1));

    // The parent chooser lists the chain indented by depth; the deepest node is found at its entry.
    FillTvItems(&combo, &tree, last);
    // The combo has one entry more than the tree, because entry 0 stands for the top level. In
    // this chain the node at level n is therefore entry n + 1, and the deepest one is entry 20000.
    ASSERT_EQ(combo.Items()->Count(), depth + 1);
    EXPECT_EQ(combo.ItemIndex(), depth);
    EXPECT_EQ(combo.Items()->ToStringList().value(depth), QString(2 * (depth - 1), QLatin1Char(' ')) + "н");
    EXPECT_EQ(TvItemIndex(&combo, last), depth);
    EXPECT_EQ(TvItemNode(&combo, depth), last);
    EXPECT_EQ(PosItemById(&tree, &ds, QString::number(depth - 1)), last);
    // Finding the deepest node also opened the way to it, up to the root.
    EXPECT_TRUE(tree.Items()->GetFirstNode()->Expanded());
    EXPECT_TRUE(IsTreeNodeBelow(last, tree.Items()->GetFirstNode()));
    // A cycle closed at the chain's end is refused as a move, and the nodes expand and collapse whole.
    EXPECT_THROW(tree.Items()->GetFirstNode()->MoveTo(last), Exception);
    tree.FullExpand();
    // Asks the parent, since the last node has no children to expand.
    EXPECT_TRUE(last->Parent()->Expanded());
    tree.FullCollapse();
    EXPECT_FALSE(last->Parent()->Expanded());
    // A node deleted from the chain's middle takes what lies below it; the chooser no longer names those.
    TTreeNode *middle = last;
    // Climbs 10000 levels from level 19999 to level 9999. Deleting that node takes 10001 nodes
    // with it and leaves those of levels 0 to 9998, which is depth / 2 - 1 = 9999.
    for (int i = 0; i < depth / 2; ++i) middle = middle->Parent();
    // Read before the deletion, because the node pointer may not be used afterwards.
    const int middleIndex = TvItemIndex(&combo, middle);
    ASSERT_GT(middleIndex, 0);
    tree.Items()->Delete(middle);
    EXPECT_EQ(tree.Items()->Count(), depth / 2 - 1);
    // The combo is not filled again, so its entries are still there, but those of deleted nodes
    // must answer null and not a dangling pointer.
    EXPECT_EQ(TvItemNode(&combo, middleIndex), nullptr);
    EXPECT_EQ(TvItemNode(&combo, depth), nullptr);
    EXPECT_NE(TvItemNode(&combo, 1), nullptr);
    redraw();

    // DeleteTree starts from the current record, so the cursor has to be on the root for the whole
    // chain to go.
    ASSERT_TRUE(OurLocate(&ds, QStringLiteral("Id"), QStringLiteral("0")));
    DeleteTree(&ds);
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(TreeRoutines, DeleteTreeTakesTheSubtreeChildrenBeforeParentsAndNothingElse)
{
    struct DeleteCase {
        const char *Name;
        QList<Row> Rows;
        const char *Deleted;
        QStringList Left;
        QStringList Order;   // the keys in the order they left the dataset
    };
    // Each record leaves after all that lies below it, and siblings go in dataset order: for A,
    // the branch A11, A1 is finished before A2 and then A itself. In the cycle, Q counts as a
    // child of P and goes first; P is already being handled, so it is not entered again from Q.
    const QList<DeleteCase> cases = {
        {"a root with two levels below it",
         {{"A", nullptr, "а"}, {"A1", "A", "а1"}, {"B", nullptr, "б"}, {"A11", "A1", "а11"}, {"A2", "A", "а2"}},
         "A",
         {"B"},
         {"A11", "A1", "A2", "A"}},
        {"a leaf", {{"A", nullptr, "а"}, {"A1", "A", "а1"}}, "A1", {"A"}, {"A1"}},
        {"a cycle closing below the record",
         {{"P", "Q", "п"}, {"Q", "P", "к"}, {"R", nullptr, "р"}},
         "P",
         {"R"},
         {"Q", "P"}},
        {"a record that is its own parent", {{"X", "X", "х"}, {"R", nullptr, "р"}}, "X", {"R"}, {"X"}},
    };
    for (const DeleteCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ds.EmptyDataSet();
        fill(c.Rows);
        QStringList order;
        ds.BeforeDelete =
            TDataSetNotifyEvent([&order](TDataSet *d) { order << d->FieldByName(QStringLiteral("Id"))->AsString(); });
        ASSERT_TRUE(OurLocate(&ds, QStringLiteral("Id"), QString::fromUtf8(c.Deleted)));
        TLogSpy log;
        DeleteTree(&ds);
        // The handler refers to a list that ends with this pass of the loop, so it must be gone
        // before the next case touches the dataset.
        ds.BeforeDelete = nullptr;
        EXPECT_EQ(order, c.Order);
        EXPECT_EQ(ids(), c.Left);
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(TreeRoutines, NodesShowTheIdOnRequestAndCarryAtMost32CharactersOfTheKey)
{
    // 40 characters are more than a node key holds. The caption shows the full Id, while the node
    // keeps only the first 32.
    const QByteArray longKey = QByteArray(40, 'K');
    fill({{"A", nullptr, "Алфа"}, {longKey.constData(), "A", "Дълъг"}});
    redraw(true);
    EXPECT_EQ(shape(), (QStringList{"Алфа (A)", QStringLiteral("  Дълъг (%1)").arg(QString::fromLatin1(longKey))}));
    TTreeNode *child = tree.Items()->GetFirstNode()->GetFirstChild();
    EXPECT_EQ(TreeNodeKey(child), QString(32, QLatin1Char('K')));

    // The search compares with the shortened key, so the full Id finds nothing and a caller has to
    // pass the first 32 characters.
    EXPECT_EQ(PosItemById(&tree, &ds, QString::fromLatin1(longKey)), nullptr);
    EXPECT_EQ(PosItemById(&tree, &ds, QString(32, QLatin1Char('K'))), child);
    EXPECT_EQ(tree.Selected(), child);
    EXPECT_TRUE(child->Expanded());
    EXPECT_TRUE(child->Parent()->Expanded());
    EXPECT_EQ(PosItemById(&tree, &ds, QStringLiteral("a")), nullptr) << "the key is compared exactly";
}

TEST_F(TreeRoutines, TheBuilderPutsBackTheFilterThePositionAndTheScrollHandlerAndRunsOnNodeForNumberKeys)
{
    fill({{"A", nullptr, "Алфа"}, {"A1", "A", "Алфа 1"}, {"B", nullptr, "Бета"}, {"B1", "B", "Бета 1"}});
    ds.SetFilter(QStringLiteral("Id <> 'B1'"));
    ds.SetFiltered(true);
    // Stands on A1, which the extra condition of the build below hides, so the builder has to find
    // its way back to a record it did not visit.
    ASSERT_TRUE(ds.Locate(QStringLiteral("Id"), Variant(QStringLiteral("A1"))));
    // Set after Locate, whose own move would otherwise be counted.
    ds.AfterScroll = TDataSetNotifyEvent(this, &TreeRoutines::OnScroll);
    QStringList visited;
    // The extra condition starts with AND because it is joined to another one. It keeps out A1,
    // and B1, which the dataset's own filter hides, does not appear either.
    DStoTV(
        &ds, &tree, QStringLiteral("Num"), QStringLiteral(" AND Id <> 'A1'"), false,
        [&visited](TDataSet *d, TTreeNode *n) {
            visited << d->FieldByName(QStringLiteral("Id"))->AsString() + QLatin1Char('=') + TreeNodeKey(n);
        },
        QStringLiteral("Caption"));
    EXPECT_EQ(shape(), (QStringList{"Алфа", "Бета"}));
    // During the callback the dataset stands on the record of the node, and the node already has
    // its key. A and B are the first and third records, hence 10 and 30.
    EXPECT_EQ(visited, (QStringList{"A=10", "B=30"}));
    EXPECT_EQ(ds.Filter(), QStringLiteral("Id <> 'B1'"));
    EXPECT_TRUE(ds.Filtered());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("A1"));
    // The build moves through the dataset, yet the handler hears nothing of it and is in place
    // again afterwards.
    EXPECT_EQ(scrolls, 0);
    EXPECT_TRUE(ds.AfterScroll);
}

TEST_F(TreeRoutines, AMissingFieldIsLoggedAndLeavesTheTreeEmpty)
{
    fill({{"A", nullptr, "Алфа"}});
    TLogSpy log;
    // The error does not reach the caller: it becomes one log line, and the dataset is left
    // unfiltered as it was.
    DStoTV(&ds, &tree, QStringLiteral("NoSuchKey"), QString(), false, {}, QStringLiteral("Caption"));
    EXPECT_EQ(tree.Items()->Count(), 0);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_FALSE(ds.Filtered());
}

TEST_F(TreeRoutines, OurLocateFindsByTextAndKeepsTheFilter)
{
    fill({{"A", nullptr, "Алфа"}, {"B", "A", "Бета"}, {"C", nullptr, "Гама"}});
    ds.SetFilter(QStringLiteral("Id <> 'C'"));
    ds.SetFiltered(true);
    EXPECT_TRUE(OurLocate(&ds, QStringLiteral("Caption"), QStringLiteral("Бета")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("B"));
    // The record exists but the filter hides it, so it counts as not found. The next search fails
    // because upper and lower case differ.
    EXPECT_FALSE(OurLocate(&ds, QStringLiteral("Caption"), QStringLiteral("Гама")));
    EXPECT_FALSE(OurLocate(&ds, QStringLiteral("Caption"), QStringLiteral("бета")));
    EXPECT_EQ(ds.Filter(), QStringLiteral("Id <> 'C'"));
    // Unlike the tree builder, this routine lets the error of an unknown field through to the
    // caller.
    EXPECT_THROW(OurLocate(&ds, QStringLiteral("NoSuchField"), QStringLiteral("x")), std::exception);
}

TEST_F(TreeRoutines, FillTvItemsIndentsByLevelAndSelectsTheNodeAsked)
{
    // An empty tree still gives the entry for the top level, which is selected when no node is
    // asked for.
    FillTvItems(&combo, &tree, nullptr);
    EXPECT_EQ(combo.Items()->ToStringList(), QStringList{QStringLiteral("Основен")});
    EXPECT_EQ(combo.ItemIndex(), 0);

    fill({{"A", nullptr, "Алфа"}, {"A1", "A", "Алфа 1"}, {"A11", "A1", "Алфа 1.1"}, {"B", nullptr, "Бета"}});
    redraw();
    // Items count from 0 in tree order, so item 2 is A11. Behind the top-level entry it becomes
    // combo entry 3.
    TTreeNode *a11 = tree.Items()->Item(2);
    FillTvItems(&combo, &tree, a11);
    EXPECT_EQ(combo.Items()->ToStringList(), (QStringList{"Основен", "Алфа", "  Алфа 1", "    Алфа 1.1", "Бета"}));
    EXPECT_EQ(combo.ItemIndex(), 3);
    EXPECT_EQ(TvItemNode(&combo, 3), a11);
    EXPECT_EQ(TvItemNode(&combo, 0), nullptr);
    EXPECT_EQ(TvItemIndex(&combo, a11), 3);

    // Added by hand at the end of the top level, so it has no record behind it and is listed as
    // entry 5, after the four nodes of the dataset.
    TTreeNode *stranger = tree.Items()->AddChild(nullptr, QStringLiteral("нов"));
    FillTvItems(&combo, &tree, nullptr);
    EXPECT_EQ(combo.ItemIndex(), 0);
    stranger->Delete();
    EXPECT_EQ(TvItemNode(&combo, 5), nullptr) << "a deleted node is no item's node any more";
}

TEST_F(TreeRoutines, ClearingFreesTheNodesAndTheirKeys)
{
    fill({{"A", nullptr, "Алфа"}, {"A1", "A", "Алфа 1"}});
    redraw();
    ASSERT_EQ(tree.Items()->Count(), 2);
    ClearDBTreeView(&ds, &tree);
    EXPECT_EQ(tree.Items()->Count(), 0);
    TTreeNode *n = tree.Items()->AddChild(nullptr, QStringLiteral("без ключ"));
    // A node added by hand has no key, and TreeNodeKeyOf tells this by a null pointer.
    EXPECT_EQ(TreeNodeKeyOf(n), nullptr);
    SetTreeNodeKey(n, QStringLiteral("НОВ"));
    EXPECT_EQ(TreeNodeKey(n), QStringLiteral("НОВ"));
    // The new build also removes the node added by hand, together with the key it was given, and
    // only the records' nodes remain.
    redraw();
    EXPECT_EQ(shape(), (QStringList{"Алфа", "  Алфа 1"}));
}

}   // namespace CorvanUtilsTreeTestUnit
