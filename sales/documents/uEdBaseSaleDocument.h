// TfEdBaseSaleDocument (unit uEdBaseSaleDocument): the base of the sale document edit screens (sale documents,
// orders, offers, invoices, memos and their descendants in other packages). It is never opened by itself. On top of
// the document screen with its side panel it adds:
// - the full recalculation of a sale document (DoRecalcDocument), run before every save and by the recalculation
//   command: lines renumbered in stored order, each line recomputed through the line-discount rule, the VAT totals
//   per rate on the rate's summed base, the header totals in the document and the local currency, and the rounding
//   difference of the currency conversion put on the line of the largest local value;
// - the maximum-discount rule of a line (LineDiscountOnChange, bound by the descendants to LineDiscount and
//   UnitPrice);
// - a new line's defaults from the header and the header totals from the line aggregates after each posted line;
// - the protection of documents in the warehouse check or checked (CheckStatus 1 or 2);
// - the server's recalculation of the saved document (usp_RecalcDocument) before the screen reads it again;
// - advance-payment lines picked from the customer's advance-payment entries (screen 3680);
// - the side panel's figures, its clicks and the four item commands (uEdBaseSaleDocumentPanel.cpp).
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseEditDocumentPanel.h"

#include <QtCore/QHash>

class TAction;
class TField;
class TInspectorItem;
class TInspectorPanel;
class TMenuItem;

class VENDARA_API TfEdBaseSaleDocument : public TfBaseEditDocumentPanel {
public:
    using TfBaseEditDocumentPanel::TfBaseEditDocumentPanel;

    // The added actions and the document menu's item of the advance payments.
    CORVAN_DECLARED(TAction, acAddAdvancePayment);
    CORVAN_DECLARED(TAction, acItemCard);
    CORVAN_DECLARED(TAction, acItemHistory);
    CORVAN_DECLARED(TAction, acAvalByBG);
    CORVAN_DECLARED(TAction, acReusableItems);
    CORVAN_DECLARED(TMenuItem, miAddAdvancePayment);

    // The next selection handed to ProcessSelectedRecords comes from the advance-payment selector.
    bool bAdvanceSelectedRecords = false;

    // The side panel's figures, kept for the descendants (their stock checks read them).
    double prtQTYCompanyStore = 0;   // item stock over the company
    double prtQTYBGStore = 0;        // item stock of the business group
    int prtReusableAtr = 0;          // number of reusable (substitute) items
    double prtQTYOrdered = 0;        // quantity on order
    double prtQTYInvoiced = 0;       // invoiced quantity
    double prtQTYServiceUsed = 0;    // quantity used in service
    double prtExported = 0;          // exported quantity (its sign decides which figure it corrects)
    double prtCreditLimit = 0;       // the customer's available credit
    double prtExpDuty = 0;           // the customer's overdue amount

    // Virtual operations, overrides first.
    void GetFormSettings() override;
    void SaveFormSetings() override;
    // With CheckStatus 1 no new lines and False; with CheckStatus 2 and without the right to change checked
    // documents the inherited answer and a read-only grid; otherwise the inherited answer.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // Recalculates every line and the header totals; false (said and logged) when it failed.
    bool DoRecalcDocument() override;
    // Advance-payment entries chosen in screen 3680 become Type 2 lines; any other selection is the base's.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    // Has the server recalculate the saved document; true when it answered 0.
    bool OnSaveBeforeGetData() override;
    // The customer part of the side panel (available credit, overdue amount).
    void GetPanelDetailsMaster() override;
    // The item part of the side panel (stock, prices, discounts, free quantity, quantity on order).
    void GetPanelDetailsDetail() override;
    // Added here: the line-discount rule of the current line (discount, unit values, totals and VAT, then the
    // maximum discount). The descendants bind it to the change events of LineDiscount and UnitPrice. A discount above
    // the maximum is said and refused (EAbort): a line being edited has its changes cancelled; a new line (which a
    // cancel would drop whole) keeps what was typed into it and takes back its last accepted discount (else the
    // price lookup's).
    virtual void LineDiscountOnChange(TField *Sender);

    // Handlers.
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    virtual void cdsDetailAfterPost(TDataSet *DataSet);
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    virtual void cdsDetailBeforeDelete(TDataSet *DataSet);
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    void acRefreshExecute(TObject *Sender) override;
    virtual void acAddAdvancePaymentExecute(TObject *Sender);
    virtual void acItemCardExecute(TObject *Sender);
    virtual void acItemHistoryExecute(TObject *Sender);
    virtual void acAvalByBGExecute(TObject *Sender);
    virtual void acReusableItemsExecute(TObject *Sender);
    virtual void ibFloatItemClick(TObject *Sender, TInspectorPanel *AInspectorPanel, TInspectorItem *AInspectorItem);

    // Empty the customer part (panel 0) or the item part (panel 1) of the side panel.
    void ClearContragentPanel();
    void ClearItemPanel();
    // The hover look of the panel's labels.
    void ShortCutLabelOnEnter(TObject *Sender);
    void ShortCutLabelOnLeave(TObject *Sender);

private:
    // The last discount each new line (by Id) took without refusal.
    QHash<QString, Variant> m_acceptedDiscount;
};
