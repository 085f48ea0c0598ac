// The dealer workshop's routines over a work order: the parts it awaits from the store, the parts to give back to
// it, the labour lines without a mechanic, the norm hours of an operation for a vehicle, and the edition's steps of the workshop's posting
// (srv_PostServiceOrder calls srv_PostServiceOrder_Check before it writes anything and srv_PostServiceOrder_Posted
// once the posted order is written, while the open order is still there).
#include "dealer/workshop/server/WorkshopRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "base/server/PostingKit.h"

namespace {

using namespace PostingKit;

// The screens whose finish right posts a work order: the edition's and the workshop's.
const QList<int> kPostingForms{860050, 860051, 10480, 10481};

SqlResult columns(const QStringList &names)
{
    SqlResult r;
    for (const QString &n : names) r.columns.append(SqlColumn{n, QString(), {}, {}});
    return r;
}

// fn_CheckSrvOrderTransferVostrel(company, order, kind): rows [Item_Id, Quantity, WaitForStore] of the lines of the
// transfers made for the order into its business group (the needed parts; what goes back to the store is not
// awaited), not rejected: WaitForStore 1 while the line's quantity is not received whole (Quantity the rest, in
// the line's unit), else 0 (Quantity 0). The kind (1 the workshop's needed parts) changes nothing. No rows for an
// order the company does not have or without transfers; a database without transfers has none.
SqlResult awaitedParts(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckSrvOrderTransferVostrel");
    const QString company = RoutineText(args, 0), order = RoutineText(args, 1);
    RoutineWholeNumber(args, 2, routine, QStringLiteral("kind"));
    CheckRoutineCompany(db, routine, company);
    if (!DatabaseHasTable(db, QStringLiteral("D_TransferHeader")))
        return columns({QStringLiteral("Item_Id"), QStringLiteral("Quantity"), QStringLiteral("WaitForStore")});
    return db.Query(
        QStringLiteral("SELECT l.Item_Id, CASE WHEN l.Quantity - l.QtyReceived - l.QtyReturned > 0 THEN "
                       "l.Quantity - l.QtyReceived - l.QtyReturned ELSE 0 END AS Quantity, "
                       "CASE WHEN l.Quantity - l.QtyReceived - l.QtyReturned > 0 THEN 1 ELSE 0 END AS WaitForStore "
                       "FROM D_TransferHeader t JOIN D_TransferLine l ON l.Comp_Id = t.Comp_Id AND l.Master_Id = t.Id "
                       "JOIN D_ServiceOrderHeader o ON o.Comp_Id = t.Comp_Id AND o.Id = t.ServiceOrder_Id "
                       "WHERE t.Comp_Id = ?1 AND t.ServiceOrder_Id = ?2 AND t.Rejected = 0 "
                       "AND t.RecvBGroup_Id = o.BusinessGroup_Id ORDER BY t.DocumentNo, l.Line_No"),
        {Variant(company), Variant(order)});
}

// fn_CheckSrvOrdForMissingResoursVostrel(company, order): one row [HaveRowWithNoResource], the number of the
// order's labour lines (Type 3) with no mechanic (Resource_Id empty).
SqlResult missingResources(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckSrvOrdForMissingResoursVostrel");
    const QString company = RoutineText(args, 0), order = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    return db.Query(QStringLiteral("SELECT count(*) AS HaveRowWithNoResource FROM D_ServiceOrderLine WHERE Comp_Id = "
                                   "?1 AND Master_Id = ?2 AND Type = 3 AND ifnull(trim(Resource_Id), '') = ''"),
                    {Variant(company), Variant(order)});
}

// fn_GetTimeRate_VKLD(VIN, operation): one row [TimeRate], the norm hours of the operation (a service's code) for
// the make and model of the session's company's vehicle with that VIN (R_ServiceNormHour); no row without such a
// vehicle or norm. Without a session (the server's own calls) the vehicle of any company.
SqlResult timeRate(Database &db, const QList<Variant> &args)
{
    const QString vin = RoutineText(args, 0), operation = RoutineText(args, 1);
    const SqlGuardPolicy &guard = db.Guard();
    const bool anyCompany = !guard.active || guard.allCompanies;
    return db.Query(QStringLiteral("SELECT n.NormHours AS TimeRate FROM N_SrvItem s JOIN R_ServiceNormHour n ON "
                                   "n.Comp_Id = s.Comp_Id AND n.Make_Id = s.Make_Id AND n.Model_Id = s.Model_Id "
                                   "AND n.Service_Id = ?2 WHERE s.SerialNo = ?1 AND (?4 = 1 OR s.Comp_Id = ?3) "
                                   "AND ?1 <> '' ORDER BY s.Comp_Id, n.Id LIMIT 1"),
                    {Variant(vin), Variant(operation), Variant(guard.company), Variant(anyCompany ? 1 : 0)});
}

// usp_CorrectTransfer_ZUV(company, business group, store, item, order): one row [Quantity], the base quantity of
// the item to give back from the work order to the workshop store: what the needed-parts transfers of the order
// brought into the business group and was received, less what its return transfers to the store carry already
// (not rejected, shipped or not), less what the order's part lines of the item need now; no row when that is not
// above 0 (nothing to give back, never more than was moved). A database without transfers gives none.
SqlResult quantityToGiveBack(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CorrectTransfer_ZUV");
    const QString company = RoutineText(args, 0), group = RoutineText(args, 1), store = RoutineText(args, 2),
                  item = RoutineText(args, 3), order = RoutineText(args, 4);
    CheckRoutineCompany(db, routine, company);
    if (!DatabaseHasTable(db, QStringLiteral("D_TransferHeader"))) return columns({QStringLiteral("Quantity")});
    return db.Query(
        QStringLiteral(
            "SELECT q.Quantity FROM (SELECT "
            "ifnull((SELECT sum(l.QtyReceived * l.QtyPerUnit) FROM D_TransferHeader t JOIN D_TransferLine l ON "
            "l.Comp_Id = t.Comp_Id AND l.Master_Id = t.Id WHERE t.Comp_Id = ?1 AND t.ServiceOrder_Id = ?5 AND "
            "t.RecvBGroup_Id = ?2 AND t.Rejected = 0 AND l.Item_Id = ?4), 0) "
            "- ifnull((SELECT sum(l.Quantity * l.QtyPerUnit) FROM D_TransferHeader t JOIN D_TransferLine l ON "
            "l.Comp_Id = t.Comp_Id AND l.Master_Id = t.Id WHERE t.Comp_Id = ?1 AND t.ServiceOrder_Id = ?5 AND "
            "t.Businessgroup_Id = ?2 AND t.RecvBGroup_Id = ?3 AND t.Rejected = 0 AND l.Item_Id = ?4), 0) "
            "- ifnull((SELECT sum(o.Quantity_Base) FROM D_ServiceOrderLine o WHERE o.Comp_Id = ?1 AND o.Master_Id = "
            "?5 AND o.Type = 1 AND o.Code = ?4), 0) AS Quantity) q WHERE q.Quantity > 0"),
        {Variant(company), Variant(group), Variant(store), Variant(item), Variant(order)});
}

// srv_PostServiceOrder_Check(company, order): refuses the posting of a work order (an order of a reception) whose
// reception has no car inspection certificate (err_PostSrvOrder_NoCarInspection) or which awaits parts from the
// store (err_PostSrvOrder_AwaitedParts, naming them), as the work order screen refuses before it asks. An order without a reception is the workshop's own: no check.
SqlResult postingCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostServiceOrder_Check");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Finish, kPostingForms);
    const Variant vCompany(caller.company), vOrder(RoutineText(args, 1));
    const SqlResult head = db.Query(QStringLiteral("SELECT ifnull(trim(ServiceMaster_Id), ''), DocumentNo FROM "
                                                   "D_ServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                                    {vCompany, vOrder});
    if (head.rows.isEmpty()) return Answer({Variant(0)});
    const QString reception = VarToStr(head.rows[0][0]), docNo = VarToStr(head.rows[0][1]);
    if (reception.isEmpty()) return Answer({Variant(0)});
    if (db.Query(QStringLiteral("SELECT 1 FROM D_CarInspectionVostrel WHERE Comp_Id = ?1 AND SrvOrder_Id = ?2"),
                 {vCompany, Variant(reception)})
            .rows.isEmpty())
        Refuse(db, "err_PostSrvOrder_NoCarInspection",
               QStringLiteral("Приемането на работна карта %1 няма свидетелство за преглед: картата не е "
                              "осчетоводена."),
               {docNo});
    const SqlResult awaited = awaitedParts(db, {vCompany, vOrder, Variant(1)});
    QStringList items;
    for (const auto &r : awaited.rows)
        if (r.value(2).ToInt() == 1) items << VarToStr(r.value(0));
    if (!items.isEmpty())
        Refuse(db, "err_PostSrvOrder_AwaitedParts",
               QStringLiteral("Работна карта %1 чака артикули от склада, които още не са получени: %2."),
               {docNo, items.join(QStringLiteral(", "))});
    return Answer({Variant(0)});
}

// srv_PostServiceOrder_Posted(company, order): the edition's columns of the open work order and its part lines
// carried to the posted order the posting has just written under the same ids. A work order of a reception posted
// with an invoice (kinds 0 and 1) keeps its own number (the reception's, unique in the company): the number of the
// invoice is the invoice's, drawn from its own series, and never becomes the posted work order's.
SqlResult postedColumns(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostServiceOrder_Posted");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Finish, kPostingForms);
    const Variant vCompany(caller.company), vOrder(RoutineText(args, 1));
    db.Query(QStringLiteral(
                 "UPDATE D_PostServiceOrderHeader SET (ServiceMaster_Id, WCDocNo, HaveWarrantyClaim, WCStatus, "
                 "_Contact_Id, _CoTechComment, DriverName, DriverMobileNo, DriverEMail, _DriverChecked, IsStayVehicle, "
                 "AvailableFuel, PromoCard) = (SELECT o.ServiceMaster_Id, o.WCDocNo, o.HaveWarrantyClaim, o.WCStatus, "
                 "o._Contact_Id, o._CoTechComment, o.DriverName, o.DriverMobileNo, o.DriverEMail, o._DriverChecked, "
                 "o.IsStayVehicle, o.AvailableFuel, o.PromoCard FROM D_ServiceOrderHeader o WHERE o.Comp_Id = ?1 AND "
                 "o.Id = ?2) WHERE Comp_Id = ?1 AND Id = ?2 AND EXISTS (SELECT 1 FROM D_ServiceOrderHeader o WHERE "
                 "o.Comp_Id = ?1 AND o.Id = ?2)"),
             {vCompany, vOrder});
    db.Query(QStringLiteral("UPDATE D_PostServiceOrderHeader SET DocumentNo = OrderNo WHERE Comp_Id = ?1 AND Id = ?2 "
                            "AND PostKind IN (0, 1) AND ifnull(trim(ServiceMaster_Id), '') <> '' AND "
                            "ifnull(trim(OrderNo), '') <> ''"),
             {vCompany, vOrder});
    db.Query(QStringLiteral("UPDATE D_PostServiceOrderLine SET (_QtyAddToTransfer, _QtyAddToReturnTransfer, PromoCode, "
                            "_LockLine) = (SELECT l._QtyAddToTransfer, l._QtyAddToReturnTransfer, l.PromoCode, "
                            "l._LockLine FROM D_ServiceOrderLine l WHERE l.Comp_Id = D_PostServiceOrderLine.Comp_Id "
                            "AND l.Id = D_PostServiceOrderLine.Id) WHERE Comp_Id = ?1 AND Master_Id = ?2 AND EXISTS "
                            "(SELECT 1 FROM D_ServiceOrderLine l WHERE l.Comp_Id = D_PostServiceOrderLine.Comp_Id AND "
                            "l.Id = D_PostServiceOrderLine.Id)"),
             {vCompany, vOrder});
    return Answer({Variant(0)});
}

// usp_SetSrvItemContactVostrel(company, vehicle, contact): the work order's contact person stored on its vehicle
// (N_SrvItem._Contact_id) of the session's company, which the work order screen does when it posts; an empty contact
// clears it. Answers 0; a vehicle the company does not have changes nothing. The edit right of the work order screens.
SqlResult vehicleContact(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_SetSrvItemContactVostrel");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {860050, 860051});
    const QString contact = RoutineText(args, 2);
    db.Query(QStringLiteral("UPDATE N_SrvItem SET _Contact_id = ?3 WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(caller.company), Variant(RoutineText(args, 1)),
              contact.isEmpty() ? Variant::Null() : Variant(contact)});
    return Answer({Variant(0)});
}

}   // namespace

void AddWorkOrderRoutines(ProcedureRegistry &registry)
{
    registry.AddTableFunction(QStringLiteral("fn_CheckSrvOrderTransferVostrel"), 3, 3, awaitedParts);
    registry.AddTableFunction(QStringLiteral("fn_CheckSrvOrdForMissingResoursVostrel"), 2, 2, missingResources);
    registry.AddTableFunction(QStringLiteral("fn_GetTimeRate_VKLD"), 2, 2, timeRate);
    registry.AddProcedure(QStringLiteral("usp_CorrectTransfer_ZUV"), 5, 5, quantityToGiveBack);
    registry.AddProcedure(QStringLiteral("srv_PostServiceOrder_Check"), 2, 2, postingCheck);
    registry.AddProcedure(QStringLiteral("srv_PostServiceOrder_Posted"), 2, 2, postedColumns);
    registry.AddProcedure(QStringLiteral("usp_SetSrvItemContactVostrel"), 3, 3, vehicleContact);
}
