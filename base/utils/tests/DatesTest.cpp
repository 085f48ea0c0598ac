/*
 * Checks the date helpers by table: each row gives an input and the expected date, and both sides
 * are compared as text cut to the minute. Where a result depends on the current time, a
 * TFixedClock is created first and stays in scope through the calls, so relative intervals, the
 * fallback month and the current week have one known answer. GenerateIntervalData reports by
 * return code, 0 or -1, and hands the date back through its second argument, so the tests check
 * both the code and what became of that argument.
 */
#include "base/utils/CommonUtilsDates.h"

#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/SysUtils.h"
#include "testkit/Clock.h"
#include "testkit/LogSpy.h"

#include <gtest/gtest.h>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DatesTestUnit {

namespace {

// Seconds and milliseconds are zero, so a value built here loses nothing when text() cuts it to
// the minute. Without h and n it is midnight, which is how the tables write a result that must
// carry no time of day.
TDateTime at(int y, int m, int d, int h = 0, int n = 0)
{
    return EncodeDateTime(y, m, d, h, n, 0, 0);
}

// Dates are compared through this text because TDateTime is a floating-point day count, where
// equal moments reached by different sums may differ in the last bits. In the format "mm" is the
// month and "nn" the minutes.
QString text(TDateTime d)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), d);
}

}   // namespace

TEST(GenerateIntervalData, ValidIntervalsCountFromNow)
{
    struct Case {
        const char *now;   // yyyy-mm-dd hh:nn
        const char *interval;
        const char *expected;
    };
    // The unit letter may be Latin or Cyrillic, in either case, and stand before or after the
    // digits; a sign comes first. Months and years keep the day number unless the target month is
    // shorter: 13M from 31 January 2024 aims at 31 February 2025 and ends on the 28th. Before
    // 1899-12-30 the day count is negative while the time fraction still counts forward:
    // 1899-12-29 10:30 is -1.4375, and plainly adding 3 would give 1.5625, 1899-12-31 13:30,
    // instead of the expected 1900-01-01 10:30.
    static const Case cases[] = {
        {"2024-03-01 10:30", "-7D", "2024-02-23 10:30"},
        {"2024-03-01 10:30", "+1m", "2024-04-01 10:30"},
        {"2024-03-01 10:30", "1м", "2024-04-01 10:30"},
        {"2024-03-01 10:30", "1М", "2024-04-01 10:30"},
        {"2024-03-01 10:30", "Г2", "2026-03-01 10:30"},
        {"2024-03-01 10:30", "2г", "2026-03-01 10:30"},
        {"2024-03-01 10:30", "-1y", "2023-03-01 10:30"},
        {"2024-03-01 10:30", "д3", "2024-03-04 10:30"},
        {"2024-03-01 10:30", "1D2", "2024-03-13 10:30"},   // digits on both sides are joined
        {"2024-03-01 10:30", "0D", "2024-03-01 10:30"},
        {"2024-03-01 10:30", "-0007d", "2024-02-23 10:30"},
        {"2024-03-01 00:00", "-1Д", "2024-02-29 00:00"},   // leap year
        {"2023-03-01 00:00", "-1D", "2023-02-28 00:00"},
        {"2024-01-31 08:00", "1M", "2024-02-29 08:00"},   // month end cut to February's length
        {"2023-01-31 08:00", "1M", "2023-02-28 08:00"},
        {"2024-01-31 08:00", "13M", "2025-02-28 08:00"},
        {"2024-03-31 08:00", "-1M", "2024-02-29 08:00"},
        {"2024-02-29 08:00", "-1Y", "2023-02-28 08:00"},
        {"2024-02-29 08:00", "4Y", "2028-02-29 08:00"},
        {"2024-12-31 23:59", "1D", "2025-01-01 23:59"},
        {"2024-03-01 10:30", "7975Y", "9999-03-01 10:30"},
        {"1900-01-01 10:30", "-3D", "1899-12-29 10:30"},   // across 1899-12-30 the time of day stays
        {"1899-12-29 10:30", "+3d", "1900-01-01 10:30"},
    };
    for (const Case &c : cases) {
        const QString now = QString::fromLatin1(c.now);
        // The fields are cut out by position, so "now" must keep its fixed width with leading
        // zeros: in "2024-03-01 10:30" the month starts at 5 and the minutes at 14. The clock
        // lives for one pass, so each row sets its own time.
        TFixedClock clock(at(now.mid(0, 4).toInt(), now.mid(5, 2).toInt(), now.mid(8, 2).toInt(),
                             now.mid(11, 2).toInt(), now.mid(14, 2).toInt()));
        TDateTime d = 0;
        ASSERT_EQ(GenerateIntervalData(QString::fromUtf8(c.interval), d, false), 0) << c.interval;
        EXPECT_EQ(text(d), QString::fromLatin1(c.expected)) << c.interval << " from " << c.now;
    }
}

TEST(GenerateIntervalData, MalformedIntervalsFailAndLeaveTheDate)
{
    TFixedClock clock(at(2024, 3, 1, 10, 30));
    // The last rows sit just past a limit for the fixed year 2024: 2024 + 7976 is 10000, one more
    // than the 7975Y accepted above, and 2024 - 2024 is 0. 200000000 years are 2400000000 months,
    // more than the 2147483647 a 32-bit integer holds, although the number typed still fits.
    static const char *const bad[] = {
        "10",             // no unit
        "1D2M",           // two units
        "1 D",            // blank
        " 1D",            // leading blank
        "1-D",            // sign not first
        "1D+",            // sign not first
        "--1D",           // second sign
        "D",              // no digits
        "-D",             // no digits
        "",               // nothing
        "1X",             // unknown letter
        "1,5D",           // no fractions
        "2147483648D",    // beyond the integer range
        "2147483647D",    // beyond the year 9999
        "-2147483647D",   // before the year 1
        "200000000Y",     // months beyond the integer range
        "7976Y",          // the year 10000
        "-2024Y",         // the year 0
    };
    for (const char *interval : bad) {
        // A start value no row could produce shows whether a failed call wrote to its argument.
        // 12345.5 has an exact binary form, so the comparison below may demand equality.
        TDateTime d = 12345.5;
        EXPECT_EQ(GenerateIntervalData(QString::fromUtf8(interval), d, false), -1) << interval;
        EXPECT_EQ(double(d), 12345.5) << interval;
        QString t = QStringLiteral("unchanged");
        EXPECT_EQ(GenerateIntervalData(QString::fromUtf8(interval), t), -1) << interval;
        EXPECT_EQ(t, QStringLiteral("unchanged")) << interval;
    }
}

// The text form drops the time of day, so 15:45 leaves no trace. One day back from 1 March 2024 is
// 29 February, and ten months on is 1 January 2025.
TEST(GenerateIntervalData, TextFormGivesYyyymmdd)
{
    TFixedClock clock(at(2024, 3, 1, 15, 45));
    QString t;
    ASSERT_EQ(GenerateIntervalData(QStringLiteral("-1d"), t), 0);
    EXPECT_EQ(t, QStringLiteral("20240229"));
    ASSERT_EQ(GenerateIntervalData(QStringLiteral("+10M"), t), 0);
    EXPECT_EQ(t, QStringLiteral("20250101"));
}

TEST(GenerateIntervalData, RaiseErrorsLogsOnceAndDoesNotThrow)
{
    TFixedClock clock(at(2024, 3, 1));
    TLogSpy spy;
    TDateTime d = 0;
    // Despite its name, RaiseErrors set to true gives a log line and the usual -1; an exception
    // leaving the call would fail the test.
    EXPECT_EQ(GenerateIntervalData(QStringLiteral("D"), d, true), -1);
    EXPECT_EQ(spy.lines, QStringList{QStringLiteral("Error converting interval D to DateTime")});

    // Emptied so that the final check covers the three calls below together: a failure with the
    // flag off, a failure of the text form, and a success with the flag on.
    spy.lines.clear();
    EXPECT_EQ(GenerateIntervalData(QStringLiteral("D"), d, false), -1);
    QString t;
    EXPECT_EQ(GenerateIntervalData(QStringLiteral("1 D"), t), -1);
    EXPECT_EQ(GenerateIntervalData(QStringLiteral("1D"), d, true), 0);
    EXPECT_TRUE(spy.lines.isEmpty()) << "only a failure with RaiseErrors logs";
}

TEST(AccountingPeriod, ValidatePeriod)
{
    struct Case {
        const char *code;
        bool valid;
    };
    // A code is a two-digit month and a four-digit year, 01 to 12 and 0001 to 9999, with blanks
    // around it ignored. "-12024" and "1.2024" are six characters long as well, so the length
    // alone does not decide; each character must be a digit.
    static const Case cases[] = {
        {"122024", true},   {" 122024 ", true}, {"012024", true},  {"010001", true},  {"129999", true},
        {"132024", false},  {"002024", false},  {"12024", false},  {"-12024", false}, {"120000", false},
        {"1220245", false}, {"", false},        {"ab2024", false}, {"12abcd", false}, {"1.2024", false},
    };
    for (const Case &c : cases) EXPECT_EQ(ValidatePeriod(QString::fromLatin1(c.code)), c.valid) << "'" << c.code << "'";
}

TEST(AccountingPeriod, GetPeriodGivesFirstAndLastDay)
{
    // Matters only for the two codes that are not valid periods: they fall back to the month of
    // this clock, 1 to 31 March 2024.
    TFixedClock clock(at(2024, 3, 1, 9, 15));
    struct Case {
        const char *code;
        TDateTime from, to;
    };
    const Case cases[] = {
        {"022024", at(2024, 2, 1), at(2024, 2, 29)},
        {"022023", at(2023, 2, 1), at(2023, 2, 28)},
        {"022000", at(2000, 2, 1), at(2000, 2, 29)},
        {"021900", at(1900, 2, 1), at(1900, 2, 28)},
        {"122024", at(2024, 12, 1), at(2024, 12, 31)},
        {" 112024 ", at(2024, 11, 1), at(2024, 11, 30)},   // read from the trimmed code
        {"129999", at(9999, 12, 1), at(9999, 12, 31)},
        {"132024", at(2024, 3, 1), at(2024, 3, 31)},   // invalid: the current month
        {"", at(2024, 3, 1), at(2024, 3, 31)},
    };
    for (const Case &c : cases) {
        // -1 is the date 1899-12-29, which no row expects, so an argument that GetPeriod left
        // unset cannot pass by chance.
        TDateTime from = -1, to = -1;
        GetPeriod(QString::fromLatin1(c.code), from, to);
        EXPECT_EQ(text(from), text(c.from)) << c.code;
        EXPECT_EQ(text(to), text(c.to)) << c.code;
    }
}

TEST(DateBoundaries, YearMonthAndWeekWithoutTimeOfDay)
{
    struct Case {
        TDateTime (*fn)(TDateTime);
        const char *name;
        TDateTime in, expected;
    };
    // Many inputs carry a time of day while each expected value is midnight, so a helper that kept
    // the time would fail. Weeks end on Sunday: Wednesday 15 May 2024 moves four days on to the
    // 19th, and a Sunday stays where it is.
    const Case cases[] = {
        {GetFirstDayOfYear, "first of year", at(2024, 5, 15, 13, 10), at(2024, 1, 1)},
        {GetLastDayOfYear, "last of year", at(2024, 5, 15, 13, 10), at(2024, 12, 31)},
        {GetFirstDayOfMonth, "first of month", at(2024, 5, 15, 13, 10), at(2024, 5, 1)},
        {GetLastDayOfMonth, "last of month", at(2024, 5, 15, 13, 10), at(2024, 5, 31)},
        {GetLastDayOfMonth, "last of month", at(2023, 2, 10), at(2023, 2, 28)},
        {GetLastDayOfMonth, "last of month", at(2024, 2, 10), at(2024, 2, 29)},
        {GetLastDayOfMonth, "last of month", at(1900, 2, 10), at(1900, 2, 28)},
        {GetLastDayOfMonth, "last of month", at(2024, 4, 30, 23, 59), at(2024, 4, 30)},
        {GetLastDayOfMonth, "last of month", at(9999, 12, 15), at(9999, 12, 31)},
        {GetFirstDayOfMonth, "first of month", at(1899, 12, 29, 6, 0), at(1899, 12, 1)},
        {GetWeekEndDate, "week end", at(2024, 5, 15), at(2024, 5, 19)},          // Wednesday
        {GetWeekEndDate, "week end", at(2024, 5, 19, 22, 0), at(2024, 5, 19)},   // Sunday itself
        {GetWeekEndDate, "week end", at(2024, 5, 13, 7, 0), at(2024, 5, 19)},    // Monday
        {GetWeekEndDate, "week end", at(2024, 12, 30), at(2025, 1, 5)},          // over the year end
        {GetWeekEndDate, "week end", at(2024, 2, 26), at(2024, 3, 3)},           // over 29 February
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(c.fn(c.in)), text(c.expected)) << c.name << " of " << text(c.in).toStdString();
}

TEST(DateBoundaries, CurrentWeekEnd)
{
    TFixedClock clock(at(2024, 3, 1, 17, 0));   // a Friday
    EXPECT_EQ(text(GetCurrWeekEndDate()), text(at(2024, 3, 3)));
}
}
