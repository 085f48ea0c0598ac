/*
 * Keeps routines in one hash and looks them up by name. The three Add... methods fill in the
 * callable that fits their kind and pass through add(), which validates the entry, stamps it with
 * the current registrant and stores it. Lookups go through Find(), so RoutineKind() sees the same
 * name rules. SetRegistrant() must come before the additions it is meant to label.
 */
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/Database.h"

#include <memory>

namespace {

QString bareName(const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive)) n = n.mid(4);
    return n;
}

}   // namespace

void ProcedureRegistry::add(SqlRoutineEntry entry)
{
    if (!SqlIsPlainIdentifier(entry.name))
        throw ESqlDialectError(QStringLiteral("Invalid routine name: %1").arg(entry.name));
    // Equal bounds mean a fixed count, so 2 and 2 is valid, while 3 and 2 is refused.
    if (entry.minArgs < 0 || entry.maxArgs < entry.minArgs)
        throw ESqlDialectError(QStringLiteral("Invalid argument counts for %1").arg(entry.name));
    const QString key = entry.name.toUpper();
    entry.registrant = m_registrant;
    if (!m_registrant.isEmpty()) {
        const auto it = m_entries.constFind(key);
        // An entry without a registrant is replaced silently; a named one stays, even if the same
        // registrant adds the name again, and the conflict is recorded.
        if (it != m_entries.cend() && !it->registrant.isEmpty()) {
            m_conflicts
                << QStringLiteral("%1 is registered by %2 and by %3").arg(entry.name, it->registrant, m_registrant);
            return;
        }
    }
    m_entries.insert(key, std::move(entry));
}

void ProcedureRegistry::AddProcedure(const QString &name, int minArgs, int maxArgs, SqlRoutine routine)
{
    add({name, SqlRoutineKind::Procedure, minArgs, maxArgs, std::move(routine), {}, {}});
}

void ProcedureRegistry::AddTableFunction(const QString &name, int minArgs, int maxArgs, SqlRoutine routine)
{
    add({name, SqlRoutineKind::TableFunction, minArgs, maxArgs, std::move(routine), {}, {}});
}

void ProcedureRegistry::AddScalarFunction(const QString &name, int minArgs, int maxArgs, SqlScalarRoutine routine)
{
    add({name, SqlRoutineKind::ScalarFunction, minArgs, maxArgs, {}, std::move(routine), {}});
}

const SqlRoutineEntry *ProcedureRegistry::Find(const QString &name) const
{
    auto it = m_entries.constFind(bareName(name).toUpper());
    // The pointer leads into the hash itself, so it must not be kept across a later addition to
    // this registry.
    return it == m_entries.cend() ? nullptr : &*it;
}

SqlRoutineKind ProcedureRegistry::RoutineKind(const QString &name) const
{
    const SqlRoutineEntry *e = Find(name);
    return e ? e->kind : SqlRoutineKind::None;
}

QList<const SqlRoutineEntry *> ProcedureRegistry::Entries() const
{
    QList<const SqlRoutineEntry *> out;
    for (const SqlRoutineEntry &e : m_entries) out.append(&e);
    return out;
}

void ProcedureRegistry::CheckArgs(const SqlRoutineEntry &entry, qsizetype count)
{
    // Both bounds are inclusive: with 1 and 3, four arguments give "expects 1 to 3 argument(s),
    // got 4".
    if (count >= entry.minArgs && count <= entry.maxArgs) return;
    const QString expected = entry.minArgs == entry.maxArgs
        ? QString::number(entry.minArgs)
        : QStringLiteral("%1 to %2").arg(entry.minArgs).arg(entry.maxArgs);
    throw ESqlDialectError(QStringLiteral("%1 expects %2 argument(s), got %3").arg(entry.name, expected).arg(count));
}

void ProcedureRegistry::SetRegistrant(const QString &registrant)
{
    m_registrant = registrant;
}

QString ProcedureRegistry::Core()
{
    return QStringLiteral("the server core");
}

QString ProcedureRegistry::Package(const QString &name)
{
    return QStringLiteral("package %1").arg(name);
}

QStringList ProcedureRegistry::Conflicts() const
{
    return m_conflicts;
}

std::shared_ptr<const ProcedureRegistry> ProcedureRegistry::StandardShared()
{
    // The static is initialised once, even with concurrent first calls, and its const pointer
    // keeps the shared registry from being extended; a server extends a copy.
    static const std::shared_ptr<const ProcedureRegistry> standard = [] {
        auto r = std::make_shared<ProcedureRegistry>();
        RegisterStandardRoutines(*r);
        return std::shared_ptr<const ProcedureRegistry>(r);
    }();
    return standard;
}

const ProcedureRegistry &ProcedureRegistry::Standard()
{
    return *StandardShared();
}
