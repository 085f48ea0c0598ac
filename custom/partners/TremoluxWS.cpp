/*
 * Builds the documents that the customer firm's ERP accepts and sends them over SOAP.
 * NavDocumentMessage and NavTransferMessage turn datasets into a nested QVariantMap and name the
 * operation that takes it; TTremoluxWSSoap::Send calls an operation, has partners::CheckedValues
 * check the answer and unpacks it into a TNavAnswer. The table in TremoluxWSService() describes
 * the types and operations, and the builders use its field names as map keys. Building a message
 * with lines moves the caller's line dataset to its end. Decimals and date-times enter the map as
 * text that does not depend on the user's locale.
 */
#include "custom/partners/TremoluxWS.h"

#include "base/connection/uServerMethods.h"
#include "base/services/SoapService.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QLocale>

namespace {

// ---- the table ----

// A field of a message type: (name, type, optional). Optional elements are the strings and the line arrays.
TSoapField field(const char *name, const char *type = "string")
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), QString(), false};
}

TSoapType record(const char *name, QList<TSoapField> fields)
{
    TSoapType t;
    t.Name = QString::fromLatin1(name);
    t.Namespace = kTremoluxWSNamespace;
    t.Fields = std::move(fields);
    return t;
}

// The type name is derived from the item: "SalesDocumentLine" gives "ArrayOfSalesDocumentLine".
// The Lines field of the matching document record must spell that name exactly. The item element
// is named like its type.
TSoapType array(const char *item)
{
    TSoapType t;
    t.Name = QStringLiteral("ArrayOf") + QString::fromLatin1(item);
    t.Namespace = kTremoluxWSNamespace;
    t.ItemName = QString::fromLatin1(item);
    t.ItemType = QString::fromLatin1(item);
    return t;
}

// Sales and purchase lines share these fields, and only a sales line adds Description.
// documentLines fills the same names, so a field added here needs its insert there. The inserts
// may come in any order, because a QVariantMap sorts by key.
QList<TSoapField> documentLine(bool sale)
{
    QList<TSoapField> f = {field("Type", "int"),
                           field("No"),
                           field("LocationCode"),
                           field("UnitOfMeasure"),
                           field("Quantity", "decimal"),
                           field("QuantityToInvoice", "decimal"),
                           field("UnitPrice", "decimal"),
                           field("Amount", "decimal"),
                           field("DiscountPercent", "decimal"),
                           field("AmountIncludingVAT", "decimal"),
                           field("GeneralBusinessPostingGroup"),
                           field("GeneralProductPostingGroup"),
                           field("VATBusinessPostingGroup"),
                           field("VATProductPostingGroup"),
                           field("CorvanLineID", "int"),
                           field("ToInvoiceLineNo", "int")};
    if (sale) f.append(field("Description"));
    return f;
}

// The element names follow from the operation name: "SendTransferToNAV" reads its result at
// "SendTransferToNAVResponse/SendTransferToNAVResult". The single parameter is called document,
// the key under which Send passes the map.
TSoapOperation operation(const char *name, const char *documentType)
{
    TSoapOperation o;
    o.Name = QString::fromLatin1(name);
    o.Action = kTremoluxWSNamespace + o.Name;
    o.Params = {field("document", documentType)};
    o.Results = {{QStringLiteral("Result"), o.Name + QStringLiteral("Response/") + o.Name + QStringLiteral("Result"),
                  TSoapResultKind::Record, false}};
    // The ERP is given the HTTP layer's usual limit.
    o.TimeoutMs = 30000;
    return o;
}

// Used twice: CheckedValues takes the result's type from here, and Send refuses an operation that
// has no row. A new operation therefore needs a row here as well as an entry in
// TremoluxWSService(). The false in the last column means that a nil result is an error.
const partners::TResultType kResultTypes[] = {
    {"SendSalesDocumentToNAV", "Result", "SalesDocumentCommonResponse", false},
    {"SendPurchaseDocumentToNAV", "Result", "PurchaseDocumentCommonResponse", false},
    {"SendTransferToNAV", "Result", "TransferDocumentCommonResponse", false},
    {"SendVoidDocumentToNAV", "Result", "VoidDocumentCommonResponse", false},
};

// ---- the builders ----

QString text(TDataSet &d, const char *name)
{
    return d.FieldByName(QString::fromLatin1(name))->AsString();
}
int integer(TDataSet &d, const char *name)
{
    return d.FieldByName(QString::fromLatin1(name))->AsInteger();
}
double number(TDataSet &d, const char *name)
{
    return d.FieldByName(QString::fromLatin1(name))->AsFloat();
}
QString decimal(TDataSet &d, const char *name)
{
    return NavDecimal(number(d, name));
}
// A date-time as the client's local date and time, without a zone.
QString dateTime(TDataSet &d, const char *name)
{
    // The format has no fraction of a second, so milliseconds are dropped: half past two in the
    // afternoon ends in "T14:30:00".
    return DateTimeToQDateTime(d.FieldByName(QString::fromLatin1(name))->AsDateTime())
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

bool isSale(TNavDocKind k)
{
    return k == TNavDocKind::SaleInvoice || k == TNavDocKind::SaleCrMemo;
}
bool isCrMemo(TNavDocKind k)
{
    return k == TNavDocKind::SaleCrMemo || k == TNavDocKind::PurchCrMemo;
}

// Builds one map per row of lines, from the first to the last, and leaves the cursor at the end.
// An empty dataset gives an empty list. The price flag and the location come from the header, so
// they are the same for every line.
QVariantList documentLines(TNavDocKind kind, TDataSet &header, TDataSet &lines, const TNavContext &c)
{
    const bool sale = isSale(kind);
    const bool priceIncludingVAT = integer(header, "PriceIncludingVAT") != 0;
    const QString location = text(header, "_Halvorin_SubBGDscr");
    QVariantList out;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        QVariantMap l;
        l.insert(QStringLiteral("Type"), integer(lines, "TypeForNAV"));
        l.insert(QStringLiteral("No"), text(lines, "CatalogNo"));
        l.insert(QStringLiteral("LocationCode"), location);
        l.insert(QStringLiteral("UnitOfMeasure"), text(lines, "Measure_Id"));
        l.insert(QStringLiteral("Quantity"), decimal(lines, "Quantity"));
        l.insert(QStringLiteral("QuantityToInvoice"), decimal(lines, "Quantity"));
        // A sale takes its price from UnitPrice and a purchase from DirectUnitCost. The header
        // flag says whether that price contains VAT, while the rate is the line's own, so lines
        // with different rates are each converted correctly to a net price.
        l.insert(QStringLiteral("UnitPrice"),
                 NavDecimal(NavNetUnitPrice(number(lines, sale ? "UnitPrice" : "DirectUnitCost"), priceIncludingVAT,
                                            number(lines, "VATPercent"), c.PrecisionPrice, c.PrecisionAmount)));
        l.insert(QStringLiteral("DiscountPercent"), decimal(lines, sale ? "LineDiscount" : "LineDiscount_percent"));
        l.insert(QStringLiteral("Amount"), decimal(lines, "TotalValue"));
        l.insert(QStringLiteral("AmountIncludingVAT"), decimal(lines, "TotalVAT"));
        l.insert(QStringLiteral("GeneralBusinessPostingGroup"), text(lines, "GenBusPostGroup_Id"));
        l.insert(QStringLiteral("GeneralProductPostingGroup"), text(lines, "GenProdPostGroup_Id"));
        l.insert(QStringLiteral("VATBusinessPostingGroup"), text(lines, "VATBusPostGroup_Id"));
        l.insert(QStringLiteral("VATProductPostingGroup"), text(lines, "VATProdPostGroup_Id"));
        l.insert(QStringLiteral("CorvanLineID"), integer(lines, "Line_No"));
        // Only credit memo lines refer to an invoice line; other kinds, and a context without the
        // ToInvoiceLineNo function, send 0. The function is called while lines stands on the
        // current row and must leave it there, or the loop would skip or repeat rows.
        l.insert(QStringLiteral("ToInvoiceLineNo"),
                 isCrMemo(kind) && c.ToInvoiceLineNo ? c.ToInvoiceLineNo(header, lines) : 0);
        if (sale) l.insert(QStringLiteral("Description"), text(lines, "Description"));
        out.append(l);
    }
    return out;
}

// Builds the message for a sales invoice or credit memo. Both take the same header fields, apart
// from ToInvoiceNumber, which is put in for a credit memo only.
QVariantMap salesDocument(bool crMemo, TDataSet &h, TDataSet &lines, const TNavContext &c)
{
    const QString subDoc = text(h, "DocSubType_id");
    // 0 stands for the non-fiscal sub type, otherwise an invoice is 1 and a credit memo 2. Each
    // kind is compared with its own code from the context: a credit memo whose sub type equals
    // NoFiscalCrMemoSubDoc gives 0, any other credit memo gives 2.
    const int type = crMemo ? (subDoc == c.NoFiscalCrMemoSubDoc ? 0 : 2) : (subDoc == c.NoFiscalSubDoc ? 0 : 1);
    QVariantMap d;
    d.insert(QStringLiteral("DocumentType"), type);
    d.insert(QStringLiteral("DocumentNo"), text(h, "DocumentNo"));
    // One synchronisation code serves as both the buyer and the payer.
    d.insert(QStringLiteral("SellToCustomer"), text(h, "_NavisionSynchCode"));
    d.insert(QStringLiteral("BillToCustomer"), text(h, "_NavisionSynchCode"));
    d.insert(QStringLiteral("PostingDate"), dateTime(h, "PostingDate"));
    d.insert(QStringLiteral("OrderDate"), dateTime(h, "PostingDate"));
    d.insert(QStringLiteral("DocumentDate"), dateTime(h, "DocumentDate"));
    d.insert(QStringLiteral("Currency"), text(h, "Currency_id"));
    d.insert(QStringLiteral("CurrencyFactor"), decimal(h, "CurrencyFactor"));
    d.insert(QStringLiteral("SalesPerson"), text(h, "_NAVSalesPerson"));
    d.insert(QStringLiteral("ResponsibilityCenter"), text(h, "_Halvorin_BGDesc"));
    d.insert(QStringLiteral("PaymentTerm"), text(h, "PayTerm_Id"));
    d.insert(QStringLiteral("PaymentMethod"), text(h, "PayMethod_Id"));
    if (crMemo) d.insert(QStringLiteral("ToInvoiceNumber"), text(h, "ToInvoiceNo"));
    d.insert(QStringLiteral("DueDate"), dateTime(h, "DueDate"));
    d.insert(QStringLiteral("SalesProtocol"), integer(h, "DoNotIncInVATLedger"));
    d.insert(QStringLiteral("Amount"), decimal(h, "TotalValue"));
    d.insert(QStringLiteral("AmountIncludingVAT"), decimal(h, "TotalVAT"));
    // A non-fiscal invoice and a non-fiscal credit memo both have type 0, so this flag is what
    // tells them apart. It stays false for a fiscal credit memo, whose type 2 already says what it
    // is.
    d.insert(QStringLiteral("IsReturn"), crMemo && type == 0);
    d.insert(QStringLiteral("Lines"),
             documentLines(crMemo ? TNavDocKind::SaleCrMemo : TNavDocKind::SaleInvoice, h, lines, c));
    return d;
}

// The purchase counterpart of salesDocument. Its document type depends on the VAT ledger flag of
// the header instead of the document sub type, so the context is needed only for the lines.
QVariantMap purchaseDocument(bool crMemo, TDataSet &h, TDataSet &lines, const TNavContext &c)
{
    // The flag has a different field name in the credit memo and invoice headers. Only the value 1
    // keeps a document out of the ledger: a credit memo with 1 is sent as type 0 with IsReturn
    // true, and with 0 as type 2 with IsReturn false.
    const bool notInLedger = integer(h, crMemo ? "NotIncludeVatLedger" : "DoNotIncInVatLedger") == 1;
    const int type = notInLedger ? 0 : (crMemo ? 2 : 1);
    QVariantMap d;
    d.insert(QStringLiteral("DocumentType"), type);
    d.insert(QStringLiteral("DocumentNo"), text(h, "DocumentNo"));
    d.insert(QStringLiteral("BuyFromVendor"), text(h, "_NavisionSynchPurchCode"));
    d.insert(QStringLiteral("PayToVendor"), text(h, "_NavisionSynchPurchCode"));
    d.insert(QStringLiteral("PostingDate"), dateTime(h, "PostingDate"));
    d.insert(QStringLiteral("OrderDate"), dateTime(h, "PostingDate"));
    d.insert(QStringLiteral("DocumentDate"), dateTime(h, "DocumentDate"));
    d.insert(QStringLiteral("Currency"), text(h, "Currency_id"));
    d.insert(QStringLiteral("CurrencyFactor"), decimal(h, "CurrencyFactor"));
    // The vendor's own number goes out under one name for both kinds, though the headers keep it
    // in different fields.
    d.insert(QStringLiteral("VendorInvoiceNo"), text(h, crMemo ? "VendorCreditMemoNo" : "VendorInvoiceNo"));
    d.insert(QStringLiteral("PurchasePerson"), text(h, "_NAVSalesPerson"));
    d.insert(QStringLiteral("ResponsibilityCenter"), text(h, "_Halvorin_BGDesc"));
    d.insert(QStringLiteral("PaymentTerm"), text(h, "PayTerm_Id"));
    d.insert(QStringLiteral("PaymentMethod"), text(h, "PayMethod_Id"));
    if (crMemo) d.insert(QStringLiteral("ToInvoiceNumber"), text(h, "ToInvoiceNo"));
    // A credit memo is sent as due on its posting date; only an invoice reads DueDate from the
    // header.
    d.insert(QStringLiteral("DueDate"), dateTime(h, crMemo ? "PostingDate" : "DueDate"));
    d.insert(QStringLiteral("Amount"), decimal(h, "TotalValue"));
    d.insert(QStringLiteral("AmountIncludingVAT"), decimal(h, "TotalVAT"));
    d.insert(QStringLiteral("IsReturn"), crMemo && notInLedger);
    d.insert(QStringLiteral("Lines"),
             documentLines(crMemo ? TNavDocKind::PurchCrMemo : TNavDocKind::PurchInvoice, h, lines, c));
    return d;
}

}   // namespace

// The table is built on the first call and kept for the life of the program, so the returned
// reference stays valid. Initialisation of a local static is thread-safe in C++, so concurrent
// first calls build it once.
const TSoapService &TremoluxWSService()
{
    static const TSoapService service = [] {
        TSoapService s;
        s.Name = QStringLiteral("TremoluxWS");
        s.DefaultUrl = kTremoluxWSDefaultUrl;
        s.Namespace = kTremoluxWSNamespace;
        s.AnswerNamespace = kTremoluxWSNamespace;
        s.Version = TSoapVersion::Soap11;
        s.FaultDetailPath = QStringLiteral("detail");
        // The four response records share these fields, which lets Send unpack the answer of any
        // operation with the same code.
        const QList<TSoapField> answer = {field("Success", "boolean"), field("ErrorText"), field("ID", "int")};
        s.Types = {
            record("SalesDocument",
                   {field("DocumentType", "int"),
                    field("DocumentNo"),
                    field("SellToCustomer"),
                    field("BillToCustomer"),
                    field("PostingDate", "dateTime"),
                    field("OrderDate", "dateTime"),
                    field("DocumentDate", "dateTime"),
                    field("Currency"),
                    field("CurrencyFactor", "decimal"),
                    field("SalesPerson"),
                    field("ResponsibilityCenter"),
                    field("PaymentTerm"),
                    field("PaymentMethod"),
                    field("ToInvoiceNumber"),
                    field("DueDate", "dateTime"),
                    field("ShipmentMethod"),
                    field("DamageNo"),
                    field("SalesProtocol", "int"),
                    field("Amount", "decimal"),
                    field("AmountIncludingVAT", "decimal"),
                    field("IsReturn", "boolean"),
                    field("Lines", "ArrayOfSalesDocumentLine")}),
            record("SalesDocumentLine", documentLine(true)),
            array("SalesDocumentLine"),
            record("PurchaseDocument",
                   {field("DocumentType", "int"),
                    field("DocumentNo"),
                    field("BuyFromVendor"),
                    field("PayToVendor"),
                    field("PostingDate", "dateTime"),
                    field("OrderDate", "dateTime"),
                    field("DocumentDate", "dateTime"),
                    field("Currency"),
                    field("CurrencyFactor", "decimal"),
                    field("VendorInvoiceNo"),
                    field("PurchasePerson"),
                    field("ResponsibilityCenter"),
                    field("PaymentTerm"),
                    field("PaymentMethod"),
                    field("ToInvoiceNumber"),
                    field("DueDate", "dateTime"),
                    field("ShipmentMethod"),
                    field("Amount", "decimal"),
                    field("AmountIncludingVAT", "decimal"),
                    field("IsReturn", "boolean"),
                    field("Lines", "ArrayOfPurchaseDocumentLine")}),
            record("PurchaseDocumentLine", documentLine(false)),
            array("PurchaseDocumentLine"),
            record("TransferOrder",
                   {field("DocumentNumber"), field("PostingDate", "dateTime"), field("FromRespCenter"),
                    field("ToRespCenter"), field("TransferFromCode"), field("TransferToCode"), field("InTransitCode"),
                    field("Lines", "ArrayOfTransferOrderLine")}),
            record("TransferOrderLine",
                   {field("ItemNo"), field("Quantity", "decimal"), field("UnitOfMeasure"),
                    field("QuantityToShip", "decimal"), field("QuantityToReceive", "decimal"),
                    field("QuantityShipped", "decimal"), field("QuantityReceived", "decimal")}),
            array("TransferOrderLine"),
            record("VoidDocument",
                   {field("Type", "int"), field("DocumentType", "int"), field("DocumentNo"),
                    field("VoidDate", "dateTime"), field("VoidDescription")}),
            record("SalesDocumentCommonResponse", answer),
            record("PurchaseDocumentCommonResponse", answer),
            record("TransferDocumentCommonResponse", answer),
            record("VoidDocumentCommonResponse", answer),
        };
        // The second argument names the record type of the document parameter and must match a
        // record above. The operation names must also agree with kResultTypes and with the four
        // Send wrappers.
        s.Operations = {operation("SendSalesDocumentToNAV", "SalesDocument"),
                        operation("SendPurchaseDocumentToNAV", "PurchaseDocument"),
                        operation("SendTransferToNAV", "TransferOrder"),
                        operation("SendVoidDocumentToNAV", "VoidDocument")};
        return s;
    }();
    return service;
}

// Sends one document and returns the ERP's reply. Faults, transport failures and values of the
// wrong type leave as EPartnerServiceError from CheckedValues. A refusal by the ERP itself does
// not throw: it comes back with Success false and the ERP's ErrorText, so callers must look at
// both.
TNavAnswer TTremoluxWSSoap::Send(const QString &operation, const QVariantMap &document)
{
    // An unknown name is refused before anything goes over the network. The comparison is
    // case-sensitive.
    bool known = false;
    for (const auto &t : kResultTypes) known = known || operation == QLatin1String(t.Operation);
    if (!known) throw EPartnerServiceError(QStringLiteral("Услугата TremoluxWS няма операция „%1“").arg(operation));
    const QVariantMap v = partners::CheckedValues(
        TremoluxWSService(), operation,
        SoapCallAt(TremoluxWSService(), m_url, operation, {{QStringLiteral("document"), document}}), kResultTypes,
        int(std::size(kResultTypes)));
    TNavAnswer a;
    // Without a result element the answer goes back untouched, so Present distinguishes a missing
    // reply from one that reports failure.
    if (!v.contains(QStringLiteral("Result"))) return a;
    const QVariantMap r = v.value(QStringLiteral("Result")).toMap();
    a.Present = true;
    const QString success = r.value(QStringLiteral("Success")).toString().trimmed();
    // An XML Schema boolean may be written as "true" or "1", so both count. Any other text,
    // including a missing element, means no success.
    a.Success = success == QLatin1String("true") || success == QLatin1String("1");
    a.ErrorText = r.value(QStringLiteral("ErrorText")).toString();
    // An absent or non-numeric ID becomes 0, because toInt returns 0 when it cannot convert.
    a.ID = r.value(QStringLiteral("ID")).toString().trimmed().toInt();
    return a;
}

// The four wrappers differ only in the operation name. The map must have the shape of that
// operation's document type, as NavDocumentMessage and NavTransferMessage build it.
TNavAnswer TTremoluxWSSoap::SendSalesDocumentToNAV(const QVariantMap &document)
{
    return Send(QStringLiteral("SendSalesDocumentToNAV"), document);
}
TNavAnswer TTremoluxWSSoap::SendPurchaseDocumentToNAV(const QVariantMap &document)
{
    return Send(QStringLiteral("SendPurchaseDocumentToNAV"), document);
}
TNavAnswer TTremoluxWSSoap::SendTransferToNAV(const QVariantMap &document)
{
    return Send(QStringLiteral("SendTransferToNAV"), document);
}
TNavAnswer TTremoluxWSSoap::SendVoidDocumentToNAV(const QVariantMap &document)
{
    return Send(QStringLiteral("SendVoidDocumentToNAV"), document);
}

// A given address is used unchanged, even when UseWSDL is true; the "?wsdl" suffix is added only
// to the built-in one.
TTremoluxWSSoap GetTremoluxWSSoap(bool UseWSDL, const QString &Addr)
{
    return TTremoluxWSSoap(partners::ServiceAddress(UseWSDL, Addr, kTremoluxWSDefaultUrl, QStringLiteral("?wsdl")));
}

// Describes an annulled document by its kind, number, annulment date and reason, without any
// lines. Type separates sales (1) from purchases (2). DocumentType is 2 for either credit memo,
// otherwise 0 or 1 by the sub type: a non-fiscal sales invoice gives Type 1 and DocumentType 0.
QVariantMap NavVoidDocument(TNavDocKind Kind, TDataSet &Header, const TNavContext &Context)
{
    int type = 2;
    if (!isCrMemo(Kind)) type = text(Header, "DocSubType_id") == Context.NoFiscalSubDoc ? 0 : 1;
    QVariantMap d;
    d.insert(QStringLiteral("Type"), isSale(Kind) ? 1 : 2);
    d.insert(QStringLiteral("DocumentType"), type);
    d.insert(QStringLiteral("DocumentNo"), text(Header, "DocumentNo"));
    d.insert(QStringLiteral("VoidDate"), dateTime(Header, "AnnulDate"));
    d.insert(QStringLiteral("VoidDescription"), text(Header, "AnnulDescription"));
    return d;
}

// Chooses the operation and builds its document, so that name and map stay a matching pair.
TNavMessage NavDocumentMessage(TNavDocKind Kind, TDataSet &Header, TDataSet &Lines, const TNavContext &Context)
{
    // Tested before the kind, because an annulled document goes out as a void message whether it
    // is a sale or a purchase. Lines is not read in this case and its cursor stays where it was.
    if (integer(Header, "Annul") == 1)
        return {QStringLiteral("SendVoidDocumentToNAV"), NavVoidDocument(Kind, Header, Context)};
    if (isSale(Kind))
        return {QStringLiteral("SendSalesDocumentToNAV"),
                salesDocument(Kind == TNavDocKind::SaleCrMemo, Header, Lines, Context)};
    return {QStringLiteral("SendPurchaseDocumentToNAV"),
            purchaseDocument(Kind == TNavDocKind::PurchCrMemo, Header, Lines, Context)};
}

// Shipment and receipt of a transfer use the same operation and the same header fields; Receipt
// changes only the line quantities. Lines is walked to its end, as in documentLines.
TNavMessage NavTransferMessage(bool Receipt, TDataSet &Header, TDataSet &Lines)
{
    QVariantMap d;
    d.insert(QStringLiteral("DocumentNumber"), text(Header, "SourceDocumentNo"));
    d.insert(QStringLiteral("PostingDate"), dateTime(Header, "PostingDate"));
    d.insert(QStringLiteral("FromRespCenter"), text(Header, "_Halvorin_BGDesc_Send"));
    d.insert(QStringLiteral("ToRespCenter"), text(Header, "_Halvorin_BGDesc_Rec"));
    d.insert(QStringLiteral("TransferFromCode"), text(Header, "ShipBGNAV_SubBGDscr"));
    d.insert(QStringLiteral("TransferToCode"), text(Header, "RecvBGNAV_SubBGDscr"));
    d.insert(QStringLiteral("InTransitCode"), text(Header, "TranBGNAV_SubBGDscr"));
    QVariantList lines;
    for (Lines.First(); !Lines.Eof(); Lines.Next()) {
        const QString quantity = decimal(Lines, "Quantity");
        QVariantMap l;
        l.insert(QStringLiteral("ItemNo"), text(Lines, "CatalogNo"));
        l.insert(QStringLiteral("Quantity"), quantity);
        l.insert(QStringLiteral("UnitOfMeasure"), text(Lines, "Measure_Id"));
        // The whole quantity goes to the side being reported and "0" to the other. For a quantity
        // of 5, a shipment sends 5 to ship and 0 to receive, and a receipt sends 0 and 5.
        l.insert(QStringLiteral("QuantityToShip"), Receipt ? QStringLiteral("0") : quantity);
        l.insert(QStringLiteral("QuantityToReceive"), Receipt ? quantity : QStringLiteral("0"));
        l.insert(QStringLiteral("QuantityShipped"), QStringLiteral("0"));
        l.insert(QStringLiteral("QuantityReceived"), QStringLiteral("0"));
        lines.append(l);
    }
    d.insert(QStringLiteral("Lines"), lines);
    return {QStringLiteral("SendTransferToNAV"), d};
}

// Gives the price without VAT. A price of 12 that includes 20 percent is divided by 1.2, which
// gives 10, and is rounded with PrecisionPrice; a price that is already net is only rounded, with
// PrecisionAmount. The cast makes the division run in long double, so rounding to double does not
// come before RoundUp.
double NavNetUnitPrice(double Price, bool PriceIncludingVAT, double VATPercent, int PrecisionPrice, int PrecisionAmount)
{
    if (PriceIncludingVAT) return RoundUp(static_cast<long double>(Price) / (1 + VATPercent / 100), PrecisionPrice);
    return RoundUp(Price, PrecisionAmount);
}

// Writes a decimal for the SOAP message. The C locale gives a point and no group separators, and
// 'f' avoids an exponent, which the decimal type does not allow. The shortest form that reads back
// as the same double is used: 1234.5 gives "1234.5" and 0.0000001 gives "0.0000001", not "1e-07".
QString NavDecimal(double Value)
{
    if (Value == 0) return QStringLiteral("0");   // no "-0"
    return QLocale::c().toString(Value, 'f', QLocale::FloatingPointShortest);
}

// Asks a database function on the server which invoice line a credit memo line refers to. A failed
// request, no row and an unreadable number all give 0, the same value documentLines sends when
// there is no invoice line to name.
int GetCrMemoToInvLineNo(TrdmCorvanClient &Server, const QString &Company, const QString &AppliesToDocId,
                         const QString &Type, const QString &Code, bool Purchase, const QString &LineId)
{
    // QuotedStr makes each value an SQL literal, with embedded quotes doubled. Passing all values
    // to one arg call matters: they are replaced in a single pass, so a code containing "%1" is
    // not expanded again as it would be with chained calls.
    const QString call = QStringLiteral("fn_GetCrMemoToInvLineNo_Tarvessa(%1, %2, %3, %4, %5, %6)")
                             .arg(QuotedStr(Company), QuotedStr(AppliesToDocId), QuotedStr(Type), QuotedStr(Code),
                                  Purchase ? QStringLiteral("1") : QStringLiteral("0"), QuotedStr(LineId));
    Variant row;
    if (Server.RequestValue(0, call, QStringLiteral("Id,Line_no"), Variant::Null(), row, false) < 1) return 0;
    // Two columns are requested, so a usable row arrives as an array; a single value is treated as
    // not found.
    if (!row.IsArray()) return 0;
    bool ok = false;
    // The columns come in the order requested, so the element after the low bound is Line_no.
    const int n = VarToStr(row[row.LowBound() + 1]).trimmed().toInt(&ok);
    return ok ? n : 0;
}
