// The purchase order buffer card (FormID 10501): one movement of goods against an order (D_PurchOrderBufHeader /
// D_PurchOrderBufLine), made from the order by its card (the default value "Operation" and the copy template
// 10201 -> 10501) or opened from the buffer list. Posting asks the operation when the buffer has none (the choice of
// str_PurchOrderPostDocumentOptions, "Получаване и фактура" preselected), refuses free lines for a receipt, a return
// and an invoice, and has the server post it (PostPurchOrder); a refusal of the server is shown. The line details
// open screen 4490, the details of all lines screen 3590.
#pragma once

#include "purchase/EmptoraExport.h"
#include "purchase/documents/uEdBasePurchDocument.h"

class TAction;
class TComboBox;
class TEdit;

class EMPTORA_API TfEdPurchOrderBufer : public TfEdBasePurchDocument {
public:
    using TfEdBasePurchDocument::TfEdBasePurchDocument;
    ~TfEdPurchOrderBufer() override;

    CORVAN_DECLARED(TAction, acLineDetail);
    CORVAN_DECLARED(TAction, acExportSubDetails);
    // "Описание ДДС дневник" (the other data's page): the ledger subject types listed, the header's own shown; the
    // one chosen is the header's LedgerSubjectType.
    CORVAN_DECLARED(TComboBox, cbxLedgerSubjectType);
    virtual void cbxLedgerSubjectTypeChange(TObject *Sender);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void CustomUpdateActionState() override;
    // A posted buffer is kept as it was posted: neither edited nor deleted.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // The post button's menu (post, post and print).
    virtual void btnPostClick(TObject *Sender);
    // The warehouse check of this buffer (purchase document kind 3).
    virtual void acSendForCheckExecute(TObject *Sender);
    // The order lines chosen in the selection of order lines (10510) become buffer lines: those of the buffer's order,
    // else every order line of its vendor.
    virtual void acAddPurchOrderLinesExecute(TObject *Sender);
    // The posted buffer's documents are printed as purchase documents.
    QString GetPrintDocumentType(const QString &) override { return QStringLiteral("2"); }
    // The base copy, then the operation's name and the lines without a quantity dropped.
    bool ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                         bool AlwaysAppend, Variant *DetailFilter = nullptr) override;
    void SetFormCaption(const QString &Caption, const QString &CaptionFields) override;
    // A line of an order keeps the order's data: a new code takes nothing of the item, a new quantity only
    // recomputes the line's amounts (the line-discount rule); a free line follows the purchase documents' rules.
    void CodeOnChange(TField *Sender) override;
    void QuantityOnChange(TField *Sender) override;
    // Has the server recalculate the saved buffer (kind 8).
    bool OnSaveBeforeGetData() override;
    // The vendor changed (not while a calculation runs, nor to none): a buffer with lines asks queChangeContragent
    // whether to re-price them, the vendor panel is refreshed and the purchase documents' vendor rule runs.
    void ContragentFieldOnChange(TField *Sender) override;
    // The base's vendor panel, then the vendor's advance payments into its item 4.
    void GetPanelDetailsMaster() override;
    // The sub-document type gives the buffer its payment method (N_SubDocument.PaymentMethod, when it has one); a
    // type the company does not have exactly once is an error ("Error Getting PaymentMethod!") for the caller.
    void SubDocTypeFieldOnChange(TField *Sender) override;
    // The vendor's selector asks queChangeContragent first: No leaves the vendor as it is (-1).
    int SetSelectorAction(TField *Sender) override;
    // "Цени с ДДС" clicked: its value goes to PriceIncludingVAT at once (the field's rule re-prices the lines), and
    // unless a grid has the focus it leaves for the screen's first control and comes back to the box.
    virtual void cbxIPriceIncVATClick(TObject *Sender);
    // Before the purchase documents' recalculation, a line without a general or VAT business group, a business group
    // or a currency takes the header's, and a line priced on another basis than the header's is converted to it.
    bool DoRecalcDocument() override;
    // The current line's VAT amounts by the buffer's own step (BufferVATAmounts).
    void UpdateVATAmounts() override;
    // The buffer's VAT step over the current line of Lines: the value from the line's total less its invoice
    // discount (net of VAT when the header's prices include it and the line's percent is not 0), the local value by
    // the header's factor, each VAT rounded from its own value; a line wholly taken by invoice discount gets 0s.
    static void BufferVATAmounts(TDataSet *Master, TDataSet *Lines);

    virtual void acLineDetailExecute(TObject *Sender);
    virtual void acExportSubDetailsExecute(TObject *Sender);

    // A line's sale price, sale price with VAT or margin typed: the item's sale price on its card
    // (usp_UPDATE_N_Item_UnitPrice: the price with its VAT flag 0 or 1, the margin as the local unit cost raised by
    // it, flag 0), after que_WantToChangeItemUnitPrice outside an import; the line keeps its cost. Nothing while a
    // calculation runs, or a field change outside an import. A refusal of the server is logged
    // (err_Update_N_Item_UnitPrice) and changes nothing.
    void UnitPriceOnChange(TField *Sender);
    void UnitPriceWithVATOnChange(TField *Sender);
    void MarjOnChange(TField *Sender);

    // The operation of the default values: the first "Operation" of them (posting), -1 without one.
    int PostingOperation() const;
    // The operation the buffer was opened with (its first default value), -1 without one.
    int OpenedOperation() const;
    // Whether the lines hold an item line of no order.
    static bool IsThereItemFreeLines(TDataSet *DataSet);
    // The caption text of an operation (empty for none) and the name OperationName keeps.
    static QString OperationCaption(int Operation);
    static QString OperationName(int Operation);

    CORVAN_DECLARED(TAction, acItemChargeAssigment);
    // "Разпределение на доп. разходи": the item charge assignment (10600) of the current charge line (Type 3), with
    // the buffer's lines to spread it over and only that line's shares; another line is told inf_SelectItemCharge.
    virtual void acItemChargeAssigmentExecute(TObject *Sender);
    CORVAN_DECLARED(TAction, acGenerateProtocol);
    // "Генериране на протокол": the buffer saved, then the purchase protocol (11001) opened with prices without VAT in
    // the local currency and the company's VAT posting groups, and made from the buffer by its copy template
    // (10501 -> 11001, exactly one); the buffer then closes. No template, or more than one, and a general ledger setup
    // without VAT posting groups are said and create nothing; when no protocol screen opens the user is told and the
    // buffer stays. False when nothing was made.
    virtual bool GenerateProtocol();
    virtual void acGenerateProtocolExecute(TObject *Sender);
    CORVAN_DECLARED(TAction, acGetDocFromVendor);
    CORVAN_DECLARED(TEdit, edtVendorDocDate);
    CORVAN_DECLARED(TEdit, edtVendorDueDate);
    CORVAN_DECLARED(TEdit, edtVendorPayMethod);
    CORVAN_DECLARED(TEdit, edtVendorCurrency);
    CORVAN_DECLARED(TEdit, edtVendorComment);
    CORVAN_DECLARED(TEdit, edtVendorDocNo);
    // "Изтегляне на документ": the vendor's partner connection of the company and the user's business group (not
    // past its ValidUntil), then the vendor's invoices (11710) to choose from; the chosen one's values come into the
    // hidden boxes, the number last, whose change downloads it.
    virtual void acGetDocFromVendorExecute(TObject *Sender);
    virtual void edtVendorDocNoChange(TObject *Sender);

private:
    void post(bool AndPrint);
    void changeItemPrice(int Kind);
    // The current item line's sale price from its item (without and with VAT); the item is not changed.
    void ShowItemSalePrice();
};
