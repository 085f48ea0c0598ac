/*
 * Decides whether the session's user may enter a payment that pays directly, which is reserved for
 * cashiers. The role comes from the user data already loaded, the nature of a payment method from
 * a server request. The helpers throw when they cannot answer; CheckPurchaseDocument and
 * CheckJournal catch that, log it and return false, so an unanswered question blocks the document.
 */
#include "base/utils/uCorvanUtilsCashier.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/SessionState.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <exception>

namespace {

// Account type of a journal line whose account is a payment method.
constexpr int kPaymentMethodAccount = 3;

void showNotCashier()
{
    const QString text =
        MessageTextOr(QStringLiteral("err_NotCashier"), BuiltInText(QStringLiteral("err_NotCashier"))) +
        QStringLiteral("\r\n") +
        MessageTextOr(QStringLiteral("err_OperationAborted"), BuiltInText(QStringLiteral("err_OperationAborted")));
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

// True when the line's account of that type is a payment method that pays directly.
bool directAccount(TDataSet *lines, const QString &typeField, const QString &accountField)
{
    // The account type is tested first, so lines with other account types cost no server request.
    return lines->FieldByName(typeField)->AsInteger() == kPaymentMethodAccount &&
        PaymentMethodPaysDirectly(lines->FieldByName(accountField)->AsString());
}

}   // namespace

bool UserIsCashier()
{
    if (LocalData.UserId.compare(QStringLiteral("SYSADMIN"), Qt::CaseInsensitive) == 0) return true;
    // Without loaded user data nobody but SYSADMIN counts as a cashier.
    if (!DM || !DM->xmlUserData()) return false;
    TStringList actions;
    GetNodeFromXml(DM->xmlUserData(), QStringLiteral("UserActions"), actions);
    return actions.Values(QStringLiteral("is_Cashier")) == QLatin1String("1");   // exactly: not "01", "+1", " 1
}

bool PaymentMethodPaysDirectly(const QString &PaymentMethodId)
{
    if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
    const Variant filter =
        VarArrayOf({FilterRow(QStringLiteral("N_CashBankOperation.Comp_Id"), QStringLiteral("="),
                              Variant(QuotedStr(LocalData.CompanyID)), QStringLiteral("AND")),
                    FilterRow(QStringLiteral("N_CashBankOperation.BusinessGroup_Id"), QStringLiteral("="),
                              Variant(QuotedStr(LocalData.BGId)), QStringLiteral("AND")),
                    FilterRow(QStringLiteral("N_CashBankOperation.PaymentMethod_Id"), QStringLiteral("="),
                              Variant(PaymentMethodId))});
    Variant value;
    // A negative result is treated as a failed request, zero as no such payment method.
    const int found = DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_CashBankOperation"),
                                                           QStringLiteral("DirectPay"), filter, value, false);
    // A payment method that cannot be read is no proof that the payment is not direct.
    if (found < 0)
        throw Exception(QStringLiteral("The payment method %1 could not be read from the server").arg(PaymentMethodId));
    // A missing row, Null or text that is not a number means not direct. Blanks around the 1 are
    // accepted here, unlike in the cashier flag.
    return found > 0 && !value.IsNull() && value.ToString().trimmed().toInt() == 1;
}

bool CheckPurchaseDocument(const QString &PaymentMethodId)
{
    try {
        const bool cashier = UserIsCashier();
        // The payment method is read for cashiers too, so a failed request refuses them as well.
        if (PaymentMethodPaysDirectly(PaymentMethodId) && !cashier) {
            showNotCashier();
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("uCorvanUtils.CheckPurchaseDocument"));
        return false;
    }
}

bool CheckJournal(TDataSet *Lines)
{
    try {
        // Cashiers pass before the lines are looked at, even when Lines is null.
        if (UserIsCashier()) return true;
        if (!Lines) throw Exception(QStringLiteral("The journal has no lines to check"));
        // Both sides of a line are checked, with up to two requests per line. The walk moves the
        // dataset's cursor and leaves it on the first refused line, or at the end. A journal
        // without records passes.
        for (Lines->First(); !Lines->Eof(); Lines->Next())
            if (directAccount(Lines, QStringLiteral("AccountType"), QStringLiteral("Account_Id")) ||
                directAccount(Lines, QStringLiteral("Bal_AccountType"), QStringLiteral("Bal_Account_Id"))) {
                showNotCashier();
                return false;
            }
        return true;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("uCorvanUtils.CheckJournal"));
        return false;
    }
}
