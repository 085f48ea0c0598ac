// Common controls: page controls and tab sets, progress and status bars, list views, tree views, the date-time
// picker and the spin edit.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ItemList.h"
#include "platform/rtl/DateTime.h"

#include <memory>

class TPageControl;

class CORVAN_UI_API TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent *AOwner);
    ~TTabSheet() override;
    TPageControl *PageControl() const { return m_pageControl; }
    void SetPageControl(TPageControl *pc);
    int PageIndex() const;
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool v);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int i)
    {
        m_imageIndex = i;
        Changed(pcImage);
    }

private:
    friend class TPageControl;
    TPageControl *m_pageControl = nullptr;
    bool m_tabVisible = true;
    int m_imageIndex = -1;
};

using TTabChangingEvent = TEvent<void(TObject *Sender, bool &AllowChange)>;

class CORVAN_UI_API TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent *AOwner);
    ~TPageControl() override;
    int PageCount() const { return int(m_pages.size()); }
    TTabSheet *Pages(int index) const { return m_pages.value(index); }
    TTabSheet *ActivePage() const { return m_active; }
    // From code: no OnChanging/OnChange (as the classic control).
    void SetActivePage(TTabSheet *page);
    int ActivePageIndex() const { return m_active ? int(m_pages.indexOf(m_active)) : -1; }
    void SetActivePageIndex(int index) { SetActivePage(Pages(index)); }
    // User action: choose a tab (OnChanging may refuse, then OnChange).
    void SelectPage(TTabSheet *page);
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    // Internal: kept in step by TTabSheet::SetPageControl.
    void InsertPage(TTabSheet *p);
    void RemovePage(TTabSheet *p);

private:
    QList<TTabSheet *> m_pages;
    TTabSheet *m_active = nullptr;
};

// The office pager and its pages carry their own class names for caption rows.
class CORVAN_UI_API TAdvOfficePage : public TTabSheet {
public:
    using TTabSheet::TTabSheet;
};
class CORVAN_UI_API TAdvOfficePager : public TPageControl {
public:
    using TPageControl::TPageControl;
};

// A row of tabs without pages.
class CORVAN_UI_API TTabSet : public TCustomControl {
public:
    explicit TTabSet(TComponent *AOwner);
    TItemList *Tabs() { return &m_tabs; }
    int TabIndex() const { return m_tabIndex; }
    void SetTabIndex(int index);
    // User action: choose a tab (OnChanging may refuse, then OnChange).
    void SelectTab(int index);
    int TabHeight() const { return m_tabHeight; }
    void SetTabHeight(int h)
    {
        m_tabHeight = h;
        Changed(pcLayout);
    }
    // Tabs with a close button; the tab set never removes a tab itself: OnTabClose asks its owner to.
    bool CloseButtons() const { return m_closeButtons; }
    void SetCloseButtons(bool v)
    {
        m_closeButtons = v;
        Changed(pcLayout);
    }
    // User action: the close button of tab index, or a middle-button press on it (-1, an empty part: nothing).
    void UserCloseTab(int index);
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TEvent<void(TObject *Sender, int Index)> OnTabClose;

private:
    TItemList m_tabs;
    int m_tabIndex = -1;
    int m_tabHeight = 26;
    bool m_closeButtons = false;
};

class CORVAN_UI_API TAdvOfficeTabSet : public TTabSet {
public:
    using TTabSet::TTabSet;
    int ButtonSize() const { return m_buttonSize; }
    void SetButtonSize(int s)
    {
        m_buttonSize = s;
        Changed(pcLayout);
    }

private:
    int m_buttonSize = 16;
};

class CORVAN_UI_API TProgressBar : public TWinControl {
public:
    using TWinControl::TWinControl;
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    int Step() const { return m_step; }
    void SetMin(int v)
    {
        m_min = v;
        SetPosition(m_position);
    }
    void SetMax(int v)
    {
        m_max = v;
        SetPosition(m_position);
    }
    void SetStep(int v) { m_step = v; }
    // Kept within Min..Max.
    void SetPosition(int v);
    void StepIt() { SetPosition(m_position + m_step > m_max ? m_min : m_position + m_step); }
    void StepBy(int d) { SetPosition(m_position + d); }

private:
    int m_min = 0, m_max = 100, m_position = 0, m_step = 10;
};

struct CORVAN_UI_API TStatusPanel {
    QString Text;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
    TColor FontColor = clWindowText;   // the text's colour (an owner-drawn panel's)
    int ImageIndex = -1;               // a picture of the bar's Images before the text (-1: none)
};

class CORVAN_UI_API TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent *AOwner);
    int PanelCount() const { return int(m_panels.size()); }
    // Adds a panel and returns its index.
    int AddPanel(const QString &text = {}, int width = 50);
    void ClearPanels();
    // Raises EListError for an index that is not a panel.
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString &text);
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);
    TColor PanelFontColor(int index) const;
    void SetPanelFontColor(int index, TColor color);
    bool SimplePanel() const { return m_simplePanel; }
    void SetSimplePanel(bool v)
    {
        m_simplePanel = v;
        Changed(pcLayout);
    }
    const QString &SimpleText() const { return m_simpleText; }
    void SetSimpleText(const QString &t)
    {
        m_simpleText = t;
        Changed(pcCaption);
    }
    int PanelImageIndex(int index) const;
    void SetPanelImageIndex(int index, int image);
    // The pictures of the panels (not owned).
    class TImageList *Images() const { return m_images; }
    void SetImages(class TImageList *list)
    {
        m_images = list;
        Changed(pcLayout);
    }

private:
    void check(int index) const;
    class TImageList *m_images = nullptr;
    QList<TStatusPanel> m_panels;
    bool m_simplePanel = false;
    QString m_simpleText;
};

// --- List view ---

class TListView;

class CORVAN_UI_API TListItem {
public:
    QString Caption;
    QStringList SubItems;
    TObject *Data = nullptr;   // attached object, not owned
    int ImageIndex = -1;
    bool Checked = false;
    int Index() const;
    TListView *Owner() const { return m_owner; }
    bool Selected() const;
    void SetSelected(bool v);

private:
    friend class TListView;
    TListView *m_owner = nullptr;
};

struct CORVAN_UI_API TListColumn {
    QString Caption;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
using TLVSelectItemEvent = TEvent<void(TObject *Sender, TListItem *Item, bool Selected)>;
// The colour an item's texts are drawn in (starts as clWindowText).
using TLVItemColorEvent = TEvent<void(TObject *Sender, const TListItem *Item, TColor &FontColor)>;

class CORVAN_UI_API TListView : public TWinControl {
public:
    explicit TListView(TComponent *AOwner);
    ~TListView() override;

    int ColumnCount() const { return int(m_columns.size()); }
    TListColumn &Column(int index);
    int AddColumn(const QString &caption, int width = 50);
    void ClearColumns();

    int Count() const { return int(m_items.size()); }
    TListItem *Items(int index) const;
    TListItem *Add();
    TListItem *Insert(int index);
    void Delete(int index);
    void Clear();
    // Call after changing an item's fields so the peer shows them.
    void ItemChanged(TListItem *item);
    TListItem *FindCaption(const QString &caption) const;   // exact
    TListItem *FindData(const TObject *data) const;

    TListItem *Selected() const;
    void SetSelected(TListItem *item);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int SelCount() const;
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool v) { m_multiSelect = v; }
    bool Checkboxes() const { return m_checkboxes; }
    void SetCheckboxes(bool v)
    {
        m_checkboxes = v;
        Changed(pcLayout);
    }
    TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TViewStyle s)
    {
        m_viewStyle = s;
        Changed(pcLayout);
    }
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool v) { m_rowSelect = v; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v)
    {
        m_readOnly = v;
        Changed(pcReadOnly);
    }
    // The items' pictures: an item shows the image of its ImageIndex (none for an index the list lacks).
    class TImageList *SmallImages() const { return m_smallImages; }
    void SetSmallImages(class TImageList *list)
    {
        m_smallImages = list;
        Changed(pcItems);
    }

    // User action: click an item (selection, OnSelectItem, OnClick).
    void ClickItem(int index);
    TLVSelectItemEvent OnSelectItem;
    // The colour the item's texts are drawn in: clWindowText unless OnCustomDrawItem says otherwise.
    TColor ItemTextColor(const TListItem *item);
    TLVItemColorEvent OnCustomDrawItem;

    // Internal.
    bool IsSelected(const TListItem *item) const { return m_selected.contains(item); }
    void SelectItem(TListItem *item, bool on);
    int IndexOf(const TListItem *item) const { return int(m_items.indexOf(const_cast<TListItem *>(item))); }

private:
    QList<TListColumn> m_columns;
    QList<TListItem *> m_items;
    QList<const TListItem *> m_selected;
    bool m_multiSelect = false, m_checkboxes = false, m_rowSelect = false, m_readOnly = false;
    TViewStyle m_viewStyle = vsIcon;
    class TImageList *m_smallImages = nullptr;
};

// --- Tree view ---

class TTreeView;
class TTreeNodes;

class CORVAN_UI_API TTreeNode {
public:
    ~TTreeNode();
    const QString &Text() const { return m_text; }
    void SetText(const QString &t);
    TObject *Data() const { return m_data; }
    void SetData(TObject *d) { m_data = d; }
    // A plain value kept beside Data (an id, a level).
    intptr_t Tag() const { return m_tag; }
    void SetTag(intptr_t t) { m_tag = t; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int i);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int i) { m_selectedIndex = i; }
    TTreeNode *Parent() const { return m_parent; }
    int Count() const { return int(m_children.size()); }
    TTreeNode *Item(int index) const { return m_children.value(index); }
    bool HasChildren() const { return !m_children.isEmpty() || m_hasChildren; }
    void SetHasChildren(bool v) { m_hasChildren = v; }
    int Index() const;
    int Level() const;
    int AbsoluteIndex() const;
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool v);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    void SetSelected(bool v);
    TTreeNode *GetFirstChild() const { return m_children.value(0); }
    TTreeNode *GetNextSibling() const;
    TTreeNode *GetPrevSibling() const;
    // Depth-first successor (children first), nullptr after the last node.
    TTreeNode *GetNext() const;
    void Delete();
    void DeleteChildren();
    void MoveTo(TTreeNode *newParent);
    TTreeView *TreeView() const { return m_tree; }

private:
    friend class TTreeNodes;
    TTreeNode(TTreeView *tree, TTreeNode *parent) : m_tree(tree), m_parent(parent) {}
    TTreeView *m_tree;
    TTreeNode *m_parent;
    QList<TTreeNode *> m_children;
    mutable int m_indexHint = 0;   // where the node stood among its siblings when last asked
    QString m_text;
    TObject *m_data = nullptr;
    intptr_t m_tag = 0;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    bool m_expanded = false;
    bool m_hasChildren = false;
};

class CORVAN_UI_API TTreeNodes {
public:
    explicit TTreeNodes(TTreeView *tree) : m_tree(tree) {}
    ~TTreeNodes();
    int Count() const;   // every node
    TTreeNode *Item(int absoluteIndex) const;
    TTreeNode *GetFirstNode() const { return m_roots.value(0); }
    int RootCount() const { return int(m_roots.size()); }
    TTreeNode *Root(int index) const { return m_roots.value(index); }
    // A new last sibling of sibling (a root when sibling is nullptr).
    TTreeNode *Add(TTreeNode *sibling, const QString &text);
    TTreeNode *AddObject(TTreeNode *sibling, const QString &text, TObject *data);
    TTreeNode *AddChild(TTreeNode *parent, const QString &text);
    TTreeNode *AddChildObject(TTreeNode *parent, const QString &text, TObject *data);
    TTreeNode *AddChildFirst(TTreeNode *parent, const QString &text);
    TTreeNode *Insert(TTreeNode *before, const QString &text);
    void Delete(TTreeNode *node);
    void Clear();
    // Between BeginUpdate and EndUpdate changes of the nodes and of their expansion reach the view once, at the end.
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();

    // Internal.
    QList<TTreeNode *> &SiblingsOf(TTreeNode *parent);
    void NotifyChanged();
    void NotifyStateChanged();

private:
    TTreeNode *create(TTreeNode *parent, int index, const QString &text, TObject *data);
    TTreeView *m_tree;
    QList<TTreeNode *> m_roots;
    int m_updating = 0;
    bool m_pending = false;
    bool m_pendingState = false;
};

using TTVChangedEvent = TEvent<void(TObject *Sender, TTreeNode *Node)>;
using TTVChangingEvent = TEvent<void(TObject *Sender, TTreeNode *Node, bool &AllowChange)>;
using TTVExpandingEvent = TEvent<void(TObject *Sender, TTreeNode *Node, bool &AllowExpansion)>;

class CORVAN_UI_API TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent *AOwner);
    ~TTreeView() override;
    TTreeNodes *Items() { return m_nodes.get(); }
    TTreeNode *Selected() const { return m_selected; }
    // From code or user: OnChanging may refuse, then OnChange.
    void SetSelected(TTreeNode *node);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v)
    {
        m_readOnly = v;
        Changed(pcReadOnly);
    }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool v) { m_hideSelection = v; }
    // The user may drag nodes inside the tree; where they land is the owner's business (OnNodeDragOver,
    // OnNodeDragDrop). A tree that takes drags of other controls (or of its own nodes) the classic way sets
    // DragMode and OnDragOver / OnDragDrop instead.
    bool DragNodes() const { return m_dragNodes; }
    void SetDragNodes(bool v)
    {
        m_dragNodes = v;
        Changed(pcLayout);
    }
    // User action: Source dragged over Target (nullptr: no node under the mouse). Accepted by default only over
    // another node; OnNodeDragOver may refuse.
    bool UserDragOver(TTreeNode *Source, TTreeNode *Target);
    // User action: Source dropped on Target; OnNodeDragDrop runs when the drag is accepted there. True when it ran.
    bool UserDropNode(TTreeNode *Source, TTreeNode *Target, TShiftState Shift);
    void FullExpand();
    void FullCollapse();
    // The nodes' pictures: a node shows its ImageIndex, an expanded node with children its SelectedIndex.
    class TImageList *Images() const { return m_images; }
    void SetImages(class TImageList *list)
    {
        m_images = list;
        Changed(pcItems);
    }

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandingEvent OnCollapsing;
    TTVChangedEvent OnExpanded;
    TTVChangedEvent OnDeletion;
    TEvent<void(TObject *Sender, TTreeNode *Source, TTreeNode *Target, bool &Accept)> OnNodeDragOver;
    TEvent<void(TObject *Sender, TTreeNode *Source, TTreeNode *Target, TShiftState Shift)> OnNodeDragDrop;

    // The node at a point of the tree's area (nullptr: none there): the renderer's rows; headless, one row of
    // HeadlessRowHeight pixels per shown node from the top.
    static constexpr int HeadlessRowHeight = 16;
    TTreeNode *GetNodeAt(int X, int Y);
    // The node under the mouse while something is dragged over the tree (nullptr: none, or no drag).
    TTreeNode *DropTarget() const { return m_dropTarget; }
    void DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept) override;
    void DragDrop(TObject *Source, int X, int Y) override;

    // How many nodes were deleted so far: a holder of node pointers whose count is unchanged knows them alive.
    quint64 Deletions() const { return m_deletions; }

    // Internal.
    void NodeDeleting(TTreeNode *node);
    void NotifyChanged(TPeerChange what) { Changed(what); }

private:
    std::unique_ptr<TTreeNodes> m_nodes;
    TTreeNode *m_selected = nullptr;
    TTreeNode *m_dropTarget = nullptr;
    quint64 m_deletions = 0;
    bool m_readOnly = false;
    bool m_hideSelection = true;
    bool m_dragNodes = false;
    class TImageList *m_images = nullptr;
};

// --- Date-time picker and spin edit ---

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };

class CORVAN_UI_API TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent *AOwner);
    TDateTime DateTime() const { return m_value; }
    // From code: no OnChange.
    void SetDateTime(TDateTime v);
    TDateTime Date() const;
    void SetDate(TDateTime d);
    TDateTime Time() const;
    void SetTime(TDateTime t);
    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind k)
    {
        m_kind = k;
        Changed(pcLayout);
    }
    TDTDateFormat DateFormat() const { return m_dateFormat; }
    void SetDateFormat(TDTDateFormat f)
    {
        m_dateFormat = f;
        Changed(pcLayout);
    }
    const QString &Format() const { return m_format; }
    void SetFormat(const QString &f)
    {
        m_format = f;
        Changed(pcLayout);
    }
    bool ShowCheckbox() const { return m_showCheckbox; }
    void SetShowCheckbox(bool v)
    {
        m_showCheckbox = v;
        Changed(pcLayout);
    }
    bool Checked() const { return m_checked; }
    void SetChecked(bool v)
    {
        m_checked = v;
        Changed(pcChecked);
    }
    // User action: a new value typed or picked; Change() runs.
    void UserSetDateTime(TDateTime v);
    TNotifyEvent OnChange;

protected:
    // The user changed the value: OnChange (the data-aware picker overrides it).
    virtual void Change();
    void StoreDateTime(TDateTime v);

private:
    TDateTime m_value;
    TDateTimeKind m_kind = dtkDate;
    TDTDateFormat m_dateFormat = dfShort;
    QString m_format;
    bool m_showCheckbox = false;
    bool m_checked = true;
};

class CORVAN_UI_API TSpinEdit : public TWinControl {
public:
    explicit TSpinEdit(TComponent *AOwner);
    int Value() const { return m_value; }
    // Kept within MinValue..MaxValue when they differ; a change fires OnChange.
    void SetValue(int v);
    int MinValue() const { return m_min; }
    int MaxValue() const { return m_max; }
    void SetMinValue(int v)
    {
        m_min = v;
        SetValue(m_value);
    }
    void SetMaxValue(int v)
    {
        m_max = v;
        SetValue(m_value);
    }
    int Increment() const { return m_increment; }
    void SetIncrement(int v) { m_increment = v; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v)
    {
        m_readOnly = v;
        Changed(pcReadOnly);
    }
    bool EffectiveReadOnly() const override { return m_readOnly; }
    // User actions: the up and down buttons.
    void StepUp()
    {
        if (!m_readOnly) SetValue(m_value + m_increment);
    }
    void StepDown()
    {
        if (!m_readOnly) SetValue(m_value - m_increment);
    }
    TNotifyEvent OnChange;

private:
    int m_value = 0, m_min = 0, m_max = 0, m_increment = 1;
    bool m_readOnly = false;
};
