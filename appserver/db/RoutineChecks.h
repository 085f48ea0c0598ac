// What the server routines check and read alike: an argument as trimmed text, whether the database has a table
// (the tables of packages that may not be loaded), and the company a routine may read.
#pragma once

#include "rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>

class Database;

// Argument i as text without surrounding blanks; empty when it is missing.
QString RoutineText(const QList<Variant> &args, int i);

// Whether the database has a table of that name (letter case free).
bool DatabaseHasTable(Database &db, const QString &table);

// Raises ESqlError when no company is given, or when the session's guard holds it to another company (a session
// that is not an administrator's reads its own company only).
void CheckRoutineCompany(Database &db, const QString &routine, const QString &company);
