// The navigation trees built from the server's menu tree, the screen catalogue, opening screens from the trees
// and the user's favourites.
#include "shell/uMain.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/FormCatalogue.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QHash>
#include <algorithm>

namespace {
// Turns the rows of the server's menu dataset into one tree per navigation area and opens screens
// from the nodes picked in them. FillNavigationTrees rebuilds the trees and hangs a heap-allocated
// TNodeFormID on the nodes that have a form, and nodeFormID reads it back, giving 0 for a node
// without one. Key, action and popup handlers take the selected node of a tree and pass its FormID
// to OpenTreeScreen, which raises an open screen or requests a new one. Tree 0 holds the
// favourites: adding and deleting go to the server at once, while a new order made by dragging
// stays in the tree until it is saved.
int nodeFormID(const TTreeNode *node)
{
    auto *d = node ? dynamic_cast<TNodeFormID *>(node->Data()) : nullptr;
    return d ? d->FormID : 0;
}

void freeNodeData(TTreeView *tree)
{
    // The data objects belong to the nodes, so they are deleted while the nodes can still be
    // reached. Each pointer is set to null so that nothing dangling is left when Clear runs.
    for (int i = 0; i < tree->Items()->Count(); ++i) {
        TTreeNode *n = tree->Items()->Item(i);
        delete n->Data();
        n->SetData(nullptr);
    }
    tree->Items()->Clear();
}

// Node images: report 26 / 28, folder 29 (24 open), screen 25.
void addNodeImages(TTreeNode *node, int isReport, int formId)
{
    // The report kind wins over the form: a row with isReport 1 and FormID 0 still gets image 26.
    // The folder image is only for rows that are no report and have no form.
    if (isReport == 1)
        node->SetImageIndex(26), node->SetSelectedIndex(26);
    else if (isReport == 2)
        node->SetImageIndex(28), node->SetSelectedIndex(28);
    else if (formId == 0)
        node->SetImageIndex(29), node->SetSelectedIndex(24);
    else
        node->SetImageIndex(25), node->SetSelectedIndex(25);
}
}   // namespace

// Returns null when no area has that TreeId, so callers test the result before use.
TTreeView *TfMain::TreeById(int TreeId) const
{
    for (const TNavArea &a : Areas)
        if (a.TreeId == TreeId) return a.Tree;
    return nullptr;
}

TNavArea *TfMain::AreaOfTree(const TTreeView *Tree)
{
    for (TNavArea &a : Areas)
        if (a.Tree == Tree) return &a;
    return nullptr;
}

// With header height 24, four areas and Index 1, the tops become 0, 24, 100048 and 100072: two
// headers above the open tree and two below it. The large offset only serves the ordering. An
// Index of -1 would send every header to the bottom and show no tree.
void TfMain::ShowArea(int Index)
{
    // The headers down to the open area's stay at the top in menu order, the open area's tree under its own header,
    // the later headers at the bottom in menu order (the layout orders top-aligned controls by their top edge,
    // bottom-aligned ones by their bottom edge, lowest first).
    for (int i = 0; i < Areas.size(); ++i) {
        TButton *h = Areas[i].Header;
        // A header that has no height yet counts as 24, otherwise all the tops would be equal and
        // the order lost.
        const int height = h->Height() > 0 ? h->Height() : 24;
        if (i <= Index) {
            h->SetAlign(alTop);
            h->SetBounds(0, i * height, h->Width(), height);
        } else {
            h->SetAlign(alBottom);
            h->SetBounds(0, 100000 + i * height, h->Width(), height);
        }
        Areas[i].Tree->SetVisible(i == Index);
    }
}

// Prefers the tree that is open now and falls back to the first shown area. Null comes back only
// when no area is shown.
TTreeView *TfMain::ActiveTree() const
{
    for (const TNavArea &a : Areas)
        if (a.Shown && a.Tree->Visible()) return a.Tree;
    for (const TNavArea &a : Areas)
        if (a.Shown) return a.Tree;
    return nullptr;
}

void TfMain::FillNavigationTrees()
{
    TIncClientDataSet *ds = DM ? DM->cdsTreeView() : nullptr;
    const bool wasFilling = FFillingTrees;
    FFillingTrees = true;
    // Puts the flag back on every way out, an exception included. It restores the earlier value
    // rather than false, so a fill that starts inside another one does not end the outer one's
    // state.
    struct Restore {
        bool &flag, was;
        ~Restore() { flag = was; }
    } restore{FFillingTrees, wasFilling};
    int firstShown = -1;
    for (int ai = 0; ai < Areas.size(); ++ai) {
        TNavArea &area = Areas[ai];
        TTreeView *tree = area.Tree;
        freeNodeData(tree);
        tree->Items()->BeginUpdate();
        if (ds && ds->Active()) {
            // Rows of this tree with dataset index 0, in the dataset's order (by parent, then position).
            struct Row {
                int id, parent, formId, isReport, subIndex;
                QString caption;
            };
            QList<Row> rows;
            // The dataset is shared with other code, so its current record is remembered before
            // the walk and restored after it. Bound controls are switched off meanwhile so they do
            // not follow every Next.
            const TBookmark mark = ds->GetBookmark();
            ds->DisableControls();
            for (ds->First(); !ds->Eof(); ds->Next()) {
                if (ds->FieldByName(QStringLiteral("TreeId"))->AsInteger() != area.TreeId) continue;
                if (ds->FieldByName(QStringLiteral("Ds_Index"))->AsInteger() != 0) continue;
                Row r;
                r.id = ds->FieldByName(QStringLiteral("Id"))->AsInteger();
                r.parent = ds->FieldByName(QStringLiteral("Parent_Id"))->AsInteger();
                r.formId = ds->FieldByName(QStringLiteral("FormID"))->AsInteger();
                r.isReport = ds->FieldByName(QStringLiteral("isReport"))->AsInteger();
                // SubIndex is looked up with FindField because the dataset may lack it; the row
                // then gets 0.
                TField *sub = ds->FindField(QStringLiteral("SubIndex"));
                r.subIndex = sub ? sub->AsInteger() : 0;
                r.caption = ds->FieldByName(QStringLiteral("Caption"))->AsString();
                rows.append(r);
            }
            if (ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
            ds->EnableControls();
            QHash<int, TTreeNode *> byId;
            // A node whose parent has not been placed yet waits for another pass.
            QList<Row> pending = rows;
            // Children may come before their parent. With rows (id 5, parent 9) and (id 9, parent
            // 0), the first pass puts 5 aside and places 9, and the second hangs 5 under 9.
            // Sixteen passes are the upper limit.
            for (int pass = 0; pass < 16 && !pending.isEmpty(); ++pass) {
                QList<Row> later;
                for (const Row &r : pending) {
                    TTreeNode *parent = nullptr;
                    // A row with parent 0, or one that names itself as parent, goes to the root.
                    if (r.parent != 0 && r.parent != r.id) {
                        parent = byId.value(r.parent);
                        // Waiting makes sense only if the parent is among the rows still to be
                        // placed. A parent that is in neither byId nor pending will not turn up,
                        // so the row becomes a root node instead of being dropped.
                        if (!parent && std::any_of(pending.begin(), pending.end(), [&](const Row &o) {
                                return o.id == r.parent;
                            })) {
                            later.append(r);
                            continue;
                        }
                    }
                    // The node carries the new TNodeFormID until freeNodeData or the delete action
                    // frees it. A row without a form carries null.
                    TTreeNode *n = tree->Items()->AddChildObject(parent, r.caption,
                                                                 r.formId ? new TNodeFormID(r.formId) : nullptr);
                    addNodeImages(n, r.isReport, r.formId);
                    byId.insert(r.id, n);
                }
                // A pass that placed nothing cannot be followed by a better one. Two rows that
                // name each other as parent end here and get no node.
                if (later.size() == pending.size()) break;
                pending = later;
            }
        }
        tree->Items()->EndUpdate();
        tree->FullExpand();
        // Tree 0 stays shown even when empty, so that the user has somewhere to add favourites.
        // Other areas disappear when they have no nodes.
        area.Shown = area.TreeId == 0 || tree->Items()->Count() > 0;
        area.Header->SetVisible(area.Shown);
        if (!area.Shown) tree->SetVisible(false);
        if (area.Shown && firstShown < 0 && area.TreeId != 0) firstShown = ai;
    }
    // The favourites are passed over as the opening area above; when no other area has nodes, the
    // last area in the list is opened.
    if (firstShown < 0) firstShown = int(Areas.size()) - 1;
    ShowArea(firstShown);
}

// An exception while freeing is logged and goes no further, so the caller can carry on.
void TfMain::FreeTreeDataInInsBar()
{
    try {
        for (TNavArea &a : Areas) freeNodeData(a.Tree);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("uMain.FreeTreeDataInInsBar"));
    }
}

// Each row becomes a TFormData stored under its FormID as text. The dataset is opened here and
// left open, standing past its last row.
void TfMain::LoadFormCatalogue(TDataSet *DataSet, TFormDataList *List)
{
    if (!DataSet || !List) return;
    DataSet->Open();
    // A column the dataset lacks reads as an empty string here, and as 0 in the integer reader
    // below, so a catalogue with fewer columns still loads.
    auto text = [&](const char *f) {
        TField *fld = DataSet->FindField(QString::fromLatin1(f));
        return fld ? fld->AsString() : QString();
    };
    auto integer = [&](const char *f) {
        TField *fld = DataSet->FindField(QString::fromLatin1(f));
        return fld ? fld->AsInteger() : 0;
    };
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        auto entry = std::make_shared<TFormData>(text("Caption"), text("FormClass"), text("CaptionFields"),
                                                 integer("SQL_ID"), text("CaptionMl"), text("BaseTable"),
                                                 integer("Ds_Index"), text("FormFilter"), text("OrderBy"),
                                                 text("LineColors"), text("SingleColorApply") == QLatin1String("1"));
        List->AddObject(text("FormID"), entry);
    }
}

QList<TCustomForm *> TfMain::OpenScreens() const
{
    QList<TCustomForm *> list;
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm *f = Screen()->Forms(i);
        // Only visible MDI children count as screens; dialogs, hidden forms and the main window
        // are left out.
        if (f != this && f->FormStyle() == fsMDIChild && f->Visible()) list.append(f);
    }
    return list;
}

TCustomForm *TfMain::FindOpenScreen(int FormID) const
{
    TCustomForm *found = nullptr;
    // There is no early exit, so when several windows show the same FormID the last one in the
    // Screen's form order is returned.
    for (TCustomForm *f : OpenScreens()) {
        bool match = false;
        if (IBaseIntf *b = Supports<IBaseIntf>(f)) match = b->CheckQueryFormID(FormID);
        // The second interface is asked only when the first is absent or says no, as a form may
        // support either one.
        if (!match)
            if (IBaseCommonIntf *c = Supports<IBaseCommonIntf>(f)) match = c->CheckQueryFormID(FormID);
        if (match) found = f;
    }
    return found;
}

// Must be evaluated before the new screen exists: only the first screen opens maximized, and only
// if the user's option asks for it.
TShowOption TfMain::TreeOpenOptions() const
{
    if (OpenScreens().isEmpty() && IniOptions.MaximizedWindows) return {so_Normal, so_ShowMaximized};
    return {so_Normal};
}

// Returns true when an existing window was brought forward and false when a new one was requested.
// NewWindow skips the search, so a second window of the same screen can open.
bool TfMain::OpenTreeScreen(int FormID, bool NewWindow)
{
    bool wasOpen = false;
    if (!NewWindow)
        if (TCustomForm *open = FindOpenScreen(FormID)) {
            open->BringToFront();
            wasOpen = true;
        }
    if (!wasOpen)
        RequestForm(FormID, TreeOpenOptions(), Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this,
                    this);
    // The screen in front takes the keyboard once the click or the key that opened it is done: the tree the user
    // clicked keeps it otherwise, and keys meant for the screen's grid (Ins, arrows, a typed code) would move the menu.
    TWeak<TCustomForm> opened(FindOpenScreen(FormID));
    // The weak reference matters because the screen may be closed before the queued call runs;
    // get() then gives null. A screen that is hidden, being released or no longer active is left
    // alone, so focus is not pulled from a window the user has moved on to.
    Application()->Queue([opened] {
        TCustomForm *f = opened.get();
        if (!f || !f->Visible() || f->Releasing() || !f->Active()) return;
        // The form's own active control already: only the window system's focus goes back to it.
        if (TWinControl *c = f->ActiveControl(); c && c->CanFocus()) c->NotifyChanged(pcFocus);
    });
    return wasOpen;
}

void TfMain::TreeKeyDown(TObject *Sender, Word &Key, TShiftState)
{
    // Sender is passed on, so the tree that got the key is the one whose selection opens.
    if (Key == VK_RETURN) acOpenTreeItemExecute(Sender);
}

void TfMain::acOpenTreeItemExecute(TObject *Sender)
{
    try {
        auto *tree = dynamic_cast<TTreeView *>(Sender);
        // When the sender is not a tree, the open tree's selection is used.
        if (!tree) tree = ActiveTree();
        TTreeNode *node = tree ? tree->Selected() : nullptr;
        // A node with children is a branch and opens no screen, whatever data it carries.
        if (!node || node->Count() > 0) return;
        const int formId = nodeFormID(node);
        if (!formId) return;
        OpenTreeScreen(formId, false);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfMain.acTreeViewDblClickExecute"));
    }
}

void TfMain::acNewOpenTreeItemExecute(TObject *)
{
    try {
        TTreeView *tree = ActiveTree();
        TTreeNode *node = tree ? tree->Selected() : nullptr;
        if (!node || node->Count() > 0) return;
        if (const int formId = nodeFormID(node)) OpenTreeScreen(formId, true);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfMain.acNewOpenTreeItemExecute"));
    }
}

void TfMain::pmTreeViewPopup(TObject *)
{
    TTreeView *tree = ActiveTree();
    TTreeNode *node = tree ? tree->Selected() : nullptr;
    TAction *open = Action(QStringLiteral("acOpenTreeItem"));
    TAction *add = Action(QStringLiteral("acAddItemToFavorites"));
    if (!node) {
        open->SetEnabled(false);
        add->SetEnabled(false);
    } else if (node->Count() > 0) {
        add->SetEnabled(false);
        open->SetEnabled(!node->Expanded());
    } else {
        open->SetEnabled(true);
        add->SetEnabled(true);
    }
}

void TfMain::pmFavoritesTreePopup(TObject *)
{
    TTreeView *fav = TreeById(0);
    const bool has = fav && fav->Selected();
    for (const char *n : {"acOpenTreeItem", "acRenameFavoritesItem", "acDeleteFromFavorites"})
        Action(QString::fromLatin1(n))->SetEnabled(has);
}

void TfMain::acAddItemToFavoritesExecute(TObject *)
{
    TCursor old = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    try {
        TTreeView *tree = ActiveTree();
        TTreeView *fav = TreeById(0);
        // A node already in the favourites is not added again: when the open tree is the
        // favourites, node stays null and nothing is sent.
        TTreeNode *node = tree && tree != fav ? tree->Selected() : nullptr;
        if (node && fav && DM) {
            const int formId = nodeFormID(node);
            const int count = fav->Items()->Count();
            const qint8 pos = qint8(DM->GetServerMethods()->AddNodeToFavoritesTree(node->Text(), formId, count,
                                                                                   LocalData.UserId, int(fav->Tag())));
            if (pos >= 0) {
                // The server's answer is a position in the favourites. With 5 nodes there, 3
                // retitles the existing node 3, while 5 appends a new one. A negative answer
                // changes nothing.
                if (pos < count) {
                    fav->Items()->Item(pos)->SetText(node->Text());
                } else {
                    TTreeNode *n = fav->Items()->AddObject(nullptr, node->Text(), new TNodeFormID(formId));
                    n->SetImageIndex(node->ImageIndex());
                    n->SetSelectedIndex(node->SelectedIndex());
                }
                TIncClientDataSet *ds = DM->cdsTreeView();
                if (ds &&
                    ds->Locate(QStringLiteral("FormId;TreeId"),
                               VarArrayOf({Variant(formId), Variant(int(tree->Tag()))}))) {
                    // The values are copied before Append, because Append moves the dataset to a
                    // new record and the found row could no longer be read.
                    QList<Variant> values;
                    for (TField *f : ds->Fields()) values.append(f->Value());
                    ds->Append();
                    for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields().at(i)->SetValue(values.at(i));
                    // These two fields are overwritten after the copy, so the new row belongs to
                    // tree 0 and to this user and the rest stays as in the source row.
                    ds->FieldByName(QStringLiteral("TreeId"))->SetAsInteger(0);
                    ds->FieldByName(QStringLiteral("UserID"))->SetAsString(LocalData.UserId);
                    ds->Post();
                }
            }
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfMain.acAddItemToFavoritesExecute"));
    }
    // Stands after the catch, so the cursor also comes back when a call has thrown and been
    // logged.
    Screen()->SetCursor(old);
}

void TfMain::acDeleteFromFavoritesExecute(TObject *)
{
    TCursor old = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    try {
        TTreeView *fav = TreeById(0);
        TTreeNode *node = fav ? fav->Selected() : nullptr;
        // The server deletes first; the node goes only when it reports more than 0, so a refused
        // delete leaves the tree as it was.
        if (node && DM &&
            DM->GetServerMethods()->DeleteNodeFromFavoritesTree(node->Text(), nodeFormID(node), LocalData.UserId) > 0) {
            delete node->Data();
            node->SetData(nullptr);
            node->Delete();
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfMain.miFavoritesDeleteClick"));
    }
    Screen()->SetCursor(old);
}

void TfMain::acRenameFavoritesItemExecute(TObject *)
{
    TTreeView *fav = TreeById(0);
    TTreeNode *node = fav ? fav->Selected() : nullptr;
    if (!node) return;
    QString value;
    const QString caption =
        DM ? DM->GetMessageText(QStringLiteral("c_ChangeCaption"), QStringLiteral("Ново име")) : QString();
    // A cancelled or empty input keeps the old caption.
    if (InputQuery(caption, QString(), value) && !value.isEmpty()) node->SetText(value);
}

void TfMain::FavoritesDragDrop(TTreeNode *Node, TTreeNode *Target, bool Shift)
{
    if (!Node || !Target || Node == Target) return;
    TTreeView *fav = TreeById(0);
    if (!fav || Node->TreeView() != fav || Target->TreeView() != fav) return;
    // A node is never dropped into its own branch.
    for (TTreeNode *p = Target; p; p = p->Parent())
        if (p == Node) return;
    // With Shift the node becomes a child of the target, without it a sibling. A target at the
    // root has a null parent, which stands for the root level.
    TTreeNode *newParent = Shift ? Target : Target->Parent();
    Node->MoveTo(newParent);
    // MoveTo appends the node as the last child: it goes first (Shift) or just after the target.
    QList<TTreeNode *> &siblings = fav->Items()->SiblingsOf(newParent);
    siblings.removeOne(Node);
    // The node is removed before the target's index is read, so the index is already right.
    // Dragging A onto C in A B C D gives B C D after the removal; C is at 1, A goes in at 2, and
    // the result is B C A D.
    siblings.insert(Shift ? 0 : int(siblings.indexOf(Target)) + 1, Node);
    // The list was changed directly, behind the tree's back, so the tree has to be told.
    fav->Items()->NotifyChanged();
    Action(QStringLiteral("acSaveFavorites"))->SetEnabled(true);
}

void TfMain::acSaveFavoritesExecute(TObject *)
{
    TTreeView *fav = TreeById(0);
    if (!fav || !DM) return;
    TVariantArray rows;
    for (int i = 0; i < fav->Items()->Count(); ++i) {
        TTreeNode *n = fav->Items()->Item(i);
        // One row per node, in this order: FormID (0 for a node without one), caption, index. The
        // server call depends on that order.
        rows.append(VarArrayOf({Variant(nodeFormID(n)), Variant(n->Text()), Variant(n->Index())}));
    }
    const Variant all = VarArrayOf(rows);
    // The action is switched off only once the server reports more than 0; otherwise it stays
    // enabled and the user can save again.
    if (DM->GetServerMethods()->UpdateFavoritesTreeView(all, LocalData.UserId) > 0)
        Action(QStringLiteral("acSaveFavorites"))->SetEnabled(false);
}
