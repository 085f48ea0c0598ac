// usp_AddBasketLine(company, vendor, item, quantity, discounted price, price, user, business group): one line of
// the order basket (D_OrderBasket). The vendor must be a contragent of the company with a B2B connection, the item
// one of the company's, the quantity a number other than 0 (negative counts), the prices numbers (empty: 0); a
// session adds lines only for its own company and user. Anything else is an error naming it, and nothing is
// written.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QUuid>

#include <cmath>

namespace {

double numberArg(const QList<Variant> &args, int i, const QString &what, bool emptyIsZero)
{
    const QString text = RoutineText(args, i).replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty() && emptyIsZero) return 0;
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 1e12)
        throw ESqlError(
            QStringLiteral("usp_AddBasketLine: the %1 \"%2\" is no number").arg(what, RoutineText(args, i)));
    return d;
}

SqlResult addBasketLine(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddBasketLine");
    if (RoutineText(args, 6).isEmpty()) throw ESqlError(QStringLiteral("%1: no user given").arg(routine));
    // The basket's add screen: its edit right, for the session's own lines.
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 6), RoutineRight::Edit, {2996});
    const QString company = caller.company, vendor = RoutineText(args, 1), item = RoutineText(args, 2),
                  user = caller.user, bg = RoutineText(args, 7);
    const double qty = numberArg(args, 3, QStringLiteral("quantity"), false);
    if (qty == 0) throw ESqlError(QStringLiteral("%1: the quantity is 0").arg(routine));
    const double unitPrice = numberArg(args, 4, QStringLiteral("discounted price"), true);
    const double price = numberArg(args, 5, QStringLiteral("price"), true);
    if (db.Query(QStringLiteral("SELECT 1 FROM N_PartnerConnectionList WHERE Comp_Id = ?1 AND Contragent_Id = ?2"),
                 {Variant(company), Variant(vendor)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: the vendor \"%2\" has no B2B connection").arg(routine, vendor));
    if (!DatabaseHasTable(db, QStringLiteral("N_Item")) ||
        db.Query(QStringLiteral("SELECT 1 FROM N_Item WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(item)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: no item \"%2\"").arg(routine, item));
    db.Query(QStringLiteral("INSERT INTO D_OrderBasket (Id, Comp_Id, Contragent_Id, Item_Id, Quantity, UnitPrice, "
                            "CustomerPrice, User_Id, BusinessGroup_Id, C_datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                            "?8, ?9, strftime('%Y%m%d %H:%M:%S', 'now', 'localtime'))"),
             {Variant(QUuid::createUuid().toString(QUuid::WithoutBraces)), Variant(company), Variant(vendor),
              Variant(item), Variant(qty), Variant(unitPrice), Variant(price), Variant(user),
              bg.isEmpty() ? Variant::Null() : Variant(bg)});
    return SqlResult();
}

}   // namespace

void RegisterBillOfLadingRoutines(ProcedureRegistry &registry);   // BillOfLading.cpp

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_AddBasketLine"), 8, 8, addBasketLine);
    RegisterBillOfLadingRoutines(registry);
}
