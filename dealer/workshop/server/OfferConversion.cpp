// The dealer workshop's conversion of a service offer into a work order: the procedure the message
// usp_CopySrvOrderOfferToSrvOderVostrel names, called by the offer screen's "Генерирай работна карта".
#include "dealer/workshop/server/WorkshopRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "base/server/PostingKit.h"

namespace {

using namespace PostingKit;

// The offer screens, from which the conversion is called.
const QList<int> kOfferForms{860230, 860231};
// The conversion writes a work order: the user must be one who may add work orders too.
const QList<int> kWorkOrderForms{860050, 860051};

QString scalarText(Database &db, const QString &sql, const SqlParams &params)
{
    const SqlResult r = db.Query(sql, params);
    return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]).trimmed();
}

// usp_CopySrvOrderOfferToSrvOderVostrel(company, offer, reception number, work order id, reception, found, user,
// business group): one row [Result] 0 when the work order `work order id` was made from the company's offer, in one
// unit of work (a refusal raises and leaves every table as it was):
// - found "1": the work order belongs to the open reception (DocStatus 0) of the offer's customer and vehicle;
//   found "0": a new open reception of the offer's customer, vehicle, odometer and complaint is made first, under
//   the reception number given, or, when none is given, a number drawn here from the setup's
//   MainServiceOrderSerie_Id (so that a failed conversion uses no number);
// - the work order takes the offer's header, its line groups and its lines (under new ids), today's date and the
//   number DrawWorkOrderNumber gives it from its reception; the offer is marked turned into a work order
//   (OfferStatus 1) and, when it named no reception, takes the work order's; it is otherwise unchanged.
// Refused: a user other than the session's or without the insert right of the offer screens and of the work orders', an offer the
// company does not have or without lines, a work order id in use, a reception that is not the open one of the
// offer's customer and vehicle, no series in the setup, a reception that numbered its most work orders.
SqlResult copyOfferToWorkOrder(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CopySrvOrderOfferToSrvOderVostrel");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 6), RoutineRight::Insert, kOfferForms);
    CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 6), RoutineRight::Insert, kWorkOrderForms);
    const QString company = caller.company, offer = RoutineText(args, 1), order = RoutineText(args, 3);
    QString receptionNo = RoutineText(args, 2), reception = RoutineText(args, 4);
    const bool found = RoutineText(args, 5) == QLatin1String("1");
    const QString bgroup = RoutineText(args, 7);
    const Variant vCompany(company), vOffer(offer), vOrder(order);

    const SqlResult head = db.Query(QStringLiteral("SELECT ifnull(Contragent_Id, ''), ifnull(SrvItem_Id, ''), "
                                                   "DocumentNo, ifnull(trim(BusinessGroup_Id), '') FROM "
                                                   "D_ServiceOrderOfferHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                                    {vCompany, vOffer});
    if (head.rows.isEmpty())
        Refuse(db, "err_CopyOffer_NotFound", QStringLiteral("Офертата \"%1\" не е намерена."), {offer});
    const QString contragent = VarToStr(head.rows[0][0]), vehicle = VarToStr(head.rows[0][1]),
                  offerNo = VarToStr(head.rows[0][2]);
    const QString group = bgroup.isEmpty() ? VarToStr(head.rows[0][3]) : bgroup;
    if (order.isEmpty() ||
        !db.Query(QStringLiteral("SELECT 1 FROM D_ServiceOrderHeader WHERE Id = ?1 UNION ALL SELECT 1 FROM "
                                 "D_PostServiceOrderHeader WHERE Id = ?1"),
                  {vOrder})
             .rows.isEmpty())
        Refuse(db, "err_CopyOffer_IdInUse", QStringLiteral("Кодът \"%1\" на новата работна карта е зает."), {order});
    if (db.Query(QStringLiteral("SELECT 1 FROM D_ServiceOrderOfferLine WHERE Comp_Id = ?1 AND Master_Id = ?2"),
                 {vCompany, vOffer})
            .rows.isEmpty())
        Refuse(db, "err_CopyOffer_NoLines", QStringLiteral("Оферта %1 няма редове: няма какво да се прехвърли."),
               {offerNo});
    const QString today = Today(db), now = NowText(db);

    if (found) {
        if (db.Query(QStringLiteral("SELECT 1 FROM D_MainServiceOrder WHERE Comp_Id = ?1 AND Id = ?2 AND DocStatus = 0 "
                                    "AND Contragent_Id = ?3 AND SrvItem_Id = ?4"),
                     {vCompany, Variant(reception), Variant(contragent), Variant(vehicle)})
                .rows.isEmpty())
            Refuse(db, "err_CopyOffer_NotTheOpenReception",
                   QStringLiteral("Приемането \"%1\" не е отвореното приемане на клиента и автомобила на оферта %2."),
                   {reception, offerNo});
    } else {
        const QString series = scalarText(
            db, QStringLiteral("SELECT MainServiceOrderSerie_Id FROM C_VostrelDMSSetup WHERE Id = ?1"), {vCompany});
        if (series.isEmpty())
            Refuse(db, "err_NoSerie_Id", QStringLiteral("Не е зададена серия в настройките на дилърската версия!"));
        if (receptionNo.isEmpty())
            receptionNo =
                VarToStr(db.CallProcedure(QStringLiteral("usp_GetNextSerieNo"), {Variant(series), Variant(group)})
                             .rows.value(0)
                             .value(0));
        reception = order + QStringLiteral("-MSO");
        db.Query(QStringLiteral(
                     "INSERT INTO D_MainServiceOrder (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                     "DocumentDate, DocStatus, Contragent_Id, _Contact_id, DriverName, CntrMobileNo, CntrEMail, "
                     "SrvItem_Id, CounterValue, AvailableFuel, CustomerComplain, Comment, User_Id, C_User_Id, "
                     "C_DateTime, C_BusinessGroup_Id) SELECT ?3, Comp_Id, ?4, ?5, ?6, ?7, 0, Contragent_Id, "
                     "_Contact_Id, DriverName, DriverMobileNo, DriverEMail, SrvItem_Id, CounterValue, AvailableFuel, "
                     "CustomerComplain, Comment, ?8, ?8, ?9, ?4 FROM D_ServiceOrderOfferHeader WHERE Comp_Id = ?1 AND "
                     "Id = ?2"),
                 {vCompany, vOffer, Variant(reception), Variant(group), Variant(series), Variant(receptionNo),
                  Variant(today), Variant(caller.user), Variant(now)});
    }
    QString number, why;
    const int drawn = DrawWorkOrderNumber(db, company, reception, number, why);
    if (drawn == -2)
        Refuse(db, "err_WasCreatedMaxSOCountVostrel",
               QStringLiteral("Към това приемане са създадени максималният брой работни карти!"));
    if (drawn != 1) Refuse(db, "err_GenerateSrvOrderFromOffer", why);

    db.Query(
        QStringLiteral(
            "INSERT INTO D_ServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, "
            "OrderDate, DueDate, DocSubType_Id, ServiceOrderType_Id, Contragent_Id, InvToContragent_Id, SrvItem_Id, "
            "ServiceMaster_Id, CounterValue, Location, CustomerComplain, RecommendedRepair, Comment, InnerComment, "
            "NotifyCustomer, Priority, DamageNo, PayMethod_Id, PayTerm_Id, Currency_Id, CurrencyFactor, "
            "PriceIncludingVAT, AllowLineDiscount, GenBusPostGroup_Id, VATBusPostGroup_Id, TotalValue, VATValue, "
            "TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, _Contact_Id, DriverName, DriverMobileNo, "
            "DriverEMail, _DriverChecked, AvailableFuel, PromoCard, User_Id, C_User_Id, C_Datetime, "
            "C_Businessgroup_Id) "
            "SELECT ?3, o.Comp_Id, ?4, (SELECT t.SrvOrderSerie_Id FROM N_ServiceOrderType t WHERE t.Comp_Id = "
            "o.Comp_Id "
            "AND t.Id = o.ServiceOrderType_Id), ?5, ?6, ?6, o.DueDate, o.DocSubType_Id, o.ServiceOrderType_Id, "
            "o.Contragent_Id, o.InvToContragent_Id, o.SrvItem_Id, ?7, o.CounterValue, o.Location, o.CustomerComplain, "
            "o.RecommendedRepair, o.Comment, o.InnerComment, o.NotifyCustomer, o.Priority, o.DamageNo, o.PayMethod_Id, "
            "o.PayTerm_Id, o.Currency_Id, o.CurrencyFactor, o.PriceIncludingVAT, o.AllowLineDiscount, "
            "o.GenBusPostGroup_Id, o.VATBusPostGroup_Id, o.TotalValue, o.VATValue, o.TotalVAT, o.TotalValue_LCY, "
            "o.VATValue_LCY, o.TotalVAT_LCY, o._Contact_Id, o.DriverName, o.DriverMobileNo, o.DriverEMail, "
            "o._DriverChecked, o.AvailableFuel, o.PromoCard, ?8, ?8, ?9, ?4 "
            "FROM D_ServiceOrderOfferHeader o WHERE o.Comp_Id = ?1 AND o.Id = ?2"),
        {vCompany, vOffer, vOrder, Variant(group), Variant(number), Variant(today), Variant(reception),
         Variant(caller.user), Variant(now)});
    db.Query(
        QStringLiteral("INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, Description, "
                       "Measure_Id, TotalValueWithoutDisc, TotalVATWithoutDisc, Discount, TotalCost, TotalCostVAT) "
                       "SELECT ?3 || '-' || d.Id, d.Comp_Id, ?3, d.Description, d.Measure_Id, "
                       "d.TotalValueWithoutDisc, d.TotalVATWithoutDisc, d.Discount, d.TotalCost, d.TotalCostVAT "
                       "FROM D_ServiceOrderLinesDescription d WHERE d.Comp_Id = ?1 AND d.Master_id = ?2"),
        {vCompany, vOffer, vOrder});
    db.Query(
        QStringLiteral(
            "INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, "
            "Quantity, QtyPerUnitOfMeasure, Quantity_Base, PriceIncludingVAT, UnitPrice, OriginalPrice, "
            "UnitPrice_LCY, LineDiscount, MaxDiscount, LineDiscountAmount, InvDiscAmount, UnitCost_ACY, "
            "UnitCost_LCY, TotalPrice, VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, "
            "VatValue_LCY, TotalVAT_LCY, GenProdPostGroup_Id, VATProdPostGroup_Id, BusinessGroup_Id, LinesDscr_id, "
            "Norm, DamageLevel, PromoCode, C_User_Id, C_Datetime) "
            "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
            "l.Description, l.Measure_Id, l.Quantity, l.QtyPerUnitOfMeasure, l.Quantity_Base, l.PriceIncludingVAT, "
            "l.UnitPrice, l.OriginalPrice, l.UnitPrice_LCY, l.LineDiscount, l.MaxDiscount, l.LineDiscountAmount, "
            "l.InvDiscAmount, l.UnitCost_ACY, l.UnitCost_LCY, l.TotalPrice, l.VATPercent, l.TotalValue, "
            "l.VATBaseAmount, l.VATValue, l.TotalVAT, l.TotalValue_LCY, l.VatValue_LCY, l.TotalVAT_LCY, "
            "l.GenProdPostGroup_Id, l.VATProdPostGroup_Id, l.BusinessGroup_Id, "
            "CASE WHEN l.LinesDscr_id IS NULL THEN NULL ELSE ?3 || '-' || l.LinesDscr_id END, l.Norm, l.DamageLevel, "
            "l.PromoCode, ?4, ?5 FROM D_ServiceOrderOfferLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2"),
        {vCompany, vOffer, vOrder, Variant(caller.user), Variant(now)});
    // The work order's status follows its lines: 1 once a line has a code.
    db.Query(QStringLiteral("UPDATE D_ServiceOrderHeader SET ServiceOrderStatus = 1 WHERE Comp_Id = ?1 AND Id = ?2 AND "
                            "EXISTS (SELECT 1 FROM D_ServiceOrderLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND "
                            "ifnull(trim(l.Code), '') <> '')"),
             {vCompany, vOrder});
    // The offer keeps the reception it came from; one that had none now names the reception of its work order, so
    // that the offer list shows it.
    db.Query(QStringLiteral("UPDATE D_ServiceOrderOfferHeader SET OfferStatus = 1, ServiceMaster_Id = "
                            "ifnull(nullif(trim(ServiceMaster_Id), ''), ?3) WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vOffer, Variant(reception)});
    return Answer({QStringLiteral("Result")}, {Variant(0)});
}

}   // namespace

void AddOfferConversionRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_CopySrvOrderOfferToSrvOderVostrel"), 8, 8, copyOfferToWorkOrder);
}
