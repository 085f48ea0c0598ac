// The purchase screens' item routines:
//   - fn_FindItem(company, vendor item number, vendor): one row [Item_Id] of the company's item the vendor's number
//     stands for: the vendor's cross-reference (N_ItemCrossRef of a partner type under the vendor's code), else the
//     item whose VendorItemNo it is (of that vendor, or of no vendor), else the item of that code; none when nothing
//     matches. Read only; under a guard only the session's company.
//   - usp_GetItemFromAPI(vendor item code, company, description, four unused texts, two unused flags, vendor's
//     contragent code): one row [Status, Item_Id] of the own item a vendor's item code on a downloaded vendor
//     document stands for, found as fn_FindItem finds it for the vendor of that code: "1" and the item; "-2" and
//     "<code> <description>" when nothing matches (the item is not made here: the user makes it); "-1" and the
//     reason for an empty code or an unknown vendor code. Read only; only the session's company.
//   - usp_UPDATE_N_Item_UnitPrice(company, item, price, price includes VAT 0/1): the item's sale price on its card
//     (N_Item.UnitPrice at 4 decimals and PriceIncludesVAT), as the session's own user with the edit right of the item
//     card or list (401, 400); one row [Result] 0. An item the company does not keep, a price that is no number or
//     below 0, or a flag other than 0 and 1 is refused and nothing is written.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// The item card and list: their edit right changes an item's price.
const QList<int> kItemScreens{401, 400};

SqlResult oneColumn(const QString &name, const QList<Variant> &values)
{
    SqlResult out;
    out.columns.append({name, QString(), QString(), QString()});
    for (const Variant &v : values) out.rows.append({v});
    return out;
}

// The company's item the vendor's number stands for, or empty.
QString itemOfVendorNumber(Database &db, const QString &company, const QString &number, const QString &vendor)
{
    const Variant vCompany(company), vNumber(number), vVendor(vendor);
    const SqlResult vendorCode = db.Query(QStringLiteral("SELECT Code FROM N_Contragent WHERE Id = ?1"), {vVendor});
    const Variant vCode(vendorCode.rows.isEmpty() ? QString() : VarToStr(vendorCode.rows[0][0]).trimmed());
    const QString queries[] = {
        QStringLiteral("SELECT r.Item_Id FROM N_ItemCrossRef r JOIN N_Item i ON i.Comp_Id = r.Comp_Id AND i.Id = "
                       "r.Item_Id WHERE r.Comp_Id = ?1 AND r.Cross_Ref_Type <> 1 AND r.Cross_Ref_No = ?2 AND "
                       "r.Cross_Ref_TypeNo <> '' AND r.Cross_Ref_TypeNo = ?4 ORDER BY r.Item_Id LIMIT 1"),
        QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = ?1 AND VendorItemNo = ?2 AND (ifnull(VendorNo, '') = '' "
                       "OR VendorNo = ?3 OR VendorNo = ?4) ORDER BY CASE WHEN ifnull(VendorNo, '') = '' THEN 1 ELSE 0 "
                       "END, Id LIMIT 1"),
        QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = ?1 AND Id = ?2")};
    for (const QString &sql : queries) {
        const SqlResult found = db.Query(sql, {vCompany, vNumber, vVendor, vCode});
        if (!found.rows.isEmpty()) return VarToStr(found.rows[0][0]).trimmed();
    }
    return QString();
}

SqlResult findItem(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_FindItem");
    const QString company = RoutineText(args, 0), number = RoutineText(args, 1), vendor = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, company);
    const QString item = number.isEmpty() ? QString() : itemOfVendorNumber(db, company, number, vendor);
    if (item.isEmpty()) return oneColumn(QStringLiteral("Item_Id"), {});
    return oneColumn(QStringLiteral("Item_Id"), {Variant(item)});
}

SqlResult getItemFromApi(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_GetItemFromAPI");
    const QString number = RoutineText(args, 0), company = RoutineText(args, 1), description = RoutineText(args, 2),
                  vendorCode = RoutineText(args, 9);
    CheckRoutineCompany(db, routine, company);
    SqlResult out;
    out.columns.append({QStringLiteral("Status"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("Item_Id"), QString(), QString(), QString()});
    auto answer = [&out](const char *status, const QString &text) {
        out.rows.append({Variant(QString::fromLatin1(status)), Variant(text)});
        return out;
    };
    if (number.isEmpty()) return answer("-1", QStringLiteral("Редът на доставчика няма код на артикул."));
    const SqlResult vendor = db.Query(QStringLiteral("SELECT Id FROM N_Contragent WHERE Comp_Id = ?1 AND Code = ?2"),
                                      {Variant(company), Variant(vendorCode)});
    if (vendor.rows.isEmpty()) return answer("-1", QStringLiteral("Няма доставчик с код \"%1\".").arg(vendorCode));
    const QString item = itemOfVendorNumber(db, company, number, VarToStr(vendor.rows[0][0]).trimmed());
    if (!item.isEmpty()) return answer("1", item);
    return answer("-2", description.isEmpty() ? number : number + QLatin1Char(' ') + description);
}

SqlResult updateItemUnitPrice(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_UPDATE_N_Item_UnitPrice");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, kItemScreens);
    const QString item = RoutineText(args, 1);
    bool priceOk = false;
    const double price = RoutineText(args, 2).toDouble(&priceOk);
    const qint64 flag = RoutineWholeNumber(args, 3, routine, QStringLiteral("price-includes-VAT flag"));
    if (!priceOk || price < 0)
        throw ESqlError(QStringLiteral("%1: the price \"%2\" is no price").arg(routine, RoutineText(args, 2)));
    if (flag != 0 && flag != 1)
        throw ESqlError(QStringLiteral("%1: the price-includes-VAT flag is 0 or 1, not %2").arg(routine).arg(flag));
    if (db.Query(QStringLiteral("SELECT 1 FROM N_Item WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(caller.company), Variant(item)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: company %2 has no item %3").arg(routine, caller.company, item));
    db.Query(QStringLiteral("UPDATE N_Item SET UnitPrice = round(?3, 4), PriceIncludesVAT = ?4 WHERE Comp_Id = ?1 AND "
                            "Id = ?2"),
             {Variant(caller.company), Variant(item), Variant(price), Variant(int(flag))});
    return oneColumn(QStringLiteral("Result"), {Variant(0)});
}

}   // namespace

void RegisterPurchaseItemRoutines(ProcedureRegistry &registry)
{
    registry.AddTableFunction(QStringLiteral("fn_FindItem"), 3, 3, findItem);
    registry.AddProcedure(QStringLiteral("usp_GetItemFromAPI"), 10, 10, getItemFromApi);
    registry.AddProcedure(QStringLiteral("usp_UPDATE_N_Item_UnitPrice"), 4, 4, updateItemUnitPrice);
}
