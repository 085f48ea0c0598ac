/*
 * Lays out the card of a posted sale invoice from a screen text and has the server annul the
 * invoice it shows. The text ties acAnnul to acAnnulExecute, which passes AnnulCurrent to the
 * base's RunAnnulment as a callback. AnnulCurrent takes the Id from cdsMaster, calls the server
 * and lets AnnulAnswered turn the outcome into a bool.
 */
#include "sales/posted/uEdPostedSale.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

CORVAN_SCREEN(TfEdPostedSale, R"~(
object acAnnul: TAction in AcListBase Caption="Анулиране"
object miAnnul: TMenuItem in pmDocument Action=acAnnul
on acAnnul.OnExecute acAnnulExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Фактура"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field N_Contragent_Code "Код на контрагент" edit
field N_Contragent_Name "Име на контрагент" edit Width=320
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue_LCY "Стойност без ДДС" number
field TotalVAT_LCY "Стойност с ДДС" number
tab pcMaster tsMore "Допълнително"
field Series_Id "Серия" edit
field DirectPay "Плащане в брой" check
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field FiscalCheckPrinted "Отпечатан касов бон" check
field Annulled "Анулиран" check
field AnnulDate "Дата на анулиране" date
field AnnulDescr "Основание за анулиране" edit Width=320
field C_User_Id "Потребител" edit
field C_Datetime "Последна промяна" edit
)~",
              {SCREEN_HANDLER(TfEdPostedSale, acAnnulExecute), SCREEN_HANDLER(TfEdPostedSale, PopUpButtonClick)});

void TfEdPostedSale::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(0)});
}

QString TfEdPostedSale::GetPrintDocumentType(const QString &)
{
    // The form id is ignored, so every print form gets the same type.
    return QStringLiteral("2");
}

void TfEdPostedSale::CustomUpdateActionState()
{
    TfBaseEditPostedDocument::CustomUpdateActionState();
    // Runs after the inherited update so that this state is the one that stays. It tests the same
    // Annulled field that acAnnulExecute names.
    if (acAnnul) acAnnul->SetEnabled(AnnulAllowed(QStringLiteral("Annulled")));
}

void TfEdPostedSale::acAnnulExecute(TObject *)
{
    RunAnnulment(QStringLiteral("Annulled"),
                 [this](const QString &Reason, TDateTime When) { return AnnulCurrent(Reason, When); });
}

bool TfEdPostedSale::AnnulCurrent(const QString &Reason, TDateTime AnnulDate)
{
    const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    QString why;
    // Stays -1 when the call throws, so AnnulAnswered then gets -1 with the failure text; after a
    // normal return it gets the server's number and an empty text.
    int answer = -1;
    try {
        Variant journal = Variant::Null();
        answer = DM->GetServerMethods()->AnnulDocument(id, 0, Reason, AnnulDate, Variant::Null(), journal);
    } catch (const EAbort &) {
        // Caught ahead of the general handler, so an abort reaches the caller as it is instead of
        // being reported as a failed annulment.
        throw;
    } catch (const std::exception &e) {
        why = FailureText(e);
    }
    return AnnulAnswered(answer, why, "TfEdPostedSale.acAnnulExecute");
}
