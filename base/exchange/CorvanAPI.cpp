#include "base/exchange/CorvanAPI.h"

#include "base/exchange/SoapTypeCheck.h"
#include "base/services/SoapService.h"

namespace {

TSoapField text(const char *name)
{
    return {QString::fromLatin1(name), QStringLiteral("string"), QString(), true};
}
TSoapField typed(const char *name, const char *type, bool nillable = false)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), QString(), nillable};
}

TSoapType record(const char *name, QList<TSoapField> fields)
{
    TSoapType t;
    t.Name = QString::fromLatin1(name);
    t.Namespace = kCorvanAPIDataNamespace;
    t.Fields = std::move(fields);
    return t;
}
TSoapType array(const char *item)
{
    TSoapType t;
    t.Name = QStringLiteral("ArrayOf") + QString::fromLatin1(item);
    t.Namespace = kCorvanAPIDataNamespace;
    t.ItemName = QString::fromLatin1(item);
    t.ItemType = QString::fromLatin1(item);
    return t;
}

TSoapResult result(const QString &op, const char *name, TSoapResultKind kind = TSoapResultKind::Text,
                   bool required = false)
{
    return {QString::fromLatin1(name), op + QStringLiteral("Response/") + QString::fromLatin1(name), kind, required};
}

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
    const char *Operation;
    const char *Result;
    const char *Type;
};
const TResultType kResultTypes[] = {
    {"GetItemQty", "GetItemQtyResult", "int"},           {"GetItemQty", "items", "ArrayOfItemQty"},
    {"PlaceOrder", "PlaceOrderResult", "int"},           {"GetInvoiceList", "GetInvoiceListResult", "int"},
    {"GetInvoiceList", "invoices", "ArrayOfInvoice"},    {"GetInvoiceList", "totalInvoices", "int"},
    {"GetInvoiceLines", "GetInvoiceLinesResult", "int"}, {"GetInvoiceLines", "invoiceLines", "ArrayOfInvoiceLine"},
    {"PingSimple1", "PingSimple1Result", "int"},
};

QString resultType(const QString &op, const QString &name)
{
    for (const TResultType &t : kResultTypes)
        if (op == QLatin1String(t.Operation) && name == QLatin1String(t.Result)) return QString::fromLatin1(t.Type);
    return QStringLiteral("string");
}

TCorvanRecords records(const QVariant &v)
{
    TCorvanRecords out;
    for (const QVariant &x : v.toList()) out.append(x.toMap());
    return out;
}

}   // namespace

const TSoapService &CorvanAPIService()
{
    static const TSoapService service = [] {
        TSoapService s;
        s.Name = QStringLiteral("CorvanAPI");
        s.DefaultUrl = kCorvanAPIDefaultHost + QStringLiteral("/CorvanAPI.svc/CorvanAPI");
        s.Namespace = kCorvanAPINamespace;
        s.AnswerNamespace = kCorvanAPINamespace;
        s.Version = TSoapVersion::Soap11;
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
        };
        TSoapType fault = record("BaseFault", {text("AdditionalData"), text("FaultMessage"), text("FaultType")});
        fault.Namespace = kCorvanAPIFaultNamespace;
        s.Types.append(fault);
        s.FaultDetailPath = QStringLiteral("detail/BaseFault");

        const QString itemQty = QStringLiteral("GetItemQty"), placeOrder = QStringLiteral("PlaceOrder"),
                      invoiceList = QStringLiteral("GetInvoiceList"), invoiceLines = QStringLiteral("GetInvoiceLines"),
                      ping = QStringLiteral("PingSimple1");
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
            operation("GetInvoiceLines", {text("username"), text("password"), text("documentNo")},
                      {result(invoiceLines, "GetInvoiceLinesResult", TSoapResultKind::Text, true),
                       result(invoiceLines, "invoiceLines", TSoapResultKind::Record), result(invoiceLines, "errMsg")}),
            operation("PingSimple1", {}, {result(ping, "PingSimple1Result")}),
        };
        return s;
    }();
    return service;
}

QVariantMap CorvanAPIValues(const QString &Operation, const TSoapAnswer &Answer)
{
    const TSoapService &s = CorvanAPIService();
    if (Answer.Status == TSoapStatus::Fault) {
        EBaseFault e(Answer.Message());
        e.AdditionalData = Answer.FaultDetail.value(QStringLiteral("AdditionalData")).toString();
        e.FaultMessage = Answer.FaultDetail.value(QStringLiteral("FaultMessage")).toString();
        e.FaultType = Answer.FaultDetail.value(QStringLiteral("FaultType")).toString();
        if (!e.FaultMessage.isEmpty()) e.SetMessage(e.FaultMessage);
        throw e;
    }
    if (!Answer.Ok()) throw ECorvanAPIError(Answer.Message());
    QVariantMap values = Answer.Values;
    for (auto i = values.begin(); i != values.end(); ++i) {
        const QString type = resultType(Operation, i.key());
        const QString e = CheckSoapValue(s, type, i.value(), i.key(), type != QLatin1String("int"));
        if (!e.isEmpty()) throw ECorvanAPIError(e);
    }
    return values;
}

QVariantMap TCorvanAPI::call(const QString &operation, const QVariantMap &args)
{
    return CorvanAPIValues(operation, SoapCallAt(CorvanAPIService(), m_url, operation, args));
}

int TCorvanAPI::GetItemQty(const QString &username, const QString &password, const QString &itemId,
                           TCorvanRecords &items, QString &errMsg)
{
    const QVariantMap v = call(QStringLiteral("GetItemQty"),
                               {{QStringLiteral("username"), username},
                                {QStringLiteral("password"), password},
                                {QStringLiteral("itemId"), itemId}});
    items = records(v.value(QStringLiteral("items")));
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return v.value(QStringLiteral("GetItemQtyResult")).toString().trimmed().toInt();
}

int TCorvanAPI::PlaceOrder(const QString &xmlOrder, QString &documentNo, QString &errMsg)
{
    const QVariantMap v = call(QStringLiteral("PlaceOrder"), {{QStringLiteral("xmlOrder"), xmlOrder}});
    documentNo = v.value(QStringLiteral("documentNo")).toString();
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    return v.value(QStringLiteral("PlaceOrderResult")).toString().trimmed().toInt();
}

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
    totalInvoices = v.value(QStringLiteral("totalInvoices")).toString().trimmed().toInt();
    errMsg = v.value(QStringLiteral("errMsg")).toString();
    upperBaner = v.value(QStringLiteral("upperBaner")).toString();
    bottombaner = v.value(QStringLiteral("bottombaner")).toString();
    leftbaner = v.value(QStringLiteral("leftbaner")).toString();
    return v.value(QStringLiteral("GetInvoiceListResult")).toString().trimmed().toInt();
}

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

int TCorvanAPI::PingSimple1()
{
    const QVariantMap v = call(QStringLiteral("PingSimple1"), {});
    return v.value(QStringLiteral("PingSimple1Result")).toString().trimmed().toInt();
}

TCorvanAPI GetICorvanAPI(bool UseWSDL, const QString &Addr)
{
    if (!Addr.isEmpty()) return TCorvanAPI(Addr);
    return TCorvanAPI(kCorvanAPIDefaultHost +
                      (UseWSDL ? QStringLiteral("/CorvanAPI.svc?wsdl") : QStringLiteral("/CorvanAPI.svc/CorvanAPI")));
}
