#include "purchase/documents/uEdPostedPurchInvoice.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/connection/uServerMethods.h"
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

CORVAN_DIALOG(TfEdPostedPurchInvoice, "the purchase invoice card its list opens (a new invoice, Ctrl+Enter on a row)",
              R"~(
object acAnnul: TAction in AcListBase Caption="Анулиране"
object miAnnul: TMenuItem in pmDocument Action=acAnnul
on acAnnul.OnExecute acAnnulExecute
object acItemChargeAssigned: TAction in AcListBase Caption="Разпределение на доп. разход"
object miItemChargeAssign: TMenuItem in pmLine Action=acItemChargeAssigned
on acItemChargeAssigned.OnExecute acItemChargeAssignedExecute
object acGenerateCrMemo: TAction in AcListBase Caption="Генериране кредитно известие"
object acGeneratePayment: TAction in AcListBase Caption="Генериране на плащане"
object acGeneratePurchProtocol: TAction in AcListBase Caption="Генериране на протокол"
object acShowCurrencyFactor: TAction in AcListBase Caption="$"
object miGenerateCrMemo: TMenuItem in pmDocument Action=acGenerateCrMemo
object miGeneratePayment: TMenuItem in pmDocument Action=acGeneratePayment
object miGeneratePurchProtocol: TMenuItem in pmDocument Action=acGeneratePurchProtocol
set miSaveOperationTemplate Enabled=false Visible=false
on acGenerateCrMemo.OnExecute acGenerateCrMemoExecute
on acGeneratePayment.OnExecute acGeneratePaymentExecute
on acGeneratePayment.OnUpdate acGeneratePaymentUpdate
on acGeneratePurchProtocol.OnExecute acGeneratePurchProtocolExecute
on acShowCurrencyFactor.OnExecute acShowCurrencyFactorExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Фактура"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field N_Contragent_Code "Код на доставчик" edit
field N_Contragent_Name "Име на доставчик" edit Width=320
field VendorInvoiceNo "Фактура на доставчика" edit
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
object btnCurrRate: TButton in tsMainData Action=acShowCurrencyFactor Left=530 Top=10 Width=28 Height=24 \
    Hint="Курс на валутата" ShowHint=true
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue_LCY "Стойност без ДДС" number
field TotalVAT_LCY "Стойност с ДДС" number
field Remaining "Остатък за плащане" number
tab pcMaster tsMore "Допълнително"
field DirectPay "Плащане в брой" check
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field Annul "Анулиран" check
field AnnulDate "Дата на анулиране" date
field AnnulDescription "Основание за анулиране" edit Width=320
field PostingUser_Id "Осчетоводил" edit
field C_Datetime "Последна промяна" edit
object lblLedgerSubjectType: TLabel in tsMore Caption="Описание ДДС дневник" Left=8 Top=300 Width=160
object cbxLedgerSubjectType: TComboBox in tsMore Left=180 Top=296 Width=200 Height=24 \
    Hint="Описание ДДС дневник" ShowHint=true
)~",
              {SCREEN_HANDLER(TfEdPostedPurchInvoice, acAnnulExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, PopUpButtonClick),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acItemChargeAssignedExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acGenerateCrMemoExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acGeneratePaymentExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acGeneratePaymentUpdate),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acGeneratePurchProtocolExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acShowCurrencyFactorExecute)});

namespace {

constexpr int kCreditMemoCard = 10181;
constexpr int kPaymentJournal = 1040;
constexpr int kPurchaseProtocol = 11001;

QString headerText(TDataSet *Ds, const char *Field)
{
    TField *f = Ds && Ds->Active() && !Ds->IsEmpty() ? Ds->FindField(QString::fromLatin1(Field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

int headerNumber(TDataSet *Ds, const char *Field, int Missing = 0)
{
    TField *f = Ds && Ds->Active() && !Ds->IsEmpty() ? Ds->FindField(QString::fromLatin1(Field)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : Missing;
}

void logFailure(const std::exception &E, const char *Where)
{
    const auto *ex = dynamic_cast<const Exception *>(&E);
    TELException(ex ? ex->Message() : QString::fromUtf8(E.what()), Where);
}

}   // namespace

void TfEdPostedPurchInvoice::FormCreate(TObject *Sender)
{
    TfBaseEditPostedDocument::FormCreate(Sender);
    pblDocType = 0;
    pblSaleOrPurchase = 1;
    prvCalledBuffer = false;
    prvAttachDocumentType = 6;
}

void TfEdPostedPurchInvoice::FormShow(TObject *Sender)
{
    TfBaseEditPostedDocument::FormShow(Sender);
    if (acGenerateCrMemo)
        acGenerateCrMemo->SetEnabled(headerNumber(cdsMaster, "Annul", 1) == 0 &&
                                     headerNumber(cdsMaster, "IsGlobalInvoice", 1) == 0);
    try {
        FillLedgerSubjectTypes(cbxLedgerSubjectType);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        logFailure(e, "TfEdPostedPurchInvoice.FormShow");
    }
    if (FRateButtonPlaced) return;
    FRateButtonPlaced = true;
    auto *currency = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edCurrency_Id")));
    // The rate button beside the currency, in the currency's section.
    if (btnCurrRate && currency && currency->Parent()) {
        if (btnCurrRate->Parent() != currency->Parent()) btnCurrRate->SetParent(currency->Parent());
        btnCurrRate->SetBounds(currency->Left() + currency->Width() + 6, currency->Top(), btnCurrRate->Width(),
                               currency->Height());
    }
    // The ledger description as the last line of its page, in the editors' column.
    auto *label = dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblLedgerSubjectType")));
    if (label && cbxLedgerSubjectType && label->Parent() == cbxLedgerSubjectType->Parent()) {
        TWinControl *page = cbxLedgerSubjectType->Parent();
        int bottom = 0, editorLeft = 0;
        for (int i = 0; i < page->ControlCount(); ++i)
            if (TControl *c = page->Controls(i); c && c != label && c != cbxLedgerSubjectType.get()) {
                bottom = qMax(bottom, c->Top() + c->Height());
                if (!dynamic_cast<TLabel *>(c)) editorLeft = editorLeft ? qMin(editorLeft, c->Left()) : c->Left();
            }
        cbxLedgerSubjectType->SetBounds(editorLeft, bottom + 5, 200, 21);
        label->SetBounds(8, bottom + 8, label->Width(), label->Height());
    }
}

void TfEdPostedPurchInvoice::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (!prvCalledBuffer) {
        TfBaseEditPostedDocument::FormClose(Sender, Action);
        return;
    }
    SaveFormSetings();
    Action = caFree;
    if (auto *main = dynamic_cast<IMainFormIntf *>(Application()->MainForm())) {
        main->SetFilterIndicator(false);
        main->DeleteMdiChildFromTV(this);
    }
}

void TfEdPostedPurchInvoice::acGenerateCrMemoExecute(TObject *)
{
    try {
        OpenFollowUpDocument(kCreditMemoCard, TDefaultValues());
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        logFailure(e, "TfEdPostedPurchInvoice.acGenerateCrMemoExecute");
    }
}

void TfEdPostedPurchInvoice::acGeneratePaymentUpdate(TObject *)
{
    if (!acGeneratePayment) return;
    TField *left = cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty()
        ? cdsMaster->FindField(QStringLiteral("Remaining"))
        : nullptr;
    acGeneratePayment->SetEnabled(left && RoundUp(left->AsFloat(), 2) > 0);
}

void TfEdPostedPurchInvoice::acGeneratePaymentExecute(TObject *)
{
    // The datasets' handlers rest while the journal is filled; they and the cursor come back however it ends.
    struct TRestore {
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
        if (acSave) acSave->Execute();
        ::Screen()->SetCursor(crHourGlass);
        if (dsMaster) dsMaster->OnStateChange = TNotifyEvent();
        if (dsDetail) dsDetail->OnStateChange = TNotifyEvent();
        if (cdsDetail) cdsDetail->AfterEdit = TDataSetNotifyEvent();
        TCustomForm *journal =
            OpenFollowUpDocument(kPaymentJournal, TDefaultValues(), [this] { prvCalledBuffer = true; });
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

void TfEdPostedPurchInvoice::acGeneratePurchProtocolExecute(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        QString name = MessageTextOr(QStringLiteral("usp_CreatePurchaseProtocol"), QString()).trimmed();
        if (name.isEmpty()) name = QStringLiteral("dbo.usp_CreatePurchaseProtocol");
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

void TfEdPostedPurchInvoice::acShowCurrencyFactorExecute(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        const QString currency = headerText(cdsMaster, "Currency_Id");
        TField *factor = cdsMaster->FindField(QStringLiteral("CURRENCYFACTOR"));
        double rate = factor && !factor->IsNull() ? factor->AsFloat() : 0;
        if (rate == 0)
            rate =
                DM->GetCurrencyRate(currency, cdsMaster->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime(), 1);
        // Made through New<> so that its controls are built; freed in every case.
        auto *dialog = New<TfChangeCurrencyRate>(this);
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

void TfEdPostedPurchInvoice::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(1), Variant(0)});
}

void TfEdPostedPurchInvoice::CustomUpdateActionState()
{
    TfBaseEditPostedDocument::CustomUpdateActionState();
    if (acAnnul) acAnnul->SetEnabled(AnnulAllowed(QStringLiteral("Annul")));
    acGeneratePaymentUpdate(this);
}

void TfEdPostedPurchInvoice::acAnnulExecute(TObject *)
{
    RunAnnulment(QStringLiteral("Annul"), [this](const QString &Reason, TDateTime When) {
        // The journals' payments of the invoice: annulled with it (1) or the annulment refused while they pay it (0).
        const int withPayments =
            MessageDlgEx(MessageTextOr(QStringLiteral("que_AnnulPaymentsToo"),
                                       QStringLiteral("Да се анулират ли и плащанията по документа?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes
            ? 1
            : 0;
        const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        QString why;
        int answer = -1;
        try {
            Variant journal = Variant::Null();
            answer = DM->GetServerMethods()->AnnulDocument(id, 0, Reason, When, Variant(withPayments), journal);
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            why = FailureText(e);
        }
        return AnnulAnswered(answer, why, "TfEdPostedPurchInvoice.acAnnulExecute");
    });
}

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
        const Variant restrict =
            FilterRows()
                .Where(QStringLiteral("D_PostItemChargeAssigment.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_PostItemChargeAssigment.SalePurch"), QStringLiteral("="), Variant(0))
                .And(QStringLiteral("D_PostItemChargeAssigment.SrcDocument_ID"), QStringLiteral("="),
                     cdsMaster->FieldByName(QStringLiteral("Id"))->AsString())
                .And(QStringLiteral("D_PostItemChargeAssigment.ItemCharge_Id"), QStringLiteral("="),
                     cdsDetail->FieldByName(QStringLiteral("Code"))->AsString());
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
