// TfBaseTradeDocumentPanel: the side panel of the sale and purchase document screens, which both bases
// (TfEdBaseSaleDocument, TfEdBasePurchDocument) and every document screen of theirs derive. It is never opened by
// itself. Its figures, its emptying, the screens behind its items and the item commands:
// - panel 0 (the contragent's): the available credit and the overdue amount (item 1 and 2); clicks open the card,
//   its open entries, a new contact, its due documents and its advance-payment account's dimension records;
// - panel 1 (the item's): stock, substitutes, price, discount, free quantity and quantity on order of the current
//   line's item (GetItemParams); clicks open the item card, its history, its stock by business group (880, refused
//   with a message while the screen under 880 has no stock columns), its substitutes, its prices, its discounts,
//   its blocked quantities and its orders, and on the sale side the contragent's purchases of it.
// The layout is the descendant's: a panel's position stands for its tag (the bar's panels carry none of their own);
// figures go to items by position, clicks are dispatched on the item's Tag. A header or line field the screen's
// query lacks reads as Null. What differs between the sides is the descendant's PanelSide().
#pragma once

#include "base/formbases/BaseEditDocumentPanel.h"

class TInspectorItem;
class TInspectorPanel;

// What tells one side's panel from the other's.
struct TTradePanelSide {
    bool Sale = true;                  // the sale side (customers), else the purchase side (vendors)
    const char *UnitName = "";         // the screen base named in the error log
    int DueFormId = 0;                 // the contragent's due documents
    const char *SetupTable = "";       // the setup whose AdvancePaymentAccount the panel reads
    int PriceFormId = 0;               // the item's prices for the contragent
    int CompanyStoreAt = 0;            // GetItemParams' figure of the company's stock
    int PriceAt = 0, DiscountAt = 0;   // GetItemParams' figures shown in items 4 and 5
};

class STEMWERK_API TfBaseTradeDocumentPanel : public TfBaseEditDocumentPanel {
public:
    using TfBaseEditDocumentPanel::TfBaseEditDocumentPanel;

    // The side panel's figures, kept for the descendants (their stock checks read them).
    double prtQTYCompanyStore = 0;   // item stock over the company
    double prtQTYBGStore = 0;        // item stock of the business group
    int prtReusableAtr = 0;          // number of reusable (substitute) items
    double prtQTYOrdered = 0;        // quantity on order
    double prtQTYInvoiced = 0;       // invoiced quantity
    double prtQTYServiceUsed = 0;    // quantity used in service
    double prtExported = 0;          // exported quantity (its sign decides which figure it corrects)
    double prtCreditLimit = 0;       // the contragent's available credit
    double prtExpDuty = 0;           // the contragent's overdue amount

    // The side of the descendant.
    virtual const TTradePanelSide &PanelSide() const = 0;

    // Binds the bar's item clicks to ibFloatItemClick.
    void FormCreate(TObject *Sender) override;
    // The contragent part of the side panel (available credit, overdue amount).
    void GetPanelDetailsMaster() override;
    // The item part of the side panel; emptied for a line without an item of the side's kinds.
    void GetPanelDetailsDetail() override;
    // An empty line list empties the item part.
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    // The inherited refresh, then the parts without a header or a line emptied.
    void acRefreshExecute(TObject *Sender) override;
    virtual void ibFloatItemClick(TObject *Sender, TInspectorPanel *AInspectorPanel, TInspectorItem *AInspectorItem);
    // The item commands of the current line.
    virtual void acItemCardExecute(TObject *Sender);
    virtual void acItemHistoryExecute(TObject *Sender);
    virtual void acAvalByBGExecute(TObject *Sender);
    virtual void acReusableItemsExecute(TObject *Sender);

    // Empty the contragent part (panel 0) or the item part (panel 1) of the side panel.
    void ClearContragentPanel();
    void ClearItemPanel();
};
