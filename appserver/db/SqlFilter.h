// SqlFilter: the condition of a filter list, built safely, and the composition of a SELECT with it.
//
// A filter list is Null/Empty or a variant array of rows [field, operator, value, logic(, brackets)]. The row texts
// arrive as the client's screens write them (leading blanks, brackets in the field or the logic, quoted values,
// an ORDER BY clause in the logic of the last row). Here:
//   - the field is checked: optional leading "(" / AND / OR / NOT, then a column (Table.Column, [Column]), a number,
//     or a call of an allowed function (CONVERT, RTRIM, LTRIM, UPPER, LOWER, ISNULL, COALESCE, YEAR, MONTH, DAY,
//     LEN, ABS) over columns, numbers and type names;
//   - the operator must be one of =, <>, !=, <, >, <=, >=, LIKE, NOT LIKE, IS, IS NOT, IS NULL, IS NOT NULL, IN,
//     NOT IN (blanks and letter case free);
//   - the value is never put into the SQL text: it is bound as a parameter (":<prefix>1", ...). A text in single
//     quotes loses them ('it''s' -> it's); "IN" takes a variant array or a text "(a, 'b', 3)" of constants, each
//     bound; IS / IS NOT take only null ("null", Null, empty); a date-time text ("2024-01-31 10:00") takes the
//     stored form (SqlDateText.h);
//   - the logic is ")"*, then AND or OR, then "("*, or on the last row an ORDER BY list of columns with ASC/DESC;
//   - the fifth element holds only "(" and ")"; brackets must balance over the whole list.
// Anything else raises ESqlDialectError naming the row and the part that failed.
#pragma once

#include "db/Database.h"

struct SqlFilter {
    QString condition;   // SQL Server text with :name parameters; empty for no filter
    SqlParams params;    // the bound values, by name
    QString orderBy;     // the ORDER BY list carried by the last row's logic ("Name DESC"), or empty
};

SqlFilter SqlBuildFilter(const Variant &filterList, const QString &paramPrefix = QStringLiteral("flt"));

// Checks an ORDER BY list ("A.Name DESC, 2"); a leading "ORDER BY" is allowed. Returns it normalised without the
// keywords, or raises ESqlDialectError.
QString SqlCheckOrderBy(const QString &orderBy);

// Adds a condition to a SELECT (SQL Server text): into its WHERE (as "(old) AND (condition)") or as a new WHERE
// before GROUP BY / HAVING / ORDER BY; a non-empty orderBy replaces the statement's own ORDER BY. A SELECT with
// UNION is wrapped: SELECT * FROM (...) AS q WHERE ... ORDER BY .... Returns SQL Server text.
QString SqlComposeSelect(const QString &select, const QString &condition, const QString &orderBy = QString());
