// Filter lists, the compact filter string and the typed criterion.
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanCommonUtilsFiltersDeps.h"

#include "platform/data/ClientDataSet.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/Field.h"
#include "platform/ui/ScriptedUIService.h"
#include "UtilsTestFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QStringList>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FilterListsTestUnit {

namespace {

using Rows = QList<QStringList>;

// The rows of a filter list as texts; a row keeps as many elements as it has.
Rows rowsOf(const Variant &filter)
{
    // Null and every other value that is no array give an empty list here. Tests that care whether
    // a result is Null therefore check IsNull as well.
    Rows out;
    if (!filter.IsArray()) return out;
    // Both loops take their bounds from the array, because rows differ in length: most have four
    // elements, and a bracket kept apart from the joiner makes a fifth.
    for (int i = filter.LowBound(); i <= filter.HighBound(); ++i) {
        const Variant &row = filter[i];
        QStringList r;
        // VarToStr drops the type, so the number 12 and the text "12" look alike in the result; a
        // test of the type has to read the Variant itself.
        for (int j = row.LowBound(); j <= row.HighBound(); ++j) r << VarToStr(row[j]);
        out << r;
    }
    return out;
}

// The reverse of rowsOf for texts. Each element becomes a string Variant, and no row is padded, so
// a case decides for itself whether its rows have the fifth element.
Variant listOf(const Rows &rows)
{
    TVariantArray a;
    for (const QStringList &r : rows) {
        TVariantArray row;
        for (const QString &s : r) row << Variant(s);
        a << Variant(row);
    }
    return Variant(a);
}

// Records log entries and message boxes, fixes today's date; restores the services afterwards.
class FilterListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole set of services is copied before any is replaced, so a test may also replace
        // IntervalDate in its own body and TearDown still puts it back.
        saved = FilterListsDeps();
        // Only the procedure name is kept, so tests pin down where a failure was caught and not
        // the wording of its message.
        FilterListsDeps().LogError = [this](const QString &proc, const QString &msg) { logged << proc; };
        FilterListsDeps().ShowMessage = [this](const QString &text) { shown << text; };
        // Short dates are completed from this day: "7" becomes 20240507 and "5.3" becomes
        // 20240305.
        FilterListsDeps().Today = [] { return QDate(2024, 5, 15); };
    }
    // The recording lambdas capture this, so they have to be gone before the fixture is destroyed;
    // a later call would otherwise write into a dead object.
    void TearDown() override { FilterListsDeps() = saved; }

    TFilterListsDeps saved;
    QStringList logged;
    QStringList shown;
};

struct ParseCase {
    const char *text;
    Rows rows;
};

// Each row is column, operator and value, each ended by a comma, and then & or |, which become AND
// and OR in the fourth element. An opening bracket stays on the column name. A closing bracket
// before a joiner goes into the fourth element, as in ") AND", while one after the last row gets a
// fifth element of its own. The last comma may be missing, and a value may be empty, as in
// "Closed,=,,".
TEST_F(FilterListsTest, ReadsCompactStringsIntoRows)
{
    const ParseCase cases[] = {
        {"a,=,1,&b,=,2,", {{"a", "=", "1", "AND"}, {"b", "=", "2", ""}}},
        {"(a,=,1,|a,=,2,)&b,=,3,", {{"(a", "=", "1", "OR"}, {"a", "=", "2", ") AND"}, {"b", "=", "3", ""}}},
        {"a,=,1,)", {{"a", "=", "1", "", ")"}}},
        {"a,=,1", {{"a", "=", "1", ""}}},
        {"S_QueryList.Form_Id,>=,10,|Kind,is not ,null,",
         {{"S_QueryList.Form_Id", ">=", "10", "OR"}, {"Kind", "is not ", "null", ""}}},
        {"Name,LIKE,a b%,&Closed,=,,", {{"Name", "LIKE", "a b%", "AND"}, {"Closed", "=", "", ""}}},
        {"Company_Id,=,<#Param(COMPANY_ID)#>,&Closed,=,0,",
         {{"Company_Id", "=", "<#Param(COMPANY_ID)#>", "AND"}, {"Closed", "=", "0", ""}}},
    };
    for (const auto &c : cases) EXPECT_EQ(rowsOf(BuildFilterFromStr(QString::fromUtf8(c.text))), c.rows) << c.text;
    // A failure inside the reader is logged and not thrown, so matching rows alone would not show
    // that the reading was free of errors.
    EXPECT_TRUE(logged.isEmpty());
}

// A third part that is empty or blank does not count unless a comma ends it: "a,b," and "a,b, "
// give Null, while "Closed,=,," in the test above is a row with an empty value. Joiners alone do
// not make up the three parts either, as "a&b|c" shows.
TEST_F(FilterListsTest, StringsWithFewerThanThreePartsGiveNull)
{
    for (const char *text : {"", "a", "a,b", "a,b,", "a,b, ", "a&b|c"})
        EXPECT_TRUE(BuildFilterFromStr(QString::fromUtf8(text)).IsNull()) << text;
}

// The texts are in the form the writer produces, with a comma after the last value. "a,=,1" can be
// read too, but it would come back as "a,=,1," and so has no place in this table.
TEST_F(FilterListsTest, CompactStringsSurviveARoundTrip)
{
    const char *texts[] = {
        "a,=,1,&b,=,2,",
        "(a,=,1,|a,=,2,)&b,=,3,",
        "a,=,1,)",
        "(Price,>=,10,|Price,=,0,)&Kind,=,1,",
        "Company_Id,=,<#Param(COMPANY_ID)#>,&Closed,=,0,",
        "Date,>=,20240101,&(Kind,=,1,|Kind,=,2,)",
    };
    for (const char *t : texts) {
        const QString s = QString::fromUtf8(t);
        EXPECT_EQ(BuildStrFilter(BuildFilterFromStr(s)), s) << t;
    }
}

TEST_F(FilterListsTest, ValueFunctionResolvesEveryValue)
{
    QStringList seen;
    // The function sees every value, not only placeholders, so it has to hand back unchanged what
    // it does not know. The seen list proves one call per value, in row order, and none for
    // columns or operators.
    const auto resolve = [&](const QString &v) {
        seen << v;
        return v == QLatin1String("<#Param(COMPANY_ID)#>") ? QStringLiteral("7") : v;
    };
    const Variant f = BuildFilterFromStr(QStringLiteral("Company_Id,=,<#Param(COMPANY_ID)#>,&Closed,=,0,"), resolve);
    EXPECT_EQ(rowsOf(f), (Rows{{"Company_Id", "=", "7", "AND"}, {"Closed", "=", "0", ""}}));
    EXPECT_EQ(seen, (QStringList{"<#Param(COMPANY_ID)#>", "0"}));
}

// The exception stops the reading at the second row. That row is dropped although its column and
// operator were already read, the third is never reached, and the first stays with the AND it was
// read with. The caller gets a shorter list and no exception.
TEST_F(FilterListsTest, AFailingValueFunctionIsLoggedAndKeepsTheRowsReadSoFar)
{
    const auto resolve = [](const QString &v) -> QString {
        if (v == QLatin1String("bad")) throw EVariantError(QStringLiteral("cannot resolve"));
        return v;
    };
    const Variant f = BuildFilterFromStr(QStringLiteral("a,=,1,&b,=,bad,&c,=,3,"), resolve);
    EXPECT_EQ(rowsOf(f), (Rows{{"a", "=", "1", "AND"}}));
    EXPECT_EQ(logged, QStringList{"uCorvanCommonUtils.BuildFilterFromStr"});
}

TEST_F(FilterListsTest, ItemsLongerThan255CharactersAreReadWhole)
{
    // A value of 300 characters passes the 255 limit of a short string. The row after it shows
    // that reading goes on at the right place.
    const QString longValue(300, QLatin1Char('x'));
    const QString s = QStringLiteral("Name,=,") + longValue + QStringLiteral(",&Kind,=,1,");
    EXPECT_EQ(rowsOf(BuildFilterFromStr(s)), (Rows{{"Name", "=", longValue, "AND"}, {"Kind", "=", "1", ""}}));
}

TEST_F(FilterListsTest, WritesTypedValuesAndNothingForNoFilter)
{
    EXPECT_EQ(BuildStrFilter(Variant::Null()), QString());
    EXPECT_EQ(BuildStrFilter(Variant()), QString());
    // A compact string is not a filter list: the writer takes arrays only and does not pass a text
    // through.
    EXPECT_EQ(BuildStrFilter(Variant(QStringLiteral("a,=,1,"))), QString());
    // Numbers are written as plain text, the fraction with a point. A decimal comma would be read
    // back as the end of an item.
    const Variant f = VarArrayOf({VarArrayOf({"Id", "=", 42, "OR"}), VarArrayOf({"Price", ">", 2.5, ""})});
    EXPECT_EQ(BuildStrFilter(f), QStringLiteral("Id,=,42,|Price,>,2.5,"));
}

struct JoinCase {
    const char *name;
    Variant f1, f2;
    Rows expected;
    // Needed beside the expected rows, because rowsOf gives an empty list both for Null and for an
    // array without rows.
    bool null;
};

// The rows of F2 come first and those of F1 follow, with AND put into the last row of F2. A group
// of two or more rows gets its brackets in the fifth element, while a single row gets an empty
// one. So F1 = c and F2 = a OR b give (a OR b) AND c. With one side Null the other stands alone,
// still bracketed if it has several rows.
TEST_F(FilterListsTest, JoinsTwoFilterListsAsBracketedGroups)
{
    const Variant one = listOf({{"c", "=", "3", ""}});
    const Variant two = listOf({{"a", "=", "1", "OR"}, {"b", "=", "2", ""}});
    const Variant three = listOf({{"a", "=", "1", "OR"}, {"b", "=", "2", "AND"}, {"d", "=", "4", ""}});
    // These rows already have a fifth element, so the new brackets must be added to it: "("
    // becomes "((" and ")" becomes "))". Overwriting it would lose the inner group.
    const Variant bracketed = listOf({{"x", "=", "1", "AND", "("}, {"y", "=", "2", "", ")"}});
    const JoinCase cases[] = {
        {"both null", Variant::Null(), Variant::Null(), {}, true},
        {"F1 one row, F2 two rows",
         one,
         two,
         {{"a", "=", "1", "OR", "("}, {"b", "=", "2", "AND", ")"}, {"c", "=", "3", "", ""}},
         false},
        {"F2 null, F1 one row", one, Variant::Null(), {{"c", "=", "3", "", ""}}, false},
        {"F2 null, F1 two rows", two, Variant::Null(), {{"a", "=", "1", "OR", "("}, {"b", "=", "2", "", ")"}}, false},
        {"F1 null, F2 one row", Variant::Null(), one, {{"c", "=", "3", "", ""}}, false},
        {"F1 three rows keeps middle logic",
         three,
         Variant::Null(),
         {{"a", "=", "1", "OR", "("}, {"b", "=", "2", "AND", ""}, {"d", "=", "4", "", ")"}},
         false},
        {"existing brackets are kept inside",
         one,
         bracketed,
         {{"x", "=", "1", "AND", "(("}, {"y", "=", "2", "AND", "))"}, {"c", "=", "3", "", ""}},
         false},
        {"an array with an empty first slot has no rows", Variant::CreateArray(0, 0), Variant::Null(), {}, true},
    };
    for (const auto &c : cases) {
        const Variant r = GetAllFilter(c.f1, c.f2);
        EXPECT_EQ(r.IsNull(), c.null) << c.name;
        EXPECT_EQ(rowsOf(r), c.expected) << c.name;
    }
}

// The joined list keeps its brackets in the fifth element, but after writing and reading they sit
// on the column name and before the AND. Compare such lists by their string, which is the same for
// both, and not row by row.
TEST_F(FilterListsTest, AJoinedListWritesABalancedString)
{
    const Variant f2 = BuildFilterFromStr(QStringLiteral("a,=,1,|a,=,2,"));
    const Variant f1 = BuildFilterFromStr(QStringLiteral("b,=,3,"));
    const QString s = BuildStrFilter(GetAllFilter(f1, f2));
    EXPECT_EQ(s, QStringLiteral("(a,=,1,|a,=,2,)&b,=,3,"));
    EXPECT_EQ(rowsOf(BuildFilterFromStr(s)),
              (Rows{{"(a", "=", "1", "OR"}, {"a", "=", "2", ") AND"}, {"b", "=", "3", ""}}));
}

// Here slashes separate the elements and two backslashes the rows; the literal doubles each
// backslash. The second row has no fourth element in the text and is filled up with an empty one.
// Blank text counts as no filter.
TEST_F(FilterListsTest, ReadsTheOlderTextForm)
{
    EXPECT_TRUE(GetFilterFromStr(QStringLiteral("   ")).IsNull());
    EXPECT_EQ(rowsOf(GetFilterFromStr(QStringLiteral("a/=/1/AND\\\\b/<>/x"))),
              (Rows{{"a", "=", "1", "AND"}, {"b", "<>", "x", ""}}));
}

struct PrepCase {
    const char *text, *value1, *value2, *op;
};

// Only a range fills the first value, with its low end; everything else goes into the second. A
// star becomes % and gives the operator "*", as does a typed %, but a leading comparison sign
// wins: ">*5*" loses its stars and stays ">". A list such as "1|3" is passed on whole with "=".
TEST_F(FilterListsTest, SplitsATypedCriterion)
{
    const PrepCase cases[] = {
        {">=5", "", "5", ">="},   {"<=5", "", "5", "<="},   {"<>5", "", "5", "<>"},  {"<5", "", "5", "<"},
        {">5", "", "5", ">"},     {"=5", "", "5", "="},     {">*5*", "", "5", ">"},  {"10..20", "10", "20", ".."},
        {"..20", "", "20", ".."}, {"10..", "10", "", ".."}, {"ab*", "", "ab%", "*"}, {"a%c", "", "a%c", "*"},
        {"1|3", "", "1|3", "="},  {"", "", "", "="},
    };
    for (const auto &c : cases) {
        // Declared inside the loop, so no case can pass on a value left over from the one before.
        QString v1, v2, op;
        PreparateFilterString(QString::fromUtf8(c.text), v1, v2, op);
        EXPECT_EQ(v1, QString::fromUtf8(c.value1)) << c.text;
        EXPECT_EQ(v2, QString::fromUtf8(c.value2)) << c.text;
        EXPECT_EQ(op, QString::fromUtf8(c.op)) << c.text;
    }
}

TEST_F(FilterListsTest, ClassifiesComparisonCharacters)
{
    EXPECT_EQ(SetSimbol(QStringLiteral("=")), sbEqual);
    EXPECT_EQ(SetSimbol(QStringLiteral("<")), sbLess);
    EXPECT_EQ(SetSimbol(QStringLiteral(">")), sbGreater);
    EXPECT_EQ(SetSimbol(QStringLiteral(".")), sbNotSimbol);
}

struct CriterionCase {
    const char *name;
    bool typed;
    TFieldType type;
    const char *text;
    Rows rows;
    const char *message;   // message box expected, or nullptr
};

// A range gives the lower bound first, joined by AND. An integer range without a lower end starts
// at 0, but one without an upper end gives a single row. One bad item refuses the whole criterion:
// "1|x" leaves no row for the 1. Accepted values are rewritten in one form, such as 2.50 as 2.5,
// 5.3.2024 as 20240305 and 9:05 as 09:05:00. An empty criterion also matches null, hence its
// bracketed pair of rows.
TEST_F(FilterListsTest, TurnsTypedCriteriaIntoRows)
{
    using T = TFieldType;
    const CriterionCase cases[] = {
        {"integer range", true, T::ftInteger, "10..20", {{"col", ">=", "10", "AND"}, {"col", "<=", "20", ""}}, nullptr},
        {"integer upper bound only",
         true,
         T::ftInteger,
         "..20",
         {{"col", ">=", "0", "AND"}, {"col", "<=", "20", ""}},
         nullptr},
        {"integer lower bound only", true, T::ftInteger, "10..", {{"col", ">=", "10", ""}}, nullptr},
        {"text lower bound only", true, T::ftString, "m..", {{"col", ">=", "m", ""}}, nullptr},
        {"bad lower bound", true, T::ftInteger, "x..", {}, "Въведената стойност трябва да е целочислена"},
        {"integer list",
         true,
         T::ftInteger,
         "1|3|5",
         {{"col", "=", "1", "OR"}, {"col", "=", "3", "OR"}, {"col", "=", "5", ""}},
         nullptr},
        {"integer comparison", true, T::ftSmallint, ">=5", {{"col", ">=", "5", ""}}, nullptr},
        {"not an integer", true, T::ftInteger, "abc", {}, "Въведената стойност трябва да е целочислена"},
        {"not an integer in a list", true, T::ftInteger, "1|x", {}, "Въведената стойност трябва да е целочислена"},
        {"float written with a point", true, T::ftFloat, ">=2.50", {{"col", ">=", "2.5", ""}}, nullptr},
        {"not a float", true, T::ftBCD, "2,5", {}, "Въведената стойност трябва да е дробно число"},
        // A comma is no separator of any kind: "1,500" is not read as 1500.
        {"comma in a float", true, T::ftFloat, "1,500", {}, "Въведената стойност трябва да е дробно число"},
        {"comma in a float list", true, T::ftFloat, "1|2,000", {}, "Въведената стойност трябва да е дробно число"},
        {"float infinity", true, T::ftFloat, "inf", {}, "Въведената стойност трябва да е дробно число"},
        {"float minus infinity", true, T::ftBCD, ">=-inf", {}, "Въведената стойност трябва да е дробно число"},
        {"float not a number", true, T::ftFloat, "nan", {}, "Въведената стойност трябва да е дробно число"},
        {"float exponent", true, T::ftFloat, "<1e5", {{"col", "<", "100000", ""}}, nullptr},
        {"float sign", true, T::ftFloat, "-0.25..+3", {{"col", ">=", "-0.25", "AND"}, {"col", "<=", "3", ""}}, nullptr},
        {"pattern", false, T::ftUnknown, "ab*", {{"col", "LIKE", "ab%", ""}}, nullptr},
        {"empty criterion",
         false,
         T::ftUnknown,
         "",
         {{"col", "=", "", "OR", "("}, {"col", "is", "null", "", ")"}},
         nullptr},
        {"not empty",
         true,
         T::ftString,
         "<>",
         {{"col", "<>", "", "AND", "("}, {"col", "is not ", "null", "", ")"}},
         nullptr},
        {"text list with AND",
         true,
         T::ftWideString,
         "a&b",
         {{"col", "=", "a", "AND"}, {"col", "=", "b", ""}},
         nullptr},
        {"date with points", true, T::ftDate, "5.3.2024", {{"col", "=", "20240305", ""}}, nullptr},
        {"date range",
         true,
         T::ftDateTime,
         "1.3.2024..31.3.2024",
         {{"col", ">=", "20240301", "AND"}, {"col", "<=", "20240331", ""}},
         nullptr},
        {"not a date", true, T::ftDate, "12345", {}, "Грешно въведена дата "},
        {"time", true, T::ftTime, ">=9:05", {{"col", ">=", "09:05:00", ""}}, nullptr},
        {"unsupported type", true, T::ftBoolean, "1", {}, nullptr},
    };
    for (const auto &c : cases) {
        // Messages pile up in the fixture, so without this a case would also be judged by the
        // boxes of earlier ones.
        shown.clear();
        const Variant r = BuildFilterOfType(c.typed, c.type, QStringLiteral("col"), QString::fromUtf8(c.text));
        EXPECT_EQ(rowsOf(r), c.rows) << c.name;
        EXPECT_EQ(r.IsNull(), c.rows.isEmpty()) << c.name;
        // The whole list is compared, so a refusal must show exactly one box. A type without
        // support gives Null as well, but without a message.
        EXPECT_EQ(shown, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{}) << c.name;
    }
}

struct FieldCriterionCase {
    const char *name;
    const char *field;   // field of the dataset, or nullptr: no field, the column name is used
    const char *text;
    Rows rows;
};

// The origin, such as S_Items.Qty, replaces the column name passed in, which counts only when
// there is no field. Without a field there is no type either, so "5.3.2024" stays text and is not
// turned into 20240305.
TEST_F(FilterListsTest, AFieldGivesItsTypeAndItsOriginAsTheColumn)
{
    TClientDataSet ds;
    ds.AddFieldDef(QStringLiteral("Qty"), TFieldType::ftInteger);
    ds.AddFieldDef(QStringLiteral("DocDate"), TFieldType::ftDate);
    ds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 40);
    ds.CreateDataSet();
    ds.FieldByName(QStringLiteral("Qty"))->SetOrigin(QStringLiteral("S_Items.Qty"));
    ds.FieldByName(QStringLiteral("DocDate"))->SetOrigin(QStringLiteral("D_Sales.DocDate"));
    ds.FieldByName(QStringLiteral("Name"))->SetOrigin(QStringLiteral("S_Items.Name"));
    const FieldCriterionCase cases[] = {
        {"integer range", "Qty", "10..20", {{"S_Items.Qty", ">=", "10", "AND"}, {"S_Items.Qty", "<=", "20", ""}}},
        {"integer field refuses text", "Qty", "abc", {}},
        {"date field reads a typed date", "DocDate", ">=5.3.2024", {{"D_Sales.DocDate", ">=", "20240305", ""}}},
        {"text pattern", "Name", "ab*", {{"S_Items.Name", "LIKE", "ab%", ""}}},
        {"no field: the column name, values as text", nullptr, "abc", {{"Colname", "=", "abc", ""}}},
        {"no field: a date stays as typed", nullptr, "5.3.2024", {{"Colname", "=", "5.3.2024", ""}}},
    };
    for (const auto &c : cases) {
        shown.clear();
        TField *field = c.field ? ds.FieldByName(QString::fromUtf8(c.field)) : nullptr;
        const Variant r = BuildFilter(field, QString::fromUtf8(c.text), QStringLiteral("Colname"));
        EXPECT_EQ(rowsOf(r), c.rows) << c.name;
        EXPECT_EQ(shown.isEmpty(), !c.rows.isEmpty()) << c.name;   // only the refused value is reported
    }
}

// Unlike a bad integer, float or date, a bad time shows no box: the failed conversion is caught
// and logged under ConvertFldValues, and the criterion becomes Null.
TEST_F(FilterListsTest, ATimeThatDoesNotConvertIsLoggedNotShown)
{
    EXPECT_TRUE(BuildFilterOfType(true, TFieldType::ftTime, QStringLiteral("col"), QStringLiteral("25:99")).IsNull());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(logged, QStringList{"uCorvanCommonUtils.ConvertFldValues"});
}

// The results come back crossed: the first text, the low end, lands in the second output, and the
// second text in the first, as pairs of value and joiner. "8|9&10" gives 8 with OR, 9 with AND and
// 10 with an empty joiner.
TEST_F(FilterListsTest, ConvertsValuesIntoPairsAndALowEnd)
{
    Variant v1, v2;
    ASSERT_TRUE(ConvertFldValues(TFieldType::ftInteger, QStringLiteral("7"), QStringLiteral("8|9&10"), v1, v2));
    EXPECT_EQ(VarToStr(v2), QStringLiteral("7"));
    EXPECT_EQ(rowsOf(v1), (Rows{{"8", "OR"}, {"9", "AND"}, {"10", ""}}));
    ASSERT_FALSE(ConvertFldValues(TFieldType::ftInteger, QStringLiteral("x"), QStringLiteral("8"), v1, v2));
    EXPECT_EQ(shown.size(), 1);   // the low end fails first; the values are not converted after it
}

struct DateCase {
    const char *text;
    const char *expected;
};

// Digits without separators are read by their number: "7" is a day, "073" and "0703" are day and
// month, "150324" has a short year, and eight digits may start with the day or the year. Five
// digits are refused. Missing parts come from today, a time after a blank is dropped, and the date
// must exist: 29.2 passes for 2024 but not for 2023.
TEST_F(FilterListsTest, ReadsTypedDates)
{
    // Today is 2024-05-15.
    const DateCase cases[] = {
        {"15.03.2024", "20240315"},
        {"5.3.2024", "20240305"},
        {"5/3/2024", "20240305"},
        {"5-3-2024", "20240305"},
        {"5.3", "20240305"},
        {"05.12", "20241205"},
        {"150324", "20240315"},
        {"20240315", "20240315"},
        {"5.3.24", "240305"},
        {"5.3.00", ""},
        {"12345", ""},
        {"7", "20240507"},
        {"0703", "20240307"},
        {"073", "20240307"},
        {"1512", "20241215"},
        {"15032024 10:30", "20240315"},
        {"31.02.2024", ""},
        {"5.3.202", ""},
        {"5.123", ""},
        {"ab.cd.efgh", ""},
        {"", ""},
        {"29.2.2023", ""},
        {"29.2.2024", "20240229"},
    };
    // A result of -1 means that the text is no interval, which sends each case on to the reading
    // of dates.
    FilterListsDeps().IntervalDate = [](const QString &, QString &) { return -1; };
    for (const auto &c : cases)
        EXPECT_EQ(GenerateDate(QString::fromUtf8(c.text), true), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(FilterListsTest, RelativeIntervalsGiveTheirDateOrStayAsTyped)
{
    FilterListsDeps().IntervalDate = [](const QString &interval, QString &date) {
        if (interval != QLatin1String("-7D")) return -1;
        date = QStringLiteral("20240508");
        return 0;
    };
    EXPECT_EQ(GenerateDate(QStringLiteral("-7D"), true), QStringLiteral("20240508"));
    // With false as the second argument the interval is not worked out, so the text comes back as
    // it was typed.
    EXPECT_EQ(GenerateDate(QStringLiteral("-7D"), false), QStringLiteral("-7D"));
}

// Items are column, operator, a number and the value; the number does not reach the row. The new
// rows go in front of the rows already in filter, as one bracketed group. A value with a field
// placeholder becomes empty as a whole, including the x before it.
TEST_F(FilterListsTest, ReadsTypedItemsAndJoinsThemToAFilter)
{
    Variant filter = listOf({{"z", "=", "9", ""}});
    BuildFilterFromString(QStringLiteral("a;=;3;12|b;=;8;x<#Field(Y)#>&"), QStringLiteral(";"), filter);
    const Rows rows = rowsOf(filter);
    EXPECT_EQ(rows, (Rows{{"a", "=", "12", "OR", "("}, {"b", "=", "", "AND", ")"}, {"z", "=", "9", "", ""}}));
    // Checked on the Variant itself, because rowsOf would show "12" for a text too.
    EXPECT_EQ(VarType(filter[0][2]), varInteger);
    EXPECT_EQ(ReplaceCompValue(QStringLiteral("<#Field(A)#>")), QString());
}

// The services the routines use when nothing is replaced: the error log, the UI service's message box and the
// run-time clock.
class FilterListsDefaultsTest : public UtilsFolderTest {
protected:
    // The base class goes first and the log is opened last; TearDown undoes the steps in exactly
    // the reverse order. The UI service is a member registered by its address, so the previous one
    // must be back before the fixture is destroyed.
    void SetUp() override
    {
        UtilsFolderTest::SetUp();
        SetFixedNow(QDateTimeToDateTime(QDateTime(QDate(2024, 5, 15), QTime(10, 30))));
        previousUI = SetUIService(&ui);
        // Turns a complaint of the scripted service into a test failure that carries its text.
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        InitLog();
    }
    void TearDown() override
    {
        CloseLog();
        SetUIService(previousUI);
        ClearFixedNow();
        UtilsFolderTest::TearDown();
    }
    TScriptedUIService ui;
    TUIService *previousUI = nullptr;
};

// An interval without a sign counts forward, so "1м" is one month later, while a bare "7" is no
// interval but the seventh of the current month. The clock stands at 10:30, and that time leaves
// no trace in the results.
TEST_F(FilterListsDefaultsTest, DatesAndIntervalsCountFromTheRunTimeClock)
{
    const DateCase cases[] = {
        {"-7D", "20240508"}, {"1м", "20240615"}, {"+1Г", "20250515"}, {"7", "20240507"}, {"3.2", "20240203"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GenerateDate(QString::fromUtf8(c.text), true), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(FilterListsDefaultsTest, ARefusedValueIsShownInAMessageBox)
{
    // The expected box and its answer have to be scripted before the call that shows it. The two
    // counts below then prove that it came once and that nothing scripted is left over.
    ui.ExpectMessage(mrOk, QStringLiteral("Въведената стойност трябва да е целочислена"));
    EXPECT_TRUE(BuildFilterOfType(true, TFieldType::ftInteger, QStringLiteral("col"), QStringLiteral("abc")).IsNull());
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), 1);
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(FilterListsDefaultsTest, FailuresAreWrittenToTheErrorLog)
{
    const Variant r = BuildFilterFromStr(QStringLiteral("a,=,1,&b,=,2,"), [](const QString &v) -> QString {
        if (v == QLatin1String("2")) throw Exception(QStringLiteral("Няма такъв параметър"));
        return v;
    });
    EXPECT_EQ(rowsOf(r).size(), 1);
    // The log is stored in the Windows-1251 code page, so its bytes are decoded before the
    // Cyrillic text is looked for. Only a part of the log is compared, so other entries do not
    // matter.
    const QString log = Win1251ToString(readBytes(LogFileName()));
    EXPECT_TRUE(log.contains(QStringLiteral("[Грешка]: Няма такъв параметър\r\n"
                                            "[Процедура]: uCorvanCommonUtils.BuildFilterFromStr\r\n")))
        << log.toStdString();
}

}   // namespace
}
