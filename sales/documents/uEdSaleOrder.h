// The sale order card (FormID 10171; its list is 10170): the header of an order (a D_SaleHeader row of
// DocumentType 1) on the pages of the card and its lines in the grid under it. An order is never posted: F6 does
// nothing. It is carried on by operations (shipment, return, rejection, invoicing and their combinations): the card
// computes, line by line, the quantity the operation takes (CalculatedQTY), saves the order and hands it on through
// the copy template of the operation's screen; the card then closes. It also makes an advance-payment invoice from
// the order, reopens a locked order (DocStatus 1), refuses to delete a locked one, shows the purchase orders that
// cover a line, adds item packages and loads an ECOD order file into the order.
//
// While the order buffer (10551) has no copy template from the order, the invoicing operations (invoicing, and
// shipment with invoicing) hand the order to a new sale document (10111) through the template 10171 -> 10111; the
// other operations say that the template is missing and leave the order open with its quantities saved.
//
// The bindings and commands it shares with the offer and invoice screens are in SaleScreenCommands.h.
#pragma once

#include "sales/VendaraExport.h"
#include "sales/documents/uEdBaseSaleDocument.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

class TAdvGlowButton;
class TComboBox;
class TPopupMenu;

class VENDARA_API TfEdSaleOrder : public TfEdBaseSaleDocument {
public:
    using TfEdBaseSaleDocument::TfEdBaseSaleDocument;

    CORVAN_DECLARED(TAction, acShipment);
    CORVAN_DECLARED(TAction, acReturn);
    CORVAN_DECLARED(TAction, acReject);
    CORVAN_DECLARED(TAction, acInvoice);
    CORVAN_DECLARED(TAction, acShipAndInvoice);
    CORVAN_DECLARED(TAction, acReturnAndReject);
    CORVAN_DECLARED(TAction, acGenerateAdvancePayment);
    CORVAN_DECLARED(TAction, acUnLockOrder);
    CORVAN_DECLARED(TAction, acLoadOrderECOD);
    CORVAN_DECLARED(TAction, acAddPackage);
    CORVAN_DECLARED(TAction, acShowPurchOrder);
    CORVAN_DECLARED(TAction, acSetCurrencyFactor);
    CORVAN_DECLARED(TPopupMenu, pmFunction);
    CORVAN_DECLARED(TAdvGlowButton, btnFunction);

    // The order's operations (the code of CallSaleOrderBuffer) and what each hands on (0 shipment, 1 return,
    // 2 rejection, 3 invoicing, 4 shipment and invoicing, 5 return and rejection).
    enum TOrderOperation : unsigned char {
        opShipAll = 0,
        opReturn = 1,
        opReject = 2,
        opInvoice = 3,
        opShipAndInvoiceAll = 4,
        opShipStock = 5,
        opShipAndInvoiceStock = 6,
        opReturnAndReject = 7,
        opShipFree = 8,
        opShipAndInvoiceFree = 9
    };
    // The quantity an operation takes of one line (never below 0): Type the line's kind, Stock the business group's
    // stock of its item (operations 5 and 6).
    static double CalculatedQuantity(unsigned char Operation, int Type, double Quantity, double Shipped,
                                     double Invoiced, double Rejected, double Free, double Stock);
    // The operation the order buffer receives for an operation code.
    static unsigned char HandedOperation(unsigned char Operation);

    // The order was handed on and closes by itself.
    bool prvCalledBuffer = false;
    // A status change is being saved (CheckDataModification lets it through).
    bool pblStatusChange = false;

    // The file the ECOD command reads (a test sets it; empty: the open-file dialog asks).
    QString ECODFileName;
    // The lines' codes the last ECOD load could not read a quantity of (0 taken): "EAN: text" each.
    QStringList ECODBadQuantities;

    virtual void ContragentFieldOnChange(TField *Sender);
    virtual void CallSaleOrderBuffer(unsigned char Operation);
    virtual void QuantityOnChange(TField *Sender);
    virtual void CodeOnChange(TField *Sender);
    virtual void SubDocTypeFieldOnChange(TField *Sender);
    virtual void MeasureOnChange(TField *Sender);
    virtual void PayTermOnChange(TField *Sender);
    virtual void BusinessGroupOnChange(TField *Sender);
    virtual void CalcLinesDisc();
    virtual void QtyPerUnitOfMeasureOnChange(TField *Sender);

    void AttachDynamicEvents(TDataSet *DS) override;
    void LineDiscountOnChange(TField *Sender) override;
    int SetSelectorAction(TField *Sender) override;
    void GetPrintDocument(Variant &Result) override;
    // Editing and deleting only while the order is open (DocStatus 0 or Null) or a status change is saved; the
    // lines' grid takes new rows only then.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    bool DoRecalcDocument() override;
    // The inherited copy (an offer made into an order); the copied lines keep their prices and discounts, and their
    // values and the header's totals are worked out from them at once.
    bool ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                         bool AlwaysAppend, Variant *DetailFilter) override;
    void GetPanelDetailsMaster() override;
    // The series of the header's sub-type (N_SubDocument.Series_Id) when the header names no series yet.
    void takeSubTypeSeries(TDataSet *DataSet);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void acSaveExecute(TObject *Sender) override;
    // An order is never posted from its card.
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // A locked order is not deleted: msg_SaleOrderDocStatus and the order read again.
    void acDeleteRecordExecute(TObject *Sender) override;
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    virtual void acShipmentExecute(TObject *Sender);
    virtual void acReturnExecute(TObject *Sender);
    virtual void acRejectExecute(TObject *Sender);
    virtual void acInvoiceExecute(TObject *Sender);
    virtual void acShipAndInvoiceExecute(TObject *Sender);
    virtual void acReturnAndRejectExecute(TObject *Sender);
    virtual void acGenerateAdvancePaymentExecute(TObject *Sender);
    virtual void acUnLockOrderExecute(TObject *Sender);
    virtual void acShowPurchOrderExecute(TObject *Sender);
    virtual void acLoadOrderECODExecute(TObject *Sender);
    virtual void acAddPackageExecute(TObject *Sender);
    virtual void btnFunctionClick(TObject *Sender);
    virtual void PopUpButtonClick(TObject *Sender) { TfEdBaseSaleDocument::PopUpButtonClick(Sender); }

    // The header's DocStatus set to 1: AutoOrderStartDate stamped.
    void DocStatusOnChange(TField *Sender);
    void ValidateQuantity(TField *Sender);
    void ValidateQtyToShip(TField *Sender);
    void ValidateQtyToInvoice(TField *Sender);
    void QtyToShipOnChange(TField *Sender);
    void QtyToInvoiceOnChange(TField *Sender);
    void ShippedQtyOnChange(TField *Sender);
    void InvoicedQtyOnChange(TField *Sender);
    void CurrencyOnChange(TField *Sender);
    void PriceIncudingVATOnChange(TField *Sender);
    void LineDiscountAmountOnChange(TField *Sender);

    // The ECOD file's content loaded into the order (the command's steps after the file is chosen); false when
    // it failed (said, the lines appended so far kept).
    bool LoadECOD(const QByteArray &Content);

private:
    // The id of the one copy template from this card to TargetFormId; empty (said unless Quiet) when there is none
    // or more than one.
    QString copyTemplate(int TargetFormId, bool Quiet);
    // Opens TargetFormId as the order's hand-over and copies the order into it by the template; the opened screen.
    TCustomForm *handOver(int TargetFormId, const QString &TemplateId, const TShowOption &Options,
                          const TDefaultValues &Defaults, TComponent *Owner, TCustomForm *NextCaller);
    // The business group's stock of the item lines' codes (upper-case codes).
    QHash<QString, double> itemStock();
    QHash<TField *, TFieldNotifyEvent> m_before;
    int m_lastLineNo = 0;
};
