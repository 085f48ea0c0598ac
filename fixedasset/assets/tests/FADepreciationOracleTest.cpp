// The card's period fields and depreciation agree with the decimal oracle (tests/oracle/fa_depreciation_oracle.py):
// the end day, years and rate of a period; the days, months and amount of a depreciation to the 5th decimal and the
// cent, in both modes, the card's worked example first.
#include "fixedasset/assets/FADepreciation.h"

#include "testkit/OracleRun.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace FADepreciationOracleTestUnit {

// Runs the oracle script and returns its root object. The check is an EXPECT because a fatal
// ASSERT cannot be used in a function that returns a value; after a failed run the object is empty
// and the size check in the test stops it.
QJsonObject oracle()
{
    QString why;
    const QJsonDocument d = testkit::RunOracle(
        QStringLiteral(CORVAN_SOURCE_DIR "/fixedasset/assets/tests/oracle/fa_depreciation_oracle.py"),
        {QStringLiteral("fa.json")}, 0, &why);
    EXPECT_FALSE(d.isNull()) << qPrintable(why);
    return d.object();
}

// Text that does not match the format gives an invalid day, which compares equal to the one
// EndDate returns for unusable input.
QDate day(const QJsonValue &v)
{
    return QDate::fromString(v.toString(), QStringLiteral("yyyyMMdd"));
}

TEST(FADepreciationOracleTest, TheCardAgreesWithTheOracle)
{
    const QJsonObject o = oracle();
    const QJsonArray periods = o.value(QStringLiteral("periods")).toArray();
    // The minimum sizes keep a missing or shortened array from passing with few or no comparisons.
    ASSERT_GE(periods.size(), 10);
    for (const QJsonValue &v : periods) {
        const QJsonObject p = v.toObject();
        const QDate start = day(p.value(QStringLiteral("start")));
        const QDate end = FADepreciation::EndDate(start, p.value(QStringLiteral("months")).toInt());
        EXPECT_EQ(end, day(p.value(QStringLiteral("end")))) << qPrintable(p.value(QStringLiteral("start")).toString());
        // Years takes the computed end, not the oracle's, so a wrong end day also shows up in the
        // years and the rate.
        const double years = FADepreciation::Years(start, end);
        EXPECT_NEAR(years, p.value(QStringLiteral("years")).toString().toDouble(), 1e-8);
        // Both rates are compared as two-decimal texts, so binary noise in the doubles does not
        // matter.
        EXPECT_EQ(QString::number(FADepreciation::Rate(years), 'f', 2),
                  QString::number(p.value(QStringLiteral("rate")).toString().toDouble(), 'f', 2));
    }
    const QJsonArray cases = o.value(QStringLiteral("depreciation")).toArray();
    ASSERT_GE(cases.size(), 50);
    // The worked example: 12000 x 0.00055 x 29 = 191.4.
    EXPECT_EQ(cases[0].toObject().value(QStringLiteral("amount")).toString(), QStringLiteral("191.40000"));
    for (const QJsonValue &v : cases) {
        const QJsonObject c = v.toObject();
        const QDate reference = day(c.value(QStringLiteral("reference"))),
                    posting = day(c.value(QStringLiteral("posting")));
        SCOPED_TRACE(qPrintable(reference.toString() + QStringLiteral(" - ") + posting.toString()));
        // The days and months found here go into the amount below, so one case checks the span and
        // the formula together.
        const FADepreciation::TSpan s = FADepreciation::Span(reference, posting);
        EXPECT_EQ(s.days, c.value(QStringLiteral("days")).toInt());
        EXPECT_EQ(s.months, c.value(QStringLiteral("months")).toInt());
        // The oracle writes its decimals as JSON strings; toString on a JSON number would be empty
        // and read as 0.
        const double basis = c.value(QStringLiteral("basis")).toString().toDouble();
        const double rate = c.value(QStringLiteral("rate")).toString().toDouble();
        const double amount = c.value(QStringLiteral("accounting")).toBool()
            ? FADepreciation::AccountingAmount(basis, c.value(QStringLiteral("periodMonths")).toInt(), s.months)
            : FADepreciation::JournalAmount(basis, rate, posting, s.days);
        // The whole text must match, so the oracle has to print exactly five decimals, as in
        // 191.40000.
        EXPECT_EQ(QString::number(amount, 'f', 5), c.value(QStringLiteral("amount")).toString());
        // The cent is taken from the amount already rounded to 5 decimals: 191.4 becomes 19140,
        // then 191.40.
        EXPECT_EQ(QString::number(qRound64(amount * 100.0) / 100.0, 'f', 2),
                  c.value(QStringLiteral("cents")).toString());
    }
}

}   // namespace FADepreciationOracleTestUnit
