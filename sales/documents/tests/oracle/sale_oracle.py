#!/usr/bin/env python3
"""The sale calculations worked out apart from the C++ code, in decimal arithmetic.

Writes a JSON table of cases (documents with their lines) and, for each, the figures the document recalculation must
give: every line's discount amount, unit values, total, net value, VAT base, VAT and local-currency amounts, and the
header's totals. Rounding is half away from zero on the 15-significant-digit text of the value (the same decimal
text the client and the server decide the half on). The C++ tests run every case through the client's procedures
and through the server's recalculation; one cent apart on any figure fails.

Also writes the cases of the global document lines and of the customer's line hooks, which have no caller yet and
are checked against their procedures directly.

    sale_oracle.py OUTPUT.json
"""
import json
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


def recalc(doc):
    """The document recalculation: price basis aligned, lines, VAT per rate, currency difference, header totals."""
    pa, pp = doc["PA"], doc["PP"]
    flag = doc["PriceIncludingVAT"]
    gross = flag == 1
    currency = doc.get("Currency_Id", "")
    cf = num(doc.get("CurrencyFactor", 1))
    # A line that names no price basis has the header's; None is a line whose basis is not set (Null).
    lines = [Line(**dict({"PriceIncludingVAT": flag}, **x)) for x in doc["lines"]]
    for l in lines:
        if l.flag is not None and l.flag == flag:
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
        if ru(l.base, 2) != ru(l.value, 2):
            base = l.base
        else:
            base = l.value
        groups[l.vat] = groups.get(l.vat, D(0)) + base
        sum_tv += ru(l.value, pa)
        sum_lcy += ru(l.value_lcy, pa)
    if lines:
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


def jsonable(x):
    if isinstance(x, D):
        return float(x)
    if isinstance(x, dict):
        return {k: jsonable(v) for k, v in x.items()}
    if isinstance(x, list):
        return [jsonable(v) for v in x]
    return x


def main():
    out = []
    for name, doc in fixed_cases() + random_cases(120, 47):
        head, lines = recalc(doc)
        out.append({"name": name, "document": doc, "header": head, "lines": lines})
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        json.dump(jsonable(out), f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
