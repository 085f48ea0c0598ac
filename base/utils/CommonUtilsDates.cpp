#include "base/utils/CommonUtilsDates.h"

#include "platform/rtl/DateUtils.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QString>

namespace {

enum class Unit { None, Days, Months, Years };

Unit unitOf(QChar c)
{
    switch (c.unicode()) {
    case u'D':
    case u'd':
    case u'Д':
    case u'д':
        return Unit::Days;
    case u'M':
    case u'm':
    case u'М':
    case u'м':
        return Unit::Months;
    case u'Y':
    case u'y':
    case u'Г':
    case u'г':
        return Unit::Years;
    default:
        return Unit::None;
    }
}

// TDateTime of 0001-01-01 and of the day after 9999-12-31.
constexpr double kFirstDay = -693593.0;
constexpr double kAfterLastDay = 2958466.0;

// Now plus the interval; false for a malformed interval or a result outside the years 1 to 9999.
bool evaluate(const QString &interval, TDateTime &result)
{
    bool negative = false;
    qint64 number = 0;
    bool haveDigits = false;
    Unit unit = Unit::None;
    for (qsizetype i = 0; i < interval.size(); ++i) {
        const QChar c = interval[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            haveDigits = true;
            number = number * 10 + (c.unicode() - u'0');
            if (number > 2147483647) return false;   // beyond the integer range
        } else if (i == 0 && (c == u'+' || c == u'-')) {
            negative = c == u'-';
        } else if (const Unit u = unitOf(c); u != Unit::None) {
            if (unit != Unit::None) return false;   // a second unit letter
            unit = u;
        } else {
            return false;
        }
    }
    if (!haveDigits || unit == Unit::None) return false;

    const qint64 n = negative ? -number : number;
    const TDateTime now = Now();
    if (unit == Unit::Days) {
        // The day reached decides the range; the step itself keeps the time of day also across 1899-12-30,
        // where the fraction of a date-time counts forward from midnight in absolute value.
        const double day = double(DateOf(now)) + double(n);
        if (day < kFirstDay || day >= kAfterLastDay) return false;
        result = IncDay(now, int(n));
        return true;
    }
    const qint64 months = unit == Unit::Months ? n : n * 12;
    int year, month, day;
    DecodeDate(now, year, month, day);
    const qint64 target = qint64(year) * 12 + (month - 1) + months;   // months since year 0
    if (target < 12 || target >= qint64(10000) * 12) return false;
    result = IncMonth(now, int(months));
    return true;
}

}   // namespace

int GenerateIntervalData(const QString &Interval, TDateTime &Date, bool RaiseErrors)
{
    TDateTime d;
    if (evaluate(Interval, d)) {
        Date = d;
        return 0;
    }
    if (RaiseErrors)
        TELException(Format(QStringLiteral("Error converting interval %s to DateTime"), {Variant(Interval)}),
                     QStringLiteral("GenerateIntervalData"));
    return -1;
}

int GenerateIntervalData(const QString &Interval, QString &DateText)
{
    TDateTime d;
    if (GenerateIntervalData(Interval, d, false) != 0) return -1;
    DateText = FormatDateTime(QStringLiteral("yyyymmdd"), d);
    return 0;
}

namespace {

// Month and year of a valid period code (already trimmed).
void readPeriod(const QString &t, int &month, int &year)
{
    month = StrToIntDef(Copy(t, 1, 2), 0);
    year = StrToIntDef(Copy(t, 3, 4), 0);
}

}   // namespace

bool ValidatePeriod(const QString &S)
{
    try {
        const QString t = Trim(S);
        if (t.size() != 6) return false;
        int month, year;
        readPeriod(t, month, year);
        return month >= 1 && month <= 12 && year >= 1 && year <= 9999;
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("CommonUtils.ValidatePeriod"));
        return false;
    }
}

void GetPeriod(const QString &S, TDateTime &FromDate, TDateTime &ToDate)
{
    const TDateTime today = Date();
    FromDate = GetFirstDayOfMonth(today);
    ToDate = GetLastDayOfMonth(today);
    if (!ValidatePeriod(S)) return;
    int month, year;
    readPeriod(Trim(S), month, year);
    FromDate = EncodeDate(year, month, 1);
    ToDate = EncodeDate(year, month, DaysInAMonth(year, month));
}

TDateTime GetFirstDayOfYear(TDateTime D)
{
    return EncodeDate(YearOf(D), 1, 1);
}

TDateTime GetLastDayOfYear(TDateTime D)
{
    return EncodeDate(YearOf(D), 12, 31);
}

TDateTime GetFirstDayOfMonth(TDateTime D)
{
    int year, month, day;
    DecodeDate(D, year, month, day);
    return EncodeDate(year, month, 1);
}

TDateTime GetLastDayOfMonth(TDateTime D)
{
    // The day before the first of the next month, written so that December 9999 needs no later month.
    int year, month, day;
    DecodeDate(D, year, month, day);
    return EncodeDate(year, month, DaysInAMonth(year, month));
}

TDateTime GetWeekEndDate(TDateTime D)
{
    return double(DateOf(D)) + 7 - DayOfTheWeek(D);
}

TDateTime GetCurrWeekEndDate()
{
    return GetWeekEndDate(Date());
}
