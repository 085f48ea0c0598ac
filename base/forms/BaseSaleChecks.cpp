// The checks a screen runs before it posts a sale document: who may take the payment, the client's identifier,
// the contragent's credit and overdue debt, the analytic dimensions of the lines and their unit costs.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/SessionState.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "base/utils/CommonUtilsIdentifiers.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsCashier.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <QtCore/QRegularExpression>

namespace {
using base_helpers::errorText;
using base_helpers::messageText;

// Two message texts one after the other, as the checks join them.
const QString kJoin = QStringLiteral("\n\r");
// Serves as the fallback of operationAborted(), and is joined directly to the text of the failed
// credit query in CheckSaleDocument.
const QString kOperationAborted = QStringLiteral("Операцията е прекратена!");

QString operationAborted()
{
    return messageText("err_OperationAborted", kOperationAborted);
}

// The user's permissions for sale documents: SYSADMIN has all and checks the contragent fully; every other user
// has those of the node "UserActions" of his settings whose value is the integer 1, and the check mode
// "ContrCheckAction" (0 when missing).
struct TSaleRights {
    // The defaults deny everything, so a TSaleRights that is returned unfilled grants nothing.
    // ContrCheckAction steers step 7 of CheckSaleDocument: 0 skips it, 1 compares only the credit
    // limit, 2 looks only at overdue debt, and 3 does both.
    bool AboveCreditLimit = false, AboveExpireDebt = false, BelowUnitCost = false, Cashier = false;
    int ContrCheckAction = 0;
};

// The case of the user id does not matter: "sysadmin" and "SYSADMIN" are the same user here.
bool isSysAdmin()
{
    return LocalData.UserId.compare(QStringLiteral("SYSADMIN"), Qt::CaseInsensitive) == 0;
}

// The whole trimmed text must be an integer: " 1 " gives 1, while an empty text, "1.0" or "yes"
// gives def.
int intValue(const QString &text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

// Nothing is cached: each call reads the settings again, so a caller that needs several rights
// should keep the returned copy, as CheckSaleDocument does.
TSaleRights saleRights()
{
    TSaleRights r;
    if (isSysAdmin()) {
        r.AboveCreditLimit = r.AboveExpireDebt = r.BelowUnitCost = r.Cashier = true;
        r.ContrCheckAction = 3;
        return r;
    }
    // Without user settings the defaults go back: no permission, not even Cashier, and mode 0,
    // which leaves out the credit steps.
    if (!DM || !DM->xmlUserData()) return r;
    TStringList actions;
    GetNodeFromXml(DM->xmlUserData(), QStringLiteral("UserActions"), actions);
    // A missing action counts as 0, and values such as 2 or "true" also deny; only the integer 1
    // grants.
    auto granted = [&actions](const char *name) { return intValue(actions.Values(QString::fromLatin1(name)), 0) == 1; };
    r.AboveCreditLimit = granted("AboveCreditLimit");
    r.AboveExpireDebt = granted("AboveExpireDebt");
    r.BelowUnitCost = granted("BelowUnitCost");
    // The cashier right does not come from the UserActions node like its neighbours but from
    // UserIsCashier(), which is asked only when user settings exist.
    r.Cashier = UserIsCashier();
    r.ContrCheckAction = intValue(actions.Values(QStringLiteral("ContrCheckAction")), 0);
    return r;
}

void errorBox(const QString &text)
{
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}
int question(const QString &text)
{
    return MessageDlgEx(text, mtWarning, MsgButtons({mbYes, mbNo}), 0);
}

QString notCashierText()
{
    return messageText("err_NotCashier", QStringLiteral("Няматe права за работа с каса!")) + QStringLiteral("\r\n") +
        operationAborted();
}

// True only when the user answers Yes. Both callers use the answer as permission to go on despite
// the wrong identifier.
bool askInvalidClientId()
{
    return MessageDlgEx(messageText("que_InvalidClientID",
                                    QStringLiteral("Документът е със сгрешен идентиф.№ на "
                                                   "контрагент!\r\nЖелаете ли да продължите?")),
                        mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
}

// Passing one of the two checks is enough; the caller is not told which one matched.
bool validClientId(const QString &id)
{
    return isCorrectBulstat(id) || isCorrectEGN(id);
}

// A number the server sent (Null and text that is no number count 0).
double amount(const Variant &v)
{
    // The zero has opposite effects in the credit step: a Null credit limit becomes 0, so a total
    // of 10 exceeds it, while a Null overdue amount becomes 0 and raises no objection.
    if (v.IsNull() || v.IsEmpty()) return 0;
    bool ok = false;
    const double d = VarToStr(v).trimmed().toDouble(&ok);
    return ok ? d : 0;
}

// The server function the dimension check reads: a name, optionally with its owner in front ("dbo.fn_X").
bool plainFunctionName(const QString &name)
{
    // Anchored at both ends, so the whole name must fit: "fn_X" and "dbo.fn_X" pass, while
    // "a.b.fn_X", "fn_X(1)" and a name with a space or quote do not. Being static, the pattern is
    // built once.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}
}

// Returns null when there is no master dataset or Kind is out of range. CheckSaleDocument tests
// all kinds first and then uses the fields without further null tests.
TField *TfBase::GetCheckSaleField(TCHSaleDocFN Kind)
{
    // Indexed directly by the value of Kind, so the order here must match TCHSaleDocFN; a new kind
    // needs its name at the same position and a new upper bound in the test below.
    static const char *const names[] = {"Id",        "Contragent_Id",        "PayMethod_id",       "TotalVAT_LCY",
                                        "DirectPay", "N_Contragent_BulStat", "DoNotIncInVATLedger"};
    if (!cdsMaster || Kind < chfnDocId || Kind > chfnDoNotIncInVatLedger) return nullptr;
    return cdsMaster->FindField(QString::fromLatin1(names[Kind]));
}

// Judges values passed in by the caller instead of reading cdsMaster. PayKind 1 is a direct
// payment, 2 leaves that to the payment method, and other values are not direct.
bool TfBase::CheckCanPostDocument(const QString &PayMethodId, const QString &ClientId, int DoNotIncInVatLedger,
                                  int PayKind)
{
    try {
        const bool cashier = saleRights().Cashier;
        bool direct = PayKind == 1;
        // The payment method is looked up only for a user who is not a cashier, since a cashier
        // passes whatever the answer is.
        if (PayKind == 2 && !cashier && DM) direct = PaymentMethodPaysDirectly(PayMethodId);
        if (direct && !cashier) {
            errorBox(notCashierText());
            return false;
        }
        // A value of 1 skips the identifier check. Otherwise a wrong identifier does not refuse by
        // itself: the user's answer becomes the result.
        if (DoNotIncInVatLedger != 1 && !validClientId(ClientId)) return askInvalidClientId();
        return true;
    } catch (const std::exception &e) {
        // An exception is reported and counts as a refusal, so the document is not approved when a
        // check could not be completed.
        TELException(errorText(e), "uCorvanUtils.CheckCanPostDocument");
        return false;
    }
}

// The steps run in order and the first refusal ends them, so later questions and server calls are
// not reached. CheckOption is not interpreted here; it is handed to the dimension and unit cost
// checks.
bool TfBase::CheckSaleDocument(bool CheckUnitCost, int PayKind, uint8_t CheckOption, bool CheckCashier, bool NoTotal,
                               bool CheckCredit)
{
    try {
        // 1. Every field the checks read.
        for (int kind = chfnDocId; kind <= chfnDoNotIncInVatLedger; ++kind)
            if (!GetCheckSaleField(TCHSaleDocFN(kind))) {
                // Each pass of the loop replaces the first "%s" still in the text. A text with
                // fewer placeholders is left as it is, because indexOf then gives -1.
                QString text = messageText("err_FieldNotDefined", QStringLiteral("Полето %s%s не е дефинирано!"));
                for (const QString &arg : {QString(), QStringLiteral("SomeField")}) {
                    const qsizetype at = text.indexOf(QLatin1String("%s"));
                    if (at >= 0) text.replace(at, 2, arg);
                }
                errorBox(text);
                return false;
            }
        // 2. The document, its contragent and its total.
        const QString docId = GetCheckSaleField(chfnDocId)->AsString();
        const QString contrId = GetCheckSaleField(chfnContrId)->AsString();
        // With NoTotal the total is 0, so the limit comparison in step 7 can only object when the
        // available credit is negative.
        const double total = NoTotal ? 0.0 : GetCheckSaleField(chfnTotalValue)->AsFloat();
        // 3. The user's permissions.
        const TSaleRights rights = saleRights();
        // A working copy, because step 4 may switch the credit check off for this document while
        // the user's rights stay unchanged.
        int mode = rights.ContrCheckAction;
        // 4. A direct payment needs a cashier; a cash sale skips the credit steps.
        if ((PayKind == 2 && GetCheckSaleField(chfnDirectPay)->AsInteger() == 1) || PayKind == 1) {
            // CheckCashier false lets a user who is no cashier through, but the payment is still
            // treated as direct and the mode is still cleared below.
            if (!rights.Cashier && CheckCashier) {
                errorBox(notCashierText());
                return false;
            }
            // Mode 0 disables step 7 even when CheckCredit is true and even for SYSADMIN, whose
            // mode starts at 3.
            mode = 0;
        }
        // 5. A document to check.
        if (docId.isEmpty()) {
            errorBox(messageText("err_ContragentData", QStringLiteral("Грешка при извличане данни за контрагент!")));
            return false;
        }
        // 6. The client's identifier, unless the document stays out of the VAT ledger.
        if (GetCheckSaleField(chfnDoNotIncInVatLedger)->AsInteger() != 1 &&
            !validClientId(GetCheckSaleField(chfnBulStat)->AsString()) && !askInvalidClientId())
            return false;
        // 7. The contragent's credit limit and overdue debt.
        if (CheckCredit && mode != 0) {
            // All four values are filled in by one arg call, so a "%" sequence inside a value is
            // not taken for a placeholder. QuotedStr turns each into a quoted literal, and the
            // date goes as eight digits without separators.
            const QString function =
                QStringLiteral("fn_CheckContragentDue(%1,%2,0,%3,%4)")
                    .arg(QuotedStr(LocalData.CompanyID), QuotedStr(contrId),
                         QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), Date())), QuotedStr(LocalData.BGId));
            Variant values;
            if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
            // A negative result means the query failed. The exception leads to the catch below, so
            // an unreachable credit state refuses the document instead of skipping the check.
            if (DM->GetServerMethods()->RequestValue(
                    0, function, QStringLiteral("AvailableCreditLimit,SaleOverDueAmount,SaleDueAmount,SaleOrderDue"),
                    Variant::Null(), values, false) < 0)
                throw Exception(messageText("err_ContragentData",
                                            QStringLiteral("Грешка при извличане данни за "
                                                           "контрагент!")) +
                                kJoin + kOperationAborted);
            // Positions count from the array's own lower bound, and a missing element reads as 0.
            // If no array came back, available and overdue are both 0: a positive total then
            // exceeds the limit, but no debt is reported.
            auto value = [&values](int i) {
                return VarIsArray(values) && values.LowBound() + i <= values.HighBound()
                    ? amount(values[values.LowBound() + i])
                    : 0.0;
            };
            // The positions follow the column list of the request, so reordering that list means
            // changing these indexes too.
            const double available = value(0), overdue = value(1);
            const QString aboveLimit =
                messageText("inf_AboveCreditLimit", QStringLiteral("Контрагента е с превишен кредитен лимит!"));
            const QString expiredDebt =
                messageText("inf_AboveExpireDebt", QStringLiteral("Контрагента е с просрочено задължение!"));
            const QString goOn = messageText("que_Continue", QStringLiteral("Жалаете ли да продължите?"));
            // Strictly greater: with 100 available, a total of 100 passes and 120 does not.
            // Without the AboveCreditLimit right that ends the check; with it the user must
            // confirm.
            if (mode != 2 && total > available) {
                if (!rights.AboveCreditLimit) {
                    errorBox(aboveLimit + kJoin + operationAborted());
                    return false;
                }
                if (question(aboveLimit + kJoin + goOn) != mrYes) return false;
            }
            // Independent of the limit test above: in mode 3 a user with both rights may have to
            // confirm twice, once for the limit and once for the debt.
            if (mode != 1 && overdue > 0) {
                if (!rights.AboveExpireDebt) {
                    errorBox(expiredDebt + kJoin + operationAborted());
                    return false;
                }
                if (question(expiredDebt + kJoin + goOn) == mrNo) return false;
            }
        }
        // 8. The analytic dimensions of the lines.
        if (!CheckForAccountDimension(docId, 1, CheckOption)) return false;
        // 9. The unit costs of the lines.
        if (CheckUnitCost) {
            if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
            // The answer -1 is a failed check and raises an exception, 1 means a line sells below
            // its unit cost, and other answers let the document pass.
            const int answer = DM->GetServerMethods()->CheckItemUnitCost(docId, qint8(CheckOption));
            if (answer == -1)
                throw Exception(messageText("err_BelowUnitPrice",
                                            QStringLiteral("Грешка при проверка на себестойност на артикул! ")) +
                                kJoin + operationAborted());
            if (answer == 1) {
                Application()->ProcessMessages();
                const QString below = messageText("inf_SaleBelowUnitCost",
                                                  QStringLiteral("Опитвате се да продадете артикул на цена под "
                                                                 "неговата себестойност : "));
                if (!rights.BelowUnitCost) {
                    errorBox(below + kJoin + operationAborted());
                    return false;
                }
                if (question(below + kJoin +
                             messageText("que_Continue", QStringLiteral("Жалаете ли да продължите?"))) == mrNo)
                    return false;
            }
        }
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "uBase.CheckSaleDocument");
        return false;
    }
}

// The server function lists the lines that are incomplete, so an empty list is the good result.
// There is no question to continue: one listed line is enough to refuse.
bool TfBase::CheckForAccountDimension(const QString &DocId, int Kind, int SubKind)
{
    try {
        // The server's text table may name another function; only a plain name goes into the statement.
        const QString name =
            messageText("fn_CheckForAccountDimension", QStringLiteral("fn_CheckForAccountDimension")).trimmed();
        // The name enters the statement unquoted, unlike the company and document ids, so anything
        // beyond a plain name is stopped before the call.
        if (!plainFunctionName(name))
            throw Exception(QStringLiteral("\"%1\" is no name of a server function").arg(name));
        if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
        // The first arg call fills %1 to %3 together; each later one takes the lowest marker left,
        // so Kind becomes %4 and SubKind %5. Their order must follow the function's parameters.
        const QString call = QStringLiteral("%1(%2,%3,%4,%5)")
                                 .arg(name, QuotedStr(LocalData.CompanyID), QuotedStr(DocId))
                                 .arg(Kind)
                                 .arg(SubKind);
        Variant rows;
        const int found =
            DM->GetServerMethods()->RequestValue(0, call, QStringLiteral("Line_No,Code"), Variant::Null(), rows, true);
        // Failure must be told apart from an empty list: a negative count raises an exception and
        // ends in false, while zero rows return true.
        if (found < 0) throw Exception(QStringLiteral("The server could not list the lines of document %1").arg(DocId));
        if (found == 0 || !VarIsArray(rows) || rows.Count() == 0) return true;
        QString text =
            messageText("msg_NotComplAccountDim", QStringLiteral("Редове с непълни аналитични измерения на сметката:"));
        for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
            const Variant &row = rows[i];
            // A row may be an array of line number and code or a single value. The array (10,
            // "A1") shows as "10 - A1", the single value 10 as "10 - ".
            const QString line = VarIsArray(row) ? VarToStr(row[row.LowBound()]) : VarToStr(row);
            const QString code = VarIsArray(row) && row.Count() > 1 ? VarToStr(row[row.LowBound() + 1]) : QString();
            text += QStringLiteral("\r\n") + line + QStringLiteral(" - ") + code;
        }
        // Shown once after the loop, so the user sees all incomplete lines together.
        MessageDlgEx(text, mtError, MsgButtons({mbOK}), HelpContext());
        return false;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.CheckForAccountDimension");
        return false;
    }
}
