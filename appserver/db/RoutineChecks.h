// What the server routines (the core's and the packages') check and read alike: an argument as trimmed text or
// whole number, whether the database has a table (the tables of packages that may not be loaded), the company a
// routine may read, and the rule every writing routine applies first (CheckRoutineCaller).
#pragma once

#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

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

// The right a writing routine needs on the screen that calls it (the columns of v_UserFormRights): None for a routine
// that writes only the session's own rows (its settings, its records), Administer for the administrators' routines.
enum class RoutineRight { None, Read, Edit, Insert, Delete, Finish, Annul, Print, EditProps, Administer };

// Who a routine acts for: the session's company and own user.
struct RoutineCaller {
    QString company;
    QString user;
    bool administrator = false;
};

// The rule of every writing routine (docs/appserver.md, "Writing routines"), called before it writes (the database
// refuses a routine's writes until it has; MarkRoutineCallerChecked):
// - company: the session's own (an administrator's session: any); none given is refused;
// - user: the session's own user, whatever the caller names (a name given must be the session's, else refused);
// - right: the session's user holds it on one of the screens (forms) through the rights groups the company gives
//   the user (an active user; administrators hold every right). refusal, when given, makes the routine's own text
//   for a user without it; else the message table's text of the right (err_EditNotAllowed, ...) naming the screen.
// A routine called by a routine that has checked its caller (the server's own call) needs no right of its own.
// Without an active guard (the server's own connections, tests) the company and user are taken as given, and the
// right is checked for the user given (none given: none checked). Raises ESqlError naming the routine.
RoutineCaller CheckRoutineCaller(Database &db, const QString &routine, const QString &company, const QString &user,
                                 RoutineRight right, const QList<int> &forms,
                                 const std::function<QString()> &refusal = {});

// Whether the user holds the right on one of the screens (an administrator, SYSADMIN, holds every right).
bool RoutineUserHolds(Database &db, const QString &company, const QString &user, RoutineRight right,
                      const QList<int> &forms);
