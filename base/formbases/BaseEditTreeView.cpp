/*
 * Keeps a tree of records and a dataset on the same record, and lets the user move, insert and
 * delete records through the tree. A click goes through tvMainChanging, which posts the pending
 * record and then locates the clicked one; a scroll of the dataset goes the other way, through
 * cdsMasterAfterScroll to positionOnCurrent. The shared flag m_syncing tells the two directions
 * apart: while it is raised, a selection change is accepted without checks, posts or a locate. The
 * parent chooser is filled from the tree, so redrawTree rebuilds the tree first, then the chooser,
 * then the position. Opening, refresh and cancel all end in redrawTree, and a successful save
 * reaches it through the refresh or cancel command.
 */
#include "base/formbases/BaseEditTreeView.h"

#include "base/connection/BuiltInTexts.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/uSearch.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// The tree on the left, the record's code, description and parent on the right.
static const TScreenDeclaration EditTreeViewDeclaration(typeid(TfBaseEditTreeView), R"~(
set self Width=780 Height=480
object Panel1: TPanel Align=alLeft Width=320
object tvMain: TTreeView in Panel1 Align=alClient
object splitter: TSplitter Align=alLeft Width=4
object pMainPlaceholder: TPanel Align=alClient
object lbId: TLabel in pMainPlaceholder Caption="Код" Left=12 Top=16 Width=80 Height=15
object dbedId: TDBEdit in pMainPlaceholder DataSource=dsMaster DataField=Id Left=100 Top=12 Width=160 Height=23
object lbDescr: TLabel in pMainPlaceholder Caption="Описание" Left=12 Top=48 Width=80 Height=15
object dbedDescr: TDBEdit in pMainPlaceholder DataSource=dsMaster DataField=Caption Left=100 Top=44 Width=320 \
    Height=23
object lbParent: TLabel in pMainPlaceholder Caption="Родител" Left=12 Top=80 Width=80 Height=15
object cbParents: TComboBox in pMainPlaceholder Left=100 Top=76 Width=320 Height=23
on tvMain.OnDblClick tvMainDblClick
on cbParents.OnChange cbParentsChange
on dbedId.OnEnter dbedIdEnter
on cdsMaster.AfterOpen cdsMasterAfterOpen
on cdsMaster.AfterInsert cdsMasterAfterInsert
on cdsMaster.BeforeEdit cdsMasterBeforeEdit
on cdsMaster.AfterPost cdsMasterAfterPost
on cdsMaster.AfterScroll cdsMasterAfterScroll
)~",
                                                        {
#define H(m) SCREEN_HANDLER(TfBaseEditTreeView, m)
                                                            H(FormCreate),
                                                            H(FormShow),
                                                            H(FormClose),
                                                            H(acInsertRecordExecute),
                                                            H(acDeleteRecordExecute),
                                                            H(acRefreshExecute),
                                                            H(acCancelExecute),
                                                            H(acSaveExecute),
                                                            H(acTableFilterExecute),
                                                            H(acFieldFilterExecute),
                                                            H(Button1Click),
                                                            H(tvMainDblClick),
                                                            H(cbParentsChange),
                                                            H(dbedIdEnter),
                                                            H(cdsMasterAfterOpen),
                                                            H(cdsMasterAfterInsert),
                                                            H(cdsMasterBeforeEdit),
                                                            H(cdsMasterAfterPost),
                                                            H(cdsMasterAfterScroll),
#undef H
                                                        });

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

// The tree view is a class the declarations create; its selection change (an event with a Boolean answer) is bound
// by the screen itself.
struct TTreeViewClass {
    // Runs during static initialisation, ahead of any screen built from the declaration above. The
    // GetClass test keeps the class from being registered a second time when another unit has
    // already done it.
    TTreeViewClass()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TTreeView)))) RegisterComponentClass<TTreeView>();
    }
} const treeViewClass;

// Raises a flag for the scope's lifetime.
struct TFlag {
    // The former value is kept and put back, not simply cleared, so scopes may nest: when
    // tvMainChanging has raised m_syncing and its locate leads to positionOnCurrent, the inner
    // scope ends with the flag still raised for the outer one. The destructor also restores it
    // when an exception leaves the scope.
    explicit TFlag(bool &f) : m_f(f), m_old(f) { f = true; }
    ~TFlag() { m_f = m_old; }
    TFlag(const TFlag &) = delete;
    TFlag &operator=(const TFlag &) = delete;
    bool &m_f;
    bool m_old;
};
}   // namespace

void TfBaseEditTreeView::AfterConstruction()
{
    TfBaseEdit::AfterConstruction();
    // Bound only after the inherited construction, which must have created tvMain and the other
    // declared components by then.
    tvMain->OnChanging = TTVChangingEvent(this, &TfBaseEditTreeView::tvMainChanging);
    tvMain->SetHideSelection(false);
    cbParents->SetStyle(csDropDownList);   // a parent is chosen, never typed
}

QString TfBaseEditTreeView::descriptionField() const
{
    return dbedDescr->DataField();
}

QString TfBaseEditTreeView::currentId() const
{
    // An empty string stands for no usable code: dataset missing or closed, no records, no Id
    // field, or an Id still blank on a new record. Callers test isEmpty() and need not tell these
    // cases apart.
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return QString();
    TField *id = cdsMaster->FindField(QStringLiteral("Id"));
    return id ? id->AsString() : QString();
}

void TfBaseEditTreeView::errorBox(const char *Key, const QString &Suffix)
{
    // The built-in text for the key is handed over along with the key itself. Suffix is appended
    // exactly as given, so the caller supplies the separating space, as tvMainChanging does with "
    // " before the code it could not find.
    MessageDlgEx(messageText(Key, BuiltInText(QString::fromLatin1(Key))) + Suffix, mtError, MsgButtons({mbOK}),
                 HelpContext());
}

void TfBaseEditTreeView::selectNode(TTreeNode *Node)
{
    // Moves only the highlight: with the flag raised, tvMainChanging accepts the change at once,
    // so no record is posted and the dataset stays where it is. A null Node clears the selection.
    TFlag syncing(m_syncing);
    tvMain->SetSelected(Node);
}

void TfBaseEditTreeView::showParentEntry(TTreeNode *Parent)
{
    // A parent not in the chooser gives a negative index and leaves the shown entry alone. A null
    // Parent is what callers pass for a node at the top level.
    const int index = TvItemIndex(cbParents, Parent);
    if (index >= 0) cbParents->SetItemIndex(index);
}

TTreeNode *TfBaseEditTreeView::positionOnCurrent()
{
    // Without the flag, selecting the node here would enter tvMainChanging as if the user had
    // clicked, and that would post and locate again in the middle of a scroll. Null is returned
    // when the record has no code, so callers check the node before asking for its parent.
    TFlag syncing(m_syncing);
    const QString id = currentId();
    return id.isEmpty() ? nullptr : PosItemById(tvMain, cdsMaster, id);
}

void TfBaseEditTreeView::redrawTree()
{
    // The order matters: the chooser takes its entries from the tree nodes, so it has to be
    // refilled after the tree is redrawn, and the parent entry can be shown only once both exist.
    RedrawDBTreeView(cdsMaster, tvMain, true, descriptionField());
    FillTvItems(cbParents, tvMain, nullptr);
    if (TTreeNode *node = positionOnCurrent()) showParentEntry(node->Parent());
}

// ---------------------------------------------------------------------------------------------------------------
// Opening and closing

void TfBaseEditTreeView::FormCreate(TObject *Sender)
{
    TfBaseEdit::FormCreate(Sender);
    try {
        // The whole hierarchy at once: a tree cannot be shown from its first packet.
        if (auto *inc = dynamic_cast<TIncClientDataSet *>(pblUsedCDS.value(0).CDS)) inc->SetPacketSize(2147483647);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.FormCreate");
    }
}

void TfBaseEditTreeView::FormShow(TObject *Sender)
{
    TfBaseEdit::FormShow(Sender);
    try {
        // Copied before the remove-filter command runs, since its value is needed afterwards. The
        // screen shows the whole tree and uses the filter it was opened with only to choose the
        // starting record.
        const Variant filter = pblFilter;
        acRemoveFilter->Execute();
        if (!VarIsArray(filter) || VarArrayHighBound(filter) < VarArrayLowBound(filter)) return;
        const Variant &row = filter[VarArrayLowBound(filter)];
        // Only the first row of the filter is read, as field name, a middle element and value, so
        // it needs at least three elements: bounds 0 to 2 give 2 and pass, bounds 0 to 1 give 1
        // and leave the position as it is.
        if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 2) return;
        const QString field = VarToStr(row[VarArrayLowBound(row)]);
        const Variant value = row[VarArrayLowBound(row) + 2];
        // compare gives 0 on equality, hence the negation. A name ending in ".Id" in any letter
        // case qualifies; other fields cannot be matched to a node's code.
        if (!field.right(3).compare(QLatin1String(".Id"), Qt::CaseInsensitive) && !VarIsNull(value)) {
            const QString id = VarToStr(value);
            if (OurLocate(cdsMaster, QStringLiteral("Id"), id)) {
                if (TTreeNode *node = positionOnCurrent()) showParentEntry(node->Parent());
            } else {
                TFlag syncing(m_syncing);
                PosItemById(tvMain, cdsMaster, id);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.FormShow");
    }
}

void TfBaseEditTreeView::FormClose(TObject *Sender, TCloseAction &Action)
{
    try {
        ClearDBTreeView(cdsMaster, tvMain);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.FormClose");
    }
    // Reached even when clearing the tree raised, because that failure is only logged: the window
    // must still close. TfBase is named directly, so an override in TfBaseEdit would not run from
    // here.
    TfBase::FormClose(Sender, Action);
}

// ---------------------------------------------------------------------------------------------------------------
// The dataset's events

void TfBaseEditTreeView::cdsMasterAfterOpen(TDataSet *)
{
    try {
        redrawTree();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.cdsMasterAfterOpen");
    }
}

void TfBaseEditTreeView::cdsMasterAfterScroll(TDataSet *)
{
    try {
        // A record being inserted has no place in the tree by code yet; its node was selected by
        // the insert command, and positioning by code here would disturb that selection.
        if (!cdsMaster->Active() || cdsMaster->State() == dsInsert) return;
        TTreeNode *node = positionOnCurrent();
        if (node) showParentEntry(node->Parent());
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.cdsMasterAfterScroll");
    }
}

void TfBaseEditTreeView::cdsMasterBeforeEdit(TDataSet *DataSet)
{
    // With no record to edit, the request becomes an insert. Abort then raises the silent EAbort,
    // which stops the original edit from going on after the insert command has done its work.
    if (!DataSet->IsEmpty()) return;
    acInsertRecord->Execute();
    Abort();
}

void TfBaseEditTreeView::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        // Normally acInsertRecordExecute has already added and selected the node for this record.
        // With nothing selected, a top-level node is made here, so that the new record always has
        // a node to take its position from.
        TTreeNode *node = tvMain->Selected();
        if (!node) {
            node = tvMain->Items()->AddChild(nullptr, QString());
            selectNode(node);
            showParentEntry(nullptr);
            if (!editing(DataSet->State())) DataSet->Edit();
        }
        // Index counts from zero among the siblings, so a record added as the third child of its
        // parent gets SubIndex 2.
        if (TField *sub = DataSet->FindField(QStringLiteral("SubIndex"))) sub->SetAsInteger(node->Index());
        if (DataSet->RecordCount() == 0)
            if (TField *parent = DataSet->FindField(QStringLiteral("Parent_Id"))) parent->Clear();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.cdsMasterAfterInsert");
    }
}

void TfBaseEditTreeView::cdsMasterAfterPost(TDataSet *DataSet)
{
    try {
        // The selected node is taken to be the posted record's own. That holds during a click too,
        // because tvMainChanging posts before the selection moves. Code and text are both
        // rewritten, as either may have been edited: description "Main" with Id 12 becomes "Main
        // (12)".
        TTreeNode *node = tvMain->Selected();
        if (!node) return;
        const QString id = DataSet->FieldByName(QStringLiteral("Id"))->AsString();
        SetTreeNodeKey(node, id);
        TField *descr = DataSet->FindField(descriptionField());
        node->SetText((descr ? descr->AsString() : QString()) + QStringLiteral(" (") + id + QStringLiteral(")"));
        FillTvItems(cbParents, tvMain, node->Parent());
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.cdsMasterAfterPost");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The tree

void TfBaseEditTreeView::tvMainChanging(TObject *, TTreeNode *Node, bool &AllowChange)
{
    if (m_syncing) {
        AllowChange = true;
        return;
    }
    // Refused until the checks and the post have succeeded: an early return or an exception below
    // leaves the selection on the record that still needs attention.
    AllowChange = false;
    try {
        if (cdsMaster->Active() && !cdsMaster->IsEmpty() && tvMain->Selected()) {
            TField *id = cdsMaster->FieldByName(QStringLiteral("Id"));
            // A code of blanks counts as empty. The move is refused even while the screen is
            // hidden; only the message and the focus change depend on visibility.
            if (id->IsNull() || id->AsString().trimmed().isEmpty()) {
                if (Visible()) {
                    errorBox("err_TreeViewCodeEmpty");
                    if (dbedId->CanFocus()) dbedId->SetFocus();
                }
                return;
            }
        }
        if (editing(cdsMaster->State())) {
            // The post belongs to the move: a descendant's after-edit reaction has nothing to do with it.
            const TDataSetNotifyEvent afterEdit = cdsMaster->AfterEdit;
            cdsMaster->AfterEdit = nullptr;
            try {
                cdsMaster->Post();
            } catch (...) {
                // The handler is put back on both paths, or a failed post would leave the dataset
                // without its AfterEdit reaction from then on.
                cdsMaster->AfterEdit = afterEdit;
                throw;
            }
            cdsMaster->AfterEdit = afterEdit;
        }
        AllowChange = true;
        const QString key = TreeNodeKey(Node);
        // A node without a key has no saved record to locate, so the selection moves and the
        // dataset stays put.
        if (key.isEmpty()) return;
        // The locate scrolls the dataset, and cdsMasterAfterScroll then selects the node from
        // inside this very event; the raised flag lets that nested change through.
        TFlag syncing(m_syncing);
        if (OurLocate(cdsMaster, QStringLiteral("Id"), key))
            showParentEntry(Node->Parent());
        else
            errorBox("err_CannotLocate", QStringLiteral(" ") + key);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.tvMainChanging");
    }
}

void TfBaseEditTreeView::tvMainDblClick(TObject *)
{
    if (InSelectionMode()) acSelect->Execute();
}

void TfBaseEditTreeView::Button1Click(TObject *)
{
    // Clearing goes through selectNode, so the current record is neither checked nor posted.
    selectNode(nullptr);
}

void TfBaseEditTreeView::cbParentsChange(TObject *)
{
    TTreeNode *selected = tvMain->Selected();
    if (!selected || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    const int index = cbParents->ItemIndex();
    TTreeNode *target = TvItemNode(cbParents, index);
    try {
        // Only entry 0 may come without a node: it means no parent and clears Parent_Id below.
        if (index > 0 && !target) return;   // an entry whose node is gone: the box is rebuilt below
        // A node never goes under itself or one of its descendants; the chooser returns to the present parent.
        if (target && (target == selected || IsTreeNodeBelow(target, selected))) {
            showParentEntry(selected->Parent());
            errorBox("err_CannotMoveParentToItsChilds");
            return;
        }
        // The new parent must be a saved node with a code.
        if (target && TreeNodeKey(target).isEmpty()) {
            showParentEntry(selected->Parent());
            errorBox("err_TreeViewCodeEmpty");
            return;
        }
        TfBase::acEditRecordExecute(this);   // the edit right
        TField *parent = cdsMaster->FieldByName(QStringLiteral("Parent_Id"));
        if (!editing(cdsMaster->State())) cdsMaster->Edit();
        if (target)
            parent->SetAsString(TreeNodeKey(target));
        else
            parent->Clear();
        // Posted before the node moves: if the post raises, the tree still shows the old place and
        // the handler below returns the chooser to it.
        cdsMaster->Post();
        selected->MoveTo(target);
        // The post has already refilled the chooser through cdsMasterAfterPost, but with the old
        // parent, because the node had not moved yet. It is filled again to follow the new order
        // of the tree and show the new parent.
        FillTvItems(cbParents, tvMain, target);
    } catch (const std::exception &e) {
        showParentEntry(selected->Parent());
        TELException(errorText(e), "TfBaseEditTreeView.cbParentsChange");
        if (!dynamic_cast<const EAbort *>(&e)) MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Record commands

void TfBaseEditTreeView::acInsertRecordExecute(TObject *Sender)
{
    TTreeNode *added = nullptr;
    try {
        TfBase::acInsertRecordExecute(Sender);   // the insert right, before anything changes
        // The pending record is saved first, so that its code exists before the new record refers
        // to it as parent.
        if (editing(cdsMaster->State())) cdsMaster->Post();
        if (!currentId().isEmpty()) positionOnCurrent();
        // Code and node of the parent are taken now, because after the insert the current record
        // is the new one. In an empty table both are null and the new record goes to the top
        // level.
        const Variant parentCode = cdsMaster->IsEmpty() ? Variant::Null() : Variant(currentId());
        TTreeNode *parentNode = cdsMaster->IsEmpty() ? nullptr : tvMain->Selected();
        added = tvMain->Items()->AddChild(parentNode, QString());
        // The node must be selected before the inherited insert, whose cdsMasterAfterInsert reads
        // SubIndex from the selected node.
        selectNode(added);
        FillTvItems(cbParents, tvMain, parentNode);
        TfBaseEdit::acInsertRecordExecute(Sender);
        TField *parent = cdsMaster->FieldByName(QStringLiteral("Parent_Id"));
        if (VarIsNull(parentCode))
            parent->Clear();
        else
            parent->SetAsString(VarToStr(parentCode));
        if (Visible() && dbedId->CanFocus()) dbedId->SetFocus();
    } catch (const std::exception &e) {
        // The node was added ahead of the record, so a failed insert has to take it out again and
        // return the highlight to its parent. An EAbort ends quietly here; other failures go on to
        // the caller.
        if (added) {
            TTreeNode *parentNode = added->Parent();
            added->Delete();
            selectNode(parentNode);
        }
        TELException(errorText(e), "TfBaseEditTreeView.acInsertRecordExecute");
        if (!dynamic_cast<const EAbort *>(&e)) throw;
    }
}

void TfBaseEditTreeView::acDeleteRecordExecute(TObject *Sender)
{
    TfBase::acDeleteRecordExecute(Sender);   // the delete right
    TTreeNode *selected = tvMain->Selected();
    if (!selected || !cdsMaster->Active() || cdsMaster->IsEmpty()) {
        errorBox("err_selectField");
        return;
    }
    const TDataSetNotifyEvent afterScroll = cdsMaster->AfterScroll;
    try {
        // A record being inserted has nothing on the server: it goes with its node, without a save.
        if (cdsMaster->State() == dsInsert) {
            // Both nodes are held before Cancel, which may scroll the dataset and so move the
            // tree's selection.
            TTreeNode *parentNode = selected->Parent();
            cdsMaster->Cancel();
            selected->Delete();
            selectNode(parentNode);
            return;
        }
        if (editing(cdsMaster->State())) cdsMaster->Post();
        // Read before the deletion, while the record is still there; the parent becomes the
        // current record afterwards.
        const QString parentId = cdsMaster->FieldByName(QStringLiteral("Parent_Id"))->AsString();
        // Deleting a branch passes over several records, and each scroll would otherwise
        // reposition a tree that no longer matches the dataset. The handler is restored after the
        // save, or in the catch block on failure.
        cdsMaster->AfterScroll = nullptr;
        DeleteTree(cdsMaster);
        // Brings the commands up to date with the deletion before the save command is executed.
        UpdateActionState();
        acSave->Execute();
        cdsMaster->AfterScroll = afterScroll;
        if (!pblSuccessSave) redrawTree();   // the deletion waits on screen for a save the server accepts
        if (!parentId.isEmpty() && OurLocate(cdsMaster, QStringLiteral("Id"), parentId)) {
            if (TTreeNode *node = positionOnCurrent()) showParentEntry(node->Parent());
        }
    } catch (const std::exception &e) {
        cdsMaster->AfterScroll = afterScroll;
        TELException(errorText(e), "TfBaseEditTreeView.acDeleteRecordExecute");
    }
}

void TfBaseEditTreeView::acSaveExecute(TObject *Sender)
{
    try {
        TfBaseEdit::acSaveExecute(Sender);
        if (!pblSuccessSave) return;   // everything typed stays as it is, the tree with it
        // Remembered because the reload below may leave the dataset on another record; the saved
        // one is then found again by its code.
        const QString id = currentId();
        if (acRefresh->Enabled())
            acRefresh->Execute();
        else
            acCancel->Execute();
        if (!id.isEmpty() && OurLocate(cdsMaster, QStringLiteral("Id"), id))
            if (TTreeNode *node = positionOnCurrent()) showParentEntry(node->Parent());
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.acSaveExecute");
    }
}

void TfBaseEditTreeView::acRefreshExecute(TObject *Sender)
{
    try {
        TfBase::acRefreshExecute(Sender);
        redrawTree();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.acRefreshExecute");
    }
}

void TfBaseEditTreeView::acCancelExecute(TObject *Sender)
{
    try {
        TfBaseEdit::acCancelExecute(Sender);
        redrawTree();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.acCancelExecute");
    }
}

void TfBaseEditTreeView::FindDialogExecute(const QString &Value)
{
    // With the cursor in a data field, the base's search applies. Anywhere else, the tree
    // included, the search dialog works on the Id of the whole dataset.
    if (dynamic_cast<TDBEdit *>(ActiveControl())) {
        TfBase::FindDialogExecute(Value);
        return;
    }
    auto *dlg = New<TfSearch>(this);
    try {
        QString value = Value;
        dlg->ShowSearchFormNoGrid(cdsMaster, cdsMaster->FieldByName(QStringLiteral("Id")), value);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTreeView.FindDialogExecute");
    }
    // Reached after a failed search as well, since the exception is caught and logged above, so
    // the dialog does not stay behind with the screen as its owner.
    FreeComponentNow(dlg);
}

static void Initialization()
{
    RegisterFormClass<TfBaseEditTreeView>(
        QStringLiteral("the base of the tree edit screens, opened through its descendants"));
}
static const TUnitSection unit("uBaseEditTreeView", Initialization);
