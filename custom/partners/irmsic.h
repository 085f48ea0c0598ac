// The client of the partner's ERP service IRMS (unit irmsic), an ASP.NET web service: the customer edition sends it
// new service orders (ImportServiceOrder) and change notices of service orders (ModifyServiceOrder).
//
// The service's own description is not at hand, so the table (IRMSService) is written from the two operations the
// system calls, in the wrapped document/literal form of ASP.NET web services (SOAP 1.1, UTF-8): the request element
// named after the operation in the partner's namespace kIRMSNamespace, its parameters in order, the answer
// <operation>Response holding <operation>Result; SOAPAction = namespace + "/" + operation. The service's other
// operations have no caller and are not in the table.
//
// Time-outs: the import of a service order may take the partner minutes, so ImportServiceOrder waits up to five
// minutes (300 s) for its answer; ModifyServiceOrder 30 s. These are limits of the one request (the layer's
// per-call time-out), not a setting of the process that later calls would inherit; the settings' IRMSTimeoutMs
// replaces both (docs/services.md).
//
// Callers (plain entry points): take a client with GetIRMSSoap(false, the account's address), call one operation,
// catch EPartnerServiceError. The passwords reach these calls decoded; nothing here logs them.
#pragma once

#include "custom/BespokanExport.h"
#include "custom/partners/PartnerSoap.h"

#include <QtCore/QString>

struct TSoapService;

// The partner's namespace: its web domain with the scheme, no path, no trailing slash.
inline const QString kIRMSNamespace = QStringLiteral("http://www.irms-partner.bg");
// The built-in endpoint when a caller gives no address (port 81): the partner's host is not known here, a host of
// the local network stands in for it.
inline const QString kIRMSDefaultUrl = QStringLiteral("http://irms.partner.local:81/irmshv/IRMS.asmx");

BESPOKAN_API const TSoapService &IRMSService();

class BESPOKAN_API TIRMSSoap {
public:
    explicit TIRMSSoap(const QString &Url) : m_url(Url) {}
    QString Url() const { return m_url; }

    // order: the service order XML as Base64 text. Answers the service's text: empty when the order was accepted,
    // any other text (a blank line too) is the service's error message. A nil or missing result is empty.
    QString ImportServiceOrder(const QString &order, const QString &user, const QString &pass);
    // Answers the service's result: 0 when the change was accepted, any other value a failure.
    int ModifyServiceOrder(const QString &docNo, const QString &user, const QString &pass);

private:
    QString m_url;
};

// A client bound to Addr; an empty Addr is the built-in endpoint (with "?WSDL" when UseWSDL).
BESPOKAN_API TIRMSSoap GetIRMSSoap(bool UseWSDL, const QString &Addr);
