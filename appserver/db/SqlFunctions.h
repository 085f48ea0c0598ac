// The collation and SQL functions that the client's SQL needs on a SQLite connection (see Database.h for the
// list), and the scalar functions of the database's routine registry.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

class Database;

void RegisterSqlFunctions(Database &db);

// The most work one call of a function whose cost grows with the product of its operands' lengths may take (LIKE
// with "%", GLOB, instr, replace, trim/ltrim/rtrim with their character list, charindex): beyond this product of
// lengths the call is refused, as one call cannot be stopped half-way by a statement's time limit.
constexpr long long kSqlFunctionWorkBound = 200'000'000;

// SQL Server's LIKE: % any run, _ one character, [abc] [a-z] [^abc] classes, an optional escape character;
// letters compared without regard to case (every script). Exposed for tests.
bool SqlLikeMatch(QStringView pattern, QStringView value, QChar escape = QChar());

// The NOCASE collation: case-insensitive in every script, trailing blanks ignored.
int SqlNoCaseCompare(QStringView a, QStringView b);
