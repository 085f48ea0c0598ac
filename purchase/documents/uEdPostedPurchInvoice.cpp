/*
 * Drives the card of a posted purchase invoice: its layout, its follow-up documents and its
 * annulment. The layout text ties actions to handlers, which read the current header or line and
 * open another form or call the server. Action states are derived from the header, mainly from
 * Annul, IsGlobalInvoice and Remaining. Generating a payment can set prvCalledBuffer, which
 * changes how FormClose ends the card. Annulment asks for a date and a reason, calls the server
 * and then closes the card. Handlers log ordinary errors and let EAbort pass.
 */
#include "purchase/documents/uEdPostedPurchInvoice.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/SysUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

// The layout is text, so its names are not checked by the compiler: handlers named in the "on"
// lines must appear in the SCREEN_HANDLER list, and objects must match the members the code uses.
// Currency_Id is placed on two pages, and FormShow looks up the second editor with the suffix 2.
// The positions given for the rate buttons and the ledger description are provisional, as FormShow
// moves them.
CORVAN_DIALOG(TfEdPostedPurchInvoice, "the purchase invoice card its list opens (a new invoice, Ctrl+Enter on a row)",
              R"~(
object acItemChargeAssigned: TAction in AcListBase Caption="Разпределение на доп. разход"
object miItemChargeAssign: TMenuItem in pmLine Action=acItemChargeAssigned
on acItemChargeAssigned.OnExecute acItemChargeAssignedExecute
object acGenerateCrMemo: TAction in AcListBase Caption="Генериране кредитно известие"
object acGeneratePayment: TAction in AcListBase Caption="Генериране на плащане"
object acGeneratePurchProtocol: TAction in AcListBase Caption="Генериране на протокол"
object acShowCurrencyFactor: TAction in AcListBase Caption="$"
object miAnnulDocument: TMenuItem in pmDocument Action=acAnnulDocument
object miGenerateCrMemo: TMenuItem in pmDocument Action=acGenerateCrMemo
object miGeneratePayment: TMenuItem in pmDocument Action=acGeneratePayment
object miGeneratePurchProtocol: TMenuItem in pmDocument Action=acGeneratePurchProtocol
set miSaveOperationTemplate Enabled=false Visible=false
object pupFunctions: TPopupMenu
object miFuncAnnulDocument: TMenuItem in pupFunctions Caption="Анулиране на документ"
on acGenerateCrMemo.OnExecute acGenerateCrMemoExecute
on acGeneratePayment.OnExecute acGeneratePaymentExecute
on acGeneratePayment.OnUpdate acGeneratePaymentUpdate
on acGeneratePurchProtocol.OnExecute acGeneratePurchProtocolExecute
on acShowCurrencyFactor.OnExecute acShowCurrencyFactorExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field DocumentNo "Номер" edit
field N_SubDocument_Code "Подвид документ" edit
field N_SubDocument_Name "Име на подвида" edit Beside=1
field N_Contragent_Code "Код на доставчик" edit
field N_Contragent_Name "Име на доставчик" edit Width=320
field N_Contragent_Bulstat "ЕИК" edit
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field VendorInvoiceNo "Фактура на доставчика" edit
field TotalValue "Стойност без ДДС (валута)" number
field TotalVat "Стойност с ДДС (валута)" number
field Currency_Id "Валута" edit
object btnCurrRate: TButton in tsMainData Action=acShowCurrencyFactor Left=530 Top=10 Width=28 Height=24 \
    Hint="Курс на валутата" ShowHint=true
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field PriceIncludingVAT "Цени с ДДС" check
field Annul "Анулиран" check
tab pcMaster tsFinanceData "Финансови данни"
field TotalValue "Стойност без ДДС (валута)" number
field VatValue "ДДС (валута)" number
field TotalVat "Стойност с ДДС (валута)" number
field Currency_Id "Валута" edit
object btnCurrRate2: TButton in tsFinanceData Action=acShowCurrencyFactor Left=530 Top=10 Width=28 Height=24 \
    Hint="Курс на валутата" ShowHint=true
field PayTerm_Id "Условие за плащане" edit
field DueDate "Падеж" date
field TotalValue_LCY "Стойност без ДДС" number
field PayMethod_Id "Начин на плащане" edit
field Remaining "Остатък за плащане" number
field Remaining_ACY "Остатък за плащане (валута)" number
section "Други данни"
field PurchType163a "Доставка по чл. 163а" combo
tab pcMaster tsAdditionalData "Други"
field Comment "Коментар" edit Width=320
field BusinessGroup_Id "Бизнес група" edit
field User_Id "Създал" edit
field PostingUser_Id "Осчетоводил" edit
field SalesPerson_Id "Търговец" edit
field AnnulDate "Дата на анулиране" date
field AnnulDescription "Основание за анулиране" edit Width=320
field AnnulUser_Id "Анулирал" edit
field OrderNo "Номер на поръчка" edit
field ToInvoiceNo "Към фактура №" edit
field InvoiceDate "Дата на фактурата" date
field IsGlobalInvoice "Глобална фактура" check
field GlobalInvoiceNo "Глобална фактура №" edit
field VendorGlobalInvoiceNo "Глоб. ф-ра на доставчика" edit
field AbsoluteNo "Абсолютен номер" edit
field ProtocolNo "Протокол №" edit
field VATLedger "ДДС Дневник" combo
object lblLedgerSubjectType: TLabel in tsAdditionalData Caption="Описание ДДС дневник" Left=8 Top=300 Width=160
object cbxLedgerSubjectType: TComboBox in tsAdditionalData Left=180 Top=296 Width=200 Height=24 \
    Hint="Описание ДДС дневник" ShowHint=true
tab pcMaster tsForeignTrade "Външна търговия"
field ThirdSideOfDeal "Тристранна сделка" check
field DealKind "Вид сделка" edit
field StatProcedure "Статистическа процедура" edit
field TermsOfDelivery "Условия на доставка" edit
field TransportType "Вид транспорт" edit
field TransportCountry "Държава на транспорта" edit
)~",
              {SCREEN_HANDLER(TfEdPostedPurchInvoice, PopUpButtonClick),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acItemChargeAssignedExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acGenerateCrMemoExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acGeneratePaymentExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acGeneratePaymentUpdate),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acGeneratePurchProtocolExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acShowCurrencyFactorExecute)});

namespace {

// Form numbers used to open the follow-up documents.
constexpr int kCreditMemoCard = 10181;
constexpr int kPaymentJournal = 1040;
constexpr int kPurchaseProtocol = 11001;

// A missing, closed or empty dataset and an unknown field all give an empty string, so callers may
// ask before a record is loaded.
QString headerText(TDataSet *Ds, const char *Field)
{
    TField *f = Ds && Ds->Active() && !Ds->IsEmpty() ? Ds->FindField(QString::fromLatin1(Field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// Missing is returned when the value cannot be read or is null. Callers pick it so that doubt
// falls on the restrictive side: Annul is read with 1, so an unreadable invoice counts as
// annulled.
int headerNumber(TDataSet *Ds, const char *Field, int Missing = 0)
{
    TField *f = Ds && Ds->Active() && !Ds->IsEmpty() ? Ds->FindField(QString::fromLatin1(Field)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : Missing;
}

// An Exception holds its message as a QString, so that is preferred; what() is the fallback for
// other types.
void logFailure(const std::exception &E, const char *Where)
{
    const auto *ex = dynamic_cast<const Exception *>(&E);
    TELException(ex ? ex->Message() : QString::fromUtf8(E.what()), Where);
}

}   // namespace

// The base runs first, so the values set here are the ones that remain. prvCalledBuffer starts
// false, which gives the card the base's normal closing until a payment journal is opened.
void TfEdPostedPurchInvoice::FormCreate(TObject *Sender)
{
    TfBaseEditPostedDocument::FormCreate(Sender);
    pblDocType = 0;
    pblSaleOrPurchase = 1;
    prvCalledBuffer = false;
    prvAttachDocumentType = 6;
}

// Refreshes what depends on the invoice at each showing, and places the rate buttons and the
// ledger description once.
void TfEdPostedPurchInvoice::FormShow(TObject *Sender)
{
    TfBaseEditPostedDocument::FormShow(Sender);
    // A credit memo is offered when both Annul and IsGlobalInvoice are 0. Both are read with 1 as
    // the substitute, so a card without a record keeps the action disabled.
    if (acGenerateCrMemo)
        acGenerateCrMemo->SetEnabled(headerNumber(cdsMaster, "Annul", 1) == 0 &&
                                     headerNumber(cdsMaster, "IsGlobalInvoice", 1) == 0);
    try {
        // A failure to fill the list is logged and the card still opens; the placing below goes
        // on.
        FillLedgerSubjectTypes(cbxLedgerSubjectType);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        logFailure(e, "TfEdPostedPurchInvoice.FormShow");
    }
    // The flag is raised before the placing starts, so a second showing skips it and leaves the
    // controls where they are.
    if (FRateButtonPlaced) return;
    FRateButtonPlaced = true;
    // Each rate button beside the currency of its page.
    for (auto [button, name] :
         {std::pair{btnCurrRate.get(), "edCurrency_Id"}, std::pair{btnCurrRate2.get(), "edCurrency_Id2"}}) {
        // The editors are looked up by name at run time. A name that is not found yields null, and
        // that button then keeps its place from the layout.
        auto *currency = dynamic_cast<TControl *>(FindComponent(QString::fromLatin1(name)));
        if (!button || !currency || !currency->Parent()) continue;
        // Left and Top are relative to the parent, so the button must share the editor's parent
        // before the editor's coordinates can be used for it.
        if (button->Parent() != currency->Parent()) button->SetParent(currency->Parent());
        // The button goes 6 to the right of the editor and takes its height: an editor at Left 180
        // with Width 200 puts it at 180 + 200 + 6 = 386.
        button->SetBounds(currency->Left() + currency->Width() + 6, currency->Top(), button->Width(),
                          currency->Height());
    }
    // The ledger description as the last line of its page, in the editors' column.
    auto *label = dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblLedgerSubjectType")));
    // Both controls are positioned from one set of coordinates, which is valid only when they
    // share a parent.
    if (label && cbxLedgerSubjectType && label->Parent() == cbxLedgerSubjectType->Parent()) {
        TWinControl *page = cbxLedgerSubjectType->Parent();
        int bottom = 0, editorLeft = 0;
        // Finds the lower edge of the other controls and the leftmost one that is not a label. The
        // two controls being placed are left out, or their provisional positions would push the
        // line further down.
        for (int i = 0; i < page->ControlCount(); ++i)
            if (TControl *c = page->Controls(i); c && c != label && c != cbxLedgerSubjectType.get()) {
                bottom = qMax(bottom, c->Top() + c->Height());
                // An editorLeft of 0 stands for no editor found yet, so the first one sets it and
                // later ones can only lower it.
                if (!dynamic_cast<TLabel *>(c)) editorLeft = editorLeft ? qMin(editorLeft, c->Left()) : c->Left();
            }
        // With the lowest edge at 300, the box starts at 305 and the label at 308.
        cbxLedgerSubjectType->SetBounds(editorLeft, bottom + 5, 200, 21);
        label->SetBounds(8, bottom + 8, label->Width(), label->Height());
    }
}

// Normally the base decides how the card closes. Once prvCalledBuffer is set by
// acGeneratePaymentExecute, the base is skipped, and its place is taken by the steps here: save
// the form's settings, choose caFree and tell the main form.
void TfEdPostedPurchInvoice::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (!prvCalledBuffer) {
        TfBaseEditPostedDocument::FormClose(Sender, Action);
        return;
    }
    SaveFormSetings();
    Action = caFree;
    // Since the base is not called on this path, the card's entry has to be removed from the main
    // form here. A main form without this interface is passed over.
    if (auto *main = dynamic_cast<IMainFormIntf *>(Application()->MainForm())) {
        main->SetFilterIndicator(false);
        main->DeleteMdiChildFromTV(this);
    }
}

void TfEdPostedPurchInvoice::acGenerateCrMemoExecute(TObject *)
{
    try {
        // No default values are handed over. EAbort is rethrown below because it is the platform's
        // silent cancel and does not belong in the error log.
        OpenFollowUpDocument(kCreditMemoCard, TDefaultValues());
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        logFailure(e, "TfEdPostedPurchInvoice.acGenerateCrMemoExecute");
    }
}

// Enables the payment while the rounded remainder is above zero. Without a record or the field,
// the action is disabled. CustomUpdateActionState calls this directly as well.
void TfEdPostedPurchInvoice::acGeneratePaymentUpdate(TObject *)
{
    if (!acGeneratePayment) return;
    TField *left = cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty()
        ? cdsMaster->FindField(QStringLiteral("Remaining"))
        : nullptr;
    acGeneratePayment->SetEnabled(left && RoundUp(left->AsFloat(), 2) > 0);
}

// Saves the invoice, silences its dataset handlers and opens the payment journal. The restore
// object is created before the first step, so the original handlers are already captured when they
// are replaced, and its destructor returns them on success, on error and on EAbort.
void TfEdPostedPurchInvoice::acGeneratePaymentExecute(TObject *)
{
    // The datasets' handlers rest while the journal is filled; they and the cursor come back however it ends.
    struct TRestore {
        // Weak references, because the card may be gone by the time the destructor runs; a source
        // or dataset that no longer exists is then skipped.
        TWeak<TDataSource> master, detail;
        TWeak<TDataSet> lines;
        TNotifyEvent masterState, detailState;
        TDataSetNotifyEvent afterEdit;
        ~TRestore()
        {
            ::Screen()->SetCursor(crDefault);
            if (TDataSource *s = master.get()) s->OnStateChange = masterState;
            if (TDataSource *s = detail.get()) s->OnStateChange = detailState;
            if (TDataSet *d = lines.get()) d->AfterEdit = afterEdit;
        }
    } restore{TWeak<TDataSource>(dsMaster.get()),
              TWeak<TDataSource>(dsDetail.get()),
              TWeak<TDataSet>(cdsDetail.get()),
              dsMaster ? dsMaster->OnStateChange : TNotifyEvent(),
              dsDetail ? dsDetail->OnStateChange : TNotifyEvent(),
              cdsDetail ? cdsDetail->AfterEdit : TDataSetNotifyEvent()};
    try {
        // The save comes before the handlers are taken away, so it still runs with them in place.
        if (acSave) acSave->Execute();
        ::Screen()->SetCursor(crHourGlass);
        if (dsMaster) dsMaster->OnStateChange = TNotifyEvent();
        if (dsDetail) dsDetail->OnStateChange = TNotifyEvent();
        if (cdsDetail) cdsDetail->AfterEdit = TDataSetNotifyEvent();
        // The callback marks the card as having passed through the journal, and FormClose reads
        // that mark. It is handed over rather than run here, so OpenFollowUpDocument decides when
        // the mark is set.
        TCustomForm *journal =
            OpenFollowUpDocument(kPaymentJournal, TDefaultValues(), [this] { prvCalledBuffer = true; });
        // A null result means no journal was opened, and nothing more is done.
        if (journal) {
            journal->BringToFront();
            if (auto *b = dynamic_cast<IBaseIntf *>(journal)) b->UpdateActionState();
        }
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        logFailure(e, "TfEdPostedPurchInvoice.acGeneratePaymentExecute");
    }
}

// Runs a server procedure that makes the protocol for this invoice, then opens the protocol form
// filtered by the value it returned. If the server refuses, the user sees the reason and no form
// is opened.
void TfEdPostedPurchInvoice::acGeneratePurchProtocolExecute(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        // The procedure's name can be replaced through the message texts; a blank text falls back
        // to the built-in one.
        QString name = MessageTextOr(QStringLiteral("usp_CreatePurchaseProtocol"), QString()).trimmed();
        if (name.isEmpty()) name = QStringLiteral("dbo.usp_CreatePurchaseProtocol");
        // The arguments are positional and must keep this order: company, business group, invoice
        // and user.
        const QString sql = QStringLiteral("exec ") + name + QStringLiteral(" ") +
            QStringList{QuotedStr(LocalData.CompanyID), QuotedStr(LocalData.BGId),
                        QuotedStr(headerText(cdsMaster, "Id")), QuotedStr(LocalData.UserId)}
                .join(QStringLiteral(", "));
        Variant created;
        if (DM->GetServerMethods()->RequestValue(-1, sql, QStringLiteral("Quantity,Item_id"), Variant::Null(), created,
                                                 false) < 0) {
            // The server's reason goes with the message: the user learns why nothing was made.
            QString text = MessageTextOr(QStringLiteral("err_CommonError"), QStringLiteral("Възникна грешка!"));
            const QString why = DM->GetServerMethods()->ReasonOf(QStringLiteral("RequestValue")).trimmed();
            if (!why.isEmpty()) text += QStringLiteral("\n") + why;
            MessageDlgEx(text, mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        // The answer may be a bare value, a row or an array of rows. One level is taken off here
        // and a second one in the call below, so all three shapes end in a single value.
        const Variant id = VarIsArray(created) ? created[VarArrayLowBound(created, 1)] : created;
        RequestForm(kPurchaseProtocol, {so_Normal},
                    FilterRows().Where(QStringLiteral("D_PurchInvoiceHeader.Id"), QStringLiteral("="),
                                       VarToStr(VarIsArray(id) ? id[VarArrayLowBound(id, 1)] : id)),
                    Variant::Null(), Variant::Null(), nullptr, TDefaultValues(), nullptr, this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        logFailure(e, "TfEdPostedPurchInvoice.acGeneratePurchProtocolExecute");
    }
}

// Shows the invoice's exchange rate in a dialog for viewing. Nothing is read back after it closes,
// so the invoice does not change.
void TfEdPostedPurchInvoice::acShowCurrencyFactorExecute(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        const QString currency = headerText(cdsMaster, "Currency_Id");
        TField *factor = cdsMaster->FindField(QStringLiteral("CURRENCYFACTOR"));
        double rate = factor && !factor->IsNull() ? factor->AsFloat() : 0;
        // A null, missing or zero factor counts as not stored; the rate of the document's date is
        // then asked for instead.
        if (rate == 0)
            rate =
                DM->GetCurrencyRate(currency, cdsMaster->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime(), 1);
        // Made through New<> so that its controls are built; freed in every case.
        auto *dialog = New<TfChangeCurrencyRate>(this);
        // The dialog is released through Free rather than delete, so the smart pointer needs its
        // own deleter. It also covers an exception raised while the dialog is filled or shown.
        const std::unique_ptr<TfChangeCurrencyRate, void (*)(TfChangeCurrencyRate *)> owned(
            dialog, [](TfChangeCurrencyRate *d) { d->Free(); });
        dialog->eCurrency->SetText(currency);
        dialog->eFixing->SetText(FloatToStr(rate));
        dialog->eFixing->SetReadOnly(true);
        dialog->ShowModal();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        logFailure(e, "TfEdPostedPurchInvoice.acShowCurrencyFactorExecute");
    }
}

// The answer is a fixed pair that does not depend on the invoice loaded.
void TfEdPostedPurchInvoice::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(1), Variant(0)});
}

// The base sets its states first, so the two decisions made here have the last word on annulment
// and payment.
void TfEdPostedPurchInvoice::CustomUpdateActionState()
{
    TfBaseEditPostedDocument::CustomUpdateActionState();
    if (acAnnulDocument) acAnnulDocument->SetEnabled(AnnulAllowed(QStringLiteral("Annul")));
    acGeneratePaymentUpdate(this);
}

// Decides whether the payment journal is to be annulled with the invoice. It returns 1 when
// applied payments exist and the user agrees, and 0 in all other cases, including a failed read. A
// caller therefore cannot tell a refusal from a missing payment.
int TfEdPostedPurchInvoice::PaymentJournalQuestion(const QString &Id)
{
    // The invoice's one vendor entry and the payments applied to it (its detail rows of EntryType 2).
    Variant entry;
    // Exactly one entry is required; with none or several there is no single entry whose payments
    // could be summed.
    if (DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("G_ContragentEntry"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("G_ContragentEntry.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("G_ContragentEntry.Document_Id"), QStringLiteral("="), Id),
            entry, false) != 1)
        return 0;
    // Takes the first element until no array is left, so a value, a row and an array of rows are
    // handled alike.
    auto first = [](const Variant &V) {
        Variant v = V;
        while (VarIsArray(v)) v = v[VarArrayLowBound(v, 1)];
        return v;
    };
    const QString entryId = VarToStr(first(entry)).trimmed();
    if (entryId.isEmpty()) return 0;
    Variant sum;
    // The sign is removed on the server, so payments of -120 arrive as 120 and pass the test for a
    // positive amount below.
    if (DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("G_ContragentEntryDetail"), QStringLiteral("ABS(SUM(Amount)) as Amount"),
            FilterRows()
                .Where(QStringLiteral("G_ContragentEntryDetail.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("G_ContragentEntryDetail.ContragentEntry_Id"), QStringLiteral("="), entryId)
                .And(QStringLiteral("G_ContragentEntryDetail.EntryType"), QStringLiteral("="), Variant(2)),
            sum, false) < 1)
        return 0;
    const Variant value = first(sum);
    // SUM over no rows yields null in SQL, so an invoice without payments ends here without a
    // question.
    if (VarIsNull(value) || SafeFloatDef(value, 0) <= 0) return 0;
    return MessageDlgEx(MessageTextOr(QStringLiteral("que_ToAnnulPaymentJurnal"),
                                      QStringLiteral("Желаете ли да анулирате платежния журнал?")),
                        mtConfirmation, MsgButtons({mbYes, mbNo}), 1) == mrYes
        ? 1
        : 0;
}

// The cash box starts with the same amount as the total, so the user only has to change it when a
// different sum is handed over.
void TfEdPostedPurchInvoice::ShowChangeDialog(double Amount)
{
    std::unique_ptr<TfChangeCalculation> dialog(new TfChangeCalculation(this));
    dialog->edTotal->SetValue(Amount);
    dialog->edCash->SetValue(Amount);
    dialog->ShowModal();
}

// The steps run in order: the right, the date and reason, the confirmation, the question about
// payments, the server call, the change dialog and the refresh. An early return after atEnd is
// created still closes the card, except when the reason was left empty.
void TfEdPostedPurchInvoice::acAnnulDocumentExecute(TObject *Sender)
{
    // Without the annulment right the base raises its message; that reaches the user as it is.
    TfBaseEditPostedDocument::acAnnulDocumentExecute(Sender);
    // An invoice already annulled goes no further. Annul is read with 1 as the substitute, so an
    // unreadable value stops here too.
    if (!cdsMaster->Active() || cdsMaster->IsEmpty() || headerNumber(cdsMaster, "Annul", 1) != 0) return;
    // Closing or refreshing may destroy the card while this method is still running; the weak
    // reference lets the cleanup notice that.
    TWeak<TCustomForm> self(this);
    try {
        std::unique_ptr<TfEdAnnulDocument> dialog(new TfEdAnnulDocument(this));
        // The invoice's posting date is proposed as the annulment date, and the user can change it
        // in the dialog.
        dialog->eAnnulDate->SetDate(cdsMaster->FieldByName(QStringLiteral("PostingDate"))->AsDateTime());
        dialog->eAnnulReason->SetText(QString());
        // Whatever the answers, the cursor comes back and the card closes, its caller shown as it now stands.
        struct TAtEnd {
            // A plain pointer, to be used only after Alive has been checked.
            TfEdPostedPurchInvoice *Card;
            TWeak<TCustomForm> Alive;
            bool Stay = false;
            ~TAtEnd()
            {
                ::Screen()->SetCursor(crDefault);
                // If the card is already gone or is meant to stay, the cursor is still restored
                // but nothing else is touched.
                if (!Alive || Stay) return;
                // The caller is fetched through the card, so it is refreshed before Close, after
                // which the card may no longer be usable.
                if (auto *caller = Card->GetFormCaller() ? Supports<IBaseIntf>(Card->GetFormCaller()) : nullptr)
                    caller->Refresh();
                Card->Close();
            }
        } atEnd{this, self};
        // Dismissing the dialog changes nothing on the server, but atEnd still closes the card.
        if (dialog->ShowModal() != mrOk) return;
        const QString reason = dialog->eAnnulReason->Text().trimmed();
        const TDateTime date = dialog->eAnnulDate->Date();
        if (reason.isEmpty()) {
            MessageDlgEx(MessageTextOr(QStringLiteral("err_EmptyAnnulReason"),
                                       QStringLiteral("Въведете основание за анулирането!")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            atEnd.Stay = true;   // the user's own omission: the card stays for another try
            return;
        }
        if (MessageDlgEx(MessageTextOr(QStringLiteral("que_AnnulDocument"),
                                       QStringLiteral("Желаете ли да анулирате документа?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}), HelpContext()) != mrYes)
            return;
        ::Screen()->SetCursor(crHourGlass);
        const QString id = headerText(cdsMaster, "Id");
        const bool directPay = headerNumber(cdsMaster, "DirectPay") != 0;
        // A directly paid invoice passes null and raises no question. Otherwise the user's
        // decision goes along as 1 or 0.
        const Variant defParam = directPay ? Variant::Null() : Variant(PaymentJournalQuestion(id));
        const int global = headerNumber(cdsMaster, "IsGlobalInvoice");
        auto amount = [this](const char *Field) {
            TField *f = cdsMaster->FindField(QString::fromLatin1(Field));
            return f && !f->IsNull() ? f->AsFloat() : 0.0;
        };
        QString why;
        // Starts as a failure, so an exception in the server call is treated like a negative
        // answer.
        int answer = -1;
        Variant journal = Variant::Null();
        // The flag picks the server call: 0 is an ordinary invoice and 1 a global one. Another
        // value has no matching call, so nothing is annulled.
        if (global != 0 && global != 1) return;
        // The inner try keeps the failure's text for AnnulAnswered; without it the error would go
        // straight to the outer handler, which only logs it.
        try {
            answer = global == 0 ? DM->GetServerMethods()->AnnulDocument(id, 0, reason, date, defParam, journal)
                                 : DM->GetServerMethods()->AnnulGlobalDoc(id, 0, reason, date);
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            why = FailureText(e);
        }
        // The server is asked for its reason when the call came back negative without raising. The
        // name given must be that of the method actually called.
        if (answer < 0 && why.isEmpty())
            why = DM->GetServerMethods()
                      ->ReasonOf(global == 0 ? QStringLiteral("AnnulDocument") : QStringLiteral("AnnulGlobalDoc"))
                      .trimmed();
        // If the answer is not accepted, neither the change dialog nor the refresh follows.
        if (!AnnulAnswered(answer, why, "TfEdPostedPurchInvoice.acAnnulDocumentExecute")) return;
        if (global == 0) {
            // The journal value is filled by AnnulDocument and starts as null. A null or zero
            // amount leaves no change to work out, so the dialog is skipped.
            if (LocalData.ChangeCalculation && !VarIsNull(journal) && SafeFloatDef(journal, 0) != 0)
                ShowChangeDialog(SafeFloatDef(journal, 0));
        } else if (LocalData.ChangeCalculation && headerNumber(cdsMaster, "DirectPay") == 1 &&
                   amount("TotalVat") != 0) {
            // The global call returns no amount, so the figure comes from the header: TotalVat
            // decides whether there is one, and TotalVAT_LCY is what the dialog shows.
            ShowChangeDialog(amount("TotalVAT_LCY"));
        }
        acRefresh->Execute();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        logFailure(e, "TfEdPostedPurchInvoice.acAnnulDocumentExecute");
    }
}

// Opens the assignments of the selected additional cost. It works on the current line, which must
// be of type 3; on another line, or with no line at all, the user is asked to select one.
void TfEdPostedPurchInvoice::acItemChargeAssignedExecute(TObject *)
{
    try {
        TField *type =
            cdsDetail->Active() && !cdsDetail->IsEmpty() ? cdsDetail->FindField(QStringLiteral("Type")) : nullptr;
        if (!type || type->IsNull() || type->AsInteger() != 3) {
            MessageDlgEx(MessageTextOr(QStringLiteral("inf_SelectPostItemCharge"),
                                       QStringLiteral("Изберете осчетоводен допълнителен разход.")),
                         mtInformation, MsgButtons({mbOK}), HelpContext());
            return;
        }
        // Narrows the list to this company, this invoice and the cost whose code stands on the
        // current line.
        const Variant restrict =
            FilterRows()
                .Where(QStringLiteral("D_PostItemChargeAssigment.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_PostItemChargeAssigment.SalePurch"), QStringLiteral("="), Variant(0))
                .And(QStringLiteral("D_PostItemChargeAssigment.SrcDocument_ID"), QStringLiteral("="),
                     cdsMaster->FieldByName(QStringLiteral("Id"))->AsString())
                .And(QStringLiteral("D_PostItemChargeAssigment.ItemCharge_Id"), QStringLiteral("="),
                     cdsDetail->FieldByName(QStringLiteral("Code"))->AsString());
        // The condition is passed as the fourth argument and the third stays null, whereas
        // acGeneratePurchProtocolExecute passes its filter as the third. The two places are not
        // interchangeable by position.
        RequestForm(10620, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr, TDefaultValues(), nullptr,
                    this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        TELException(ex ? ex->Message() : QString::fromUtf8(e.what()),
                     "TfEdPostedPurchInvoice.acItemChargeAssignedExecute");
    }
}
