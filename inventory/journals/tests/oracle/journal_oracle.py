#!/usr/bin/env python3
"""The item journal figures worked out apart from the C++ code, in decimal arithmetic.

Writes one JSON table of cases and the figures each must give:

  - "post": a line brought in (entry type 0 purchase or 2 positive adjustment) and one taken out again (3 negative
    adjustment) of an item: the base quantities (QtyPerUnit x Quantity) and the cost each posts, in cents (the unit
    cost per line unit x Quantity; an incoming line without a unit cost takes its unit amount);
  - "reval": a revaluation line: the stock value before and after (unit cost x Quantity, each to the cent) and the
    change of value it posts;
  - "rules": the item journal's line rules after a change of Quantity (InvoicedQuantity, Amount, UnitCost for entry
    types 0 and 2, Quantity_Base), unrounded;
  - "phys": a physical inventory line: the book and the counted quantity, the difference (counted - book) it posts in
    the base unit and its cost in cents (the unit cost, else the unit amount, per line unit times the difference),
    below 0 going out.

Rounding is half away from zero to the cent.

    journal_oracle.py OUT.json
"""
import json
import random
import sys
from decimal import Decimal as D, ROUND_HALF_UP, getcontext

getcontext().prec = 50


def cents(x):
    """x to the cent, half away from zero, as a whole number of cents."""
    x = D(x)
    q = abs(x).quantize(D("0.01"), rounding=ROUND_HALF_UP)
    return int((q * 100) * (1 if x >= 0 else -1))


def thousandths(r):
    return D(r.randint(1, 40000)) / 1000


def main(out):
    r = random.Random(81)
    post = []
    for i in range(12):
        per = [D(1), D(1), D(2), D(12), D(6)][i % 5]
        qin = thousandths(r)
        qout = (qin * D(r.randint(1, 100)) / 100).quantize(D("0.001"), rounding=ROUND_HALF_UP)
        if qout == 0:
            qout = D("0.001")
        unit_cost = D(r.randint(0, 999999)) / 10000 if i % 4 else D(0)
        unit_amount = D(r.randint(1, 999999)) / 10000
        cost_out = D(r.randint(1, 999999)) / 10000
        entry = 0 if i % 2 else 2
        cost_in = (unit_cost if unit_cost != 0 else unit_amount) * qin
        post.append({
            "EntryType": entry, "QtyPerUnit": float(per), "QuantityIn": str(qin), "QuantityOut": str(qout),
            "UnitCost": str(unit_cost), "UnitAmount": str(unit_amount), "UnitCostOut": str(cost_out),
            "BaseIn": str(per * qin), "BaseOut": str(per * qout),
            "CostIn": cents(cost_in), "CostOut": -cents(cost_out * qout),
        })
    reval = []
    for i in range(8):
        q = thousandths(r)
        before = D(r.randint(1, 999999)) / 10000
        after = D(r.randint(0, 999999)) / 10000
        if after == before:
            after += D("0.0001")
        vb, va = cents(before * q), cents(after * q)
        reval.append({"Quantity": str(q), "UnitCost_Calculated": str(before), "UnitCost_Revalued": str(after),
                      "InventoryValue_Calculated": vb, "InventoryValue_Revalued": va, "Change": va - vb})
    rules = []
    for i in range(12):
        per = [D(4), D(1), D("2.5"), D("0.125")][i % 4]
        q = D(r.randint(1, 9999)) / 100
        ua = D(r.randint(1, 99999)) / 100
        ind = D(r.randint(0, 2500)) / 100
        entry = i % 4
        old_cost = D("1.5")
        rules.append({"EntryType": entry, "QtyPerUnit": str(per), "Quantity": str(q), "UnitAmount": str(ua),
                      "IndirectCost": str(ind), "UnitCostBefore": str(old_cost),
                      "InvoicedQuantity": str(per * q), "Amount": str(ua * q),
                      "UnitCost": str((ind / 100 + 1) * ua if entry in (0, 2) else old_cost),
                      "Quantity_Base": str(per * q)})
    phys = []
    p = random.Random(82)
    for i in range(10):
        per = [D(1), D(1), D(2), D("0.5"), D(6)][i % 5]
        book = D(p.randint(0, 40000)) / 1000
        counted = D(p.randint(0, 40000)) / 1000 if i != 3 else book
        unit_cost = D(p.randint(0, 999999)) / 10000 if i % 3 else D(0)
        unit_amount = D(p.randint(1, 999999)) / 10000
        diff = counted - book
        phys.append({"QtyPerUnit": str(per), "Qty_Calculated": str(book), "Qty_Phys_Inventory": str(counted),
                     "Quantity": str(diff), "UnitCost": str(unit_cost), "UnitAmount": str(unit_amount),
                     "EntryType": 2 if diff > 0 else 3, "Base": str(per * diff),
                     "Cost": cents((unit_cost if unit_cost != 0 else unit_amount) * diff)})
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"post": post, "reval": reval, "rules": rules, "phys": phys}, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1])
