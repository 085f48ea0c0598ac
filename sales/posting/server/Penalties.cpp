// usp_CreatePenaltyBySale(company, bgroup, user, contragents, documents, date): the penalty sale documents of
// overdue customer documents up to the day (yyyymmdd). contragents and documents are one id each or lists of ids
// separated by commas. For every listed contragent, in the order given, one sale document (D_SaleHeader, unposted:
// PostSale posts it) of the company's penalty series (server option PenaltySeries_Id.<company>) with one line per
// listed document of the contragent that accrues a penalty: its open sale entries of the kinds 0, 2, 4, 5 and 7
// (dv_SalePayments), from the day after the last penalty (LastPenaltyDate, else the due date) to the day before the
// penalty date, at the contragent's daily rate in percent of what is left of it, rounded to the cent; a penalty
// line carries no VAT. Each document's LastPenaltyDate becomes the day. One row per contragent [Doc_Id, Error,
// ErrMsg, Doc_No]: "0" and the new document; "-1" and a message key (err_PenaltySumNull: nothing to charge;
// err_Penalty_NoSeries: no penalty series; err_Penalty_BadDate: no day). Under a session's guard only its own user
// and company.
#include "Penalties.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>

#include <cmath>

namespace {

SqlResult rows(const QList<QList<Variant>> &values)
{
    SqlResult out;
    for (const char *n : {"Doc_Id", "Error", "ErrMsg", "Doc_No"})
        out.columns.append({QString::fromLatin1(n), QString(), QString(), QString()});
    out.rows = values;
    return out;
}

QList<Variant> failure(const char *key)
{
    return {Variant::Null(), Variant(QStringLiteral("-1")), Variant(QString::fromLatin1(key)), Variant::Null()};
}

QStringList idsOf(const QString &text)
{
    QStringList ids;
    for (QString s : text.split(u',', Qt::SkipEmptyParts)) {
        s = s.trimmed();
        if (s.size() >= 2 && s.startsWith(u'\'') && s.endsWith(u'\'')) s = s.mid(1, s.size() - 2);
        if (!s.isEmpty() && !ids.contains(s)) ids << s;
    }
    return ids;
}

QDate dayOf(const Variant &v)
{
    const QString t = VarToStr(v).trimmed().left(8);
    return QDate::fromString(t, QStringLiteral("yyyyMMdd"));
}

// rate (percent a day) / 100 x remaining x days, rounded half away from zero to the cent.
qint64 penaltyCents(double rate, qint64 remainingCents, qint64 days)
{
    const long double v = (long double)(rate) / 100.0L * (long double)(remainingCents) * (long double)(days);
    return qint64(v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L));
}

SqlResult createPenaltyBySale(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CreatePenaltyBySale");
    // The penalties are sale documents: the insert right of the sale document screens.
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2),
                                                    RoutineRight::Insert, {10110, 10111});
    const QString company = caller.company, group = RoutineText(args, 1), user = caller.user;
    const QDate day = dayOf(args.value(5));
    if (!day.isValid()) return rows({failure("err_Penalty_BadDate")});
    const QString dayText = day.toString(QStringLiteral("yyyyMMdd"));
    const SqlResult option = db.Query(QStringLiteral("SELECT Value FROM S_ServerOptions WHERE Name = ?1"),
                                      {Variant(QStringLiteral("PenaltySeries_Id.") + company)});
    const QString series = option.rows.isEmpty() ? QString() : VarToStr(option.rows[0][0]).trimmed();
    if (series.isEmpty()) return rows({failure("err_Penalty_NoSeries")});
    const QStringList documents = idsOf(RoutineText(args, 4));
    QList<QList<Variant>> out;
    for (const QString &contragent : idsOf(RoutineText(args, 3))) {
        const SqlResult c =
            db.Query(QStringLiteral("SELECT PunitiveInterestPerDay, PaymentMethodCode FROM N_Contragent "
                                    "WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(contragent)});
        if (c.rows.isEmpty()) {
            out << failure("err_Penalty_NoContragent");
            continue;
        }
        const double rate = c.rows[0][0].IsNull() ? 0 : c.rows[0][0].ToDouble();
        struct TLine {
            QString document, number;
            int type;
            qint64 cents, days;
        };
        QList<TLine> lines;
        for (const QString &document : documents) {
            const SqlResult e =
                db.Query(QStringLiteral("SELECT DocumentNo, DocumentType, CAST(round(Remaining * 100) AS INTEGER), "
                                        "'' || coalesce(LastPenaltyDate, DueDate, PostingDate) FROM dv_SalePayments "
                                        "WHERE Comp_Id = ?1 AND Contragent_Id = ?2 AND Document_Id = ?3 AND Opened = 1 "
                                        "AND DocumentType IN (0, 2, 4, 5, 7) ORDER BY Id LIMIT 1"),
                         {Variant(company), Variant(contragent), Variant(document)});
            if (e.rows.isEmpty()) continue;
            const QDate start = dayOf(e.rows[0][3]);
            const qint64 days = start.isValid() && start <= day ? qMax<qint64>(0, start.daysTo(day) - 1) : 0;
            const qint64 cents = rate > 0 ? penaltyCents(rate, e.rows[0][2].ToInt64(), days) : 0;
            if (cents <= 0) continue;
            lines.append({document, VarToStr(e.rows[0][0]), e.rows[0][1].ToInt(), cents, days});
        }
        if (lines.isEmpty()) {
            out << failure("err_PenaltySumNull");
            continue;
        }
        qint64 total = 0;
        for (const TLine &l : lines) total += l.cents;
        const QString number = VarToStr(
            db.CallProcedure(QStringLiteral("usp_GetNextSerieNo"), {Variant(series), Variant(group)}).rows[0][0]);
        const QString id = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
        const QString now =
            VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')")).rows[0][0]);
        db.Query(QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                                "DocumentDate, Contragent_Id, PayMethod_Id, TotalValue_LCY, TotalVAT_LCY, Comment, "
                                "C_User_Id, C_Datetime, C_Businessgroup_Id) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10, ?11, ?12, ?3)"),
                 {Variant(id), Variant(company), Variant(group), Variant(series), Variant(number), Variant(dayText),
                  Variant(contragent), c.rows[0][1], Variant(double(total) / 100.0),
                  Variant(QStringLiteral("Неустойки към %1").arg(day.toString(QStringLiteral("dd.MM.yyyy")))),
                  Variant(user), Variant(now)});
        int lineNo = 0;
        for (const TLine &l : lines) {
            ++lineNo;
            db.Query(QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                                    "Quantity, UnitPrice_LCY, VATPercent, TotalValue_LCY, C_User_Id, C_Datetime) "
                                    "VALUES (?1, ?2, ?3, ?4, 2, NULL, ?5, 1, ?6, 0, ?6, ?7, ?8)"),
                     {Variant(id + QStringLiteral("-%1").arg(lineNo)), Variant(company), Variant(id), Variant(lineNo),
                      Variant(QStringLiteral("Неустойка по документ %1 за %2 дни").arg(l.number).arg(l.days)),
                      Variant(double(l.cents) / 100.0), Variant(user), Variant(now)});
            // The day up to which the document was charged.
            if (l.type == 0)
                db.Query(QStringLiteral("UPDATE G_LJnlLine_Archive SET LastPenaltyDate = ?3 WHERE Comp_Id = ?1 AND "
                                        "Id = ?2 AND Annul = 0"),
                         {Variant(company), Variant(l.document), Variant(dayText)});
            else if (l.type == 2 || l.type == 7)
                db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET LastPenaltyDate = ?3 WHERE Comp_Id = ?1 AND "
                                        "Id = ?2"),
                         {Variant(company), Variant(l.document), Variant(dayText)});
        }
        out << QList<Variant>{Variant(id), Variant(QStringLiteral("0")), Variant(QString()), Variant(number)};
    }
    if (out.isEmpty()) out << failure("err_PenaltySumNull");
    return rows(out);
}

}   // namespace

void RegisterPenaltyRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_CreatePenaltyBySale"), 6, 6, createPenaltyBySale);
}
