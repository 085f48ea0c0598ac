/*
 * Adds to a document browser the combining of several marked documents through one server
 * procedure call. The marked rows are first checked on the client, and a single unsuitable row
 * stops the whole operation before the server is asked. The check moves the cursor of cdsMaster
 * through the marked rows and then puts it back. Once the user has seen the outcome, the list is
 * refreshed.
 */
#include "inventory/warehousecheck/uBrDocumentForCheck.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <QtCore/QRegularExpression>

// The handler names in the "on" lines match the SCREEN_HANDLER entries below, so a rename has to
// be made in both. The update handler is also tied to the popup of pmCard, which re-evaluates the
// action as the menu opens.
CORVAN_SCREEN(TfBrDocumentForCheck, R"~(
set self Caption="Документи за проверка"
set dbgMaster MultiSelect=true
object acCombineSelected: TAction in AcListBase Caption="Комбинирай маркираните" Enabled=false
object miCombineSeparator: TMenuItem in pmCard Caption="-"
object miCombineSelected: TMenuItem in pmCard Action=acCombineSelected
on acCombineSelected.OnExecute acCombineSelectedExecute
on acCombineSelected.OnUpdate acCombineSelectedUpdate
on pmCard.OnPopup acCombineSelectedUpdate
)~",
              {SCREEN_HANDLER(TfBrDocumentForCheck, acCombineSelectedExecute),
               SCREEN_HANDLER(TfBrDocumentForCheck, acCombineSelectedUpdate)});

namespace {

QString text(const char *key, const QString &fallback)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(key), fallback) : fallback;
}

QString field(TDataSet *ds, const char *name)
{
    // A column absent from the dataset reads as an empty string, the same as a blank value, so
    // callers cannot tell the two apart.
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString().trimmed() : QString();
}

}   // namespace

TfBrDocumentForCheck::~TfBrDocumentForCheck() = default;

bool TfBrDocumentForCheck::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // A query about inserting alone is refused here. With CheckEdit or CheckDelete also set, the
    // base class decides.
    if (CheckInsert && !CheckEdit && !CheckDelete) return false;
    return TfBaseBrowseCardDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}

void TfBrDocumentForCheck::acCombineSelectedUpdate(TObject *)
{
    acCombineSelected->SetEnabled(dbgMaster && dbgMaster->SelectedCount() >= 2);
}

// Returns the message key of the first rule broken, or an empty string if all marked rows pass.
// Ids may be null; on a refusal it holds just the rows accepted before the failing one, so it is
// usable only when the result is empty.
QString TfBrDocumentForCheck::CombineRefusal(QString *Ids)
{
    QStringList ids;
    int kind = -1;
    const TBookmark here = cdsMaster->GetBookmark();
    QString refusal;
    for (int i = 0; i < dbgMaster->SelectedCount() && refusal.isEmpty(); ++i) {
        cdsMaster->GotoBookmark(dbgMaster->SelectedBookmark(i));
        const int type = field(cdsMaster, "DocumentType").toInt();
        // The first marked row sets the type that the others must share; -1 means none has been
        // read yet.
        if (kind < 0) kind = type;
        // Types up to 2 are matched on Sender_Code, the rest on Receiver_Code. Type 2 thus
        // compares the sender and type 3 the receiver with LocalData.BGId, while a type above 5
        // skips that comparison.
        const QString store = type <= 2 ? field(cdsMaster, "Sender_Code") : field(cdsMaster, "Receiver_Code");
        if (type != kind)
            refusal = QStringLiteral("err_wms_MoreThanOneTypeSelected");
        else if (!field(cdsMaster, "CombinedNo").isEmpty())
            refusal = QStringLiteral("err_wms_CheckIsAlredyCombined");
        else if (field(cdsMaster, "isClosed") != QStringLiteral("0") &&
                 field(cdsMaster, "isClosed").compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0)
            refusal = QStringLiteral("err_wms_CheckIsClosed");
        else if (type >= 0 && type <= 5 && store.compare(LocalData.BGId, Qt::CaseInsensitive) != 0)
            refusal = QStringLiteral("err_wms_CannotBeCombinedFromCurrentBG");
        else
            ids << field(cdsMaster, "Id");
    }
    // The loop has moved the dataset to the last row examined, so the user's current row is
    // restored on refusal too.
    cdsMaster->GotoBookmark(here);
    if (Ids) *Ids = ids.join(u';');
    return refusal;
}

void TfBrDocumentForCheck::acCombineSelectedExecute(TObject *)
{
    try {
        QString ids;
        const QString refusal = CombineRefusal(&ids);
        if (!refusal.isEmpty()) {
            MessageDlgEx(text(refusal.toLatin1().constData(), refusal), mtError, MsgButtons({mbOK}), 0);
            acRefreshExecute(acRefresh);
            return;
        }
        if (!ids.isEmpty()) {
            QString procedure = text("proc_wms_CombineChecks", QStringLiteral("usp_wms_CombineChecks")).trimmed();
            // The procedure name comes from a configurable text and goes into the SQL unquoted, so
            // it must be a plain identifier with at most one prefix: "abc.def" passes, "a.b.c" or
            // a name with a space does not.
            static const QRegularExpression name(
                QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
            if (!name.match(procedure).hasMatch())
                throw Exception(QStringLiteral("\"%1\" is no name of a server procedure").arg(procedure));
            // Ids 5 and 7 travel as one quoted argument, '5;7', followed by the company and BGId.
            const QString sql = QStringLiteral("exec ") + procedure + QLatin1Char(' ') +
                QStringList{QuotedStr(ids), QuotedStr(LocalData.CompanyID), QuotedStr(LocalData.BGId)}.join(
                    QLatin1Char(','));
            Variant answer;
            TrdmCorvanClient *server = DM->GetServerMethods();
            const int rows = server->RequestValue(-1, sql, QStringLiteral("Code,Msg"), Variant::Null(), answer, false);
            if (rows != 1 || answer.IsNull() || !VarIsArray(answer)) {
                // A refusal of the server (a right, a check gone meanwhile) is said with its reason, not only logged.
                const QString why = rows < 0 ? server->ReasonOf(QStringLiteral("RequestValue")) : QString();
                MessageDlgEx(why.isEmpty() ? QStringLiteral("Error sending documents for check") : why, mtError,
                             MsgButtons({mbOK}), 0);
                // The user has already been told, so this only leads to the catch block, skipping
                // the reading of the answer.
                throw Exception(QStringLiteral("Error sending documents for check"));
            }
            const QString code = answer.HighBound() >= answer.LowBound() ? VarToStr(answer[answer.LowBound()]).trimmed()
                                                                         : QStringLiteral("-1");
            const QString msg = answer.HighBound() >= answer.LowBound() + 1 ? VarToStr(answer[answer.LowBound() + 1])
                                                                            : QStringLiteral("-");
            if (code == QStringLiteral("1")) {
                MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
            } else {
                MessageDlgEx(
                    text("msg_wms_ChecksAreCombinedSuccessfull", QStringLiteral("Проверките са комбинирани: ")) +
                        (msg.isEmpty() ? QStringLiteral("-") : msg),
                    mtInformation, MsgButtons({mbOK}), 0);
                // Reached only when the code is not "1"; after an error answer this method leaves
                // the marks alone.
                if (dbgMaster) dbgMaster->UnselectAll();
            }
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBrDocumentForCheck.acCombineSelectedExecute"));
    }
    // Runs after a caught exception as well, since the server may have changed the rows by then.
    acRefreshExecute(acRefresh);
}
