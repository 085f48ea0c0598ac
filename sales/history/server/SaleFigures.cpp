// The figures the sale screens show beside a document, served for the methods GetCountOfDocsSalesHystory (the sales
// history's counts of a contragent's documents by kind), GetItemParams (the item figures of a document line or of
// the price list) and GetContragentDue (a customer's available credit and overdue debt), as srv_<Method> routines.
// Tables: D_SaleHeader, D_SaleLine, D_SaleInvoiceHeader (this package), N_Item, N_Contragent, N_SalesPrice,
// N_SalesLineDiscount, R_ItemUnitOfMeasure, G_LItemEntry (their packages), and the documents of packages still to
// come (purchases, shipments, receipts, credit memos, service orders), counted only when the database has them.
// docs/appserver.md ("Sale figures") gives the answers.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QDate>

namespace {

SqlResult answer(const QList<Variant> &row)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    for (int i = 1; i < row.size(); ++i)
        out.columns.append({QStringLiteral("Value%1").arg(i), QString(), QString(), QString()});
    out.rows.append(row);
    return out;
}

double number(const Variant &v)
{
    if (v.IsNull() || v.IsEmpty()) return 0;
    if (v.IsNumeric()) return v.ToDouble();
    bool ok = false;
    const double d = VarToStr(v).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? d : 0;
}

bool hasColumn(Database &db, const QString &table, const QString &column)
{
    if (!DatabaseHasTable(db, table)) return false;
    for (const QList<Variant> &row : db.Query(QStringLiteral("PRAGMA table_info(%1)").arg(table)).rows)
        if (VarToStr(row.value(1)).compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A date given as a date, or as a text yyyymmdd, yyyy-mm-dd or dd.mm.yyyy (a time after it is ignored), as
// yyyymmdd; today for a missing date; ESqlError for one that cannot be read.
QString dayOf(Database &db, const Variant &v, const QString &routine)
{
    if (v.IsDate() || v.IsFloat()) {
        int y = 0, m = 0, d = 0;
        DecodeDate(v.ToDateTime(), y, m, d);
        const QDate day(y, m, d);
        if (day.isValid()) return day.toString(QStringLiteral("yyyyMMdd"));
    }
    const QString text = v.IsNull() || v.IsEmpty() ? QString() : VarToStr(v).trimmed().section(QLatin1Char(' '), 0, 0);
    if (text.isEmpty())
        return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d', 'now', 'localtime')")).rows[0][0]);
    for (const char *format : {"yyyyMMdd", "yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) return d.toString(QStringLiteral("yyyyMMdd"));
    }
    throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(routine, text));
}

// ---- srv_GetCountOfDocsSalesHystory --------------------------------------------------------------------------------

// One kind of the sales history: the header table, the contragent's field and, for the document headers that are
// still being written, the document type (0 offer, 1 order, 2 sale, 3 credit memo); -1 for the posted documents.
struct THistoryKind {
    const char *table;
    const char *contragentField;
    int documentType;
};

// In the order of the history's sixteen kinds.
const THistoryKind kHistoryKinds[16] = {{"D_SaleHeader", "Contragent_Id", 0},
                                        {"D_PurchHeader", "Contragent_Id", 0},
                                        {"D_SaleHeader", "Contragent_Id", 1},
                                        {"D_PurchHeader", "Contragent_Id", 1},
                                        {"D_SaleHeader", "Contragent_Id", 2},
                                        {"D_PurchHeader", "Contragent_Id", 2},
                                        {"D_SaleHeader", "Contragent_Id", 3},
                                        {"D_PurchHeader", "Contragent_Id", 3},
                                        {"D_SaleInvoiceHeader", "Contragent_Id", -1},
                                        {"D_PurchInvoiceHeader", "Contragent_Id", -1},
                                        {"D_SaleCrMemoHeader", "Contragent_Id", -1},
                                        {"D_PurchCrMemoHeader", "Contragent_Id", -1},
                                        {"D_ShipmentHeader", "Contragent_Id", -1},
                                        {"D_PurchReceiptHeader", "Contragent_Id", -1},
                                        {"D_ServiceOrderHeader", "InvToContragent_Id", -1},
                                        {"D_PostServiceOrderHeader", "InvToContragent_Id", -1}};

// srv_GetCountOfDocsSalesHystory(company, bgroup, user, session, DocId, SaleOrPurch, DocType): [0, 16 counts]: the
// documents of the company whose contragent is DocId, per kind of the sales history. A kind whose table this database
// lacks counts 0; a header table without a document type counts all its documents as sales (kind 2 or 3 of its
// side). SaleOrPurch and DocType change nothing (the screens pass 0 and 0).
SqlResult getCountOfDocsSalesHystory(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_GetCountOfDocsSalesHystory");
    const QString company = RoutineText(args, 0), contragent = RoutineText(args, 4);
    CheckRoutineCompany(db, routine, company);
    TVariantArray counts;
    QHash<QString, QHash<int, qint64>> byType;   // the headers still being written, counted once per table
    for (const THistoryKind &kind : kHistoryKinds) {
        const QString table = QString::fromLatin1(kind.table), field = QString::fromLatin1(kind.contragentField);
        qint64 n = 0;
        if (!contragent.isEmpty() && hasColumn(db, table, field)) {
            if (kind.documentType < 0) {
                n = db.Query(QStringLiteral("SELECT count(*) FROM %1 WHERE Comp_Id = ?1 AND %2 = ?2").arg(table, field),
                             {Variant(company), Variant(contragent)})
                        .rows[0][0]
                        .ToInt64();
            } else {
                if (!byType.contains(table)) {
                    QHash<int, qint64> &types = byType[table];
                    const QString type = hasColumn(db, table, QStringLiteral("DocumentType"))
                        ? QStringLiteral("ifnull(DocumentType, 2)")
                        : QStringLiteral("2");
                    for (const QList<Variant> &row :
                         db.Query(
                               QStringLiteral("SELECT %3, count(*) FROM %1 WHERE Comp_Id = ?1 AND %2 = ?2 GROUP BY 1")
                                   .arg(table, field, type),
                               {Variant(company), Variant(contragent)})
                             .rows)
                        types[int(row[0].ToInt64())] += row[1].ToInt64();
                }
                n = byType.value(table).value(kind.documentType);
            }
        }
        counts.append(Variant(int(n)));
    }
    return answer({Variant(0), Variant(counts)});
}

// ---- srv_GetItemParams ------------------------------------------------------------------------------------------------

// The request's element i, Null when the array is shorter.
Variant element(const Variant &request, int i)
{
    const TVariantArray &e = request.Elements();
    return i < e.size() ? e[i] : Variant::Null();
}

double scalar(Database &db, const QString &sql, const QList<Variant> &params)
{
    SqlParams p;
    p.positional = params;
    const SqlResult r = db.Query(sql, p);
    return r.rows.isEmpty() ? 0.0 : number(r.rows[0].value(0));
}

// srv_GetItemParams(company, bgroup, user, session, inVar): [1, 16 figures] for an item of the company, [0, Null] for a
// code the company has no item of. inVar is the document line's [1, item, contragent, unit, currency, VAT business
// group, prices with VAT, sub-document, quantity, date, base quantity, VAT product group, currency factor, line id,
// line's business group] or the price list's 14 values [2, item, Null, unit, ..., date at 9, ...]; a missing business
// group is the session's. The figures (docs/appserver.md): 0 stock of the company, 1 the store's quantity invoiced
// and not shipped yet, 2 stock of the store (the business group's entries, as the stock view's level 3 gives it), 3 the other items of the
// item's reusable group, 4 the item's unit price, 5 its unit cost, 6 the sale price rows and 7 the sale discount rows
// that apply to the customer on the date, 8 quantity ordered from vendors, 9 quantity ordered by customers, 10 base
// units per the line's unit, 11 quantity on the group's other unposted sale documents, 12 quantity used in service (the
// store's open service orders' part lines but the line's own), 13 the item's last direct cost, 14 exported quantity
// (no exports: 0), 15 quantity received of the
// vendors' orders (not kept: 0). A purchase line's request (element 0 is 0) has at 4 and 5 the purchase price rows and
// the purchase discount rows that apply to the vendor on the date instead of the item's price and cost.
SqlResult getItemParams(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_GetItemParams");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const Variant request = args.value(4);
    if (!request.IsArray() || request.Elements().size() < 2)
        throw ESqlError(QStringLiteral("%1: the request is no array of the line's values").arg(routine));
    const QString item = VarToStr(element(request, 1)).trimmed();
    const QString contragent = VarToStr(element(request, 2)).trimmed();
    const QString unit = VarToStr(element(request, 3)).trimmed();
    const QString day = dayOf(db, element(request, 9), routine);
    const QString lineId = VarToStr(element(request, 13)).trimmed();
    QString group = VarToStr(element(request, 14)).trimmed();
    if (group.isEmpty()) group = RoutineText(args, 1);

    if (item.isEmpty() || !DatabaseHasTable(db, QStringLiteral("N_Item"))) return answer({Variant(0), Variant::Null()});
    const SqlResult it = db.Query(QStringLiteral("SELECT UnitPrice, UnitCost, LastDirectCost, ReusableGroup_Id, "
                                                 "PurchOrderedOty, SaleOrderedQty, ItemDisc_Group FROM N_Item "
                                                 "WHERE Comp_Id = ?1 AND Id = ?2"),
                                  {Variant(company), Variant(item)});
    if (it.rows.isEmpty()) return answer({Variant(0), Variant::Null()});
    const QList<Variant> &row = it.rows[0];
    const Variant vc(company), vi(item);

    double stock = 0, groupStock = 0;
    if (DatabaseHasTable(db, QStringLiteral("G_LItemEntry"))) {
        const SqlResult s = db.Query(QStringLiteral("SELECT ifnull(SUM(Quantity), 0), ifnull(SUM(CASE WHEN "
                                                    "BusinessGroup_Id = ?3 THEN Quantity END), 0) FROM G_LItemEntry "
                                                    "WHERE Comp_Id = ?1 AND Item_Id = ?2"),
                                     {vc, vi, Variant(group)});
        stock = number(s.rows[0][0]);
        groupStock = number(s.rows[0][1]);
    }
    double perUnit = 1;
    if (!unit.isEmpty() && DatabaseHasTable(db, QStringLiteral("R_ItemUnitOfMeasure"))) {
        const double q = scalar(db,
                                QStringLiteral("SELECT QtyPerUnit FROM R_ItemUnitOfMeasure WHERE Comp_Id = ?1 AND "
                                               "Item_Id = ?2 AND Measure_Id = ?3"),
                                {vc, vi, Variant(unit)});
        if (q > 0) perUnit = q;
    }
    const QString reusable = VarToStr(row[3]).trimmed();
    const double others = reusable.isEmpty()
        ? 0
        : scalar(db,
                 QStringLiteral("SELECT count(*) FROM N_Item WHERE Comp_Id = ?1 AND ReusableGroup_Id = ?2 "
                                "AND Id <> ?3"),
                 {vc, Variant(reusable), vi});

    // The customer's kinds: its own rows, its price (discount) group's, everyone's.
    QString priceGroup, discGroup;
    if (!contragent.isEmpty()) {
        const SqlResult c = db.Query(QStringLiteral("SELECT CustomerPriceGroup, CustomerDisc_Group FROM N_Contragent "
                                                    "WHERE Comp_Id = ?1 AND Id = ?2"),
                                     {vc, Variant(contragent)});
        if (!c.rows.isEmpty()) {
            priceGroup = VarToStr(c.rows[0][0]).trimmed();
            discGroup = VarToStr(c.rows[0][1]).trimmed();
        }
    }
    const QString valid =
        QStringLiteral("(StartingDate IS NULL OR StartingDate = '' OR substr(StartingDate, 1, 8) <= ?4) "
                       "AND (EndingDate IS NULL OR EndingDate = '' OR substr(EndingDate, 1, 8) >= ?4)");
    const QString kinds = QStringLiteral("((SalesType = 0 AND SalesCode = ?3 AND ?3 <> '') OR (SalesType = 1 AND "
                                         "SalesCode = ?5 AND ?5 <> '') OR SalesType = 2)");
    const double prices = DatabaseHasTable(db, QStringLiteral("N_SalesPrice"))
        ? scalar(db,
                 QStringLiteral("SELECT count(*) FROM N_SalesPrice WHERE Comp_Id = ?1 AND SaleOrPurchase = 0 AND "
                                "Item_Id = ?2 AND %1 AND %2 AND (Currency_Id = '' OR Currency_Id = (SELECT "
                                "Currency_LCY FROM C_CompanySetup WHERE Id = ?1))")
                     .arg(kinds, valid),
                 {vc, vi, Variant(contragent), Variant(day), Variant(priceGroup)})
        : 0;
    const double discounts = DatabaseHasTable(db, QStringLiteral("N_SalesLineDiscount"))
        ? scalar(
              db,
              QStringLiteral("SELECT count(*) FROM N_SalesLineDiscount WHERE Comp_Id = ?1 AND SaleOrPurchase = 0 "
                             "AND ((Type = 0 AND Code = ?2) OR (Type = 1 AND Code = ?6 AND ?6 <> '')) AND %1 "
                             "AND %2 AND (Currency_Id = '' OR Currency_Id = (SELECT Currency_LCY FROM C_CompanySetup "
                             "WHERE Id = ?1))")
                  .arg(kinds, valid),
              {vc, vi, Variant(contragent), Variant(day), Variant(discGroup), Variant(VarToStr(row[6]).trimmed())})
        : 0;
    // A purchase line: the vendor's own and everyone's purchase price rows, and its discount rows at every level the
    // purchase discount rule tries (the item, its discount group, product group, product class, producer, all items).
    const bool purchase = element(request, 0).IsNumeric() && number(element(request, 0)) == 0;
    double purchasePrices = 0, purchaseDiscounts = 0;
    if (purchase) {
        const QString vendorKinds =
            QStringLiteral("((SalesType = 0 AND SalesCode = ?3 AND ?3 <> '') OR SalesType = 2)");
        const QString lcy = QStringLiteral("(ifnull(Currency_Id, '') = '' OR Currency_Id = (SELECT Currency_LCY FROM "
                                           "C_CompanySetup WHERE Id = ?1))");
        if (DatabaseHasTable(db, QStringLiteral("N_SalesPrice")))
            purchasePrices = scalar(db,
                                    QStringLiteral("SELECT count(*) FROM N_SalesPrice WHERE Comp_Id = ?1 AND "
                                                   "SaleOrPurchase = 1 AND Item_Id = ?2 AND %1 AND %2 AND %3")
                                        .arg(vendorKinds, valid, lcy),
                                    {vc, vi, Variant(contragent), Variant(day)});
        if (DatabaseHasTable(db, QStringLiteral("N_SalesLineDiscount"))) {
            const SqlResult codes = db.Query(
                QStringLiteral("SELECT ifnull(ItemDisc_Group, ''), ifnull(ProductGroup_Id, ''), "
                               "ifnull(ProductClass_Id, ''), ifnull(Producer_code, '') FROM N_Item WHERE Comp_Id = ?1 "
                               "AND Id = ?2"),
                {vc, vi});
            QList<Variant> params{vc, vi, Variant(contragent), Variant(day)};
            for (int i = 0; i < 4; ++i) params.append(Variant(VarToStr(codes.rows[0][i]).trimmed()));
            purchaseDiscounts = scalar(
                db,
                QStringLiteral("SELECT count(*) FROM N_SalesLineDiscount WHERE Comp_Id = ?1 AND SaleOrPurchase = 1 "
                               "AND ((Type = 0 AND Code = ?2) OR (Type = 1 AND Code = ?5 AND ?5 <> '') OR (Type = 2 "
                               "AND Code = ?6 AND ?6 <> '') OR (Type = 3 AND Code = ?7 AND ?7 <> '') OR (Type = 4 "
                               "AND Code = ?8 AND ?8 <> '') OR Type = 5) AND %1 AND %2 AND %3")
                    .arg(vendorKinds, valid, lcy),
                params);
        }
    }
    const double invoiced = DatabaseHasTable(db, QStringLiteral("D_SaleLine"))
        ? scalar(db,
                 QStringLiteral("SELECT ifnull(SUM(l.Quantity), 0) FROM D_SaleLine l JOIN D_SaleHeader h ON h.Id = "
                                "l.Master_Id AND h.Comp_Id = l.Comp_Id WHERE l.Comp_Id = ?1 AND l.Type = 1 AND "
                                "l.Code = ?2 AND l.Id <> ?3 AND ifnull(h.BusinessGroup_Id, '') = ?4 AND "
                                "ifnull(h.DocumentType, 2) NOT IN (0, 1, 3) "
                                "AND NOT EXISTS "
                                "(SELECT 1 FROM D_SaleInvoiceHeader i WHERE i.Comp_Id = h.Comp_Id AND "
                                "i.SourceDoc_Id = h.Id)"),
                 {vc, vi, Variant(lineId), Variant(group)})
        : 0;

    // Invoiced and not shipped yet: per posted invoice of the store that is not annulled, what its lines invoice of
    // the item beyond what the item entries of that invoice (its own or those of a later shipment applied to it) took
    // out of stock. A posting that ships at once leaves nothing.
    double unshipped = 0;
    if (DatabaseHasTable(db, QStringLiteral("D_SaleInvoiceHeader")) &&
        DatabaseHasTable(db, QStringLiteral("D_SaleInvoiceLine")) &&
        DatabaseHasTable(db, QStringLiteral("G_LItemEntry"))) {
        const SqlResult annul = db.Query(QStringLiteral("SELECT name FROM pragma_table_info('D_SaleInvoiceHeader') "
                                                        "WHERE name IN ('Annul', 'Annulled') ORDER BY name"));
        const QString notAnnulled = annul.rows.isEmpty()
            ? QStringLiteral("1 = 1")
            : QStringLiteral("ifnull(h.%1, 0) = 0").arg(VarToStr(annul.rows[0][0]));
        unshipped = scalar(
            db,
            QStringLiteral("SELECT ifnull(SUM(CASE WHEN q.invoiced + q.shipped > 0 THEN q.invoiced + q.shipped ELSE 0 "
                           "END), 0) FROM (SELECT (SELECT ifnull(SUM(l.Quantity), 0) FROM D_SaleInvoiceLine l WHERE "
                           "l.Comp_Id = h.Comp_Id AND l.Master_Id = h.Id AND l.Type = 1 AND l.Code = ?2) AS invoiced, "
                           "(SELECT ifnull(SUM(e.Quantity), 0) FROM G_LItemEntry e WHERE e.Comp_Id = h.Comp_Id AND "
                           "e.Item_Id = ?2 AND (e.Document_Id = h.Id OR e.AppliesToDoc_Id = h.Id)) AS shipped "
                           "FROM D_SaleInvoiceHeader h WHERE h.Comp_Id = ?1 AND ifnull(h.BusinessGroup_Id, '') = ?3 "
                           "AND %1 AND EXISTS (SELECT 1 FROM D_SaleInvoiceLine x WHERE x.Comp_Id = h.Comp_Id AND "
                           "x.Master_Id = h.Id AND x.Type = 1 AND x.Code = ?2)) q")
                .arg(notAnnulled),
            {vc, vi, Variant(group)});
    }

    // Used in service: the part lines of the store's open service orders (their own store, else the order's), but
    // the line asked about.
    const double serviceUsed = DatabaseHasTable(db, QStringLiteral("D_ServiceOrderLine"))
        ? scalar(db,
                 QStringLiteral("SELECT ifnull(SUM(l.Quantity_Base), 0) FROM D_ServiceOrderLine l JOIN "
                                "D_ServiceOrderHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id WHERE "
                                "l.Comp_Id = ?1 AND l.Type = 1 AND l.Code = ?2 AND l.Id <> ?3 AND "
                                "coalesce(nullif(trim(l.BusinessGroup_Id), ''), h.BusinessGroup_Id, '') = ?4"),
                 {vc, vi, Variant(lineId), Variant(group)})
        : 0;

    const TVariantArray figures{Variant(stock),
                                Variant(unshipped),
                                Variant(groupStock),
                                Variant(int(others)),
                                purchase ? Variant(int(purchasePrices)) : Variant(number(row[0])),
                                purchase ? Variant(int(purchaseDiscounts)) : Variant(number(row[1])),
                                Variant(int(prices)),
                                Variant(int(discounts)),
                                Variant(number(row[4])),
                                Variant(number(row[5])),
                                Variant(perUnit),
                                Variant(invoiced),
                                Variant(serviceUsed),
                                Variant(number(row[2])),
                                Variant(0.0),
                                Variant(0.0)};
    return answer({Variant(1), Variant(figures)});
}

// ---- srv_GetContragentDue ---------------------------------------------------------------------------------------------

// srv_GetContragentDue(company, bgroup, user, session, inContragent_Id, inCheckOption, inDate): [0, [available
// credit, overdue amount, amount due, orders due]] by the contragents' fn_CheckContragentDue on the date
// (yyyymmdd); [-1, Null] for no contragent or one the company does not have. A date that cannot be read refuses.
SqlResult getContragentDue(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_GetContragentDue");
    const QString company = RoutineText(args, 0), contragent = RoutineText(args, 4);
    CheckRoutineCompany(db, routine, company);
    const QString day = dayOf(db, args.value(6), routine);
    if (contragent.isEmpty() || !DatabaseHasTable(db, QStringLiteral("N_Contragent")) ||
        db.Query(QStringLiteral("SELECT 1 FROM N_Contragent WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(contragent)})
            .rows.isEmpty())
        return answer({Variant(-1), Variant::Null()});
    const SqlResult r = db.CallProcedure(QStringLiteral("fn_CheckContragentDue"),
                                         {Variant(company), Variant(contragent), Variant(int(number(args.value(5)))),
                                          Variant(day), Variant(RoutineText(args, 1))});
    if (r.rows.isEmpty()) return answer({Variant(-1), Variant::Null()});
    TVariantArray due;
    for (const Variant &v : r.rows[0]) due.append(Variant(number(v)));
    return answer({Variant(0), Variant(due)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_GetCountOfDocsSalesHystory"), 7, 7, getCountOfDocsSalesHystory);
    registry.AddProcedure(QStringLiteral("srv_GetItemParams"), 5, 5, getItemParams);
    registry.AddProcedure(QStringLiteral("srv_GetContragentDue"), 7, 7, getContragentDue);
}
