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

// Tables whose rows screens of different rights divide by a column's value (their queries' conditions): a row is
// written (as it is written, and as it was) only with the right of a screen of its value. The sale and purchase
// prices and line discounts; the view of all discounts (445) shows both.
struct RowSplit {
    const char *table;
    const char *column;
    struct Part {
        int value;
        int forms[3];
    } parts[2];
};
constexpr RowSplit kRowSplits[] = {
    {"N_SALESPRICE", "SaleOrPurchase", {{0, {440, 2250, 0}}, {1, {710, 0, 0}}}},
    {"N_SALESLINEDISCOUNT", "SaleOrPurchase", {{0, {620, 2540, 445}}, {1, {720, 445, 0}}}},
};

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
    // The posted documents, and the entries their posting writes (general ledger, contragents with their
    // applications, items, values, VAT, the posted item journal lines), by the documents that write them.
    static const QSet<QString> s = {
        QStringLiteral("D_SALEINVOICEHEADER"),
        QStringLiteral("D_SALEINVOICELINE"),
        QStringLiteral("D_PURCHINVOICEHEADER"),
        QStringLiteral("D_PURCHINVOICELINE"),
        // the sale credit memos and the posted item charges
        QStringLiteral("D_SALECRMEMOHEADER"),
        QStringLiteral("D_SALECRMEMOLINE"),
        QStringLiteral("D_POSTITEMCHARGEASSIGMENT"),
        QStringLiteral("D_PURCHCRMEMOHEADER"),
        QStringLiteral("D_PURCHCRMEMOLINE"),
        QStringLiteral("G_LJNLLINE_ARCHIVE"),
        QStringLiteral("G_LENTRY"),
        QStringLiteral("G_CONTRAGENTENTRY"),
        QStringLiteral("G_CONTRAGENTENTRYDETAIL"),
        QStringLiteral("G_LITEMENTRY"),
        QStringLiteral("G_VALUEENTRY"),
        QStringLiteral("G_VATENTRY"),
        QStringLiteral("G_ITEMJRNLLINE_ARCHIVE"),
        // the sale orders' shipments, returns and rejections, and what their invoices invoiced
        QStringLiteral("D_SHIPMENTHEADER"),
        QStringLiteral("D_SHIPMENTLINE"),
        QStringLiteral("D_SALEORDERINVOICEDLINE"),
        // the purchase order buffers' receipts, returns and rejections
        QStringLiteral("D_PURCHRECEIPTHEADER"),
        QStringLiteral("D_PURCHRECEIPTLINE"),
        QStringLiteral("D_PURCHRETURNHEADER"),
        QStringLiteral("D_PURCHRETURNLINE"),
    };
    return s;
}

bool SqlAdministers(const SqlGuardPolicy &g, const QString &company)
{
    return g.allCompanies &&
        (g.administeredCompanies.isEmpty() || g.administeredCompanies.contains(company.trimmed().toUpper()));
}

SqlColumnGrant SqlColumnGrantOf(const SqlGuardPolicy &g, const QString &table, const QString &column)
{
    const QString key = (table + u'.' + column).toUpper();
    if (!g.guardedColumns.contains(key)) return SqlColumnGrant::None;
    if (g.allCompanies || g.schemaChanges || !g.writesByRight) return SqlColumnGrant::Granted;
    return (g.columnKinds.value(key) & SqlGuardPolicy::EditRight) != 0 ? SqlColumnGrant::Granted
                                                                       : SqlColumnGrant::Refused;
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
                        bool fromTrigger, bool freeSql, bool columnGranted)
{
    Q_UNUSED(freeSql);
    const QString upper = table.toUpper();
    if (Database::ServerRecordTables().contains(upper))
        return QStringLiteral("writing %1 (the server's own records are written only by its methods)").arg(table);
    if (!serverRights && !fromTrigger && !columnGranted && SqlPostedDocumentTables().contains(upper))
        return QStringLiteral("writing %1 (posted documents change only through posting and annulment)").arg(table);
    if (!g.writesByRight || g.allCompanies || g.schemaChanges || serverRights || fromTrigger ||
        isUserOwnedTable(upper) || columnGranted)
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

QHash<QString, QStringList> SqlInsertColumns(const QString &sqliteText)
{
    QHash<QString, QStringList> out;
    QSet<QString> unnamed;
    SqlTokens t;
    try {
        t = SqlTokenize(sqliteText);
    } catch (const ESqlDialectError &) {
        return out;
    }
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!t[i].isWord("INTO") || i == 0) continue;
        qsizetype k = i + 1;
        if (k >= t.size() || !t[k].isIdentifier()) continue;
        QString table = t[k].text;
        if (k + 2 < t.size() && t[k + 1].isOp(".") && t[k + 2].isIdentifier()) {
            table = t[k + 2].text;
            k += 2;
        }
        QStringList columns;
        ++k;
        // An alias ("AS x" or a bare name) may stand between the table and its column list.
        if (k < t.size() && t[k].isWord("AS")) k += 2;
        if (k < t.size() && t[k].isOp("(") && !(k + 1 < t.size() && t[k + 1].isWord("SELECT"))) {
            for (++k; k < t.size() && !t[k].isOp(")"); ++k)
                if (t[k].isIdentifier()) columns << t[k].text.toUpper();
        }
        // A table inserted into twice: the columns of both, and none named when one of them names none.
        const QString key = table.toUpper();
        if (columns.isEmpty()) unnamed.insert(key);
        out[key] += columns;
    }
    for (const QString &key : unnamed) out[key].clear();
    return out;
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

    // Administrators are a rights group, not a name: no new user is named SYSADMIN, and only an administrator puts a
    // user into the administrators' group or takes one out of it.
    if (upper == QLatin1String("N_USERS"))
        out.insert += QStringLiteral("SELECT corvan_guard('newadmin', %1, NEW.Id); ").arg(lit);
    if (upper == QLatin1String("N_USERRIGHTSUSER")) {
        auto check = [&](const char *row) {
            return QStringLiteral("SELECT corvan_guard('admingroup', %1, %2.UserRights_Id); ")
                .arg(lit, QLatin1String(row));
        };
        out.insert += check("NEW");
        out.update += check("OLD") + check("NEW");
        out.remove += check("OLD");
    }

    for (const RowSplit &r : kRowSplits) {
        if (upper != QLatin1String(r.table)) continue;
        const QString column = quoted(QString::fromLatin1(r.column));
        auto check = [&](const char *row, int kind) {
            return QStringLiteral("SELECT corvan_guard('split', %1, %2.%3, %4); ")
                .arg(lit, QLatin1String(row), column)
                .arg(kind);
        };
        out.insert += check("NEW", SqlGuardPolicy::InsertRight);
        out.update += check("OLD", SqlGuardPolicy::EditRight) + check("NEW", SqlGuardPolicy::EditRight);
        out.remove += check("OLD", SqlGuardPolicy::DeleteRight);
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

QString SqlRowSplitRefusal(const SqlGuardPolicy &g, const QString &table, const QString &value, int kind)
{
    if (!g.writesByRight || g.allCompanies || g.schemaChanges) return QString();
    for (const RowSplit &r : kRowSplits) {
        if (table.compare(QLatin1String(r.table), Qt::CaseInsensitive) != 0) continue;
        QStringList screens;
        for (const RowSplit::Part &p : r.parts) {
            if (value != QString::number(p.value)) continue;
            for (int form : p.forms) {
                if (form == 0) continue;
                if ((g.formKinds.value(form) & kind) != 0) return QString();
                screens << QString::number(form);
            }
        }
        return QStringLiteral("a row of %1 with %2 = %3 (it needs the right of screen %4, whose rows those are)")
            .arg(table, QLatin1String(r.column), value.isNull() ? QStringLiteral("NULL") : value,
                 screens.isEmpty() ? QStringLiteral("-") : screens.join(QStringLiteral(", ")));
    }
    return QString();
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
            if (SqlAdministers(g, parentCompany)) return true;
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
    if (check == QLatin1String("newadmin")) {
        if (SqlNoCaseCompare(args.value(2), QStringLiteral("SYSADMIN")) == 0)
            refusal = QStringLiteral("a new user named SYSADMIN in %1 (administrators are the members of the "
                                     "administrators' rights group, not a name)")
                          .arg(table);
        return true;
    }
    if (check == QLatin1String("admingroup")) {
        if (SqlNoCaseCompare(args.value(2), QString::fromLatin1(kSqlAdministratorsGroup)) == 0 && !g.allCompanies)
            refusal = QStringLiteral("a member of the administrators' rights group %1 in %2 (only an administrator "
                                     "changes who administers)")
                          .arg(QLatin1String(kSqlAdministratorsGroup), table);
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
