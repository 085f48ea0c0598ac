// SOAP calls to outside services, made and read from a table per service: its operations with their namespace,
// SOAP action, parameters in element order and the paths of their results in the answer, the record and array
// types the parameters carry, and the fault texts the callers translate into message keys. A later service adds
// a table (see VatCheckService.cpp and docs/services.md), not code.
//
// The request is written with QXmlStreamWriter (every value is escaped as XML text, never pasted), the answer is
// read with QXmlStreamReader (a document type declaration is refused). A SOAP fault comes back as a fault (code
// and text), a transport failure, a time-out, an HTTP error without a fault and an answer that is not SOAP as
// errors with a clear message. Nothing is shown or logged here.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

enum class TSoapVersion { Soap11, Soap12 };

// An element of a request: a parameter of an operation or a field of a record type.
struct STEMWERK_API TSoapField {
    QString Name;
    // "string" (or empty), "int", "long", "boolean", "decimal", "date", "dateTime", "base64Binary", or the name of
    // a record or array type of the service.
    QString Type;
    // The element's namespace: empty for the namespace of the operation (or of the record type holding it), "-"
    // for no namespace.
    QString Namespace;
    // A Null value (an invalid QVariant) is written as xsi:nil="true"; otherwise as an empty element.
    bool Nillable = false;
};

// A record type (Fields, in element order) or an array type (ItemName and ItemType: one item element per value).
struct STEMWERK_API TSoapType {
    QString Name;
    QString Namespace;   // of its field or item elements; empty: the operation's
    QList<TSoapField> Fields;
    QString ItemName;
    QString ItemType;
};

enum class TSoapResultKind {
    Text,     // the element's text (QString; a Null QVariant for xsi:nil)
    Record,   // the element as a QVariantMap: child name -> text, record, or QVariantList when a name repeats
    List,     // every element the path reaches, as a QVariantList of texts (leaf elements) or records
};

// Where a result stands in the answer: element names from the first element of the Body down, separated by "/"
// ("checkVatResponse/valid"). Names compare by their local part, whatever their namespace prefix.
struct STEMWERK_API TSoapResult {
    QString Name;   // the name the caller reads it by
    QString Path;
    TSoapResultKind Kind = TSoapResultKind::Text;
    bool Required = false;   // an answer without it is an error
};

struct STEMWERK_API TSoapOperation {
    QString Name;
    QString Action;           // the SOAPAction (sent even when empty, as SOAP 1.1 wants)
    QString RequestElement;   // the Body's element; empty: Name
    QList<TSoapField> Params;
    QList<TSoapResult> Results;
    int TimeoutMs = 30000;   // the caller's limit for a call; the settings may replace it
};

// A fault text of the service and the message key a caller shows for it.
struct STEMWERK_API TSoapFaultText {
    QString Fault;
    QString MessageKey;
};

struct STEMWERK_API TSoapService {
    QString Name;         // the settings' key prefix: <Name>Url, <Name>TimeoutMs
    QString DefaultUrl;   // the endpoint when the settings name none
    QString Namespace;    // of the operations' request elements and parameters
    TSoapVersion Version = TSoapVersion::Soap11;
    QList<TSoapType> Types;
    QList<TSoapOperation> Operations;
    // Paths inside the Fault element; empty for the version's own ("faultcode" and "faultstring", or "Code/Value"
    // and "Reason/Text"). FaultDetailPath, when set, is read as a record into TSoapAnswer::FaultDetail.
    QString FaultCodePath;
    QString FaultStringPath;
    QString FaultDetailPath;
    QList<TSoapFaultText> FaultTexts;
    // The namespace the Body's first element of an answer (not a fault) must be in; empty: any. An answer in
    // another namespace is an error.
    QString AnswerNamespace;

    const TSoapOperation *Operation(const QString &Name) const;
    const TSoapType *Type(const QString &Name) const;
    // The message key for the fault text Fault (compared exactly); empty when the table has none.
    QString FaultMessageKey(const QString &Fault) const;
};

enum class TSoapStatus { Ok, Fault, Error };

struct STEMWERK_API TSoapAnswer {
    TSoapStatus Status = TSoapStatus::Error;
    QVariantMap Values;   // result name -> value; a result missing from the answer is missing here
    QString FaultCode;
    QString FaultString;
    QVariantMap FaultDetail;
    QString ErrorText;   // a failure that is not a fault, for the user
    int HttpStatus = 0;

    bool Ok() const { return Status == TSoapStatus::Ok; }
    // The fault text for a fault, the error text for an error, empty on success.
    QString Message() const;
    // The text of result Name (empty when missing).
    QString Text(const QString &Name) const;
    // Result Name read as an xs:boolean ("true" or "1").
    bool Bool(const QString &Name) const;
};

// The request envelope of Operation with the values Args (parameter name -> value; a parameter missing from Args
// is left out, an invalid QVariant is Null). Values: texts, numbers, booleans, QDate/QDateTime, QByteArray
// (base64Binary), QVariantMap for a record type, QVariantList for an array type. Raises Exception for an unknown
// operation or type, or a value its type does not take.
STEMWERK_API QByteArray SoapEnvelope(const TSoapService &Service, const TSoapOperation &Operation,
                                     const QVariantMap &Args);

// Reads an answer body of Operation; HttpStatus is the answer's status (a fault comes with 500), Host names the
// service in the messages ("host:port", or empty). The reading keeps no recursion the answer could drive: an
// answer nesting its elements deeper than kSoapMaxDepth, or holding more than kSoapMaxElements elements, is an
// error with a message, found in one pass over the text (SoapAnswer.cpp).
inline constexpr int kSoapMaxDepth = 256;
inline constexpr int kSoapMaxElements = 1000000;
STEMWERK_API TSoapAnswer ReadSoapAnswer(const TSoapService &Service, const TSoapOperation &Operation,
                                        const QByteArray &Body, int HttpStatus, const QString &Host = QString());

// Calls operation Operation of Service with Args at the service's address in the settings (or its default),
// within the operation's time-out (or the settings').
STEMWERK_API TSoapAnswer SoapCall(const TSoapService &Service, const QString &Operation, const QVariantMap &Args);
// The same call at Url (a partner's own endpoint) instead of the settings' address; an empty Url takes the settings'
// or the default as SoapCall does.
STEMWERK_API TSoapAnswer SoapCallAt(const TSoapService &Service, const QString &Url, const QString &Operation,
                                    const QVariantMap &Args);
