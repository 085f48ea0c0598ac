/*
 * Edits an employee and, when the employee is ticked as blocked, can make the users tied to him
 * inactive. FormCreate hooks the check box to BlockedClick, which runs acBlockEmployee; its
 * handler looks at the box, asks, builds the statement with BlockUsersSql and runs it on the
 * server. The update goes straight to the server, apart from the card's own save, so cancelling
 * the card does not take it back.
 */
#include "nomenclatures/users/uEdEmployee.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "nomenclatures/users/UserPassword.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"

CORVAN_SCREEN(TfEdEmployee, R"~(
set self Width=620 Height=560
object acBlockEmployee: TAction in AcListBase Caption="Блокиране на потребителите"
on acBlockEmployee.OnExecute acBlockEmployeeExecute
on cdsMaster.AfterInsert cdsMasterAfterInsert
dataset cdsMaster
tab pcMaster tsMainData "Основни"
field Name "Име" edit Width=320
field Job_Descr "Длъжност" edit Width=320
field Phone "Телефон" edit
field Mobile "Мобилен" edit
field e_mail "e-mail" edit Width=320
field Address "Адрес" edit Width=320
field City_Id "Град" selector
field N_City_Name "Име на град" edit
field PIN "ЕГН" edit
field VIESCapacityOf "В качество на" combo
field LetterofAttorney_No "Пълномощно номер" edit
field LetterOfAtt_Date "Дата на издаване на пълномощно" date
field Blocked "Блокиран" check
section "Лична карта"
field IDCardNo "Номер" edit
field IDCardDate "Издадена на" date
field IDCardUnit "Издадена от" edit Width=320
)~",
              {SCREEN_HANDLER(TfEdEmployee, acBlockEmployeeExecute),
               SCREEN_HANDLER(TfEdEmployee, cdsMasterAfterInsert)});

using users::ErrorText;

// Defined here, so the class's type information lives in the package.
TfEdEmployee::~TfEdEmployee() = default;

void TfEdEmployee::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    // The line or its editor may be missing or of another kind; the click is then left unhooked
    // and blocking the users is not offered.
    const TFieldLine *line = FieldLine(QStringLiteral("Blocked"));
    if (auto *box = line ? dynamic_cast<TDBCheckBox *>(line->Editor) : nullptr)
        box->OnClick = TNotifyEvent(this, &TfEdEmployee::BlockedClick);
}

void TfEdEmployee::cdsMasterAfterInsert(TDataSet *DataSet)
{
    GenerateID(DataSet);
}

void TfEdEmployee::BlockedClick(TObject *Sender)
{
    acBlockEmployee->Execute();
    (void)Sender;
}

// Company and employee are both in the condition, so the same employee's users in other companies
// keep their state. For employee 17 in company 1 it ends in WHERE Employee_Id = '17' AND Comp_Id =
// '1' AND Id <> 'SYSADMIN'; the C_ columns take the session's group and user and the server's
// time.
QString TfEdEmployee::BlockUsersSql(const QString &EmployeeId)
{
    return QStringLiteral("UPDATE N_Users SET Is_Active = 0, C_DATETIME = GETDATE(), C_BUSINESSGROUP_ID = ") +
        QuotedStr(LocalData.BGId) + QStringLiteral(", C_USER_ID = ") + QuotedStr(LocalData.UserId) +
        QStringLiteral(" WHERE Employee_Id = ") + QuotedStr(EmployeeId) + QStringLiteral(" AND") +
        QStringLiteral(" Comp_Id = ") + QuotedStr(LocalData.CompanyID) +
        // The system administrator is never blocked this way (only he may change his row, and the server refuses
        // the whole statement otherwise): the employee's other users are.
        QStringLiteral(" AND Id <> 'SYSADMIN'");
}

void TfEdEmployee::acBlockEmployeeExecute(TObject *)
{
    try {
        const TFieldLine *line = FieldLine(QStringLiteral("Blocked"));
        auto *box = line ? dynamic_cast<TDBCheckBox *>(line->Editor) : nullptr;
        // Only a tick just made asks; clearing it changes the employee's field alone.
        if (!box || !box->Checked()) return;
        // An answer other than Yes leaves the users as they are and the tick where it was put.
        if (MessageDlgEx(
                MessageTextOr(QStringLiteral("que_BlockUser"), QStringLiteral("Желаете ли да блокирате потребителя?")),
                mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return;
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        // Caught by the handler's own catch below, so a missing connection is reported the same
        // way as other failures.
        if (!server) throw Exception(QStringLiteral("Няма връзка със сървъра"));
        // A result other than 0 counts as a refusal. The Id is that of the current record, which a
        // new employee has from cdsMasterAfterInsert before the first save.
        if (server->ExecuteSQLScript(BlockUsersSql(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString())) != 0)
            MessageDlgEx(MessageTextOr(QStringLiteral("err_BlockUser"),
                                       QStringLiteral("Потребителите на служителя не са блокирани: сървърът отказа.")),
                         mtError, MsgButtons({mbOK}), HelpContext());
    } catch (const std::exception &e) {
        TELException(ErrorText(e), "TfEdEmployee.acBlockEmployeeExecute");
    }
}
