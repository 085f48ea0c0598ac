// The sale orders' server functions: an order's status (the order list's delete asks it), and the lookups of an
// ECOD order file: the customer and its delivery address by their global location numbers, an item by its EAN.
// Every value is bound; under a session's guard only the session's company.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

SqlResult withColumns(const QStringList &names, const SqlResult &rows)
{
    SqlResult out;
    for (const QString &n : names) out.columns.append({n, QString(), QString(), QString()});
    out.rows = rows.rows;
    return out;
}

// fn_GetSaleOrderStatus(company, order): one row [DocStatus] of the company's sale order (DocumentType 1); no row
// for an order the company does not have.
SqlResult saleOrderStatus(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0), order = RoutineText(args, 1);
    CheckRoutineCompany(db, QStringLiteral("fn_GetSaleOrderStatus"), company);
    if (!DatabaseHasTable(db, QStringLiteral("D_SaleHeader"))) return withColumns({QStringLiteral("DocStatus")}, {});
    return withColumns({QStringLiteral("DocStatus")},
                       db.Query(QStringLiteral("SELECT DocStatus FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2 "
                                               "AND DocumentType = 1"),
                                {Variant(company), Variant(order)}));
}

// fn_GetCntrByGlobalLocationNo(company, buyer, delivery point): rows [Contragent_Id, DeliveryAddress_Id]: the
// company's customer (not blocked) whose global location number is the buyer's, with its delivery address of the
// delivery point's number (Null when it has none of that number); without a buyer found, the customer of the
// delivery address of that number. One row for one match; several rows when the numbers are not unique.
SqlResult contragentByGlobalLocationNo(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0), buyer = RoutineText(args, 1).trimmed(),
                  point = RoutineText(args, 2).trimmed();
    CheckRoutineCompany(db, QStringLiteral("fn_GetCntrByGlobalLocationNo"), company);
    const QStringList columns{QStringLiteral("Contragent_Id"), QStringLiteral("DeliveryAddress_Id")};
    if (!DatabaseHasTable(db, QStringLiteral("N_Contragent"))) return withColumns(columns, {});
    const bool addresses = DatabaseHasTable(db, QStringLiteral("N_DeliveryAddress"));
    if (!buyer.isEmpty()) {
        const SqlResult found = db.Query(
            addresses
                ? QStringLiteral("SELECT c.Id, (SELECT a.Id FROM N_DeliveryAddress a WHERE a.Comp_Id = c.Comp_Id "
                                 "AND a.Contragent_Id = c.Id AND ?3 <> '' AND a.GlobalLocationNo = ?3 "
                                 "ORDER BY a.Id LIMIT 1) FROM N_Contragent c WHERE c.Comp_Id = ?1 AND "
                                 "c.GlobalLocationNo = ?2 AND ifnull(c.Blocked, 0) = 0 ORDER BY c.Id")
                : QStringLiteral("SELECT c.Id, NULL FROM N_Contragent c WHERE c.Comp_Id = ?1 AND "
                                 "c.GlobalLocationNo = ?2 AND ifnull(c.Blocked, 0) = 0 AND ?3 = ?3 ORDER BY c.Id"),
            {Variant(company), Variant(buyer), Variant(point)});
        if (!found.rows.isEmpty()) return withColumns(columns, found);
    }
    if (point.isEmpty() || !addresses) return withColumns(columns, {});
    return withColumns(
        columns,
        db.Query(QStringLiteral("SELECT a.Contragent_Id, a.Id FROM N_DeliveryAddress a JOIN N_Contragent c "
                                "ON c.Comp_Id = a.Comp_Id AND c.Id = a.Contragent_Id WHERE a.Comp_Id = "
                                "?1 AND a.GlobalLocationNo = ?2 AND ifnull(c.Blocked, 0) = 0 "
                                "ORDER BY a.Id"),
                 {Variant(company), Variant(point)}));
}

// fn_GetItemByEAN(company, EAN, contragent code): rows [Item_Id], one per item of the company the EAN stands for:
// its barcode (cross-reference type 1) or the customer's own code for it (a cross-reference of the contragent's
// code). Items blocked for sale are left out.
SqlResult itemByEAN(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0), ean = RoutineText(args, 1).trimmed(),
                  contragent = RoutineText(args, 2).trimmed();
    CheckRoutineCompany(db, QStringLiteral("fn_GetItemByEAN"), company);
    const QStringList columns{QStringLiteral("Item_Id")};
    if (ean.isEmpty() || !DatabaseHasTable(db, QStringLiteral("N_ItemCrossRef")) ||
        !DatabaseHasTable(db, QStringLiteral("N_Item")))
        return withColumns(columns, {});
    return withColumns(columns,
                       db.Query(QStringLiteral("SELECT DISTINCT r.Item_Id FROM N_ItemCrossRef r JOIN N_Item i ON "
                                               "i.Comp_Id = r.Comp_Id AND i.Id = r.Item_Id WHERE r.Comp_Id = ?1 AND "
                                               "r.Cross_Ref_No = ?2 AND (r.Cross_Ref_Type = 1 OR (?3 <> '' AND "
                                               "r.Cross_Ref_TypeNo = ?3)) AND ifnull(i.Blocked, 0) = 0 "
                                               "ORDER BY r.Item_Id"),
                                {Variant(company), Variant(ean), Variant(contragent)}));
}

}   // namespace

void RegisterSaleOrderRoutines(ProcedureRegistry &registry)
{
    registry.AddTableFunction(QStringLiteral("fn_GetSaleOrderStatus"), 2, 2, saleOrderStatus);
    registry.AddTableFunction(QStringLiteral("fn_GetCntrByGlobalLocationNo"), 3, 3, contragentByGlobalLocationNo);
    registry.AddTableFunction(QStringLiteral("fn_GetItemByEAN"), 3, 3, itemByEAN);
}
