// Who may post a document that pays in cash: a payment method that moves cash directly (DirectPay = 1 in the
// server's N_CashBankOperation for the session's company and business group) needs a user marked as cashier
// (UserActions/is_Cashier = 1 in the user's settings; SYSADMIN always is). The posting actions of purchase
// documents and of the payment, accounting and currency-revaluation journals run these checks before they post.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

class TDataSet;

// True for SYSADMIN and for a user whose settings hold "is_Cashier=1" under "UserActions"; false without a
// session's settings document.
STEMWERK_API bool UserIsCashier();
// True when the server lists PaymentMethodId for the session's company and business group with DirectPay 1; a
// method it does not list is not direct. Raises when there is no connection or the server cannot answer.
STEMWERK_API bool PaymentMethodPaysDirectly(const QString &PaymentMethodId);

// True when a document paid by PaymentMethodId may be posted by the user; a direct method and a user who is no
// cashier show the refusal and give false. A failure is logged ("uCorvanUtils.CheckPurchaseDocument") and gives
// false.
STEMWERK_API bool CheckPurchaseDocument(const QString &PaymentMethodId);
// True when the journal whose lines Lines holds may be posted by the user. A cashier passes at once; otherwise
// every line is looked at from the first: an account (AccountType/Account_Id) or balance account
// (Bal_AccountType/Bal_Account_Id) of type 3 is a payment method, and the first direct one shows the refusal and
// gives false with the dataset on that line. Without one the dataset ends at its end. A failure is logged
// ("uCorvanUtils.CheckJournal") and gives false.
STEMWERK_API bool CheckJournal(TDataSet *Lines);
