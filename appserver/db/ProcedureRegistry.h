// ProcedureRegistry: the server's stored procedures and functions, written in C++ and found by name.
//
// Procedures (usp_..., sp_...) are reached by "exec" in the client's SQL and by ExecuteStoredProcedure; table
// functions (fn_... in FROM or JOIN) return rows that stand in the statement; scalar functions are called by
// SQLite inside expressions. Names are compared without regard to case. Each entry checks its argument count.
#pragma once

#include "dialect/SqlDialect.h"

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

    // The routines the demo database and the client rely on (StandardRoutines.cpp).
    static const ProcedureRegistry &Standard();
    static std::shared_ptr<const ProcedureRegistry> StandardShared();

private:
    void add(SqlRoutineEntry entry);
    QHash<QString, SqlRoutineEntry> m_entries;   // key: upper-case name
};

// Adds the standard routines to a registry (so a server can extend a copy of them).
void RegisterStandardRoutines(ProcedureRegistry &registry);
