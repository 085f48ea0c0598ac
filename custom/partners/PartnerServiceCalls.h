// What the customer edition's screens do around a call of the parts catalogue and the firm's ERP: the service's
// address is the company's, kept in its sales setup (C_SalesSetup, the row of the company's id: the catalogue's
// _TecDocWebServiceAddress, the ERP's _NavWSURL); a fresh client is taken for every call.
#pragma once

#include "custom/BespokanExport.h"

#include <QtCore/QString>

class TrdmCorvanClient;

inline const QString kTecDocAddressColumn = QStringLiteral("_TecDocWebServiceAddress");
inline const QString kNavWSAddressColumn = QStringLiteral("_NavWSURL");

// The company's address of a service: column Column (one of the two above) of its sales setup row; empty when the
// company keeps none or the row cannot be read.
BESPOKAN_API QString SalesSetupServiceAddress(TrdmCorvanClient &Server, const QString &Company, const QString &Column);

// The catalogue's analogues of an article as the screens ask for them: nothing is asked while the company keeps no
// catalogue address; a call that fails in any way (no connection, the time-out, a fault, an answer that cannot be
// read) counts as an empty answer with status 0. The page asked for is always 0.
struct BESPOKAN_API TTecDocAnalogues {
    int Status = 0;
    QString Ids;          // the item ids, comma separated (TecDocItemInList makes the SQL list)
    bool Asked = false;   // whether the service was called at all
};
BESPOKAN_API TTecDocAnalogues AskTecDocAnalogues(TrdmCorvanClient &Server, const QString &Company,
                                                 const QString &ArticleNumber, const QString &BrandNo);
