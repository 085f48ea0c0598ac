/*
 * Pins down how SQL Server text is turned into SQLite text and into the plan the server runs, and
 * how date texts are read and written. SqlTranslate gets a text and a lookup of routine names and
 * returns a SqlPlan, whose statements carry the translated text, variable values, table functions,
 * procedure arguments and the branches of an IF. Two tables drive the parameterized suites, one of
 * texts that translate and one of texts that must be refused, while the remaining tests look
 * inside the plan. The tests share only constant tables and a lookup without state, so they may
 * run in any order.
 */
#include "appserver/dialect/SqlDateText.h"
#include "appserver/dialect/SqlDialect.h"

#include "testkit/Print.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SqlDialectTestUnit {

namespace {

// Routine names the translator is told about.
class Names : public ISqlRoutineNames {
public:
    // The kind decides where a name may stand: a procedure after exec or alone at the start, a
    // table function in FROM or JOIN, a scalar function as a value. A name that gets None is
    // refused where a routine is needed, which the usp_Nothing and fn_Nothing cases rely on.
    SqlRoutineKind RoutineKind(const QString &name) const override
    {
        // The text may spell a routine in any case, so the names compared below must be written in
        // lower case or they never match.
        const QString n = name.toLower();
        if (n == QLatin1String("usp_getusersettings") || n == QLatin1String("usp_getnextserieno"))
            return SqlRoutineKind::Procedure;
        if (n == QLatin1String("fn_getformstostart")) return SqlRoutineKind::TableFunction;
        if (n == QLatin1String("fn_treeownerkey")) return SqlRoutineKind::ScalarFunction;
        return SqlRoutineKind::None;
    }
};

// Translates a text that must give exactly one statement and returns its SQLite text. EXPECT does
// not stop the test, so when there are more statements the first is still compared and its text
// appears beside the failed count.
QString one(const QString &sql)
{
    const SqlPlan plan = SqlTranslate(sql, Names());
    EXPECT_EQ(plan.statements.size(), 1);
    return plan.statements.first().sql();
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct Case {
    const char *name;
    const char *in;
    const char *out;
};

class Translation : public ::testing::TestWithParam<Case> {};

TEST_P(Translation, GivesSqliteText)
{
    // The comparison is exact, blanks included. The cases hold Cyrillic literals in UTF-8, which a
    // Latin-1 conversion would garble.
    EXPECT_EQ(one(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// Several cases come in pairs that show where a rule stops. TOP n becomes LIMIT n at the end of
// the query it belongs to, so in the sub-query LIMIT 1 lands before the closing bracket and not
// after C = 2. A plus turns into || beside a string literal, but Price + 1 stays. LEFT( is a
// function, LEFT JOIN is not. '2024-01-31' is rewritten as a date, while '20241332' has month 13
// and stays an ordinary text.
const Case kCases[] = {
    {"NoLockHintDropped", "SELECT Id FROM N_Users WITH(NOLOCK) WHERE Id = 'A'",
     "SELECT Id FROM N_Users WHERE Id = 'A'"},
    {"NoLockHintGluedToJoin", "SELECT a.Id FROM A a WITH(NOLOCK)INNER JOIN B WITH (NOLOCK, READPAST)ON B.Id = a.Id",
     "SELECT a.Id FROM A a INNER JOIN B ON B.Id = a.Id"},
    {"BareNoLock", "SELECT Id FROM T (NOLOCK) WHERE A = 1", "SELECT Id FROM T WHERE A = 1"},
    {"TopNumber", "SELECT TOP 1 Id, Name FROM N_Company ORDER BY Name",
     "SELECT Id, Name FROM N_Company ORDER BY Name LIMIT 1"},
    {"TopInBrackets", "SELECT DISTINCT TOP(5) Make_id FROM R_VINTemplet WHERE x = 1",
     "SELECT DISTINCT Make_id FROM R_VINTemplet WHERE x = 1 LIMIT 5"},
    {"TopInSubquery", "SELECT Id FROM A WHERE B_Id = (SELECT TOP 1 Id FROM B ORDER BY D DESC) AND C = 2",
     "SELECT Id FROM A WHERE B_Id = (SELECT Id FROM B ORDER BY D DESC LIMIT 1) AND C = 2"},
    {"DbNameStays", "SELECT DB_Name() As DBName", "SELECT DB_Name() As DBName"},
    {"DboPrefixDropped", "SELECT * FROM dbo.N_Item", "SELECT * FROM N_Item"},
    {"NationalString", "SELECT * FROM T WHERE Name = N'Демо'", "SELECT * FROM T WHERE Name = 'Демо'"},
    {"IsNullBecomesIfNull", "SELECT ISNULL(Price, 0) FROM T", "SELECT ifnull(Price, 0) FROM T"},
    {"LeftFunctionVsLeftJoin", "SELECT LEFT(Name, 3) FROM A LEFT JOIN B ON B.Id = A.Id",
     "SELECT sqlserver_left(Name, 3) FROM A LEFT JOIN B ON B.Id = A.Id"},
    {"ConvertWithStyle", "SELECT CONVERT(nvarchar(8), D.TaskStartTime, 112) FROM D",
     "SELECT sqlserver_convert('nvarchar(8)', D.TaskStartTime, 112) FROM D"},
    {"CastAs", "SELECT CAST(CAST(U.Price As decimal(38,2)) as nvarchar(40)) FROM U",
     "SELECT sqlserver_convert('nvarchar(40)', sqlserver_convert('decimal(38,2)', U.Price)) FROM U"},
    {"DateAddPartQuoted", "SELECT DATEADD(day, -1, GETDATE())", "SELECT dateadd('day', -1, GETDATE())"},
    {"StringConcatenation", "SELECT 'Фирма: ' + Name FROM N_Company", "SELECT 'Фирма: ' || Name FROM N_Company"},
    {"NumericPlusStays", "SELECT Price + 1 FROM T", "SELECT Price + 1 FROM T"},
    {"IsoDateLiteral", "SELECT * FROM D WHERE DocDate >= '2024-01-31'", "SELECT * FROM D WHERE DocDate >= '20240131'"},
    {"ClientDateLiteralKept", "SELECT * FROM D WHERE DocDate < '20240201'",
     "SELECT * FROM D WHERE DocDate < '20240201'"},
    {"DateTimeLiteral", "UPDATE D SET T = '20240131 9:05' WHERE Id = 1",
     "UPDATE D SET T = '20240131 09:05:00' WHERE Id = 1"},
    {"NotADateLiteral", "SELECT * FROM N_Item WHERE Code = '20241332'", "SELECT * FROM N_Item WHERE Code = '20241332'"},
    {"DeleteWithoutFrom", "DELETE D_SaleHeader WHERE id = '5'", "DELETE FROM D_SaleHeader WHERE id = '5'"},
    {"InsertWithoutInto", "INSERT D_Plan(Id, Qty) VALUES ('1', 2)", "INSERT INTO D_Plan(Id, Qty) VALUES ('1', 2)"},
    {"InsertSelect", "INSERT INTO T (A) SELECT TOP 2 A FROM S", "INSERT INTO T (A) SELECT A FROM S LIMIT 2"},
    {"ScalarServerFunction", "SELECT dbo.fn_TreeOwnerKey('AB', '1', '2')", "SELECT fn_TreeOwnerKey('AB', '1', '2')"},
    {"CaseElseEndInsideStatement", "SELECT CASE WHEN A = 1 THEN 'x' ELSE 'y' END AS K FROM T",
     "SELECT CASE WHEN A = 1 THEN 'x' ELSE 'y' END AS K FROM T"},
    {"QuotedIdentifiers", "SELECT [Name] FROM [dbo].[N_Company]", "SELECT \"Name\" FROM \"N_Company\""},
    {"CommentsDropped", "SELECT Id -- the key\nFROM T /* all */", "SELECT Id FROM T"},
    {"TruncateTable", "TRUNCATE TABLE D_Import", "DELETE FROM D_Import"},
};

// The name generator makes a failure read Dialect/Translation.GivesSqliteText/TopNumber; without
// it the cases would be numbered, and the numbers would shift whenever a case is inserted.
INSTANTIATE_TEST_SUITE_P(Dialect, Translation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// Here too the name must be a unique, valid test name, because the suite below builds its test
// names from it.
struct ErrorCase {
    const char *name;
    const char *in;
    const char *message;   // part of the error text
};

class Rejection : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Rejection, NamesTheConstruct)
{
    // A plain EXPECT_THROW would not show the message, and the message is what is tested. FAIL
    // records the failure and returns without throwing, so the handler below does not see it. An
    // exception of another type is not caught here and fails the test.
    try {
        SqlTranslate(QString::fromUtf8(GetParam().in), Names());
        FAIL() << "no error for " << GetParam().in;
    } catch (const ESqlDialectError &e) {
        // Only a part has to match, so the wording around the named construct may change freely.
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().message))) << e.Message().toStdString();
    }
}

// Each message must name the construct as the text spells it: the second DECLARE of @x is written
// @X and is reported as @X, which also shows that variable names ignore case. SET accepts a
// constant only, so 1 + 2, GETDATE(), another variable and a sub-query are all refused. As soon as
// a batch holds a DECLARE, every variable must be declared ahead of its use, even when its own
// DECLARE follows later.
const ErrorCase kErrors[] = {
    {"OuterApply", "SELECT a.ID FROM A a OUTER APPLY fn_X(a.ID) x", "Unsupported SQL construct: OUTER APPLY"},
    {"AssignmentInSelect", "DECLARE @x int SELECT @x = 1", "assignment to the variable @x inside a statement"},
    {"AssignmentInUpdate", "DECLARE @x int UPDATE T SET A = 1, @x = A", "assignment to the variable @x"},
    {"TableVariable", "DECLARE @t TABLE (Id int) SELECT 1", "DECLARE of the table variable @t"},
    {"Cursor", "DECLARE @c CURSOR FOR SELECT Id FROM T", "DECLARE of the cursor @c"},
    {"OtherType", "DECLARE @x xml SELECT 1", "DECLARE of the variable @x as xml"},
    {"DeclaredTwice", "DECLARE @x int DECLARE @X int SELECT 1", "The variable @X is declared twice"},
    {"SetFromSubQuery", "DECLARE @x int SET @x = (SELECT MAX(Id) FROM T) SELECT @x",
     "SET of the variable @x from a sub-query"},
    {"SetFromExpression", "DECLARE @x int SET @x = 1 + 2 SELECT @x", "SET of the variable @x to an expression"},
    {"SetFromVariable", "DECLARE @x int, @y int SET @x = @y SELECT @x", "SET of the variable @x to an expression"},
    {"SetFromFunction", "DECLARE @x datetime SET @x = GETDATE() SELECT @x", "SET of the variable @x to an expression"},
    {"DeclareWithSubQuery", "DECLARE @x int = (SELECT 1) SELECT @x", "SET of the variable @x from a sub-query"},
    {"SetUndeclared", "SET @x = 1 SELECT 1", "SET of the variable @x without DECLARE"},
    {"UsedUndeclared", "DECLARE @x int SET @x = 1 SELECT * FROM T WHERE A = @y",
     "the variable @y is used without DECLARE"},
    {"UsedBeforeDeclare", "SELECT @x DECLARE @x int", "the variable @x is used without DECLARE"},
    {"UndeclaredArgument", "DECLARE @x int SELECT * FROM fn_GetFormsToStart(@z, '1', 'A')",
     "@z is used without DECLARE"},
    {"UndeclaredExecArgument", "DECLARE @x int exec usp_GetUserSettings @u, '1'", "@u is used without DECLARE"},
    {"SetInsideIf", "DECLARE @x int IF EXISTS (SELECT 1) SET @x = 1 SELECT @x", "SET of the variable @x inside IF"},
    {"NotAnInt", "DECLARE @x int SET @x = 'abc' SELECT @x", "The value 'abc' of the variable @x is no INT"},
    {"TempTable", "SELECT * FROM #tmp", "temporary table #tmp"},
    {"SelectInto", "SELECT Id INTO Copy FROM T", "SELECT ... INTO"},
    {"UpdateTop", "UPDATE TOP(1) D_PurchaseLine SET A = 1", "TOP in UPDATE"},
    {"TopPercent", "SELECT TOP 10 PERCENT * FROM T", "TOP ... PERCENT"},
    {"TopInUnionMember", "SELECT TOP 1 A FROM T UNION SELECT B FROM S", "TOP in a member of UNION"},
    {"SystemCatalogue", "Select name from sysobjects where Type = 'U'", "SYSOBJECTS"},
    {"IdentityVariable", "SELECT @@IDENTITY", "system variable @@IDENTITY"},
    {"UnknownProcedure", "exec usp_Nothing 1", "Unknown server procedure: usp_Nothing"},
    {"UnknownFunction", "SELECT * FROM fn_Nothing('1')", "Unknown server function: fn_Nothing"},
    {"NamedArgument", "exec usp_GetUserSettings @User = 'A', @Comp = '1'", "named argument @User"},
    {"DynamicExec", "EXEC('SELECT 1')", "EXEC of dynamic SQL text"},
    {"ColumnArgumentOfTableFunction", "SELECT * FROM fn_GetFormsToStart(T.Comp, '1', 'A')", "must be constants"},
    {"PositionalArgumentOfTableFunction", "SELECT * FROM fn_GetFormsToStart(?, '1', 'A')", "must be constants"},
    {"NamedArgumentOfTableFunction", "SELECT * FROM fn_GetFormsToStart(@Comp = '1', '1', 'A')", "named argument @Comp"},
    {"TableFunctionAsValue", "SELECT fn_GetFormsToStart('1', '1', 'A')", "can only stand in FROM or JOIN"},
    {"TransactionInBatch", "BEGIN TRAN UPDATE T SET A = 1 COMMIT", "BEGIN TRAN inside a batch"},
    {"IfWithOtherCondition", "IF 1 = 1 UPDATE T SET A = 1", "IF with a condition other than"},
    {"ForXml", "SELECT Id FROM T FOR XML AUTO", "FOR XML"},
    {"UnterminatedString", "SELECT 'abc", "Unterminated string literal"},
    {"SetOption", "SET ANSI_NULLS OFF", "SET ANSI_NULLS"},
};

INSTANTIATE_TEST_SUITE_P(Dialect, Rejection, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase> &i) { return std::string(i.param.name); });

// DECLARE and SET make no statement: each statement after them carries the values of the variables it reads (as
// bound values; its text keeps the variable's name), converted to the declared type.
TEST(SqlDialect, DeclaredVariablesGoWithTheStatementsThatReadThem)
{
    // The batch sets the same variable twice, the second time as @PSQLTYPE, with a SELECT after
    // each. This shows that a statement gets the value valid at its place in the batch, not the
    // last one assigned.
    const SqlPlan plan = SqlTranslate(
        QStringLiteral(
            "DECLARE @pSQLType INT   \r\nSET @pSQLType = '1'   \r\n"
            "SELECT Id FROM S_SynchNodes WHERE (@pSQLType IS NOT NULL and @pSQLType = SQLType) "
            "OR (@pSQLType IS NULL)\r\n"
            "SET @PSQLTYPE = NULL\r\n"
            "DECLARE @d datetime = '2024-01-31', @s nvarchar(20) = 5, @m money, @b bit = -3, @f float = '2.5'\r\n"
            "SELECT @pSQLType, @d, @s, @m, @b, @f FROM T\r\n"
            "IF EXISTS (SELECT 1 FROM T WHERE A = @s) SELECT * FROM fn_GetFormsToStart(@s, '1', 'A')\r\n"
            "exec usp_GetUserSettings @s, @d"),
        Names());
    // Two SELECTs, the IF and the exec make four. ASSERT stops the test here, because the indexes
    // below would run past the end of a shorter list.
    ASSERT_EQ(plan.statements.size(), 4);
    // Writes each variable as name=literal. The quotes make the converted type visible: '1'
    // assigned to an INT shows as 1, and 5 assigned to an nvarchar shows as '5'.
    auto vars = [](const SqlPlanStatement &st) {
        QStringList out;
        for (const auto &v : st.variables)
            out << v.first + u'=' + (v.second.IsNull() ? QStringLiteral("NULL") : SqlLiteral(v.second));
        return out;
    };
    EXPECT_EQ(plan.statements[0].sql(),
              QStringLiteral("SELECT Id FROM S_SynchNodes WHERE (@pSQLType IS NOT NULL and "
                             "@pSQLType = SQLType) OR (@pSQLType IS NULL)"));
    // The text names @pSQLType three times, but the list holds it once.
    EXPECT_EQ(vars(plan.statements[0]), QStringList{QStringLiteral("@pSQLType=1")});
    // The declared type shapes each value: the datetime takes the stored form 20240131, @m was
    // never set and is NULL, a bit turns the nonzero -3 into 1, and the float reads '2.5' as a
    // number.
    EXPECT_EQ(vars(plan.statements[1]),
              (QStringList{QStringLiteral("@pSQLType=NULL"), QStringLiteral("@d='20240131'"), QStringLiteral("@s='5'"),
                           QStringLiteral("@m=NULL"), QStringLiteral("@b=1"), QStringLiteral("@f=2.5")}));
    EXPECT_EQ(plan.statements[2].kind, SqlPlanStatement::IfExists);
    // The condition and the statement in the branch each carry their own list, so either has its
    // values at hand without looking at the other.
    EXPECT_EQ(vars(plan.statements[2]), QStringList{QStringLiteral("@s='5'")});
    ASSERT_EQ(plan.statements[2].thenBranch.size(), 1);
    EXPECT_EQ(vars(plan.statements[2].thenBranch[0]), QStringList{QStringLiteral("@s='5'")});
    ASSERT_EQ(plan.statements[2].thenBranch[0].functions.size(), 1);
    // An argument given by a variable keeps the variable's name in argParams, which ties it to the
    // value carried in the statement's variables.
    EXPECT_EQ(plan.statements[2].thenBranch[0].functions[0].argParams[0], QStringLiteral("@s"));
    EXPECT_EQ(plan.statements[3].kind, SqlPlanStatement::Exec);
    ASSERT_EQ(plan.statements[3].args.size(), 2);
    // For exec the values already stand in the arguments: @s arrives as the text 5, and @d in the
    // stored date form.
    EXPECT_EQ(plan.statements[3].args[0].ToString(), QStringLiteral("5"));
    EXPECT_EQ(plan.statements[3].args[1].ToString(), QStringLiteral("20240131"));
    // Without DECLARE in the batch a name stays a parameter its caller binds.
    const SqlPlan plain = SqlTranslate(QStringLiteral("SELECT Name FROM N_Company WHERE Id = @Comp_Id"), Names());
    ASSERT_EQ(plain.statements.size(), 1);
    // An empty list tells that the translator supplies no value for @Comp_Id.
    EXPECT_TRUE(plain.statements[0].variables.isEmpty());
    // Where a single composed statement is expected, variables are no use.
    EXPECT_THROW(SqlTranslateStatement(QStringLiteral("DECLARE @x int SET @x = 1 SELECT @x"), Names()),
                 ESqlDialectError);
}

TEST(SqlDialect, ExecCallsTheProcedureWithConstantArguments)
{
    // The call mixes the constant forms that must be understood: the dbo. prefix and the N before
    // a string are dropped, and the minus belongs to the number, so -5 is one argument.
    const SqlPlan plan =
        SqlTranslate(QStringLiteral("exec dbo.usp_GetUserSettings 'DEMO', N'1', -5, 2.5, NULL"), Names());
    ASSERT_EQ(plan.statements.size(), 1);
    const SqlPlanStatement &st = plan.statements.first();
    EXPECT_EQ(st.kind, SqlPlanStatement::Exec);
    EXPECT_EQ(st.procedure, QStringLiteral("usp_GetUserSettings"));
    ASSERT_EQ(st.args.size(), 5);
    EXPECT_EQ(st.args[0].ToString(), QStringLiteral("DEMO"));
    EXPECT_EQ(st.args[1].ToString(), QStringLiteral("1"));
    EXPECT_EQ(st.args[2].ToInt(), -5);
    EXPECT_DOUBLE_EQ(st.args[3].ToDouble(), 2.5);
    // NULL is an argument with a place of its own; dropping it would leave four.
    EXPECT_TRUE(st.args[4].IsNull());
}

TEST(SqlDialect, BareProcedureCallIsAnExec)
{
    // No EXEC stands in the text. The first word is taken as a call because the lookup knows it as
    // a procedure.
    const SqlPlan plan = SqlTranslate(QStringLiteral("usp_GetNextSerieNo 'INV', '1'"), Names());
    ASSERT_EQ(plan.statements.size(), 1);
    EXPECT_EQ(plan.statements.first().kind, SqlPlanStatement::Exec);
    EXPECT_EQ(plan.statements.first().args.size(), 2);
}

TEST(SqlDialect, IfExistsUpdateElseInsertOfTheUserSettingsWriter)
{
    // The text the data module writes, pieces joined without blanks.
    const QString sql =
        QStringLiteral("IF Exists (Select Id from s_UserSettings where Id = 'DEMO' and Comp_Id = '1')"
                       "Update s_UserSettings Set settings = '<a x=''1''/>',C_dateTime='20240131', "
                       "C_Businessgroup_Id='2', C_User_Id='DEMO'"
                       "where Id = 'DEMO' and Comp_Id = '1'"
                       "ELSE insert into s_UserSettings values ('DEMO','1','<a/>','2','DEMO','20240131')");
    // The pieces meet as '1')Update, 'DEMO'where and '1'ELSE. A closing quote or bracket must end
    // its token, so that the keyword behind it is still recognised.
    const SqlPlan plan = SqlTranslate(sql, Names());
    ASSERT_EQ(plan.statements.size(), 1);
    const SqlPlanStatement &st = plan.statements.first();
    EXPECT_EQ(st.kind, SqlPlanStatement::IfExists);
    EXPECT_FALSE(st.negate);
    // For an IF, sql() gives the SELECT inside EXISTS without its brackets; negate tells apart IF
    // EXISTS and IF NOT EXISTS.
    EXPECT_EQ(st.sql(), QStringLiteral("Select Id from s_UserSettings where Id = 'DEMO' and Comp_Id = '1'"));
    ASSERT_EQ(st.thenBranch.size(), 1);
    ASSERT_EQ(st.elseBranch.size(), 1);
    // The doubled quotes inside the XML text must not end the literal. A blank is added only where
    // 'DEMO' and where touched; the comma before C_dateTime stays glued as written.
    EXPECT_EQ(st.thenBranch.first().sql(),
              QStringLiteral(
                  "Update s_UserSettings Set settings = '<a x=''1''/>',C_dateTime='20240131', C_Businessgroup_Id='2', "
                  "C_User_Id='DEMO' where Id = 'DEMO' and Comp_Id = '1'"));
    EXPECT_EQ(st.elseBranch.first().sql(),
              QStringLiteral("insert into s_UserSettings values ('DEMO','1','<a/>','2','DEMO','20240131')"));
}

TEST(SqlDialect, BatchWithoutSemicolonsSplitsAtStatementWords)
{
    // Two SELECTs follow the INSERT. The first is its source of rows and belongs to it, the second
    // starts a statement of its own, so the batch makes four statements and not five.
    const SqlPlan plan = SqlTranslate(QStringLiteral("UPDATE A SET X = 1 WHERE Id = 2 DELETE B WHERE Id = 3 "
                                                     "INSERT INTO C (Id) SELECT Id FROM D SELECT COUNT(*) FROM C"),
                                      Names());
    ASSERT_EQ(plan.statements.size(), 4);
    EXPECT_EQ(plan.statements[0].sql(), QStringLiteral("UPDATE A SET X = 1 WHERE Id = 2"));
    EXPECT_EQ(plan.statements[1].sql(), QStringLiteral("DELETE FROM B WHERE Id = 3"));
    EXPECT_EQ(plan.statements[2].sql(), QStringLiteral("INSERT INTO C (Id) SELECT Id FROM D"));
    EXPECT_EQ(plan.statements[3].sql(), QStringLiteral("SELECT COUNT(*) FROM C"));
    // RequestValue with ID 0 depends on this flag: it refuses a plan that is not a single
    // statement returning rows.
    EXPECT_TRUE(plan.statements[3].returnsRows);
    EXPECT_FALSE(plan.statements[0].returnsRows);
}

TEST(SqlDialect, IfNotExistsWithBlocksAndNoCount)
{
    const SqlPlan plan = SqlTranslate(QStringLiteral("SET NOCOUNT ON; IF NOT EXISTS (SELECT 1 FROM T WHERE Id = 1) "
                                                     "BEGIN INSERT INTO T (Id) VALUES (1); UPDATE S SET N = N + 1 END "
                                                     "ELSE BEGIN DELETE FROM T WHERE Id = 1 END"),
                                      Names());
    // SET NOCOUNT ON leaves no statement behind, so the IF is the only one.
    ASSERT_EQ(plan.statements.size(), 1);
    const SqlPlanStatement &st = plan.statements.first();
    EXPECT_TRUE(st.negate);
    ASSERT_EQ(st.thenBranch.size(), 1);
    // BEGIN ... END becomes one Block in the branch, and the statements inside it sit in the
    // Block's own thenBranch. That is why the branch has size 1 and the level below it size 2.
    EXPECT_EQ(st.thenBranch.first().kind, SqlPlanStatement::Block);
    EXPECT_EQ(st.thenBranch.first().thenBranch.size(), 2);
    ASSERT_EQ(st.elseBranch.size(), 1);
    // A block around a single statement is not flattened: the DELETE is also found one level down.
    EXPECT_EQ(st.elseBranch.first().thenBranch.size(), 1);
}

TEST(SqlDialect, TableFunctionInFromBecomesNamedRows)
{
    const SqlPlan plan = SqlTranslate(
        QStringLiteral("SELECT Form_id, Filter FROM dbo.fn_GetFormsToStart('1', '2', 'DEMO') WHERE ShowModal = 0"),
        Names());
    const SqlPlanStatement &st = plan.statements.first();
    ASSERT_EQ(st.functions.size(), 1);
    EXPECT_EQ(st.functions.first().name, QStringLiteral("fn_GetFormsToStart"));
    EXPECT_EQ(st.functions.first().args.size(), 3);
    // The call is replaced by the name of a row source, and the function with its arguments moves
    // to functions. As the text gave no alias, the function's own name is added as one, so columns
    // qualified with it can still be resolved.
    EXPECT_EQ(
        st.sql(),
        QStringLiteral("SELECT Form_id, Filter FROM fn_GetFormsToStart__1 AS fn_GetFormsToStart WHERE ShowModal = 0"));

    const SqlPlan aliased = SqlTranslate(
        QStringLiteral("SELECT f.Form_id FROM A JOIN fn_GetFormsToStart('1','2','X') f ON f.Form_id = A.Id"), Names());
    // With an alias in the text none is added, and f.Form_id keeps its meaning.
    EXPECT_EQ(aliased.statements.first().sql(),
              QStringLiteral("SELECT f.Form_id FROM A JOIN fn_GetFormsToStart__1 f ON f.Form_id = A.Id"));

    // A bound parameter stands for an argument given with the statement; constants keep no parameter name.
    const SqlPlan bound = SqlTranslate(
        QStringLiteral("SELECT Id FROM T WHERE G IN (SELECT Id FROM fn_GetFormsToStart(:flt1, 2, @Comp_Id))"), Names());
    ASSERT_EQ(bound.statements.first().functions.size(), 1);
    // argParams runs parallel to args, so the constant 2 must keep its place in it; otherwise
    // @Comp_Id would move to the wrong argument.
    EXPECT_EQ(bound.statements.first().functions.first().argParams, QStringList({":flt1", "", "@Comp_Id"}));
    EXPECT_EQ(bound.statements.first().functions.first().args[1].ToInt(), 2);
}

TEST(SqlDialect, LiteralsOfValues)
{
    EXPECT_EQ(SqlLiteral(Variant::Null()), QStringLiteral("NULL"));
    EXPECT_EQ(SqlLiteral(Variant(QStringLiteral("O'Neil"))), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(SqlLiteral(Variant(true)), QStringLiteral("1"));
    EXPECT_EQ(SqlLiteral(Variant(-42)), QStringLiteral("-42"));
    // A Currency counts ten-thousandths, so the raw -12345 is -1.2345.
    EXPECT_EQ(SqlLiteral(Variant(Currency::fromRaw(-12345))), QStringLiteral("-1.2345"));
    // The .0 keeps the value a floating-point number in SQLite. Written as 2 it would be an
    // integer, and dividing two integers there cuts off the fraction.
    EXPECT_EQ(SqlLiteral(Variant(2.0)), QStringLiteral("2.0"));
    TDateTime d;
    ASSERT_TRUE(SqlParseDateTime(QStringLiteral("20240131 10:30:00"), d));
    EXPECT_EQ(SqlLiteral(Variant(d)), QStringLiteral("'20240131 10:30:00'"));
    // An array has no SQL literal, so it raises an error instead of yielding some text.
    EXPECT_THROW(SqlLiteral(VarArrayOf({Variant(1)})), ESqlDialectError);
}

struct DateCase {
    const char *text;
    const char *stored;   // empty: not a date-time text
};

TEST(SqlDateText, ReadsTheClientFormsAndWritesTheStoredForm)
{
    // A date without a time is stored without one; a time is padded and completed, so 7:05 becomes
    // 07:05:00 and .5 becomes .500. The refused texts each break one rule: 2023 has no 29
    // February, 1752 lies before the first year of SQL Server's datetime, 2024-0131 mixes both
    // date forms, and the hour 24 does not exist.
    const DateCase cases[] = {
        {"20240131", "20240131"},
        {"2024-01-31", "20240131"},
        {"2024-01-31T23:59:58", "20240131 23:59:58"},
        {"20240229 7:05", "20240229 07:05:00"},
        {"2024-02-29 10:00:00.5", "20240229 10:00:00.500"},
        {"20230229", ""},
        {"17521231", ""},
        {"2024-0131", ""},
        {"20240131 24:00", ""},
        {"abc", ""},
    };
    // All rows run in one test, so the text is added to the failure to tell which row it was.
    for (const DateCase &c : cases)
        EXPECT_EQ(SqlNormalizeDateLiteral(QString::fromLatin1(c.text)), QString::fromLatin1(c.stored)) << c.text;
}

TEST(SqlDateText, DaysSince1899RoundTrip)
{
    TDateTime d;
    ASSERT_TRUE(SqlParseDateTime(QStringLiteral("18991230"), d));
    // Day 0 is 1899-12-30, the zero point of TDateTime.
    EXPECT_DOUBLE_EQ(d.Value, 0.0);
    ASSERT_TRUE(SqlParseDateTime(QStringLiteral("19000101 12:00:00"), d));
    // 1 January 1900 is two days after day 0 and noon adds half a day, which gives 2.5.
    EXPECT_DOUBLE_EQ(d.Value, 2.5);
    // The way back: day 45322 is 31 January 2024, and .75 of 24 hours is 18:00.
    EXPECT_EQ(SqlDateTimeText(TDateTime(45322.75)), QStringLiteral("20240131 18:00:00"));
    // Before 1899-12-30 the fraction is still the time of day.
    EXPECT_EQ(SqlDateTimeText(TDateTime(-1.25)), QStringLiteral("18991229 06:00:00"));
}

}   // namespace
}
