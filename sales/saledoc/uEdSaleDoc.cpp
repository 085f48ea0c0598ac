#include "sales/saledoc/uEdSaleDoc.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "sales/documents/uSaleCallculations.h"
#include "sales/saledoc/SaleDocVat.h"

CORVAN_SCREEN(TfEdSaleDoc, R"~(
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводяване"
object miPostPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
dataset cdsMaster
tab pcMaster tsFinancialdata "Финансови данни"
section "Плащане"
field DueDate "Падеж" date
field PayTerm_Id "Условие за плащане" edit
field VatValue "ДДС" number
field TotalValue "Стойност" number
field TotalVat "Стойност с ДДС" number
field VATValue_LCY "ДДС (лв.)" number
section "Осчетоводяване"
field GenBusPostGroup_Id "Бизнес група за осчетоводяване" edit
field VATBusPostGroup_Id "ДДС група бизнес" edit
field PurchType163a "Доставка по чл. 163а" combo
tab pcMaster tsOtherData "Други данни"
section "Други данни"
field PostingDate "Дата на осчетоводяване" date
field PostingNo "Номер при осчетоводяване" edit
field BusinessGroup_Id "Бизнес група" edit
field SalesPerson_Id "Търговец" edit
field Receiver "Получател" edit Width=320
tab pcMaster tsForeignTrade "Външна търговия"
section "Външна търговия"
field ThirdSideOfDeal "Тристранна сделка" check
field DealKind "Вид сделка" edit
field StatProcedure "Статистическа процедура" edit
field TermsOfDelivery "Условия на доставка" edit
field TransportType "Вид транспорт" edit
field TransportCountry "Държава на транспорта" edit
)~",
              {SCREEN_HANDLER(TfEdSaleDoc, btnPostClick)});

namespace {

// The posted sale invoice card and the posted vehicle sale card: their print right governs posting with printing.
constexpr int kPostedInvoiceCardFormId = 10141;
constexpr int kVehicleSaleFormId = 11531;
constexpr int kPostedVehicleSaleFormId = 11241;
// The card's own FormID, the mark of its documents when it is opened under no FormID.
constexpr int kSaleDocFormId = 10441;

bool writing(TDataSet *DataSet)
{
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

}   // namespace

TfEdSaleDoc::~TfEdSaleDoc() = default;

void TfEdSaleDoc::FormCreate(TObject *Sender)
{
    TfEdSale::FormCreate(Sender);
    prvAttachDocumentType = 0;
    pblPrintForm_id = QStringLiteral("10440");
}

void TfEdSaleDoc::FormShow(TObject *Sender)
{
    TfEdSale::FormShow(Sender);
    pblPostForm_id = pblForm_Id == kVehicleSaleFormId ? kPostedVehicleSaleFormId : kPostedInvoiceCardFormId;
}

void TfEdSaleDoc::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfEdSaleDoc::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdSale::cdsMasterAfterInsert(DataSet);
    if (DataSet != cdsMaster) return;
    if (TField *form = DataSet->FindField(QStringLiteral("DocForm_Id")))
        form->SetAsInteger(pblForm_Id > 0 ? pblForm_Id : kSaleDocFormId);
}

void TfEdSaleDoc::AttachDynamicEvents(TDataSet *DS)
{
    TfEdSale::AttachDynamicEvents(DS);
    if (DS == cdsMaster) {
        if (TField *f = DS->FindField(QStringLiteral("GenBusPostGroup_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::GenBusPostGroupMasterOnChange);
        if (TField *f = DS->FindField(QStringLiteral("VATBusPostGroup_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::VATBusPostGroupMasterOnChange);
        return;
    }
    if (DS != cdsDetail) return;
    if (TField *f = DS->FindField(QStringLiteral("VATValue")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::VATValueOnChange);
    if (TField *f = DS->FindField(QStringLiteral("VATBaseAmount")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::VATBaseAmountOnChange);
    if (TField *f = DS->FindField(QStringLiteral("AllowInvoiceDisc")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdSaleDoc::AllowInvoiceDiscOnChange);
}

void TfEdSaleDoc::VATValueOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!line || !writing(line)) return;
    SaleVATValueOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdSaleDoc::VATBaseAmountOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!line || !writing(line)) return;
    SaleVATBaseAmountOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
}

void TfEdSaleDoc::AllowInvoiceDiscOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!line || !writing(line) || pblInCalcField) return;
    pblInCalcField = true;
    try {
        if (line->FieldByName(QStringLiteral("AllowInvoiceDisc"))->AsInteger() == 0) {
            line->FieldByName(QStringLiteral("InvDiscAmount"))->SetAsFloat(0);
            pblInCalcField = false;
            UpdateSaleUnitCost(cdsMaster, cdsDetail, pblInCalcField);
            CalcSaleTotalAmounts(cdsMaster, cdsDetail, pblInCalcField);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdSaleDoc.AllowInvoiceDiscOnChange"));
    }
    pblInCalcField = false;
}

void TfEdSaleDoc::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (line && writing(line) && line->FindField(QStringLiteral("DeprBook_Id")) &&
        line->FieldByName(QStringLiteral("Type"))->AsInteger() == 5) {
        try {
            Variant book = Variant::Null();
            if (DM && DM->GetServerMethods()) {
                const Variant filter =
                    FilterRows()
                        .Where(QStringLiteral("N_FADeprBookLine.Comp_Id"), QStringLiteral("="),
                               line->FieldByName(QStringLiteral("Comp_Id"))->AsString())
                        .And(QStringLiteral("N_FADeprBookLine.Master_Id"), QStringLiteral("="),
                             line->FieldByName(QStringLiteral("Code"))->AsString())
                        .And(QStringLiteral("N_FADeprBookLine.DefaultBook"), QStringLiteral("="), Variant(1));
                if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_FADeprBookLine"),
                                                         QStringLiteral("DeprBook_Id"), filter, book, false) != 1)
                    book = Variant::Null();
            }
            if (book.IsArray()) book = book[book.LowBound()];
            if (book.IsNull() || VarToStr(book).trimmed().isEmpty())
                line->FieldByName(QStringLiteral("DeprBook_Id"))->Clear();
            else
                line->FieldByName(QStringLiteral("DeprBook_Id"))->SetAsString(VarToStr(book).trimmed());
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdSaleDoc.CodeOnChange"));
        }
    }
    TfEdSale::CodeOnChange(Sender);
}

void TfEdSaleDoc::GenBusPostGroupMasterOnChange(TField *)
{
    headerToLines(QStringLiteral("GenBusPostGroup_Id"));
}

void TfEdSaleDoc::VATBusPostGroupMasterOnChange(TField *)
{
    headerToLines(QStringLiteral("VATBusPostGroup_Id"));
}

void TfEdSaleDoc::headerToLines(const QString &Field)
{
    if (!cdsDetail->Active() || !cdsDetail->FindField(Field)) return;
    cdsDetail->DisableControls();
    Screen()->SetCursor(crHourGlass);
    try {
        const QString value = cdsMaster->FieldByName(Field)->AsString();
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            if (!writing(cdsDetail)) cdsDetail->Edit();
            cdsDetail->FieldByName(Field)->SetAsString(value);
            cdsDetail->Post();
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdSaleDoc.headerToLines"));
    }
    Screen()->SetCursor(crDefault);
    cdsDetail->EnableControls();
}
