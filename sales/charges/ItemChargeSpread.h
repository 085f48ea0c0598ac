// The spreading of an item charge over the rows that receive it (the item charge assignment, 10600): each row's
// share of the charge (QtyToAssign) and its amount (AmountToAssign), by one of four ways.
#pragma once

#include "sales/VendaraExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace ItemChargeSpread {

// The ways, as the positions of the choice str_ItemChargeAssigment: 1 equal shares, 2 by weight, 3 by quantity,
// any other by amount.
enum { ByAmount = 0, Equal = 1, ByWeight = 2, ByQuantity = 3 };

// What a receiving row brings to the basis.
struct TRow {
    double amount = 0;
    double quantity = 0;
    double totalWeight = 0;
};

struct TResult {
    QList<double> shares;    // QtyToAssign of each row
    QList<qint64> amounts;   // AmountToAssign of each row, in units of 10^-Digits
    QString error;           // why nothing was spread (the rows keep their values); empty when spread
};

// Spreads the charge (Charge in units of 10^-Digits, the charge line's quantity ChargeQty) over the rows. Equal
// shares: ChargeQty / rows each, unrounded, and the charge in equal parts; the other ways: the row's basis over the
// rows' total, rounded to 5 decimals, and the charge times the share. Amounts round half away from zero. What the
// rounding leaves goes to the row of the largest amount (the most negative for a charge below 0; the first of equal
// ones), or to the first row when no amount is above 0 (below 0 for a negative charge), so that the amounts add up
// to the charge. No rows, or a basis whose total is 0 (every weight, quantity or amount 0), spreads nothing and says
// why.
VENDARA_API TResult Spread(int Method, qint64 Charge, double ChargeQty, const QList<TRow> &Rows, int Digits);

}   // namespace ItemChargeSpread
