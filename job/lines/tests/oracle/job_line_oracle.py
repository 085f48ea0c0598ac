#!/usr/bin/env python3
"""The amounts of a job line and the hours of a job entry worked out apart from the C++ code, in decimal arithmetic.

Writes a JSON object with two tables:
  "amounts": lines (Quantity, UnitPrice, Discount, VATPercent, PriceIncludingVAT, PA) and the figures the line rules
             must give once the quantity is typed: TotalPrice (after the discount, rounded per unit), TotalValue,
             VATValue, TotalVAT;
  "hours":   a start and a finish time (minutes of the day) and the quantity the finish time gives (null: unchanged).
Rounding is half away from zero on the 15-significant-digit text of the value, as the system rounds.

    job_line_oracle.py OUTPUT.json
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
    x = D(x)
    scaled = fifteen(x.scaleb(d) * 10) / 10
    return scaled.quantize(D(1), rounding=ROUND_HALF_UP).scaleb(-d)


def amounts(q, price, disc, vat, incl, pa):
    total_price = q * price
    if disc == 100:
        return {"TotalPrice": total_price, "TotalValue": D(0), "VATValue": D(0), "TotalVAT": D(0)}
    d = ru(total_price * disc / 100, pa)
    if incl and vat != 0:
        value = ru((total_price - d) / (vat / 100 + 1), pa)
    else:
        value = ru(total_price - d, pa)
    vat_value = ru(value * vat / 100, pa)
    return {"TotalPrice": (price - ru(price * disc / 100, pa)) * q, "TotalValue": value, "VATValue": vat_value,
            "TotalVAT": value + vat_value}


def hours(start, finish):
    if start > finish:
        return None
    m = finish - start
    h, r = D(m // 60), m % 60
    if r >= 46:
        h += 1
    elif r >= 31:
        h += D("0.75")
    elif r >= 16:
        h += D("0.5")
    elif r >= 5:
        h += D("0.25")
    return h


def main():
    rnd = random.Random(2131)
    lines = [
        # the worked examples of the rules
        (D(3), D("10.00"), D(15), D(20), 0, 2),
        (D(3), D("0.333"), D(10), D(0), 0, 2),
        (D(2), D("12"), D(100), D(20), 0, 2),
        (D("7.5"), D("30"), D(0), D(20), 1, 2),
        (D(1), D("99.99"), D("12.5"), D(0), 1, 2),
        (D("0.25"), D("18.4"), D(5), D(9), 1, 3),
    ]
    for _ in range(300):
        q = D(rnd.randint(1, 40000)) / D(1000) if rnd.random() < 0.5 else D(rnd.randint(1, 50))
        price = D(rnd.randint(1, 999999)) / D(10 ** rnd.randint(2, 4))
        disc = rnd.choice([D(0), D(0), D(5), D(10), D("12.5"), D(33), D(50), D(100), D(rnd.randint(1, 9999)) / 100])
        vat = rnd.choice([D(0), D(9), D(20)])
        lines.append((q, price, disc, vat, rnd.randint(0, 1), rnd.choice([2, 2, 2, 3])))
    out = {"amounts": [], "hours": []}
    for q, price, disc, vat, incl, pa in lines:
        figures = amounts(q, price, disc, vat, incl, pa)
        out["amounts"].append({"Quantity": str(q), "UnitPrice": str(price), "Discount": str(disc),
                               "VATPercent": str(vat), "PriceIncludingVAT": incl, "PA": pa,
                               "expect": {k: str(v) for k, v in figures.items()}})
    pairs = [(480, 604), (480, 605), (480, 616), (480, 631), (480, 646), (600, 540), (0, 1439), (615, 615)]
    for _ in range(200):
        pairs.append((rnd.randint(0, 1439), rnd.randint(0, 1439)))
    for s, f in pairs:
        h = hours(s, f)
        out["hours"].append({"start": s, "finish": f, "expect": None if h is None else str(h)})
    with open(sys.argv[1], "w") as fh:
        json.dump(out, fh, indent=1)


if __name__ == "__main__":
    main()
