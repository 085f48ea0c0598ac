#include "service/orders/uBrServiceOrder.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/ActnList.h"

CORVAN_SCREEN(TfBrServiceOrder, R"~(
set self Caption="Сервизни поръчки"
set acPostDocument Visible=false
set acPostAndPrintDocument Visible=false
)~");

TfBrServiceOrder::~TfBrServiceOrder() = default;

void TfBrServiceOrder::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}
