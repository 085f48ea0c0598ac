// SqlDialect: the one module that turns the SQL Server text the client composes into SQLite statements.
//
// A batch (one or more statements, with or without ";") becomes a plan: plain statements as SQLite tokens,
// "exec" calls of server procedures, and IF [NOT] EXISTS (...) ... ELSE ... branches. What is translated:
//   - table hints WITH(NOLOCK) / (NOLOCK) and the other lock hints: dropped;
//   - SELECT [DISTINCT] TOP n / TOP (n): LIMIT n at the end of that SELECT (also inside sub-queries);
//   - N'text': 'text'; the schema prefix dbo.: dropped;
//   - date-time literals: 'yyyy-mm-dd ...' and 'yyyymmdd hh:nn' forms become the stored form (SqlDateText.h);
//     'yyyymmdd' already is it;
//   - ISNULL( -> ifnull(, LEFT( / RIGHT( -> sqlserver_left( / sqlserver_right(, CONVERT(type, x[, style]) and
//     CAST(x AS type) -> sqlserver_convert('type', x[, style]), DATEADD/DATEDIFF/DATEPART(part, ...) with the
//     part as text; '...' + x and x + '...' -> || (string concatenation);
//   - DELETE table WHERE ... -> DELETE FROM table ...; INSERT table ... -> INSERT INTO table ...;
//   - exec [dbo.]usp_X 'a', 1, NULL (or a bare "usp_X 'a'"): a call of the registered procedure;
//   - fn_X(constant, ...) in FROM or JOIN: the registered table function is evaluated by the executor and its
//     rows stand in the statement as a common table expression named after the call (alias kept or fn_X);
//     fn_X(...) elsewhere: a registered scalar function, called by SQLite;
//   - IF [NOT] EXISTS (SELECT ...) statement-or-BEGIN-END-block [ELSE statement-or-block];
//   - SET NOCOUNT ON/OFF: ignored;
//   - DECLARE @x scalar-type [= literal] [, ...] and SET @x = literal (a number, a text, NULL) at the batch's top
//     level: the statements after them read @x as a bound value (SqlPlanStatement::variables), converted to the
//     declared type. A batch that declares a variable may use no undeclared one.
// Everything the server cannot honour raises ESqlDialectError naming the construct ("Unsupported SQL construct:
// OUTER APPLY"): table variables and cursors, SET of a variable from a sub-query or an expression, a variable
// used or set without its DECLARE, an assignment to a variable inside a statement, #temporary tables, SELECT INTO, APPLY, MERGE, PIVOT, OUTPUT, TOP in
// UPDATE/DELETE/INSERT or in a UNION member, TOP PERCENT / WITH TIES, transaction statements inside a batch,
// dynamic EXEC('...'), named procedure arguments, non-constant table-function arguments, system catalogues,
// unknown usp_/fn_/sp_ routines. Case-insensitive comparison and LIKE (Cyrillic included) are the database's
// collation and like() (Database.h), not a rewrite.
#pragma once

#include "appserver/dialect/SqlLexer.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// What the translator must know about server routines.
enum class SqlRoutineKind { None, Procedure, TableFunction, ScalarFunction };

class ISqlRoutineNames {
public:
    virtual ~ISqlRoutineNames() = default;
    // name without schema prefix, any letter case
    virtual SqlRoutineKind RoutineKind(const QString &name) const = 0;
};

// A table-function call found in a statement: evaluated before the statement runs.
struct SqlTableFunctionCall {
    QString name;   // as registered (letter case of the call)
    QList<Variant> args;
    // Per argument: the name of the bound parameter (":flt1", "@Comp_Id") whose value it takes when the statement
    // runs, or empty for a constant. A filter binds the arguments of the tree sub-query this way.
    QStringList argParams;
    QString cteName;   // the name that stands for its rows in the statement
};

struct SqlPlanStatement {
    enum Kind { Statement, Exec, IfExists, Block };
    Kind kind = Statement;
    // Statement: the SQLite tokens; IfExists: the SELECT of the condition.
    SqlTokens tokens;
    QList<SqlTableFunctionCall> functions;
    bool returnsRows = false;   // Statement: a SELECT (or WITH ... SELECT)
    // Exec
    QString procedure;
    QList<Variant> args;
    // IfExists
    bool negate = false;
    QList<SqlPlanStatement> thenBranch;   // also the statements of a Block
    QList<SqlPlanStatement> elseBranch;
    // Statement, IfExists (its condition): the batch's variables it reads, each with the value it holds there
    // (DECLARE @x type, SET @x = literal before it), bound by name as values when it runs; never put into the text.
    QList<QPair<QString, Variant>> variables;

    QString sql() const { return SqlJoin(tokens); }
};

struct SqlPlan {
    QList<SqlPlanStatement> statements;
};

// Translates a batch. Raises ESqlDialectError. schemaChanges lets CREATE / DROP / ALTER through as plain statements
// (for sessions that hold the right of the SQL script window; the database's guard decides again).
SqlPlan SqlTranslate(const QString &sqlServerText, const ISqlRoutineNames &names, bool schemaChanges = false);

// Translates one statement that must be a plain statement (no exec, no IF): the SQLite text, for callers that
// compose their own SELECT. Table functions are not allowed here (raises).
QString SqlTranslateStatement(const QString &sqlServerText, const ISqlRoutineNames &names);

// The SQLite literal of a value: NULL, a number, or a quoted text (dates in their stored form). Raises
// ESqlDialectError for an array.
QString SqlLiteral(const Variant &value);
