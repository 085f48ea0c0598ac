// The client of the importer's server API (unit VostrelDMSAPI): the dealer edition exchanges orders, vendor
// documents, warranty claims, vehicle requests, contract and insurer reports, discount-support requests, promo points
// and demonstration-vehicle data with the importer through it. The contract is one table of the outside-service layer
// (ImporterService, docs/services.md and docs/dealer-importer.md): its 52 operations in slot order with their inputs
// and outputs, and every record and array type they carry, each record's elements in their wire order.
//
// Records are QVariantMaps keyed by element name ("Type" and "Name", not the members Type_ and Name_). A record to
// send holds exactly the elements that were set: an element missing from the map is not written, an invalid QVariant
// is written as nil where the element is nillable; a key that is no element of its type is refused before anything
// is sent. A record read from an answer holds exactly the elements the answer carried (the set flags), typed: texts
// as QString (nil: an invalid QVariant), int and unsignedByte as int, boolean as bool, decimals as their text (a
// point, never an exponent), date-times as QDateTime, nested records as maps and arrays as QVariantLists of maps.
//
// Failures: a transport failure, an HTTP error, a service not answering within its time-out, an answer that is no
// SOAP envelope of the service's namespace or holds a value its type does not take, and a SOAP fault raise
// EImporterAPIError; a fault whose detail is the record BaseFault raises EImporterBaseFault with its elements. A failure the importer reports in the
// outcome is an answer: TImporterAnswer::Succeeded and FailureText read it as the callers do.
#pragma once

#include "dealer/DealrixExport.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

struct TSoapService;
struct TSoapAnswer;

namespace VostrelDMSAPI {

class DEALRIX_API EImporterAPIError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EImporterAPIError"); }
};

// A SOAP fault of the importer whose detail is the record BaseFault: its three elements as far as the detail carries
// them. The message is the fault string. A fault without that detail raises EImporterAPIError with the fault string.
class DEALRIX_API EImporterBaseFault : public EImporterAPIError {
public:
    using EImporterAPIError::EImporterAPIError;
    QString ClassName() const override { return QStringLiteral("BaseFault"); }
    QVariantMap Detail;   // AdditionalData, FaultMessage, FaultType as far as present
};

// The service namespace (operations and their parameter elements), the data-contract namespace (records, arrays,
// their items and elements) and the fault namespace (BaseFault).
inline const QString kImporterNamespace = QStringLiteral("http://api.vostrel.bg/CorvanAPI_VKLD");
inline const QString kImporterDataNamespace = QStringLiteral("http://schemas.datacontract.org/2004/07/CorvanAPI.OM");
inline const QString kImporterFaultNamespace =
    QStringLiteral("http://schemas.datacontract.org/2004/07/CorvanAPI.Faults");
// The built-in address when a caller gives none: a host of the importer's local network, port 8070.
inline const QString kImporterDefaultHost = QStringLiteral("http://192.168.100.20:8070");

// An input or output of an operation, or an element of a record: its name, its type ("string", "int", "boolean",
// "unsignedByte", "decimal", "dateTime", "base64Binary", a record type or an ArrayOf type) and its nillable mark.
struct DEALRIX_API TImporterElement {
    QString Name;
    QString Type;
    bool Nillable = false;
};

struct DEALRIX_API TImporterOperation {
    int Slot = 0;   // 1..52, the order of the interface
    QString Name;
    QList<TImporterElement> Inputs;
    QList<TImporterElement> Outputs;
    // The output the operation returns as its function result (an int, a record or an array), and whether the answer
    // may leave it out. Every other output is an out parameter.
    QString Returned;
    bool ReturnedMayBeAbsent = false;
    const TImporterElement *Output(const QString &Name) const;
};

// The contract: the operations in slot order, and the record types (Fields: elements in wire order) and array types
// (ItemType) by name.
DEALRIX_API const QList<TImporterOperation> &ImporterOperations();
DEALRIX_API const TImporterOperation *ImporterOperation(const QString &Name);
// The elements of record type Type in wire order (empty for an unknown type), and the item type of array type Type.
DEALRIX_API QList<TImporterElement> ImporterRecordElements(const QString &Type);
DEALRIX_API QString ImporterArrayItemType(const QString &Type);
DEALRIX_API QStringList ImporterRecordTypes();
DEALRIX_API QStringList ImporterArrayTypes();

// The service's table for the outside-service layer. Settings key prefix "VostrelDMSAPI": VostrelDMSAPITimeoutMs
// bounds every call (60 s by default); the address is always the caller's.
DEALRIX_API const TSoapService &ImporterService();

// The outputs of one call.
struct DEALRIX_API TImporterAnswer {
    QString Operation;
    QVariantMap Values;   // output name -> typed value; an output the answer left out is missing

    // The operation's outcome: its returned int when it returns one, else its int output <Operation>Result; 0 when
    // absent.
    int Outcome() const;
    bool Has(const QString &Name) const { return Values.contains(Name); }
    QString Text(const QString &Name) const;
    int Int(const QString &Name) const;
    QDateTime DateTime(const QString &Name) const;
    QVariantMap Record(const QString &Name) const;   // empty: none
    QList<QVariantMap> Records(const QString &Name) const;
    // Success as the callers read the operation (0; 1 or more for AddBonusPointsEntry; anything but -1 for InsertRFS;
    // 1 for the discount-support and demonstration-vehicle operations); the operations no caller tests succeed with
    // an outcome of 0.
    bool Succeeded() const;
    // The importer's own text of a failure: messageResult for AddBonusPointsEntry, else errMsg.
    QString ErrorText() const;
    // The text the screens show for a failure: the text of inf_OperationError, a line break and ErrorText.
    QString FailureText() const;
};

// The values of Answer of Operation, checked and typed; raises as the calls do.
DEALRIX_API TImporterAnswer ImporterValues(const QString &Operation, const TSoapAnswer &Answer);
// The request envelope of Operation with Inputs (input name -> value; records as maps, arrays as lists): an input
// left out is nil when nillable; a plain input left out, an unknown input or record element, or a value its type does
// not take raise EImporterAPIError.
DEALRIX_API QByteArray ImporterEnvelope(const QString &Operation, const QVariantMap &Inputs);

// One client bound to an address; the credentials travel in every call's inputs (username, password).
class DEALRIX_API TCorvanAPI {
public:
    explicit TCorvanAPI(const QString &Url) : m_url(Url) {}
    QString Url() const { return m_url; }
    // Calls Operation with Inputs (as ImporterEnvelope takes them).
    TImporterAnswer Call(const QString &Operation, const QVariantMap &Inputs) const;

private:
    QString m_url;
};

// A client bound to Addr; an empty Addr is the built-in endpoint "CorvanAPI.svc/CorvanAPI" on port 8070, or with
// UseWSDL its description "CorvanAPI.svc?wsdl" (service "CorvanAPI", port "CorvanAPIEndPoint"). No description is
// read: the table is the contract.
DEALRIX_API TCorvanAPI GetICorvanAPI(bool UseWSDL, const QString &Addr);
inline const QString kImporterServiceName = QStringLiteral("CorvanAPI");
inline const QString kImporterPortName = QStringLiteral("CorvanAPIEndPoint");

}   // namespace VostrelDMSAPI
