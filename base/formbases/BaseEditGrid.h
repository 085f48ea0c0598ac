// TfBaseEditGrid (unit uBaseEditGrid): the base of every screen that edits a list of records in one grid. The
// master cdsMaster is shown in dbgMaster on the page tsMaster of the pager pGridHolder and edited in place; the
// edit base's save sends the changes. On top of the edit base it adds:
//   - the hand-over of several marked rows when the screen is open for a multiple selection;
//   - the delete of the marked rows (else the current one), sent to the server at once when nothing else was
//     pending (pblSaveAfterDeleteRow), else joined to the next save;
//   - footer totals the user defines per column (slAggregates: "<field>=<expression>", the dataset's aggregate
//     "agg<field>"), kept per user and screen under "AggregateExprs";
//   - check-box columns toggled by one click and read-only columns locked while the focus is in them;
//   - printing of the grid through the print-setup dialog.
//
// TfBaseEditGridSmall and TfBaseEditGridMed are the same screen in a small and a medium window; TfBaseEditTabGrid
// adds a row of tabs above the grid, each filtering cdsMaster on the client to the rows whose tab field holds the
// tab's value (a new row takes the active tab's value).
#pragma once

#include "base/forms/BaseEdit.h"

class TAdvOfficePager;
class TAdvOfficePagerOfficeStyler;
class TAdvOfficeTabSet;
class TStringList;
class TTabSheet;

class STEMWERK_API TfBaseEditGrid : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    ~TfBaseEditGrid() override;

    CORVAN_DECLARED(TAdvOfficePager, pGridHolder);
    CORVAN_DECLARED(TTabSheet, tsMaster);
    CORVAN_DECLARED(TwwDBGrid, dbgMaster);
    // The pagers' styler, made with the screen.
    TAdvOfficePagerOfficeStyler *AdvOfficePagerOfficeStyler1 = nullptr;
    CORVAN_DECLARED(TAction, acAggFunction);
    CORVAN_DECLARED(TAction, acRemoveFunc);
    CORVAN_DECLARED(TAction, acRemoveAllFunc);
    CORVAN_DECLARED(TAction, acPrintGrid);
    CORVAN_DECLARED(TMenuItem, miInsertRecord);
    CORVAN_DECLARED(TMenuItem, miSeparator2);
    CORVAN_DECLARED(TMenuItem, miGridPrint);
    CORVAN_DECLARED(TMenuItem, miSpliter1);
    CORVAN_DECLARED(TMenuItem, miGridAggFunction);
    CORVAN_DECLARED(TMenuItem, miGridRemoveFunc);
    CORVAN_DECLARED(TMenuItem, miGridRemoveAllFunc);

    // The footer aggregates of the grid: one "<field>=<expression>" line per column that has one.
    TStringList *slAggregates = nullptr;
    // A delete in the grid goes to the server at once (when nothing else was pending); descendants may turn it off.
    bool pblSaveAfterDeleteRow = false;

    // Handlers (bound by name; descendants call them as their inherited step).
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void FormActivate(TObject *Sender) override;
    void FormDestroy(TObject *Sender) override;
    void btnHelpClick(TObject *Sender) override;
    void acSelectExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    virtual void cdsMasterAfterScroll(TDataSet *DataSet);
    virtual void dbgMasterUpdateFooter(TObject *Sender);
    virtual void dbgMasterDblClick(TObject *Sender);
    virtual void dbgMasterMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void dbgMasterColEnter(TObject *Sender);
    virtual void dbgMasterColExit(TObject *Sender);
    virtual void acAggFunctionExecute(TObject *Sender);
    virtual void acRemoveFuncExecute(TObject *Sender);
    virtual void acRemoveAllFuncExecute(TObject *Sender);
    virtual void acPrintGridExecute(TObject *Sender);

    // Overrides of the base screen.
    void GetFormSettings() override;
    void RefreshGrid() override;
    void InitGridColumns() override;

protected:
    // Writes "AggregateExprs" (the list and one trailing blank) into the screen's settings node.
    void saveAggregates();
    // The footers follow a posted or deleted row.
    void masterAfterPost(TDataSet *DataSet);
    void masterAfterDelete(TDataSet *DataSet);
    TDataSetNotifyEvent m_oldAfterPost;
    TDataSetNotifyEvent m_oldAfterDelete;
};

class STEMWERK_API TfBaseEditGridSmall : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
};

class STEMWERK_API TfBaseEditGridMed : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
};

class STEMWERK_API TfBaseEditTabGrid : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;

    // The tabs above the grid (no tabs until InitTabs makes them), made when the screen is first shown.
    TAdvOfficeTabSet *officeTabsetFilter = nullptr;

    // The cdsMaster field the tabs filter on, and one value per tab (element i belongs to tab i).
    QString pblTabFieldName;
    Variant pblTabValues = Variant::Null();

    // Fills the tabs, pblTabValues and pblTabFieldName; empty here, every descendant overrides it.
    virtual void InitTabs() {}

    // Makes the tab set above the grid.
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    // Filters cdsMaster on the client to the active tab's value (the server is not asked again).
    virtual void officeTabsetFilterChange(TObject *Sender);
    // A new row takes the active tab's value and, with the aggregate "Agg_Line_No", the next line number.
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
};
