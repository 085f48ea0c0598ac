// fn_PostingDateClosed(company, date): 1 when the date is on or before the company's C_PostingSetup.ClosedUntil (the
// closed period), else 0 (also for a company without a setup row or without a closed period). The date is a day
// "yyyymmdd", "yyyy-mm-dd" or "dd.mm.yyyy", a time of day after it allowed; a missing date or one that names no day is
// an error, as is another company than the session's.
#include "PostingPeriod.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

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

Variant postingDateClosed(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_PostingDateClosed");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const QString given = RoutineText(args, 1);
    const QString day = dayOf(given);
    if (day.isEmpty()) throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(routine, given));
    if (!DatabaseHasTable(db, QStringLiteral("C_PostingSetup"))) return Variant(0);
    const SqlResult r = db.Query(
        QStringLiteral("SELECT ifnull(ClosedUntil, '') FROM C_PostingSetup WHERE Comp_Id = ?1"), {Variant(company)});
    const QString closed = r.rows.isEmpty() ? QString() : dayOf(VarToStr(r.rows[0][0]));
    return Variant(!closed.isEmpty() && day <= closed ? 1 : 0);
}

}   // namespace

void RegisterPostingPeriodRoutines(ProcedureRegistry &registry)
{
    registry.AddScalarFunction(QStringLiteral("fn_PostingDateClosed"), 2, 2, postingDateClosed);
}
