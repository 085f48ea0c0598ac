#include "inventory/transfer/uTransferPosted.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Variant.h"

namespace {

Variant transferInfo()
{
    return VarArrayOf({Variant(1), Variant(0)});
}

// Opens the serial-number check (4230) of the list's current posted document, of the kind given ("2" a shipment,
// "3" a receipt), with the list as owner and caller; a list without the field id opens nothing.
void openStockCheck(TfBase *List, const char *Kind)
{
    TClientDataSet *master = List->cdsMaster;
    if (!master || !master->Active() || master->IsEmpty()) return;
    TField *id = master->FindField(QStringLiteral("id"));
    if (!id) return;
    TField *no = master->FindField(QStringLiteral("DocumentNo"));
    const TDefaultValues defaults{TDefaultValue{QString(), id->Value()},
                                  TDefaultValue{QString(), no ? no->Value() : Variant::Null()},
                                  TDefaultValue{QString(), Variant(QString::fromLatin1(Kind))}};
    RequestForm(4230, TShowOption{}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, List, List);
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
object miAddSerialsNoSeparator: TMenuItem in pmCard Caption="-"
object miAddSerialsNo: TMenuItem in pmCard Caption="Проверка на стока"
on miAddSerialsNo.OnClick miAddSerialsNoClick
)~",
              {SCREEN_HANDLER(TfBrTransferShipment, miAddSerialsNoClick)});

void TfBrTransferShipment::miAddSerialsNoClick(TObject *)
{
    openStockCheck(this, "2");
}

TfBrTransferShipment::~TfBrTransferShipment() = default;

void TfBrTransferShipment::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}

CORVAN_SCREEN(TfBrTransferReceipt, R"~(
set self Caption="Получени трансфери"
set btnCard Caption="Получаване"
object miAddSerialsNoSeparator: TMenuItem in pmCard Caption="-"
object miAddSerialsNo: TMenuItem in pmCard Caption="Проверка на стока"
on miAddSerialsNo.OnClick miAddSerialsNoClick
)~",
              {SCREEN_HANDLER(TfBrTransferReceipt, miAddSerialsNoClick)});

void TfBrTransferReceipt::miAddSerialsNoClick(TObject *)
{
    openStockCheck(this, "3");
}

TfBrTransferReceipt::~TfBrTransferReceipt() = default;

void TfBrTransferReceipt::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}
