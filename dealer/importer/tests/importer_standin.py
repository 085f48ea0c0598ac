# A second implementation of the importer's API, made with spyne, for the client's tests: a few operations of the
# contract with the record types they carry, declared here on their own. spyne validates every request against the
# schema it derives from these declarations (lxml): an element out of order, in another namespace, a nil where the
# element is plain or a value its type does not take comes back as a fault. The answers come from spyne's own
# serializer. Listens on 127.0.0.1 (a free port, printed as the first line) until its standard input closes.
#
#   python3 importer_standin.py
import base64
import datetime
import sys
import threading
from decimal import Decimal as D
from wsgiref.simple_server import WSGIRequestHandler, make_server

from spyne import Application, ComplexModel, rpc, ServiceBase
from spyne.model.binary import ByteArray
from spyne.model.complex import Array, SelfReference
from spyne.model.primitive import Boolean, DateTime, Decimal, Integer, Unicode, UnsignedByte
from spyne.protocol.soap import Soap11
from spyne.server.wsgi import WsgiApplication

SERVICE_NS = "http://api.vostrel.bg/CorvanAPI_VKLD"
DATA_NS = "http://schemas.datacontract.org/2004/07/CorvanAPI.OM"

PASSWORD = "дилър<&>парола"

SCALARS = {
    "string": Unicode,
    "int": Integer,
    "boolean": Boolean,
    "unsignedByte": UnsignedByte,
    "decimal": Decimal,
    "dateTime": DateTime,
}

TYPES = {}


def record(name, elements):
    """A data-contract record: elements "Name:type" in wire order, "?" after a nillable type. Every element is
    optional (minOccurs 0); only the nillable ones may be nil."""
    info = []
    for e in elements.split():
        n, t = e.split(":")
        nillable = t.endswith("?")
        t = t.rstrip("?")
        if t.startswith("ArrayOf"):
            base = TYPES.get(t) or array(t[7:])
        else:
            base = SCALARS.get(t) or TYPES[t]
        info.append((n, base.customize(min_occurs=0, nillable=nillable)))
    cls = type(name, (ComplexModel,), {"__namespace__": DATA_NS, "__type_name__": name, "_type_info": info})
    TYPES[name] = cls
    return cls


def array(item):
    name = "ArrayOf" + item
    if name in TYPES:
        return TYPES[name]
    if item not in TYPES:
        # A recursive record (the catalogue trees): declared before its own array is complete.
        raise KeyError(item)
    cls = type(name, (ComplexModel,), {
        "__namespace__": DATA_NS, "__type_name__": name,
        "_type_info": [(item, TYPES[item].customize(min_occurs=0, max_occurs="unbounded", nillable=True))]})
    TYPES[name] = cls
    return cls


Invoice = record("Invoice", "Comment:string? Currency_Id:string? DocumentDate:dateTime DocumentNo:string? "
                 "Downloaded:unsignedByte DueDate:dateTime GlobalInvoiceNo:string? Id:string? Payment:string? "
                 "Remaining:decimal SubDocumentName:string? ToInvoiceNo:string? TotalVAT:decimal TotalValue:decimal")
ArrayOfInvoice = array("Invoice")
RFSHeader = record("RFSHeader", "BonusRestriction:unsignedByte BonusRestrictionComment:string? Bulstat:string? "
                   "BusinessGroupId:string? CDCheck:unsignedByte CDCheckDate:dateTime? CDCheckUser:string? "
                   "CRMContact_id:string? C_BusinessGroupId:string? C_Datetime:dateTime C_User_Id:string? "
                   "ClientCars:string? ClientName:string? Comment:string? CompId:string? CompetingOffers:string? "
                   "ContragentId:string? DealerId:string? DiscountHistory:string? Email:string? "
                   "FDCheck:unsignedByte FDCheckDate:dateTime? FDCheckUser:string? FromDealer:int Id:string? "
                   "KAMCheck:unsignedByte KAMCheckDate:dateTime? KAMCheckUser:string? MobileNo:string? "
                   "MustReadFromDealer:int RFSDate:dateTime RFSId:string? SalesPerson:string? UserId:string? "
                   "ValidDate:dateTime?")
RFSLine = record("RFSLine", "BasicDealerMarjPercent:decimal? C_BusinessGroupId:string? C_DateTime:dateTime? "
                 "C_User_Id:string? ClientDiscount:decimal? ClientDiscountVATAmount_LCY:decimal? "
                 "ClientTotalVAT_LCY:decimal? CompId:string? DClientDiscount:decimal? "
                 "DClientDiscountVATAmount_LCY:decimal? DClientTotalVAT_LCY:decimal? DDealerMarjPercent:decimal? "
                 "DDealerMarjVATAmount_LCY:decimal? DPriceListAmountVAT:decimal? DealerMarjPercent:decimal? "
                 "DealerMarjVATAmount_LCY:decimal? Id:string? LineNo:int? MakeId:string? MasterId:string? "
                 "ModelDescription:string? ModelId:string? ModificationNo:string? OfferId:string? "
                 "OptionsCode:string? Phase:unsignedByte PriceListAmountVAT:decimal? PurchOptionsValue:decimal? "
                 "PurchValue:decimal? Quantity:decimal? TargetMarginalProfitNoVAT:decimal?")
RFS = record("RFS", "Header:RFSHeader? Lines:ArrayOfRFSLine?")
TestDriveVehicle = record(
    "TestDriveVehicle", "AdditionalAccessories:string? BonusDiscount:decimal? Color:string? Comment:string? "
    "CounterValue:int? CrMemoSalesPriceNoVAT:decimal? CrMemoSalesPriceWithVAT:decimal? CrMemoTotalVAT:decimal? "
    "CrMemoTotalValue:decimal? CrMemoWasRequested:unsignedByte CustomerName:string? DateOfRemoval:dateTime? "
    "DealerLocationCode:string? DealerSalesPrice:decimal? DeclaredAccessories:string? DemoDeclarationDate:dateTime? "
    "InvoiceDate:dateTime? InvoiceNo:string? MakeId:string? ModelDescription:string? ModelId:string? "
    "ModificationDescription:string? ModificationNo:string? OriginalCrMemoSalesPriceNoVAT:decimal? "
    "Phase:unsignedByte RegistrationNo:string? RemovedFromTestDriveVehicles:unsignedByte "
    "ReportToClientDate:dateTime? SalesPrice:decimal? SerialNo:string? SrvItemId:string? Status:unsignedByte "
    "TBCNo:string? VehicleType:unsignedByte")
ArrayOfTestDriveVehicle = array("TestDriveVehicle")
ItemWithPrice = record("ItemWithPrice", "DealerLine_Id:string? Description:string? ItemId:string? Price:decimal "
                       "Quantity:decimal")
ArrayOfItemWithPrice = array("ItemWithPrice")
CheckItemPriceResult = record(
    "CheckItemPriceResult", "Comp_Id:string? DealerUnitPriceNoVATWithDisc:decimal? Description:string? Id:string? "
    "Item_Id:string? MissingItem:int Quantity:decimal? VostrelUnitPriceNoVATWithDisc:decimal?")
ArrayOfCheckItemPriceResult = array("CheckItemPriceResult")

# The catalogue tree refers to itself through its array of children.
class ProductGroup(ComplexModel):
    __namespace__ = DATA_NS
    __type_name__ = "ProductGroup"
    _type_info = [("Caption", Unicode(min_occurs=0)), ("Children", Array(SelfReference).customize(min_occurs=0)),
                  ("Id", Unicode(min_occurs=0)), ("Parent_Id", Unicode(min_occurs=0))]


class VostrelDMSAPI(ServiceBase):
    @rpc(Unicode, Unicode, Integer(nillable=False), Unicode, DateTime, DateTime,
         _returns=(Integer, ArrayOfInvoice, Integer, Unicode),
         _out_variable_names=("GetInvoiceListResult", "invoices", "totalInvoices", "errMsg"))
    def GetInvoiceList(ctx, username, password, page, documentNo, startingDate, endingDate):
        if password != PASSWORD:
            return -1, None, 0, "Грешно потребителско име или парола за " + (username or "")
        span = "%s..%s" % (startingDate.date().isoformat() if startingDate else "nil",
                           endingDate.date().isoformat() if endingDate else "nil")
        first = Invoice(Comment=span, Currency_Id="BGN", DocumentDate=datetime.datetime(2026, 12, 1, 9, 30),
                        DocumentNo="Ф-0001", Downloaded=1, DueDate=datetime.datetime(2026, 12, 31),
                        Id="INV-1", Remaining=D("120.50"), TotalVAT=D("24.10"), TotalValue=D("144.60"))
        second = Invoice(Comment=None, DocumentDate=datetime.datetime(2026, 12, 2), DocumentNo="Ф-0002",
                         Downloaded=0, Id="INV-2", Remaining=D("0"), TotalVAT=D("0.00"), TotalValue=D("-3.5"))
        return 0, ArrayOfInvoice(Invoice=[first, second]), 2 + page, ""

    @rpc(Unicode, Unicode, RFS, _returns=(Integer, Unicode, Unicode, DateTime),
         _out_variable_names=("InsertRFSResult", "errMsg", "rfsId", "rfsDate"))
    def InsertRFS(ctx, username, password, rfs):
        if password != PASSWORD:
            return -1, "Невалиден потребител", None, None
        h = rfs.Header
        lines = rfs.Lines.RFSLine if rfs.Lines is not None and rfs.Lines.RFSLine else []
        quantities = "+".join(str(line.Quantity) for line in lines)
        return 5, "", "%s|%s|%s|%d|%s" % (h.Bulstat, h.ClientName, h.FromDealer, len(lines), quantities), \
            datetime.datetime(2026, 12, 16, 14, 5, 0)

    @rpc(Unicode, Unicode, Unicode, Unicode, DateTime(nillable=False), Decimal(nillable=False),
         Decimal(nillable=False), Decimal(nillable=False), Unicode,
         _returns=(Integer, Unicode), _out_variable_names=("AddBonusPointsEntryResult", "messageResult"))
    def AddBonusPointsEntry(ctx, username, password, promocardId, documentNo, documentDate, Points,
                            itemTotalValue_VAT, serviceTotalValue_VAT, offerId):
        if not promocardId:
            return 0, "Няма такава карта"
        return 1, "%s|%s|%s|%s|%s|%s" % (promocardId, documentDate.date().isoformat(), Points, itemTotalValue_VAT,
                                         serviceTotalValue_VAT, offerId)

    @rpc(Unicode, Unicode, ArrayOfTestDriveVehicle, _returns=(Integer, Unicode),
         _out_variable_names=("AddTestDriveVehicleResult", "errMsg"))
    def AddTestDriveVehicle(ctx, username, password, testDriveVehicles):
        vehicles = testDriveVehicles.TestDriveVehicle if testDriveVehicles else []
        return 1, ";".join("%s/%s/%s/%s" % (v.SerialNo, v.Phase, v.CrMemoWasRequested,
                                            v.DateOfRemoval.date().isoformat() if v.DateOfRemoval else "-")
                           for v in vehicles)

    @rpc(Unicode, Unicode, ArrayOfItemWithPrice, _returns=(Integer, Unicode, ArrayOfCheckItemPriceResult),
         _out_variable_names=("CheckItemPriceResult", "errMsg", "resultItems"))
    def CheckItemPrice(ctx, username, password, items):
        out = []
        for i in items.ItemWithPrice:
            missing = 1 if i.ItemId == "НЯМА" else 0
            out.append(CheckItemPriceResult(
                Id=i.DealerLine_Id, Item_Id=i.ItemId, MissingItem=missing, Quantity=i.Quantity,
                DealerUnitPriceNoVATWithDisc=i.Price,
                VostrelUnitPriceNoVATWithDisc=None if missing else i.Price * D("0.9")))
        return 0, None, ArrayOfCheckItemPriceResult(CheckItemPriceResult=out)

    @rpc(Unicode, Unicode, Unicode, Unicode, Unicode, DateTime, DateTime, Integer, Integer,
         _returns=(Integer, Unicode, Unicode), _out_variable_names=("GetTBCReportResult", "xmlResult", "errMsg"))
    def GetTBCReport(ctx, username, password, offerId, serialNo, contactCode, dateFrom, dateTo, status, FromAllBG):
        xml = ("<?xml version=\"1.0\" encoding=\"utf-8\"?><Reports><Report><Id>%s</Id><SerialNo>%s</SerialNo>"
               "<DealerName>Автокъща „Север“ &amp; С-ие</DealerName></Report></Reports>") % (offerId, serialNo)
        return 0, base64.b64encode(xml.encode("utf-8")).decode("ascii"), None

    @rpc(Unicode, Unicode, Unicode, _returns=(Integer, ProductGroup, Unicode),
         _out_variable_names=("GetProductGroupsResult", "pGroup", "errMsg"))
    def GetProductGroups(ctx, username, password, groupId):
        leaf = ProductGroup(Caption="Маслени филтри", Id="3", Parent_Id="2")
        mid = ProductGroup(Caption="Филтри", Id="2", Parent_Id=groupId,
                           Children=[leaf])
        return 0, ProductGroup(Caption="Всички", Id=groupId, Children=[mid]), None

    @rpc(Unicode, Integer(nillable=False), ByteArray, _returns=(Integer, Unicode, Integer),
         _out_variable_names=("ImportReportFilesResult", "errMsg", "validationResult"))
    def ImportReportFiles(ctx, str, filetype, file):
        data = b"".join(file) if file else b""
        return 0, "%s|%d|%s" % (str, filetype, data.decode("utf-8")), len(data)


class QuietHandler(WSGIRequestHandler):
    def log_message(self, *args):
        pass


def main():
    app = Application([VostrelDMSAPI], tns=SERVICE_NS, name="CorvanAPI",
                      in_protocol=Soap11(validator="lxml"), out_protocol=Soap11())
    server = make_server("127.0.0.1", 0, WsgiApplication(app), handler_class=QuietHandler)
    print(server.server_port, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
