// The product groups' tree editor against the real application server: opened through RequestForm under the demo
// users' rights, a branch added, moved and deleted and each change read back from the server.
#include "nomenclatures/groups/uEdItemProductClass.h"
#include "nomenclatures/groups/uEdItemProductGroup.h"

#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/forms/uSearch.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ProductGroupTreeTestUnit {

namespace {
// Pointers to a screen or to its nodes taken before serverRows() must not be used after it, since
// it frees the groups' screens; the tests look the new screen up again with FindOpenScreen.
class ProductGroupTreeTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("product-groups")); }

    // A refused request is only recorded as a failure here and the result may be null, so each
    // caller checks the pointer before using it.
    TfEdItemProductGroup *open(const Variant &filter = Variant::Null())
    {
        EXPECT_EQ(RequestForm(610, {so_Normal}, filter), 0);
        return FindOpenScreen<TfEdItemProductGroup>();
    }
    // The tree as lines: two blanks per level, then the node's text.
    static QStringList shape(TTreeView *tree)
    {
        QStringList lines;
        // GetNext goes through the tree in display order, a parent before its children, so one
        // flat loop covers all levels; a node at level 2 gets four blanks.
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            lines << QString(2 * n->Level(), QLatin1Char(' ')) + n->Text();
        return lines;
    }
    // Looks a node up by its key, because the node's text also holds the description. Null means
    // that the tree has no such node, which the delete test uses as its proof.
    static TTreeNode *nodeOf(TTreeView *tree, const QString &key)
    {
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            if (TreeNodeKey(n) == key) return n;
        return nullptr;
    }
    // The groups as the server keeps them: code -> parent code ("-" for the top level), read by a fresh screen.
    QMap<QString, QString> serverRows()
    {
        // The open screen goes first, so the rows come from a newly opened dataset and not from
        // the one the test has just edited.
        FreeScreens<TfEdItemProductGroup>();
        QMap<QString, QString> rows;
        TfEdItemProductGroup *f = open();
        if (!f) return rows;
        // The loop leaves the new screen's cursor at the end, so a test selects its node again
        // before it goes on with that screen.
        for (f->cdsMaster->First(); !f->cdsMaster->Eof(); f->cdsMaster->Next()) {
            TField *parent = f->cdsMaster->FieldByName(QStringLiteral("Parent_Id"));
            // The "-" keeps a Null parent apart from a missing code, for which rows.value() gives
            // an empty string.
            rows[f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()] =
                parent->IsNull() ? QStringLiteral("-") : parent->AsString();
        }
        return rows;
    }
    static void type(TDBEdit *edit, const QString &text)
    {
        edit->SetText(text);
        // UpdateRecord has the data controls hand their text to the record, so the focus need not
        // leave the edit first.
        edit->DataSource()->DataSet()->UpdateRecord();
    }
};
}   // namespace

TEST_F(ProductGroupTreeTest, TheWholeTreeOpensWithCodesInBracketsAndTheParentChooserUnderTheReadersRights)
{
    login("DEMO", "demo");
    TfEdItemProductGroup *f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cdsMaster->RecordCount(), 9);   // company 1's groups, read whole
    EXPECT_EQ(
        shape(f->tvMain),
        (QStringList{"Железария (ЖЕЛЕЗАР)", "  Крепежни елементи (КРЕПЕЖ)", "  Лични предпазни средства (ЗАЩИТА)",
                     "Строителни материали (СТРОИТ)", "  Довършителни материали (ДОВЪРШ)", "    Бои и грундове (БОИ)",
                     "  Метал и арматура (МЕТАЛ)", "  Сухи смеси (СМЕСИ)", "Услуги (УСЛУГИ)"}));
    // Nine groups give ten entries, because entry 0 stands for the top level. The groups follow in
    // tree order, so the sixth line of the tree, "Бои и грундове", is entry 6.
    ASSERT_EQ(f->cbParents->Items()->Count(), 10);
    EXPECT_EQ(f->cbParents->Items()->Strings(0), "Основен");
    EXPECT_EQ(f->cbParents->Items()->Strings(6), "    Бои и грундове (БОИ)");
    EXPECT_EQ(f->dbedDescr->DataField(), "Description");

    // The user moves to another node: the record follows and the chooser shows its parent.
    f->tvMain->SetSelected(nodeOf(f->tvMain, QStringLiteral("БОИ")));
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "БОИ");
    EXPECT_EQ(f->cbParents->ItemIndex(), 5);   // Довършителни материали

    // The sales role reads the groups but neither adds, moves nor deletes them; no node is left behind.
    const int nodes = f->tvMain->Items()->Count();
    // The handlers are called directly and each must raise; the node count taken before them shows
    // whether a refused insert left its node in the tree.
    EXPECT_THROW(f->acInsertRecordExecute(f), Exception);
    EXPECT_THROW(f->acDeleteRecordExecute(f), Exception);
    EXPECT_EQ(f->tvMain->Items()->Count(), nodes);
    // The message is announced before the choice that brings it up. The refused choice of entry 0
    // must then put the chooser back on 5, keep ДОВЪРШ as the parent and leave no change waiting
    // to be saved.
    ui.ExpectMessage(mrOk, QStringLiteral("редакция на екран 610"));
    f->cbParents->SelectItem(0);
    EXPECT_EQ(f->cbParents->ItemIndex(), 5);
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("Parent_Id"))->AsString(), "ДОВЪРШ");
    EXPECT_EQ(f->cdsMaster->ChangeCount(), 0);

    // The table and field filters do nothing in a tree.
    f->acTableFilter->Execute();
    f->acFieldFilter->Execute();
    EXPECT_EQ(f->cdsMaster->RecordCount(), 9);
}

// The steps build on one another: ПЛОЧКИ with ФАЯНС below it is saved, moved and at last deleted,
// so the server's count goes from 9 to 11 and back to 9. A step that fails leaves the later ones
// without their starting state, hence the ASSERT checks between them.
TEST_F(ProductGroupTreeTest, ABranchIsAddedMovedAndDeletedThroughTheTree)
{
    login("MARIA", "maria2024", "2");
    TfEdItemProductGroup *f = open();
    ASSERT_NE(f, nullptr);

    // Add: a group under "Строителни материали" and one under it, saved together.
    f->tvMain->SetSelected(nodeOf(f->tvMain, QStringLiteral("СТРОИТ")));
    f->acInsertRecord->Execute();
    ASSERT_EQ(f->cdsMaster->State(), dsInsert);
    EXPECT_EQ(f->tvMain->Selected()->Parent(), nodeOf(f->tvMain, QStringLiteral("СТРОИТ")));
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("Parent_Id"))->AsString(), "СТРОИТ");
    type(f->dbedId, QStringLiteral("ПЛОЧКИ"));
    type(f->dbedDescr, QStringLiteral("Плочки"));
    f->acInsertRecord->Execute();   // posts the first, then adds below it
    // The second insert moves the selection to the new child, so the group just posted is read as
    // the parent of the selected node.
    EXPECT_EQ(TreeNodeKey(f->tvMain->Selected()->Parent()), "ПЛОЧКИ");
    EXPECT_EQ(f->tvMain->Selected()->Parent()->Text(), "Плочки (ПЛОЧКИ)");
    type(f->dbedId, QStringLiteral("ФАЯНС"));
    type(f->dbedDescr, QStringLiteral("Фаянс"));
    f->acSave->Execute();
    ASSERT_TRUE(f->pblSuccessSave);
    EXPECT_EQ(TreeNodeKey(f->tvMain->Selected()), "ФАЯНС");
    QMap<QString, QString> rows = serverRows();
    EXPECT_EQ(rows.value(QStringLiteral("ПЛОЧКИ")), "СТРОИТ");
    EXPECT_EQ(rows.value(QStringLiteral("ФАЯНС")), "ПЛОЧКИ");
    EXPECT_EQ(rows.size(), 11);

    // Move: the branch under "Железария"; its own descendant is refused as its parent.
    f = FindOpenScreen<TfEdItemProductGroup>();
    ASSERT_NE(f, nullptr);
    f->tvMain->SetSelected(nodeOf(f->tvMain, QStringLiteral("ПЛОЧКИ")));
    ASSERT_EQ(f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "ПЛОЧКИ");
    // ФАЯНС lies under ПЛОЧКИ, and taking it as the parent would close a ring. After the refusal
    // the chooser must stand on СТРОИТ again with no change pending.
    ui.ExpectMessage(mrOk, QStringLiteral("подчинени"));
    // TvItemIndex gives the chooser's index for a tree node and TvItemNode goes the other way, so
    // the test does not depend on fixed positions.
    f->cbParents->SelectItem(TvItemIndex(f->cbParents, nodeOf(f->tvMain, QStringLiteral("ФАЯНС"))));
    EXPECT_EQ(TvItemNode(f->cbParents, f->cbParents->ItemIndex()), nodeOf(f->tvMain, QStringLiteral("СТРОИТ")));
    EXPECT_EQ(f->cdsMaster->ChangeCount(), 0);
    f->cbParents->SelectItem(TvItemIndex(f->cbParents, nodeOf(f->tvMain, QStringLiteral("ЖЕЛЕЗАР"))));
    // Only ПЛОЧКИ gets another parent; ФАЯНС keeps its own and comes along because it hangs below
    // the moved node.
    EXPECT_EQ(nodeOf(f->tvMain, QStringLiteral("ПЛОЧКИ"))->Parent(), nodeOf(f->tvMain, QStringLiteral("ЖЕЛЕЗАР")));
    EXPECT_EQ(nodeOf(f->tvMain, QStringLiteral("ФАЯНС"))->Parent(), nodeOf(f->tvMain, QStringLiteral("ПЛОЧКИ")));
    f->acSave->Execute();
    ASSERT_TRUE(f->pblSuccessSave);
    rows = serverRows();
    EXPECT_EQ(rows.value(QStringLiteral("ПЛОЧКИ")), "ЖЕЛЕЗАР");
    EXPECT_EQ(rows.value(QStringLiteral("ФАЯНС")), "ПЛОЧКИ");

    // The top-level entry moves a group to the end of the top level with a Null parent.
    f = FindOpenScreen<TfEdItemProductGroup>();
    ASSERT_NE(f, nullptr);
    f->tvMain->SetSelected(nodeOf(f->tvMain, QStringLiteral("МЕТАЛ")));
    f->cbParents->SelectItem(0);
    EXPECT_EQ(f->tvMain->Items()->Root(f->tvMain->Items()->RootCount() - 1), nodeOf(f->tvMain, "МЕТАЛ"));
    f->acSave->Execute();
    // The "-" also shows that the group is still there, as a lost one would give an empty string.
    EXPECT_EQ(serverRows().value(QStringLiteral("МЕТАЛ")), "-");

    // Delete: the branch goes whole, saved at once, and the tree stands on its former parent.
    f = FindOpenScreen<TfEdItemProductGroup>();
    ASSERT_NE(f, nullptr);
    f->tvMain->SetSelected(nodeOf(f->tvMain, QStringLiteral("ПЛОЧКИ")));
    // Only ПЛОЧКИ is selected, yet ФАЯНС must go with it, first from the tree and then, by the
    // reread, from the server: 11 rows less 2 leave 9.
    f->acDeleteRecord->Execute();
    EXPECT_EQ(f->cdsMaster->ChangeCount(), 0);
    EXPECT_EQ(nodeOf(f->tvMain, QStringLiteral("ФАЯНС")), nullptr);
    EXPECT_EQ(TreeNodeKey(f->tvMain->Selected()), "ЖЕЛЕЗАР");
    rows = serverRows();
    EXPECT_FALSE(rows.contains(QStringLiteral("ПЛОЧКИ")));
    EXPECT_FALSE(rows.contains(QStringLiteral("ФАЯНС")));
    EXPECT_EQ(rows.size(), 9);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('|')).toStdString();
}

TEST_F(ProductGroupTreeTest, AFilterOnTheCodeOpensTheWholeTreeOnThatRecord)
{
    login("DEMO", "demo");
    // The filter is a list with one row: field, operator, value and an empty logic. It must not
    // narrow the data, so nine records are still expected; it only decides which node is selected.
    TfEdItemProductGroup *f = open(VarArrayOf({VarArrayOf({"N_ProductGroup.Id", "=", "БОИ", ""})}));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cdsMaster->RecordCount(), 9);
    TTreeNode *node = f->tvMain->Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(TreeNodeKey(node), "БОИ");
    // БОИ is at level 2, so both ДОВЪРШ and СТРОИТ above it have to be expanded for the node to be
    // seen.
    EXPECT_TRUE(node->Parent()->Expanded());
    EXPECT_TRUE(node->Parent()->Parent()->Expanded());
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "БОИ");
}

TEST_F(ProductGroupTreeTest, ANewGroupWithoutACodeKeepsTheCursorAndCancelTakesItsNodeAway)
{
    login("MARIA", "maria2024", "2");
    TfEdItemProductGroup *f = open();
    ASSERT_NE(f, nullptr);
    f->tvMain->SetSelected(nodeOf(f->tvMain, QStringLiteral("УСЛУГИ")));
    f->acInsertRecord->Execute();
    // The node is kept to show later that the refused move leaves this very node selected, not
    // another one built in its place.
    TTreeNode *added = f->tvMain->Selected();
    // Only the description is typed. The empty code is what stops the move to СТРОИТ, and the text
    // typed so far must survive the refusal.
    type(f->dbedDescr, QStringLiteral("Без код"));
    ui.ExpectMessage(mrOk, QStringLiteral("код"));
    f->tvMain->SetSelected(nodeOf(f->tvMain, QStringLiteral("СТРОИТ")));
    EXPECT_EQ(f->tvMain->Selected(), added);
    EXPECT_EQ(f->cdsMaster->State(), dsInsert);
    EXPECT_EQ(f->dbedDescr->Text(), "Без код");

    // Cancel has to undo the insert in three places: the dataset and the tree return to 9, and the
    // chooser to 10 with its top-level entry.
    f->acCancel->Execute();
    EXPECT_EQ(f->cdsMaster->RecordCount(), 9);
    EXPECT_EQ(f->tvMain->Items()->Count(), 9);
    EXPECT_EQ(f->cbParents->Items()->Count(), 10);
}

TEST_F(ProductGroupTreeTest, TheProductClassesOpenInTheSameTreeEditor)
{
    login("DEMO", "demo");
    ASSERT_EQ(RequestForm(2180, {so_Normal}), 0);
    auto *f = FindOpenScreen<TfEdItemProductClass>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shape(f->tvMain),
              (QStringList{"Основен асортимент (ОСН)", "  Допълващ асортимент (ДОП)", "Услуги (УСЛ)"}));
    // Three classes and the top-level entry.
    EXPECT_EQ(f->cbParents->Items()->Count(), 4);
}

TEST_F(ProductGroupTreeTest, AnEmptiedTableTakesANewTopLevelRecordWithANullParent)
{
    login("MARIA", "maria2024", "2");
    ASSERT_EQ(RequestForm(2180, {so_Normal}), 0);
    auto *f = FindOpenScreen<TfEdItemProductClass>();
    ASSERT_NE(f, nullptr);
    // Two deletes empty the table of three classes, because ДОП goes together with its parent ОСН.
    for (const char *key : {"ОСН", "УСЛ"}) {
        f->tvMain->SetSelected(nodeOf(f->tvMain, QString::fromUtf8(key)));
        f->acDeleteRecord->Execute();
    }
    EXPECT_EQ(f->cdsMaster->RecordCount(), 0);
    EXPECT_EQ(f->tvMain->Items()->Count(), 0);

    // With no node left to insert under, the new one becomes a root: the chooser stands on entry 0
    // and the parent is Null, not an empty string.
    f->acInsertRecord->Execute();
    ASSERT_EQ(f->tvMain->Items()->Count(), 1);
    EXPECT_EQ(f->tvMain->Selected(), f->tvMain->Items()->Root(0));
    EXPECT_EQ(f->cbParents->ItemIndex(), 0);
    EXPECT_TRUE(f->cdsMaster->FieldByName(QStringLiteral("Parent_Id"))->IsNull());
    type(f->dbedId, QStringLiteral("НОВ"));
    type(f->dbedDescr, QStringLiteral("Нов клас"));
    f->acSave->Execute();
    ASSERT_TRUE(f->pblSuccessSave);
    EXPECT_EQ(f->tvMain->Items()->Root(0)->Text(), "Нов клас (НОВ)");

    // The screen is freed and requested again, so the checks below see the record as the server
    // returns it, with the Null parent kept.
    FreeScreens<TfEdItemProductClass>();
    ASSERT_EQ(RequestForm(2180, {so_Normal}), 0);
    f = FindOpenScreen<TfEdItemProductClass>();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "НОВ");
    EXPECT_TRUE(f->cdsMaster->FieldByName(QStringLiteral("Parent_Id"))->IsNull());
}

TEST_F(ProductGroupTreeTest, TheSearchOutsideTheEditsLooksForACodeAndTheTreeFollows)
{
    login("DEMO", "demo");
    TfEdItemProductGroup *f = open();
    ASSERT_NE(f, nullptr);
    // The focus is put on the tree, outside the edits, as this decides that the search looks for a
    // code.
    f->SetActiveControl(f->tvMain);
    QString prefilled;
    // The dialog is modal, so its answer must be ready before FindDialogExecute opens it. The
    // handler plays the user: it notes the prefilled text, runs the search and closes with mrOk.
    ui.ExpectModal(
        [&prefilled](TCustomForm *form) {
            auto *d = dynamic_cast<TfSearch *>(form);
            // A failed ASSERT leaves only this lambda, not the test; prefilled then stays empty
            // and the comparison after the search fails too.
            ASSERT_NE(d, nullptr);
            prefilled = d->eSearchValue->Text();
            d->acSearch->Execute();
            d->SetModalResult(mrOk);
        },
        QStringLiteral("TfSearch"));
    f->FindDialogExecute(QStringLiteral("КРЕПЕЖ"));
    EXPECT_EQ(prefilled, "КРЕПЕЖ");
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "КРЕПЕЖ");
    EXPECT_EQ(TreeNodeKey(f->tvMain->Selected()), "КРЕПЕЖ");
    EXPECT_EQ(f->cbParents->ItemIndex(), 1);   // Железария
}

}   // namespace ProductGroupTreeTestUnit
