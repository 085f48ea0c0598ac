// The GL reports' server routine:
//   fn_AccountReportResult(company, report, start day, end day [, object]): one row per line of the report
//     (G_LReportLine, by Line_No): [Line_No, Description, <the report's columns>, Bold, Italic, Underline].
//     The columns are the report's stored columns (G_LReportColumns, by Line_No): the common ones (Master_Id Null)
//     give the result its columns in their order, named by their descriptions (a blank one "Колона <n>", a name
//     met before gets " (<n>)"); a line with columns of its own (Master_Id = the line's Id) fills the columns in
//     the order of its own instead, and a line with more of its own than the report has common ones adds columns
//     named by the line's. A report without columns shows the four measures (OpeningBalance, Debit, Credit,
//     ClosingBalance). A column's AmountType says what it holds of the line's accounts (codes joined by "|", a code
//     ending in "*" naming every account that begins with it): 0 the opening balance before the start (debits less
//     credits), 1 the debit turnover of the period, 2 its credit turnover, 3 the closing balance at the end.
//     The object (a business group; blank: all) keeps the GL entries whose document belongs to the group: a
//     document of the group's contragent, item or value entries (G_ContragentEntry, G_LItemEntry, G_ValueEntry of
//     the same Document_Id); an entry no such document names belongs to no group. An unknown report of the company,
//     an unknown business group or an AmountType outside 0..3 is an error; days as yyyymmdd, yyyy-mm-dd or
//     dd.mm.yyyy.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

namespace {

QString dayOf(const QString &Routine, const QString &Text)
{
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})([ T].*)?$"));
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T].*)?$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})( .*)?$"));
    const QString t = Text.trimmed();
    QString day;
    if (const auto m = compact.match(t); m.hasMatch())
        day = m.captured(1);
    else if (const auto d = dashed.match(t); d.hasMatch())
        day = d.captured(1) + d.captured(2) + d.captured(3);
    else if (const auto p = dotted.match(t); p.hasMatch())
        day = p.captured(3) + p.captured(2).rightJustified(2, u'0') + p.captured(1).rightJustified(2, u'0');
    if (day.isEmpty() || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
        throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(Routine, Text));
    return day;
}

// The SQL condition on e.GLAccount_Id for an account filter, its values appended to Args.
QString accountCondition(const QString &Filter, QList<Variant> &Args)
{
    QStringList parts;
    for (const QString &raw : Filter.split(u'|', Qt::SkipEmptyParts)) {
        QString code = raw.trimmed();
        if (code.isEmpty()) continue;
        if (code.endsWith(u'*')) {
            code.chop(1);
            Args.append(Variant(code));
            parts << QStringLiteral("substr(e.GLAccount_Id, 1, length(?%1)) = ?%1").arg(Args.size());
        } else {
            Args.append(Variant(code));
            parts << QStringLiteral("e.GLAccount_Id = ?%1").arg(Args.size());
        }
    }
    return parts.isEmpty() ? QStringLiteral("0") : QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + u')';
}

// The condition that keeps the entries of the object's documents ("" without an object), its value appended.
QString objectCondition(Database &db, const QString &Object, QList<Variant> &Args)
{
    if (Object.isEmpty()) return QString();
    Args.append(Variant(Object));
    const QString at = QString::number(Args.size());
    QStringList sources;
    const std::pair<const char *, const char *> ledgers[] = {{"G_ContragentEntry", "Businessgroup_Id"},
                                                             {"G_LItemEntry", "BusinessGroup_Id"},
                                                             {"G_ValueEntry", "BusinessGroup_Id"}};
    for (const auto &[table, column] : ledgers)
        if (DatabaseHasTable(db, QString::fromLatin1(table)))
            sources << QStringLiteral("EXISTS (SELECT 1 FROM %1 o WHERE o.Comp_Id = e.Comp_Id AND o.Document_Id = "
                                      "e.Document_Id AND o.%2 = ?%3)")
                           .arg(QLatin1String(table), QLatin1String(column), at);
    return sources.isEmpty() ? QStringLiteral(" AND 0")
                             : QStringLiteral(" AND (") + sources.join(QStringLiteral(" OR ")) + u')';
}

struct TResultColumn {
    QString Description;
    int AmountType = 3;
};

QList<TResultColumn> columnsOf(Database &db, const QString &Company, const QString &Report, const Variant &Master)
{
    const bool common = VarIsNull(Master);
    SqlParams params;
    params.positional = {Variant(Company), Variant(Report)};
    if (!common) params.positional.append(Master);
    const SqlResult r = db.Query(
        QStringLiteral("SELECT ifnull(Description, ''), AmountType FROM G_LReportColumns WHERE Comp_Id = ?1 AND "
                       "Report_Id = ?2 AND ") +
            (common ? QStringLiteral("Master_Id IS NULL") : QStringLiteral("Master_Id = ?3")) +
            QStringLiteral(" ORDER BY Line_No, Id"),
        params);
    QList<TResultColumn> out;
    for (const QList<Variant> &c : r.rows) out.append({VarToStr(c[0]).trimmed(), int(c[1].ToInt64())});
    return out;
}

SqlResult accountReportResult(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_AccountReportResult");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    for (const char *table : {"G_LReport", "G_LReportLine", "G_LReportColumns", "G_LEntry"})
        if (!DatabaseHasTable(db, QString::fromLatin1(table)))
            throw ESqlError(QStringLiteral("%1: the database keeps no table %2").arg(routine, QLatin1String(table)));
    const QString report = RoutineText(args, 1);
    const QString start = dayOf(routine, RoutineText(args, 2)), end = dayOf(routine, RoutineText(args, 3));
    const QString object = RoutineText(args, 4);
    if (db.Query(QStringLiteral("SELECT 1 FROM G_LReport WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(report)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: the company has no report \"%2\"").arg(routine, report));
    if (!object.isEmpty() &&
        db.Query(QStringLiteral("SELECT 1 FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(object)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: the company has no business group \"%2\"").arg(routine, object));
    const SqlResult lines = db.Query(
        QStringLiteral("SELECT Line_No, Description, ifnull(Account_Filter, ''), Bold, Italic, Underline, Id FROM "
                       "G_LReportLine WHERE Comp_Id = ?1 AND Report_Id = ?2 ORDER BY Line_No, Id"),
        {Variant(company), Variant(report)});

    // The result's columns: the common ones, then what the lines' own add; without any, the four measures.
    const QList<TResultColumn> common = columnsOf(db, company, report, Variant::Null());
    QList<TResultColumn> shape = common;
    QList<QList<TResultColumn>> own;
    for (const QList<Variant> &l : lines.rows) {
        own.append(columnsOf(db, company, report, l[6]));
        for (qsizetype k = shape.size(); k < own.last().size(); ++k) shape.append(own.last()[k]);
    }
    if (shape.isEmpty())
        shape = {{QStringLiteral("OpeningBalance"), 0},
                 {QStringLiteral("Debit"), 1},
                 {QStringLiteral("Credit"), 2},
                 {QStringLiteral("ClosingBalance"), 3}};
    auto checkKind = [&](const TResultColumn &c) {
        if (c.AmountType < 0 || c.AmountType > 3)
            throw ESqlError(QStringLiteral("%1: the column \"%2\" has the amount type %3, not 0 to 3")
                                .arg(routine, c.Description)
                                .arg(c.AmountType));
    };
    SqlResult out;
    auto addColumn = [&](const QString &name) { out.columns.append({name, QString(), QString(), QString()}); };
    addColumn(QStringLiteral("Line_No"));
    addColumn(QStringLiteral("Description"));
    QStringList taken{QStringLiteral("line_no"), QStringLiteral("description"), QStringLiteral("bold"),
                      QStringLiteral("italic"), QStringLiteral("underline")};
    for (qsizetype k = 0; k < shape.size(); ++k) {
        checkKind(shape[k]);
        QString name = shape[k].Description.isEmpty() ? QStringLiteral("Колона %1").arg(k + 1) : shape[k].Description;
        if (taken.contains(name.toLower())) name += QStringLiteral(" (%1)").arg(k + 1);
        taken << name.toLower();
        addColumn(name);
    }
    for (const char *c : {"Bold", "Italic", "Underline"}) addColumn(QString::fromLatin1(c));

    for (qsizetype i = 0; i < lines.rows.size(); ++i) {
        const QList<Variant> &l = lines.rows[i];
        QList<Variant> bind{Variant(company), Variant(start), Variant(end)};
        const QString where = accountCondition(VarToStr(l[2]), bind) + objectCondition(db, object, bind);
        // Whole hundredths, so that the sums carry no binary fractions.
        const SqlResult sums = db.Query(
            QStringLiteral("SELECT ifnull(sum(CASE WHEN e.PostingDate < ?2 THEN round(e.DebitAmount * 100) - "
                           "round(e.CreditAmount * 100) ELSE 0 END), 0), ifnull(sum(CASE WHEN e.PostingDate >= ?2 "
                           "AND e.PostingDate <= ?3 THEN round(e.DebitAmount * 100) ELSE 0 END), 0), "
                           "ifnull(sum(CASE WHEN e.PostingDate >= ?2 AND e.PostingDate <= ?3 THEN "
                           "round(e.CreditAmount * 100) ELSE 0 END), 0) FROM G_LEntry e WHERE e.Comp_Id = ?1 AND "
                           "substr(e.PostingDate, 1, 8) <= ?3 AND ") +
                where,
            [&] {
                SqlParams p;
                p.positional = bind;
                return p;
            }());
        const qint64 opening = sums.rows[0][0].ToInt64(), debit = sums.rows[0][1].ToInt64(),
                     credit = sums.rows[0][2].ToInt64();
        const qint64 measures[] = {opening, debit, credit, opening + debit - credit};
        QList<Variant> row{l[0], l[1]};
        // A line without columns of its own takes the common ones (all four measures when the report has none).
        const QList<TResultColumn> &mine = !own[i].isEmpty() ? own[i] : common.isEmpty() ? shape : common;
        for (qsizetype k = 0; k < shape.size(); ++k) {
            if (k >= mine.size()) {
                row.append(Variant::Null());
                continue;
            }
            checkKind(mine[k]);
            row.append(Variant(double(measures[mine[k].AmountType]) / 100.0));
        }
        row << l[3] << l[4] << l[5];
        out.rows.append(row);
    }
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_AccountReportResult"), 4, 5, accountReportResult);
}
