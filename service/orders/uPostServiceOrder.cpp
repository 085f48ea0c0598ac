#include "service/orders/uPostServiceOrder.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

CORVAN_SCREEN(TfBrPostSrvItemOrder, R"~(
set self Caption="Приключени сервизни поръчки"
object btnFuncions: TButton in pButtons Caption="Функции" Align=alRight Width=90
object pmFunction: TPopupMenu
object acGenerateNewServiceOrder: TAction in AcListBase Caption="Копирай в нова сервизна поръчка"
object miGenerateNewServiceOrder: TMenuItem in pmFunction Action=acGenerateNewServiceOrder
on btnFuncions.OnClick btnFuncionsClick
on acGenerateNewServiceOrder.OnExecute acGenerateNewServiceOrderExecute
)~",
              {SCREEN_HANDLER(TfBrPostSrvItemOrder, btnFuncionsClick),
               SCREEN_HANDLER(TfBrPostSrvItemOrder, acGenerateNewServiceOrderExecute)});

CORVAN_DIALOG(TfEdPostSrvItemOrder, "the posted service order card: its list (10490) opens it", R"~(
object acAnnul: TAction in AcListBase Caption="Анулиране"
object miAnnul: TMenuItem in pmDocument Action=acAnnul
object acShowInnerOrder: TAction in AcListBase Caption="Вътрешни поръчки"
object miShowInnerOrder: TMenuItem in pmDocument Action=acShowInnerOrder
on acAnnul.OnExecute acAnnulExecute
on acShowInnerOrder.OnExecute acShowInnerOrderExecute
object acDetailLines: TAction in AcListBase Caption="Детайли на ред от сервизна поръчка" ShortCut=Ctrl+D
object miDetailLines: TMenuItem in pmLine Action=acDetailLines
on acDetailLines.OnExecute miDetailLinesClick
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
               SCREEN_HANDLER(TfEdPostSrvItemOrder, acShowInnerOrderExecute),
               SCREEN_HANDLER(TfEdPostSrvItemOrder, miDetailLinesClick),
               SCREEN_HANDLER(TfEdPostSrvItemOrder, PopUpButtonClick)});

TfBrPostSrvItemOrder::~TfBrPostSrvItemOrder() = default;

void TfBrPostSrvItemOrder::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}

void TfBrPostSrvItemOrder::btnFuncionsClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmFunction->Popup(at.X, at.Y);
}

void TfBrPostSrvItemOrder::acGenerateNewServiceOrderExecute(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        if (MessageDlgEx(MessageTextOr(QStringLiteral("que_GenerateNewServiceOrder"),
                                       QStringLiteral("Да се копира ли поръчката в нова сервизна поръчка?")),
                         mtConfirmation, MsgButtons({mbOK, mbCancel}), 0) != mrOk)
            return;
        const QString id = CreateUniqueID();
        const int answer = DM->GetServerMethods()->ExecuteStoredProcedure(
            QStringLiteral("usp_CopyInvoicedSrvOrderToNewSrvOder"),
            VarArrayOf({Variant(LocalData.CompanyID), Variant(LocalData.BGId),
                        cdsMaster->FieldByName(QStringLiteral("Id"))->Value(), Variant(LocalData.UserId),
                        Variant(id)}));
        if (answer != 0) {
            MessageDlgEx(MessageTextOr(QStringLiteral("err_CopySrvLinesDescriptins"),
                                       QStringLiteral("Групите на редовете не могат да бъдат копирани!")),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        }
        RequestForm(10481, {so_Normal},
                    FilterRows().Where(QStringLiteral("D_ServiceOrderHeader.Id"), QStringLiteral("="), Variant(id)));
    } catch (const std::exception &e) {
        TELException(CommandFailureText(e), "TfBrPostSrvItemOrder.acGenerateNewServiceOrderExecute");
    }
}

TfEdPostSrvItemOrder::~TfEdPostSrvItemOrder() = default;

void TfEdPostSrvItemOrder::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}

void TfEdPostSrvItemOrder::CustomUpdateActionState()
{
    TfBaseEditPostedDocument::CustomUpdateActionState();
    if (acAnnul) acAnnul->SetEnabled(AnnulAllowed(QStringLiteral("Annul")));
}

void TfEdPostSrvItemOrder::acAnnulExecute(TObject *)
{
    RunAnnulment(QStringLiteral("Annul"),
                 [this](const QString &Reason, TDateTime When) { return AnnulCurrent(Reason, When); });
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
        why = FailureText(e);
    }
    return AnnulAnswered(answer, why, "TfEdPostSrvItemOrder.acAnnulExecute");
}

void TfEdPostSrvItemOrder::acShowInnerOrderExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    try {
        // The order's inner orders, posted with it: an ordinary filter, no values for a new one.
        RequestForm(11480, {so_Normal},
                    FilterRows().Where(QStringLiteral("D_InnerOrderHeader.AppliesToDoc_Id"), QStringLiteral("="),
                                       cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()),
                    Variant::Null(), Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(FailureText(e), "TfEdPostSrvItemOrder.acShowInnerOrderExecute");
    }
}

void TfEdPostSrvItemOrder::miDetailLinesClick(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty() || !cdsDetail || !cdsDetail->Active() || cdsDetail->IsEmpty())
            return;
        RequestForm(2370, {so_Normal}, Variant::Null(),
                    FilterRows()
                        .Where(QStringLiteral("D_ServiceOrderLineSubDetail.Master_Id"), QStringLiteral("="),
                               cdsMaster->FieldByName(QStringLiteral("Id"))->Value())
                        .And(QStringLiteral("D_ServiceOrderLineSubDetail.MasterLine_Id"), QStringLiteral("="),
                             cdsDetail->FieldByName(QStringLiteral("Id"))->Value()),
                    Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(FailureText(e), "TfEdPostSrvItemOrder.miDetailLinesClick");
    }
}
