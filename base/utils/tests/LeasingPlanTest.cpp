// The repayment plans of leasing contracts: the plan rounding, the period step, the eight generators row by row,
// the dispatch of GeneratePlan and the arguments that admit no plan.
//
// The expected figures were worked out apart from this code: the annuity by the standard formula
// A = P * u / (1 - (1 + u)^-k), every row in exact decimal arithmetic (Python's decimal module, halves rounded up)
// following the rules of each plan kind, and checked for the few round figures by hand as the comments say.
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/uCorvanUtilsLeasing.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/Print.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace LeasingPlanTestUnit {

// LeasingScope returns this text for the key str_InitialPayment and "?" for another key, and
// expectPlan compares cell 0 with it. A label row therefore passes only if the generator asked for
// that key and put the answer into the row unchanged.
const QString kLabelText = QStringLiteral("label of str_InitialPayment");
// The value must stay outside the row numbers of the tables, which are 0 or greater, because
// expectPlan picks between the string check and the number check by it.
constexpr int kLabel = -1;   // in an expected row: the label text in place of the number

// The literal has to be a valid yyyy-mm-dd date: QDate gives 0 for the year, month and day of a
// date it could not parse, and these would go on to EncodeDate. The result carries no time of day,
// which the exact date comparisons below rely on.
TDateTime day(const char *iso)
{
    const QDate d = QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
    return EncodeDate(d.year(), d.month(), d.day());
}

// Replaces the outside values for one test: the precision of amounts and a label text naming its key.
class LeasingScope {
public:
    // The outside values are copied in the initializer list, before the body replaces two of them,
    // so m_saved holds the state from before the test. The lambda captures the precision by value
    // because it is called long after the constructor's parameter is gone.
    explicit LeasingScope(int precision = 2) : m_saved(CorvanLeasingDeps())
    {
        auto &d = CorvanLeasingDeps();
        // With the default of 2, amounts are in cents. The test of the price's VAT passes 0
        // instead, so that 166.67 has to turn into 167.
        d.PrecisionAmount = [precision] { return precision; };
        d.MessageText = [](const QString &key, const QString &) {
            return key == QLatin1String("str_InitialPayment") ? kLabelText : QStringLiteral("?");
        };
    }
    // The whole structure goes back, not just the two replaced functions. As a destructor it also
    // runs when an ASSERT leaves the test function early, so a failing test does not hand its
    // precision and label on to the next one.
    ~LeasingScope() { CorvanLeasingDeps() = m_saved; }

private:
    // A full copy and not a reference, since CorvanLeasingDeps() gives access to the one shared
    // object that the constructor overwrites.
    TCorvanLeasingDeps m_saved;
};

// The values serve as numbers too: genName uses them as an index, and the tests of invalid
// arguments count from 0 to int(AbusiveOpenEnd). They must stay consecutive from 0, with
// AbusiveOpenEnd last; an enumerator added behind it would be left out of those loops.
enum class Gen {
    Anuity,
    EqualPrincipal,
    AnuityOpenEnd,
    EqualPrincipalOpenEnd,
    Anuity2014,
    EqualPrincipal2014,
    Abusive,
    AbusiveOpenEnd
};

// The name is used in failure messages, to tell which generator a loop had reached.
const char *genName(Gen g)
{
    // The order has to be that of Gen, as the lookup goes by position without a range check. A new
    // enumerator needs its string at the same place.
    static const char *const names[] = {"GenerateAnuityPlan",
                                        "GenerateEqualPrincipal",
                                        "GenerateAnuityPlanOpenEnd",
                                        "GenerateEqualPrincipalOpenEnd",
                                        "GenerateAnuityPlanOpenEnd2014",
                                        "GenerateEqualPrincipalOpenEnd2014",
                                        "GenerateAbusivePlan",
                                        "GenerateAbusivePlanOpenEnd"};
    return names[int(g)];
}

// The usual contract of the tables: 12000 with VAT 20 % (10000 net), an initial payment of 1200 (1000 net),
// 12 % a year, six monthly instalments from 15.04.2024, contract of 10.02.2024 (two whole months of 30.4375 days
// from 09.02.2024 to 15.04.2024: 66 days).
struct Args {
    // The tests override single fields by designated initializers, as in Args{.periods = 8, .grace
    // = 2}. C++ wants these in the order of declaration, so moving a field here breaks the cases
    // that name it together with others. The price includes VAT: 12000 / 1.2 = 10000 net.
    double price = 12000;
    // Percent a year. A monthly interest row takes rate / 1200 of the balance, here 1 %, a weekly
    // row rate / 5200 and a yearly row rate / 100.
    double rate = 12;
    // Includes VAT for most plan kinds, so 1200 / 1.2 = 1000 is taken off the net price and 9000
    // is left. The closed-end equal principal takes the same 1200 as a net amount and starts from
    // 10000 - 1200 = 8800.
    double initial = 1200;
    double vat = 20;
    // Counts the grace rows as well: 8 periods with 2 grace rows leave 6 rows that repay
    // principal. With grace equal to or above this number there is no plan.
    int periods = 6;
    // Rows at the start of the plan without principal. The interest plans still charge interest in
    // them, while the mark-up plans leave them at zero except for the balance.
    int grace = 0;
    // The length of a period as LeasingNextDueDate reads it: 0 a month, 1 a week, 2 a quarter, 3
    // four months, 4 half a year, 5 a year. Other values do not move the date.
    int kind = 0;
    // The due date of the first instalment, from which the later dates are stepped. It need not
    // lie one period after the contract date.
    const char *first = "2024-04-15";
    // The date of row 0. The first interest counts whole months from the day before it: 09.02 to
    // 15.04.2024 is 66 days, and 66 / 30.4375 = 2.17 gives 2 months.
    const char *contract = "2024-02-10";
    // The residual value with VAT, 2400 being 2000 net. The open-end and 2014 plans add a row of
    // its own for it when it is not 0; the closed-end plans repay everything in the instalments
    // whatever stands here.
    double remainder = 0;
    // Reaches just the two 2014 generators. There a value other than 0 makes the price count as
    // net, so P0 is 12000 - 1000 = 11000 instead of 9000; the size of the value is not part of
    // that sum.
    double extra = 0;
};

// Calls one generator directly, past the dispatch, so that the row tables test the plan itself and
// the dispatch test has something to compare GeneratePlan with.
Variant generate(Gen g, const Args &a)
{
    const TDateTime first = day(a.first), contract = day(a.contract);
    switch (g) {
    case Gen::Anuity:
        return GenerateAnuityPlan(a.price, a.rate, a.initial, a.vat, a.periods, a.grace, a.kind, first, contract,
                                  a.remainder);
    case Gen::EqualPrincipal:
        return GenerateEqualPrincipal(a.price, a.rate, a.initial, a.vat, a.periods, a.grace, a.kind, first, contract,
                                      a.remainder);
    case Gen::AnuityOpenEnd:
        return GenerateAnuityPlanOpenEnd(a.price, a.rate, a.initial, a.vat, a.periods, a.grace, a.kind, first, contract,
                                         a.remainder);
    case Gen::EqualPrincipalOpenEnd:
        return GenerateEqualPrincipalOpenEnd(a.price, a.rate, a.initial, a.vat, a.periods, a.grace, a.kind, first,
                                             contract, a.remainder);
    case Gen::Anuity2014:
        // The two 2014 generators take one argument more than the others. A case that sets extra
        // for another kind changes nothing here, since it is not passed on.
        return GenerateAnuityPlanOpenEnd2014(a.price, a.rate, a.initial, a.vat, a.periods, a.grace, a.kind, first,
                                             contract, a.remainder, a.extra);
    case Gen::EqualPrincipal2014:
        return GenerateEqualPrincipalOpenEnd2014(a.price, a.rate, a.initial, a.vat, a.periods, a.grace, a.kind, first,
                                                 contract, a.remainder, a.extra);
    case Gen::Abusive:
        return GenerateAbusivePlan(a.price, a.rate, a.initial, a.vat, a.periods, a.grace, a.kind, first, contract,
                                   a.remainder);
    case Gen::AbusiveOpenEnd:
        return GenerateAbusivePlanOpenEnd(a.price, a.rate, a.initial, a.vat, a.periods, a.grace, a.kind, first,
                                          contract, a.remainder);
    }
    // Every enumerator has returned by now, so this is reached just for a Gen cast from a number
    // outside the range.
    return Variant();
}

// Goes through the dispatch with the same contract as generate(). Extra is always handed over
// here, whichever plan the codes select, so whether it counts is up to GeneratePlan and the
// generator behind it.
Variant generatePlan(int method, int costType, int leasingType, const Args &a)
{
    return GeneratePlan(method, costType, leasingType, a.price, a.rate, a.initial, a.vat, a.periods, a.grace, a.kind,
                        day(a.first), day(a.contract), a.remainder, a.extra);
}

// [No, DueDate, Value, Vat, Interest, Payment, RemainingAmount, FirstOrRemaining]
struct Row {
    // Row 0 carries kLabel or 0. The instalments of the interest plans are numbered from 2, the
    // initial payment being the first payment, and those of the mark-up plans from 1. A residual
    // row takes the next number.
    int no;
    // An ISO date for day(). The residual row has the date of the last instalment in the interest
    // plans and lies one period later in the open-end mark-up plan.
    const char *due;
    // Payment is the sum of value, VAT and interest after each was rounded, for example 1047.84 +
    // 209.57 + 180 = 1437.41. Remaining is the balance after the row: net in the interest plans
    // and the closed mark-up plan, with VAT in the open-end mark-up plan.
    double value, vat, interest, payment, remaining;
    // 1 marks the initial payment, 0 an instalment and 2 the residual value.
    int kind;
};

// Compares a plan cell by cell with the expected rows. The ASSERT checks guard the indexing that
// follows them; when one fails it leaves this function but not the test, so the caller's loop goes
// on with the next case. The EXPECT checks let one run show all the wrong cells of a row.
void expectPlan(const Variant &plan, const std::vector<Row> &rows, const char *why)
{
    // Puts the description of the case into each failure message below; the failing line alone
    // would be the same for all cases of a table.
    SCOPED_TRACE(why);
    // A contract that admits no plan gives Null, which has no bounds to ask for, so this has to
    // come before the questions about bounds and count.
    ASSERT_TRUE(plan.IsArray()) << ::testing::PrintToString(plan);
    ASSERT_EQ(plan.LowBound(), 0);
    // A missing or surplus row, such as a residual row where none belongs, ends the comparison
    // here, before plan[i] and rows[i] could run apart.
    ASSERT_EQ(plan.Count(), int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        SCOPED_TRACE(::testing::Message() << "row " << i);
        const Variant &r = plan[i];
        const Row &e = rows[size_t(i)];
        ASSERT_TRUE(r.IsArray());
        ASSERT_EQ(r.LowBound(), 0);
        // The eight cells named above Row. Fewer would make the reads up to r[7] below go past the
        // end.
        ASSERT_EQ(r.Count(), 8);
        // The type is part of what is expected: the label must be a string and the number an
        // ordinal, so a row number delivered as text fails although it would convert to the right
        // value.
        if (e.no == kLabel) {
            EXPECT_TRUE(r[0].IsStr());
            EXPECT_EQ(r[0].ToString(), kLabelText);
        } else {
            EXPECT_TRUE(r[0].IsOrdinal()) << ::testing::PrintToString(r[0]);
            EXPECT_EQ(r[0].ToInt(), e.no);
        }
        EXPECT_TRUE(r[1].IsDate());
        // Compared exactly, as both sides should be whole days. A due date that picked up a time
        // of day on its way would fail here even though its printed date looks right.
        EXPECT_EQ(r[1].ToDateTime().Value, day(e.due).Value)
            << FormatDateTime("yyyy-mm-dd", r[1].ToDateTime()).toStdString();
        // In the order of cells 2 to 6, so that the loop can address the plan by 2 + c.
        const double cells[] = {e.value, e.vat, e.interest, e.payment, e.remaining};
        // The tolerance covers the binary form of decimal amounts and nothing more. A difference
        // of one cent, 0.01, is ten million times larger and fails.
        for (int c = 0; c < 5; ++c) EXPECT_NEAR(r[2 + c].ToDouble(), cells[c], 1e-9) << "cell " << 2 + c;
        EXPECT_TRUE(r[7].IsOrdinal());
        EXPECT_EQ(r[7].ToInt(), e.kind);
    }
}

Args withArgs(void (*change)(Args &))
{
    Args a;
    change(a);
    return a;
}

// The decision rests on a single digit. In 123.4549 the third decimal is 4, so the result is
// 123.45; rounding digit by digit from the right would first make 123.455 of it and then 123.46.
// The number of decimals is passed in, so no LeasingScope is needed.
TEST(LeasingRound, OneDigitAfterTheLastKeptDecides)
{
    const struct {
        double value;
        int digits;
        double expected;
    } cases[] = {
        {0.125, 2, 0.13},          // the third decimal 5 goes up
        {-0.125, 2, -0.13},        // and away from zero below 0
        {2.344999, 2, 2.34},       // only the third decimal counts: 4
        {2.3449, 2, 2.34},         // the same with fewer digits
        {123.4549, 2, 123.45},     // 9 after the 4 does not carry
        {-7.4451, 2, -7.45},       // third decimal 5
        {0.004, 2, 0.0},           // below half a cent
        {-0.004, 2, 0.0},          // and its negative: no -0
        {2.5, 0, 3.0},             // whole units
        {-2.5, 0, -3.0},           //
        {1.49, 0, 1.0},            //
        {166.6666666, 0, 167.0},   // a whole-unit precision of amounts
        {0.0005, 3, 0.001},        // three decimals
        {123.456, -1, 123.456},    // a negative number of decimals leaves the value
        {1e18, 2, 1e18},           // 1e21 after scaling: beyond 64 bits, unchanged
        {-1e18, 2, -1e18},         // the same below zero
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, because results such as 2.34 have no
    // exact binary form.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(LeasingRound(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
    // Needs a check of its own, as -0.0 equals 0.0 in the comparison above and would pass
    // unnoticed. Shown as text, a negative zero could appear as "-0".
    EXPECT_FALSE(std::signbit(LeasingRound(-0.004, 2)));
    // NaN is unequal even to itself, so neither the table nor EXPECT_EQ could express this case.
    EXPECT_TRUE(std::isnan(LeasingRound(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(LeasingRound(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
}

// One step from each start date. Steps of months keep the day and cut it to the length of the
// target month: 31.01 plus three months would be 31.04 and becomes 30.04. A kind outside 0 to 5
// returns the date as it was, which the plans at 0 % and the mark-up plans rely on.
TEST(LeasingNextDueDate, StepsByThePeriodKind)
{
    const struct {
        const char *from;
        int kind;
        const char *to;
    } cases[] = {
        {"2024-01-15", 0, "2024-02-15"},    // month
        {"2024-01-31", 0, "2024-02-29"},    // cut to the leap February
        {"2023-01-31", 0, "2023-02-28"},    //
        {"2024-12-31", 0, "2025-01-31"},    // over the year's end
        {"2024-02-26", 1, "2024-03-04"},    // week: 7 days over the leap day
        {"2024-12-30", 1, "2025-01-06"},    //
        {"2024-01-31", 2, "2024-04-30"},    // quarter
        {"2024-11-30", 3, "2025-03-30"},    // four months
        {"2024-08-31", 4, "2025-02-28"},    // half a year
        {"2024-02-29", 5, "2025-02-28"},    // year from a leap day
        {"2024-02-29", 6, "2024-02-29"},    // no period: unchanged
        {"2024-02-29", -1, "2024-02-29"},   //
    };
    for (const auto &c : cases)
        EXPECT_EQ(LeasingNextDueDate(day(c.from), c.kind).Value, day(c.to).Value) << c.from << " kind " << c.kind;
}

// Each step starts from the result of the one before, the way the due dates of a plan follow each
// other. After 29.02 the original 31 is forgotten, so March gives the 29th; stepping from the
// start date by a growing number of months would give 31.03 instead.
TEST(LeasingNextDueDate, AClampedDayStaysClampedAndTheTimeOfDayIsKept)
{
    // The half past two in the afternoon is a fraction of about 0.604 of a day in the date value,
    // and has to survive the change of month.
    const TDateTime start = EncodeDateTime(2024, 1, 31, 14, 30, 0, 0);
    TDateTime d = start;
    const char *const expected[] = {"2024-02-29", "2024-03-29", "2024-04-29", "2024-05-29"};
    for (const char *e : expected) {
        // The result goes back in as the next start, so a lost time of day or a wrong clamp would
        // carry on into all later steps.
        d = LeasingNextDueDate(d, 0);
        EXPECT_EQ(DateOf(d).Value, day(e).Value) << e;
        // The fraction sits behind a day number, so taking it out again loses a few last binary
        // digits. 1e-9 of a day is less than a tenth of a millisecond.
        EXPECT_NEAR(TimeOf(d).Value, TimeOf(start).Value, 1e-9) << e;
    }
}

// One line of a row table. The text in why explains the figures to the reader and, through
// expectPlan, names the case in a failure message, so it should stay in step with the rows.
struct PlanCase {
    const char *why;
    Gen gen;
    Args args;
    std::vector<Row> rows;
};

TEST(LeasingPlan, InterestPlansRowByRow)
{
    // Has to live until the loop at the end has run, because the generators ask for the precision
    // and the label while they build the plan.
    LeasingScope scope;
    // The first interest counts whole months at a twelfth of the yearly rate, whatever the period
    // kind, and goes to the first row even if that is a grace row. With a single instalment it is
    // dropped for one period's interest: 9000 * 1 % = 90, not 180. In the open-end annuity the
    // grace rows show 7000 without the residual, but their interest is still 1 % of 9000, and the
    // first paying row goes on from 9000: 9000 - 1137.84 = 7862.16.
    const PlanCase cases[] = {
        {"closed-end annuity: 9000 at 1 %/month over 6, A = 1552.94 by the annuity formula; first interest two "
         "months: 9000 * 2 * 12 / 1200 = 180; the last row takes the rest of 9000",
         Gen::Anuity,
         Args{},
         {{kLabel, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 1372.94, 0, 180, 1552.94, 7627.06, 0},
          {3, "2024-05-15", 1476.67, 0, 76.27, 1552.94, 6150.39, 0},
          {4, "2024-06-15", 1491.44, 0, 61.50, 1552.94, 4658.95, 0},
          {5, "2024-07-15", 1506.35, 0, 46.59, 1552.94, 3152.60, 0},
          {6, "2024-08-15", 1521.41, 0, 31.53, 1552.94, 1631.19, 0},
          {7, "2024-09-15", 1631.19, 0, 16.31, 1647.50, 0, 0}}},
        {"closed-end equal principal: the initial payment 1200 counts as net, 8800 / 6 = 1466.67; the last row "
         "8800 - 5 * 1466.67 = 1466.65",
         Gen::EqualPrincipal,
         Args{},
         {{kLabel, "2024-02-10", 1200, 2000, 0, 3200, 8800, 1},
          {2, "2024-04-15", 1466.67, 0, 176, 1642.67, 7333.33, 0},
          {3, "2024-05-15", 1466.67, 0, 73.33, 1540, 5866.67, 0},
          {4, "2024-06-15", 1466.67, 0, 58.67, 1525.34, 4400, 0},
          {5, "2024-07-15", 1466.67, 0, 44, 1510.67, 2933.33, 0},
          {6, "2024-08-15", 1466.67, 0, 29.33, 1496, 1466.67, 0},
          {7, "2024-09-15", 1466.65, 0, 14.67, 1481.32, 0, 0}}},
        {"closed-end annuity with two grace rows: the first takes the first interest (180), the second 9000 * 1 %; "
         "A = 1552.94 over the 6 paying rows",
         Gen::Anuity,
         Args{.periods = 8, .grace = 2},
         {{kLabel, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 0, 0, 180, 180, 9000, 0},
          {3, "2024-05-15", 0, 0, 90, 90, 9000, 0},
          {4, "2024-06-15", 1462.94, 0, 90, 1552.94, 7537.06, 0},
          {5, "2024-07-15", 1477.57, 0, 75.37, 1552.94, 6059.49, 0},
          {6, "2024-08-15", 1492.35, 0, 60.59, 1552.94, 4567.14, 0},
          {7, "2024-09-15", 1507.27, 0, 45.67, 1552.94, 3059.87, 0},
          {8, "2024-10-15", 1522.34, 0, 30.60, 1552.94, 1537.53, 0},
          {9, "2024-11-15", 1537.53, 0, 15.38, 1552.91, 0, 0}}},
        {"closed-end equal principal with two grace rows: 8800 / 8 = 1100 per row, the last row repays the grace "
         "rows' parts too (3300)",
         Gen::EqualPrincipal,
         Args{.periods = 8, .grace = 2},
         {{kLabel, "2024-02-10", 1200, 2000, 0, 3200, 8800, 1},
          {2, "2024-04-15", 0, 0, 176, 176, 8800, 0},
          {3, "2024-05-15", 0, 0, 88, 88, 8800, 0},
          {4, "2024-06-15", 1100, 0, 88, 1188, 7700, 0},
          {5, "2024-07-15", 1100, 0, 77, 1177, 6600, 0},
          {6, "2024-08-15", 1100, 0, 66, 1166, 5500, 0},
          {7, "2024-09-15", 1100, 0, 55, 1155, 4400, 0},
          {8, "2024-10-15", 1100, 0, 44, 1144, 3300, 0},
          {9, "2024-11-15", 3300, 0, 33, 3333, 0, 0}}},
        {"open-end annuity, residual 2400 (2000 net): A = (10800 - 2400 * 1.01^-6) * 0.01 / (1 - 1.01^-6) / 1.2; "
         "VAT 20 % on every principal part; the residual row dated like the last row",
         Gen::AnuityOpenEnd,
         Args{.remainder = 2400},
         {{0, "2024-02-10", 1000, 200, 0, 1200, 9000, 1},
          {2, "2024-04-15", 1047.84, 209.57, 180, 1437.41, 7952.16, 0},
          {3, "2024-05-15", 1148.32, 229.66, 79.52, 1457.50, 6803.84, 0},
          {4, "2024-06-15", 1159.80, 231.96, 68.04, 1459.80, 5644.04, 0},
          {5, "2024-07-15", 1171.40, 234.28, 56.44, 1462.12, 4472.64, 0},
          {6, "2024-08-15", 1183.11, 236.62, 44.73, 1464.46, 3289.53, 0},
          {7, "2024-09-15", 1289.53, 257.91, 32.90, 1580.33, 2000, 0},
          {8, "2024-09-15", 2000, 400, 0, 2400, 0, 2}}},
        {"open-end equal principal, residual 2400: (9000 - 2000) / 6 = 1166.67 with 233.33 VAT",
         Gen::EqualPrincipalOpenEnd,
         Args{.remainder = 2400},
         {{0, "2024-02-10", 1000, 200, 0, 1200, 9000, 1},
          {2, "2024-04-15", 1166.67, 233.33, 180, 1580, 7833.33, 0},
          {3, "2024-05-15", 1166.67, 233.33, 78.33, 1478.33, 6666.67, 0},
          {4, "2024-06-15", 1166.67, 233.33, 66.67, 1466.67, 5500, 0},
          {5, "2024-07-15", 1166.67, 233.33, 55, 1455, 4333.33, 0},
          {6, "2024-08-15", 1166.67, 233.33, 43.33, 1443.33, 3166.67, 0},
          {7, "2024-09-15", 1166.65, 233.33, 31.67, 1431.65, 2000, 0},
          {8, "2024-09-15", 2000, 400, 0, 2400, 0, 2}}},
        {"open-end annuity with two grace rows: their balance leaves out the net residual (9000 - 2000)",
         Gen::AnuityOpenEnd,
         Args{.periods = 8, .grace = 2, .remainder = 2400},
         {{0, "2024-02-10", 1000, 200, 0, 1200, 9000, 1},
          {2, "2024-04-15", 0, 0, 180, 180, 7000, 0},
          {3, "2024-05-15", 0, 0, 90, 90, 7000, 0},
          {4, "2024-06-15", 1137.84, 227.57, 90, 1455.41, 7862.16, 0},
          {5, "2024-07-15", 1149.22, 229.84, 78.62, 1457.68, 6712.94, 0},
          {6, "2024-08-15", 1160.71, 232.14, 67.13, 1459.98, 5552.23, 0},
          {7, "2024-09-15", 1172.32, 234.46, 55.52, 1462.30, 4379.91, 0},
          {8, "2024-10-15", 1184.04, 236.81, 43.80, 1464.65, 3195.87, 0},
          {9, "2024-11-15", 1195.87, 239.17, 31.96, 1467, 2000, 0},
          {10, "2024-11-15", 2000, 400, 0, 2400, 0, 2}}},
        {"open-end equal principal with two grace rows: 7000 / 8 = 875, the last row 7000 - 5 * 875",
         Gen::EqualPrincipalOpenEnd,
         Args{.periods = 8, .grace = 2, .remainder = 2400},
         {{0, "2024-02-10", 1000, 200, 0, 1200, 9000, 1},
          {2, "2024-04-15", 0, 0, 180, 180, 9000, 0},
          {3, "2024-05-15", 0, 0, 90, 90, 9000, 0},
          {4, "2024-06-15", 875, 175, 90, 1140, 8125, 0},
          {5, "2024-07-15", 875, 175, 81.25, 1131.25, 7250, 0},
          {6, "2024-08-15", 875, 175, 72.50, 1122.50, 6375, 0},
          {7, "2024-09-15", 875, 175, 63.75, 1113.75, 5500, 0},
          {8, "2024-10-15", 875, 175, 55, 1105, 4625, 0},
          {9, "2024-11-15", 2625, 525, 46.25, 3196.25, 2000, 0},
          {10, "2024-11-15", 2000, 400, 0, 2400, 0, 2}}},
        {"2014 annuity, residual 2400: A = (9000 - 2000 * 1.01^-6) * 0.01 / (1 - 1.01^-6), the whole VAT of the "
         "price (2000) in row 0 and none on the instalments",
         Gen::Anuity2014,
         Args{.remainder = 2400},
         {{0, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 1047.84, 0, 180, 1227.84, 7952.16, 0},
          {3, "2024-05-15", 1148.32, 0, 79.52, 1227.84, 6803.84, 0},
          {4, "2024-06-15", 1159.80, 0, 68.04, 1227.84, 5644.04, 0},
          {5, "2024-07-15", 1171.40, 0, 56.44, 1227.84, 4472.64, 0},
          {6, "2024-08-15", 1183.11, 0, 44.73, 1227.84, 3289.53, 0},
          {7, "2024-09-15", 1289.53, 0, 32.90, 1322.43, 2000, 0},
          {8, "2024-09-15", 2000, 0, 0, 2000, 0, 2}}},
        {"2014 equal principal, residual 2400",
         Gen::EqualPrincipal2014,
         Args{.remainder = 2400},
         {{0, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 1166.67, 0, 180, 1346.67, 7833.33, 0},
          {3, "2024-05-15", 1166.67, 0, 78.33, 1245, 6666.67, 0},
          {4, "2024-06-15", 1166.67, 0, 66.67, 1233.34, 5500, 0},
          {5, "2024-07-15", 1166.67, 0, 55, 1221.67, 4333.33, 0},
          {6, "2024-08-15", 1166.67, 0, 43.33, 1210, 3166.67, 0},
          {7, "2024-09-15", 1166.65, 0, 31.67, 1198.32, 2000, 0},
          {8, "2024-09-15", 2000, 0, 0, 2000, 0, 2}}},
        {"2014 annuity with Extra not 0: the price enters undivided, P0 = 12000 - 1000 = 11000, row 0 still shows "
         "the VAT share 2000",
         Gen::Anuity2014,
         Args{.remainder = 2400, .extra = 150},
         {{0, "2024-02-10", 1000, 2000, 0, 3000, 11000, 1},
          {2, "2024-04-15", 1352.94, 0, 220, 1572.94, 9647.06, 0},
          {3, "2024-05-15", 1476.47, 0, 96.47, 1572.94, 8170.59, 0},
          {4, "2024-06-15", 1491.23, 0, 81.71, 1572.94, 6679.36, 0},
          {5, "2024-07-15", 1506.15, 0, 66.79, 1572.94, 5173.21, 0},
          {6, "2024-08-15", 1521.21, 0, 51.73, 1572.94, 3652, 0},
          {7, "2024-09-15", 1652, 0, 36.52, 1688.52, 2000, 0},
          {8, "2024-09-15", 2000, 0, 0, 2000, 0, 2}}},
        {"2014 equal principal with two grace rows",
         Gen::EqualPrincipal2014,
         Args{.periods = 8, .grace = 2, .remainder = 2400},
         {{0, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 0, 0, 180, 180, 9000, 0},
          {3, "2024-05-15", 0, 0, 90, 90, 9000, 0},
          {4, "2024-06-15", 875, 0, 90, 965, 8125, 0},
          {5, "2024-07-15", 875, 0, 81.25, 956.25, 7250, 0},
          {6, "2024-08-15", 875, 0, 72.50, 947.50, 6375, 0},
          {7, "2024-09-15", 875, 0, 63.75, 938.75, 5500, 0},
          {8, "2024-10-15", 875, 0, 55, 930, 4625, 0},
          {9, "2024-11-15", 2625, 0, 46.25, 2671.25, 2000, 0},
          {10, "2024-11-15", 2000, 0, 0, 2000, 0, 2}}},
        {"weekly annuity: the first interest still counts two whole months at 12 / 1200 (180), the rest "
         "9000 * 12 / 5200; A by the formula with u = 12 / 5200 over 4",
         Gen::Anuity,
         Args{.periods = 4, .kind = 1},
         {{kLabel, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 2083, 0, 180, 2263, 6917, 0},
          {3, "2024-04-22", 2247.04, 0, 15.96, 2263, 4669.96, 0},
          {4, "2024-04-29", 2252.22, 0, 10.78, 2263, 2417.74, 0},
          {5, "2024-05-06", 2417.74, 0, 5.58, 2423.32, 0, 0}}},
        {"yearly annuity: the first interest is two months' (180), later rows a whole year's 12 %",
         Gen::Anuity,
         Args{.periods = 3, .kind = 5},
         {{kLabel, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 3567.14, 0, 180, 3747.14, 5432.86, 0},
          {3, "2025-04-15", 3095.20, 0, 651.94, 3747.14, 2337.66, 0},
          {4, "2026-04-15", 2337.66, 0, 280.52, 2618.18, 0, 0}}},
        {"quarterly equal principal with one grace row: the grace row takes the first interest (8800 * 2 %), the "
         "regular row 8800 * 3 %",
         Gen::EqualPrincipal,
         Args{.periods = 3, .grace = 1, .kind = 2},
         {{kLabel, "2024-02-10", 1200, 2000, 0, 3200, 8800, 1},
          {2, "2024-04-15", 0, 0, 176, 176, 8800, 0},
          {3, "2024-07-15", 2933.33, 0, 264, 3197.33, 5866.67, 0},
          {4, "2024-10-15", 5866.67, 0, 176, 6042.67, 0, 0}}},
        {"closed-end annuity at 0 %: 9000 / 4 (grace row included) per row, no interest; the last row takes the "
         "grace row's part",
         Gen::Anuity,
         Args{.rate = 0, .periods = 4, .grace = 1},
         {{kLabel, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 0, 0, 0, 0, 9000, 0},
          {3, "2024-05-15", 2250, 0, 0, 2250, 6750, 0},
          {4, "2024-06-15", 2250, 0, 0, 2250, 4500, 0},
          {5, "2024-07-15", 4500, 0, 0, 4500, 0, 0}}},
        {"open-end annuity at 0 %: (9000 - 2000) / 3 = 2333.33, the last row takes 2333.34",
         Gen::AnuityOpenEnd,
         Args{.rate = 0, .periods = 3, .remainder = 2400},
         {{0, "2024-02-10", 1000, 200, 0, 1200, 9000, 1},
          {2, "2024-04-15", 2333.33, 466.67, 0, 2800, 6666.67, 0},
          {3, "2024-05-15", 2333.33, 466.67, 0, 2800, 4333.34, 0},
          {4, "2024-06-15", 2333.34, 466.67, 0, 2800.01, 2000, 0},
          {5, "2024-06-15", 2000, 400, 0, 2400, 0, 2}}},
        {"2014 annuity at 0 %",
         Gen::Anuity2014,
         Args{.rate = 0, .periods = 3, .remainder = 2400},
         {{0, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 2333.33, 0, 0, 2333.33, 6666.67, 0},
          {3, "2024-05-15", 2333.33, 0, 0, 2333.33, 4333.34, 0},
          {4, "2024-06-15", 2333.34, 0, 0, 2333.34, 2000, 0},
          {5, "2024-06-15", 2000, 0, 0, 2000, 0, 2}}},
        {"open-end annuity without a residual value: no residual row, the last row leaves 0",
         Gen::AnuityOpenEnd,
         Args{.periods = 3},
         {{0, "2024-02-10", 1000, 200, 0, 1200, 9000, 1},
          {2, "2024-04-15", 2880.20, 576.04, 180, 3636.24, 6119.80, 0},
          {3, "2024-05-15", 2999, 599.80, 61.20, 3660, 3120.80, 0},
          {4, "2024-06-15", 3120.80, 624.16, 31.21, 3776.17, 0, 0}}},
        {"one instalment, closed-end annuity: the last row repays 9000 with 9000 * 1 % (no first interest)",
         Gen::Anuity,
         Args{.periods = 1, .remainder = 2400},
         {{kLabel, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1}, {2, "2024-04-15", 9000, 0, 90, 9090, 0, 0}}},
        {"one instalment, closed-end equal principal: 8800 with 88 interest",
         Gen::EqualPrincipal,
         Args{.periods = 1, .remainder = 2400},
         {{kLabel, "2024-02-10", 1200, 2000, 0, 3200, 8800, 1}, {2, "2024-04-15", 8800, 0, 88, 8888, 0, 0}}},
        {"one instalment, open-end annuity: 9000 - 2000 with its VAT and 90 interest",
         Gen::AnuityOpenEnd,
         Args{.periods = 1, .remainder = 2400},
         {{0, "2024-02-10", 1000, 200, 0, 1200, 9000, 1},
          {2, "2024-04-15", 7000, 1400, 90, 8490, 2000, 0},
          {3, "2024-04-15", 2000, 400, 0, 2400, 0, 2}}},
        {"one instalment, open-end equal principal",
         Gen::EqualPrincipalOpenEnd,
         Args{.periods = 1, .remainder = 2400},
         {{0, "2024-02-10", 1000, 200, 0, 1200, 9000, 1},
          {2, "2024-04-15", 7000, 1400, 90, 8490, 2000, 0},
          {3, "2024-04-15", 2000, 400, 0, 2400, 0, 2}}},
        {"one instalment, 2014 annuity",
         Gen::Anuity2014,
         Args{.periods = 1, .remainder = 2400},
         {{0, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 7000, 0, 90, 7090, 2000, 0},
          {3, "2024-04-15", 2000, 0, 0, 2000, 0, 2}}},
        {"one instalment, 2014 equal principal",
         Gen::EqualPrincipal2014,
         Args{.periods = 1, .remainder = 2400},
         {{0, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 7000, 0, 90, 7090, 2000, 0},
          {3, "2024-04-15", 2000, 0, 0, 2000, 0, 2}}},
        {"first interest of one whole month: paid 15.03, first due 15.04 (32 days from 14.03): 9000 * 1 %",
         Gen::Anuity,
         Args{.periods = 2, .contract = "2024-03-15"},
         {{kLabel, "2024-03-15", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-15", 4477.61, 0, 90, 4567.61, 4522.39, 0},
          {3, "2024-05-15", 4522.39, 0, 45.22, 4567.61, 0, 0}}},
        {"the month counts from the day before the payment: first due 14.04, 31 days after 14.03 (30 after the "
         "payment itself), is one month",
         Gen::Anuity,
         Args{.periods = 2, .first = "2024-04-14", .contract = "2024-03-15"},
         {{kLabel, "2024-03-15", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-14", 4477.61, 0, 90, 4567.61, 4522.39, 0},
          {3, "2024-05-14", 4522.39, 0, 45.22, 4567.61, 0, 0}}},
        {"no whole month: first due 13.04, 30 days after 14.03, so the first interest is 0",
         Gen::Anuity,
         Args{.periods = 2, .first = "2024-04-13", .contract = "2024-03-15"},
         {{kLabel, "2024-03-15", 1000, 2000, 0, 3000, 9000, 1},
          {2, "2024-04-13", 4567.61, 0, 0, 4567.61, 4432.39, 0},
          {3, "2024-05-13", 4432.39, 0, 44.32, 4476.71, 0, 0}}},
        {"a monthly plan from the 31st: the second due date is the end of February and the day stays 29",
         Gen::EqualPrincipal,
         Args{.rate = 0, .initial = 0, .periods = 4, .first = "2024-01-31", .contract = "2024-01-31"},
         {{kLabel, "2024-01-31", 0, 2000, 0, 2000, 10000, 1},
          {2, "2024-01-31", 2500, 0, 0, 2500, 7500, 0},
          {3, "2024-02-29", 2500, 0, 0, 2500, 5000, 0},
          {4, "2024-03-29", 2500, 0, 0, 2500, 2500, 0},
          {5, "2024-04-29", 2500, 0, 0, 2500, 0, 0}}},
    };
    // A case that fails does not stop the others, as the ASSERT checks sit inside expectPlan and
    // return just from there.
    for (const PlanCase &c : cases) expectPlan(generate(c.gen, c.args), c.rows, c.why);
}

// The mark-up is a fixed total, not interest on a falling balance. It is the financed amount times
// the yearly rate times the number of periods over the periods in a year, where an initial payment
// and a residual value each add one period. The total is spread over the paying rows and the last
// one takes the rest: 906.50 / 12 gives 75.54, and 906.50 - 11 * 75.54 = 75.56.
TEST(LeasingPlan, MarkUpPlansRowByRow)
{
    LeasingScope scope;
    // The grace rows count in the length of the mark-up but carry none of it: 6 periods with 2 of
    // grace and an initial payment make 7 periods, spread over 4 rows. In the open-end plan the
    // balance includes VAT and leaves the residual out, 12300 - 1200 - 2400 = 8700, and falls by
    // 8700 / 12 = 725 a row, so it is already 0 when the residual row comes.
    const PlanCase cases[] = {
        {"closed end, 12 months with an initial payment: the mark-up runs 13 periods, 9000 * 7.5 % * 13 / 12 = "
         "731.25, 60.9375 a row rounded to 60.94, the last row 731.25 - 11 * 60.94 = 60.91",
         Gen::Abusive,
         Args{.rate = 7.5, .periods = 12},
         {{kLabel, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {1, "2024-04-15", 750, 0, 60.94, 810.94, 8250, 0},
          {2, "2024-05-15", 750, 0, 60.94, 810.94, 7500, 0},
          {3, "2024-06-15", 750, 0, 60.94, 810.94, 6750, 0},
          {4, "2024-07-15", 750, 0, 60.94, 810.94, 6000, 0},
          {5, "2024-08-15", 750, 0, 60.94, 810.94, 5250, 0},
          {6, "2024-09-15", 750, 0, 60.94, 810.94, 4500, 0},
          {7, "2024-10-15", 750, 0, 60.94, 810.94, 3750, 0},
          {8, "2024-11-15", 750, 0, 60.94, 810.94, 3000, 0},
          {9, "2024-12-15", 750, 0, 60.94, 810.94, 2250, 0},
          {10, "2025-01-15", 750, 0, 60.94, 810.94, 1500, 0},
          {11, "2025-02-15", 750, 0, 60.94, 810.94, 750, 0},
          {12, "2025-03-15", 750, 0, 60.91, 810.91, 0, 0}}},
        {"closed end without an initial payment: 12 periods, 10000 * 7.5 % = 750, 62.50 a row; the principal "
         "833.33 a row, the last row 10000 - 11 * 833.33",
         Gen::Abusive,
         Args{.rate = 7.5, .initial = 0, .periods = 12},
         {{kLabel, "2024-02-10", 0, 2000, 0, 2000, 10000, 1},
          {1, "2024-04-15", 833.33, 0, 62.50, 895.83, 9166.67, 0},
          {2, "2024-05-15", 833.33, 0, 62.50, 895.83, 8333.34, 0},
          {3, "2024-06-15", 833.33, 0, 62.50, 895.83, 7500.01, 0},
          {4, "2024-07-15", 833.33, 0, 62.50, 895.83, 6666.68, 0},
          {5, "2024-08-15", 833.33, 0, 62.50, 895.83, 5833.35, 0},
          {6, "2024-09-15", 833.33, 0, 62.50, 895.83, 5000.02, 0},
          {7, "2024-10-15", 833.33, 0, 62.50, 895.83, 4166.69, 0},
          {8, "2024-11-15", 833.33, 0, 62.50, 895.83, 3333.36, 0},
          {9, "2024-12-15", 833.33, 0, 62.50, 895.83, 2500.03, 0},
          {10, "2025-01-15", 833.33, 0, 62.50, 895.83, 1666.70, 0},
          {11, "2025-02-15", 833.33, 0, 62.50, 895.83, 833.37, 0},
          {12, "2025-03-15", 833.37, 0, 62.50, 895.87, 0, 0}}},
        {"closed end with two grace rows: zeros but the balance; 9000 * 7.5 % * 7 / 12 = 393.75 over 4 paying rows",
         Gen::Abusive,
         Args{.rate = 7.5, .periods = 6, .grace = 2},
         {{kLabel, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {1, "2024-04-15", 0, 0, 0, 0, 9000, 0},
          {2, "2024-05-15", 0, 0, 0, 0, 9000, 0},
          {3, "2024-06-15", 2250, 0, 98.44, 2348.44, 6750, 0},
          {4, "2024-07-15", 2250, 0, 98.44, 2348.44, 4500, 0},
          {5, "2024-08-15", 2250, 0, 98.44, 2348.44, 2250, 0},
          {6, "2024-09-15", 2250, 0, 98.43, 2348.43, 0, 0}}},
        {"open end with a residual and an initial payment: 14 periods on the gross 12300 - 1200 = 11100, "
         "11100 * 7 % * 14 / 12 = 906.50; principal (11100 - 2400) / 1.2 / 12; the residual row a month after "
         "the last",
         Gen::AbusiveOpenEnd,
         Args{.price = 12300, .rate = 7, .periods = 12, .remainder = 2400},
         {{kLabel, "2024-02-10", 1000, 200, 0, 1200, 8700, 1},
          {1, "2024-04-15", 604.17, 120.83, 75.54, 800.54, 7975, 0},
          {2, "2024-05-15", 604.17, 120.83, 75.54, 800.54, 7250, 0},
          {3, "2024-06-15", 604.17, 120.83, 75.54, 800.54, 6525, 0},
          {4, "2024-07-15", 604.17, 120.83, 75.54, 800.54, 5800, 0},
          {5, "2024-08-15", 604.17, 120.83, 75.54, 800.54, 5075, 0},
          {6, "2024-09-15", 604.17, 120.83, 75.54, 800.54, 4350, 0},
          {7, "2024-10-15", 604.17, 120.83, 75.54, 800.54, 3625, 0},
          {8, "2024-11-15", 604.17, 120.83, 75.54, 800.54, 2900, 0},
          {9, "2024-12-15", 604.17, 120.83, 75.54, 800.54, 2175, 0},
          {10, "2025-01-15", 604.17, 120.83, 75.54, 800.54, 1450, 0},
          {11, "2025-02-15", 604.17, 120.83, 75.54, 800.54, 725, 0},
          {12, "2025-03-15", 604.17, 120.83, 75.56, 800.56, 0, 0},
          {13, "2025-04-15", 2000, 400, 0, 2400, 0, 2}}},
        {"open end with two grace rows: 11100 * 7 % * 8 / 12 = 518 over 4 paying rows",
         Gen::AbusiveOpenEnd,
         Args{.price = 12300, .rate = 7, .periods = 6, .grace = 2, .remainder = 2400},
         {{kLabel, "2024-02-10", 1000, 200, 0, 1200, 8700, 1},
          {1, "2024-04-15", 0, 0, 0, 0, 8700, 0},
          {2, "2024-05-15", 0, 0, 0, 0, 8700, 0},
          {3, "2024-06-15", 1812.50, 362.50, 129.50, 2304.50, 6525, 0},
          {4, "2024-07-15", 1812.50, 362.50, 129.50, 2304.50, 4350, 0},
          {5, "2024-08-15", 1812.50, 362.50, 129.50, 2304.50, 2175, 0},
          {6, "2024-09-15", 1812.50, 362.50, 129.50, 2304.50, 0, 0},
          {7, "2024-10-15", 2000, 400, 0, 2400, 0, 2}}},
        {"open end without residual or initial payment: 6 periods, 12300 * 7 % / 2 = 430.50, no residual row",
         Gen::AbusiveOpenEnd,
         Args{.price = 12300, .rate = 7, .initial = 0},
         {{kLabel, "2024-02-10", 0, 0, 0, 0, 12300, 1},
          {1, "2024-04-15", 1708.33, 341.67, 71.75, 2121.75, 10250, 0},
          {2, "2024-05-15", 1708.33, 341.67, 71.75, 2121.75, 8200, 0},
          {3, "2024-06-15", 1708.33, 341.67, 71.75, 2121.75, 6150, 0},
          {4, "2024-07-15", 1708.33, 341.67, 71.75, 2121.75, 4100, 0},
          {5, "2024-08-15", 1708.33, 341.67, 71.75, 2121.75, 2050, 0},
          {6, "2024-09-15", 1708.33, 341.67, 71.75, 2121.75, 0, 0}}},
        {"closed end with a period kind outside 0..5: no mark-up, every date the first due date",
         Gen::Abusive,
         Args{.rate = 7.5, .periods = 3, .kind = 9},
         {{kLabel, "2024-02-10", 1000, 2000, 0, 3000, 9000, 1},
          {1, "2024-04-15", 3000, 0, 0, 3000, 6000, 0},
          {2, "2024-04-15", 3000, 0, 0, 3000, 3000, 0},
          {3, "2024-04-15", 3000, 0, 0, 3000, 0, 0}}},
        {"open end with a period kind outside 0..5: the residual row too stays at the first due date",
         Gen::AbusiveOpenEnd,
         Args{.price = 12300, .rate = 7, .periods = 3, .kind = 9, .remainder = 2400},
         {{kLabel, "2024-02-10", 1000, 200, 0, 1200, 8700, 1},
          {1, "2024-04-15", 2416.67, 483.33, 0, 2900, 5800, 0},
          {2, "2024-04-15", 2416.67, 483.33, 0, 2900, 2900, 0},
          {3, "2024-04-15", 2416.67, 483.33, 0, 2900, 0, 0},
          {4, "2024-04-15", 2000, 400, 0, 2400, 0, 2}}},
    };
    // The same comparison as for the interest plans; the differences in numbering and in the date
    // of the residual row lie in the tables alone.
    for (const PlanCase &c : cases) expectPlan(generate(c.gen, c.args), c.rows, c.why);
}

// The precision of amounts and the two decimals of the rows are separate settings. At precision 2
// both would give the same figures and a mix-up would not show, so the test uses 0.
TEST(LeasingPlan, VatOfThePriceIsRoundedToThePrecisionOfAmounts)
{
    // 1000 with VAT 20 %: the VAT share 166.666... is 167 at whole units; the 2014 and the closed mark-up plans
    // round it so, the rest of the plan keeps 2 decimals. Annuity 833.33 at 1 %/month over 2: 422.92.
    LeasingScope scope(0);
    // Row 0 pays 0 + 167, while the balance starts from 833.33 and not from 1000 - 167 = 833. The
    // contract date of 15.03 makes the first interest one month: 833.33 * 1 % = 8.33.
    expectPlan(generate(Gen::Anuity2014, Args{.price = 1000, .initial = 0, .periods = 2, .contract = "2024-03-15"}),
               {{0, "2024-03-15", 0, 167, 0, 167, 833.33, 1},
                {2, "2024-04-15", 414.60, 0, 8.33, 422.93, 418.73, 0},
                {3, "2024-05-15", 418.73, 0, 4.19, 422.92, 0, 0}},
               "2014 annuity");
    // 833.33 * 12 % * 2 / 12 = 16.67: 8.33 and the last row 8.34
    expectPlan(generate(Gen::Abusive, Args{.price = 1000, .initial = 0, .periods = 2, .contract = "2024-03-15"}),
               {{kLabel, "2024-03-15", 0, 167, 0, 167, 833.33, 1},
                {1, "2024-04-15", 416.67, 0, 8.33, 425, 416.66, 0},
                {2, "2024-05-15", 416.66, 0, 8.34, 425, 0, 0}},
               "closed mark-up");
}

// The one plan test without a LeasingScope: it runs on the functions that CorvanLeasingDeps()
// holds by default and shows that they take the precision from LocalData and have a label text
// even when no data module exists.
TEST(LeasingPlan, DefaultOutsideValuesComeFromTheSession)
{
    // The expected label is the one used without a data module. With one present the text may come
    // from elsewhere, so the test steps aside instead of failing.
    if (DM) GTEST_SKIP() << "a data module is up";
    // LocalData is shared by the whole program, so the old value is kept for the tests that
    // follow.
    const qint8 saved = LocalData.PrecisionAmount;
    LocalData.PrecisionAmount = 0;
    const Variant plan = generate(Gen::Abusive, Args{.price = 1000, .initial = 0, .periods = 2});
    // Put back before the first check, since a failing ASSERT_TRUE returns at once and would leave
    // the precision at 0 for later tests. The plan is finished by then and no longer depends on
    // it.
    LocalData.PrecisionAmount = saved;
    ASSERT_TRUE(plan.IsArray());
    // The Bulgarian default text, meaning "initial payment".
    EXPECT_EQ(plan[0][0].ToString(), QStringLiteral("Първоначална вноска"));
    // The VAT share of 1000 is 166.67 at two decimals. 167 can come out only if the precision of 0
    // set above was read when the plan was made.
    EXPECT_EQ(plan[0][3].ToDouble(), 167.0);
}

// The closed-end interest plans and both mark-up plans put the label text into the first cell, the
// open-end and 2014 interest plans the number 0. Code that reads the cell has to cope with both
// types.
TEST(LeasingPlan, RowZeroIsLabelledByPlanKind)
{
    LeasingScope scope;
    const struct {
        Gen gen;
        bool label;
    } cases[] = {
        {Gen::Anuity, true},         {Gen::EqualPrincipal, true},
        {Gen::AnuityOpenEnd, false}, {Gen::EqualPrincipalOpenEnd, false},
        {Gen::Anuity2014, false},    {Gen::EqualPrincipal2014, false},
        {Gen::Abusive, true},        {Gen::AbusiveOpenEnd, true},
    };
    for (const auto &c : cases) {
        // The same residual value goes to all eight kinds, including the closed-end ones that have
        // no row for it, so the kind alone decides about the label.
        const Variant plan = generate(c.gen, Args{.remainder = 2400});
        ASSERT_TRUE(plan.IsArray()) << genName(c.gen);
        const Variant &no = plan[0][0];
        // A label cell is compared as text. For the others the type is checked before the value,
        // so a string "0" is not taken for the number.
        if (c.label)
            EXPECT_EQ(no.ToString(), kLabelText) << genName(c.gen);
        else
            EXPECT_TRUE(no.IsOrdinal() && no.ToInt() == 0) << genName(c.gen) << " " << ::testing::PrintToString(no);
    }
}

// Tests the closing of the principal on long plans with uneven figures that nobody would write out
// row by row. For the open-end annuity at 0 %: (9000 - 1100) / 7 = 1128.57, six such rows make
// 6771.42, the last takes 1128.58, and with the residual of 1100 the sum is 9000.
TEST(LeasingPlan, ValueCellsAddUpToTheFinancedPrincipal)
{
    LeasingScope scope;
    // Up to the rounding of the last row's principal (the net residual 1320 / 1.2 = 1100 is exact). P0 by hand:
    // 12000 / 1.2 - 1200 / 1.2 = 9000; the closed equal-principal plan takes the initial payment as net:
    // 10000 - 1200 = 8800; the 2014 plans with Extra not 0 take the price as net: 12000 - 1000 = 11000.
    const struct {
        Gen gen;
        Args args;
        // The principal after the initial payment. It includes the net residual value, as the
        // residual row is part of the sum.
        double p0;
    } cases[] = {
        {Gen::Anuity, Args{.rate = 9.7, .periods = 23, .grace = 3}, 9000},
        {Gen::EqualPrincipal, Args{.rate = 9.7, .periods = 23, .grace = 3}, 8800},
        {Gen::AnuityOpenEnd, Args{.rate = 9.7, .periods = 23, .grace = 3, .remainder = 1320}, 9000},
        {Gen::EqualPrincipalOpenEnd, Args{.rate = 9.7, .periods = 23, .grace = 3, .remainder = 1320}, 9000},
        {Gen::Anuity2014, Args{.rate = 9.7, .periods = 23, .grace = 3, .remainder = 1320}, 9000},
        {Gen::EqualPrincipal2014, Args{.rate = 9.7, .periods = 23, .remainder = 1320, .extra = 1}, 11000},
        {Gen::Anuity, Args{.rate = 5.3, .periods = 37, .kind = 1}, 9000},
        {Gen::AnuityOpenEnd, Args{.rate = 0, .periods = 7, .remainder = 1320}, 9000},
    };
    for (const auto &c : cases) {
        const Variant plan = generate(c.gen, c.args);
        ASSERT_TRUE(plan.IsArray()) << genName(c.gen);
        double sum = 0;
        // Row 0 is left out because its value, the initial payment, was already taken off P0. The
        // upper bound comes from the plan and not from periods, so that a residual row behind the
        // instalments is counted.
        for (int i = 1; i <= plan.HighBound(); ++i) sum += plan[i][2].ToDouble();
        // Half a cent for the rounding of the last row, and a little more for the error that
        // adding up binary fractions leaves.
        EXPECT_NEAR(sum, c.p0, 0.005 + 1e-9) << genName(c.gen);
    }
}

// In the weekly case the total is 212.88, a row gets 212.88 / 27 = 7.88, and 26 such rows make
// 204.88, so the last row has to carry 8.00. If it took 7.88 like the others, the sum would be 12
// cents short.
TEST(LeasingPlan, MarkUpCellsAddUpToTheTotalMarkUp)
{
    LeasingScope scope;
    // The last row's mark-up takes what the rounded rows left of the total, so the cells add up to the rounded
    // total to the cent. Totals by hand: closed 9000 net * 8.3 % * 31 / 12 periods (30 and the initial payment);
    // open end 11100 gross * 8.3 % * 32 / 12 (30, the residual and the initial payment); weekly
    // 10000 * 4.1 % * 27 / 52.
    const struct {
        Gen gen;
        Args args;
        // The expressions are evaluated from the left in double, so 9000 * 0.083 * 31 / 12 gives
        // 1929.75. Bracketing 31 / 12 would turn it into an integer division with the result 2.
        double total;
    } cases[] = {
        {Gen::Abusive, Args{.price = 12000, .rate = 8.3, .periods = 30, .grace = 4}, 9000 * 0.083 * 31 / 12},
        {Gen::AbusiveOpenEnd, Args{.price = 12300, .rate = 8.3, .periods = 30, .grace = 4, .remainder = 2400},
         11100 * 0.083 * 32 / 12},
        {Gen::Abusive, Args{.rate = 4.1, .initial = 0, .periods = 27, .kind = 1}, 10000 * 0.041 * 27 / 52},
    };
    for (const auto &c : cases) {
        const Variant plan = generate(c.gen, c.args);
        ASSERT_TRUE(plan.IsArray()) << genName(c.gen);
        double sum = 0;
        // Stops at the last instalment; the residual row of the open-end plan lies behind it and
        // has no mark-up. The grace rows are included and add 0.
        for (int i = 1; i <= c.args.periods; ++i) sum += plan[i][4].ToDouble();
        // The total is rounded first, because the cells can add up to whole cents only: 212.8846
        // has to be met as 212.88.
        EXPECT_NEAR(sum, LeasingRound(c.total, 2), 1e-6) << genName(c.gen) << " total " << c.total;
    }
}

// Each combination of codes is compared with a direct call of the generator it should reach. The
// figures themselves are left to the row tables; a change in a generator moves both sides here and
// does not disturb this test.
TEST(GeneratePlan, DispatchesOnLeasingTypeCostTypeAndMethod)
{
    LeasingScope scope;
    // Grace rows, a residual value and Extra are all set so that the kinds give different plans.
    // Without the residual or Extra, a wrong choice between neighbouring kinds could be harder to
    // see in the result.
    const Args a{.periods = 8, .grace = 1, .remainder = 2400, .extra = 300};
    // The same contract but for Extra, for the comparisons at the end that show where it counts.
    Args noExtra = a;
    noExtra.extra = 0;
    const struct {
        // Method 0 is the annuity and 1 the equal principal. Cost types 0 and 2 select the
        // interest plans and 1 the mark-up plans. Leasing type 1 is the closed end, 0 and 2 the
        // open end, and 3 the 2014 plans, which share the open-end mark-up plan.
        int method, costType, leasingType;
        Gen gen;
    } cases[] = {
        {0, 0, 0, Gen::AnuityOpenEnd},
        {1, 0, 0, Gen::EqualPrincipalOpenEnd},
        {0, 2, 0, Gen::AnuityOpenEnd},   // cost type 2 is annual interest too
        {1, 2, 1, Gen::EqualPrincipal},
        {0, 0, 2, Gen::AnuityOpenEnd},   // the operating lease plans as the open end
        {1, 0, 2, Gen::EqualPrincipalOpenEnd},
        {0, 1, 2, Gen::AbusiveOpenEnd},
        {0, 0, 1, Gen::Anuity},
        {1, 0, 1, Gen::EqualPrincipal},
        {0, 0, 3, Gen::Anuity2014},
        {1, 0, 3, Gen::EqualPrincipal2014},
        {0, 1, 0, Gen::AbusiveOpenEnd},
        {1, 1, 0, Gen::AbusiveOpenEnd},   // the mark-up plans do not look at the method
        {2, 1, 0, Gen::AbusiveOpenEnd},
        {7, 1, 1, Gen::Abusive},
        {-1, 1, 1, Gen::Abusive},
        {2, 1, 3, Gen::AbusiveOpenEnd},   // 2014 with a mark-up: the open-end mark-up plan
    };
    for (const auto &c : cases) {
        const Variant plan = generatePlan(c.method, c.costType, c.leasingType, a);
        ASSERT_TRUE(plan.IsArray()) << c.method << c.costType << c.leasingType;
        // The plans are compared whole, with all rows and cells, so equality covers the dates and
        // the label as well.
        EXPECT_TRUE(plan == generate(c.gen, a))
            << c.method << " " << c.costType << " " << c.leasingType << " is not " << genName(c.gen);
    }
    // The operating lease is the open end, row for row; Extra counts only in the 2014 interest plans.
    EXPECT_TRUE(generatePlan(0, 0, 2, a) == generatePlan(0, 0, 0, a));
    // With a mark-up, leasing type 3 goes to the open-end mark-up generator, which has no
    // parameter for Extra, so the 300 makes no difference.
    EXPECT_TRUE(generatePlan(0, 1, 3, a) == generatePlan(0, 1, 3, noExtra));
    EXPECT_TRUE(generatePlan(0, 0, 0, a) == generatePlan(0, 0, 0, noExtra));
    // The counterpart to the two lines above: here Extra must change the plan, since P0 becomes
    // 11000 instead of 9000. It also shows that the comparison of plans can tell two plans apart.
    EXPECT_FALSE(generatePlan(0, 0, 3, a) == generatePlan(0, 0, 3, noExtra));
}

// Unknown codes leave the result Empty, while known codes with arguments that admit no plan give
// Null. The two are kept apart here and in the tests below, so a caller can tell a wrong selection
// from an impossible contract.
TEST(GeneratePlan, CodesThatSelectNothingLeaveTheResultEmpty)
{
    LeasingScope scope;
    const struct {
        // A method outside 0 and 1 counts as unknown just for the interest plans; the dispatch
        // test shows the mark-up plans accepting 2, 7 and -1. An unknown leasing type selects
        // nothing for either cost type, as {0, 0, 4} and {0, 1, 4} show.
        int method, costType, leasingType;
    } cases[] = {
        {2, 0, 0}, {2, 2, 1}, {-1, 0, 3}, {0, 3, 0}, {0, -1, 1}, {0, 0, 4}, {0, 1, 4}, {1, 0, -1}, {5, 0, 2},
    };
    for (const auto &c : cases) {
        // The default contract is valid for every generator, so an Empty result can only come from
        // the codes.
        const Variant plan = generatePlan(c.method, c.costType, c.leasingType, Args{});
        EXPECT_TRUE(plan.IsEmpty()) << c.method << " " << c.costType << " " << c.leasingType << " "
                                    << ::testing::PrintToString(plan);
    }
}

// No instalments is a valid selection without a plan, so the answer is Null both from the
// generators and through the dispatch, not Empty and not an array with row 0 alone.
TEST(GeneratePlan, NoInstalmentsGiveNull)
{
    LeasingScope scope;
    // The residual value is set on purpose: it alone must not bring about a plan made of the
    // initial payment and a residual row.
    const Args none{.periods = 0, .grace = 0, .remainder = 2400};
    // Walks through the generators by number, which works as long as Gen counts from 0 without
    // gaps.
    for (int g = 0; g <= int(Gen::AbusiveOpenEnd); ++g) EXPECT_TRUE(generate(Gen(g), none).IsNull()) << genName(Gen(g));
    for (int leasingType = 0; leasingType <= 3; ++leasingType)
        for (int costType = 0; costType <= 2; ++costType)
            for (int method = 0; method <= 1; ++method) {
                // Runs over the 24 combinations of 4 leasing types, 3 cost types and 2 methods
                // that select a generator. The second check adds a rate of 0 and more grace rows
                // than instalments, so that neither the path without interest nor the grace rows
                // lead round the check for instalments.
                EXPECT_TRUE(generatePlan(method, costType, leasingType, none).IsNull())
                    << method << " " << costType << " " << leasingType;
                // whatever the other arguments
                EXPECT_TRUE(
                    generatePlan(method, costType, leasingType, Args{.rate = 0, .periods = 0, .grace = 5}).IsNull());
            }
}

// Each row of the table spoils the usual contract in one respect and goes to all eight generators.
// The counts near the limits matter because a plan needs an array of that size: a count must be
// refused before the rows are made, and at the largest int even adding 1 for row 0 would overflow.
TEST(GeneratePlan, ArgumentsThatAdmitNoPlanGiveNull)
{
    LeasingScope scope;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *why;
        // A VAT of -100 % makes the divisor 1 + VAT / 100 zero. The infinite residual value is
        // refused by the closed-end plans too, although they have no row for it, so the check of
        // the arguments does not depend on whether a plan uses them.
        Args args;
        bool interestOnly;   // the mark-up plans make a plan of these
    } cases[] = {
        {"grace rows as many as instalments", Args{.periods = 3, .grace = 3}, false},
        {"more grace rows than instalments", Args{.periods = 3, .grace = 5}, false},
        {"negative instalments", Args{.periods = -2}, false},
        {"one instalment more than the bound", Args{.periods = kMaxLeasingPeriods + 1}, false},
        {"instalments by the billion", Args{.periods = 2000000000}, false},
        {"the most instalments there are", Args{.periods = std::numeric_limits<int>::max(), .grace = 1}, false},
        {"negative grace rows", Args{.periods = 4, .grace = -1}, false},
        {"no period for a rate", Args{.kind = 6}, true},
        {"negative period kind with a rate", Args{.kind = -1}, true},
        {"VAT of -100 %: no net amount", Args{.vat = -100, .remainder = 2400}, false},
        {"an infinite price", Args{.price = inf}, false},
        {"a rate that is not a number", Args{.rate = nan}, false},
        {"an infinite residual value", Args{.remainder = inf}, false},
    };
    for (const auto &c : cases)
        for (int g = 0; g <= int(Gen::AbusiveOpenEnd); ++g) {
            const Gen gen = Gen(g);
            // For these two a period kind outside 0 to 5 means no mark-up and dates that stand
            // still, as the row tables with kind 9 show. The interest plans need the number of
            // periods in a year to divide the rate by, and give Null.
            const bool markUp = gen == Gen::Abusive || gen == Gen::AbusiveOpenEnd;
            const Variant plan = generate(gen, c.args);
            // Asserts that a plan does come out, instead of skipping the case, so a mark-up plan
            // that began to refuse such a period kind would be noticed.
            if (markUp && c.interestOnly)
                EXPECT_TRUE(plan.IsArray()) << c.why << " " << genName(gen);
            else
                EXPECT_TRUE(plan.IsNull()) << c.why << " " << genName(gen) << " " << ::testing::PrintToString(plan);
        }

    // The bound itself still makes a plan of every kind: the instalment rows and the initial payment's.
    for (int g = 0; g <= int(Gen::AbusiveOpenEnd); ++g) {
        // The largest count allowed, one below a case in the table above, so the two together fix
        // the limit from both sides.
        const Variant plan = generate(Gen(g), Args{.periods = kMaxLeasingPeriods});
        ASSERT_TRUE(plan.IsArray()) << genName(Gen(g));
        // Row 0 has index 0, so kMaxLeasingPeriods instalments end at that index. The second
        // argument of VarArrayHighBound is the dimension, counted from 1.
        EXPECT_GE(VarArrayHighBound(plan, 1), kMaxLeasingPeriods) << genName(Gen(g));
    }

    // A period rate of -100 % (a yearly -1200 % by the month) leaves the open-end annuity with 0^-k: no plan.
    EXPECT_TRUE(generate(Gen::AnuityOpenEnd, Args{.rate = -1200, .remainder = 2400}).IsNull());
    // The 2014 annuity discounts its residual value by the same power: -1200 / 1200 = -1, so 1 + u
    // is 0 and 0^-6 is not finite. The rate itself is a finite number, so this has to be caught in
    // the calculation.
    EXPECT_TRUE(generate(Gen::Anuity2014, Args{.rate = -1200, .remainder = 2400}).IsNull());
    // -200 % by the month over an even count: (1 + u)^k = 1, the closed annuity divides by zero.
    EXPECT_TRUE(generate(Gen::Anuity, Args{.rate = -2400, .periods = 4}).IsNull());
    // Without a rate a period kind outside 0..5 divides nothing: a plan whose dates all stay at the first due date.
    const Variant still = generate(Gen::Anuity, Args{.rate = 0, .periods = 3, .kind = 6});
    // Ends the test before the loop would index a result that is not an array.
    ASSERT_TRUE(still.IsArray());
    // Starts at 1 because row 0 carries the contract date. The three instalments all fall on
    // 15.04.2024, the default first due date, as kind 6 makes no step.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(still[i][1].ToDateTime().Value, day("2024-04-15").Value);
}

}
