// What the server routines (the core's and the packages') check and read alike: an argument as trimmed text or
// whole number, whether the database has a table (the tables of packages that may not be loaded), and the company
// a routine may read.
#pragma once

#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>

class Database;

// Argument i as text without surrounding blanks; empty when it is missing.
QString RoutineText(const QList<Variant> &args, int i);

// Argument i as a whole number given as a number or as its text ("410", 410); else an ESqlError "<routine>: the
// <what> "x" is no whole number".
qint64 RoutineWholeNumber(const QList<Variant> &args, int i, const QString &routine, const QString &what);

// Whether the database has a table of that name (letter case free).
bool DatabaseHasTable(Database &db, const QString &table);

// Raises ESqlError when no company is given, or when the session's guard holds it to another company (a session
// that is not an administrator's reads its own company only).
void CheckRoutineCompany(Database &db, const QString &routine, const QString &company);
