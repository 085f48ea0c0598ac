/*
 * Splits a charge over rows in whole units so that the parts add up to it exactly. One pass totals
 * the chosen basis, a second rounds each row's share and amount and notes the row of largest
 * amount, which then takes the rounding difference. Nothing is kept between calls, and a failure
 * comes back as text beside empty lists.
 */
#include "sales/charges/ItemChargeSpread.h"

#include <cmath>

namespace ItemChargeSpread {

namespace {

// Negative values are mirrored before the floor, so -2.5 at 0 digits gives -3 just as 2.5 gives 3.
double roundTo(long double x, int digits)
{
    const long double scale = std::pow(10.0L, digits);
    const long double v = x * scale;
    return double((v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L)) / scale);
}

}   // namespace

TResult Spread(int Method, qint64 Charge, double ChargeQty, const QList<TRow> &Rows, int)
{
    TResult r;
    const int n = int(Rows.size());
    if (n == 0) {
        r.error = QStringLiteral("Изберете редове за разпределяне на доп. разход");
        return r;
    }
    long double basis = 0;
    for (const TRow &row : Rows)
        basis += Method == ByWeight ? row.totalWeight : Method == ByQuantity ? row.quantity : row.amount;
    // Guards the division by basis below; equal shares divide by the row count instead, already
    // known to be above 0.
    if (Method != Equal && basis == 0) {
        r.error = Method == ByWeight
            ? QStringLiteral("Теглата на всички редове са 0: разходът не може да се разпредели по тегло.")
            : Method == ByQuantity
            ? QStringLiteral("Количествата на всички редове са 0: разходът не може да се разпредели по количество.")
            : QStringLiteral("Стойностите на всички редове са 0: разходът не може да се разпредели по стойност.");
        return r;
    }
    qint64 sum = 0, max = 0;
    int maxRow = -1;
    for (int i = 0; i < n; ++i) {
        const TRow &row = Rows[i];
        // Amounts are worked from the rounded share, so the rest can be large: 10000000 over three
        // rows of equal weight gives 0.33333 and 3333300 each, leaving 100.
        const double share = Method == Equal ? ChargeQty / n
                                             : roundTo((Method == ByWeight         ? row.totalWeight
                                                            : Method == ByQuantity ? row.quantity
                                                                                   : row.amount) /
                                                           basis,
                                                       5);
        // Equal shares split the amount in equal parts whatever the charge line's quantity.
        const long double exact = Method == Equal ? (long double)Charge / n : (long double)Charge * share;
        const qint64 amount = qint64(exact < 0 ? -std::floor(-exact + 0.5L) : std::floor(exact + 0.5L));
        r.shares << share;
        r.amounts << amount;
        // Charge 1 over three equal shares rounds to 0 each; no row beats the starting 0, so the
        // first takes the 1.
        if ((amount > max && Charge >= 0) || (amount < max && Charge < 0)) {
            max = amount;
            maxRow = i;
        }
        sum += amount;
    }
    // The rest of the rounding: the largest row, else the first.
    if (Charge != sum) r.amounts[maxRow < 0 ? 0 : maxRow] += Charge - sum;
    return r;
}

}   // namespace ItemChargeSpread
