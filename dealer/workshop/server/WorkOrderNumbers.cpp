// The dealer workshop's numbering of work orders: a work order of a reception (D_MainServiceOrder) is numbered
// from the reception's own number and a counter the reception keeps (docs/dealer.md, "Workshop").
#include "dealer/workshop/server/WorkshopRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

const QList<int> kWorkOrderForms{860050, 860051};

SqlResult answer(int result, const QString &number, const QString &message)
{
    SqlResult r;
    r.columns = {SqlColumn{QStringLiteral("Result"), QStringLiteral("INTEGER"), {}, {}},
                 SqlColumn{QStringLiteral("DocumentNo"), QStringLiteral("NVARCHAR"), {}, {}},
                 SqlColumn{QStringLiteral("ErrMsg"), QStringLiteral("NVARCHAR"), {}, {}}};
    r.rows.append({Variant(result), number.isEmpty() ? Variant::Null() : Variant(number), Variant(message)});
    return r;
}

// usp_GetSONextDocNoVostrel(company, reception): one row [Result, DocumentNo, ErrMsg] of DrawWorkOrderNumber.
// Refused by an error: a user without the insert right of the work order screens.
SqlResult nextWorkOrderNumber(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_GetSONextDocNoVostrel");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Insert, kWorkOrderForms);
    QString number, why;
    const int result = DrawWorkOrderNumber(db, caller.company, RoutineText(args, 1), number, why);
    return answer(result, number, why);
}

}   // namespace

// The number is the reception's number, "-" and the counter in two digits (ПР00000001-01); a number a work order of
// the company (open or posted) carries already is passed over. The counter is kept on the reception, so two users
// drawing at once get two numbers.
int DrawWorkOrderNumber(Database &db, const QString &company, const QString &reception, QString &number, QString &why)
{
    const Variant vCompany(company), vReception(reception);
    number.clear();
    why.clear();
    const SqlResult head = db.Query(QStringLiteral("SELECT ifnull(trim(DocumentNo), ''), SrvOrderCounter FROM "
                                                   "D_MainServiceOrder WHERE Comp_Id = ?1 AND Id = ?2"),
                                    {vCompany, vReception});
    if (head.rows.isEmpty()) {
        why = QStringLiteral("Няма приемане с код \"%1\" във фирмата.").arg(reception);
        return -1;
    }
    const QString receptionNo = VarToStr(head.rows[0][0]);
    if (receptionNo.isEmpty()) {
        why = QStringLiteral("Приемането няма номер: запишете го преди работната карта.");
        return -1;
    }
    const SqlResult setup =
        db.Query(QStringLiteral("SELECT MaxSrvOrdersPerReception FROM C_VostrelDMSSetup WHERE Id = ?1"), {vCompany});
    const qint64 maximum = setup.rows.isEmpty() ? 99 : setup.rows[0][0].ToInt64();
    qint64 counter = head.rows[0][1].ToInt64();
    for (;;) {
        if (++counter > maximum) {
            number.clear();
            return -2;
        }
        number = QStringLiteral("%1-%2").arg(receptionNo).arg(counter, 2, 10, QLatin1Char('0'));
        const SqlResult taken = db.Query(
            QStringLiteral("SELECT 1 FROM D_ServiceOrderHeader WHERE Comp_Id = ?1 AND DocumentNo = ?2 UNION ALL "
                           "SELECT 1 FROM D_PostServiceOrderHeader WHERE Comp_Id = ?1 AND DocumentNo = ?2"),
            {vCompany, Variant(number)});
        if (taken.rows.isEmpty()) break;
    }
    db.Query(QStringLiteral("UPDATE D_MainServiceOrder SET SrvOrderCounter = ?3 WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vReception, Variant(counter)});
    return 1;
}

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_GetSONextDocNoVostrel"), 2, 2, nextWorkOrderNumber);
    AddWorkOrderRoutines(registry);
    AddOfferConversionRoutines(registry);
    AddComplaintRoutines(registry);
}
