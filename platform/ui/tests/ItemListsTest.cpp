// Item lists of list-like controls: the chosen item, the selection and the check marks belong to the item,
// so they move with it when other items are inserted, deleted, moved or sorted; objects stay with their texts.
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ItemListsTestUnit {

namespace {

using ItemLists = UiTest;

// Puts list boxes, combo boxes and check lists through edits of their items and checks that state
// kept per item ends up at the item's new index. The parameterised test runs one operation per
// case through apply() on all three controls and compares the outcome with the text expected in
// FollowCase. The other tests cover multiple selection, sorted insertion, comma text, dragging
// within a list and the per-item look, where a handler may take the decision over from the list.
enum class Op { DeleteBefore, DeleteChosen, DeleteAfter, InsertBefore, InsertAfter, MoveToFront, Rename, Clear };

// The name becomes part of the generated test name, so it has to be unique among the cases and
// made of letters, digits or underscores.
struct FollowCase {
    const char *name;
    Op op;
    QString chosenAfter;   // text of the chosen item afterwards; empty: none
};

// Performs one edit relative to the chosen index. DeleteBefore needs an item in front of it and
// DeleteAfter one behind it; with chosen 2 of five items they delete indexes 1 and 3. InsertAfter
// passes Count() as the index, which appends.
void apply(TItemList *items, Op op, int chosen)
{
    switch (op) {
    case Op::DeleteBefore:
        items->Delete(chosen - 1);
        break;
    case Op::DeleteChosen:
        items->Delete(chosen);
        break;
    case Op::DeleteAfter:
        items->Delete(chosen + 1);
        break;
    case Op::InsertBefore:
        items->Insert(0, "new");
        break;
    case Op::InsertAfter:
        items->Insert(items->Count(), "new");
        break;
    case Op::MoveToFront:
        items->Move(chosen, 0);
        break;
    case Op::Rename:
        items->SetStrings(chosen, "C2");
        break;
    case Op::Clear:
        items->Clear();
        break;
    }
}

class ChosenItemFollows : public UiTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(ChosenItemFollows, InListBoxComboBoxAndCheckList)
{
    const FollowCase c = GetParam();
    TComponent objs(nullptr);
    // The objects are declared before the controls and so outlive them, which keeps the pointers
    // held by the item lists valid until the controls are gone.
    QList<TComponent *> tags;
    for (int i = 0; i < 5; ++i) tags << new TComponent(&objs);
    const QStringList texts{"A", "B", "C", "D", "E"};
    auto fill = [&](TItemList *items) {
        for (int i = 0; i < texts.size(); ++i) items->AddObject(texts[i], tags[i]);
    };
    // Checks the item by text and object, not by a fixed index, since the index differs per case:
    // C ends at 1 after DeleteBefore, at 3 after InsertBefore and at 0 after MoveToFront. A
    // failing ASSERT_GE leaves just this lambda, so the remaining controls are still tested.
    auto expectChosen = [&](const char *what, TItemList *items, int index) {
        SCOPED_TRACE(what);
        if (c.chosenAfter.isEmpty()) {
            EXPECT_EQ(index, -1);
            return;
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(items->Strings(index), c.chosenAfter);
        EXPECT_EQ(items->Objects(index), tags[2]) << "the object stays with its item";
    };

    TListBox lb(nullptr);
    fill(lb.Items());
    lb.SetItemIndex(2);
    apply(lb.Items(), c.op, 2);
    expectChosen("list box", lb.Items(), lb.ItemIndex());
    EXPECT_EQ(lb.SelCount(), c.chosenAfter.isEmpty() ? 0 : 1);

    TComboBox cb(nullptr);
    cb.SetStyle(csDropDownList);
    fill(cb.Items());
    cb.SetItemIndex(2);
    apply(cb.Items(), c.op, 2);
    expectChosen("combo box", cb.Items(), cb.ItemIndex());
    // The text is compared with the expected one where the chosen item survives under its old
    // name.
    EXPECT_EQ(cb.Text(), c.op == Op::Rename || c.chosenAfter.isEmpty() ? cb.Text() : c.chosenAfter);

    TCheckListBox cl(nullptr);
    fill(cl.Items());
    // Here the check mark on C plays the part of the chosen item, while the disabled state sits on
    // its neighbour B, so two kinds of per-item state travel at once.
    cl.SetChecked(2, true);
    cl.SetItemEnabled(1, false);
    apply(cl.Items(), c.op, 2);
    // Stays -1 when no item is checked, which is the value expectChosen wants once C is deleted or
    // the list is cleared.
    int checked = -1;
    for (int i = 0; i < cl.Items()->Count(); ++i) {
        if (cl.Checked(i)) {
            EXPECT_EQ(checked, -1) << "one check mark only";
            checked = i;
        }
        // In DeleteBefore it is B itself that goes, so every remaining item must be enabled; a
        // disabled state left behind at index 1 would show up on C.
        EXPECT_EQ(cl.ItemEnabled(i), cl.Items()->Strings(i) != "B") << "only B is disabled, wherever it is";
    }
    expectChosen("check list", cl.Items(), checked);
}

INSTANTIATE_TEST_SUITE_P(Ops, ChosenItemFollows,
                         ::testing::Values(FollowCase{"DeleteBefore", Op::DeleteBefore, "C"},
                                           FollowCase{"DeleteChosen", Op::DeleteChosen, ""},
                                           FollowCase{"DeleteAfter", Op::DeleteAfter, "C"},
                                           FollowCase{"InsertBefore", Op::InsertBefore, "C"},
                                           FollowCase{"InsertAfter", Op::InsertAfter, "C"},
                                           FollowCase{"MoveToFront", Op::MoveToFront, "C"},
                                           FollowCase{"Rename", Op::Rename, "C2"}, FollowCase{"Clear", Op::Clear, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ItemLists, MultiSelectionFollowsItsItems)
{
    TListBox lb(nullptr);
    lb.SetMultiSelect(true);
    lb.Items()->Assign(QStringList{"a", "b", "c", "d"});
    lb.SetSelected(1, true);
    lb.SetSelected(3, true);
    // Selected are b and d at 1 and 3. Deleting a moves them to 0 and 2, and inserting x at 1
    // moves d back to 3. Had the selection stayed with the indexes, x would be selected in place
    // of b.
    lb.Items()->Delete(0);
    lb.Items()->Insert(1, "x");
    QStringList selected;
    for (int i = 0; i < lb.Items()->Count(); ++i)
        if (lb.Selected(i)) selected << lb.Items()->Strings(i);
    EXPECT_EQ(selected, (QStringList{"b", "d"}));
    EXPECT_EQ(lb.SelCount(), 2);
}

TEST_F(ItemLists, SortedListBoxAddsInOrderAndAnswersTheItemsPlace)
{
    TListBox lb(nullptr);
    TCheckListBox cl(nullptr);
    // Both boxes are cast to their common base, because a braced list in a range-for needs one
    // element type.
    for (TCustomListBox *box : {static_cast<TCustomListBox *>(&lb), static_cast<TCustomListBox *>(&cl)}) {
        box->Items()->Assign(QStringList{"Пловдив", "София", "Варна"});
        box->SetSorted(true);
        EXPECT_EQ(box->Items()->ToStringList(), (QStringList{"Варна", "Пловдив", "София"}));
        TComponent tag(nullptr);
        const int i = box->Items()->AddObject("Бургас", &tag);
        EXPECT_EQ(i, 0) << "Add answers where the item went";
        EXPECT_EQ(box->Items()->Strings(i), "Бургас");
        EXPECT_EQ(box->Items()->Objects(i), &tag);
        // The sorted list is now Бургас, Варна, Пловдив, София, so Русе goes in at 3, before
        // София.
        EXPECT_EQ(box->Items()->Add("Русе"), 3);
        EXPECT_EQ(box->Items()->ToStringList(), (QStringList{"Бургас", "Варна", "Пловдив", "Русе", "София"}));
    }
    // The check mark set through the answered index is on the added item.
    cl.Items()->Clear();
    // This list is still sorted from the loop above, which is why the two additions below do not
    // land at the end.
    cl.Items()->Assign(QStringList{"b", "d"});
    // Add runs before SetChecked, so the index is the one after insertion: "a" answers 0, giving
    // a, b, d, and "c" then answers 2. The mark on "a" has to stay at 0 through the second
    // insertion.
    cl.SetChecked(cl.Items()->Add("a"), true);
    cl.SetChecked(cl.Items()->Add("c"), true);
    EXPECT_TRUE(cl.Checked(0));
    EXPECT_FALSE(cl.Checked(1));
    EXPECT_TRUE(cl.Checked(2));
    EXPECT_FALSE(cl.Checked(3));
}

TEST_F(ItemLists, CommaTextQuotesALoneEmptyItem)
{
    TItemList l;
    l.Add(QString());
    // Without the quotes a single empty item would give an empty string, which could not be told
    // from a list without items.
    EXPECT_EQ(l.CommaText(), "\"\"");
    l.Add("a b");
    // With a second item the comma already shows that an empty one precedes it, so it goes
    // unquoted; "a b" is quoted for its space.
    EXPECT_EQ(l.CommaText(), ",\"a b\"");
}

}   // namespace

// ItemDragOver takes the index dragged from and the index dragged over, and answers whether the
// drag goes on. Without a handler it also performs the move itself.
TEST_F(ItemLists, AnItemDraggedWithinItsListMovesThereUnlessItsHandlerSaysOtherwise)
{
    TCheckListBox cl(nullptr);
    cl.Items()->Assign(QStringList{"a", "b", "c", "d"});
    cl.SetChecked(3, true);
    // Without a handler the dragged item moves with its check mark and becomes the chosen item; over no item the
    // drag ends and nothing moves.
    EXPECT_TRUE(cl.ItemDragOver(3, 1));
    EXPECT_EQ(cl.Items()->ToStringList(), (QStringList{"a", "d", "b", "c"}));
    EXPECT_TRUE(cl.Checked(1));
    EXPECT_EQ(cl.ItemIndex(), 1);
    EXPECT_FALSE(cl.ItemDragOver(1, -1));
    // A source index outside the list is refused as well, even though the target exists.
    EXPECT_FALSE(cl.ItemDragOver(7, 0));
    EXPECT_EQ(cl.Items()->ToStringList(), (QStringList{"a", "d", "b", "c"}));
    // A handler decides alone: it sees where the drag is and whether it goes on.
    QList<QPair<int, int>> seen;
    // The answer comes back through Accept, here true unless the drag starts at item 0. Accepting
    // does not make the list move the item: after the accepted drag from 2 to 3 the order is
    // unchanged, so moving is left to the handler.
    cl.OnItemDragOver = [&](TObject *, int From, int To, bool &Accept) {
        seen << qMakePair(From, To);
        Accept = From != 0;
    };
    EXPECT_TRUE(cl.ItemDragOver(2, 3));
    EXPECT_FALSE(cl.ItemDragOver(0, 2));
    EXPECT_EQ(seen, (QList<QPair<int, int>>{{2, 3}, {0, 2}}));
    EXPECT_EQ(cl.Items()->ToStringList(), (QStringList{"a", "d", "b", "c"}));
    // A disabled list drags nothing.
    cl.SetEnabled(false);
    EXPECT_FALSE(cl.ItemDragOver(2, 3));
    // The count is still 2, so the handler was not even asked.
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(ItemLists, TheLookOfAnItemIsAskedOfItsHandler)
{
    TListBox lb(nullptr);
    lb.Items()->Assign(QStringList{"a", "-", "b"});
    EXPECT_EQ(lb.ItemLook(0).Color, clDefault) << "no handler: the list's own look";
    EXPECT_FALSE(lb.ItemLook(1).Separator);
    // The handler changes only what differs from the default look it is given: item 2 is neither
    // "-" nor index 0 and so keeps clDefault.
    lb.OnGetItemLook = [&](TObject *, int Index, TListItemLook &Look) {
        Look.Separator = lb.Items()->Strings(Index) == "-";
        if (Index == 0) Look.Color = clScrollBar;
    };
    EXPECT_EQ(lb.ItemLook(0).Color, clScrollBar);
    EXPECT_FALSE(lb.ItemLook(0).Separator);
    EXPECT_TRUE(lb.ItemLook(1).Separator);
    EXPECT_EQ(lb.ItemLook(2).Color, clDefault);
    EXPECT_FALSE(lb.ItemLook(5).Separator) << "beyond the items: asked of nobody";
}
}
