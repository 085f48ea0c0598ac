// The spreading of an item charge over its receiving rows (sales/charges/ItemChargeSpread.h): the four ways, the
// rounding rest on the largest row (the most negative for a negative charge, the first row when none is above 0),
// and the bases whose total is 0, which spread nothing and say why. Amounts are in cents; every spread adds up to
// the charge. Against the oracle (sales/documents/tests/oracle/sale_oracle.py, decimal arithmetic written apart from
// this code): its cases, each of the four ways, give its shares and its amounts to the cent, which add up to the charge
// (what the server's posting of a charge asks).
#include "sales/charges/ItemChargeSpread.h"
#include "testkit/OracleRun.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <numeric>

namespace ItemChargeSpreadTestUnit {

using namespace ItemChargeSpread;

qint64 total(const TResult &r)
{
    return std::accumulate(r.amounts.cbegin(), r.amounts.cend(), qint64(0));
}

TEST(ItemChargeSpread, TheFourWays)
{
    // amount, quantity, total weight
    const QList<TRow> rows{{50.0, 1, 2.0}, {30.0, 3, 0.0}, {20.0, 6, 8.0}};
    struct {
        int method;
        qint64 charge;
        QList<double> shares;
        QList<qint64> amounts;
    } cases[] = {
        {ByAmount, 1000, {0.5, 0.3, 0.2}, {500, 300, 200}},
        {ByQuantity, 1000, {0.1, 0.3, 0.6}, {100, 300, 600}},
        {ByWeight, 1000, {0.2, 0.0, 0.8}, {200, 0, 800}},
        // 10.00 in thirds: 3.33 each, the cent left goes to the first of the equal rows
        {Equal, 1000, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {334, 333, 333}},
        // 1.00 by quantity 1/10, 3/10, 6/10 of a negative charge: the most negative row takes no rest (none left)
        {ByQuantity, -100, {0.1, 0.3, 0.6}, {-10, -30, -60}},
        // 0.10 equally: 0.03 each and the rest on the first
        {Equal, 10, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {4, 3, 3}},
        // -0.10 equally: the most negative row (the first of equal ones) takes the rest
        {Equal, -10, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {-4, -3, -3}},
    };
    for (const auto &c : cases) {
        const TResult r = Spread(c.method, c.charge, 1.0, rows, 2);
        EXPECT_TRUE(r.error.isEmpty()) << c.method;
        ASSERT_EQ(r.shares.size(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.shares[i], c.shares[i], 1e-9) << c.method << " row " << i;
        EXPECT_EQ(r.amounts, c.amounts) << c.method << " " << c.charge;
        EXPECT_EQ(total(r), c.charge);
    }
}

// By amount over 3 equal rows: shares of 0.33333, 100.00 gives 33.33 three times and the cent left on the first.
TEST(ItemChargeSpread, TheRoundingRestGoesToTheLargestRow)
{
    const TResult r = Spread(ByAmount, 10000, 1.0, {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, 2);
    EXPECT_EQ(r.amounts, (QList<qint64>{3334, 3333, 3333}));
    // The largest row takes it, wherever it is.
    const TResult s = Spread(ByAmount, 1000, 1.0, {{1, 1, 0}, {5, 1, 0}, {1, 1, 0}}, 2);
    EXPECT_EQ(total(s), 1000);
    EXPECT_EQ(s.amounts, (QList<qint64>{143, 714, 143}));
}

// A charge so small that no row's amount is above 0: the first row takes what is left, so nothing is lost.
TEST(ItemChargeSpread, NoRowAboveZeroTheFirstTakesTheRest)
{
    const TResult r = Spread(ByAmount, 1, 1.0, {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, 2);
    EXPECT_EQ(r.amounts, (QList<qint64>{1, 0, 0}));
    const TResult n = Spread(ByAmount, -1, 1.0, {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, 2);
    EXPECT_EQ(n.amounts, (QList<qint64>{-1, 0, 0}));
}

TEST(ItemChargeSpread, ABasisOfZeroSpreadsNothingAndSaysWhy)
{
    const QList<TRow> rows{{10, 0, 0}, {20, 0, 0}};
    const TResult w = Spread(ByWeight, 1000, 1.0, rows, 2);
    EXPECT_TRUE(w.amounts.isEmpty());
    EXPECT_TRUE(w.error.contains(QStringLiteral("тегло"))) << w.error.toStdString();
    const TResult q = Spread(ByQuantity, 1000, 1.0, rows, 2);
    EXPECT_TRUE(q.amounts.isEmpty());
    EXPECT_TRUE(q.error.contains(QStringLiteral("количество")));
    const TResult none = Spread(ByAmount, 1000, 1.0, {}, 2);
    EXPECT_TRUE(none.amounts.isEmpty());
    EXPECT_EQ(none.error, QStringLiteral("Изберете редове за разпределяне на доп. разход"));
}

TEST(ItemChargeSpread, EveryCaseOfTheOracleGivesItsSharesAndAmountsToTheCent)
{
    QString why;
    const QJsonDocument table =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           {QStringLiteral("charge-spread.json")}, 0, &why);
    ASSERT_TRUE(table.isArray()) << why.toStdString();
    int spread = 0, refused = 0;
    QSet<int> ways;
    for (const QJsonValue &v : table.array()) {
        const QJsonObject c = v.toObject();
        const std::string name = c.value(QStringLiteral("name")).toString().toStdString();
        QList<TRow> rows;
        for (const QJsonValue &r : c.value(QStringLiteral("rows")).toArray()) {
            const QJsonArray a = r.toArray();
            rows << TRow{a[0].toDouble(), a[1].toDouble(), a[2].toDouble()};
        }
        const int method = c.value(QStringLiteral("method")).toInt();
        const qint64 charge = qint64(c.value(QStringLiteral("charge")).toDouble());
        const TResult r = Spread(method, charge, c.value(QStringLiteral("charge_qty")).toDouble(), rows, 2);
        if (c.value(QStringLiteral("spread")).isNull()) {
            EXPECT_FALSE(r.error.isEmpty()) << name;
            ++refused;
            continue;
        }
        ways.insert(method == Equal || method == ByWeight || method == ByQuantity ? method : ByAmount);
        ++spread;
        const QJsonObject o = c.value(QStringLiteral("spread")).toObject();
        const QJsonArray shares = o.value(QStringLiteral("shares")).toArray(),
                         amounts = o.value(QStringLiteral("amounts")).toArray();
        ASSERT_TRUE(r.error.isEmpty()) << name << ": " << r.error.toStdString();
        ASSERT_EQ(r.amounts.size(), amounts.size()) << name;
        for (int i = 0; i < amounts.size(); ++i) {
            EXPECT_NEAR(r.shares[i], shares[i].toDouble(), 1e-9) << name << " row " << i;
            EXPECT_EQ(r.amounts[i], qint64(amounts[i].toDouble())) << name << " row " << i;
        }
        EXPECT_EQ(total(r), charge) << name;
    }
    EXPECT_EQ(ways.size(), 4);
    EXPECT_GE(spread, 200);
    EXPECT_GE(refused, 1);
}

}   // namespace ItemChargeSpreadTestUnit
