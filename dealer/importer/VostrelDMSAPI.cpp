/*
 * Describes the importer's SOAP service from two text tables and runs calls against that
 * description. The tables are parsed once, on first use, into a shared constant contract, from
 * which the SOAP service description is built, also once. A call checks the caller's inputs
 * against the contract, sends them, checks the values that come back and converts them to Qt
 * types. The answer then works out its own outcome and success from its operation name, because
 * the operations do not share one success code. Refused inputs, failed calls and malformed answers
 * leave as exceptions, so a returned answer has passed the contract check.
 */
#include "dealer/importer/VostrelDMSAPI.h"

#include "base/connection/DataModule.h"
#include "base/exchange/SoapTypeCheck.h"
#include "base/services/SoapService.h"

#include <QtCore/QHash>

namespace VostrelDMSAPI {

namespace {

// The record types in the order of their tables: each element "Name:type", a trailing "?" for a nillable one, in
// wire order (the ordinal order of the names).
struct TRecordText {
    // The key under which other tables refer to the record, either plainly or behind "ArrayOf".
    const char *Name;
    // The order here becomes the field order of the SOAP type. Ordinal order puts capitals before
    // the underscore and the underscore before small letters, so RFSHeader runs CRMContact_id,
    // C_BusinessGroupId, ClientCars.
    const char *Elements;
};
// A record may name one that stands further down, as RFS does with RFSHeader, or itself, as
// ProductGroup does through ArrayOfProductGroup: type names are looked up when values are handled,
// not while the table is parsed. A new record gets its ArrayOf type without an entry of its own.
const TRecordText kRecords[] = {
    {"ItemQty",
     "BrandNo:string? ContragentVatGroup:string? Currency_Id:string? Description:string? DiscountPercentage:decimal "
     "DiscountedPrice:decimal FreeQty:decimal FreeQtyBG:decimal ItemId:string? MeasureId:string? Price:decimal "
     "TecDocNo:string? VatPercent:decimal"},
    {"ItemSearch",
     "Blocked:boolean ClassId:string? Description:string? Description2:string? FreeQty:decimal GroupId:string? "
     "ItemId:string? MeasureId:string?"},
    {"ItemWithPrice", "DealerLine_Id:string? Description:string? ItemId:string? Price:decimal Quantity:decimal"},
    {"CheckItemPriceResult",
     "Comp_Id:string? DealerUnitPriceNoVATWithDisc:decimal? Description:string? Id:string? Item_Id:string? "
     "MissingItem:int Quantity:decimal? VostrelUnitPriceNoVATWithDisc:decimal?"},
    {"ItemWithoutPrice", "DealerLine_Id:string? Description:string? ItemId:string? Quantity:decimal"},
    {"CheckItemAndQtyResult",
     "CalcOrderMultipleQty:decimal? CompId:string? DealerLineId:string? ErrorMsg:string? Id:string? Item_Id:string? "
     "MissingItem:unsignedByte? OrderMultiple:decimal? Quantity:decimal?"},
    {"ProductGroup", "Caption:string? Children:ArrayOfProductGroup? Id:string? Parent_Id:string?"},
    {"ProductClass", "Caption:string? Children:ArrayOfProductClass? Id:string? Parent_Id:string?"},
    {"SubDocument", "Code:string? Id:string? Name:string?"},
    {"PromoOffer",
     "DocumentNo:string? FromDate:dateTime Id:string? ItemId:string? Points:decimal ToDate:dateTime? UnitCost:decimal "
     "UnitPrice:decimal"},
    {"Invoice",
     "Comment:string? Currency_Id:string? DocumentDate:dateTime DocumentNo:string? Downloaded:unsignedByte "
     "DueDate:dateTime GlobalInvoiceNo:string? Id:string? Payment:string? Remaining:decimal SubDocumentName:string? "
     "ToInvoiceNo:string? TotalVAT:decimal TotalValue:decimal"},
    {"CreditMemo",
     "Currency_Id:string? DocumentDate:dateTime DocumentNo:string? Downloaded:unsignedByte GlobalCrMemoNo:string? "
     "Id:string? ToInvoiceDate:dateTime? ToInvoiceNo:string? TotalVAT:decimal TotalValue:decimal"},
    {"Order",
     "Comment:string? ContragentOrderNo:string? Currency_Id:string? DocumentDate:dateTime DocumentNo:string? "
     "Id:string? OrderNo:string? RequestedDeliveryDate:dateTime? RequestedDeliveryTime:dateTime? TotalValue:decimal "
     "TotalVat:decimal"},
    {"InvoiceLine",
     "Code:string? Description:string? Description2:string? DocumentNo:string? ExpiryDate:dateTime? "
     "ForeignName:string? Id:string? ItemId:string? ItemType:unsignedByte LineDiscount:decimal LineNo:int "
     "MeasureId:string? OrderLineId:string? PartNo:string? PriceInclVat:unsignedByte ProducerCode:string? "
     "ProductClassId:string? ProductgroupId:string? Quantity:decimal ReplacedItemId:string? SerialNo:string? "
     "SinglePriceWithoutVAT:decimal TotalVAT:decimal TotalValue:decimal Type:int UnitCost:decimal UnitPrice:decimal "
     "VATPercent:decimal VATValue:decimal vServiceItemId:string?"},
    {"CreditMemoLine",
     "Code:string? Description:string? Description2:string? ExpiryDate:dateTime? ForeignName:string? Id:string? "
     "ItemType:unsignedByte LineDiscount:decimal LineNo:int MeasureId:string? PartNo:string? Price:decimal "
     "Quantity:decimal SerialNo:string? SinglePriceWithoutVAT:decimal TotalVAT:decimal TotalValue:decimal Type:int "
     "VATPercent:decimal VATValue:decimal vServiceItemId:string?"},
    {"OrderLine",
     "Blocked:int Code:string? Description:string? Description2:string? Discount:decimal InvoicedQty:decimal "
     "LineNo:int MeasureId:string? Quantity:decimal RejectedQty:decimal ReturnedQty:decimal SerialNo:string? "
     "ShippedQty:decimal Totalvalue:decimal UnitCost_Acy:decimal UnitPrice:decimal"},
    {"ClientSale",
     "DocumentDate:dateTime DocumentNo:string? Id:string? IsInvoiced:int PayMethodId:string? TotalVAT_LCY:decimal "
     "TotalValue_LCY:decimal"},
    {"ClientSaleHeader",
     "Comment:string? DocumentDate:dateTime DocumentNo:string? Id:string? PostingDate:dateTime PriceIncludingVat:int"},
    {"ClientSaleLine",
     "Description:string? ItemId:string? LineDiscount:decimal LineType:int ProducerCode:string? Quantity:decimal "
     "SalePriceIncVat:int SaleUnitPrice:decimal UnitPrice:decimal"},
    {"RFS", "Header:RFSHeader? Lines:ArrayOfRFSLine?"},
    {"RFSHeader",
     "BonusRestriction:unsignedByte BonusRestrictionComment:string? Bulstat:string? BusinessGroupId:string? "
     "CDCheck:unsignedByte CDCheckDate:dateTime? CDCheckUser:string? CRMContact_id:string? C_BusinessGroupId:string? "
     "C_Datetime:dateTime C_User_Id:string? ClientCars:string? ClientName:string? Comment:string? CompId:string? "
     "CompetingOffers:string? ContragentId:string? DealerId:string? DiscountHistory:string? Email:string? "
     "FDCheck:unsignedByte FDCheckDate:dateTime? FDCheckUser:string? FromDealer:int Id:string? KAMCheck:unsignedByte "
     "KAMCheckDate:dateTime? KAMCheckUser:string? MobileNo:string? MustReadFromDealer:int RFSDate:dateTime "
     "RFSId:string? SalesPerson:string? UserId:string? ValidDate:dateTime?"},
    {"RFSLine",
     "BasicDealerMarjPercent:decimal? C_BusinessGroupId:string? C_DateTime:dateTime? C_User_Id:string? "
     "ClientDiscount:decimal? ClientDiscountVATAmount_LCY:decimal? ClientTotalVAT_LCY:decimal? CompId:string? "
     "DClientDiscount:decimal? DClientDiscountVATAmount_LCY:decimal? DClientTotalVAT_LCY:decimal? "
     "DDealerMarjPercent:decimal? DDealerMarjVATAmount_LCY:decimal? DPriceListAmountVAT:decimal? "
     "DealerMarjPercent:decimal? DealerMarjVATAmount_LCY:decimal? Id:string? LineNo:int? MakeId:string? "
     "MasterId:string? ModelDescription:string? ModelId:string? ModificationNo:string? OfferId:string? "
     "OptionsCode:string? Phase:unsignedByte PriceListAmountVAT:decimal? PurchOptionsValue:decimal? "
     "PurchValue:decimal? Quantity:decimal? TargetMarginalProfitNoVAT:decimal?"},
    {"TestDriveVehicle",
     "AdditionalAccessories:string? BonusDiscount:decimal? Color:string? Comment:string? CounterValue:int? "
     "CrMemoSalesPriceNoVAT:decimal? CrMemoSalesPriceWithVAT:decimal? CrMemoTotalVAT:decimal? "
     "CrMemoTotalValue:decimal? CrMemoWasRequested:unsignedByte CustomerName:string? DateOfRemoval:dateTime? "
     "DealerLocationCode:string? DealerSalesPrice:decimal? DeclaredAccessories:string? DemoDeclarationDate:dateTime? "
     "InvoiceDate:dateTime? InvoiceNo:string? MakeId:string? ModelDescription:string? ModelId:string? "
     "ModificationDescription:string? ModificationNo:string? OriginalCrMemoSalesPriceNoVAT:decimal? Phase:unsignedByte "
     "RegistrationNo:string? RemovedFromTestDriveVehicles:unsignedByte ReportToClientDate:dateTime? "
     "SalesPrice:decimal? SerialNo:string? SrvItemId:string? Status:unsignedByte TBCNo:string? "
     "VehicleType:unsignedByte"},
    {"TestDriveVehicleUpdate",
     "BonusDiscount:decimal? Comment:string? CrMemoSalesPriceNoVAT:decimal? CrMemoSalesPriceWithVAT:decimal? "
     "CrMemoTotalVAT:decimal? CrMemoTotalValue:decimal? CrMemoUserEmail:string? CrMemoWasRequested:unsignedByte "
     "DealerSalesPrice:decimal? InvoiceDate:dateTime? InvoiceNo:string? InvoiceTotalVAT:decimal SalesPrice:decimal? "
     "SrvItemId:string? TBCNo:string?"},
    {"RequestedConfirmedTestDriveVehicle",
     "CrMemoConfirmDate:dateTime? CrMemoConfirmUser_Id:string? CrMemoIsConfirmed:unsignedByte"},
};

// The operations in slot order: inputs and outputs as above, and the output the operation returns as its function
// result when the answer may leave it out (empty: none).
struct TOperationText {
    // Copied to the operation unchanged; the lookups here go by name and do not use it.
    int Slot;
    const char *Name;
    const char *Inputs;
    const char *Outputs;
    // Has two effects: Outcome() looks at this output first, and ImporterService() stops requiring
    // the "<operation>Result" output if it is the one named here. With "result", as in GetRFSById,
    // just the first effect applies.
    const char *Returned;
};
// Names are matched letter by letter and case counts. The operation name also goes into the SOAP
// action and the answer path, and the parameter names are the keys callers pass, so spellings such
// as GetvehicleRequest, or FromAllBG in one operation and FromALLBG in another, cannot be evened
// out here alone.
const TOperationText kOperations[] = {
    {1, "GetItemQty", "username:string? password:string? itemId:string?",
     "GetItemQtyResult:int items:ArrayOfItemQty? errMsg:string?", ""},
    {2, "PlaceOrder", "xmlOrder:string?", "PlaceOrderResult:int documentNo:string? errMsg:string?", ""},
    {3, "CheckPlacedOrder", "username:string? password:string? orderNo:string? contragentOrderNo:string?",
     "CheckPlacedOrderResult:int xmlResult:string? errMsg:string?", ""},
    {4, "GetInvoiceList",
     "username:string? password:string? page:int documentNo:string? startingDate:dateTime? endingDate:dateTime?",
     "GetInvoiceListResult:int invoices:ArrayOfInvoice? totalInvoices:int errMsg:string?", ""},
    {5, "GetCreditMemoList",
     "username:string? password:string? page:int documentNo:string? toInvoiceNo:string? startingDate:dateTime? "
     "endingDate:dateTime?",
     "GetCreditMemoListResult:int totalCreditMemos:int memos:ArrayOfCreditMemo? errMsg:string?", ""},
    {6, "GetOrderList",
     "username:string? password:string? documentNo:string? orderNo:string? startingDate:dateTime? endingDate:dateTime? "
     "page:int",
     "GetOrderListResult:int totalPages:int orders:ArrayOfOrder? errMsg:string?", ""},
    {7, "GetInvoiceLines", "username:string? password:string? documentNo:string?",
     "GetInvoiceLinesResult:int invoiceLines:ArrayOfInvoiceLine? errMsg:string?", ""},
    {8, "GetCreditMemoLines", "username:string? password:string? documentNo:string?",
     "GetCreditMemoLinesResult:int creditMemoLines:ArrayOfCreditMemoLine? errMsg:string?", ""},
    {9, "GetOrderLines", "username:string? password:string? documentNo:string?",
     "GetOrderLinesResult:int orderLines:ArrayOfOrderLine? errMsg:string?", ""},
    {10, "GetProductGroups", "username:string? password:string? groupId:string?",
     "GetProductGroupsResult:int pGroup:ProductGroup? errMsg:string?", ""},
    {11, "GetProductClasses", "username:string? password:string? classId:string?",
     "GetProductClassesResult:int pClass:ProductClass? errMsg:string?", ""},
    {12, "SearchArticle",
     "username:string? password:string? itemId:string? description:string? description2:string? groupId:string? "
     "classId:string? exactSearch:boolean page:int",
     "SearchArticleResult:int items:ArrayOfItemSearch? totalItems:int errMsg:string?", ""},
    {13, "GetSaleLines", "username:string? password:string?",
     "GetSaleLinesResult:int clientSales:ArrayOfClientSale? errMsg:string?", ""},
    {14, "GetSaleLineById", "username:string? password:string? documentId:string? isInvoiced:int",
     "GetSaleLineByIdResult:int clientSaleHeader:ClientSaleHeader? lines:ArrayOfClientSaleLine? errMsg:string?", ""},
    {15, "PingSimple1", "", "PingSimple1Result:int", "PingSimple1Result"},
    {16, "PingSimple2", "", "PingSimple2Result:int outMsg:string?", ""},
    {17, "InsertWarrantyClaim", "username:string? password:string? warrantyXml:string?",
     "InsertWarrantyClaimResult:int xmlResult:string? errMsg:string?", ""},
    {18, "GetClaimStatus", "username:string? password:string? xmlRequest:string?",
     "GetClaimStatusResult:int xmlResult:string? errMsg:string?", ""},
    {19, "GetResourceFileVostrel", "username:string? password:string?",
     "GetResourceFileVostrelResult:int xmlResult:string? errMsg:string?", ""},
    {20, "SetVehicleReservation", "username:string? password:string? xmlRequest:string?",
     "SetVehicleReservationResult:int errMsg:string?", ""},
    {21, "GetVehicleReservation", "username:string? password:string? srvId:string?",
     "GetVehicleReservationResult:int xmlResult:string? errMsg:string?", ""},
    {22, "SetVehicleRequest", "username:string? password:string? xmlRequest:string?",
     "SetVehicleRequestResult:int docId:string? errMsg:string?", ""},
    {23, "GetvehicleRequest", "username:string? password:string? xmlRequest:string?",
     "GetvehicleRequestResult:int xmlResult:string? errMsg:string?", ""},
    {24, "SetVehicleSafekeeping", "username:string? password:string? xmlRequest:string?",
     "SetVehicleSafekeepingResult:int errMsg:string?", ""},
    {25, "GetRepairHistoryHeaaders", "username:string? password:string? vin:string?",
     "GetRepairHistoryHeaadersResult:int xmlResult:string? errMsg:string?", ""},
    {26, "InsertTBCReport", "username:string? password:string? xmlRequest:string?",
     "InsertTBCReportResult:int errMsg:string?", ""},
    {27, "GetTBCReport",
     "username:string? password:string? offerId:string? serialNo:string? contactCode:string? dateFrom:dateTime? "
     "dateTo:dateTime? status:int? FromAllBG:int?",
     "GetTBCReportResult:int xmlResult:string? errMsg:string?", ""},
    {28, "GetTBCReport_Old",
     "username:string? password:string? offerId:string? serialNo:string? contactCode:string? dateFrom:dateTime? "
     "dateTo:dateTime? status:int? FromAllBG:int?",
     "GetTBCReport_OldResult:int xmlResult:string? errMsg:string?", ""},
    {29, "InsertTaluviaReport", "username:string? password:string? xmlRequest:string?",
     "InsertTaluviaReportResult:int errMsg:string?", ""},
    {30, "GetTaluviaReport",
     "username:string? password:string? contractNo:string? serialNo:string? FromALLBG:int? dateFrom:dateTime? "
     "dateTo:dateTime?",
     "GetTaluviaReportResult:int xmlResult:string? errMsg:string?", ""},
    {31, "ImportReportFiles", "str:string? filetype:int file:base64Binary?",
     "ImportReportFilesResult:int errMsg:string? validationResult:int", ""},
    {32, "AddBonusPointsEntry",
     "username:string? password:string? promocardId:string? documentNo:string? documentDate:dateTime Points:decimal "
     "itemTotalValue_VAT:decimal serviceTotalValue_VAT:decimal offerId:string?",
     "AddBonusPointsEntryResult:int messageResult:string?", ""},
    {33, "GetPromoOffers", "", "GetPromoOffersResult:int list:ArrayOfPromoOffer?", ""},
    {34, "GetSubDocuments", "", "GetSubDocumentsResult:ArrayOfSubDocument?", "GetSubDocumentsResult"},
    {35, "PlaceOrderVostrelCustom", "xmlOrder:string?",
     "PlaceOrderVostrelCustomResult:int documentNo:string? errMsg:string? result:int", "result"},
    {36, "GetInvoiceLinesCustomVostrel", "username:string? password:string? documentNo:string?",
     "GetInvoiceLinesCustomVostrelResult:int invoiceLines:ArrayOfInvoiceLine? errMsg:string?", ""},
    {37, "CheckItemPrice", "username:string? password:string? items:ArrayOfItemWithPrice?",
     "CheckItemPriceResult:int errMsg:string? resultItems:ArrayOfCheckItemPriceResult?", ""},
    {38, "CheckItem", "username:string? password:string? items:ArrayOfItemWithoutPrice?",
     "CheckItemResult:int errMsg:string? resultItems:ArrayOfCheckItemAndQtyResult?", ""},
    {39, "InsertRFS", "username:string? password:string? rfs:RFS?",
     "InsertRFSResult:int errMsg:string? rfsId:string? rfsDate:dateTime?", ""},
    {40, "GetRFSById", "rfsId:string?", "GetRFSByIdResult:RFS? errMsg:string? result:int", "result"},
    {41, "GetRFSByUser", "username:string? password:string?",
     "GetRFSByUserResult:ArrayOfRFSHeader? errMsg:string? result:int", "result"},
    {42, "InsertRFSHeaderComment", "rfsId:string? comment:string?", "InsertRFSHeaderCommentResult:int errMsg:string?",
     ""},
    {43, "ChangeRFSMustReadFromDealerValue", "rfsId:string?",
     "ChangeRFSMustReadFromDealerValueResult:int errMsg:string?", ""},
    {44, "RFSHeaderByLineOfferIdAndUser", "offerId:string? username:string? password:string?",
     "RFSHeaderByLineOfferIdAndUserResult:ArrayOfRFSHeader? errMsg:string? result:int", "result"},
    {45, "AddTestDriveVehicle", "username:string? password:string? testDriveVehicles:ArrayOfTestDriveVehicle?",
     "AddTestDriveVehicleResult:int errMsg:string?", ""},
    {46, "UpdateTestDriveVehicle", "username:string? password:string? testDriveVehicles:ArrayOfTestDriveVehicleUpdate?",
     "UpdateTestDriveVehicleResult:int errMsg:string?", ""},
    {47, "GetInvoiceListVehicles",
     "username:string? password:string? page:int documentNo:string? startingDate:dateTime? endingDate:dateTime?",
     "GetInvoiceListVehiclesResult:int invoices:ArrayOfInvoice? totalPages:int errMsg:string?", ""},
    {48, "GetCreditMemoListVehicles",
     "username:string? password:string? page:int documentNo:string? toInvoiceNo:string? startingDate:dateTime? "
     "endingDate:dateTime?",
     "GetCreditMemoListVehiclesResult:int totalPages:int memos:ArrayOfCreditMemo? errMsg:string?", ""},
    {49, "GetInvoiceLinesVehiclesCustomVostrel", "username:string? password:string? documentNo:string?",
     "GetInvoiceLinesVehiclesCustomVostrelResult:int invoiceLines:ArrayOfInvoiceLine? errMsg:string?", ""},
    {50, "GetCreditMemoLinesVehicles", "username:string? password:string? documentNo:string?",
     "GetCreditMemoLinesVehiclesResult:int creditMemoLines:ArrayOfCreditMemoLine? errMsg:string?", ""},
    {51, "GetDebitList",
     "username:string? password:string? page:int documentNo:string? startingDate:dateTime? endingDate:dateTime?",
     "GetDebitListResult:int invoices:ArrayOfInvoice? totalPages:int errMsg:string?", ""},
    {52, "GetRequestedAndConfirmed", "username:string? password:string? vin:string?",
     "GetRequestedAndConfirmedResult:ArrayOfRequestedConfirmedTestDriveVehicle?", "GetRequestedAndConfirmedResult"},

};

// Splits a table text into elements, keeping their order. "Price:decimal?" gives Name "Price",
// Type "decimal" and Nillable true. An empty text, as for the inputs of PingSimple1, gives an
// empty list.
QList<TImporterElement> elements(const char *text)
{
    QList<TImporterElement> out;
    for (const QString &e : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts)) {
        TImporterElement x;
        // The tables must have a colon in each entry: with none, indexOf gives -1 and both Name
        // and Type would become the whole entry.
        const qsizetype colon = e.indexOf(u':');
        x.Name = e.left(colon);
        x.Type = e.mid(colon + 1);
        x.Nillable = x.Type.endsWith(u'?');
        // The mark has to come off, since types are later compared with plain names such as
        // "decimal" and looked up as record names.
        if (x.Nillable) x.Type.chop(1);
        out.append(x);
    }
    return out;
}

// The parsed form of both tables. It is not changed after it is built, which is what lets pointers
// and references into it be handed out.
struct TContract {
    QList<TImporterOperation> Operations;
    // For lookup by name; a hash has no dependable order, so the table order is kept apart in
    // RecordNames.
    QHash<QString, QList<TImporterElement>> Records;
    QStringList RecordNames;
    // Runs parallel to RecordNames: the entry at an index is the array type of the record at the
    // same index.
    QStringList ArrayNames;   // ArrayOf<record>
};

// Builds the contract on the first call and returns the same object from then on; C++ lets one
// thread do the building while others wait. The building code must not call isRecord() or
// itemType(), because they call contract() again before it is finished.
const TContract &contract()
{
    static const TContract c = [] {
        TContract t;
        for (const TRecordText &r : kRecords) {
            const QString name = QString::fromLatin1(r.Name);
            // Record names have to be unique: a second entry with the same name would replace the
            // fields of the first here, yet still be listed twice in RecordNames and ArrayNames.
            t.Records.insert(name, elements(r.Elements));
            t.RecordNames.append(name);
            t.ArrayNames.append(QStringLiteral("ArrayOf") + name);
        }
        for (const TOperationText &o : kOperations) {
            TImporterOperation op;
            op.Slot = o.Slot;
            op.Name = QString::fromLatin1(o.Name);
            op.Inputs = elements(o.Inputs);
            op.Outputs = elements(o.Outputs);
            op.Returned = QString::fromLatin1(o.Returned);
            // Derived from the table, so filling in Returned is all it takes to let an operation's
            // own result be missing.
            op.ReturnedMayBeAbsent = !op.Returned.isEmpty();
            t.Operations.append(op);
        }
        return t;
    }();
    return c;
}

// True for the names in kRecords alone. Simple types, ArrayOf types and BaseFault, which is
// described separately in ImporterService(), give false.
bool isRecord(const QString &type)
{
    return contract().Records.contains(type);
}

// Gives the record type inside an array type, or an empty string that callers read as "not an
// array". "ArrayOfInvoice" gives "Invoice"; "int" gives nothing, and so does "ArrayOf" followed by
// a name that is not in kRecords.
QString itemType(const QString &type)
{
    if (!type.startsWith(QLatin1String("ArrayOf"))) return QString();
    // 7 is the length of "ArrayOf".
    const QString item = type.mid(7);
    return isRecord(item) ? item : QString();
}

// Turns parsed elements into a SOAP record type, keeping their order and nillable marks. The
// namespace is a parameter because BaseFault is in a different one from the data records.
TSoapType soapRecord(const QString &name, const QList<TImporterElement> &fields, const QString &ns)
{
    TSoapType t;
    t.Name = name;
    t.Namespace = ns;
    for (const TImporterElement &e : fields) t.Fields.append({e.Name, e.Type, QString(), e.Nillable});
    return t;
}

// ---- answers ----

QVariant typed(const QString &type, const QVariant &v);

// Converts the fields that the contract knows and drops the rest. A field missing from the input
// stays missing in the result, so contains() still tells it apart from one that came as nil. It
// works together with typed(), which calls it for records and is called back for each field
// present.
QVariantMap typedRecord(const QString &type, const QVariantMap &m)
{
    QVariantMap out;
    for (const TImporterElement &e : contract().Records.value(type))
        if (m.contains(e.Name)) out.insert(e.Name, typed(e.Type, m.value(e.Name)));
    return out;
}

// Converts a value to the Qt type that suits its contract type, going down through records and
// arrays. ImporterValues() checks the value first; this function reports no errors itself, and an
// unreadable int would simply become 0.
QVariant typed(const QString &type, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        // Lets callers loop over the result without a nil check. A nil record or simple value
        // becomes an invalid QVariant instead.
        if (!itemType(type).isEmpty()) return QVariantList();   // a nil array is an empty one
        return QVariant();
    }
    // Types that contain themselves, such as ProductGroup with its Children, end the recursion
    // where the data ends.
    if (isRecord(type)) return typedRecord(type, v.toMap());
    const QString item = itemType(type);
    if (!item.isEmpty()) {
        QVariantList out;
        for (const QVariant &x : v.toList()) out.append(typed(item, x));
        return out;
    }
    const QString text = v.toString();
    // Surrounding blanks are dropped first: " 12 " gives 12.
    if (type == QLatin1String("int") || type == QLatin1String("unsignedByte")) return text.trimmed().toInt();
    if (type == QLatin1String("boolean")) {
        const QString t = text.trimmed();
        // XML Schema allows both spellings for true, "true" and "1"; other text counts as false.
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    // Stays text so that no digits are lost to binary floating point: "12.50" remains "12.50".
    // Callers convert it with whatever precision they need.
    if (type == QLatin1String("decimal")) return text.trimmed();
    // Milliseconds are read when present. Text that is not an ISO date and time gives an invalid
    // QDateTime.
    if (type == QLatin1String("dateTime")) return QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (type == QLatin1String("base64Binary")) return QByteArray::fromBase64(text.toLatin1());
    // Strings, unlike the types above, keep their leading and trailing blanks.
    return text;
}

// ---- requests ----

[[noreturn]] void refuse(const QString &text)
{
    // Input checks in this part all leave through here. Because the function is marked as not
    // returning, the callers can go on to use the pointer they have just tested, as
    // operationOrRefuse() does with op and checkKeys() with f.
    throw EImporterAPIError(text);
}

// Refuses a record key that is no element of its type (at any depth); a value of a wrong kind is refused by the
// envelope writer.
void checkKeys(const QString &type, const QVariant &v, const QString &where)
{
    // A nil has no keys to check. Whether nil is allowed at all is decided in requestArgs() for
    // the parameters themselves, not here for the fields inside them.
    if (!v.isValid() || v.isNull()) return;
    if (isRecord(type)) {
        const QList<TImporterElement> fields = contract().Records.value(type);
        const QVariantMap m = v.toMap();
        // Goes through the keys the caller supplied, so it finds unknown keys but says nothing
        // about fields left out.
        for (auto i = m.cbegin(); i != m.cend(); ++i) {
            // Points into the local copy in fields, which therefore has to outlive the use of f
            // below.
            const TImporterElement *f = nullptr;
            for (const TImporterElement &e : fields)
                if (e.Name == i.key()) f = &e;
            // The path shows where the key was found. For an unknown key in the first line of an
            // RFS it reads "rfs.Lines[1]": the parameter name, the field, then the position in the
            // list.
            if (!f) refuse(QStringLiteral("„%1“ не е елемент на %2 (%3)").arg(i.key(), type, where));
            checkKeys(f->Type, i.value(), where + u'.' + i.key());
        }
        return;
    }
    const QString item = itemType(type);
    if (!item.isEmpty()) {
        const QVariantList l = v.toList();
        // Positions are counted from 1 for the reader of the message. The two chained arg() calls
        // work because the path holds nothing but contract names and positions, a key being added
        // to it after it was recognised, so it cannot bring in a "%" marker of its own.
        for (int i = 0; i < l.size(); ++i) checkKeys(item, l.at(i), QStringLiteral("%1[%2]").arg(where).arg(i + 1));
    }
}

// Checks the caller's inputs and returns a map with an entry for every input of the operation. For
// GetInvoiceList, leaving out documentNo puts a nil in the map, while leaving out page is refused,
// since page is not nillable.
QVariantMap requestArgs(const TImporterOperation &op, const QVariantMap &inputs)
{
    // This pass is needed because the one below asks for contract names: a misspelt key would
    // otherwise be dropped and its parameter sent as nil.
    for (auto i = inputs.cbegin(); i != inputs.cend(); ++i) {
        bool known = false;
        for (const TImporterElement &e : op.Inputs) known = known || e.Name == i.key();
        if (!known) refuse(QStringLiteral("Операцията %1 няма параметър „%2“").arg(op.Name, i.key()));
    }
    QVariantMap args;
    for (const TImporterElement &e : op.Inputs) {
        if (!inputs.contains(e.Name)) {
            if (!e.Nillable) refuse(QStringLiteral("Операцията %1 изисква параметъра „%2“").arg(op.Name, e.Name));
            args.insert(e.Name, QVariant());   // nil
            continue;
        }
        const QVariant v = inputs.value(e.Name);
        // A parameter given as nil is treated like a missing one: allowed where the contract says
        // nillable, refused elsewhere.
        if ((!v.isValid() || v.isNull()) && !e.Nillable)
            refuse(QStringLiteral("Параметърът „%1“ на операцията %2 не може да бъде празен").arg(e.Name, op.Name));
        checkKeys(e.Type, v, e.Name);
        args.insert(e.Name, v);
    }
    return args;
}

// The returned reference points into the shared contract and stays valid while the program runs,
// so callers may hold it without copying.
const TImporterOperation &operationOrRefuse(const QString &name)
{
    const TImporterOperation *op = ImporterOperation(name);
    if (!op) refuse(QStringLiteral("Услугата на вносителя няма операция „%1“").arg(name));
    return *op;
}

}   // namespace

// Finds an output by its exact name, or returns nullptr when the operation has none such. The
// pointer leads into Outputs and is good as long as this operation exists and that list is not
// changed.
const TImporterElement *TImporterOperation::Output(const QString &Name) const
{
    for (const TImporterElement &e : Outputs)
        if (e.Name == Name) return &e;
    return nullptr;
}

// In table order, which is also slot order.
const QList<TImporterOperation> &ImporterOperations()
{
    return contract().Operations;
}

// Returns nullptr for an unknown name; operationOrRefuse() is the variant that throws. The pointer
// leads into the shared contract, so the caller must not delete it.
const TImporterOperation *ImporterOperation(const QString &Name)
{
    for (const TImporterOperation &o : contract().Operations)
        if (o.Name == Name) return &o;
    return nullptr;
}

// Gives the fields in wire order. Anything that is not a record name, an ArrayOf type included,
// gives an empty list.
QList<TImporterElement> ImporterRecordElements(const QString &Type)
{
    return contract().Records.value(Type);
}

// Empty for a type that is not an array of a known record.
QString ImporterArrayItemType(const QString &Type)
{
    return itemType(Type);
}

QStringList ImporterRecordTypes()
{
    return contract().RecordNames;
}

QStringList ImporterArrayTypes()
{
    return contract().ArrayNames;
}

// Translates the contract into the description that the general SOAP code works from. It is built
// on the first call and shared afterwards, so changes to the tables reach requests, answers and
// checks together.
const TSoapService &ImporterService()
{
    static const TSoapService service = [] {
        TSoapService s;
        s.Name = QStringLiteral("VostrelDMSAPI");
        // The same address that GetICorvanAPI() uses when it gets no address and UseWSDL is false.
        s.DefaultUrl = kImporterDefaultHost + QStringLiteral("/CorvanAPI.svc/CorvanAPI");
        s.Namespace = kImporterNamespace;
        s.AnswerNamespace = kImporterNamespace;
        s.Version = TSoapVersion::Soap11;
        for (const QString &name : contract().RecordNames) {
            // Each record adds two types, itself and its array. The array's items are elements
            // named after the record, so ArrayOfInvoice holds Invoice elements.
            s.Types.append(soapRecord(name, contract().Records.value(name), kImporterDataNamespace));
            TSoapType a;
            a.Name = QStringLiteral("ArrayOf") + name;
            a.Namespace = kImporterDataNamespace;
            a.ItemName = name;
            a.ItemType = name;
            s.Types.append(a);
        }
        // Kept out of kRecords because it has its own namespace and is not part of any operation.
        // ImporterValues() refers to it by this name when it checks the detail of a fault.
        s.Types.append(soapRecord(QStringLiteral("BaseFault"),
                                  elements("AdditionalData:string? FaultMessage:string? FaultType:string?"),
                                  kImporterFaultNamespace));
        s.FaultDetailPath = QStringLiteral("detail/BaseFault");
        for (const TImporterOperation &o : contract().Operations) {
            TSoapOperation op;
            op.Name = o.Name;
            // For GetItemQty this is the service namespace followed by "/GetItemQty".
            op.Action = kImporterNamespace + u'/' + o.Name;
            for (const TImporterElement &e : o.Inputs) op.Params.append({e.Name, e.Type, QString(), e.Nillable});
            for (const TImporterElement &e : o.Outputs) {
                TSoapResult r;
                r.Name = e.Name;
                // Outputs are looked for under the response element, for example
                // "GetItemQtyResponse/errMsg".
                r.Path = o.Name + QStringLiteral("Response/") + e.Name;
                // Records and arrays have child elements and are read as structures; everything
                // else is read as text and converted later by typed().
                r.Kind =
                    isRecord(e.Type) || !itemType(e.Type).isEmpty() ? TSoapResultKind::Record : TSoapResultKind::Text;
                // The outcome stands in every answer unless the operation returns it and the answer may leave it out.
                r.Required = !e.Nillable && e.Name == o.Name + QStringLiteral("Result") &&
                    !(o.ReturnedMayBeAbsent && o.Returned == e.Name);
                // So GetItemQtyResult is required, errMsg is not because of its name, and
                // PingSimple1Result is not because the table names it as Returned.
                // PlaceOrderVostrelCustomResult stays required, since the output named there is
                // "result".
                op.Results.append(r);
            }
            // The importer answers within a minute or is treated as unreachable (VostrelDMSAPITimeoutMs).
            op.TimeoutMs = 60000;
            s.Operations.append(op);
        }
        return s;
    }();
    return service;
}

// Turns a raw SOAP answer into checked and converted values, or throws. Faults are handled first,
// then other failures, then the outputs one by one. An unknown operation name is refused before
// the answer is looked at.
TImporterAnswer ImporterValues(const QString &Operation, const TSoapAnswer &Answer)
{
    const TSoapService &s = ImporterService();
    const TImporterOperation &op = operationOrRefuse(Operation);
    if (Answer.Status == TSoapStatus::Fault) {
        // A fault with the BaseFault record as its detail is the service's own; any other is a failure like the rest.
        QVariant detail = Answer.FaultDetail;
        // The detail has to be present and match the BaseFault type; an empty error text from the
        // check means that it does. Otherwise the fault goes out below as a plain
        // EImporterAPIError with the message alone.
        if (!Answer.FaultDetail.isEmpty() &&
            CheckSoapValue(s, QStringLiteral("BaseFault"), detail, QStringLiteral("BaseFault"), true).isEmpty()) {
            EImporterBaseFault e(Answer.Message());
            // Gives the catcher the fault's separate fields next to the message text.
            e.Detail = detail.toMap();
            throw e;
        }
        throw EImporterAPIError(Answer.Message());
    }
    if (!Answer.Ok()) throw EImporterAPIError(Answer.Message());
    TImporterAnswer a;
    a.Operation = Operation;
    // Follows the contract, not the answer, so values that the contract does not list are left out
    // of the result.
    for (const TImporterElement &out : op.Outputs) {
        // An output that did not arrive gets no entry, and Values.contains() can still tell it
        // from a nil one.
        if (!Answer.Values.contains(out.Name)) continue;
        QVariant v = Answer.Values.value(out.Name);
        // Must come before typed(), which would quietly turn an unreadable number into 0. One bad
        // output fails the whole answer.
        const QString e = CheckSoapValue(s, out.Type, v, out.Name, out.Nillable);
        if (!e.isEmpty()) throw EImporterAPIError(e);
        a.Values.insert(out.Name, typed(out.Type, v));
    }
    return a;
}

// Builds the request envelope without sending it. The inputs pass through the same requestArgs()
// as in Call(), so both refuse the same mistakes with the same messages.
QByteArray ImporterEnvelope(const QString &Operation, const QVariantMap &Inputs)
{
    const TImporterOperation &op = operationOrRefuse(Operation);
    const QVariantMap args = requestArgs(op, Inputs);
    try {
        // The pointer can be dereferenced because the name was found in the contract above, and
        // the service lists every operation of the contract.
        return SoapEnvelope(ImporterService(), *ImporterService().Operation(Operation), args);
    } catch (const EImporterAPIError &) {
        // Already the type callers expect, so it is passed on unchanged instead of being rebuilt
        // from its text by the handler below.
        throw;
    } catch (const std::exception &e) {
        // Gives refusals by the envelope writer, such as a value of the wrong kind, the same
        // exception type as those from requestArgs().
        throw EImporterAPIError(QString::fromUtf8(e.what()));
    }
}

// Finds the number that tells how the operation went. The output named in Returned comes first if
// it is an int: GetRFSById reads "result". Otherwise it is "<operation>Result", as in
// GetItemQtyResult. If neither is an int, as with GetSubDocuments, which returns a list, or if the
// operation is unknown, the outcome is 0.
int TImporterAnswer::Outcome() const
{
    const TImporterOperation *op = ImporterOperation(Operation);
    if (!op) return 0;
    QString name = op->Returned;
    const TImporterElement *e = name.isEmpty() ? nullptr : op->Output(name);
    // Covers both an empty Returned and one that names a record or a list.
    if (!e || e->Type != QLatin1String("int")) {
        name = Operation + QStringLiteral("Result");
        e = op->Output(name);
    }
    if (!e || e->Type != QLatin1String("int")) return 0;
    // An outcome missing from the answer also reads as 0.
    return Values.value(name).toInt();
}

// Empty for an output that is missing or nil. This is also the way to read a decimal, which is
// stored as text.
QString TImporterAnswer::Text(const QString &Name) const
{
    return Values.value(Name).toString();
}

// Gives 0 for a missing or nil output, so 0 alone does not prove that a value came. A decimal such
// as "12.50" also gives 0, because its text is not a whole number.
int TImporterAnswer::Int(const QString &Name) const
{
    return Values.value(Name).toInt();
}

// Invalid when the output is missing, nil or not readable as a date; test isValid() before using
// it.
QDateTime TImporterAnswer::DateTime(const QString &Name) const
{
    return Values.value(Name).toDateTime();
}

// An empty map when the output is missing or nil.
QVariantMap TImporterAnswer::Record(const QString &Name) const
{
    return Values.value(Name).toMap();
}

// Empty for a missing or nil array. A nil item inside the array becomes an empty map, so the count
// and the positions match the answer.
QList<QVariantMap> TImporterAnswer::Records(const QString &Name) const
{
    QList<QVariantMap> out;
    for (const QVariant &v : Values.value(Name).toList()) out.append(v.toMap());
    return out;
}

// Applies the success rule of the operation to its outcome. The same number can mean opposite
// things: 0 is success for GetItemQty and failure for GetRFSById. A new operation falls under the
// last rule, success at 0, unless it is added to one of the cases above it.
bool TImporterAnswer::Succeeded() const
{
    const int o = Outcome();
    // Here 0 and negative numbers are failures.
    if (Operation == QLatin1String("AddBonusPointsEntry")) return o >= 1;
    // Only -1 is a failure; 0 and all other numbers count as success.
    if (Operation == QLatin1String("InsertRFS")) return o != -1;
    static const QStringList one = {QStringLiteral("GetRFSById"),
                                    QStringLiteral("GetRFSByUser"),
                                    QStringLiteral("RFSHeaderByLineOfferIdAndUser"),
                                    QStringLiteral("InsertRFSHeaderComment"),
                                    QStringLiteral("AddTestDriveVehicle"),
                                    QStringLiteral("UpdateTestDriveVehicle")};
    // For these six, 1 alone is success, so a missing outcome, read as 0, counts as failure.
    if (one.contains(Operation)) return o == 1;
    // Read without an outcome: the change of the read mark, and the two lists returned on their own.
    static const QStringList untested = {QStringLiteral("ChangeRFSMustReadFromDealerValue"),
                                         QStringLiteral("GetRequestedAndConfirmed"), QStringLiteral("GetSubDocuments")};
    if (untested.contains(Operation)) return true;
    return o == 0;
}

// AddBonusPointsEntry has no errMsg among its outputs and puts its text in messageResult.
// Operations with neither, such as GetPromoOffers, give an empty text.
QString TImporterAnswer::ErrorText() const
{
    return Text(Operation == QLatin1String("AddBonusPointsEntry") ? QStringLiteral("messageResult")
                                                                  : QStringLiteral("errMsg"));
}

// The general message comes first and the service's own text on the next line. The line break is
// there even when the service sent no text. It does not look at Succeeded(), so the caller has to
// ask that first.
QString TImporterAnswer::FailureText() const
{
    return MessageTextOr(QStringLiteral("inf_OperationError"), QStringLiteral("Операцията приключи с грешка.")) +
        u'\n' + ErrorText();
}

// Makes one call to the address of this object. The name and the inputs are checked before
// anything is sent, so a refused request does not reach the service. A normal return means that
// the answer was well formed, not that the operation succeeded; Succeeded() tells that.
TImporterAnswer TCorvanAPI::Call(const QString &Operation, const QVariantMap &Inputs) const
{
    const TImporterOperation &op = operationOrRefuse(Operation);
    const QVariantMap args = requestArgs(op, Inputs);
    return ImporterValues(Operation, SoapCallAt(ImporterService(), m_url, Operation, args));
}

// A given address wins and UseWSDL is then ignored. Without one, UseWSDL just picks between two
// default addresses: no WSDL is read here, and the contract comes from the tables either way.
TCorvanAPI GetICorvanAPI(bool UseWSDL, const QString &Addr)
{
    if (!Addr.isEmpty()) return TCorvanAPI(Addr);
    return TCorvanAPI(kImporterDefaultHost +
                      (UseWSDL ? QStringLiteral("/CorvanAPI.svc?wsdl") : QStringLiteral("/CorvanAPI.svc/CorvanAPI")));
}

}   // namespace VostrelDMSAPI
