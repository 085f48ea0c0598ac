/*
 * Fills a tree view from a dataset of records with parent ids, mirrors the tree in a combo box and
 * deletes a subtree of records. DStoTV reads the records into memory, then adds the nodes; the
 * Data of each points to a key block held by a store component that the tree view owns.
 * FillTvItems gives the combo items references to nodes, which TvItemNode and TvItemIndex check.
 * The dataset's after-scroll handler is detached while records are read or deleted. The tree has
 * to be cleared before it is filled again, since DStoTV adds to the nodes already there.
 */
#include "base/utils/uCorvanUtilsTree.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <memory>
#include <vector>

namespace {

QString text(const char *key)
{
    const QString k = QString::fromLatin1(key);
    return MessageTextOr(k, BuiltInText(k));
}

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The key blocks of one tree view's nodes; owned by the tree view, so they go with it at the latest.
class TTreeKeyStore : public TComponent {
public:
    using TComponent::TComponent;
    TTreeNodeKey *make()
    {
        // Each block is allocated on its own, so its address stays the same when the vector grows;
        // the nodes keep that address in their Data.
        m_keys.push_back(std::make_unique<TTreeNodeKey>());
        m_known.insert(m_keys.back().get());
        return m_keys.back().get();
    }
    void clear()
    {
        m_known.clear();
        m_keys.clear();
    }
    // Compares addresses without reading the object, so it can be asked about whatever pointer a
    // node's Data holds.
    bool owns(const TObject *o) const { return m_known.contains(o); }

private:
    std::vector<std::unique_ptr<TTreeNodeKey>> m_keys;
    QSet<const TObject *> m_known;
};

TTreeKeyStore *keyStore(TTreeView *tree, bool make)
{
    for (int i = 0; i < tree->ComponentCount(); ++i)
        if (auto *s = dynamic_cast<TTreeKeyStore *>(tree->Components(i))) return s;
    return make ? new TTreeKeyStore(tree) : nullptr;
}

// The items of a combo box filled from a tree stand for the nodes through these references, owned by the box.
class TTvNodeRef : public TObject {
public:
    TTreeView *Tree = nullptr;
    TTreeNode *Node = nullptr;
};

// The references of a box, with the item each was added as and the item of each node, so a lookup costs no scan of
// the box; Deletions is the tree's deletion count when the box was filled (unchanged: every node is alive).
class TTvNodeRefs : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<std::unique_ptr<TTvNodeRef>> Refs;
    QHash<const TObject *, int> IndexOfRef;
    QHash<const TTreeNode *, int> IndexOfNode;
    TWeak<TTreeView> Tree;
    quint64 Deletions = 0;
    // The nodes still in the tree when some were deleted since the fill (gathered once per deletion count).
    QSet<const TTreeNode *> Alive;
    // The largest value stands for no gathering yet, so the first comparison with a real deletion
    // count fails and Alive is filled.
    quint64 AliveAt = ~quint64(0);
    void clear()
    {
        Refs.clear();
        IndexOfRef.clear();
        IndexOfNode.clear();
        Alive.clear();
        AliveAt = ~quint64(0);
    }
    bool alive(const TTreeNode *node)
    {
        if (!Tree || !node) return false;
        // Filled at a count of 5 and still at 5, the tree has lost no node and no walk is needed.
        // At 7 the first call walks the tree and sets AliveAt to 7, and later calls at 7 only look
        // in the set.
        if (Tree->Deletions() == Deletions) return true;
        if (AliveAt != Tree->Deletions()) {
            Alive.clear();
            for (TTreeNode *n = Tree->Items()->GetFirstNode(); n; n = n->GetNext()) Alive.insert(n);
            AliveAt = Tree->Deletions();
        }
        return Alive.contains(node);
    }
};

TTvNodeRefs *nodeRefs(TCustomComboBox *box, bool make)
{
    for (int i = 0; i < box->ComponentCount(); ++i)
        if (auto *s = dynamic_cast<TTvNodeRefs *>(box->Components(i))) return s;
    return make ? new TTvNodeRefs(box) : nullptr;
}

bool inTree(TTreeView *tree, TTreeNode *node)
{
    if (!tree || !node) return false;
    for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
        if (n == node) return true;
    return false;
}

// Detaches a dataset's after-scroll handler for the scope's lifetime (put back only when one was set).
class TAfterScrollOff {
public:
    explicit TAfterScrollOff(TDataSet *ds) : m_ds(ds), m_saved(ds->AfterScroll) { ds->AfterScroll = nullptr; }
    ~TAfterScrollOff()
    {
        // m_ds is weak, so a dataset freed within the scope is left alone. In nested scopes the
        // inner one saved an empty handler and puts nothing back, which leaves that to the outer
        // one.
        if (m_saved && m_ds) m_ds->AfterScroll = m_saved;
    }
    TAfterScrollOff(const TAfterScrollOff &) = delete;
    TAfterScrollOff &operator=(const TAfterScrollOff &) = delete;

private:
    TWeak<TDataSet> m_ds;
    TDataSetNotifyEvent m_saved;
};

class TControlsOff {
public:
    explicit TControlsOff(TDataSet *ds) : m_ds(ds) { ds->DisableControls(); }
    ~TControlsOff()
    {
        if (m_ds) m_ds->EnableControls();
    }
    TControlsOff(const TControlsOff &) = delete;
    TControlsOff &operator=(const TControlsOff &) = delete;

private:
    TWeak<TDataSet> m_ds;
};

TField *idField(TDataSet *ds)
{
    TField *f = ds->FindField(QStringLiteral("Id"));
    return f ? f : ds->FindField(QStringLiteral("ID"));
}

bool isTextField(const TField *f)
{
    // The integer types listed give a numeric key; everything else, floating-point and date fields
    // included, is keyed by its text.
    switch (f->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        return false;
    default:
        return true;
    }
}

bool isTopLevel(const TField *parent)
{
    // A null, empty or blank parent means the top level. A parent of 0 does not: it is looked up
    // as the id "0".
    return parent->IsNull() || parent->AsString().trimmed().isEmpty();
}

// One record of the dataset as the tree builder reads it.
struct TTreeRecord {
    TBookmark Mark;
    QString Id;
    // Kept beside Id because a null id must neither count as a possible parent nor collect
    // children.
    bool IdNull = true;
    QString Parent;   // empty: top level
    QString Display;
    bool KeyIsText = true;
    int IntKey = 0;
    QString TextKey;
};

class TTreeBuilder {
public:
    TTreeBuilder(TDataSet *ds, TTreeView *tree, bool showId, const TTreeNodeBuilt &onNode)
        : m_ds(ds), m_tree(tree), m_showId(showId), m_onNode(onNode)
    {}

    // Must run once before build. The records are copied in a single pass, so the tree can be
    // built in parent order without moving the dataset for each lookup.
    void read(const QString &keyField, const QString &displayField)
    {
        TField *id = idField(m_ds);
        TField *parent = m_ds->FindField(QStringLiteral("Parent_Id"));
        TField *key = m_ds->FindField(keyField);
        TField *display = m_ds->FindField(displayField);
        if (!id || !parent || !key || !display) throw Exception(text("err_TblFilterField"));
        for (m_ds->First(); !m_ds->Eof(); m_ds->Next()) {
            TTreeRecord r;
            r.Mark = m_ds->GetBookmark();
            r.IdNull = id->IsNull();
            r.Id = id->AsString();
            if (!isTopLevel(parent)) r.Parent = parent->AsString();
            r.Display = display->AsString();
            r.KeyIsText = isTextField(key);
            if (r.KeyIsText)
                r.TextKey = key->AsString().left(TTreeNodeKey::MaxTextKey);
            else
                r.IntKey = key->IsNull() ? 0 : key->AsInteger();
            m_records.push_back(r);
        }
        for (int i = 0; i < int(m_records.size()); ++i) {
            const TTreeRecord &r = m_records[i];
            m_children[r.Parent].append(i);   // "" gathers the top level
            if (!r.IdNull) m_ids.insert(r.Id);
        }
        m_placed.assign(m_records.size(), false);
    }

    // The top level, then what no path from the top level reaches: records whose parent is missing first, then
    // those in a cycle of parents. Answers how many of those there were.
    int build()
    {
        // Take A with a missing parent X, B under A, and C and D naming each other. None is
        // reached from the top level. The first pass puts A at the top with B below it; the second
        // puts C at the top with D below it. The answer is 2, as only records lifted to the top
        // level are counted, not what comes along below them.
        buildLevel(nullptr, QString());
        int unreached = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < int(m_records.size()); ++i) {
                if (m_placed[size_t(i)]) continue;
                const bool missingParent = !m_ids.contains(m_records[i].Parent);
                // Waiting for the second pass keeps B from being lifted out when it comes before A
                // in the dataset.
                if (pass == 0 && !missingParent) continue;
                ++unreached;
                placeWithSubtree(nullptr, i);
            }
        return unreached;
    }

private:
    // The records below parentId onto the stack, first child on top; a record naming itself as parent is left out.
    void pushChildren(TTreeNode *node, const QString &parentId)
    {
        const auto it = m_children.constFind(parentId);
        if (it == m_children.constEnd()) return;
        const QList<int> &children = it.value();
        for (qsizetype k = children.size() - 1; k >= 0; --k) {
            const int i = children[k];
            // The record is not lost: build finds it unplaced and lifts it to the top level in its
            // second pass.
            if (!parentId.isEmpty() && !m_records[i].IdNull && m_records[i].Id == parentId) continue;   // itself
            m_pending.push_back({node, i});
        }
    }

    // Places the records below parentId under node, depth first in record order, with a stack instead of
    // recursion (a chain of parents may be as deep as the dataset is long); a record placed already is passed.
    void buildLevel(TTreeNode *node, const QString &parentId)
    {
        pushChildren(node, parentId);
        drain();
    }

    void placeWithSubtree(TTreeNode *parentNode, int i)
    {
        m_pending.push_back({parentNode, i});
        drain();
    }

    void drain()
    {
        while (!m_pending.empty()) {
            const auto [parentNode, i] = m_pending.back();
            m_pending.pop_back();
            // A record can be on the stack more than once, through a cycle or through two records
            // sharing an id. The first placing wins, so with two records of id 5 the children go
            // below the one placed first and are passed over for the other.
            if (m_placed[size_t(i)]) continue;
            const TTreeRecord &r = m_records[size_t(i)];
            TTreeNode *node = place(parentNode, i);
            // An empty id would fetch the list kept under the empty key, which is the top level,
            // and hang those records below this node.
            if (!r.IdNull && !r.Id.isEmpty()) pushChildren(node, r.Id);
        }
    }

    TTreeNode *place(TTreeNode *parentNode, int i)
    {
        m_placed[size_t(i)] = true;
        const TTreeRecord &r = m_records[size_t(i)];
        QString caption = r.Display;
        if (m_showId) caption += QStringLiteral(" (") + r.Id + QStringLiteral(")");
        TTreeNode *node = m_tree->Items()->AddChild(parentNode, caption);
        TTreeNodeKey *key = keyStore(m_tree, true)->make();
        key->IsText = r.KeyIsText;
        key->IntKey = r.IntKey;
        key->TextKey = r.TextKey;
        node->SetData(key);
        // The callback runs for numeric keys only, and the dataset is put on the node's own record
        // first because reading left it at the end.
        if (!r.KeyIsText && m_onNode) {
            m_ds->GotoBookmark(r.Mark);
            m_onNode(m_ds, node);
        }
        return node;
    }

    TDataSet *m_ds;
    TTreeView *m_tree;
    bool m_showId;
    // Held by reference, so the callback object must live as long as the builder.
    const TTreeNodeBuilt &m_onNode;
    std::vector<TTreeRecord> m_records;
    QHash<QString, QList<int>> m_children;
    QSet<QString> m_ids;
    std::vector<bool> m_placed;
    std::vector<std::pair<TTreeNode *, int>> m_pending;
};

// The filter text under which the builder reads: the extra filter joined to the dataset's own filter, without a
// leading "AND".
QString joinedFilter(const QString &extra, const QString &saved)
{
    // With extra "Kind=2" and saved " AND Active=1" the result is "Kind=2 AND Active=1"; with no
    // extra filter the leading "AND" goes and "Active=1" remains.
    QString f = (extra + saved).trimmed();
    if (f.startsWith(QLatin1String("AND "), Qt::CaseInsensitive)) f = f.mid(4).trimmed();
    return f;
}
}   // namespace

void DStoTV(TDataSet *DataSet, TTreeView *TreeView, const QString &KeyField, const QString &ExtraFilter, bool ShowId,
            const TTreeNodeBuilt &OnNode, const QString &DisplayField)
{
    if (!DataSet || !TreeView) return;
    auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
    const QString oldFilter = cds ? cds->Filter() : QString();
    const bool oldFiltered = cds && cds->Filtered();
    const QString saved = oldFiltered && !oldFilter.isEmpty() ? QStringLiteral(" AND ") + oldFilter : QString();
    TreeView->Items()->BeginUpdate();
    // Held by pointers so that they can be ended by hand at the bottom, after the filter and the
    // position are back; the handler then sees none of the moves made here.
    std::unique_ptr<TAfterScrollOff> scrollOff(new TAfterScrollOff(DataSet));
    std::unique_ptr<TControlsOff> controlsOff(new TControlsOff(DataSet));
    const bool hadRecord = DataSet->Active() && !DataSet->IsEmpty();
    const TBookmark where = hadRecord ? DataSet->GetBookmark() : TBookmark();
    try {
        // ExtraFilter takes effect on a TClientDataSet only; another dataset is read as it stands.
        if (cds) {
            const QString f = joinedFilter(ExtraFilter, saved);
            if (f != cds->Filter()) cds->SetFilter(f);
            cds->SetFiltered(!f.isEmpty());
        }
        TTreeBuilder builder(DataSet, TreeView, ShowId, OnNode);
        builder.read(KeyField, DisplayField);
        if (const int unreached = builder.build())
            TELException(QStringLiteral("%1 записа с липсващ или зациклен родител са показани на най-горното ниво.")
                             .arg(unreached),
                         QStringLiteral("DStoTV"));
    } catch (const std::exception &e) {
        // An error ends the filling but not the routine: nodes already added stay, and the filter
        // and position are still put back below.
        TELException(errorText(e), QStringLiteral("DStoTV"));
    }
    // A try of its own, so that a failure to restore is logged and EndUpdate is still reached.
    try {
        if (cds) {
            if (cds->Filter() != oldFilter) cds->SetFilter(oldFilter);
            cds->SetFiltered(oldFiltered);
        }
        if (hadRecord && DataSet->BookmarkValid(where)) DataSet->GotoBookmark(where);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("DStoTV"));
    }
    TreeView->Items()->EndUpdate();
    scrollOff.reset();
    controlsOff.reset();
}

void ClearDBTreeView(TDataSet *DataSet, TTreeView *TreeView)
{
    if (!TreeView) return;
    try {
        std::unique_ptr<TAfterScrollOff> scrollOff(DataSet ? new TAfterScrollOff(DataSet) : nullptr);
        TTreeNodes *nodes = TreeView->Items();
        nodes->BeginUpdate();
        while (nodes->RootCount() > 0) nodes->Delete(nodes->Root(nodes->RootCount() - 1));
        nodes->EndUpdate();
        // The key blocks go after the nodes, whose Data points to them.
        if (TTreeKeyStore *store = keyStore(TreeView, false)) store->clear();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("ClearDBTreeView"));
    }
}

void RedrawDBTreeView(TDataSet *DataSet, TTreeView *TreeView, bool ShowId, const QString &DisplayField)
{
    try {
        ClearDBTreeView(DataSet, TreeView);
        DStoTV(DataSet, TreeView, QStringLiteral("Id"), QString(), ShowId, TTreeNodeBuilt(), DisplayField);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("RedrawDBTreeView"));
    }
}

TTreeNode *PosItemById(TTreeView *TreeView, TDataSet *, const QString &Id)
{
    if (!TreeView) return nullptr;
    try {
        for (TTreeNode *n = TreeView->Items()->GetFirstNode(); n; n = n->GetNext()) {
            const TTreeNodeKey *key = TreeNodeKeyOf(n);
            if (!key || key->Text() != Id) continue;
            TreeView->SetSelected(n);
            // The ancestors' expansion reaches the view once.
            TTreeNodes *nodes = TreeView->Items();
            nodes->BeginUpdate();
            struct TEnd {
                TTreeNodes *Nodes;
                ~TEnd() { Nodes->EndUpdate(); }
            } end{nodes};
            // Starts at the node itself, so its own children are opened too; false limits each
            // call to one level.
            for (TTreeNode *p = n; p; p = p->Parent()) p->Expand(false);
            return n;
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("PosItemById"));
    }
    return nullptr;
}

void DeleteTree(TDataSet *DataSet)
{
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return;
    try {
        TAfterScrollOff scrollOff(DataSet);
        TField *id = idField(DataSet);
        TField *parent = DataSet->FieldByName(QStringLiteral("Parent_Id"));
        if (!id) throw Exception(text("err_TblFilterField"));
        const QString root = id->AsString();
        const TBookmark rootMark = DataSet->GetBookmark();
        // One reading of the records: each parent's children, by bookmark.
        QHash<QString, QList<QPair<QString, TBookmark>>> children;
        {
            TControlsOff controlsOff(DataSet);
            for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
                if (!parent->IsNull()) children[parent->AsString()].append({id->AsString(), DataSet->GetBookmark()});
        }
        // The subtree depth first from a stack, each record after what lies below it and the children in record
        // order; a key met again (a cycle of parents, the root itself) is not entered twice.
        QSet<QString> seen{root};
        // Gathered completely before anything is deleted. With 2 and 3 under 1 and 4 under 2, the
        // order is 4, 2, 3, 1, so no record goes while one below it remains.
        std::vector<TBookmark> order;
        struct Step {
            QString Key;
            TBookmark Mark;
            qsizetype Next;   // the next child to enter
        };
        std::vector<Step> stack{{root, rootMark, 0}};
        while (!stack.empty()) {
            // The push below may move the stack's storage, which invalidates top; its Next is
            // therefore advanced before the push, and the loop restarts right after it.
            Step &top = stack.back();
            const auto it = children.constFind(top.Key);
            if (it != children.constEnd() && top.Next < it.value().size()) {
                const auto &[key, mark] = it.value().at(top.Next++);
                if (seen.contains(key)) continue;
                seen.insert(key);
                stack.push_back({key, mark, 0});
                continue;
            }
            order.push_back(top.Mark);
            stack.pop_back();
        }
        for (const TBookmark &mark : order)
            if (DataSet->BookmarkValid(mark)) {
                DataSet->GotoBookmark(mark);
                DataSet->Delete();
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("DeleteTree"));
    }
}

bool OurLocate(TDataSet *DataSet, const QString &FieldName, const QString &Value)
{
    if (!DataSet) return false;
    auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
    const QString oldFilter = cds ? cds->Filter() : QString();
    bool found = false;
    {
        TAfterScrollOff scrollOff(DataSet);
        TControlsOff controlsOff(DataSet);
        try {
            // A closed dataset is opened and stays open. The comparison is exact, on the field's
            // text; the cursor stays on the first match, or at the end when there is none.
            if (!DataSet->Active()) DataSet->Open();
            TField *f = DataSet->FieldByName(FieldName);
            for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
                if (f->AsString() == Value) {
                    found = true;
                    break;
                }
        } catch (...) {
            if (cds && cds->Filter() != oldFilter) cds->SetFilter(oldFilter);
            throw;
        }
    }
    if (cds && cds->Filter() != oldFilter) cds->SetFilter(oldFilter);
    return found;
}

void FillTvItems(TCustomComboBox *ComboBox, TTreeView *TreeView, TTreeNode *Selected)
{
    if (!ComboBox) return;
    try {
        TItemList *items = ComboBox->Items();
        TTvNodeRefs *refs = nodeRefs(ComboBox, true);
        items->BeginUpdate();
        // The items go before the references, since they hold plain pointers to them.
        items->Clear();
        refs->clear();
        refs->Tree = TreeView;
        refs->Deletions = TreeView ? TreeView->Deletions() : 0;
        // Item 0 stands for no node and carries no reference, so TvItemNode gives null for it and
        // TvItemIndex answers 0 for a null node.
        items->Add(text("str_MainNode"));
        int selectedIndex = 0;
        // The nodes in tree order with their depth, from a stack (no recursion, no walk to the root per node).
        std::vector<std::pair<TTreeNode *, int>> pending;
        if (TreeView)
            for (int r = TreeView->Items()->RootCount() - 1; r >= 0; --r)
                pending.push_back({TreeView->Items()->Root(r), 0});
        while (!pending.empty()) {
            const auto [n, level] = pending.back();
            pending.pop_back();
            // Children are pushed last to first, so they come off the stack in tree order,
            // directly after their parent.
            for (int c = n->Count() - 1; c >= 0; --c) pending.push_back({n->Item(c), level + 1});
            auto ref = std::make_unique<TTvNodeRef>();
            ref->Tree = TreeView;
            ref->Node = n;
            // Two blanks per level: a node at level 2 is indented by 4. The item holds a plain
            // pointer; refs takes over the ownership below.
            const int index = items->AddObject(QString(2 * level, QLatin1Char(' ')) + n->Text(), ref.get());
            refs->IndexOfRef.insert(ref.get(), index);
            refs->IndexOfNode.insert(n, index);
            refs->Refs.push_back(std::move(ref));
            if (n == Selected) selectedIndex = index;
        }
        items->EndUpdate();
        ComboBox->SetItemIndex(selectedIndex);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("FillTvItems"));
    }
}

TTreeNode *TvItemNode(TCustomComboBox *ComboBox, int Index)
{
    if (!ComboBox || Index < 0 || Index >= ComboBox->Items()->Count()) return nullptr;
    TTvNodeRefs *refs = nodeRefs(ComboBox, false);
    TObject *o = ComboBox->Items()->Objects(Index);
    // The cast below is only valid for objects this box's references know; an item object put
    // there by other code gives null.
    if (!refs || !o || !refs->IndexOfRef.contains(o)) return nullptr;
    auto *r = static_cast<TTvNodeRef *>(o);
    if (r->Tree == refs->Tree.get()) return refs->alive(r->Node) ? r->Node : nullptr;
    return inTree(r->Tree, r->Node) ? r->Node : nullptr;
}

int TvItemIndex(TCustomComboBox *ComboBox, TTreeNode *Node)
{
    if (!ComboBox) return -1;
    if (!Node) return ComboBox->Items()->Count() > 0 ? 0 : -1;
    // The item the node was added as, while the box still holds it there.
    if (TTvNodeRefs *refs = nodeRefs(ComboBox, false)) {
        // The remembered position is a hint: it is used only when the item there still carries a
        // reference to this node, otherwise the scan below decides. A position of 0 is refused, as
        // it belongs to the main item.
        const int at = refs->IndexOfNode.value(Node, -1);
        if (at > 0 && at < ComboBox->Items()->Count()) {
            TObject *o = ComboBox->Items()->Objects(at);
            if (o && refs->IndexOfRef.value(o, -1) == at && static_cast<TTvNodeRef *>(o)->Node == Node)
                return TvItemNode(ComboBox, at) == Node ? at : -1;
        }
    }
    for (int i = 1; i < ComboBox->Items()->Count(); ++i)
        if (TvItemNode(ComboBox, i) == Node) return i;
    return -1;
}

TTreeNodeKey *TreeNodeKeyOf(TTreeNode *Node)
{
    if (!Node || !Node->Data() || !Node->TreeView()) return nullptr;
    TTreeKeyStore *store = keyStore(Node->TreeView(), false);
    // Data is cast only after the store has confirmed the block as its own, so other data on a
    // node reads as no key.
    return store && store->owns(Node->Data()) ? static_cast<TTreeNodeKey *>(Node->Data()) : nullptr;
}

QString TreeNodeKey(TTreeNode *Node)
{
    const TTreeNodeKey *key = TreeNodeKeyOf(Node);
    return key ? key->Text() : QString();
}

void SetTreeNodeKey(TTreeNode *Node, const QString &Key)
{
    if (!Node || !Node->TreeView()) return;
    TTreeNodeKey *key = TreeNodeKeyOf(Node);
    // A node without a block of its own gets one, and whatever Data held before is replaced. An
    // existing block is reused, and IntKey keeps its value.
    if (!key) {
        key = keyStore(Node->TreeView(), true)->make();
        Node->SetData(key);
    }
    key->IsText = true;
    key->TextKey = Key.left(TTreeNodeKey::MaxTextKey);
}

bool IsTreeNodeBelow(TTreeNode *Node, TTreeNode *Ancestor)
{
    if (!Node || !Ancestor) return false;
    // The walk starts at the parent, so a node is not below itself.
    for (TTreeNode *p = Node->Parent(); p; p = p->Parent())
        if (p == Ancestor) return true;
    return false;
}
