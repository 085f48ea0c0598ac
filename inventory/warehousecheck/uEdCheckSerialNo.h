// The serial-number check of posted documents (FormID 4230): a posted sale shipment, purchase receipt, transfer
// shipment or receipt, or item-journal document (positive or negative adjustments), chosen by its kind and number,
// is laid out by the server as check lines (usp_GetItemsFromDocs, D_DocumentItemCheck); the items are scanned or
// counted against them, the serial numbers of the current line listed on the right, added through the serial-number
// dialog (4231) and removed, and the delivery of the goods confirmed at the end (usp_DeliveryOfGoods).
//
// Opened from the menu it starts without a document; the posted document lists open it with [document id, document
// number, kind index] as default values. The journal kinds (4 and 5) show the lines of every archived journal line
// of the typed document number and entry type.
#pragma once

#include "base/formbases/BaseEditGridFilter.h"
#include "inventory/StockvaneExport.h"

class TButton;
class TComboBox;
class TEdit;
class TField;
class TIncClientDataSet;
class TDataSource;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TTimer;

class STOCKVANE_API TfEdCheckSerialNo : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfEdCheckSerialNo() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pDocument);
    CORVAN_DECLARED(TLabel, lblDocumentType);
    CORVAN_DECLARED(TComboBox, cbDocumentType);
    CORVAN_DECLARED(TLabel, lblDocumentNo);
    CORVAN_DECLARED(TEdit, edtDocumentNo);
    CORVAN_DECLARED(TButton, btnDocumentSelector);
    CORVAN_DECLARED(TEdit, edtDocumentType);
    CORVAN_DECLARED(TEdit, edtDocumentId);
    CORVAN_DECLARED(TButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TMenuItem, miDeliverToClient);
    CORVAN_DECLARED(TAction, acGetDocumentLines);
    CORVAN_DECLARED(TPanel, pSerials);
    CORVAN_DECLARED(TwwDBGrid, dbgSerials);
    CORVAN_DECLARED(TIncClientDataSet, cdsSerials);
    CORVAN_DECLARED(TDataSource, dsSerials);
    CORVAN_DECLARED(TButton, btnAdd);
    CORVAN_DECLARED(TButton, btnDelete);
    // The serial numbers follow the line cursor once it rests (200 ms, one run).
    TTimer *tmrRowChange = nullptr;

    // The reference quantity and whether the dialog adds what it collects to it (1) or not (0).
    double pblQuantity = 0;
    int pblCalcQty = 0;

    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void FormShow(TObject *Sender) override;
    Variant BuildTabFilter(Variant &Filter) override;
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    void acRefreshExecute(TObject *Sender) override;
    void acCancelExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;

    virtual void btnDocumentSelectorClick(TObject *Sender);
    virtual void edtDocumentIdChange(TObject *Sender);
    virtual void miDeliverToClientClick(TObject *Sender);
    virtual void acGetDocumentLinesExecute(TObject *Sender);
    virtual void btnAddClick(TObject *Sender);
    virtual void btnDeleteClick(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
    virtual void edtDocumentNoKeyPress(TObject *Sender, QChar &Key);
    virtual void cbDocumentTypeChange(TObject *Sender);
    virtual void tmrRowChangeTimer(TObject *Sender);
    void QuantityOnChange(TField *Sender);
    void ItemIdOnChange(TField *Sender);

    // The serial-number dialog for a quantity of the item on the line; the line's quantity written back.
    void CallAddSerialsDlg(const QString &ItemId, double Quantity, const QString &LineId);
    void ButtonsStateChange();
    // Reloads the lines (0) or the current line's serial numbers (1).
    void LoadCDS(int Index);
    // The id of the check line of the item, the quantity added on the server.
    QString GetLineId(const QString &ItemId, double Quantity, int State);
    // The chosen kind (0 to 5).
    int DocumentType() const;
    QString DocumentId() const;

private:
    bool m_inQuantityWrite = false;
};
