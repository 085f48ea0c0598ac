/*
 * Checks how a filter, given as a list of rows of field, operator, value, joiner and optional
 * brackets, becomes SQL text with bound values. SqlBuildFilter turns the rows into a condition, an
 * order and the parameters flt1, flt2 and so on, or throws ESqlDialectError when a part is not of
 * an allowed form. SqlComposeSelect then puts the condition and the order into a SELECT. The
 * table-driven tests take these steps one at a time, and the last test runs them in sequence
 * against the in-memory demo database, where the parameters must travel with the composed text.
 */
#include "appserver/db/Database.h"
#include "appserver/dialect/SqlDialect.h"
#include "appserver/db/SqlFilter.h"

#include "testkit/Print.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SqlFilterTestUnit {

namespace {

// The defaults suit the last row of a filter, which needs no joiner. A row that another one
// follows must get its AND or OR from somewhere: its logic, its bracket element or the start of
// the next field.
Variant row(const Variant &f, const Variant &op, const Variant &v, const Variant &logic = Variant(),
            const Variant &brackets = Variant())
{
    TVariantArray r{f, op, v, logic};
    // The fifth element is added only when given, so most cases also show that a row of four
    // elements is complete.
    if (!brackets.IsEmpty()) r.append(brackets);
    return Variant(r);
}

// Even a single row has to be wrapped: the filter is an array of rows, and a plain text such as
// "A,=,1," is refused as no list.
Variant list(std::initializer_list<Variant> rows)
{
    return Variant(TVariantArray(rows));
}

// Gives a QString from UTF-8, needed for the Cyrillic values such as "ТРАНСП" and "%ПЕТРОВ%".
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// One filter and all that SqlBuildFilter should make of it. The name appears in the failure
// messages, as the cases share one test.
struct FilterCase {
    const char *name;
    Variant filter;
    // The text without the word WHERE, with each bound value shown by its parameter name.
    const char *condition;
    QList<Variant> values;   // bound values in order
    // The columns without the words ORDER BY: a last joiner of " ORDER BY Name" gives "Name". It
    // is "" when the filter sets no order.
    const char *orderBy;
};

// Values never appear in the condition; they are taken apart and bound. Outer quotes go and
// doubled ones are halved, so 'O''Neil%' is bound as O'Neil%. A list is split, so ('A', 'B''C')
// becomes two parameters with the values A and B'C. A date with time is brought to the stored
// form: 2024-02-01 10:00 becomes 20240201 10:00:00.
TEST(SqlFilter, BuildsConditionsWithBoundValues)
{
    // Brackets may ride in the field, the value, the joiner or the fifth element, and must come
    // out the same. In BracketElement, "((" opens before A, ")" closes after B and ahead of that
    // row's AND, and ")AND" closes after C and joins, giving ((A OR B) AND C) AND 1 = :flt4. In
    // JoinerAndBracketInField the bracket after SalesType was never opened, so one is put at the
    // very start of the condition.
    const FilterCase cases[] = {
        {"SingleRow", list({row(s("N_Users.Id"), s("="), s("DEMO"))}), "N_Users.Id = :flt1", {Variant(s("DEMO"))}, ""},
        {"TwoRowsAnd",
         list(
             {row(s("N_Users.Id"), s("="), s("DEMO"), s("AND")), row(s("N_Users.Comp_id"), s("="), s("1"), Variant())}),
         "N_Users.Id = :flt1 AND N_Users.Comp_id = :flt2",
         {Variant(s("DEMO")), Variant(s("1"))},
         ""},
        {"BlanksInOperatorAndJoiner",
         list({row(s("D.Comp_Id"), s("="), s("1"), s(" AND")), row(s("D.IsGlobal"), s(" <>"), Variant(1), s(" AND")),
               row(s("D.GlobalNo"), s(" is"), s(" NULL"), s(""))}),
         "D.Comp_Id = :flt1 AND D.IsGlobal <> :flt2 AND D.GlobalNo IS NULL",
         {Variant(s("1")), Variant(1)},
         ""},
        {"QuotedValueLosesQuotes",
         list({row(s("Name"), s("LIKE"), s("'O''Neil%'"))}),
         "Name LIKE :flt1",
         {Variant(s("O'Neil%"))},
         ""},
        {"InListOfTexts",
         list({row(s("G.fItem_Id"), s("IN"), s("('A', 'B''C')"))}),
         "G.fItem_Id IN (:flt1, :flt2)",
         {Variant(s("A")), Variant(s("B'C"))},
         ""},
        {"InListOfNumbers",
         list({row(s("dv.WorkStatus"), s("in"), s("(0,1,-2)"))}),
         "dv.WorkStatus IN (:flt1, :flt2, :flt3)",
         {Variant(0LL), Variant(1LL), Variant(-2LL)},
         ""},
        {"BracketsInFieldAndLogic",
         list({row(s("(Price"), s(">="), s("10"), s("OR")), row(s("Price"), s("="), s("0"), s(") AND")),
               row(s("Kind"), s("="), s("1"))}),
         "(Price >= :flt1 OR Price = :flt2) AND Kind = :flt3",
         {Variant(s("10")), Variant(s("0")), Variant(s("1"))},
         ""},
        {"BracketElement",
         list({row(s("A"), s("="), s("1"), s("OR"), s("((")), row(s("B"), s("="), s("2"), s("AND"), s(")")),
               row(s("C"), s("="), s("3"), s(")AND")), row(s("1"), s("="), s("1"))}),
         "((A = :flt1 OR B = :flt2) AND C = :flt3) AND 1 = :flt4",
         {Variant(s("1")), Variant(s("2")), Variant(s("3")), Variant(1LL)},
         ""},
        {"OrderByInLastJoiner",
         list({row(s("N_Businessgroup.Comp_Id"), s("="), s("1"), s(" ORDER BY Name"))}),
         "N_Businessgroup.Comp_Id = :flt1",
         {Variant(s("1"))},
         "Name"},
        {"IsNotNullWithEmptyValue",
         list({row(s("G.sQuantity"), s(">"), s("0"), s("AND")), row(s("G.sQuantity"), s("IS NOT NULL"), Variant())}),
         "G.sQuantity > :flt1 AND G.sQuantity IS NOT NULL",
         {Variant(s("0"))},
         ""},
        {"ConvertOfAColumn",
         list({row(s("CONVERT(nvarchar(8),R.TaskStartTime,112)"), s("="), s("20240131"))}),
         "CONVERT(nvarchar(8), R.TaskStartTime, 112) = :flt1",
         {Variant(s("20240131"))},
         ""},
        {"DateTimeValueStored",
         list({row(s("D.DocDate"), s("<"), s("2024-02-01 10:00"))}),
         "D.DocDate < :flt1",
         {Variant(s("20240201 10:00:00"))},
         ""},
        {"JoinerInNextField",
         list({row(s("A"), s("="), s("1"), Variant()), row(s("OR (B"), s("="), s("2"), s(")"))}),
         "A = :flt1 OR (B = :flt2)",
         {Variant(s("1")), Variant(s("2"))},
         ""},
        {"ArrayInList",
         list({row(s("Id"), s("IN"), Variant(TVariantArray{Variant(s("x")), Variant(3)}))}),
         "Id IN (:flt1, :flt2)",
         {Variant(s("x")), Variant(3)},
         ""},
        // The print-form choice: brackets ride in the joiner "AND (" and in the value "NULL)".
        {"BracketInJoinerAndNullValue",
         list({row(s("F.PF_Type"), s("="), Variant(0), s("AND (")), row(s("F.SubDoc_Id"), s("="), s("2"), s("OR")),
               row(s("F.SubDoc_Id"), s("IS"), s("NULL)"), s("AND")),
               row(s("F.isLabelForm"), s("="), Variant(0), s(""))}),
         "F.PF_Type = :flt1 AND (F.SubDoc_Id = :flt2 OR F.SubDoc_Id IS NULL) AND F.isLabelForm = :flt3",
         {Variant(0), Variant(s("2")), Variant(0)},
         ""},
        // The price validity: the bracket element closes and joins (") AND"), the logic being empty.
        {"BracketElementCarriesTheJoiner",
         list({row(s("P.StartingDate"), s("<"), s("'20240131'"), s("OR"), s("(")),
               row(s("P.StartingDate"), s("IS"), Variant::Null(), s(""), s(") AND")),
               row(s("P.EndingDate"), s(">"), s("'20240131'"), s("OR"), s("( ")),
               row(s("P.EndingDate"), s("IS"), Variant::Null(), s(""), s(")"))}),
         "(P.StartingDate < :flt1 OR P.StartingDate IS NULL) AND (P.EndingDate > :flt2 OR P.EndingDate IS NULL)",
         {Variant(s("20240131")), Variant(s("20240131"))},
         ""},
        // The schedules: two opening brackets in the field, closing ones glued to the joiner.
        {"NestedBracketsInFieldAndJoiner",
         list({row(s("((S.StartDateTime"), s(">="), s("20240101"), s("AND")),
               row(s("S.StartDateTime"), s("<="), s("20240201"), s(")OR")),
               row(s("(S.EndDateTime"), s(">="), s("20240101"), s("AND")),
               row(s("S.EndDateTime"), s("<="), s("20240201"), s("))AND")), row(s("S.Comp_Id"), s("="), s("1"))}),
         "((S.StartDateTime >= :flt1 AND S.StartDateTime <= :flt2) OR (S.EndDateTime >= :flt3 AND S.EndDateTime <= "
         ":flt4)) AND S.Comp_Id = :flt5",
         {Variant(s("20240101")), Variant(s("20240201")), Variant(s("20240101")), Variant(s("20240201")),
          Variant(s("1"))},
         ""},
        // The line discounts: the customer's own rows close a bracket the whole condition opens.
        {"JoinerAndBracketInField",
         list({row(s("SalesCode"), s("="), s("K1"), s("AND")), row(s("SalesType"), s("="), Variant(0), s(")")),
               row(s("OR (SalesCode"), s("="), s("G1"), s("AND")), row(s("SalesType"), s("="), Variant(1), s(""))}),
         "(SalesCode = :flt1 AND SalesType = :flt2) OR (SalesCode = :flt3 AND SalesType = :flt4)",
         {Variant(s("K1")), Variant(0), Variant(s("G1")), Variant(1)},
         ""},
        // The item groups: the node and every node below it, the arguments bound.
        {"TreeSubquery",
         list({row(s("N_Item.ProductGroup_Id"), s("in (SELECT Id FROM fn_GetTreeRecursionItems("), s("'1',1,'0007'))"),
                   s(""))}),
         "N_Item.ProductGroup_Id IN (SELECT Id FROM fn_GetTreeRecursionItems(:flt1, :flt2, :flt3))",
         {Variant(s("1")), Variant(1LL), Variant(s("0007"))},
         ""},
        {"TreeSubqueryOfServiceGroups",
         list({row(s("N_Service.ServiceGroup_Id"), s("in (SELECT Id FROM fn_GetTreeRecursionItems("),
                   s("'1',2,'ТРАНСП'))"), s(""))}),
         "N_Service.ServiceGroup_Id IN (SELECT Id FROM fn_GetTreeRecursionItems(:flt1, :flt2, :flt3))",
         {Variant(s("1")), Variant(2LL), Variant(s("ТРАНСП"))},
         ""},
        {"PointBeforeTheName",
         list({row(s(".DocumentNo"), s("="), s("0000000042"))}),
         "DocumentNo = :flt1",
         {Variant(s("0000000042"))},
         ""},
        {"BracketedName", list({row(s("[Order]"), s("="), s("7"))}), "\"Order\" = :flt1", {Variant(s("7"))}, ""},
    };
    // The cases are independent: each builds a new filter, and none relies on the one before it.
    for (const FilterCase &c : cases) {
        SqlFilter f;
        try {
            // Only the building is inside the try, so a refusal is reported with the name of its
            // case.
            f = SqlBuildFilter(c.filter);
        } catch (const ESqlDialectError &e) {
            // Records the failure and goes on, so one refused filter does not hide the results of
            // the cases after it.
            ADD_FAILURE() << c.name << ": " << e.Message().toStdString();
            continue;
        }
        // Compared as exact text, so spacing and case count: " <>" loses its blank, "is" becomes
        // IS, and "in" becomes IN.
        EXPECT_EQ(f.condition, s(c.condition)) << c.name;
        EXPECT_EQ(f.orderBy, s(c.orderBy)) << c.name;
        // The loop below indexes both lists by the same i, so their sizes must agree first. A
        // mismatch ends the whole test, not just this case.
        ASSERT_EQ(f.params.named.size(), c.values.size()) << c.name;
        for (int i = 0; i < c.values.size(); ++i) {
            // Names count from 1 in the order of the values: index 0 is flt1. They carry no colon
            // here, while the condition writes :flt1.
            EXPECT_EQ(f.params.named[i].first, QStringLiteral("flt%1").arg(i + 1)) << c.name;
            // Compared as text, so a number 1 and a text "1" pass alike; the types written in the
            // table are not proved by this test.
            EXPECT_EQ(f.params.named[i].second.ToString(), c.values[i].ToString()) << c.name << " value " << i;
        }
    }
    // No filter at all is allowed and gives an empty condition, both for a null and for an unset
    // value. It is not an error like a filter that is no list.
    EXPECT_TRUE(SqlBuildFilter(Variant::Null()).condition.isEmpty());
    EXPECT_TRUE(SqlBuildFilter(Variant()).condition.isEmpty());
}

// A filter that must be refused, with a part of the message expected.
struct BadFilter {
    const char *name;
    Variant filter;
    // Long enough to tell which rule refused the filter, so a case cannot pass because some other
    // rule happened to catch it.
    const char *message;
};

// The rule is a list of what is allowed, not of what is forbidden. A field is a column with at
// most one qualifier, a plain number or the one accepted form of CONVERT, so a.b.c and Id + 0 are
// both refused. An operator outside the list is refused even if it is valid SQL, such as NOT IN or
// !=, although <> passes.
TEST(SqlFilter, RejectsWhatIsNotAColumnAnOperatorOrAJoiner)
{
    // Several texts break two rules, and the message shows which is tested first: "Id = 1; DROP
    // TABLE N_Users; --" is no column either, but is refused for its marker. Brackets are counted
    // along the way and at the end: "))" after A fails at once as closed but not opened, while a
    // single ")" in ") AND" fails as not balancing. That differs from the accepted case above,
    // where the closing bracket stands alone and the joiner begins the next field.
    const BadFilter cases[] = {
        {"InjectionInField", list({row(s("Id = 1; DROP TABLE N_Users; --"), s("="), s("1"))}),
         "comment marker or \";\""},
        {"ExpressionInField", list({row(s("Id + 0"), s("="), s("1"))}), "is not a column"},
        {"ConditionInField", list({row(s("Id = Id OR Id"), s("="), s("1"))}), "is not a column"},
        {"CommentInField", list({row(s("Id /* x */"), s("="), s("1"))}), "comment marker"},
        {"OtherFunction", list({row(s("UPPER(Name)"), s("="), s("A"))}), "the function UPPER is not allowed"},
        {"ConvertOfASubquery", list({row(s("CONVERT(nvarchar(8), (SELECT 1), 112)"), s("="), s("1"))}),
         "is not CONVERT"},
        {"ConvertWithExtra", list({row(s("CONVERT(nvarchar(8), D.DocDate, 112) + 1"), s("="), s("1"))}),
         "is not a column"},
        {"ThreePartName", list({row(s("a.b.c"), s("="), s("1"))}), "is not a column"},
        {"KeywordAsField", list({row(s("NULL"), s("IS"), s("NULL"))}), "is not a column"},
        {"NotEqualsOfOtherDialect", list({row(s("Id"), s("!="), s("1"))}), "the operator \"!=\" is not allowed"},
        {"NotIn", list({row(s("Id"), s("NOT IN"), s("(1)"))}), "the operator \"NOT IN\" is not allowed"},
        {"NotLike", list({row(s("Id"), s("NOT LIKE"), s("a"))}), "the operator \"NOT LIKE\" is not allowed"},
        {"ColumnInInList", list({row(s("Id"), s("IN"), s("(Id, 2)"))}), "only quoted texts and numbers"},
        {"CommentInInList", list({row(s("Id"), s("IN"), s("(1 -- )"))}), "must be written in brackets"},
        {"CommentInLogic", list({row(s("Id"), s("="), s("1"), s("AND --"))}), "comment marker"},
        {"BracketElementOpensAndJoins", list({row(s("A"), s("="), s("1"), Variant(), s("( AND"))}),
         "holds more than brackets"},
        {"TwoJoinersInLogicAndBrackets",
         list({row(s("A"), s("="), s("1"), s("OR"), s(") AND")), row(s("B"), s("="), s("2"))}),
         "both the logic and the bracket"},
        {"SubqueryInField", list({row(s("(SELECT Id FROM N_Users)"), s("="), s("1"))}), "is not a column"},
        {"FunctionNotAllowed", list({row(s("unicode(Name)"), s("="), s("1"))}), "the function unicode is not allowed"},
        {"StringInField", list({row(s("'a'"), s("="), s("a"))}), "is not a column"},
        {"UnknownOperator", list({row(s("Id"), s("= 1 OR 1 ="), s("1"))}),
         "the operator \"= 1 OR 1 =\" is not allowed"},
        {"TreeSubqueryOfAnUnknownKind",
         list({row(s("Id"), s("in (SELECT Id FROM fn_GetTreeRecursionItems("), s("'1',3,'2'))"))}),
         "the tree sub-query takes"},
        {"TreeSubqueryWithShortValue",
         list({row(s("Id"), s("in (SELECT Id FROM fn_GetTreeRecursionItems("), s("'1'))"))}),
         "the tree sub-query takes"},
        {"TreeSubqueryWithMoreInside",
         list({row(s("Id"), s("in (SELECT Id FROM fn_GetTreeRecursionItems("),
                   s("'1',1,'2') UNION SELECT Id FROM N_Users)"))}),
         "the tree sub-query takes"},
        {"TreeSubqueryWithComment",
         list({row(s("Id"), s("in (SELECT Id FROM fn_GetTreeRecursionItems("), s("'1',1,'2')) --"))}),
         "the tree sub-query takes"},
        {"OtherSubqueryOperator", list({row(s("Id"), s("in (SELECT Id FROM N_Users WHERE Id ="), s("'1')"))}),
         "sub-query operator"},
        {"ExpressionInInList", list({row(s("Id"), s("IN"), s("(1, (SELECT 2))"))}), "only quoted texts and numbers"},
        {"IsWithValue", list({row(s("Id"), s("is"), s("1"))}), "takes only NULL"},
        {"JoinerWithStatement", list({row(s("Id"), s("="), s("1"), s("; DELETE FROM N_Users"))}),
         "comment marker or \";\""},
        {"JoinerWithWords", list({row(s("Id"), s("="), s("1"), s("OR 1 = 1"))}),
         "is not AND, OR, brackets or ORDER BY"},
        {"OrderByExpression", list({row(s("Id"), s("="), s("1"), s("ORDER BY (SELECT 1)"))}), "is not a column"},
        {"MissingJoiner", list({row(s("A"), s("="), s("1")), row(s("B"), s("="), s("2"))}), "no AND or OR"},
        {"TrailingJoiner", list({row(s("A"), s("="), s("1"), s("AND"))}), "ends with AND"},
        {"UnbalancedBrackets", list({row(s("(A"), s("="), s("1"))}), "do not balance"},
        {"ClosedOnceTooOften", list({row(s("A"), s("="), s("1"), s(") AND")), row(s("B"), s("="), s("2"))}),
         "do not balance"},
        {"ClosedTooEarly", list({row(s("A"), s("="), s("1"), s(")) AND")), row(s("B"), s("="), s("2"))}),
         "closed that was not opened"},
        {"ShortRow", list({Variant(TVariantArray{Variant(s("A")), Variant(s("="))})}), "field, operator and value"},
        {"NotAList", Variant(s("A,=,1,")), "list of rows"},
        {"BadBracketElement", list({row(s("A"), s("="), s("1"), Variant(), s("(x"))}), "holds more than brackets"},
    };
    for (const BadFilter &c : cases) {
        try {
            // The result is dropped, since only the exception matters here.
            SqlBuildFilter(c.filter);
            // Reached only when nothing was thrown. ADD_FAILURE does not throw, so the loop goes
            // on with the next case.
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const ESqlDialectError &e) {
            // The full message is printed on a mismatch, which shows the rule that refused the
            // filter instead.
            EXPECT_TRUE(e.Message().contains(s(c.message))) << c.name << ": " << e.Message().toStdString();
        }
    }
}

// Joins text only; no database is needed, and the parameter names pass through unchanged.
TEST(SqlFilter, ComposesIntoTheSelect)
{
    // Condition and order may each be "", which leaves that part of the SELECT as it was.
    struct Compose {
        const char *select;
        const char *condition;
        const char *order;
        const char *out;
    };
    // An existing WHERE is put in brackets before the condition is added. Without them, X = 1 OR Y
    // = 2 AND A = :flt1 would let every row with X = 1 past the filter, as AND binds tighter than
    // OR. The condition goes ahead of GROUP BY and ORDER BY. A UNION is wrapped as a sub-query q,
    // so that the condition holds for both halves, and its ORDER BY moves outside. The WHERE and
    // SELECT inside brackets in the select text are left alone.
    const Compose cases[] = {
        {"SELECT * FROM T", "A = :flt1", "", "SELECT * FROM T WHERE A = :flt1"},
        {"SELECT * FROM T WHERE X = 1 OR Y = 2 ORDER BY Z", "A = :flt1", "",
         "SELECT * FROM T WHERE (X = 1 OR Y = 2) AND (A = :flt1) ORDER BY Z"},
        {"SELECT K, COUNT(*) FROM T GROUP BY K", "A = :flt1", "K DESC",
         "SELECT K, COUNT(*) FROM T WHERE A = :flt1 GROUP BY K ORDER BY K DESC"},
        {"SELECT A FROM T UNION ALL SELECT A FROM S ORDER BY A", "A = :flt1", "",
         "SELECT * FROM (SELECT A FROM T UNION ALL SELECT A FROM S) AS q WHERE A = :flt1 ORDER BY A"},
        {"SELECT TOP 1 ID FROM N_Item WHERE (SELECT 1) = 1", "", "ORDER BY Code",
         "SELECT TOP 1 ID FROM N_Item WHERE (SELECT 1) = 1 ORDER BY Code"},
    };
    // The order is accepted with or without its leading words: "K DESC" and "ORDER BY Code" both
    // give one ORDER BY.
    for (const Compose &c : cases)
        EXPECT_EQ(SqlComposeSelect(s(c.select), s(c.condition), s(c.order)), s(c.out)) << c.select;
    // The order becomes part of the SQL text and cannot be bound, so it is checked here as well,
    // even when there is no condition.
    EXPECT_THROW(SqlComposeSelect(QStringLiteral("SELECT * FROM T"), QString(), QStringLiteral("Name; DROP TABLE T")),
                 ESqlDialectError);
    // The check also returns the text in one form: the leading ORDER BY is taken off, asc becomes
    // ASC, and a column given by its position, 2, is kept.
    EXPECT_EQ(SqlCheckOrderBy(QStringLiteral("ORDER BY N_Item.Code asc, 2")), QStringLiteral("N_Item.Code ASC, 2"));
}

// Shows that the built text really runs and that the parameter names in it match the values passed
// along.
TEST(SqlFilter, FilteredReadsOnTheDemoDatabase)
{
    // No guard is set on this connection, so the filter alone decides which rows come back.
    Database db;
    db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
    // The table and field texts go into the SELECT as they stand; only the filter is checked and
    // bound. The condition and f.params must come from the same SqlFilter, or :flt1 would have no
    // value or the wrong one. The two texts are given to arg() in one call, so a % sign inside the
    // first is not taken for a place mark.
    auto read = [&](const QString &table, const QString &fields, const Variant &filter) {
        const SqlFilter f = SqlBuildFilter(filter);
        return db.Execute(
            SqlComposeSelect(QStringLiteral("SELECT %1 FROM %2").arg(fields, table), f.condition, f.orderBy), f.params);
    };
    // The business groups of a company ordered by name, as the calendar screen asks.
    const SqlResult groups = read(QStringLiteral("N_Businessgroup"), QStringLiteral("ID,Name"),
                                  list({row(s("N_Businessgroup.Comp_Id"), s("="), s("1"), s(" ORDER BY Name"))}));
    // Stops here if the count is wrong, before a row is read by index.
    ASSERT_EQ(groups.rows.size(), 3);
    // Column 1 is Name. This group comes first only if the order taken from the joiner has reached
    // the SELECT.
    EXPECT_EQ(groups.rows[0][1].ToString(), s("Магазин Варна"));
    // A value holding SQL stays a value.
    const SqlResult none =
        read(QStringLiteral("N_Users"), QStringLiteral("Id"), list({row(s("N_Users.Id"), s("="), s("x' OR '1'='1"))}));
    // Pasted between quotes, this value would end the text early and add a condition that is true
    // for every user. Bound, it is compared whole with the id and matches none.
    EXPECT_TRUE(none.rows.isEmpty());
    // Case-insensitive Cyrillic LIKE through a bound value; the user reads of the session.
    const SqlResult emp =
        read(QStringLiteral("N_Employee"), QStringLiteral("Name"),
             list({row(s("Name"), s("LIKE"), s("%ПЕТРОВ%"), s("AND")), row(s("Comp_Id"), s("="), s("'1'"))}));
    // The pattern is in capitals while the stored name is not, so a LIKE that ignored case only
    // for Latin letters would find nothing. The company value '1' also has to lose its quotes to
    // match.
    ASSERT_EQ(emp.rows.size(), 1);
    EXPECT_EQ(emp.rows[0][0].ToString(), s("Иван Петров Георгиев"));
    // The login's join text with a quoted id, as the automatic login reads the object and company names.
    const SqlResult names =
        read(QStringLiteral("N_Company LEFT JOIN N_Businessgroup ON N_Businessgroup.Comp_Id = N_Company.Id AND "
                            "N_Businessgroup.Id = '2'"),
             QStringLiteral("N_Businessgroup.Name,N_Company.Name"), list({row(s("N_Company.Id"), s("="), s("1"))}));
    // The join condition sits in the table text, so it limits the groups joined and not the
    // companies; the filter then leaves the one row of company 1.
    ASSERT_EQ(names.rows.size(), 1);
    // Both columns are called Name, so they are read by position: the group first, then the
    // company.
    EXPECT_EQ(names.rows[0][0].ToString(), s("Склад Пловдив"));
    EXPECT_EQ(names.rows[0][1].ToString(), s("Демо Трейд ООД"));
    // "1" = "2" opens on no row; IN over the users.
    EXPECT_TRUE(
        read(QStringLiteral("N_Users"), QStringLiteral("Id"), list({row(s("1"), s("="), s("2"))})).rows.isEmpty());
    // Two ids give three rows, so an id alone does not stand for a single row of this table.
    EXPECT_EQ(read(QStringLiteral("N_Users"), QStringLiteral("Id"), list({row(s("Id"), s("IN"), s("('demo','ivan')"))}))
                  .rows.size(),
              3);
}

}   // namespace
}
