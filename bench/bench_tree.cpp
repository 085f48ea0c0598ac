// Trees built from parent links (the tree bases' routines, headless): 10,000 records as a wide tree (ten levels of
// ten children and more) and as one chain 20,000 deep. Per shape: building the tree view, filling the parent
// chooser, what a click costs (the node of a key found and shown, its chooser entry found) and what a parent
// choice costs (the move checked, done and the chooser filled again). The two shapes side by side show what depth
// costs per node.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_tree. Figures are in bench/README.md ("Trees").
#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <benchmark/benchmark.h>

namespace {

// chain: record i's parent is i - 1; else record i's parent is (i - 1) / 10 (a tree ten wide at every node).
void fill(TClientDataSet &ds, int count, bool chain)
{
    ds.AddFieldDef(QStringLiteral("Id"), TFieldType::ftString, 20);
    ds.AddFieldDef(QStringLiteral("Parent_Id"), TFieldType::ftString, 20);
    ds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 40);
    ds.CreateDataSet();
    ds.SetLogChanges(false);
    for (int i = 0; i < count; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Id"))->SetAsString(QString::number(i));
        if (i > 0)
            ds.FieldByName(QStringLiteral("Parent_Id"))->SetAsString(QString::number(chain ? i - 1 : (i - 1) / 10));
        ds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Група %1").arg(i));
        ds.Post();
    }
}

struct TreeBench {
    TClientDataSet ds;
    TTreeView tree{nullptr};
    TComboBox parents{nullptr};
    TreeBench(int count, bool chain)
    {
        fill(ds, count, chain);
        RedrawDBTreeView(&ds, &tree, true, QStringLiteral("Name"));
        FillTvItems(&parents, &tree, nullptr);
    }
};

void BM_BuildTree(benchmark::State &state)
{
    const bool chain = state.range(1) != 0;
    TreeBench b(int(state.range(0)), chain);
    for (auto _ : state) {
        RedrawDBTreeView(&b.ds, &b.tree, true, QStringLiteral("Name"));
        FillTvItems(&b.parents, &b.tree, nullptr);
    }
    if (b.tree.Items()->Count() != state.range(0)) state.SkipWithError("not every record has its node");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A click on a node far down the tree: its record found, its node shown, its parent's entry in the chooser.
void BM_ClickNode(benchmark::State &state)
{
    const int count = int(state.range(0));
    TreeBench b(count, state.range(1) != 0);
    const QString key = QString::number(count - 1);
    for (auto _ : state) {
        if (!OurLocate(&b.ds, QStringLiteral("Id"), key)) state.SkipWithError("no record");
        TTreeNode *node = PosItemById(&b.tree, &b.ds, key);
        if (!node || TvItemIndex(&b.parents, node->Parent()) <= 0) state.SkipWithError("no chooser entry");
    }
}

// A parent choice: the last node moved under the first node's first child and back, each time checked against a
// cycle and the chooser filled again with the new parent chosen.
void BM_ChooseParent(benchmark::State &state)
{
    const int count = int(state.range(0));
    TreeBench b(count, state.range(1) != 0);
    TTreeNode *root = b.tree.Items()->GetFirstNode();
    TTreeNode *last = PosItemById(&b.tree, &b.ds, QString::number(count - 1));
    TTreeNode *home = last->Parent();
    for (auto _ : state) {
        for (TTreeNode *target : {root, home}) {
            TTreeNode *chosen = TvItemNode(&b.parents, TvItemIndex(&b.parents, target));
            if (chosen != target || IsTreeNodeBelow(chosen, last)) state.SkipWithError("a cycle or a lost entry");
            last->MoveTo(chosen);
            FillTvItems(&b.parents, &b.tree, chosen);
        }
    }
}

}   // namespace

BENCHMARK(BM_BuildTree)
    ->ArgNames({"nodes", "chain"})
    ->Args({10000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickNode)
    ->ArgNames({"nodes", "chain"})
    ->Args({10000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseParent)
    ->ArgNames({"nodes", "chain"})
    ->Args({10000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
