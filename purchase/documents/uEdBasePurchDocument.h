// TfEdBasePurchDocument (unit uEdBasePurchDocument): the base of the purchase document edit screens (offers, orders,
// order buffers, invoices, credit and debit memos and their descendants in other packages). It is never opened by
// itself. On top of the document screen with its side panel it adds:
// - one virtual change handler per calculated field, each forwarding to a purchase-line procedure
//   (uPurchCallculations.h); the descendants bind their fields to them in AttachDynamicEvents;
// - the recalculation of the whole document (DoRecalcDocument), run before every save: lines renumbered, each line
//   through the line-discount rule, VAT per group, header totals in both currencies and the local-currency rounding
//   difference put on the line of the largest local value;
// - the server's recalculation of the saved document (usp_RecalcDocument, kind 0), whose figures the screen shows;
// - a new line's defaults from the header, the header totals from the line aggregates after each posted line;
// - the guards of a document in the warehouse check (CheckStatus) and the currency-rate action "$";
// - advance-payment lines picked from the vendor's advance-payment entries (screen 3680);
// - the purchase side of the side panel (TfBaseTradeDocumentPanel; uEdBasePurchDocumentPanel.cpp).
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseTradeDocumentPanel.h"

#include <QtCore/QHash>

#include <initializer_list>

class TAction;
class TComboBox;
class TControl;
class TEdit;
class TField;
class TMenuItem;

class EMPTORA_API TfEdBasePurchDocument : public TfBaseTradeDocumentPanel {
public:
    using TfBaseTradeDocumentPanel::TfBaseTradeDocumentPanel;

    // The added actions and their menu items.
    CORVAN_DECLARED(TAction, acSetCurrencyFactor);
    CORVAN_DECLARED(TAction, acShowArticleMap);
    CORVAN_DECLARED(TAction, acAddAdvancePayment);
    CORVAN_DECLARED(TAction, acItemCard);
    CORVAN_DECLARED(TAction, acItemHistory);
    CORVAN_DECLARED(TAction, acAvalByBG);
    CORVAN_DECLARED(TMenuItem, miAddAdvancePayment);
    CORVAN_DECLARED(TMenuItem, acShowBarcodeForm1);

    // The next selection handed to ProcessSelectedRecords comes from the advance-payment selector.
    bool bAdvanceSelectedRecords = false;

    // ---- Field change handlers, in this order; each passes the screen's datasets and pblInCalcField (and
    // pblInFieldChange where the procedure takes it) to the purchase-line procedure of its field. ----
    // Header Contragent_Id: asks whether prices and discounts are to be taken again when there are lines, refreshes
    // the vendor panel, then PurchContragentFieldOnChange.
    virtual void ContragentFieldOnChange(TField *Sender);
    virtual void SubDocTypeFieldOnChange(TField *Sender);
    virtual void QuantityOnChange(TField *Sender);
    virtual void UnitCost_LCYOnChange(TField *Sender);
    // Line LineDiscount (descendants also bind DirectUnitCost_ACY here).
    virtual void LineDiscountOnChange(TField *Sender);
    // Line LineDiscountAmount: the amount is recomputed from the percent (PurchLineDiscountOnChange).
    virtual void LineDiscountAmountOnChange(TField *Sender);
    virtual void CurrencyOnChange(TField *Sender);
    virtual void PayTermOnChange(TField *Sender);
    virtual void CodeOnChange(TField *Sender);
    virtual void MeasureOnChange(TField *Sender);
    virtual void IndirectCostPercentOnChange(TField *Sender);
    virtual void TotalPriceOnChange(TField *Sender);
    virtual void AllowInvoiceDiscOnChange(TField *Sender);
    virtual void InvDiscAmountOnChange(TField *Sender);
    virtual void VATProdPostingGroupOnChange(TField *Sender);
    virtual void GenProdPostingGroupOnChange(TField *Sender);
    virtual void VATBusPostingGroupOnChange(TField *Sender);
    virtual void UnitCost_ACYOnChange(TField *Sender);
    virtual void PriceIncudingVATOnChange(TField *Sender);
    virtual void QtyPerUnitOfMeasureOnChange(TField *Sender);
    virtual void BusinessGroupOnChange(TField *Sender);
    // Line VATValue: nothing here (a hook for descendants).
    virtual void VATValueOnChange(TField *Sender);
    // The screen's own line calculations (the currency-rate action and descendants): they keep pblInCalcField set
    // while they write and restore it; failures are logged.
    virtual void CalcTotalAmounts();
    virtual void UpdateUnitCost();
    virtual void UpdateVATAmounts();

    // ---- Overrides of the bases ----
    // The purchase side of the side panel.
    const TTradePanelSide &PanelSide() const override;
    // The vendor's part of the side panel; its advance payment is "0.00": the purchase side keeps no advances.
    void GetPanelDetailsMaster() override;
    // Contragent_Id and VATValue bound to their handlers when the fields exist.
    void AttachDynamicEvents(TDataSet *DS) override;
    // CheckStatus 1: grid locked, False; 2 without the right to change checked documents: the inherited answer and
    // the grid locked; otherwise the grid unlocked and the inherited answer.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // The print forms of the document's sub-type for purchases (S_PrintDocuments), else the inherited answer.
    void GetPrintDocument(Variant &Result) override;
    // Recalculates every line and the header totals; false (said and logged) when it failed.
    bool DoRecalcDocument() override;
    // Advance-payment entries chosen in screen 3680 become Type 2 lines; any other selection is the base's.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    // Has the server recalculate the saved document (kind 0); true when it answered 0.
    bool OnSaveBeforeGetData() override;

    // ---- Handlers ----
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    virtual void cdsDetailAfterPost(TDataSet *DataSet);
    virtual void acShowArticleMapExecute(TObject *Sender);
    // The document base's prologue, then the payment method's purchase check (CheckPurchaseDocument).
    void acPostDocumentExecute(TObject *Sender) override;
    // The card posts nothing yet (the server's purchase posting has no command of the card): F6 and Shift+F6 are
    // off, with the base's state of the other actions.
    void CustomUpdateActionState() override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    virtual void acAddAdvancePaymentExecute(TObject *Sender);
    void FormCreate(TObject *Sender) override;
    // No line is visible while the inherited insert runs (the new line comes at the end).
    void acInsertRecordExecute(TObject *Sender) override;
    // The lines grid's keys (Down on the last line adds a line).
    void dbgDetailKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    // A line of a document in the warehouse check is not deleted without the right to change checked documents.
    virtual void cdsDetailBeforeDelete(TDataSet *DataSet);

    // The type of the field change handlers above.
    using TFieldSlot = void (TfEdBasePurchDocument::*)(TField *);

    // The download of a vendor's invoice (documents/uEdBasePurchVendorDoc.cpp), the order buffer's and the purchase
    // invoice's "Изтегляне на документ". A line of a vendor's invoice as the vendor's service hands it: its figures
    // stay the answer's texts (a point before the decimals).
    struct TVendorLine {
        QString Code, Description, Quantity, Price, Discount;
        int Type = 0;
    };
    // The header values of the vendor document chosen in 11710.
    struct TVendorDocument {
        QString DocumentNo, DocumentDate, DueDate, Currency, Comment;
    };
    // The vendor's partner connection of the company and the user's business group (not past its ValidUntil), then
    // the vendor's invoices (11710) to choose from; the chosen one's values come into the hidden boxes Edits (date,
    // due date, payment method, currency, comment, number), the number last, whose change downloads it.
    void ChooseVendorDocument(const QList<TEdit *> &Edits);
    // The chosen document's values out of the boxes (emptied, so the same document chosen again downloads again),
    // then the download.
    void TakeVendorDocument(const QList<TEdit *> &Edits);
    // The vendor invoice's lines from the vendor's service (GetInvoiceLines) placed into the document
    // (PlaceVendorLines); a refusal or a transport failure is said and changes nothing. True when placed.
    bool DownloadVendorDocument(const TVendorDocument &Doc);
    // The vendor's lines into the document, all or none. Its pending changes are saved first. Each item line's code
    // is resolved to an own item (usp_GetItemFromAPI) and its quantity spread over the vendor's open order lines of
    // that item (query 369, in order, each taking what it has open; the line names its order line where
    // VendorLinesNameOrderLine), the rest a free line (one per item and price); a code no item stands for is named
    // in Missing and places nothing. A service line (6) comes as 5, other kinds as they are, under the vendor's
    // code. The header takes the vendor's number, date, due date, currency and comment and prices without VAT. A
    // failure (a figure that is no number, a resolution that fails, the order lines unread) raises with the
    // document back as stored.
    void PlaceVendorLines(const TVendorDocument &Doc, const QList<TVendorLine> &Lines, QStringList &Missing);
    // Whether a downloaded line matched to an open order line names it (OrderLine_Id): the buffer's do, the
    // invoice's do not.
    virtual bool VendorLinesNameOrderLine() const { return true; }
    QString sURLAddress, sUserName, sPassword;

protected:
    // Binds the change of DS's field Field (when it exists) to Slot; the handler the field had before (a selector's)
    // runs first. Descendants bind their fields with it in AttachDynamicEvents.
    void BindFieldChange(TDataSet *DS, const char *Field, TFieldSlot Slot);
    // One item of a side panel as a screen's form gives it: caption, kind (TPropertyType), Tag, a link (read only).
    struct TPanelItemSpec {
        const char *Caption;
        int Type;
        int Tag;
        bool Link;
    };
    // The side panel (ibFloat) gets the vendor's panel and the item's panel with these items, replacing its panels.
    void SetPurchasePanels(const QString &Vendor, std::initializer_list<TPanelItemSpec> VendorItems,
                           const QString &Item, std::initializer_list<TPanelItemSpec> ItemItems);
    // The vendor's advance payments without VAT (the function proc_GetContragentAdvancePayment names, else
    // fn_GetContragentAdvancePayment; kind 1) into the vendor panel's item 4: "0.00" without a vendor, without
    // exactly one row or on a failure (logged).
    void ShowVendorAdvancePayment();
    // "Описание ДДС дневник": Box lists the ledger subject types (N_LedgerSubjectTypes, in the order read) and shows
    // the header's LedgerSubjectType, selected when listed; the filling itself writes nothing.
    void FillLedgerSubjectTypes(TComboBox *Box);
    // The description chosen in Box goes into the header's LedgerSubjectType (the document goes into edit).
    void LedgerSubjectTypeChosen(TComboBox *Box);
    // Label and Editor as the last line of their page, Editor in the column of the page's other editors.
    static void PlaceLastOnPage(TControl *Label, TControl *Editor, int Width = 200);

private:
    bool FFillingLedgerSubjects = false;
    bool postCheck();
    void boundFieldChange(TField *Sender);
    QHash<TField *, std::pair<TFieldNotifyEvent, TFieldSlot>> m_bound;
};
