#include "inventory/transfer/uTransferPosted.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/rtl/Variant.h"

namespace {

Variant transferInfo()
{
    return VarArrayOf({Variant(1), Variant(0)});
}

}   // namespace

CORVAN_SCREEN(TfEdTransferShipment, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Експедиция"
section "Документ"
field DocumentNo "Номер" edit
field PostingDate "Дата на осчетоводяване" date
field Businessgroup_Id "Обект изпращач" edit
field bg_Name "Изпращач" edit Width=240
field ShipToBGroup_Id "Обект получател" edit
field shipToBg_Name "Получател" edit Width=240
field User_Id "Осчетоводил" edit
field TotalCost "Себестойност" number
field TotalValue "Стойност" number
field Returned "Връщане" check
section "Куриер"
field BillOfLading "Товарителница" edit
field CourierWasRequested "Заявен куриер" check
field Comment "Коментар" memo Width=320
tab pcMaster tsOther "Други данни"
field SourceDocumentNo "Трансфер" edit
field DocumentDate "Дата на документа" date
field C_User_Id "Потребител" edit
)~");

TfEdTransferShipment::~TfEdTransferShipment() = default;

void TfEdTransferShipment::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}

CORVAN_SCREEN(TfEdTransferReceipt, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Получаване"
section "Документ"
field DocumentNo "Номер" edit
field PostingDate "Дата на осчетоводяване" date
field Businessgroup_Id "Обект получател" edit
field bg_Name "Получател" edit Width=240
field ReceiveFromBGroup_Id "Обект изпращач" edit
field recvBG_Name "Изпращач" edit Width=240
field User_Id "Осчетоводил" edit
field TotalCost "Себестойност" number
field TotalValue "Стойност" number
field Comment "Коментар" memo Width=320
tab pcMaster tsOther "Други данни"
field SourceDocumentNo "Трансфер" edit
field DocumentDate "Дата на документа" date
field C_User_Id "Потребител" edit
)~");

TfEdTransferReceipt::~TfEdTransferReceipt() = default;

void TfEdTransferReceipt::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}

CORVAN_SCREEN(TfBrTransferShipment, R"~(
set self Caption="Експедирани трансфери"
set btnCard Caption="Експедиция"
)~");

TfBrTransferShipment::~TfBrTransferShipment() = default;

void TfBrTransferShipment::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}

CORVAN_SCREEN(TfBrTransferReceipt, R"~(
set self Caption="Получени трансфери"
set btnCard Caption="Получаване"
)~");

TfBrTransferReceipt::~TfBrTransferReceipt() = default;

void TfBrTransferReceipt::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}
