// The price list's server routine: usp_PriceListRequestInterest records a customer's interest request for an item
// (R_RequestedItems), every value bound, as the session's own user in its company. The business group given must be
// one of the company's. A request without item or with a quantity that is zero or no number is refused and writes
// nothing.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <cmath>

namespace {

constexpr int kPriceListForm = 10100;

SqlResult answer(int value)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
    out.rows = {{Variant(value)}};
    return out;
}

// usp_PriceListRequestInterest(company, user, business group, item, description, contragent, quantity, comment).
SqlResult requestInterest(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_PriceListRequestInterest");
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 1),
                                                    RoutineRight::Read, {kPriceListForm});
    const QString group = RoutineText(args, 2), item = RoutineText(args, 3);
    if (item.isEmpty()) throw ESqlError(QStringLiteral("%1: no item is given").arg(routine));
    if (!group.isEmpty() &&
        db.Query(QStringLiteral("SELECT 1 FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(caller.company), Variant(group)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: company %2 has no business group %3").arg(routine, caller.company, group));
    bool ok = false;
    const Variant &q = args.value(6);
    const double quantity = q.IsNull() ? 0.0 : VarToStr(q).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(quantity) || std::round(std::fabs(quantity) * 100.0) == 0.0)
        throw ESqlError(
            QStringLiteral("%1: the quantity \"%2\" is no number other than zero").arg(routine, VarToStr(q).left(40)));
    const QString description = RoutineText(args, 4);
    db.Query(QStringLiteral("INSERT INTO R_RequestedItems (ID, Comp_Id, Item_Id, ItemDescription, Contragent_Id, "
                            "Quantity, C_BusinessGroup_Id, C_User_Id, C_DateTime, InterestComment) VALUES "
                            "(lower(hex(randomblob(16))), ?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                            "strftime('%Y%m%d %H:%M:%S', 'now', 'localtime'), ?8)"),
             {Variant(caller.company), Variant(item),
              description.isEmpty() ? Variant::Null() : Variant(args.value(4).IsNull() ? QString() : VarToStr(args[4])),
              Variant(RoutineText(args, 5)), Variant(std::round(std::fabs(quantity) * 100.0) / 100.0),
              group.isEmpty() ? Variant::Null() : Variant(group), Variant(caller.user),
              Variant(args.value(7).IsNull() ? QString() : VarToStr(args[7]))});
    return answer(0);
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_PriceListRequestInterest"), 8, 8, requestInterest);
}
