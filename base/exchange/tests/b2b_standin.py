# A second implementation of the partners' B2B service and of the courier's SOAP service, made with spyne, for the
# clients' tests: it validates every request against the schema it derives from its own declarations (lxml), so
# an envelope the client writes wrongly comes back as a fault, and answers from its own serializer. Listens on
# 127.0.0.1 (a free port, printed as the first line) until its standard input closes.
#
#   python3 b2b_standin.py corvan|speedy
import base64
import sys
import threading
from wsgiref.simple_server import WSGIRequestHandler, make_server

from lxml import etree
from spyne import Application, ComplexModel, Fault, rpc, ServiceBase
from spyne.model.complex import Array
from spyne.model.primitive import Boolean, Decimal, Integer, Long, Unicode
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


class QuietHandler(WSGIRequestHandler):
    def log_message(self, *args):
        pass


def main():
    kind = sys.argv[1]
    if kind == "corvan":
        app = Application([CorvanAPI], tns=CORVAN_NS, name="CorvanAPI",
                          in_protocol=Soap11(validator="lxml"), out_protocol=Soap11())
    else:
        app = Application([Speedy], tns=SPEEDY_NS, name="EPSProvider",
                          in_protocol=Soap11(validator="lxml"), out_protocol=Soap11())
    server = make_server("127.0.0.1", 0, WsgiApplication(app), handler_class=QuietHandler)
    print(server.server_port, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
