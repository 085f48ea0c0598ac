#!/usr/bin/env python3
"""The fixed-asset card's periods and depreciation worked out apart from the C++ code, in decimal arithmetic.

Writes a JSON object with two tables:
  "periods":      a start day and months, and the end day, the years (to 9 decimals) and the straight-line rate;
  "depreciation": a reference day (the last depreciation or the start), a posting day, the basis, the yearly rate,
                  the period's months and the mode (accounting: the basis over the period's months; otherwise a daily
                  rate), and the days, the whole months, the amount rounded to 5 decimals and the cents it posts.
The first case of "depreciation" is the card's worked example: basis 12000.00, rate 20, last depreciation 31.01.2024,
posting 29.02.2024: 29 days at 0.00055 a day, 191.4. Rounding is half away from zero on the 15-significant-digit
text of the value, as the system rounds.

    fa_depreciation_oracle.py OUTPUT.json
"""
import calendar
import datetime
import json
import random
import sys
from decimal import Decimal as D, ROUND_HALF_UP, ROUND_FLOOR, getcontext

getcontext().prec = 60


def fifteen(x):
    if x == 0:
        return D(0)
    q = D(1).scaleb(x.adjusted() - 14)
    return x.quantize(q, rounding=ROUND_HALF_UP)


def ru(x, d):
    x = D(x)
    return fifteen(x).quantize(D(1).scaleb(-d), rounding=ROUND_HALF_UP)


def add_months(day, months):
    m = day.month - 1 + months
    y = day.year + m // 12
    m = m % 12 + 1
    return datetime.date(y, m, min(day.day, calendar.monthrange(y, m)[1]))


def period(start, months):
    end = add_months(start, months) - datetime.timedelta(days=1)
    years = D((end - start).days) / D("365.25")
    rate = ru(D(100) / years, 2) if int(years) > 0 else D(0)
    return end, years, rate


def depreciation(reference, posting, basis, rate, months_period, accounting):
    if posting <= reference:
        return 0, 0, D(0)
    days = (posting - reference).days
    if (posting.month, posting.day, reference.month, reference.day) == (3, 1, 2, 1):
        months = 1
    else:
        months = int((D(days + 1) / D("30.4375")).to_integral_value(rounding=ROUND_FLOOR))
    if accounting:
        amount = ru(basis / months_period * months, 5) if months_period > 0 else D(0)
    else:
        year_days = 366 if calendar.isleap(posting.year) else 365
        daily = ru(rate / 100 / year_days, 5)
        amount = ru(basis * daily * days, 5)
    return days, months, amount


def day_text(d):
    return d.strftime("%Y%m%d")


def main():
    rnd = random.Random(21160)
    periods = []
    for start, months in [(datetime.date(2024, 1, 31), 12), (datetime.date(2024, 1, 31), 1),
                          (datetime.date(2024, 3, 1), 48), (datetime.date(2023, 7, 15), 5)]:
        end, years, rate = period(start, months)
        periods.append({"start": day_text(start), "months": months, "end": day_text(end),
                        "years": str(years.quantize(D("0.000000001"), rounding=ROUND_HALF_UP)), "rate": str(rate)})
    for _ in range(40):
        start = datetime.date(2020, 1, 1) + datetime.timedelta(days=rnd.randrange(0, 2000))
        months = rnd.choice([1, 6, 12, 13, 24, 36, 48, 60, 84, 120])
        end, years, rate = period(start, months)
        periods.append({"start": day_text(start), "months": months, "end": day_text(end),
                        "years": str(years.quantize(D("0.000000001"), rounding=ROUND_HALF_UP)), "rate": str(rate)})

    cases = [(datetime.date(2024, 1, 31), datetime.date(2024, 2, 29), D("12000.00"), D(20), 60, False),
             (datetime.date(2023, 2, 1), datetime.date(2023, 3, 1), D("36000.00"), D(20), 60, True),
             (datetime.date(2023, 2, 1), datetime.date(2023, 2, 28), D("36000.00"), D(20), 60, True),
             (datetime.date(2024, 2, 1), datetime.date(2024, 3, 1), D("24000.00"), D("33.33"), 36, True),
             (datetime.date(2024, 1, 31), datetime.date(2024, 2, 1), D("12000.00"), D(20), 60, False)]
    for _ in range(60):
        reference = datetime.date(2021, 1, 1) + datetime.timedelta(days=rnd.randrange(0, 1200))
        posting = reference + datetime.timedelta(days=rnd.randrange(1, 800))
        basis = D(rnd.randrange(1000, 50000000)) / 100
        rate = D(rnd.randrange(100, 5000)) / 100
        cases.append((reference, posting, basis, rate, rnd.choice([12, 24, 36, 48, 60, 120]), rnd.random() < 0.5))
    rows = []
    for reference, posting, basis, rate, months_period, accounting in cases:
        days, months, amount = depreciation(reference, posting, basis, rate, months_period, accounting)
        rows.append({"reference": day_text(reference), "posting": day_text(posting), "basis": str(basis),
                     "rate": str(rate), "periodMonths": months_period, "accounting": accounting, "days": days,
                     "months": months, "amount": str(amount), "cents": str(ru(amount, 2))})
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        json.dump({"periods": periods, "depreciation": rows}, f, indent=1)


if __name__ == "__main__":
    main()
