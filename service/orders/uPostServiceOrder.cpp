#include "service/orders/uPostServiceOrder.h"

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

CORVAN_SCREEN(TfBrPostSrvItemOrder, R"~(
set self Caption="Приключени сервизни поръчки"
)~");

CORVAN_DIALOG(TfEdPostSrvItemOrder, "the posted service order card: its list (10490) opens it", R"~(
object acAnnul: TAction in AcListBase Caption="Анулиране"
object miAnnul: TMenuItem in pmDocument Action=acAnnul
on acAnnul.OnExecute acAnnulExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Приключена поръчка"
field DocumentNo "Номер" edit
field OrderNo "Номер на поръчката" edit
field DocumentDate "Дата" date
field PostingDate "Дата на приключване" date
field PostKind "Начин на приключване" combo
field SrvItem_Id "Сервизно изделие" edit
field N_SrvItem_RegistrationNo "Рег. номер" edit
field N_Contragent_Code "Код на контрагент" edit
field N_Contragent_Name "Име на контрагент" edit Width=320
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field TotalValue_LCY "Стойност без ДДС" number
field TotalVAT_LCY "Стойност с ДДС" number
tab pcMaster tsMore "Допълнително"
field Invoice_Id "Фактура" edit
field Receipts "Плащания" edit
field CustomerComplain "Оплакване на клиента" memo
field Annul "Анулирана" check
field AnnulDate "Дата на анулиране" date
field AnnulUser_Id "Анулирал" edit
field User_Id "Потребител" edit
)~",
              {SCREEN_HANDLER(TfEdPostSrvItemOrder, acAnnulExecute),
               SCREEN_HANDLER(TfEdPostSrvItemOrder, PopUpButtonClick)});

namespace {

bool annulled(TDataSet *ds)
{
    TField *f = ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(QStringLiteral("Annul")) : nullptr;
    return f && !f->IsNull() && f->AsInteger() != 0;
}

}   // namespace

TfBrPostSrvItemOrder::~TfBrPostSrvItemOrder() = default;

void TfBrPostSrvItemOrder::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}

TfEdPostSrvItemOrder::~TfEdPostSrvItemOrder() = default;

void TfEdPostSrvItemOrder::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}

void TfEdPostSrvItemOrder::CustomUpdateActionState()
{
    TfBaseEditPostedDocument::CustomUpdateActionState();
    if (acAnnul)
        acAnnul->SetEnabled(pblFormRights.AnnulRight && cdsMaster->Active() && !cdsMaster->IsEmpty() &&
                            !annulled(cdsMaster));
}

void TfEdPostSrvItemOrder::acAnnulExecute(TObject *)
{
    if (!pblFormRights.AnnulRight)
        throw Exception(RightMessage(
            QStringLiteral("err_AnnullNotAllowed"),
            QStringLiteral(
                "Текущият потребител няма права за анулиране на документи от текущия тип за форма с код : %s")));
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    if (annulled(cdsMaster)) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_DocumentIsAnnulled"), QStringLiteral("Документът е анулиран!")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    QString reason;
    TDateTime when;
    {
        std::unique_ptr<TfEdAnnulDocument> dialog(new TfEdAnnulDocument(this));
        dialog->eAnnulDate->SetDate(Date());
        dialog->eAnnulReason->SetText(QString());
        if (dialog->ShowModal() != mrOk) return;
        reason = dialog->eAnnulReason->Text().trimmed();
        when = dialog->eAnnulDate->Date();
    }
    if (reason.isEmpty()) {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("err_EmptyAnnulReason"), QStringLiteral("Въведете основание за анулирането!")),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    const QString number = cdsMaster->FindField(QStringLiteral("DocumentNo"))
        ? cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString().trimmed()
        : QString();
    if (!AnnulCurrent(reason, when)) return;
    MessageDlgEx(QStringLiteral("Документ № %1 е анулиран.").arg(number), mtInformation, MsgButtons({mbOK}),
                 HelpContext());
    acRefresh->Execute();
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
}

bool TfEdPostSrvItemOrder::AnnulCurrent(const QString &Reason, TDateTime AnnulDate)
{
    const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    QString why;
    int answer = -1;
    try {
        answer = DM->GetServerMethods()->AnnulServiceOrder(id, Reason, AnnulDate);
        if (answer < 0) why = DM->GetServerMethods()->ReasonOf(QStringLiteral("AnnulServiceOrder"));
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what()).trimmed();
    }
    if (answer >= 0 && why.isEmpty()) return true;
    QString msg =
        MessageTextOr(QStringLiteral("err_AnnulDocument"), QStringLiteral("Грешка при анулиране на документ!"));
    if (!why.isEmpty()) msg += QLatin1Char('\n') + why;
    TELException(msg, "TfEdPostSrvItemOrder.acAnnulExecute");
    MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
    return false;
}
