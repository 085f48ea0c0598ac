// The messages of the courier Econt's XML service: the "request" messages (sender profile, cash-on-delivery
// agreements, address check) and the "parcels" messages (price calculation, waybill creation), composed from the
// values the courier screens hold, posted as the form field "xml" (EcontPost), and the reply elements the screens
// read. Every inserted value is escaped as XML text (all five specials: & < > " '), so a message stays
// well-formed whatever the values hold; a character XML cannot carry is refused before anything is sent.
//
// A reply must be an XML document that begins with its declaration, its root the element after it; an answer
// without the declaration (an HTML error page), an HTTP error status, or one that is no XML raises EEcontError with
// a message for the user, and the caller stores nothing.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <memory>

class STEMWERK_API EEcontError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EEcontError"); }
};

// Text escaped for an element's content.
STEMWERK_API QString EcontXmlText(const QString &Value);

// "<client><username>..</username><password>..</password></client>"
STEMWERK_API QString EcontClientBlock(const QString &UserName, const QString &Password);

struct STEMWERK_API TEcontAddress {
    QString City, PostCode, Quarter, Street, StreetNum, Building, Entrance, Floor, Apartment, Note;
};

STEMWERK_API QString EcontProfileRequest(const QString &Client);
STEMWERK_API QString EcontAccessClientsRequest(const QString &Client);
STEMWERK_API QString EcontCheckAddressRequest(const QString &Client, const TEcontAddress &Address);
// The annulment of waybill Number ("cancel_shipments").
STEMWERK_API QString EcontCancelShipmentsRequest(const QString &Client, const QString &Number);

// The payout options of a waybill with cash on delivery (the payout-conditions dialog).
struct STEMWERK_API TEcontPayout {
    QString Name, Phone, EMail;
    bool SendByPostPayment = false;
    bool ExpressPay = false;
    int PayType = -1;   // 0 bank, 1 at an Econt office, 2 at an address; -1: not set
    QString ToOfficeId;
    QString ReceiverCity, ReceiverPostCode, ReceiverQuarterName, ReceiverStreetName, AddressNo, AddressNote;
    QString BIC, IBAN;
    bool Weekdays[5] = {false, false, false, false, false};   // Monday to Friday
    QString Instruction;
};

// One waybill row of a "parcels" message, as the waybill card holds it.
struct STEMWERK_API TEcontParcel {
    bool Create = false;   // the creation message; else the price calculation
    QString ErrorsEMail;   // email_errors_to of the calculation
    QString Client;        // EcontClientBlock
    bool FromOffice = false, ToOffice = false;
    // Sender
    TEcontAddress Sender;
    QString FromOfficeId;
    QString SenderName;   // the business group's name (calculation), the company's or the agreement's client (creation)
    QString SenderPerson, SenderPhone;
    // Receiver
    TEcontAddress Receiver;
    QString ToOfficeId, ReceiverName, ReceiverPerson, ReceiverPhone;
    // Courier request (creation): with RequestCourier and a door sender, TimeFrom (hh:nn) and TimeTo.
    bool RequestCourier = false;
    QString TimeFrom, TimeTo;
    // Payment
    QString PayerSide, PayMethod, KeyWord;
    // Shipment
    QString ShipmentType, Description, PackCount, Weight, OrderNum;
    bool OpenBeforePay = false, TestBeforePay = false, Under60 = false;
    // Services
    bool RequestReturn = false, TwoWayShipment = false, Cooler = false;
    QString DeclaredAmount, CdType, CdAmount;
    // Payout part (creation): 0 none, 1 the payout options, 2 an agreement
    int PayoutKind = 0;
    TEcontPayout Payout;
    QString AgreementNum;
};

STEMWERK_API QString EcontParcelsMessage(const TEcontParcel &Parcel);

// A reply read into elements; the positions and names of the Part's reply tables.
struct TEcontNode;
class STEMWERK_API TEcontReply {
public:
    TEcontReply();
    ~TEcontReply();
    TEcontReply(TEcontReply &&) noexcept;
    TEcontReply &operator=(TEcontReply &&) noexcept;

    // Reads Body; raises EEcontError for an answer without the XML declaration, no XML, a document type
    // declaration, or elements nested deeper than 64 levels. Host names the service in the messages.
    static TEcontReply Read(const QByteArray &Body, const QString &Host = QString());

    // The element at child positions Path under the root (empty: the root); nullptr when missing.
    const TEcontNode *At(const QList<int> &Path) const;
    static const TEcontNode *Child(const TEcontNode *Node, const QString &Name);
    static QString Text(const TEcontNode *Node);
    static QList<const TEcontNode *> Children(const TEcontNode *Node);

private:
    std::unique_ptr<TEcontNode> m_root;
};

// The readings of the screens. Each raises EEcontError when the reply lacks a position the Part requires.
struct STEMWERK_API TEcontProfile {
    bool Found = false;
    QString CityPostCode, City, Quarter, Street, StreetNum, Other;
};
STEMWERK_API TEcontProfile EcontReadProfile(const TEcontReply &Reply);

struct STEMWERK_API TEcontAgreements {
    bool Found = false;
    QString ClientName;
    QStringList Numbers;
};
STEMWERK_API TEcontAgreements EcontReadAgreements(const TEcontReply &Reply);

struct STEMWERK_API TEcontAddressCheck {
    bool Valid = false;
    bool HasError = false;
    QString Error;
};
STEMWERK_API TEcontAddressCheck EcontReadAddressCheck(const TEcontReply &Reply);

struct STEMWERK_API TEcontParcelResult {
    QString Error;   // empty: the request succeeded
    QString LoadingNum, PdfUrl;
    bool HasPrice = false, HasCD = false;
    QString PriceC, PriceCD, PriceTotal;
};
// Raises EEcontError when the result row or its error element is missing.
STEMWERK_API TEcontParcelResult EcontReadParcelResult(const TEcontReply &Reply);

// Posts Message to Url as the form field "xml" and reads the reply. Time-outs and answer size come from the
// settings of service "Econt" (docs/services.md); raises EEcontError for any failure.
STEMWERK_API TEcontReply EcontPost(const QString &Url, const QString &Message);
