// The purchase order card (FormID 10201): an order (D_PurchHeader of DocumentType 1) on the purchase document base.
// An open order (DocStatus 0) is edited; a confirmed or done one is locked until it is reopened (the right to edit
// attributes). Its five operations hand the order to a buffer (FormID 10501): each saves the order, writes the
// quantity the operation takes into each line's CalculatedQTY, opens the buffer with the operation as its default
// value and copies the order into it by the copy template 10201 -> 10501, and closes the order, the buffer going to
// the order's caller. The line details open screen 3250 over the current line.
#pragma once

#include "purchase/EmptoraExport.h"
#include "purchase/documents/uEdBasePurchDocument.h"
#include "base/exchange/OrderXml.h"

class TAction;
class TAdvGlowButton;
class TComboBox;
class TDBDateTimePicker;
class TImportFilter;

class EMPTORA_API TfEdPurchOrder : public TfEdBasePurchDocument {
public:
    using TfEdBasePurchDocument::TfEdBasePurchDocument;
    ~TfEdPurchOrder() override;

    // The operations a buffer posts, in the order of the buffer's choice.
    enum TOperation : unsigned char {
        opReceive = 0,
        opReturn = 1,
        opReject = 2,
        opInvoice = 3,
        opReceiveAndInvoice = 4
    };
    // The quantity an operation takes of a line (never below 0): receive and reject what is neither received nor
    // rejected; return what is received and not invoiced (items only); invoice what is received and not invoiced
    // (items) or what is neither invoiced nor rejected (other lines); receive and invoice what is neither received
    // nor rejected. A return and a receipt take nothing of a line that is no item.
    static double CalculatedQuantity(int Operation, int Type, double Quantity, double Received, double Invoiced,
                                     double Rejected);

    CORVAN_DECLARED(TAction, acReceive);
    CORVAN_DECLARED(TAction, acReturn);
    CORVAN_DECLARED(TAction, acReject);
    CORVAN_DECLARED(TAction, acInvoice);
    CORVAN_DECLARED(TAction, acReceiveAndInvoice);
    CORVAN_DECLARED(TAction, acUnLockOrder);
    CORVAN_DECLARED(TAction, acPurchOrderDetail);
    CORVAN_DECLARED(TAdvGlowButton, bntFunctions);
    CORVAN_DECLARED(TAction, acSendtoVendor);
    CORVAN_DECLARED(TAction, acAcceptConfirmation);
    // "Описание ДДС дневник" (the other data's page): the ledger subject types listed, the header's own shown; the
    // one chosen is the header's LedgerSubjectType.
    CORVAN_DECLARED(TComboBox, cbxLedgerSubjectType);
    virtual void cbxLedgerSubjectTypeChange(TObject *Sender);
    // "Желан час на доставка" as a time "HH:mm".
    CORVAN_DECLARED(TDBDateTimePicker, dtpRequestedReceiptHour);
    // Before the vendor's lookup acts the user confirms the change of vendor (queChangeContragent); No cancels it.
    int SetSelectorAction(TField *Sender) override;
    // A vendor's code typed over the current vendor's is asked as the vendor's lookup is: "Не" puts the current
    // vendor's code back and changes nothing.
    void FieldOnChange(TField *Sender) override;

    // The order document the vendor's service takes (PlaceOrder): the partner credentials, the order's number and
    // comment, an empty sub-document type and one item (code, quantity with a decimal point) per line, in order.
    static TOrderXml PurchOrderXml(const QString &UserName, const QString &Password, const QString &DocumentNo,
                                   const QString &Comment, const QList<std::pair<QString, double>> &Lines);
    // "Изпрати към доставчик": the order sent to the vendor's service of the company's partner connection with the
    // vendor (the business group's, else the company's only one); only the answer 0 is success, and then the
    // vendor's number goes into VendorOrderNo with the order's save. Every other answer is shown as a failure.
    virtual void acSendtoVendorExecute(TObject *Sender);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    // Edit and delete only of an open order (DocStatus 0 or none) or while the screen reopens it.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;

    virtual void acReceiveExecute(TObject *Sender);
    virtual void acReturnExecute(TObject *Sender);
    virtual void acRejectExecute(TObject *Sender);
    virtual void acInvoiceExecute(TObject *Sender);
    virtual void acReceiveAndInvoiceExecute(TObject *Sender);
    virtual void acUnLockOrderExecute(TObject *Sender);
    virtual void acPurchOrderDetailExecute(TObject *Sender);
    // "Приеми потвърждението": after que_AcceptConfirmation (OK) every line takes the vendor's confirmed quantity,
    // price (with the VAT added for a header with prices including VAT) and discount, both difference flags cleared,
    // through the line's own rules; the order is saved. Success and failure are said.
    virtual void acAcceptConfirmationExecute(TObject *Sender);

    // A row of the vendor's confirmation file: the vendor's item number, the quantity, price and discount it confirms.
    struct TConfirmationRow {
        QString VendorItemNo;
        double Quantity = 0, UnitPrice = 0, LineDiscount = 0;
    };
    // What the confirmation left to look at: lines whose quantity, whose net price differ (by more than 0.02; a new
    // line of a known item counts in both), rows of no known item, known items not on the order.
    struct TConfirmationCounts {
        int QtyDiffs = 0, PriceDiffs = 0, NotFound = 0, NotOrdered = 0;
    };
    // Every row, the first one too, matched to the order: the item its number stands for (fn_FindItem for the
    // order's vendor) on an order line takes the row's figures into the line's confirmed fields and clears a
    // difference flag where they agree; a known item not on the order becomes a new line (priced by its code, quantity
    // 0) and a row of no item a free line ("..", the vendor's number as its description), both flagged. Every line's
    // flags are set first. The order is not saved here.
    TConfirmationCounts ApplyConfirmation(const QList<TConfirmationRow> &Rows);
    // Reads a vendor's confirmation file under one of the confirmation definitions (import definitions of 4151:
    // columns VendorItemNo, Quantity, UnitPrice, LineDiscount). Every row is read; a file that cannot be read,
    // a row without the vendor's item number or whose quantity, price or discount is no number (or is below 0), and a
    // file without rows fail the whole file: ErrMsg names the file's line and Rows stays empty.
    static bool ReadConfirmationFile(TImportFilter *Filter, const QString &FileName, QList<TConfirmationRow> &Rows,
                                     QString &ErrMsg);
    // The confirmation file into the order: pending changes saved first, the rows matched (ApplyConfirmation) and
    // the order saved, then the four counts said (msg_ConfirmOrderFinish). A locked order, a bad file or a failed
    // save is said and the order stays as stored. True when the confirmation was saved.
    bool ImportOrderFromFile(TImportFilter *Filter, const QString &FileName);
    // "Импорт на потвърждение": the user picks a confirmation definition and a data file (the import logs open
    // around it); ImportOrderFromFile reads it. Cancelling either choice changes nothing.
    virtual void acConfirmOrderExecute(TObject *Sender);
    CORVAN_DECLARED(TAction, acConfirmOrder);
    void btnFunctionsClick(TObject *Sender);
    // Hands the order to a buffer for the operation (see the class comment); false when nothing was handed.
    virtual bool CallPurchOrderBuffer(unsigned char Operation);
    // Header DocStatus: confirming stamps AutoOrderStartDate.
    virtual void DocStatusOnChange(TField *Sender);
    // Line Quantity: on a line nothing moved of yet, QtyToReceive follows the ordered quantity.
    void QuantityOnChange(TField *Sender) override;
    // The quantity rules of an order line: what is received and what is to be received, what is invoiced and what
    // is to be invoiced, each within the ordered quantity; a new quantity of a line nothing was done with is all to
    // be received. A failing check refuses the typed value with its message.
    void ValidateQuantity(TField *Sender);
    void ValidateQtyToShip(TField *Sender);
    void ValidateQtyToInvoice(TField *Sender);
    // The line's "_base" copy of the quantity (times QtyPerUnitOfMeasure).
    void BaseQuantityOnChange(TField *Sender);
    // The vendor's credit (GetContragentParams) into the vendor panel's item 1, the vendor panel again, then the
    // vendor rule re-pricing the lines; nothing while a calculation runs or without a vendor.
    void ContragentFieldOnChange(TField *Sender) override;
    // The code rule pricing the line, then the side panel again; nothing while a field change runs.
    void CodeOnChange(TField *Sender) override;
    // The base's vendor panel, then the vendor's advance payments into its item 4.
    void GetPanelDetailsMaster() override;
    // The current line's VAT amounts by the order's step: the buffer's (TfEdPurchOrderBufer::BufferVATAmounts), the
    // header's price basis alone, every local figure rounded, all value fields 0 when the invoice discount takes the
    // whole line.
    void UpdateVATAmounts() override;

    bool pblStatusChange = false;

protected:
    bool prvCalledBuffer = false;

private:
    bool confirmed(const char *key, const QString &fallback);
    QString copyTemplate();
    bool saveOrder();
};
