/*
 * Adds a functions menu to the browse of detail entries, with one action that removes an entry's
 * document link. The button opens the menu, the popup handler decides from the current row whether
 * the action is enabled, and the action asks the user, asks the server and then deletes. All of
 * them read the current row of cdsMaster, so the row must stay the same from the question to the
 * stored procedure call. Once the user has confirmed, the list is refreshed whatever the outcome.
 */
#include "base/formbases/uBrContragentEntryDetail.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

static const TScreenDeclaration Declaration(typeid(TfBrContragentEntryDetail), R"~(
object btnFunctions: TAdvGlowButton in pButtons Caption="Функции" Align=alLeft Width=110
object acDelDocConnection: TAction in AcListBase Caption="Изтриване на връзка"
object pmFunctions: TPopupMenu
object miDelDocConnection: TMenuItem in pmFunctions Action=acDelDocConnection Caption="Изтриване на връзка"
on pmFunctions.OnPopup pmFunctionsPopup
on acDelDocConnection.OnExecute acDelDocConnectionExecute
on btnFunctions.OnClick btnFunctionsClick
)~",
                                            {SCREEN_HANDLER(TfBrContragentEntryDetail, pmFunctionsPopup),
                                             SCREEN_HANDLER(TfBrContragentEntryDetail, acDelDocConnectionExecute),
                                             SCREEN_HANDLER(TfBrContragentEntryDetail, btnFunctionsClick)});

namespace {
using base_helpers::errorText;
using base_helpers::messageText;

// A null or closed dataset and an unknown column all give an empty text, so callers need no checks
// of their own, but they can't tell these cases from an empty value.
QString fieldText(TDataSet *ds, const char *name)
{
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}
}

// Runs just before the menu appears, so the state fits the row selected at that moment. The menu
// item follows its action: EntryType "3" enables it, while "0", an empty type or an empty list
// greys it out.
void TfBrContragentEntryDetail::pmFunctionsPopup(TObject *)
{
    const QString type = fieldText(cdsMaster, "EntryType");
    acDelDocConnection->SetEnabled(!cdsMaster->IsEmpty() && !type.isEmpty() && type != QLatin1String("0"));
}

void TfBrContragentEntryDetail::btnFunctionsClick(TObject *)
{
    // Popup expects screen coordinates, so the button's lower left corner is converted first; with
    // a height of 26 that is the client point (0, 26), and the menu opens right below the button.
    const TPoint at = btnFunctions->ClientToScreen(TPoint{0, btnFunctions->Height()});
    pmFunctions->Popup(at.X, at.Y);
}

void TfBrContragentEntryDetail::acDelDocConnectionExecute(TObject *)
{
    const QString question =
        messageText("que_DeleteDocConnection", QStringLiteral("Да бъде ли изтрита връзката с документ %s?"))
            .replace(QLatin1String("%s"), fieldText(cdsMaster, "DocumentNo"));
    // Any answer but Yes leaves here, before the server is called and without a refresh.
    if (MessageDlgEx(question, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes) return;
    {
        // The inner block ends the wait object's life before the refresh below.
        base_helpers::THourGlass wait;
        try {
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            // Thrown inside the try, so a missing connection is logged and shown to the user like
            // any other failure.
            if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
            // The check answers one row with the column "Result": 0 allows the deletion.
            const QString call = QStringLiteral("fn_CheckCanDeleteDocConnection('%1', '%2')")
                                     .arg(QString(LocalData.CompanyID).replace('\'', QLatin1String("''")),
                                          fieldText(cdsMaster, "Id").replace('\'', QLatin1String("''")));
            Variant result;
            const int rows = server->RequestValue(0, call, QStringLiteral("Result"), Variant::Null(), result, false);
            // The order of the branches matters: no row or a null answer counts as an error, a
            // result such as 1 as a refusal, and only after both are ruled out does the last
            // condition run the deletion itself. Its return value 0 means success and shows no
            // message.
            if (rows <= 0 || VarIsNull(result)) {
                MessageDlgEx(messageText("err_DeleteDocConnection",
                                         QStringLiteral("Връзката с документа не може да бъде изтрита.")),
                             mtError, MsgButtons({mbOK}), 0);
            } else if (VarToStr(result).toInt() != 0) {
                MessageDlgEx(messageText("msg_CantDeleteDocConnection",
                                         QStringLiteral("Връзката с документа не може да бъде изтрита: документът "
                                                        "е свързан с други записи.")),
                             mtError, MsgButtons({mbOK}), 0);
            } else if (server->ExecuteStoredProcedure(
                           QStringLiteral("usp_DeleteDocConnection"),
                           VarArrayOf({Variant(LocalData.CompanyID), Variant(fieldText(cdsMaster, "Id"))})) != 0) {
                MessageDlgEx(messageText("err_DeleteDocConnection",
                                         QStringLiteral("Връзката с документа не може да бъде изтрита.")),
                             mtError, MsgButtons({mbOK}), 0);
            }
        } catch (const std::exception &e) {
            TELException(errorText(e), "TfBrContragentEntryDetail.acDelDocConnectionExecute");
            MessageDlgEx(
                messageText("err_DeleteDocConnection", QStringLiteral("Връзката с документа не може да бъде изтрита.")),
                mtError, MsgButtons({mbOK}), 0);
        }
    }
    // Reached after success, refusal and failure alike, so the list shows what the server holds
    // now.
    if (acRefresh) acRefresh->Execute();
}

static void Initialization()
{
    RegisterFormClass<TfBrContragentEntryDetail>(
        QStringLiteral("the detail entries of a customer or vendor, with the deletion of an entry's document link"));
}
static const TUnitSection unit("uBrContragentEntryDetail", Initialization);
