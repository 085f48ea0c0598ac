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
// - the sale side of the side panel (TfBaseTradeDocumentPanel; uEdBaseSaleDocumentPanel.cpp).
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseTradeDocumentPanel.h"

#include <QtCore/QHash>

class TAction;
class TField;
class TMenuItem;

class VENDARA_API TfEdBaseSaleDocument : public TfBaseTradeDocumentPanel {
public:
    using TfBaseTradeDocumentPanel::TfBaseTradeDocumentPanel;

    // The added actions and the document menu's item of the advance payments.
    CORVAN_DECLARED(TAction, acAddAdvancePayment);
    CORVAN_DECLARED(TAction, acItemCard);
    CORVAN_DECLARED(TAction, acItemHistory);
    CORVAN_DECLARED(TAction, acAvalByBG);
    CORVAN_DECLARED(TAction, acReusableItems);
    CORVAN_DECLARED(TMenuItem, miAddAdvancePayment);

    // The next selection handed to ProcessSelectedRecords comes from the advance-payment selector.
    bool bAdvanceSelectedRecords = false;

    // Virtual operations, overrides first.
    // The sale side of the side panel.
    const TTradePanelSide &PanelSide() const override;
    void GetFormSettings() override;
    void SaveFormSetings() override;
    // With CheckStatus 1 no new lines and False; with CheckStatus 2 and without the right to change checked
    // documents the inherited answer and a read-only grid; otherwise the inherited answer.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // Recalculates every line and the header totals; false (said and logged) when it failed.
    bool DoRecalcDocument() override;
    // Whether the recalculation is an order buffer's (no currency difference moved onto a line).
    virtual bool RecalcsAsOrderBuffer() const { return false; }
    // Advance-payment entries chosen in screen 3680 become Type 2 lines; any other selection is the base's.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    // Has the server recalculate the saved document; true when it answered 0.
    bool OnSaveBeforeGetData() override;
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
    virtual void cdsDetailBeforeDelete(TDataSet *DataSet);
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    virtual void acAddAdvancePaymentExecute(TObject *Sender);
    // The contragent whose advances "Добавяне на авансови плащания" offers: the header's Contragent_Id.
    virtual QString AdvanceContragentId();
    // The hover look of the panel's labels.
    void ShortCutLabelOnEnter(TObject *Sender);
    void ShortCutLabelOnLeave(TObject *Sender);

private:
    // The last discount each new line (by Id) took without refusal.
    QHash<QString, Variant> m_acceptedDiscount;
};
