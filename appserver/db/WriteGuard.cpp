#include "appserver/db/WriteGuard.h"

#include "appserver/db/Database.h"
#include "appserver/db/SqlFunctions.h"
#include "appserver/dialect/SqlLexer.h"

#include <algorithm>

namespace {

// The tables whose rows belong to one user: the row rules (the user's own rows only) decide who writes them, so
// every user keeps their settings, actions and favourites whatever screens the role may edit.
bool isUserOwnedTable(const QString &upper)
{
    return upper == QLatin1String("S_USERSETTINGS") || upper == QLatin1String("S_USERACTIONS") ||
        upper == QLatin1String("S_FAVORITESTREE");
}

// Numbering counters: the table, its counter column and the columns that say whose counter a row is.
struct CounterTable {
    const char *table;
    const char *counter;
    const char *keys[2];
};
constexpr CounterTable kCounters[] = {{"N_SERIESNO", "LastNo", {"Serie_Id", "BusinessGroup_Id"}}};

QString quoted(const QString &name)
{
    return SqlQuoteIdentifier(name);
}

}   // namespace

const QSet<QString> &Database::ServerRecordTables()
{
    static const QSet<QString> s = {QStringLiteral("S_POSTINGLOG"), QStringLiteral("S_EMAILHISTORY")};
    return s;
}

QString SqlWriteRefusal(const SqlGuardPolicy &g, const QString &table, bool serverRights, bool fromTrigger)
{
    const QString upper = table.toUpper();
    if (Database::ServerRecordTables().contains(upper))
        return QStringLiteral("writing %1 (the server's own records are written only by its methods)").arg(table);
    if (!g.writesByRight || g.allCompanies || g.schemaChanges || serverRights || fromTrigger || isUserOwnedTable(upper))
        return QString();
    if (g.writableTables.contains(upper)) return QString();
    return QStringLiteral("writing %1 (it needs the edit, insert or delete right of a screen that saves it)")
        .arg(table);
}

bool SqlHasReturning(const QString &sqliteText)
{
    if (!sqliteText.contains(QLatin1String("returning"), Qt::CaseInsensitive)) return false;
    try {
        for (const SqlToken &t : SqlTokenize(sqliteText))
            if (t.isWord("RETURNING")) return true;
        return false;
    } catch (const ESqlDialectError &) {
        return true;   // text the lexer cannot read: SQLite will refuse it; meanwhile take the strict reading
    }
}

SqlRowRuleTexts SqlExtraRowRules(const QString &table, const SqlColumnsOf &columnsOf,
                                 const SqlForeignKeysOf &foreignKeys, const SqlColumnsOf &primaryKeyOf)
{
    SqlRowRuleTexts out;
    const QString upper = table.toUpper();
    const QString lit = SqlQuoteString(table);
    const QStringList columns = columnsOf(table);
    const bool ownCompany = columns.contains(QStringLiteral("COMP_ID"));

    // Declared references to a table of company rows that do not carry the company along: the record referred to
    // must belong to the row's company (a table without Comp_Id: the session's company).
    QList<QStringList> keys = foreignKeys(table);
    QString refs;
    for (qsizetype i = 0; i < keys.size();) {
        const QString id = keys[i][0], parent = keys[i][1];
        QStringList from, to;
        for (; i < keys.size() && keys[i][0] == id; ++i) {
            from << keys[i][2];
            to << keys[i][3];
        }
        if (!columnsOf(parent).contains(QStringLiteral("COMP_ID"))) continue;
        // A reference to the parent's primary key may leave the parent's columns out.
        if (std::all_of(to.begin(), to.end(), [](const QString &c) { return c.isEmpty(); })) {
            const QStringList pk = primaryKeyOf(parent);
            if (pk.size() != from.size()) continue;
            to = pk;
        }
        bool carriesCompany = false;
        QStringList terms;
        for (qsizetype k = 0; k < from.size(); ++k) {
            if (from[k].compare(QLatin1String("Comp_Id"), Qt::CaseInsensitive) == 0 &&
                to[k].compare(QLatin1String("Comp_Id"), Qt::CaseInsensitive) == 0)
                carriesCompany = true;
            terms << QStringLiteral("p.%1 = NEW.%2").arg(quoted(to[k]), quoted(from[k]));
        }
        if (carriesCompany) continue;
        refs += QStringLiteral("SELECT corvan_guard('ref', %1, (SELECT p.Comp_Id FROM %2 p WHERE %3), %4, %5); ")
                    .arg(lit, quoted(parent), terms.join(QStringLiteral(" AND ")),
                         ownCompany ? QStringLiteral("NEW.Comp_Id") : QStringLiteral("NULL"), SqlQuoteString(parent));
    }
    out.insert += refs;
    out.update += refs;

    for (const CounterTable &c : kCounters) {
        if (upper != QLatin1String(c.table)) continue;
        const QString counter = QString::fromLatin1(c.counter);
        QString same = QStringLiteral("NEW.%1 >= OLD.%1").arg(quoted(counter));
        for (const char *k : c.keys) same += QStringLiteral(" AND NEW.%1 = OLD.%1").arg(quoted(QString::fromLatin1(k)));
        out.update +=
            QStringLiteral("SELECT corvan_guard('forward', %1, %2, OLD.%3, NEW.%3); ").arg(lit, same, quoted(counter));
        out.remove += QStringLiteral("SELECT corvan_guard('forward', %1, 0, OLD.%2, NULL); ").arg(lit, quoted(counter));
    }
    return out;
}

bool SqlExtraRowCheck(const SqlGuardPolicy &g, const QString &check, const QList<QString> &args, QString &refusal)
{
    refusal.clear();
    // args: [check, table, ...]
    const QString table = args.value(1);
    if (check == QLatin1String("ref")) {
        const QString parentCompany = args.value(2), rowCompany = args.value(3), parent = args.value(4);
        if (parentCompany.isNull()) return true;   // no such record: the foreign key decides
        QString own = rowCompany;
        if (own.isNull()) {
            if (g.allCompanies) return true;
            own = g.company;
        }
        if (SqlNoCaseCompare(parentCompany, own) != 0)
            refusal =
                QStringLiteral(
                    "a row of %1 referring to a record of company \"%2\" in %3 (the row belongs to company \"%4\")")
                    .arg(table, parentCompany, parent, own);
        return true;
    }
    if (check == QLatin1String("forward")) {
        if (args.value(2) == QLatin1String("1")) return true;
        const QString was = args.value(3), now = args.value(4);
        if (now.isNull())
            refusal =
                QStringLiteral("deleting a numbering counter of %1 at %2 (counters only move forward)").arg(table, was);
        else
            refusal =
                QStringLiteral("moving a numbering counter of %1 from %2 to %3 or to another series or business group "
                               "(counters only move forward)")
                    .arg(table, was, now);
        return true;
    }
    return false;
}
