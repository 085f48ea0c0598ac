// The document list bases (unit uBaseBrowseCardDocument):
//
// TfBaseBrowseCardDocument: a card list whose rows are document headers and whose card is the document screen
// (FormID + 1). Under the headers the collapsible panel pDetails ("Редове", collapsed at first) shows the lines of
// the current document in dbgDetails; the lines are read only while the panel is expanded, while a print runs and
// for an export, so moving through a list with the panel collapsed asks the server for no lines. Posting from the
// list starts with acPostDocumentExecute / acPostAndPrintDocumentExecute (the post right, the print right, no
// unsaved changes, the question); a descendant runs it first and then posts through its own server method. Both
// grids keep footer totals ("dbgDetails_<field>" entries for the lines grid).
//
// TfBaseBrowseCardPostedDocument: posted documents: nothing is added, edited, deleted or posted from the list;
// acNavigateDoc opens the document chain (FormID 2050) for the current document.
//
// TfBrBaseOrderDocument: orders: an order is deleted only while its status is 0, as the server confirms per order.
#pragma once

#include "base/formbases/BaseBrowseCard.h"

class TAdvPanel;
class TSplitter;

class STEMWERK_API TfBaseBrowseCardDocument : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;

    CORVAN_DECLARED(TAdvPanel, pDetails);
    CORVAN_DECLARED(TSplitter, spDetail);
    CORVAN_DECLARED(TwwDBGrid, dbgDetails);
    CORVAN_DECLARED(TDataSource, dsDetails);
    CORVAN_DECLARED(TIncClientDataSet, cdsDetails);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    virtual void FormResize(TObject *Sender) {}
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    virtual void cdsDetailsAfterOpen(TDataSet *DataSet);
    virtual void dsDetailsStateChange(TObject *Sender);
    virtual void pDetailsCaptionClick(TObject *Sender);
    virtual void pDetailsMaximize(TObject *Sender);
    virtual void pDetailsMinimize(TObject *Sender);
    // The prologue of posting from the list: raises the refusal (no post right, no print right for post and print,
    // unsaved changes) or aborts silently when the user does not confirm; returns when the descendant may post.
    virtual void acPostDocumentExecute(TObject *Sender);
    virtual void acPostAndPrintDocumentExecute(TObject *Sender);
    void acPrintExecute(TObject *Sender) override;
    void acPreviewExecute(TObject *Sender) override;
    void acPrintSelectExecute(TObject *Sender) override;
    void acExportExecute(TObject *Sender) override;
    void acSortExecute(TObject *Sender) override;
    void acAggFunctionExecute(TObject *Sender) override;
    void acRemoveFuncExecute(TObject *Sender) override;
    void acRemoveAllFuncExecute(TObject *Sender) override;
    void dbgMasterUpdateFooter(TObject *Sender) override;

    // The grid in focus (a grid's in-cell editor counts as its grid); left as it was when no grid has the focus.
    virtual void GetActiveGrid(TwwDBGrid *&dbgAggregate);
    // Fills the footer of the grid from its dataset's aggregates ("|-|" for Null).
    virtual void UpdateFooter(TwwDBGrid *dbgAggregate);
    // Element Index of the description row whose element 0 is FieldName (case-insensitive); Null when none.
    static Variant getFieldNameDescription(const Variant &FieldsDescr, const QString &FieldName, int Index);

    // The lines of the current header are read; the first time after showing, the lines grid is dressed.
    void acGetDetailsExecute(TObject *Sender) override;
    // Print forms get the header's Id (headers) or Master_Id (lines) filter, or none ("/*NOIDFILTER*/").
    Variant BuildRaveFilter(const QString &QueryId, int FormId, const QString &DocId) override;
    // Copying a document copies its header and all its lines.
    void SetCopyInfo(TCopyInfoSet &lcCopyInfo) override;

    // True while a print, preview or print-form choice of the list runs.
    bool Printing() const { return pblPrinting; }
    // The lines panel is expanded.
    bool DetailsShown() const;

protected:
    bool pblPrinting = false;
    // The common prologue of the two post actions.
    void postPrologue(bool AndPrint);
    // Loads the footer aggregates of the entries of one grid into its dataset.
    void loadAggregates(TClientDataSet *DataSet, TwwDBGrid *Grid, bool LinesGrid);

private:
    bool bLoadDetailGridProperties = false;
};

class STEMWERK_API TfBaseBrowseCardPostedDocument : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;

    CORVAN_DECLARED(TAction, acNavigateDoc);
    CORVAN_DECLARED(TMenuItem, N2);

    void FormCreate(TObject *Sender) override;
    // Opens the document chain (FormID 2050) with the current document's values at their positions.
    virtual void acNavigateDocExecute(TObject *Sender);
    void acDeleteRecordExecute(TObject *Sender) override {}
    void acEditRecordExecute(TObject *Sender) override {}
    void acInsertRecordExecute(TObject *Sender) override {}

    // [side, kind] of the documents for the chain screen: [1, 0] here (purchases, invoice).
    void GetDocumentInfo(Variant &Info) override;
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override { return false; }
};

class STEMWERK_API TfBrBaseOrderDocument : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    // A delete only while the current order's DocStatus is 0; everything else is allowed.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // Deletes the marked orders (else the current one) whose status the server confirms as 0.
    void acDeleteRecordExecute(TObject *Sender) override;
};
