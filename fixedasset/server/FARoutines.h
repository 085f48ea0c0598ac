// The fixed-asset routines' depreciation rule (FAPosting.cpp), shared by the generation and its tests.
#pragma once

#include <QtCore/QDate>
#include <QtCore/QtGlobal>

// What the depreciation of an asset in a book is computed from: the basis (its acquisition cost, cents), the yearly
// straight-line rate (hundredths of a percent), the months of its period, and the book's mode (accounting: the
// basis spread evenly over the period's months; otherwise a daily rate over the days).
struct TDepreciationInput {
    qint64 basisCents = 0;
    qint64 rateHundredths = 0;
    int months = 0;
    bool accounting = false;
};
// The days and whole months from the reference day to the posting day, and the amount (hundred-thousandths of the
// currency: the amount rounded to 5 decimals).
struct TDepreciation {
    int days = 0, months = 0;
    qint64 amount100k = 0;
};
TDepreciation DepreciationBetween(const QDate &reference, const QDate &posting, const TDepreciationInput &in);
