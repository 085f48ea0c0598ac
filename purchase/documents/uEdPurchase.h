// The demo purchase document card: the header of a purchase document on the pages of the card and its lines in the
// grid under it, on the purchase document base. A new document takes the local currency (factor 1) and the kind of
// a purchase invoice and its company's purchase series, from which the save numbers it; a new line takes the next
// line number. A line's discount, unit cost, net value, VAT and local
// amounts follow its quantity, price, discount, indirect cost and VAT group as they are typed (the purchase-line
// procedures); saving recalculates the document and has the server recalculate it, whose figures the card then shows.
#pragma once

#include "purchase/EmptoraExport.h"
#include "purchase/documents/uEdBasePurchDocument.h"

class TComboBox;

class EMPTORA_API TfEdPurchase : public TfEdBasePurchDocument {
public:
    using TfEdBasePurchDocument::TfEdBasePurchDocument;

    // The side panel laid out as the purchase screens lay it out: the vendor's panel and the item's, their items by
    // position with their Tags (the base fills and dispatches them).
    // Attachments are filed under document type 1.
    void FormCreate(TObject *Sender) override;
    // The posted invoice's print right is checked under 10021; "Описание ДДС дневник" lists the ledger subject types.
    void FormShow(TObject *Sender) override;
    // The print forms of the posted document are chosen among those of a purchase invoice.
    QString GetPrintDocumentType(const QString &) override { return QStringLiteral("2"); }
    // "Описание ДДС дневник" (the other data's page): the ledger subject types listed, the header's own shown; the
    // one chosen is the header's.
    CORVAN_DECLARED(TComboBox, cbxLedgerSubjectType);
    virtual void cbxLedgerSubjectTypeChange(TObject *Sender);
    // "Изпрати за проверка" (the document menu, shown where the workstation uses the warehouse management): the
    // document goes to the warehouse check as a purchase (3).
    CORVAN_DECLARED(TAction, acSendForCheck);
    // "Разпределение на доп. разходи" (the line menu): on an item-charge line (Type 3) the charge's shares over this
    // document's lines (10600, table D_PurchaseLine); on another line the user is told to choose a charge line.
    CORVAN_DECLARED(TAction, acItemChargeAssigment);
    virtual void acItemChargeAssigmentExecute(TObject *Sender);
    virtual void acSendForCheckExecute(TObject *Sender);
    // "Генериране на протокол" (the document menu, invoices only): saved first, the invoice is copied into a new
    // purchase protocol (11001) through the company's one copy template from the invoice (10011) to the protocol, the
    // protocol's lines in local currency without VAT under the general ledger setup's VAT groups, and the card closes.
    // No single template, a setup without its VAT groups, or no protocol screen: said, nothing created, the card stays.
    CORVAN_DECLARED(TAction, acGenerateProtocol);
    virtual void acGenerateProtocolExecute(TObject *Sender);
    virtual void pmDocumentPopup(TObject *Sender);
    // A new line code takes the vendor's price and discount (re-pricing on) and the item's panel is read again;
    // nothing while another field change is being handled.
    void CodeOnChange(TField *Sender) override;
    // Before the vendor's lookup acts the user confirms the change of vendor (queChangeContragent); No cancels it.
    int SetSelectorAction(TField *Sender) override;
    // A new document takes its company's active purchase series (an id starting with PurchaseSeriesPrefix).
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    // The header's and the lines' calculated fields bound to the base's handlers.
    void AttachDynamicEvents(TDataSet *DS) override;
    // A document without a number is numbered from its series on the save; one without a series is refused with
    // the missing series named (nothing is saved).
    int GetOwnerData(Variant &OwnerData) override;
    static QString PurchaseSeriesPrefix();
    // The kind of document the screen writes (D_PurchHeader.DocumentType: 2 an invoice) and the prefix of its
    // company's series (the offer, debit memo and credit memo screens write their own kinds).
    virtual int DocumentKind() const { return 2; }
    virtual QString SeriesPrefix() const { return PurchaseSeriesPrefix(); }

    // Posting on the server (PostPurchase): the warehouse check's gate, the purchase document's first posting step
    // (the finish right, the save, the questions, the cashier check), the analytic dimensions, then the server's
    // posting; a refusal of the server is shown and logged, nothing is posted. Posted, a cash document shows the change
    // dialog (money paid out), the caller is read again and the card says the posted document's number and closes.
    // With printing the posted invoice prints with the posted invoices' form (10020), or "no print form" is said; the
    // dimensions are checked before anything else.
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);
    virtual void btnPostClick(TObject *Sender);
    // Posting stays enabled while the document has an id (the base disables it).
    void CustomUpdateActionState() override;
    // Called after each posting attempt with the server's answer (Null after a refusal); empty here.
    virtual void AfterPostDocument(const Variant &PostResult, bool PostAndPrint) {}
    // What the card says once the document is posted under Number (its only word of the posting, before it closes).
    virtual QString PostedText(const QString &Number) const;
    // The server call that posts the document (a credit memo's screen posts with its own method).
    virtual int PostOnServer(const QString &Id, Variant &Created);
    // The form the posted document prints with.
    virtual QString PostedPrintForm() const { return QStringLiteral("10020"); }
    // What the cash-change dialog of a posted cash document shows of its total with VAT in local currency: the money
    // an invoice pays out (negative).
    virtual double ChangeAmount(double TotalVatLcy) const { return -TotalVatLcy; }

    // "Изтегляне на документ" (the document menu, invoices only): a vendor's invoice downloaded into this one, as the
    // order buffer downloads it, its matched lines without their order line (VendorLinesNameOrderLine).
    CORVAN_DECLARED(TAction, acGetDocFromVendor);
    CORVAN_DECLARED(TEdit, edtVendorDocDate);
    CORVAN_DECLARED(TEdit, edtVendorDueDate);
    CORVAN_DECLARED(TEdit, edtVendorPayMethod);
    CORVAN_DECLARED(TEdit, edtVendorCurrency);
    CORVAN_DECLARED(TEdit, edtVendorComment);
    CORVAN_DECLARED(TEdit, edtVendorDocNo);
    virtual void acGetDocFromVendorExecute(TObject *Sender);
    virtual void edtVendorDocNoChange(TObject *Sender);
    bool VendorLinesNameOrderLine() const override { return false; }

private:
    QString companyPurchaseSeries();
    void printPosted(const Variant &Created);
    void postDocument(bool AndPrint, TObject *Sender);
};
