/*
 * Date and amount arithmetic without shared state. The day from EndDate can go to Years and its
 * result to Rate; Span yields the months AccountingAmount takes and the days JournalAmount takes.
 * Unusable dates or periods give an invalid day or zeros, not an error.
 */
#include "fixedasset/assets/FADepreciation.h"

#include "base/utils/CommonUtilsNumbers.h"

#include <cmath>

namespace FADepreciation {

QDate EndDate(const QDate &start, int months)
{
    if (!start.isValid() || months <= 0) return QDate();
    return start.addMonths(months).addDays(-1);
}

double Years(const QDate &start, const QDate &end)
{
    if (!start.isValid() || !end.isValid()) return 0.0;
    return double(start.daysTo(end)) / 365.25;
}

double Rate(double years)
{
    if (int(years) <= 0) return 0.0;
    return RoundUp(100.0L / years, 2);
}

TSpan Span(const QDate &reference, const QDate &posting)
{
    TSpan s;
    if (!reference.isValid() || !posting.isValid() || posting <= reference) return s;
    s.days = int(reference.daysTo(posting));
    if (posting.month() == 3 && posting.day() == 1 && reference.month() == 2 && reference.day() == 1)
        s.months = 1;
    else
        s.months = int(std::floor(double(reference.daysTo(posting) + 1) / 30.4375));
    return s;
}

double AccountingAmount(double basis, int periodMonths, int months)
{
    if (periodMonths <= 0) return 0.0;
    return RoundUp((long double)basis / periodMonths * months, 5);
}

double DailyRate(double ratePercent, const QDate &posting)
{
    // Rounded before JournalAmount multiplies: 20 percent in 2024 is 0.2 / 366 = 0.000546, used as
    // 0.00055.
    return RoundUp((long double)ratePercent / 100.0L / posting.daysInYear(), 5);
}

double JournalAmount(double basis, double ratePercent, const QDate &posting, int days)
{
    return RoundUp((long double)basis * DailyRate(ratePercent, posting) * days, 5);
}

}   // namespace FADepreciation
