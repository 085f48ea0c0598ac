#!/usr/bin/env python3
"""The production protocol's costs worked out apart from the C++ code, in decimal arithmetic.

Writes one JSON table of protocols: each makes one product from components (an item, its unit cost with 4 decimals
and its base quantity with 3), and the figures the posting must give: every component's value (base quantity x unit
cost to the cent) and the product's value (the sum of its components' cents), and the value the card's
recalculation gives the produced line (each component's base quantity x unit cost rounded to 3 decimals, then
added). Rounding is half away from zero.

    production_oracle.py OUT.json
"""
import json
import random
import sys
from decimal import Decimal as D, ROUND_HALF_UP, getcontext

getcontext().prec = 50

ITEMS = ["A-1001", "A-1003", "A-2001", "A-2002", "A-3001", "A-3002", "A-4001"]


def rounded(x, places):
    x = D(x)
    q = abs(x).quantize(D(1).scaleb(-places), rounding=ROUND_HALF_UP)
    return q if x >= 0 else -q


def main(path):
    r = random.Random(2031)
    costs = {item: D(r.randint(1, 999999)) / 10000 for item in ITEMS}
    # The halves: a cost and a quantity whose product ends in 5 at the third decimal.
    costs["A-3001"] = D("0.125")
    protocols = []
    for n in range(12):
        components = []
        for item in r.sample(ITEMS, r.randint(1, 3)):
            qty = D(r.randint(1, 5000)) / 1000
            if n == 0 and item == "A-3001":
                qty = D("1.001")
            value = rounded(qty * costs[item], 2)
            card = rounded(qty * costs[item], 3)
            components.append({"Item": item, "Quantity_Base": str(qty), "Value": str(value), "Card": str(card)})
        product = sum(D(c["Value"]) for c in components)
        card = sum(D(c["Card"]) for c in components)
        protocols.append({"Id": "ORC-%02d" % n, "Components": components, "ProductValue": str(product),
                          "CardUnitCost": str(rounded(card, 3))})
    table = {"UnitCosts": {k: str(v) for k, v in costs.items()}, "Protocols": protocols}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(table, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main(sys.argv[1])
