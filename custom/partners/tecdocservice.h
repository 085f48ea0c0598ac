// The client of the partner's parts-catalogue service (unit tecdocservice): for an article named by its TecDoc
// article number and maker the service names the company's own items that can replace it (its analogues).
//
// The service is a WCF service on a basic HTTP binding: SOAP 1.1, document/literal, UTF-8. Its own description is
// not at hand, so the table (TecDocService) is written from the one operation the system calls,
// GetTecDocReusableCorvan, in the form WCF gives a service without a namespace of its own: the request and answer
// elements in "http://tempuri.org/", SOAPAction "http://tempuri.org/IService1/<operation>", the answer wrapped in
// <operation>Response. The service's other operations have no caller and are not in the table.
//
// Settings key prefix "TecDoc" (docs/services.md): TecDocTimeoutMs bounds a call (30 s by default).
#pragma once

#include "custom/BespokanExport.h"
#include "custom/partners/PartnerSoap.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

struct TSoapService;

inline const QString kTecDocNamespace = QStringLiteral("http://tempuri.org/");
// The built-in endpoint when a caller gives no address: the partner's host is not known here, a host of the local
// network stands in for it.
inline const QString kTecDocDefaultUrl = QStringLiteral("http://tecdoc.partner.local/ZembrakTecDocWSNew/Service1.svc");

BESPOKAN_API const TSoapService &TecDocService();

// IService1: one client bound to an address for one call.
class BESPOKAN_API TIService1 {
public:
    explicit TIService1(const QString &Url) : m_url(Url) {}
    QString Url() const { return m_url; }

    // Sends comp_id, pageNumber, articleNumber and brandNo; answers GetTecDocReusableCorvanResult (the status: 1 or
    // more a valid answer) and sets returnString (the item ids, comma separated; a nil or missing one is empty).
    // Raises EPartnerServiceError (returnString unchanged) on every failure.
    int GetTecDocReusableCorvan(const QString &comp_id, int pageNumber, const QString &articleNumber,
                                const QString &brandNo, QString &returnString);

private:
    QString m_url;
};

// A client bound to Addr; an empty Addr is the built-in endpoint (with "?WSDL" when UseWSDL). No description is
// read: the table is the contract, so UseWSDL only chooses the default address.
BESPOKAN_API TIService1 GetIService1(bool UseWSDL, const QString &Addr);

// The item ids of a returnString, as received, in their order (none for an empty text).
BESPOKAN_API QStringList TecDocItemIds(const QString &returnString);
// The SQL IN-list of a returnString: "('id1','id2')", every id quoted by QuotedStr, so an id holding a quote stays
// one value; an empty text when the answer names no item (the caller then filters nothing by it).
BESPOKAN_API QString TecDocItemInList(const QString &returnString);
