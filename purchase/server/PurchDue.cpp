// A vendor's payables as the purchase screens' side panel shows them, served for the method GetContragentPurchDue as
// the srv_ routine of the purchase package. Tables: N_Contragent (its CreditLimit_LCY), G_ContragentEntry and
// G_ContragentEntryDetail (the purchase entries, Gen_PostingType 0: a payable is a negative amount, what is left of it
// its amount with its application rows), D_PurchHeader (the purchase invoices still being written, DocumentType 2).
// docs/appserver.md ("Purchase figures") gives the answer.
#include "PurchPosting.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>

#include <cmath>

namespace {

SqlResult answer(const Variant &result, const Variant &values)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    out.columns.append({QStringLiteral("Value1"), QString(), QString(), QString()});
    out.rows.append({result, values});
    return out;
}

double scalar(Database &db, const QString &sql, const QList<Variant> &params)
{
    SqlParams p;
    p.positional = params;
    const SqlResult r = db.Query(sql, p);
    if (r.rows.isEmpty() || r.rows[0].value(0).IsNull()) return 0;
    const Variant v = r.rows[0].value(0);
    return v.IsNumeric() ? v.ToDouble() : VarToStr(v).toDouble();
}

// srv_GetContragentPurchDue(company, bgroup, user, session, inContragent_Id, inCheckOption, inDate):
// [0, [available credit, overdue payables, payables due]] on the date (yyyymmdd; empty: today). Payables due: what is
// left of the vendor's open purchase entries posted up to the date, and the purchase invoices being written dated up
// to it (their total with VAT); overdue: those of them due before the date; available credit: the vendor's
// CreditLimit_LCY less the payables due. [-1, Null] for no vendor or one the company does not have; a date that is
// no yyyymmdd is refused. The check option changes nothing.
SqlResult getContragentPurchDue(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_GetContragentPurchDue");
    const QString company = RoutineText(args, 0), vendor = RoutineText(args, 4);
    CheckRoutineCompany(db, routine, company);
    QString day = RoutineText(args, 6).trimmed();
    if (day.isEmpty())
        day = VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d', 'now', 'localtime')")).rows[0][0]);
    if (day.size() != 8 || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
        throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(routine, day));
    if (vendor.isEmpty() || !DatabaseHasTable(db, QStringLiteral("N_Contragent")) ||
        db.Query(QStringLiteral("SELECT 1 FROM N_Contragent WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(vendor)})
            .rows.isEmpty())
        return answer(Variant(-1), Variant::Null());
    const QList<Variant> params{Variant(company), Variant(vendor), Variant(day)};
    double due = 0, overdue = 0;
    if (DatabaseHasTable(db, QStringLiteral("G_ContragentEntry"))) {
        const QString left = DatabaseHasTable(db, QStringLiteral("G_ContragentEntryDetail"))
            ? QStringLiteral("e.Amount + ifnull((SELECT sum(d.Amount) FROM G_ContragentEntryDetail d "
                             "WHERE d.ContragentEntry_Id = e.Id), 0)")
            : QStringLiteral("e.Amount");
        const QString open = QStringLiteral("FROM G_ContragentEntry e WHERE e.Comp_Id = ?1 AND e.Contragent_Id = ?2 "
                                            "AND e.Gen_PostingType = 0 AND e.Opened = 1 AND e.Annul = 0 "
                                            "AND substr(e.PostingDate, 1, 8) <= ?3");
        due -= scalar(db, QStringLiteral("SELECT sum(%1) %2").arg(left, open), params);
        overdue -= scalar(db,
                          QStringLiteral("SELECT sum(%1) %2 AND e.DueDate IS NOT NULL AND substr(e.DueDate, 1, 8) < ?3")
                              .arg(left, open),
                          params);
    }
    if (DatabaseHasTable(db, QStringLiteral("D_PurchHeader"))) {
        const QString written = QStringLiteral("FROM D_PurchHeader h WHERE h.Comp_Id = ?1 AND h.Contragent_Id = ?2 "
                                               "AND h.DocumentType = 2 AND substr(h.DocumentDate, 1, 8) <= ?3");
        due += scalar(db, QStringLiteral("SELECT sum(h.TotalVAT_LCY) %1").arg(written), params);
        overdue += scalar(
            db,
            QStringLiteral("SELECT sum(h.TotalVAT_LCY) %1 AND h.DueDate IS NOT NULL AND substr(h.DueDate, 1, 8) < ?3")
                .arg(written),
            params);
    }
    const double limit =
        scalar(db, QStringLiteral("SELECT CreditLimit_LCY FROM N_Contragent WHERE Comp_Id = ?1 AND Id = ?2"),
               {Variant(company), Variant(vendor)});
    const auto cents = [](double v) { return std::round(v * 100) / 100; };
    return answer(Variant(0),
                  Variant(TVariantArray{Variant(cents(limit - due)), Variant(cents(overdue)), Variant(cents(due))}));
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_GetContragentPurchDue"), 7, 7, getContragentPurchDue);
    RegisterPurchPostingRoutines(registry);
    RegisterPurchCrMemoRoutines(registry);
}
