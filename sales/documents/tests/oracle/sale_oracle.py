#!/usr/bin/env python3
"""The sale calculations worked out apart from the C++ code, in decimal arithmetic.

Writes a JSON table of cases (documents with their lines) and, for each, the figures the document recalculation must
give: every line's discount amount, unit values, total, net value, VAT base, VAT and local-currency amounts, and the
header's totals. Rounding is half away from zero on the 15-significant-digit text of the value (the same decimal
text the client and the server decide the half on). The C++ tests run every case through the client's procedures
and through the server's recalculation; one cent apart on any figure fails.

Also writes the cases of the global document lines and of the customer's line hooks, which have no caller yet and
are checked against their procedures directly, and whole global documents with their figures as a global sale
invoice and as a global sale credit memo, for the server's recalculation of both.

Also the VAT typed by hand on a line of the sale document screen: the line's figures after the typing and the
document's after its recalculation, for the client's handlers and for the server's posting.

    sale_oracle.py OUTPUT.json [GLOBAL.json [HOOKS.json [GLOBALDOCS.json [VATBYHAND.json]]]]
    sale_oracle.py service-NAME.json    (the service orders' recalculation alone: line groups and VAT-group totals)
    sale_oracle.py paintmix-NAME.json   (the paint-mixing import's quantities: amount / density / 1000, 4 decimals)
    sale_oracle.py charge-NAME.json     (an item charge spread over its receiving rows, each of the four ways)
    sale_oracle.py selection-NAME.json  (the quantity the order line selection proposes for a line, by each mode)
    sale_oracle.py buffer-NAME.json     (the order buffer's recalculation of the same documents)
    sale_oracle.py suggestion-NAME.json (the shipment suggestion's rows of order lines and the free stock shared)
"""
import json
import os
import random
import sys
from decimal import Decimal as D, ROUND_HALF_UP, getcontext

getcontext().prec = 60


def fifteen(x):
    """x written with 15 significant digits, half away from zero."""
    if x == 0:
        return D(0)
    exp = x.adjusted()  # position of the first significant digit
    q = D(1).scaleb(exp - 14)
    return x.quantize(q, rounding=ROUND_HALF_UP)


def ru(x, d):
    """RoundUp(x, d): half away from zero on the 15-digit text of x scaled by 10^d."""
    x = D(x)
    scaled = fifteen(x.scaleb(d) * 10) / 10
    return scaled.quantize(D(1), rounding=ROUND_HALF_UP).scaleb(-d)


def num(v):
    return D(str(v))


class Line:
    def __init__(self, **kw):
        self.type = kw.get("Type", 1)
        self.qty = num(kw.get("Quantity", 1))
        self.price = num(kw.get("UnitPrice", 0))
        self.original = num(kw.get("OriginalPrice", kw.get("UnitPrice", 0)))
        self.flag = kw.get("PriceIncludingVAT", None)  # the line's own price basis (None: not set)
        self.disc = num(kw.get("LineDiscount", 0))
        self.inv = num(kw.get("InvDiscAmount", 0))
        self.vat = num(kw.get("VATPercent", 20))
        self.old_value = num(kw.get("TotalValue", 0))
        self.base = num(kw.get("VATBaseAmount", 0))
        self.dimension = kw.get("AccountDimension_Id", "")
        self.raw = dict(kw)


def line_rule(l, gross, foreign, cf, pa, pp):
    """The line-discount rule: discount amount from the percent, unit values, total, value, VAT, local currency."""
    v = 1 + l.vat / 100
    if l.disc > 100:
        l.disc = D(100)
    amount = D(0)
    if ru(l.qty, 5) != 0 and ru(l.price, pp) != 0 and ru(l.disc, pp) != 0:
        amount = ru(l.price / v * l.qty * l.disc / 100, pp) if gross else ru(l.price * l.qty * l.disc / 100, pp)
    l.amount = amount
    amount_rule(l, gross, foreign, cf, pa, pp)


def amount_rule(l, gross, foreign, cf, pa, pp):
    """The line from its discount amount on: unit values, total, value, VAT, local currency."""
    v = 1 + l.vat / 100
    l.inv = D(0)
    d = D(0) if l.qty == 0 else ru((l.amount + l.inv) / l.qty, 5)
    if gross:
        l.acy = ru(ru(l.price / v, pp) - d, pa)
    else:
        l.acy = ru(l.price - d, pa)
    l.lcy = ru(l.acy * cf, pa) if foreign and cf != 0 else l.acy
    if gross:
        net = ru(l.price / v, pp)
        t = ru(l.qty * net - l.amount, pa)
        l.total_price = ru(v * t, pa)
    else:
        l.total_price = ru(l.qty * l.price - l.amount, pa)
    if ru(l.total_price, pa) == ru(l.inv, pa):
        l.value = l.base = l.vat_value = l.total_vat = l.value_lcy = l.vat_lcy = l.total_vat_lcy = D(0)
        return
    if gross and l.vat != 0 and l.flag == 1:
        l.value = ru((l.total_price - l.inv) / v, pa)
    else:
        l.value = ru(l.total_price - l.inv, pa)
    if ru(abs(l.old_value - l.value), pa) >= D("0.01"):
        l.base = l.value
    l.vat_value = ru(l.vat / 100 * l.base, pa)
    l.total_vat = l.value + l.vat_value
    l.value_lcy = ru(cf * l.value, pa)
    l.vat_lcy = ru(l.base * cf * l.vat / 100, pa)
    l.total_vat_lcy = l.value_lcy + l.vat_lcy


def recalc(doc, buffer=False):
    """The document recalculation: price basis aligned, lines, VAT per rate, currency difference, header totals.
    An order buffer's (buffer) groups its lines' values whatever their VAT base, moves no currency difference onto a
    line, and with a zero sum converts the groups' totals."""
    pa, pp = doc["PA"], doc["PP"]
    flag = doc["PriceIncludingVAT"]
    gross = flag == 1
    currency = doc.get("Currency_Id", "")
    cf = num(doc.get("CurrencyFactor", 1))
    # A line that names no price basis has the header's; None is a line whose basis is not set (Null).
    lines = [Line(**dict({"PriceIncludingVAT": flag}, **x)) for x in doc["lines"]]
    for l in lines:
        if l.flag is None:  # no basis of its own: the header's, the price stays
            l.flag = flag
            continue
        if l.flag == flag:
            continue
        followed = l.price == l.original
        was_gross = l.flag == 1
        v = 1 + l.vat / 100
        l.price = ru(l.price / v, pp) if (was_gross and flag == 0) else ru(l.price * v, pp)
        if followed:
            l.original = l.price
        l.flag = flag
    groups = {}
    sum_tv = D(0)
    sum_lcy = D(0)
    max_lcy = D(0)
    max_at = -1
    for i, l in enumerate(lines):
        line_rule(l, gross, currency != "", cf, pa, pp)
        if l.type != 4 and l.value_lcy > max_lcy and not (l.type == 2 and l.dimension):
            max_at, max_lcy = i, l.value_lcy
        if ru(l.base, 2) != ru(l.value, 2) and not buffer:
            base = l.base
        else:
            base = l.value
        groups[l.vat] = groups.get(l.vat, D(0)) + base
        sum_tv += ru(l.value, pa)
        sum_lcy += ru(l.value_lcy, pa)
    if lines and not buffer:
        diff = ru(ru(cf * sum_tv, pa) - sum_lcy, pa)
        if diff != 0:
            l = lines[max_at if max_at >= 0 else doc.get("current", 0)]
            l.value_lcy += diff
            l.total_vat_lcy = l.value_lcy + l.vat_lcy
    vat = sum((ru(rate * base / 100, pa) for rate, base in groups.items()), D(0))
    head = {}
    if sum_tv != 0:
        head["TotalValue"] = sum_tv
        head["TotalValue_LCY"] = ru(cf * sum_tv, pa)
        head["TotalVat"] = sum_tv + vat
        head["TotalVAT_LCY"] = head["TotalValue_LCY"] + ru(cf * vat, pa)
    elif buffer:
        group_total = sum(groups.values(), D(0))
        head["TotalValue"] = D(0)
        head["TotalValue_LCY"] = ru(cf * group_total, pa)
        head["TotalVat"] = vat
        head["TotalVAT_LCY"] = ru(cf * (group_total + vat), pa)
    else:
        head["TotalValue"] = D(0)
        head["TotalValue_LCY"] = D(0)
        head["TotalVat"] = vat
        head["TotalVAT_LCY"] = ru(cf * vat, pa)
    head["VatValue"] = vat
    head["VATValue_LCY"] = ru(cf * vat, pa)
    out_lines = []
    for l in lines:
        out_lines.append({
            "UnitPrice": l.price, "LineDiscount": l.disc, "LineDiscountAmount": l.amount, "UnitCost_ACY": l.acy,
            "UnitCost_LCY": l.lcy, "TotalPrice": l.total_price, "TotalValue": l.value, "VATBaseAmount": l.base,
            "VATValue": l.vat_value, "TotalVAT": l.total_vat, "TotalValue_LCY": l.value_lcy,
            "VatValue_LCY": l.vat_lcy, "TotalVAT_LCY": l.total_vat_lcy,
        })
    return head, out_lines


def fixed_cases():
    """The cases the rules name, one a row."""
    return [
        ("1 x 1.005 gives 1.01", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[dict(Quantity=1, UnitPrice=1.005)])),
        ("two rates: the VAT is the sum of the per-rate VAT", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=0.03, VATPercent=20), dict(Quantity=1, UnitPrice=0.03, VATPercent=20),
            dict(Quantity=1, UnitPrice=0.07, VATPercent=9), dict(Quantity=3, UnitPrice=0.05, VATPercent=9)])),
        ("VAT per rate on the summed base, not per line", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=0.02, VATPercent=20)] * 5)),
        ("currency difference to the largest local value", dict(PA=2, PP=4, PriceIncludingVAT=0, Currency_Id="EUR",
                                                                 CurrencyFactor=1.95583, lines=[
            dict(Quantity=1, UnitPrice=10), dict(Quantity=1, UnitPrice=20)])),
        ("equal largest values: the first takes the difference", dict(PA=2, PP=4, PriceIncludingVAT=0,
                                                                       Currency_Id="EUR", CurrencyFactor=1.95583,
                                                                       lines=[dict(Quantity=1, UnitPrice=0.01)] * 3)),
        ("gross prices", dict(PA=2, PP=4, PriceIncludingVAT=1, lines=[
            dict(Quantity=3, UnitPrice=11.99, PriceIncludingVAT=1, LineDiscount=7.5),
            dict(Quantity=1, UnitPrice=0.01, PriceIncludingVAT=1)])),
        ("gross prices at 0 %", dict(PA=2, PP=4, PriceIncludingVAT=1, lines=[
            dict(Quantity=2, UnitPrice=10.05, PriceIncludingVAT=1, VATPercent=0)])),
        ("a discount above 100 is capped", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=2, UnitPrice=5, LineDiscount=150)])),
        ("zero quantity", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[dict(Quantity=0, UnitPrice=5, LineDiscount=10)])),
        ("negative quantity", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=-2, UnitPrice=4.35, LineDiscount=3), dict(Quantity=1, UnitPrice=20)])),
        ("values that cancel leave the VAT", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=10, VATPercent=20), dict(Quantity=-1, UnitPrice=10, VATPercent=9)])),
        ("a VAT base set by hand stays while the value stays", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=100, TotalValue=100, VATBaseAmount=80),
            dict(Quantity=1, UnitPrice=100, TotalValue=90, VATBaseAmount=80)])),
        ("net lines under a gross header are converted", dict(PA=2, PP=4, PriceIncludingVAT=1, lines=[
            dict(Quantity=1, UnitPrice=10, PriceIncludingVAT=0), dict(Quantity=2, UnitPrice=3.33),
            dict(Quantity=1, UnitPrice=5, PriceIncludingVAT=None)])),
        ("gross lines under a net header at 9.5 %", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=10.95, PriceIncludingVAT=1, VATPercent=9.5)])),
        ("an item charge and an advance deduction take no difference", dict(
            PA=2, PP=4, PriceIncludingVAT=0, Currency_Id="EUR", CurrencyFactor=1.95583, lines=[
                dict(Quantity=1, UnitPrice=0.01, Type=4), dict(Quantity=1, UnitPrice=100, Type=2,
                                                                 AccountDimension_Id="ADV-1"),
                dict(Quantity=1, UnitPrice=0.01)])),
        ("three price decimals", dict(PA=2, PP=3, PriceIncludingVAT=0, lines=[
            dict(Quantity=7, UnitPrice=1.234, LineDiscount=12.5)])),
        ("empty document", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[])),
    ]


def random_cases(count, seed):
    rng = random.Random(seed)
    out = []
    for n in range(count):
        gross = rng.choice([0, 1])
        foreign = rng.random() < 0.4
        doc = dict(PA=2, PP=rng.choice([2, 3, 4]), PriceIncludingVAT=gross)
        if foreign:
            doc["Currency_Id"] = rng.choice(["EUR", "USD"])
            doc["CurrencyFactor"] = float(rng.choice(["1.95583", "1.7987", "0.5113", "2", "1.81234"]))
        lines = []
        for _ in range(rng.randint(1, 8)):
            l = dict(Quantity=float(rng.choice([1, 2, 3, 0.5, 1.25, 7, 12, 0.333, 100])),
                     UnitPrice=round(rng.uniform(0.01, 250), rng.choice([2, 3, 4])),
                     VATPercent=float(rng.choice([20, 20, 9, 0, 9.5])),
                     LineDiscount=float(rng.choice([0, 0, 5, 7.5, 12.345, 33.33333, 100])),
                     PriceIncludingVAT=rng.choice([gross, gross, gross, 1 - gross]))
            if rng.random() < 0.1:
                l["Type"] = 4
            lines.append(l)
        doc["lines"] = lines
        out.append(("generated %d" % n, doc))
    return out


def global_line(case):
    """A line of a global document after one edit: "disc" (the percent typed), "amount" (the discount amount typed)
    or "total" (the line total typed); the rules of the global documents' line procedures."""
    pa, pp = case["PA"], case["PP"]
    flag = case["PriceIncludingVAT"]
    cf = num(case.get("CurrencyFactor", 1))
    foreign = case.get("Currency_Id", "") != ""
    qty, price, pct = num(case["Quantity"]), num(case["UnitPrice"]), num(case["VATPercent"])
    v = 1 + pct / 100
    net_exact = price / v if flag != 0 else price
    net = ru(price / v, pp) if flag != 0 else price
    disc = num(case.get("LineDiscount", 0))
    amount = num(case.get("LineDiscountAmount", 0))
    edit = case["edit"]
    if edit == "total":
        total = ru(num(case["TotalPrice"]), pa)
        amount = ru(price * qty - total, pp)
        edit = "amount"
    if edit == "disc":
        amount = D(0)
        if ru(qty, 5) != 0 and ru(price, pp) != 0 and ru(disc, pp) != 0:
            amount = ru(net_exact * qty * disc / 100, pp)
    else:
        disc = ru(amount * 100 / (net_exact * qty), 5) if price != 0 and qty != 0 else D(0)
    d = D(0) if qty == 0 else ru(amount / qty, 5)
    acy = ru(net - d, pp)
    lcy = ru(acy * cf, pp) if foreign and cf != 0 else acy
    if flag == 1:
        total_price = ru(v * ru(qty * ru(price / v, pp) - amount, pa), pa)
    else:
        total_price = ru(price * qty - amount, pa)
    if ru(total_price, pa) == 0:
        value = vat = value_lcy = vat_lcy = D(0)
    else:
        value = ru(total_price / v, pa) if flag == 1 and pct != 0 else ru(total_price, pa)
        vat = ru(pct * value / 100, pa)
        value_lcy = ru(cf * value, pa)
        vat_lcy = ru(pct / 100 * value_lcy, pa)
    return {"LineDiscount": disc, "LineDiscountAmount": amount, "UnitCost_ACY": acy, "UnitCost_LCY": lcy,
            "TotalPrice": total_price, "TotalValue": value, "VATBaseAmount": value, "VATValue": vat,
            "TotalVAT": value + vat, "TotalValue_LCY": value_lcy, "VatValue_LCY": vat_lcy,
            "TotalVAT_LCY": value_lcy + vat_lcy}


def global_cases(count, seed):
    rng = random.Random(seed)
    out = [
        ("a discount of 150 % is not limited", dict(PA=2, PP=4, PriceIncludingVAT=0, Quantity=2, UnitPrice=5,
                                                    VATPercent=20, LineDiscount=150, edit="disc")),
        ("gross prices at 0 %", dict(PA=2, PP=4, PriceIncludingVAT=1, Quantity=2, UnitPrice=10.05, VATPercent=0,
                                     LineDiscount=5, edit="disc")),
        ("zero quantity", dict(PA=2, PP=4, PriceIncludingVAT=0, Quantity=0, UnitPrice=5, VATPercent=20,
                               LineDiscountAmount=1, edit="amount")),
        ("the amount gives back its percent", dict(PA=2, PP=4, PriceIncludingVAT=1, Quantity=3, UnitPrice=11.99,
                                                   VATPercent=20, LineDiscountAmount=2.5, edit="amount")),
        ("the line total typed", dict(PA=2, PP=4, PriceIncludingVAT=0, Quantity=7, UnitPrice=1.15, VATPercent=9,
                                      TotalPrice=7.555, edit="total")),
        ("local VAT from the local value", dict(PA=2, PP=4, PriceIncludingVAT=0, Currency_Id="EUR",
                                                CurrencyFactor=1.95583, Quantity=1, UnitPrice=0.05, VATPercent=20,
                                                edit="disc")),
    ]
    for n in range(count):
        c = dict(PA=2, PP=rng.choice([2, 4]), PriceIncludingVAT=rng.choice([0, 1]),
                 Quantity=float(rng.choice([1, 2, 0.5, 3, 12, 0.333])),
                 UnitPrice=round(rng.uniform(0.01, 300), rng.choice([2, 4])),
                 VATPercent=float(rng.choice([20, 9, 0])), edit=rng.choice(["disc", "amount", "total"]))
        if rng.random() < 0.4:
            c["Currency_Id"] = "EUR"
            c["CurrencyFactor"] = 1.95583
        c["LineDiscount"] = float(rng.choice([0, 5, 12.5, 33.33333]))
        c["LineDiscountAmount"] = round(rng.uniform(0, 20), 2)
        c["TotalPrice"] = round(rng.uniform(0, 500), 3)
        out.append(("global %d" % n, c))
    return [{"name": name, "line": c, "expected": global_line(c)} for name, c in out]


def global_document(doc, kind):
    """A stored global document recalculated on the server: kind 4 (global sale invoices) takes each line through the
    sale-line rule, kind 6 (global sale credit memos) through the global documents' line rule; lines in stored order;
    the header's totals from the VAT groups (one a rate, its VAT rounded once on the rate's summed net value), both
    converted with the header's factor."""
    pa, pp = doc["PA"], doc["PP"]
    flag = doc["PriceIncludingVAT"]
    currency = doc.get("Currency_Id", "")
    cf = num(doc.get("CurrencyFactor", 1))
    groups = {}
    out_lines = []
    for x in doc["lines"]:
        if kind == 4:
            l = Line(**dict({"PriceIncludingVAT": flag}, **x))
            line_rule(l, flag == 1, currency != "", cf, pa, pp)
            figures = {
                "LineDiscount": l.disc, "LineDiscountAmount": l.amount, "UnitCost_ACY": l.acy, "UnitCost_LCY": l.lcy,
                "TotalPrice": l.total_price, "TotalValue": l.value, "VATBaseAmount": l.base,
                "VATValue": l.vat_value, "TotalVAT": l.total_vat, "TotalValue_LCY": l.value_lcy,
                "VatValue_LCY": l.vat_lcy, "TotalVAT_LCY": l.total_vat_lcy}
        else:
            figures = global_line(dict(PA=pa, PP=pp, PriceIncludingVAT=flag, Currency_Id=currency,
                                       CurrencyFactor=doc.get("CurrencyFactor", 1), Quantity=x.get("Quantity", 1),
                                       UnitPrice=x.get("UnitPrice", 0), VATPercent=x.get("VATPercent", 20),
                                       LineDiscount=x.get("LineDiscount", 0), edit="disc"))
        rate = num(x.get("VATPercent", 20))
        groups[rate] = groups.get(rate, D(0)) + figures["TotalValue"]
        out_lines.append(figures)
    value = sum(groups.values(), D(0))
    vat = sum((ru(rate * base / 100, pa) for rate, base in groups.items()), D(0))
    head = {"TotalValue": value, "VatValue": vat, "TotalVat": value + vat, "TotalValue_LCY": ru(cf * value, pa),
            "VATValue_LCY": ru(cf * vat, pa)}
    head["TotalVAT_LCY"] = head["TotalValue_LCY"] + head["VATValue_LCY"]
    return head, out_lines


def global_document_cases(count, seed):
    """Global documents, each with its figures as a global sale invoice (kind 4) and as a global sale credit memo
    (kind 6)."""
    docs = [
        ("two rates: the VAT per rate on the summed value", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=0.03, VATPercent=20), dict(Quantity=1, UnitPrice=0.03, VATPercent=20),
            dict(Quantity=1, UnitPrice=0.07, VATPercent=9), dict(Quantity=3, UnitPrice=0.05, VATPercent=9)])),
        ("1 x 1.005 gives 1.01", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[dict(Quantity=1, UnitPrice=1.005)])),
        ("gross prices", dict(PA=2, PP=4, PriceIncludingVAT=1, lines=[
            dict(Quantity=3, UnitPrice=11.99, LineDiscount=7.5), dict(Quantity=1, UnitPrice=0.01),
            dict(Quantity=2, UnitPrice=10.05, VATPercent=0)])),
        ("a foreign currency", dict(PA=2, PP=4, PriceIncludingVAT=0, Currency_Id="EUR", CurrencyFactor=1.95583,
                                    lines=[dict(Quantity=1, UnitPrice=10), dict(Quantity=1, UnitPrice=20),
                                           dict(Quantity=1, UnitPrice=0.05, LineDiscount=3)])),
        ("a discount of 150 %", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=2, UnitPrice=5, LineDiscount=150), dict(Quantity=1, UnitPrice=30)])),
        ("zero and negative quantities", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=0, UnitPrice=5, LineDiscount=10), dict(Quantity=-2, UnitPrice=4.35, LineDiscount=3)])),
        ("a VAT base set by hand", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=100, TotalValue=100, VATBaseAmount=80),
            dict(Quantity=1, UnitPrice=100, TotalValue=90, VATBaseAmount=80)])),
        ("a gross line without a basis of its own", dict(PA=2, PP=4, PriceIncludingVAT=1, lines=[
            dict(Quantity=1, UnitPrice=12, PriceIncludingVAT=None), dict(Quantity=1, UnitPrice=10.95,
                                                                          VATPercent=9.5)])),
        ("three price decimals", dict(PA=2, PP=3, PriceIncludingVAT=0, lines=[
            dict(Quantity=7, UnitPrice=1.234, LineDiscount=12.5)])),
        ("empty document", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[])),
    ]
    rng = random.Random(seed)
    for n in range(count):
        gross = rng.choice([0, 1])
        doc = dict(PA=2, PP=rng.choice([2, 3, 4]), PriceIncludingVAT=gross)
        if rng.random() < 0.4:
            doc["Currency_Id"] = rng.choice(["EUR", "USD"])
            doc["CurrencyFactor"] = float(rng.choice(["1.95583", "1.7987", "0.5113", "2"]))
        doc["lines"] = [dict(Quantity=float(rng.choice([1, 2, 3, 0.5, 1.25, 7, 12, 0.333])),
                             UnitPrice=round(rng.uniform(0.01, 250), rng.choice([2, 3, 4])),
                             VATPercent=float(rng.choice([20, 20, 9, 0])),
                             LineDiscount=float(rng.choice([0, 0, 5, 7.5, 12.345, 33.33333])))
                        for _ in range(rng.randint(1, 8))]
        docs.append(("global document %d" % n, doc))
    out = []
    for name, doc in docs:
        row = {"name": name, "document": doc}
        for kind in (4, 6):
            head, lines = global_document(doc, kind)
            row["kind%d" % kind] = {"header": head, "lines": lines}
        out.append(row)
    return out


def hook_cases():
    """The customer's direct-pay and own-transport switches: a line whose invoice discount is allowed gets the
    header's percent added (switched on) or taken off (switched off), capped at 100 by the line's discount rule, and
    is recomputed by the sale-line rule."""
    rows = []
    for name, flag, percent, allow, disc, price, qty in [
        ("direct pay on adds its percent", 1, 3, 1, 5, 19.99, 3),
        ("direct pay off takes it off", 0, 3, 1, 8, 19.99, 3),
        ("a line without invoice discount keeps its discount", 1, 3, 0, 5, 19.99, 3),
        ("a percent of 0 changes nothing", 1, 0, 1, 5, 19.99, 3),
        ("the sum is capped at 100", 1, 4, 1, 98, 10, 1),
        ("own transport on", 1, 2.5, 1, 0, 1.005, 1),
    ]:
        l = Line(Quantity=qty, UnitPrice=price, LineDiscount=disc, PriceIncludingVAT=0)
        p = D(str(percent)) if flag == 1 else -D(str(percent))
        orig = D(str(disc))
        if percent != 0 and allow == 1:
            l.disc = l.disc + p
            orig = orig + p
        line_rule(l, False, False, D(1), 2, 4)
        rows.append({"name": name, "flag": flag, "percent": percent, "AllowInvoiceDisc": allow,
                     "LineDiscount": disc, "UnitPrice": price, "Quantity": qty,
                     "expected": {"LineDiscount": l.disc, "OriginalDiscount": orig, "LineDiscountAmount": l.amount,
                                  "TotalValue": l.value, "VATValue": l.vat_value, "TotalVAT": l.total_vat}})
    return rows



# ---- Service orders -------------------------------------------------------------------------------------------------

def service_recalc(doc):
    """The recalculation of a service order: the line groups' wanted totals spread over their lines as one discount
    percent (4 decimals), the cents left to the group's first part line (Type 1) as discount amount (its percent to 5
    decimals follows), a group of labour lines alone keeping them; then every line brought to the header's price
    basis and through the line-discount rule; the header's totals from the VAT groups, the local ones summed from the
    lines' local values (no currency difference moved onto a line)."""
    pa, pp = doc["PA"], doc["PP"]
    flag = doc["PriceIncludingVAT"]
    gross = flag == 1
    foreign = doc.get("Currency_Id", "") != ""
    cf = num(doc.get("CurrencyFactor", 1))
    lines = [Line(**dict({"PriceIncludingVAT": flag}, **x)) for x in doc["lines"]]
    for l in lines:
        l.group = l.raw.get("LinesDscr_id") or ""
        l.old_value = num(l.raw.get("TotalValue", 0))

    def rule(l):
        line_rule(l, gross, foreign, cf, pa, pp)
        l.old_value = l.value

    for gid, wanted in doc.get("groups", []):
        wanted = num(wanted)
        members = [l for l in lines if l.group == gid]
        for l in members:
            l.disc = D(0)
            rule(l)
        total = sum((l.value for l in members), D(0))
        if total == 0:
            continue
        percent = ru((total - wanted) / total * 100, 4)
        if percent == 0:
            continue
        after = D(0)
        for l in members:
            l.disc = l.disc + percent
            rule(l)
            after += l.value
        if after == wanted:
            continue
        parts = [l for l in members if l.type == 1]
        if not parts:
            continue
        l = parts[0]
        amount = l.amount + (after - wanted)
        pct = D(0)
        if l.price != 0:
            base = l.price / (1 + l.vat / 100) * l.qty if gross else l.price * l.qty
            pct = D(0) if base == 0 else ru(amount * 100 / base, 5)
        l.disc = pct
        if pct > 100:
            rule(l)
        else:
            l.amount = amount
            amount_rule(l, gross, foreign, cf, pa, pp)
            l.old_value = l.value
    groups = {}
    for l in lines:
        if l.flag is None:
            l.flag = flag
        elif l.flag != flag:
            followed = l.price == l.original
            v = 1 + l.vat / 100
            l.price = ru(l.price / v, pp) if (l.flag == 1 and flag == 0) else ru(l.price * v, pp)
            if followed:
                l.original = l.price
            l.flag = flag
        rule(l)
        g = groups.setdefault(l.vat, [D(0), D(0)])
        if ru(l.base, 2) != ru(l.value, 2):
            g[0] += l.base
            g[1] += cf * l.base
        else:
            g[0] += l.value
            g[1] += l.value_lcy
    head = {"TotalValue": D(0), "VatValue": D(0), "TotalValue_LCY": D(0), "VATValue_LCY": D(0)}
    for rate, (value, value_lcy) in groups.items():
        head["TotalValue"] += value
        head["VatValue"] += ru(rate * value / 100, pa)
        head["TotalValue_LCY"] += value_lcy
        head["VATValue_LCY"] += ru(rate * value_lcy / 100, pa)
    for k in head:
        head[k] = ru(head[k], pa)
    head["TotalVat"] = head["TotalValue"] + head["VatValue"]
    head["TotalVAT_LCY"] = head["TotalValue_LCY"] + head["VATValue_LCY"]
    out_lines = [{
        "UnitPrice": l.price, "LineDiscount": l.disc, "LineDiscountAmount": l.amount, "UnitCost_ACY": l.acy,
        "UnitCost_LCY": l.lcy, "TotalPrice": l.total_price, "TotalValue": l.value, "VATBaseAmount": l.base,
        "VATValue": l.vat_value, "TotalVAT": l.total_vat, "TotalValue_LCY": l.value_lcy,
        "VatValue_LCY": l.vat_lcy, "TotalVAT_LCY": l.total_vat_lcy,
    } for l in lines]
    return head, out_lines


def service_cases(count, seed):
    """Service orders: the cases the rules name, then seeded random ones; part lines Type 1, labour lines Type 3."""
    part = lambda **kw: dict(Type=1, **kw)
    labour = lambda **kw: dict(Type=3, **kw)
    fixed = [
        ("no groups: the discounts stay", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            part(Quantity=2, UnitPrice=12.5, LineDiscount=5), labour(Quantity=1.5, UnitPrice=40)])),
        ("100.00 to 90.00: 10 percent on every line", dict(PA=2, PP=4, PriceIncludingVAT=0, groups=[["G1", 90]],
                                                            lines=[part(Quantity=1, UnitPrice=60, LinesDscr_id="G1"),
                                                                   labour(Quantity=1, UnitPrice=40,
                                                                          LinesDscr_id="G1")])),
        ("the cents left go to the group's first part line", dict(PA=2, PP=4, PriceIncludingVAT=0,
                                                                   groups=[["G1", 50]], lines=[
            labour(Quantity=1, UnitPrice=33.33, LinesDscr_id="G1"),
            part(Quantity=3, UnitPrice=11.11, LinesDscr_id="G1"),
            part(Quantity=1, UnitPrice=7.77, LinesDscr_id="G1"), part(Quantity=1, UnitPrice=5)])),
        ("20.01 after the percent: the first part line takes 0.01 more", dict(PA=2, PP=4, PriceIncludingVAT=0,
                                                                               groups=[["G1", 20]], lines=[
            labour(Quantity=1, UnitPrice=10, LinesDscr_id="G1"), part(Quantity=1, UnitPrice=10, LinesDscr_id="G1"),
            part(Quantity=1, UnitPrice=10, LinesDscr_id="G1")])),
        ("a wanted total above the lines' gives a negative discount", dict(PA=2, PP=4, PriceIncludingVAT=0,
                                                                            groups=[["G1", 130]], lines=[
            part(Quantity=1, UnitPrice=70, LinesDscr_id="G1"), labour(Quantity=2, UnitPrice=15, LinesDscr_id="G1")])),
        ("labour alone keeps the cents", dict(PA=2, PP=4, PriceIncludingVAT=0, groups=[["G1", 100]], lines=[
            labour(Quantity=1, UnitPrice=33.33, LinesDscr_id="G1"),
            labour(Quantity=1, UnitPrice=33.33, LinesDscr_id="G1"),
            labour(Quantity=1, UnitPrice=33.35, LinesDscr_id="G1")])),
        ("a group of lines at zero stays at discount 0", dict(PA=2, PP=4, PriceIncludingVAT=0, groups=[["G1", 10]],
                                                               lines=[part(Quantity=1, UnitPrice=0,
                                                                           LinesDscr_id="G1")])),
        ("two groups and a line of none", dict(PA=2, PP=4, PriceIncludingVAT=0, groups=[["A", 45.5], ["B", 19.99]],
                                               lines=[part(Quantity=2, UnitPrice=17.49, LinesDscr_id="A"),
                                                      labour(Quantity=0.7, UnitPrice=30, LinesDscr_id="A"),
                                                      part(Quantity=1, UnitPrice=24.9, LinesDscr_id="B"),
                                                      part(Quantity=1, UnitPrice=3.3, LineDiscount=10)])),
        ("foreign currency: the local total is the lines' sum", dict(PA=2, PP=4, PriceIncludingVAT=0,
                                                                      Currency_Id="EUR", CurrencyFactor=1.95583,
                                                                      lines=[part(Quantity=1, UnitPrice=0.01)] * 3
                                                                      + [labour(Quantity=1, UnitPrice=10.01)])),
        ("gross prices with a group", dict(PA=2, PP=4, PriceIncludingVAT=1, groups=[["G1", 99.99]], lines=[
            part(Quantity=1, UnitPrice=71.4, PriceIncludingVAT=1, LinesDscr_id="G1"),
            labour(Quantity=1.2, UnitPrice=36, PriceIncludingVAT=1, LinesDscr_id="G1")])),
        ("two VAT rates", dict(PA=2, PP=4, PriceIncludingVAT=0, groups=[["G1", 80]], lines=[
            part(Quantity=1, UnitPrice=50, VATPercent=20, LinesDscr_id="G1"),
            labour(Quantity=1, UnitPrice=50, VATPercent=9, LinesDscr_id="G1")])),
    ]
    rng = random.Random(seed)
    out = list(fixed)
    for n in range(count):
        gross = rng.choice([0, 1])
        doc = dict(PA=2, PP=rng.choice([2, 4]), PriceIncludingVAT=gross)
        if rng.random() < 0.4:
            doc["Currency_Id"] = rng.choice(["EUR", "USD"])
            doc["CurrencyFactor"] = float(rng.choice(["1.95583", "1.7987", "0.5113"]))
        groups = ["G%d" % k for k in range(rng.randint(0, 3))]
        lines = []
        for _ in range(rng.randint(1, 8)):
            make = rng.choice([part, part, labour])
            lines.append(make(Quantity=float(rng.choice([1, 2, 0.5, 1.25, 3, 0.7])),
                              UnitPrice=round(rng.uniform(0.5, 180), rng.choice([2, 4])),
                              VATPercent=float(rng.choice([20, 20, 9, 0])),
                              LineDiscount=float(rng.choice([0, 0, 5, 12.5])),
                              PriceIncludingVAT=gross,
                              LinesDscr_id=rng.choice(groups + [None]) if groups else None))
        doc["lines"] = lines
        doc["groups"] = []
        for g in groups:
            undiscounted = sum(D(str(l["UnitPrice"])) * D(str(l["Quantity"])) for l in lines
                               if l["LinesDscr_id"] == g)
            factor = D(rng.choice(["0.9", "0.85", "1", "1.07", "0.6667"]))
            doc["groups"].append([g, float(ru(undiscounted * factor, 2))])
        out.append(("generated %d" % n, doc))
    return out


def service_table(count, seed):
    rows = []
    for name, doc in service_cases(count, seed):
        head, lines = service_recalc(doc)
        rows.append({"name": name, "document": doc, "header": head, "lines": lines})
    return rows


def vat_by_hand(doc, typed):
    """A line's VAT typed by hand on the sale document screen, then the document recalculated. typed: one entry per
    line typed into, {"line": index, "VATValue": amount} or {"line": index, "VATBaseAmount": amount}. A VAT amount
    typed gives the base RoundUp(VAT / (percent / 100), 2), and the line's VAT follows the base; a base typed gives
    the VAT base x percent / 100 first, and so the same; a line at 0 % ignores a typed VAT amount, and keeps a typed
    base (its VAT stays 0). The base set so stays while the line's value stays: the recalculation of the document
    counts it in place of the net value, per rate."""
    pa = doc["PA"]
    cf = num(doc.get("CurrencyFactor", 1))
    _, lines = recalc(doc)
    typed_lines = []
    for t in typed:
        i = t["line"]
        src = doc["lines"][i]
        line = lines[i]
        p = num(src.get("VATPercent", 20))
        value = line["TotalValue"]
        base = line["VATBaseAmount"]
        if "VATValue" in t:
            if p != 0:
                base = ru(num(t["VATValue"]) / (p / 100), 2)
        else:
            b = num(t["VATBaseAmount"])
            if p != 0:
                base = ru(b * p / 100 / (p / 100), 2)
            else:
                base = b
        vat = ru(p / 100 * base, pa)
        line.update({"VATBaseAmount": base, "VATValue": vat, "TotalVAT": value + vat,
                     "TotalValue_LCY": ru(cf * value, pa), "VatValue_LCY": ru(base * cf * p / 100, pa)})
        line["TotalVAT_LCY"] = line["TotalValue_LCY"] + line["VatValue_LCY"]
        typed_lines.append(dict(line))
    after = dict(doc)
    after["lines"] = []
    for src, line in zip(doc["lines"], lines):
        x = dict(src)
        x["TotalValue"] = line["TotalValue"]
        x["VATBaseAmount"] = line["VATBaseAmount"]
        after["lines"].append(x)
    head, out = recalc(after)
    return typed_lines, head, out


def vat_by_hand_cases():
    """The VAT typed by hand, a row a case: the document, what is typed, the typed lines' figures and the document's
    after its recalculation (its VAT per rate, as the posting takes it)."""
    cases = [
        ("a VAT of 10.00 typed on a 20 % line gives the base 50.00", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=58)]), [dict(line=0, VATValue=10)]),
        ("a base of 50.00 typed on a 20 % line gives the VAT 10.00", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=58)]), [dict(line=0, VATBaseAmount=50)]),
        ("a VAT the rate cannot give exactly rounds the base up at the half", dict(PA=2, PP=4, PriceIncludingVAT=0,
                                                                                    lines=[dict(Quantity=3,
                                                                                                UnitPrice=19.99)]),
         [dict(line=0, VATValue=10.01)]),
        ("9 %: a small VAT typed", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=1.2, VATPercent=9)]), [dict(line=0, VATValue=0.05)]),
        ("a line at 0 % ignores a typed VAT", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=2, UnitPrice=10, VATPercent=0), dict(Quantity=1, UnitPrice=5)]),
         [dict(line=0, VATValue=3)]),
        ("two lines of one rate, one by hand: the VAT of the rate on the summed base", dict(
            PA=2, PP=4, PriceIncludingVAT=0, lines=[dict(Quantity=20, UnitPrice=9.6), dict(Quantity=1, UnitPrice=58)]),
         [dict(line=1, VATValue=10)]),
        ("two rates, both by hand", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=4, UnitPrice=12.35, VATPercent=9), dict(Quantity=2, UnitPrice=33.33)]),
         [dict(line=0, VATBaseAmount=40.01), dict(line=1, VATValue=12.34)]),
        ("gross prices, VAT typed", dict(PA=2, PP=4, PriceIncludingVAT=1, lines=[
            dict(Quantity=2, UnitPrice=11.99, PriceIncludingVAT=1)]), [dict(line=0, VATValue=3.5)]),
        ("a foreign currency: the local VAT on the base set by hand", dict(
            PA=2, PP=4, PriceIncludingVAT=0, Currency_Id="EUR", CurrencyFactor=1.95583, lines=[
                dict(Quantity=1, UnitPrice=100), dict(Quantity=3, UnitPrice=7.77)]),
         [dict(line=0, VATValue=15.55)]),
        ("a base typed with three decimals is taken to the cent", dict(PA=2, PP=4, PriceIncludingVAT=0, lines=[
            dict(Quantity=1, UnitPrice=80)]), [dict(line=0, VATBaseAmount=50.005)]),
    ]
    out = []
    for name, doc, typed in cases:
        typed_lines, head, lines = vat_by_hand(doc, typed)
        out.append({"name": name, "document": doc, "typed": typed, "typed_lines": typed_lines, "header": head,
                    "lines": lines})
    return out


def paint_mix_cases(count, seed):
    """The paint-mixing import's line quantity per ingredient: RoundUp(amount / density / 1000, 4), the halves at the
    fifth decimal included; a density of 0 gives no quantity (the import refuses it)."""
    rng = random.Random(seed)
    fixed = [("1500", "1.2"), ("400", "1"), ("1", "1"), ("0.05", "1"), ("0.15", "1"), ("123.45", "0.987"),
             ("1000", "3"), ("2000", "3"), ("12.5", "2.5"), ("0", "1.1"), ("5", "0")]
    pairs = fixed + [(str(D(rng.randint(1, 500000)) / 100), str(D(rng.randint(500, 3000)) / 1000))
                     for _ in range(count)]
    out = []
    for amount, density in pairs:
        a, d = D(amount), D(density)
        out.append({"amount": amount, "density": density,
                    "quantity": None if d == 0 else float(ru(a / d / 1000, 4))})
    return out


# ---- Item charges ---------------------------------------------------------------------------------------------------

def charge_spread(method, charge, charge_qty, rows):
    """An item charge (charge in cents) spread over its rows (amount, quantity, total weight each), by one of four
    ways: 1 equal shares, 2 by weight, 3 by quantity, any other by amount. Equal shares are the charge line's quantity
    over the rows, and the charge in equal parts; the other ways' share is the row's basis over the rows' total,
    rounded half away from zero to 5 decimals, and the amount the charge times the share, rounded to the cent. The
    cents the rounding leaves go to the row of the largest amount (the most negative for a charge below 0, the first
    of equal ones), or to the first row when no amount is above 0 (below 0). A basis whose total is 0 spreads nothing
    (None)."""
    n = len(rows)
    if n == 0:
        return None
    pick = {2: 2, 3: 1}.get(method, 0)
    basis = sum((D(str(r[pick])) for r in rows), D(0))
    if method != 1 and basis == 0:
        return None
    shares, amounts = [], []
    for r in rows:
        if method == 1:
            share = D(str(charge_qty)) / n
            amount = (D(charge) / n).quantize(D(1), rounding=ROUND_HALF_UP)
        else:
            share = (D(str(r[pick])) / basis).quantize(D("0.00001"), rounding=ROUND_HALF_UP)
            amount = (D(charge) * share).quantize(D(1), rounding=ROUND_HALF_UP)
        shares.append(share)
        amounts.append(int(amount))
    largest, at = 0, -1
    for i, a in enumerate(amounts):
        if (charge >= 0 and a > largest) or (charge < 0 and a < largest):
            largest, at = a, i
    rest = charge - sum(amounts)
    if rest:
        amounts[at if at >= 0 else 0] += rest
    return {"shares": shares, "amounts": amounts}


def charge_cases(count, seed):
    rng = random.Random(seed)
    fixed = [
        ("thirds by amount", 0, 10000, 1, [(1, 1, 0), (1, 1, 0), (1, 1, 0)]),
        ("a negative charge equally", 1, -10, 1, [(5, 1, 1), (3, 2, 1), (2, 1, 1)]),
        ("no amount above zero", 0, 1, 1, [(1, 1, 0), (1, 1, 0), (1, 1, 0)]),
        ("every weight zero", 2, 1000, 1, [(10, 1, 0), (20, 2, 0)]),
        ("the charge line's quantity of three", 1, 999, 3, [(1, 1, 0), (2, 1, 0)]),
    ]
    out = [{"name": n, "method": m, "charge": c, "charge_qty": q, "rows": [list(r) for r in rows]}
           for n, m, c, q, rows in fixed]
    for i in range(count):
        rows = [(float(D(rng.randint(-500, 100000)) / 100), float(D(rng.randint(0, 50000)) / 1000),
                 float(D(rng.randint(0, 200000)) / 1000)) for _ in range(rng.randint(1, 40))]
        charge = rng.randint(-50000, 500000)
        out.append({"name": "random %d" % i, "method": rng.randint(0, 4), "charge": charge,
                    "charge_qty": rng.choice([1, 1, 2, 0.5]), "rows": [list(r) for r in rows]})
    for c in out:
        c["spread"] = charge_spread(c["method"], c["charge"], c["charge_qty"], c["rows"])
    return out


# ---- Order line selection -------------------------------------------------------------------------------------------

def proposed_quantity(mode, kind, ordered, shipped, rejected, invoiced, free, stock):
    """The quantity the order line selection proposes for one line by the mode: 0 ship what is open, 1 return,
    2 reject, 3 invoice, 5 ship what the stock holds, 6 ship what is free; any other mode as a rejection. R is what is
    open (ordered less shipped and rejected); free and stock are what is left of the item's availability."""
    ordered, shipped, rejected, invoiced = D(str(ordered)), D(str(shipped)), D(str(rejected)), D(str(invoiced))
    r = ordered - shipped - rejected
    item = kind == 1
    if mode == 0:
        return max(r, D(0)) if item else D(0)
    if mode == 1:
        return max(shipped - invoiced, D(0)) if item else D(0)
    if mode == 3:
        return max(shipped - invoiced, D(0)) if item else max(ordered - invoiced - rejected, D(0))
    if mode == 5:
        return min(r, D(str(stock))) if item else D(0)
    if mode == 6:
        return min(r, D(str(free))) if item else D(0)
    return max(r, D(0))


def selection_cases(count, seed):
    rng = random.Random(seed)
    out = []
    for i in range(count):
        ordered = D(rng.randint(0, 4000)) / 100
        shipped = D(rng.randint(0, 4500)) / 100
        rejected = D(rng.randint(0, 500)) / 100
        invoiced = D(rng.randint(0, 4500)) / 100
        case = {"mode": rng.choice([0, 1, 2, 3, 4, 5, 6]), "type": rng.choice([1, 1, 2, 3]), "ordered": ordered,
                "shipped": shipped, "rejected": rejected, "invoiced": invoiced,
                "free": D(rng.randint(0, 3000)) / 100, "stock": D(rng.randint(0, 3000)) / 100}
        case["proposed"] = proposed_quantity(case["mode"], case["type"], ordered, shipped, rejected, invoiced,
                                             case["free"], case["stock"])
        out.append(case)
    return out


# ---- Shipment suggestion --------------------------------------------------------------------------------------------

def suggestion_proposal(ordered, shipped, rejected, to_ship):
    """The suggestion's row of an order line: None when nothing is left to ship (ordered less shipped and rejected),
    else the quantity proposed, what the line sets aside to ship, not below 0 and no more than is left."""
    left = ordered - shipped - rejected
    if left <= 0:
        return None
    return max(to_ship, D(0)) if to_ship < left else left


def share_free_stock(rows, free):
    """Each item's free quantity handed out over the rows in their order: a row takes what it still lacks (ordered
    less shipped and proposed) as far as what is left of its item's goes."""
    free = dict(free)
    out = []
    for r in rows:
        q = free.get(r["item"], D(0))
        to_ship = r["proposed"]
        rest = r["ordered"] - r["shipped"] - to_ship
        if q != 0 and rest > 0:
            taken = min(q, rest)
            to_ship += taken
            free[r["item"]] = q - taken
        out.append(to_ship)
    return out


def suggestion_cases(count, seed):
    rng = random.Random(seed)
    out = []
    for i in range(count):
        items = ["A-%d" % k for k in range(rng.randint(1, 4))]
        lines = []
        for n in range(rng.randint(1, 9)):
            ordered = D(rng.randint(0, 3000)) / 100
            lines.append({"item": rng.choice(items), "ordered": ordered,
                          "shipped": D(rng.randint(0, 3000)) / 100 if rng.random() < 0.5 else D(0),
                          "rejected": D(rng.randint(0, 500)) / 100 if rng.random() < 0.3 else D(0),
                          "to_ship": D(rng.randint(-200, 3000)) / 100 if rng.random() < 0.6 else D(0)})
        rows = []
        for l in lines:
            p = suggestion_proposal(l["ordered"], l["shipped"], l["rejected"], l["to_ship"])
            if p is not None:
                rows.append({"item": l["item"], "ordered": l["ordered"], "shipped": l["shipped"], "proposed": p})
        free = {it: (D(rng.randint(0, 4000)) / 100 if rng.random() < 0.8 else D(0)) for it in items}
        for r, after in zip(rows, share_free_stock(rows, free)):
            r["after"] = after
        out.append({"lines": lines, "free": free, "rows": rows})
    return out


def jsonable(x):
    if isinstance(x, D):
        return float(x)
    if isinstance(x, dict):
        return {k: jsonable(v) for k, v in x.items()}
    if isinstance(x, list):
        return [jsonable(v) for v in x]
    return x


def main():
    # A table named paintmix*.json alone: the paint-mixing quantities.
    if os.path.basename(sys.argv[1]).startswith("paintmix"):
        with open(sys.argv[1], "w", encoding="utf-8") as f:
            json.dump(paint_mix_cases(200, 12155), f, ensure_ascii=False, indent=1)
        return
    # A table named service*.json alone: the service orders' cases.
    if os.path.basename(sys.argv[1]).startswith("selection"):
        with open(sys.argv[1], "w", encoding="utf-8") as f:
            json.dump(jsonable(selection_cases(400, 8203)), f, ensure_ascii=False, indent=1)
        return
    if os.path.basename(sys.argv[1]).startswith("buffer"):
        out = []
        for name, doc in fixed_cases() + random_cases(120, 47):
            head, lines = recalc(doc, buffer=True)
            out.append({"name": name, "document": doc, "header": head, "lines": lines})
        with open(sys.argv[1], "w", encoding="utf-8") as f:
            json.dump(jsonable(out), f, ensure_ascii=False, indent=1)
        return
    if os.path.basename(sys.argv[1]).startswith("suggestion"):
        with open(sys.argv[1], "w", encoding="utf-8") as f:
            json.dump(jsonable(suggestion_cases(300, 8204)), f, ensure_ascii=False, indent=1)
        return
    if os.path.basename(sys.argv[1]).startswith("charge"):
        with open(sys.argv[1], "w", encoding="utf-8") as f:
            json.dump(jsonable(charge_cases(300, 8213)), f, ensure_ascii=False, indent=1)
        return
    if os.path.basename(sys.argv[1]).startswith("service"):
        with open(sys.argv[1], "w", encoding="utf-8") as f:
            json.dump(jsonable(service_table(80, 12110)), f, ensure_ascii=False, indent=1)
        return
    out = []
    for name, doc in fixed_cases() + random_cases(120, 47):
        head, lines = recalc(doc)
        out.append({"name": name, "document": doc, "header": head, "lines": lines})
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        json.dump(jsonable(out), f, ensure_ascii=False, indent=1)
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", encoding="utf-8") as f:
            json.dump(jsonable(global_cases(150, 8206)), f, ensure_ascii=False, indent=1)
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w", encoding="utf-8") as f:
            json.dump(jsonable(hook_cases()), f, ensure_ascii=False, indent=1)
    if len(sys.argv) > 4:
        with open(sys.argv[4], "w", encoding="utf-8") as f:
            json.dump(jsonable(global_document_cases(60, 8207)), f, ensure_ascii=False, indent=1)
    if len(sys.argv) > 5:
        with open(sys.argv[5], "w", encoding="utf-8") as f:
            json.dump(jsonable(vat_by_hand_cases()), f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
