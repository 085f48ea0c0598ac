// fn_PostingDateClosed(company, date): 1 when the date is closed by one of the rules of PostingPeriod.h, else 0 (also
// for a company without a setup row or without a closed period). fn_PostingDateClosedText(company, date, document):
// the refusal's text naming the rule that closes the date and the document, '' when the date is open. The date is a
// day "yyyymmdd", "yyyy-mm-dd" or "dd.mm.yyyy", a time of day after it allowed; a missing date or one that names no
// day is an error, as is another company than the session's.
#include "PostingPeriod.h"
#include "PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

#include <iterator>

namespace {

// The day a date text names (yyyymmdd), empty when it names none.
QString dayOf(const QString &text)
{
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})([ T].*)?$"));
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T].*)?$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})( .*)?$"));
    const QString t = text.trimmed();
    QString day;
    if (const auto m = compact.match(t); m.hasMatch())
        day = m.captured(1);
    else if (const auto d = dashed.match(t); d.hasMatch())
        day = d.captured(1) + d.captured(2) + d.captured(3);
    else if (const auto p = dotted.match(t); p.hasMatch())
        day = p.captured(3) + p.captured(2).rightJustified(2, u'0') + p.captured(1).rightJustified(2, u'0');
    if (day.isEmpty() || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid()) return QString();
    return day;
}

QString shown(const QString &day)
{
    return day.size() < 8 ? day : day.mid(6, 2) + u'.' + day.mid(4, 2) + u'.' + day.left(4);
}

// Why the day is closed for the company, as the refusal's text; empty when it is open.
QString closedText(Database &db, const QList<Variant> &args, const QString &routine, const QString &document)
{
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const QString given = RoutineText(args, 1);
    const QString day = dayOf(given);
    if (day.isEmpty()) throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(routine, given));
    if (DatabaseHasTable(db, QStringLiteral("C_PostingSetup"))) {
        const SqlResult r =
            db.Query(QStringLiteral("SELECT ifnull(ClosedUntil, '') FROM C_PostingSetup WHERE Comp_Id = ?1"),
                     {Variant(company)});
        const QString closed = r.rows.isEmpty() ? QString() : dayOf(VarToStr(r.rows[0][0]));
        if (!closed.isEmpty() && day <= closed)
            return PostingKit::Message(
                db, "err_PostingDateClosed",
                QStringLiteral(
                    "Периодът до %1 е приключен: документ %2 с дата %3 не може да се осчетоводи или анулира."),
                {shown(closed), document, shown(day)});
    }
    if (DatabaseHasTable(db, QStringLiteral("G_LAccountingPeriods"))) {
        // The periods by their first day (in whatever form a date was stored); the day falls in the last one starting
        // on or before it.
        QMap<QString, bool> periods;   // first day -> closed
        for (const auto &r : db.Query(QStringLiteral("SELECT '' || StartingDate, Closed FROM G_LAccountingPeriods "
                                                     "WHERE Comp_Id = ?1"),
                                      {Variant(company)})
                                 .rows)
            if (const QString start = dayOf(VarToStr(r[0])); !start.isEmpty())
                periods.insert(start, periods.value(start) || r[1].ToInt() != 0);
        auto next = periods.upperBound(day);
        if (next != periods.begin()) {
            const auto in = std::prev(next);
            const QDate start = QDate::fromString(in.key(), QStringLiteral("yyyyMMdd"));
            const QDate last = next != periods.end()
                ? QDate::fromString(next.key(), QStringLiteral("yyyyMMdd")).addDays(-1)
                : QDate(start.year(), start.month(), start.daysInMonth());
            const QString lastDay = last.toString(QStringLiteral("yyyyMMdd"));
            if (in.value() && day <= lastDay)
                return PostingKit::Message(
                    db, "err_PostingPeriodClosed",
                    QStringLiteral("Счетоводният период от %1 до %2 е затворен: документ %3 с дата %4 не "
                                   "може да се осчетоводи или анулира."),
                    {shown(in.key()), shown(lastDay), document, shown(day)});
        }
    }
    if (DatabaseHasTable(db, QStringLiteral("C_GLSetup"))) {
        const SqlResult r =
            db.Query(QStringLiteral("SELECT ifnull(AllowPostingFrom, ''), ifnull(AllowPostingTo, '') FROM C_GLSetup "
                                    "WHERE Id = ?1"),
                     {Variant(company)});
        if (!r.rows.isEmpty()) {
            const QString from = dayOf(VarToStr(r.rows[0][0])), to = dayOf(VarToStr(r.rows[0][1]));
            if ((!from.isEmpty() && day < from) || (!to.isEmpty() && day > to))
                return PostingKit::Message(
                    db, "err_PostingDateNotAllowed",
                    QStringLiteral("Осчетоводяването е разрешено от %1 до %2: документ %3 с дата %4 не може "
                                   "да се осчетоводи или анулира."),
                    {from.isEmpty() ? QStringLiteral("-") : shown(from), to.isEmpty() ? QStringLiteral("-") : shown(to),
                     document, shown(day)});
        }
    }
    return QString();
}

Variant postingDateClosed(Database &db, const QList<Variant> &args)
{
    return Variant(closedText(db, args, QStringLiteral("fn_PostingDateClosed"), QString()).isEmpty() ? 0 : 1);
}

Variant postingDateClosedText(Database &db, const QList<Variant> &args)
{
    return Variant(closedText(db, args, QStringLiteral("fn_PostingDateClosedText"), RoutineText(args, 2)));
}

}   // namespace

void RegisterPostingPeriodRoutines(ProcedureRegistry &registry)
{
    registry.AddScalarFunction(QStringLiteral("fn_PostingDateClosed"), 2, 2, postingDateClosed);
    registry.AddScalarFunction(QStringLiteral("fn_PostingDateClosedText"), 3, 3, postingDateClosedText);
}
