/*
 * Checks NumberToText, which spells the whole part of an amount in Bulgarian words and puts the
 * cents after it as digits. One table of amounts and exact texts runs from zero through thousands,
 * millions and milliards to values given in digits only; a second test varies the currency
 * argument alone. Texts are compared character by character, so a changed blank fails a case.
 */
#include "base/utils/CommonUtilsNumbers.h"

#include <gtest/gtest.h>
#include <QtCore/QString>

// Its own scope: the test files of an executable are compiled together in batches.
namespace NumberToTextTestUnit {

namespace {

struct WordsCase {
    double value;
    const char *text;   // blanks counted: the hundreds words and the joiners each bring their own
};

}   // namespace

TEST(NumberToText, AmountsInWordsAcrossRanksAndGenders)
{
    // The gender follows the rank: 21 ends in "един", 21000 has "една" before "хиляди". A single
    // thousand is "хиляда" without a numeral, a single million is "един милион". Rounding to cents
    // comes before the split, so 0.999 becomes 1.00 and reads "един", not "нула"; -0.001 rounds to
    // zero but keeps its minus.
    static const WordsCase cases[] = {
        // zero, sign
        {0, "нула  и 0.00"},
        {-0.001, "минус нула  и 0.00"},
        {0.05, "нула  и 0.05"},
        {-21, "минус двадесет и един  и 0.00"},
        // units (masculine), teens, tens
        {1, "един  и 0.00"},
        {2, "два  и 0.00"},
        {7, "седем  и 0.00"},
        {10, "десет  и 0.00"},
        {11, "единадесет  и 0.00"},
        {12.5, "дванадесет  и 0.50"},
        {19, "деветнадесет  и 0.00"},
        {20, "двадесет  и 0.00"},
        {21, "двадесет и един  и 0.00"},
        {62, "шестдесет и два  и 0.00"},
        // hundreds
        {100, "сто   и 0.00"},
        {105, "сто  и пет  и 0.00"},
        {115, "сто  и петнадесет  и 0.00"},
        {120, "сто и двадесет  и 0.00"},
        {125, "сто двадесет и пет  и 0.00"},
        {200, "двеста   и 0.00"},
        {302, "триста  и два  и 0.00"},
        {999, "деветстотин деветдесет и девет  и 0.00"},
        // thousands (feminine units)
        {1000, "хиляда  и 0.00"},
        {1001, "хиляда и един  и 0.00"},
        {1010, "хиляда и десет  и 0.00"},
        {1021, "хиляда двадесет и един  и 0.00"},
        {1100, "хиляда и сто   и 0.00"},
        {2000, "две хиляди  и 0.00"},
        {2150.5, "две хиляди сто и петдесет  и 0.50"},
        {12000, "дванадесет хиляди  и 0.00"},
        {21000, "двадесет и една хиляди  и 0.00"},
        {301001, "триста  и една хиляди и един  и 0.00"},
        // millions and billions (masculine)
        {1000000, "един милион  и 0.00"},
        {1000001, "един милион и един  и 0.00"},
        {1002000, "един милион две хиляди  и 0.00"},
        {2000000, "два милиона  и 0.00"},
        {22000000, "двадесет и два милиона  и 0.00"},
        {1234567.89, "един милион двеста тридесет и четири хиляди петстотин шестдесет и седем  и 0.89"},
        {1000000000, "един милиард  и 0.00"},
        {2000000000, "два милиарда  и 0.00"},
        {2147483647.99,
         "два милиарда сто четиридесет и седем милиона четиристотин осемдесет и три хиляди "
         "шестстотин четиридесет и седем  и 0.99"},
        // beyond the 32-bit range
        {5000000000.0, "пет милиарда  и 0.00"},
        {12000000000.0, "дванадесет милиарда  и 0.00"},
        {1e12, "1000000000000.00"},
        {-1e12, "минус 1000000000000.00"},
        // cents rounded first
        {2.675, "два  и 0.68"},
        {0.999, "един  и 0.00"},
        {19.994, "деветнадесет  и 0.99"},
    };
    for (const WordsCase &c : cases)
        EXPECT_EQ(NumberToText(c.value, QStringLiteral("BGN")), QString::fromUtf8(c.text)) << c.value;
}

TEST(NumberToText, CurrencyDoesNotEnterTheText)
{
    // 21 ends in a unit whose word has a gender, so a currency that influenced the gender would
    // show up here.
    EXPECT_EQ(NumberToText(21, QStringLiteral("EUR")), NumberToText(21, QString()));
}
}
