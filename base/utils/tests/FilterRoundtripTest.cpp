// Filter lists written as compact strings and read back, and typed criteria, checked against the application
// server's own reading of a filter list: what the client stores or sends must mean to the server what it meant
// before, with every bracket closed and no joiner after the last row.
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanCommonUtilsFiltersDeps.h"

#include "appserver/db/SqlFilter.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FilterRoundtripTestUnit {

namespace {

using Rows = QList<QStringList>;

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

Rows rowsOf(const Variant &filter)
{
    Rows out;
    if (!filter.IsArray()) return out;
    for (int i = filter.LowBound(); i <= filter.HighBound(); ++i) {
        QStringList r;
        for (int j = filter[i].LowBound(); j <= filter[i].HighBound(); ++j) r << VarToStr(filter[i][j]);
        out << r;
    }
    return out;
}

// The server's condition of a filter list (blanks dropped, so "(A" and "( A" read alike), or the server's error.
QString serverCondition(const Variant &filter)
{
    try {
        QString c = SqlBuildFilter(filter).condition;
        c.remove(QLatin1Char(' '));
        return c;
    } catch (const std::exception &e) {
        return QStringLiteral("refused: ") + QString::fromUtf8(e.what());
    }
}

class FilterRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = FilterListsDeps();
        FilterListsDeps().LogError = [this](const QString &proc, const QString &msg) { logged << proc + ": " + msg; };
        FilterListsDeps().ShowMessage = [this](const QString &text) { shown << text; };
    }
    void TearDown() override
    {
        FilterListsDeps() = saved;
        EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    }
    TFilterListsDeps saved;
    QStringList logged, shown;
};

struct ListCase {
    const char *name;
    Variant list;
    const char *text;   // the compact string the list is written as
};

TEST_F(FilterRoundTripTest, AStoredListReadsBackWithTheSameMeaning)
{
    // Lists as the screens make them: typed criteria (whose empty value is a bracketed pair), joined groups.
    const Variant emptyName = BuildFilterOfType(false, TFieldType::ftUnknown, QStringLiteral("Name"), QString());
    const Variant kinds = listOf({{"Kind", "=", "1", "OR"}, {"Kind", "=", "2", ""}});
    const ListCase cases[] = {
        {"plain AND", listOf({{"a", "=", "1", "AND"}, {"b", "=", "2", ""}}), "a,=,1,&b,=,2,"},
        {"a bracketed OR group, then AND",
         listOf({{"(a", "=", "1", "OR"}, {"a", "=", "2", ") AND"}, {"b", "=", "3", ""}}), "(a,=,1,|a,=,2,)&b,=,3,"},
        {"a group closed before OR",
         listOf({{"Kind", "=", "1", "OR", "("},
                 {"Name", "=", "", "OR", "("},
                 {"Name", "is", "null", "OR", ")"},
                 {"Kind", "=", "2", "", ")"}}),
         "(Kind,=,1,|(Name,=,,|Name,is,null,)|Kind,=,2,)"},
        {"two groups closed before AND", GetAllFilter(kinds, emptyName),
         "((Name,=,,|Name,is,null,))&(Kind,=,1,|Kind,=,2,)"},
        {"nested groups closed at the end", GetAllFilter(Variant::Null(), GetAllFilter(emptyName, kinds)),
         "((Kind,=,1,|Kind,=,2,)&((Name,=,,|Name,is,null,)))"},
        {"a closing bracket in the logic before OR",
         listOf({{"(a", "=", "1", "AND"}, {"b", "=", "2", ") OR"}, {"c", "=", "3", ""}}), "(a,=,1,&b,=,2,)|c,=,3,"},
    };
    for (const auto &c : cases) {
        const QString text = BuildStrFilter(c.list);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
        const Variant back = BuildFilterFromStr(text);
        const QString expected = serverCondition(c.list);
        ASSERT_FALSE(expected.startsWith(QLatin1String("refused"))) << c.name << ": " << expected.toStdString();
        EXPECT_EQ(serverCondition(back), expected) << c.name;
        EXPECT_EQ(BuildStrFilter(back), text) << c.name;
    }
}

struct TextCase {
    const char *text;
    Rows rows;
};

TEST_F(FilterRoundTripTest, EveryClosingBracketOfAStringIsKept)
{
    const TextCase cases[] = {
        {"(a,=,1,|(b,=,2,&c,=,3,)|d,=,4,)",
         {{"(a", "=", "1", "OR"}, {"(b", "=", "2", "AND"}, {"c", "=", "3", "OR", ")"}, {"d", "=", "4", "", ")"}}},
        {"((a,=,1,|b,=,2,))&c,=,3,", {{"((a", "=", "1", "OR"}, {"b", "=", "2", ") AND", ")"}, {"c", "=", "3", ""}}},
        {"(a,=,1,&(b,=,2,|c,=,3,))", {{"(a", "=", "1", "AND"}, {"(b", "=", "2", "OR"}, {"c", "=", "3", "", "))"}}},
        {"a,=,1,&b,=,2,", {{"a", "=", "1", "AND"}, {"b", "=", "2", ""}}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const Variant list = BuildFilterFromStr(text);
        EXPECT_EQ(rowsOf(list), c.rows) << c.text;
        EXPECT_FALSE(serverCondition(list).startsWith(QLatin1String("refused")))
            << c.text << ": " << serverCondition(list).toStdString();
        EXPECT_EQ(BuildStrFilter(list), text) << c.text;
    }
}

struct CriterionCase {
    const char *text;
    const char *condition;   // the server's condition, blanks dropped
};

TEST_F(FilterRoundTripTest, TypedCriteriaGiveListsTheServerAccepts)
{
    const CriterionCase cases[] = {
        {"ab*", "NameLIKE:flt1"},
        {"a*|b*", "NameLIKE:flt1ORNameLIKE:flt2"},
        {"a*&*b", "NameLIKE:flt1ANDNameLIKE:flt2"},
        {"a*|b*|c", "NameLIKE:flt1ORNameLIKE:flt2ORNameLIKE:flt3"},
        {"a*|", "NameLIKE:flt1OR(NameLIKE:flt2ANDNameISNOTNULL)"},
        {"|x", "(Name=:flt1ORNameISNULL)"},
        {"x|", "Name=:flt1OR(Name=:flt2ORNameISNULL)"},
        {"1|3", "Name=:flt1ORName=:flt2"},
        {"", "(Name=:flt1ORNameISNULL)"},
    };
    for (const auto &c : cases) {
        const Variant list =
            BuildFilterOfType(false, TFieldType::ftUnknown, QStringLiteral("Name"), QString::fromUtf8(c.text));
        EXPECT_EQ(serverCondition(list), QString::fromUtf8(c.condition)) << c.text;
        const Variant last = list[list.HighBound()];
        EXPECT_EQ(VarToStr(last[last.LowBound() + 3]), QString()) << c.text;
        // Stored and read back, the list still means the same.
        EXPECT_EQ(serverCondition(BuildFilterFromStr(BuildStrFilter(list))), QString::fromUtf8(c.condition)) << c.text;
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FilterRoundTripTest, EveryValueOfAWildcardListBecomesAPattern)
{
    const Variant list =
        BuildFilterOfType(false, TFieldType::ftUnknown, QStringLiteral("Name"), QStringLiteral("Ив*|*ов"));
    EXPECT_EQ(rowsOf(list), (Rows{{"Name", "LIKE", "Ив%", "OR"}, {"Name", "LIKE", "%ов", ""}}));
}

}   // namespace
}
