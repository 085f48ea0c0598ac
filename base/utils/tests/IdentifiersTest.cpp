/*
 * Checks the validators for Bulgarian company, tax and personal numbers against tables of sample
 * numbers. Each test hands its table and one validator to checkAll, which compares the result row
 * by row and prints the reason of a row that fails. The rows aim at the places where the checksum
 * rules branch, at wrong lengths and characters, and at blanks around the number, which the
 * personal number check refuses and the other two trim.
 */
#include "base/utils/CommonUtilsIdentifiers.h"

#include <gtest/gtest.h>
#include <QtCore/QString>

// Its own scope: the test files of an executable are compiled together in batches.
namespace IdentifiersTestUnit {

namespace {

struct IdCase {
    const char *text;
    bool valid;
    const char *why;
};

// Uses EXPECT, so one bad row does not hide the rows after it. The text is decoded as UTF-8
// because one row holds non-ASCII digits.
void checkAll(bool (*check)(const QString &), const IdCase *cases, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(check(QString::fromUtf8(cases[i].text)), cases[i].valid)
            << "'" << cases[i].text << "': " << cases[i].why;
}

}   // namespace

TEST(IdentifierChecks, BulstatNineAndThirteenDigits)
{
    // 123456786: 1*1 + 2*2 + ... + 8*8 = 204, and 204 mod 11 = 6, the ninth digit. For 000475148
    // the first sum is 120, which leaves 10, so weights 3 to 10 are used: 162 mod 11 = 8. A
    // 13-digit number needs a valid nine-digit start as well as its own last digit.
    static const IdCase cases[] = {
        {"123456786", true, "weights 1..8 leave 6"},
        {"123456787", false, "wrong check digit"},
        {"831902088", true, "weights 1..8 leave 8"},
        {"  831902088 ", true, "blanks around are trimmed"},
        {"\t831902088", true, "control characters count as blanks"},
        {"000475148", true, "first sum leaves 10, second weighting gives 8"},
        {"000475140", false, "first remainder 10 is not taken as check digit 0"},
        {"007523050", true, "both weightings leave 10: check digit 0"},
        {"007523051", false, "both weightings leave 10: only 0 is valid"},
        {"12345678", false, "8 digits"},
        {"1234567860", false, "10 digits"},
        {"123456786000", false, "12 digits"},
        {"12345678A", false, "a letter"},
        {"12345 786", false, "a blank inside"},
        {"", false, "empty"},
        {"1234567860001", true, "13 digits: weights 2,7,3,5 leave 1"},
        {"1234567861237", true, "13 digits: weights 2,7,3,5 leave 7"},
        {"1234567861234", false, "13 digits: wrong last check digit"},
        {"1234567860048", true, "13 digits: first sum leaves 10, second weighting gives 8"},
        {"1234567860880", true, "13 digits: both weightings leave 10: check digit 0"},
        {"1234567860881", false, "13 digits: both weightings leave 10: only 0 is valid"},
        {"1234567870001", false, "13 digits whose first nine are invalid"},
        {"١٢٣٤٥٦٧٨٦", false, "non-ASCII digits are not digits"},
    };
    checkAll(isCorrectBulstat, cases, std::size(cases));
}

TEST(IdentifierChecks, TaxNumber)
{
    // The weights are 4,3,2,7,6,5,4,3,2 and the check digit is 11 minus the remainder. 1234567892
    // sums to 174, which leaves 9, hence 2. Remainder 0 gives 0; remainder 1 would need the digit
    // 10, so no last digit fits.
    static const IdCase cases[] = {
        {"1234567892", true, "sum leaves 9: check 2"},
        {"1234567890", false, "wrong check digit"},
        {" 1234567892 ", true, "trimmed"},
        {"1000000090", true, "sum leaves 0: check 0"},
        {"1000000031", true, "sum leaves 10: check 1"},
        {"1000000030", false, "sum leaves 10: check is 1, not 0"},
        {"1000000040", false, "sum leaves 1: invalid whatever the last digit"},
        {"1000000041", false, "sum leaves 1: invalid whatever the last digit"},
        {"1000000049", false, "sum leaves 1: invalid whatever the last digit"},
        {"A234567892", false, "letter first"},
        {"12345678X2", false, "letter inside"},
        {"123456789X", false, "letter last"},
        {"123456789", false, "9 digits"},
        {"12345678921", false, "11 digits"},
    };
    checkAll(isCorrectTaxNo, cases, std::size(cases));
}

TEST(IdentifierChecks, PersonalNumber)
{
    // The month field also carries the century: 20 is added for 18yy and 40 for 20yy, so 45 is
    // month 5. 9206310007 sums to 95, which leaves 7, its last digit, so the date alone must make
    // it fail.
    static const IdCase cases[] = {
        {"7523169263", true, "16 March 1975"},
        {"7523169264", false, "wrong check digit"},
        {" 7523169263", false, "a leading blank is not trimmed"},
        {"7523169263 ", false, "a trailing blank is not trimmed"},
        {"0545150000", true, "month field 45: May 2005"},
        {"8525150016", true, "month field 25: May 1885"},
        {"8553150019", false, "month field 53 is no month"},
        {"1040050018", false, "month field 40: month 20 of 18yy does not exist"},
        {"9001300014", true, "30 January 1990"},
        {"0042291239", true, "29 February 2000 (leap year)"},
        {"2442290014", true, "29 February 2024 (leap year)"},
        {"2342290010", false, "29 February 2023 does not exist"},
        {"0002290017", false, "29 February 1900 does not exist (not a leap year)"},
        {"9206310007", false, "31 June does not exist"},
        {"9912310001", true, "31 December 1999"},
        {"0101010007", true, "1 January 1901"},
        {"7500169263", false, "month field 00"},
        {"752316926", false, "9 characters"},
        {"75231692A3", false, "a letter"},
    };
    checkAll(isCorrectEGN, cases, std::size(cases));
}
}
