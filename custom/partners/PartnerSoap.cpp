/*
 * Turns a SOAP answer into type-checked values or an EPartnerServiceError, and picks the address
 * that a service client calls.
 */
#include "custom/partners/PartnerSoap.h"

#include "base/exchange/SoapTypeCheck.h"
#include "base/services/SoapService.h"

namespace partners {

QVariantMap CheckedValues(const TSoapService &Service, const QString &Operation, const TSoapAnswer &Answer,
                          const TResultType *Types, int TypeCount)
{
    // Handled before the general failure check so that the fault's code, text and detail reach the
    // caller; other failures carry a message only, with Fault left false.
    if (Answer.Status == TSoapStatus::Fault) {
        EPartnerServiceError e(Answer.Message());
        e.Fault = true;
        e.FaultCode = Answer.FaultCode;
        e.FaultString = Answer.FaultString;
        e.FaultDetail = Answer.FaultDetail;
        throw e;
    }
    if (!Answer.Ok()) throw EPartnerServiceError(Answer.Message());
    QVariantMap values = Answer.Values;
    // Only values present in the answer are checked, and the first bad one raises. A value without
    // a row in Types is checked as a nillable string.
    for (auto i = values.begin(); i != values.end(); ++i) {
        QString type = QStringLiteral("string");
        bool nillable = true;
        for (int t = 0; t < TypeCount; ++t)
            if (Operation == QLatin1String(Types[t].Operation) && i.key() == QLatin1String(Types[t].Result)) {
                type = QString::fromLatin1(Types[t].Type);
                nillable = Types[t].Nillable;
            }
        const QString e = CheckSoapValue(Service, type, i.value(), i.key(), nillable);
        if (!e.isEmpty()) throw EPartnerServiceError(e);
    }
    return values;
}

QString ServiceAddress(bool UseWSDL, const QString &Addr, const QString &Default, const QString &Wsdl)
{
    if (!Addr.isEmpty()) return Addr;
    return UseWSDL ? Default + Wsdl : Default;
}

}   // namespace partners
