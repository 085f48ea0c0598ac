// The write rules of a session's guard (SqlGuardPolicy in Database.h), apart from the connection: which tables a
// statement may write, the row rules beyond a row's own company and user (declared references into another
// company, numbering counters that only move forward), and RETURNING over a column the guard reads as NULL.
// Internal to appserver_core: Database.cpp's authorizer, guard function and row triggers call these.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

struct SqlGuardPolicy;

// The kind of a write, as the screens' rights name them: an insert needs the insert right, an update the edit
// right, a delete the delete right; an insert that replaces the rows it conflicts with (REPLACE) all three.
enum class SqlWriteKind { Insert, Update, Delete, Replace };

// True when the policy's rights open `upper` (a table name in upper case) to writes of the kind.
bool SqlMayWriteKind(const SqlGuardPolicy &g, const QString &upper, SqlWriteKind kind);

// The refusal of a write of `table` by a statement being prepared, or "" when the policy lets it through.
// serverRights: a registered routine is running (the table rights do not apply, its own checks do); fromTrigger:
// the write is a statement of a trigger of the schema (the schema's design, not the client's text); freeSql: the
// statement is the client's own SQL; columnGranted: an UPDATE of a column the session's rights grant by name
// (SqlColumnGrantOf). Neither the client's own SQL nor a provider's save writes posted documents
// (SqlPostedDocumentTables), whoever sends it, but for a granted column.
QString SqlWriteRefusal(const SqlGuardPolicy &g, const QString &table, SqlWriteKind kind, bool serverRights,
                        bool fromTrigger, bool freeSql, bool columnGranted = false);

// How the column grants (S_FormTables rows that name a column) bear on an UPDATE of table.column: None when no
// screen names the column (the table's rights decide), Granted when the session holds the edit right of a screen
// that names it (or is an administrator), Refused when screens name it and the session holds none of their rights.
enum class SqlColumnGrant { None, Granted, Refused };
SqlColumnGrant SqlColumnGrantOf(const SqlGuardPolicy &g, const QString &table, const QString &column);

// The tables of posted documents and of the entries their posting writes (general ledger, contragents, items,
// values, VAT), upper case: their rows (numbers, totals, lines, amounts) change only
// through the posting and annulment routines of the server's routine registry, never through a client's own SQL or
// a provider's save, whoever sends it.
const QSet<QString> &SqlPostedDocumentTables();

// The columns each INSERT of the SQLite text names, by table (upper case; an INSERT without a column list: an empty
// list). A text the lexer cannot read gives no table.
QHash<QString, QStringList> SqlInsertColumns(const QString &sqliteText);

// True when the SQLite text has a RETURNING clause (the word outside texts, names and comments).
bool SqlHasReturning(const QString &sqliteText);
// True when the SQLite text resolves a conflict by REPLACE ("INSERT OR REPLACE", "REPLACE INTO", "UPDATE OR
// REPLACE", "ON CONFLICT REPLACE").
bool SqlHasReplace(const QString &sqliteText);

// The statements the row triggers of one table run besides the company and user checks (declared references,
// counters, SYSADMIN's rows of N_Users and N_UserRightsUser, which only SYSADMIN writes), as
// "SELECT corvan_guard(...);" texts per event. columnsOf(table) gives a table's column names (upper case, empty
// for an unknown table); foreignKeys(table) its declared references as rows [id, parent, from, to].
struct SqlRowRuleTexts {
    QString insert, update, remove;
};
using SqlColumnsOf = std::function<QStringList(const QString &table)>;
using SqlForeignKeysOf = std::function<QList<QStringList>(const QString &table)>;
SqlRowRuleTexts SqlExtraRowRules(const QString &table, const SqlColumnsOf &columnsOf,
                                 const SqlForeignKeysOf &foreignKeys, const SqlColumnsOf &primaryKeyOf);

// The refusal of a row of a table whose rows screens of different rights divide by a column's value (the sale and
// purchase prices and discounts by SaleOrPurchase) for a write of the kind (SqlGuardPolicy::InsertRight, ...), or ""
// when the session holds the kind on a screen of the row's value (administrators: always). The row triggers ask it
// ("split") for free SQL and providers' saves; a routine that has checked its caller writes by its own rule.
QString SqlRowSplitRefusal(const SqlGuardPolicy &g, const QString &table, const QString &value, int kind);

// corvan_guard(check, ...) for the checks SqlExtraRowRules writes ("ref", "forward", "whole", "sysadmin", "newadmin",
// "admingroup"): false when the check is not
// one of these; else refusal is set (empty when the row passes). args are the function's arguments as texts (a
// null QString for SQL NULL).
bool SqlExtraRowCheck(const SqlGuardPolicy &g, const QString &check, const QList<QString> &args, QString &refusal);
