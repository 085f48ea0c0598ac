// The courier Speedy's SOAP service (port type EPSProvider) as a table of the outside-service layer: the
// operations the waybill screens call and the parameter and result types they carry. The courier's description is
// not at hand: the table is written from the list of operations the screens use and what they pass and read, in
// the document/literal wrapped form (request element named after the operation, its parameters and the fields of
// its types qualified in the service's namespace, the answer "<operation>Response" with its "return"). A
// description of the courier's own may name an element otherwise; the table is where that is changed.
//
// Settings key prefix "Speedy" (SpeedyTimeoutMs); the address is the setup's URLAddress (SoapCallAt). Every call
// but login passes the session id; language arguments are "BG".
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

struct TSoapService;

inline const QString kSpeedyNamespace = QStringLiteral("http://ws.courier.corvan.bg/");

STEMWERK_API const TSoapService &SpeedyService();
