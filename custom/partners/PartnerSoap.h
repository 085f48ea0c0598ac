// What the three partner service clients of the customer edition share (the parts catalogue, tecdocservice.h; the
// partner's ERP, irmsic.h; the customer firm's ERP, TremoluxWS.h): the error they raise and the reading of an answer.
//
// A call either hands back values of the types its table declares, or raises EPartnerServiceError and the caller's
// out parameters stay as they were: a SOAP fault (its code, text and detail record), a transport failure, an HTTP
// error page, a silent service (the configured time-out), an answer that is no SOAP envelope of the service's
// namespace, an answer without its required result, and a value its type does not take (an exponent in a decimal,
// a text in an integer, a nil where the element is not nillable). The messages name the service by host and port
// only and never quote a request (credentials travel in the bodies).
#pragma once

#include "custom/BespokanExport.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

struct TSoapService;
struct TSoapAnswer;

class BESPOKAN_API EPartnerServiceError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EPartnerServiceError"); }
    bool Fault = false;   // a SOAP fault of the service (else a failure on the way or a bad answer)
    QString FaultCode;
    QString FaultString;
    QVariantMap FaultDetail;   // the fault's detail record, as far as the service's table names it
};

namespace partners {

// The type of each result of an operation, for the check of the answer; a result not listed is a string.
struct TResultType {
    const char *Operation;
    const char *Result;
    const char *Type;
    bool Nillable;
};

// The values of Answer (of Operation) checked against the types of Service: raises EPartnerServiceError as above.
BESPOKAN_API QVariantMap CheckedValues(const TSoapService &Service, const QString &Operation, const TSoapAnswer &Answer,
                                       const TResultType *Types, int TypeCount);

// The built-in address of a service when the caller gives none: Host + Path, with Wsdl ("?WSDL" or "?wsdl")
// appended when UseWSDL; otherwise Addr itself.
BESPOKAN_API QString ServiceAddress(bool UseWSDL, const QString &Addr, const QString &Default, const QString &Wsdl);

}   // namespace partners
