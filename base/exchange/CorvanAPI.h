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

// The service's table: its fifteen operations with their record types (ItemQty, Invoice, CreditMemo, Order, the
// lines of each, ProductGroup and ProductClass with their Children, ItemSearch, ClientSale, ClientSaleHeader and
// ClientSaleLine), their arrays, and the BaseFault detail. Settings key prefix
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
    int GetCreditMemoList(const QString &username, const QString &password, int page, const QString &documentNo,
                          const QString &toInvoiceNo, const QVariant &startingDate, const QVariant &endingDate,
                          int &totalCreditMemos, TCorvanRecords &memos, QString &errMsg);
    int GetOrderList(const QString &username, const QString &password, const QString &documentNo,
                     const QString &orderNo, const QVariant &startingDate, const QVariant &endingDate, int page,
                     int &totalPages, TCorvanRecords &orders, QString &errMsg);
    int GetCreditMemoLines(const QString &username, const QString &password, const QString &documentNo,
                           TCorvanRecords &creditMemoLines, QString &errMsg);
    int GetOrderLines(const QString &username, const QString &password, const QString &documentNo,
                      TCorvanRecords &orderLines, QString &errMsg);
    // The group (class) and its subtree: "Children" is the list of the child records, each with its own.
    int GetProductGroups(const QString &username, const QString &password, const QString &groupId, QVariantMap &pGroup,
                         QString &errMsg);
    int GetProductClasses(const QString &username, const QString &password, const QString &classId, QVariantMap &pClass,
                          QString &errMsg);
    int SearchArticle(const QString &username, const QString &password, const QString &itemId,
                      const QString &description, const QString &description2, const QString &groupId,
                      const QString &classId, bool exactSearch, int page, TCorvanRecords &items, int &totalItems,
                      QString &errMsg);
    int GetSaleLines(const QString &username, const QString &password, TCorvanRecords &clientSales, QString &errMsg);
    int GetSaleLineById(const QString &username, const QString &password, const QString &documentId, int isInvoiced,
                        QVariantMap &clientSaleHeader, TCorvanRecords &lines, QString &errMsg);
    // The wake-up call; its result element is optional (0 without it).
    int PingSimple1();
    int PingSimple2(QString &outMsg);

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
