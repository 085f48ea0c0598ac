/*
 * Extends a card-browsing list with two pop-up commands and its own ways to add and delete a
 * company. Adding opens another form through RequestForm with this list as caller, so that form
 * can refresh it when done. Deleting checks the user's right, hands the current Id to
 * ConfirmAndDeleteCompany and reloads the list on success.
 */
#include "nomenclatures/companies/uBrCompany.h"

#include "nomenclatures/companies/CompanyCommands.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

CORVAN_SCREEN(TfBrCompany, R"~(
set self Caption="Компании"
set btnCard Caption="Компания"
dataset cdsMaster
command acBGroups "Oбекти" form=110 in=pmCard options=so_Normal filter="N_Businessgroup.Comp_Id,=,<#Field(Id)#>,"
command acCopyTables "Kопиране" form=124 in=pmCard options=so_Normal
)~");

TfBrCompany::~TfBrCompany() = default;

void TfBrCompany::acInsertRecordExecute(TObject *Sender)
{
    // Without an Id field in cdsMaster the base class's own insert runs instead.
    if (!cdsMaster->FindField(QStringLiteral("Id"))) {
        TfBaseBrowseCard::acInsertRecordExecute(Sender);
        return;
    }
    try {
        // The condition 1 = 2 holds for no row, so the form opens on no existing company.
        const Variant none =
            VarArrayOf({VarArrayOf({Variant(1), Variant(QStringLiteral("=")), Variant(2), Variant(QString())})});
        // Ids go in step: list 431 plus 2 gives wizard 433.
        RequestForm(pblForm_Id + 2, {so_NewRecord, so_Card}, none, Variant::Null(), Variant::Null(), nullptr,
                    pblDefaultValues, this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBrCompany.acInsertRecordExecute"));
    }
}

void TfBrCompany::acDeleteRecordExecute(TObject *)
{
    // Checked before the hourglass is set, so the exception leaves the cursor as it was.
    if (!pblFormRights.DeleteRight)
        throw Exception(MessageTextOr(QStringLiteral("err_DeleteNotAllowed"),
                                      QStringLiteral("Нямате право за изтриване на записи в екран %s!"))
                            .replace(QStringLiteral("%s"), Caption()));
    Screen()->SetCursor(crHourGlass);
    try {
        const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        if (companies::ConfirmAndDeleteCompany(id)) {
            // The cursor is restored before the message waits for the user.
            Screen()->SetCursor(crDefault);
            acRefreshExecute(this);
            MessageDlgEx(
                MessageTextOr(QStringLiteral("inf_OperationSuccess"), QStringLiteral("Операцията завърши успешно.")),
                mtInformation, MsgButtons({mbOK}), 0);
        }
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBrCompany.acDeleteRecordExecute"));
        MessageDlgEx(
            MessageTextOr(QStringLiteral("inf_OperationError"), QStringLiteral("Операцията не завърши успешно.")),
            mtError, MsgButtons({mbOK}), 0);
    }
    // Also covers a false result, which ends without a message.
    Screen()->SetCursor(crDefault);
}
