// TfTableFilter, the table filter window "Табличен филтър": the criteria grid in which the user builds a
// screen's filter row by row (field, operator, value, joiner to the next row) or enters the parameters and the
// conditions of a report. It is a child window of the main window, owned by the screen it filters, and hands its
// result to that screen through IBaseIntf: SetPblFilter(filter, parameters, false), or SetSecurityFilter(filter)
// when it edits a right's security filter. It neither stores nor loads filters: it starts from the screen's
// filter (and report parameter values) and returns a new one.
//
// Calling order: create it with the screen as owner; set cdsLocal, OleFieldDescr, lcPblFilter and as needed
// SetFldList, lcPblParams, ReturnSecurityFilter and the caption; InitStrGrid; then DoShowTableFilter (a list
// filter) or DoShowReportFilter (report parameters and conditions). The window frees itself when closed.
//
// The grid sgMain: row 0 the titles, data rows from row 1; column 0 the field by its caption, 1 the operator,
// 2 the value, 3 the joiner to the next row (the captions of c_BulAnd, c_BulOr or empty), 4 (not shown) the row
// mark: "clRed" marks a mandatory row. Under the grid the row editor edits the current row: the field, operator
// and joiner from their lists, the value by the field's kind (a list for option and yes/no fields, text with a
// "..." button that opens the field's selector or the drop-down calendar for selector and date fields). Cells
// may also be typed in the grid itself. The first pblFreezedRows rows (report parameters and mandatory
// conditions) take a value only.
//
// Field descriptions (OleFieldDescr, the rows of the screen's dataset): 0 FieldName, 1 Caption, 2 FieldType,
// 3 Required, 6 Filterable, 13 FieldFilter (the column the filter names), 14 DefaultValue, 15 OptionCaption,
// 16 SelectorDesc. Kinds: 1 option list (sends the 0-based position of the caption), 2 selector field, 4 yes/no
// (sends "1" or "0"), 7 date (sends "yyyymmdd"), 8 report parameter, 9 report date parameter; kinds 8 and 9 go
// into the parameter list [FieldName, value] and are never offered as filter fields.
//
// The filter made ("Филтрирай"): one entry [FieldFilter, operator, value, joiner] per row, operators "=", ">",
// "<", ">=", "<=", "<>" and "LIKE" (the like caption, whatever its text); an empty value with "=" becomes the
// bracketed pair [f, "=", "", "OR", "("], [f, "is", "null", joiner, ")"], with another operator
// [f, op, "", "AND", "("], [f, "is not", "null", joiner, ")"]; a value "a|b|c" becomes one bracketed entry per
// piece joined by "OR". The joiner of the last row, and one before a row without an operator, is never sent.
// A value the field's type does not take (a letter in a number field, a date that is none) is refused with a
// message naming the field and nothing is sent.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/ui/Forms.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

class TAction;
class TActionList;
class TButton;
class TClientDataSet;
class TComboBox;
class TDataSet;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSelector;
class TStringGrid;
struct TCellEditor;
class TfBase;
class TfDateSelectorForm;
class TfTableFilter;
enum class TFieldType : uint8_t;

// The criterion the field filter dialog hands to the next table filter window: the field's caption and the
// typed value (a range "a..b" gives two rows). Both are emptied when the window closes.
namespace uTableFilter {
STEMWERK_API extern QString FieldCaption;
STEMWERK_API extern QString fieldValue;
}

// Whether the filter commands of a screen have a filterable field under the cursor (the active grid's column or
// the field of the active editor); says why not ("err_selectField", "err_NotFilterableField") when they have not.
STEMWERK_API bool TableFilterFieldChosen(TfBase *Screen);
// Opens the table filter window of a screen as a list filter over its master, with the master's descriptions and
// the filter to start from. OwnerWaits: the screen has not been shown yet and shows when the window's filter has
// loaded it; closing the window without a filter that loads closes the screen too.
STEMWERK_API TfTableFilter *ShowTableFilter(TfBase *Screen, TClientDataSet *Master, const Variant &FieldDescr,
                                            const Variant &Filter, bool OwnerWaits);

class STEMWERK_API TfTableFilter : public TForm, public TScreenDeclared, public ITableFilterIntf {
public:
    explicit TfTableFilter(TComponent *AOwner);
    ~TfTableFilter() override;
    void AfterConstruction() override;

    // Grid columns.
    enum { colField = 0, colOperator = 1, colValue = 2, colUnion = 3, colMark = 4 };
    // The value editor of a cell.
    enum TValueEditor { veNone, veEdit, veList, veEditButton };

    CORVAN_DECLARED(TStringGrid, sgMain);
    CORVAN_DECLARED(TPanel, pnlRow);   // the row editor
    CORVAN_DECLARED(TComboBox, cbxField);
    CORVAN_DECLARED(TComboBox, cbxOperator);
    CORVAN_DECLARED(TComboBox, cbxValue);
    CORVAN_DECLARED(TButton, btnValue);
    CORVAN_DECLARED(TComboBox, cbxUnion);
    CORVAN_DECLARED(TPanel, pnlButtons);
    CORVAN_DECLARED(TButton, btnOk);            // "Филтрирай"
    CORVAN_DECLARED(TButton, btnNewKriteria);   // "Нов критерий"
    CORVAN_DECLARED(TButton, btnClear);         // "Изтрии"
    CORVAN_DECLARED(TButton, btnHelp);
    CORVAN_DECLARED(TActionList, alActions);
    CORVAN_DECLARED(TAction, acHelp);
    CORVAN_DECLARED(TPopupMenu, pmStrGrid);
    CORVAN_DECLARED(TMenuItem, miDeleteRow);
    CORVAN_DECLARED(TMenuItem, miDeleteAllRow);
    CORVAN_DECLARED(TPopupMenu, pmValues);
    CORVAN_DECLARED(TMenuItem, miParams);
    CORVAN_DECLARED(TMenuItem, miCurrCompany);
    CORVAN_DECLARED(TMenuItem, miCurrBG);
    CORVAN_DECLARED(TMenuItem, miCurrUser);
    CORVAN_DECLARED(TMenuItem, miCurrDate);

    QString Id;
    QString SellectedBuf;
    // Field name to the selector made for that field; the window owns them.
    QMap<QString, TSelector *> SlSelectors;
    QStringList SlOperators;
    QStringList SlUnions;
    QStringList SlFields;
    QStringList slTmp;
    TWeak<TCustomForm> ActiveSelectorForm;   // null once the selector is freed
    bool pblAddToadvActiveWinTab = true;
    int pblFreezedRows = 0;
    bool ReturnSecurityFilter = false;
    Variant OleFieldDescr;
    Variant lcPblParams;
    Variant lcPblFilter;
    // The filtered dataset's field types by field name (upper case); when given, each value is converted by its
    // field's type, otherwise values go as text.
    QMap<QString, TFieldType> FldList;
    TClientDataSet *cdsLocal = nullptr;
    int pblForm_Id = 2690;
    // The owner screen waits for this window's filter to show: it closes with the window when it is still hidden.
    bool pblOwnerWaits = false;

    // Takes the field types of the dataset's fields into FldList.
    void SetFldList(TDataSet *DataSet);

    // Fills the operator, joiner and field lists and the column titles.
    void InitStrGrid();
    // Shows the window as a list filter: the rows of lcPblFilter, then the field dialog's criterion.
    void DoShowTableFilter();
    // Shows the window as a report filter: a fixed row per report parameter (kinds 8 and 9) and per mandatory
    // condition, then the other conditions of lcPblFilter.
    void DoShowReportFilter();
    // Writes the entries of a filter list from row Row on; Row ends on the row after the last one written.
    void FillGridFromFilter(const Variant &Filter, int &Row);
    // Writes one filter entry into one row.
    void FillCellRowFromFilterLine(const Variant &Line, int Row);

    // The filter and the parameters the rows make: False (after the row's message) when a row is refused.
    bool BuildResult(Variant &Filter, Variant &Params);

    // The row editor's kind for a cell.
    TValueEditor sgMainGetEditorType(int ACol, int ARow);
    // A cell's text set by the user (in the grid or in the row editor): refused in a fixed row's field and
    // operator; completes the joiner of the row above.
    void SetCellText(int ACol, int ARow, const QString &Value);
    // Adds a row at the end ("Нов критерий").
    void AddRow();
    // Deletes a row unless it is mandatory (then a warning); EmptyJoinerAbove empties the joiner of the row above
    // when the last row goes.
    void DeleteRow(int ARow, bool EmptyJoinerAbove);

    // ITableFilterIntf
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override;
    void SetActiveSelector(TCustomForm *ActiveSelector) override;
    bool CheckFormID(const QString &inID) override { return inID == Id; }

    // Handlers.
    virtual void FormCreate(TObject *Sender);
    virtual void FormShow(TObject *Sender);
    virtual void FormActivate(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void FormDestroy(TObject *Sender);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void btnOkClick(TObject *Sender);
    virtual void btnOkKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void btnNewKriteriaClick(TObject *Sender);
    virtual void btnClearClick(TObject *Sender);
    virtual void miDeleteRowClick(TObject *Sender);
    virtual void miDeleteAllRowClick(TObject *Sender);
    virtual void miCurrCompanyClick(TObject *Sender);
    virtual void miCurrBGClick(TObject *Sender);
    virtual void miCurrUserClick(TObject *Sender);
    virtual void miCurrDateClick(TObject *Sender);
    virtual void btnHelpClick(TObject *Sender);
    virtual void acHelpExecute(TObject *Sender);
    virtual void sgMainSelectCell(TObject *Sender, int ACol, int ARow, bool &CanSelect);
    virtual void sgMainEllipsClick(TObject *Sender, int ACol, int ARow);
    // The in-place editor of a cell of the grid: the lists of the row editor, the value's "..." button.
    virtual void sgMainGetCellEditor(TObject *Sender, int ACol, int ARow, TCellEditor &Editor);
    virtual void sgMainSetEditText(TObject *Sender, int ACol, int ARow, const QString &Value);
    virtual bool sgMainCanEditCell(int ACol, int ARow);
    virtual void sgMainRightClickCell(TObject *Sender, int ACol, int ARow);
    virtual void btnValueClick(TObject *Sender);
    virtual void cbxFieldChange(TObject *Sender);
    virtual void cbxOperatorChange(TObject *Sender);
    virtual void cbxValueChange(TObject *Sender);
    virtual void cbxUnionChange(TObject *Sender);
    // The date picked in the drop-down calendar goes into the value cell of the row it was opened for.
    virtual void DateChosen(TObject *Sender);

    // The drop-down calendar open for a value cell, or nullptr.
    TfDateSelectorForm *DateSelector() const;

private:
    int descrIndexOfCaption(const QString &Caption) const;
    int descrIndexOfFilter(const QString &FieldFilter, bool CaseSensitive) const;
    QString descr(int Index, int Col) const;
    // The column a description's rows filter: FieldFilter, else FieldName.
    QString filterName(int Index) const;
    int descrCount() const;
    QString msg(const char *Key, const QString &Default) const;
    // Shows a row (the current one when -1) in the row editor.
    void loadRowEditor(int Row = -1);
    void applyPreset(int &Row, bool AddRow);
    bool convertValue(const QString &FieldName, const QString &Caption, const QString &Raw, QString &Out);
    void freeSelectors();
    bool m_loadingEditor = false;
    bool m_applyingCell = false;
    int m_dateRow = -1;
    int m_selectorRow = -1;
    QList<QStringList> m_frozen;
    TWeak<TCustomForm> m_dateSelector;
};
