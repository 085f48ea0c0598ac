// The purchase side of the side panel of the purchase document screens (TfBaseTradeDocumentPanel): the vendor's due
// amounts, its open entries of purchases (posting type 0), its due documents (3730), the purchases setup's
// advance-payment account, the purchase prices (710) and the business group's stock as the company's figure; the
// article map opens the line's item card.
#include "purchase/documents/uEdBasePurchDocument.h"

#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/InspectorBar.h"

const TTradePanelSide &TfEdBasePurchDocument::PanelSide() const
{
    static const TTradePanelSide side{/*Sale*/ false,     "TfEdBasePurchDocument", /*DueFormId*/ 3730,
                                      "C_PurchasesSetup", /*PriceFormId*/ 710,     /*CompanyStoreAt*/ 2,
                                      /*PriceAt*/ 4,
                                      /*DiscountAt*/ 5};
    return side;
}

void TfEdBasePurchDocument::GetPanelDetailsMaster()
{
    TfBaseTradeDocumentPanel::GetPanelDetailsMaster();
    if (!ibFloat || ibFloat->PanelCount() == 0) return;
    TInspectorPanel *vendor = ibFloat->Panels(0);   // the vendor's panel
    for (int i = 0; i < vendor->ItemCount(); ++i)
        if (vendor->Items(i)->Tag() == 4) vendor->Items(i)->SetTextValue(QStringLiteral("0.00"));
}

void TfEdBasePurchDocument::acShowArticleMapExecute(TObject *)
{
    try {
        if (!cdsDetail || !cdsDetail->Active() || cdsDetail->IsEmpty()) return;
        acItemCardExecute(nullptr);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdBasePurchDocument.acShowArticleMapExecute");
    }
}
