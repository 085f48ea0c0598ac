#include "purchase/orders/uEdPurchOrderBufer.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/CorvanAPI.h"
#include "base/forms/Selectors.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDate>
#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

CORVAN_SCREEN(TfEdPurchOrderBufer, R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
set acReCalcDocument ShortCut=F9
set acAddAdvancePayment Visible=true
set acPostDocument Hint="Осчетоводяване"
object acLineDetail: TAction in AcListBase Caption="Детайли на ред"
object acExportSubDetails: TAction in AcListBase Caption="Списък детайли на редове"
object miLineDetail: TMenuItem in pmLine Action=acLineDetail
object miExportSubDetails: TMenuItem in pmDocument Action=acExportSubDetails
object acGetDocFromVendor: TAction in AcListBase Caption="Изтегляне на документ"
object acItemChargeAssigment: TAction in AcListBase Caption="Разпределение на доп. разходи"
object acGenerateProtocol: TAction in AcListBase Caption="Генериране на протокол"
object miGenerateProtocol: TMenuItem in pmDocument Action=acGenerateProtocol
on acGenerateProtocol.OnExecute acGenerateProtocolExecute
object miItemChargeAssigment: TMenuItem in pmLine Action=acItemChargeAssigment
on acItemChargeAssigment.OnExecute acItemChargeAssigmentExecute
object miGetDocFromVendor: TMenuItem in pmDocument Action=acGetDocFromVendor
object edtVendorDocDate: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorDueDate: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorPayMethod: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorCurrency: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorComment: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorDocNo: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
on acGetDocFromVendor.OnExecute acGetDocFromVendorExecute
on edtVendorDocNo.OnChange edtVendorDocNoChange
on acLineDetail.OnExecute acLineDetailExecute
on acExportSubDetails.OnExecute acExportSubDetailsExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Буфер"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field N_Contragent_Code "Код на доставчик" selector
field N_Contragent_Name "Име на доставчик" edit Width=320
field N_Contragent_Bulstat "ЕИК" edit
field ToOrderNo "Към поръчка" edit
field OrderDate "Дата на поръчка" date
field OperationName "Операция" edit
field VendorInvoiceNo "Фактура на доставчика" edit
field VendorShipmentNo "Стокова разписка на доставчика" edit
field TotalValue "Стойност без ДДС" number
field TotalVat "Стойност с ДДС" number
tab pcMaster tsFinanceData "Финансови данни"
field DueDate "Падеж" date
field PayMethod_Id "Начин на плащане" edit
field PayTerm_Id "Условие за плащане" edit
field Currency_Id "Валута" edit
field CurrencyFactor "Курс" number
field PriceIncludingVAT "Цени с ДДС" check
field VatValue "ДДС" number
field TotalValue_LCY "Стойност без ДДС (лв.)" number
field TotalVAT_LCY "Стойност с ДДС (лв.)" number
tab pcMaster tsAdditionalData "Други данни"
field BusinessGroup_Id "Бизнес група" edit
field C_User_Id "Потребител" edit
field NotIncludeVatLedger "Не се включва в дневника за покупки" check
field Comment "Забележка" memo
field C_Datetime "Последна промяна" edit
)~",
              {SCREEN_HANDLER(TfEdPurchOrderBufer, acLineDetailExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acGetDocFromVendorExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acItemChargeAssigmentExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acGenerateProtocolExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, edtVendorDocNoChange),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acExportSubDetailsExecute)});

namespace {

constexpr int kBufferLineDetailFormId = 4490;
constexpr int kBufferDetailListFormId = 3590;
constexpr int kPostedReceiptPrintForm = 10050, kPostedReturnPrintForm = 10520, kPostedInvoicePrintForm = 10020;

bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

QString message(const char *key, const QString &fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? fallback : builtIn);
}

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

struct TOperationText {
    const char *captionKey, *caption, *nameKey, *name;
};
const TOperationText kOperations[] = {
    {"str_Receive", "Получаване", "str_Receive", "Получаване"},
    {"str_Return", "Връщане", "str_Return", "Връщане"},
    {"str_Reject", "Отказ", "str_Reject", "Отказ"},
    {"str_Invoice", "Фактуриране", "str_Invoice_Common", "Фактуриране"},
    {"str_ReceiceAndIncoice", "Получаване и фактура", "str_ReceiceAndIncoice", "Получаване и фактура"},
};

}   // namespace

TfEdPurchOrderBufer::~TfEdPurchOrderBufer() = default;

QString TfEdPurchOrderBufer::OperationCaption(int Operation)
{
    if (Operation < 0 || Operation > 4) return QString();
    const TOperationText &o = kOperations[Operation];
    return message(o.captionKey, QString::fromUtf8(o.caption));
}

QString TfEdPurchOrderBufer::OperationName(int Operation)
{
    if (Operation < 0 || Operation > 4) return QString();
    const TOperationText &o = kOperations[Operation];
    return message(o.nameKey, QString::fromUtf8(o.name));
}

int TfEdPurchOrderBufer::PostingOperation() const
{
    for (const TDefaultValue &d : pblDefaultValues)
        if (d.FieldName.compare(QLatin1String("Operation"), Qt::CaseInsensitive) == 0) return VarToIntDef(d.Value, -1);
    return -1;
}

int TfEdPurchOrderBufer::OpenedOperation() const
{
    if (pblDefaultValues.isEmpty()) return -1;
    const TDefaultValue &d = pblDefaultValues.first();
    return d.FieldName.compare(QLatin1String("Operation"), Qt::CaseInsensitive) == 0 ? VarToIntDef(d.Value, -1) : -1;
}

bool TfEdPurchOrderBufer::IsThereItemFreeLines(TDataSet *DataSet)
{
    if (!DataSet || !DataSet->Active()) return false;
    TField *type = DataSet->FindField(QStringLiteral("Type"));
    TField *orderLine = DataSet->FindField(QStringLiteral("OrderLine_Id"));
    if (!type || !orderLine) return false;
    bool found = false;
    DataSet->DisableControls();
    const TBookmark at = DataSet->GetBookmark();
    for (DataSet->First(); !DataSet->Eof() && !found; DataSet->Next())
        found = type->AsInteger() == 1 && orderLine->AsString().trimmed().isEmpty();
    DataSet->GotoBookmark(at);
    DataSet->EnableControls();
    return found;
}

void TfEdPurchOrderBufer::FormCreate(TObject *Sender)
{
    TfEdBasePurchDocument::FormCreate(Sender);
}

void TfEdPurchOrderBufer::FormShow(TObject *Sender)
{
    TfEdBasePurchDocument::FormShow(Sender);
    pblPostForm_id = 10021;
}

void TfEdPurchOrderBufer::SetFormCaption(const QString &Caption, const QString &CaptionFields)
{
    TfEdBasePurchDocument::SetFormCaption(Caption, CaptionFields);
    const QString operation = OperationCaption(OpenedOperation());
    if (!operation.isEmpty()) SetCaption(this->Caption() + QStringLiteral(" - ") + operation);
}

void TfEdPurchOrderBufer::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdBasePurchDocument::cdsMasterAfterInsert(DataSet);
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        for (const auto &[name, value] : {std::pair<const char *, int>{"CurrencyFactor", 1},
                                          {"DocumentType", 1},
                                          {"PriceIncludingVAT", 0},
                                          {"Posted", 0},
                                          {"CheckStatus", 0}})
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetAsInteger(value);
        if (TField *date = DataSet->FindField(QStringLiteral("DocumentDate")); date && date->IsNull())
            date->SetAsDateTime(Date());
        if (TField *series = DataSet->FindField(QStringLiteral("Series_Id"));
            series && series->IsNull() && DM && DM->GetServerMethods()) {
            Variant value;
            const Variant filter =
                FilterRows()
                    .Where(QStringLiteral("N_Series.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                    .And(QStringLiteral("N_Series.Active"), QStringLiteral("="), 1)
                    .And(QStringLiteral("N_Series.Id"), QStringLiteral("LIKE"), QStringLiteral("PBUF%"));
            if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Series"), QStringLiteral("Id"), filter, value,
                                                     false) > 0 &&
                !VarToStr(value).trimmed().isEmpty())
                series->SetAsString(VarToStr(value).trimmed());
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.cdsMasterAfterInsert"));
    }
}

void TfEdPurchOrderBufer::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBasePurchDocument::cdsDetailAfterInsert(DataSet);
    if (DataSet != cdsDetail) return;
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
        master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
    if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull()) type->SetAsInteger(1);
    // A new line goes at the end (the document's recalculation numbers the lines again on the save).
    if (TField *no = DataSet->FindField(QStringLiteral("Line_No")); no && no->IsNull())
        no->SetAsInteger(DataSet->RecordCount() + 1);
}

void TfEdPurchOrderBufer::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBasePurchDocument::AttachDynamicEvents(DS);
    using B = TfEdBasePurchDocument;
    if (DS == cdsMaster) {
        const std::pair<const char *, TFieldSlot> header[] = {{"Currency_Id", &B::CurrencyOnChange},
                                                              {"PayTerm_Id", &B::PayTermOnChange},
                                                              {"DocumentDate", &B::PayTermOnChange},
                                                              {"PriceIncludingVAT", &B::PriceIncudingVATOnChange}};
        for (const auto &[name, slot] : header) BindFieldChange(DS, name, slot);
    } else if (DS == cdsDetail) {
        const std::pair<const char *, TFieldSlot> lines[] = {{"Quantity", &B::QuantityOnChange},
                                                             {"DirectUnitCost_ACY", &B::LineDiscountOnChange},
                                                             {"LineDiscount", &B::LineDiscountOnChange},
                                                             {"LineDiscountAmount", &B::LineDiscountAmountOnChange},
                                                             {"TotalPrice", &B::TotalPriceOnChange},
                                                             {"Code", &B::CodeOnChange},
                                                             {"Measure_Id", &B::MeasureOnChange},
                                                             {"QtyPerUnitOfMeasure", &B::QtyPerUnitOfMeasureOnChange},
                                                             {"IndirectCostPercent", &B::IndirectCostPercentOnChange},
                                                             {"VATProdPostGroup_Id", &B::VATProdPostingGroupOnChange}};
        for (const auto &[name, slot] : lines) BindFieldChange(DS, name, slot);
        BindFieldChange(DS, "UnitPrice", static_cast<TFieldSlot>(&TfEdPurchOrderBufer::UnitPriceOnChange));
        BindFieldChange(DS, "UnitPriceWithVAT",
                        static_cast<TFieldSlot>(&TfEdPurchOrderBufer::UnitPriceWithVATOnChange));
        BindFieldChange(DS, "Marj", static_cast<TFieldSlot>(&TfEdPurchOrderBufer::MarjOnChange));
    }
}

void TfEdPurchOrderBufer::UnitPriceOnChange(TField *)
{
    changeItemPrice(0);
}

void TfEdPurchOrderBufer::UnitPriceWithVATOnChange(TField *)
{
    changeItemPrice(1);
}

void TfEdPurchOrderBufer::MarjOnChange(TField *)
{
    changeItemPrice(2);
}

void TfEdPurchOrderBufer::changeItemPrice(int Kind)
{
    const bool import = DM && DM->Gl_ImportData;
    if (pblInCalcField || (pblInFieldChange && !import)) return;
    pblInCalcField = true;
    pblInFieldChange = true;
    try {
        const bool asked = import ||
            MessageDlgEx(message("que_WantToChangeItemUnitPrice",
                                 QStringLiteral("Желаете ли да промените продажната цена на артикула?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
        if (asked) {
            double price = 0;
            int withVat = 0;
            if (Kind == 0) {
                price = cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
            } else if (Kind == 1) {
                price = cdsDetail->FieldByName(QStringLiteral("UnitPriceWithVAT"))->AsFloat();
                withVat = 1;
            } else {
                const double cost = cdsDetail->FieldByName(QStringLiteral("UnitCost_LCY"))->AsFloat();
                price = cost + cost * cdsDetail->FieldByName(QStringLiteral("Marj"))->AsFloat() / 100.0;
            }
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            const Variant args = VarArrayOf(
                {Variant(LocalData.CompanyID), Variant(text(cdsDetail, "Code")), Variant(price), Variant(withVat)});
            if (!server || server->ExecuteStoredProcedure(QStringLiteral("usp_UPDATE_N_Item_UnitPrice"), args) != 0)
                throw Exception(message("err_Update_N_Item_UnitPrice",
                                        QStringLiteral("Продажната цена на артикула не е променена!")));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.ChangeItemUnitPrice"));
    }
    pblInCalcField = false;
    pblInFieldChange = false;
}

void TfEdPurchOrderBufer::CustomUpdateActionState()
{
    TfEdBasePurchDocument::CustomUpdateActionState();
    // A buffer posts (once): the post commands are on while it is not posted.
    const bool open =
        cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() && text(cdsMaster, "Posted") != QLatin1String("1");
    if (acPostDocument) acPostDocument->SetEnabled(open);
    if (acPostAndPrintDocument) acPostAndPrintDocument->SetEnabled(open);
}

void TfEdPurchOrderBufer::CodeOnChange(TField *Sender)
{
    if (pblInCalcField || pblInFieldChange) return;
    if (text(cdsDetail, "OrderLine_Id").isEmpty()) TfEdBasePurchDocument::CodeOnChange(Sender);
}

void TfEdPurchOrderBufer::QuantityOnChange(TField *Sender)
{
    if (!text(cdsDetail, "OrderLine_Id").isEmpty()) {
        LineDiscountOnChange(Sender);
        return;
    }
    TfEdBasePurchDocument::QuantityOnChange(Sender);
}

bool TfEdPurchOrderBufer::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    if ((CheckEdit || CheckDelete) && cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() &&
        cdsMaster->State() != dsInsert && text(cdsMaster, "Posted") == QLatin1String("1")) {
        if (dbgDetail) dbgDetail->SetReadOnly(true);
        return false;
    }
    return TfEdBasePurchDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}

bool TfEdPurchOrderBufer::OnSaveBeforeGetData()
{
    if (!DM || !DM->GetServerMethods()) return false;
    const QString sql =
        QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
            .arg(QuotedStr(text(cdsMaster, "Id")), QuotedStr(text(cdsMaster, "Comp_Id")), QStringLiteral("8"));
    try {
        return DM->GetServerMethods()->ExecuteSQLScript(sql) == 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.OnSaveBeforeGetData"));
        MessageDlgEx(message("err_RecalcDocument", QStringLiteral("Грешка при преизчисляване на документа! %s"))
                         .replace(QLatin1String("%s"), errorText(e)),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return false;
    }
}

bool TfEdPurchOrderBufer::ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId,
                                          bool OnlyLines, bool AlwaysAppend, Variant *DetailFilter)
{
    const bool copied =
        TfEdBasePurchDocument::ProcessCopyData(SrcDocId, TemplateId, SrcFormId, OnlyLines, AlwaysAppend, DetailFilter);
    try {
        const int operation = OpenedOperation();
        if (operation >= 0) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            if (TField *name = cdsMaster->FindField(QStringLiteral("OperationName")))
                name->SetAsString(OperationName(operation));
            if (TField *op = cdsMaster->FindField(QStringLiteral("Operation"))) op->SetAsInteger(operation);
        }
        // The lines the operation takes nothing of are not the buffer's.
        cdsDetail->DisableControls();
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            TField *quantity = cdsDetail->FindField(QStringLiteral("Quantity"));
            if (quantity && quantity->AsFloat() == 0)
                cdsDetail->Delete();
            else
                cdsDetail->Next();
        }
        cdsDetail->First();
        cdsDetail->EnableControls();
    } catch (const std::exception &e) {
        cdsDetail->EnableControls();
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.ProcessCopyData"));
    }
    return copied;
}

void TfEdPurchOrderBufer::acPostDocumentExecute(TObject *Sender)
{
    TfEdBasePurchDocument::acPostDocumentExecute(Sender);
    if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    post(false);
}

void TfEdPurchOrderBufer::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfEdBasePurchDocument::acPostAndPrintDocumentExecute(Sender);
    // A buffer whose save failed is neither posted nor printed.
    if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    post(true);
}

void TfEdPurchOrderBufer::post(bool AndPrint)
{
    if (text(cdsMaster, "CheckStatus") == QLatin1String("1")) {
        MessageDlgEx(message("err_PostPurchOrd_InCheck",
                             QStringLiteral("Буфер %1 е изпратен за проверка в склада и проверката не е приключила: "
                                            "не може да се осчетоводи."))
                         .replace(QLatin1String("%1"), text(cdsMaster, "DocumentNo")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    ::Screen()->SetCursor(crHourGlass);
    struct TCursorBack {
        ~TCursorBack() { ::Screen()->SetCursor(crDefault); }
    } cursorBack;
    int operation = PostingOperation();
    if (operation < 0)
        operation = DoShowSelectOptionsForm(
            this,
            message("str_PurchOrderPostDocumentOptions",
                    QStringLiteral("Получаване,Връщане,Отказване,Фактуриране,Получаване и фактура")),
            4, message("str_Oschetovodqvane", QStringLiteral("Осчетоводяване")));
    if (operation < 0) return;
    if (operation != 2 && operation != 4 && IsThereItemFreeLines(cdsDetail)) {
        MessageDlgEx(message("err_CanNotPostPurchFreeLines",
                             QStringLiteral("Буферът има редове без поръчка: такива редове се осчетоводяват само с "
                                            "отказване или с получаване и фактура.")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    if (!DM || !DM->GetServerMethods()) return;
    const QString id = text(cdsMaster, "Id");
    Variant created = Variant::Null();
    int result = -1;
    try {
        result = DM->GetServerMethods()->PostPurchOrder(id, created, qint8(operation));
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The server's refusal is shown: nothing was posted.
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acPostDocumentExecute"));
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    if (result < 0) {
        MessageDlgEx(message("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !")), mtError,
                     MsgButtons({mbOK}), HelpContext());
        return;
    }
    if (acRefresh) acRefresh->Execute();
    if (auto *caller = dynamic_cast<IBaseIntf *>(GetFormCaller())) caller->Refresh();
    if (!AndPrint || !VarIsArray(created)) return;
    const int lo = VarArrayLowBound(created);
    const int forms[] = {kPostedReceiptPrintForm, kPostedReturnPrintForm, kPostedInvoicePrintForm};
    for (int k = 0; k < 3 && lo + k <= VarArrayHighBound(created); ++k) {
        const QString doc = VarToStr(created[lo + k]).trimmed();
        if (doc.isEmpty()) continue;
        try {
            SetRaveProject(QString(), forms[k], text(cdsMaster, "DocSubType_Id"), 1, doc);
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acPostAndPrintDocumentExecute"));
        }
    }
}

void TfEdPurchOrderBufer::acLineDetailExecute(TObject *)
{
    try {
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("D_PurchaseBufLineDetail.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_PurchaseBufLineDetail.Master_Id"), QStringLiteral("="), text(cdsMaster, "Id"))
                .And(QStringLiteral("D_PurchaseBufLineDetail.MasterLine_Id"), QStringLiteral("="),
                     text(cdsDetail, "Id"));
        RequestForm(kBufferLineDetailFormId, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr,
                    TDefaultValues(), this, this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acLineDetailExecute"));
    }
}

void TfEdPurchOrderBufer::acExportSubDetailsExecute(TObject *)
{
    TVariantArray parameter{Variant(QStringLiteral("pBuffLine_Id")), Variant(text(cdsMaster, "Id"))};
    RequestForm(kBufferDetailListFormId, {so_Normal}, Variant::Null(), Variant::Null(),
                Variant(TVariantArray{Variant(parameter)}), nullptr, TDefaultValues(), nullptr, nullptr);
}

namespace {

constexpr int kVendorDocumentsFormId = 11710;
constexpr int kItemChargeAssignmentFormId = 10600;
constexpr int kPurchaseProtocolFormId = 11001;

// The value of a read's answer: a row of one column is the value itself, of several an array.
QList<Variant> rowOf(const Variant &v)
{
    QList<Variant> out;
    if (!VarIsArray(v)) {
        out << v;
        return out;
    }
    for (int i = VarArrayLowBound(v); i <= VarArrayHighBound(v); ++i) out << Variant(v[i]);
    return out;
}

// A figure of the vendor's answer (a point before the decimals); raises naming it when it is no number.
double figure(const QString &Text, const QString &What, const QString &Code)
{
    QString t = Text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw Exception(
            QStringLiteral("Редът на доставчика за \"%1\" има %2 \"%3\", което не е число.").arg(Code, What, Text));
    return v;
}

}   // namespace

void TfEdPurchOrderBufer::acGetDocFromVendorExecute(TObject *)
{
    const QString vendor = text(cdsMaster, "Contragent_Id");
    if (vendor.isEmpty()) {
        MessageDlgEx(message("err_NoCntrFound_K5Service",
                             QStringLiteral("Изберете доставчик, преди да изтеглите "
                                            "документ от него.")),
                     mtError, MsgButtons({mbOK}), 1);
        return;
    }
    if (!DM || !DM->GetServerMethods()) return;
    Variant row;
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("N_PartnerConnectionList.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("N_PartnerConnectionList.Contragent_Id"), QStringLiteral("="), vendor)
            .And(QStringLiteral("N_PartnerConnectionList.BusinessGroup_Id"), QStringLiteral("="), LocalData.BGId);
    const int n = DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_PartnerConnectionList"),
                                                       QStringLiteral("URLAddress,UserName,Password,ValidUntil"),
                                                       filter, row, false);
    const QList<Variant> values = n == 1 ? rowOf(row) : QList<Variant>();
    if (values.size() < 4) {
        MessageDlgEx(message("err_GetPartnerConnList",
                             QStringLiteral("Няма настройки за връзка с доставчика за фирмата и бизнес групата.")),
                     mtError, MsgButtons({mbOK}), 1);
        return;
    }
    // A connection is used through its last day.
    if (!VarIsNullOrEmpty(values[3]) && !VarToStr(values[3]).trimmed().isEmpty() &&
        std::floor(double(Date())) > std::floor(double(VarToDateTime(values[3])))) {
        MessageDlgEx(message("err_PartnerConnectionExpired", QStringLiteral("Връзката с доставчика е изтекла.")),
                     mtError, MsgButtons({mbOK}), 1);
        return;
    }
    sURLAddress = VarToStr(values[0]).trimmed();
    sUserName = VarToStr(values[1]);
    sPassword = VarToStr(values[2]);
    bool inSelector = false;
    TSelectionList chosen;
    TDefaultValues defaults;
    defaults.append({QStringLiteral("URLAddress"), Variant(sURLAddress)});
    defaults.append({QStringLiteral("UserName"), Variant(sUserName)});
    defaults.append({QStringLiteral("Password"), Variant(sPassword)});
    int shown = 2;
    try {
        shown = GetControlSelector(kVendorDocumentsFormId,
                                   QStringLiteral("DocumentDate,DueDate,PayMethod_id,Currency_Id,Comment,DocumentNo"),
                                   Variant::Null(), Variant::Null(), false,
                                   {edtVendorDocDate.get(), edtVendorDueDate.get(), edtVendorPayMethod.get(),
                                    edtVendorCurrency.get(), edtVendorComment.get(), edtVendorDocNo.get()},
                                   inSelector, chosen, true, {so_SelectSingle}, defaults, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acGetDocFromVendorExecute"));
    }
    // Without the list of the vendor's documents nothing can be chosen: the user is told so.
    if (shown == 2)
        MessageDlgEx(QStringLiteral("Списъкът с документите на доставчика (%1) не може да се отвори.")
                         .arg(kVendorDocumentsFormId),
                     mtError, MsgButtons({mbOK}), 1);
}

void TfEdPurchOrderBufer::edtVendorDocNoChange(TObject *)
{
    TVendorDocument doc;
    doc.DocumentNo = edtVendorDocNo->Text().trimmed();
    doc.DocumentDate = edtVendorDocDate->Text().trimmed();
    doc.DueDate = edtVendorDueDate->Text().trimmed();
    doc.Currency = edtVendorCurrency->Text().trimmed();
    doc.Comment = edtVendorComment->Text().trimmed();
    // The boxes are emptied first, so the same document chosen again downloads again.
    const auto handler = edtVendorDocNo->OnChange;
    edtVendorDocNo->OnChange = nullptr;
    edtVendorDocNo->SetText(QString());
    edtVendorDocNo->OnChange = handler;
    for (TEdit *e : {edtVendorDocDate.get(), edtVendorDueDate.get(), edtVendorPayMethod.get(), edtVendorCurrency.get(),
                     edtVendorComment.get()})
        e->SetText(QString());
    if (!doc.DocumentNo.isEmpty()) DownloadVendorDocument(doc);
}

bool TfEdPurchOrderBufer::DownloadVendorDocument(const TVendorDocument &Doc)
{
    const QString kProc = QStringLiteral("TfEdPurchOrderBufer.edtVendorDocNoChange");
    QList<TVendorLine> lines;
    ::Screen()->SetCursor(crHourGlass);
    try {
        TCorvanRecords records;
        QString errMsg;
        const int result =
            GetICorvanAPI(false, sURLAddress).GetInvoiceLines(sUserName, sPassword, Doc.DocumentNo, records, errMsg);
        if (result != 0) {
            ::Screen()->SetCursor(crDefault);
            const QString why = errMsg.trimmed().isEmpty()
                ? QStringLiteral("Доставчикът отказа документ %1 (отговор %2).").arg(Doc.DocumentNo).arg(result)
                : errMsg;
            TELException(why, kProc);
            MessageDlgEx(why, mtError, MsgButtons({mbOK}), 1);
            return false;
        }
        for (const QVariantMap &r : records) {
            TVendorLine l;
            l.Code = r.value(QStringLiteral("Code")).toString().trimmed();
            l.Description = r.value(QStringLiteral("Description")).toString();
            l.Quantity = r.value(QStringLiteral("Quantity")).toString();
            l.Price = r.value(QStringLiteral("SinglePriceWithoutVAT")).toString();
            l.Discount = r.value(QStringLiteral("LineDiscount")).toString();
            l.Type = r.value(QStringLiteral("Type")).toString().trimmed().toInt();
            lines << l;
        }
    } catch (const std::exception &e) {
        ::Screen()->SetCursor(crDefault);
        const QString why = QStringLiteral("%1 -> Не беше установена връзка със сървиса! %2")
                                .arg(text(cdsMaster, "N_Contragent_Name"), errorText(e));
        TELException(why, kProc);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), 1);
        return false;
    }
    QStringList missing;
    pblSelectorWithoutLike = true;
    pblInFieldChange = false;
    bool placed = false;
    try {
        PlaceVendorLines(Doc, lines, missing);
        placed = true;
    } catch (const std::exception &e) {
        ::Screen()->SetCursor(crDefault);
        TELException(errorText(e), kProc);
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), 1);
    }
    pblSelectorWithoutLike = false;
    ::Screen()->SetCursor(crDefault);
    if (placed && !missing.isEmpty())
        SimulateMessageFromServer(
            message("err_MissingItemsFromAPI", QStringLiteral("Следните артикули не бяха намерени в базата данни:")) +
                QStringLiteral("\r\n") + missing.join(QStringLiteral("\r\n")),
            -1, true);
    return placed;
}

void TfEdPurchOrderBufer::PlaceVendorLines(const TVendorDocument &Doc, const QList<TVendorLine> &Lines,
                                           QStringList &Missing)
{
    if (!DM || !DM->GetServerMethods()) throw Exception(QStringLiteral("Няма връзка със сървъра."));
    if (!CheckDataModification(true, false, false))
        throw Exception(QStringLiteral("Буферът е осчетоводен: в него не се изтеглят документи."));
    // What the user typed stays the buffer's before the vendor's lines come in.
    bool pending = false;
    for (const TCDSOptions &used : pblUsedCDS)
        if (TClientDataSet *ds = used.CDS; ds && ds->Active() && (editing(ds) || ds->ChangeCount() > 0)) pending = true;
    if (pending) {
        acSaveExecute(acSave.get());
        if (!pblSuccessSave) throw Exception(QStringLiteral("Буферът не е записан: документът не е изтеглен."));
    }
    TrdmCorvanClient *server = DM->GetServerMethods();
    const QString vendorCode = text(cdsMaster, "N_Contragent_Code");
    struct TOpen {
        QString Type, Measure, SerialNo, PartNo, Code, Id, OrderNo;
        double Open = 0;
    };
    QList<TOpen> open;
    QHash<QString, QPair<QString, QString>> resolved;
    auto resolve = [&](const QString &code, const QString &description) {
        if (auto it = resolved.constFind(code); it != resolved.constEnd()) return it.value();
        const QString call = message("usp_GetItemFromAPI", QStringLiteral("usp_GetItemFromAPI")) + QLatin1Char(' ') +
            QStringList({QuotedStr(code), QuotedStr(LocalData.CompanyID), QuotedStr(description), QuotedStr(QString()),
                         QuotedStr(QString()), QuotedStr(QString()), QuotedStr(QString()),
                         QuotedStr(QStringLiteral("0")), QuotedStr(QStringLiteral("0")), QuotedStr(vendorCode)})
                .join(QLatin1Char(','));
        Variant answer;
        const QString failed = message("err_GettingItemInfoFromVendor",
                                       QStringLiteral("Грешка при извличане на данни за артикул от доставчик."));
        if (server->RequestValue(-1, call, QStringLiteral("Status,Item_Id"), Variant::Null(), answer, false) != 1)
            throw Exception(failed + QLatin1Char(' ') + code);
        const QList<Variant> row = rowOf(answer);
        const QPair<QString, QString> out{VarToStr(row.value(0)).trimmed(), VarToStr(row.value(1)).trimmed()};
        if (out.first == QLatin1String("-1")) throw Exception(out.second.isEmpty() ? failed : out.second);
        resolved.insert(code, out);
        return out;
    };
    // The checks that can fail come before anything changes: the figures, the resolutions, the open order lines.
    for (const TVendorLine &l : Lines) {
        figure(l.Quantity, QStringLiteral("количество"), l.Code);
        figure(l.Price, QStringLiteral("цена"), l.Code);
        figure(l.Discount, QStringLiteral("отстъпка"), l.Code);
        if (l.Type == 0 || l.Type == 1) resolve(l.Code, l.Description);
    }
    {
        Variant rows;
        const Variant filter = FilterRows()
                                   .Where(QStringLiteral("D_PurchHeader.Contragent_Id"), QStringLiteral("="),
                                          text(cdsMaster, "Contragent_Id"))
                                   .And(QStringLiteral("D_PurchHeader.BusinessGroup_Id"), QStringLiteral("="),
                                        text(cdsMaster, "BusinessGroup_Id"));
        const int n = server->RequestValue(369, QString(),
                                           QStringLiteral("Type,Measure_Id,SerialNo,PartNo,Code,DirectUnitCost_ACY,Id,"
                                                          "CalculatedQTY,LineDiscount,Quantity,ReturnedQty,ReceivedQty,"
                                                          "RejectedQty,DocumentNo"),
                                           filter, rows, true);
        if (n < 0) throw Exception(QStringLiteral("Отворените редове на поръчките към доставчика не са прочетени."));
        if (n > 0 && VarIsArray(rows))
            for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
                const QList<Variant> r = rowOf(Variant(rows[i]));
                if (r.size() < 14) continue;
                auto num = [&r](int k) { return VarIsNullOrEmpty(r[k]) ? 0.0 : VarToStr(r[k]).toDouble(); };
                TOpen o{VarToStr(r[0]),           VarToStr(r[1]), VarToStr(r[2]), VarToStr(r[3]),
                        VarToStr(r[4]).trimmed(), VarToStr(r[6]), VarToStr(r[13])};
                o.Open = num(9) + num(10) - num(11) - num(12) - num(7);
                open << o;
            }
    }
    struct TFree {
        int Type;
        QString Code, Price, Discount;
        double Quantity;
    };
    QList<TFree> free;
    const int before = cdsDetail->RecordCount();
    cdsDetail->DisableControls();
    try {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        if (TField *f = cdsMaster->FindField(QStringLiteral("VendorInvoiceNo"))) f->SetAsString(Doc.DocumentNo);
        if (TField *f = cdsMaster->FindField(QStringLiteral("PriceIncludingVAT"))) f->SetAsInteger(0);
        for (const auto &[field, value] : {std::pair<const char *, QString>{"DocumentDate", Doc.DocumentDate},
                                           {"DueDate", Doc.DueDate},
                                           {"Currency_Id", Doc.Currency},
                                           {"Comment", Doc.Comment}})
            if (TField *f = cdsMaster->FindField(QString::fromLatin1(field)); f && !value.isEmpty())
                f->SetAsString(value);
        auto append = [this](int type, const QString &code, double quantity, const QString &price,
                             const QString &discount, const TOpen *row) {
            cdsDetail->Append();
            cdsDetail->FieldByName(QStringLiteral("Type"))->SetAsInteger(type);
            cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(code);
            cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(quantity);
            if (row && !row->Measure.isEmpty())
                if (TField *f = cdsDetail->FindField(QStringLiteral("Measure_Id"))) f->SetAsString(row->Measure);
            cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->SetAsFloat(figure(price, QString(), code));
            cdsDetail->FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(figure(discount, QString(), code));
            if (row) {
                cdsDetail->FieldByName(QStringLiteral("OrderLine_Id"))->SetAsString(row->Id);
                for (const auto &[field, value] : {std::pair<const char *, QString>{"Description2", row->OrderNo},
                                                   {"SerialNo", row->SerialNo},
                                                   {"PartNo", row->PartNo}})
                    if (TField *f = cdsDetail->FindField(QString::fromLatin1(field)); f && !value.isEmpty())
                        f->SetAsString(value);
            }
            cdsDetail->Post();
        };
        for (const TVendorLine &l : Lines) {
            const int type = l.Type == 0 ? 1 : l.Type == 6 ? 5 : l.Type;
            const double quantity = figure(l.Quantity, QString(), l.Code);
            if (type != 1) {
                append(type, l.Code, quantity, l.Price, l.Discount, nullptr);
                continue;
            }
            const QPair<QString, QString> item = resolve(l.Code, l.Description);
            if (item.first != QLatin1String("1")) {
                Missing << (item.second.isEmpty() ? l.Code : item.second);
                continue;
            }
            double left = quantity;
            for (TOpen &o : open) {
                if (left <= 0) break;
                if (o.Code.compare(item.second, Qt::CaseInsensitive) != 0 || o.Open <= 0) continue;
                const double take = std::min(o.Open, left);
                o.Open -= take;
                left -= take;
                append(1, item.second, take, l.Price, l.Discount, &o);
            }
            if (left > 0) {
                bool merged = false;
                for (TFree &f : free)
                    if (f.Code == item.second && f.Price.trimmed() == l.Price.trimmed()) {
                        f.Quantity += left;
                        merged = true;
                        break;
                    }
                if (!merged) free << TFree{type, item.second, l.Price, l.Discount, left};
            }
        }
        for (const TFree &f : free) append(f.Type, f.Code, f.Quantity, f.Price, f.Discount, nullptr);
    } catch (...) {
        // All or none: the buffer goes back to what is stored.
        for (TClientDataSet *ds :
             {static_cast<TClientDataSet *>(cdsDetail.get()), static_cast<TClientDataSet *>(cdsMaster.get())}) {
            if (editing(ds)) ds->Cancel();
            if (ds->ChangeCount() > 0) ds->CancelUpdates();
        }
        cdsDetail->EnableControls();
        Missing.clear();
        throw;
    }
    cdsDetail->EnableControls();
    (void)before;
}

void TfEdPurchOrderBufer::acItemChargeAssigmentExecute(TObject *)
{
    try {
        if (!cdsDetail->Active() || cdsDetail->IsEmpty() || int(number(cdsDetail, "Type")) != 3) {
            MessageDlgEx(message("inf_SelectItemCharge",
                                 QStringLiteral("Изберете ред от вид допълнителен разход за "
                                                "артикул.")),
                         mtInformation, MsgButtons({mbOK}), HelpContext());
            return;
        }
        const QString id = text(cdsMaster, "Id");
        TDefaultValues defaults;
        defaults.append({QStringLiteral("TableName"), Variant(QStringLiteral("D_PurchOrderBufLine"))});
        defaults.append({QStringLiteral("Document_Id"), Variant(id)});
        defaults.append({QStringLiteral("AppliesToDoc_Id"), Variant(id)});
        defaults.append({QStringLiteral("AppliesToDocType"), Variant(int(number(cdsMaster, "DocumentType")))});
        defaults.append({QStringLiteral("UnitCost"), Variant(number(cdsDetail, "TotalValue_LCY"))});
        defaults.append({QStringLiteral("Contragent_Id"), Variant(text(cdsMaster, "Contragent_Id"))});
        defaults.append({QStringLiteral("EntryType"), Variant(0)});
        defaults.append({QStringLiteral("ItemCharge_Id"), Variant(text(cdsDetail, "Code"))});
        defaults.append({QStringLiteral("Quantity"), Variant(number(cdsDetail, "Quantity"))});
        defaults.append({QStringLiteral("DocumentLine_Id"), Variant(text(cdsDetail, "Id"))});
        const Variant restrict =
            FilterRows()
                .Where(QStringLiteral("D_ItemChargeAssignment.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_ItemChargeAssignment.Document_ID"), QStringLiteral("="), id)
                .And(QStringLiteral("D_ItemChargeAssignment.DocumentLine_Id"), QStringLiteral("="),
                     text(cdsDetail, "Id"));
        RequestForm(kItemChargeAssignmentFormId, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr,
                    defaults, this, this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acItemChargeAssigmentExecute"));
    }
}

void TfEdPurchOrderBufer::acGenerateProtocolExecute(TObject *)
{
    GenerateProtocol();
}

bool TfEdPurchOrderBufer::GenerateProtocol()
{
    const QString kProc = QStringLiteral("TfEdPurchOrderBufer.acGenerateProtocolExecute");
    auto refuse = [this, &kProc](const QString &why) {
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
        TELException(why, kProc);
        return false;
    };
    try {
        // A failed save has said why; the protocol copies the buffer as the server holds it.
        acSaveExecute(acSave.get());
        if (!DM || !DM->GetServerMethods()) return false;
        TrdmCorvanClient *server = DM->GetServerMethods();
        ::Screen()->SetCursor(crHourGlass);
        Variant found;
        const int n = server->RequestValue(
            0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="),
                     Variant(kPurchaseProtocolFormId))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
            found, true);
        QString templateId;
        if (n == 1 && VarIsArray(found)) {
            const QList<Variant> row = rowOf(Variant(found[VarArrayLowBound(found)]));
            templateId = VarToStr(row.value(0)).trimmed();
        }
        if (templateId.isEmpty())
            return refuse(message("err_NotFountCopyTemplate", QStringLiteral("Не е намерен шаблон за копиране!")) +
                          QStringLiteral("\r\n") +
                          message("err_NoUniqueRecord", QStringLiteral("Не е намерен уникален запис!")) +
                          QStringLiteral("\r\n") +
                          message("inf_CallSystemAdministrator",
                                  QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на "
                                                 "проблема!")));
        Variant setup;
        const int m = server->RequestValue(
            0, QStringLiteral("C_GLSetup"), QStringLiteral("VATBus_PostingGroup,VATProd_PostingGroup"),
            FilterRows().Where(QStringLiteral("C_GLSetup.Id"), QStringLiteral("="), LocalData.CompanyID), setup, false);
        const QList<Variant> groups = m == 1 ? rowOf(setup) : QList<Variant>();
        const QString vatBus = VarToStr(groups.value(0)).trimmed(), vatProd = VarToStr(groups.value(1)).trimmed();
        if (vatBus.isEmpty() || vatProd.isEmpty())
            return refuse(message("err_GLSetupNoPostingGroupInfo",
                                  QStringLiteral("В настройката на главната книга няма ДДС групи за осчетоводяване.")));
        TDefaultValues defaults;
        defaults.append({QStringLiteral("Currency_Id"), Variant(LocalData.LocalCurrency), 0});
        defaults.append({QStringLiteral("Currency_Id"), Variant(LocalData.LocalCurrency), 1});
        defaults.append({QStringLiteral("PriceIncludingVAT"), Variant(0), 0});
        defaults.append({QStringLiteral("AllowInvoiceDiscount"), Variant(0), 1});
        defaults.append({QStringLiteral("LineDiscount_Percent"), Variant(0), 1});
        defaults.append({QStringLiteral("VATBuspostGroup_Id"), Variant(vatBus), 1});
        defaults.append({QStringLiteral("VATProdPostGroup_Id"), Variant(vatProd), 1});
        defaults.append({QStringLiteral("VATBusPostGroup_Id"), Variant(vatBus), 0});
        RequestForm(kPurchaseProtocolFormId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr,
                    defaults, nullptr, this);
        TComponent *protocol = nullptr;
        for (int i = 0; i < ::Screen()->FormCount() && !protocol; ++i)
            if (auto *b = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i)); b && b->GetFormCaller() == this)
                protocol = ::Screen()->Forms(i);
        if (!protocol)
            return refuse(QStringLiteral("Протоколът за покупка (%1) не може да се отвори: буферът остава отворен.")
                              .arg(kPurchaseProtocolFormId));
        if (auto *b = dynamic_cast<IBaseIntf *>(protocol)) {
            b->ProcessCopyData(text(cdsMaster, "Id"), templateId, pblForm_Id, false, true, nullptr);
            b->SetFormCaller(nullptr);
        }
        ::Screen()->SetCursor(crDefault);
        Close();
        return true;
    } catch (const EAbort &) {
        ::Screen()->SetCursor(crDefault);
        throw;
    } catch (const std::exception &e) {
        ::Screen()->SetCursor(crDefault);
        TELException(errorText(e), kProc);
    }
    return false;
}
