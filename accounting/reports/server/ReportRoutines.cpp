// The GL reports' server routine:
//   fn_AccountReportResult(company, report, start day, end day): one row per line of the report (G_LReportLine, by
//     Line_No) [Line_No, Description, OpeningBalance, Debit, Credit, ClosingBalance, Bold, Italic, Underline]: the
//     GL entries (G_LEntry) of the accounts the line's Account_Filter names (codes joined by "|"; a code ending in
//     "*" names every account that begins with it) before the start (opening balance, debits less credits) and
//     within the period (the turnovers); the closing balance is the opening one plus the debits less the credits.
//     An unknown report of the company is an error; days as yyyymmdd, yyyy-mm-dd or dd.mm.yyyy.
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

SqlResult accountReportResult(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_AccountReportResult");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    for (const char *table : {"G_LReport", "G_LReportLine", "G_LEntry"})
        if (!DatabaseHasTable(db, QString::fromLatin1(table)))
            throw ESqlError(QStringLiteral("%1: the database keeps no table %2").arg(routine, QLatin1String(table)));
    const QString report = RoutineText(args, 1);
    const QString start = dayOf(routine, RoutineText(args, 2)), end = dayOf(routine, RoutineText(args, 3));
    if (db.Query(QStringLiteral("SELECT 1 FROM G_LReport WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(report)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: the company has no report \"%2\"").arg(routine, report));
    const SqlResult lines =
        db.Query(QStringLiteral("SELECT Line_No, Description, ifnull(Account_Filter, ''), Bold, Italic, Underline FROM "
                                "G_LReportLine WHERE Comp_Id = ?1 AND Report_Id = ?2 ORDER BY Line_No, Id"),
                 {Variant(company), Variant(report)});
    SqlResult out;
    for (const char *c : {"Line_No", "Description", "OpeningBalance", "Debit", "Credit", "ClosingBalance", "Bold",
                          "Italic", "Underline"})
        out.columns.append({QString::fromLatin1(c), QString(), QString(), QString()});
    for (const QList<Variant> &l : lines.rows) {
        QList<Variant> bind{Variant(company), Variant(start), Variant(end)};
        const QString where = accountCondition(VarToStr(l[2]), bind);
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
        out.rows.append({l[0], l[1], Variant(double(opening) / 100.0), Variant(double(debit) / 100.0),
                         Variant(double(credit) / 100.0), Variant(double(opening + debit - credit) / 100.0), l[3], l[4],
                         l[5]});
    }
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_AccountReportResult"), 4, 4, accountReportResult);
}
