/*
 * Checks the date and time routines of SysUtils: encoding and decoding, calendar arithmetic,
 * spans, formatting, parsing, the replaceable clock and the Qt and Unix conversions. A value is a
 * count of days from 1899-12-30 held in a double, with the time of day as its fraction. Larger
 * sets of cases sit in tables that a loop walks, streaming the input into the failure message so
 * that a bad row can be found. The clock setting outlives a single test, so the tests that replace
 * it put it back. Expected texts depend on default format settings with dotted dates and Russian
 * day and month names.
 */
#include "rtl/SysUtils.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace {

// Fixes the clock for one test.
struct FixedNow {
    // The destructor also runs when a test returns early through FAIL(), so the fixed time does
    // not leak into the next test.
    explicit FixedNow(TDateTime at) { SetFixedNow(at); }
    ~FixedNow() { ClearFixedNow(); }
};

TEST(Dates, SerialNumbersAreDaysSince18991230)
{
    // Each row is checked in both directions. The rows cover day zero and its neighbours on either
    // side, leap days, and both ends of the year range 1 to 9999.
    struct Case { int y, m, d; double serial; } cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1899, 12, 29, -1}, {1970, 1, 1, 25569},
        {2000, 2, 29, 36585}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d).Value, c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
    // Each row breaks one rule: no leap day in 2023, months 13 and 0, the years just outside 1 to
    // 9999, and a 31st of April.
    struct Bad { int y, m, d; } bad[] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2024, 4, 31}};
    for (const auto &b : bad) {
        TDateTime dt;
        EXPECT_FALSE(TryEncodeDate(b.y, b.m, b.d, dt));
    }
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    // 24:00:01 lies past the end of the day, so it must throw rather than roll over into the next
    // one.
    EXPECT_THROW(EncodeTime(24, 0, 1, 0), EConvertError);
}

TEST(Dates, TimesAndNegativeDates)
{
    const TDateTime t = EncodeTime(18, 30, 15, 250);
    int h, n, s, z;
    DecodeTime(t, h, n, s, z);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(n, 30);
    EXPECT_EQ(s, 15);
    EXPECT_EQ(z, 250);
    // Before 1899-12-30 the fraction still counts forward: -1.25 is 1899-12-29 06:00.
    const TDateTime neg = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    // The sign belongs to the day and the fraction is added by size, so -1.25 is later than -1.0.
    // Plain numeric comparison therefore misorders times within a day before the epoch.
    EXPECT_DOUBLE_EQ(neg.Value, -1.25);
    EXPECT_EQ(HourOf(neg), 6);
    EXPECT_EQ(DayOf(neg), 29);
    // 23:59:59.9996 rounds into the next day.
    const TDateTime almost = 45351.0 + (MSecsPerDay - 0.4) / MSecsPerDay;
    // 45351 is 2024-02-29. Day and hour must come from the same rounded value, or the result would
    // be 29 February at 00:00 instead of 1 March.
    EXPECT_EQ(DayOf(almost), 1);
    EXPECT_EQ(MonthOf(almost), 3);
    EXPECT_EQ(HourOf(almost), 0);
}

TEST(Dates, WeekDaysAndWeeks)
{
    // dow counts from Sunday = 1, isoDow from Monday = 1. Weeks follow ISO 8601, so days near New
    // Year can belong to the neighbouring year: 2024-12-30 is in week 1 and 2021-01-03 in week 53.
    // The row 1899-12-24 has the serial -6 and shows that weekdays hold for negative values, where
    // a plain remainder would go negative.
    struct Case { int y, m, d, dow, isoDow, week; } cases[] = {
        {1899, 12, 30, 7, 6, 52}, {2024, 1, 1, 2, 1, 1}, {2024, 12, 29, 1, 7, 52}, {2024, 12, 30, 2, 1, 1},
        {2021, 1, 3, 1, 7, 53}, {2020, 12, 31, 5, 4, 53}, {1899, 12, 24, 1, 7, 51},
    };
    for (const auto &c : cases) {
        const TDateTime dt = EncodeDate(c.y, c.m, c.d);
        EXPECT_EQ(DayOfWeek(dt), c.dow) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(DayOfTheWeek(dt), c.isoDow) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(WeekOfTheYear(dt), c.week) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(Dates, Arithmetic)
{
    const TDateTime jan31 = EncodeDateTime(2024, 1, 31, 10, 0, 0, 0);
    // The day is cut to the length of the target month, 31 to 29 here, and the time of day is
    // kept.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), IncMonth(jan31)), QStringLiteral("2024-02-29 10:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), IncMonth(jan31, -2)), QStringLiteral("2023-11-30"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), IncYear(EncodeDate(2024, 2, 29))), QStringLiteral("2025-02-28"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), IncHour(jan31, 15)), QStringLiteral("2024-02-01 01:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), IncDay(jan31, 1)), QStringLiteral("2024-02-01"));
    // The end of a period is its last millisecond, not midnight of the following day.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), EndOfTheMonth(EncodeDate(2023, 2, 10))),
              QStringLiteral("2023-02-28 23:59:59.999"));
    EXPECT_DOUBLE_EQ(StartOfTheMonth(jan31).Value, EncodeDate(2024, 1, 1).Value);
    EXPECT_DOUBLE_EQ(StartOfTheYear(jan31).Value, EncodeDate(2024, 1, 1).Value);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), EndOfTheYear(jan31)), QStringLiteral("2024-12-31"));
    // 2024-03-03 is a Sunday. Weeks start on Monday, so it closes the week that began on 26
    // February.
    EXPECT_DOUBLE_EQ(StartOfTheWeek(EncodeDate(2024, 3, 3)).Value, EncodeDate(2024, 2, 26).Value);
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    // Century years are leap years only when divisible by 400, hence 28 days in 1900 but 29 in
    // 2000.
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
    EXPECT_EQ(DaysInAMonth(2000, 2), 29);
    EXPECT_EQ(DayOfTheYear(EncodeDate(2024, 12, 31)), 366);
    EXPECT_DOUBLE_EQ(DateOf(jan31).Value, EncodeDate(2024, 1, 31).Value);
    EXPECT_NEAR(TimeOf(jan31).Value, 10.0 / 24, 1e-12);
}

TEST(Dates, Spans)
{
    // Starting at noon makes the next check fall one millisecond short of two full days, so it
    // counts 1.
    const TDateTime a = EncodeDateTime(2024, 1, 1, 12, 0, 0, 0);
    // Whole days only; the direction does not matter.
    EXPECT_EQ(DaysBetween(a, EncodeDateTime(2024, 1, 3, 11, 59, 59, 999)), 1);
    EXPECT_EQ(DaysBetween(EncodeDateTime(2024, 1, 3, 12, 0, 0, 0), a), 2);
    // 0.1 + 0.2 style representation error does not lose a day.
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1).Value + 1.0 - 1e-11), 1);
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1)), 1);   // 60 days / 30.4375
    // 61 days / 30.4375 is about 2.004, so one more day than in the line above tips the result to
    // 2. The count uses an average month length, not calendar months.
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 2)), 2);
    // These dates are 1461 days apart, which is exactly 4 * 365.25.
    EXPECT_EQ(YearsBetween(EncodeDate(2020, 2, 29), EncodeDate(2024, 2, 29)), 4);
    EXPECT_EQ(MinutesBetween(a, IncMinute(a, 90)), 90);
    // CompareDate ignores the time, so noon equals midnight of the same day; CompareDateTime sees
    // noon as later.
    EXPECT_EQ(CompareDate(a, EncodeDate(2024, 1, 1)), 0);
    EXPECT_EQ(CompareDateTime(a, EncodeDate(2024, 1, 1)), 1);
}

TEST(Dates, FormatDateTimeLetters)
{
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // Letters work in either case. "mm" is the month unless it follows an hour, as in "hh:mm",
    // where it means minutes. A slash stands for the date separator, quoted text is copied as it
    // is, and an am/pm marker switches the hour to 12-hour form. An empty format acts like "c",
    // and "z" prints 45 where "zzz" pads to 045.
    struct Case { const char *fmt; const char *text; } cases[] = {
        {"dd.mm.yyyy", "05.03.2024"}, {"d.m.yy", "5.3.24"}, {"DD.MM.YYYY HH:NN:SS", "05.03.2024 14:07:09"},
        {"yyyymmdd", "20240305"}, {"yyyy-mm-dd", "2024-03-05"}, {"dd/mm/yyyy", "05.03.2024"},
        {"hh:mm", "14:07"}, {"h:n:s.zzz", "14:7:9.045"}, {"h:nn am/pm", "2:07 pm"}, {"hh AMPM", "02 PM"},
        {"h a/p", "2 p"}, {"dddd, d mmmm", "вторник, 5 март"}, {"ddd mmm", "вт мар"}, {"'yyyy' yyyy", "yyyy 2024"},
        {"\"d\"d", "d5"}, {"c", "05.03.2024 14:07:09"}, {"", "05.03.2024 14:07:09"}, {"ddddd", "05.03.2024"},
        {"t", "14:07"}, {"tt", "14:07:09"}, {"mmyyyy", "032024"}, {"yyyymmdd_hhss", "20240305_1409"},
        {"z", "45"}, {"dd.MM.yyyy", "05.03.2024"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.text)) << c.fmt;
    // At midnight the time part is left out, so only the date is printed.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    EXPECT_EQ(DateToStr(dt), QStringLiteral("05.03.2024"));
    EXPECT_EQ(TimeToStr(dt), QStringLiteral("14:07:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), 0.0), QStringLiteral("30.12.1899 00:00:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("h am/pm"), EncodeTime(0, 0, 0, 0)), QStringLiteral("12 am"));
    TFormatSettings slash;
    // The slash in a format is replaced by this setting; with the default settings the same format
    // printed dots.
    slash.DateSeparator = u'/';
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), dt, slash), QStringLiteral("05/03/2024"));
}

TEST(Dates, StrToDateFollowsTheShortDateFormat)
{
    // The fixed year supplies the missing year in "5.3" and places two-digit years in the window
    // 1976 to 2075: 75 becomes 2075, while 76 becomes 1976.
    FixedNow now(EncodeDateTime(2026, 6, 15, 10, 0, 0, 0));
    // A year written with four digits is taken literally, so 0024 is the year 24. "2024.03.05" is
    // accepted with the year first. Trailing text, empty parts and a number too big for a 32-bit
    // int must be refused.
    struct Case { const char *text; bool ok; int y, m, d; } cases[] = {
        {"05.03.2024", true, 2024, 3, 5}, {"5.3.2024", true, 2024, 3, 5}, {" 5 . 3 . 2024 ", true, 2024, 3, 5},
        {"5.3", true, 2026, 3, 5}, {"5.3.24", true, 2024, 3, 5}, {"5.3.75", true, 2075, 3, 5},
        {"5.3.76", true, 1976, 3, 5}, {"5.3.99", true, 1999, 3, 5}, {"5.3.0024", true, 24, 3, 5},
        {"2024.03.05", true, 2024, 3, 5}, {"29.02.2023", false, 0, 0, 0}, {"32.01.2024", false, 0, 0, 0},
        {"05/03/2024", false, 0, 0, 0}, {"", false, 0, 0, 0}, {"abc", false, 0, 0, 0}, {"5.", false, 0, 0, 0},
        {"5.3.2024 10:00", false, 0, 0, 0}, {"5.3.2024x", false, 0, 0, 0}, {"5..2024", false, 0, 0, 0},
        {"99999999999.1.2024", false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        TDateTime dt(-1.0);
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.text), dt), c.ok) << c.text;
        if (c.ok) {
            int y, m, d;
            DecodeDate(dt, y, m, d);
            EXPECT_EQ(y, c.y) << c.text;
            EXPECT_EQ(m, c.m) << c.text;
            EXPECT_EQ(d, c.d) << c.text;
        }
    }
    try {
        StrToDate(QStringLiteral("31.02.2024"));
        // Reached only when no exception was thrown; without it a silent success would pass the
        // test.
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'31.02.2024' is not a valid date"));
    }
    EXPECT_DOUBLE_EQ(StrToDateDef(QStringLiteral("x"), 7.0).Value, 7.0);
    TFormatSettings mdy;
    // The order of the parts comes from this format, so 03/05 is read as 5 March and not 3 May.
    mdy.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    mdy.DateSeparator = u'/';
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral("03/05/2024"), mdy).Value, EncodeDate(2024, 3, 5).Value);
}

TEST(Dates, StrToTimeAndDateTime)
{
    FixedNow now(EncodeDate(2026, 6, 15));
    // Missing parts count as zero, and "7" is a whole hour. With an am/pm marker 12 am is hour 0,
    // and 13 is out of range.
    struct Case { const char *text; bool ok; int h, n, s, z; } times[] = {
        {"10:30", true, 10, 30, 0, 0}, {"10:30:15", true, 10, 30, 15, 0}, {"10:30:15.250", true, 10, 30, 15, 250},
        {"7", true, 7, 0, 0, 0}, {"2:05 PM", true, 14, 5, 0, 0}, {"12:00 am", true, 0, 0, 0, 0},
        {"24:00", true, 0, 0, 0, 0}, {"25:00", false, 0, 0, 0, 0}, {"10:60", false, 0, 0, 0, 0},
        {"13:00 PM", false, 0, 0, 0, 0}, {"10:", false, 0, 0, 0, 0}, {"", false, 0, 0, 0, 0},
    };
    for (const auto &c : times) {
        TDateTime t;
        EXPECT_EQ(TryStrToTime(QString::fromUtf8(c.text), t), c.ok) << c.text;
        // For "24:00" only acceptance is checked, not the decoded fields.
        if (c.ok && QByteArray(c.text) != "24:00") {
            int h, n, s, z;
            DecodeTime(t, h, n, s, z);
            EXPECT_EQ(h, c.h) << c.text;
            EXPECT_EQ(n, c.n) << c.text;
            EXPECT_EQ(s, c.s) << c.text;
            EXPECT_EQ(z, c.z) << c.text;
        }
    }
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), StrToDateTime(QStringLiteral("05.03.2024 14:07:09"))),
              QStringLiteral("2024-03-05 14:07:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), StrToDateTime(QStringLiteral("05.03.2024"))),
              QStringLiteral("2024-03-05 00:00"));
    // A time alone lands on day zero. The clock fixed to 2026 would expose a result that added
    // today's date.
    EXPECT_NEAR(StrToDateTime(QStringLiteral("12:00")).Value, 0.5, 1e-12);
    EXPECT_THROW(StrToDateTime(QStringLiteral("05.03.2024 25:00")), EConvertError);
    try {
        StrToTime(QStringLiteral("x"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid time"));
    }
    // What DateTimeToStr writes, StrToDateTime reads back.
    const TDateTime dt = EncodeDateTime(2031, 12, 31, 23, 59, 58, 0);
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(dt)).Value, dt.Value);
}

TEST(Dates, ClockHook)
{
    const TDateTime at = EncodeDateTime(2025, 5, 6, 7, 8, 9, 0);
    {
        // The inner scope ends the fixed time before the hook below is installed.
        FixedNow now(at);
        EXPECT_DOUBLE_EQ(Now().Value, at.Value);
        EXPECT_DOUBLE_EQ(Date().Value, EncodeDate(2025, 5, 6).Value);
        EXPECT_TRUE(IsToday(EncodeDate(2025, 5, 6)));
    }
    // Static storage lets the lambda read the value without a capture.
    static TDateTime hooked = EncodeDate(2001, 1, 1);
    TNowFunc prev = SetNowFunc([] { return hooked; });
    EXPECT_DOUBLE_EQ(Now().Value, hooked.Value);
    // Puts the earlier clock function back; otherwise later tests would still see 2001.
    SetNowFunc(prev);
    const double sys = Now().Value;
    const double qt = QDateTimeToDateTime(QDateTime::currentDateTime()).Value;
    // The two clocks are read one after the other, so they may differ slightly; the tolerance is
    // one hour.
    EXPECT_NEAR(sys, qt, 1.0 / 24);
}

TEST(Dates, QtConversionsRoundTrip)
{
    const TDateTime dt = EncodeDateTime(2024, 2, 29, 13, 14, 15, 16);
    const QDateTime q = DateTimeToQDateTime(dt);
    EXPECT_EQ(q.date(), QDate(2024, 2, 29));
    EXPECT_EQ(q.time(), QTime(13, 14, 15, 16));
    EXPECT_TRUE(SameDateTime(QDateTimeToDateTime(q), dt));
    // A default-constructed QDateTime is invalid and maps to zero.
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime()).Value, 0);
    // One day after the Unix epoch gives exactly 86400, so no time zone offset is applied.
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 2)), 86400);
    EXPECT_TRUE(SameDateTime(UnixToDateTime(86400 + 3600), EncodeDateTime(1970, 1, 2, 1, 0, 0, 0)));
    EXPECT_EQ(DateTimeToQDate(EncodeDate(1899, 12, 29)), QDate(1899, 12, 29));
}

} // namespace
