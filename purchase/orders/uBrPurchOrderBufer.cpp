#include "purchase/orders/uBrPurchOrderBufer.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"

CORVAN_SCREEN(TfBrPurchOrderBufer, R"~(
set self Caption="Буфери на поръчки за доставка"
)~");

TfBrPurchOrderBufer::~TfBrPurchOrderBufer() = default;

bool TfBrPurchOrderBufer::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    if ((CheckEdit || CheckDelete) && cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty())
        if (TField *check = cdsMaster->FindField(QStringLiteral("CheckStatus")); check && check->AsInteger() != 0)
            return false;
    return TfBaseBrowseCardDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}
