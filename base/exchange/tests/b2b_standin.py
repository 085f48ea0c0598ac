# A second implementation of the partners' B2B service and of the courier's SOAP service, made with spyne, for the
# clients' tests: it validates every request against the schema it derives from its own declarations (lxml), so
# an envelope the client writes wrongly comes back as a fault, and answers from its own serializer. Listens on
# 127.0.0.1 (a free port, printed as the first line) until its standard input closes.
#
#   python3 b2b_standin.py corvan|speedy [port]   (port 0, the default, picks a free one)
import base64
import datetime
import sys
import threading
from wsgiref.simple_server import WSGIRequestHandler, make_server

from lxml import etree
from spyne import Application, ComplexModel, Fault, rpc, ServiceBase
from spyne.model.complex import Array, SelfReference
from spyne.model.binary import ByteArray
from spyne.model.primitive import Boolean, DateTime, Decimal, Integer, Long, UnsignedByte, Unicode
from spyne.protocol.soap import Soap11
from spyne.server.wsgi import WsgiApplication

CORVAN_NS = "http://www.corvan.bg/CorvanAPI"
DATA_NS = "http://schemas.datacontract.org/2004/07/CorvanAPI.OM"
ORDER_NS = "http://www.corvan.bg/CorvanAPI/Order.xsd"
SPEEDY_NS = "http://ws.courier.corvan.bg/"


class ItemQty(ComplexModel):
    __namespace__ = DATA_NS
    __type_name__ = "ItemQty"
    _type_info = [
        ("Currency_Id", Unicode),
        ("DiscountedPrice", Decimal),
        ("FreeQty", Decimal),
        ("FreeQtyBG", Decimal),
        ("ItemId", Unicode),
        ("Price", Decimal),
    ]


def data_type(name, fields):
    return type(name, (ComplexModel,), {"__namespace__": DATA_NS, "__type_name__": name, "_type_info": fields})


ProductGroup = data_type("ProductGroup", [("Caption", Unicode), ("Children", Array(SelfReference)),
                                          ("Id", Unicode), ("Parent_Id", Unicode)])
ProductClass = data_type("ProductClass", [("Caption", Unicode), ("Children", Array(SelfReference)),
                                          ("Id", Unicode), ("Parent_Id", Unicode)])
Order = data_type("Order", [("Comment", Unicode), ("ContragentOrderNo", Unicode), ("Currency_Id", Unicode),
                            ("DocumentDate", DateTime), ("DocumentNo", Unicode), ("Id", Unicode),
                            ("OrderNo", Unicode), ("RequestedDeliveryDate", DateTime),
                            ("RequestedDeliveryTime", DateTime), ("TotalValue", Decimal), ("TotalVat", Decimal)])
CreditMemo = data_type("CreditMemo", [("Currency_Id", Unicode), ("DocumentDate", DateTime), ("DocumentNo", Unicode),
                                      ("GlobalCrMemoNo", Unicode), ("Id", Unicode), ("ToInvoiceDate", DateTime),
                                      ("ToInvoiceNo", Unicode), ("TotalVAT", Decimal), ("TotalValue", Decimal)])
OrderLine = data_type("OrderLine", [("Blocked", Integer), ("Code", Unicode), ("Description", Unicode),
                                    ("Description2", Unicode), ("Discount", Decimal), ("InvoicedQty", Decimal),
                                    ("LineNo", Integer), ("MeasureId", Unicode), ("Quantity", Decimal),
                                    ("RejectedQty", Decimal), ("ReturnedQty", Decimal), ("SerialNo", Unicode),
                                    ("ShippedQty", Decimal), ("Totalvalue", Decimal), ("UnitCost_Acy", Decimal),
                                    ("UnitPrice", Decimal)])
Invoice = data_type("Invoice", [("Comment", Unicode), ("Currency_Id", Unicode), ("DocumentDate", DateTime),
                                ("DocumentNo", Unicode), ("Downloaded", UnsignedByte), ("DueDate", DateTime),
                                ("GlobalInvoiceNo", Unicode), ("Id", Unicode), ("Payment", Unicode),
                                ("Remaining", Decimal), ("SubDocumentName", Unicode), ("TotalVAT", Decimal),
                                ("TotalValue", Decimal)])
InvoiceLine = data_type("InvoiceLine", [
    ("Code", Unicode), ("Description", Unicode), ("Description2", Unicode), ("ExpiryDate", DateTime),
    ("ForeignName", Unicode), ("Id", Unicode), ("LineDiscount", Decimal), ("LineNo", Integer),
    ("MeasureId", Unicode), ("PartNo", Unicode), ("Quantity", Decimal), ("SerialNo", Unicode),
    ("SinglePriceWithoutVAT", Decimal), ("TotalVAT", Decimal), ("TotalValue", Decimal), ("Type", Integer),
    ("UnitCost", Decimal), ("VATPercent", Decimal), ("VATValue", Decimal), ("vServiceItemId", Unicode)])
CreditMemoLine = data_type("CreditMemoLine", [
    ("Code", Unicode), ("Description", Unicode), ("Description2", Unicode), ("ExpiryDate", DateTime),
    ("ForeignName", Unicode), ("Id", Unicode), ("LineDiscount", Decimal), ("LineNo", Integer),
    ("MeasureId", Unicode), ("PartNo", Unicode), ("Price", Decimal), ("Quantity", Decimal), ("SerialNo", Unicode),
    ("SinglePriceWithoutVAT", Decimal), ("TotalVAT", Decimal), ("TotalValue", Decimal), ("Type", Integer),
    ("VATPercent", Decimal), ("VATValue", Decimal), ("vServiceItemId", Unicode)])
ClientSale = data_type("ClientSale", [("DocumentDate", DateTime), ("DocumentNo", Unicode), ("Id", Unicode),
                                      ("IsInvoiced", Integer), ("PayMethodId", Unicode), ("TotalVAT_LCY", Decimal),
                                      ("TotalValue_LCY", Decimal)])
ItemSearch = data_type("ItemSearch", [("Blocked", Boolean), ("ClassId", Unicode), ("Description", Unicode),
                                      ("Description2", Unicode), ("FreeQty", Decimal), ("GroupId", Unicode),
                                      ("ItemId", Unicode), ("MeasureId", Unicode)])
ClientSaleHeader = data_type("ClientSaleHeader", [("Comment", Unicode), ("DocumentDate", DateTime),
                                                  ("DocumentNo", Unicode), ("Id", Unicode),
                                                  ("PostingDate", DateTime), ("PriceIncludingVat", Integer)])
ClientSaleLine = data_type("ClientSaleLine", [("Description", Unicode), ("ItemId", Unicode),
                                              ("LineDiscount", Decimal), ("LineType", Integer),
                                              ("ProducerCode", Unicode), ("Quantity", Decimal),
                                              ("SalePriceIncVat", Integer), ("SaleUnitPrice", Decimal),
                                              ("UnitPrice", Decimal)])
D1 = datetime.datetime(2024, 3, 1, 9, 30, 0)

# The vendor's invoices issued to the caller (GetInvoiceList lists those of the asked days: both fall in the days a
# client asks first, the 1st of this month to today) and their lines: the demo's cement and paint.
TODAY = datetime.datetime.combine(datetime.date.today(), datetime.time())
FIRST = TODAY.replace(day=1)
INVOICES = [
    dict(Id="INV-4711", DocumentNo="0000004711", DocumentDate=FIRST, Currency_Id="BGN",
         DueDate=FIRST + datetime.timedelta(days=30), Payment="БАНКА", SubDocumentName="Фактура",
         Comment="Доставка на цимент и боя", Remaining="1185.12", TotalValue="987.60", TotalVAT="1185.12",
         Downloaded=0),
    dict(Id="INV-4790", DocumentNo="0000004790", DocumentDate=TODAY, Currency_Id="BGN",
         DueDate=TODAY + datetime.timedelta(days=30), Payment="БАНКА", SubDocumentName="Фактура", Comment=None,
         Remaining="88.20", TotalValue="73.50", TotalVAT="88.20", Downloaded=1),
]
INVOICE_LINES = {
    "0000004711": [dict(LineNo=1, Type=1, Code="A-1001", Description="Цимент CEM II 42,5 R, чувал 25 кг",
                        Quantity="100", SinglePriceWithoutVAT="7.35", LineDiscount="0", MeasureId="бр."),
                   dict(LineNo=2, Type=1, Code="A-2001", Description="Боя интериорна бяла, 15 л", Quantity="6",
                        SinglePriceWithoutVAT="42.10", LineDiscount="0", MeasureId="бр.")],
    "0000004790": [dict(LineNo=1, Type=1, Code="A-1001", Description="Цимент CEM II 42,5 R, чувал 25 кг",
                        Quantity="10", SinglePriceWithoutVAT="7.35", LineDiscount="0", MeasureId="бр.")],
}
# The banners GetInvoiceList names, served by this stand-in at /banners/<name> (a picture of each kind the client
# shows, and one it does not take).
BANNERS = {"upper.png": base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="),
    "left.txt": b"no picture"}


def refused(username, password):
    # The tests' password, and the one the demo database's partner row of K-0002 holds (scripts/run.sh starts this
    # stand-in for the demo on that row's port).
    return password not in ("s3cret<&>", "Dm-2024-si")


class CorvanAPI(ServiceBase):
    @rpc(Unicode, Unicode, Unicode, _returns=(Integer, Array(ItemQty), Unicode),
         _out_variable_names=("GetItemQtyResult", "items", "errMsg"))
    def GetItemQty(ctx, username, password, itemId):
        if password != "s3cret<&>":
            return -1, None, "Грешна парола за " + (username or "")
        return 0, [ItemQty(Currency_Id="BGN", DiscountedPrice="9.50", FreeQty="12.5", FreeQtyBG="3",
                           ItemId=itemId, Price="10.00")], ""

    @rpc(Unicode, _returns=(Integer, Unicode, Unicode),
         _out_variable_names=("PlaceOrderResult", "documentNo", "errMsg"))
    def PlaceOrder(ctx, xmlOrder):
        text = base64.b64decode(xmlOrder, validate=True)
        order = etree.fromstring(text)
        ns = {"o": ORDER_NS}
        items = order.findall("o:Items/o:Item", ns)
        summary = "|".join(i.findtext("o:Code", namespaces=ns) + "=" + i.findtext("o:Quantity", namespaces=ns)
                           for i in items)
        return 0, "%s;%s;%s;%s" % (order.findtext("o:ContragentOrderNo", namespaces=ns),
                                   order.findtext("o:Credentials/o:Username", namespaces=ns),
                                   order.findtext("o:Comment", namespaces=ns), summary), ""


    # The invoices of the asked days; the banners are addresses of this stand-in's pictures.
    @rpc(Unicode, Unicode, Integer, Unicode, DateTime, DateTime,
         _returns=(Integer, Array(Invoice), Integer, Unicode, Unicode, Unicode, Unicode),
         _out_variable_names=("GetInvoiceListResult", "invoices", "totalInvoices", "errMsg", "upperBaner",
                              "bottombaner", "leftbaner"))
    def GetInvoiceList(ctx, username, password, page, documentNo, startingDate, endingDate):
        if refused(username, password):
            return -1, None, 0, "Грешна парола за " + (username or ""), None, None, None
        def day(d):
            return d.replace(tzinfo=None).date() if d is not None else None
        first, last = day(startingDate), day(endingDate)
        rows = [Invoice(**i) for i in INVOICES
                if (first is None or i["DocumentDate"].date() >= first)
                and (last is None or i["DocumentDate"].date() <= last)
                and (not documentNo or i["DocumentNo"] == documentNo)]
        host = "http://" + ctx.transport.req_env.get("HTTP_HOST", "127.0.0.1") + "/banners/"
        return 0, rows, len(rows), "", host + "upper.png", "", host + "left.txt"

    @rpc(Unicode, Unicode, Unicode, _returns=(Integer, Array(InvoiceLine), Unicode),
         _out_variable_names=("GetInvoiceLinesResult", "invoiceLines", "errMsg"))
    def GetInvoiceLines(ctx, username, password, documentNo):
        if refused(username, password):
            return -1, None, "Грешна парола за " + (username or "")
        if documentNo not in INVOICE_LINES:
            return 1, None, "Няма фактура с номер " + (documentNo or "")
        return 0, [InvoiceLine(**l) for l in INVOICE_LINES[documentNo]], ""

    # The operations below answer from what they were sent, so the client's test sees that every parameter arrived
    # in its place and its type.
    @rpc(Unicode, Unicode, Integer, Unicode, Unicode, DateTime, DateTime,
         _returns=(Integer, Integer, Array(CreditMemo), Unicode),
         _out_variable_names=("GetCreditMemoListResult", "totalCreditMemos", "memos", "errMsg"))
    def GetCreditMemoList(ctx, username, password, page, documentNo, toInvoiceNo, startingDate, endingDate):
        if refused(username, password):
            return -1, None, None, "Грешна парола"
        return 0, page * 10 + 1, [CreditMemo(DocumentNo=documentNo, ToInvoiceNo=toInvoiceNo,
                                             DocumentDate=startingDate, ToInvoiceDate=endingDate,
                                             TotalVAT="2.50", TotalValue="15.00")], ""

    @rpc(Unicode, Unicode, Unicode, Unicode, DateTime, DateTime, Integer,
         _returns=(Integer, Integer, Array(Order), Unicode),
         _out_variable_names=("GetOrderListResult", "totalPages", "orders", "errMsg"))
    def GetOrderList(ctx, username, password, documentNo, orderNo, startingDate, endingDate, page):
        if refused(username, password):
            return -1, None, None, "Грешна парола"
        return 0, page + 1, [Order(DocumentNo=documentNo, OrderNo=orderNo, DocumentDate=startingDate,
                                   RequestedDeliveryDate=endingDate, TotalValue="120.5", TotalVat="20.08")], ""

    @rpc(Unicode, Unicode, Unicode, _returns=(Integer, Array(CreditMemoLine), Unicode),
         _out_variable_names=("GetCreditMemoLinesResult", "creditMemoLines", "errMsg"))
    def GetCreditMemoLines(ctx, username, password, documentNo):
        return 0, [CreditMemoLine(Code=documentNo + "-1", LineNo=1, Type=2, Price="3.333", Quantity="-2"),
                   CreditMemoLine(Code=documentNo + "-2", LineNo=2, Type=0)], ""

    @rpc(Unicode, Unicode, Unicode, _returns=(Integer, Array(OrderLine), Unicode),
         _out_variable_names=("GetOrderLinesResult", "orderLines", "errMsg"))
    def GetOrderLines(ctx, username, password, documentNo):
        return 0, [OrderLine(Blocked=1, Code=documentNo, LineNo=7, ShippedQty="1.5", UnitCost_Acy="0.75")], ""

    @rpc(Unicode, Unicode, Unicode, _returns=(Integer, ProductGroup, Unicode),
         _out_variable_names=("GetProductGroupsResult", "pGroup", "errMsg"))
    def GetProductGroups(ctx, username, password, groupId):
        leaf = ProductGroup(Caption="Филтри", Id=groupId + ".1.1", Parent_Id=groupId + ".1")
        child = ProductGroup(Caption="Масла", Id=groupId + ".1", Parent_Id=groupId, Children=[leaf])
        return 0, ProductGroup(Caption="Всички", Id=groupId, Children=[child, ProductGroup(Id=groupId + ".2")]), ""

    @rpc(Unicode, Unicode, Unicode, _returns=(Integer, ProductClass, Unicode),
         _out_variable_names=("GetProductClassesResult", "pClass", "errMsg"))
    def GetProductClasses(ctx, username, password, classId):
        return 0, ProductClass(Caption="Клас " + classId, Id=classId,
                               Children=[ProductClass(Id=classId + "-A", Parent_Id=classId)]), ""

    @rpc(Unicode, Unicode, Unicode, Unicode, Unicode, Unicode, Unicode, Boolean, Integer,
         _returns=(Integer, Array(ItemSearch), Integer, Unicode),
         _out_variable_names=("SearchArticleResult", "items", "totalItems", "errMsg"))
    def SearchArticle(ctx, username, password, itemId, description, description2, groupId, classId, exactSearch,
                      page):
        return 0, [ItemSearch(ItemId=itemId, Description=description, Description2=description2, GroupId=groupId,
                              ClassId=classId, Blocked=exactSearch, FreeQty="4")], page + 100, ""

    @rpc(Unicode, Unicode, _returns=(Integer, Array(ClientSale), Unicode),
         _out_variable_names=("GetSaleLinesResult", "clientSales", "errMsg"))
    def GetSaleLines(ctx, username, password):
        if refused(username, password):
            return 2, None, "Няма достъп"
        return 0, [ClientSale(DocumentDate=D1, DocumentNo="S-1", Id="11", IsInvoiced=1, PayMethodId="CASH",
                              TotalVAT_LCY="1.67", TotalValue_LCY="10.00")], ""

    @rpc(Unicode, Unicode, Unicode, Integer, _returns=(Integer, ClientSaleHeader, Array(ClientSaleLine), Unicode),
         _out_variable_names=("GetSaleLineByIdResult", "clientSaleHeader", "lines", "errMsg"))
    def GetSaleLineById(ctx, username, password, documentId, isInvoiced):
        return 0, ClientSaleHeader(Id=documentId, DocumentNo="S-" + documentId, PostingDate=D1,
                                   PriceIncludingVat=isInvoiced), \
            [ClientSaleLine(ItemId="G-1", LineType=1, Quantity="2", SalePriceIncVat=isInvoiced),
             ClientSaleLine(ItemId="G-2", UnitPrice="0.10")], ""

    @rpc(_returns=Integer, _out_variable_name="PingSimple1Result")
    def PingSimple1(ctx):
        return 1

    @rpc(_returns=(Integer, Unicode), _out_variable_names=("PingSimple2Result", "outMsg"))
    def PingSimple2(ctx):
        return 0, "жив"


class LoginResult(ComplexModel):
    __namespace__ = SPEEDY_NS
    __type_name__ = "resultLogin"
    _type_info = [("sessionId", Unicode), ("clientId", Long)]


class ParamAddress(ComplexModel):
    __namespace__ = SPEEDY_NS
    __type_name__ = "paramAddress"
    _type_info = [
        ("siteId", Long), ("siteName", Unicode), ("postCode", Unicode), ("quarterId", Long),
        ("quarterName", Unicode), ("quarterType", Unicode), ("streetId", Long), ("streetName", Unicode),
        ("streetType", Unicode), ("streetNo", Unicode), ("blockNo", Unicode), ("entranceNo", Unicode),
        ("floorNo", Unicode), ("apartmentNo", Unicode), ("addressNote", Unicode), ("serializedAddress", Unicode),
    ]


class IdList(ComplexModel):
    __namespace__ = SPEEDY_NS
    __type_name__ = "idList"
    _type_info = [("ids", Long(max_occurs="unbounded"))]


class ParamPDF(ComplexModel):
    __namespace__ = SPEEDY_NS
    __type_name__ = "paramPDF"
    _type_info = [("type_", Integer), ("ids", IdList)]


class ParcelInfo(ComplexModel):
    __namespace__ = SPEEDY_NS
    __type_name__ = "resultParcelInfo"
    _type_info = [("seqNo", Integer), ("parcelId", Long)]


# The courier's waybills: each number with its parcels (the waybill's own id first); an annulled one is gone.
WAYBILLS = {300012345678: [300012345678, 300012345679], 300012345680: [300012345680]}


def pdf_of(lines):
    """A one-page PDF whose page shows the lines (ASCII), every offset of its table counted."""
    text = " ".join("(%s) Tj 0 -18 Td" % l for l in lines)
    content = ("BT /F1 14 Tf 40 780 Td %s ET" % text).encode("ascii")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def known_session(sessionId):
    if sessionId != "S-demo":
        raise Fault(faultcode="Client.Session", faultstring="Невалидна сесия")


class Speedy(ServiceBase):
    @rpc(Unicode, Unicode, _returns=LoginResult, _body_style="wrapped", _out_variable_name="return")
    def login(ctx, username, password):
        if password != "courier&<pass>":
            raise Fault(faultcode="Client.Login", faultstring="Грешно потребителско име или парола")
        return LoginResult(sessionId="S-" + username, clientId=1234567890123)

    @rpc(Unicode, Boolean, _returns=Boolean, _out_variable_name="return")
    def isSessionActive(ctx, sessionId, refreshSession):
        return sessionId == "S-demo" and refreshSession is True

    @rpc(Unicode, ParamAddress, _returns=Unicode, _out_variable_name="return")
    def serializeAddress(ctx, sessionId, address):
        return "%s|%s|%s|%s" % (address.siteId, address.siteName, address.streetNo, address.addressNote)

    # The waybill's (type 10) or the parcels' labels (type 20) as a PDF naming what it shows.
    @rpc(Unicode, ParamPDF, _returns=ByteArray, _out_variable_name="return")
    def createPDF(ctx, sessionId, params):
        known_session(sessionId)
        ids = list(params.ids.ids or []) if params.ids is not None else []
        if params.type_ not in (10, 20) or not ids:
            raise Fault(faultcode="Client.PDF", faultstring="Непознат вид или няма номера")
        parcels = [p for w in WAYBILLS.values() for p in w]
        for i in ids:
            if (params.type_ == 10 and i not in WAYBILLS) or (params.type_ == 20 and i not in parcels):
                raise Fault(faultcode="Client.PDF", faultstring="Няма товарителница %d" % i)
        kind = "WAYBILL" if params.type_ == 10 else "LABELS"
        return [pdf_of([kind] + [str(i) for i in ids])]

    @rpc(Unicode, Long, _returns=ParcelInfo.customize(max_occurs="unbounded"), _out_variable_name="return")
    def getPickingParcels(ctx, sessionId, billOfLading):
        known_session(sessionId)
        if billOfLading not in WAYBILLS:
            raise Fault(faultcode="Client.Picking", faultstring="Няма товарителница %s" % billOfLading)
        return [ParcelInfo(seqNo=n, parcelId=p) for n, p in enumerate(WAYBILLS[billOfLading], 1)]

    # The annulment: a waybill annulled once; again, or an unknown one, is refused.
    @rpc(Unicode, Long, Unicode, _returns=Unicode, _out_variable_name="return")
    def invalidatePicking(ctx, sessionId, billOfLading, cancelComment):
        known_session(sessionId)
        if billOfLading not in WAYBILLS or cancelComment != str(billOfLading):
            raise Fault(faultcode="Client.Picking", faultstring="Товарителница %s не може да бъде анулирана"
                        % billOfLading)
        del WAYBILLS[billOfLading]
        print("annulled %d" % billOfLading, file=sys.stderr, flush=True)
        return None


class QuietHandler(WSGIRequestHandler):
    def log_message(self, *args):
        pass


def with_banners(app):
    """The SOAP application, and the banner pictures under /banners/ for GET."""
    def serve(environ, start_response):
        path = environ.get("PATH_INFO", "")
        if environ.get("REQUEST_METHOD") == "GET" and path.startswith("/banners/"):
            body = BANNERS.get(path[len("/banners/"):])
            if body is None:
                start_response("404 Not Found", [("Content-Type", "text/plain")])
                return [b"not found"]
            start_response("200 OK", [("Content-Type", "application/octet-stream"),
                                      ("Content-Length", str(len(body)))])
            return [body]
        return app(environ, start_response)
    return serve


def main():
    kind = sys.argv[1]
    if kind == "corvan":
        app = Application([CorvanAPI], tns=CORVAN_NS, name="CorvanAPI",
                          in_protocol=Soap11(validator="lxml"), out_protocol=Soap11())
    else:
        app = Application([Speedy], tns=SPEEDY_NS, name="EPSProvider",
                          in_protocol=Soap11(validator="lxml"), out_protocol=Soap11())
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    server = make_server("127.0.0.1", port, with_banners(WsgiApplication(app)), handler_class=QuietHandler)
    print(server.server_port, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
