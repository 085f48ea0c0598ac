// The job line rules against the oracle (oracle/job_line_oracle.py, decimal arithmetic written apart from this
// code): every line of its table typed into a line record (price, discount, rate, then the quantity) gives the
// oracle's amounts to the cent, and every start and finish time the oracle's hours; and the rules' worked cases: the
// unit factor, the price basis, the rate change and the change of job.
#include "job/lines/JobLineRules.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include "testkit/OracleRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace JobLineRulesTestUnit {

namespace {

// The reason for a failed run goes into why. A failed run yields an empty object, so each caller
// first checks the size of its table; otherwise its loop would pass without testing a single case.
QJsonObject oracle(QString *why)
{
    return testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/job/lines/tests/oracle/job_line_oracle.py"),
                              {QStringLiteral("job-line-oracle.json")}, 0, why, 60000)
        .object();
}

// One appended record, still being edited and never posted, with the fields these tests use.
// QtyPerUnit starts at 1 because an unset field counts as 0 in the rules and would make every base
// quantity 0.
struct TLine {
    TClientDataSet data{nullptr};
    TLine()
    {
        for (const char *n : {"Code", "Description"})
            data.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        data.AddFieldDef(QStringLiteral("PriceIncludingVAT"), TFieldType::ftInteger);
        for (const char *n : {"StartTime", "FinishTime"})
            data.AddFieldDef(QString::fromLatin1(n), TFieldType::ftDateTime);
        for (const char *n : {"Quantity", "QtyPerUnit", "Quantity_Base", "UnitCost", "TotalCost", "UnitPrice",
                              "TotalPrice", "Discount", "VATPercent", "TotalValue", "VATValue", "TotalVAT"})
            data.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        data.CreateDataSet();
        data.Append();
        f("QtyPerUnit")->SetAsFloat(1);
    }
    TField *f(const char *name) { return data.FieldByName(QString::fromLatin1(name)); }
    double v(const char *name) { return f(name)->AsFloat(); }
};

// The oracle writes its figures as text, which keeps their decimals exact up to this conversion. A
// missing name, or a figure written as a JSON number, reads as 0.
double number(const QJsonObject &o, const char *name)
{
    return o.value(QString::fromLatin1(name)).toString().toDouble();
}

}   // namespace

// Follows the order of typing, so the rules run twice on the same record. The second run has to
// start again from quantity times price and must not build on the amounts left by the first.
TEST(JobLineRules, EveryLineOfTheOracleGivesItsAmountsToTheCent)
{
    QString why;
    const QJsonObject table = oracle(&why);
    const QJsonArray lines = table.value(QStringLiteral("amounts")).toArray();
    ASSERT_GT(lines.size(), 300) << why.toStdString();
    for (const QJsonValue &c : lines) {
        const QJsonObject k = c.toObject(), e = k.value(QStringLiteral("expect")).toObject();
        const int pa = k.value(QStringLiteral("PA")).toInt();
        TLine l;
        l.f("PriceIncludingVAT")->SetAsInteger(k.value(QStringLiteral("PriceIncludingVAT")).toInt());
        l.f("VATPercent")->SetAsFloat(number(k, "VATPercent"));
        l.f("UnitPrice")->SetAsFloat(number(k, "UnitPrice"));
        l.f("Discount")->SetAsFloat(number(k, "Discount"));
        // The quantity is still unset here, so this run gives amounts of 0; the figures compared
        // below come from the quantity step.
        JobLineRules::PriceChanged(&l.data, pa);
        l.f("Quantity")->SetAsFloat(number(k, "Quantity"));
        JobLineRules::ValueFieldsChanged(&l.data, pa);
        // The whole case goes into the failure message, so that a failing row can be found in the
        // table.
        const std::string name = QJsonDocument(k).toJson(QJsonDocument::Compact).toStdString();
        for (const char *figure : {"TotalValue", "VATValue", "TotalVAT"})
            EXPECT_LT(std::fabs(l.v(figure) - number(e, figure)), 0.005) << figure << " " << name;
        EXPECT_LT(std::fabs(l.v("TotalPrice") - number(e, "TotalPrice")), 1e-6) << name;
        EXPECT_DOUBLE_EQ(l.v("Quantity_Base"), number(k, "Quantity")) << name;
    }
}

// Start and finish come as minutes of the day, so 500 is 08:20. A null expectation marks a start
// later than the finish.
TEST(JobLineRules, AFinishTimeGivesTheOraclesHoursWorked)
{
    QString why;
    const QJsonArray pairs = oracle(&why).value(QStringLiteral("hours")).toArray();
    ASSERT_GT(pairs.size(), 200) << why.toStdString();
    for (const QJsonValue &c : pairs) {
        const QJsonObject k = c.toObject();
        const int s = k.value(QStringLiteral("start")).toInt(), f = k.value(QStringLiteral("finish")).toInt();
        TLine l;
        l.f("Quantity")->SetAsFloat(9.5);   // what stays when the start is later than the finish
        l.f("UnitPrice")->SetAsFloat(10);
        // Both times get the same date, so the order of the pair depends on the clock alone.
        l.f("StartTime")
            ->SetAsDateTime(TDateTime(EncodeDate(2024, 5, 20).Value + EncodeTime(s / 60, s % 60, 0, 0).Value));
        l.f("FinishTime")
            ->SetAsDateTime(TDateTime(EncodeDate(2024, 5, 20).Value + EncodeTime(f / 60, f % 60, 0, 0).Value));
        JobLineRules::FinishTimeChanged(&l.data, 2);
        const QJsonValue expect = k.value(QStringLiteral("expect"));
        const double hours = expect.isNull() ? 9.5 : expect.toString().toDouble();
        EXPECT_DOUBLE_EQ(l.v("Quantity"), hours) << s << "-" << f;
        // When the start is later, TotalPrice must be 0 and not 9.5 * 10 = 95, which shows that
        // the rule stopped before calculating anything.
        EXPECT_DOUBLE_EQ(l.v("TotalPrice"), expect.isNull() ? 0.0 : hours * 10) << s << "-" << f;
    }
}

TEST(JobLineRules, TheUnitFactorScalesCostAndPriceAndKeepsTheBaseQuantity)
{
    TLine l;
    l.f("UnitCost")->SetAsFloat(1.5);
    l.f("UnitPrice")->SetAsFloat(2.25);
    l.f("VATPercent")->SetAsFloat(20);
    l.f("Quantity")->SetAsFloat(2);
    JobLineRules::ValueFieldsChanged(&l.data, 2);
    // The old factor is worked out as base 2 / quantity 2 = 1, so the steps below depend on this
    // value.
    ASSERT_DOUBLE_EQ(l.v("Quantity_Base"), 2);
    l.f("QtyPerUnit")->SetAsFloat(12);
    JobLineRules::UnitFactorChanged(&l.data, 2);
    EXPECT_DOUBLE_EQ(l.v("UnitCost"), 18);
    EXPECT_DOUBLE_EQ(l.v("UnitPrice"), 27);
    // 2 * 27 = 54, and 20 % VAT of 10.80 makes the gross 64.80.
    EXPECT_DOUBLE_EQ(l.v("TotalPrice"), 54);
    EXPECT_DOUBLE_EQ(l.v("TotalValue"), 54);
    EXPECT_DOUBLE_EQ(l.v("TotalVAT"), 64.8);
    EXPECT_DOUBLE_EQ(l.v("Quantity_Base"), 2);   // until the next quantity change
    // Still 2 * 1.5, the cost from before the factor changed.
    EXPECT_DOUBLE_EQ(l.v("TotalCost"), 3);
    // A quantity of 0 leaves the old factor unknown: nothing changes.
    l.f("Quantity")->SetAsFloat(0);
    l.f("QtyPerUnit")->SetAsFloat(6);
    // Quantity_Base is still 2, so going on would divide 2 by 0.
    JobLineRules::UnitFactorChanged(&l.data, 2);
    EXPECT_DOUBLE_EQ(l.v("UnitPrice"), 27);
}

// The steps share one record and each builds on the fields left by the one before, so their order
// matters.
TEST(JobLineRules, PriceBasisRateAndJobChanges)
{
    TLine l;
    l.f("VATPercent")->SetAsFloat(20);
    l.f("UnitPrice")->SetAsFloat(10);
    l.f("Quantity")->SetAsFloat(3);
    JobLineRules::ValueFieldsChanged(&l.data, 2);
    l.f("PriceIncludingVAT")->SetAsInteger(1);
    JobLineRules::PriceBasisChanged(&l.data, 2, 2);
    EXPECT_DOUBLE_EQ(l.v("UnitPrice"), 12);
    EXPECT_DOUBLE_EQ(l.v("TotalValue"), 30);
    EXPECT_DOUBLE_EQ(l.v("TotalVAT"), 36);
    // The rate goes from 20 % to 9 %: the price with VAT is carried over.
    l.f("VATPercent")->SetAsFloat(9);
    JobLineRules::RateChanged(&l.data, 20, 2);
    // 12 / 1.2 * 1.09 = 10.90.
    EXPECT_DOUBLE_EQ(l.v("UnitPrice"), 10.9);
    // From a rate of 100 % no price is carried.
    JobLineRules::RateChanged(&l.data, 100, 2);
    EXPECT_DOUBLE_EQ(l.v("UnitPrice"), 0);
    // Another job: what the line charged is cleared, every amount 0.
    l.f("Code")->SetAsString(QStringLiteral("1"));
    l.f("UnitPrice")->SetAsFloat(10);
    JobLineRules::PriceChanged(&l.data, 2);
    // Makes sure there is something to clear, so that the zeros below are the work of JobChanged.
    ASSERT_GT(l.v("TotalVAT"), 0);
    JobLineRules::JobChanged(&l.data, 2);
    // The code has to be null, while the numbers below are set to 0.
    EXPECT_TRUE(l.f("Code")->IsNull());
    for (const char *n : {"Quantity", "UnitPrice", "UnitCost", "Quantity_Base", "TotalCost", "TotalPrice", "TotalValue",
                          "VATValue", "TotalVAT"})
        EXPECT_EQ(l.v(n), 0) << n;
}

}   // namespace JobLineRulesTestUnit
