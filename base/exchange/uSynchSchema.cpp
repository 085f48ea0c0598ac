/*
 * Holds the schema editor, the card of a target database and the wizard that analyses a schema.
 * The editor builds its tree from the XML in SchemeTree when the record opens, changes it by
 * dragging and through the settings page, and writes the XML back on saving. Tree nodes only point
 * at TSchemaNode objects owned by FSchemaNodes, so their data outlives a move or deletion in the
 * tree. The wizard reads Node elements of the same shape from CH_Tree into a flat list with parent
 * positions, turns their filters into arrays and requests the target's value mappings.
 */
#include "base/exchange/uSynchNodes.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

#include <QtXml/QDomDocument>

namespace {
// A missing field reads like a Null one, as empty text; the wizard relies on this when it tests
// DB_Id.
QString text(TDataSet *d, const char *name)
{
    TField *f = d ? d->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}
// Nested Node elements carry the same tags as their parent, so only direct children are searched;
// otherwise a node without a Name could take that of its child.
QString childText(const QDomElement &e, const char *name)
{
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.tagName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return c.text();
    return QString();
}
// A Node element holds its values and its child nodes side by side. This test picks out the child
// nodes, and the loops that use it pass over everything else.
bool isNode(const QDomElement &e)
{
    return e.tagName().compare(QLatin1String("Node"), Qt::CaseInsensitive) == 0;
}

// What a drag onto the schema tree carries: a node row of the list, or a node of the tree itself.
class TDragListNode : public TDragObject {
public:
    // The row is only borrowed: FNodeData owns it, and clearNodeList discards this object before
    // it frees the rows.
    explicit TDragListNode(TNodeData *Data) : FNodeData(Data) {}
    TNodeData *FNodeData;
};
class TDragTreeNode : public TDragObject {
public:
    explicit TDragTreeNode(TTreeNode *Node) : DragNode(Node), Deletions(Node->TreeView()->Deletions()) {}
    // The dragged node, while no node of its tree was deleted since the drag began.
    TTreeNode *Node() const { return DragNode->TreeView()->Deletions() == Deletions ? DragNode : nullptr; }
    TTreeNode *DragNode;
    quint64 Deletions;
};
}   // namespace

// ---- schema editor ---------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdSynchSchema, R"~(
set self Caption="Схема за синхронизация" Width=900 Height=600 KeyPreview=true
dataset cdsMaster
tab pcMaster tsMainData "Схема"
field Name "Име" edit Width=260
field Description "Описание" edit Width=360
object lbTreeModeCaption: TLabel in tsMainData Caption="Режим на дървото :" Left=8 Top=76 Width=110 Height=15
object lTreeMode: TLabel in tsMainData Caption="Подреждане" Left=120 Top=76 Width=100 Height=15
object lbTreeModeHint: TLabel in tsMainData Caption="(CTRL за смяна на режим)" Left=230 Top=76 Width=180 Height=15
object tvSchema: TTreeView in tsMainData Left=8 Top=96 Width=380 Height=340
object pcNodes: TPageControl in tsMainData Left=396 Top=96 Width=460 Height=340
object tsNodes: TTabSheet in pcNodes Caption="Възли"
object cbxFormType: TComboBox in tsNodes Align=alTop Height=24 Items="Всички|Корван възли|SQL възли"
object lbxNodes: TListBox in tsNodes Align=alClient
object tsSettings: TTabSheet in pcNodes Caption="Настройки"
object lbNodeName: TLabel in tsSettings Caption="Име" Left=8 Top=10 Width=80 Height=15
object edtNodeName: TEdit in tsSettings Left=96 Top=6 Width=300 Height=23
object flatmemoNodeDesc: TMemo in tsSettings Left=96 Top=36 Width=300 Height=60
object chbBeforeParent: TCheckBox in tsSettings Caption="Преди родител" Left=96 Top=102 Width=200 Height=20
object lbFilters: TLabel in tsSettings Caption="Филтри" Left=8 Top=130 Width=80 Height=15
object advGridFilters: TStringGrid in tsSettings Left=8 Top=150 Width=430 Height=150
object acDeleteTreeNode: TAction in AcListBase Caption="Изтриване" ShortCut=Del
object pmSchema: TPopupMenu
object miDeleteTreeNode: TMenuItem in pmSchema Action=acDeleteTreeNode
set tvSchema PopupMenu=pmSchema
on acDeleteTreeNode.OnExecute acDeleteTreeNodeExecute
on acDeleteTreeNode.OnUpdate acDeleteTreeNodeUpdate
on cbxFormType.OnChange cbxFormTypeChange
on tvSchema.OnClick tvSchemaClick
on chbBeforeParent.OnClick chbBeforeParentClick
on cdsMaster.AfterOpen cdsMasterAfterOpen
)~",
              {SCREEN_HANDLER(TfEdSynchSchema, acDeleteTreeNodeExecute),
               SCREEN_HANDLER(TfEdSynchSchema, acDeleteTreeNodeUpdate),
               SCREEN_HANDLER(TfEdSynchSchema, cbxFormTypeChange), SCREEN_HANDLER(TfEdSynchSchema, tvSchemaClick),
               SCREEN_HANDLER(TfEdSynchSchema, chbBeforeParentClick),
               SCREEN_HANDLER(TfEdSynchSchema, cdsMasterAfterOpen)});

// The list box items point at rows that FNodeData frees with the screen, so the box is emptied
// while both still exist.
TfEdSynchSchema::~TfEdSynchSchema()
{
    clearNodeList();
}

// The base class goes first because the controls must exist. With dmAutomatic the controls start a
// drag by themselves on a mouse press, and OnStartDrag then supplies what is carried.
void TfEdSynchSchema::AfterConstruction()
{
    TfBaseEditMaster::AfterConstruction();
    OnKeyUp = TKeyEvent(this, &TfEdSynchSchema::FormKeyUp);
    lbxNodes->SetDragMode(dmAutomatic);
    lbxNodes->OnStartDrag = TStartDragEvent(this, &TfEdSynchSchema::lbxNodesStartDrag);
    tvSchema->SetDragMode(dmAutomatic);
    tvSchema->OnStartDrag = TStartDragEvent(this, &TfEdSynchSchema::tvSchemaStartDrag);
    tvSchema->OnDragOver = TDragOverEvent(this, &TfEdSynchSchema::tvSchemaDragOver);
    tvSchema->OnDragDrop = TDragDropEvent(this, &TfEdSynchSchema::tvSchemaDragDrop);
    advGridFilters->OnKeyDown = TKeyEvent(this, &TfEdSynchSchema::advGridFiltersKeyDown);
    // An empty text gives the headings and one blank row, so the grid is usable before a node is
    // clicked.
    FilterGridFromXml(advGridFilters, QString());
}

void TfEdSynchSchema::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    // Sets the mode through the method and not the field alone, so that the label agrees with it
    // from the start.
    SetTreeMode(tmOrder);
}

void TfEdSynchSchema::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    cbxFormType->SetItemIndex(1);
    // Setting the index in code does not fire OnChange, so the list is loaded explicitly, with the
    // same number as the chosen entry.
    LoadNodes(1);
    pcNodes->SetActivePage(tsNodes);
}

// The mode and the label that shows it change together here; MoveTreeNode reads the mode at the
// moment of the drop.
void TfEdSynchSchema::SetTreeMode(TTreeMode Mode)
{
    FTreeMode = Mode;
    lTreeMode->SetCaption(Mode == tmOrder ? QStringLiteral("Подреждане") : QStringLiteral("Вмъкване"));
    lTreeMode->Font()->SetColor(Mode == tmOrder ? clWindowText : clHighlight);
}

void TfEdSynchSchema::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    // The screen is declared with KeyPreview, so the form sees the key whichever control has the
    // focus. While the key repeats, the same mode is simply set again.
    if (Key == VK_CONTROL) SetTreeMode(tmInsert);
    TfBaseEditMaster::FormKeyDown(Sender, Key, Shift);
}

void TfEdSynchSchema::FormKeyUp(TObject *, Word &Key, TShiftState)
{
    if (Key == VK_CONTROL) SetTreeMode(tmOrder);
}

void TfEdSynchSchema::SetCdsState()
{
    // Edit is called only from the browse state, so an edit or insert under way is not disturbed,
    // and a closed dataset is left alone.
    if (cdsMaster->Active() && cdsMaster->State() == dsBrowse) cdsMaster->Edit();
}

// The order matters: first the drag, then the drag object, then the box items, and the rows last,
// because each of the earlier ones points at a row. It is also called from the destructor, hence
// the tests for a missing list box.
void TfEdSynchSchema::clearNodeList()
{
    // A drag of a node row ends before the rows go.
    if (lbxNodes && lbxNodes->Dragging()) lbxNodes->EndDrag(false);
    // Only a drag object that carries a list row is dropped; one that carries a tree node does not
    // depend on these rows.
    if (dynamic_cast<TDragListNode *>(FDragObject.get())) FDragObject.reset();
    if (lbxNodes) lbxNodes->Items()->Clear();
    FNodeData.clear();
}

// The argument is the index in cbxFormType and not the SQLType itself: 1 selects SQLType 1, 2
// selects SQLType 0, and 0 or any other value, such as -1 for no selection, becomes NULL and
// selects all nodes.
void TfEdSynchSchema::LoadNodes(int ASQLType)
{
    try {
        clearNodeList();
        const QString type = ASQLType == 1 ? QStringLiteral("1")
            : ASQLType == 2                ? QStringLiteral("0")
                                           : QStringLiteral("NULL");
        const QString sql =
            QStringLiteral("DECLARE @pSQLType INT                                   \r\n"
                           "SET @pSQLType = %1                                      \r\n"
                           "SELECT Id, Name, Description, InsertFields, UpdateFields, MainFilter, SQLType FROM "
                           "S_SynchNodes \r\n"
                           "WHERE (@pSQLType IS NOT NULL and @pSQLType = SQLType) OR (@pSQLType IS NULL)")
                .arg(type);
        Variant rows;
        // The list was cleared above, so without a server connection or without rows it stays
        // empty instead of showing the previous selection.
        if (!DM || !DM->GetServerMethods()) return;
        if (DM->GetServerMethods()->RequestValue(-1, sql, QString(), Variant::Null(), rows, true) < 1) return;
        for (const Variant &row : rows.Elements()) {
            auto na = [&row](int i) { return row[i].IsNull() ? QStringLiteral("n/a") : VarToStr(row[i]); };
            auto data = std::make_shared<TNodeData>();
            data->Id = na(0);
            data->Name = na(1);
            data->Description = na(2);
            data->InsertFields = na(3);
            data->UpdateFields = na(4);
            data->MainFilter = na(5);
            // FNodeData keeps the row alive; the list box gets only the bare pointer, so the two
            // have to be filled and cleared together.
            FNodeData.append(data);
            lbxNodes->Items()->AddObject(data->Name, data.get());
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdSynchSchema.LoadNodes");
    }
}

void TfEdSynchSchema::cbxFormTypeChange(TObject *)
{
    LoadNodes(cbxFormType->ItemIndex());
}

// FSchemaNodes owns each node and gives none up before the screen is destroyed. Pointers kept in
// tree nodes and in prvEditTreeNode therefore stay valid after the tree node itself is gone.
TSchemaNode *TfEdSynchSchema::newSchemaNode()
{
    auto n = std::make_shared<TSchemaNode>();
    FSchemaNodes.append(n);
    return n.get();
}

// Gives nullptr for a missing tree node and for one without schema data, so callers can pass the
// selection on unchecked and test only the result.
TSchemaNode *TfEdSynchSchema::SchemaNodeOf(TTreeNode *Node)
{
    return Node ? dynamic_cast<TSchemaNode *>(Node->Data()) : nullptr;
}

// The row's values are copied, so the same list node can be used several times in a schema, each
// use with its own name, extra filter and flag. Without a target the new node becomes a root; with
// one it becomes the target's last child.
void TfEdSynchSchema::AddNewTreeNode(TTreeNode *Target, TNodeData *Item)
{
    try {
        if (!Item) return;
        TSchemaNode *s = newSchemaNode();
        s->FId = Item->Id;
        s->FName = Item->Name;
        s->FDescription = Item->Description;
        s->FInsertFields = Item->InsertFields;
        s->FUpdateFields = Item->UpdateFields;
        s->FMainFilter = Item->MainFilter;
        tvSchema->Items()->AddChildObject(Target, Item->Name, s);
        SetCdsState();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdSynchSchema.AddNewTreeNode");
    }
}

// With Before given, the copy is placed in front of it on the same level; otherwise it becomes the
// last child of Parent. The children are copied in order with no Before, so the branch keeps its
// shape.
TTreeNode *TfEdSynchSchema::copySubtree(TTreeNode *Source, TTreeNode *Before, TTreeNode *Parent)
{
    TTreeNode *n = Before ? tvSchema->Items()->Insert(Before, Source->Text())
                          : tvSchema->Items()->AddChild(Parent, Source->Text());
    // The copy takes over the pointer and not the data, so a node open on the settings page
    // remains the one that is saved after the move.
    n->SetData(Source->Data());
    for (TTreeNode *c = Source->GetFirstChild(); c; c = c->GetNextSibling()) copySubtree(c, nullptr, n);
    return n;
}

void TfEdSynchSchema::MoveTreeNode(TTreeNode *Target, TTreeNode *Moved)
{
    try {
        // A tree node dropped on empty space has no target and stays where it is.
        if (!Target || !Moved || Target == Moved) return;
        // Walks from the target up to its root. If B lies below A, dropping A on B meets A on the
        // way and stops; in ordering mode the copy would otherwise land inside A and be deleted
        // with it.
        for (TTreeNode *p = Target; p; p = p->Parent())
            if (p == Moved) return;   // not into its own branch
        if (FTreeMode == tmInsert) {
            Moved->MoveTo(Target);
        } else {
            // The branch is copied in front of the target and only then deleted, because deleting
            // takes the children along. With the roots A, B, C, dropping C on A gives C, A, B.
            copySubtree(Moved, Target, nullptr);
            Moved->Delete();
        }
        SetCdsState();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdSynchSchema.MoveTreeNode");
    }
}

// Replaces whatever an earlier drag left behind. With no row selected DragObject is not set, and
// as FDragObject is then empty too, tvSchemaDragOver accepts nothing from this form.
void TfEdSynchSchema::lbxNodesStartDrag(TObject *, TDragObject *&DragObject)
{
    FDragObject.reset();
    const int index = lbxNodes->ItemIndex();
    auto *data = index >= 0 ? dynamic_cast<TNodeData *>(lbxNodes->Items()->Objects(index)) : nullptr;
    if (!data) return;
    FDragObject = std::make_unique<TDragListNode>(data);
    // Only the pointer is handed out; FDragObject remains the owner until the next drag starts or
    // the list is cleared.
    DragObject = FDragObject.get();
}

void TfEdSynchSchema::tvSchemaStartDrag(TObject *, TDragObject *&DragObject)
{
    FDragObject.reset();
    if (!tvSchema->Selected()) return;
    // The drag carries the selected node, not one looked up from the mouse position.
    FDragObject = std::make_unique<TDragTreeNode>(tvSchema->Selected());
    DragObject = FDragObject.get();
}

void TfEdSynchSchema::tvSchemaDragOver(TObject *, TObject *Source, int, int, TDragState, bool &Accept)
{
    // Only the drag begun on this screen is accepted. The test for a null Source is needed because
    // FDragObject is null when no drag was started, and two null pointers would compare equal.
    Accept = Source && Source == FDragObject.get();
}

void TfEdSynchSchema::tvSchemaDragDrop(TObject *, TObject *Source, int X, int Y)
{
    try {
        // The same test as while dragging, so that the casts below see only objects created by the
        // two start handlers.
        if (!Source || Source != FDragObject.get()) return;
        // Over empty space the target is nullptr: a list node then becomes a root, while
        // MoveTreeNode ignores the drop.
        TTreeNode *target = tvSchema->GetNodeAt(X, Y);
        if (auto *item = dynamic_cast<TDragListNode *>(Source))
            AddNewTreeNode(target, item->FNodeData);
        else if (auto *moved = dynamic_cast<TDragTreeNode *>(Source))
            MoveTreeNode(target, moved->Node());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdSynchSchema.tvSchemaDragDrop");
    }
}

void TfEdSynchSchema::tvSchemaClick(TObject *)
{
    TTreeNode *n = tvSchema->Selected();
    if (!n) return;
    DisplayNodeInfo(SchemaNodeOf(n));
    // Remembers whose values the settings page shows; acSaveExecute writes the page back into this
    // node.
    prvEditTreeNode = SchemaNodeOf(n);
}

// Fills the settings page from the node and brings it to the front. Only the extra filter appears
// in the grid; the main filter belongs to the node itself and is not edited here.
void TfEdSynchSchema::DisplayNodeInfo(TSchemaNode *ASchemaNode)
{
    if (!ASchemaNode) return;
    // Setting the check box in code can fire its OnClick, and chbBeforeParentClick would then put
    // the record into edit although the user changed nothing.
    prvLoadingData = true;
    try {
        pcNodes->SetActivePage(tsSettings);
        edtNodeName->SetText(ASchemaNode->FName);
        flatmemoNodeDesc->SetText(ASchemaNode->FDescription);
        chbBeforeParent->SetChecked(ASchemaNode->FBeforeParent);
        FilterGridFromXml(advGridFilters, ASchemaNode->FExtraFilter);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdSynchSchema.DisplayNodeInfo");
    }
    // Reached after an error as well, since the handler above does not rethrow; a flag left on
    // would keep later changes from starting an edit.
    prvLoadingData = false;
}

// The reverse of DisplayNodeInfo: it stores the four values of the settings page. The id, the
// field lists and the main filter keep what they were given when the node was added or loaded.
void TfEdSynchSchema::SaveSchemaNode(TSchemaNode *ASchemaNode)
{
    if (!ASchemaNode) return;
    ASchemaNode->FName = edtNodeName->Text();
    ASchemaNode->FDescription = flatmemoNodeDesc->Text();
    ASchemaNode->FExtraFilter = FilterGridToXml(advGridFilters);
    ASchemaNode->FBeforeParent = chbBeforeParent->Checked();
}

void TfEdSynchSchema::chbBeforeParentClick(TObject *)
{
    if (!prvLoadingData) SetCdsState();
}

void TfEdSynchSchema::advGridFiltersKeyDown(TObject *, Word &Key, TShiftState)
{
    const Word key = Key;
    FilterGridKey(advGridFilters, key);
    // Right only moves the selection, so it does not put the record into edit.
    if ((key == VK_DOWN || key == VK_DELETE) && !prvLoadingData) SetCdsState();
    if (key == VK_RIGHT || key == VK_DOWN || key == VK_DELETE) Key = 0;
}

void TfEdSynchSchema::acDeleteTreeNodeUpdate(TObject *)
{
    // Only while the tree has the focus: Del typed in the inspector's name, memo or filter grid is theirs.
    acDeleteTreeNode->SetEnabled(tvSchema->Selected() != nullptr && tvSchema->Focused());
}

void TfEdSynchSchema::acDeleteTreeNodeExecute(TObject *)
{
    TTreeNode *n = tvSchema->Selected();
    if (!n) return;
    // GetNext goes through the tree in display order, so the branch of n ends at the first node
    // that is not deeper than n. With levels 1, 2, 3, 1 from n onward, the first three are checked
    // and the fourth stops the loop.
    for (TTreeNode *x = n; x; x = x->GetNext()) {
        if (x != n && x->Level() <= n->Level()) break;
        // Forgets the node on the settings page if it goes with the branch, so that a later save
        // does not store the page into a node the tree no longer holds.
        if (SchemaNodeOf(x) == prvEditTreeNode) prvEditTreeNode = nullptr;
    }
    n->Delete();
    SetCdsState();
}

void TfEdSynchSchema::acSaveExecute(TObject *Sender)
{
    SetCdsState();
    // The settings page is stored first, because TreeToXML reads the node objects and not the
    // controls; in the other order the last typed values would be absent from the XML.
    if (prvEditTreeNode) SaveSchemaNode(prvEditTreeNode);
    cdsMaster->FieldByName(QStringLiteral("SchemeTree"))->SetAsString(TreeToXML());
    TfBaseEditMaster::acSaveExecute(Sender);
}

void TfEdSynchSchema::cdsMasterAfterOpen(TDataSet *)
{
    XMLToTree(text(cdsMaster, "SchemeTree"));
}

// Writes the tree depth first: each Node element holds its values, followed by the elements of its
// children, so nesting and order in the XML are those of the tree.
QString TfEdSynchSchema::TreeToXML()
{
    try {
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Schema"));
        doc.appendChild(root);
        // A std::function and not a plain lambda with auto, because the body calls itself by name.
        std::function<void(TTreeNode *, QDomElement &)> write = [&](TTreeNode *n, QDomElement &parent) {
            QDomElement e = doc.createElement(QStringLiteral("Node"));
            parent.appendChild(e);
            // A tree node without schema data still gets its Node element, so its children keep
            // their level.
            if (TSchemaNode *s = SchemaNodeOf(n)) {
                auto add = [&](const char *name, const QString &value) {
                    QDomElement c = doc.createElement(QString::fromLatin1(name));
                    // The filters are XML themselves. As text nodes they are escaped, and
                    // childText returns them as the original string and not as nested elements.
                    c.appendChild(doc.createTextNode(value));
                    e.appendChild(c);
                };
                add("Id", s->FId);
                add("Name", s->FName);
                add("Description", s->FDescription);
                add("InsertFields", s->FInsertFields);
                add("UpdateFields", s->FUpdateFields);
                add("MainFilter", s->FMainFilter);
                add("ExtraFilter", s->FExtraFilter);
                add("ExportBeforeParent", s->FBeforeParent ? QStringLiteral("1") : QStringLiteral("0"));
            }
            for (TTreeNode *c = n->GetFirstChild(); c; c = c->GetNextSibling()) write(c, e);
        };
        for (int i = 0; i < tvSchema->Items()->RootCount(); ++i) write(tvSchema->Items()->Root(i), root);
        return doc.toString(-1);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdSynchSchema.TreeToXML");
        return QString();
    }
}

// Rebuilds the whole tree. It is cleared before the text is checked, so an empty or unreadable
// text gives an empty tree and not that of the schema shown before.
void TfEdSynchSchema::XMLToTree(const QString &AXMLString)
{
    try {
        tvSchema->Items()->Clear();
        // The tree starts afresh, so no node is open on the settings page; a save before the next
        // click must not write into a node of the old tree.
        prvEditTreeNode = nullptr;
        QDomDocument doc;
        if (AXMLString.isEmpty() || !doc.setContent(AXMLString)) return;
        std::function<void(const QDomElement &, TTreeNode *)> load = [&](const QDomElement &e, TTreeNode *parent) {
            // Each node has its own handler: an error is logged and ends that node's branch, while
            // its siblings are still loaded.
            try {
                TSchemaNode *s = newSchemaNode();
                s->FId = childText(e, "Id");
                s->FName = childText(e, "Name");
                s->FDescription = childText(e, "Description");
                s->FInsertFields = childText(e, "InsertFields");
                s->FUpdateFields = childText(e, "UpdateFields");
                s->FMainFilter = childText(e, "MainFilter");
                s->FExtraFilter = childText(e, "ExtraFilter");
                // Only the text "1" sets the flag; a missing element means false.
                s->FBeforeParent = childText(e, "ExportBeforeParent") == QLatin1String("1");
                TTreeNode *n = tvSchema->Items()->AddChildObject(parent, s->FName, s);
                for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                    if (isNode(c)) load(c, n);
            } catch (const std::exception &x) {
                TELException(QString::fromUtf8(x.what()), "LoadNodeToTree");
            }
        };
        // The name of the document element is not checked; only its direct Node children become
        // roots.
        for (QDomElement c = doc.documentElement().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (isNode(c)) load(c, nullptr);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdSynchSchema.XMLToTree");
    }
}

// ---- targets ---------------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdDBSynchOptions, R"~(
set self Caption="Целева база от данни" Width=760 Height=560
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field Name "Заглавие" edit Width=300
field Description "Описание" edit Width=360
field DBServer "Сървър" edit Width=260
field DBName "База от данни" edit Width=260
field ServerAuth "Windows ауторизиране" check
field UserName "Потребител" edit
field UserPass "Парола" edit
field LastSinchronized "Синхронизирана" date
set pDetailPanel Caption="Стойности"
)~");

TfEdDBSynchOptions::~TfEdDBSynchOptions() = default;

void TfEdDBSynchOptions::FormCreate(TObject *Sender)
{
    TfBaseEditMasterDetail::FormCreate(Sender);
    // The password is typed unseen.
    const TFieldLine *line = FieldLine(QStringLiteral("UserPass"));
    // The editor exists only after the base FormCreate; if the line is missing or its editor is of
    // another class, nothing is set.
    if (auto *edit = line ? dynamic_cast<TDBEdit *>(line->Editor) : nullptr) edit->SetPasswordChar(QChar(u'*'));
}

void TfEdDBSynchOptions::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditMasterDetail::AttachDynamicEvents(DS);
        if (DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("UserPass")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdDBSynchOptions::PasswordOnChange);
        if (TField *f = DS->FindField(QStringLiteral("ServerAuth")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdDBSynchOptions::ServerAuthOnChange);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdDBSynchOptions.AttachDynamicEvents");
    }
}

// Replaces the typed text with its encoded form. Writing the field fires OnChange again, and
// prvLocked makes that second call return at once; without it the encoded text would be encoded
// over and over.
void TfEdDBSynchOptions::PasswordOnChange(TField *Field)
{
    if (prvLocked) return;
    prvLocked = true;
    try {
        Field->SetAsString(StrEncode(Field->AsString(), 19760));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdDBSynchOptions.PasswordOnChange");
    }
    // Also reached after an error, so a failed call does not block the next change.
    prvLocked = false;
}

void TfEdDBSynchOptions::ServerAuthOnChange(TField *Field)
{
    if (prvLocked) return;
    try {
        // With ServerAuth at 1 the Windows account is used and both login editors become
        // read-only; 0 and Null leave them open. The result is stored before the editors are
        // looked up, so LoginEditable is right even if one is not found.
        FLoginEditable = Field->IsNull() || Field->AsInteger() != 1;
        for (const char *name : {"edUserName", "edUserPass"})
            if (auto *e = dynamic_cast<TCustomEdit *>(FindComponent(QString::fromLatin1(name))))
                e->SetReadOnly(!FLoginEditable);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdDBSynchOptions.ServerAuthOnChange");
    }
}

// ---- the run ---------------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfSynchWizard, R"~(
set self Caption="Синхронизация" Width=760 Height=520
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Целева база от данни"
field DB_Name "Име" edit Width=260
field DB_Description "Описание" edit Width=360
field DB_Server "Сървър" edit Width=260
field DBctl_Name "Файл" edit Width=260
section "Схема за синхронизация"
field CH_Name "Схема" edit Width=260
field CH_Description "Описание" edit Width=360
tab pcMaster tsExecute "Анализиране и изпълниние"
object acExecuteProcedure: TAction in AcListBase Caption="Напред"
object btnExecute: TButton in pMainHolder Action=acExecuteProcedure Align=alLeft Width=110
on acExecuteProcedure.OnExecute acExecuteProcedureExecute
on acExecuteProcedure.OnUpdate acExecuteProcedureUpdate
)~",
              {SCREEN_HANDLER(TfSynchWizard, acExecuteProcedureExecute),
               SCREEN_HANDLER(TfSynchWizard, acExecuteProcedureUpdate)});

TfSynchWizard::~TfSynchWizard() = default;

void TfSynchWizard::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    FLastOperResult = false;
    SetOperStage(osFirstStage);
}

// Switches the stage and prepares its page. The stage is set first and remains set if the
// preparation fails, since that is only logged. No analysis starts here.
void TfSynchWizard::SetOperStage(TOperStage Stage)
{
    FOperStage = Stage;
    if (Stage == osFirstStage)
        InitFirstStage();
    else
        InitExecute();
}

bool TfSynchWizard::InitFirstStage()
{
    try {
        // The caption names what the next click does: here it runs the analysis, and InitExecute
        // later changes it to going again.
        acExecuteProcedure->SetCaption(QStringLiteral("Изпълни"));
        pcMaster->SetActivePage(tsMainData);
        return true;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fSynchWizard.InitFirstStage");
        return false;
    }
}

bool TfSynchWizard::InitExecute()
{
    try {
        acExecuteProcedure->SetCaption(QStringLiteral("Отново"));
        pcMaster->SetActivePage(tsExecute);
        return true;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fSynchWizard.InitExecute");
        return false;
    }
}

// On the result page the button is always enabled, as it only leads back. On the first page it
// needs a target, because DB_Id goes into the condition for the mappings.
void TfSynchWizard::acExecuteProcedureUpdate(TObject *)
{
    acExecuteProcedure->SetEnabled(FOperStage == osExecuting ||
                                   (cdsMaster->Active() && !text(cdsMaster, "DB_Id").isEmpty()));
}

// One button serves both stages: the first click shows the second page and runs the analysis, the
// next one returns to the first page without running anything, and a third runs it again.
void TfSynchWizard::acExecuteProcedureExecute(TObject *)
{
    Screen()->SetCursor(crHourGlass);
    try {
        if (FOperStage == osFirstStage) {
            SetOperStage(osExecuting);
            // The message is not used further here, because SinchronizeDatabase has already logged
            // it.
            QString why;
            FLastOperResult = SinchronizeDatabase(why);
        } else {
            SetOperStage(osFirstStage);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fSynchWizard.acExecuteProcedureExecute");
    }
    Screen()->SetCursor(crDefault);
}

// Adds the element and then its children, depth first. Positions count from 1, and 0 as parent
// means a root: for A with child B, followed by root C, the positions are 1, 2, 3 and the parents
// 0, 1, 0.
void TfSynchWizard::addNode(const QDomElement &Element, int ParentIndex)
{
    auto n = std::make_shared<TSchemaNode>();
    // The node is added before it is read, so one with a bad filter keeps its place and its
    // children still refer to the right position.
    FNodes.append(n);
    const int position = int(FNodes.size());
    try {
        n->FId = childText(Element, "Id");
        n->FName = childText(Element, "Name");
        n->FDescription = childText(Element, "Description");
        n->FInsertFields = childText(Element, "InsertFields");
        n->FUpdateFields = childText(Element, "UpdateFields");
        n->FMainFilter = childText(Element, "MainFilter");
        n->FExtraFilter = childText(Element, "ExtraFilter");
        n->FBeforeParent = childText(Element, "ExportBeforeParent") == QLatin1String("1");
        n->FParentIndex = ParentIndex;
        QString failure;
        n->FMainFilterVariant = GridXmlToFilter(n->FMainFilter, &failure);
        // An empty filter gives Null without a failure text; only XML that does not parse ends up
        // here. The node is then logged and kept, a bad main filter leaves the extra filter
        // unconverted, and the children are still visited.
        if (!failure.isEmpty()) throw Exception(failure);
        n->FExtraFilterVariant = GridXmlToFilter(n->FExtraFilter, &failure);
        if (!failure.isEmpty()) throw Exception(failure);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "AddNodeToList");
    }
    for (QDomElement c = Element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (isNode(c)) addNode(c, position);
}

// Collects the nodes and mappings that AnalysedNodes and AnalysedMappings hand out. It returns
// false with a message only when an exception arrives here; errors in single nodes are handled in
// addNode and do not change the result.
bool TfSynchWizard::SinchronizeDatabase(QString &ErrMsg)
{
    Screen()->SetCursor(crHourGlass);
    ErrMsg.clear();
    bool ok = true;
    try {
        // Both results are emptied first, so an interrupted run does not show those of the run
        // before.
        FNodes.clear();
        FMappings = Variant();
        QDomDocument doc;
        // An empty or unreadable tree is not an error: the node list stays empty and the mappings
        // are still requested.
        if (doc.setContent(text(cdsMaster, "CH_Tree")) && !doc.documentElement().isNull())
            for (QDomElement c = doc.documentElement().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                if (isNode(c)) addNode(c, 0);
        // The mappings' condition goes as the bare row; the server takes it as a filter of one row.
        const Variant condition(TVariantArray{Variant(QStringLiteral("Master_Id")), Variant(QStringLiteral("=")),
                                              Variant(text(cdsMaster, "DB_Id")), Variant(QString())});
        if (DM && DM->GetServerMethods())
            DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_TargetDBMappings"),
                                                 QStringLiteral("FieldName, SourceValue, TargetValue"), condition,
                                                 FMappings, true);
    } catch (const std::exception &e) {
        ErrMsg = QString::fromUtf8(e.what());
        TELException(ErrMsg, "fSynchWizard.SinchronizeDatabase");
        ok = false;
    }
    Screen()->SetCursor(crDefault);
    return ok;
}
