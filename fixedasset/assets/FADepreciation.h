// The fixed-asset card's rules over plain values, apart from the screen so that the tests and the oracle reach them:
// the period fields of a book line (end day, years, straight-line rate) and the depreciation of an asset in a book
// from its last depreciation (or its start) up to a posting day, in the book's mode.
#pragma once

#include "fixedasset/DurabelExport.h"

#include <QtCore/QDate>

namespace FADepreciation {

// The last day of a period of months from its first day (the day clamped to a shorter month's last).
DURABEL_API QDate EndDate(const QDate &start, int months);
// The span from start to end in years, as a fraction, at 365.25 days a year.
DURABEL_API double Years(const QDate &start, const QDate &end);
// The yearly straight-line rate (percent) of a period of years: 100 / years rounded half away from zero to 2
// decimals; 0 for a period under one year as a whole number.
DURABEL_API double Rate(double years);

// The days from the reference day to the posting day, and the whole months between them (30.4375 days a month;
// 1 February to 1 March is one).
struct TSpan {
    int days = 0, months = 0;
};
DURABEL_API TSpan Span(const QDate &reference, const QDate &posting);

// The amount of a depreciation rounded to 5 decimals: in the accounting mode the basis over the period's months
// times the months elapsed (months 0: no amount); otherwise the basis times the daily rate (the yearly rate / 100 /
// the days of the posting day's year, rounded half away from zero to 5 decimals) times the days.
DURABEL_API double AccountingAmount(double basis, int periodMonths, int months);
DURABEL_API double DailyRate(double ratePercent, const QDate &posting);
DURABEL_API double JournalAmount(double basis, double ratePercent, const QDate &posting, int days);

}   // namespace FADepreciation
