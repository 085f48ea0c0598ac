// TfBaseBrowse (unit uBaseBrowse): the base of every list screen. It shows the records of the master dataset in
// one grid (dbgMaster) in which the user marks several rows with Shift and Ctrl, hands the chosen rows back to the
// screen that opened it (selection mode; marked rows in the order they were marked), and opens the record screen,
// the screen of the list's FormID + 1, to add, edit or import a record. The list deletes its own rows (the marked
// ones, else the current one) in one change packet, keeps footer totals that the user defines per column and that
// are stored per screen ("AggregateExprs" of the screen's settings node), prints the grid and gives the print forms
// of the list their record filter. It changes data only where its opener allowed it (so_AllowEdit, so_AllowDelete,
// so_AllowInsert).
#pragma once

#include "base/forms/Base.h"

class TAdvGlowButton;
class TLabel;
class TPanel;
class TStringList;
class TTabSheet;

class STEMWERK_API TfBaseBrowse : public TfBase {
public:
    using TfBase::TfBase;
    ~TfBaseBrowse() override;

    // Components (declared; filled and checked when the declarations are applied).
    CORVAN_DECLARED(TPanel, pTopInfo);
    CORVAN_DECLARED(TLabel, lbTopInfo);
    CORVAN_DECLARED(TPanel, pGlobalHolder);
    // The bottom row of pGlobalHolder with the buttons (descendants add theirs, aligned right).
    CORVAN_DECLARED(TPanel, pButtons);
    CORVAN_DECLARED(TAdvGlowButton, btnOK);
    CORVAN_DECLARED(TAdvGlowButton, btnCancel);
    CORVAN_DECLARED(TAdvGlowButton, btnHelp);
    CORVAN_DECLARED(TPageControl, pGridHolder);
    CORVAN_DECLARED(TTabSheet, tsMaster);
    CORVAN_DECLARED(TwwDBGrid, dbgMaster);
    CORVAN_DECLARED(TAction, acAggFunction);
    CORVAN_DECLARED(TAction, acRemoveFunc);
    CORVAN_DECLARED(TAction, acRemoveAllFunc);
    CORVAN_DECLARED(TAction, acPrintGrid);
    CORVAN_DECLARED(TMenuItem, miGridPrint);
    CORVAN_DECLARED(TMenuItem, miGridAggFunction);
    CORVAN_DECLARED(TMenuItem, miGridRemoveFunc);
    CORVAN_DECLARED(TMenuItem, miGridRemoveAllFunc);
    CORVAN_DECLARED(TPopupMenu, pmFuncs);
    CORVAN_DECLARED(TMenuItem, miAggFunction);
    CORVAN_DECLARED(TMenuItem, miRemoveFunc);
    CORVAN_DECLARED(TMenuItem, miRemoveAllFunc);

    // The footer expressions, "name=expression" (SUM(Amount)); name is a master field, or "dbgDetails_<field>" for
    // the lines grid of the document lists. The aggregate behind an entry is "agg" + name.
    TStringList *slAggregates = nullptr;

    // Handlers (bound by name; virtual, a descendant's of the same name takes their place and may call them).
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormActivate(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void FormDestroy(TObject *Sender) override;
    virtual void btnOKClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);
    virtual void dbgMasterColEnter(TObject *Sender);
    virtual void dbgMasterDblClick(TObject *Sender);
    virtual void dbgMasterKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    // Fills the footer of dbgMaster from the master's aggregates; also called directly.
    virtual void dbgMasterUpdateFooter(TObject *Sender);
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    virtual void cdsMasterAfterScroll(TDataSet *DataSet);
    void acInsertRecordExecute(TObject *Sender) override;
    void acEditRecordExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    void acImportExecute(TObject *Sender) override;
    void acSelectExecute(TObject *Sender) override;
    virtual void acAggFunctionExecute(TObject *Sender);
    virtual void acRemoveFuncExecute(TObject *Sender);
    virtual void acRemoveAllFuncExecute(TObject *Sender);
    virtual void acPrintGridExecute(TObject *Sender);

    // Virtual operations added here: whether the list takes records a selector hands to it (False here).
    virtual bool CanProcessRecords() { return false; }

    // Overrides of the base screen.
    void GetFormSettings() override;
    // The filter of a print form's query dataset: none, or with "/*USEPBLFILTER*/" in the query's text the list's
    // whole current filter.
    Variant BuildRaveFilter(const QString &QueryId, int FormId, const QString &DocId) override;
    // Edit, delete and insert only as the opener allowed (so_AllowEdit, so_AllowDelete, so_AllowInsert).
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    void RefreshGrid() override;
    void InitGridColumns() override;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectWithoutClose) override;
    using TfBase::ProcessSelectedRecords;
    void DBG_ColEnter(TObject *Sender) override;

protected:
    // Any of the selection modes that hand a record back (single, multiple, select-new).
    bool InChoosingMode() const;
    // Any selection mode (also preview and edit).
    bool InAnySelectionMode() const;
    // The filter [origin of the master's field ID, "=", current ID] of the record screen; Null without the field
    // or without a current record.
    Variant CurrentIdFilter() const;
    // The filter that yields no rows, [1, "=", 2].
    static Variant NoRowsFilter();
    // Opens the record screen (FormID + 1) through RequestForm.
    int OpenRecordScreen(const TShowOption &Options, const Variant &Filter, TSelectionList &Selection,
                         TComponent *Owner, TCustomForm *FormCaller);
    // Deletes the marked rows (else the current one) of dbgMaster and sends them in one change packet; Keep, when
    // given and False for the current record, leaves that row out.
    void DeleteMarkedRows(const char *ProcName, const std::function<bool()> &Keep);
    // The footer of a grid column named by Field is cleared.
    void ClearFooter(TwwDBGrid *Grid, const QString &Field);
    // Writes slAggregates to the screen's settings node.
    void SaveAggregates();
};
