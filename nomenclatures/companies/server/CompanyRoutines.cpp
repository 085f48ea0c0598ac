// The company list's server methods: srv_CopyCompany (a new company as a copy of the session's one, with its first
// business group, employee and user), srv_CopyTables (the rows of the copyable tables, S_CopyTableSetup, from the
// session's company into another) and srv_DeleteCompany (a company without documents, with all its rows). Each
// runs as one unit of work: a refusal or a failure anywhere leaves the database as it was.
//
// Companies are the administrators': a session of a user who is no administrator is refused by each of them, and
// the table copy and the delete reach only a company whose administrators' group the user is in, or one the session
// made by the copy. The
// copy writes users and rights, which the session guard keeps from every statement but the server's own, so it
// makes its checks first and writes with the guard relaxed; the table copy writes with the session's own rights.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace {

SqlResult resultRow(const QList<Variant> &values)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
    for (int i = 1; i < values.size(); ++i) out.columns.append({QStringLiteral("Out%1").arg(i), {}, {}, {}});
    out.rows.append(values);
    return out;
}

QString messageText(Database &db, const char *key, const QString &fallback)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"), {Variant(QString::fromLatin1(key))});
    const QString text = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    return text.isEmpty() ? fallback : text;
}

QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Companies are the administrators' to manage (the rule of the writing routines, CheckRoutineCaller).
void checkAdministrator(Database &db, const QString &routine, const QString &company, const QString &user)
{
    CheckRoutineCaller(db, routine, company, user, RoutineRight::Administer, {},
                       [&] { return QStringLiteral("%1: only an administrator manages companies").arg(routine); });
}

bool companyExists(Database &db, const QString &company)
{
    return !db.Query(QStringLiteral("SELECT 1 FROM N_Company WHERE Id = ?1"), {Variant(company)}).rows.isEmpty();
}

// An administrator manages the companies whose administrators' group the user is in, not every company.
void checkAdministers(Database &db, const QString &routine, const QString &company)
{
    if (db.GuardEnforced() && !SqlAdministers(db.Guard(), company))
        throw ESqlError(QStringLiteral("Refused: %1 for company %2 (the session's user is no administrator of it)")
                            .arg(routine, company));
}

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss"));
}

struct TColumn {
    QString name;
    QString type;
    int pk = 0;
};

struct TReference {
    QString table;      // the table referred to
    QStringList from;   // the referring columns
    QStringList to;     // the columns referred to (empty: the referred table's key)
};

QList<TColumn> columnsOf(Database &db, const QString &table)
{
    QList<TColumn> out;
    for (const auto &row : db.Query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))).rows)
        out.append({VarToStr(row[1]), VarToStr(row[2]).toUpper(), row[5].ToInt()});
    return out;
}

const TColumn *columnNamed(const QList<TColumn> &columns, const QString &name)
{
    for (const TColumn &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QList<TReference> referencesOf(Database &db, const QString &table)
{
    QHash<int, TReference> byId;
    QList<int> order;
    for (const auto &row : db.Query(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted(table))).rows) {
        const int id = row[0].ToInt();
        if (!byId.contains(id)) order.append(id);
        TReference &r = byId[id];
        r.table = VarToStr(row[2]);
        r.from << VarToStr(row[3]);
        if (!row[4].IsNull() && !VarToStr(row[4]).isEmpty()) r.to << VarToStr(row[4]);
    }
    QList<TReference> out;
    for (int id : order) out.append(byId[id]);
    return out;
}

QStringList tablesOf(Database &db)
{
    QStringList out;
    for (const auto &row : db.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                                   "LIKE 'sqlite%' AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name"))
                               .rows)
        out << VarToStr(row[0]);
    return out;
}

// The column that names a table's company: Comp_Id, or the key Id of a setup table whose Id refers to N_Company.
QString companyColumnOf(Database &db, const QString &table, const QList<TColumn> &columns)
{
    if (const TColumn *c = columnNamed(columns, QStringLiteral("Comp_Id"))) return c->name;
    if (table.compare(QLatin1String("N_Company"), Qt::CaseInsensitive) == 0) return QStringLiteral("Id");
    for (const TReference &r : referencesOf(db, table))
        if (r.table.compare(QLatin1String("N_Company"), Qt::CaseInsensitive) == 0 && r.from.size() == 1)
            return r.from.first();
    return QString();
}

// Copies the rows of one table from one company to another: the company column takes the target, the given columns
// the given values; a key that leaves the company out gets a new value (a whole-number key: the next one; a text
// key: a new unique text). With skipExisting, a row whose key the target has already is left as the target has it.
int copyRows(Database &db, const QString &table, const QString &from, const QString &to,
             const QHash<QString, Variant> &values, bool skipExisting)
{
    const QList<TColumn> columns = columnsOf(db, table);
    const QString company = companyColumnOf(db, table, columns);
    if (company.isEmpty()) throw ESqlError(QStringLiteral("The table %1 belongs to no company").arg(table));
    QList<TColumn> key;
    for (const TColumn &c : columns)
        if (c.pk > 0) key.append(c);
    bool keyHasCompany = false;
    for (const TColumn &c : key) keyHasCompany = keyHasCompany || c.name.compare(company, Qt::CaseInsensitive) == 0;
    const bool newKey = !key.isEmpty() && !keyHasCompany;
    QStringList names, exprs;
    SqlParams params{Variant(from), Variant(to)};
    for (const TColumn &c : columns) {
        const bool inKey = newKey && c.pk > 0;
        if (inKey && key.size() == 1 && c.type.contains(QLatin1String("INT"))) continue;   // the next rowid
        names << quoted(c.name);
        if (c.name.compare(company, Qt::CaseInsensitive) == 0) {
            exprs << QStringLiteral("?2");
        } else if (inKey) {
            exprs << QStringLiteral("lower(hex(randomblob(16)))");
        } else {
            bool given = false;
            for (auto it = values.begin(); it != values.end(); ++it)
                if (it.key().compare(c.name, Qt::CaseInsensitive) == 0) {
                    params.positional.append(it.value());
                    exprs << QStringLiteral("?%1").arg(params.positional.size());
                    given = true;
                    break;
                }
            if (!given) exprs << QStringLiteral("src.") + quoted(c.name);
        }
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 src WHERE src.%4 = ?1")
                      .arg(quoted(table), names.join(u','), exprs.join(u','), quoted(company));
    if (skipExisting && !newKey && !key.isEmpty()) {
        QStringList same;
        for (const TColumn &c : key)
            same << (c.name.compare(company, Qt::CaseInsensitive) == 0
                         ? QStringLiteral("dst.%1 = ?2").arg(quoted(c.name))
                         : QStringLiteral("dst.%1 = src.%1").arg(quoted(c.name)));
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 dst WHERE %2)").arg(quoted(table), same.join(" AND "));
    }
    db.Query(sql, params);
    return db.Query(QStringLiteral("SELECT changes()")).rows.value(0).value(0).ToInt();
}

// The parameter array of CopyCompany: eleven texts.
struct TCopyParams {
    QString company, name, group, groupName, city, groupType, employee, user, digest, rights, source;
};

TCopyParams readCopyParams(const Variant &v, const QString &routine)
{
    if (!VarIsArray(v) || VarArrayHighBound(v) - VarArrayLowBound(v) + 1 < 11)
        throw ESqlError(QStringLiteral("%1: the parameters are no array of eleven values").arg(routine));
    const int lo = VarArrayLowBound(v);
    auto at = [&](int i) { return VarToStr(v[lo + i]).trimmed(); };
    TCopyParams p{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7).toUpper(), at(8), VarToStr(v[lo + 9]), at(10)};
    const struct {
        const QString *value;
        const char *what;
    } required[] = {{&p.company, "the code of the new company"},
                    {&p.name, "the name of the new company"},
                    {&p.group, "the code of the business group"},
                    {&p.groupName, "the name of the business group"},
                    {&p.city, "the city of the business group"},
                    {&p.groupType, "the type of the business group"},
                    {&p.employee, "the name of the employee"},
                    {&p.user, "the user name"},
                    {&p.source, "the company to copy"}};
    for (const auto &r : required)
        if (r.value->isEmpty()) throw ESqlError(QStringLiteral("%1: %2 is empty").arg(routine, QLatin1String(r.what)));
    static const QRegularExpression md5(QStringLiteral("^[0-9a-f]{32}$"));
    if (!md5.match(p.digest).hasMatch())
        throw ESqlError(QStringLiteral("%1: the password is no MD5 digest").arg(routine));
    // The new company's first user logs in with the password the copy sets, and is never named SYSADMIN:
    // administrators are the members of the administrators' rights group, not a name.
    if (p.digest == QLatin1String("d41d8cd98f00b204e9800998ecf8427e"))
        throw ESqlError(QStringLiteral("%1: the new company's user needs a password").arg(routine));
    if (p.user.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) == 0)
        throw ESqlError(QStringLiteral("%1: no new user is named SYSADMIN").arg(routine));
    return p;
}

// The setup tables of a company: keyed by the company's Id alone (C_CompanySetup and the like).
QStringList setupTables(Database &db)
{
    QStringList out;
    for (const QString &t : tablesOf(db)) {
        if (t.compare(QLatin1String("N_Company"), Qt::CaseInsensitive) == 0) continue;
        const QList<TColumn> columns = columnsOf(db, t);
        if (columnNamed(columns, QStringLiteral("Comp_Id"))) continue;
        const QString c = companyColumnOf(db, t, columns);
        if (!c.isEmpty() && columnNamed(columns, c)->pk > 0) out << t;
    }
    return out;
}

// The rights of a company, parents first: the rights groups, their rows and their column rights.
const char *const kRightsTables[] = {"N_UserRights", "N_UserRightsDetail", "S_ColumnRights"};

// srv_CopyCompany(company, group, user, session, params): one row [Result, params]. The new company copies the
// session's company row, its setup rows (without their numbering series, which are the source's) and its rights
// groups; then its business group, employee "1", user with the password digest, the user's business group and
// rights groups are made. A used code, a rights group the source lacks or an incomplete array is refused.
SqlResult copyCompany(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_CopyCompany");
    const QString session = RoutineText(args, 0), user = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, session);
    checkAdministrator(db, routine, session, user);
    const TCopyParams p = readCopyParams(args.value(4), routine);
    if (p.source.compare(session, Qt::CaseInsensitive) != 0)
        throw ESqlError(QStringLiteral("%1: company %2 is copied only from its own session").arg(routine, p.source));
    if (companyExists(db, p.company))
        throw ESqlError(
            messageText(db, "err_CompanyExists", QStringLiteral("Компания с код %1 вече съществува.")).arg(p.company));
    // The code fits the company's key; the business group's type and city are ones the lists hold.
    if (p.company.size() > 10)
        throw ESqlError(messageText(db, "err_CompanyCodeTooLong",
                                    QStringLiteral("Кодът на компанията \"%1\" е по-дълъг от 10 знака."))
                            .arg(p.company));
    if (DatabaseHasTable(db, QStringLiteral("N_BusinessgroupType")) &&
        db.Query(QStringLiteral("SELECT 1 FROM N_BusinessgroupType WHERE Id = ?1"), {Variant(p.groupType)})
            .rows.isEmpty())
        throw ESqlError(
            messageText(db, "err_BusinessGroupTypeUnknown", QStringLiteral("Няма тип на бизнес група с код \"%1\"."))
                .arg(p.groupType));
    if (DatabaseHasTable(db, QStringLiteral("N_City")) &&
        db.Query(QStringLiteral("SELECT 1 FROM N_City WHERE Id = ?1"), {Variant(p.city)}).rows.isEmpty())
        throw ESqlError(messageText(db, "err_CityUnknown", QStringLiteral("Няма град с код \"%1\".")).arg(p.city));
    QStringList groups;
    for (const QString &g : p.rights.split(u'|', Qt::SkipEmptyParts))
        if (!g.trimmed().isEmpty() && !groups.contains(g.trimmed(), Qt::CaseInsensitive)) groups << g.trimmed();
    const bool rightsGroups = DatabaseHasTable(db, QStringLiteral("N_UserRights"));
    for (const QString &g : groups)
        if (!rightsGroups ||
            db.Query(QStringLiteral("SELECT 1 FROM N_UserRights WHERE Comp_Id = ?1 AND ID = ?2"),
                     {Variant(p.source), Variant(g)})
                .rows.isEmpty())
            throw ESqlError(QStringLiteral("%1: company %2 has no rights group \"%3\"").arg(routine, p.source, g));

    SqlGuardRelax relax(db);
    const QString stamp = now();
    const QList<TColumn> company = columnsOf(db, QStringLiteral("N_Company"));
    {
        QStringList names, exprs;
        for (const TColumn &c : company) {
            names << quoted(c.name);
            if (c.name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
                exprs << QStringLiteral("?2");
            else if (c.name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                exprs << QStringLiteral("?3");
            else if (c.name.compare(QLatin1String("C_User_Id"), Qt::CaseInsensitive) == 0)
                exprs << QStringLiteral("?4");
            else if (c.name.compare(QLatin1String("C_DateTime"), Qt::CaseInsensitive) == 0)
                exprs << QStringLiteral("?5");
            else
                exprs << quoted(c.name);
        }
        db.Query(QStringLiteral("INSERT INTO N_Company (%1) SELECT %2 FROM N_Company WHERE Id = ?1")
                     .arg(names.join(u','), exprs.join(u',')),
                 {Variant(p.source), Variant(p.company), Variant(p.name), Variant(user), Variant(stamp)});
    }
    static const QRegularExpression series(QStringLiteral("_?Series?_Id$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &t : setupTables(db)) {
        QHash<QString, Variant> values;
        for (const TColumn &c : columnsOf(db, t))
            if (series.match(c.name).hasMatch()) values.insert(c.name, Variant::Null());
        copyRows(db, t, p.source, p.company, values, false);
    }
    for (const char *t : kRightsTables) {
        const QString table = QString::fromLatin1(t);
        if (DatabaseHasTable(db, table) && columnNamed(columnsOf(db, table), QStringLiteral("Comp_Id")))
            copyRows(db, table, p.source, p.company, {}, false);
    }
    QString city = p.city;
    if (DatabaseHasTable(db, QStringLiteral("N_City"))) {
        const SqlResult c = db.Query(QStringLiteral("SELECT Name FROM N_City WHERE Id = ?1"), {Variant(p.city)});
        if (!c.rows.isEmpty() && !VarToStr(c.rows[0][0]).isEmpty()) city = VarToStr(c.rows[0][0]);
    }
    db.Query(QStringLiteral("INSERT INTO N_BusinessGroup (Id, Comp_Id, Name, City, City_ID, BusinessGroupType_Id, "
                            "IsStore, Active, C_User_Id, C_DateTime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, 1, ?7, ?8)"),
             {Variant(p.group), Variant(p.company), Variant(p.groupName), Variant(city), Variant(p.city),
              Variant(p.groupType), Variant(user), Variant(stamp)});
    db.Query(QStringLiteral("INSERT INTO N_Employee (Id, Comp_Id, Name, Blocked, C_User_Id, C_DateTime) "
                            "VALUES ('1', ?1, ?2, 0, ?3, ?4)"),
             {Variant(p.company), Variant(p.employee), Variant(user), Variant(stamp)});
    db.Query(QStringLiteral("INSERT INTO N_Users (Id, Comp_Id, Employee_Id, LoginPass, C_User_Id, C_DateTime) "
                            "VALUES (?1, ?2, '1', ?3, ?4, ?5)"),
             {Variant(p.user), Variant(p.company), Variant(p.digest), Variant(user), Variant(stamp)});
    db.Query(
        QStringLiteral("INSERT INTO R_UserBusinessGroups (Comp_Id, User_Id, BusinessGroup_Id) VALUES (?1, ?2, ?3)"),
        {Variant(p.company), Variant(p.user), Variant(p.group)});
    for (const QString &g : groups)
        db.Query(QStringLiteral("INSERT INTO N_UserRightsUser (Id, Comp_Id, User_Id, UserRights_Id, C_USER_ID, "
                                "C_BUSINESSGROUP_ID, C_DATETIME) VALUES (lower(hex(randomblob(16))), ?1, ?2, ?3, ?4, "
                                "?5, ?6)"),
                 {Variant(p.company), Variant(p.user), Variant(g), Variant(user), Variant(p.group), Variant(stamp)});
    // The administrator who made it fills it and may take it back in this login.
    db.AdministerNewCompany(p.company);
    return resultRow({Variant(0), args.value(4)});
}

// srv_CopyTables(company, group, user, session, target, tables): one row [Result]. The rows of each table named
// (a BaseTable of a S_CopyTableSetup row) go from the session's company to the target; rows whose key the target
// has already stay as they are there. An unknown target, the session's own company, a table the setup does not
// name or a row the target cannot take refuses the whole call.
SqlResult copyTables(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_CopyTables");
    const QString source = RoutineText(args, 0), target = RoutineText(args, 4), user = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, source);
    checkAdministrator(db, routine, source, user);
    if (target.isEmpty() || !companyExists(db, target))
        throw ESqlError(QStringLiteral("%1: there is no company \"%2\"").arg(routine, target));
    checkAdministers(db, routine, target);
    if (target.compare(source, Qt::CaseInsensitive) == 0)
        throw ESqlError(
            messageText(db, "err_CopyTableCompany", QStringLiteral("Не може да копирате в текущата компания!")));
    const Variant &list = args.value(5);
    QStringList tables;
    if (VarIsArray(list)) {
        for (int i = VarArrayLowBound(list); i <= VarArrayHighBound(list); ++i) tables << VarToStr(list[i]).trimmed();
    } else if (!list.IsNull() && !list.IsEmpty()) {
        throw ESqlError(QStringLiteral("%1: the tables are no array").arg(routine));
    }
    QHash<QString, QString> copyable;   // upper-case name -> the table's own name
    for (const auto &row : db.Query(QStringLiteral("SELECT q.BaseTable FROM S_CopyTableSetup c JOIN S_QueryList q ON "
                                                   "q.Id = c.ID WHERE q.BaseTable IS NOT NULL"))
                               .rows)
        copyable.insert(VarToStr(row[0]).trimmed().toUpper(), VarToStr(row[0]).trimmed());
    for (const QString &t : tables) {
        const auto it = copyable.constFind(t.toUpper());
        if (it == copyable.cend() || !DatabaseHasTable(db, it.value()))
            throw ESqlError(QStringLiteral("%1: the table \"%2\" is not one the company copy copies").arg(routine, t));
        QHash<QString, Variant> values;
        const QList<TColumn> columns = columnsOf(db, it.value());
        if (const TColumn *c = columnNamed(columns, QStringLiteral("C_User_Id"))) values.insert(c->name, Variant(user));
        copyRows(db, it.value(), source, target, values, true);
    }
    return resultRow({Variant(0)});
}

// srv_DeleteCompany(company, group, user, session, company to delete): one row [Result]. Every row of the company
// goes: the rows of each table with its Comp_Id (those that refer to others first), the rows referring to them, its
// setup rows and the company. The session's own company, an unknown one and one with documents or entries (a row in
// a D_ or G_ table) are refused.
SqlResult deleteCompany(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_DeleteCompany");
    const QString session = RoutineText(args, 0), company = RoutineText(args, 4);
    CheckRoutineCompany(db, routine, session);
    checkAdministrator(db, routine, session, RoutineText(args, 2));
    if (company.isEmpty() || !companyExists(db, company))
        throw ESqlError(QStringLiteral("%1: there is no company \"%2\"").arg(routine, company));
    checkAdministers(db, routine, company);
    if (company.compare(session, Qt::CaseInsensitive) == 0)
        throw ESqlError(messageText(db, "err_DeleteCurrentCompany",
                                    QStringLiteral("Не може да изтриете компанията, в която сте влезли!")));
    SqlGuardRelax relax(db);
    struct TTable {
        QString name, company;
        QList<TReference> refs;
    };
    QList<TTable> owned;   // tables with a company column
    QList<TTable> others;
    for (const QString &t : tablesOf(db)) {
        const QList<TColumn> columns = columnsOf(db, t);
        TTable table{t, companyColumnOf(db, t, columns), referencesOf(db, t)};
        if (table.company.isEmpty()) {
            others.append(table);
            continue;
        }
        const bool document = t.startsWith(QLatin1String("D_"), Qt::CaseInsensitive) ||
            t.startsWith(QLatin1String("G_"), Qt::CaseInsensitive);
        if (document &&
            !db.Query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 LIMIT 1").arg(quoted(t), quoted(table.company)),
                      {Variant(company)})
                 .rows.isEmpty())
            throw ESqlError(messageText(db, "err_CompanyHasDocuments",
                                        QStringLiteral("Компанията има документи и не може да бъде изтрита (%1)."))
                                .arg(t));
        owned.append(table);
    }
    QHash<QString, QString> companyColumn;
    for (const TTable &t : owned) companyColumn.insert(t.name.toUpper(), t.company);
    // Rows of other tables that refer to the company's rows.
    for (const TTable &t : others)
        for (const TReference &r : t.refs) {
            const QString parentCompany = companyColumn.value(r.table.toUpper());
            if (parentCompany.isEmpty()) continue;
            QStringList to = r.to;
            if (to.isEmpty())
                for (const TColumn &c : columnsOf(db, r.table))
                    if (c.pk > 0) to << c.name;
            if (to.size() != r.from.size()) continue;
            QStringList same;
            for (int i = 0; i < to.size(); ++i)
                same << QStringLiteral("p.%1 = %2.%3").arg(quoted(to[i]), quoted(t.name), quoted(r.from[i]));
            db.Query(QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 p WHERE p.%3 = ?1 AND %4)")
                         .arg(quoted(t.name), quoted(r.table), quoted(parentCompany), same.join(" AND ")),
                     {Variant(company)});
        }
    // The company's own rows, a table before the tables it refers to.
    QList<TTable> left = owned;
    while (!left.isEmpty()) {
        int next = -1;
        for (int i = 0; i < left.size() && next < 0; ++i) {
            bool referred = false;
            for (int j = 0; j < left.size() && !referred; ++j)
                if (j != i)
                    for (const TReference &r : left[j].refs)
                        referred = referred || r.table.compare(left[i].name, Qt::CaseInsensitive) == 0;
            if (!referred) next = i;
        }
        if (next < 0) next = 0;   // a cycle of references: the statements say which row stays referred to
        const TTable t = left.takeAt(next);
        db.Query(QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(quoted(t.name), quoted(t.company)),
                 {Variant(company)});
    }
    return resultRow({Variant(0)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_CopyCompany"), 5, 5, copyCompany);
    registry.AddProcedure(QStringLiteral("srv_CopyTables"), 6, 6, copyTables);
    registry.AddProcedure(QStringLiteral("srv_DeleteCompany"), 5, 5, deleteCompany);
}
