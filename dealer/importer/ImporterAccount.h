// The dealer's account at the importer's API: a row of the partner connections (N_PartnerConnectionList) of the
// session's company whose contragent is the importer the edition's setup names for vehicle requests
// (C_VostrelDMSSetup.VehRequestCntr_Id), in one business group; its address, user name and password go into every
// call (VostrelDMSAPI.h). The password is a secret column: the server answers it only to roles that read a screen
// using the service (docs/appserver.md).
#pragma once

#include "dealer/DealrixExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace VostrelDMSAPI {

struct DEALRIX_API TImporterAccount {
    QString Url;
    QString UserName;
    QString Password;
};

// The table expression and columns the account is read with.
inline const QString kImporterAccountTables =
    QStringLiteral("N_PartnerConnectionList INNER JOIN C_VostrelDMSSetup R ON(R.Id=N_PartnerConnectionList.Comp_Id "
                   "AND N_PartnerConnectionList.Contragent_id=R.VehRequestCntr_Id)");
inline const QString kImporterAccountColumns = QStringLiteral("UserName,Password,URLAddress");

// The accounts of the session's company in business group BusinessGroupId, through the session's server; the number
// of rows found, -1 when the server could not be asked (Accounts is then empty).
DEALRIX_API int ReadImporterAccounts(const QString &BusinessGroupId, QList<TImporterAccount> &Accounts);

// Exactly one account in the group: true with it. Anything else shows the text of err_GetPartnerConnList in an
// error box and answers false, so the caller makes no call.
DEALRIX_API bool GetImporterAccount(const QString &BusinessGroupId, TImporterAccount &Account);

}   // namespace VostrelDMSAPI
