#include "purchase/documents/uEdPostedPurchInvoice.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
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
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue_LCY "Стойност без ДДС" number
field TotalVAT_LCY "Стойност с ДДС" number
tab pcMaster tsMore "Допълнително"
field DirectPay "Плащане в брой" check
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field Annul "Анулиран" check
field AnnulDate "Дата на анулиране" date
field AnnulDescription "Основание за анулиране" edit Width=320
field PostingUser_Id "Осчетоводил" edit
field C_Datetime "Последна промяна" edit
)~",
              {SCREEN_HANDLER(TfEdPostedPurchInvoice, acAnnulExecute),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, PopUpButtonClick),
               SCREEN_HANDLER(TfEdPostedPurchInvoice, acItemChargeAssignedExecute)});

void TfEdPostedPurchInvoice::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(1), Variant(0)});
}

void TfEdPostedPurchInvoice::CustomUpdateActionState()
{
    TfBaseEditPostedDocument::CustomUpdateActionState();
    if (acAnnul) acAnnul->SetEnabled(AnnulAllowed(QStringLiteral("Annul")));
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
