/*
 * Gives the purchase offer, debit memo and credit memo screens what sets them apart from the
 * purchase forms they derive from. Text scripts at the top declare captions, menus and fields and
 * bind handlers; the methods below answer those events and override form hooks. Field handlers
 * share pblInCalcField and pblInFieldChange with the calculation procedures, so that one change
 * does not set off another. Posting a debit memo and converting an offer deal with unsaved changes
 * first, then call the server, refresh the calling list and close the card. The procedures used
 * are those of uPurchCallculations.h, not their namesakes in uPurchGlobalDocCalc.
 */
#include "purchase/documents/uPurchKinds.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uWMSUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "purchase/documents/uPurchCallculations.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"

#include <iterator>

// An object stands ahead of the lines that refer to it: the actions before their menu items,
// pmFunctions before its items and its button. AcListBase, pmDocument, pmLine and pMainHolder are
// not declared here and have to come from the base form. A method named in an "on" line also
// stands in the handler list after the script, so renaming one means changing both.
CORVAN_DIALOG(TfEdPurchOffer, "the purchase offer card its list opens (a new document, Ctrl+Enter on a row)", R"~(
set self Caption="Оферта за покупка"
object acCreateOrder: TAction in AcListBase Caption="Създай поръчка"
object acCreatePurch: TAction in AcListBase Caption="Създай доставка"
object miCreateSeparator: TMenuItem in pmDocument Caption="-"
object miCreateOrder: TMenuItem in pmDocument Action=acCreateOrder
object miCreatePurch: TMenuItem in pmDocument Action=acCreatePurch
on acCreateOrder.OnExecute acCreateOrderExecute
on acCreatePurch.OnExecute acCreatePurchExecute
object miStatistics: TMenuItem in pmDocument Caption="Статистика"
object miComments: TMenuItem in pmDocument Caption="Коментари"
object miLineCreateOrder: TMenuItem in pmLine Caption="Създай поръчка"
object pmFunctions: TPopupMenu
object miCopyDocument: TMenuItem in pmFunctions Caption="Копиране на документ"
object miSelectReceiptLines: TMenuItem in pmFunctions Caption="Избор редове скл. разписка"
object miFunctionsCreateOrder: TMenuItem in pmFunctions Caption="Създай поръчка"
object bntFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alRight Width=90 PopupMenu=pmFunctions
on bntFunctions.OnClick PopUpButtonClick
)~",
              {SCREEN_HANDLER(TfEdPurchOffer, acCreateOrderExecute),
               SCREEN_HANDLER(TfEdPurchOffer, acCreatePurchExecute), SCREEN_HANDLER(TfEdPurchOffer, PopUpButtonClick)});

CORVAN_SCREEN(TfBrPurchOffer, R"~(
set self Caption="Оферти за покупка"
)~");

CORVAN_DIALOG(TfEdPurchDebitMemo, "the purchase debit memo card its list opens (a new document, Ctrl+Enter on a row)",
              R"~(
set self Caption="Дебитно известие за покупка"
object pmFunctions: TPopupMenu
object miCopyDocument: TMenuItem in pmFunctions Caption="Копиране на документ"
object miSelectReceiptLines: TMenuItem in pmFunctions Caption="Избор редове скл. разписка"
object bntFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alRight Width=90 PopupMenu=pmFunctions
on bntFunctions.OnClick PopUpButtonClick
object miStatistics: TMenuItem in pmDocument Caption="Статистика"
object miComments: TMenuItem in pmDocument Caption="Коментари"
tab pcMaster tsMainData "Общи данни"
section "Коригирана фактура"
field ToInvoiceNo "Към фактура №" edit
field InvoiceDate "Дата на фактурата" date
tab pcMaster tsFinanceData "Финансови данни"
field VATLedger "ДДС Дневник" combo
tab pcMaster tsForeignTrade "Външна търговия"
field ThirdSideOfDeal "Тристранна сделка" check
field DealKind "Вид сделка" edit
field StatProcedure "Статистическа процедура" edit
field TermsOfDelivery "Условия на доставка" edit
field TransportType "Вид транспорт" edit
field TransportCountry "Държава на транспорта" edit
)~",
              {SCREEN_HANDLER(TfEdPurchDebitMemo, PopUpButtonClick)});

CORVAN_SCREEN(TfBrPurchDebitMemo, R"~(
set self Caption="Дебитни известия за покупка"
)~");

// The ToInvoiceNo field added here is the one that SubDocTypeFieldOnChange looks up, to compare
// the memo's VAT ledger setting with that of the invoice.
CORVAN_DIALOG(TfEdPurchCrMemo, "the purchase credit memo card its list opens (a new document, Ctrl+Enter on a row)",
              R"~(
set self Caption="Кредитно известие за покупка"
object pmFunctions: TPopupMenu
object miCopyDocument: TMenuItem in pmFunctions Caption="Копиране на документ"
object miSelectReceiptLines: TMenuItem in pmFunctions Caption="Избор редове скл. разписка"
object bntFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alRight Width=90 PopupMenu=pmFunctions
on bntFunctions.OnClick PopUpButtonClick
object miStatistics: TMenuItem in pmDocument Caption="Статистика"
object miComments: TMenuItem in pmDocument Caption="Коментари"
tab pcMaster tsCrMemo "Кредитно известие"
section "Коригирана фактура"
field VendorCreditMemoNo "Кредитно известие на доставчика" edit
field ToInvoiceNo "Към фактура №" edit
field InvoiceDate "Дата на фактурата" date
field AppliesToDocNo "Осчетоводена фактура" edit
)~",
              {SCREEN_HANDLER(TfEdPurchCrMemo, PopUpButtonClick)});

// This caption gives way in FormShow to prtFormCaption when that is not empty.
CORVAN_SCREEN(TfBrPurchCrMemo, R"~(
set self Caption="Кредитни известия за покупка"
)~");

// Returns 1 for posting applied to the invoice, 0 for posting without it and -1 when the user
// backs out. The card and the list share it, and both have to test for a negative result before
// reading it as yes or no.
int AskPurchCrMemoOption(TComponent *Owner)
{
    // A wait cursor set by the caller would stay over the dialog, so the normal pointer is shown
    // for the question and the former one comes back afterwards.
    const TCursor was = ::Screen()->Cursor();
    ::Screen()->SetCursor(crDefault);
    // The options travel as one comma-separated text and the answer is an index into it. A text
    // stored under str_PurchCrMemoOptions must therefore keep these two options in this order.
    const int choice = DoShowSelectOptionsForm(
        Owner,
        MessageTextOr(QStringLiteral("str_PurchCrMemoOptions"),
                      QStringLiteral("Осчетоводяване с приложение към фактурата,Осчетоводяване без приложение към "
                                     "фактурата")),
        0, MessageTextOr(QStringLiteral("str_FormTitle"), QStringLiteral("Изберете")));
    ::Screen()->SetCursor(was);
    if (choice < 0) return -1;
    // Index and result run in opposite directions: the first option, index 0, gives 1 and index 1
    // gives 0.
    return choice == 0 ? 1 : 0;
}

namespace {

// The side panel's items: caption, kind, Tag; the links are read-only.
struct TPanelItem {
    const char *caption;
    TPropertyType type;
    // Goes onto the item as its Tag and identifies it independently of its place in the table.
    int tag;
    bool link;
};

// Tags and positions differ here: the third row has tag 3 and the fourth tag 2. Rows that are
// moved must take their tags along.
const TPanelItem kVendorItems[] = {{"Карта", ptText, 0, true},
                                   {"Разполагаем кредит", ptText, 1, false},
                                   {"Просрочени задължения", ptFloat, 3, false},
                                   {"История", ptText, 2, true}};
const TPanelItem kOfferItemItems[] = {{"Карта (F11)", ptText, 0, true},
                                      {"История (F10)", ptText, 1, true},
                                      {"Нал. по обекти (F12)", ptFloat, 2, false},
                                      {"Заменими артикули", ptFloat, 3, false},
                                      {"Цени ", ptFloat, 4, false},
                                      {"Отстъпки", ptFloat, 5, false},
                                      {"Свободно количество", ptFloat, 6, false},
                                      {"Количество на поръчка", ptFloat, 7, false}};
// Kinds, tags and read-only marks match kOfferItemItems row by row; the differences are in the
// captions.
const TPanelItem kMemoItemItems[] = {{"Карта (F1)", ptText, 0, true},
                                     {"История (F10)", ptText, 1, true},
                                     {"Нал. по обекти (F12)", ptFloat, 2, false},
                                     {"Заменими артикули", ptFloat, 3, false},
                                     {"Цени", ptFloat, 4, false},
                                     {"Отстъпки", ptFloat, 5, false},
                                     {"Свободно количество", ptFloat, 6, false},
                                     {"Количество по поръчка", ptFloat, 7, false}};

// N is taken from the array, so a row added to a table needs no count changed. The bar is cleared
// first, which makes a repeated call replace the panels instead of doubling them, and the vendor
// panel is laid ahead of the item panel.
template <size_t N> void layPanels(TInspectorBar *Bar, const QString &ItemPanel, const TPanelItem (&ItemItems)[N])
{
    if (!Bar) return;
    Bar->ClearPanels();
    const auto fill = [](TInspectorPanel *panel, const TPanelItem *items, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            TInspectorItem *item = panel->AddItem(QString::fromUtf8(items[i].caption), items[i].type);
            item->SetTag(items[i].tag);
            item->SetReadOnly(items[i].link);
        }
    };
    fill(Bar->AddPanel(QStringLiteral("Доставчици")), kVendorItems, std::size(kVendorItems));
    fill(Bar->AddPanel(ItemPanel), ItemItems, N);
}

// An absent or closed header, a missing field and a blank value count alike as no vendor, so the
// handlers need no checks of their own.
bool vendorNamed(TDataSet *Header)
{
    TField *f = Header && Header->Active() ? Header->FindField(QStringLiteral("Contragent_Id")) : nullptr;
    return f && !f->AsString().trimmed().isEmpty();
}

}   // namespace

void TfEdPurchDebitMemo::ContragentFieldOnChange(TField *)
{
    // Emptying the vendor field stops here, so the lines stay as they were; so does a change made
    // while a calculation is running.
    if (pblInCalcField || !vendorNamed(cdsMaster)) return;
    GetPanelDetailsMaster();
    PurchContragentFieldOnChange(cdsMaster, cdsDetail, pblInCalcField, false);
}

void TfEdPurchDebitMemo::CodeOnChange(TField *)
{
    if (pblInFieldChange) return;
    PurchCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, false);
    // Called after the code procedure, so the panel is filled from the line as that procedure left
    // it.
    GetPanelDetails();
}

void TfEdPurchDebitMemo::acPostDocumentExecute(TObject *Sender)
{
    postDebitMemo(false, Sender);
}

void TfEdPurchDebitMemo::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postDebitMemo(true, Sender);
}

// One body for both posting actions. AndPrint selects the inherited step, the printing and the
// reload after a refusal; the check gate, the server call and the closing message are common.
void TfEdPurchDebitMemo::postDebitMemo(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfEdPurchDebitMemo.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfEdPurchDebitMemo.acPostDocumentExecute");
    // A document in a warehouse check under way is not posted (the gate says why; the server refuses it as well).
    if (!DocumentCheckIsDone(cdsMaster)) return;
    if (AndPrint) {
        TfEdBasePurchDocument::acPostAndPrintDocumentExecute(Sender);
    } else {
        TfEdBasePurchDocument::acPostDocumentExecute(Sender);
        // Nothing is posted after a save that failed: the typed changes would be lost.
        if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    }
    // Read after the inherited step, so an Id given by the save is seen. A blank one means that
    // there is no stored record to post.
    TField *idField = cdsMaster->FindField(QStringLiteral("Id"));
    const QString id = idField ? idField->AsString().trimmed() : QString();
    if (id.isEmpty()) return;
    TField *numberField = cdsMaster->FindField(QStringLiteral("DocumentNo"));
    QString number = numberField ? numberField->AsString().trimmed() : QString();
    // The card may be gone once printing and message boxes have run, so this weak reference is
    // tested before its members are used further down.
    TWeak<TCustomForm> self(this);
    TCustomForm *callerForm = GetFormCaller();
    Variant created;
    // Stays negative unless the server answers, so an exception from the call is handled below
    // like a refusal.
    int result = -1;
    ::Screen()->SetCursor(crHourGlass);
    try {
        // Zero or more means posted. The result is assigned before printing starts, so a document
        // whose printing fails still follows the posted path below.
        result = DM->GetServerMethods()->PostPurchase(id, created);
        if (result >= 0 && AndPrint) PrintPostedDocument(created, QStringLiteral("10020"));
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // The server's refusal: said and logged, nothing was posted.
        const QString why = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                                : QString::fromUtf8(e.what());
        TELException(why, proc);
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
    }
    ::Screen()->SetCursor(crDefault);
    if (!self) return;
    // Stands before the test of the result, so the calling list is read again after a refusal too.
    if (auto *caller = callerForm ? Supports<IBaseIntf>(callerForm) : nullptr) caller->Refresh();
    if (result < 0) {
        // After a refused post-and-print the card is reloaded; an error during that reload is
        // logged and does not leave the handler.
        if (AndPrint) try {
                acRefresh->Execute();
            } catch (const std::exception &e) {
                TELException(QString::fromUtf8(e.what()), proc);
            }
        return;
    }
    // Posted: the record went to the posted invoices, so the card would show nothing; it says so and closes.
    if (VarIsArray(created) && VarArrayHighBound(created) - VarArrayLowBound(created) >= 3) {
        // The posted number is the fourth element, hence the test that the bounds lie at least 3
        // apart: with bounds 0 to 3 it is element 3. A blank one leaves the card's own document
        // number in the message.
        const QString posted = VarToStr(created[VarArrayLowBound(created) + 3]).trimmed();
        if (!posted.isEmpty()) number = posted;
    }
    MessageDlgEx(MessageTextOr(QStringLiteral("msg_PurchDebitMemoPosted"),
                               QStringLiteral("Дебитното известие за покупка е осчетоводено под № %s."))
                     .replace(QStringLiteral("%s"), number),
                 mtInformation, MsgButtons({mbOK}), HelpContext());
    // Comes last, because the message above still takes its help context from the card.
    Close();
}

void TfEdPurchCrMemo::ContragentFieldOnChange(TField *)
{
    if (pblInCalcField || !vendorNamed(cdsMaster)) return;
    GetPanelDetailsMaster();
    PurchContragentFieldOnChange(cdsMaster, cdsDetail, pblInCalcField, false);
}

// Unlike the debit memo, this card runs no code procedure here; it refreshes the panel and the VAT
// amounts.
void TfEdPurchCrMemo::CodeOnChange(TField *)
{
    GetPanelDetails();
    UpdateVATAmounts();
}

// Neither flag is tested here: both are handed to the procedure, as MeasureOnChange does too.
void TfEdPurchCrMemo::QuantityOnChange(TField *)
{
    PurchQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, false);
}

void TfEdPurchCrMemo::MeasureOnChange(TField *)
{
    PurchMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, false);
}

// Refuses a sub-type whose VAT ledger setting disagrees with that of the invoice being corrected.
// Without an invoice number there is nothing to compare and the sub-type procedure runs directly.
// The check comes before that procedure, so a refused sub-type does not reach it.
void TfEdPurchCrMemo::SubDocTypeFieldOnChange(TField *)
{
    // Clearing the sub-type further down changes the field this handler listens to; the flag makes
    // that nested call return at once.
    if (m_clearingSubType || !cdsMaster) return;
    TField *toInvoice = cdsMaster->FindField(QStringLiteral("ToInvoiceNo"));
    if (!toInvoice || toInvoice->IsNull()) {
        PurchSubDocTypeFieldOnChange(cdsMaster, cdsDetail, pblInCalcField, false);
        return;
    }
    const auto text = [this](const char *name) {
        TField *f = cdsMaster->FindField(QString::fromLatin1(name));
        return f ? f->AsString().trimmed() : QString();
    };
    // Different vendors can use the same invoice number, so vendor and company narrow the search;
    // global and annulled invoices are left out.
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("D_PurchInvoiceHeader.VendorInvoiceNo"), QStringLiteral("="), toInvoice->AsString())
            .And(QStringLiteral("D_PurchInvoiceHeader.Contragent_Id"), QStringLiteral("="), text("Contragent_Id"))
            .And(QStringLiteral("D_PurchInvoiceHeader.Comp_id"), QStringLiteral("="), text("Comp_Id"))
            .And(QStringLiteral("D_PurchInvoiceHeader.IsGlobalInvoice"), QStringLiteral("="), 0)
            .And(QStringLiteral("D_PurchInvoiceHeader.Annul"), QStringLiteral("="), 0);
    Variant value;
    // Stays 0 unless exactly one invoice matches, so with none or several the memo is compared
    // against 0.
    int invoiceFlag = 0;
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("D_PurchInvoiceHeader"),
                                             QStringLiteral("DoNotIncInVATLedger"), filter, value, false) == 1) {
        // The answer may be an array holding the one requested column or the bare value; both are
        // accepted.
        const Variant v = VarIsArray(value) ? value[VarArrayLowBound(value)] : value;
        invoiceFlag = VarToStr(v).trimmed().toInt();
    }
    TField *own = cdsMaster->FindField(QStringLiteral("DoNotIncInVATLedger"));
    // A missing field on the memo counts as 0. Invoice 1 with memo 0 leads to the clearing below,
    // while 0 with 0 or 1 with 1 goes on to the procedure.
    if ((own ? own->AsInteger() : 0) == invoiceFlag) {
        PurchSubDocTypeFieldOnChange(cdsMaster, cdsDetail, pblInCalcField, false);
        return;
    }
    m_clearingSubType = true;
    try {
        // The Id and the code are cleared together, otherwise one of them would still name the
        // refused sub-type.
        for (const char *name : {"DocSubType_Id", "N_SubDocument_Code"})
            if (TField *f = cdsMaster->FindField(QString::fromLatin1(name))) f->Clear();
    } catch (...) {
        // The flag has to come down on a failure as well; left up, it would make this handler
        // ignore later changes of the sub-type.
        m_clearingSubType = false;
        throw;
    }
    m_clearingSubType = false;
    MessageDlgEx(
        MessageTextOr(QStringLiteral("err_IncompatibleSubDocType"),
                      QStringLiteral("Подвидът документ не съответства на фактурата, към която е известието!")),
        mtError, MsgButtons({mbOK}), HelpContext());
}

void TfEdPurchCrMemo::AttachDynamicEvents(TDataSet *DS)
{
    TfEdPurchase::AttachDynamicEvents(DS);
    // The header has a PriceIncludingVAT field too, so the extra handler is bound for the line set
    // alone.
    if (DS == cdsDetail)
        BindFieldChange(DS, "PriceIncludingVAT",
                        static_cast<TFieldSlot>(&TfEdPurchCrMemo::DetailPriceIncudingVATOnChange));
}

// Carries the price and the base quantity over to a new unit factor. With quantity 2, base
// quantity 2, price 5 and a new factor of 12, the former factor is 2 / 2 = 1, the price becomes 12
// / 1 * 5 = 60 and the base quantity 24.
void TfEdPurchCrMemo::QtyPerUnitOfMeasureOnChange(TField *)
{
    if (pblInCalcField || !cdsDetail || !cdsDetail->Active()) return;
    pblInCalcField = true;
    try {
        TField *factorField = cdsDetail->FieldByName(QStringLiteral("QtyPerUnitOfMeasure"));
        TField *baseField = cdsDetail->FieldByName(QStringLiteral("Quantity_Base"));
        TField *priceField = cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"));
        const double qty = cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat();
        // A factor of 0 is replaced by 1. A base quantity of 0 is replaced by the quantity, which
        // makes the former factor 1.
        if (factorField->AsFloat() == 0) factorField->SetAsFloat(1);
        if (baseField->AsFloat() == 0) baseField->SetAsFloat(qty);
        const double factor = factorField->AsFloat();
        // The former factor is no longer in its field, so it is recovered from the old base
        // quantity, before that is rewritten below. With a quantity of 0 it is taken as 0 and the
        // price is left alone.
        const double before = qty == 0 ? 0 : baseField->AsFloat() / qty;
        if (before != 0) priceField->SetAsFloat(factor / before * priceField->AsFloat());
        baseField->SetAsFloat(qty * factor);
    } catch (const EAbort &) {
        // An abort is passed on without a log entry, so the flag is lowered here first. Other
        // errors are logged and continue to the common reset below.
        pblInCalcField = false;
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdPurchCrMemo.QtyPerUnitOfMeasureOnChange");
    }
    pblInCalcField = false;
    // The flag is lowered before this call because the procedure receives the same flag. The call
    // is also made after a logged failure.
    PurchLineDiscountOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdPurchCrMemo::DetailPriceIncudingVATOnChange(TField *)
{
    if (pblInCalcField || !cdsDetail || !cdsMaster) return;
    TField *line = cdsDetail->FindField(QStringLiteral("PriceIncludingVAT"));
    TField *header = cdsMaster->FindField(QStringLiteral("PriceIncludingVAT"));
    if (!line || !header || line->IsNull() || line->AsInteger() == header->AsInteger()) return;
    // Setting the line's flag below changes the field that this handler is bound to; the raised
    // flag makes the nested call return.
    pblInCalcField = true;
    try {
        if (cdsDetail->State() != dsEdit && cdsDetail->State() != dsInsert) cdsDetail->Edit();
        // Worked out before the line's flag is overwritten, since afterwards both flags are equal
        // and the direction is lost.
        const bool grossToNet = line->AsInteger() == 1 && header->AsInteger() == 0;
        line->SetAsInteger(header->AsInteger());
        const double vat = cdsDetail->FieldByName(QStringLiteral("VATPercent"))->AsInteger() / 100.0;
        TField *price = cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"));
        price->SetAsFloat(grossToNet ? RoundUp(price->AsFloat() / (1 + vat), LocalData.PrecisionPrice)
                                     : RoundUp(price->AsFloat() * (1 + vat), LocalData.PrecisionPrice));
    } catch (...) {
        pblInCalcField = false;
        throw;
    }
    pblInCalcField = false;
}

void TfEdPurchOffer::FormCreate(TObject *Sender)
{
    TfEdPurchase::FormCreate(Sender);
    // Follows the inherited FormCreate, so these panels replace whatever the base form put on the
    // bar.
    layPanels(ibFloat, QStringLiteral("Артикул "), kOfferItemItems);
}

void TfEdPurchCrMemo::FormCreate(TObject *Sender)
{
    TfEdPurchase::FormCreate(Sender);
    // Assigned after the inherited call, so this value stands whatever the base form sets;
    // pblPostForm_id in FormShow is treated the same way.
    prvAttachDocumentType = 11;
    layPanels(ibFloat, QStringLiteral("Артикул"), kMemoItemItems);
}

void TfEdPurchCrMemo::FormShow(TObject *Sender)
{
    TfEdPurchase::FormShow(Sender);
    pblPostForm_id = 10041;
}

void TfEdPurchOffer::CustomUpdateActionState()
{
    TfEdPurchase::CustomUpdateActionState();
    // An offer is converted, not posted. The posting actions are switched off after the inherited
    // update, which could otherwise leave them enabled.
    if (acPostDocument) acPostDocument->SetEnabled(false);
    if (acPostAndPrintDocument) acPostAndPrintDocument->SetEnabled(false);
    // Unsaved changes do not disable the two actions; convertTo asks about them instead.
    const bool can = cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() && pblFormRights.EditRight;
    if (acCreateOrder) acCreateOrder->SetEnabled(can);
    if (acCreatePurch) acCreatePurch->SetEnabled(can);
}

void TfEdPurchOffer::acCreateOrderExecute(TObject *)
{
    // The two numbers belong together: the first tells the server what to make, the second is the
    // card opened on the result. An order uses 1 with 10201 and the other conversion 2 with 10011,
    // and nothing checks that a pair fits.
    convertTo(1, 10201);
}

void TfEdPurchOffer::acCreatePurchExecute(TObject *)
{
    convertTo(2, 10011);
}

void TfEdPurchOffer::convertTo(int Kind, int CardFormId)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    const QString proc = Kind == 1 ? QStringLiteral("TfEdPurchOffer.acCreateOrderExecute")
                                   : QStringLiteral("TfEdPurchOffer.acCreatePurchExecute");
    // The server converts the stored offer: changes typed and not saved would be left behind, so with any the user
    // is asked to save them first (No converts nothing; a save that fails converts nothing).
    auto unsaved = [this] {
        // A row still in edit or insert need not show in ChangeCount yet, so the state and the
        // count are both looked at, for header and lines.
        for (TDataSet *d : {static_cast<TDataSet *>(cdsMaster), static_cast<TDataSet *>(cdsDetail)}) {
            auto *c = dynamic_cast<TClientDataSet *>(d);
            if (d && d->Active() && (d->State() == dsEdit || d->State() == dsInsert || (c && c->ChangeCount() > 0)))
                return true;
        }
        return false;
    };
    if (unsaved()) {
        if (MessageDlgEx(MessageTextOr(QStringLiteral("que_unSaveRecords"),
                                       QStringLiteral("Има незаписани промени. Желаете ли да ги запишете?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return;
        if (acSave) acSave->Execute();
        // Execute gives back no result, so the same test tells whether the save worked. Without a
        // save action the changes are still there and this ends in the error as well.
        if (unsaved()) {
            MessageDlgEx(
                MessageTextOr(QStringLiteral("err_DataSaveError"), QStringLiteral("Грешка при записа на данните!")),
                mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
    }
    TField *idField = cdsMaster->FieldByName(QStringLiteral("Id"));
    const QString id = idField->AsString().trimmed();
    if (id.isEmpty()) return;
    QString number, why;
    int answer = -1;
    try {
        answer = DM->GetServerMethods()->ConvertPurchOffer(Kind, id, number);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The platform's Exception carries its own text; other exceptions give bytes that are read
        // as UTF-8.
        why = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                  : QString::fromUtf8(e.what());
    }
    // Either sign is enough: an exception with an empty text leaves the answer at -1 and still
    // counts as a refusal.
    if (answer != 0 || !why.isEmpty()) {
        // A refusal is said (the offer stays as it was).
        QString msg = MessageTextOr(QStringLiteral("err_CouldNotConvertPurchOffer"),
                                    QStringLiteral("Офертата за покупка не може да бъде превърната!"));
        if (!why.isEmpty()) msg += QLatin1Char('\n') + why;
        TELException(msg, proc);
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // The record is an order or an invoice now: its own card shows it (the offer's list as its caller, read again
    // without the offer), and the offer's card, which would show it under the offer's caption, closes.
    TCustomForm *caller = GetFormCaller();
    if (auto *list = caller ? Supports<IBaseIntf>(caller) : nullptr) list->Refresh();
    // The filter goes by the field's origin where it has one and by its plain name otherwise. It
    // is built before Close, while the card's field can still be read.
    const QString origin = idField->Origin().isEmpty() ? idField->FieldName() : idField->Origin();
    const Variant filter = FilterRows().Where(origin, QStringLiteral("="), Variant(id));
    Close();
    try {
        // Works from local copies, since the card is already closing. The conversion is done by
        // now, so a card that fails to open is logged and the new record stays.
        RequestForm(CardFormId, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr, {}, nullptr, caller);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
}

int TfEdPurchCrMemo::PostOnServer(const QString &Id, Variant &Created)
{
    // Backing out returns -1 without a server call, so nothing is posted.
    const int option = AskPurchCrMemoOption(this);
    if (option < 0) return -1;
    return DM->GetServerMethods()->PostPurchCrMemo(Id, Created, option == 1);
}

QString TfEdPurchCrMemo::PostedText(const QString &Number) const
{
    return MessageTextOr(QStringLiteral("msg_PurchCrMemoPosted"),
                         QStringLiteral("Кредитното известие за покупка е осчетоводено под № %s."))
        .replace(QStringLiteral("%s"), Number);
}

void TfBrPurchCrMemo::FormShow(TObject *Sender)
{
    TfBrPurchase::FormShow(Sender);
    // Set after the inherited FormShow; a list opened as 11200 gets 11270 and other lists get
    // 10040.
    pblPostForm_id = pblForm_Id == 11200 ? 11270 : 10040;
    // The window is titled as the catalogue names the list (the posting-group variant 10080 apart from 10180).
    if (!prtFormCaption.isEmpty()) SetCaption(prtFormCaption);
}

// Asks once, ahead of the PostOnServer calls, and keeps the answer in m_apply so that they share
// it; the card asks inside its own PostOnServer instead. Backing out returns false and leaves
// m_apply false.
bool TfBrPurchCrMemo::BeforePostDocuments()
{
    const int option = AskPurchCrMemoOption(this);
    m_apply = option == 1;
    return option >= 0;
}

int TfBrPurchCrMemo::PostOnServer(const QString &Id, Variant &Created)
{
    // Relies on BeforePostDocuments having set m_apply for this run; it does not ask again.
    return DM->GetServerMethods()->PostPurchCrMemo(Id, Created, m_apply);
}
