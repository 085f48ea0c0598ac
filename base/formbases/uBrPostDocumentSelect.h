// TfBrPostDocumentSelect (unit uBrPostDocumentSelect): a list of posted document headers in which the user ticks
// documents in the "Marked" check column, watches the sum of their TotalVAT ("Сума маркирани редове") and confirms.
// The first default value the opener passes decides what the confirmation does:
// - "DocumentType" (removal mode): the ticked documents are taken out of the global document of that kind on the
//   server (ReplaceDocsFromGlobal with the list text "('a','b'"); the opener refreshes its document afterwards;
// - any other name (line mode, the value is the kind of source: 0 purchase invoices, 1 purchase credit memos,
//   2 sale invoices, 3 sale credit memos): the lines of the ticked documents are read through the kind's query
//   (519 to 522) and handed back as copies of the opener's template, element j taking column j; for invoices the
//   user may take each line's quantity less what was returned.
#pragma once

#include "base/formbases/BaseBrowseDocument.h"

class TLabel;
class TEdit;

class STEMWERK_API TfBrPostDocumentSelect : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;

    CORVAN_DECLARED(TLabel, lblMarkedRows);
    CORVAN_DECLARED(TEdit, edtTotalSelectedRemaining);
    CORVAN_DECLARED(TAction, acMarkAll);
    CORVAN_DECLARED(TAction, acUnMarkAll);
    CORVAN_DECLARED(TAction, acInverseMark);

    // The kinds of source documents the line mode reads.
    struct TLineKind {
        int QueryId;
        const char *Columns;
        int QuantityColumn;   // -1: no quantity choice
        int ReturnedColumn;
    };
    // The kind's query and columns; nullptr outside 0 to 3.
    static const TLineKind *LineKind(int Kind);

    void FormShow(TObject *Sender) override;
    void acSelectExecute(TObject *Sender) override;
    void dbgMasterColEnter(TObject *Sender) override;
    void dbgMasterDblClick(TObject *Sender) override;
    void btnOKClick(TObject *Sender) override;
    void acFieldFilterExecute(TObject *Sender) override;
    void acTableFilterExecute(TObject *Sender) override;
    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acUnMarkAllExecute(TObject *Sender);
    virtual void acInverseMarkExecute(TObject *Sender);
    // A left click on an editable check column of the master toggles it (1 -> 0, anything else -> 1); no post.
    virtual void dbgMasterMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // The option preselected in the quantity choice: 0, the posted quantity.
    virtual int GetDefaultSelectOption() { return 0; }
    // Line mode; False keeps the picker open.
    virtual bool FillSelectedInvoiceLines();
    // Removal mode; False keeps the picker open.
    virtual bool ReplaceSelectedDocLines();

    void AttachDynamicEvents(TDataSet *DS) override;
    // [1, 0], as the posted lists.
    void GetDocumentInfo(Variant &Info) override;
    // Rows are ticked (edited), never inserted or deleted.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    bool ApplyDataModificationColors() override { return false; }

    // Adds or subtracts the row's TotalVAT as its Marked becomes 1 or anything else.
    void MarkedOnChange(TField *Sender);
    double SumSelected() const { return FSumSelected; }
    // Stores the sum and shows it as "### ##0.00".
    void Set_SumSelected(double Value);
    // sDocID := every ticked Id followed by "','" (the master stays on its last row).
    void GetSelectedDocIDs();
    QString SelectedDocIDs() const { return sDocID; }

protected:
    QString sDocID;

private:
    double FSumSelected = 0;
};
