/*
 * Checks document numbers that count up inside a text, and the helpers that find or make ids. A
 * series number is the run of digits at the end of the text; it is located, stepped and written
 * back with its leading zeros, then compared with a maximum. Text that cannot be stepped is
 * refused with one log line. The id tests cover the largest id in a data set, random ids and a
 * small holder object for a key.
 */
#include "base/utils/CommonUtilsIds.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/LogSpy.h"
#include "testkit/Print.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SeriesIdsTestUnit {

TEST(SeriesNumbers, DigitRunPositions)
{
    // Positions count from 1 and include both ends; 0, 0 means no number. The run has to close the
    // text: "A1B22" gives 4 to 5, the last run, and "12X" gives none.
    struct Case {
        const char *text;
        int start, end;
    } cases[] = {
        {"", 0, 0}, {"INV", 0, 0}, {"INV000123", 4, 9}, {"123", 1, 3}, {"A1B22", 4, 5}, {"7", 1, 1}, {"12X", 0, 0},
    };
    for (const auto &c : cases) {
        // Starting from -1 shows that the function sets both positions to 0 itself when it finds
        // nothing.
        int s = -1, e = -1;
        GetIntPosition(QString::fromUtf8(c.text), s, e);
        EXPECT_EQ(s, c.start) << c.text;
        EXPECT_EQ(e, c.end) << c.text;
    }
}

TEST(SeriesNumbers, NextNumberKeepsLeadingZerosAndChecksTheMaximum)
{
    struct Case {
        const char *no, *max, *prefix;
        int step;
        // With the prefix split off, "INV2024000017" counts 17 to 18, and 18 is within a maximum
        // read as 2024000017. Without it the number becomes 2024000018 and exceeds the same
        // maximum.
        bool usePrefix;
        const char *expectNo;
        // False does not mean the text was left alone: "INV000123" with itself as maximum becomes
        // "INV000124" and still returns false. The maximum itself is allowed.
        bool expectResult;
    } cases[] = {
        {"INV000123", "INV999999", "", 1, false, "INV000124", true},
        {"INV000123", "INV000123", "", 1, false, "INV000124", false},
        {"INV000123", "INV000124", "", 1, false, "INV000124", true},
        {"0000000009", "9999999999", "", 1, false, "0000000010", true},
        {"S-0100", "S-9999", "", 25, false, "S-0125", true},
        // The prefix digits stand before the number and are not counted into it.
        {"INV2024000017", "INV2024999999", "2024", 1, true, "INV2024000018", true},
        {"20240099", "20249999", "2024", 1, true, "20240100", true},
        {"INV2024000017", "INV2024000017", "2024", 1, false, "INV2024000018", false},
        // The maximum is read as its whole digit run, prefix digits included.
        {"INV2024000017", "INV2024000017", "2024", 1, true, "INV2024000018", true},
        {"INV2024000017", "INV0000000017", "2024", 1, true, "INV2024000018", false},
        // A number that outgrows its run widens the run.
        {"A99", "A999", "", 1, false, "A100", true},
        {"A99", "A99", "", 1, false, "A100", false},
    };
    for (const auto &c : cases) {
        // IncSeriesNo changes its first argument in place, so each row works on its own copy.
        QString no = QString::fromUtf8(c.no);
        const bool r = IncSeriesNo(no, QString::fromUtf8(c.max), QString::fromUtf8(c.prefix), c.step, c.usePrefix);
        EXPECT_EQ(no, QString::fromUtf8(c.expectNo)) << c.no;
        EXPECT_EQ(r, c.expectResult) << c.no;
    }
}

TEST(SeriesNumbers, TextsWithoutNumbersOrOutOfRangeAreRefusedAndLogged)
{
    struct Case {
        const char *no, *max;
        const char *expectNo;
    } cases[] = {
        {"INV", "INV999", "INV"},                                                      // no digits: unchanged
        {"N99999999999999999999", "N99999999999999999999", "N99999999999999999999"},   // beyond 64 bits
        {"N9223372036854775807", "N9223372036854775807", "N9223372036854775807"},      // overflows on the step
        {"INV1", "INV", "INV2"},   // maximum without digits: new number kept
    };
    for (const auto &c : cases) {
        // A new spy for each row, so the count of one line belongs to that row alone.
        TLogSpy log;
        QString no = QString::fromUtf8(c.no);
        EXPECT_FALSE(IncSeriesNo(no, QString::fromUtf8(c.max), QString(), 1, false)) << c.no;
        // Refused texts stay as they were, except in the last row: there the step succeeds and
        // only the comparison with the maximum fails.
        EXPECT_EQ(no, QString::fromUtf8(c.expectNo)) << c.no;
        EXPECT_EQ(log.lines.size(), 1) << c.no;
    }
}

TEST(SeriesNumbers, ReplaceRefusesPositionsOutsideTheText)
{
    TLogSpy log;
    QString no = QStringLiteral("AB12");
    QString num = QStringLiteral("13");
    // The number starts at position 3, so the head "AB" has two characters and cannot end in the
    // three of "XYZ". The text stays untouched.
    EXPECT_FALSE(ReplaceNoText(no, num, QStringLiteral("XYZ"), 3, 4, true));   // prefix longer than the head
    EXPECT_EQ(no, QStringLiteral("AB12"));
    EXPECT_EQ(log.lines.size(), 1);
    // Without the prefix, characters 3 to 4 give way to "13" and the head is kept.
    EXPECT_TRUE(ReplaceNoText(no, num, QString(), 3, 4, false));
    EXPECT_EQ(no, QStringLiteral("AB13"));
}

TEST(GeneratedIds, LargestIdOfADataSet)
{
    TClientDataSet ds;
    ds.AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger);
    ds.AddFieldDef(QStringLiteral("Code"), TFieldType::ftWideString, 20);
    ds.CreateDataSet();
    // An empty data set and a missing field both give -1, so the result does not tell them apart.
    EXPECT_EQ(GetMaxId(&ds, QStringLiteral("Id")), -1);
    EXPECT_EQ(GetMaxId(&ds, QStringLiteral("Missing")), -1);
    // The largest id stands in the middle, so neither the first nor the last row can pass for it,
    // and the Null row must be skipped without ending the scan.
    for (const Variant &v : {Variant(3), Variant(17), Variant::Null(), Variant(5)}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Id"))->SetValue(v);
        ds.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("c") + VarToStr(v));
        ds.Post();
    }
    ds.First();
    EXPECT_EQ(GetMaxId(&ds, QStringLiteral("Id")), 17);
    // The scan leaves the cursor at the end; a caller that needs its current row has to find it
    // again.
    EXPECT_TRUE(ds.Eof());

    TClientDataSet neg;
    neg.AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger);
    neg.CreateDataSet();
    // The search starts from -1, so ids below it do not count: -4 and -2 give the same result as
    // no rows.
    for (int v : {-4, -2}) {
        neg.Append();
        neg.FieldByName(QStringLiteral("Id"))->SetAsInteger(v);
        neg.Post();
    }
    EXPECT_EQ(GetMaxId(&neg, QStringLiteral("Id")), -1);

    // A text that is no number is logged; the largest value before it is the result.
    TClientDataSet texts;
    texts.AddFieldDef(QStringLiteral("Id"), TFieldType::ftWideString, 10);
    texts.CreateDataSet();
    // The scan stops at "x", so the 12 behind it is not seen and 9 remains. The cursor still
    // stands on the last row after Post, so the result also shows that the scan goes back to the
    // first row by itself.
    for (const char *v : {"4", "9", "x", "12"}) {
        texts.Append();
        texts.FieldByName(QStringLiteral("Id"))->SetAsString(QString::fromUtf8(v));
        texts.Post();
    }
    TLogSpy log;
    EXPECT_EQ(GetMaxId(&texts, QStringLiteral("Id")), 9);
    EXPECT_EQ(log.lines.size(), 1);
}

TEST(GeneratedIds, UniqueIdsAreThirtyTwoHexDigitsAndNeverRepeat)
{
    // Upper-case digits without braces or dashes; code that stores or compares these ids can count
    // on exactly 32 characters.
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = CreateUniqueID();
        ASSERT_TRUE(re.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // The set drops duplicates, so it reaches 1000 only if no id came twice.
    EXPECT_EQ(seen.size(), 1000);
}

TEST(GeneratedIds, IdHoldersCarryTheirKeys)
{
    // CreateNew returns a plain pointer and the caller owns the object, hence the unique_ptr.
    std::unique_ptr<TIdStore> a(TIdStore::CreateNew(QStringLiteral("42")));
    std::unique_ptr<TIdStore> b(TIdStore::CreateNew(QStringLiteral("7"), QStringLiteral("W")));
    EXPECT_EQ(a->id, QStringLiteral("42"));
    EXPECT_TRUE(a->Code.isEmpty());
    EXPECT_EQ(b->id, QStringLiteral("7"));
    EXPECT_EQ(b->Code, QStringLiteral("W"));
    // Asked through the base class pointer, the name must still be that of the real class. The
    // pointer is borrowed; b keeps ownership.
    TObject *o = b.get();
    EXPECT_EQ(o->ClassName(), QStringLiteral("TIdStore"));
}
}
