#!/usr/bin/env python3
"""The write-off protocol's figures worked out apart from the C++ code, in decimal arithmetic.

Writes one JSON table of protocols (lines of quantity, unit cost and VAT rate) and the figures each must give: every
line's value (Quantity x UnitCost) and VAT (value x rate / 100), each to the cent; per rate the summed value and its
VAT (the rate's sum x rate / 100 to the cent); the protocol's value, VAT (the sum of the rates' VAT, not of the
lines') and total. Rounding is half away from zero.

    writeoff_oracle.py OUT.json
"""
import json
import random
import sys
from decimal import Decimal as D, ROUND_HALF_UP, getcontext

getcontext().prec = 50


def cents(x):
    x = D(x)
    q = abs(x).quantize(D("0.01"), rounding=ROUND_HALF_UP)
    return int(q * 100) * (1 if x >= 0 else -1)


def protocol(lines):
    out, rates = [], {}
    for q, cost, rate in lines:
        value = cents(q * cost)
        vat = cents(D(value) * rate / 100 / 100)
        out.append({"Quantity": str(q), "UnitCost": str(cost), "VATPercent": str(rate), "TotalValue": value,
                    "VATValue": vat})
        rates[str(rate)] = rates.get(str(rate), 0) + value
    per_rate = {r: {"base": b, "vat": cents(D(b) * D(r) / 100 / 100)} for r, b in rates.items()}
    total = sum(b for b in rates.values())
    vat = sum(v["vat"] for v in per_rate.values())
    return {"lines": out, "rates": per_rate, "TotalValue": total, "VATValue": vat, "TotalVAT": total + vat}


def main(path):
    r = random.Random(112)
    cases = [
        # One line of 1 x 0.125: 0.13 (half away from zero).
        protocol([(D(1), D("0.125"), D(20))]),
        # Two lines of 0.25 at 50 %: each line's VAT 0.13, the rate's VAT on 0.50 is 0.25.
        protocol([(D(1), D("0.25"), D(50)), (D(1), D("0.25"), D(50))]),
    ]
    for _ in range(14):
        lines = []
        for _ in range(r.randint(1, 6)):
            q = D(r.randint(1, 2000)) / 1000
            cost = D(r.randint(1, 999999)) / 10000
            rate = r.choice([D(20), D(9), D(0)])
            lines.append((q, cost, rate))
        cases.append(protocol(lines))
    with open(path, "w", encoding="utf-8") as f:
        json.dump(cases, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1])
