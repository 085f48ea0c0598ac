/*
 * Hands documents over to a server-side check, one from its edit form or a selection from a grid,
 * and answers whether a document's check still blocks posting. Both send routines follow the same
 * path: validate, ask for the kind of check, build an "exec" statement from quoted values, run it
 * through the server methods and read the answer by position. Helpers throw and the send routines
 * catch, so a failure ends in TELException rather than in the caller. The user's company, id and
 * business group come from the shared LocalData.
 */
#include "base/formbases/uWMSUtils.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uDocumentForCheckType.h"
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

using base_helpers::errorText;
using base_helpers::messageText;

namespace {

bool isTransfer(int DocType)
{
    return DocType == 2 || DocType == 5;
}

void errorBox(const QString &text)
{
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

void infoBox(const QString &text)
{
    MessageDlgEx(text, mtInformation, MsgButtons({mbOK}), 0);
}

QString operationError()
{
    return messageText("inf_OperationError", QStringLiteral("Операцията приключи с грешки."));
}

// A shipping-side transfer is refused while its status is not 0, a receiving-side one while it is 1 or 3.
bool transferStatusRefused(int Kind, int CheckStatus)
{
    // Only kinds 2 and 5 are tested, so any other kind passes whatever its status. Status 2 stops
    // a kind 2 document but lets a kind 5 one through.
    if (Kind == 2 && CheckStatus != 0) {
        errorBox(messageText("err_DocumentIsInCheckSender", QStringLiteral("Документът е изпратен за проверка!")));
        return true;
    }
    if (Kind == 5 && (CheckStatus == 1 || CheckStatus == 3)) {
        errorBox(messageText("err_DocumentIsInCheckReceiver", QStringLiteral("Документът е в процес на проверка!")));
        return true;
    }
    return false;
}

// The kind of check: 0 without asking (NoDialog, or goods coming in), else the user's choice; -1 when cancelled.
int checkType(TForm *Form, int DocType, int NoDialog)
{
    // Only kinds 0, 1 and 2 reach the dialog; kind 5, though a transfer, gets 0 without a
    // question.
    if (NoDialog != 0 || DocType >= 3 || DocType < 0) return 0;
    auto *dialog = New<TfDocumentForCheckType>(Form);
    return dialog->SelectedType();   // the dialog frees itself when it closes
}

// The procedure named by a message key: only a plain name (an owner in front allowed) goes into the statement.
QString procedureName(const char *key, const QString &def)
{
    // The name is joined to the statement unquoted, hence the strict pattern: "dbo.usp_X" passes,
    // while "usp_X 1" or "a.b.c" throws before anything is sent.
    const QString name = messageText(key, def).trimmed();
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw Exception(QStringLiteral("\"%1\" is no name of a server procedure").arg(name));
    return name;
}

QString execText(const QString &procedure, const QStringList &values)
{
    QStringList quoted;
    // Each value becomes a quoted literal, numbers included, so P with the values D7 and 2 gives:
    // exec P 'D7','2'. The order of the list is the order of the procedure's parameters.
    for (const QString &v : values) quoted << QuotedStr(v);
    return QStringLiteral("exec ") + procedure + QLatin1Char(' ') + quoted.join(QLatin1Char(','));
}

Variant element(const Variant &row, int i)
{
    // Counts from the array's own low bound and gives Null past its end, so a short answer needs
    // no check by the caller. A plain value counts as a row of one element.
    if (VarIsArray(row)) return row.LowBound() + i <= row.HighBound() ? row[row.LowBound() + i] : Variant::Null();
    return i == 0 ? row : Variant::Null();
}

TrdmCorvanClient *server()
{
    if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
    return DM->GetServerMethods();
}

}   // namespace

// CheckStatus is the value the caller passed in; it is not read again after the save. The early
// returns leave Form open, and a cancelled dialog leaves the document saved but not sent.
void SendDocumentForCheck(TForm *Form, const QString &DocId, int DocType, int CheckStatus, int NoDialog)
{
    try {
        // A form without IBaseIntf goes on without saving.
        if (auto *screen = Supports<IBaseIntf>(Form))
            if (!screen->SaveDocument()) return;
        if (transferStatusRefused(DocType, CheckStatus)) return;
        const int type = checkType(Form, DocType, NoDialog);
        if (type == -1) return;
        const QString sql =
            execText(procedureName("proc_AddDocumentForCheck", QStringLiteral("usp_AddDocumentForCheck")),
                     {LocalData.CompanyID, DocId, QString::number(DocType), LocalData.UserId, LocalData.BGId,
                      QString::number(type)});
        Variant row;
        const int found = server()->RequestValue(-1, sql, QString(), Variant::Null(), row, false);
        // A call the server could not run is no success, whatever the empty answer would read as.
        if (found <= 0) {
            errorBox(operationError());
            throw Exception(
                QStringLiteral("The server did not run %1 for document %2").arg(sql.section(' ', 1, 1), DocId));
        }
        const Variant first = element(row, 0);
        // An answer without a value counts as "1", success; this is sound only because a call that
        // did not run has already been turned away above.
        const QString answer = first.IsNull() || first.IsEmpty() ? QStringLiteral("1") : VarToStr(first).trimmed();
        if (answer.isEmpty() || answer == QLatin1String("1")) {
            infoBox(messageText("inf_DocumentWasSendForCheck", QStringLiteral("Документът е изпратен за проверка.")));
            if (Form) Form->Close();
            return;
        }
        errorBox(operationError() + QStringLiteral("   ") + VarToStr(element(row, 1)));
        // Thrown after the box is shown so that the refusal also reaches the handler below.
        throw Exception(operationError());
    } catch (const std::exception &e) {
        TELException(errorText(e), "uWMSUtils.SendDocumentForCheck");
    }
}

// Works in two phases: the loop checks each selected row and collects ids, then a single request
// sends them all. A refusal at the last row therefore leaves nothing sent.
void SendDocumentsForCheck(TForm *Form, TwwDBGrid *Grid, int DocType, int CheckStatus, int NoDialog)
{
    if (!Grid || !Grid->DataSource() || !Grid->DataSource()->DataSet()) return;
    if (Grid->SelectedCount() == 0) {
        infoBox(messageText("inf_ThereIsNoSelectedDocuments", QStringLiteral("Няма избрани документи!")));
        return;
    }
    // Whatever happens from here on, the list is read again.
    struct TRefresh {
        // Declared outside the try block, so its destructor runs on every way out from here, and
        // after the handler has dealt with an exception.
        TForm *Form;
        ~TRefresh()
        {
            // Needs its own handler: an exception leaving a destructor would end the program.
            try {
                if (auto *screen = Supports<IBaseIntf>(Form)) screen->Refresh();
            } catch (const std::exception &e) {
                TELException(errorText(e), "uWMSUtils.SendDocumentsForCheck");
            }
        }
    } refresh{Form};
    try {
        TDataSet *ds = Grid->DataSource()->DataSet();
        const bool transfer = isTransfer(DocType);
        QStringList ids;
        QString selectionType, rowType, selectionBG;
        bool first = true;
        // Only shows the message; each call must be followed by a return.
        auto stop = [](const char *key, const QString &def, const QString &extra = QString()) {
            errorBox(messageText(key, def) + extra);
        };
        for (int i = 0; i < Grid->SelectedCount(); ++i) {
            // Moves the dataset to the selected row; the FieldByName reads below depend on it.
            ds->GotoBookmark(Grid->SelectedBookmark(i));
            if (transfer) {
                // One server call per transfer row. The three values are put in by a single arg
                // call, so a "%2" inside an id is not taken for a placeholder.
                const QString call = QStringLiteral("fn_GetTransferTypeForCheck( %1,%2,%3)")
                                         .arg(QuotedStr(LocalData.CompanyID),
                                              QuotedStr(ds->FieldByName("Id")->AsString()), QuotedStr(LocalData.BGId));
                Variant answer;
                server()->RequestValue(0, call, QStringLiteral("CanSendForCheck,TransferType"), Variant::Null(), answer,
                                       false);
                if (answer.IsNull() || answer.IsEmpty()) {
                    stop("err_GetTransferType", QStringLiteral("Грешка при определяне на типа на трансфера!"));
                    return;
                }
                bool ok = false;
                const int can = VarToStr(element(answer, 0)).trimmed().toInt(&ok);
                // An answer that is no number is treated as -1 and refused.
                const int canSend = ok ? can : -1;
                if (canSend == -1) {
                    stop("err_DocumentCheckDiffBG", QStringLiteral("Документът е от друга бизнес група!"));
                    return;
                }
                if (canSend == 0) {
                    stop("err_NoTranLineForSendToCheck", QStringLiteral("Няма редове за изпращане за проверка!"));
                    return;
                }
                if (canSend == 1) {
                    rowType = VarToStr(element(answer, 1)).trimmed();
                    // Without a type from the server the row counts as kind 2.
                    if (rowType.isEmpty()) rowType = QStringLiteral("2");
                }
                // The first row sets the type the others must match, so it has to be stored before
                // the comparison.
                if (first) selectionType = rowType;
                if (rowType != selectionType) {
                    stop("err_MoreThanOneTranTypeSelection", QStringLiteral("Избрани са трансфери от различен тип!"));
                    return;
                }
                // Type "2" is compared by Businessgroup_Id, any other type by RecvBGroup_Id.
                const QString bgField = selectionType == QLatin1String("2") ? QStringLiteral("Businessgroup_Id")
                                                                            : QStringLiteral("RecvBGroup_Id");
                const QString rowBG = ds->FieldByName(bgField)->AsString();
                if (first) selectionBG = rowBG;
                if (rowBG != selectionBG) {
                    stop("err_MoreThanOneBGInSelection",
                         QStringLiteral("Избрани са документи от различни бизнес групи!"));
                    return;
                }
                // Tested by the type the server gave for this row, not by DocType; CheckStatus is
                // the same for the whole selection.
                if (transferStatusRefused(rowType.toInt(), CheckStatus)) return;
                if (rowBG != LocalData.BGId) {
                    stop("err_DocumentCheckDiffBG", QStringLiteral("Документът е от друга бизнес група!"),
                         QStringLiteral("\r\n") + ds->FieldByName("DocumentNo")->AsString());
                    return;
                }
            } else {
                // Any status but "0", a blank one included, skips the row without a message.
                if (ds->FieldByName("CheckStatus")->AsString().trimmed() != QLatin1String("0")) continue;
                const QString rowBG = ds->FieldByName("Businessgroup_Id")->AsString();
                // The first row kept, not the first selected, sets the group: statuses 1, 0, 0
                // with groups A, B, B pass.
                if (ids.isEmpty())
                    selectionBG = rowBG;
                else if (rowBG != selectionBG) {
                    stop("err_MoreThanOneBGInSelection",
                         QStringLiteral("Избрани са документи от различни бизнес групи!"));
                    return;
                }
            }
            first = false;
            ids << ds->FieldByName("Id")->AsString();
        }
        // Only the branch for other documents can end here, since a transfer row is either
        // collected or ends the routine.
        if (ids.isEmpty()) {
            infoBox(messageText("err_AllDocumentsAreSendForCheck",
                                QStringLiteral("Всички избрани документи са изпратени за проверка!")));
            return;
        }
        // Asked once for the whole selection, and by DocType even where the server gave the
        // transfers another type.
        const int type = checkType(Form, DocType, NoDialog);
        if (type == -1) return;
        const int kind = transfer ? selectionType.toInt() : DocType;
        // The ids travel as one quoted parameter, 'D1;D2', with the group shared by the collected
        // rows.
        const QString sql =
            execText(procedureName("proc_AddDocumentsForCheck", QStringLiteral("usp_AddDocumentsForCheck")),
                     {LocalData.CompanyID, ids.join(QLatin1Char(';')), QString::number(kind), LocalData.UserId,
                      selectionBG, QString::number(type)});
        Variant answer;
        const int found = server()->RequestValue(-1, sql, QStringLiteral("Code,Msg"), Variant::Null(), answer, false);
        // Stricter than the single send: exactly one row with a value is required, and an empty
        // answer is an error.
        if (found != 1 || answer.IsNull() || answer.IsEmpty())
            throw Exception(QStringLiteral("Error sending documents for check"));
        const QString code = VarToStr(element(answer, 0)).trimmed();
        const QString msg = VarToStr(element(answer, 1));
        // An empty code or "-1" means failure. Otherwise a numeric code is passed on as it is, "0"
        // as 0, and a code that is no number as 1.
        const bool failed = code.isEmpty() || code == QLatin1String("-1");
        // A TfBase form shows the server's text itself; other forms, or none, get a message box.
        if (auto *root = dynamic_cast<TfBase *>(Form)) {
            bool ok = false;
            const int sign = code.toInt(&ok);
            root->SimulateMessageFromServer(msg, failed ? -1 : (ok ? sign : 1), true);
        } else if (failed) {
            errorBox(msg);
        } else {
            infoBox(msg);
        }
        if (failed) throw Exception(msg);
    } catch (const std::exception &e) {
        TELException(errorText(e), "uWMSUtils.SendDocumentsForCheck");
    }
}

// Only status 1 blocks. A missing dataset, a missing field, a null and every other status let
// posting go on.
bool DocumentCheckIsDone(TClientDataSet *DataSet)
{
    TField *status = DataSet ? DataSet->FindField(QStringLiteral("CheckStatus")) : nullptr;
    if (!status || status->IsNull() || status->AsInteger() != 1) return true;
    errorBox(messageText(
        "err_DocumentCheckIsNotFinished",
        QStringLiteral("Проверката на документа не е приключила! Документът не може да бъде осчетоводен.")));
    return false;
}
