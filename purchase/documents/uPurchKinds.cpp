#include "purchase/documents/uPurchKinds.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

CORVAN_DIALOG(TfEdPurchOffer, "the purchase offer card its list opens (a new document, Ctrl+Enter on a row)", R"~(
set self Caption="Оферта за покупка"
object acConvertToInvoice: TAction in AcListBase Caption="Превърни във фактура" ShortCut=Ctrl+F6
object miConvertToInvoice: TMenuItem in pmDocument Action=acConvertToInvoice
on acConvertToInvoice.OnExecute acConvertToInvoiceExecute
)~",
              {SCREEN_HANDLER(TfEdPurchOffer, acConvertToInvoiceExecute)});

CORVAN_SCREEN(TfBrPurchOffer, R"~(
set self Caption="Оферти за покупка"
)~");

CORVAN_DIALOG(TfEdPurchDebitMemo, "the purchase debit memo card its list opens (a new document, Ctrl+Enter on a row)",
              R"~(
set self Caption="Дебитно известие за покупка"
)~");

CORVAN_SCREEN(TfBrPurchDebitMemo, R"~(
set self Caption="Дебитни известия за покупка"
)~");

CORVAN_DIALOG(TfEdPurchCrMemo, "the purchase credit memo card its list opens (a new document, Ctrl+Enter on a row)",
              R"~(
set self Caption="Кредитно известие за покупка"
tab pcMaster tsCrMemo "Кредитно известие"
section "Коригирана фактура"
field VendorCreditMemoNo "Кредитно известие на доставчика" edit
field ToInvoiceNo "Към фактура №" edit
field InvoiceDate "Дата на фактурата" date
field AppliesToDoc_Id "Осчетоводена фактура" edit
)~");

CORVAN_SCREEN(TfBrPurchCrMemo, R"~(
set self Caption="Кредитни известия за покупка"
)~");

bool AskApplyPurchCrMemo(TDataSet *Header)
{
    TField *applies = Header ? Header->FindField(QStringLiteral("AppliesToDoc_Id")) : nullptr;
    if (!applies || applies->AsString().trimmed().isEmpty()) return false;
    return MessageDlgEx(MessageTextOr(QStringLiteral("que_ApplyPurchCrMemo"),
                                      QStringLiteral("Да се приложи ли кредитното известие към фактурата, която "
                                                     "коригира?")),
                        mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
}

void TfEdPurchOffer::CustomUpdateActionState()
{
    TfEdPurchase::CustomUpdateActionState();
    if (acPostDocument) acPostDocument->SetEnabled(false);
    if (acPostAndPrintDocument) acPostAndPrintDocument->SetEnabled(false);
    if (acConvertToInvoice)
        acConvertToInvoice->SetEnabled(cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() &&
                                       pblFormRights.EditRight);
}

void TfEdPurchOffer::acConvertToInvoiceExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // The typed changes are saved first: a conversion of the stored offer would leave them behind.
    auto unsaved = [this] {
        for (TDataSet *d : {static_cast<TDataSet *>(cdsMaster), static_cast<TDataSet *>(cdsDetail)}) {
            auto *c = dynamic_cast<TClientDataSet *>(d);
            if (d && d->Active() && (d->State() == dsEdit || d->State() == dsInsert || (c && c->ChangeCount() > 0)))
                return true;
        }
        return false;
    };
    if (unsaved()) {
        if (acSave) acSave->Execute();
        if (unsaved()) {
            MessageDlgEx(
                MessageTextOr(QStringLiteral("err_DataSaveError"), QStringLiteral("Грешка при записа на данните!")),
                mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
    }
    const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString().trimmed();
    if (MessageDlgEx(MessageTextOr(QStringLiteral("que_ConvertPurchOffer"),
                                   QStringLiteral("Желаете ли да превърнете офертата във фактура за покупка?")),
                     mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
        return;
    QString number, why;
    int answer = -1;
    try {
        answer = DM->GetServerMethods()->ConvertPurchOffer(2, id, number);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        why = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                  : QString::fromUtf8(e.what());
    }
    if (answer < 0 || !why.isEmpty()) {
        QString msg = MessageTextOr(QStringLiteral("err_CouldNotConvertPurchOffer"),
                                    QStringLiteral("Офертата за покупка не може да бъде превърната във фактура!"));
        if (!why.isEmpty()) msg += QLatin1Char('\n') + why;
        TELException(msg, "TfEdPurchOffer.acConvertToInvoiceExecute");
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    MessageDlgEx(MessageTextOr(QStringLiteral("msg_PurchOfferConverted"),
                               QStringLiteral("Офертата е превърната във фактура за покупка № %s."))
                     .replace(QStringLiteral("%s"), number),
                 mtInformation, MsgButtons({mbOK}), HelpContext());
    acRefresh->Execute();
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
}

int TfEdPurchCrMemo::PostOnServer(const QString &Id, Variant &Created)
{
    return DM->GetServerMethods()->PostPurchCrMemo(Id, Created, AskApplyPurchCrMemo(cdsMaster));
}

int TfBrPurchCrMemo::PostOnServer(const QString &Id, Variant &Created)
{
    return DM->GetServerMethods()->PostPurchCrMemo(Id, Created, AskApplyPurchCrMemo(cdsMaster));
}
