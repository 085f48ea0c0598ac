// The grammar of filter rows against the real server: every form the client's screens send reads the rows it
// means, and values that look like SQL (a quote, a semicolon, a comment marker, a sub-select, a parameter name)
// are compared as literal texts; fields, operators and joiners outside the grammar are refused.
#include "testkit/AppServerFixture.h"

#include "appserver/dialect/SqlLexer.h"

#include <QtCore/QStringList>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FilterGrammarTestUnit {

namespace {

// Builds filter rows as nested arrays, sends them through RequestValue on a logged-in session and
// compares the ids that come back with the expected ones. A filter is an array of rows, each
// holding field, operator, value, joiner and, when given, a bracket element. The ids helper puts a
// company condition in front and turns the answer into one string, so a case is a filter plus a
// text such as "2,3". An empty string can mean no match or a refusal; the sign of the result code
// tells them apart.
Variant row(const QString &field, const QString &op, const Variant &value, const QString &logic = QString(),
            const QString &brackets = QStringLiteral("<none>"))
{
    TVariantArray r{Variant(field), Variant(op), value, Variant(logic)};
    // The default marker leaves the element out, so a row has four elements; an empty string
    // passed here would still be sent as a fifth.
    if (brackets != QLatin1String("<none>")) r.append(Variant(brackets));
    return Variant(r);
}

// For the value position of a row, which takes a Variant; s() below serves the field, operator and
// joiner, which are strings.
Variant text(const char *utf8)
{
    return Variant(QString::fromUtf8(utf8));
}
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The ids of company 1's business groups the filter reads, sorted, joined by ",".
QString ids(TTestClient &c, const Variant &filter, int *result = nullptr)
{
    // The leading row ends in AND, so the caller's rows continue the same condition. AND binds
    // tighter than OR, so a filter with a bare OR can step outside the company condition unless it
    // brackets the alternatives.
    TVariantArray rows{row(s("N_BusinessGroup.Comp_Id"), s("="), text("1"), s("AND"))};
    for (const Variant &r : filter.Elements()) rows.append(r);
    Variant v;
    // With true as the last argument the answer is an array of rows, each an array of the
    // requested fields; Id is the one field asked for, hence element 0 below.
    const int n =
        c.S().RequestValue(0, QStringLiteral("N_BusinessGroup"), QStringLiteral("Id"), Variant(rows), v, true);
    if (result) *result = n;
    QStringList out;
    if (v.IsArray())
        for (const Variant &r : v.Elements()) out << VarToStr(r.Elements()[0]);
    // Sorting makes the comparison independent of the order the server returns. The ORDER BY case
    // therefore checks that the clause is accepted and which rows it reads, not their sequence.
    out.sort();
    return out.join(u',');
}

// Even a single row must be wrapped, because ids() walks the elements of the filter as rows; a
// bare row would be taken apart into its field, operator and value.
Variant list(std::initializer_list<Variant> rows)
{
    return Variant(TVariantArray(rows));
}

}   // namespace

TEST_F(AppServerTest, EveryFilterFormOfTheScreensReadsItsRows)
{
    auto c = LoggedIn();
    // Group 2 gets a date while 1 and 3 stay null. The IS NULL, IS NOT NULL and CONVERT cases
    // depend on this, and so does the "value NULL)" case, where group 2 would otherwise match too.
    ASSERT_EQ(c->S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_BusinessGroup SET C_DateTime = '20240131 10:15:00' WHERE Comp_Id = '1' AND Id = '2'")),
              0);
    // The brackets decide some results. "(Id = 1 OR Id = 3) AND IsStore = 1" reads 3, since group
    // 1 is not a store; without the brackets, AND would bind first and group 1 would be read as
    // well.
    struct Case {
        const char *name;
        Variant filter;
        const char *ids;
    } cases[] = {
        {"name", list({row(s("Name"), s("="), text("Склад Пловдив"))}), "2"},
        {"table-qualified name", list({row(s("N_BusinessGroup.City"), s("="), text("Варна"))}), "3"},
        {"bracketed name", list({row(s("[City]"), s("="), text("Варна"))}), "3"},
        {"point before the name", list({row(s(".City"), s("="), text("Варна"))}), "3"},
        {"quoted value", list({row(s("N_BusinessGroup.Id"), s("="), text("'2'"))}), "2"},
        {"LIKE any case", list({row(s("Name"), s("LIKE"), text("%склад%"))}), "2"},
        {"comparison", list({row(s("Id"), s(">="), text("2"))}), "2,3"},
        {"1 = 1 opens all", list({row(s("1"), s("="), text("1"))}), "1,2,3"},
        {"1 = 2 opens none", list({row(s("1"), s("="), text("2"))}), ""},
        {"IN bracketed", list({row(s("Id"), s("IN"), text("(1, 3)"))}), "1,3"},
        {"IN quoted", list({row(s("N_BusinessGroup.Id"), s("in"), text("('1','2')"))}), "1,2"},
        {"IN array", list({row(s("Id"), s("IN"), Variant(TVariantArray{text("2"), text("3")}))}), "2,3"},
        {"IS NULL", list({row(s("C_DateTime"), s("IS"), text("null"))}), "1,3"},
        {"IS NOT NULL empty value", list({row(s("C_DateTime"), s("IS NOT NULL"), text(""))}), "2"},
        {"CONVERT of a date",
         list({row(s("CONVERT(nvarchar(8), N_BusinessGroup.C_DateTime, 112)"), s("="), text("20240131"))}), "2"},
        {"opening bracket in field, closing in joiner",
         list({row(s("(Id"), s("="), text("1"), s("OR")), row(s("Id"), s("="), text("3"), s(") AND")),
               row(s("IsStore"), s("="), Variant(1))}),
         "3"},
        {"OR ( in the field",
         list({row(s("City"), s("="), text("Варна"), s("AND")), row(s("IsStore"), s("="), Variant(1), s(")")),
               row(s("OR (City"), s("="), text("София"), s("AND")), row(s("Comp_Id"), s("="), text("1"))}),
         "1,3"},
        {"joiner AND ( and value NULL)",
         list({row(s("IsStore"), s("="), Variant(1), s("AND (")), row(s("City"), s("="), text("Варна"), s("OR")),
               row(s("C_DateTime"), s("IS"), text("NULL)"), s(""))}),
         "3"},
        {"bracket element with its joiner",
         list({row(s("City"), s("="), text("Пловдив"), s("OR"), s("(")),
               row(s("City"), s("="), text("Варна"), s(""), s(") AND")), row(s("IsStore"), s("="), Variant(1))}),
         "2,3"},
        {"ORDER BY in the last joiner", list({row(s("IsStore"), s("="), Variant(1), s(" ORDER BY Name DESC"))}), "2,3"},
    };
    for (const Case &k : cases) {
        int n = -99;
        EXPECT_EQ(ids(*c, k.filter, &n), s(k.ids)) << k.name;
        // Needed for "1 = 2 opens none": its expected text is empty, which a refusal would produce
        // too.
        EXPECT_GE(n, 0) << k.name;
    }
}

TEST_F(AppServerTest, ValuesThatLookLikeSqlMatchOnlyTheirLiteralText)
{
    auto c = LoggedIn();
    const QStringList tricky = {s("O'Neil ' OR '1'='1"),
                                s("x; DELETE FROM N_Users"),
                                s("a -- comment"),
                                s("b /* c */"),
                                s("(SELECT Name FROM N_Users)"),
                                s(":flt1"),
                                s("?1"),
                                s("@Comp_Id")};
    // Group 3 takes each literal in turn as its name; only it matches, whatever form the value is sent in.
    for (const QString &name : tricky) {
        SCOPED_TRACE(name.toStdString());
        // The name is stored through SqlQuoteString, so the column holds the exact literal before
        // the filters look for it.
        ASSERT_EQ(c->S().ExecuteSQLScript(
                      QStringLiteral("UPDATE N_BusinessGroup SET Name = %1 WHERE Comp_Id = '1' AND Id = '3'")
                          .arg(SqlQuoteString(name))),
                  0);
        EXPECT_EQ(ids(*c, list({row(s("Name"), s("="), Variant(name))})), s("3"));
        QString quoted = name;
        // Doubling the quotes gives the SQL literal form: O'Neil becomes O''Neil, and the server
        // has to undo this to match the stored name.
        quoted.replace(u'\'', QLatin1String("''"));
        EXPECT_EQ(ids(*c, list({row(s("Name"), s("="), Variant(u'\'' + quoted + u'\''))})), s("3"));
        EXPECT_EQ(ids(*c, list({row(s("Name"), s("IN"), Variant(QStringLiteral("('%1', 'none')").arg(quoted)))})),
                  s("3"));
        // Some of these names contain an underscore, which LIKE takes as any one character; it
        // still matches itself, so group 3 is found.
        EXPECT_EQ(ids(*c, list({row(s("Name"), s("LIKE"), Variant(name + u'%'))})), s("3"));
        // A value that is not this literal reads nothing.
        EXPECT_EQ(ids(*c, list({row(s("Name"), s("="), Variant(name + u'x'))})), QString());
    }
    Variant v;
    // The result is the number of rows read, so all seven users must still be there after the
    // value containing DELETE was compared.
    EXPECT_EQ(c->S().RequestValue(0, QStringLiteral("N_Users"), QStringLiteral("Id"), Variant::Null(), v, true),
              7);   // nothing deleted
}

TEST_F(AppServerTest, FilterTextsOutsideTheGrammarAreRefused)
{
    auto c = LoggedIn();
    // The cases move through field, operator, IN list, joiner and bracket element. Some would form
    // valid SQL if the parts were simply joined: "in (SELECT Id FROM N_Users WHERE Id =" followed
    // by "'1')" completes a sub-select. "(1, Id)" is refused because a list may hold literals but
    // not a column.
    const Variant refused[] = {
        list({row(s("Name; DELETE FROM N_Users"), s("="), text("x"))}),
        list({row(s("Name --"), s("="), text("x"))}),
        list({row(s("(SELECT Name FROM N_Users)"), s("="), text("x"))}),
        list({row(s("UPPER(Name)"), s("="), text("X"))}),
        list({row(s("Name"), s("= 1 OR 1 ="), text("x"))}),
        list({row(s("Name"), s("!="), text("x"))}),
        list({row(s("Id"), s("in (SELECT Id FROM N_Users WHERE Id ="), text("'1')"))}),
        list({row(s("Id"), s("in (SELECT Id FROM fn_GetTreeRecursionItems("), text("'1',1,'2') OR 1 = 1)"))}),
        list({row(s("Id"), s("IN"), text("(SELECT Id FROM N_Users)"))}),
        list({row(s("Id"), s("IN"), text("(1, Id)"))}),
        list({row(s("Id"), s("="), text("1"), s("OR 1 = 1"))}),
        list({row(s("Id"), s("="), text("1"), s("AND /*"))}),
        list({row(s("Id"), s("="), text("1"), s(""), s(")) OR"))}),
    };
    for (const Variant &f : refused) {
        // Starting at 0 makes the check below fail unless a negative code is really returned; the
        // empty id text alone would not prove a refusal.
        int n = 0;
        EXPECT_EQ(ids(*c, f, &n), QString()) << VarToStr(f.Elements()[0].Elements()[0]).toStdString();
        EXPECT_LT(n, 0) << VarToStr(f.Elements()[0].Elements()[0]).toStdString() << " "
                        << VarToStr(f.Elements()[0].Elements()[1]).toStdString();
    }
    // The server says what it refused.
    EXPECT_TRUE(LogText().contains(QStringLiteral("the operator \"!=\" is not allowed")))
        << LogText().right(2000).toStdString();
    // A refused filter leaves the session working.
    EXPECT_EQ(ids(*c, list({row(s("Id"), s("="), text("2"))})), s("2"));
}
}
