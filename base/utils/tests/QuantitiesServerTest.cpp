// The VIN lookup and the currency factor against the real application server: the demo VIN templates (makes 1 to
// 3, models 11, 12 and 21), a VIN cut or padded to 17 characters, letters no VIN has, a quote, and the rates of
// the company's own currency and of one the server has no rate for.
#include "base/utils/uCorvanUtilsQuantities.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace QuantitiesServerTestUnit {

namespace {

// Puts the error log on top of the screen fixture, so that a test can check both what a helper
// returns and what it writes to the log.
class QuantitiesServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("quantities-server"));
        // A fatal failure inside SetUpScreens returns only from that function, so it has to be
        // asked for here before the log is opened.
        if (HasFatalFailure()) return;
        InitLog();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the log is closed before the base fixture takes down what it set
        // up.
        CloseLog();
        ScreenServerTest::TearDown();
    }
    QString errorLog() const
    {
        // The log is stored in Windows-1251 and must be decoded before Cyrillic text can be
        // searched in it. A file that cannot be opened reads as empty, so a search fails instead
        // of the test stopping.
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly) ? Win1251ToString(f.readAll()) : QString();
    }
    // Counts the template rows by a query of its own, without CheckVIN, so the count before and
    // after the lookups shows whether a VIN with a quote changed the table.
    int templates()
    {
        Variant count;
        EXPECT_EQ(dm->GetServerMethods()->RequestValue(-1, QStringLiteral("SELECT COUNT(*) AS N FROM R_VINTemplet"),
                                                       QString(), Variant::Null(), count, false),
                  1);
        return count.ToInt();
    }
};

}   // namespace

TEST_F(QuantitiesServerTest, TheMostSpecificTemplateOfTheVINsFirst17CharactersGivesTheMakeAndModel)
{
    connectAs();
    ASSERT_FALSE(HasFatalFailure());
    const int before = templates();
    // With an empty table the cases that expect no match would pass without proving anything.
    ASSERT_GT(before, 0);
    // The 13-character VIN gets four blanks to reach 17 and still finds model 11. With an O in the
    // tenth place no model template fits, so the shorter maker's template answers with make 1 and
    // no model.
    struct TCase {
        const char *label;
        const char *vin;
        const char *make;    // nullptr: no template matches
        const char *model;   // nullptr: the template names the make only
    } cases[] = {
        {"a model's VIN", "WVWZZZ1KZ8W000001", "1", "11"},
        {"another model of the make", "WVWZZZ3CZ9E123456", "1", "12"},
        {"another make's model", "TMBJJ7NE5F1234567", "2", "21"},
        {"20 characters: the first 17", "WVWZZZ1KZ8W000001XYZ", "1", "11"},
        {"13 characters: matched with trailing blanks", "WVWZZZ1KZ8W00", "1", "11"},
        {"the maker's code alone", "WVW", "1", nullptr},
        {"a make without model templates", "VF1BB0A0H12345678", "3", nullptr},
        {"lower case", "wvwzzz1kz8w000001", "1", "11"},
        {"an O where the model year stands: the maker's template", "WVWZZZ1KZOW000001", "1", nullptr},
        {"letters no VIN has", "IOQIOQIOQIOQIOQIO", nullptr, nullptr},
        {"an unknown maker", "ZZZ12345678901234", nullptr, nullptr},
        {"empty", "", nullptr, nullptr},
        {"a quote", "W'VWZZZ1KZ8W00000", nullptr, nullptr},
        {"a quote after the maker's code: only a character", "WVW'ZZZ1KZ8W00000", "1", nullptr},
        {"a quote that would end the text", "X' OR 1=1 OR 'a'='", nullptr, nullptr},
        {"the LIKE wildcards are only characters", "%", nullptr, nullptr},
    };
    for (const TCase &c : cases) {
        // A value that is no array: a lookup that reports a match without filling the row fails
        // the array check below.
        Variant row = Variant(QStringLiteral("stale"));
        const bool found = CheckVIN(QString::fromUtf8(c.vin), row);
        EXPECT_EQ(found, c.make != nullptr) << c.label;
        if (!c.make) continue;
        ASSERT_TRUE(VarIsArray(row)) << c.label;
        ASSERT_EQ(row.Count(), 2) << c.label;
        // The make comes first and the model second, counted from the array's own lower bound.
        EXPECT_EQ(VarToStr(row[row.LowBound()]), QString::fromLatin1(c.make)) << c.label;
        if (c.model) {
            EXPECT_EQ(VarToStr(row[row.LowBound() + 1]), QString::fromLatin1(c.model)) << c.label;
        } else {
            EXPECT_TRUE(row[row.LowBound() + 1].IsNull()) << c.label;
        }
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    EXPECT_EQ(templates(), before);
}

TEST_F(QuantitiesServerTest, WithoutAConnectionTheLookupIsLoggedAndFindsNothing)
{
    Variant row;
    EXPECT_FALSE(CheckVIN(QStringLiteral("WVWZZZ1KZ8W000001"), row));
    EXPECT_EQ(logged.size(), 1);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("[Процедура]: CheckVIN"))) << errorLog().toStdString();
    // Equal currencies are no shortcut: the lookup still needs the server, so the factor falls
    // back to 1 and a second message is logged.
    EXPECT_DOUBLE_EQ(GetCurrencyFactor(QStringLiteral("BGN"), QStringLiteral("BGN"), EncodeDate(2024, 6, 1)), 1);
    EXPECT_EQ(logged.size(), 2);
}

TEST_F(QuantitiesServerTest, TheCompanysOwnCurrencyHasFactorOneAndACurrencyWithoutARateGivesOneLogged)
{
    connectAs();
    ASSERT_FALSE(HasFatalFailure());
    const TDateTime date = EncodeDate(2024, 6, 1);
    EXPECT_DOUBLE_EQ(GetCurrencyFactor(QStringLiteral("BGN"), QStringLiteral("BGN"), date), 1);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    // Before the demo's first rates.
    const TDateTime beforeRates = EncodeDate(2023, 6, 1);
    // Both directions, so the currency without a rate stands once as the second and once as the
    // first. The message has to name USD in either place, not simply the first argument.
    for (const auto &[from, to] : {std::pair{"BGN", "USD"}, std::pair{"USD", "BGN"}}) {
        logged.clear();
        EXPECT_DOUBLE_EQ(GetCurrencyFactor(QString::fromLatin1(from), QString::fromLatin1(to), beforeRates), 1)
            << from << to;
        ASSERT_EQ(logged.size(), 1) << from << to;
        EXPECT_TRUE(logged.first().contains(QStringLiteral("USD"))) << logged.first().toStdString();
    }
    EXPECT_TRUE(errorLog().contains(QStringLiteral("[Процедура]: GetCurrencyFactor"))) << errorLog().toStdString();
}

}
