/*
 * Checks how statements and values become SQL text: the table name read out of a statement,
 * parameters put in place of the ? marks, the log INSERT built from both, and single variants
 * written as literals. The last two tests cover the numbers stored for field types and the field
 * class that belongs to each type. Cases sit in tables and are checked with EXPECT, so a failing
 * row is reported by its text or number and the rows after it still run. Quoting is also checked
 * by a small reader of literals that does not depend on the functions under test.
 */
#include "base/utils/CommonUtilsSql.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "testkit/Print.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SqlTextTestUnit {

namespace {

TStringList lines(const QStringList &texts)
{
    TStringList l;
    for (const QString &t : texts) l.Add(t);
    return l;
}

QList<TProviderParam> params(const QList<Variant> &values)
{
    QList<TProviderParam> out;
    // The size is read before the append, so the names run P0, P1, P2. The statements mark places
    // with a bare ?, so it is the order of the values that counts.
    for (const Variant &v : values) out.append(TProviderParam{QStringLiteral("P%1").arg(out.size()), v});
    return out;
}

// Reads a literal as SQL does (a doubled quote inside is one quote, a lone quote closes it): true when the whole
// text is that one closed literal and it holds content.
bool isSingleLiteralOf(const QString &literal, const QString &content)
{
    if (!literal.startsWith(u'\'')) return false;
    QString read;
    // Starts after the opening quote. For 'it''s' the quote at index 3 has another behind it and
    // is read as one, and the quote at index 6 is the last character and closes the literal,
    // giving it's.
    for (qsizetype i = 1; i < literal.size(); ++i) {
        if (literal[i] != u'\'') {
            read += literal[i];
        } else if (i + 1 < literal.size() && literal[i + 1] == u'\'') {
            read += u'\'';
            // Steps over the second quote of the pair, which would otherwise be taken for the
            // closing one.
            ++i;
        } else {
            // A lone quote must be the last character: 'a' OR 1=1 closes at index 2 with text
            // still following, so the answer is false.
            return i == literal.size() - 1 && read == content;
        }
    }
    return false;   // never closed
}

// Built from a QChar because a C string would end at character 0 and lose it.
const QString kNul = QString(QChar(0));

}

TEST(SqlText, TableNameOfAStatement)
{
    // Names come back in upper case, Cyrillic ones too. The row with a.fromage shows that "from"
    // inside a longer word is not the keyword, and a line break straight after "from" gives no
    // name.
    const struct {
        const char *sql, *table;
    } cases[] = {
        {"insert into Docs (a) values (1)", "DOCS"},
        {"update Items set x=1", "ITEMS"},
        {"exec usp_x", ""},
        {"SELECT * FROM TBL WHERE a = 1", "TBL"},
        {"  delete from Lines where Id = 1", "LINES"},
        {"select * from Стоки where Id = 1", "СТОКИ"},
        {"select a.fromage from Parts p", "PARTS"},
        {"select * from Tbl", ""},   // the name must be followed by a blank
        {"select 1", ""},            // no FROM at all
        {"select * from\r\nTbl where x = 1", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTableNameFromSQL(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
}

TEST(SqlText, ParametersAreFilledInAsLiterals)
{
    // Has a time of day on purpose: the expected '20240515' shows that filling in a parameter
    // drops it.
    const TDateTime afternoon = EncodeDateTime(2024, 5, 15, 13, 45, 30, 0);
    const struct {
        const char *what;
        QStringList sql;
        QList<Variant> values;
        QString expected;
    } cases[] = {
        {"null and a text with a quote",
         {"select * from T where a=? and b=?"},
         {Variant::Null(), Variant("it's")},
         "select * from T where a=NULL and b='it''s'\r\n"},
        {"an unassigned value is null too", {"a=?"}, {Variant()}, "a=NULL\r\n"},
        {"a date: the day alone", {"d=?"}, {Variant(afternoon)}, "d='20240515'\r\n"},
        {"an empty text", {"n=?"}, {Variant(QString())}, "n=''\r\n"},
        {"a number as its quoted text", {"n=? and f=?"}, {Variant(5), Variant(2.5)}, "n='5' and f='2.5'\r\n"},
        {"lines joined with CR LF",
         {"select *", "from T where a=?"},
         {Variant(1)},
         "select *\r\nfrom T where a='1'\r\n"},
        {"a ? inside a value is not filled again",
         {"a=? and b=?"},
         {Variant("?"), Variant("x")},
         "a='?' and b='x'\r\n"},
        {"a ? beyond the last parameter stays", {"a=? and b=?"}, {Variant(1)}, "a='1' and b=?\r\n"},
        {"a value cannot end its literal",
         {"select * from U where name=?"},
         {Variant("'a' OR 1=1 --")},
         "select * from U where name='''a'' OR 1=1 --'\r\n"},
        {"character 0 in a value", {"a=?"}, {Variant("x" + kNul + "y")}, "a='x\\0y'\r\n"},
        {"character 0 in the statement", {"a=1" + kNul + "--"}, {}, "a=1\\0--\r\n"},
    };
    for (const auto &c : cases) {
        const TStringList sql = lines(c.sql);
        const QList<TProviderParam> p = params(c.values);
        EXPECT_EQ(parseSQLtoText(sql, &p), c.expected) << c.what;
    }
    // Without a parameter list the ? marks stay, as they do when the list is too short.
    EXPECT_EQ(parseSQLtoText(lines({"a=? and b=?"}), nullptr), "a=? and b=?\r\n");
}

TEST(SqlText, TheLogInsertHasFourLines)
{
    const TStringList sql = lines({"update Items set Name=? where Id=?"});
    const QList<TProviderParam> p = params({Variant("O'Neil"), Variant(7)});
    TStringList fields;
    fields.Add("UserName=ivan");
    fields.Add("Host=pc'1");
    const auto log = PrepareSQLQueryToLog(sql, &p, fields, "LOG_SQL");
    ASSERT_EQ(log->Count(), 4);
    EXPECT_EQ(log->Strings(0), "INSERT INTO LOG_SQL(ID, SQLSTRING , UserName, Host, TableName) values (");
    // The id differs from call to call, so only its shape is checked: 32 upper-case hex digits in
    // quotes, then a comma and a blank.
    EXPECT_TRUE(QRegularExpression("^'[0-9A-F]{32}', $").match(log->Strings(1)).hasMatch())
        << log->Strings(1).toStdString();
    // Quoting happens twice. O'Neil is first filled in as 'O''Neil', then the whole statement
    // becomes a literal itself, where that part reads ''O''''Neil''. Reading the literal back
    // undoes the outer step only.
    const QString statement = "update Items set Name='O''Neil' where Id='7'\r\n";
    EXPECT_TRUE(isSingleLiteralOf(log->Strings(2), statement)) << log->Strings(2).toStdString();
    EXPECT_EQ(log->Strings(3), ", 'ivan', 'pc''1', 'ITEMS')");
    // Every call records under a new id.
    EXPECT_NE(PrepareSQLQueryToLog(sql, &p, fields, "LOG_SQL")->Strings(1), log->Strings(1));

    // A statement that names no table adds no TableName; without fields only the id and the text are written.
    const auto bare = PrepareSQLQueryToLog(lines({"exec usp_x ?"}), nullptr, TStringList(), "LOG_SQL");
    ASSERT_EQ(bare->Count(), 4);
    EXPECT_EQ(bare->Strings(0), "INSERT INTO LOG_SQL(ID, SQLSTRING ) values (");
    // The ? stays for want of parameters, and the CR LF that ends the statement lies inside the
    // literal.
    EXPECT_EQ(bare->Strings(2), "'exec usp_x ?\r\n'");
    EXPECT_EQ(bare->Strings(3), ")");
}

TEST(SqlText, VariantsAsLiterals)
{
    // Null gives '' but an unassigned value and the unlisted types give no text at all. A text
    // that is already one whole literal is passed on untouched, even when upper-casing is asked
    // for. If a quote inside it is not doubled, as in 'a'b', the text counts as plain content: its
    // three quotes are doubled and a new pair is put around it.
    const struct {
        const char *what;
        Variant value;
        bool upper;
        QString expected;
    } cases[] = {
        {"null", Variant::Null(), false, "''"},
        {"unassigned", Variant(), false, ""},
        {"small integer", Variant::FromInteger(-7, varSmallint), false, "-7"},
        {"integer", Variant(123), false, "123"},
        {"single", Variant(0.5f), false, "0.5"},
        {"double", Variant(2.25), false, "2.25"},
        {"64-bit integer is not listed", Variant(qint64(5)), false, ""},
        {"boolean is not listed", Variant(true), false, ""},
        {"currency is not listed", Variant(Currency::fromRaw(15000)), false, ""},
        {"the word null", Variant("null"), false, "null"},
        {"the word null with blanks", Variant(" Null "), true, " Null "},
        {"a text upper-cased", Variant("abc"), true, "'ABC'"},
        {"a text as it is", Variant("abc"), false, "'abc'"},
        {"Cyrillic upper-cased", Variant("абв"), true, "'АБВ'"},
        {"an empty text", Variant(QString()), false, "''"},
        {"a quote inside", Variant("it's"), false, "'it''s'"},
        {"a whole literal stays", Variant("'it''s'"), true, "'it''s'"},
        {"an empty literal stays", Variant("''"), false, "''"},
        {"a lone quote", Variant("'"), false, "''''"},
        {"starts with a quote, goes on after it", Variant("'a' OR 1=1 --"), false, "'''a'' OR 1=1 --'"},
        {"two literals", Variant("'a' OR 'b'"), false, "'''a'' OR ''b'''"},
        {"an undoubled quote inside", Variant("'a'b'"), false, "'''a''b'''"},
        {"no closing quote", Variant("'abc"), true, "'''ABC'"},
        {"character 0 stays inside", Variant("a" + kNul + "'; drop"), false, "'a" + kNul + "''; drop'"},
    };
    for (const auto &c : cases) EXPECT_EQ(GetVariantAsString(c.value, c.upper), c.expected) << c.what;
}

TEST(SqlText, NoTextLeavesItsLiteral)
{
    // None of these is a whole literal. One that is, such as 'it''s', would be returned as it
    // stands and read back as it's, which would not match the text put in.
    const QString texts[] = {
        "it's", "'a' OR 1=1 --", "'", "'a'b'", "x'", "a" + kNul + "'", "'; DELETE FROM Docs; --'x",
    };
    for (const QString &t : texts) {
        // No upper-casing here, since the content is compared with the original text.
        const QString literal = GetVariantAsString(Variant(t), false);
        EXPECT_TRUE(isSingleLiteralOf(literal, t)) << t.toStdString() << " -> " << literal.toStdString();
    }
}

TEST(SqlText, DatesAsLiterals)
{
    // A TDateTime counts days from 30.12.1899, so a time alone falls on that day. Day 0 is written
    // with a four-digit year, the later dates with two digits, and midnight is still spelled out
    // as 00:00:00.
    const struct {
        const char *what;
        TDateTime value;
        const char *expected;
    } cases[] = {
        {"date and time", EncodeDateTime(2024, 5, 15, 13, 45, 30, 0), "'15.05.24 13:45:30'"},
        {"a date at midnight", EncodeDate(2024, 12, 1), "'01.12.24 00:00:00'"},
        {"a time of day alone", EncodeTime(9, 5, 7, 0), "'30.12.1899 09:05:07'"},
        {"midnight of day 0", TDateTime(0.0), "'30.12.1899 00:00:00'"},
    };
    for (const auto &c : cases) EXPECT_EQ(GetVariantAsString(Variant(c.value), false), c.expected) << c.what;
}

TEST(SqlText, StoredFieldTypeNumbers)
{
    // Numbers outside the known range, below 1 or from 38 on, must give ftUnknown and not a cast
    // of the number.
    const struct {
        int no;
        TFieldType type;
    } cases[] = {
        {-1, TFieldType::ftUnknown},  {0, TFieldType::ftUnknown},    {1, TFieldType::ftString},
        {2, TFieldType::ftSmallint},  {3, TFieldType::ftInteger},    {5, TFieldType::ftBoolean},
        {6, TFieldType::ftFloat},     {7, TFieldType::ftCurrency},   {9, TFieldType::ftDate},
        {11, TFieldType::ftDateTime}, {14, TFieldType::ftAutoInc},   {15, TFieldType::ftBlob},
        {16, TFieldType::ftMemo},     {22, TFieldType::ftCursor},    {24, TFieldType::ftWideString},
        {25, TFieldType::ftLargeint}, {29, TFieldType::ftDataSet},   {32, TFieldType::ftVariant},
        {35, TFieldType::ftGuid},     {36, TFieldType::ftTimeStamp}, {37, TFieldType::ftFMTBcd},
        {38, TFieldType::ftUnknown},  {51, TFieldType::ftUnknown},   {255, TFieldType::ftUnknown},
    };
    for (const auto &c : cases) EXPECT_EQ(int(GetFieldType(c.no)), int(c.type)) << c.no;
}

TEST(SqlText, FieldClassIsTheOneTheDataSetMakes)
{
    EXPECT_EQ(GetFieldClass(TFieldType::ftUnknown), QString());
    // Ends at 37, the last number that the table in the test above maps to a type.
    for (int no = 1; no <= 37; ++no) {
        const TFieldType type = GetFieldType(no);
        // A new data set for each number, so that the one field can be called F every time.
        TClientDataSet ds;
        ds.AddFieldDef("F", type, type == TFieldType::ftString || type == TFieldType::ftWideString ? 20 : 0);
        // The field objects are made from the definitions here; before this call there is no F
        // whose class could be asked.
        ds.CreateDataSet();
        EXPECT_EQ(GetFieldClass(type), ds.FieldByName("F")->ClassName()) << no;
    }
}

}
