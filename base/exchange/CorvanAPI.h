// The client of the partners' B2B web service (unit CorvanAPI): a vendor firm that runs the system publishes it,
// its customers ask stock and prices, place orders and fetch the vendor's invoices through it. The service is a
// table of the outside-service layer (CorvanAPIService, docs/services.md) holding the operations the callers use
// and the types they carry; GetICorvanAPI binds a client to a partner's address for one action.
//
// Every record a call hands back is a QVariantMap of the fields the answer carried: a field the answer left out is
// not in the map (its presence flag is clear), a nil one is an invalid QVariant, decimals and date-times stay the
// texts of the answer (a decimal with a point, never an exponent). A refused call is a non-zero result with errMsg;
// a transport failure, an HTTP error, an answer that is no SOAP envelope of the service's namespace or holds a value
// its type does not take raise ECorvanAPIError, a SOAP fault raises EBaseFault (with the fields of a BaseFault
// detail when it carries one). Out parameters are written only when the call succeeds.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

struct TSoapService;

class STEMWERK_API ECorvanAPIError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ECorvanAPIError"); }
};

// A SOAP fault of the service; with a BaseFault detail its three fields, else empty.
class STEMWERK_API EBaseFault : public ECorvanAPIError {
public:
    using ECorvanAPIError::ECorvanAPIError;
    QString ClassName() const override { return QStringLiteral("BaseFault"); }
    QString AdditionalData;
    QString FaultMessage;
    QString FaultType;
};

// The interface, data and fault namespaces of the service's contract, and the Order XML's.
inline const QString kCorvanAPINamespace = QStringLiteral("http://www.corvan.bg/CorvanAPI");
inline const QString kCorvanAPIDataNamespace = QStringLiteral("http://schemas.datacontract.org/2004/07/CorvanAPI.OM");
inline const QString kCorvanAPIFaultNamespace =
    QStringLiteral("http://schemas.datacontract.org/2004/07/CorvanAPI.Faults");
// The built-in endpoint when a caller gives no address: a host of the maker's local network.
inline const QString kCorvanAPIDefaultHost = QStringLiteral("http://corvanapi.corvan.local:8078");

// The service's table: operations GetItemQty, PlaceOrder, GetInvoiceList, GetInvoiceLines and PingSimple1 with
// the types ItemQty, Invoice, InvoiceLine and their arrays, and the BaseFault detail. Settings key prefix
// "CorvanAPI" (its CorvanAPITimeoutMs bounds every call; the address is always the partner's).
STEMWERK_API const TSoapService &CorvanAPIService();

using TCorvanRecords = QList<QVariantMap>;

class STEMWERK_API TCorvanAPI {
public:
    explicit TCorvanAPI(const QString &Url) : m_url(Url) {}
    QString Url() const { return m_url; }

    int GetItemQty(const QString &username, const QString &password, const QString &itemId, TCorvanRecords &items,
                   QString &errMsg);
    int PlaceOrder(const QString &xmlOrder, QString &documentNo, QString &errMsg);
    // startingDate and endingDate: QDate/QDateTime, or an invalid QVariant for none (nil).
    int GetInvoiceList(const QString &username, const QString &password, int page, const QString &documentNo,
                       const QVariant &startingDate, const QVariant &endingDate, TCorvanRecords &invoices,
                       int &totalInvoices, QString &errMsg, QString &upperBaner, QString &bottombaner,
                       QString &leftbaner);
    int GetInvoiceLines(const QString &username, const QString &password, const QString &documentNo,
                        TCorvanRecords &invoiceLines, QString &errMsg);
    // The wake-up call; its result element is optional (0 without it).
    int PingSimple1();

private:
    QVariantMap call(const QString &operation, const QVariantMap &args);
    QString m_url;
};

struct TSoapAnswer;
// The values of an answer of Operation as the calls hand them out: a fault raises EBaseFault, any other failure and
// a value its type does not take raise ECorvanAPIError.
STEMWERK_API QVariantMap CorvanAPIValues(const QString &Operation, const TSoapAnswer &Answer);

// A client bound to Addr (empty: the built-in endpoint, its WSDL address with UseWSDL). No WSDL is read: the table
// is the contract, so UseWSDL only chooses the default address.
STEMWERK_API TCorvanAPI GetICorvanAPI(bool UseWSDL, const QString &Addr);
