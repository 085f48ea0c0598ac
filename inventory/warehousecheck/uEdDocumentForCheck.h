// The card of a warehouse check (FormID 11781, opened from the list 11780): the check's header (the source document,
// its kind and business groups, display only), the check lines (item, the document's quantity, the counted one),
// scanning, finishing and re-opening, and the links to the scan log (11870) and the allocation lines (11910).
//
// A scanned code is taken as an item cross reference first (code type 1 by the code alone, other types by the
// document's contragent), then as a serial number recorded on this check (three or more items of it stop the scan),
// then as an item code; the item's line grows by one unit, or a line is appended with the scanned quantity and
// saved at once. The pages "Серийни номера" and "Локация" show the serial numbers and shelf entries recorded for
// the current line, reloaded once the line cursor has rested 300 ms; "Добави" asks the serial-and-shelf dialog for
// the units the line still lacks, "Премахни" removes a serial number. Finishing an outgoing check (kinds 0 to 2) needs every line counted to the document's quantity;
// it then runs the procedure named by proc_UnlockDocumentFormCheck, which closes the check and lets the document
// post; "Повторно отключване" opens a finished check again (proc_ReOpenDocumentFormCheck).
#pragma once

#include "base/formbases/BaseEditDocument.h"
#include "inventory/StockvaneExport.h"

#include <functional>

class TAdvGlowButton;
class TButton;
class TField;
class TIncClientDataSet;
class TTimer;
class TwwDBGrid;
class TMenuItem;
class TPopupMenu;

class STOCKVANE_API TfEdDocumentForCheck : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;
    ~TfEdDocumentForCheck() override;

    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnCheck);
    CORVAN_DECLARED(TMenuItem, miPostDocument);
    CORVAN_DECLARED(TAction, acUnlockDocument);
    CORVAN_DECLARED(TAction, acShowLogs);
    CORVAN_DECLARED(TAction, acAlocation);
    CORVAN_DECLARED(TButton, btnAdd);
    CORVAN_DECLARED(TButton, btnDelete);
    CORVAN_DECLARED(TIncClientDataSet, cdsSerials);
    CORVAN_DECLARED(TIncClientDataSet, cdsShelf);
    CORVAN_DECLARED(TwwDBGrid, dbgSerials);
    CORVAN_DECLARED(TwwDBGrid, dbgShelf);
    // Reloads the serial numbers and shelf entries once the line cursor has rested.
    TTimer *tmrRefreshLocation = nullptr;

    // The UseShelfs of the session's business group (1: stock by shelves).
    int pblUseShelfs = 0;

    void AfterConstruction() override;
    void FormShow(TObject *Sender) override;
    // The serial and shelf grids keep their column layouts as the lines' grid does.
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    // The lines, then the serial numbers and shelf entries of the current line.
    void acGetDetailsExecute(TObject *Sender) override;
    void cdsDetailAfterScroll(TDataSet *DataSet) override;
    virtual void tmrRefreshLocationTimer(TObject *Sender);
    // Reloads dataset N for the current line: 2 its serial numbers, 3 its shelf entries.
    void LoadCDS(int N);
    // "Добави" while the current line is of a tracked item with fewer serial numbers than its count; "Премахни"
    // while it has one (both only on an open check).
    void ButtonsStateChange();
    virtual void btnAddClick(TObject *Sender);
    virtual void btnDeleteClick(TObject *Sender);
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;
    virtual void btnCheckClick(TObject *Sender);
    virtual void miPostDocumentClick(TObject *Sender);
    virtual void acUnlockDocumentExecute(TObject *Sender);
    virtual void acShowLogsExecute(TObject *Sender);
    virtual void acAlocationExecute(TObject *Sender);
    // The serial-and-shelf dialog (TfAddRevisionSerials) for a quantity of the item on the line; its rows stored on
    // the server, each refusal named. On Cancel the pending change of the line is dropped.
    void CallAddSerialsDlg(const QString &ItemId, double Quantity, const QString &LineId);
    // A counted quantity raised on a line of a tracked item (or of any item where the business group keeps shelves):
    // the dialog for the units added; cancelled, the change is dropped.
    void QuantityOnChange(TField *Sender);
    // Made for each call; replaceable by tests.
    std::function<class TfAddRevisionSerials *(TfEdDocumentForCheck *)> MakeSerialsDialog;

private:
    bool m_inQuantityChange = false;
    bool isClosed();
    // The finish and re-open commands and the lines' grid follow isClosed.
    void EnableControls();

    // The check's kind (0 to 5) and whether it takes goods out of the warehouse.
    int DocumentType();
    bool Outgoing() { return DocumentType() <= 2; }
    // The item a scanned code stands for (cross reference, serial number on this check, item code); empty with the
    // message shown when none.
    QString ItemOfCode(const QString &Code, int CodeType);
};
