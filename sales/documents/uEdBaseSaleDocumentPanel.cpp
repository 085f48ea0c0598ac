// The sale side of the side panel of the sale document screens (TfBaseTradeDocumentPanel): the customer's due
// amounts, its open entries of sales (posting type 1), its due documents (2740), the sales setup's advance-payment
// account, the sale prices (440), the company's stock as the first figure of GetItemParams and the customer's
// purchases of the line's item (item 8).
#include "sales/documents/uEdBaseSaleDocument.h"

const TTradePanelSide &TfEdBaseSaleDocument::PanelSide() const
{
    static const TTradePanelSide side{
        /*Sale*/ true,       "TfEdBaseSaleDocument", /*DueFormId*/ 2740, "C_SalesSetup",
        /*PriceFormId*/ 440, /*CompanyStoreAt*/ 0,   /*PriceAt*/ 6,      /*DiscountAt*/ 7};
    return side;
}

void TfEdBaseSaleDocument::GetFormSettings()
{
    TfBaseTradeDocumentPanel::GetFormSettings();
}

void TfEdBaseSaleDocument::SaveFormSetings()
{
    TfBaseTradeDocumentPanel::SaveFormSetings();
}

void TfEdBaseSaleDocument::FormShow(TObject *Sender)
{
    TfBaseTradeDocumentPanel::FormShow(Sender);
}

void TfEdBaseSaleDocument::ShortCutLabelOnEnter(TObject *Sender)
{
    TfBaseTradeDocumentPanel::ShortCutLabelOnEnter(Sender);
}

void TfEdBaseSaleDocument::ShortCutLabelOnLeave(TObject *Sender)
{
    TfBaseTradeDocumentPanel::ShortCutLabelOnLeave(Sender);
}
