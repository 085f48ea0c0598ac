/*
 * Merges the rights rows of a user's groups into one answer, and checks a rights row before it is
 * kept. UserFormRights reads the rows of a screen and joins the group filters through
 * CombineSecurityFilters; UserColumnRights counts per field how many groups agree, and
 * ApplyColumnRights writes that outcome into field descriptions. SecurityFilterRows cuts a compact
 * filter text into the rows SqlBuildFilter makes a condition from. The check takes the same path
 * with sample values: RightsRowFault calls SecurityFilterFault, which puts the condition into the
 * screen's query, and StatementFault has SQLite prepare the result without running it.
 */
#include "appserver/server/Rights.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/SqlFilter.h"
#include "appserver/db/SubDetailRights.h"
#include "appserver/dialect/SqlDialect.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

// UserColumnRights takes the size of this list as the number of groups that must agree, so a user
// without groups gives an empty list and no column rights.
QStringList UserRightsGroups(Database &db, const QString &company, const QString &user)
{
    QStringList out;
    for (const QList<Variant> &r :
         db.Query(QStringLiteral("SELECT UserRights_Id FROM N_UserRightsUser WHERE Comp_Id = ?1 AND User_Id = ?2 "
                                 "ORDER BY UserRights_Id"),
                  {Variant(company), Variant(user)})
             .rows)
        out << VarToStr(r.first());
    return out;
}

// The result must stay readable for SecurityFilterRows: "A,=,1," and "B,=,2," give
// "(A,=,1,)|(B,=,2,)", which it cuts into two rows joined by OR.
QString CombineSecurityFilters(const QStringList &filters)
{
    if (filters.isEmpty()) return QString();
    // A group without a filter sees every row, so the OR with it restricts nothing. This has to be
    // settled before the join: an empty pair of brackets would be read as part of the next field
    // name.
    for (const QString &f : filters)
        if (f.trimmed().isEmpty()) return QString();
    if (filters.size() == 1) return filters.first().trimmed();
    QStringList parts;
    // The brackets keep the "&" and "|" inside one group's filter from mixing with the "|" between
    // groups.
    for (const QString &f : filters) parts << QLatin1Char('(') + f.trimmed() + QLatin1Char(')');
    return parts.join(QLatin1Char('|'));
}

// Rights only add up over the groups: a flag once set is not taken back by a later row. No row for
// the screen leaves every flag false.
TFormRights UserFormRights(Database &db, const QString &company, const QString &user, bool admin, int formId)
{
    TFormRights r;
    // Returns before the tables are read, so the filter, its parts and the sub-detail rights stay
    // empty for an admin.
    if (admin) {
        r.Read = r.Edit = r.Insert = r.Delete = true;
        return r;
    }
    // In SQL a comparison with NULL is NULL, not 0, so a right that was never filled in arrives as
    // a null; granted() below tests for that before it reads the number.
    const SqlResult q = db.Query(
        QStringLiteral("SELECT d.Master_Id, d.ReadRight = 1, d.EditRight = 1, d.InsertRight = 1, d.DeleteRight = 1, "
                       "d.SecurityFilter, ifnull(d.DataSubDetails, '') FROM N_UserRightsUser g JOIN N_UserRightsDetail "
                       "d ON d.Comp_Id = g.Comp_Id "
                       "AND d.Master_Id = g.UserRights_Id WHERE g.Comp_Id = ?1 AND g.User_Id = ?2 AND d.ObjectType = 0 "
                       "AND d.Object_Id = ?3 ORDER BY d.Master_Id"),
        {Variant(company), Variant(user), Variant(formId)});
    QStringList filters, subDetails;
    for (const QList<Variant> &row : q.rows) {
        auto granted = [&](int i) { return !row[i].IsNull() && row[i].ToInt() == 1; };
        r.Edit = r.Edit || granted(2);
        r.Insert = r.Insert || granted(3);
        r.Delete = r.Delete || granted(4);
        // A group that does not grant read adds neither its filter nor its sub-detail rights,
        // though its edit, insert and delete flags have been taken above. Edit can therefore be
        // true while Read is false.
        if (!granted(1)) continue;
        r.Read = true;
        subDetails << VarToStr(row[6]);
        const QString filter = VarToStr(row[5]).trimmed();
        // The empty filter is added to the list too, because it is what makes
        // CombineSecurityFilters lift the restriction. Filters below gets only the texts that
        // restrict something.
        filters << filter;
        if (!filter.isEmpty()) r.Filters.append({VarToStr(row[0]), filter});
    }
    r.SubDetails = subDetails.isEmpty() ? QString() : SqlCombineSubDetails(subDetails);
    r.SecurityFilter = CombineSecurityFilters(filters);
    // Keeps the parts in step with the combination: if group A reads with a filter and group B
    // reads without one, SecurityFilter is empty and A's filter must not be listed as if it
    // applied.
    if (r.SecurityFilter.isEmpty()) r.Filters.clear();
    return r;
}

// Example: "(Id,=,5,&Closed,=,0,)" gives the rows {"(Id", "=", "5", "AND"} and {"Closed", "=",
// "0", ")"}. Each pass of the loop takes three comma-ended parts and then the joiner and closing
// brackets behind them.
Variant SecurityFilterRows(const QString &text, const TFilterValues &values)
{
    TVariantArray rows;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Returns the text up to the next comma and moves i behind it. A value therefore ends at its
    // first comma, and a missing comma raises an error instead of leaving the loop without
    // progress.
    auto part = [&]() {
        const qsizetype comma = text.indexOf(u',', i);
        if (comma < 0) throw ESqlError(QStringLiteral("\"%1\" is not a filter string").arg(text));
        const QString out = text.mid(i, comma - i);
        i = comma + 1;
        return out;
    };
    while (i < n) {
        QString field = part();
        QString lead;
        while (field.startsWith(u'(')) {
            lead += u'(';
            field = field.mid(1);
        }
        const QString op = part();
        QString value = part();
        if (value.contains(QLatin1String("<#"))) {
            // The pattern is anchored at both ends, so a placeholder must be the whole value. With
            // text around it, or with another form, name stays empty and the value ends in the
            // error below.
            static const QRegularExpression param(QStringLiteral("^<#Param\\((\\w+)\\)#>$"),
                                                  QRegularExpression::CaseInsensitiveOption);
            const auto m = param.match(value.trimmed());
            const QString name = m.hasMatch() ? m.captured(1).toUpper() : QString();
            if (name == QLatin1String("COMPANY_ID"))
                value = values.Company;
            else if (name == QLatin1String("BUSINESSGROUP_ID"))
                value = values.BGroup;
            else if (name == QLatin1String("USER_ID"))
                value = values.User;
            else if (name == QLatin1String("CURRENT_DATE"))
                value = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
            else
                throw ESqlError(QStringLiteral("the value \"%1\" cannot be resolved on the server").arg(value));
        }
        // The joiner and the brackets it closes; an opening bracket belongs to the next row's field.
        QString logic;
        // Takes a run such as ")|" as one logic text, ") OR". The loop stops at the first other
        // character, which begins the next row's field.
        while (i < n && (text[i] == u'&' || text[i] == u'|' || text[i] == u')')) {
            const QChar ch = text[i++];
            logic += ch == u'&' ? QStringLiteral(" AND ") : ch == u'|' ? QStringLiteral(" OR ") : QString(ch);
        }
        TVariantArray row{Variant(lead + field), Variant(op), Variant(value), Variant(logic.trimmed())};
        rows.append(Variant(row));
    }
    return rows.isEmpty() ? Variant::Null() : Variant(rows);
}

// Works through the translated statements in order and returns the first message SQLite gives.
// Errors raised by the translation come back as text too, so the caller has one kind of result to
// handle.
QString StatementFault(Database &db, const QString &sqlServerText)
{
    try {
        const SqlPlan plan = SqlTranslate(sqlServerText, db.Procedures());
        for (const SqlPlanStatement &st : plan.statements) {
            if (st.kind != SqlPlanStatement::Statement || !st.functions.isEmpty()) continue;
            const QByteArray text = st.sql().toUtf8();
            sqlite3_stmt *stmt = nullptr;
            const int rc = sqlite3_prepare_v2(db.Handle(), text.constData(), int(text.size()), &stmt, nullptr);
            // The message is copied before the statement is finalized, because SQLite keeps its
            // text with the connection and a later call may replace it. Finalizing a null
            // statement, as after a failed prepare, does nothing.
            const QString message = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db.Handle()));
            sqlite3_finalize(stmt);
            if (!message.isEmpty()) return message;
        }
        return QString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Three things can fail in turn: the screen has no query, the text does not become a condition, or
// the query with the condition does not prepare. An empty filter is no fault.
QString SecurityFilterFault(Database &db, int formId, int dsIndex, const QString &filter)
{
    if (filter.trimmed().isEmpty()) return QString();
    const SqlResult q = db.Query(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Form_Id = ?1 AND Ds_Index = ?2"),
                                 {Variant(formId), Variant(dsIndex)});
    if (q.rows.isEmpty()) return QStringLiteral("screen %1 has no list to filter").arg(formId);
    QString condition;
    try {
        // The values only fill the placeholders so that a condition can be built; the statement is
        // prepared and not run, so no row is compared with them.
        condition =
            SqlBuildFilter(SecurityFilterRows(filter.trimmed(),
                                              {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("USER")}),
                           QStringLiteral("sec"))
                .condition;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    if (condition.isEmpty()) return QStringLiteral("\"%1\" is not a filter string").arg(filter);
    // A field the screen's query does not have shows here, as SQLite's own message about the
    // composed statement.
    return StatementFault(db, SqlComposeSelect(VarToStr(q.rows.first().first()), condition));
}

// A flag applies when its count reaches the number of groups: with three groups, ReadOnly set by
// two gives 2 against 3 and is dropped.
QHash<QString, TColumnRight> UserColumnRights(Database &db, const QString &company, const QString &user, bool admin,
                                              int formId, int dsIndex)
{
    QHash<QString, TColumnRight> out;
    if (admin) return out;
    const QStringList groups = UserRightsGroups(db, company, user);
    if (groups.isEmpty()) return out;
    // Per field: how many groups set each flag, and the display formats they give.
    struct Count {
        int readOnly = 0, notVisible = 0, required = 0;
        QStringList formats;
    };
    QHash<QString, Count> counts;
    QHash<QString, QString> names;
    // Grouping by role gives one row per group and upper-case field name, so two rows of one group
    // that differ only in case count once. max() sets a flag when either of them does.
    const SqlResult q = db.Query(
        QStringLiteral("SELECT c.FieldName, max(c.ReadOnly <> 0), max(c.NotVisible <> 0), max(c.Required <> 0), "
                       "max(ifnull(trim(c.DisplayFormat), '')) FROM S_ColumnRights c JOIN N_UserRightsUser g ON "
                       "g.Comp_Id = c.Comp_Id AND g.UserRights_Id = c.Role_Id WHERE c.Comp_Id = ?1 AND g.User_Id = ?2 "
                       "AND c.Form_Id = ?3 AND c.DS_Index = ?4 GROUP BY c.Role_Id, upper(c.FieldName)"),
        {Variant(company), Variant(user), Variant(formId), Variant(dsIndex)});
    for (const QList<Variant> &r : q.rows) {
        const QString key = VarToStr(r[0]).trimmed().toUpper();
        Count &c = counts[key];
        c.readOnly += r[1].ToInt() != 0;
        c.notVisible += r[2].ToInt() != 0;
        c.required += r[3].ToInt() != 0;
        c.formats << VarToStr(r[4]);
    }
    const int all = int(groups.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const Count &c = it.value();
        TColumnRight right;
        right.ReadOnly = c.readOnly == all;
        right.NotVisible = c.notVisible == all;
        right.Required = c.required == all;
        // A group without a row for the field adds no format, so a list shorter than the number of
        // groups means they do not all agree. An empty first format means there is nothing to
        // apply.
        if (c.formats.size() == all && !c.formats.first().isEmpty() &&
            std::all_of(c.formats.cbegin(), c.formats.cend(), [&](const QString &f) { return f == c.formats.first(); }))
            right.DisplayFormat = c.formats.first();
        if (right.ReadOnly || right.NotVisible || right.Required || !right.DisplayFormat.isEmpty())
            out.insert(it.key(), right);
    }
    return out;
}

// Only tightens or sets: a flag missing from the rights leaves the column's own value as it was.
// The arrays are changed as local values and stored back, each row first and then the whole list.
void ApplyColumnRights(Variant &fieldRows, const QHash<QString, TColumnRight> &rights)
{
    if (rights.isEmpty() || !fieldRows.IsArray()) return;
    TVariantArray rows = fieldRows.Elements();
    for (Variant &row : rows) {
        if (!row.IsArray()) continue;
        TVariantArray cols = row.Elements();
        // The highest index written below is 10, so a shorter row is left as it is.
        if (cols.size() < 11) continue;
        const auto it = rights.constFind(VarToStr(cols[0]).trimmed().toUpper());
        if (it == rights.cend()) continue;
        if (it->Required) cols[3] = Variant(QStringLiteral("1"));
        // The right says "not visible" while the column holds "visible", hence the "0" where the
        // other flags write "1".
        if (it->NotVisible) cols[5] = Variant(QStringLiteral("0"));
        if (it->ReadOnly) cols[7] = Variant(QStringLiteral("1"));
        if (!it->DisplayFormat.isEmpty()) cols[10] = Variant(it->DisplayFormat);
        row = Variant(cols);
    }
    fieldRows = Variant(rows);
}

bool IsRightsTable(const QString &table)
{
    return table.compare(QLatin1String("N_UserRightsDetail"), Qt::CaseInsensitive) == 0 ||
        table.compare(QLatin1String("S_ColumnRights"), Qt::CaseInsensitive) == 0;
}

QString RightsRowFault(Database &db, const QString &table, const QHash<QString, Variant> &values)
{
    const QString upper = table.toUpper();
    // A column that is missing, null or empty counts as 0, so a row without OBJECTTYPE is checked
    // as a screen's row.
    auto intOf = [&](const char *name) {
        const Variant v = values.value(QString::fromLatin1(name));
        return v.IsNull() || v.IsEmpty() ? 0 : v.ToInt();
    };
    if (upper == QLatin1String("N_USERRIGHTSDETAIL")) {
        const int type = intOf("OBJECTTYPE");
        const int object = intOf("OBJECT_ID");
        const QString group = VarToStr(values.value(QStringLiteral("MASTER_ID")));
        const QString filter = VarToStr(values.value(QStringLiteral("SECURITYFILTER"))).trimmed();
        if (!filter.isEmpty()) {
            // The filter is tried on dataset 0 of the screen.
            const QString fault = type == 0 ? SecurityFilterFault(db, object, 0, filter)
                                            : QStringLiteral("only a screen's rights take a security filter");
            if (!fault.isEmpty())
                return QStringLiteral("the security filter \"%1\" of rights group %2 on object %3: %4")
                    .arg(filter, group)
                    .arg(object)
                    .arg(fault);
        }
        const QString xml = VarToStr(values.value(QStringLiteral("DATASUBDETAILS"))).trimmed();
        // Only the outcome of the parse matters here; the parsed list is dropped.
        if (!xml.isEmpty()) {
            QList<SqlSubDetailRight> parsed;
            QString why;
            if (!SqlParseSubDetails(xml, parsed, &why))
                return QStringLiteral("the sub-detail rights of rights group %1 on object %2 are no sub-detail XML: %3")
                    .arg(group)
                    .arg(object)
                    .arg(why);
        }
        return QString();
    }
    if (upper == QLatin1String("S_COLUMNRIGHTS")) {
        const int form = intOf("FORM_ID");
        const int ds = intOf("DS_INDEX");
        const QString field = VarToStr(values.value(QStringLiteral("FIELDNAME"))).trimmed();
        const QString group = VarToStr(values.value(QStringLiteral("ROLE_ID")));
        // Names are compared without regard to case or surrounding blanks, much as
        // UserColumnRights forms its keys.
        const SqlResult f = db.Query(
            QStringLiteral("SELECT 1 FROM S_QueryList q JOIN S_FieldList f ON f.SQL_ID = q.Id WHERE q.Form_Id = ?1 "
                           "AND q.Ds_Index = ?2 AND upper(trim(f.FieldName)) = upper(?3)"),
            {Variant(form), Variant(ds), Variant(field)});
        if (f.rows.isEmpty())
            return QStringLiteral("the column rights of rights group %1 name the field \"%2\", which dataset %3 of "
                                  "screen %4 does not have")
                .arg(group, field)
                .arg(ds)
                .arg(form);
        return QString();
    }
    return QString();
}
