/*
 * Holds the state and rules of the common controls, while drawing and input come from elsewhere.
 * Setters store a value and call Changed with a code for the kind of change. Methods for user
 * actions first check Enabled, then raise the events around that same state change, often holding
 * a TWeak to themselves because a handler may destroy the control. In the tree, TTreeNodes owns
 * the roots and each node its children; edits of nodes pass through TTreeNodes, which can hold
 * notifications back until an update ends. Nodes and items keep plain pointers to their owner, so
 * removal clears the references to them before freeing.
 */
#include "platform/ui/ComCtrls.h"
#include "platform/ui/UIService.h"
#include "platform/ui/Forms.h"

#include <cmath>
#include <vector>

// --- Pages ---

TTabSheet::TTabSheet(TComponent *AOwner) : TWinControl(AOwner) {}

TTabSheet::~TTabSheet()
{
    // Takes the page out of the control's list, which would otherwise keep a pointer to a
    // destroyed page. RemovePage also chooses a neighbour if this page was the active one.
    if (m_pageControl) m_pageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl *pc)
{
    // Without this test a repeated call would remove the page and append it again, changing its
    // position. A null pc only detaches the page; its Parent is left as it is.
    if (m_pageControl == pc) return;
    if (m_pageControl) m_pageControl->RemovePage(this);
    if (pc) pc->InsertPage(this);
}

int TTabSheet::PageIndex() const
{
    if (!m_pageControl) return -1;
    for (int i = 0; i < m_pageControl->PageCount(); ++i)
        if (m_pageControl->Pages(i) == this) return i;
    return -1;
}

void TTabSheet::SetTabVisible(bool v)
{
    if (m_tabVisible == v) return;
    m_tabVisible = v;
    Changed(pcState);
    // The page control is told as well. Hiding the tab of the active page does not choose another
    // page; it only makes SelectPage refuse this one.
    if (m_pageControl) m_pageControl->NotifyChanged(pcChildren);
}

TPageControl::TPageControl(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
}

TPageControl::~TPageControl()
{
    // The back pointers are cleared first because a page destroyed later would otherwise call
    // RemovePage on a control that is already gone.
    for (TTabSheet *p : std::as_const(m_pages)) p->m_pageControl = nullptr;
    m_pages.clear();
    m_active = nullptr;
}

void TPageControl::InsertPage(TTabSheet *p)
{
    m_pages.append(p);
    // Must be set before SetActivePage below, which ignores a page that does not belong to this
    // control.
    p->m_pageControl = this;
    p->SetParent(this);
    // Only the active page is shown: controls on the others can take no focus.
    if (!m_active)
        SetActivePage(p);
    else
        p->SetVisible(false);
    Changed(pcChildren);
}

void TPageControl::RemovePage(TTabSheet *p)
{
    int i = int(m_pages.indexOf(p));
    if (i < 0) return;
    m_pages.removeAt(i);
    p->m_pageControl = nullptr;
    if (m_active == p) {
        // Cleared first, so SetActivePage does not try to leave the removed page. The page that
        // moved into slot i is chosen, or the last one: with A, B, C, removing B (i = 1) activates
        // C, and removing C (i = 2) activates B, as min(2, 1) is 1.
        m_active = nullptr;
        if (!m_pages.isEmpty() && !Destroying()) SetActivePage(m_pages.value(qMin(i, int(m_pages.size()) - 1)));
    }
    if (!Destroying()) Changed(pcChildren);
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    if (page && page->m_pageControl != this) return;
    if (page == m_active) return;
    // Moving the focus runs handlers that may destroy this control, either page or the form, so
    // each is watched and tested again before use.
    TWeak<TPageControl> self(this);
    TWeak<TTabSheet> weakPage(page);
    TWeak<TTabSheet> old(m_active);
    TCustomForm *f = GetParentForm(this);
    TWeak<TCustomForm> form(f);
    // The control that has the focus on the page going away is left first; its OnExit may raise (the page
    // stays) or keep the focus (the page stays too).
    const bool focusOnOld = f && m_active && f->ActiveControl() && m_active->ContainsControl(f->ActiveControl());
    if (focusOnOld) {
        // The old page itself takes the focus for a moment, which makes the control inside it exit
        // while the page is still active and visible.
        f->SetActiveControl(m_active);
        if (!self || !form || f->ActiveControl() != old.get()) return;
        if (page && !weakPage) return;
    }
    m_active = page;
    // The new page is shown before the focus moves and before the others are hidden, since a
    // hidden page cannot take the focus. If the page cannot take it, the page control does.
    if (page) page->SetVisible(true);
    if (focusOnOld && self && form && f->ActiveControl() == old.get() && old) {
        if (page && weakPage && page->CanFocus())
            f->SetActiveControl(page);
        else if (CanFocus())
            f->SetActiveControl(this);
    }
    if (!self) return;
    // Compared with m_active, not with page, so that a page made active by a handler in the
    // meantime stays visible.
    for (TTabSheet *p : std::as_const(m_pages))
        if (p != m_active) p->SetVisible(false);
    Changed(pcActivePage);
}

void TPageControl::SelectPage(TTabSheet *page)
{
    if (!Enabled() || !page || page == m_active || page->m_pageControl != this || !page->TabVisible()) return;
    TDispatchGuard g(this);
    TWeak<TPageControl> self(this);
    bool allow = true;
    OnChanging(this, allow);
    // On a refusal nothing has changed yet. If the handler destroyed the control, self is null and
    // no member may be touched.
    if (!allow || !self) return;
    SetActivePage(page);
    OnChange(this);
}

TTabSet::TTabSet(TComponent *AOwner) : TCustomControl(AOwner)
{
    m_tabs.OnChange = [this] {
        // Keeps the index valid when tabs go: with index 2 of 3 tabs, removing one gives 1, and an
        // empty list gives -1. The index is a position, not tied to a tab, so inserting before it
        // makes it name another tab. No OnChange is raised here.
        if (m_tabIndex >= m_tabs.Count()) m_tabIndex = m_tabs.Count() - 1;
        Changed(pcItems);
    };
}

void TTabSet::SetTabIndex(int index)
{
    // An index out of range clears the choice and is not clamped: 3 with three tabs gives -1.
    if (index < -1 || index >= m_tabs.Count()) index = -1;
    m_tabIndex = index;
    Changed(pcItemIndex);
}

void TTabSet::SelectTab(int index)
{
    if (!Enabled() || index < 0 || index >= m_tabs.Count() || index == m_tabIndex) return;
    TDispatchGuard g(this);
    TWeak<TTabSet> self(this);
    bool allow = true;
    OnChanging(this, allow);
    if (!allow || !self) return;
    // The range is checked once more inside: if OnChanging removed tabs and index no longer
    // exists, the choice becomes -1.
    SetTabIndex(index);
    OnChange(this);
}

void TTabSet::UserCloseTab(int index)
{
    if (!Enabled() || index < 0 || index >= m_tabs.Count()) return;
    TDispatchGuard g(this);
    OnTabClose(this, index);
}

void TProgressBar::SetPosition(int v)
{
    // The upper bound is never below m_min, as qBound needs an ordered range: SetMin(200) while
    // Max is still 100 puts the position at 200. StepIt wraps before it calls this, so with the
    // defaults 95 steps to 0 and not to 100.
    v = qBound(m_min, v, qMax(m_min, m_max));
    if (v == m_position) return;
    m_position = v;
    Changed(pcValue);
}

TStatusBar::TStatusBar(TComponent *AOwner) : TWinControl(AOwner)
{
    SetAlign(alBottom);
}

void TStatusBar::check(int index) const
{
    // The panel getters and setters call this before indexing, because QList's operator[] does no
    // range check of its own in a release build.
    if (index < 0 || index >= m_panels.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

int TStatusBar::AddPanel(const QString &text, int width)
{
    // The members not listed keep their defaults: clWindowText for the colour and -1, no picture.
    m_panels.append(TStatusPanel{text, width, taLeftJustify});
    Changed(pcItems);
    return int(m_panels.size()) - 1;
}

void TStatusBar::ClearPanels()
{
    m_panels.clear();
    Changed(pcItems);
}

QString TStatusBar::PanelText(int index) const
{
    check(index);
    return m_panels[index].Text;
}

void TStatusBar::SetPanelText(int index, const QString &text)
{
    check(index);
    if (m_panels[index].Text == text) return;   // the same text again redraws nothing
    m_panels[index].Text = text;
    Changed(pcCaption);
}

int TStatusBar::PanelWidth(int index) const
{
    check(index);
    return m_panels[index].Width;
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    check(index);
    m_panels[index].Width = width;
    Changed(pcLayout);
}

TColor TStatusBar::PanelFontColor(int index) const
{
    check(index);
    return m_panels[index].FontColor;
}

void TStatusBar::SetPanelFontColor(int index, TColor color)
{
    check(index);
    if (m_panels[index].FontColor == color) return;
    m_panels[index].FontColor = color;
    Changed(pcCaption);
}

int TStatusBar::PanelImageIndex(int index) const
{
    check(index);
    return m_panels[index].ImageIndex;
}

void TStatusBar::SetPanelImageIndex(int index, int image)
{
    check(index);
    if (m_panels[index].ImageIndex == image) return;
    m_panels[index].ImageIndex = image;
    // A picture takes room before the text, so this reports a layout change, where a new text or
    // colour reports pcCaption.
    Changed(pcLayout);
}

// --- List view ---

int TListItem::Index() const
{
    // Searched for on each call, since items store no position and inserts and deletes shift them.
    // An item without an owner gives -1.
    return m_owner ? m_owner->IndexOf(this) : -1;
}
bool TListItem::Selected() const
{
    return m_owner && m_owner->IsSelected(this);
}
void TListItem::SetSelected(bool v)
{
    if (m_owner) m_owner->SelectItem(this, v);
}

TListView::TListView(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
}

TListView::~TListView()
{
    // The view owns its items but not the objects their Data points to.
    qDeleteAll(m_items);
}

TListColumn &TListView::Column(int index)
{
    if (index < 0 || index >= m_columns.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The reference is into the list, so it must not be kept across AddColumn or ClearColumns.
    // Writing through it sends no notification.
    return m_columns[index];
}

int TListView::AddColumn(const QString &caption, int width)
{
    m_columns.append(TListColumn{caption, width, taLeftJustify});
    Changed(pcColumns);
    return int(m_columns.size()) - 1;
}

void TListView::ClearColumns()
{
    m_columns.clear();
    Changed(pcColumns);
}

TListItem *TListView::Items(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[index];
}

TListItem *TListView::Add()
{
    return Insert(Count());
}

TListItem *TListView::Insert(int index)
{
    auto *i = new TListItem;
    i->m_owner = this;
    // An index out of range is clamped: with 3 items, -5 inserts at 0 and 99 at 3. The view is
    // notified while the item is still blank, so a caller that fills it in afterwards has to call
    // ItemChanged.
    m_items.insert(qBound(0, index, Count()), i);
    Changed(pcItems);
    return i;
}

void TListView::Delete(int index)
{
    // Items raises EListError for a bad index before anything is changed. The item then leaves
    // m_selected before it is freed, so the selection holds no dangling pointer; OnSelectItem is
    // not raised.
    TListItem *i = Items(index);
    m_selected.removeAll(i);
    m_items.removeAt(index);
    delete i;
    Changed(pcItems);
}

void TListView::Clear()
{
    m_selected.clear();
    qDeleteAll(m_items);
    m_items.clear();
    Changed(pcItems);
}

void TListView::ItemChanged(TListItem *)
{
    Changed(pcItems);
}

TListItem *TListView::FindCaption(const QString &caption) const
{
    for (TListItem *i : m_items)
        if (i->Caption == caption) return i;
    return nullptr;
}

TListItem *TListView::FindData(const TObject *data) const
{
    for (TListItem *i : m_items)
        if (i->Data == data) return i;
    return nullptr;
}

TListItem *TListView::Selected() const
{
    // Walks the items, not m_selected, so the result is the topmost selected item and not the one
    // chosen first: if item 4 and then item 1 were selected, item 1 is returned.
    for (TListItem *i : m_items)
        if (m_selected.contains(i)) return i;
    return nullptr;
}

void TListView::SetSelected(TListItem *item)
{
    m_selected.clear();
    // Null or an item of another view leaves the selection empty. The old selection is replaced
    // even when multi-select is on.
    if (item && item->m_owner == this) m_selected.append(item);
    Changed(pcSelection);
}

int TListView::ItemIndex() const
{
    TListItem *s = Selected();
    return s ? IndexOf(s) : -1;
}

void TListView::SetItemIndex(int index)
{
    SetSelected(index >= 0 && index < Count() ? m_items[index] : nullptr);
}

int TListView::SelCount() const
{
    return int(m_selected.size());
}

void TListView::SelectItem(TListItem *item, bool on)
{
    if (!item || item->m_owner != this) return;
    if (on && !m_multiSelect) m_selected.clear();
    // Removing before appending keeps an item in the list once at most, so selecting it twice does
    // not inflate SelCount.
    m_selected.removeAll(item);
    if (on) m_selected.append(item);
    Changed(pcSelection);
}

void TListView::ClickItem(int index)
{
    if (!Enabled() || index < 0 || index >= Count()) return;
    TDispatchGuard g(this);
    TWeak<TListView> self(this);
    TListItem *old = Selected();
    TListItem *item = m_items[index];
    // Clicking the item that Selected already returns raises only OnClick. In single selection the
    // old item is reported as deselected before the new one is selected, so nothing is selected
    // during that first event. In multi-select a click only adds.
    if (old != item) {
        if (old && !m_multiSelect) {
            SelectItem(old, false);
            OnSelectItem(this, old, false);
            if (!self) return;
        }
        SelectItem(item, true);
        OnSelectItem(this, item, true);
        if (!self) return;
    }
    OnClick(this);
}

// --- Tree view ---

// The nodes below are freed from a list, not by recursion: a chain of any depth frees in constant stack.
TTreeNode::~TTreeNode()
{
    std::vector<TTreeNode *> pending(m_children.cbegin(), m_children.cend());
    m_children.clear();
    while (!pending.empty()) {
        TTreeNode *n = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), n->m_children.cbegin(), n->m_children.cend());
        // Emptied before the delete, so the destructor it runs finds no children and does not
        // recurse.
        n->m_children.clear();
        delete n;
    }
}

void TTreeNode::SetText(const QString &t)
{
    m_text = t;
    if (m_tree) m_tree->Items()->NotifyChanged();
}

void TTreeNode::SetImageIndex(int i)
{
    m_imageIndex = i;
    if (m_tree) m_tree->Items()->NotifyChanged();
}

int TTreeNode::Index() const
{
    const auto &s = m_tree->Items()->SiblingsOf(m_parent);
    // The remembered position is trusted only if this node still stands there; after inserts,
    // deletes or moves it may be stale, and then the list is searched and the hint renewed.
    if (m_indexHint >= 0 && m_indexHint < s.size() && s.at(m_indexHint) == this) return m_indexHint;
    m_indexHint = int(s.indexOf(const_cast<TTreeNode *>(this)));
    return m_indexHint;
}

int TTreeNode::Level() const
{
    int l = 0;
    for (TTreeNode *p = m_parent; p; p = p->m_parent) ++l;
    return l;
}

int TTreeNode::AbsoluteIndex() const
{
    int i = 0;
    // Counts in depth-first order, including nodes inside collapsed branches, and costs a walk
    // from the first node.
    for (TTreeNode *n = m_tree->Items()->GetFirstNode(); n; n = n->GetNext(), ++i)
        if (n == this) return i;
    return -1;
}

void TTreeNode::SetExpanded(bool v)
{
    if (m_expanded == v) return;
    // The event runs while m_expanded still has its old value, so a refusal leaves nothing to
    // undo. Expanding also raises OnExpanded afterwards; collapsing has no such second event.
    TTVExpandingEvent &ev = v ? m_tree->OnExpanding : m_tree->OnCollapsing;
    bool allow = true;
    ev(m_tree, this, allow);
    if (!allow) return;
    m_expanded = v;
    m_tree->Items()->NotifyStateChanged();
    if (v) m_tree->OnExpanded(m_tree, this);
}

namespace {
// Sets the expansion of node and, with recurse, of every node below it, in depth-first order without recursion;
// the view hears of it once.
void expandAll(TTreeNode *node, bool on, bool recurse)
{
    TWeak<TTreeView> tree(node->TreeView());
    tree->Items()->BeginUpdate();
    // Ends the update on every way out, including an exception from a handler, and skips it when a
    // handler destroyed the tree. Without it the update count would stay raised and the view would
    // hear of no further change.
    struct TEnd {
        TWeak<TTreeView> &Tree;
        ~TEnd()
        {
            if (Tree) Tree->Items()->EndUpdate();
        }
    } end{tree};
    if (!recurse) {
        node->SetExpanded(on);
        return;
    }
    std::vector<TTreeNode *> pending{node};
    while (!pending.empty() && tree) {
        TTreeNode *n = pending.back();
        pending.pop_back();
        n->SetExpanded(on);
        // Pushed in reverse so the first child is popped first: A, B, C go in as C, B, A. Count is
        // read after SetExpanded, so children added by OnExpanding are visited too. A node that
        // refuses does not keep its children from being visited.
        for (int i = n->Count() - 1; i >= 0; --i) pending.push_back(n->Item(i));
    }
}
}   // namespace

void TTreeNode::Expand(bool recurse)
{
    expandAll(this, true, recurse);
}

void TTreeNode::Collapse(bool recurse)
{
    expandAll(this, false, recurse);
}

bool TTreeNode::Selected() const
{
    return m_tree->Selected() == this;
}
void TTreeNode::SetSelected(bool v)
{
    // Deselecting a node that is not the selected one must leave the other node's selection alone.
    if (v)
        m_tree->SetSelected(this);
    else if (Selected())
        m_tree->SetSelected(nullptr);
}

TTreeNode *TTreeNode::GetNextSibling() const
{
    const auto &s = m_tree->Items()->SiblingsOf(m_parent);
    const int i = Index();
    TTreeNode *next = i >= 0 ? s.value(i + 1) : nullptr;
    // Hands the neighbour its position, so its own Index needs no search and a walk along n
    // siblings takes n steps instead of n searches.
    if (next) next->m_indexHint = i + 1;
    return next;
}

TTreeNode *TTreeNode::GetPrevSibling() const
{
    const auto &s = m_tree->Items()->SiblingsOf(m_parent);
    const int i = Index();
    TTreeNode *prev = i > 0 ? s.value(i - 1) : nullptr;
    if (prev) prev->m_indexHint = i - 1;
    return prev;
}

TTreeNode *TTreeNode::GetNext() const
{
    if (!m_children.isEmpty()) {
        m_children.first()->m_indexHint = 0;
        return m_children.first();
    }
    // Climbs until some ancestor has a next sibling. With roots A and D, and B and C under A, the
    // successor of C is D: C has no sibling after it, but A has.
    for (const TTreeNode *n = this; n; n = n->m_parent)
        if (TTreeNode *s = n->GetNextSibling()) return s;
    return nullptr;
}

void TTreeNode::Delete()
{
    m_tree->Items()->Delete(this);
}

// Works from the last child backwards, so the remaining children keep their positions and their
// hints stay right.
void TTreeNode::DeleteChildren()
{
    while (!m_children.isEmpty()) m_tree->Items()->Delete(m_children.last());
}

void TTreeNode::MoveTo(TTreeNode *newParent)
{
    // The new parent and all its ancestors are checked before anything is changed, since a node
    // placed under itself would form a cycle cut off from the roots. Null makes the node a root.
    for (TTreeNode *p = newParent; p; p = p->m_parent)
        if (p == this) throw EInvalidOperation(QStringLiteral("A node cannot move into itself"));
    // Index looks in the list of m_parent, so the node must be taken out before m_parent changes.
    // It is then appended as the last child, even under the same parent.
    m_tree->Items()->SiblingsOf(m_parent).removeAt(Index());
    m_parent = newParent;
    auto &s = m_tree->Items()->SiblingsOf(newParent);
    s.append(this);
    m_indexHint = int(s.size()) - 1;
    m_tree->Items()->NotifyChanged();
}

TTreeNodes::~TTreeNodes()
{
    qDeleteAll(m_roots);
}

QList<TTreeNode *> &TTreeNodes::SiblingsOf(TTreeNode *parent)
{
    // Treats the roots as the children of a null parent, so creating, moving and deleting need no
    // separate case for them.
    return parent ? parent->m_children : m_roots;
}

int TTreeNodes::Count() const
{
    int n = 0;
    for (TTreeNode *x = GetFirstNode(); x; x = x->GetNext()) ++n;
    return n;
}

TTreeNode *TTreeNodes::Item(int absoluteIndex) const
{
    int i = 0;
    // Each call walks from the first node, so a loop over all indexes costs quadratic time;
    // GetNext is the cheaper way through. A negative index never matches and raises as well.
    for (TTreeNode *x = GetFirstNode(); x; x = x->GetNext(), ++i)
        if (i == absoluteIndex) return x;
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(absoluteIndex));
}

TTreeNode *TTreeNodes::create(TTreeNode *parent, int index, const QString &text, TObject *data)
{
    auto *n = new TTreeNode(m_tree, parent);
    n->m_text = text;
    n->m_data = data;
    QList<TTreeNode *> &s = SiblingsOf(parent);
    // The clamped position is both the place of insertion and the first hint, so the first Index
    // call finds the node at once.
    n->m_indexHint = qBound(0, index, int(s.size()));
    s.insert(n->m_indexHint, n);
    NotifyChanged();
    return n;
}

TTreeNode *TTreeNodes::Add(TTreeNode *sibling, const QString &text)
{
    return AddObject(sibling, text, nullptr);
}
TTreeNode *TTreeNodes::AddObject(TTreeNode *sibling, const QString &text, TObject *data)
{
    TTreeNode *parent = sibling ? sibling->Parent() : nullptr;
    return create(parent, int(SiblingsOf(parent).size()), text, data);
}
TTreeNode *TTreeNodes::AddChild(TTreeNode *parent, const QString &text)
{
    return AddChildObject(parent, text, nullptr);
}
TTreeNode *TTreeNodes::AddChildObject(TTreeNode *parent, const QString &text, TObject *data)
{
    return create(parent, int(SiblingsOf(parent).size()), text, data);
}
TTreeNode *TTreeNodes::AddChildFirst(TTreeNode *parent, const QString &text)
{
    return create(parent, 0, text, nullptr);
}
TTreeNode *TTreeNodes::Insert(TTreeNode *before, const QString &text)
{
    // With no node to stand before, the new one becomes the last root.
    if (!before) return Add(nullptr, text);
    return create(before->Parent(), before->Index(), text, nullptr);
}

void TTreeNodes::Delete(TTreeNode *node)
{
    if (!node) return;
    // Runs while the subtree is still whole, so that OnDeletion can look at the nodes and the tree
    // drops its pointers to them. Only then is the node unlinked, and its destructor frees
    // everything below it.
    m_tree->NodeDeleting(node);
    SiblingsOf(node->m_parent).removeAt(node->Index());
    delete node;
    NotifyChanged();
}

void TTreeNodes::Clear()
{
    // The update makes the many deletions reach the view as one change.
    BeginUpdate();
    while (!m_roots.isEmpty()) Delete(m_roots.last());
    EndUpdate();
}

void TTreeNodes::EndUpdate()
{
    // Updates nest and only the outermost end notifies: after two BeginUpdate calls the first
    // EndUpdate takes the count from 2 to 1 and sends nothing. An EndUpdate without a beginning is
    // ignored. The flags are reset before notifying, so changes made during the notification are
    // not lost.
    if (m_updating > 0 && --m_updating == 0) {
        const bool items = m_pending, state = m_pendingState;
        m_pending = m_pendingState = false;
        if (items)
            NotifyChanged();   // the view is rebuilt whole, expansion included
        else if (state)
            NotifyStateChanged();
    }
}

void TTreeNodes::NotifyStateChanged()
{
    if (m_updating > 0) {
        m_pendingState = true;
        return;
    }
    m_tree->NotifyChanged(pcState);
}

void TTreeNodes::NotifyChanged()
{
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    m_tree->NotifyChanged(pcItems);
}

TTreeView::TTreeView(TComponent *AOwner) : TWinControl(AOwner), m_nodes(new TTreeNodes(this))
{
    SetTabStop(true);
}

TTreeView::~TTreeView()
{
    m_selected = nullptr;
    // Frees the nodes without going through Delete, so OnDeletion is not raised for them and
    // Deletions does not count them.
    m_nodes.reset();
}

// Every node of the subtree, children before their parent (in depth-first order), without recursion.
void TTreeView::NodeDeleting(TTreeNode *node)
{
    // Each entry holds a node and the index of its next child to visit. For A with children B and
    // C, the nodes are handled in the order B, C, A.
    std::vector<std::pair<TTreeNode *, int>> path{{node, 0}};
    while (!path.empty()) {
        auto &[n, next] = path.back();
        if (next < n->Count()) {
            TTreeNode *child = n->Item(next++);
            path.emplace_back(child, 0);
            continue;
        }
        // Copied out because n and next refer into path, and pop_back ends the entry they refer
        // to.
        TTreeNode *done = n;
        path.pop_back();
        ++m_deletions;
        // Both pointers are cleared before OnDeletion, so a handler does not find the dying node
        // through Selected or DropTarget. No other node is selected in its place, and OnChange is
        // not raised.
        if (m_selected == done) m_selected = nullptr;
        if (m_dropTarget == done) m_dropTarget = nullptr;
        if (!Destroying()) OnDeletion(this, done);
    }
}

void TTreeView::SetSelected(TTreeNode *node)
{
    if (node == m_selected) return;
    TDispatchGuard g(this);
    TWeak<TTreeView> self(this);
    bool allow = true;
    // During OnChanging, Selected still returns the old node; by OnChange it returns the new one.
    // A null node clears the selection and passes through the same events.
    OnChanging(this, node, allow);
    if (!allow || !self) return;
    m_selected = node;
    Changed(pcSelection);
    OnChange(this, node);
}

bool TTreeView::UserDragOver(TTreeNode *Source, TTreeNode *Target)
{
    if (!m_dragNodes || !Enabled() || !Source || !Target || Source == Target) return false;
    for (TTreeNode *p = Target->Parent(); p; p = p->Parent())
        if (p == Source) return false;   // a node cannot go under itself
    bool accept = true;
    OnNodeDragOver(this, Source, Target, accept);
    return accept;
}

TTreeNode *TTreeView::GetNodeAt(int X, int Y)
{
    return UIService()->TreeNodeAt(this, X, Y);
}

void TTreeView::DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept)
{
    TWeak<TTreeView> self(this);
    // Set before the inherited call, so a handler run from there can read DropTarget for the
    // current point.
    m_dropTarget = State == dsDragLeave ? nullptr : GetNodeAt(X, Y);
    TWinControl::DragOver(Source, X, Y, State, Accept);
    if (self && State == dsDragLeave) m_dropTarget = nullptr;
}

void TTreeView::DragDrop(TObject *Source, int X, int Y)
{
    TWeak<TTreeView> self(this);
    // Found again for the point of the drop, and valid only until the inherited call returns.
    m_dropTarget = GetNodeAt(X, Y);
    TWinControl::DragDrop(Source, X, Y);
    if (self) m_dropTarget = nullptr;
}

bool TTreeView::UserDropNode(TTreeNode *Source, TTreeNode *Target, TShiftState Shift)
{
    // Asks again at the moment of the drop, so OnNodeDragOver runs once more and may still refuse.
    // No node is moved here; that is left to OnNodeDragDrop.
    if (!UserDragOver(Source, Target)) return false;
    TDispatchGuard g(this);
    OnNodeDragDrop(this, Source, Target, Shift);
    return true;
}

void TTreeView::FullExpand()
{
    m_nodes->BeginUpdate();
    // Expand opens an update of its own inside this one, so the view is notified once at the end.
    // RootCount is read on each pass because handlers may add or remove roots.
    for (int i = 0; i < m_nodes->RootCount(); ++i) m_nodes->Root(i)->Expand(true);
    m_nodes->EndUpdate();
}

void TTreeView::FullCollapse()
{
    m_nodes->BeginUpdate();
    for (int i = 0; i < m_nodes->RootCount(); ++i) m_nodes->Root(i)->Collapse(true);
    m_nodes->EndUpdate();
}

// --- Date-time picker ---

TDateTimePicker::TDateTimePicker(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    // A picker placed without a size has the classic one, not none.
    SetBounds(0, 0, 186, 21);
}

void TDateTimePicker::StoreDateTime(TDateTime v)
{
    // An equal value sends no notification. OnChange is not raised here: only UserSetDateTime
    // leads to it, so values set from code stay silent.
    if (v.Value == m_value.Value) return;
    m_value = v;
    Changed(pcValue);
}

void TDateTimePicker::SetDateTime(TDateTime v)
{
    StoreDateTime(v);
}

TDateTime TDateTimePicker::Date() const
{
    // The whole part of the value is the day and the fraction the time of day: 45000.75 splits
    // into day 45000 and 0.75, which is 18:00.
    return TDateTime(std::trunc(m_value.Value));
}

void TDateTimePicker::SetDate(TDateTime d)
{
    double frac = m_value.Value - std::trunc(m_value.Value);
    // Takes only the day from d and keeps the stored time: 45000.75 with a d of 45010.5 becomes
    // 45010.75.
    StoreDateTime(TDateTime(std::trunc(d.Value) + frac));
}

TDateTime TDateTimePicker::Time() const
{
    return TDateTime(m_value.Value - std::trunc(m_value.Value));
}

void TDateTimePicker::SetTime(TDateTime t)
{
    // The reverse of SetDate: 45000.75 with a t of 3.25 becomes 45000.25, as the day in t is
    // dropped.
    StoreDateTime(TDateTime(std::trunc(m_value.Value) + (t.Value - std::trunc(t.Value))));
}

void TDateTimePicker::UserSetDateTime(TDateTime v)
{
    if (!Enabled()) return;
    TDispatchGuard g(this);
    StoreDateTime(v);
    // Runs even when the value was the same as before, unlike the notification in StoreDateTime.
    Change();
}

void TDateTimePicker::Change()
{
    OnChange(this);
}

TSpinEdit::TSpinEdit(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
}

void TSpinEdit::SetValue(int v)
{
    // Equal limits, as in the default 0 and 0, mean no limit at all. With 0 and 10, a value of 12
    // becomes 10; if the minimum lies above the maximum, the value becomes the minimum.
    if (m_min != m_max) v = qBound(m_min, v, qMax(m_min, m_max));
    if (v == m_value) return;
    // Stored before the text and the event, so a handler that sets the same value again stops at
    // the test above.
    m_value = v;
    SetText(QString::number(v));
    Changed(pcValue);
    TDispatchGuard g(this);
    OnChange(this);
}

TColor TListView::ItemTextColor(const TListItem *item)
{
    TColor color = clWindowText;
    TDispatchGuard g(this);
    // The colour is passed by reference and not stored, so the handler is asked again on each
    // call.
    OnCustomDrawItem(this, item, color);
    return color;
}
