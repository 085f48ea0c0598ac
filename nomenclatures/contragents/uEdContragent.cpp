#include "nomenclatures/contragents/uEdContragent.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/uCorvanUtilsMessages.h"

CORVAN_SCREEN(TfEdContragent, R"~(
on cdsMaster.AfterInsert cdsMasterAfterInsert
object acCheckVAT: TAction in AcListBase Caption="Провери в регистъра"
on acCheckVAT.OnExecute acCheckVATExecute
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Контрагент"
field Code "Код" edit
field Name "Име" edit Width=320
field Name2 "Доп. име" edit Width=320
field Address "Адрес" edit Width=320
field CreditLimit_LCY "Кредитен лимит" number
field Blocked "Блокиран" check
field BULSTAT "Булстат" edit
field VATRegistrationNo "Дан.No" edit
field CustomerType "Физ. лице" check
tab pcMaster tsContacts "Контакти"
field PhoneNo "Телефон" memo
field MobileNo "Мобилен тел." memo
field E_Mail "e-mail" edit
field web_site "web адрес" edit
field City_Name "Град" edit
field Country_Name "Държава" edit
tab pcMaster tsPayments "Плащания"
field PaymentMethodCode "Метод на плащане" edit
section "Банкова сметка"
field BankName "Банка(име)" edit
field BankAccount "IBAN" edit
field Currency_Id "Код валута" edit
tab pcMaster tsDocument "Документ"
object dtpDateOfPublish: TDBDateTimePicker in tsDocument DataSource=dsMaster DataField=DateOfPublish Kind=dtkDate \
    Left=170 Top=8 Width=110
command acRecords "Записи" handler=miRecordsClick form=380 options=so_Normal \
    restrict="dv_ContragentEntry.Contragent_ID,=,<#Field(Id)#>,"
)~",
              {SCREEN_HANDLER(TfEdContragent, acCheckVATExecute),
               SCREEN_HANDLER(TfEdContragent, cdsMasterAfterInsert)});

void TfEdContragent::cdsMasterAfterInsert(TDataSet *DataSet)
{
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
}

void TfEdContragent::acDeleteRecordExecute(TObject *Sender)
{
    const QString question =
        MessageTextOr(QStringLiteral("que_ConfirmDocumentDelete"), QStringLiteral("Желаете ли да изтриете записа?"));
    if (MessageDlgEx(question, mtWarning, MsgButtons({mbYes, mbNo}), 0) != mrYes) return;
    TfBaseEditMaster::acDeleteRecordExecute(Sender);
}

// The check against the EU register comes with the card's saving checks.
void TfEdContragent::acCheckVATExecute(TObject *)
{
    ShowNotAvailableYet(ClassName() + ".acCheckVATExecute", QStringLiteral("Проверката в регистъра на ЕС"));
}
