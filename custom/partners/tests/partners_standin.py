# A second implementation of the customer edition's three partner services, made with spyne, for the clients'
# tests: the parts catalogue (WCF form, "tecdoc"), the partner's ERP IRMS ("irms") and the customer firm's ERP
# TremoluxWS ("tremolux"). Each is declared here again from the operations the system calls and the types they carry;
# spyne validates every request against the schema it derives from these declarations (lxml), so an envelope the
# client writes wrongly (a wrong element, order, namespace or value) comes back as a fault, and it answers from its
# own serializer. Its WSDL (<address>?wsdl) serves zeep_read.py. Listens on 127.0.0.1 (a free port, printed as
# "PORT n") until its standard input closes.
#
#   python3 partners_standin.py tecdoc|irms|tremolux
import base64
import sys
import threading
from wsgiref.simple_server import WSGIRequestHandler, make_server

from lxml import etree
from spyne import Application, ComplexModel, Fault, rpc, ServiceBase
from spyne.model.complex import Array
from spyne.model.primitive import Boolean, DateTime, Decimal, Integer32, Unicode
from spyne.protocol.soap import Soap11
from spyne.server.wsgi import WsgiApplication

TEMPURI = "http://tempuri.org/"
IRMS_NS = "http://www.irms-partner.bg"


# ---- the parts catalogue ----

class Service1(ServiceBase):
    @rpc(Unicode, Integer32(nillable=False, min_occurs=1), Unicode, Unicode,
         _returns=(Integer32, Unicode),
         _out_variable_names=("GetTecDocReusableCorvanResult", "returnString"))
    def GetTecDocReusableCorvan(ctx, comp_id, pageNumber, articleNumber, brandNo):
        if articleNumber == "FAULT":
            d = etree.Element("{http://schemas.datacontract.org/2004/07/System.ServiceModel}ExceptionDetail")
            etree.SubElement(d, "{http://schemas.datacontract.org/2004/07/System.ServiceModel}Message").text = \
                "Каталогът не е достъпен"
            raise Fault(faultcode="Server", faultstring="Каталогът не е достъпен", detail=d)
        if articleNumber == "NONE":
            return 0, None
        # The ids the catalogue knows for the article, with the request echoed into the first one.
        return 1, "%s|%s|%s|%s,O'Brien-7,G-00500" % (comp_id, pageNumber, articleNumber, brandNo or "")


# ---- the partner's ERP ----

class IRMS(ServiceBase):
    @rpc(Unicode, Unicode, Unicode, _returns=Unicode, _in_arg_names={"pass_": "pass"},
         _out_variable_name="ImportServiceOrderResult")
    def ImportServiceOrder(ctx, order, user, pass_):
        if pass_ != "hv-p@ss&<1>":
            return "Невалиден потребител " + (user or "")
        xml = etree.fromstring(base64.b64decode(order, validate=True))
        if xml.findtext("DocumentNo") == "BLANK":
            return "\r\n"
        return ""

    @rpc(Unicode, Unicode, Unicode, _returns=Integer32, _in_arg_names={"pass_": "pass"},
         _out_variable_name="ModifyServiceOrderResult")
    def ModifyServiceOrder(ctx, docNo, user, pass_):
        if pass_ != "tx-pass" or user != "tx-user":
            return -1
        return 0 if docNo == "СП-100" else 3


# ---- the customer firm's ERP ----

def S():
    return Unicode(min_occurs=0, nillable=False)


def Req(t):
    return t(min_occurs=1, nillable=False)


def line_fields(sale):
    fields = [
        ("Type", Req(Integer32)), ("No", S()), ("LocationCode", S()), ("UnitOfMeasure", S()),
        ("Quantity", Req(Decimal)), ("QuantityToInvoice", Req(Decimal)), ("UnitPrice", Req(Decimal)),
        ("Amount", Req(Decimal)), ("DiscountPercent", Req(Decimal)), ("AmountIncludingVAT", Req(Decimal)),
        ("GeneralBusinessPostingGroup", S()), ("GeneralProductPostingGroup", S()), ("VATBusinessPostingGroup", S()),
        ("VATProductPostingGroup", S()), ("CorvanLineID", Req(Integer32)), ("ToInvoiceLineNo", Req(Integer32)),
    ]
    if sale:
        fields.append(("Description", S()))
    return fields


class SalesDocumentLine(ComplexModel):
    __namespace__ = TEMPURI
    _type_info = line_fields(True)


class PurchaseDocumentLine(ComplexModel):
    __namespace__ = TEMPURI
    _type_info = line_fields(False)


class TransferOrderLine(ComplexModel):
    __namespace__ = TEMPURI
    _type_info = [("ItemNo", S()), ("Quantity", Req(Decimal)), ("UnitOfMeasure", S()),
                  ("QuantityToShip", Req(Decimal)), ("QuantityToReceive", Req(Decimal)),
                  ("QuantityShipped", Req(Decimal)), ("QuantityReceived", Req(Decimal))]


def lines_of(item):
    return Array(item, type_name="ArrayOf" + item.__name__, min_occurs=0, nillable=False)


class SalesDocument(ComplexModel):
    __namespace__ = TEMPURI
    _type_info = [
        ("DocumentType", Req(Integer32)), ("DocumentNo", S()), ("SellToCustomer", S()), ("BillToCustomer", S()),
        ("PostingDate", Req(DateTime)), ("OrderDate", Req(DateTime)), ("DocumentDate", Req(DateTime)),
        ("Currency", S()), ("CurrencyFactor", Req(Decimal)), ("SalesPerson", S()), ("ResponsibilityCenter", S()),
        ("PaymentTerm", S()), ("PaymentMethod", S()), ("ToInvoiceNumber", S()), ("DueDate", Req(DateTime)),
        ("ShipmentMethod", S()), ("DamageNo", S()), ("SalesProtocol", Req(Integer32)), ("Amount", Req(Decimal)),
        ("AmountIncludingVAT", Req(Decimal)), ("IsReturn", Req(Boolean)), ("Lines", lines_of(SalesDocumentLine)),
    ]


class PurchaseDocument(ComplexModel):
    __namespace__ = TEMPURI
    _type_info = [
        ("DocumentType", Req(Integer32)), ("DocumentNo", S()), ("BuyFromVendor", S()), ("PayToVendor", S()),
        ("PostingDate", Req(DateTime)), ("OrderDate", Req(DateTime)), ("DocumentDate", Req(DateTime)),
        ("Currency", S()), ("CurrencyFactor", Req(Decimal)), ("VendorInvoiceNo", S()), ("PurchasePerson", S()),
        ("ResponsibilityCenter", S()), ("PaymentTerm", S()), ("PaymentMethod", S()), ("ToInvoiceNumber", S()),
        ("DueDate", Req(DateTime)), ("ShipmentMethod", S()), ("Amount", Req(Decimal)),
        ("AmountIncludingVAT", Req(Decimal)), ("IsReturn", Req(Boolean)), ("Lines", lines_of(PurchaseDocumentLine)),
    ]


class TransferOrder(ComplexModel):
    __namespace__ = TEMPURI
    _type_info = [
        ("DocumentNumber", S()), ("PostingDate", Req(DateTime)), ("FromRespCenter", S()), ("ToRespCenter", S()),
        ("TransferFromCode", S()), ("TransferToCode", S()), ("InTransitCode", S()),
        ("Lines", lines_of(TransferOrderLine)),
    ]


class VoidDocument(ComplexModel):
    __namespace__ = TEMPURI
    _type_info = [("Type", Req(Integer32)), ("DocumentType", Req(Integer32)), ("DocumentNo", S()),
                  ("VoidDate", Req(DateTime)), ("VoidDescription", S())]


def response(name):
    return type(name, (ComplexModel,), {
        "__namespace__": TEMPURI,
        "_type_info": [("Success", Req(Boolean)), ("ErrorText", S()), ("ID", Req(Integer32))],
    })


SalesResponse = response("SalesDocumentCommonResponse")
PurchaseResponse = response("PurchaseDocumentCommonResponse")
TransferResponse = response("TransferDocumentCommonResponse")
VoidResponse = response("VoidDocumentCommonResponse")


def digest(doc, line_names):
    # What the service read, element by element, so the test can compare it with what the screen meant to send.
    parts = []
    for name, _ in doc._type_info.items():
        if name == "Lines":
            continue
        value = getattr(doc, name)
        if value is not None:
            parts.append("%s=%s" % (name, value.isoformat() if hasattr(value, "isoformat") else value))
    lines = doc.Lines
    parts.append("Lines=%s" % ("absent" if lines is None else len(lines)))
    for line in lines or []:
        parts.append("[" + ";".join("%s=%s" % (n, getattr(line, n)) for n in line_names
                                    if getattr(line, n) is not None) + "]")
    return "|".join(parts)


def answer(cls, doc, line_cls):
    text = digest(doc, [n for n, _ in line_cls._type_info.items()])
    if doc.DocumentNo == "REFUSE":
        return cls(Success=False, ErrorText="Документът вече е приет", ID=0)
    return cls(Success=True, ErrorText=text, ID=42)


class TremoluxWS(ServiceBase):
    @rpc(SalesDocument, _returns=SalesResponse, _out_variable_name="SendSalesDocumentToNAVResult")
    def SendSalesDocumentToNAV(ctx, document):
        return answer(SalesResponse, document, SalesDocumentLine)

    @rpc(PurchaseDocument, _returns=PurchaseResponse, _out_variable_name="SendPurchaseDocumentToNAVResult")
    def SendPurchaseDocumentToNAV(ctx, document):
        return answer(PurchaseResponse, document, PurchaseDocumentLine)

    @rpc(TransferOrder, _returns=TransferResponse, _out_variable_name="SendTransferToNAVResult")
    def SendTransferToNAV(ctx, document):
        text = digest(document, [n for n, _ in TransferOrderLine._type_info.items()])
        return TransferResponse(Success=True, ErrorText=text, ID=7)

    @rpc(VoidDocument, _returns=VoidResponse, _out_variable_name="SendVoidDocumentToNAVResult")
    def SendVoidDocumentToNAV(ctx, document):
        return VoidResponse(Success=True, ErrorText="Type=%s|DocumentType=%s|DocumentNo=%s|VoidDate=%s|%s" % (
            document.Type, document.DocumentType, document.DocumentNo, document.VoidDate.isoformat(),
            document.VoidDescription), ID=9)


class QuietHandler(WSGIRequestHandler):
    def log_message(self, *args):
        pass


def main():
    kind = sys.argv[1]
    services, tns, name = {
        "tecdoc": ([Service1], TEMPURI, "Service1"),
        "irms": ([IRMS], IRMS_NS, "IRMS"),
        "tremolux": ([TremoluxWS], TEMPURI, "TremoluxWS"),
    }[kind]
    app = Application(services, tns=tns, name=name, in_protocol=Soap11(validator="lxml"), out_protocol=Soap11())
    server = make_server("127.0.0.1", 0, WsgiApplication(app), handler_class=QuietHandler)
    print("PORT %d" % server.server_port, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
