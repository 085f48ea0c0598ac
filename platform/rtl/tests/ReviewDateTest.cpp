// Second look at the date routines: dates before 1899-12-30 (the fraction is the time of day whatever the
// sign), values far outside the calendar, the century window and the month arithmetic at month ends.
#include "ReviewPrint.h"
#include "rtl/SysUtils.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Clearing in the destructor keeps the fixed time from leaking into later tests, even when a
// failed ASSERT leaves the test early. The earlier setting is not saved, so two instances must not
// overlap: the inner one would end the outer one's fixed time too.
struct FixedNow {
    explicit FixedNow(TDateTime at) { SetFixedNow(at); }
    ~FixedNow() { ClearFixedNow(); }
};

// Going through text to the millisecond compares calendar moments instead of raw doubles, so tiny
// floating point differences do not fail a test.
QString stamp(TDateTime dt) { return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), dt); }

TEST(ReviewDates, DayStepsAcrossTheEpochKeepTheTimeOfDay)
{
    // Before day 0 (1899-12-30) the fraction still counts forward from midnight, so plain addition
    // goes wrong across it. 1899-12-30 06:00 is 0.25; subtracting 1 gives -0.75, which reads as
    // 18:00 on the same day, while the right answer is -1.25.
    struct Case { TDateTime from; int days; const char *result; } cases[] = {
        {EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), -1, "1899-12-29 06:00:00.000"},
        {EncodeDateTime(1899, 12, 31, 6, 0, 0, 0), -2, "1899-12-29 06:00:00.000"},
        {EncodeDateTime(1900, 1, 2, 18, 30, 0, 0), -5, "1899-12-28 18:30:00.000"},
        {EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), 1, "1899-12-30 06:00:00.000"},
        {EncodeDateTime(1899, 12, 28, 23, 0, 0, 0), 3, "1899-12-31 23:00:00.000"},
        {EncodeDateTime(1899, 12, 20, 12, 0, 0, 0), -10, "1899-12-10 12:00:00.000"},
        {EncodeDateTime(2024, 2, 28, 12, 0, 0, 0), 1, "2024-02-29 12:00:00.000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(stamp(IncDay(c.from, c.days)), QString::fromUtf8(c.result)) << stamp(c.from).toStdString();
        // Day steps and hour steps agree.
        EXPECT_EQ(stamp(IncHour(c.from, qint64(c.days) * 24)), QString::fromUtf8(c.result));
    }
    // 1900-01-03 18:00 is 4.75. Subtracting 7 would give -2.25, which is 1899-12-28 06:00;
    // stepping the day part alone gives -3.75, the expected 1899-12-27 18:00.
    EXPECT_EQ(stamp(IncWeek(EncodeDateTime(1900, 1, 3, 18, 0, 0, 0), -1)), QStringLiteral("1899-12-27 18:00:00.000"));
    EXPECT_EQ(stamp(IncWeek(EncodeDateTime(1899, 12, 27, 18, 0, 0, 0), 1)), QStringLiteral("1900-01-03 18:00:00.000"));
    // On the positive side a day step is plain addition: no rounding to the millisecond.
    const double t = 45351.123456789012;
    // The comparison is exact on purpose. The fraction of t is about 10666666.57 ms, so a detour
    // through whole milliseconds would change the value.
    EXPECT_EQ(IncDay(t, 3).Value, t + 3);
    EXPECT_EQ(IncWeek(t, -2).Value, t - 14);
}

TEST(ReviewDates, NegativeDatesReadAndWriteAsText)
{
    // The last row has no time in its text because midnight is written as the date alone.
    struct Case { TDateTime dt; const char *text; } cases[] = {
        {EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), "29.12.1899 06:00:00"},
        {EncodeDateTime(1899, 12, 29, 18, 0, 0, 0), "29.12.1899 18:00:00"},
        {EncodeDateTime(1, 1, 1, 12, 0, 0, 0), "01.01.0001 12:00:00"},
        {EncodeDate(1850, 6, 1), "01.06.1850"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateTimeToStr(c.dt), QString::fromUtf8(c.text));
        // Raw values are compared here, so the parser must rebuild the very same double, including
        // the negative form of dates before day 0.
        EXPECT_EQ(StrToDateTime(QString::fromUtf8(c.text)).Value, c.dt.Value) << c.text;
    }
    // 1899-12-29 is day -1 and 18:00 is 0.75 of a day. The fraction is added away from zero: -1 -
    // 0.75 = -1.75.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 18, 0, 0, 0).Value, -1.75);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1, 1, 1, 12, 0, 0, 0).Value, -693593.5);
    // Spans measure real time: 1899-12-29 18:00 to 1899-12-30 06:00 is half a day.
    EXPECT_EQ(HoursBetween(-1.75, 0.25), 12);
    // On a straight time line -1.25 lies at -1 + 0.25 = -0.75, which is exactly two days before
    // 1.25.
    EXPECT_EQ(DaysBetween(-1.25, 1.25), 2);
    EXPECT_EQ(CompareDateTime(-1.75, -1.25), 1);   // 18:00 is after 06:00 on the same day
    EXPECT_EQ(DayOfWeek(-1.75), 6);                 // 1899-12-29 was a Friday
}

TEST(ReviewDates, ValuesOutsideTheCalendarDoNotBreakArithmetic)
{
    const double huge[] = {1e15, -1e15, 1e300, -1e300, std::numeric_limits<double>::max(), INFINITY, -INFINITY,
                           std::nan("")};
    const TDateTime day = EncodeDate(2024, 1, 1);
    for (double v : huge) {
        // Infinities and NaN skip the decoding check and go only through the calls below.
        if (std::isfinite(v)) {
            // Starting from -1 shows that DecodeDate really writes its outputs: left untouched
            // they would add up to -3, not 0.
            int y = -1, m = -1, d = -1;
            DecodeDate(v, y, m, d);   // no calendar date: all zero
            EXPECT_EQ(y + m + d, 0) << v;
        }
        // The exact count does not matter for such values; a negative one would mean that the
        // conversion to an integer had wrapped.
        const int days = DaysBetween(day, v);
        EXPECT_GE(days, 0) << v;
        EXPECT_GE(MilliSecondsBetween(day, v), 0) << v;
        const int week = WeekOfTheYear(v);
        EXPECT_TRUE(week >= 0 && week <= 53) << v << " " << week;
        const int dow = DayOfWeek(v);
        EXPECT_TRUE(dow >= 1 && dow <= 7) << v;
        EXPECT_NO_THROW(FormatDateTime(QStringLiteral("dddd dd.mm.yyyy hh:nn"), v));
        EXPECT_NO_THROW(DateTimeToQDateTime(v));
    }
    // Far values are further away than any calendar date.
    EXPECT_GT(DaysBetween(day, 1e15), DaysBetween(day, EncodeDate(9999, 12, 31)));
    EXPECT_GT(DaysBetween(day, -1e15), DaysBetween(day, EncodeDate(1, 1, 1)));
}

TEST(ReviewDates, CenturyWindowForShortYears)
{
    // The window depends on the current year, so it is fixed at 2026. A window of 50 starts at
    // 2026 - 50 = 1976 and covers 1976 to 2075: "76" becomes 1976 and "75" becomes 2075. A window
    // of 10 covers 2016 to 2115, hence "15" gives 2115.
    FixedNow now(EncodeDate(2026, 6, 15));
    struct Case { int window; const char *text; int year; } cases[] = {
        {50, "1.2.76", 1976}, {50, "1.2.75", 2075}, {50, "1.2.0", 2000}, {50, "1.2.7", 2007},
        {0, "1.2.80", 2080}, {0, "1.2.05", 2005},                          // no window: the current century
        {99, "1.2.27", 1927}, {99, "1.2.26", 2026},
        {10, "1.2.16", 2016}, {10, "1.2.15", 2115},
        {50, "1.2.999", 999}, {50, "1.2.0099", 99},                       // three or more digits are the year
    };
    for (const auto &c : cases) {
        TFormatSettings fs;
        fs.TwoDigitYearCenturyWindow = c.window;
        TDateTime dt;
        ASSERT_TRUE(TryStrToDate(QString::fromUtf8(c.text), dt, fs)) << c.text;
        EXPECT_EQ(YearOf(dt), c.year) << c.text << " window " << c.window;
    }
}

TEST(ReviewDates, MonthStepsAtMonthEnds)
{
    // A day missing from the target month is cut to its last day: 2000-02-29 plus 1200 months
    // lands in 2100, not a leap year, so on the 28th. Negative steps borrow years: 2024-01 less 25
    // months is 2021-12.
    struct Case { int y, m, d, months; const char *result; } cases[] = {
        {2023, 12, 31, 2, "2024-02-29"}, {2024, 2, 29, -12, "2023-02-28"}, {2024, 3, 31, -1, "2024-02-29"},
        {2024, 1, 15, -25, "2021-12-15"}, {2024, 5, 31, 1, "2024-06-30"}, {2023, 1, 31, 1, "2023-02-28"},
        {2000, 2, 29, 1200, "2100-02-28"}, {1899, 12, 31, -1, "1899-11-30"}, {1, 1, 31, 1, "0001-02-28"},
        {9999, 11, 30, 1, "9999-12-30"},
    };
    for (const auto &c : cases) {
        // A time other than midnight shows that the month step carries it along, also across day
        // 0: 1899-12-31 07:30 is 1.3125 and the result is -30.3125.
        const TDateTime dt = EncodeDateTime(c.y, c.m, c.d, 7, 30, 0, 0);
        EXPECT_EQ(stamp(IncMonth(dt, c.months)), QString::fromUtf8(c.result) + QStringLiteral(" 07:30:00.000"))
            << c.y << "-" << c.m << "-" << c.d << " " << c.months;
    }
    // Years run from 1 to 9999, and a step past either end throws instead of returning a value
    // outside the calendar.
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    // MonthsBetween counts 30.4375-day months; DaysBetween whole days.
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)), 0);
    EXPECT_EQ(MonthsBetween(EncodeDate(2023, 1, 1), EncodeDate(2024, 1, 1)), 11);   // 365 / 30.4375 = 11.99
    // The leap year has 366 days, and 366 / 30.4375 = 12.02, so this span reaches the twelfth
    // month.
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2025, 1, 1)), 12);
    // The dates are 365 days apart but one day short of the anniversary, so no whole year is
    // counted.
    EXPECT_EQ(YearsBetween(EncodeDate(2023, 3, 1), EncodeDate(2024, 2, 29)), 0);
}

TEST(ReviewDates, FormatLettersAtTheEdges)
{
    const TDateTime dt = EncodeDateTime(2005, 3, 5, 14, 7, 9, 5);
    // Letter runs longer than a known form act as the longest one ("yyyyy", "hhh"), an unclosed
    // quote runs to the end of the mask, and letters without a meaning are copied as they are.
    struct Case { const char *fmt; const char *text; } cases[] = {
        {"hh:mm:ss", "14:07:09"},      // m right after h is minutes
        {"mm:ss", "03:09"},            // otherwise the month
        {"hh 'h' mm", "14 h 07"},      // quoted text between does not matter
        {"y", "05"}, {"yyy", "2005"}, {"yyyyy", "2005"},
        {"zz", "5"}, {"zzz", "005"}, {"mmmmm", "март"}, {"hhh", "14"},
        {"h:mm AM/PM", "2:07 PM"}, {"'abc", "abc"}, {"e g x", "e g x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.text)) << c.fmt;
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy"), EncodeDate(5, 1, 1)), QStringLiteral("0005"));
    // The general form writes the date even for day 0, so a bare time of 0.5 shows as noon on
    // 1899-12-30.
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), 0.5), QStringLiteral("30.12.1899 12:00:00"));
}

} // namespace
