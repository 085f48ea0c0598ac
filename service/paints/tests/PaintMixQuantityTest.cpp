// The paint-mixing import's line quantity against the decimal oracle (sale_oracle.py paintmix-*.json): every
// ingredient's amount / density / 1000 to 4 decimals as the import writes it; a density of 0 is refused.
#include "service/paints/uPaintsMIX.h"

#include "testkit/OracleRun.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace PaintMixQuantityTestUnit {

TEST(PaintMixQuantity, EveryIngredientOfTheOracleGetsItsQuantity)
{
    QString why;
    const QJsonArray cases =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           {QStringLiteral("paintmix-quantities.json")}, 0, &why)
            .array();
    // An oracle run that fails or returns too little stops the test here with its reason;
    // otherwise the loop would check few cases or none and pass.
    ASSERT_GT(cases.size(), 200) << why.toStdString();
    int refused = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject();
        const double amount = k.value(QStringLiteral("amount")).toString().toDouble();
        const double density = k.value(QStringLiteral("density")).toString().toDouble();
        const std::string name = (k.value(QStringLiteral("amount")).toString() + QLatin1Char('/') +
                                  k.value(QStringLiteral("density")).toString())
                                     .toStdString();
        if (k.value(QStringLiteral("quantity")).isNull()) {
            // A null quantity marks a case the oracle refuses, so the call itself must throw and
            // there is no number to compare.
            EXPECT_ANY_THROW(PaintMixQuantity(amount, density)) << name;
            ++refused;
            continue;
        }
        // Both sides are compared as whole ten-thousandths, so binary noise in the doubles doesn't
        // matter: 1500 / 1.2 / 1000 gives 1.25 and compares as 12500.
        EXPECT_EQ(qRound64(PaintMixQuantity(amount, density) * 10000),
                  qRound64(k.value(QStringLiteral("quantity")).toDouble() * 10000))
            << name;
    }
    // Proves that the refusal branch really ran, and that no second case slipped into it.
    EXPECT_EQ(refused, 1);
}

}   // namespace PaintMixQuantityTestUnit
