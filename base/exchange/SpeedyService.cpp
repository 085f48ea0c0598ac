/*
 * Describes a courier's SOAP interface as data: which operations can be called, what parameters
 * they take and how the complex types are made up. SpeedyService builds the table on its first
 * call and afterwards hands out the same constant object. The helpers before it turn short text
 * specs into entries: fields parses the specs, record and op use it for types and parameters, and
 * list describes repeated items. Types refer to one another by name as plain text, so a misspelt
 * type name compiles and nothing here checks it.
 */
#include "base/exchange/SpeedyService.h"

#include "base/services/SoapService.h"

namespace {

// "name" (a string), "name:type", a trailing "?" for a nillable one; elements in the service's namespace.
QList<TSoapField> fields(std::initializer_list<const char *> specs)
{
    // Each spec is taken apart in a fixed order: the nillable mark, the name before the first
    // colon, the type after it. "siteId:long" gives the name siteId and the type long; "siteName"
    // has no colon and becomes a string. The result keeps the order of the specs.
    QList<TSoapField> out;
    for (const char *spec : specs) {
        QString s = QString::fromLatin1(spec);
        const bool nillable = s.endsWith(u'?');
        // The mark has to go before the split: otherwise "weight:decimal?" would give a type named
        // "decimal?", and "number?" a field named "number?".
        if (nillable) s.chop(1);
        const QString name = s.section(u':', 0, 0);
        const QString type = s.contains(u':') ? s.section(u':', 1) : QStringLiteral("string");
        out.append({name, type, QString(), nillable});
    }
    return out;
}

TSoapType record(const char *name, std::initializer_list<const char *> specs)
{
    // Only the name and the fields are set; the item members keep their defaults, which sets a
    // record apart from a list.
    TSoapType t;
    t.Name = QString::fromLatin1(name);
    t.Fields = fields(specs);
    return t;
}

// An unbounded sequence of Item elements of type ItemType: a parameter list of repeated elements is written as
// one element per value by the layer's array type.
TSoapType list(const char *name, const char *item, const char *itemType)
{
    // The mirror case, without fields: for phoneList each item is a "phones" element holding a
    // paramPhoneNumber.
    TSoapType t;
    t.Name = QString::fromLatin1(name);
    t.ItemName = QString::fromLatin1(item);
    t.ItemType = QString::fromLatin1(itemType);
    return t;
}

TSoapOperation op(const char *name, std::initializer_list<const char *> params, TSoapResultKind kind,
                  bool required = true)
{
    TSoapOperation o;
    o.Name = QString::fromLatin1(name);
    o.Action = QString();
    o.Params = fields(params);
    // Uses the name set above, so the order of these lines matters: for "login" the path is
    // "loginResponse/return". The entry gives the kind of the result but names no type of the
    // table.
    o.Results = {{QStringLiteral("return"), o.Name + QStringLiteral("Response/return"), kind, required}};
    // Half a minute in milliseconds, the same for every operation built here.
    o.TimeoutMs = 30000;
    return o;
}

}   // namespace

const TSoapService &SpeedyService()
{
    // A function-local static: the lambda runs once, on the first call, and the language makes
    // other threads wait until it has finished. Callers may keep the reference, since the object
    // lives until static objects are destroyed.
    static const TSoapService service = [] {
        TSoapService s;
        s.Name = QStringLiteral("Speedy");
        s.DefaultUrl = QString();   // always the setup's address
        s.Namespace = kSpeedyNamespace;
        s.AnswerNamespace = kSpeedyNamespace;
        s.Version = TSoapVersion::Soap11;
        // The types the parameters need, directly or through one another: createBillOfLading takes
        // paramPicking, whose sender is a paramClientData, whose phones are a phoneList of
        // paramPhoneNumber. The fifteen fields from serviceTypeId to parcels stand in both
        // paramCalculation and paramPicking, so a change to one of them has to be weighed in both.
        // No spec in the table ends in "?", so no field or parameter is nillable.
        s.Types = {
            record("paramFilterSite", {"searchString"}),
            record("paramPhoneNumber", {"number"}),
            list("phoneList", "phones", "paramPhoneNumber"),
            record("paramAddress",
                   {"siteId:long", "siteName", "postCode", "quarterId:long", "quarterName", "quarterType",
                    "streetId:long", "streetName", "streetType", "streetNo", "blockNo", "entranceNo", "floorNo",
                    "apartmentNo", "addressNote", "serializedAddress"}),
            record("paramClientData",
                   {"clientId:long", "partnerName", "address:paramAddress", "contactName", "phones:phoneList"}),
            record("size", {"width:int", "depth:int", "height:int"}),
            record("paramParcelInfo",
                   {"seqNo:int", "parcelId:long", "weight:decimal", "size:size", "foreignParcelNumber"}),
            list("parcelList", "parcels", "paramParcelInfo"),
            record("paramOptionsBeforePayment",
                   {"open:boolean", "test:boolean", "returnPayerType:int", "returnServiceTypeId:long"}),
            record("paramReturnVoucher", {"serviceTypeId:long", "payerType:int"}),
            record("paramCalculation",
                   {"senderId:long", "receiverSiteId:long", "toBeCalled:boolean", "serviceTypeId:long",
                    "takingDate:dateTime", "fixedTimeDelivery:int", "amountInsuranceBase:decimal",
                    "amountCodBase:decimal", "documents:boolean", "fragile:boolean", "payerType:int",
                    "payerTypeInsurance:int", "payerTypePackings:int", "halfWorkDayDelivery:boolean",
                    "parcelsCount:int", "weightDeclared:decimal", "palletized:boolean", "parcels:parcelList"}),
            record("paramPicking",
                   {"serviceTypeId:long",
                    "takingDate:dateTime",
                    "fixedTimeDelivery:int",
                    "amountInsuranceBase:decimal",
                    "amountCodBase:decimal",
                    "documents:boolean",
                    "fragile:boolean",
                    "payerType:int",
                    "payerTypeInsurance:int",
                    "payerTypePackings:int",
                    "halfWorkDayDelivery:boolean",
                    "parcelsCount:int",
                    "weightDeclared:decimal",
                    "palletized:boolean",
                    "parcels:parcelList",
                    "sender:paramClientData",
                    "receiver:paramClientData",
                    "willBringToOffice:boolean",
                    "willBringToOfficeId:long",
                    "officeToBeCalledId:long",
                    "backDocumentsRequest:boolean",
                    "backReceiptRequest:boolean",
                    "contents",
                    "packing",
                    "noteClient",
                    "optionsBeforePayment:paramOptionsBeforePayment",
                    "returnVoucher:paramReturnVoucher"}),
            list("idList", "ids", "long"),
            record("paramPDF", {"type_:int", "ids:idList"}),
            list("bolList", "billOfLadingsList", "long"),
            record("paramOrder",
                   {"billOfLadingsToIncludeType:int", "billOfLadingsList:bolList", "workingEndTime:int", "contactName",
                    "phoneNumber:paramPhoneNumber"}),
        };
        const auto Text = TSoapResultKind::Text, Record = TSoapResultKind::Record, List = TSoapResultKind::List;
        // Every List result passes false for required, and so does the Text of invalidatePicking;
        // the other results keep the default and are required. One parameter name can have
        // different types: billOfLading is a long in getPickingParcels and invalidatePicking but a
        // string in trackPickingEx, and date is a date in listServicesForSites but a dateTime in
        // getAllowedDaysForTaking.
        s.Operations = {
            op("login", {"username", "password"}, Record),
            op("isSessionActive", {"sessionId", "refreshSession:boolean"}, Text),
            op("listServicesForSites",
               {"sessionId", "date:date", "senderSiteId:long", "receiverSiteId:long", "senderCountryId:long",
                "senderPostCode", "receiverCountryId:long", "receiverPostCode", "language", "senderId:long",
                "receiverId:long", "senderOfficeId:long", "receiverOfficeId:long"},
               List, false),
            op("getAllowedDaysForTaking",
               {"sessionId", "serviceTypeId:long", "senderSiteId:long", "senderOfficeId:long", "date:dateTime",
                "senderCountryId:long", "senderPostCode", "senderId:long"},
               List, false),
            op("listSitesEx", {"sessionId", "filter:paramFilterSite", "language"}, List, false),
            op("getSiteById", {"sessionId", "siteId:long"}, Record),
            op("listQuarters", {"sessionId", "name", "siteId:long", "language"}, List, false),
            op("listStreets", {"sessionId", "name", "siteId:long", "language"}, List, false),
            op("listOfficesEx", {"sessionId", "name", "siteId:long", "language", "countryId:long"}, List, false),
            op("getClientById", {"sessionId", "clientId:long"}, Record),
            op("validateAddress", {"sessionId", "address:paramAddress", "validationMode:int"}, Text),
            op("serializeAddress", {"sessionId", "address:paramAddress"}, Text),
            op("deserializeAddress", {"sessionId", "address"}, Record),
            op("calculate", {"sessionId", "calculation:paramCalculation"}, Record),
            op("createBillOfLading", {"sessionId", "picking:paramPicking"}, Record),
            op("getPickingParcels", {"sessionId", "billOfLading:long"}, List, false),
            op("createPDF", {"sessionId", "params:paramPDF"}, Text),
            op("trackPickingEx", {"sessionId", "billOfLading", "language", "returnOnlyLastOperation:boolean"}, List,
               false),
            op("createOrder", {"sessionId", "order:paramOrder"}, List, false),
            op("invalidatePicking", {"sessionId", "billOfLading:long", "cancelComment"}, Text, false),
        };
        return s;
    }();
    return service;
}
