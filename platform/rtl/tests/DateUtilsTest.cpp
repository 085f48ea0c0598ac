/*
 * Checks the date functions, where a TDateTime is a double: whole days since 1899-12-30, with the
 * time of day as the fraction. Most tests run a table of cases through encode, decode, format or
 * parse and compare either the serial number or the formatted text. Negative serials get special
 * attention, because their fraction still counts forward from midnight and plain addition gives
 * wrong answers there. Tests whose result depends on today's date hold a TFixedClock for their
 * whole scope, so they give the same result on any day.
 */
#include "testkit/Clock.h"
#include "testkit/Print.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DateUtilsTestUnit {

namespace {

TEST(Dates, SerialNumbersAreDaysSince18991230)
{
    struct Case {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},    {1900, 1, 1, 2},    {1899, 12, 29, -1},      {1970, 1, 1, 25569},
        {2000, 2, 29, 36585}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    // The decode starts from the literal serial and not from the encoded value, so an error shared
    // by both directions cannot cancel out. Day zero is 1899-12-30, which makes 1900-01-01 day 2.
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d).Value, c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
    // Years run from 1 to 9999, so 0 and 10000 are refused, as are months 0 and 13 and days that
    // the month does not have.
    struct Bad {
        int y, m, d;
    } bad[] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2024, 4, 31}};
    for (const auto &b : bad) {
        TDateTime dt;
        EXPECT_FALSE(TryEncodeDate(b.y, b.m, b.d, dt));
    }
    // EncodeDate raises for the same input that TryEncodeDate answers with false.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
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
    EXPECT_DOUBLE_EQ(neg.Value, -1.25);
    EXPECT_EQ(HourOf(neg), 6);
    EXPECT_EQ(DayOf(neg), 29);
    // 23:59:59.9996 rounds into the next day.
    const TDateTime almost = 45351.0 + (MSecsPerDay - 0.4) / MSecsPerDay;
    // Serial 45351 is 2024-02-29, so the carry has to reach the day, the month and the hour alike.
    // If one getter rounded and another did not, the parts would describe different moments.
    EXPECT_EQ(DayOf(almost), 1);
    EXPECT_EQ(MonthOf(almost), 3);
    EXPECT_EQ(HourOf(almost), 0);
}

TEST(Dates, WeekDaysAndWeeks)
{
    // dow counts from Sunday = 1, isoDow from Monday = 1 to Sunday = 7. The week follows ISO 8601,
    // so it may belong to a neighbouring year: 2024-12-30 is in week 1 of 2025, and 2021-01-03 is
    // in week 53 of 2020.
    struct Case {
        int y, m, d, dow, isoDow, week;
    } cases[] = {
        {1899, 12, 30, 7, 6, 52}, {2024, 1, 1, 2, 1, 1},    {2024, 12, 29, 1, 7, 52}, {2024, 12, 30, 2, 1, 1},
        {2021, 1, 3, 1, 7, 53},   {2020, 12, 31, 5, 4, 53}, {1899, 12, 24, 1, 7, 51},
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
    // The day is cut to the length of the target month: January 31 plus one month is February 29
    // in a leap year, and the time of day stays.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), IncMonth(jan31)), QStringLiteral("2024-02-29 10:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), IncMonth(jan31, -2)), QStringLiteral("2023-11-30"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), IncYear(EncodeDate(2024, 2, 29))),
              QStringLiteral("2025-02-28"));
    // 10:00 plus 15 hours is 25:00, so the step crosses midnight and, here, the month end as well.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), IncHour(jan31, 15)),
              QStringLiteral("2024-02-01 01:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), IncDay(jan31, 1)), QStringLiteral("2024-02-01"));
    // The end of a month is its last millisecond, not midnight of the following day, so it still
    // formats as a date inside the month.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), EndOfTheMonth(EncodeDate(2023, 2, 10))),
              QStringLiteral("2023-02-28 23:59:59.999"));
    EXPECT_DOUBLE_EQ(StartOfTheMonth(jan31).Value, EncodeDate(2024, 1, 1).Value);
    EXPECT_DOUBLE_EQ(StartOfTheYear(jan31).Value, EncodeDate(2024, 1, 1).Value);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), EndOfTheYear(jan31)), QStringLiteral("2024-12-31"));
    // 2024-03-03 is a Sunday and weeks start on Monday, so the start lies six days back, in
    // February.
    EXPECT_DOUBLE_EQ(StartOfTheWeek(EncodeDate(2024, 3, 3)).Value, EncodeDate(2024, 2, 26).Value);
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    // A century year is a leap year only when it divides by 400: 1900 is not, 2000 is.
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
    EXPECT_EQ(DaysInAMonth(2000, 2), 29);
    EXPECT_EQ(DayOfTheYear(EncodeDate(2024, 12, 31)), 366);
    EXPECT_DOUBLE_EQ(DateOf(jan31).Value, EncodeDate(2024, 1, 31).Value);
    EXPECT_NEAR(TimeOf(jan31).Value, 10.0 / 24, 1e-12);
}

TEST(Dates, Spans)
{
    const TDateTime a = EncodeDateTime(2024, 1, 1, 12, 0, 0, 0);
    // Whole days only; the direction does not matter.
    EXPECT_EQ(DaysBetween(a, EncodeDateTime(2024, 1, 3, 11, 59, 59, 999)), 1);
    // Exactly two days with the later date given first. The case above is one millisecond short of
    // two days and therefore counts as one.
    EXPECT_EQ(DaysBetween(EncodeDateTime(2024, 1, 3, 12, 0, 0, 0), a), 2);
    // 0.1 + 0.2 style representation error does not lose a day.
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1).Value + 1.0 - 1e-11), 1);
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1)), 1);   // 60 days / 30.4375
    // 61 days / 30.4375 = 2.004, so one more day than above completes the second month.
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 2)), 2);
    EXPECT_EQ(YearsBetween(EncodeDate(2020, 2, 29), EncodeDate(2024, 2, 29)), 4);
    EXPECT_EQ(MinutesBetween(a, IncMinute(a, 90)), 90);
    // CompareDate looks at the day alone and finds noon and midnight equal; CompareDateTime also
    // sees the time and puts noon later.
    EXPECT_EQ(CompareDate(a, EncodeDate(2024, 1, 1)), 0);
    EXPECT_EQ(CompareDateTime(a, EncodeDate(2024, 1, 1)), 1);
}

TEST(Dates, FormatDateTimeLetters)
{
    // Day, month, minute and second are single digits, so padded and unpadded letters give
    // different text, and no two of the parts that could be mixed up are equal.
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // Letters work in either case. '/' stands for the date separator, a dot by default, and quoted
    // text is copied. An empty format acts as "c", the short date followed by the long time. An m
    // is the month unless it follows an hour, so "hh:mm" gives 14:07 and "mmyyyy" gives 032024.
    struct Case {
        const char *fmt;
        const char *text;
    } cases[] = {
        {"dd.mm.yyyy", "05.03.2024"},
        {"d.m.yy", "5.3.24"},
        {"DD.MM.YYYY HH:NN:SS", "05.03.2024 14:07:09"},
        {"yyyymmdd", "20240305"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"dd/mm/yyyy", "05.03.2024"},
        {"hh:mm", "14:07"},
        {"h:n:s.zzz", "14:7:9.045"},
        {"h:nn am/pm", "2:07 pm"},
        {"hh AMPM", "02 PM"},
        {"h a/p", "2 p"},
        {"dddd, d mmmm", "вторник, 5 март"},
        {"ddd mmm", "вт мар"},
        {"'yyyy' yyyy", "yyyy 2024"},
        {"\"d\"d", "d5"},
        {"c", "05.03.2024 14:07:09"},
        {"", "05.03.2024 14:07:09"},
        {"ddddd", "05.03.2024"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"mmyyyy", "032024"},
        {"yyyymmdd_hhss", "20240305_1409"},
        {"z", "45"},
        {"dd.MM.yyyy", "05.03.2024"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.text)) << c.fmt;
    // DateTimeToStr leaves out the time when it is exactly midnight. An explicit format, as in the
    // 30.12.1899 case below, still prints the zeros.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    EXPECT_EQ(DateToStr(dt), QStringLiteral("05.03.2024"));
    EXPECT_EQ(TimeToStr(dt), QStringLiteral("14:07:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), 0.0), QStringLiteral("30.12.1899 00:00:00"));
    // On the 12-hour clock hour 0 is written as 12 am.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h am/pm"), EncodeTime(0, 0, 0, 0)), QStringLiteral("12 am"));
    TFormatSettings slash;
    slash.DateSeparator = u'/';
    // Only the separator in the settings changed; the same format with default settings gives
    // dots.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), dt, slash), QStringLiteral("05/03/2024"));
}

TEST(Dates, StrToDateFollowsTheShortDateFormat)
{
    // Needed because a missing year is taken from the clock and a two-digit year is placed
    // relative to it.
    TFixedClock now(EncodeDateTime(2026, 6, 15, 10, 0, 0, 0));
    // With the clock in 2026 and the default window, two-digit years fall in 1976 to 2075, so 76
    // is 1976 and 75 is 2075. "5.3" takes the current year, and "0024" has four digits and means
    // the year 24. The whole text must be a date: trailing letters, a time or an empty part make
    // it fail.
    struct Case {
        const char *text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"05.03.2024", true, 2024, 3, 5}, {"5.3.2024", true, 2024, 3, 5}, {" 5 . 3 . 2024 ", true, 2024, 3, 5},
        {"5.3", true, 2026, 3, 5},        {"5.3.24", true, 2024, 3, 5},   {"5.3.75", true, 2075, 3, 5},
        {"5.3.76", true, 1976, 3, 5},     {"5.3.99", true, 1999, 3, 5},   {"5.3.0024", true, 24, 3, 5},
        {"2024.03.05", false, 0, 0, 0},   {"2024.3.5", false, 0, 0, 0},   {"29.02.2023", false, 0, 0, 0},
        {"32.01.2024", false, 0, 0, 0},   {"05/03/2024", false, 0, 0, 0}, {"", false, 0, 0, 0},
        {"abc", false, 0, 0, 0},          {"5.", false, 0, 0, 0},         {"5.3.2024 10:00", false, 0, 0, 0},
        {"5.3.2024x", false, 0, 0, 0},    {"5..2024", false, 0, 0, 0},    {"99999999999.1.2024", false, 0, 0, 0},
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
        // Reached only if nothing was thrown; without it a parser that accepted February 31 would
        // pass unnoticed.
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'31.02.2024' is not a valid date"));
    }
    EXPECT_DOUBLE_EQ(StrToDateDef(QStringLiteral("x"), 7.0).Value, 7.0);
    TFormatSettings mdy;
    // The order of the parts comes from ShortDateFormat, so 03/05 is March 5 here and would be May
    // 3 under a day-first format.
    mdy.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    mdy.DateSeparator = u'/';
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral("03/05/2024"), mdy).Value, EncodeDate(2024, 3, 5).Value);
    // Year first only under a year-first format.
    TFormatSettings ymd;
    ymd.ShortDateFormat = QStringLiteral("yyyy.mm.dd");
    EXPECT_DOUBLE_EQ(StrToDate(QStringLiteral("2024.03.05"), ymd).Value, EncodeDate(2024, 3, 5).Value);
    TDateTime untouched(-1.0);
    // The text just accepted under the year-first format is refused under the default one, and the
    // output keeps the value it had.
    EXPECT_FALSE(TryStrToDate(QStringLiteral("2024.03.05"), untouched));
    EXPECT_DOUBLE_EQ(untouched.Value, -1.0);
}

TEST(Dates, StrToTimeAndDateTime)
{
    TFixedClock now(EncodeDate(2026, 6, 15));
    // A lone number is the hour. With a marker the hour follows the 12-hour clock: 2:05 PM is
    // 14:05, 12:00 am is 0:00, and 13:00 PM is refused. A trailing colon is refused too.
    struct Case {
        const char *text;
        bool ok;
        int h, n, s, z;
    } times[] = {
        {"10:30", true, 10, 30, 0, 0},   {"10:30:15", true, 10, 30, 15, 0}, {"10:30:15.250", true, 10, 30, 15, 250},
        {"7", true, 7, 0, 0, 0},         {"2:05 PM", true, 14, 5, 0, 0},    {"12:00 am", true, 0, 0, 0, 0},
        {"24:00", true, 0, 0, 0, 0},     {"25:00", false, 0, 0, 0, 0},      {"10:60", false, 0, 0, 0, 0},
        {"13:00 PM", false, 0, 0, 0, 0}, {"10:", false, 0, 0, 0, 0},        {"", false, 0, 0, 0, 0},
    };
    for (const auto &c : times) {
        TDateTime t;
        EXPECT_EQ(TryStrToTime(QString::fromUtf8(c.text), t), c.ok) << c.text;
        // "24:00" is checked only for being accepted; its decoded parts are not compared.
        if (c.ok && QByteArray(c.text) != "24:00") {
            int h, n, s, z;
            DecodeTime(t, h, n, s, z);
            EXPECT_EQ(h, c.h) << c.text;
            EXPECT_EQ(n, c.n) << c.text;
            EXPECT_EQ(s, c.s) << c.text;
            EXPECT_EQ(z, c.z) << c.text;
        }
    }
    EXPECT_EQ(
        FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), StrToDateTime(QStringLiteral("05.03.2024 14:07:09"))),
        QStringLiteral("2024-03-05 14:07:09"));
    // A date without a time means midnight of that day.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), StrToDateTime(QStringLiteral("05.03.2024"))),
              QStringLiteral("2024-03-05 00:00"));
    // A time without a date stays on day zero, so noon is just the fraction 0.5.
    EXPECT_NEAR(StrToDateTime(QStringLiteral("12:00")).Value, 0.5, 1e-12);
    // A bad time spoils the whole text; the valid date in front is not returned on its own.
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
        // Lives in an inner scope so that the clock is released before the hook below is
        // installed.
        TFixedClock now(at);
        EXPECT_DOUBLE_EQ(Now().Value, at.Value);
        EXPECT_DOUBLE_EQ(Date().Value, EncodeDate(2025, 5, 6).Value);
        EXPECT_TRUE(IsToday(EncodeDate(2025, 5, 6)));
    }
    // Static, so the lambda can read it without a capture.
    static TDateTime hooked = EncodeDate(2001, 1, 1);
    TNowFunc prev = SetNowFunc([] { return hooked; });
    EXPECT_DOUBLE_EQ(Now().Value, hooked.Value);
    // The previous function goes back before the real clock is read, or the comparison with Qt's
    // clock below would see the year 2001.
    SetNowFunc(prev);
    const double sys = Now().Value;
    const double qt = QDateTimeToDateTime(QDateTime::currentDateTime()).Value;
    // The two clocks are read one after the other, so they are compared within an hour (1/24 of a
    // day), not for equality.
    EXPECT_NEAR(sys, qt, 1.0 / 24);
}

TEST(Dates, QtConversionsRoundTrip)
{
    const TDateTime dt = EncodeDateTime(2024, 2, 29, 13, 14, 15, 16);
    const QDateTime q = DateTimeToQDateTime(dt);
    EXPECT_EQ(q.date(), QDate(2024, 2, 29));
    EXPECT_EQ(q.time(), QTime(13, 14, 15, 16));
    // Compared with SameDateTime because the way through calendar fields may change the last bits
    // of the double.
    EXPECT_TRUE(SameDateTime(QDateTimeToDateTime(q), dt));
    // An invalid QDateTime converts to 0 and raises nothing.
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime()).Value, 0);
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 2)), 86400);
    // 86400 + 3600 seconds is one day and one hour after the start of 1970.
    EXPECT_TRUE(SameDateTime(UnixToDateTime(86400 + 3600), EncodeDateTime(1970, 1, 2, 1, 0, 0, 0)));
    EXPECT_EQ(DateTimeToQDate(EncodeDate(1899, 12, 29)), QDate(1899, 12, 29));
}

// Dates before 1899-12-30 (the fraction is the time of day whatever the sign), values far outside the calendar,
// the century window and the month arithmetic at month ends.

QString stamp(TDateTime dt)
{
    // Text down to the millisecond makes a wrong day or hour readable in a failure and ignores
    // differences in the last bits of the double.
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), dt);
}

TEST(Dates, DayStepsAcrossTheEpochKeepTheTimeOfDay)
{
    // 1899-12-30 06:00 is 0.25. One day earlier must be -1.25, while plain addition gives -0.75,
    // which reads as 18:00 on 1899-12-30. The rows cross day zero in both directions, stay wholly
    // below it, and end with an ordinary modern date.
    struct Case {
        TDateTime from;
        int days;
        const char *result;
    } cases[] = {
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
    // 1900-01-03 18:00 is 4.75 and a week earlier is -3.75. Plain subtraction would give -2.25,
    // which is 06:00 on the 28th.
    EXPECT_EQ(stamp(IncWeek(EncodeDateTime(1900, 1, 3, 18, 0, 0, 0), -1)), QStringLiteral("1899-12-27 18:00:00.000"));
    EXPECT_EQ(stamp(IncWeek(EncodeDateTime(1899, 12, 27, 18, 0, 0, 0), 1)), QStringLiteral("1900-01-03 18:00:00.000"));
    // On the positive side a day step is plain addition: no rounding to the millisecond.
    const double t = 45351.123456789012;
    // Exact equality on purpose: a tolerance would hide a rounding to the millisecond.
    EXPECT_EQ(IncDay(t, 3).Value, t + 3);
    EXPECT_EQ(IncWeek(t, -2).Value, t - 14);
}

TEST(Dates, NegativeDatesReadAndWriteAsText)
{
    struct Case {
        TDateTime dt;
        const char *text;
    } cases[] = {
        {EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), "29.12.1899 06:00:00"},
        {EncodeDateTime(1899, 12, 29, 18, 0, 0, 0), "29.12.1899 18:00:00"},
        {EncodeDateTime(1, 1, 1, 12, 0, 0, 0), "01.01.0001 12:00:00"},
        {EncodeDate(1850, 6, 1), "01.06.1850"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateTimeToStr(c.dt), QString::fromUtf8(c.text));
        // Reading has to give back the same double, so the parser must put the fraction on the
        // negative side as the encoder does.
        EXPECT_EQ(StrToDateTime(QString::fromUtf8(c.text)).Value, c.dt.Value) << c.text;
    }
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 18, 0, 0, 0).Value, -1.75);
    // Day -693593 plus twelve hours: the fraction moves the number away from zero, although the
    // moment is later in the day.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1, 1, 1, 12, 0, 0, 0).Value, -693593.5);
    // Spans measure real time: 1899-12-29 18:00 to 1899-12-30 06:00 is half a day.
    EXPECT_EQ(HoursBetween(-1.75, 0.25), 12);
    // On a straight time line -1.25 stands at -1 + 0.25 = -0.75, exactly 2 days before 1.25. Plain
    // subtraction would give 2.5.
    EXPECT_EQ(DaysBetween(-1.25, 1.25), 2);
    EXPECT_EQ(CompareDateTime(-1.75, -1.25), 1);   // 18:00 is after 06:00 on the same day
    EXPECT_EQ(DayOfWeek(-1.75), 6);                // 1899-12-29 was a Friday
}

TEST(Dates, ValuesOutsideTheCalendarDoNotBreakArithmetic)
{
    // Finite values far beyond the year 9999 on both sides, then the infinities and NaN, which
    // need their own handling because ordinary comparisons with NaN are false.
    const double huge[] = {1e15,     -1e15,     1e300,       -1e300, std::numeric_limits<double>::max(),
                           INFINITY, -INFINITY, std::nan("")};
    const TDateTime day = EncodeDate(2024, 1, 1);
    for (double v : huge) {
        if (std::isfinite(v)) {
            // The parts start at -1, so a sum of zero shows that DecodeDate really wrote them.
            int y = -1, m = -1, d = -1;
            DecodeDate(v, y, m, d);   // no calendar date: all zero
            EXPECT_EQ(y + m + d, 0) << v;
        }
        const int days = DaysBetween(day, v);
        // The count is an int, so a span too long for it must not wrap round to a negative number.
        EXPECT_GE(days, 0) << v;
        EXPECT_GE(MilliSecondsBetween(day, v), 0) << v;
        const int week = WeekOfTheYear(v);
        // Week 0 is allowed here, although no real date has it; the weekday below must stay within
        // 1 to 7 even for such values.
        EXPECT_TRUE(week >= 0 && week <= 53) << v << " " << week;
        const int dow = DayOfWeek(v);
        EXPECT_TRUE(dow >= 1 && dow <= 7) << v;
        // The text itself is left open; what matters is that formatting a value without a calendar
        // date does not raise.
        EXPECT_NO_THROW(FormatDateTime(QStringLiteral("dddd dd.mm.yyyy hh:nn"), v));
        EXPECT_NO_THROW(DateTimeToQDateTime(v));
    }
    // Far values are further away than any calendar date.
    EXPECT_GT(DaysBetween(day, 1e15), DaysBetween(day, EncodeDate(9999, 12, 31)));
    // The same on the past side: a limited result still has to exceed the distance to the first
    // calendar day.
    EXPECT_GT(DaysBetween(day, -1e15), DaysBetween(day, EncodeDate(1, 1, 1)));
}

TEST(Dates, CenturyWindowForShortYears)
{
    TFixedClock now(EncodeDate(2026, 6, 15));
    // The window starts at the current year minus its size and covers 100 years. In 2026 a window
    // of 50 gives 1976 to 2075, 99 gives 1927 to 2026, and 10 gives 2016 to 2115. So with 10 the
    // year 16 is 2016, but 15 is already 2115.
    struct Case {
        int window;
        const char *text;
        int year;
    } cases[] = {
        {50, "1.2.76", 1976}, {50, "1.2.75", 2075}, {50, "1.2.0", 2000},
        {50, "1.2.7", 2007},  {0, "1.2.80", 2080},  {0, "1.2.05", 2005},   // no window: the current century
        {99, "1.2.27", 1927}, {99, "1.2.26", 2026}, {10, "1.2.16", 2016},
        {10, "1.2.15", 2115}, {50, "1.2.999", 999}, {50, "1.2.0099", 99},   // three or more digits are the year
    };
    for (const auto &c : cases) {
        TFormatSettings fs;
        fs.TwoDigitYearCenturyWindow = c.window;
        TDateTime dt;
        // Fatal on failure, since the year below is read from the parsed value.
        ASSERT_TRUE(TryStrToDate(QString::fromUtf8(c.text), dt, fs)) << c.text;
        EXPECT_EQ(YearOf(dt), c.year) << c.text << " window " << c.window;
    }
}

TEST(Dates, MonthStepsAtMonthEnds)
{
    // The day is only ever cut, never stretched: 2024-05-31 gives June 30, but 9999-11-30 gives
    // December 30, not 31. 1200 months from 2000-02-29 land in 2100, which is no leap year, hence
    // the 28th.
    struct Case {
        int y, m, d, months;
        const char *result;
    } cases[] = {
        {2023, 12, 31, 2, "2024-02-29"},   {2024, 2, 29, -12, "2023-02-28"}, {2024, 3, 31, -1, "2024-02-29"},
        {2024, 1, 15, -25, "2021-12-15"},  {2024, 5, 31, 1, "2024-06-30"},   {2023, 1, 31, 1, "2023-02-28"},
        {2000, 2, 29, 1200, "2100-02-28"}, {1899, 12, 31, -1, "1899-11-30"}, {1, 1, 31, 1, "0001-02-28"},
        {9999, 11, 30, 1, "9999-12-30"},
    };
    for (const auto &c : cases) {
        // The half-hour time shows that month steps keep the time of day, also where the result
        // has a negative serial, as for 1899-11-30.
        const TDateTime dt = EncodeDateTime(c.y, c.m, c.d, 7, 30, 0, 0);
        EXPECT_EQ(stamp(IncMonth(dt, c.months)), QString::fromUtf8(c.result) + QStringLiteral(" 07:30:00.000"))
            << c.y << "-" << c.m << "-" << c.d << " " << c.months;
    }
    // Stepping into year 0 or year 10000 raises; the result is not held at the edge of the
    // calendar.
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    // MonthsBetween counts 30.4375-day months; DaysBetween whole days.
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)), 0);
    EXPECT_EQ(MonthsBetween(EncodeDate(2023, 1, 1), EncodeDate(2024, 1, 1)), 11);   // 365 / 30.4375 = 11.99
    // 2024 is a leap year: 366 / 30.4375 = 12.02, so this year counts twelve months where the
    // previous one counts eleven.
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2025, 1, 1)), 12);
    // One day short of the anniversary, so no whole year has passed.
    EXPECT_EQ(YearsBetween(EncodeDate(2023, 3, 1), EncodeDate(2024, 2, 29)), 0);
}

TEST(Dates, FormatLettersAtTheEdges)
{
    const TDateTime dt = EncodeDateTime(2005, 3, 5, 14, 7, 9, 5);
    // Runs of unusual length fall back to a known form: three or five y give the four-digit year,
    // "hhh" acts as "hh", and "mmmmm" gives the full month name. Only "zzz" pads milliseconds;
    // "zz" prints 5. A quote left open runs to the end of the format, and letters without a
    // meaning are copied.
    struct Case {
        const char *fmt;
        const char *text;
    } cases[] = {
        {"hh:mm:ss", "14:07:09"},   // m right after h is minutes
        {"mm:ss", "03:09"},         // otherwise the month
        {"hh 'h' mm", "14 h 07"},   // quoted text between does not matter
        {"y", "05"},
        {"yyy", "2005"},
        {"yyyyy", "2005"},
        {"zz", "5"},
        {"zzz", "005"},
        {"mmmmm", "март"},
        {"hhh", "14"},
        {"h:mm AM/PM", "2:07 PM"},
        {"'abc", "abc"},
        {"e g x", "e g x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.text)) << c.fmt;
    // Four y pad small years with zeros, which keeps formatted dates the same width.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy"), EncodeDate(5, 1, 1)), QStringLiteral("0005"));
    // Half a day on day zero: the time is not midnight, so "c" prints both parts.
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), 0.5), QStringLiteral("30.12.1899 12:00:00"));
}

}   // namespace
}
