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

// The tables holding rows of one user, and the column that names the user: SYSADMIN's rows are its own.
struct SysAdminTable {
    const char *table;
    const char *user;
};
constexpr SysAdminTable kSysAdminTables[] = {{"N_USERS", "Id"}, {"N_USERRIGHTSUSER", "User_Id"}};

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

const QSet<QString> &SqlPostedDocumentTables()
{
    static const QSet<QString> s = {QStringLiteral("D_SALEINVOICEHEADER"), QStringLiteral("D_SALEINVOICELINE"),
                                    QStringLiteral("D_PURCHINVOICEHEADER"), QStringLiteral("D_PURCHINVOICELINE")};
    return s;
}

bool SqlMayWriteKind(const SqlGuardPolicy &g, const QString &upper, SqlWriteKind kind)
{
    if (!g.writableTables.contains(upper)) return false;
    // A policy that names no kinds (tools, tests) opens its tables to every kind of write.
    if (g.writeKinds.isEmpty()) return true;
    const int have = g.writeKinds.value(upper);
    switch (kind) {
    case SqlWriteKind::Insert:
        return (have & SqlGuardPolicy::InsertRight) != 0;
    case SqlWriteKind::Update:
        return (have & SqlGuardPolicy::EditRight) != 0;
    case SqlWriteKind::Delete:
        return (have & SqlGuardPolicy::DeleteRight) != 0;
    case SqlWriteKind::Replace:
        return have == (SqlGuardPolicy::InsertRight | SqlGuardPolicy::EditRight | SqlGuardPolicy::DeleteRight);
    }
    return false;
}

namespace {
const char *kindNeeds(SqlWriteKind kind)
{
    switch (kind) {
    case SqlWriteKind::Insert:
        return "the insert right";
    case SqlWriteKind::Update:
        return "the edit right";
    case SqlWriteKind::Delete:
        return "the delete right";
    case SqlWriteKind::Replace:
        return "the insert, edit and delete rights (REPLACE deletes the rows it conflicts with)";
    }
    return "";
}
}   // namespace

QString SqlWriteRefusal(const SqlGuardPolicy &g, const QString &table, SqlWriteKind kind, bool serverRights,
                        bool fromTrigger, bool freeSql)
{
    const QString upper = table.toUpper();
    if (Database::ServerRecordTables().contains(upper))
        return QStringLiteral("writing %1 (the server's own records are written only by its methods)").arg(table);
    if (freeSql && !serverRights && !fromTrigger && SqlPostedDocumentTables().contains(upper))
        return QStringLiteral("writing %1 (posted documents change only through posting and annulment)").arg(table);
    if (!g.writesByRight || g.allCompanies || g.schemaChanges || serverRights || fromTrigger || isUserOwnedTable(upper))
        return QString();
    if (SqlMayWriteKind(g, upper, kind)) return QString();
    return QStringLiteral("writing %1 (it needs %2 of a screen that saves it)")
        .arg(table, QLatin1String(kindNeeds(kind)));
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

bool SqlHasReplace(const QString &sqliteText)
{
    if (!sqliteText.contains(QLatin1String("replace"), Qt::CaseInsensitive)) return false;
    try {
        const SqlTokens tokens = SqlTokenize(sqliteText);
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            if (!tokens[i].isWord("REPLACE")) continue;
            // replace(...) the function is followed by its bracket; the conflict clause never is.
            if (i + 1 < tokens.size() && tokens[i + 1].text == QLatin1String("(")) continue;
            return true;
        }
        return false;
    } catch (const ESqlDialectError &) {
        return true;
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

    // SYSADMIN's rows (its user records and its rights-group rows) are changed by SYSADMIN only, whatever the path.
    for (const SysAdminTable &t : kSysAdminTables) {
        if (upper != QLatin1String(t.table)) continue;
        const QString column = quoted(QString::fromLatin1(t.user));
        auto check = [&](const char *row) {
            return QStringLiteral("SELECT corvan_guard('sysadmin', %1, %2.%3); ").arg(lit, QLatin1String(row), column);
        };
        out.insert += check("NEW");
        out.update += check("OLD") + check("NEW");
        out.remove += check("OLD");
    }

    for (const CounterTable &c : kCounters) {
        if (upper != QLatin1String(c.table)) continue;
        const QString counter = QString::fromLatin1(c.counter);
        QString same = QStringLiteral("NEW.%1 >= OLD.%1").arg(quoted(counter));
        for (const char *k : c.keys) same += QStringLiteral(" AND NEW.%1 = OLD.%1").arg(quoted(QString::fromLatin1(k)));
        // A counter is a whole number: a REAL or TEXT value would compare above every number and pass for forward.
        const QString whole =
            QStringLiteral("SELECT corvan_guard('whole', %1, typeof(NEW.%2) IN ('integer', 'null'), quote(NEW.%2)); ")
                .arg(lit, quoted(counter));
        out.insert += whole;
        out.update += whole;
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
    if (check == QLatin1String("sysadmin")) {
        const QString admin = QStringLiteral("SYSADMIN");
        if (SqlNoCaseCompare(args.value(2), admin) == 0 && SqlNoCaseCompare(g.user, admin) != 0)
            refusal = QStringLiteral("a row of SYSADMIN in %1 (only SYSADMIN changes its own rows)").arg(table);
        return true;
    }
    if (check == QLatin1String("whole")) {
        if (args.value(2) != QLatin1String("1"))
            refusal =
                QStringLiteral("the numbering counter %1 of %2 (counters are whole numbers)").arg(args.value(3), table);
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
