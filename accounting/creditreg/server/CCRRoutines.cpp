// The central credit register's filling routines. The company keeps no leasing contracts: the credits it reports
// are the sale invoices it lets its customers pay later, its contragents' invoice entries (G_ContragentEntry,
// DocumentType 1, not annulled, a positive amount) whose due date lies after their posting date. Such a credit's
// contract number is the invoice number, its amount and currency the entry's, its term the due date, its interest 0.
//   usp_AddContractsForCCR(company): a borrower (G_BORR) for every contragent with a credit and no borrower row yet,
//     dated by its first credit (BORR_TYPE 2 for a ten-digit personal number, else 1); a sent borrower whose name
//     or number changed since is brought up to date and marked changed (ChangeLeasing 1).
//   usp_AddCreditForCCR(company): a contract (G_CRED) for every credit without one; a sent contract whose amount or
//     term changed since is brought up to date and marked changed.
//   usp_AddMonthReportCCR(company, kind [, day]): the monthly report (G_CUCR) at the report day (by default the last
//     day of the month before the current one): kind 0 writes a row for every contract in force on the day (its
//     remaining principal: the amount with the entry's applications up to the day; a contract paid off before is
//     left out), kind 1 the overdue part of each row of the day (the remaining principal when the term has passed,
//     else 0). A row already sent is not touched.
//   usp_AddCorrMonthReportCCR(company [, day]): a correction (G_CREV) of every sent row of the monthly report (of the
//     day, else of every day) whose principal is no longer what was sent (applications posted later with an earlier
//     date); an unsent correction of the same contract and day is replaced.
// Every routine works on the company's rows only and answers a row "Result" 0.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

namespace {

void needTables(Database &db, const QString &Routine, std::initializer_list<const char *> Tables)
{
    for (const char *t : Tables)
        if (!DatabaseHasTable(db, QString::fromLatin1(t)))
            throw ESqlError(QStringLiteral("%1: the database keeps no table %2").arg(Routine, QLatin1String(t)));
}

SqlResult done()
{
    SqlResult r;
    r.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
    r.rows.append({Variant(0)});
    return r;
}

// The report day: argument i as yyyymmdd (also yyyy-mm-dd or dd.mm.yyyy), else the last day of the month before the
// current one.
QString reportDay(const QString &Routine, const QList<Variant> &args, int i)
{
    const QString t = RoutineText(args, i);
    if (t.isEmpty()) {
        const QDate today = QDate::currentDate();
        return QDate(today.year(), today.month(), 1).addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    }
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})([ T].*)?$"));
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T].*)?$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})( .*)?$"));
    QString day;
    if (const auto m = compact.match(t); m.hasMatch())
        day = m.captured(1);
    else if (const auto d = dashed.match(t); d.hasMatch())
        day = d.captured(1) + d.captured(2) + d.captured(3);
    else if (const auto p = dotted.match(t); p.hasMatch())
        day = p.captured(3) + p.captured(2).rightJustified(2, u'0') + p.captured(1).rightJustified(2, u'0');
    if (day.isEmpty() || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
        throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(Routine, t));
    return day;
}

// The company's credits: the entry's id, contragent, invoice number, posting day, due day, currency and amount.
const char *const kCredits =
    "SELECT e.Id AS Entry_Id, e.Contragent_Id, e.DocumentNo, substr(e.PostingDate, 1, 8) AS Posted, "
    "substr(e.DueDate, 1, 8) AS Due, e.Currency_Id, e.Amount "
    "FROM G_ContragentEntry e WHERE e.Comp_Id = ?1 AND e.DocumentType = 1 AND e.Annul = 0 AND e.Amount > 0 "
    "AND e.DueDate IS NOT NULL AND substr(e.DueDate, 1, 8) > substr(e.PostingDate, 1, 8)";

SqlResult addContracts(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddContractsForCCR");
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {4060}).company;
    needTables(db, routine, {"G_BORR", "G_ContragentEntry", "N_Contragent"});
    const QString credits = QString::fromLatin1(kCredits);
    // Sent borrowers whose name or number changed: brought up to date, marked for the corrective report.
    db.Query(QStringLiteral("UPDATE G_BORR SET ChangeLeasing = 1, "
                            "BORR_NAME = (SELECT c.Name FROM N_Contragent c WHERE c.Id = G_BORR.Contragent_Id), "
                            "BORR_BULSTAT = (SELECT c.BULSTAT FROM N_Contragent c WHERE c.Id = G_BORR.Contragent_Id) "
                            "WHERE Comp_Id = ?1 AND SentToCCR = 1 AND Contragent_Id IS NOT NULL AND EXISTS "
                            "(SELECT 1 FROM N_Contragent c WHERE c.Id = G_BORR.Contragent_Id AND "
                            "(ifnull(c.Name, '') <> ifnull(G_BORR.BORR_NAME, '') OR "
                            "ifnull(c.BULSTAT, '') <> ifnull(G_BORR.BORR_BULSTAT, '')))"),
             {Variant(company)});
    db.Query(QStringLiteral("INSERT INTO G_BORR (Id, Comp_Id, Contragent_Id, BORR_DATE, BORR_BULSTAT, BORR_NAME, "
                            "BORR_TYPE) "
                            "SELECT lower(hex(randomblob(16))), ?1, c.Id, min(k.Posted), c.BULSTAT, c.Name, "
                            "CASE WHEN length(c.BULSTAT) = 10 THEN 2 ELSE 1 END "
                            "FROM (") +
                 credits +
                 QStringLiteral(") k JOIN N_Contragent c ON c.Id = k.Contragent_Id "
                                "WHERE NOT EXISTS (SELECT 1 FROM G_BORR b WHERE b.Comp_Id = ?1 AND "
                                "b.Contragent_Id = c.Id) GROUP BY c.Id ORDER BY min(k.Posted), c.Id"),
             {Variant(company)});
    return done();
}

SqlResult addCredits(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddCreditForCCR");
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {4060}).company;
    needTables(db, routine, {"G_CRED", "G_ContragentEntry", "N_Contragent", "C_CompanySetup"});
    const QString credits = QString::fromLatin1(kCredits);
    // An entry that names no currency is in the company's own.
    const QString own = QStringLiteral("(SELECT s.Currency_LCY FROM C_CompanySetup s WHERE s.Id = ?1)");
    db.Query(QStringLiteral("UPDATE G_CRED SET ChangeLeasing = 1, "
                            "CRED_AMNT = (SELECT e.Amount FROM G_ContragentEntry e WHERE e.Id = G_CRED.Entry_Id), "
                            "CRED_TERM = (SELECT substr(e.DueDate, 1, 8) FROM G_ContragentEntry e "
                            "WHERE e.Id = G_CRED.Entry_Id) "
                            "WHERE Comp_Id = ?1 AND SentToCCR = 1 AND Entry_Id IS NOT NULL AND EXISTS "
                            "(SELECT 1 FROM G_ContragentEntry e WHERE e.Id = G_CRED.Entry_Id AND "
                            "(round(e.Amount * 100) <> round(ifnull(G_CRED.CRED_AMNT, 0) * 100) OR "
                            "substr(ifnull(e.DueDate, ''), 1, 8) <> substr(ifnull(G_CRED.CRED_TERM, ''), 1, 8)))"),
             {Variant(company)});
    db.Query(QStringLiteral("INSERT INTO G_CRED (Id, Comp_Id, Entry_Id, CRED_DATE, CRED_NO, BORR_BULSTAT, CRED_AMNT, "
                            "CRED_CURR, CRED_INTR, CRED_TERM) "
                            "SELECT lower(hex(randomblob(16))), ?1, k.Entry_Id, k.Posted, k.DocumentNo, c.BULSTAT, "
                            "k.Amount, ifnull(nullif(k.Currency_Id, ''), ") +
                 own + QStringLiteral("), 0, k.Due FROM (") + credits +
                 QStringLiteral(") k JOIN N_Contragent c ON c.Id = k.Contragent_Id "
                                "WHERE NOT EXISTS (SELECT 1 FROM G_CRED r WHERE r.Comp_Id = ?1 AND "
                                "r.Entry_Id = k.Entry_Id) ORDER BY k.Posted, k.Entry_Id"),
             {Variant(company)});
    return done();
}

// The remaining principal of a contract's entry at the day ?2, in hundredths.
const char *const kPrincipal =
    "(SELECT round(e.Amount * 100) + ifnull((SELECT sum(round(d.Amount * 100)) FROM G_ContragentEntryDetail d "
    "WHERE d.ContragentEntry_Id = e.Id AND substr(d.PostingDate, 1, 8) <= ?2), 0) "
    "FROM G_ContragentEntry e WHERE e.Id = %1)";

SqlResult addMonthReport(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddMonthReportCCR");
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {4060}).company;
    needTables(db, routine, {"G_CRED", "G_CUCR", "G_ContragentEntry", "G_ContragentEntryDetail"});
    const qint64 kind = RoutineWholeNumber(args, 1, routine, QStringLiteral("kind"));
    if (kind != 0 && kind != 1)
        throw ESqlError(
            QStringLiteral("%1: the kind %2 is neither 0 (principal) nor 1 (overdue)").arg(routine).arg(kind));
    const QString day = reportDay(routine, args, 2);
    const QString principal = QString::fromLatin1(kPrincipal);
    if (kind == 0) {
        // The month's rows not sent yet are written again from the entries as they stand.
        db.Query(QStringLiteral("DELETE FROM G_CUCR WHERE Comp_Id = ?1 AND substr(CUCR_DATE, 1, 8) = ?2 AND "
                                "SentToCCR = 0"),
                 {Variant(company), Variant(day)});
        db.Query(QStringLiteral("INSERT INTO G_CUCR (Id, Comp_Id, Cred_Id, CUCR_DATE, CRED_NO, CUCR_PRINC, "
                                "CUCR_OVERDUE, CUCR_INTR) "
                                "SELECT lower(hex(randomblob(16))), ?1, r.Id, ?2, r.CRED_NO, p.Rest / 100.0, 0, "
                                "ifnull(r.CRED_INTR, 0) "
                                "FROM G_CRED r JOIN (SELECT Id, ") +
                     principal.arg(QStringLiteral("G_CRED.Entry_Id")) +
                     QStringLiteral(" AS Rest FROM G_CRED WHERE Comp_Id = ?1) p ON p.Id = r.Id "
                                    "WHERE r.Comp_Id = ?1 AND substr(r.CRED_DATE, 1, 8) <= ?2 AND p.Rest > 0 AND "
                                    "NOT EXISTS (SELECT 1 FROM G_CUCR u WHERE u.Comp_Id = ?1 AND u.Cred_Id = r.Id AND "
                                    "substr(u.CUCR_DATE, 1, 8) = ?2) "
                                    "ORDER BY r.CRED_DATE, r.CRED_NO"),
                 {Variant(company), Variant(day)});
    } else {
        db.Query(QStringLiteral("UPDATE G_CUCR SET CUCR_OVERDUE = CASE WHEN (SELECT substr(ifnull(r.CRED_TERM, ''), 1, "
                                "8) FROM G_CRED r WHERE r.Id = G_CUCR.Cred_Id) < ?2 THEN CUCR_PRINC ELSE 0 END "
                                "WHERE Comp_Id = ?1 AND substr(CUCR_DATE, 1, 8) = ?2 AND SentToCCR = 0"),
                 {Variant(company), Variant(day)});
    }
    return done();
}

SqlResult addCorrMonthReport(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddCorrMonthReportCCR");
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {4060}).company;
    needTables(db, routine, {"G_CRED", "G_CUCR", "G_CREV", "G_ContragentEntry", "G_ContragentEntryDetail"});
    const bool oneDay = !RoutineText(args, 1).isEmpty();
    const QString day = oneDay ? reportDay(routine, args, 1) : QString();
    // Each sent row's principal as it stands now for its own day.
    const SqlResult rows = db.Query(
        QStringLiteral("SELECT u.Id, substr(u.CUCR_DATE, 1, 8), u.CRED_NO, round(u.CUCR_PRINC * 100), r.Entry_Id "
                       "FROM G_CUCR u JOIN G_CRED r ON r.Id = u.Cred_Id WHERE u.Comp_Id = ?1 AND u.SentToCCR = 1 AND "
                       "(?2 = '' OR substr(u.CUCR_DATE, 1, 8) = ?2) ORDER BY u.CUCR_DATE, u.CRED_NO"),
        {Variant(company), Variant(day)});
    const QString principal = QString::fromLatin1(kPrincipal).arg(QStringLiteral("?1"));
    for (const QList<Variant> &u : rows.rows) {
        const QString onDay = VarToStr(u[1]);
        const qint64 now =
            db.Query(QStringLiteral("SELECT ifnull(") + principal + QStringLiteral(", 0)"), {u[4], Variant(onDay)})
                .rows.value(0)
                .value(0)
                .ToInt64();
        db.Query(QStringLiteral("DELETE FROM G_CREV WHERE Comp_Id = ?1 AND Cucr_Id = ?2 AND SentToCCR = 0"),
                 {Variant(company), u[0]});
        if (now == u[3].ToInt64()) continue;
        db.Query(QStringLiteral("INSERT INTO G_CREV (Id, Comp_Id, Cucr_Id, CREV_DATE, CRED_NO, CREV_PRINC, "
                                "CREV_REASON) VALUES (lower(hex(randomblob(16))), ?1, ?2, ?3, ?4, ?5, ?6)"),
                 {Variant(company), u[0], Variant(onDay), u[2], Variant(double(now) / 100.0),
                  Variant(QStringLiteral("Корекция на главницата"))});
    }
    return done();
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_AddContractsForCCR"), 1, 1, addContracts);
    registry.AddProcedure(QStringLiteral("usp_AddCreditForCCR"), 1, 1, addCredits);
    registry.AddProcedure(QStringLiteral("usp_AddMonthReportCCR"), 2, 3, addMonthReport);
    registry.AddProcedure(QStringLiteral("usp_AddCorrMonthReportCCR"), 1, 2, addCorrMonthReport);
}
