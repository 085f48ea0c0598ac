// Database synchronisation: the nodes (one kind of data: the query it reads, the fields written on insert and on
// update, a main filter, optional own SQL texts), the schema that arranges nodes in a tree (each use with its own
// extra filter and a before-parent flag, kept as XML), the target databases with their value mappings, and the run
// wizard, whose run is an analysis of the schema and the target's mappings; nothing is carried into a target.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseEditMaster.h"
#include "base/forms/BaseEditMasterDetail.h"

#include <QtCore/QList>

#include <memory>

class TCheckListBox;
class TCheckBox;
class TComboBox;
class TEdit;
class TListBox;
class TMemo;
class TPageControl;
class TStringGrid;
class TTabSheet;
class TTreeNode;
class TTreeView;
class TLabel;
class TAction;

// The grid XML of a filter grid: root "GridData", one "Row" per data row, one "Col" per cell with "RowNo", "ColNo"
// and "Value". The grids have the heading row "Поле", "Оператор", "Стойност", "Съюз".
STEMWERK_API QString FilterGridToXml(const TStringGrid *Grid);
// Loads the grid from its XML (an empty or unreadable text: one empty data row).
STEMWERK_API void FilterGridFromXml(TStringGrid *Grid, const QString &Xml);
// The filter rows of a grid XML: Null for an empty text; a text that does not parse gives Null and Failure
// (the parser's message, " at XML : " and the text). A row of three cells or fewer stays unassigned (Null).
STEMWERK_API Variant GridXmlToFilter(const QString &Xml, QString *Failure = nullptr);
// The filter grid's keys: Right at a row's end goes to the next row, Down on the last row adds one, Delete removes
// the current row while there is more than one data row. True when the grid changed (a row added or removed).
STEMWERK_API bool FilterGridKey(TStringGrid *Grid, Word Key);

// A node of a schema: what a node row holds, the extra filter and the before-parent flag of its use, and for the
// analysis its parent's position and its filters as arrays.
class STEMWERK_API TSchemaNode : public TObject {
public:
    QString FId, FName, FDescription, FInsertFields, FUpdateFields, FMainFilter, FExtraFilter;
    bool FBeforeParent = false;
    int FParentIndex = 0;
    Variant FMainFilterVariant, FExtraFilterVariant;
};

// A node row of the node list.
class STEMWERK_API TNodeData : public TObject {
public:
    QString Id, Name, Description, InsertFields, UpdateFields, MainFilter;
};

class STEMWERK_API TfBaseEditSynchNodes : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfBaseEditSynchNodes() override;

    CORVAN_DECLARED(TCheckListBox, chbInsertFields);
    CORVAN_DECLARED(TCheckListBox, chbUpdateFields);
    CORVAN_DECLARED(TStringGrid, advGridFilters);
    CORVAN_DECLARED(TMemo, memoInsertSQL);
    CORVAN_DECLARED(TMemo, memoUpdateSQL);

    virtual void UseCustomSQLFieldOnChange(TField *Field);
    virtual bool LoadFields();
    virtual void LoadMainFilter();
    virtual void InitData();
    virtual void CheckFields(const QString &AFields, TCheckListBox *AObject);
    virtual QString GetCheckedFields(TCheckListBox *AObject);
    void AttachDynamicEvents(TDataSet *DS) override;

    void AfterConstruction() override;
    void FormShow(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    virtual void cdsMasterAfterScroll(TDataSet *DataSet);
    virtual void chbInsertFieldsClickCheck(TObject *Sender);
    void advGridFiltersKeyDown(TObject *Sender, Word &Key, TShiftState Shift);

    // The field names behind the items of a check list (the node query's available fields).
    QStringList FieldNamesOf(TCheckListBox *List) const;

protected:
    void SetCdsState();
    Variant prvAvailFields;
    bool prvLoadGridData = false;
};

class STEMWERK_API TfEdQueryNodes : public TfBaseEditSynchNodes {
public:
    using TfBaseEditSynchNodes::TfBaseEditSynchNodes;
    ~TfEdQueryNodes() override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void FieldSqlIdOnChange(TField *Field);
};

class STEMWERK_API TfEdSQLNodes : public TfBaseEditSynchNodes {
public:
    using TfBaseEditSynchNodes::TfBaseEditSynchNodes;
    ~TfEdSQLNodes() override;
};

enum TTreeMode { tmOrder, tmInsert };

class STEMWERK_API TfEdSynchSchema : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdSynchSchema() override;

    CORVAN_DECLARED(TTreeView, tvSchema);
    CORVAN_DECLARED(TComboBox, cbxFormType);
    CORVAN_DECLARED(TListBox, lbxNodes);
    CORVAN_DECLARED(TPageControl, pcNodes);
    CORVAN_DECLARED(TTabSheet, tsNodes);
    CORVAN_DECLARED(TTabSheet, tsSettings);
    CORVAN_DECLARED(TEdit, edtNodeName);
    CORVAN_DECLARED(TMemo, flatmemoNodeDesc);
    CORVAN_DECLARED(TCheckBox, chbBeforeParent);
    CORVAN_DECLARED(TStringGrid, advGridFilters);
    CORVAN_DECLARED(TLabel, lTreeMode);
    CORVAN_DECLARED(TAction, acDeleteTreeNode);

    void LoadNodes(int ASQLType);
    void XMLToTree(const QString &AXMLString);
    QString TreeToXML();
    void DisplayNodeInfo(TSchemaNode *ASchemaNode);
    void SaveSchemaNode(TSchemaNode *ASchemaNode);
    TTreeMode TreeMode() const { return FTreeMode; }
    void SetTreeMode(TTreeMode Mode);
    // Drops: a node of the list onto a tree node (nullptr: empty space); a tree node onto another.
    void AddNewTreeNode(TTreeNode *Target, TNodeData *Item);
    void MoveTreeNode(TTreeNode *Target, TTreeNode *Moved);
    static TSchemaNode *SchemaNodeOf(TTreeNode *Node);

    void AfterConstruction() override;
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    virtual void cbxFormTypeChange(TObject *Sender);
    virtual void tvSchemaClick(TObject *Sender);
    virtual void acDeleteTreeNodeUpdate(TObject *Sender);
    virtual void acDeleteTreeNodeExecute(TObject *Sender);
    virtual void chbBeforeParentClick(TObject *Sender);
    // Dragging: a node of the list, or a node of the tree, onto the tree (a list node onto empty space too).
    virtual void lbxNodesStartDrag(TObject *Sender, TDragObject *&DragObject);
    virtual void tvSchemaStartDrag(TObject *Sender, TDragObject *&DragObject);
    virtual void tvSchemaDragOver(TObject *Sender, TObject *Source, int X, int Y, TDragState State, bool &Accept);
    virtual void tvSchemaDragDrop(TObject *Sender, TObject *Source, int X, int Y);
    // The Control key: held, the tree inserts; released, it orders.
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) override;
    void FormKeyUp(TObject *Sender, Word &Key, TShiftState Shift);
    void advGridFiltersKeyDown(TObject *Sender, Word &Key, TShiftState Shift);

private:
    void SetCdsState();
    TSchemaNode *newSchemaNode();
    void clearNodeList();
    TTreeNode *copySubtree(TTreeNode *Source, TTreeNode *Before, TTreeNode *Parent);
    TTreeMode FTreeMode = tmOrder;
    bool prvLoadingData = false;
    TSchemaNode *prvEditTreeNode = nullptr;
    QList<std::shared_ptr<TSchemaNode>> FSchemaNodes;
    QList<std::shared_ptr<TNodeData>> FNodeData;
    std::unique_ptr<TDragObject> FDragObject;   // what the drag under way carries
};

class STEMWERK_API TfEdDBSynchOptions : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdDBSynchOptions() override;
    // The password's editor masks what is typed.
    void FormCreate(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void PasswordOnChange(TField *Field);
    void ServerAuthOnChange(TField *Field);
    // Whether the user name and password editors take input now.
    bool LoginEditable() const { return FLoginEditable; }

private:
    bool prvLocked = false;
    bool FLoginEditable = true;
};

enum TOperStage { osFirstStage, osExecuting };

class STEMWERK_API TfSynchWizard : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfSynchWizard() override;

    CORVAN_DECLARED(TAction, acExecuteProcedure);
    CORVAN_DECLARED(TTabSheet, tsExecute);

    TOperStage OperStage() const { return FOperStage; }
    void SetOperStage(TOperStage Stage);
    bool LastOperResult() const { return FLastOperResult; }
    virtual bool InitFirstStage();
    virtual bool InitExecute();
    virtual bool SinchronizeDatabase(QString &ErrMsg);

    void FormCreate(TObject *Sender) override;
    virtual void acExecuteProcedureExecute(TObject *Sender);
    virtual void acExecuteProcedureUpdate(TObject *Sender);

    // What the last analysis found: the schema's nodes in document order with their parent positions and
    // filters, and the target's value mappings as the server gave them.
    const QList<std::shared_ptr<TSchemaNode>> &AnalysedNodes() const { return FNodes; }
    const Variant &AnalysedMappings() const { return FMappings; }

private:
    void addNode(const class QDomElement &Element, int ParentIndex);
    TOperStage FOperStage = osFirstStage;
    bool FLastOperResult = false;
    QList<std::shared_ptr<TSchemaNode>> FNodes;
    Variant FMappings;
};
