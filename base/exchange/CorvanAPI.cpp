/*
 * Describes the CorvanAPI SOAP service as data and wraps each of its operations in a plain C++
 * call. A TCorvanAPI method packs its arguments into a map under their wire names, and call sends
 * them with the shared description from CorvanAPIService. The answer goes through CorvanAPIValues,
 * which throws on a fault, a failed call or a value of the wrong type. Only then are the out
 * parameters assigned, so after an exception they still hold what the caller had in them.
 * Operation and result names are repeated in the operation list, in kResultTypes and in the
 * methods, and must agree exactly because they are matched as text.
 */
#include "base/exchange/CorvanAPI.h"

#include "base/exchange/SoapTypeCheck.h"
#include "base/services/SoapService.h"

namespace {

// A string field that is nillable, given by the final true. Fields made by typed are not nillable
// unless asked, so a string declared through typed would follow a different rule.
TSoapField text(const char *name)
{
    return {QString::fromLatin1(name), QStringLiteral("string"), QString(), true};
}
// Pass true as the third argument for a value the service may leave null, as with ExpiryDate or
// the date limits of the list operations.
TSoapField typed(const char *name, const char *type, bool nillable = false)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), QString(), nillable};
}

// Every record gets the data namespace. A type from another namespace must have it replaced
// afterwards, as is done for BaseFault.
TSoapType record(const char *name, QList<TSoapField> fields)
{
    TSoapType t;
    t.Name = QString::fromLatin1(name);
    t.Namespace = kCorvanAPIDataNamespace;
    t.Fields = std::move(fields);
    return t;
}
// array("ItemQty") yields a type called ArrayOfItemQty whose items have both the element name and
// the type ItemQty. The generated name is the one kResultTypes and the Children fields refer to,
// so the record of the same name has to be declared as well.
TSoapType array(const char *item)
{
    TSoapType t;
    t.Name = QStringLiteral("ArrayOf") + QString::fromLatin1(item);
    t.Namespace = kCorvanAPIDataNamespace;
    t.ItemName = QString::fromLatin1(item);
    t.ItemType = QString::fromLatin1(item);
    return t;
}

// The path is built from the operation name: GetItemQty and items give GetItemQtyResponse/items. A
// result is optional text unless the caller says otherwise.
TSoapResult result(const QString &op, const char *name, TSoapResultKind kind = TSoapResultKind::Text,
                   bool required = false)
{
    return {QString::fromLatin1(name), op + QStringLiteral("Response/") + QString::fromLatin1(name), kind, required};
}

// Name has to be set before Action, which is the namespace, a slash and the name; the other way
// round the action would end at the slash.
TSoapOperation operation(const char *name, QList<TSoapField> params, QList<TSoapResult> results)
{
    TSoapOperation o;
    o.Name = QString::fromLatin1(name);
    o.Action = kCorvanAPINamespace + u'/' + o.Name;
    o.Params = std::move(params);
    o.Results = std::move(results);
    // A partner's installation answers within a minute or is treated as unreachable.
    o.TimeoutMs = 60000;
    return o;
}

// The types of the results of each operation, checked before anything is handed out.
struct TResultType {
    // Operation and Result together form the key, since one result name can have different types:
    // items is ArrayOfItemQty for GetItemQty but ArrayOfItemSearch for SearchArticle.
    const char *Operation;
    const char *Result;
    const char *Type;
};
// Only results that are not plain strings are listed; errMsg, documentNo and the like are left to
// the default in resultType. A forgotten or misspelt row raises no error by itself: that result is
// simply checked as a string. A new int, record or array result therefore needs its row here as
// well as its entry in the operation list.
const TResultType kResultTypes[] = {
    {"GetItemQty", "GetItemQtyResult", "int"},
    {"GetItemQty", "items", "ArrayOfItemQty"},
    {"PlaceOrder", "PlaceOrderResult", "int"},
    {"GetInvoiceList", "GetInvoiceListResult", "int"},
    {"GetInvoiceList", "invoices", "ArrayOfInvoice"},
    {"GetInvoiceList", "totalInvoices", "int"},
    {"GetInvoiceLines", "GetInvoiceLinesResult", "int"},
    {"GetInvoiceLines", "invoiceLines", "ArrayOfInvoiceLine"},
    {"PingSimple1", "PingSimple1Result", "int"},
    {"GetCreditMemoList", "GetCreditMemoListResult", "int"},
    {"GetCreditMemoList", "totalCreditMemos", "int"},
    {"GetCreditMemoList", "memos", "ArrayOfCreditMemo"},
    {"GetOrderList", "GetOrderListResult", "int"},
    {"GetOrderList", "totalPages", "int"},
    {"GetOrderList", "orders", "ArrayOfOrder"},
    {"GetCreditMemoLines", "GetCreditMemoLinesResult", "int"},
    {"GetCreditMemoLines", "creditMemoLines", "ArrayOfCreditMemoLine"},
    {"GetOrderLines", "GetOrderLinesResult", "int"},
    {"GetOrderLines", "orderLines", "ArrayOfOrderLine"},
    {"GetProductGroups", "GetProductGroupsResult", "int"},
    {"GetProductGroups", "pGroup", "ProductGroup"},
    {"GetProductClasses", "GetProductClassesResult", "int"},
    {"GetProductClasses", "pClass", "ProductClass"},
    {"SearchArticle", "SearchArticleResult", "int"},
    {"SearchArticle", "items", "ArrayOfItemSearch"},
    {"SearchArticle", "totalItems", "int"},
    {"GetSaleLines", "GetSaleLinesResult", "int"},
    {"GetSaleLines", "clientSales", "ArrayOfClientSale"},
    {"GetSaleLineById", "GetSaleLineByIdResult", "int"},
    {"GetSaleLineById", "clientSaleHeader", "ClientSaleHeader"},
    {"GetSaleLineById", "lines", "ArrayOfClientSaleLine"},
    {"PingSimple2", "PingSimple2Result", "int"},
};

// A linear search in which the first matching row wins. The comparison is case-sensitive.
QString resultType(const QString &op, const QString &name)
{
    for (const TResultType &t : kResultTypes)
        if (op == QLatin1String(t.Operation) && name == QLatin1String(t.Result)) return QString::fromLatin1(t.Type);
    return QStringLiteral("string");
}

// Turns a list value into typed records. A missing value gives an empty list, and an element that
// is not a map becomes an empty record instead of being dropped, so the count stays the same.
TCorvanRecords records(const QVariant &v)
{
    TCorvanRecords out;
    for (const QVariant &x : v.toList()) out.append(x.toMap());
    return out;
}

}   // namespace

// The description is built at the first call and shared from then on. Initialisation of a local
// static is thread-safe in C++, and the object is const, so callers may keep the reference while
// the program runs.
const TSoapService &CorvanAPIService()
{
    static const TSoapService service = [] {
        TSoapService s;
        s.Name = QStringLiteral("CorvanAPI");
        s.DefaultUrl = kCorvanAPIDefaultHost + QStringLiteral("/CorvanAPI.svc/CorvanAPI");
        s.Namespace = kCorvanAPINamespace;
        s.AnswerNamespace = kCorvanAPINamespace;
        s.Version = TSoapVersion::Soap11;
        // Types refer to one another by name, so their order is free and a type may contain
        // itself: ProductGroup has Children of ArrayOfProductGroup, whose items are ProductGroup
        // again. Field names keep the spelling of the wire, which is not uniform: Invoice has
        // TotalVAT, Order has TotalVat and OrderLine has Totalvalue. Code that reads a record must
        // use that exact spelling, since map keys are case-sensitive. ClientSaleHeader has no
        // array type because it is returned singly.
        s.Types = {
            record("ItemQty",
                   {text("BrandNo"), text("ContragentVatGroup"), text("Currency_Id"), text("Description"),
                    typed("DiscountPercentage", "decimal"), typed("DiscountedPrice", "decimal"),
                    typed("FreeQty", "decimal"), typed("FreeQtyBG", "decimal"), text("ItemId"), text("MeasureId"),
                    typed("Price", "decimal"), text("TecDocNo"), typed("VatPercent", "decimal")}),
            array("ItemQty"),
            record("Invoice",
                   {text("Comment"), text("Currency_Id"), typed("DocumentDate", "dateTime"), text("DocumentNo"),
                    typed("Downloaded", "unsignedByte"), typed("DueDate", "dateTime"), text("GlobalInvoiceNo"),
                    text("Id"), text("Payment"), typed("Remaining", "decimal"), text("SubDocumentName"),
                    typed("TotalVAT", "decimal"), typed("TotalValue", "decimal")}),
            array("Invoice"),
            record("InvoiceLine",
                   {text("Code"),
                    text("Description"),
                    text("Description2"),
                    typed("ExpiryDate", "dateTime", true),
                    text("ForeignName"),
                    text("Id"),
                    typed("LineDiscount", "decimal"),
                    typed("LineNo", "int"),
                    text("MeasureId"),
                    text("PartNo"),
                    typed("Quantity", "decimal"),
                    text("SerialNo"),
                    typed("SinglePriceWithoutVAT", "decimal"),
                    typed("TotalVAT", "decimal"),
                    typed("TotalValue", "decimal"),
                    typed("Type", "int"),   // the field Type_
                    typed("UnitCost", "decimal"),
                    typed("VATPercent", "decimal"),
                    typed("VATValue", "decimal"),
                    text("vServiceItemId")}),
            array("InvoiceLine"),
            record("ProductGroup",
                   {text("Caption"), typed("Children", "ArrayOfProductGroup", true), text("Id"), text("Parent_Id")}),
            array("ProductGroup"),
            record("ProductClass",
                   {text("Caption"), typed("Children", "ArrayOfProductClass", true), text("Id"), text("Parent_Id")}),
            array("ProductClass"),
            record("Order",
                   {text("Comment"), text("ContragentOrderNo"), text("Currency_Id"), typed("DocumentDate", "dateTime"),
                    text("DocumentNo"), text("Id"), text("OrderNo"), typed("RequestedDeliveryDate", "dateTime", true),
                    typed("RequestedDeliveryTime", "dateTime", true), typed("TotalValue", "decimal"),
                    typed("TotalVat", "decimal")}),
            array("Order"),
            record("CreditMemo",
                   {text("Currency_Id"), typed("DocumentDate", "dateTime"), text("DocumentNo"), text("GlobalCrMemoNo"),
                    text("Id"), typed("ToInvoiceDate", "dateTime", true), text("ToInvoiceNo"),
                    typed("TotalVAT", "decimal"), typed("TotalValue", "decimal")}),
            array("CreditMemo"),
            record("OrderLine",
                   {typed("Blocked", "int"), text("Code"), text("Description"), text("Description2"),
                    typed("Discount", "decimal"), typed("InvoicedQty", "decimal"), typed("LineNo", "int"),
                    text("MeasureId"), typed("Quantity", "decimal"), typed("RejectedQty", "decimal"),
                    typed("ReturnedQty", "decimal"), text("SerialNo"), typed("ShippedQty", "decimal"),
                    typed("Totalvalue", "decimal"), typed("UnitCost_Acy", "decimal"), typed("UnitPrice", "decimal")}),
            array("OrderLine"),
            record("CreditMemoLine",
                   {text("Code"),
                    text("Description"),
                    text("Description2"),
                    typed("ExpiryDate", "dateTime", true),
                    text("ForeignName"),
                    text("Id"),
                    typed("LineDiscount", "decimal"),
                    typed("LineNo", "int"),
                    text("MeasureId"),
                    text("PartNo"),
                    typed("Price", "decimal"),
                    typed("Quantity", "decimal"),
                    text("SerialNo"),
                    typed("SinglePriceWithoutVAT", "decimal"),
                    typed("TotalVAT", "decimal"),
                    typed("TotalValue", "decimal"),
                    typed("Type", "int"),   // the field Type_
                    typed("VATPercent", "decimal"),
                    typed("VATValue", "decimal"),
                    text("vServiceItemId")}),
            array("CreditMemoLine"),
            record("ClientSale",
                   {typed("DocumentDate", "dateTime"), text("DocumentNo"), text("Id"), typed("IsInvoiced", "int"),
                    text("PayMethodId"), typed("TotalVAT_LCY", "decimal"), typed("TotalValue_LCY", "decimal")}),
            array("ClientSale"),
            record("ItemSearch",
                   {typed("Blocked", "boolean"), text("ClassId"), text("Description"), text("Description2"),
                    typed("FreeQty", "decimal"), text("GroupId"), text("ItemId"), text("MeasureId")}),
            array("ItemSearch"),
            record("ClientSaleHeader",
                   {text("Comment"), typed("DocumentDate", "dateTime"), text("DocumentNo"), text("Id"),
                    typed("PostingDate", "dateTime"), typed("PriceIncludingVat", "int")}),
            record("ClientSaleLine",
                   {text("Description"), text("ItemId"), typed("LineDiscount", "decimal"), typed("LineType", "int"),
                    text("ProducerCode"), typed("Quantity", "decimal"), typed("SalePriceIncVat", "int"),
                    typed("SaleUnitPrice", "decimal"), typed("UnitPrice", "decimal")}),
            array("ClientSaleLine"),
        };
        // Built apart from the list above because record gives it the data namespace, which must
        // be changed before the type is appended.
        TSoapType fault = record("BaseFault", {text("AdditionalData"), text("FaultMessage"), text("FaultType")});
        fault.Namespace = kCorvanAPIFaultNamespace;
        s.Types.append(fault);
        // The last step of this path is the name of the type just added; CorvanAPIValues later
        // reads its three fields from FaultDetail.
        s.FaultDetailPath = QStringLiteral("detail/BaseFault");

        // These strings become the path prefixes in result, so each must equal the name given to
        // operation beside it. With invoiceList used under GetOrderList, for example, the paths
        // would start with GetInvoiceListResponse and not match the answer.
        const QString itemQty = QStringLiteral("GetItemQty"), placeOrder = QStringLiteral("PlaceOrder"),
                      invoiceList = QStringLiteral("GetInvoiceList"), invoiceLines = QStringLiteral("GetInvoiceLines"),
                      ping = QStringLiteral("PingSimple1"), memoList = QStringLiteral("GetCreditMemoList"),
                      orderList = QStringLiteral("GetOrderList"), memoLines = QStringLiteral("GetCreditMemoLines"),
                      orderLines = QStringLiteral("GetOrderLines"), groups = QStringLiteral("GetProductGroups"),
                      classes = QStringLiteral("GetProductClasses"), search = QStringLiteral("SearchArticle"),
                      saleLines = QStringLiteral("GetSaleLines"), saleById = QStringLiteral("GetSaleLineById"),
                      ping2 = QStringLiteral("PingSimple2");
        // Params is where the order of the arguments is kept: the methods pass a QVariantMap,
        // which sorts by key and forgets it. The order differs between operations, with page third
        // in GetInvoiceList and last in GetOrderList. The result code is marked required
        // everywhere except in PingSimple1. Kind Record serves both for arrays such as items and
        // for single records such as pGroup; kResultTypes tells them apart.
        s.Operations = {
            operation("GetItemQty", {text("username"), text("password"), text("itemId")},
                      {result(itemQty, "GetItemQtyResult", TSoapResultKind::Text, true),
                       result(itemQty, "items", TSoapResultKind::Record), result(itemQty, "errMsg")}),
            operation("PlaceOrder", {text("xmlOrder")},
                      {result(placeOrder, "PlaceOrderResult", TSoapResultKind::Text, true),
                       result(placeOrder, "documentNo"), result(placeOrder, "errMsg")}),
            operation("GetInvoiceList",
                      {text("username"), text("password"), typed("page", "int"), text("documentNo"),
                       typed("startingDate", "dateTime", true), typed("endingDate", "dateTime", true)},
                      {result(invoiceList, "GetInvoiceListResult", TSoapResultKind::Text, true),
                       result(invoiceList, "invoices", TSoapResultKind::Record), result(invoiceList, "totalInvoices"),
                       result(invoiceList, "errMsg"), result(invoiceList, "upperBaner"),
                       result(invoiceList, "bottombaner"), result(invoiceList, "leftbaner")}),
            operation("GetCreditMemoList",
                      {text("username"), text("password"), typed("page", "int"), text("documentNo"),
                       text("toInvoiceNo"), typed("startingDate", "dateTime", true),
                       typed("endingDate", "dateTime", true)},
                      {result(memoList, "GetCreditMemoListResult", TSoapResultKind::Text, true),
                       result(memoList, "totalCreditMemos"), result(memoList, "memos", TSoapResultKind::Record),
                       result(memoList, "errMsg")}),
            operation(
                "GetOrderList",
                {text("username"), text("password"), text("documentNo"), text("orderNo"),
                 typed("startingDate", "dateTime", true), typed("endingDate", "dateTime", true), typed("page", "int")},
                {result(orderList, "GetOrderListResult", TSoapResultKind::Text, true), result(orderList, "totalPages"),
                 result(orderList, "orders", TSoapResultKind::Record), result(orderList, "errMsg")}),
            operation("GetInvoiceLines", {text("username"), text("password"), text("documentNo")},
                      {result(invoiceLines, "GetInvoiceLinesResult", TSoapResultKind::Text, true),
                       result(invoiceLines, "invoiceLines", TSoapResultKind::Record), result(invoiceLines, "errMsg")}),
            operation("GetCreditMemoLines", {text("username"), text("password"), text("documentNo")},
                      {result(memoLines, "GetCreditMemoLinesResult", TSoapResultKind::Text, true),
                       result(memoLines, "creditMemoLines", TSoapResultKind::Record), result(memoLines, "errMsg")}),
            operation("GetOrderLines", {text("username"), text("password"), text("documentNo")},
                      {result(orderLines, "GetOrderLinesResult", TSoapResultKind::Text, true),
                       result(orderLines, "orderLines", TSoapResultKind::Record), result(orderLines, "errMsg")}),
            operation("GetProductGroups", {text("username"), text("password"), text("groupId")},
                      {result(groups, "GetProductGroupsResult", TSoapResultKind::Text, true),
                       result(groups, "pGroup", TSoapResultKind::Record), result(groups, "errMsg")}),
            operation("GetProductClasses", {text("username"), text("password"), text("classId")},
                      {result(classes, "GetProductClassesResult", TSoapResultKind::Text, true),
                       result(classes, "pClass", TSoapResultKind::Record), result(classes, "errMsg")}),
            operation("SearchArticle",
                      {text("username"), text("password"), text("itemId"), text("description"), text("description2"),
                       text("groupId"), text("classId"), typed("exactSearch", "boolean"), typed("page", "int")},
                      {result(search, "SearchArticleResult", TSoapResultKind::Text, true),
                       result(search, "items", TSoapResultKind::Record), result(search, "totalItems"),
                       result(search, "errMsg")}),
            operation("GetSaleLines", {text("username"), text("password")},
                      {result(saleLines, "GetSaleLinesResult", TSoapResultKind::Text, true),
                       result(saleLines, "clientSales", TSoapResultKind::Record), result(saleLines, "errMsg")}),
            operation("GetSaleLineById",
                      {text("username"), text("password"), text("documentId"), typed("isInvoiced", "int")},
                      {result(saleById, "GetSaleLineByIdResult", TSoapResultKind::Text, true),
                       result(saleById, "clientSaleHeader", TSoapResultKind::Record),
                       result(saleById, "lines", TSoapResultKind::Record), result(saleById, "errMsg")}),
            operation("PingSimple1", {}, {result(ping, "PingSimple1Result")}),
            operation("PingSimple2", {},
                      {result(ping2, "PingSimple2Result", TSoapResultKind::Text, true), result(ping2, "outMsg")}),
        };
        return s;
    }();
    return service;
}

// Turns a raw answer into checked values or an exception. Operation must be the name the request
// was made with, because the result types are looked up under it.
QVariantMap CorvanAPIValues(const QString &Operation, const TSoapAnswer &Answer)
{
    const TSoapService &s = CorvanAPIService();
    // Faults are handled before the general test on Ok, so that their detail fields reach the
    // caller in an EBaseFault instead of being reduced to a message.
    if (Answer.Status == TSoapStatus::Fault) {
        EBaseFault e(Answer.Message());
        // A detail field absent from the fault simply becomes an empty string, so a fault without
        // detail still produces a usable exception.
        e.AdditionalData = Answer.FaultDetail.value(QStringLiteral("AdditionalData")).toString();
        e.FaultMessage = Answer.FaultDetail.value(QStringLiteral("FaultMessage")).toString();
        e.FaultType = Answer.FaultDetail.value(QStringLiteral("FaultType")).toString();
        // The service's own text replaces the general message when there is one; with an empty
        // FaultMessage the exception keeps the text from Answer.Message().
        if (!e.FaultMessage.isEmpty()) e.SetMessage(e.FaultMessage);
        throw e;
    }
    // Covers every other outcome that is not Ok; here only the message is available.
    if (!Answer.Ok()) throw ECorvanAPIError(Answer.Message());
    QVariantMap values = Answer.Values;
    // Walks the results present in the answer and checks each under its own name. The map is a
    // copy, so Answer itself is left alone.
    for (auto i = values.begin(); i != values.end(); ++i) {
        const QString type = resultType(Operation, i.key());
        // The last argument is false for int results and true for strings, records and arrays, so
        // the two groups are checked under different settings. An empty text back means the value
        // passed.
        const QString e = CheckSoapValue(s, type, i.value(), i.key(), type != QLatin1String("int"));
        // The first value that fails ends the whole call, so a caller never receives part of an
        // answer.
        if (!e.isEmpty()) throw ECorvanAPIError(e);
    }
    return values;
}

// The single route from the methods to the service. The same operation name selects the request
// and the result types, and m_url decides which installation is asked. Whatever it throws passes
// through the methods, none of which catches anything.
QVariantMap TCorvanAPI::call(const QString &operation, const QVariantMap &args)
{
    return CorvanAPIValues(operation, SoapCallAt(CorvanAPIService(), m_url, operation, args));
}

// The returned int and errMsg are passed on without being judged: no code value causes an
// exception, so the caller has to look at them even when the call returns normally.
int TCorvanAPI::GetItemQty(const QString &username, const QString &password, const QString &itemId,
                           TCorvanRecords &items, QString &errMsg)
{
    const QVariantMap v = call(QStringLiteral("GetItemQty"),
                               {{QStringLiteral("username"), username},
                                {QStringLiteral("password"), password},
                                {QStringLiteral("itemId"), itemId}});
    items = records(v.value(QStringLiteral("items")));
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    // Numbers arrive as text and are trimmed before conversion: a 3 with a line break around it
    // still gives 3. An empty text gives 0.
    return v.value(QStringLiteral("GetItemQtyResult")).toString().trimmed().toInt();
}

// There are no separate credentials here; xmlOrder is the only argument sent. An exception does
// not prove that the order was not placed, because a timeout or a failed type check can come after
// the service has received it. Repeating the call blindly may order twice.
int TCorvanAPI::PlaceOrder(const QString &xmlOrder, QString &documentNo, QString &errMsg)
{
    const QVariantMap v = call(QStringLiteral("PlaceOrder"), {{QStringLiteral("xmlOrder"), xmlOrder}});
    documentNo = v.value(QStringLiteral("documentNo")).toString();
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return v.value(QStringLiteral("PlaceOrderResult")).toString().trimmed().toInt();
}

// The dates are QVariant and not a date type because both fields are nillable, which leaves room
// for a search without limits on either side.
int TCorvanAPI::GetInvoiceList(const QString &username, const QString &password, int page, const QString &documentNo,
                               const QVariant &startingDate, const QVariant &endingDate, TCorvanRecords &invoices,
                               int &totalInvoices, QString &errMsg, QString &upperBaner, QString &bottombaner,
                               QString &leftbaner)
{
    const QVariantMap v = call(QStringLiteral("GetInvoiceList"),
                               {{QStringLiteral("username"), username},
                                {QStringLiteral("password"), password},
                                {QStringLiteral("page"), page},
                                {QStringLiteral("documentNo"), documentNo},
                                {QStringLiteral("startingDate"), startingDate},
                                {QStringLiteral("endingDate"), endingDate}});
    invoices = records(v.value(QStringLiteral("invoices")));
    // This is the service's own figure; it is not compared with the number of records in invoices,
    // so the two may differ.
    totalInvoices = v.value(QStringLiteral("totalInvoices")).toString().trimmed().toInt();
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    // The keys for the three banner texts follow the spelling of the service. A corrected spelling
    // would find nothing in the map and quietly give an empty string.
    upperBaner = v.value(QStringLiteral("upperBaner")).toString();
    bottombaner = v.value(QStringLiteral("bottombaner")).toString();
    leftbaner = v.value(QStringLiteral("leftbaner")).toString();
    return v.value(QStringLiteral("GetInvoiceListResult")).toString().trimmed().toInt();
}

// The keys of each record are those of the InvoiceLine type, so the line type is found under Type.
// ExpiryDate is nillable and may be without a value.
int TCorvanAPI::GetInvoiceLines(const QString &username, const QString &password, const QString &documentNo,
                                TCorvanRecords &invoiceLines, QString &errMsg)
{
    const QVariantMap v = call(QStringLiteral("GetInvoiceLines"),
                               {{QStringLiteral("username"), username},
                                {QStringLiteral("password"), password},
                                {QStringLiteral("documentNo"), documentNo}});
    invoiceLines = records(v.value(QStringLiteral("invoiceLines")));
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return v.value(QStringLiteral("GetInvoiceLinesResult")).toString().trimmed().toInt();
}

// With no arguments to send, the argument map is empty. A service that cannot be reached shows up
// as an exception from call, not as a special return value.
int TCorvanAPI::PingSimple1()
{
    const QVariantMap v = call(QStringLiteral("PingSimple1"), {});
    return v.value(QStringLiteral("PingSimple1Result")).toString().trimmed().toInt();
}

namespace {
// The common start of the argument map for operations that need credentials; callers add their own
// arguments to the returned copy.
QVariantMap user(const QString &username, const QString &password)
{
    return {{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
}
// Reads an int result in the same way as the methods above. A missing name or empty text gives 0,
// so a misspelt name looks like a genuine answer of 0.
int resultOf(const QVariantMap &v, const char *name)
{
    return v.value(QString::fromLatin1(name)).toString().trimmed().toInt();
}
}   // namespace

int TCorvanAPI::GetCreditMemoList(const QString &username, const QString &password, int page, const QString &documentNo,
                                  const QString &toInvoiceNo, const QVariant &startingDate, const QVariant &endingDate,
                                  int &totalCreditMemos, TCorvanRecords &memos, QString &errMsg)
{
    QVariantMap a = user(username, password);
    // Inserting one map into another merges them, and an equal key would overwrite the value
    // already there. None of these keys is username or password, so the credentials survive.
    a.insert({{QStringLiteral("page"), page},
              {QStringLiteral("documentNo"), documentNo},
              {QStringLiteral("toInvoiceNo"), toInvoiceNo},
              {QStringLiteral("startingDate"), startingDate},
              {QStringLiteral("endingDate"), endingDate}});
    const QVariantMap v = call(QStringLiteral("GetCreditMemoList"), a);
    // resultOf serves any int result, not just the operation's return code.
    totalCreditMemos = resultOf(v, "totalCreditMemos");
    memos = records(v.value(QStringLiteral("memos")));
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return resultOf(v, "GetCreditMemoListResult");
}

// The total given back here is totalPages, whereas GetInvoiceList and GetCreditMemoList return
// totals under totalInvoices and totalCreditMemos. A paging loop written for one of those cannot
// be reused unchanged.
int TCorvanAPI::GetOrderList(const QString &username, const QString &password, const QString &documentNo,
                             const QString &orderNo, const QVariant &startingDate, const QVariant &endingDate, int page,
                             int &totalPages, TCorvanRecords &orders, QString &errMsg)
{
    QVariantMap a = user(username, password);
    a.insert({{QStringLiteral("documentNo"), documentNo},
              {QStringLiteral("orderNo"), orderNo},
              {QStringLiteral("startingDate"), startingDate},
              {QStringLiteral("endingDate"), endingDate},
              {QStringLiteral("page"), page}});
    const QVariantMap v = call(QStringLiteral("GetOrderList"), a);
    totalPages = resultOf(v, "totalPages");
    orders = records(v.value(QStringLiteral("orders")));
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return resultOf(v, "GetOrderListResult");
}

// The records resemble those of GetInvoiceLines but are not the same: CreditMemoLine has Price and
// no UnitCost. Shared display code must allow for the missing key.
int TCorvanAPI::GetCreditMemoLines(const QString &username, const QString &password, const QString &documentNo,
                                   TCorvanRecords &creditMemoLines, QString &errMsg)
{
    QVariantMap a = user(username, password);
    a.insert(QStringLiteral("documentNo"), documentNo);
    const QVariantMap v = call(QStringLiteral("GetCreditMemoLines"), a);
    creditMemoLines = records(v.value(QStringLiteral("creditMemoLines")));
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return resultOf(v, "GetCreditMemoLinesResult");
}

// OrderLine uses its own names, such as Discount, UnitPrice and Totalvalue, where the invoice and
// credit memo lines have LineDiscount, SinglePriceWithoutVAT and TotalValue.
int TCorvanAPI::GetOrderLines(const QString &username, const QString &password, const QString &documentNo,
                              TCorvanRecords &orderLines, QString &errMsg)
{
    QVariantMap a = user(username, password);
    a.insert(QStringLiteral("documentNo"), documentNo);
    const QVariantMap v = call(QStringLiteral("GetOrderLines"), a);
    orderLines = records(v.value(QStringLiteral("orderLines")));
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return resultOf(v, "GetOrderLinesResult");
}

// Returns one group as a map instead of a list. Its subgroups lie under Children, each again a
// ProductGroup, so a caller walks the tree by recursion.
int TCorvanAPI::GetProductGroups(const QString &username, const QString &password, const QString &groupId,
                                 QVariantMap &pGroup, QString &errMsg)
{
    QVariantMap a = user(username, password);
    a.insert(QStringLiteral("groupId"), groupId);
    const QVariantMap v = call(QStringLiteral("GetProductGroups"), a);
    // toMap fits because kResultTypes gives pGroup as a single ProductGroup. A missing value
    // leaves the caller with an empty map.
    pGroup = v.value(QStringLiteral("pGroup")).toMap();
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return resultOf(v, "GetProductGroupsResult");
}

// Works like GetProductGroups, with classId as the argument and ProductClass as the nested type;
// the two trees have the same field names.
int TCorvanAPI::GetProductClasses(const QString &username, const QString &password, const QString &classId,
                                  QVariantMap &pClass, QString &errMsg)
{
    QVariantMap a = user(username, password);
    a.insert(QStringLiteral("classId"), classId);
    const QVariantMap v = call(QStringLiteral("GetProductClasses"), a);
    pClass = v.value(QStringLiteral("pClass")).toMap();
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return resultOf(v, "GetProductClassesResult");
}

// Every criterion is put into the request, including empty ones, so an unused filter is passed as
// an empty string and not left out. The five search texts are all QString and easily swapped;
// their order is that of the operation's parameters.
int TCorvanAPI::SearchArticle(const QString &username, const QString &password, const QString &itemId,
                              const QString &description, const QString &description2, const QString &groupId,
                              const QString &classId, bool exactSearch, int page, TCorvanRecords &items,
                              int &totalItems, QString &errMsg)
{
    QVariantMap a = user(username, password);
    a.insert({{QStringLiteral("itemId"), itemId},
              {QStringLiteral("description"), description},
              {QStringLiteral("description2"), description2},
              {QStringLiteral("groupId"), groupId},
              {QStringLiteral("classId"), classId},
              {QStringLiteral("exactSearch"), exactSearch},
              {QStringLiteral("page"), page}});
    const QVariantMap v = call(QStringLiteral("SearchArticle"), a);
    items = records(v.value(QStringLiteral("items")));
    totalItems = resultOf(v, "totalItems");
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return resultOf(v, "SearchArticleResult");
}

// Takes no page or date limits, so the credentials are the whole request. The records carry Id and
// IsInvoiced, the latter as an int, which is also the form in which GetSaleLineById takes its
// isInvoiced argument.
int TCorvanAPI::GetSaleLines(const QString &username, const QString &password, TCorvanRecords &clientSales,
                             QString &errMsg)
{
    const QVariantMap v = call(QStringLiteral("GetSaleLines"), user(username, password));
    clientSales = records(v.value(QStringLiteral("clientSales")));
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return resultOf(v, "GetSaleLinesResult");
}

// The answer has two parts of different shape: the header is one record and is read with toMap,
// the lines are an array and go through records. Using records for the header would give an empty
// list.
int TCorvanAPI::GetSaleLineById(const QString &username, const QString &password, const QString &documentId,
                                int isInvoiced, QVariantMap &clientSaleHeader, TCorvanRecords &lines, QString &errMsg)
{
    QVariantMap a = user(username, password);
    a.insert({{QStringLiteral("documentId"), documentId}, {QStringLiteral("isInvoiced"), isInvoiced}});
    const QVariantMap v = call(QStringLiteral("GetSaleLineById"), a);
    clientSaleHeader = v.value(QStringLiteral("clientSaleHeader")).toMap();
    lines = records(v.value(QStringLiteral("lines")));
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return resultOf(v, "GetSaleLineByIdResult");
}

// Differs from PingSimple1 in that its result code is marked required and a text comes with it.
int TCorvanAPI::PingSimple2(QString &outMsg)
{
    const QVariantMap v = call(QStringLiteral("PingSimple2"), {});
    outMsg = v.value(QStringLiteral("outMsg")).toString();
    return resultOf(v, "PingSimple2Result");
}

// A non-empty Addr is used as the complete address and UseWSDL is then ignored, so it must include
// the service path and not just the host. With an empty Addr the default host is extended by
// /CorvanAPI.svc?wsdl when UseWSDL is true and by /CorvanAPI.svc/CorvanAPI when it is false. The
// second form is the same address as DefaultUrl in the service description, so a change of path
// has to be made in both places.
TCorvanAPI GetICorvanAPI(bool UseWSDL, const QString &Addr)
{
    if (!Addr.isEmpty()) return TCorvanAPI(Addr);
    return TCorvanAPI(kCorvanAPIDefaultHost +
                      (UseWSDL ? QStringLiteral("/CorvanAPI.svc?wsdl") : QStringLiteral("/CorvanAPI.svc/CorvanAPI")));
}
