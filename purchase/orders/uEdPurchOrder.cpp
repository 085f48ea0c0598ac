/*
 * Runs the purchase order editor: keeps header and lines consistent while they are typed, starts
 * receiving, returning, rejecting and invoicing, and exchanges orders and confirmations with the
 * vendor. AttachDynamicEvents binds the field handlers; pblInFieldChange and pblInCalcField mark
 * the screen's own writes. CallPurchOrderBuffer stores a quantity per line and copies the order
 * into a buffer form that replaces this one. A confirmation file goes through ReadConfirmationFile
 * into ApplyConfirmation, beside the ordered figures, and acAcceptConfirmationExecute later moves
 * it over them. Steps that write to a confirmed order raise pblStatusChange around the save.
 */
#include "purchase/orders/uEdPurchOrder.h"
#include "purchase/orders/uEdPurchOrderBufer.h"
#include "purchase/documents/uPurchCallculations.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/CorvanAPI.h"
#include "base/exchange/uImportEntry.h"
#include "base/exchange/uImportUtils.h"
#include "base/exchange/uImportWizard.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/uCorvanUtilsQuantities.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <memory>

// A handler named in an "on" line of this text needs its SCREEN_HANDLER entry in the list below
// it. FormCreate and FormShow look up btnSetCurrencyFactor and the two labels by these names, so a
// rename has to be made in both places.
CORVAN_SCREEN(TfEdPurchOrder, R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
set acReCalcDocument ShortCut=F9
set acAddAdvancePayment Visible=true
set acPostDocument Hint="Осчетоводяване на документа"
object acReceive: TAction in AcListBase Caption="Получаване"
object acReturn: TAction in AcListBase Caption="Връщане"
object acReject: TAction in AcListBase Caption="Отказване"
object acInvoice: TAction in AcListBase Caption="Фактуриране"
object acReceiveAndInvoice: TAction in AcListBase Caption="Получаване и фактура"
object acUnLockOrder: TAction in AcListBase Caption="Повторно отваряне на поръчка"
object acPurchOrderDetail: TAction in AcListBase Caption="Детайли на ред"
object acSendtoVendor: TAction in AcListBase Caption="Изпрати към доставчик"
object acAcceptConfirmation: TAction in AcListBase Caption="Приеми к-во, цени потвърждение"
object acConfirmOrder: TAction in AcListBase Caption="Импорт на потвърждение"
object pmFunctions: TPopupMenu
object miReceive: TMenuItem in pmFunctions Action=acReceive
object miReturn: TMenuItem in pmFunctions Action=acReturn
object miReject: TMenuItem in pmFunctions Action=acReject
object miInvoice: TMenuItem in pmFunctions Action=acInvoice
object miFunctionsSep: TMenuItem in pmFunctions Caption="-"
object miReceiveAndInvoice: TMenuItem in pmFunctions Action=acReceiveAndInvoice
object miUnLockOrder: TMenuItem in pmDocument Action=acUnLockOrder
object miPurchOrderDetail: TMenuItem in pmLine Action=acPurchOrderDetail
object miSendtoVendor: TMenuItem in pmDocument Action=acSendtoVendor
object miConfirmOrder: TMenuItem in pmDocument Action=acConfirmOrder
object miAcceptConfirmation: TMenuItem in pmDocument Action=acAcceptConfirmation
object miStatistics: TMenuItem in pmDocument Caption="Статистика"
object miComments: TMenuItem in pmDocument Caption="Коментари"
object miItemChargeAssigment: TMenuItem in pmLine Caption="Разпределение на доп. разходи"
object bntFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alRight Width=90 PopupMenu=pmFunctions
on bntFunctions.OnClick btnFunctionsClick
on acReceive.OnExecute acReceiveExecute
on acReturn.OnExecute acReturnExecute
on acReject.OnExecute acRejectExecute
on acInvoice.OnExecute acInvoiceExecute
on acReceiveAndInvoice.OnExecute acReceiveAndInvoiceExecute
on acUnLockOrder.OnExecute acUnLockOrderExecute
on acPurchOrderDetail.OnExecute acPurchOrderDetailExecute
on acSendtoVendor.OnExecute acSendtoVendorExecute
on acAcceptConfirmation.OnExecute acAcceptConfirmationExecute
on acConfirmOrder.OnExecute acConfirmOrderExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Поръчка"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field DocStatus "Статус" combo
field N_SubDocument_Code "Подвид документ" edit
field N_SubDocument_Name "Име на подвид" edit
field N_Contragent_Code "Код на доставчик" selector
field N_Contragent_Name "Име на доставчик" edit Width=320
field N_Contragent_Bulstat "ЕИК" edit
field OrderDate "Дата на поръчка" date
field VendorShipmentNo "Стокова разписка на доставчика" edit
field Currency_Id "Валута" edit
object btnSetCurrencyFactor: TButton in tsMainData Action=acSetCurrencyFactor Width=24 Height=22 \
    Hint="Промяна на курса на валутата" ShowHint=true
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue "Стойност без ДДС" number
field TotalVat "Стойност с ДДС" number
tab pcMaster tsFinanceData "Финансови данни"
field DueDate "Падеж" date
field PayMethod_Id "Начин на плащане" edit
field PayTerm_Id "Условие за плащане" edit
field Currency_Id "Валута" edit
field CurrencyFactor "Курс" number
field VatValue "ДДС" number
field TotalValue_LCY "Стойност без ДДС (лв.)" number
field TotalVAT_LCY "Стойност с ДДС (лв.)" number
tab pcMaster tsAdditionalData "Други данни"
field AbsoluteNo "Абсолютен номер" edit
field BusinessGroup_Id "Бизнес група" edit
field C_User_Id "Потребител" edit
field User_Id "Отговорен потребител" edit
field SalesPerson_Id "Търговец" edit
field ExpectedReceiptDate "Очаквана дата на доставка" date
field RequestedReceiptDate "Желана дата на доставка" date
field VendorOrderNo "Номер при доставчика" edit
field AutoOrderStartDate "Потвърдена на" edit
field Comment "Забележка" memo
field C_Datetime "Последна промяна" edit
object lblRequestedReceiptHour: TLabel in tsAdditionalData Caption="Желан час на доставка" Left=8 Top=440 Width=160
object dtpRequestedReceiptHour: TDBDateTimePicker in tsAdditionalData DataSource=dsMaster \
    DataField=RequestedReceiptHour Kind=dtkTime Format="HH:mm" Left=180 Top=436 Width=90 Height=24
object lblLedgerSubjectType: TLabel in tsAdditionalData Caption="Описание ДДС дневник" Left=8 Top=0 Width=160
object cbxLedgerSubjectType: TComboBox in tsAdditionalData Left=180 Top=0 Width=200 Height=24 \
    Hint="Описание ДДС дневник" ShowHint=true
on cbxLedgerSubjectType.OnChange cbxLedgerSubjectTypeChange
)~",
              {SCREEN_HANDLER(TfEdPurchOrder, acAcceptConfirmationExecute),
               SCREEN_HANDLER(TfEdPurchOrder, cbxLedgerSubjectTypeChange),
               SCREEN_HANDLER(TfEdPurchOrder, acConfirmOrderExecute), SCREEN_HANDLER(TfEdPurchOrder, btnFunctionsClick),
               SCREEN_HANDLER(TfEdPurchOrder, acReceiveExecute), SCREEN_HANDLER(TfEdPurchOrder, acReturnExecute),
               SCREEN_HANDLER(TfEdPurchOrder, acRejectExecute), SCREEN_HANDLER(TfEdPurchOrder, acInvoiceExecute),
               SCREEN_HANDLER(TfEdPurchOrder, acReceiveAndInvoiceExecute),
               SCREEN_HANDLER(TfEdPurchOrder, acUnLockOrderExecute),
               SCREEN_HANDLER(TfEdPurchOrder, acPurchOrderDetailExecute),
               SCREEN_HANDLER(TfEdPurchOrder, acSendtoVendorExecute)});

namespace {

// The buffer form's number serves twice: it is the target form when the copy template is searched,
// and the form that CallPurchOrderBuffer opens.
constexpr int kBufferFormId = 10501;
constexpr int kOrderLineDetailFormId = 3250;
constexpr int kConfirmationImportFormId = 4151;

// True while the current record is open for writing. Callers test it before Edit, so that a record
// already being edited or inserted is not opened a second time.
bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// Reads a figure without failing: a null dataset, an absent field and a null value all give 0.
// Where null and 0 differ in meaning, as with ConfirmQuantity, the callers test the field itself.
double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The text counterpart of number(): a missing dataset, field or value gives an empty string, and
// the rest is trimmed, so isEmpty() also covers a value of blanks.
QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// The fallback for the key is the built-in text when there is one, and otherwise the wording given
// by the caller. MessageTextOr receives that choice as its default.
QString message(const char *key, const QString &fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? fallback : builtIn);
}

// The platform's Exception carries its text as a string of its own, so it is preferred. For other
// exceptions what() is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

}   // namespace

TfEdPurchOrder::~TfEdPurchOrder() = default;

// Works out how much of a line an operation can still take, from the totals the line already
// carries. Type 1 lines are items that are received before they are invoiced; other types have no
// receipt step, which is why receive and return give them 0.
double TfEdPurchOrder::CalculatedQuantity(int Operation, int Type, double Quantity, double Received, double Invoiced,
                                          double Rejected)
{
    const bool item = Type == 1;
    double q = 0;
    switch (Operation) {
    case opReceive:
        // What is still to come: 10 ordered, 4 received and 1 rejected leave 5.
        q = item ? Quantity - Received - Rejected : 0;
        break;
    case opReturn:
        // Only goods received and not yet invoiced can go back: 4 received and 3 invoiced leave 1.
        q = item ? Received - Invoiced : 0;
        break;
    case opReject:
        // Rejecting takes the whole open rest, for a line of any type: 10 ordered, 4 received and
        // 1 rejected leave 5 to reject.
        q = Quantity - Received - Rejected;
        break;
    case opInvoice:
        // An item is invoiced up to what has arrived: 4 received and 3 invoiced give 1. A line of
        // another type is invoiced from the order itself: 10 ordered, 3 invoiced and 1 rejected
        // give 6.
        q = item ? Received - Invoiced : Quantity - Invoiced - Rejected;
        break;
    case opReceiveAndInvoice:
        // Both steps happen together, so the open rest of the order counts and the received
        // quantity is not required first. Goods that were received earlier but not invoiced are
        // not part of this figure.
        q = Quantity - Received - Rejected;
        break;
    default:
        q = 0;
    }
    // A line that went over its quantity must not yield a negative figure: 10 ordered and 12
    // received make -2, which becomes 0.
    return q > 0 ? q : 0;
}

// Prepares what does not depend on a loaded order: the attachment type, the place of the currency
// button and the captions of the side panels. The base runs first, since the editors looked up
// here have to exist.
void TfEdPurchOrder::FormCreate(TObject *Sender)
{
    TfEdBasePurchDocument::FormCreate(Sender);
    prvAttachDocumentType = 22;   // the attached files of purchase orders
    prvCalledBuffer = false;
    // "$" stands right of the currency's editor on the main page.
    if (auto *dollar = dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnSetCurrencyFactor"))))
        if (const TFieldLine *currency = FieldLine(QStringLiteral("Currency_Id")))
            if (auto *editor = dynamic_cast<TControl *>(currency->Editor)) {
                // The parent is changed before the bounds are set, because Left and Top count from
                // the parent. The button then starts 4 pixels after the editor's right edge and
                // takes its height.
                dollar->SetParent(editor->Parent());
                dollar->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
            }
    // The order of the vendor entries matters to ContragentFieldOnChange, which writes the
    // available credit by position and not by caption.
    SetPurchasePanels(QStringLiteral("Доставчици "),
                      {{"Карта", ptText, 0, true},
                       {"Разполагаем кредит", ptText, 1, false},
                       {"Просрочени задълж.", ptText, 3, false},
                       {"История", ptText, 2, true},
                       {"Аванс. плащ.(без ДДС)", ptText, 4, false}},
                      QStringLiteral("Артикул "),
                      {{"Карта (F11)", ptText, 0, true},
                       {"История (F10)", ptText, 1, true},
                       {"Нал. по обекти (F12)", ptFloat, 2, false},
                       {"Заменими артикули", ptFloat, 3, false},
                       {"Цени", ptFloat, 4, false},
                       {"Отстъпки", ptFloat, 5, false},
                       {"Свободно количество", ptFloat, 6, false},
                       {"Количество на поръчка", ptFloat, 7, false},
                       {"Минимално к-во за поръчка", ptFloat, 0, false}});
}

// Uses the buffer editor's static VAT calculation on this order's header and lines, so both
// screens share one set of rules. An error is reported through TELException and does not reach the
// caller.
void TfEdPurchOrder::UpdateVATAmounts()
{
    // The previous flag is put back rather than cleared, because this can be called from within a
    // calculation that has already raised it.
    const bool kept = pblInCalcField;
    pblInCalcField = true;
    try {
        TfEdPurchOrderBufer::BufferVATAmounts(cdsMaster, cdsDetail);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.UpdateVATAmounts"));
    }
    pblInCalcField = kept;
}

// The advance payment is shown after the base has filled the vendor panel.
void TfEdPurchOrder::GetPanelDetailsMaster()
{
    TfEdBasePurchDocument::GetPanelDetailsMaster();
    ShowVendorAdvancePayment();
}

// Refreshes the vendor panel and its credit figure, then lets PurchContragentFieldOnChange carry
// the new vendor into the header and lines. The two parts are separate: a failure in the panel
// part is reported and the second part still runs.
void TfEdPurchOrder::ContragentFieldOnChange(TField *)
{
    // Does nothing during the screen's own calculations, on a closed header, or once the vendor
    // has been cleared.
    if (pblInCalcField || !cdsMaster->Active() || text(cdsMaster, "Contragent_Id").isEmpty()) return;
    pblInCalcField = true;
    try {
        // Stays "0.00" when there is no server, the call returns something other than 0, or the
        // answer is empty.
        QString credit = QStringLiteral("0.00");
        Variant out;
        if (DM && DM->GetServerMethods() &&
            DM->GetServerMethods()->GetContragentParams(VarArrayOf({Variant(text(cdsMaster, "Contragent_Id"))}), out) ==
                0 &&
            VarIsArray(out) && out.Count() > 0)
            credit = FormatFloat(QStringLiteral("0.00"), SafeFloatDef(out[VarArrayLowBound(out)], 0));
        // The refresh comes before the credit is written, so that it cannot put its own value over
        // the figure.
        GetPanelDetailsMaster();
        // Items count from 0, so Items(1) is the second vendor entry. The counts are tested first
        // because the panel may have been built with fewer entries.
        if (ibFloat && ibFloat->PanelCount() > 0 && ibFloat->Panels(0)->ItemCount() > 1)
            ibFloat->Panels(0)->Items(1)->SetTextValue(credit);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.ContragentFieldOnChange"));
    }
    // The flag was false on entry, as the guard at the top shows, so it can simply be cleared. It
    // has to be down before it is passed to the calculation below.
    pblInCalcField = false;
    PurchContragentFieldOnChange(cdsMaster, cdsDetail, pblInCalcField, true);
}

// Fills the line from the chosen item and then refreshes the item panels, which need the new code.
// The check of pblInFieldChange lets other methods write Code without this reaction, as
// ApplyConfirmation does for a row whose item is unknown.
void TfEdPurchOrder::CodeOnChange(TField *)
{
    if (pblInFieldChange) return;
    PurchCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, true);
    GetPanelDetails();
}

// Finishes the layout that needs the built pages, and fills the ledger descriptions. A failure to
// fill that list is reported and the form still opens.
void TfEdPurchOrder::FormShow(TObject *Sender)
{
    TfEdBasePurchDocument::FormShow(Sender);
    if (const TFieldLine *line = FieldLine(QStringLiteral("DocStatus"));
        line && cdsMaster->Active() && int(number(cdsMaster, "DocStatus")) == 0)
        if (auto *combo = dynamic_cast<TControl *>(line->Editor)) combo->SetColor(clWindow);
    // The hour and the ledger description as the last lines of their page, in the editors' column.
    PlaceLastOnPage(dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblRequestedReceiptHour"))),
                    dtpRequestedReceiptHour.get(), 90);
    PlaceLastOnPage(dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblLedgerSubjectType"))),
                    cbxLedgerSubjectType.get());
    try {
        FillLedgerSubjectTypes(cbxLedgerSubjectType.get());
    } catch (const EAbort &) {
        // EAbort is let through ahead of the general handler, which would otherwise report a
        // deliberate stop as an error and carry on.
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.FormShow"));
    }
}

void TfEdPurchOrder::cbxLedgerSubjectTypeChange(TObject *)
{
    try {
        LedgerSubjectTypeChosen(cbxLedgerSubjectType.get());
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.cbxLedgerSubjectTypeChange"));
    }
}

// Decides whether a selector may go on; a negative result stops it. For the header's vendor fields
// it adds a question, because changing the vendor loses the prices and discounts already entered.
int TfEdPurchOrder::SetSelectorAction(TField *Sender)
{
    int result = TfEdBasePurchDocument::SetSelectorAction(Sender);
    try {
        // A refusal from the base stands without asking anything, and a field outside the header
        // is of no concern here.
        if (result < 0 || !Sender || Sender->DataSet() != cdsMaster) return result;
        const QString name = Sender->FieldName();
        if (name.compare(QLatin1String("Contragent_Id"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) != 0)
            return result;
        // Only Yes lets the change through. Closing the dialog in another way counts as No.
        if (MessageDlgEx(message("queChangeContragent",
                                 QStringLiteral("При промяна на контрагент ще загубите данните въведени за цени и "
                                                "отстъпки!\n\rЖелаете да смените цени и отстъпки?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            result = -1;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.SetSelectorAction"));
    }
    return result;
}

namespace {
// The code of the vendor the header names (empty without one).
QString vendorCode(TDataSet *Header)
{
    // Id and company are both part of the search. Without a vendor or a server connection the
    // result is empty, which FieldOnChange takes as nothing to protect.
    const QString id = text(Header, "Contragent_Id").trimmed();
    if (id.isEmpty() || !DM || !DM->GetServerMethods()) return QString();
    Variant found;
    DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("N_Contragent"), QStringLiteral("Code"),
        FilterRows()
            .Where(QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("N_Contragent.Id"), QStringLiteral("="), id),
        found, false);
    // The answer may be a plain value or an array, and for an array the first element is the code.
    return VarIsArray(found) ? VarToStr(found[found.LowBound()]) : VarToStr(found);
}
}   // namespace

// Puts the vendor question to a code typed by hand, as SetSelectorAction does for a chosen one.
// The header's Contragent_Id still names the old vendor here, so the typed code can be compared
// with it before the base handler acts on the change.
void TfEdPurchOrder::FieldOnChange(TField *Sender)
{
    if (!pblInFieldChange && Sender && Sender->DataSet() == cdsMaster &&
        Sender->FieldName().compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) == 0 &&
        !Sender->AsString().trimmed().isEmpty()) {
        // If the lookup fails, this stays empty, no question is asked and the change goes on to
        // the base.
        QString current;
        try {
            current = vendorCode(cdsMaster);
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("TfEdPurchOrder.FieldOnChange"));
        }
        // The case of letters is ignored, so retyping the same code in small letters asks nothing.
        // A header that had no vendor yet is not asked about either.
        if (!current.isEmpty() && current.compare(Sender->AsString().trimmed(), Qt::CaseInsensitive) != 0 &&
            SetSelectorAction(Sender) < 0) {
            const bool filling = pblInFieldChange;
            // Writing the old code back is itself a change of this field; the raised flag keeps it
            // from starting the question again.
            pblInFieldChange = true;
            try {
                Sender->SetAsString(current);
            } catch (const std::exception &e) {
                TELException(errorText(e), QStringLiteral("TfEdPurchOrder.FieldOnChange"));
            }
            pblInFieldChange = filling;
            // After a refusal the base handler is skipped, so nothing is recalculated for a vendor
            // that was not accepted.
            return;
        }
    }
    TfEdBasePurchDocument::FieldOnChange(Sender);
}

// prvCalledBuffer is set by CallPurchOrderBuffer just before it closes this form. The caller is
// dropped before the base runs, since the base works with whatever caller is set then.
void TfEdPurchOrder::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Handed over: the buffer took the order's caller, so the caller is not brought back.
    if (prvCalledBuffer) SetFormCaller(nullptr);
    TfEdBasePurchDocument::FormClose(Sender, Action);
}

// Fills a new header after the base has done so. Each default goes only into a field that is still
// null, so values set by the base or by the opener are kept.
void TfEdPurchOrder::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdBasePurchDocument::cdsMasterAfterInsert(DataSet);
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        // Rate 1, status 0 (open) and prices without VAT are the starting state. Status 0 is also
        // what CheckDataModification requires before it allows editing.
        for (const auto &[name, value] : {std::pair<const char *, int>{"CurrencyFactor", 1},
                                          {"DocumentType", 1},
                                          {"DocStatus", 0},
                                          {"PriceIncludingVAT", 0},
                                          {"CheckStatus", 0}})
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetAsInteger(value);
        if (TField *date = DataSet->FindField(QStringLiteral("DocumentDate")); date && date->IsNull())
            date->SetAsDateTime(Date());
        // The company's order series: PORD in company 1, PORD<company> in the others.
        if (TField *series = DataSet->FindField(QStringLiteral("Series_Id"));
            series && series->IsNull() && DM && DM->GetServerMethods()) {
            Variant value;
            // The pattern finds both forms of the series name; the company condition narrows it to
            // the one that belongs here, and inactive series are left out.
            const Variant filter =
                FilterRows()
                    .Where(QStringLiteral("N_Series.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                    .And(QStringLiteral("N_Series.Active"), QStringLiteral("="), 1)
                    .And(QStringLiteral("N_Series.Id"), QStringLiteral("LIKE"), QStringLiteral("PORD%"));
            // When no series is found, the field stays null and the insert still goes on.
            if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Series"), QStringLiteral("Id"), filter, value,
                                                     false) > 0 &&
                !VarToStr(value).trimmed().isEmpty())
                series->SetAsString(VarToStr(value).trimmed());
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.cdsMasterAfterInsert"));
    }
}

// Fills a new line the same way, only where a field is null. The header's Id is copied into
// Master_Id, so the header must already have its own Id.
void TfEdPurchOrder::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBasePurchDocument::cdsDetailAfterInsert(DataSet);
    // The base handler may serve other datasets of the form; the defaults below are meant for
    // order lines only.
    if (DataSet != cdsDetail) return;
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
        master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
    // Type 1 is an item, the kind CalculatedQuantity allows to be received.
    if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull()) type->SetAsInteger(1);
    // A new line goes at the end (the document's recalculation numbers the lines again on the save).
    if (TField *no = DataSet->FindField(QStringLiteral("Line_No")); no && no->IsNull())
        no->SetAsInteger(DataSet->RecordCount() + 1);
}

// Connects field names to handlers for the dataset given, in separate branches for header and
// lines. Names are matched as text, so a field renamed in the data has to be renamed in these
// tables too.
void TfEdPurchOrder::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBasePurchDocument::AttachDynamicEvents(DS);
    // A newly attached dataset starts with the normal locking rule, whatever an earlier step left
    // in the flag.
    pblStatusChange = false;
    using B = TfEdBasePurchDocument;
    if (DS == cdsMaster) {
        const std::pair<const char *, TFieldSlot> header[] = {{"DocSubType_Id", &B::SubDocTypeFieldOnChange},
                                                              {"Currency_Id", &B::CurrencyOnChange},
                                                              {"PayTerm_Id", &B::PayTermOnChange},
                                                              {"DocumentDate", &B::PayTermOnChange},
                                                              {"PriceIncludingVAT", &B::PriceIncudingVATOnChange},
                                                              {"BusinessGroup_Id", &B::BusinessGroupOnChange}};
        for (const auto &[name, slot] : header) BindFieldChange(DS, name, slot);
        // The slot type belongs to a base class, and C++ does not convert a pointer to a derived
        // member implicitly, hence the static_cast. It is valid because the object is a
        // TfEdPurchOrder.
        BindFieldChange(DS, "DocStatus", static_cast<TFieldSlot>(&TfEdPurchOrder::DocStatusOnChange));
    } else if (DS == cdsDetail) {
        const std::pair<const char *, TFieldSlot> lines[] = {{"Quantity", &B::QuantityOnChange},
                                                             {"DirectUnitCost_ACY", &B::LineDiscountOnChange},
                                                             {"LineDiscount", &B::LineDiscountOnChange},
                                                             {"LineDiscountAmount", &B::LineDiscountAmountOnChange},
                                                             {"TotalPrice", &B::TotalPriceOnChange},
                                                             {"UnitCost_ACY", &B::UnitCost_ACYOnChange},
                                                             {"UnitCost_LCY", &B::UnitCost_LCYOnChange},
                                                             {"Code", &B::CodeOnChange},
                                                             {"Measure_Id", &B::MeasureOnChange},
                                                             {"QtyPerUnitOfMeasure", &B::QtyPerUnitOfMeasureOnChange},
                                                             {"IndirectCostPercent", &B::IndirectCostPercentOnChange},
                                                             {"AllowInvoiceDisc", &B::AllowInvoiceDiscOnChange},
                                                             {"InvDiscAmount", &B::InvDiscAmountOnChange},
                                                             {"VATProdPostGroup_Id", &B::VATProdPostingGroupOnChange},
                                                             {"GenProdPostGroup_Id", &B::GenProdPostingGroupOnChange},
                                                             {"VATBusPostGroup_Id", &B::VATBusPostingGroupOnChange}};
        for (const auto &[name, slot] : lines) BindFieldChange(DS, name, slot);
        // These four quantities share one handler that works out their base unit figures. It tells
        // them apart by the Sender it receives.
        for (const char *name : {"QtyToInvoice", "QtyToReceive", "InvoicedQty", "ReceivedQty"})
            BindFieldChange(DS, name, static_cast<TFieldSlot>(&TfEdPurchOrder::BaseQuantityOnChange));
        // These are checks on OnValidate, apart from the change handlers above. Quantity and
        // QtyToReceive therefore have a handler of each kind.
        const std::pair<const char *, void (TfEdPurchOrder::*)(TField *)> checks[] = {
            {"Quantity", &TfEdPurchOrder::ValidateQuantity},
            {"QtyToReceive", &TfEdPurchOrder::ValidateQtyToShip},
            {"QtyToInvoice", &TfEdPurchOrder::ValidateQtyToInvoice}};
        // A field absent from the dataset is skipped. The capture is written check = check because
        // a structured binding cannot be captured by its plain name before C++20.
        for (const auto &[name, check] : checks)
            if (TField *f = DS->FindField(QString::fromLatin1(name)))
                f->OnValidate = TFieldNotifyEvent([this, check = check](TField *Sender) { (this->*check)(Sender); });
    }
}

// Keeps QtyToReceive equal to the ordered quantity while nothing has happened to the line, and
// then checks the new quantity against what was received and invoiced.
void TfEdPurchOrder::ValidateQuantity(TField *Sender)
{
    TDataSet *line = Sender->DataSet();
    // On an untouched line, typing 10 sets QtyToReceive to 10. Once any of the four totals is not
    // 0, the quantity to receive is left as it stands.
    if (number(line, "InvoicedQty") == 0 && number(line, "ReceivedQty") == 0 && number(line, "ReturnedQty") == 0 &&
        number(line, "RejectedQty") == 0)
        if (TField *toReceive = line->FindField(QStringLiteral("QtyToReceive"))) {
            if (!editing(line)) line->Edit();
            toReceive->SetValue(Sender->Value());
        }
    // Both checks run after QtyToReceive has been brought in line, so that they see the new pair
    // and not the old quantity to receive.
    PurchValidateQuantityReceived(cdsMaster, line, pblInCalcField);
    PurchValidateQuantityInvoiced(cdsMaster, line, pblInCalcField);
}

// Uses the same check of received quantities as ValidateQuantity, on the line that owns the
// changed field.
void TfEdPurchOrder::ValidateQtyToShip(TField *Sender)
{
    PurchValidateQuantityReceived(cdsMaster, Sender->DataSet(), pblInCalcField);
}

// The invoicing counterpart: the shared check is run when the quantity to invoice changes by
// itself.
void TfEdPurchOrder::ValidateQtyToInvoice(TField *Sender)
{
    PurchValidateQuantityInvoiced(cdsMaster, Sender->DataSet(), pblInCalcField);
}

// Leaves the conversion to CalcBaseQuantity, with pblInCalcField passed so that the calculation
// works with the form's own guard.
void TfEdPurchOrder::BaseQuantityOnChange(TField *Sender)
{
    CalcBaseQuantity(Sender, pblInCalcField, QString());
}

// Decides whether the order may be edited or its lines deleted, and sets the line grid to match.
// An order is open while its status is null or 0, or while pblStatusChange is raised by a step of
// the screen itself.
bool TfEdPurchOrder::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // A request about insertion alone is answered from its own argument, and the grid keeps its
    // present state.
    if (!CheckEdit && !CheckDelete) return CheckInsert;
    TField *status = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("DocStatus")) : nullptr;
    // The status the order has on the server: a confirmation being typed is saved with the rest of the order.
    const Variant value = status && cdsMaster->State() == dsEdit ? status->OldValue()
        : status                                                 ? status->Value()
                                                                 : Variant::Null();
    // With status 0 stored and 1 just chosen, the old value 0 is tested and the order stays open
    // for its save. A value that is not a number becomes -1 and counts as closed, as does a header
    // without the field.
    const bool open = status && (value.IsNull() || VarToIntDef(value, -1) == 0 || pblStatusChange);
    // The answer also drives the grid, so asking this question has a visible effect even when the
    // caller ignores the result.
    if (dbgDetail) dbgDetail->SetReadOnly(!open);
    return open;
}

// Stamps the moment of confirmation when the status becomes 1. Other values, such as the 0 written
// when an order is reopened, leave the earlier stamp alone.
void TfEdPurchOrder::DocStatusOnChange(TField *Sender)
{
    if (!Sender || Sender->IsNull() || Sender->AsInteger() != 1) return;
    if (TField *stamp = cdsMaster->FindField(QStringLiteral("AutoOrderStartDate"))) {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        stamp->SetAsDateTime(Now());
    }
}

// Repeats for the change event what ValidateQuantity does: while nothing was received, invoiced,
// returned or rejected, the quantity to receive follows the ordered one. It is set before the base
// recalculates the line.
void TfEdPurchOrder::QuantityOnChange(TField *Sender)
{
    if (Sender && number(cdsDetail, "InvoicedQty") == 0 && number(cdsDetail, "ReceivedQty") == 0 &&
        number(cdsDetail, "ReturnedQty") == 0 && number(cdsDetail, "RejectedQty") == 0)
        if (TField *toReceive = cdsDetail->FindField(QStringLiteral("QtyToReceive"))) {
            if (!editing(cdsDetail)) cdsDetail->Edit();
            toReceive->SetAsFloat(Sender->AsFloat());
        }
    TfEdBasePurchDocument::QuantityOnChange(Sender);
}

void TfEdPurchOrder::btnFunctionsClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Asks the question shown before an operation starts. Only OK counts as consent, so Cancel and a
// closed dialog both leave the order untouched.
bool TfEdPurchOrder::confirmed(const char *key, const QString &fallback)
{
    return MessageDlgEx(message(key, fallback), mtConfirmation, MsgButtons({mbOK, mbCancel}), HelpContext()) == mrOk;
}

// This and the four commands below differ only in the question and the operation code;
// CallPurchOrderBuffer does the work. Its result is not needed here, as it tells the user of
// failures itself.
void TfEdPurchOrder::acReceiveExecute(TObject *)
{
    if (confirmed("que_ConfirmRecvOrder", QStringLiteral("Желаете ли да получите стоките по поръчката?")))
        CallPurchOrderBuffer(opReceive);
}

void TfEdPurchOrder::acReturnExecute(TObject *)
{
    if (confirmed("que_ConfirmReturnOrder", QStringLiteral("Желаете ли да върнете стоки по поръчката на доставчика?")))
        CallPurchOrderBuffer(opReturn);
}

void TfEdPurchOrder::acRejectExecute(TObject *)
{
    if (confirmed("que_ConfirmRejectOrder", QStringLiteral("Желаете ли да откажете количествата по поръчката?")))
        CallPurchOrderBuffer(opReject);
}

void TfEdPurchOrder::acInvoiceExecute(TObject *)
{
    if (confirmed("que_ConfirmInvoiceOrder", QStringLiteral("Желаете ли да фактурирате поръчката?")))
        CallPurchOrderBuffer(opInvoice);
}

void TfEdPurchOrder::acReceiveAndInvoiceExecute(TObject *)
{
    if (confirmed("que_ConfirmRecvAndInvOrder", QStringLiteral("Желаете ли да получите и фактурирате поръчката?")))
        CallPurchOrderBuffer(opReceiveAndInvoice);
}

// Saves if there is something to save, and says whether the order can now be taken as stored.
// Other steps rely on a true result before they go on.
bool TfEdPurchOrder::saveOrder()
{
    // Work is pending when a dataset has a record open for editing, or has posted changes that
    // were not yet sent.
    bool pending = false;
    for (const TCDSOptions &used : pblUsedCDS)
        if (TClientDataSet *ds = used.CDS; ds && ds->Active() && (editing(ds) || ds->ChangeCount() > 0)) pending = true;
    // With nothing pending the answer is true at once. pblSuccessSave is not read in that case, as
    // it would speak of some earlier save.
    if (!pending) return true;
    acSaveExecute(acSave.get());
    // The save handler leaves its outcome in this flag, so it is read straight after the call.
    return pblSuccessSave;
}

// Finds the template that tells how this form is copied into the buffer form, for the current
// company. Empty means no usable template: none found, more than one found, or no server
// connection.
QString TfEdPurchOrder::copyTemplate()
{
    if (!DM || !DM->GetServerMethods()) return QString();
    Variant found;
    const int n = DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
        FilterRows()
            .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
            .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="), Variant(kBufferFormId))
            .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
        found, true);
    // Exactly one row is accepted. With two templates there would be no telling which one to use,
    // so that case is treated like none.
    if (n != 1 || !VarIsArray(found) || VarArrayHighBound(found) != VarArrayLowBound(found)) return QString();
    Variant row = found[VarArrayLowBound(found)];
    // The single value may lie inside nested arrays, a row inside a list of rows. The loop takes
    // the first element until it reaches a plain value; an empty array ends it and gives an empty
    // result.
    while (VarIsArray(row) && VarArrayHighBound(row) >= VarArrayLowBound(row))
        row = Variant(row[VarArrayLowBound(row)]);
    return VarIsArray(row) ? QString() : VarToStr(row).trimmed();
}

// Hands the order over to a new buffer form for one operation: save, write the quantity per line,
// save again, find the template, open and fill the buffer, close this form. A failed save or a
// missing template returns false and leaves this form open.
bool TfEdPurchOrder::CallPurchOrderBuffer(unsigned char Operation)
{
    try {
        // What the user typed goes in first, since the quantities are worked out from the lines as
        // they stand.
        if (!saveOrder()) return false;
        // The quantities the operation takes, line by line, quietly.
        const TNotifyEvent masterState = dsMaster->OnStateChange, lineState = dsDetail->OnStateChange;
        const TDataSetNotifyEvent afterEdit = cdsDetail->AfterEdit;
        dsMaster->OnStateChange = TNotifyEvent();
        dsDetail->OnStateChange = TNotifyEvent();
        cdsDetail->AfterEdit = TDataSetNotifyEvent();
        ::Screen()->SetCursor(crHourGlass);
        cdsDetail->DisableControls();
        // Undoes the whole quiet state in one place. It is called on the normal way and from the
        // catch block, because DisableControls must be matched by EnableControls on both.
        auto restore = [&] {
            dsMaster->OnStateChange = masterState;
            dsDetail->OnStateChange = lineState;
            cdsDetail->AfterEdit = afterEdit;
            cdsDetail->EnableControls();
            ::Screen()->SetCursor(crDefault);
        };
        // Writing CalculatedQTY is the screen's own change of a confirmed order too.
        const bool statusChange = pblStatusChange;
        // Without the flag, CheckDataModification would call an order with status 1 closed. It
        // stays up through the second save, which also belongs to this step.
        pblStatusChange = true;
        try {
            for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                // The operation's share of the line, for example 5 for receiving when 10 were
                // ordered, 4 received and 1 rejected. Lines that give 0 are written too, so a
                // figure left by an earlier operation does not remain.
                const double q = CalculatedQuantity(Operation, int(number(cdsDetail, "Type")),
                                                    number(cdsDetail, "Quantity"), number(cdsDetail, "ReceivedQty"),
                                                    number(cdsDetail, "InvoicedQty"), number(cdsDetail, "RejectedQty"));
                cdsDetail->Edit();
                cdsDetail->FieldByName(QStringLiteral("CalculatedQTY"))->SetAsFloat(q);
                cdsDetail->Post();
            }
        } catch (...) {
            pblStatusChange = statusChange;
            restore();
            throw;
        }
        // Handlers and controls are back before the save, so the save runs under the form's normal
        // conditions.
        restore();
        // The buffer is given the order's Id and not its datasets, so the quantities have to be
        // stored before the copy.
        const bool saved = saveOrder();
        pblStatusChange = statusChange;
        if (!saved) return false;

        // Looked up after the save; if there is no template, the calculated quantities remain
        // stored and the user is told to call the administrator.
        const QString templateId = copyTemplate();
        if (templateId.isEmpty()) {
            const QString t =
                message("err_NotFountCopyTemplate", QStringLiteral("Не е намерен шаблон за копиране на документа.")) +
                QStringLiteral("\r\n") +
                message("err_NoUniqueRecord",
                        QStringLiteral("Не е намерен запис в базата или е намерен повече от един!")) +
                QStringLiteral("\r\n") +
                message("inf_CallSystemAdministrator",
                        QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на проблема!"));
            MessageDlgEx(t, mtError, MsgButtons({mbOK}), HelpContext());
            TELException(t, QStringLiteral("TfEdPurchOrder.CallPurchOrderBuffer"));
            return false;
        }
        // Read before the form is closed, as the copy below needs it.
        const QString orderId = text(cdsMaster, "Id");
        TDefaultValues defaults;
        // The buffer learns which operation it was opened for through this default value.
        defaults.append({QStringLiteral("Operation"), Variant(int(Operation))});
        RequestForm(kBufferFormId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults,
                    Application(), this);
        // RequestForm is not used for a result here, so the new form is recognised as the one
        // whose caller is this order. The search runs from the last form back and must come before
        // the caller is changed below.
        TCustomForm *opened = nullptr;
        for (int i = ::Screen()->FormCount() - 1; i >= 0 && !opened; --i)
            if (auto *b = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i)); b && b->GetFormCaller() == this)
                opened = ::Screen()->Forms(i);
        if (auto *b = dynamic_cast<IBaseIntf *>(opened)) {
            b->ProcessCopyData(orderId, templateId, pblForm_Id, false, true, nullptr);
            // The buffer takes over this order's own caller, so that closing the buffer leads back
            // to where the order was opened from.
            b->SetFormCaller(GetFormCaller());
            b->UpdateActionState();
        }
        // Set before Close, because FormClose reads it to know that the caller now belongs to the
        // buffer.
        prvCalledBuffer = true;
        Close();
        if (opened) opened->BringToFront();
        return opened != nullptr;
    } catch (const EAbort &) {
        // A deliberate stop passes through without an error message; other exceptions are reported
        // and shown below.
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.CallPurchOrderBuffer"));
        MessageDlgEx(message("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !")) +
                         QLatin1Char(' ') + errorText(e),
                     mtError, MsgButtons({mbOK}), HelpContext());
    }
    return false;
}

// Reopens a confirmed order by writing status 0 and saving. It needs the right to edit properties,
// and the outcome is shown to the user in both cases.
void TfEdPurchOrder::acUnLockOrderExecute(TObject *)
{
    if (!pblFormRights.EditPropsRight) {
        QString t = message("err_EditPropsRightNotAllowed",
                            QStringLiteral("Текущият потребител няма права за редакция на реквизити за форма с код : "
                                           "%s."));
        t.replace(QLatin1String("%s"), QString::number(pblForm_Id));
        // Thrown before the flag is raised and outside the try block, so a user without the right
        // changes nothing and the message goes to the caller of the action.
        throw Exception(t + QStringLiteral("\r\n") +
                        message("inf_CallSystemAdministrator",
                                QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на "
                                               "проблема!")));
    }
    // The stored status is still the closed one at this point. The flag is what lets the header be
    // edited and saved.
    pblStatusChange = true;
    try {
        if (TField *status = cdsMaster->FindField(QStringLiteral("DocStatus"))) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            status->SetAsInteger(0);
            // A save that merely returns false is turned into an exception, so that it takes the
            // same path as other failures.
            if (!saveOrder()) throw Exception(QStringLiteral("Поръчката не е записана."));
            MessageDlgEx(message("msg_OperSuccess", QStringLiteral("Операцията приключи успешно !")), mtInformation,
                         MsgButtons({mbOK}), HelpContext());
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.acUnLockOrderExecute"));
        MessageDlgEx(message("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !")), mtInformation,
                     MsgButtons({mbOK}), HelpContext());
    }
    // Lowered after success and failure alike, so the lock depends on the status again. The
    // actions are refreshed after that, to show the state that now holds.
    pblStatusChange = false;
    UpdateActionState();
}

// Moves the vendor's confirmed quantity, price and discount over the ordered ones and clears the
// difference marks. The confirmation must have been stored earlier by ApplyConfirmation; this step
// reads no file.
void TfEdPurchOrder::acAcceptConfirmationExecute(TObject *)
{
    if (MessageDlgEx(message("que_AcceptConfirmation",
                             QStringLiteral("Да се приемат ли количествата, цените и "
                                            "отстъпките от потвърждението на доставчика?")),
                     mtConfirmation, MsgButtons({mbOK, mbCancel}), HelpContext()) != mrOk)
        return;
    if (!cdsDetail->Active() || cdsDetail->IsEmpty()) return;
    // Only the lines the vendor confirmed take the confirmation: a line without one keeps what was ordered.
    bool confirmed = false;
    // Stops at the first confirmed line, as one is enough to go on. A confirmed quantity of 0 also
    // counts, because the test is for null.
    for (cdsDetail->First(); !cdsDetail->Eof() && !confirmed; cdsDetail->Next())
        confirmed = !cdsDetail->FieldByName(QStringLiteral("ConfirmQuantity"))->IsNull();
    if (!confirmed) {
        MessageDlgEx(message("err_NoVendorConfirmation",
                             QStringLiteral("Поръчката няма потвърждение от доставчика: редовете остават както са.")),
                     mtWarning, MsgButtons({mbOK}), HelpContext());
        return;
    }
    bool ok = true;
    cdsDetail->DisableControls();
    try {
        // The confirmed price is kept without VAT, while the order's own price may include it.
        // This decides which form to write.
        const bool gross = number(cdsMaster, "PriceIncludingVAT") != 0;
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            if (cdsDetail->FieldByName(QStringLiteral("ConfirmQuantity"))->IsNull()) continue;
            // Both records have to be in edit before the write: the header through its own action,
            // the line directly.
            if (!editing(cdsMaster)) acEditRecord->Execute();
            if (!editing(cdsDetail)) cdsDetail->Edit();
            const double price = number(cdsDetail, "ConfirmPrice");
            cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(number(cdsDetail, "ConfirmQuantity"));
            // With prices including VAT, a confirmed 10 at 20 percent becomes 10 * 1.2 = 12.
            // Otherwise the 10 is written as it is.
            cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))
                ->SetAsFloat(gross ? price * (1 + number(cdsDetail, "VATPercent") / 100) : price);
            cdsDetail->FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(number(cdsDetail, "ConfirmDiscount"));
            // The ordered figures now equal the confirmed ones, so no difference is left to show.
            cdsDetail->FieldByName(QStringLiteral("QtyDiff"))->SetAsInteger(0);
            cdsDetail->FieldByName(QStringLiteral("PriceDiff"))->SetAsInteger(0);
            cdsDetail->Post();
        }
        // One save covers the lines changed in the loop. If it fails, the user is told that the
        // operation did not complete.
        ok = saveOrder();
    } catch (const std::exception &e) {
        ok = false;
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.acAcceptConfirmationExecute"));
    }
    cdsDetail->EnableControls();
    if (ok)
        MessageDlgEx(message("msg_OperSuccess", QStringLiteral("Операцията приключи успешно !")), mtInformation,
                     MsgButtons({mbOK}), HelpContext());
    else
        MessageDlgEx(message("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !")), mtError,
                     MsgButtons({mbOK}), HelpContext());
}

// Writes the vendor's rows beside the ordered figures, marks where they differ and returns the
// counts. Ordered quantities and prices stay unchanged; rows that match no line are appended with
// ordered figures of 0. Nothing is saved here: the caller saves, or cancels if an exception comes
// out.
TfEdPurchOrder::TConfirmationCounts TfEdPurchOrder::ApplyConfirmation(const QList<TConfirmationRow> &Rows)
{
    TConfirmationCounts counts;
    cdsDetail->DisableControls();
    try {
        // Remembered before anything is appended. It marks the border between the order's own
        // lines and those added below.
        const int lines = cdsDetail->RecordCount();
        // Both counts start from the full number of lines and go down with each match. With 3
        // lines, two confirmed as ordered and one extra known item, the quantity count runs 3, 2,
        // 1 and ends at 2.
        counts.QtyDiffs = counts.PriceDiffs = lines;
        auto edit = [this] {
            if (!editing(cdsMaster)) acEditRecord->Execute();
        };
        // Lines start out as different, so a line the vendor did not mention remains marked
        // without a search for it afterwards.
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            edit();
            if (!editing(cdsDetail)) cdsDetail->Edit();
            cdsDetail->FieldByName(QStringLiteral("QtyDiff"))->SetAsInteger(1);
            cdsDetail->FieldByName(QStringLiteral("PriceDiff"))->SetAsInteger(1);
            cdsDetail->Post();
        }
        const QString vendor = text(cdsMaster, "Contragent_Id");
        for (const TConfirmationRow &row : Rows) {
            QString item;
            if (DM && DM->GetServerMethods() && !row.VendorItemNo.trimmed().isEmpty()) {
                Variant found;
                // The vendor's number is resolved on the server by company, number and vendor. The
                // values become part of the call's text, so QuotedStr puts them in quotes.
                const QString call =
                    QStringLiteral("fn_FindItem(%1,%2,%3)")
                        .arg(QuotedStr(LocalData.CompanyID), QuotedStr(row.VendorItemNo.trimmed()), QuotedStr(vendor));
                // Only a single hit names the item. None or several leave it empty, and the row is
                // then treated as not found.
                if (DM->GetServerMethods()->RequestValue(0, call, QStringLiteral("Item_Id"), Variant::Null(), found,
                                                         true) == 1) {
                    Variant v = found;
                    // Unpacks the nested arrays down to the first plain value, as copyTemplate
                    // does.
                    while (VarIsArray(v) && VarArrayHighBound(v) >= VarArrayLowBound(v))
                        v = Variant(v[VarArrayLowBound(v)]);
                    if (!VarIsArray(v)) item = VarToStr(v).trimmed();
                }
            }
            auto confirm = [this, &row] {
                cdsDetail->FieldByName(QStringLiteral("ConfirmQuantity"))->SetAsFloat(row.Quantity);
                cdsDetail->FieldByName(QStringLiteral("ConfirmPrice"))->SetAsFloat(row.UnitPrice);
                cdsDetail->FieldByName(QStringLiteral("ConfirmDiscount"))->SetAsFloat(row.LineDiscount);
            };
            // The record number keeps the match within the original lines. A second row for an
            // item that was not ordered therefore does not count as a match on the line appended
            // for the first.
            if (!item.isEmpty() && cdsDetail->Locate(QStringLiteral("Code"), Variant(item), {}) &&
                cdsDetail->RecNo() <= lines) {
                edit();
                if (!editing(cdsDetail)) cdsDetail->Edit();
                confirm();
                // The quantity is compared exactly: 10 against 10 clears the mark, 9.5 does not.
                if (number(cdsDetail, "Quantity") == row.Quantity) {
                    cdsDetail->FieldByName(QStringLiteral("QtyDiff"))->SetAsInteger(0);
                    --counts.QtyDiffs;
                }
                double cost = number(cdsDetail, "DirectUnitCost_ACY");
                if (number(cdsDetail, "PriceIncludingVAT") == 1) cost /= 1 + number(cdsDetail, "VATPercent") / 100;
                // Prices are compared after discount, so a different split with the same result is
                // no difference: 10 less 10 percent and 9 without discount are both 9.
                const double ordered = cost * (1 - number(cdsDetail, "LineDiscount") / 100);
                const double confirmed = row.UnitPrice * (1 - row.LineDiscount / 100);
                // A gap of up to 0.02 passes: 9.02 against 9.00 is accepted and 9.03 is not. The
                // tiny extra keeps a gap of exactly 0.02 from failing through floating point
                // rounding.
                if (std::fabs(confirmed - ordered) <= 0.02 + 1e-9) {
                    cdsDetail->FieldByName(QStringLiteral("PriceDiff"))->SetAsInteger(0);
                    --counts.PriceDiffs;
                }
                cdsDetail->Post();
                // The row found its line; what follows is only for rows without one.
                continue;
            }
            edit();
            cdsDetail->Append();
            if (!item.isEmpty()) {
                // The code prices the new line as a typed code does.
                const bool inField = pblInFieldChange, inCalc = pblInCalcField;
                // Both guards are lowered for this one write, since CodeOnChange returns at once
                // while pblInFieldChange is up. Their earlier values are put back straight after.
                pblInFieldChange = pblInCalcField = false;
                cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(item);
                pblInFieldChange = inField;
                pblInCalcField = inCalc;
                ++counts.NotOrdered;
            } else {
                const bool inField = pblInFieldChange;
                // Here the opposite is wanted: the guard is up so that the placeholder code ".."
                // is not looked up as an item. The vendor's own number goes into the description,
                // so the user can see what was meant.
                pblInFieldChange = true;
                cdsDetail->FieldByName(QStringLiteral("Type"))->SetAsInteger(0);
                cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral(".."));
                cdsDetail->FieldByName(QStringLiteral("Description"))->SetAsString(row.VendorItemNo.trimmed());
                pblInFieldChange = inField;
                ++counts.NotFound;
            }
            for (const char *f : {"Quantity", "DirectUnitCost_ACY", "LineDiscount"})
                cdsDetail->FieldByName(QString::fromLatin1(f))->SetAsFloat(0);
            // Comes after the ordered figures were set to 0, which in turn had to follow the write
            // of Code, as that may have filled in a price. The line thus shows that nothing was
            // ordered and what the vendor confirmed.
            confirm();
            cdsDetail->FieldByName(QStringLiteral("QtyDiff"))->SetAsInteger(1);
            cdsDetail->FieldByName(QStringLiteral("PriceDiff"))->SetAsInteger(1);
            cdsDetail->Post();
            // A known item not ordered counts among the differences; a row of no item only as not found.
            if (!item.isEmpty()) {
                ++counts.QtyDiffs;
                ++counts.PriceDiffs;
            }
        }
    } catch (...) {
        // The controls are released before the exception goes on, as the caller does not know that
        // they were disabled.
        cdsDetail->EnableControls();
        throw;
    }
    cdsDetail->EnableControls();
    return counts;
}

// Opens the details of the current line in their own form, with this form as caller.
void TfEdPurchOrder::acPurchOrderDetailExecute(TObject *)
{
    try {
        // Company, order and line together limit the details to the current line. The ids come
        // from the current records of the two datasets.
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("D_PurchaseLineDetail.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_PurchaseLineDetail.Master_Id"), QStringLiteral("="), text(cdsMaster, "Id"))
                .And(QStringLiteral("D_PurchaseLineDetail.MasterLine_Id"), QStringLiteral("="), text(cdsDetail, "Id"));
        RequestForm(kOrderLineDetailFormId, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr,
                    TDefaultValues(), this, this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.miPurchOrderDetailClick"));
    }
}

// Builds the order message from plain values, without touching the form or the server. Quantities
// are written with three decimals and then shortened: 2.5 becomes "2.500" and then "2.5", 10
// becomes "10.000" and then "10". The decimals are always present before the cut, so the zeros of
// 100 itself are not removed.
TOrderXml TfEdPurchOrder::PurchOrderXml(const QString &UserName, const QString &Password, const QString &DocumentNo,
                                        const QString &Comment, const QList<std::pair<QString, double>> &Lines)
{
    TOrderXml order;
    order.Username = UserName;
    order.Password = Password;
    order.ContragentOrderNo = DocumentNo;
    order.Comment = Comment;
    order.WriteSubDocumentTypeId = true;
    for (const auto &[code, quantity] : Lines)
        order.Items.append(
            {code, QString::number(quantity, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")))});
    return order;
}

// Places the order with the vendor's service and stores the number it returns. It goes through
// connection settings, stored lines, the call, the save of the number and a message; a failure up
// to and including the call ends it with nothing stored in the order.
void TfEdPurchOrder::acSendtoVendorExecute(TObject *)
{
    if (!DM || !DM->GetServerMethods()) return;
    const QString vendor = text(cdsMaster, "Contragent_Id"), id = text(cdsMaster, "Id");
    // The partner connection of the vendor: the business group's, else the company's one row.
    QList<Variant> connection;
    // The first pass looks for settings of the current business group, the second for the vendor
    // in general. The second is reached only when the first did not give exactly one row.
    for (const bool byGroup : {true, false}) {
        FilterRows filter;
        filter.Where(QStringLiteral("N_PartnerConnectionList.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("N_PartnerConnectionList.Contragent_Id"), QStringLiteral("="), vendor);
        if (byGroup)
            filter.And(QStringLiteral("N_PartnerConnectionList.BusinessGroup_Id"), QStringLiteral("="), LocalData.BGId);
        Variant rows;
        const int n =
            DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_PartnerConnectionList"),
                                                 QStringLiteral("UserName,Password,URLAddress"), filter, rows, true);
        // One row is required, as in copyTemplate: two rows would leave it open which account to
        // use.
        if (n == 1 && VarIsArray(rows) && VarArrayHighBound(rows) == VarArrayLowBound(rows)) {
            // The row keeps the order of the columns asked for: 0 is the user name, 1 the password
            // and 2 the address. The code below relies on these positions.
            const Variant row = rows[VarArrayLowBound(rows)];
            if (VarIsArray(row))
                for (int i = VarArrayLowBound(row); i <= VarArrayHighBound(row); ++i) connection << row[i];
            break;
        }
    }
    // Three values are needed for the call; fewer means that neither pass found a single complete
    // row.
    if (connection.size() < 3) {
        MessageDlgEx(message("err_CntrNoPartnerConnSettings", QStringLiteral("Няма настройки за връзка с доставчика.")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    if (connection[0].IsNull()) return;
    ::Screen()->SetCursor(crHourGlass);
    QString failure, vendorText, documentNo;
    try {
        // The lines are read from the stored table and not from cdsDetail, so the screen's filter
        // or cursor plays no part and the user's place in the grid is kept.
        QList<std::pair<QString, double>> lines;
        Variant rows;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("D_PurchaseLine.Master_Id"), QStringLiteral("="), id)
                .And(QStringLiteral("D_PurchaseLine.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("D_PurchaseLine"), QStringLiteral("Code,Quantity"),
                                                 filter, rows, true) > 0 &&
            VarIsArray(rows))
            for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
                const Variant row = rows[i];
                // A row needs both columns, code and quantity; a shorter one is passed over.
                if (VarIsArray(row) && VarArrayHighBound(row) - VarArrayLowBound(row) >= 1)
                    lines.append({VarToStr(row[VarArrayLowBound(row)]).trimmed(),
                                  VarToStr(row[VarArrayLowBound(row) + 1]).toDouble()});
            }
        const TOrderXml order = PurchOrderXml(VarToStr(connection[0]), VarToStr(connection[1]),
                                              text(cdsMaster, "DocumentNo"), text(cdsMaster, "Comment"), lines);
        QString errMsg;
        int result = -1;
        // The inner block catches failures of the call itself and words them as a lost connection
        // with the named vendor. Errors in preparing the order go to the outer handler with their
        // own text.
        try {
            result = GetICorvanAPI(false, VarToStr(connection[2]).trimmed())
                         .PlaceOrder(OrderXmlBase64(order), documentNo, errMsg);
        } catch (const std::exception &) {
            failure =
                text(cdsMaster, "N_Contragent_Name") + QStringLiteral(" -> Не беше установена връзка със сървиса!");
        }
        if (failure.isEmpty()) {
            // The document number is used only after the answer 0. With another answer and no
            // error text, the message gives the number of the answer.
            if (result == 0)
                vendorText = text(cdsMaster, "N_Contragent_Name") + QStringLiteral(" : ") + documentNo;
            else
                // Only 0 is the vendor's acceptance: any other answer is a failure, with its text when it has one.
                failure = errMsg.trimmed().isEmpty() ? QStringLiteral("%1 -> отговор %2 без поръчка")
                                                           .arg(text(cdsMaster, "N_Contragent_Name"))
                                                           .arg(result)
                                                     : errMsg;
        }
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    ::Screen()->SetCursor(crDefault);
    if (!failure.isEmpty()) {
        MessageDlgEx(message("err_CommonError", QStringLiteral("Възникна грешка:")) + QStringLiteral("\r\n") + failure,
                     mtError, MsgButtons({mbOK}), HelpContext());
        // Nothing was accepted, so the order is left as it was.
        return;
    }
    // The vendor's number goes in with the order's own save (its value bound, never in the statement's text).
    const bool statusChange = pblStatusChange;
    // An order that is already confirmed has to take the vendor's number too, which the status
    // lock would refuse. The earlier flag value is put back after the save.
    pblStatusChange = true;
    // Stays false if the field is absent, the save fails or an exception comes; the message below
    // then says that the number was not stored.
    bool kept = false;
    try {
        if (TField *no = cdsMaster->FindField(QStringLiteral("VendorOrderNo"))) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            // The order keeps 30 characters. Of a number with 35, the first 30 are stored, and the
            // full one appears in the message.
            no->SetAsString(documentNo.left(30));
            kept = saveOrder();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.acSendtoVendorExecute"));
    }
    pblStatusChange = statusChange;
    // The vendor made its document either way; what the order kept of its number is said.
    QString note;
    // An unsaved number is the more serious news, so it is told first; the shortened number is
    // mentioned only if the save succeeded.
    if (!kept)
        note = QStringLiteral("\r\n") +
            message("err_VendorOrderNoNotSaved", QStringLiteral("Номерът при доставчика не е записан в поръчката."));
    else if (documentNo.size() > 30)
        note = QStringLiteral("\r\n") +
            message("inf_VendorOrderNoCut",
                    QStringLiteral(
                        "Номерът при доставчика е по-дълъг от 30 знака: в поръчката са записани първите 30."));
    MessageDlgEx(message("msg_VendorCreatedDocs", QStringLiteral("Доставчикът създаде документи:")) +
                     QStringLiteral("\r\n") + vendorText + note,
                 mtInformation, MsgButtons({mbOK}), HelpContext());
    try {
        // The refresh comes last, and its failure is only reported: the vendor has the order by
        // then and the user has been told.
        if (acRefresh) acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.acSendtoVendorExecute"));
    }
}

namespace {

// The value of an import option of the definition ("" when absent).
QString importOption(TImportFilter *Filter, const QString &Name)
{
    return Filter && Filter->SecOptions ? Filter->SecOptions->Values(Name).trimmed() : QString();
}

}   // namespace

// Reads a whole confirmation file into rows and checks them, without touching the order. It is all
// or nothing: on a false result Rows is empty and ErrMsg says why, with the line for errors in the
// data.
bool TfEdPurchOrder::ReadConfirmationFile(TImportFilter *Filter, const QString &FileName, QList<TConfirmationRow> &Rows,
                                          QString &ErrMsg)
{
    Rows.clear();
    ErrMsg.clear();
    const QString name = QDir::toNativeSeparators(FileName);
    // A null filter and a file kind without a reader end the same way, with the message that the
    // file cannot be imported.
    std::unique_ptr<TImportBase> reader = Filter ? CreateImportReader(FileName, Filter) : nullptr;
    if (!reader) {
        ErrMsg = QStringLiteral("Файлът \"%1\" не е от вид, който може да се импортира (.txt, .xls, .xlsx, .xml).")
                     .arg(name);
        return false;
    }
    if (!reader->FileOpened) {
        ErrMsg = QStringLiteral("Файлът \"%1\" не е отворен: %2").arg(name, reader->OpenError);
        return false;
    }
    const QString separator = importOption(Filter, QStringLiteral("DECIMAL_SEPARATOR"));
    // Rows are collected here and handed over only at the end, so that a fault in a late line does
    // not leave the caller with the earlier ones.
    QList<TConfirmationRow> read;
    auto fail = [&](int line, const QString &what) {
        // The last two texts are put in by one arg call, which does not look for place markers
        // inside them. A file name containing "%3" therefore stays as it is.
        ErrMsg = QStringLiteral("Ред %1 от файла \"%2\": %3 Потвърждението не е прието.").arg(line).arg(name, what);
        return false;
    };
    while (!reader->EndOfImportData) {
        TImportLine master;
        TImportSet lines;
        QString recErr;
        const int rc = reader->ReadRecord(master, lines, recErr);
        if (rc < 0) {
            // A negative code has two meanings. At the end of the data, with no error text and
            // nothing read, it is the normal end; otherwise the file could not be read and the
            // whole import is refused.
            if (reader->EndOfImportData && recErr.isEmpty() && master.isEmpty() && lines.isEmpty()) break;
            QString why = recErr.trimmed();
            // Line breaks become blanks so that the reason fits into one sentence.
            why.replace(QLatin1String("\r\n"), QLatin1String(" "));
            ErrMsg = QStringLiteral("Файлът \"%1\" не е прочетен: %2 Потвърждението не е прието.").arg(name, why);
            return false;
        }
        const int line = reader->RecordLine();
        // In a flat file the record itself carries the values, with no lines below it. It is then
        // treated as its own single line, so both layouts go through the same checks.
        if (lines.isEmpty()) lines << master;
        for (const TImportLine &cells : lines) {
            // Keys are in lower case, so the names below match however the definition writes them.
            // If a name occurs twice in a line, the later cell wins.
            QHash<QString, QString> values;
            for (const TImportCell &cell : cells)
                values.insert(cell.FldName.toLower(), VarToStr(cell.FldData).trimmed());
            TConfirmationRow row;
            row.VendorItemNo = values.value(QStringLiteral("vendoritemno"));
            if (row.VendorItemNo.isEmpty())
                return fail(line, QStringLiteral("липсва номерът на артикула при доставчика."));
            // One table drives the same checks for the three figures. The pointers lead into the
            // row of this pass, so the table has to be built anew for each row.
            struct {
                const char *field;
                const char *caption;
                double *target;
                bool required;
            } const figures[] = {{"quantity", "количеството", &row.Quantity, true},
                                 {"unitprice", "цената", &row.UnitPrice, true},
                                 {"linediscount", "отстъпката", &row.LineDiscount, false}};
            for (const auto &f : figures) {
                QString t = values.value(QString::fromLatin1(f.field));
                t.remove(QLatin1Char(' '));
                // An empty discount is allowed and leaves the row's initial value. An empty
                // quantity or price goes on and fails as not being a number.
                if (t.isEmpty() && !f.required) continue;
                // Blanks between digits are already gone, so with a comma as separator "1 250,50"
                // becomes "1250.50". Without that option a comma is not converted and the text is
                // refused as no number.
                if (separator == QLatin1String(",")) t.replace(QLatin1Char(','), QLatin1Char('.'));
                bool ok = false;
                const double v = t.toDouble(&ok);
                if (!ok || !std::isfinite(v))
                    return fail(line,
                                QStringLiteral("%1 \"%2\" не е число.")
                                    .arg(QString::fromUtf8(f.caption), values.value(QString::fromLatin1(f.field))));
                // Zero is accepted: a vendor may confirm a quantity of 0.
                if (v < 0) return fail(line, QStringLiteral("%1 е под 0.").arg(QString::fromUtf8(f.caption)));
                *f.target = v;
            }
            // Together with the test for negative figures this keeps the discount between 0 and
            // 100, so the net price in ApplyConfirmation cannot fall below 0.
            if (row.LineDiscount > 100) return fail(line, QStringLiteral("отстъпката е над 100 %."));
            read << row;
        }
    }
    // A file that was read without error but gave no rows is refused, since applying it would mark
    // every line of the order as different.
    if (read.isEmpty()) {
        ErrMsg = QStringLiteral("Файлът \"%1\" няма редове за потвърждение.").arg(name);
        return false;
    }
    Rows = read;
    return true;
}

// Takes a confirmation file into the open order. The order is first saved as typed, then the
// vendor's rows are applied and saved; if that fails, the datasets return to the state of the
// first save. True means that the confirmation is stored.
bool TfEdPurchOrder::ImportOrderFromFile(TImportFilter *Filter, const QString &FileName)
{
    const QString kProc = QStringLiteral("TfEdPurchOrder.ImportOrderFromFile");
    // Reports the reason, shows it and returns false, so that a check can end the method in one
    // statement.
    auto refuse = [this, &kProc](const QString &why) {
        TELException(why, kProc);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
        return false;
    };
    if (!cdsMaster->Active() || text(cdsMaster, "Id").isEmpty())
        return refuse(QStringLiteral("Няма поръчка, към която да се прочете потвърждението."));
    // Asked here as an edit, so an order whose status closes it is refused before the file is even
    // read.
    if (!CheckDataModification(true, false, false))
        return refuse(QStringLiteral("Поръчката е потвърдена или приключена: отворете я повторно, за да прочетете "
                                     "потвърждението на доставчика."));
    QList<TConfirmationRow> rows;
    QString err;
    // The file is checked in full before the order is saved or changed, so a bad file has no
    // effect on it.
    if (!ReadConfirmationFile(Filter, FileName, rows, err)) return refuse(err);
    // What the user typed is the order's before the vendor's figures come in.
    if (!saveOrder()) return refuse(QStringLiteral("Поръчката не е записана: потвърждението не е прочетено."));
    TConfirmationCounts counts;
    bool saved = false;
    ::Screen()->SetCursor(crHourGlass);
    try {
        // The counts are only shown if the save succeeds too.
        counts = ApplyConfirmation(rows);
        saved = saveOrder();
        if (!saved) err = QStringLiteral("Поръчката не е записана: потвърждението не е прието.");
    } catch (const std::exception &e) {
        err = errorText(e);
    }
    ::Screen()->SetCursor(crDefault);
    if (!saved) {
        // The order goes back to what is stored.
        for (TClientDataSet *ds :
             {static_cast<TClientDataSet *>(cdsDetail.get()), static_cast<TClientDataSet *>(cdsMaster.get())}) {
            // An edit still open is cancelled first, and then the posted but unsent changes are
            // dropped. Lines are handled before the header they belong to.
            if (editing(ds)) ds->Cancel();
            if (ds->ChangeCount() > 0) ds->CancelUpdates();
        }
        return refuse(err);
    }
    QString done = message("msg_ConfirmOrderFinish",
                           QStringLiteral("Импортът на потвърждението приключи. Редове с разлика в количеството: %s; "
                                          "с разлика в цената: %s; неразпознати артикули: %s; артикули извън "
                                          "поръчката: %s."));
    // The counts fill the markers from left to right, so their order here is the order in the
    // text. Counts 3, 1, 0 and 2 give 3 quantity differences, 1 price difference, 0 unknown items
    // and 2 not ordered.
    for (int n : {counts.QtyDiffs, counts.PriceDiffs, counts.NotFound, counts.NotOrdered}) {
        const int at = done.indexOf(QLatin1String("%s"));
        // A stored message text may have fewer markers than there are counts; the rest are then
        // left out.
        if (at < 0) break;
        done.replace(at, 2, QString::number(n));
    }
    MessageDlgEx(done, mtInformation, MsgButtons({mbOK}), HelpContext());
    return true;
}

// Lets the user choose an import definition and a file, and passes both to ImportOrderFromFile.
// Cancelling either choice ends the command with no change to the order.
void TfEdPurchOrder::acConfirmOrderExecute(TObject *)
{
    std::unique_ptr<TImportFilter> filter;
    // Tells the end of the method whether the log was opened, as the filter is created first and
    // may already fail.
    bool logsOpen = false;
    try {
        filter = std::make_unique<TImportFilter>(kConfirmationImportFormId);
        uImportUtils::ImportInitLog();
        logsOpen = true;
        // The first name in each pair is the key that ReadConfirmationFile looks up in lower case,
        // so a new or renamed field has to be changed there as well. The second is the caption.
        const Variant rows = VarArrayOf(
            {VarArrayOf({Variant(QStringLiteral("VendorItemNo")),
                         Variant(QStringLiteral("Номер на артикула при доставчика"))}),
             VarArrayOf({Variant(QStringLiteral("Quantity")), Variant(QStringLiteral("Потвърдено количество"))}),
             VarArrayOf({Variant(QStringLiteral("UnitPrice")), Variant(QStringLiteral("Потвърдена цена"))}),
             VarArrayOf({Variant(QStringLiteral("LineDiscount")), Variant(QStringLiteral("Потвърдена отстъпка %"))})});
        if (SelectImportFilter(filter.get(), VarArrayOf({rows, rows}))) {
            const QString fileName = SelectDataFile();
            if (!fileName.isEmpty()) {
                // Raised only once a file has been chosen, so the flag covers the import itself
                // and not the dialogs before it.
                if (DM) DM->Gl_ImportData = true;
                ImportOrderFromFile(filter.get(), fileName);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrder.acConfirmOrderExecute"));
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
    }
    // Stands after the handler, so that the flag is lowered and the log closed both after a
    // finished import and after a reported error.
    if (DM) DM->Gl_ImportData = false;
    if (logsOpen) uImportUtils::ImportCloseLog();
}
