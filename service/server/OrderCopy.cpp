// usp_CopyInvoicedSrvOrderToNewSrvOder(company, business group, posted order, user, new id): a posted service order
// copied into a new open order under the id the caller made: the posted order's header and lines as the open order
// has them (every column the two tables share), its line groups under new ids with the lines pointing at them. The
// new order is dated (and to be posted) today, open (work status 0), numbered from the posted order's series (none: no number), and
// written by the session's user; what a line's transfers and calculations left on it (_CalculatedQty, _LockLine)
// starts again. Runs as the session's user in its company with the insert right of the order screens; a posted order
// the company does not have, an empty id or one an order has already refuses the copy with nothing written.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QStringList>

namespace {

const QList<int> kOrderForms{10480, 10481};

QStringList columnsOf(Database &db, const QString &table)
{
    QStringList out;
    for (const auto &row :
         db.Query(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"), {Variant(table)}).rows)
        out << VarToStr(row.value(0));
    return out;
}

// The columns of the target the source has too, but those the copy sets itself and the working ones ("_...").
QStringList sharedColumns(Database &db, const QString &source, const QString &target, const QStringList &set)
{
    const QStringList from = columnsOf(db, source);
    QStringList out;
    for (const QString &c : columnsOf(db, target))
        if (!c.startsWith(u'_') && from.contains(c, Qt::CaseInsensitive) && !set.contains(c, Qt::CaseInsensitive))
            out << c;
    return out;
}

QString newId(Database &db)
{
    return VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
}

SqlResult copyInvoicedOrder(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CopyInvoicedSrvOrderToNewSrvOder");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 3), RoutineRight::Insert, kOrderForms);
    const QString company = caller.company, group = RoutineText(args, 1).trimmed(),
                  source = RoutineText(args, 2).trimmed(), id = RoutineText(args, 4).trimmed();
    if (id.isEmpty()) throw ESqlError(QStringLiteral("%1: no id for the new order").arg(routine));
    const SqlResult posted =
        db.Query(QStringLiteral("SELECT Series_Id FROM D_PostServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(source)});
    if (posted.rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: the company has no posted order %2").arg(routine, source));
    if (!db.Query(QStringLiteral("SELECT 1 FROM D_ServiceOrderHeader WHERE Id = ?1 UNION ALL "
                                 "SELECT 1 FROM D_PostServiceOrderHeader WHERE Id = ?1"),
                  {Variant(id)})
             .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: an order has the id %2 already").arg(routine, id));

    const QString series = VarToStr(posted.rows[0].value(0)).trimmed();
    Variant number = Variant::Null();
    if (!series.isEmpty())
        number = db.CallProcedure(QStringLiteral("usp_GetNextSerieNo"), {Variant(series), Variant(group)}).rows[0][0];
    const QString today =
        VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d', 'now', 'localtime')")).rows[0][0]);
    const QString now =
        VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')")).rows[0][0]);

    const QStringList headerSet{
        QStringLiteral("Id"), QStringLiteral("DocumentNo"), QStringLiteral("DocumentDate"), QStringLiteral("OrderDate"),
        QStringLiteral("PostingDate"), QStringLiteral("WorkStatus"), QStringLiteral("User_Id"),
        QStringLiteral("C_User_Id"), QStringLiteral("C_Datetime"),
        // Not the posted order's: the new order's absolute number and the hours of its own work.
        QStringLiteral("AbsoluteNo"), QStringLiteral("OrderTime"), QStringLiteral("StartDate"),
        QStringLiteral("StartTime"), QStringLiteral("FinishDate"), QStringLiteral("FinishTime")};
    const QStringList header = sharedColumns(db, QStringLiteral("D_PostServiceOrderHeader"),
                                             QStringLiteral("D_ServiceOrderHeader"), headerSet);
    db.Query(
        QStringLiteral(
            "INSERT INTO D_ServiceOrderHeader (Id, DocumentNo, DocumentDate, OrderDate, PostingDate, "
            "WorkStatus, User_Id, C_User_Id, C_Datetime, %1) SELECT ?3, ?4, ?5, ?5, ?5, 0, ?6, ?6, ?7, %1 FROM "
            "D_PostServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2")
            .arg(header.join(QStringLiteral(", "))),
        {Variant(company), Variant(source), Variant(id), number, Variant(today), Variant(caller.user), Variant(now)});

    // The line groups under new ids, the lines pointing at their group's copy.
    QHash<QString, QString> groups;
    for (const auto &row : db.Query(QStringLiteral("SELECT Id FROM D_ServiceOrderLinesDescription WHERE Comp_Id = ?1 "
                                                   "AND Master_id = ?2"),
                                    {Variant(company), Variant(source)})
                               .rows)
        groups.insert(VarToStr(row.value(0)), newId(db));
    const QStringList groupColumns = sharedColumns(db, QStringLiteral("D_ServiceOrderLinesDescription"),
                                                   QStringLiteral("D_ServiceOrderLinesDescription"),
                                                   {QStringLiteral("Id"), QStringLiteral("Master_id")});
    for (auto g = groups.cbegin(); g != groups.cend(); ++g)
        db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLinesDescription (Id, Master_id, %1) SELECT ?3, ?4, %1 "
                                "FROM D_ServiceOrderLinesDescription WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(groupColumns.join(QStringLiteral(", "))),
                 {Variant(company), Variant(g.key()), Variant(g.value()), Variant(id)});

    const QStringList lineSet{QStringLiteral("Id"), QStringLiteral("Master_Id"), QStringLiteral("LinesDscr_id"),
                              QStringLiteral("C_User_Id"), QStringLiteral("C_Datetime")};
    const QStringList lines =
        sharedColumns(db, QStringLiteral("D_PostServiceOrderLine"), QStringLiteral("D_ServiceOrderLine"), lineSet);
    for (const auto &row : db.Query(QStringLiteral("SELECT Id, LinesDscr_id FROM D_PostServiceOrderLine WHERE "
                                                   "Comp_Id = ?1 AND Master_Id = ?2 ORDER BY Line_No"),
                                    {Variant(company), Variant(source)})
                               .rows) {
        const QString oldGroup = VarToStr(row.value(1)).trimmed();
        const Variant lineGroup = groups.contains(oldGroup) ? Variant(groups.value(oldGroup)) : Variant::Null();
        db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLine (Id, Master_Id, LinesDscr_id, C_User_Id, C_Datetime, "
                                "%1) SELECT ?3, ?4, ?5, ?6, ?7, %1 FROM D_PostServiceOrderLine WHERE Comp_Id = ?1 AND "
                                "Id = ?2")
                     .arg(lines.join(QStringLiteral(", "))),
                 {Variant(company), row.value(0), Variant(newId(db)), Variant(id), lineGroup, Variant(caller.user),
                  Variant(now)});
    }
    return SqlResult();
}

}   // namespace

void RegisterServiceCopyRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_CopyInvoicedSrvOrderToNewSrvOder"), 5, 5, copyInvoicedOrder);
}
