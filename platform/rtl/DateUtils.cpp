/*
 * Converts between calendar fields, text, Qt and Unix times and TDateTime, and does date
 * arithmetic, comparison and formatting on top. Most calls first split the value with toStamp into
 * a signed day number and a millisecond of the day, work on those integers, and rebuild the double
 * with combine or fromAbsMs. Before 1899-12-30 the fraction is subtracted from a negative day, so
 * raw doubles do not run in time order there and must not be compared or shifted directly.
 * Formatting walks a format string recursively, and parsing reads the text with a small scanner
 * whose rules come from TFormatSettings. The clock is shared state: a fixed time wins over an
 * installed function, which wins over the system clock, and two-digit or missing years in parsed
 * text depend on it too.
 */
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QDateTime>

#include <atomic>
#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kJulianDayOfZero = 2415019;   // Julian day number of 1899-12-30
constexpr qint64 kMinSerial = -693593;         // 0001-01-01
constexpr qint64 kMaxSerial = 2958465;         // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the previous one and the
    // leap day falls at its very end. That keeps the month lengths in one repeating pattern.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The adjustment for negative years makes the division
    // round down, so yoe stays within 0..399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // (153 * mp + 2) / 5 gives the days before month mp, with March as 0: for April it is 155 / 5
    // = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01 to 1970-01-01. For 1899-12-30, era 4 and doe 109511
    // give 584388 + 109511 - 719468 = -25569.
    return era * 146097 + qint64(doe) - 719468;
}

constexpr qint64 kEpochOffset = -daysFromCivil(1899, 12, 30);   // 25569

// Inverse of daysFromCivil, for days since 1970-01-01. Day 0 becomes 719468: era 4, doe 135080,
// yoe 369, doy 306, mp 10, which comes out as 1 January, and the year moves from 1969 to 1970
// because January closes the March-based year.
void civilFromDays(qint64 z, int &y, int &m, int &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The corrections take out the leap days of every 4, 100 and 400 years before dividing by 365;
    // without them the last days of an era would land in the wrong year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 yy = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// A TDateTime as a day number and the milliseconds of the day (rounded to the millisecond).
struct Stamp {
    // Signed day number, negative before 1899-12-30.
    qint64 day = 0;
    // Runs forward from midnight, 0 to 86399999, for negative days as well: -1.25 is day -1 at
    // 21600000, that is 1899-12-29 06:00.
    qint64 ms = 0;
};

// Day numbers beyond this are far outside the calendar (years 1..9999 are about +-3 million days); clamping to
// it keeps every day and millisecond count of a garbage value well inside 64 bits (and day differences in int).
constexpr double kFarDays = 1e9;

// Nearly every function here reads a TDateTime through this split, so they agree on the rounding.
// NaN and infinities become day 0 at midnight, and values past kFarDays are clamped to that day
// with the time dropped.
Stamp toStamp(double dt)
{
    Stamp s;
    if (!std::isfinite(dt)) return s;
    if (dt > kFarDays || dt < -kFarDays) {
        s.day = dt > 0 ? qint64(kFarDays) : -qint64(kFarDays);
        return s;
    }
    const double t = std::trunc(dt);
    const double f = std::fabs(dt - t);
    s.day = qint64(t);
    s.ms = std::llround(f * MSecsPerDay);
    // Rounding can reach a full 24 hours. A value a hair under 1.0 gives 86400000, which must
    // carry into day 1 at 0 ms, or DecodeTime would report hour 24.
    if (s.ms >= kMsPerDay) {
        s.ms -= kMsPerDay;
        s.day += dt < 0 ? -1 : 1;
    }
    return s;
}

// Day number and time of day back to the classic signed form.
double combine(qint64 day, double timeFraction)
{
    // The fraction has to move away from zero on the negative side: day -1 at 06:00 is -1 - 0.25 =
    // -1.25, while day 1 at 06:00 is 1.25.
    return day >= 0 ? double(day) + timeFraction : double(day) - timeFraction;
}

// Milliseconds since 1899-12-30 on a straight time line, where a later moment has the larger
// number. The raw doubles lack this before day 0: -1.75 is 18:00 and -1.25 is 06:00 of the same
// day.
qint64 toAbsMs(double dt)
{
    const Stamp s = toStamp(dt);
    return s.day * kMsPerDay + s.ms;
}

double fromAbsMs(qint64 ms)
{
    qint64 day = ms / kMsPerDay;
    qint64 rest = ms % kMsPerDay;
    // C++ division truncates toward zero, so a negative remainder borrows a day. -64800000 gives
    // day 0 and rest -64800000, which turns into day -1 and 21600000, hence -1.25.
    if (rest < 0) {
        rest += kMsPerDay;
        --day;
    }
    return combine(day, double(rest) / MSecsPerDay);
}

std::atomic<TNowFunc> g_nowFunc{nullptr};
std::atomic<bool> g_fixed{false};
std::atomic<double> g_fixedAt{0.0};

// Local wall-clock time, as currentDateTime returns it.
TDateTime systemNow()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

}   // namespace

// ---- Clock -----------------------------------------------------------------------------------------------------

TNowFunc SetNowFunc(TNowFunc f)
{
    // Hands back the previous function so that a caller can put it back later. Passing null
    // returns Now to the system clock.
    return g_nowFunc.exchange(f);
}

void SetFixedNow(TDateTime at)
{
    // The value is stored before the flag, so a thread that sees g_fixed set does not read a time
    // older than the one stored here.
    g_fixedAt.store(at.Value);
    g_fixed.store(true);
}

void ClearFixedNow()
{
    g_fixed.store(false);
}

TDateTime Now()
{
    if (g_fixed.load()) return g_fixedAt.load();
    if (TNowFunc f = g_nowFunc.load()) return f();
    return systemNow();
}

TDateTime Date()
{
    // Cuts the fraction off without the millisecond rounding that DateOf applies.
    return std::trunc(Now().Value);
}
TDateTime Time()
{
    return TimeOf(Now());
}
TDateTime GetTime()
{
    return Time();
}

// ---- Encoding and decoding -------------------------------------------------------------------------------------

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 gives 0 days rather than an out-of-range table read; IncAMonth and
    // DaysInMonth can arrive here with such a month.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int DaysInMonth(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return DaysInAMonth(y, m);
}

int DaysInAYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}
int DaysInYear(TDateTime dt)
{
    return DaysInAYear(YearOf(dt));
}

bool IsValidDate(int year, int month, int day)
{
    // The month is checked before DaysInAMonth is asked for its length, and the year range is the
    // one that kMinSerial and kMaxSerial bound.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInAMonth(year, month);
}

bool IsValidTime(int hour, int min, int sec, int msec)
{
    // 24:00:00.000 is accepted as the end of a day; TryEncodeTime turns it into 1.0. A leap second
    // such as 23:59:60 is refused.
    return (hour >= 0 && hour < 24 && min >= 0 && min < 60 && sec >= 0 && sec < 60 && msec >= 0 && msec < 1000) ||
        (hour == 24 && min == 0 && sec == 0 && msec == 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime &dt)
{
    // dt is left untouched on failure, and the other Try functions keep to the same rule.
    if (!IsValidDate(year, month, day)) return false;
    dt = double(daysFromCivil(year, unsigned(month), unsigned(day)) + kEpochOffset);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime dt;
    if (!TryEncodeDate(year, month, day, dt)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return dt;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &t)
{
    if (!IsValidTime(hour, min, sec, msec)) return false;
    // The hour is widened to 64 bits and the parts are summed as whole milliseconds before the
    // single division, so 06:00 gives 21600000 / 86400000 = 0.25.
    t = double(qint64(hour) * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return t;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime &dt)
{
    TDateTime d, t;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
    // combine, not a plain sum, so that a time on a date before 1899-12-30 is subtracted:
    // 1899-12-29 06:00 becomes -1.25.
    dt = combine(qint64(d.Value), t.Value);
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    TDateTime dt;
    if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, dt)) {
        // The failed call does not say which half was wrong, so the date is tested again to pick
        // the message. When both halves are bad, the date is the one reported.
        if (!IsValidDate(year, month, day)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    }
    return dt;
}

void DecodeDate(TDateTime dt, int &year, int &month, int &day)
{
    const Stamp s = toStamp(dt);
    // Outside years 1..9999 all three fields become 0. Callers see that as year 0 and month 0, and
    // those that encode the fields again, such as StartOfTheMonth, then throw EConvertError.
    if (s.day < kMinSerial || s.day > kMaxSerial) {
        year = month = day = 0;
        return;
    }
    civilFromDays(s.day - kEpochOffset, year, month, day);
}

bool DecodeDateFully(TDateTime dt, int &year, int &month, int &day, int &dow)
{
    DecodeDate(dt, year, month, day);
    dow = DayOfWeek(dt);
    return IsLeapYear(year);
}

void DecodeTime(TDateTime dt, int &hour, int &min, int &sec, int &msec)
{
    const Stamp s = toStamp(dt);
    qint64 ms = s.ms;
    hour = int(ms / 3600000);
    ms %= 3600000;
    min = int(ms / 60000);
    ms %= 60000;
    sec = int(ms / 1000);
    msec = int(ms % 1000);
}

void DecodeDateTime(TDateTime dt, int &year, int &month, int &day, int &hour, int &min, int &sec, int &msec)
{
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

TDateTime DateOf(TDateTime dt)
{
    return double(toStamp(dt).day);
}

TDateTime TimeOf(TDateTime dt)
{
    return double(toStamp(dt).ms) / MSecsPerDay;
}

int YearOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return y;
}

int MonthOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return m;
}

int DayOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return d;
}

int HourOf(TDateTime dt)
{
    return int(toStamp(dt).ms / 3600000);
}
int MinuteOf(TDateTime dt)
{
    return int(toStamp(dt).ms / 60000 % 60);
}
int SecondOf(TDateTime dt)
{
    return int(toStamp(dt).ms / 1000 % 60);
}
int MilliSecondOf(TDateTime dt)
{
    return int(toStamp(dt).ms % 1000);
}

int DayOfWeek(TDateTime dt)
{
    // 1899-12-30 was a Saturday (7).
    const qint64 d = toStamp(dt).day;
    // Sunday is 1 and Saturday 7. The remainder of a negative day is negative, so 7 is added to
    // lift it: day 0 gives 13 % 7 + 1 = 7, day 1 gives 14 % 7 + 1 = 1, and day -1 gives 12 % 7 + 1
    // = 6, a Friday.
    return int(((d % 7) + 7 + 6) % 7) + 1;
}

int DayOfTheWeek(TDateTime dt)
{
    const int classic = DayOfWeek(dt);   // Sunday = 1
    // Renumbers to the ISO order, Monday 1 to Sunday 7, which the week functions below build on.
    return classic == 1 ? 7 : classic - 1;
}

int DayOfTheYear(TDateTime dt)
{
    const Stamp s = toStamp(dt);
    // 1 January is day 1. A date outside years 1..9999 throws, because StartOfTheYear cannot
    // encode year 0.
    return int(s.day - qint64(StartOfTheYear(dt).Value)) + 1;
}

int WeekOfTheYear(TDateTime dt)
{
    int y;
    return WeekOfTheYear(dt, y);
}

int WeekOfTheYear(TDateTime dt, int &year)
{
    // ISO 8601: the week holding the year's first Thursday is week 1.
    const qint64 day = toStamp(dt).day;
    // The Thursday of the same Monday-based week decides which year the week belongs to. Friday
    // 2021-01-01 has 2020-12-31 as its Thursday, so year becomes 2020 and the week is 365 / 7 + 1
    // = 53.
    const qint64 thursday = day - DayOfTheWeek(dt) + 4;
    int y, m, d;
    civilFromDays(thursday - kEpochOffset, y, m, d);
    year = y;
    const qint64 jan1 = daysFromCivil(y, 1, 1) + kEpochOffset;
    return int((thursday - jan1) / 7) + 1;
}

// ---- Arithmetic ------------------------------------------------------------------------------------------------

void IncAMonth(int &year, int &month, int &day, int months)
{
    // Months are counted from year 0 with January as 0, so a carry over the year end falls out of
    // the division. January 2023 plus 1 is 24277, which is 2023 and remainder 1, February.
    qint64 total = qint64(year) * 12 + (month - 1) + months;
    year = int(total / 12);
    month = int(total % 12) + 1;
    const int dim = DaysInAMonth(year, month);
    // The day is cut to the length of the target month: 31 January 2023 plus one month is 28
    // February. Going back a month afterwards gives 28 January, so the step is not reversible.
    if (day > dim) day = dim;
}

TDateTime IncMonth(TDateTime dt, int months)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    IncAMonth(y, m, d, months);
    TDateTime nd;
    // Refuses results outside years 1..9999. A dt that could not be decoded ends here as well,
    // since its day of 0 stays 0.
    if (!TryEncodeDate(y, m, d, nd)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // The time of day is taken from the original value, rounded to the millisecond, and joined to
    // the new date.
    return combine(qint64(nd.Value), double(toStamp(dt).ms) / MSecsPerDay);
}

TDateTime IncYear(TDateTime dt, int years)
{
    // Inherits the day clamping of IncMonth: 29 February plus one year is 28 February.
    return IncMonth(dt, years * 12);
}

namespace {

// Adds whole days. Plain addition is right while both ends are on the positive side; a step to or from a date
// before 1899-12-30 goes through real time, as the fraction there counts forward from midnight in absolute value.
double addDays(double v, double days)
{
    const double sum = v + days;
    // Non-finite sums leave here too, before the conversion to a day number below.
    if ((v >= 0 && sum >= 0) || !std::isfinite(sum)) return sum;
    const double t = std::trunc(v);
    // For -1.25 plus 2 days this is -1 + 0.25 + 2 = 1.25, the right 06:00 on day 1. Plain addition
    // would give 0.75, which is 18:00 on day 0.
    const double linear = t + std::fabs(v - t) + days;   // days since 1899-12-30 00:00 in real time
    // Values this far out skip the conversion to an integer day and keep the plain sum.
    if (linear > kFarDays || linear < -kFarDays) return sum;
    const double day = std::floor(linear);
    return combine(qint64(day), linear - day);
}

}   // namespace

TDateTime IncWeek(TDateTime dt, int weeks)
{
    // Weeks and days go through addDays, which does not round to milliseconds as the hour, minute
    // and second steps below do.
    return addDays(dt.Value, weeks * 7.0);
}
TDateTime IncDay(TDateTime dt, int days)
{
    return addDays(dt.Value, days);
}
TDateTime IncHour(TDateTime dt, qint64 hours)
{
    // The step is taken on the straight time line, so it crosses midnight and day 0 correctly, and
    // negative amounts go back in time.
    return fromAbsMs(toAbsMs(dt) + hours * 3600000);
}
TDateTime IncMinute(TDateTime dt, qint64 minutes)
{
    return fromAbsMs(toAbsMs(dt) + minutes * 60000);
}
TDateTime IncSecond(TDateTime dt, qint64 seconds)
{
    return fromAbsMs(toAbsMs(dt) + seconds * 1000);
}
TDateTime IncMilliSecond(TDateTime dt, qint64 msecs)
{
    return fromAbsMs(toAbsMs(dt) + msecs);
}

TDateTime StartOfTheDay(TDateTime dt)
{
    return DateOf(dt);
}
TDateTime EndOfTheDay(TDateTime dt)
{
    // Last millisecond of the day, 23:59:59.999. The division needs MSecsPerDay to be a
    // floating-point constant; an integer one would give 0 and so midnight.
    return combine(toStamp(dt).day, (kMsPerDay - 1) / MSecsPerDay);
}

TDateTime StartOfTheWeek(TDateTime dt)
{
    // The week starts on Monday: a Monday subtracts 1 and adds 1, a Sunday goes back 6 days.
    return double(toStamp(dt).day - DayOfTheWeek(dt) + 1);
}
TDateTime EndOfTheWeek(TDateTime dt)
{
    return EndOfTheDay(StartOfTheWeek(dt).Value + 6);
}

TDateTime StartOfAMonth(int year, int month)
{
    // Throws EConvertError when the year or month is out of range, and so do the start and end
    // functions for months and years that encode through EncodeDate.
    return EncodeDate(year, month, 1);
}
TDateTime EndOfAMonth(int year, int month)
{
    return EndOfTheDay(EncodeDate(year, month, DaysInAMonth(year, month)));
}

TDateTime StartOfTheMonth(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return StartOfAMonth(y, m);
}

TDateTime EndOfTheMonth(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return EndOfAMonth(y, m);
}

TDateTime StartOfTheYear(TDateTime dt)
{
    return EncodeDate(YearOf(dt), 1, 1);
}
TDateTime EndOfTheYear(TDateTime dt)
{
    return EndOfTheDay(EncodeDate(YearOf(dt), 12, 31));
}

// The distance without sign, so the order of the arguments does not matter. The other Between
// functions and DaySpan derive from it.
qint64 MilliSecondsBetween(TDateTime a, TDateTime b)
{
    const qint64 d = toAbsMs(a) - toAbsMs(b);
    return d < 0 ? -d : d;
}

double DaySpan(TDateTime a, TDateTime b)
{
    return double(MilliSecondsBetween(a, b)) / MSecsPerDay;
}
int YearsBetween(TDateTime a, TDateTime b)
{
    // Uses the mean year length, not the calendar: 2023-01-01 to 2024-01-01 is 365 days, and 365 /
    // 365.25 truncates to 0.
    return int(DaySpan(a, b) / 365.25);
}
int MonthsBetween(TDateTime a, TDateTime b)
{
    // Likewise by the mean month of 30.4375 days, so 31 days count as one month and 30 days as
    // none.
    return int(DaySpan(a, b) / 30.4375);
}
int WeeksBetween(TDateTime a, TDateTime b)
{
    return int(MilliSecondsBetween(a, b) / (7 * kMsPerDay));
}
int DaysBetween(TDateTime a, TDateTime b)
{
    // Counts full 24-hour spans, not midnights passed: 23:00 to 01:00 on the next day gives 0.
    return int(MilliSecondsBetween(a, b) / kMsPerDay);
}
qint64 HoursBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / 3600000;
}
qint64 MinutesBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / 60000;
}
qint64 SecondsBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / 1000;
}

bool IsSameDay(TDateTime a, TDateTime b)
{
    return toStamp(a).day == toStamp(b).day;
}
bool SameDate(TDateTime a, TDateTime b)
{
    return IsSameDay(a, b);
}
bool SameDateTime(TDateTime a, TDateTime b)
{
    // Equal to the millisecond. Comparing the doubles directly would fail on tiny rounding
    // differences left by arithmetic.
    return toAbsMs(a) == toAbsMs(b);
}

int CompareDate(TDateTime a, TDateTime b)
{
    const qint64 x = toStamp(a).day, y = toStamp(b).day;
    return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareDateTime(TDateTime a, TDateTime b)
{
    const qint64 x = toAbsMs(a), y = toAbsMs(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool IsToday(TDateTime dt)
{
    return IsSameDay(dt, Now());
}

// ---- FormatDateTime --------------------------------------------------------------------------------------------

namespace {

struct DT {
    // dow is 1-based with Sunday first and indexes the day name arrays after subtracting 1. month
    // stays 0 for a date that could not be decoded, which is why the month names are guarded in
    // appendFormat.
    int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0, dow = 1;
    // Lets the "c" format leave out the time at exact midnight.
    bool hasTime = false;
};

// Appends v with at least `width` digits (leading zeros), without a temporary string.
void pad(QString &r, int v, int width)
{
    char16_t buf[16];
    int n = 0;
    const bool neg = v < 0;
    // Negating as unsigned also works for the smallest int, whose positive value does not fit in
    // an int.
    unsigned u = neg ? 0u - unsigned(v) : unsigned(v);
    do {
        buf[n++] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (neg) r += u'-';
    // The sign does not count toward the width: -5 with width 2 becomes "-05".
    for (int i = n; i < width; ++i) r += u'0';
    while (n > 0) r += QChar(buf[--n]);
}

bool startsAt(const QString &f, qsizetype i, const char *lit)
{
    const qsizetype n = qsizetype(strlen(lit));
    if (i + n > f.size()) return false;
    return QStringView(f).mid(i, n).compare(QLatin1String(lit), Qt::CaseInsensitive) == 0;
}

// Looks for an AM/PM marker from the hour token to the end of the same format string, ignoring
// quoted text. A marker placed before the hour does not switch that hour to 12-hour form.
bool uses12Hour(const QString &f, qsizetype from)
{
    QChar quote;
    for (qsizetype i = from; i < f.size(); ++i) {
        const QChar c = f[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if ((c == u'a' || c == u'A') && (startsAt(f, i, "am/pm") || startsAt(f, i, "a/p") || startsAt(f, i, "ampm")))
            return true;
    }
    return false;
}

void appendFormat(QString &r, const QString &f, const DT &t, const TFormatSettings &fs, int depth)
{
    // Formats can refer to one another, and a ShortDateFormat containing "c" or "ddddd" would
    // refer to itself. Expansion stops after two nested levels, and anything deeper adds nothing.
    if (depth > 2) return;
    char16_t last = 0;
    const qsizetype n = f.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = f[i];
        char16_t tok = c.unicode();
        if (tok >= 'a' && tok <= 'z') tok -= 32;
        // Keeps the letter as written, because tok may change from M to N below while count still
        // has to match the Ms in the text.
        const char16_t letter = tok;
        // Measures the run of the same letter, in either case, and moves i past it. It has to be
        // called exactly once per token, or the loop would not advance.
        auto count = [&]() {
            qsizetype j = i + 1;
            while (j < n && f[j].toUpper().unicode() == letter) ++j;
            const int k = int(j - i);
            i = j;
            return k;
        };
        if (tok >= 'A' && tok <= 'Z') {
            // An M whose preceding letter token is an hour means minutes. In "hh:mm dd.mm" the
            // first mm follows H and prints minutes, the second follows D and prints the month;
            // separators and quoted text do not reset last.
            if (tok == 'M' && last == 'H') tok = 'N';
            last = tok;
        }
        switch (tok) {
        case 'Y': {
            const int k = count();
            if (k <= 2)
                pad(r, t.year % 100, 2);
            else
                pad(r, t.year, 4);
            break;
        }
        case 'M': {
            const int k = count();
            if (k == 1)
                pad(r, t.month, 1);
            else if (k == 2)
                pad(r, t.month, 2);
            else if (k == 3)
                r += t.month >= 1 ? fs.ShortMonthNames[t.month - 1] : QString();
            else
                r += t.month >= 1 ? fs.LongMonthNames[t.month - 1] : QString();
            break;
        }
        case 'D': {
            const int k = count();
            if (k == 1)
                pad(r, t.day, 1);
            else if (k == 2)
                pad(r, t.day, 2);
            else if (k == 3)
                r += fs.ShortDayNames[t.dow - 1];
            else if (k == 4)
                r += fs.LongDayNames[t.dow - 1];
            else if (k == 5)
                appendFormat(r, fs.ShortDateFormat, t, fs, depth + 1);
            else
                appendFormat(r, fs.LongDateFormat, t, fs, depth + 1);
            break;
        }
        case 'H': {
            const qsizetype start = i;
            const int k = count();
            int h = t.hour;
            // start is the position before count moved i, so the search begins at the hour token
            // itself. Hours 0 and 12 both show as 12, and 15 shows as 3.
            if (uses12Hour(f, start)) {
                h %= 12;
                if (h == 0) h = 12;
            }
            pad(r, h, k >= 2 ? 2 : 1);
            break;
        }
        case 'N': {
            const int k = count();
            pad(r, t.min, k >= 2 ? 2 : 1);
            break;
        }
        case 'S': {
            const int k = count();
            pad(r, t.sec, k >= 2 ? 2 : 1);
            break;
        }
        case 'Z': {
            const int k = count();
            pad(r, t.msec, k >= 3 ? 3 : 1);
            break;
        }
        case 'T': {
            const int k = count();
            appendFormat(r, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, t, fs, depth + 1);
            break;
        }
        case 'C': {
            // Called just to step over the run; the number of Cs makes no difference.
            count();
            appendFormat(r, fs.ShortDateFormat, t, fs, depth + 1);
            if (t.hasTime) {
                r += u' ';
                appendFormat(r, fs.LongTimeFormat, t, fs, depth + 1);
            }
            break;
        }
        case 'A': {
            const bool pm = t.hour >= 12;
            if (startsAt(f, i, "am/pm")) {
                // The text is copied from the format, so its letter case is kept: "AM/PM" prints
                // "PM" and "am/pm" prints "pm". The ampm form takes the strings from the settings
                // instead.
                const QStringView src = QStringView(f).mid(pm ? i + 3 : i, 2);
                r += src;
                i += 5;
            } else if (startsAt(f, i, "a/p")) {
                r += f[pm ? i + 2 : i];
                i += 3;
            } else if (startsAt(f, i, "ampm")) {
                r += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                // An A that starts no marker is ordinary text.
                r += c;
                ++i;
            }
            break;
        }
        case '/':
            r += fs.DateSeparator;
            ++i;
            break;
        case ':':
            r += fs.TimeSeparator;
            ++i;
            break;
        case '\'':
        case '"': {
            // Text up to the matching quote is copied as it stands, and the other kind of quote
            // may appear inside it. Without a closing quote the rest of the format is literal.
            qsizetype j = i + 1;
            while (j < n && f[j] != c) r += f[j++];
            i = j + 1;
            break;
        }
        default:
            r += c;
            ++i;
            break;
        }
    }
}

}   // namespace

QString FormatDateTime(const QString &fmt, TDateTime dt)
{
    return FormatDateTime(fmt, dt, FormatSettings);
}

QString FormatDateTime(const QString &fmt, TDateTime dt, const TFormatSettings &fs)
{
    DT t;
    DecodeDateTime(dt, t.year, t.month, t.day, t.hour, t.min, t.sec, t.msec);
    // DayOfWeek works from the day number, so the weekday is in 1..7 even when the date fields are
    // 0.
    t.dow = DayOfWeek(dt);
    t.hasTime = t.hour != 0 || t.min != 0 || t.sec != 0 || t.msec != 0;
    QString r;
    r.reserve(fmt.size() + 16);
    // An empty format behaves as "c": the short date, followed by the long time unless it is
    // midnight.
    appendFormat(r, fmt.isEmpty() ? QStringLiteral("c") : fmt, t, fs, 0);
    return r;
}

QString DateToStr(TDateTime dt)
{
    return FormatDateTime(FormatSettings.ShortDateFormat, dt, FormatSettings);
}
QString DateToStr(TDateTime dt, const TFormatSettings &fs)
{
    return FormatDateTime(fs.ShortDateFormat, dt, fs);
}
QString TimeToStr(TDateTime dt)
{
    return FormatDateTime(FormatSettings.LongTimeFormat, dt, FormatSettings);
}
QString TimeToStr(TDateTime dt, const TFormatSettings &fs)
{
    return FormatDateTime(fs.LongTimeFormat, dt, fs);
}
QString DateTimeToStr(TDateTime dt)
{
    return FormatDateTime(QStringLiteral("c"), dt, FormatSettings);
}
QString DateTimeToStr(TDateTime dt, const TFormatSettings &fs)
{
    return FormatDateTime(QStringLiteral("c"), dt, fs);
}

// ---- Parsing ---------------------------------------------------------------------------------------------------

namespace {

enum DateOrder { doDMY, doMDY, doYMD };

// The first D, M or Y in the format decides: "dd.MM.yyyy" reads day first and "yyyy-MM-dd" year
// first. Day first is the fallback.
DateOrder dateOrder(const QString &f)
{
    for (QChar c : f) {
        const char16_t u = c.toUpper().unicode();
        if (u == 'D') return doDMY;
        if (u == 'M') return doMDY;
        if (u == 'Y') return doYMD;
    }
    return doDMY;
}

// A read position over a text. Each read skips leading spaces, though not tabs, and a failed read
// consumes nothing else. It holds a reference, so the string must outlive the scanner.
struct Scanner {
    const QString &s;
    qsizetype pos = 0;

    void blanks()
    {
        while (pos < s.size() && s[pos] == u' ') ++pos;
    }
    bool number(int &n, int &len)
    {
        blanks();
        qsizetype i = pos;
        qint64 v = 0;
        while (i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
            // Stops accumulating once v has nine significant digits, so a long run cannot
            // overflow. Runs of more than nine digits are refused below, leading zeros included,
            // which means an accepted value fits in an int.
            if (v < 100000000) v = v * 10 + (s[i].unicode() - '0');
            ++i;
        }
        if (i == pos || i - pos > 9) return false;
        len = int(i - pos);
        n = int(v);
        pos = i;
        return true;
    }
    bool ch(QChar c)
    {
        blanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool text(const QString &t)
    {
        blanks();
        // An empty string counts as no match, so an empty AM or PM setting falls through to the
        // built-in "AM" and "PM" in scanAmPm.
        if (t.isEmpty() || pos + t.size() > s.size()) return false;
        if (QStringView(s).mid(pos, t.size()).compare(t, Qt::CaseInsensitive) != 0) return false;
        pos += t.size();
        return true;
    }
    bool atEnd()
    {
        blanks();
        return pos >= s.size();
    }
};

// Places a two-digit year in the hundred years starting at the current year minus the window. With
// 2024 and a window of 50 the start is 1974, so 80 becomes 1980, and 30 becomes 1930 and then
// 2030. A window of 0 or less uses the current century.
int windowYear(int y, const TFormatSettings &fs)
{
    const int window = fs.TwoDigitYearCenturyWindow;
    const int current = YearOf(Now());
    const int century = window > 0 ? current - window : current;
    y += century / 100 * 100;
    if (window > 0 && y < century) y += 100;
    return y;
}

// Reads two or three numbers joined by the date separator and leaves the position after them, so
// the caller decides what may follow.
bool scanDate(Scanner &sc, TDateTime &out, const TFormatSettings &fs)
{
    int n1, l1, n2, l2, n3 = 0, l3 = 0;
    if (!sc.number(n1, l1) || !sc.ch(fs.DateSeparator) || !sc.number(n2, l2)) return false;
    const DateOrder order = dateOrder(fs.ShortDateFormat);
    int y, m, d, yLen;
    if (sc.ch(fs.DateSeparator)) {
        if (!sc.number(n3, l3)) return false;
        // The order is the short date format's: a four-digit first number under a day-first format is refused,
        // not read as a year, so callers checking for bad input see it as bad.
        if (order == doYMD) {
            y = n1;
            m = n2;
            d = n3;
            yLen = l1;
        } else if (order == doMDY) {
            m = n1;
            d = n2;
            y = n3;
            yLen = l3;
        } else {
            d = n1;
            m = n2;
            y = n3;
            yLen = l3;
        }
        // Decided by the digits typed, not the value: "05" goes through the window, "0005" stays
        // year 5.
        if (yLen <= 2) y = windowYear(y, fs);
    } else {
        // With two numbers the year is taken from the clock. A year-first format then reads month
        // before day.
        y = YearOf(Now());
        if (order == doDMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    return TryEncodeDate(y, m, d, out);
}

// 0 none, 1 AM, 2 PM
int scanAmPm(Scanner &sc, const TFormatSettings &fs)
{
    const qsizetype save = sc.pos;
    if (sc.text(fs.TimeAMString) || sc.text(QStringLiteral("AM")) || sc.text(QStringLiteral("A"))) return 1;
    // Both branches start from the same place, and when neither matches the caller finds the
    // position as it was.
    sc.pos = save;
    if (sc.text(fs.TimePMString) || sc.text(QStringLiteral("PM")) || sc.text(QStringLiteral("P"))) return 2;
    sc.pos = save;
    return 0;
}

bool scanTime(Scanner &sc, TDateTime &out, const TFormatSettings &fs)
{
    // The marker may stand before the hour or after the time, and the trailing one is looked for
    // only when none was found in front. Minutes and seconds are optional, so a lone hour is a
    // valid time.
    int ampm = scanAmPm(sc, fs);
    int h, l, mi = 0, se = 0, ms = 0;
    if (!sc.number(h, l)) return false;
    if (sc.ch(fs.TimeSeparator)) {
        if (!sc.number(mi, l)) return false;
        if (sc.ch(fs.TimeSeparator)) {
            if (!sc.number(se, l)) return false;
            const qsizetype save = sc.pos;
            // If no number follows the decimal separator, the position goes back in front of it,
            // and the caller's atEnd check then refuses the text.
            if (sc.ch(fs.DecimalSeparator) && !sc.number(ms, l)) sc.pos = save;
        }
    }
    if (ampm == 0) ampm = scanAmPm(sc, fs);
    if (ampm != 0) {
        // With a marker the hour must be 1..12. 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes
        // 13.
        if (h == 0 || h > 12) return false;
        if (ampm == 1 && h == 12)
            h = 0;
        else if (ampm == 2 && h < 12)
            h += 12;
    }
    return TryEncodeTime(h, mi, se, ms, out);
}

}   // namespace

bool TryStrToDate(const QString &s, TDateTime &dt)
{
    return TryStrToDate(s, dt, FormatSettings);
}

bool TryStrToDate(const QString &s, TDateTime &dt, const TFormatSettings &fs)
{
    Scanner sc{s};
    TDateTime d;
    // The whole text has to be used up; trailing characters make it invalid, while trailing spaces
    // are accepted.
    if (!scanDate(sc, d, fs) || !sc.atEnd()) return false;
    dt = d;
    return true;
}

TDateTime StrToDate(const QString &s)
{
    return StrToDate(s, FormatSettings);
}

TDateTime StrToDate(const QString &s, const TFormatSettings &fs)
{
    TDateTime d;
    if (!TryStrToDate(s, d, fs)) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return d;
}

TDateTime StrToDateDef(const QString &s, TDateTime def)
{
    return StrToDateDef(s, def, FormatSettings);
}

TDateTime StrToDateDef(const QString &s, TDateTime def, const TFormatSettings &fs)
{
    TDateTime d;
    return TryStrToDate(s, d, fs) ? d : def;
}

bool TryStrToTime(const QString &s, TDateTime &dt)
{
    return TryStrToTime(s, dt, FormatSettings);
}

bool TryStrToTime(const QString &s, TDateTime &dt, const TFormatSettings &fs)
{
    Scanner sc{s};
    TDateTime t;
    if (!scanTime(sc, t, fs) || !sc.atEnd()) return false;
    dt = t;
    return true;
}

TDateTime StrToTime(const QString &s)
{
    return StrToTime(s, FormatSettings);
}

TDateTime StrToTime(const QString &s, const TFormatSettings &fs)
{
    TDateTime t;
    if (!TryStrToTime(s, t, fs)) throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
    return t;
}

TDateTime StrToTimeDef(const QString &s, TDateTime def)
{
    TDateTime t;
    return TryStrToTime(s, t) ? t : def;
}

bool TryStrToDateTime(const QString &s, TDateTime &dt)
{
    return TryStrToDateTime(s, dt, FormatSettings);
}

bool TryStrToDateTime(const QString &s, TDateTime &dt, const TFormatSettings &fs)
{
    Scanner sc{s};
    TDateTime d;
    // A date may stand alone or be followed by a time. If something follows it that is not a time,
    // the text is refused.
    if (scanDate(sc, d, fs)) {
        if (sc.atEnd()) {
            dt = d;
            return true;
        }
        TDateTime t;
        if (!scanTime(sc, t, fs) || !sc.atEnd()) return false;
        dt = combine(qint64(d.Value), t.Value);
        return true;
    }
    // No date at the front, as in "12:30" with a dot as date separator, so the text is read again
    // from its beginning as a time, giving a value on day 0.
    return TryStrToTime(s, dt, fs);
}

TDateTime StrToDateTime(const QString &s)
{
    return StrToDateTime(s, FormatSettings);
}

TDateTime StrToDateTime(const QString &s, const TFormatSettings &fs)
{
    TDateTime dt;
    if (!TryStrToDateTime(s, dt, fs)) throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return dt;
}

TDateTime StrToDateTimeDef(const QString &s, TDateTime def)
{
    return StrToDateTimeDef(s, def, FormatSettings);
}

TDateTime StrToDateTimeDef(const QString &s, TDateTime def, const TFormatSettings &fs)
{
    TDateTime dt;
    return TryStrToDateTime(s, dt, fs) ? dt : def;
}

// ---- Qt --------------------------------------------------------------------------------------------------------

QDateTime DateTimeToQDateTime(TDateTime dt)
{
    // Goes through the day and millisecond pair, so negative values need no special handling, and
    // ms is below 24 hours as QTime requires.
    const Stamp s = toStamp(dt);
    return QDateTime(QDate::fromJulianDay(s.day + kJulianDayOfZero), QTime::fromMSecsSinceStartOfDay(int(s.ms)));
}

TDateTime QDateTimeToDateTime(const QDateTime &dt)
{
    // An invalid QDateTime becomes 0.0, which cannot be told apart from a real 1899-12-30 00:00.
    if (!dt.isValid()) return 0.0;
    const qint64 day = dt.date().toJulianDay() - kJulianDayOfZero;
    // Takes the date and time as dt itself states them, with no change of time zone.
    return combine(day, double(dt.time().msecsSinceStartOfDay()) / MSecsPerDay);
}

QDate DateTimeToQDate(TDateTime dt)
{
    return QDate::fromJulianDay(toStamp(dt).day + kJulianDayOfZero);
}

TDateTime QDateToDateTime(const QDate &d)
{
    if (!d.isValid()) return 0.0;
    return double(d.toJulianDay() - kJulianDayOfZero);
}

TDateTime UnixToDateTime(qint64 secs)
{
    // The seconds are shifted from the Unix epoch to day 0 without any zone conversion, so the
    // result is in UTC if secs is.
    return fromAbsMs((secs + qint64(UnixDateDelta) * 86400) * 1000);
}

qint64 DateTimeToUnix(TDateTime dt)
{
    const qint64 ms = toAbsMs(dt) - qint64(UnixDateDelta) * kMsPerDay;
    // Rounds down before the epoch as well, where plain division would round toward zero: -1 ms
    // gives -(1000 / 1000) = -1, and -1001 ms gives -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
