#!/usr/bin/env python3
"""The purchase calculations worked out apart from the C++ code, in decimal arithmetic.

Writes JSON tables of cases and the figures each must give:

  DOCUMENTS.json  purchase documents (header values, lines) and, after the document recalculation (every line through
                  the line-discount rule, VAT per group, the local-currency remainder, header totals), every line's
                  and the header's figures; run by the client's recalculation and by the server's (kind 0); the
                  cases marked "buffer" are order buffers after the buffer's own recalculation (its VAT step, no
                  remainder on a line, the header's local figures from the rate), run by the buffer's client
                  recalculation and by the server's kind 8;
  EDITS.json      one line of a purchase document after one edit (discount, discount amount, line total, invoice
                  discount, indirect cost, unit cost in either currency, a new VAT group, the header's price basis, a
                  new currency), run through the client's procedure of that edit;
  GLOBAL.json     global purchase documents after their recalculation, run by the client's global recalculation and
                  by the server's (kinds 3 and 5);
  GLOBAL_EDITS.json one line of a global purchase document after one edit.

Rounding is half away from zero on the 15-significant-digit text of the value (the decimal text the client and the
server decide the half on). One cent apart on any figure fails.

    purch_oracle.py DOCUMENTS.json EDITS.json GLOBAL.json GLOBAL_EDITS.json
"""
import json
import random
import sys
from decimal import Decimal as D, ROUND_HALF_UP, getcontext

getcontext().prec = 60


def fifteen(x):
    if x == 0:
        return D(0)
    q = D(1).scaleb(x.adjusted() - 14)
    return x.quantize(q, rounding=ROUND_HALF_UP)


def ru(x, d):
    """RoundUp(x, d): half away from zero on the 15-digit text of x scaled by 10^d."""
    x = D(x)
    scaled = fifteen(x.scaleb(d) * 10) / 10
    return scaled.quantize(D(1), rounding=ROUND_HALF_UP).scaleb(-d)


def num(v):
    return D(str(v)) if v is not None else D(0)


# ---- purchase-line rules ---------------------------------------------------------------------------------------------

class Line:
    FIELDS = ["DirectUnitCost_ACY", "OriginalPrice", "LineDiscount", "LineDiscountAmount", "InvDiscAmount",
              "IndirectCostPercent", "UnitCost_ACY", "UnitCost_LCY", "TotalPrice", "TotalValue", "VATBaseAmount",
              "VATValue", "TotalVAT", "TotalValue_LCY", "VATValue_LCY", "TotalVAT_LCY", "VATPercent", "Quantity"]

    def __init__(self, raw):
        self.raw = dict(raw)
        self.f = {k: num(raw.get(k, 0)) for k in self.FIELDS}
        self.f["Quantity"] = num(raw.get("Quantity", 1))
        self.f["VATPercent"] = num(raw.get("VATPercent", 20))
        self.type = raw.get("Type", 1)
        self.flag = raw.get("PriceIncludingVAT", 0)
        self.ledger = raw.get("VATLedger", 1)
        self.dimension = raw.get("AccountDimension_Id", "")

    def out(self, names):
        return {k: self.f[k] for k in names}


def vf(l):
    return 1 + l.f["VATPercent"] / 100


def unit_cost(l, h):
    pa, pp = h["PA"], h["PP"]
    f = l.f
    qty = f["Quantity"]
    d = D(0) if qty == 0 else ru((f["LineDiscountAmount"] + f["InvDiscAmount"]) / qty, 5)
    base = ru(f["DirectUnitCost_ACY"] / vf(l), pp) if l.flag != 0 else f["DirectUnitCost_ACY"]
    cost = ru((1 + f["IndirectCostPercent"] / 100) * (base - d), pa)
    if l.ledger == 3:
        cost = cost * vf(l)
    f["UnitCost_ACY"] = cost
    cf = num(h.get("CurrencyFactor", 1))
    f["UnitCost_LCY"] = ru(cf * cost, pa) if h.get("Currency_Id", "") != "" and cf != 0 else cost


def vat_amounts(l, h):
    pa = h["PA"]
    f = l.f
    cf = num(h.get("CurrencyFactor", 1))
    if ru(f["TotalPrice"], pa) == ru(f["InvDiscAmount"], pa):
        for k in ["TotalValue", "VATBaseAmount", "VATValue", "TotalVAT", "TotalValue_LCY", "VATValue_LCY",
                  "TotalVAT_LCY"]:
            f[k] = D(0)
        return
    old = f["TotalValue"]
    price = f["DirectUnitCost_ACY"]
    if l.flag == 1:
        if price != 0:
            rest = f["TotalPrice"] - f["InvDiscAmount"]
            f["TotalValue"] = ru(rest / vf(l), pa) if f["VATPercent"] != 0 else ru(rest, pa)
    else:
        f["TotalValue"] = ru(f["TotalPrice"] - f["InvDiscAmount"], pa) if price != 0 else D(0)
    if ru(abs(old - f["TotalValue"]), pa) >= D("0.01"):
        f["VATBaseAmount"] = f["TotalValue"]
    f["TotalValue_LCY"] = ru(cf * f["TotalValue"], pa)
    if price != 0:
        f["VATValue_LCY"] = ru(f["VATPercent"] / 100 * f["TotalValue_LCY"], pa)
        f["TotalVAT_LCY"] = f["TotalValue_LCY"] + f["VATValue_LCY"]
    else:
        f["VATValue_LCY"] = ru(cf * f["VATValue"], pa)
        f["TotalVAT_LCY"] = f["VATValue_LCY"]
    f["VATValue"] = ru(f["VATPercent"] / 100 * f["VATBaseAmount"], pa)
    f["TotalVAT"] = f["TotalValue"] + f["VATValue"]


def buffer_vat_amounts(l, h):
    """The order buffer's own VAT step: the header's price basis alone decides, the local VAT from the local value."""
    pa = h["PA"]
    f = l.f
    cf = num(h.get("CurrencyFactor", 1))
    if ru(f["TotalPrice"], pa) == ru(f["InvDiscAmount"], pa):
        for k in ["TotalValue", "VATBaseAmount", "VATValue", "TotalVAT", "TotalValue_LCY", "VATValue_LCY",
                  "TotalVAT_LCY"]:
            f[k] = D(0)
        return
    rest = f["TotalPrice"] - f["InvDiscAmount"]
    if num(h.get("PriceIncludingVAT", 0)) == 1 and f["VATPercent"] != 0:
        f["TotalValue"] = ru(rest / (f["VATPercent"] / 100 + 1), pa)
    else:
        f["TotalValue"] = ru(rest, pa)
    f["TotalValue_LCY"] = ru(cf * f["TotalValue"], pa)
    f["VATValue_LCY"] = ru(f["VATPercent"] * f["TotalValue_LCY"] / 100, pa)
    f["TotalVAT_LCY"] = f["VATValue_LCY"] + f["TotalValue_LCY"]
    f["VATBaseAmount"] = f["TotalValue"]
    f["VATValue"] = ru(f["VATPercent"] * f["TotalValue"] / 100, pa)
    f["TotalVAT"] = f["VATValue"] + f["TotalValue"]


def total_amounts(l, h):
    pa, pp = h["PA"], h["PP"]
    f = l.f
    qty, price, lda = f["Quantity"], f["DirectUnitCost_ACY"], f["LineDiscountAmount"]
    v = vf(l)
    if l.flag != 0:
        if price != 0:
            f["TotalPrice"] = ru(v * ru(qty * ru(price / v, pp) - lda, pa), pa)
        else:
            f["TotalValue"] = D(0)
            f["TotalPrice"] = ru(v * ru(qty * ru(f["VATValue"] / v, pp) - lda, pp), pa)
    elif price != 0:
        f["TotalPrice"] = ru(qty * price - lda, pa)
    else:
        f["TotalPrice"] = ru((f["VATValue"] + f["TotalValue"]) * qty - lda, pa)
    vat_amounts(l, h)


def tail(l, h):
    unit_cost(l, h)
    total_amounts(l, h)


def line_discount(l, h):
    pp = h["PP"]
    f = l.f
    qty, price, disc = f["Quantity"], f["DirectUnitCost_ACY"], f["LineDiscount"]
    if ru(qty, 5) == 0 or ru(price, pp) == 0 or ru(disc, pp) == 0:
        f["LineDiscountAmount"] = D(0)
    elif l.flag != 0:
        f["LineDiscountAmount"] = ru(ru(price / vf(l), pp) * qty * disc / 100, pp)
    else:
        f["LineDiscountAmount"] = ru(qty * price * disc / 100, pp)
    f["InvDiscAmount"] = D(0)
    tail(l, h)


def discount_amount(l, h):
    f = l.f
    qty, price = f["Quantity"], f["DirectUnitCost_ACY"]
    if price != 0 and qty != 0:
        gross = qty * price
        f["LineDiscount"] = f["LineDiscountAmount"] * 100 / (gross / vf(l) if l.flag != 0 else gross)
    else:
        f["LineDiscount"] = D(0)
    f["InvDiscAmount"] = D(0)
    tail(l, h)


def total_price(l, h):
    pa, pp = h["PA"], h["PP"]
    f = l.f
    f["TotalPrice"] = ru(f["TotalPrice"], pa)
    rest = f["DirectUnitCost_ACY"] * f["Quantity"] - f["TotalPrice"]
    f["LineDiscountAmount"] = ru(rest / vf(l) if l.flag != 0 else rest, pp)
    discount_amount(l, h)


def discount_from_cost(l, h):
    pa = h["PA"]
    f = l.f
    price, qty = f["DirectUnitCost_ACY"], f["Quantity"]
    if price != 0 and qty != 0 and f["LineDiscountAmount"] / qty != price:
        net = ru(price / vf(l), pa) if l.flag != 0 else price
        f["LineDiscount"] = ru((net - f["UnitCost_ACY"]) / net * 100, 5)
    else:
        f["LineDiscount"] = D(0)


def unit_cost_acy(l, h):
    pa, pp = h["PA"], h["PP"]
    f = l.f
    if ru(f["DirectUnitCost_ACY"], pp) == 0:
        f["UnitCost_ACY"] = f["UnitCost_LCY"] = D(0)
        return
    f["UnitCost_ACY"] = ru(f["UnitCost_ACY"], pa)
    discount_from_cost(l, h)
    f["UnitCost_LCY"] = ru(num(h.get("CurrencyFactor", 1)) * f["UnitCost_ACY"], pa)


def unit_cost_lcy(l, h):
    pa, pp = h["PA"], h["PP"]
    f = l.f
    if ru(f["DirectUnitCost_ACY"], pp) == 0:
        f["UnitCost_ACY"] = f["UnitCost_LCY"] = D(0)
        return
    f["UnitCost_LCY"] = ru(f["UnitCost_LCY"], pa)
    cf = num(h.get("CurrencyFactor", 1))
    f["UnitCost_ACY"] = ru(f["UnitCost_LCY"] / cf, pa) if cf != 0 else D(0)
    discount_from_cost(l, h)


def vat_group(l, h, new_percent):
    """A new VAT group whose setup gives new_percent: a gross-price line's price rebuilt from its unit cost."""
    pp = h["PP"]
    f = l.f
    f["VATPercent"] = num(new_percent)
    if l.flag == 1:
        if ru(f["IndirectCostPercent"], 5) == 100 or ru(f["LineDiscount"], 5) == 100:
            f["DirectUnitCost_ACY"] = D(0)
        else:
            f["DirectUnitCost_ACY"] = ru(vf(l) * (f["UnitCost_ACY"] / (1 + f["IndirectCostPercent"] / 100)) /
                                         (1 - f["LineDiscount"] / 100), pp)
    tail(l, h)


def price_basis(l, h, header_flag):
    """The header's PriceIncludingVAT changed: a line of the other basis converted (the percent as it stands)."""
    pp = h["PP"]
    f = l.f
    if l.flag == header_flag:
        return
    for k in ["DirectUnitCost_ACY", "OriginalPrice"]:
        f[k] = ru(f[k] / vf(l), pp) if (l.flag == 1 and header_flag == 0) else ru(f[k] * vf(l), pp)
    l.flag = header_flag


def currency(l, h, old_factor, new_factor):
    """A new currency: the price scaled by old / new factor, then the line's handlers recompute it (discount rule)."""
    f = l.f
    f["OriginalPrice"] = D(0)
    f["DirectUnitCost_ACY"] = ru(f["DirectUnitCost_ACY"] * num(old_factor) / num(new_factor), h["PP"])
    line_discount(l, h)


def recalc(doc):
    """The document recalculation of the purchase document screens."""
    pa = doc["PA"]
    hflag = doc["PriceIncludingVAT"]
    cf = num(doc.get("CurrencyFactor", 1))
    lines = [Line(x) for x in doc["lines"]]
    groups = {}
    order = []
    s = D(0)
    lsum = D(0)
    m = D(0)
    at = -1
    for i, l in enumerate(lines):
        l.flag = hflag
        line_discount(l, doc)
        f = l.f
        if l.type != 4 and f["TotalValue_LCY"] > m and not (l.type == 2 and l.dimension):
            at, m = i, f["TotalValue_LCY"]
        base = f["VATBaseAmount"] if ru(f["VATBaseAmount"], 2) != ru(f["TotalValue"], 2) else f["TotalValue"]
        key = f["VATPercent"]
        if key not in groups:
            order.append(key)
            groups[key] = D(0)
        groups[key] += base
        s += ru(f["TotalValue"], pa)
        lsum += ru(f["TotalValue_LCY"], pa)
    if lines:
        diff = ru(ru(cf * s, pa) - lsum, pa)
        if diff != 0:
            l = lines[at if at >= 0 else doc.get("current", 0)]
            l.f["TotalValue_LCY"] += diff
            l.f["TotalVAT_LCY"] = l.f["TotalValue_LCY"] + l.f["VATValue_LCY"]
    vat = sum((ru(rate * groups[rate] / 100, pa) for rate in order), D(0))
    head = {}
    if s != 0:
        head["TotalValue"] = s
        head["TotalValue_LCY"] = ru(cf * s, pa)
        head["TotalVat"] = s + vat
        head["TotalVAT_LCY"] = head["TotalValue_LCY"] + ru(cf * vat, pa)
    else:
        head["TotalValue"] = D(0)
        head["TotalValue_LCY"] = D(0)
        head["TotalVat"] = vat
        head["TotalVAT_LCY"] = ru(cf * vat, pa)
    head["VatValue"] = vat
    head["VATValue_LCY"] = ru(cf * vat, pa)
    return head, [l.out(LINE_FIGURES) for l in lines]


def buffer_recalc(doc):
    """The order buffer's own recalculation before a save: each line through the line-discount rule and the buffer's
    VAT step, the VAT groups on the lines' values; no local-currency remainder goes to a line: the header's local
    figures come from the rate."""
    pa = doc["PA"]
    cf = num(doc.get("CurrencyFactor", 1))
    lines = [Line(x) for x in doc["lines"]]
    groups = {}
    order = []
    for l in lines:
        l.flag = doc["PriceIncludingVAT"]
        line_discount(l, doc)
        buffer_vat_amounts(l, doc)
        key = l.f["VATPercent"]
        if key not in groups:
            order.append(key)
            groups[key] = D(0)
        groups[key] += l.f["TotalValue"]
    total = sum((groups[rate] for rate in order), D(0))
    vat = sum((ru(rate * groups[rate] / 100, pa) for rate in order), D(0))
    head = dict(TotalValue=total, TotalVat=total + vat, VatValue=vat, TotalValue_LCY=ru(cf * total, pa),
                VATValue_LCY=ru(cf * vat, pa))
    head["TotalVAT_LCY"] = head["TotalValue_LCY"] + head["VATValue_LCY"]
    return head, [l.out(LINE_FIGURES) for l in lines]


def buffer_cases():
    P = dict(PA=2, PP=2)
    EUR = dict(Currency_Id="EUR", CurrencyFactor=1.95583)
    return [
        ("buffer, euro: each line's local value stands, the header's from the rate", dict(P, PriceIncludingVAT=0,
                                                                                          **EUR, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=1.01)] * 3)),
        ("buffer, euro, gross, two rates and a discount", dict(P, PriceIncludingVAT=1, **EUR, lines=[
            dict(Quantity=3, DirectUnitCost_ACY=12.37, LineDiscount=5), dict(Quantity=1, DirectUnitCost_ACY=0.07),
            dict(Quantity=2, DirectUnitCost_ACY=10.01, VATPercent=9)])),
        ("buffer, local currency: a typed VAT base gives way to the value", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=100, TotalValue=100, VATBaseAmount=80),
            dict(Quantity=2, DirectUnitCost_ACY=4.35, VATPercent=9)])),
        ("buffer, empty", dict(P, PriceIncludingVAT=0, lines=[])),
    ]


LINE_FIGURES = ["DirectUnitCost_ACY", "LineDiscount", "LineDiscountAmount", "InvDiscAmount", "UnitCost_ACY",
                "UnitCost_LCY", "TotalPrice", "TotalValue", "VATBaseAmount", "VATValue", "TotalVAT", "TotalValue_LCY",
                "VATValue_LCY", "TotalVAT_LCY"]


def doc_cases():
    P = dict(PA=2, PP=2)
    EUR = dict(Currency_Id="EUR", CurrencyFactor=1.95583)
    return [
        ("the worked example: 120.00 gross at 20 %, 10 % off", dict(P, PriceIncludingVAT=1, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=120, LineDiscount=10)])),
        ("direct unit cost, net prices", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=3, DirectUnitCost_ACY=12.35), dict(Quantity=0.5, DirectUnitCost_ACY=7.99, VATPercent=9)])),
        ("indirect cost on the unit cost", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=4, DirectUnitCost_ACY=25, IndirectCostPercent=7.5, LineDiscount=5)])),
        ("indirect cost on a gross price", dict(PA=2, PP=4, PriceIncludingVAT=1, lines=[
            dict(Quantity=2, DirectUnitCost_ACY=59.99, IndirectCostPercent=12.5, LineDiscount=3)])),
        ("VAT per rate on the summed base", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=0.02, VATPercent=20)] * 5 + [
            dict(Quantity=1, DirectUnitCost_ACY=0.07, VATPercent=9), dict(Quantity=3, DirectUnitCost_ACY=0.05,
                                                                          VATPercent=9)])),
        ("VAT ledger 3 puts the VAT into the unit cost", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=2, DirectUnitCost_ACY=50, VATLedger=3), dict(Quantity=1, DirectUnitCost_ACY=10.01,
                                                                       VATPercent=9, VATLedger=3)])),
        ("a foreign currency: the remainder on the largest local value", dict(P, PriceIncludingVAT=0, **EUR, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=10), dict(Quantity=1, DirectUnitCost_ACY=20),
            dict(Quantity=1, DirectUnitCost_ACY=0.01)])),
        ("equal largest values: the first takes the remainder", dict(P, PriceIncludingVAT=0, **EUR, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=0.01)] * 3)),
        ("a fixed asset and an advance payment take no remainder", dict(P, PriceIncludingVAT=0, **EUR, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=0.01, Type=4),
            dict(Quantity=1, DirectUnitCost_ACY=-100, Type=2, AccountDimension_Id="ADV-1"),
            dict(Quantity=1, DirectUnitCost_ACY=0.01), dict(Quantity=1, DirectUnitCost_ACY=0.01)])),
        ("no line qualifies: the current line takes the remainder", dict(P, PriceIncludingVAT=0, **EUR, current=1,
                                                                          lines=[
            dict(Quantity=1, DirectUnitCost_ACY=0.01, Type=4), dict(Quantity=-1, DirectUnitCost_ACY=0.01)])),
        ("no line qualifies: the current line takes the remainder, the last of three",
         dict(P, PriceIncludingVAT=0, **EUR, current=2, lines=[
             dict(Quantity=1, DirectUnitCost_ACY=0.07, Type=4),
             dict(Quantity=1, DirectUnitCost_ACY=0.07, Type=2, AccountDimension_Id="ADV-1"),
             dict(Quantity=1, DirectUnitCost_ACY=0.07, Type=4)])),
        ("no line qualifies: a returned line that was current takes the remainder",
         dict(P, PriceIncludingVAT=0, **EUR, current=1, lines=[
             dict(Quantity=1, DirectUnitCost_ACY=0.07, Type=4), dict(Quantity=-1, DirectUnitCost_ACY=0.07),
             dict(Quantity=1, DirectUnitCost_ACY=0.07, Type=4), dict(Quantity=1, DirectUnitCost_ACY=0.07, Type=4)])),
        ("an item charge is a line like the others", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=10, DirectUnitCost_ACY=3.3), dict(Quantity=1, DirectUnitCost_ACY=15.55, Type=3)])),
        ("a typed VAT base stays while the value moves by less than 0.01", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=100, TotalValue=100, VATBaseAmount=80),
            dict(Quantity=1, DirectUnitCost_ACY=100, TotalValue=99.995, VATBaseAmount=80),
            dict(Quantity=1, DirectUnitCost_ACY=100, TotalValue=90, VATBaseAmount=80)])),
        ("prices with VAT at 0 %", dict(P, PriceIncludingVAT=1, lines=[
            dict(Quantity=2, DirectUnitCost_ACY=10.05, VATPercent=0)])),
        ("negative quantities", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=-2, DirectUnitCost_ACY=4.35, LineDiscount=3), dict(Quantity=1, DirectUnitCost_ACY=20)])),
        ("zero quantity: no discount amount", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=0, DirectUnitCost_ACY=5, LineDiscount=10)])),
        ("a gross line without price takes its total from its VAT", dict(P, PriceIncludingVAT=1, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=0, VATValue=20, VATBaseAmount=100, TotalValue=100)])),
        ("a net line without price takes its total from its VAT and value", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=0, VATValue=18, VATBaseAmount=90, TotalValue=90)])),
        ("line discount 100 on a gross price", dict(P, PriceIncludingVAT=1, lines=[
            dict(Quantity=3, DirectUnitCost_ACY=24, LineDiscount=100)])),
        ("a discount above 100 % is the rule's number", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=2, DirectUnitCost_ACY=5, LineDiscount=150)])),
        ("three price decimals", dict(PA=2, PP=3, PriceIncludingVAT=0, lines=[
            dict(Quantity=7, DirectUnitCost_ACY=1.234, LineDiscount=12.5)])),
        ("1 x 1.005 gives 1.01", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, DirectUnitCost_ACY=1.005)])),
        ("empty document", dict(P, PriceIncludingVAT=0, lines=[])),
    ]


def random_docs(count, seed):
    rng = random.Random(seed)
    out = []
    for n in range(count):
        gross = rng.choice([0, 1])
        doc = dict(PA=2, PP=rng.choice([2, 3, 4]), PriceIncludingVAT=gross)
        if rng.random() < 0.4:
            doc["Currency_Id"] = rng.choice(["EUR", "USD"])
            doc["CurrencyFactor"] = float(rng.choice(["1.95583", "1.7987", "0.5113", "2", "1.81234"]))
        lines = []
        for _ in range(rng.randint(1, 8)):
            l = dict(Quantity=float(rng.choice([1, 2, 3, 0.5, 1.25, 7, 12, 0.333, 100, -1])),
                     DirectUnitCost_ACY=round(rng.uniform(0.01, 250), rng.choice([2, 3, 4])),
                     VATPercent=float(rng.choice([20, 20, 9, 0])),
                     LineDiscount=float(rng.choice([0, 0, 5, 7.5, 12.345, 33.33333])),
                     IndirectCostPercent=float(rng.choice([0, 0, 0, 2.5, 10])),
                     VATLedger=rng.choice([1, 1, 1, 3]),
                     Type=rng.choice([1, 1, 1, 3, 4, 5]))
            lines.append(l)
        doc["lines"] = lines
        out.append(("generated %d" % n, doc))
    return out


def edit_cases():
    """(name, header, line, edit, argument): the line after the edit's procedure."""
    H = dict(PA=2, PP=2, PriceIncludingVAT=0)
    G = dict(PA=2, PP=2, PriceIncludingVAT=1)
    EUR = dict(PA=2, PP=4, PriceIncludingVAT=0, Currency_Id="EUR", CurrencyFactor=1.95583)
    base = dict(Quantity=1, DirectUnitCost_ACY=120, LineDiscount=10, PriceIncludingVAT=1)
    return [
        ("the worked example through the discount rule", G, base, "disc", None),
        ("discount amount typed on a gross line", G, dict(base, LineDiscountAmount=15), "amount", None),
        ("discount amount typed, zero quantity", H, dict(Quantity=0, DirectUnitCost_ACY=12, LineDiscountAmount=5),
         "amount", None),
        ("line total typed on a net line", H, dict(Quantity=3, DirectUnitCost_ACY=19.99, TotalPrice=55), "total", None),
        ("line total typed on a gross line", G, dict(base, Quantity=2, TotalPrice=200), "total", None),
        ("invoice discount on a net line", H, dict(Quantity=4, DirectUnitCost_ACY=12.5, InvDiscAmount=3.2),
         "invdisc", None),
        ("invoice discount equal to the line total", H, dict(Quantity=2, DirectUnitCost_ACY=5, InvDiscAmount=10,
                                                             TotalValue=10, VATBaseAmount=10), "invdisc", None),
        ("indirect cost on a net line", H, dict(Quantity=2, DirectUnitCost_ACY=40, LineDiscountAmount=8,
                                                IndirectCostPercent=15), "indirect", None),
        ("indirect cost with VAT ledger 3", H, dict(Quantity=1, DirectUnitCost_ACY=40, IndirectCostPercent=10,
                                                    VATLedger=3), "indirect", None),
        ("unit cost typed in document currency", EUR, dict(Quantity=2, DirectUnitCost_ACY=50, UnitCost_ACY=44.444),
         "unitcost_acy", None),
        ("unit cost typed equal to the per-unit discount", H, dict(Quantity=2, DirectUnitCost_ACY=5,
                                                                   LineDiscountAmount=10, UnitCost_ACY=0),
         "unitcost_acy", None),
        ("unit cost typed in local currency", EUR, dict(Quantity=1, DirectUnitCost_ACY=50, UnitCost_LCY=88.005),
         "unitcost_lcy", None),
        ("unit cost typed on a gross line", G, dict(base, UnitCost_ACY=80), "unitcost_acy", None),
        ("a new VAT group on a gross line keeps the cost", G, dict(base, UnitCost_ACY=90), "vatgroup", 9),
        ("a new VAT group with discount 100 on a gross line", G, dict(base, LineDiscount=100, UnitCost_ACY=0),
         "vatgroup", 9),
        ("a new VAT group with indirect cost 100 on a gross line", G, dict(base, IndirectCostPercent=100,
                                                                           UnitCost_ACY=180), "vatgroup", 9),
        ("a new VAT group on a net line", H, dict(Quantity=3, DirectUnitCost_ACY=10, UnitCost_ACY=10), "vatgroup", 0),
        ("header to prices with VAT", G, dict(Quantity=1, DirectUnitCost_ACY=100, OriginalPrice=100,
                                              PriceIncludingVAT=0), "basis", 1),
        ("header back to net prices", H, dict(Quantity=1, DirectUnitCost_ACY=120, OriginalPrice=120,
                                              PriceIncludingVAT=1), "basis", 0),
        ("header to net prices at 9.5 %", H, dict(Quantity=1, DirectUnitCost_ACY=10.95, OriginalPrice=10.95,
                                                  VATPercent=9.5, PriceIncludingVAT=1), "basis", 0),
        ("a new currency scales the price", dict(EUR, CurrencyFactor=1.95583),
         dict(Quantity=3, DirectUnitCost_ACY=100, LineDiscount=5), "currency", [1, 1.95583]),
        ("back to the local currency", dict(PA=2, PP=4, PriceIncludingVAT=0, Currency_Id="", CurrencyFactor=1),
         dict(Quantity=3, DirectUnitCost_ACY=51.13, LineDiscount=5), "currency", [1.95583, 1]),
        ("buffer: 120 with VAT at 20 %", G, dict(TotalPrice=120, VATPercent=20), "buffer_vat", None),
        ("buffer: with VAT at 0 %", G, dict(TotalPrice=37.45, InvDiscAmount=2.2, VATPercent=0), "buffer_vat", None),
        ("buffer: a net line, its line flag ignored", H, dict(TotalPrice=99.99, InvDiscAmount=0.333, VATPercent=9,
                                                              PriceIncludingVAT=1), "buffer_vat", None),
        ("buffer: the whole price invoice discount", G, dict(TotalPrice=50.004, InvDiscAmount=49.996, VATPercent=20,
                                                             TotalValue=40, VATBaseAmount=40, VATValue=8,
                                                             TotalVAT=48, TotalValue_LCY=40, VATValue_LCY=8,
                                                             TotalVAT_LCY=48), "buffer_vat", None),
        ("buffer: euro, gross, local VAT from the local value", dict(EUR, PriceIncludingVAT=1),
         dict(TotalPrice=1234.57, InvDiscAmount=10.01, VATPercent=20), "buffer_vat", None),
        ("buffer: euro, net at 9 %", EUR, dict(TotalPrice=0.05, VATPercent=9), "buffer_vat", None),
    ]


def run_edit(h, raw, edit, arg):
    l = Line(raw)
    if edit == "disc":
        line_discount(l, h)
    elif edit == "amount":
        discount_amount(l, h)
    elif edit == "total":
        total_price(l, h)
    elif edit in ("invdisc",):
        tail(l, h)
    elif edit == "indirect":
        unit_cost(l, h)
    elif edit == "unitcost_acy":
        unit_cost_acy(l, h)
    elif edit == "unitcost_lcy":
        unit_cost_lcy(l, h)
    elif edit == "vatgroup":
        vat_group(l, h, arg)
    elif edit == "basis":
        price_basis(l, h, arg)
    elif edit == "currency":
        currency(l, h, arg[0], arg[1])
    elif edit == "buffer_vat":
        buffer_vat_amounts(l, h)
    out = l.out(LINE_FIGURES + ["OriginalPrice"])
    out["PriceIncludingVAT"] = l.flag
    return out


# ---- global purchase documents ---------------------------------------------------------------------------------------

class GLine:
    FIELDS = ["DirectUnitCost", "LineDiscount_percent", "LineDiscountAmount", "Inv_DiscountAmount",
              "IndirectCost_percent", "UnitCost", "UnitCost_LCY", "TotalPrice", "TotalValue", "VATBaseAmount",
              "VATValue", "TotalVAT", "TotalValue_LCY", "VATValue_LCY", "TotalVAT_LCY", "VATPercent", "Quantity"]

    def __init__(self, raw):
        self.f = {k: num(raw.get(k, 0)) for k in self.FIELDS}
        self.f["Quantity"] = num(raw.get("Quantity", 1))
        self.f["VATPercent"] = num(raw.get("VATPercent", 20))
        self.ledger = raw.get("VATLedger", 1)


G_FIGURES = ["DirectUnitCost", "LineDiscount_percent", "LineDiscountAmount", "UnitCost", "UnitCost_LCY", "TotalPrice",
             "TotalValue", "VATBaseAmount", "VATValue", "TotalVAT", "TotalValue_LCY", "VATValue_LCY", "TotalVAT_LCY"]


def g_tail(l, h):
    pa, pp = h["PA"], h["PP"]
    piv = h["PriceIncludingVAT"]
    cf = num(h.get("CurrencyFactor", 1))
    f = l.f
    v = 1 + f["VATPercent"] / 100
    net = ru(f["DirectUnitCost"] / v, pp)
    qty = f["Quantity"]
    d = D(0) if qty == 0 else ru((f["LineDiscountAmount"] + f["Inv_DiscountAmount"]) / qty, 5)
    base = net if piv != 0 else f["DirectUnitCost"]
    f["UnitCost"] = ru((1 + f["IndirectCost_percent"] / 100) * (base - d), pp)
    if l.ledger == 3:
        f["UnitCost"] = f["UnitCost"] * v
    f["UnitCost_LCY"] = ru(cf * f["UnitCost"], pp) if h.get("Currency_Id", "") != "" and cf != 0 else f["UnitCost"]
    if piv != 0:
        f["TotalPrice"] = ru(v * ru(qty * net - f["LineDiscountAmount"], pa), pa)
    else:
        f["TotalPrice"] = ru(qty * f["DirectUnitCost"] - f["LineDiscountAmount"], pa)
    old = f["TotalValue"]
    f["TotalValue"] = ru(f["TotalPrice"] / v, pa) if piv == 1 and f["VATPercent"] != 0 else ru(f["TotalPrice"], pa)
    f["TotalValue_LCY"] = ru(cf * f["TotalValue"], pa)
    f["VATValue_LCY"] = ru(f["TotalValue_LCY"] * f["VATPercent"] / 100, pa)
    f["TotalVAT_LCY"] = f["TotalValue_LCY"] + f["VATValue_LCY"]
    if ru(abs(old - f["TotalValue"]), pa) >= D("0.01"):
        f["VATBaseAmount"] = f["TotalValue"]
    f["VATValue"] = ru(f["VATBaseAmount"] * f["VATPercent"] / 100, pa)
    f["TotalVAT"] = f["TotalValue"] + f["VATValue"]


def g_discount(l, h):
    pp = h["PP"]
    f = l.f
    v = 1 + f["VATPercent"] / 100
    qty, price, disc = f["Quantity"], f["DirectUnitCost"], f["LineDiscount_percent"]
    if ru(qty, 5) == 0 or ru(price, pp) == 0 or ru(disc, pp) == 0:
        f["LineDiscountAmount"] = D(0)
    elif h["PriceIncludingVAT"] != 0:
        f["LineDiscountAmount"] = ru(ru(price / v, pp) * qty * disc / 100, pp)
    else:
        f["LineDiscountAmount"] = ru(price * qty * disc / 100, pp)
    g_tail(l, h)


def g_amount(l, h):
    f = l.f
    v = 1 + f["VATPercent"] / 100
    qty, price = f["Quantity"], f["DirectUnitCost"]
    if price == 0:
        f["LineDiscount_percent"] = D(0)
    elif qty == 0:
        # A zero quantity with a price: the percent is 0 (no division by zero).
        f["LineDiscount_percent"] = D(0)
    elif h["PriceIncludingVAT"] != 0:
        f["LineDiscount_percent"] = f["LineDiscountAmount"] * 100 / (qty * price / v)
    else:
        f["LineDiscount_percent"] = f["LineDiscountAmount"] / (qty * price) * 100
    g_tail(l, h)


def g_total(l, h):
    pa, pp = h["PA"], h["PP"]
    f = l.f
    v = 1 + f["VATPercent"] / 100
    f["TotalPrice"] = ru(f["TotalPrice"], pa)
    rest = f["Quantity"] * f["DirectUnitCost"] - f["TotalPrice"]
    f["LineDiscountAmount"] = ru(rest / v if h["PriceIncludingVAT"] != 0 else rest, pp)
    g_amount(l, h)


def g_unit_cost(l, h, lcy):
    pp = h["PP"]
    f = l.f
    cf = num(h.get("CurrencyFactor", 1))
    v = 1 + f["VATPercent"] / 100
    if ru(f["DirectUnitCost"], pp) == 0:
        f["UnitCost"] = f["UnitCost_LCY"] = D(0)
        return
    if lcy:
        f["UnitCost_LCY"] = ru(f["UnitCost_LCY"], pp)
        f["UnitCost"] = ru(f["UnitCost_LCY"] / cf, pp) if cf != 0 else D(0)
    else:
        f["UnitCost"] = ru(f["UnitCost"], pp)
    price, qty = f["DirectUnitCost"], f["Quantity"]
    if price != 0 and qty != 0 and f["LineDiscountAmount"] / qty != price:
        base = ru(price / v, pp) if h["PriceIncludingVAT"] != 0 else price
        f["LineDiscount_percent"] = ru((base - f["UnitCost"]) / base * 100, 5)
    else:
        f["LineDiscount_percent"] = D(0)
    if not lcy:
        f["UnitCost_LCY"] = ru(cf * f["UnitCost"], pp)


def g_vat_group(l, h, new_percent):
    pp = h["PP"]
    f = l.f
    old = f["VATPercent"]
    f["VATPercent"] = num(new_percent)
    if h["PriceIncludingVAT"] == 1 and ru(old, 5) != 100 and ru(old, 5) != ru(f["VATPercent"], 5):
        f["DirectUnitCost"] = ru((1 + f["VATPercent"] / 100) * f["UnitCost"] / (1 - f["LineDiscount_percent"] / 100) /
                                 (1 + old / 100), pp)
    g_tail(l, h)


def g_recalc(doc):
    pa = doc["PA"]
    cf = num(doc.get("CurrencyFactor", 1))
    lines = [GLine(x) for x in doc["lines"]]
    groups, order = {}, []
    s = D(0)
    for l in lines:
        g_discount(l, doc)
        f = l.f
        if ru(f["VATBaseAmount"], 2) != ru(f["TotalValue"], 2):
            base, base_lcy = f["VATBaseAmount"], cf * f["VATBaseAmount"]
        else:
            base, base_lcy = f["TotalValue"], f["TotalValue_LCY"]
        key = f["VATPercent"]
        if key not in groups:
            order.append(key)
            groups[key] = [D(0), D(0)]
        groups[key][0] += base
        groups[key][1] += base_lcy
        s += ru(f["TotalValue"], pa)
    vat = sum((ru(rate * groups[rate][0] / 100, pa) for rate in order), D(0))
    total_value = sum((groups[rate][0] for rate in order), D(0))
    head = {}
    if s != 0:
        head["TotalValue"] = s
        head["TotalValue_LCY"] = ru(cf * s, pa)
        head["TotalVat"] = s + vat
        head["TotalVAT_LCY"] = head["TotalValue_LCY"] + ru(cf * vat, pa)
    else:
        head["TotalValue"] = D(0)
        head["TotalValue_LCY"] = ru(cf * total_value, pa)
        head["TotalVat"] = vat
        head["TotalVAT_LCY"] = ru(cf * (total_value + vat), pa)
    head["VatValue"] = vat
    head["VATValue_LCY"] = ru(cf * vat, pa)
    return head, [{k: l.f[k] for k in G_FIGURES} for l in lines]


def global_cases():
    P = dict(PA=2, PP=2)
    return [
        ("the worked example", dict(P, PriceIncludingVAT=1, lines=[
            dict(Quantity=1, DirectUnitCost=120, LineDiscount_percent=10)])),
        ("net prices, two rates", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=3, DirectUnitCost=12.35), dict(Quantity=2, DirectUnitCost=7.99, VATPercent=9),
            dict(Quantity=1, DirectUnitCost=0.03, VATPercent=9)])),
        ("indirect cost and VAT ledger 3", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=2, DirectUnitCost=50, IndirectCost_percent=10, VATLedger=3)])),
        ("a foreign currency", dict(PA=2, PP=4, PriceIncludingVAT=0, Currency_Id="EUR", CurrencyFactor=1.95583,
                                    lines=[dict(Quantity=1, DirectUnitCost=10.01), dict(Quantity=7,
                                                                                        DirectUnitCost=3.333)])),
        ("every value 0 but VAT bases set", dict(P, PriceIncludingVAT=0, CurrencyFactor=1.5, lines=[
            dict(Quantity=0, DirectUnitCost=10, VATBaseAmount=50, TotalValue=0),
            dict(Quantity=0, DirectUnitCost=4, VATBaseAmount=25, VATPercent=9, TotalValue=0)])),
        ("a typed VAT base stays while the value moves by less than 0.01", dict(P, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, DirectUnitCost=100, TotalValue=100, VATBaseAmount=80)])),
        ("zero quantity", dict(P, PriceIncludingVAT=0, lines=[dict(Quantity=0, DirectUnitCost=5,
                                                                    LineDiscount_percent=10)])),
        ("negative quantity", dict(P, PriceIncludingVAT=1, lines=[dict(Quantity=-3, DirectUnitCost=9.99,
                                                                        LineDiscount_percent=5)])),
    ]


def random_globals(count, seed):
    rng = random.Random(seed)
    out = []
    for n in range(count):
        doc = dict(PA=2, PP=rng.choice([2, 3, 4]), PriceIncludingVAT=rng.choice([0, 1]))
        if rng.random() < 0.4:
            doc["Currency_Id"] = "EUR"
            doc["CurrencyFactor"] = float(rng.choice(["1.95583", "0.5113", "2"]))
        doc["lines"] = [dict(Quantity=float(rng.choice([1, 2, 0.5, 7, 12, 0.333])),
                             DirectUnitCost=round(rng.uniform(0.01, 250), rng.choice([2, 3, 4])),
                             VATPercent=float(rng.choice([20, 9, 0])),
                             LineDiscount_percent=float(rng.choice([0, 5, 12.345])),
                             IndirectCost_percent=float(rng.choice([0, 0, 5])),
                             VATLedger=rng.choice([1, 1, 3])) for _ in range(rng.randint(1, 6))]
        out.append(("generated %d" % n, doc))
    return out


def global_edit_cases():
    G = dict(PA=2, PP=2, PriceIncludingVAT=1)
    H = dict(PA=2, PP=2, PriceIncludingVAT=0)
    EUR = dict(PA=2, PP=4, PriceIncludingVAT=0, Currency_Id="EUR", CurrencyFactor=1.95583)
    base = dict(Quantity=1, DirectUnitCost=120, LineDiscount_percent=10)
    return [
        ("the worked example through the discount rule", G, base, "disc", None),
        ("discount amount typed", G, dict(base, LineDiscountAmount=12), "amount", None),
        ("discount amount typed, zero quantity: percent 0", H, dict(Quantity=0, DirectUnitCost=12,
                                                                    LineDiscountAmount=5), "amount", None),
        ("line total typed", H, dict(Quantity=3, DirectUnitCost=19.99, TotalPrice=55), "total", None),
        ("unit cost typed", G, dict(base, UnitCost=80), "unitcost", None),
        ("unit cost typed in local currency", EUR, dict(Quantity=2, DirectUnitCost=50, UnitCost_LCY=88.005),
         "unitcost_lcy", None),
        ("a 20 % group changed to 9 %", G, dict(base, UnitCost=90), "vatgroup", 9),
    ]


def run_global_edit(h, raw, edit, arg):
    l = GLine(raw)
    if edit == "disc":
        g_discount(l, h)
    elif edit == "amount":
        g_amount(l, h)
    elif edit == "total":
        g_total(l, h)
    elif edit == "unitcost":
        g_unit_cost(l, h, False)
    elif edit == "unitcost_lcy":
        g_unit_cost(l, h, True)
    elif edit == "vatgroup":
        g_vat_group(l, h, arg)
    return {k: l.f[k] for k in G_FIGURES}


def encode(o):
    if isinstance(o, D):
        return float(o)
    raise TypeError(o)


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    docs = []
    for name, doc in doc_cases() + random_docs(150, 4811):
        head, lines = recalc(doc)
        docs.append(dict(name=name, document=doc, header=head, lines=lines))
    for name, doc in buffer_cases():
        head, lines = buffer_recalc(doc)
        docs.append(dict(name=name, document=doc, header=head, lines=lines, buffer=True))
    edits = []
    for name, h, raw, edit, arg in edit_cases():
        edits.append(dict(name=name, header=h, line=raw, edit=edit, argument=arg, expected=run_edit(h, raw, edit, arg)))
    globs = []
    for name, doc in global_cases() + random_globals(60, 4812):
        head, lines = g_recalc(doc)
        globs.append(dict(name=name, document=doc, header=head, lines=lines))
    gedits = []
    for name, h, raw, edit, arg in global_edit_cases():
        gedits.append(dict(name=name, header=h, line=raw, edit=edit, argument=arg,
                           expected=run_global_edit(h, raw, edit, arg)))
    for path, table in zip(sys.argv[1:5], [docs, edits, globs, gedits]):
        with open(path, "w") as f:
            json.dump(table, f, default=encode, indent=1)


if __name__ == "__main__":
    main()
