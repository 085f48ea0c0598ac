// SqlFilter: the condition of a filter list, built safely, and the composition of a SELECT with it.
//
// A filter list is Null/Empty or a variant array of rows [field, operator, value, logic(, brackets)], in the grammar
// of docs/protocol.md ("Filter rows"). The row texts arrive as the client's screens write them (leading blanks,
// brackets in the field, the value or the logic, quoted values, an ORDER BY clause in the logic of the last row).
// Here:
//   - the field is an optional joiner to the row before (AND, OR), opening brackets, then a column (Name, [Name],
//     Table.Name, .Name), CONVERT(nvarchar(n), column, style) or a number;
//   - the operator is one of =, <>, <, >, <=, >=, LIKE, IS, IS NOT, IS NULL, IS NOT NULL, IN (blanks and letter
//     case free), or "in (SELECT Id FROM fn_GetTreeRecursionItems(" whose value is exactly "'comp',0|1,'node'))";
//   - the value is never put into the SQL text: it is bound as a parameter (":<prefix>1", ...). A text in single
//     quotes loses them once ('it''s' -> it's); IN takes a variant array or a text "(a, 'b', 3)" of quoted texts
//     and numbers, each bound; IS / IS NOT take only null ("null", Null, empty), which may carry closing brackets
//     ("NULL)"); a date-time text ("2024-01-31 10:00") takes the stored form (SqlDateText.h);
//   - the logic is ")"*, then AND or OR, then "("*, or on the last row an ORDER BY list of columns with ASC/DESC;
//   - the fifth element holds opening brackets, or closing brackets optionally followed by AND / OR;
//   - comment markers and ";" are refused in every part but the value; brackets must balance over the list;
//   - an IN list holds at most maxInValues values; one of more than 64 is bound as one JSON array parameter and read
//     with json_each (SQLite looks named parameters up one by one while preparing, so thousands would cost the
//     square of their number).
// Anything else raises ESqlDialectError naming the row and the part that failed.
#pragma once

#include "appserver/db/Database.h"

struct SqlFilter {
    QString condition;   // SQL Server text with :name parameters; empty for no filter
    SqlParams params;    // the bound values, by name
    QString orderBy;     // the ORDER BY list carried by the last row's logic ("Name DESC"), or empty
};

// The most values one IN list takes unless the caller says otherwise (the server's option max-in-values).
constexpr int kSqlDefaultMaxInValues = 10000;

// maxInValues bounds each IN list (0: no bound); a longer one is refused naming its row.
SqlFilter SqlBuildFilter(const Variant &filterList, const QString &paramPrefix = QStringLiteral("flt"),
                         int maxInValues = kSqlDefaultMaxInValues);

// Checks an ORDER BY list ("A.Name DESC, 2"); a leading "ORDER BY" is allowed. Returns it normalised without the
// keywords, or raises ESqlDialectError.
QString SqlCheckOrderBy(const QString &orderBy);

// Adds a condition to a SELECT (SQL Server text): into its WHERE (as "(old) AND (condition)") or as a new WHERE
// before GROUP BY / HAVING / ORDER BY; a non-empty orderBy replaces the statement's own ORDER BY. A SELECT with
// UNION is wrapped: SELECT * FROM (...) AS q WHERE ... ORDER BY .... Returns SQL Server text.
QString SqlComposeSelect(const QString &select, const QString &condition, const QString &orderBy = QString());
