#include "sales/global/uEdSaleGlobalCrMemo.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfEdSaleGlobalCrMemo, R"~(
set self Caption="Глобално кредитно известие за продажба"
)~");

QStringList TfEdSaleGlobalCrMemo::SourceColumns() const
{
    return {QStringLiteral("Type"),
            QStringLiteral("Description"),
            QStringLiteral("Measure_Id"),
            QStringLiteral("PriceIncludingVat"),
            QStringLiteral("Quantity"),
            QStringLiteral("UnitPrice"),
            QStringLiteral("UnitCost_ACY"),
            QStringLiteral("UnitCost_LCY"),
            QStringLiteral("LineDiscount"),
            QStringLiteral("Code"),
            QStringLiteral("VATPercent"),
            QStringLiteral("Description2"),
            QStringLiteral("QtyPerUnit"),
            QStringLiteral("Quantity_Base"),
            QStringLiteral("InventoryPostGroup_Id"),
            QStringLiteral("GenProdPostGroup_Id"),
            QStringLiteral("VATProdPostGroup_Id"),
            QStringLiteral("SrcLine_Id")};
}

void TfEdSaleGlobalCrMemo::FormShow(TObject *Sender)
{
    TfEdGlobalSaleInvoice::FormShow(Sender);
    pblPostForm_id = 10821;
}
