// ProcedureRegistry: the server's stored procedures and functions, written in C++ and found by name.
//
// Procedures (usp_..., sp_...) are reached by "exec" in the client's SQL and by ExecuteStoredProcedure; table
// functions (fn_... in FROM or JOIN) return rows that stand in the statement; scalar functions are called by
// SQLite inside expressions. Names are compared without regard to case. Each entry checks its argument count.
#pragma once

#include "appserver/dialect/SqlDialect.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <functional>

class Database;
struct SqlResult;

using SqlRoutine = std::function<SqlResult(Database &, const QList<Variant> &args)>;
using SqlScalarRoutine = std::function<Variant(Database &, const QList<Variant> &args)>;

struct SqlRoutineEntry {
    QString name;
    SqlRoutineKind kind = SqlRoutineKind::None;
    int minArgs = 0;
    int maxArgs = 0;
    SqlRoutine routine;        // procedures and table functions
    SqlScalarRoutine scalar;   // scalar functions
    QString registrant;        // who registered it ("the server core", "package Lexicor"); empty: a caller's own
};

class ProcedureRegistry : public ISqlRoutineNames {
public:
    void AddProcedure(const QString &name, int minArgs, int maxArgs, SqlRoutine routine);
    void AddTableFunction(const QString &name, int minArgs, int maxArgs, SqlRoutine routine);
    void AddScalarFunction(const QString &name, int minArgs, int maxArgs, SqlScalarRoutine routine);

    // The entry of a name ("dbo." allowed in front), or nullptr.
    const SqlRoutineEntry *Find(const QString &name) const;
    SqlRoutineKind RoutineKind(const QString &name) const override;
    QList<const SqlRoutineEntry *> Entries() const;

    // Raises ESqlDialectError when the number of arguments does not fit the entry.
    static void CheckArgs(const SqlRoutineEntry &entry, qsizetype count);

    // Who the following Add... calls register for (SetRegistrant(ProcedureRegistry::Core()) or
    // SetRegistrant(ProcedureRegistry::Package("Lexicor"))). A name a registrant adds that another registrant has
    // added already keeps the first entry and is recorded as a conflict; without a registrant (empty, the default)
    // an entry replaces one of the same name, as a server's own additions to a copy of the standard routines do.
    void SetRegistrant(const QString &registrant);
    static QString Core();
    static QString Package(const QString &name);
    // "fn_X is registered by package A and by package B", one line per name added twice; empty when none is.
    QStringList Conflicts() const;

    // The routines the demo database and the client rely on (StandardRoutines.cpp).
    static const ProcedureRegistry &Standard();
    static std::shared_ptr<const ProcedureRegistry> StandardShared();

private:
    void add(SqlRoutineEntry entry);
    QHash<QString, SqlRoutineEntry> m_entries;   // key: upper-case name
    QString m_registrant;
    QStringList m_conflicts;
};

// Adds the standard routines to a registry (so a server can extend a copy of them): the server core's own and
// those of every package built into the server (RegisterPackageRoutines).
void RegisterStandardRoutines(ProcedureRegistry &registry);

// The routines of the packages built into the server: each package's server/ folders (<package>/server and
// <package>/<part>/server) define their registration with CORVAN_SERVER_ROUTINES; the build generates this
// function, which calls them in package order with the package as registrant.
void RegisterPackageRoutines(ProcedureRegistry &registry);

// In a package's server folder (one per folder): CORVAN_SERVER_ROUTINES(registry) { registry.AddTableFunction(...); }
// The build names the function after the package and the folder (CORVAN_ROUTINES_FUNCTION).
#ifdef CORVAN_ROUTINES_FUNCTION
void CORVAN_ROUTINES_FUNCTION(ProcedureRegistry &registry);
#define CORVAN_SERVER_ROUTINES(registry) void CORVAN_ROUTINES_FUNCTION(ProcedureRegistry &registry)
#endif
