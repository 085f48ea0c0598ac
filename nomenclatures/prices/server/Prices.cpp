// The prices' server routines: the price and discount of a document line by the written rule of docs/appserver.md
// ("Prices and discounts"), served for the methods GetSaleLinePrice, GetSaleLineDiscount, GetPurchLinePrice and
// GetPurchLineDiscount (srv_<Method>), and the package procedure usp_AddPackageToDoc, which prices the lines it adds
// by the same rule. Tables: N_SalesPrice, N_SalesLineDiscount (this folder), N_Item, N_ItemDiscGroup, N_Contragent,
// G_VATPostingSetup, C_CompanySetup; the sale documents' D_SaleHeader and D_SaleLine when the database has them.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QDate>
#include <QtCore/QUuid>

#include <cmath>

namespace {

enum TSide { Sale = 0, Purchase = 1 };

// One document line as the look-ups read it.
struct TLine {
    QString company, contragent, item, unit, day;   // day: yyyymmdd
    double quantity = 0, baseQuantity = 0;
    bool pricesIncludeVAT = false;
    QString vatBusGroup, vatProdGroup;
    double factor = 1;
};

struct TItem {
    bool found = false;
    double unitPrice = 0, lastDirectCost = 0, unitCost = 0;
    bool priceIncludesVAT = false, allowDiscount = true;
    QString vatProdGroup, discGroup, productGroup, productClass, producer;
};

double number(const Variant &v)
{
    if (v.IsNull() || v.IsEmpty()) return 0;
    if (v.IsNumeric()) return v.ToDouble();
    bool ok = false;
    const double d = VarToStr(v).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? d : 0;
}

// A date given as a date, or as a text yyyymmdd, yyyy-mm-dd or dd.mm.yyyy (a time after it is ignored); empty for
// a missing date, ESqlError for one that cannot be read.
QString dayOf(const Variant &v, const QString &routine)
{
    if (v.IsNull() || v.IsEmpty()) return QString();
    if (v.IsDate() || v.IsFloat()) {
        int y = 0, m = 0, d = 0;
        DecodeDate(v.ToDateTime(), y, m, d);
        return QDate(y, m, d).toString(QStringLiteral("yyyyMMdd"));
    }
    const QString text = VarToStr(v).trimmed().section(QLatin1Char(' '), 0, 0);
    if (text.isEmpty()) return QString();
    for (const char *format : {"yyyyMMdd", "yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) return d.toString(QStringLiteral("yyyyMMdd"));
    }
    throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(routine, text));
}

QString today(Database &db)
{
    return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d', 'now', 'localtime')")).rows[0][0]);
}

// The request array's element i, Null when the array is shorter.
Variant element(const Variant &request, int i)
{
    if (!VarIsArray(request)) return Variant::Null();
    const int lo = VarArrayLowBound(request);
    return lo + i <= VarArrayHighBound(request) ? request[lo + i] : Variant::Null();
}

TItem itemOf(Database &db, const QString &company, const QString &item)
{
    TItem a;
    const SqlResult r = db.Query(
        QStringLiteral(
            "SELECT UnitPrice, LastDirectCost, UnitCost, PriceIncludesVAT, AllowInvoiceDisc, "
            "ifnull(VATProdPostGroup_Id, ''), ifnull(ItemDisc_Group, ''), ifnull(ProductGroup_Id, ''), "
            "ifnull(ProductClass_Id, ''), ifnull(Producer_code, '') FROM N_Item WHERE Comp_Id = ?1 AND Id = ?2"),
        {Variant(company), Variant(item)});
    if (r.rows.isEmpty()) return a;
    const QList<Variant> &row = r.rows.first();
    a.found = true;
    a.unitPrice = number(row[0]);
    a.lastDirectCost = number(row[1]);
    a.unitCost = number(row[2]);
    a.priceIncludesVAT = number(row[3]) == 1;
    a.allowDiscount = number(row[4]) != 0;
    a.vatProdGroup = VarToStr(row[5]);
    a.discGroup = VarToStr(row[6]);
    a.productGroup = VarToStr(row[7]);
    a.productClass = VarToStr(row[8]);
    a.producer = VarToStr(row[9]);
    return a;
}

// A service of the company (N_Service) priced as an item: its own price, price basis, discount flag and VAT product
// group; it has no stock cost and no discount groups of an item's. Not found: none.
TItem serviceOf(Database &db, const QString &company, const QString &service)
{
    TItem a;
    if (service.isEmpty() || !DatabaseHasTable(db, QStringLiteral("N_Service"))) return a;
    const SqlResult r = db.Query(QStringLiteral("SELECT UnitPrice, PriceIncludesVAT, AllowInvoiceDisc, "
                                                "ifnull(VATProdPostGroup_Id, '') FROM N_Service WHERE Comp_Id = ?1 AND "
                                                "Id = ?2"),
                                 {Variant(company), Variant(service)});
    if (r.rows.isEmpty()) return a;
    const QList<Variant> &row = r.rows.first();
    a.found = true;
    a.unitPrice = number(row[0]);
    a.priceIncludesVAT = number(row[1]) == 1;
    a.allowDiscount = number(row[2]) != 0;
    a.vatProdGroup = VarToStr(row[3]);
    return a;
}

// The contragent's price group, discount group and whether it takes line discounts (no such contragent: none and
// yes).
struct TContragent {
    QString priceGroup, discGroup;
    bool allowDiscount = true;
};
TContragent contragentOf(Database &db, const QString &company, const QString &contragent)
{
    TContragent c;
    if (contragent.isEmpty() || !DatabaseHasTable(db, QStringLiteral("N_Contragent"))) return c;
    const SqlResult r =
        db.Query(QStringLiteral("SELECT ifnull(CustomerPriceGroup, ''), ifnull(CustomerDisc_Group, ''), "
                                "AllowLineDiscount FROM N_Contragent WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(contragent)});
    if (r.rows.isEmpty()) return c;
    c.priceGroup = VarToStr(r.rows[0][0]);
    c.discGroup = VarToStr(r.rows[0][1]);
    c.allowDiscount = number(r.rows[0][2]) != 0;
    return c;
}

QString localCurrency(Database &db, const QString &company)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT ifnull(Currency_LCY, '') FROM C_CompanySetup WHERE Id = ?1"),
                                 {Variant(company)});
    return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
}

double vatPercent(Database &db, const QString &company, const QString &busGroup, const QString &prodGroup)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT VATPercent FROM G_VATPostingSetup WHERE Comp_Id = ?1 AND "
                                                "VATBus_PostingGroup = ?2 AND VATProd_PostingGroup = ?3"),
                                 {Variant(company), Variant(busGroup), Variant(prodGroup)});
    return r.rows.isEmpty() ? 0 : number(r.rows[0][0]);
}

// The conditions every price and discount row meets to apply to the line: the side, the company's currency (empty
// or its own), the line's date between the row's dates (an empty date is open), the row's unit empty or the line's,
// and the row's minimum quantity at most the line's quantity (in the row's unit when it names one, else in base
// units).
const char *kConditions = "Comp_Id = :company AND SaleOrPurchase = :side AND Currency_Id IN ('', :lcy) "
                          "AND (ifnull(StartingDate, '') = '' OR substr(StartingDate, 1, 8) <= :day) "
                          "AND (ifnull(EndingDate, '') = '' OR substr(EndingDate, 1, 8) >= :day) "
                          "AND (Measure_Id = '' OR Measure_Id = :unit) "
                          "AND MinimumQuantity <= CASE WHEN Measure_Id = '' THEN :baseQty ELSE :qty END";

SqlParams conditionParams(const TLine &l, int side, const QString &lcy)
{
    SqlParams p;
    p.add(QStringLiteral("company"), Variant(l.company))
        .add(QStringLiteral("side"), Variant(side))
        .add(QStringLiteral("lcy"), Variant(lcy))
        .add(QStringLiteral("day"), Variant(l.day))
        .add(QStringLiteral("unit"), Variant(l.unit))
        .add(QStringLiteral("qty"), Variant(l.quantity))
        .add(QStringLiteral("baseQty"), Variant(l.baseQuantity));
    return p;
}

// The price rows tried in order: the contragent's own, its price group's (sales only), all customers'. The first
// kind with a row that applies decides; among its rows the winner is the one naming the unit, then the higher
// minimum quantity, the later starting date, the lower price, the smaller id.
struct TPriceRow {
    bool found = false;
    QString id;
    double price = 0;
    bool includesVAT = false, allowDiscount = true;
};
TPriceRow priceRow(Database &db, const TLine &l, int side, const QString &lcy, const TContragent &c)
{
    QList<QPair<int, QString>> kinds;
    if (!l.contragent.isEmpty()) kinds.append({0, l.contragent});
    if (side == Sale && !c.priceGroup.isEmpty()) kinds.append({1, c.priceGroup});
    kinds.append({2, QString()});
    for (const auto &kind : kinds) {
        SqlParams p = conditionParams(l, side, lcy);
        p.add(QStringLiteral("item"), Variant(l.item));
        p.add(QStringLiteral("type"), Variant(kind.first));
        p.add(QStringLiteral("code"), Variant(kind.second));
        const SqlResult r = db.Query(
            QStringLiteral("SELECT Id, UnitPrice, PriceIncludesVAT, AllowLineDisc FROM N_SalesPrice WHERE ") +
                QString::fromLatin1(kConditions) +
                QStringLiteral(" AND Item_Id = :item AND SalesType = :type AND (:type = 2 OR SalesCode = :code) "
                               "ORDER BY Measure_Id = '' , MinimumQuantity DESC, ifnull(StartingDate, '') DESC, "
                               "UnitPrice, Id LIMIT 1"),
            p);
        if (r.rows.isEmpty()) continue;
        TPriceRow row;
        row.found = true;
        row.id = VarToStr(r.rows[0][0]);
        row.price = number(r.rows[0][1]);
        row.includesVAT = number(r.rows[0][2]) == 1;
        row.allowDiscount = number(r.rows[0][3]) != 0;
        return row;
    }
    return {};
}

// A price kept with or without VAT, as the line wants it: the VAT of the line's business group (else its
// contragent's, lineOf) and the item's product group (the line's when it names one); no setup row is 0 %.
double asLineWants(Database &db, const TLine &l, const TItem &item, double price, bool keptWithVAT)
{
    if (keptWithVAT == l.pricesIncludeVAT) return price;
    const double v =
        vatPercent(db, l.company, l.vatBusGroup, l.vatProdGroup.isEmpty() ? item.vatProdGroup : l.vatProdGroup);
    return keptWithVAT ? price / (1 + v / 100) : price * (1 + v / 100);
}

struct TPrice {
    bool found = false;   // the item is known
    double price = 0;
    bool allowDiscount = false;
};
TPrice linePrice(Database &db, const TLine &l, int side)
{
    TPrice out;
    TItem item = itemOf(db, l.company, l.item);
    // A sale line of a service (a labour line) is priced from the service's price rows, else its own price.
    if (!item.found && side == Sale) item = serviceOf(db, l.company, l.item);
    if (!item.found) return out;
    out.found = true;
    const QString lcy = localCurrency(db, l.company);
    const TContragent c = contragentOf(db, l.company, l.contragent);
    const TPriceRow row = priceRow(db, l, side, lcy, c);
    double price = 0;
    if (row.found) {
        price = asLineWants(db, l, item, row.price, row.includesVAT);
        out.allowDiscount = row.allowDiscount;
    } else if (side == Sale) {
        price = asLineWants(db, l, item, item.unitPrice, item.priceIncludesVAT);
        out.allowDiscount = item.allowDiscount;
    } else {
        price = asLineWants(db, l, item, item.lastDirectCost, false);
        out.allowDiscount = item.allowDiscount;
    }
    if (side == Sale && !c.allowDiscount) out.allowDiscount = false;
    out.price = price / l.factor;
    return out;
}

// The discount rows tried in order: by kind of customer (the contragent's own, its discount group's (sales only),
// all), and within each kind by level (0 the item, 1 its discount group, 2 its product group, 3 its product class,
// 4 its producer, 5 all items; a level whose code the item lacks is passed over). The first kind and level with a
// row that applies decide; among its rows the one naming the unit, then the higher minimum quantity, the later
// starting date, the higher discount, the smaller id wins.
struct TDiscount {
    bool found = false;   // a row applied
    double discount = 0;
};
TDiscount lineDiscount(Database &db, const TLine &l, int side, const TItem &item, const TContragent &c)
{
    const QString lcy = localCurrency(db, l.company);
    QList<QPair<int, QString>> kinds;
    if (!l.contragent.isEmpty()) kinds.append({0, l.contragent});
    if (side == Sale && !c.discGroup.isEmpty()) kinds.append({1, c.discGroup});
    kinds.append({2, QString()});
    const QString codes[6] = {l.item, item.discGroup, item.productGroup, item.productClass, item.producer, QString()};
    for (const auto &kind : kinds) {
        for (int level = 0; level <= 5; ++level) {
            if (level < 5 && codes[level].isEmpty()) continue;
            SqlParams p = conditionParams(l, side, lcy);
            p.add(QStringLiteral("type"), Variant(kind.first));
            p.add(QStringLiteral("scode"), Variant(kind.second));
            p.add(QStringLiteral("level"), Variant(level));
            p.add(QStringLiteral("code"), Variant(codes[level]));
            const SqlResult r = db.Query(
                QStringLiteral("SELECT LineDiscount FROM N_SalesLineDiscount WHERE ") +
                    QString::fromLatin1(kConditions) +
                    QStringLiteral(" AND SalesType = :type AND (:type = 2 OR SalesCode = :scode) AND Type = :level "
                                   "AND (:level = 5 OR Code = :code) ORDER BY Measure_Id = '', MinimumQuantity DESC, "
                                   "ifnull(StartingDate, '') DESC, LineDiscount DESC, Id LIMIT 1"),
                p);
            if (!r.rows.isEmpty()) return {true, number(r.rows[0][0])};
        }
    }
    return {};
}

// The maximum discount of the item: its discount group's MaxDiscount, 0 (none) when it has no group or 0.
double maxDiscountOf(Database &db, const QString &company, const TItem &item)
{
    if (item.discGroup.isEmpty() || !DatabaseHasTable(db, QStringLiteral("N_ItemDiscGroup"))) return 0;
    const SqlResult r =
        db.Query(QStringLiteral("SELECT MaxDiscount FROM N_ItemDiscGroup WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(item.discGroup)});
    return r.rows.isEmpty() ? 0 : qMax(0.0, number(r.rows[0][0]));
}

// The line of a request: the positions of its values differ by method (docs/appserver.md).
struct TPositions {
    int contragent, item, unit, qty, day, baseQty, vatBus, vatProd, inclVAT, factor;
};
TLine lineOf(Database &db, const QList<Variant> &args, const TPositions &at, const QString &routine)
{
    TLine l;
    l.company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, l.company);
    const Variant &request = args.value(4);
    if (!VarIsArray(request))
        throw ESqlError(QStringLiteral("%1: the request is no array of the line's values").arg(routine));
    auto text = [&](int i) { return i < 0 ? QString() : VarToStr(element(request, i)).trimmed(); };
    l.contragent = text(at.contragent);
    l.item = text(at.item);
    l.unit = text(at.unit);
    l.quantity = number(element(request, at.qty));
    l.baseQuantity = at.baseQty >= 0 ? number(element(request, at.baseQty)) : 0;
    if (l.baseQuantity == 0) l.baseQuantity = l.quantity;
    l.day = dayOf(element(request, at.day), routine);
    if (l.day.isEmpty()) l.day = today(db);
    l.vatBusGroup = text(at.vatBus);
    // A line that names no VAT business group is in its contragent's.
    if (l.vatBusGroup.isEmpty() && !l.contragent.isEmpty() && DatabaseHasTable(db, QStringLiteral("N_Contragent"))) {
        const SqlResult g = db.Query(QStringLiteral("SELECT ifnull(VATBus_PostingGroup, '') FROM N_Contragent WHERE "
                                                    "Comp_Id = ?1 AND Id = ?2"),
                                     {Variant(l.company), Variant(l.contragent)});
        if (!g.rows.isEmpty()) l.vatBusGroup = VarToStr(g.rows[0][0]).trimmed();
    }
    l.vatProdGroup = text(at.vatProd);
    l.pricesIncludeVAT = at.inclVAT >= 0 && number(element(request, at.inclVAT)) == 1;
    if (at.factor >= 0) {
        const double f = number(element(request, at.factor));
        l.factor = f > 0 ? f : 1;
    }
    return l;
}

SqlResult oneRow(const QStringList &names, const QList<Variant> &values)
{
    SqlResult out;
    for (const QString &n : names) out.columns.append({n, QString(), QString(), QString()});
    out.rows.append(values);
    return out;
}

// srv_GetSaleLinePrice(company, group, user, session, request): [Result, outPrice, outAllowDiscount]; request
// [contragent, item, unit, quantity, date, base quantity, VAT business group, VAT product group, prices include
// VAT, currency factor, line type, service item, business group]. A service of the company is priced by its own price rows, else its price;
// Result -1 for a code that is neither an item nor a service of the company.
SqlResult saleLinePrice(Database &db, const QList<Variant> &args)
{
    const TLine l = lineOf(db, args, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, QStringLiteral("srv_GetSaleLinePrice"));
    const TPrice p = linePrice(db, l, Sale);
    return oneRow({QStringLiteral("Result"), QStringLiteral("outPrice"), QStringLiteral("outAllowDiscount")},
                  {Variant(p.found ? 0 : -1), Variant(p.price), Variant(p.allowDiscount ? 1 : 0)});
}

// srv_GetPurchLinePrice(company, group, user, session, request, price): [Result, outPrice]; request [vendor, item,
// unit, quantity, date, base quantity, VAT business group, VAT product group, prices include VAT, currency factor,
// line type, business group]. An unknown item keeps the price given.
SqlResult purchLinePrice(Database &db, const QList<Variant> &args)
{
    const TLine l = lineOf(db, args, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, QStringLiteral("srv_GetPurchLinePrice"));
    const TPrice p = linePrice(db, l, Purchase);
    return oneRow({QStringLiteral("Result"), QStringLiteral("outPrice")},
                  {Variant(p.found ? 0 : -1), p.found ? Variant(p.price) : args.value(5)});
}

// srv_GetSaleLineDiscount(company, group, user, session, request): [Result, outDiscount, outUnitCost,
// outMaxDiscount]; request [contragent, item, unit, quantity, sub-document, date, base quantity, prices include
// VAT, VAT business group, line type, business group]. The discount is capped at the maximum (when there is one);
// a contragent that takes no line discounts gets 0.
SqlResult saleLineDiscount(Database &db, const QList<Variant> &args)
{
    const TLine l = lineOf(db, args, {0, 1, 2, 3, 5, 6, 8, -1, 7, -1}, QStringLiteral("srv_GetSaleLineDiscount"));
    const TItem item = itemOf(db, l.company, l.item);
    const QStringList names{QStringLiteral("Result"), QStringLiteral("outDiscount"), QStringLiteral("outUnitCost"),
                            QStringLiteral("outMaxDiscount")};
    if (!item.found) return oneRow(names, {Variant(-1), Variant(0.0), Variant(0.0), Variant(0.0)});
    const TContragent c = contragentOf(db, l.company, l.contragent);
    const double max = maxDiscountOf(db, l.company, item);
    double discount = c.allowDiscount ? lineDiscount(db, l, Sale, item, c).discount : 0;
    if (max > 0) discount = qMin(discount, max);
    return oneRow(names, {Variant(0), Variant(discount), Variant(item.unitCost), Variant(max)});
}

// srv_GetPurchLineDiscount(company, group, user, session, request): [Result, outDiscount]; request [vendor, item,
// unit, quantity, sub-document, date, base quantity, line type, business group]. Result 1 when a discount row
// applies (the client takes the discount only then), 0 when none does, -1 for an unknown item.
SqlResult purchLineDiscount(Database &db, const QList<Variant> &args)
{
    const TLine l = lineOf(db, args, {0, 1, 2, 3, 5, 6, -1, -1, -1, -1}, QStringLiteral("srv_GetPurchLineDiscount"));
    const TItem item = itemOf(db, l.company, l.item);
    if (!item.found)
        return oneRow({QStringLiteral("Result"), QStringLiteral("outDiscount")}, {Variant(-1), Variant(0.0)});
    const TDiscount d = lineDiscount(db, l, Purchase, item, TContragent());
    return oneRow({QStringLiteral("Result"), QStringLiteral("outDiscount")},
                  {Variant(d.found ? 1 : 0), Variant(d.discount)});
}

// The range of a document line: a quantity below kMaxQuantity units, and prices, values and the document's total
// below kMaxAmount, within which a double keeps every cent.
constexpr double kMaxQuantity = 1e12;
constexpr double kMaxAmount = 1e13;

QString messageText(Database &db, const char *key, const QString &fallback)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"), {Variant(QString::fromLatin1(key))});
    const QString text = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    return text.isEmpty() ? fallback : text;
}

// The documents a package is added to, by their type: their tables, the screens whose edit right adds lines, the
// contragent priced for (a service order's bill-to customer, else its customer) and their recalculation.
struct TPackageDocument {
    const char *header, *line;
    std::initializer_list<int> forms;
    const char *contragent, *recalc;
    bool checked;         // the document can be under the warehouse's check (CheckStatus)
    bool baseQuantity;    // its lines carry their base quantity (one unit per measure for a package's)
    const char *atCost;   // non-zero when the document sells its items at their unit cost
};
const TPackageDocument *packageDocument(const QString &type)
{
    static const TPackageDocument sale{"D_SaleHeader",         "D_SaleLine", {10110, 10111}, "h.Contragent_Id",
                                       "srv_RecalcDocument_1", true,         false,          "0"};
    static const TPackageDocument serviceOrder{"D_ServiceOrderHeader",
                                               "D_ServiceOrderLine",
                                               {10480, 10481},
                                               "coalesce(nullif(trim(h.InvToContragent_Id), ''), h.Contragent_Id)",
                                               "srv_RecalcDocument_2",
                                               false,
                                               true,
                                               "(SELECT t.SaleWithUnitCost FROM N_ServiceOrderType t WHERE "
                                               "t.Comp_Id = h.Comp_Id AND t.Id = h.ServiceOrderType_Id)"};
    if (type == QLatin1String("0")) return &sale;
    if (type == QLatin1String("1")) return &serviceOrder;
    return nullptr;
}

// usp_AddPackageToDoc(company, package, quantity, document, document type, user): adds the package's lines, each
// times the quantity, to the document (type 0 a sale document of D_SaleHeader, type 1 a service order of
// D_ServiceOrderHeader, as its part lines) and answers one row [Result, ErrMsg]: 1 and "" when added, 0 and the
// reason when not (nothing is written then). A line's price is its own when above 0, else the sale price of the rule
// for the document's contragent and date, in the document's price basis and currency; its VAT rate is that of the
// document's VAT business group (else its contragent's) and the item's VAT group. The document is then recalculated
// (srv_RecalcDocument_1, a service order srv_RecalcDocument_2). A service order whose type sells at unit cost
// (N_ServiceOrderType.SaleWithUnitCost) takes each item's unit cost as its price, without discount (an item without a
// cost is priced as above). Refused besides: an item without exactly one VAT
// setup row for the two groups, a foreign document without a factor, a quantity or value outside the document's
// range (kMaxQuantity, kMaxAmount).
SqlResult addPackageToDoc(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddPackageToDoc");
    const QString package = RoutineText(args, 1), doc = RoutineText(args, 3);
    // The lines are the document's: the edit right of its screens, as the session's own user (a type this server
    // does not keep asks the sale documents' right before it is refused).
    const QString type = RoutineText(args, 4);
    const TPackageDocument *kind = packageDocument(type);
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 5), RoutineRight::Edit,
                           kind ? kind->forms : packageDocument("0")->forms);
    const QString company = caller.company, user = caller.user;
    const QStringList names{QStringLiteral("Result"), QStringLiteral("ErrMsg")};
    auto refused = [&](const char *key, const QString &fallback, const QString &value) {
        return oneRow(names,
                      {Variant(0), Variant(messageText(db, key, fallback).replace(QStringLiteral("%s"), value))});
    };
    bool ok = false;
    const double qty = RoutineText(args, 2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !(qty > 0) || !std::isfinite(qty))
        return refused("err_PackQtyInvalid", QStringLiteral("Количеството „%s“ не е положително число."),
                       RoutineText(args, 2));
    const SqlResult pack =
        db.Query(QStringLiteral("SELECT Description FROM N_ItemPackage WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(package)});
    if (pack.rows.isEmpty()) return refused("err_PackNotFound", QStringLiteral("Няма пакет „%s“."), package);
    if (!kind)
        return refused("err_PackDocTypeNotKept", QStringLiteral("Документи от вид %s не се водят от този сървър."),
                       type);
    const QString headerTable = QString::fromLatin1(kind->header), lineTable = QString::fromLatin1(kind->line);
    if (!DatabaseHasTable(db, headerTable) || !DatabaseHasTable(db, lineTable))
        return refused("err_PackDocNotFound", QStringLiteral("Няма документ „%s“."), doc);
    const QString contragent = QString::fromLatin1(kind->contragent);
    const SqlResult header =
        db.Query(QStringLiteral("SELECT ifnull(%1, ''), h.DocumentDate, h.PriceIncludingVAT, "
                                "ifnull(h.BusinessGroup_Id, ''), ifnull(h.Currency_Id, ''), h.CurrencyFactor, "
                                "coalesce(nullif(trim(h.VATBusPostGroup_Id), ''), c.VATBus_PostingGroup, ''), "
                                "h.TotalVAT_LCY, ifnull(%3, 0) FROM %2 h LEFT JOIN N_Contragent c "
                                "ON c.Comp_Id = h.Comp_Id AND c.Id = %1 WHERE h.Comp_Id = ?1 AND h.Id = ?2")
                     .arg(contragent, headerTable, QString::fromLatin1(kind->atCost)),
                 {Variant(company), Variant(doc)});
    if (header.rows.isEmpty()) return refused("err_PackDocNotFound", QStringLiteral("Няма документ „%s“."), doc);
    // A document under the warehouse's check keeps its lines until the check ends.
    if (kind->checked &&
        !db.Query(QStringLiteral("SELECT 1 FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2 AND CheckStatus = 1"),
                  {Variant(company), Variant(doc)})
             .rows.isEmpty())
        return refused("err_PackDocUnderCheck",
                       QStringLiteral("Документ „%s“ е изпратен за проверка в склада: пакетът не е добавен."), doc);
    const QList<Variant> &h = header.rows[0];
    const bool gross = number(h[2]) == 1;
    // A service order of a type that sells at cost prices its parts at their items' unit cost.
    const bool atCost = number(h[8]) != 0;
    const QString currency = VarToStr(h[4]).trimmed(), vatBus = VarToStr(h[6]).trimmed();
    const bool foreign = !currency.isEmpty() && currency.compare(localCurrency(db, company), Qt::CaseInsensitive) != 0;
    const double factor = foreign ? number(h[5]) : 1.0;
    if (!(factor > 0) || !std::isfinite(factor))
        return refused("err_PackNoFactor", QStringLiteral("Документът в %s няма курс: пакетът не е добавен."),
                       currency);
    const SqlResult lines = db.Query(
        QStringLiteral("SELECT p.Item_Id, ifnull(nullif(p.Description, ''), i.Description), p.Quantity, p.UnitPrice, "
                       "p.LineDiscount, i.UnitCost, i.Id, ifnull(i.VATProdPostGroup_Id, '') FROM N_ItemPackageLine p "
                       "LEFT JOIN N_Item i ON i.Comp_Id = p.Comp_Id AND i.Id = p.Item_Id WHERE p.Comp_Id = ?1 "
                       "AND p.Master_id = ?2 ORDER BY p.Line_No, p.Id"),
        {Variant(company), Variant(package)});
    if (lines.rows.isEmpty()) return refused("err_PackEmpty", QStringLiteral("Пакетът „%s“ няма редове."), package);
    for (const auto &row : lines.rows)
        if (row[6].IsNull())
            return refused("err_PackItemNotFound", QStringLiteral("Няма артикул „%s“."), VarToStr(row[0]));

    // Every line priced and checked before anything is written: its price as the price lookup gives it for the
    // document (its business group's VAT and the item's VAT group, the document's price basis and currency), its
    // VAT rate that of the same two groups, and its quantity and value within the range the document keeps to the
    // unit (kMaxQuantity) and to the cent (kMaxAmount), the document's total with them too.
    struct TNewLine {
        Variant item, description;
        double quantity = 0, price = 0, discount = 0, vat = 0, cost = 0;
        QString vatProd;
    };
    QList<TNewLine> added;
    const SqlResult precision =
        db.Query(QStringLiteral("SELECT PrecisionPrice FROM C_CompanySetup WHERE Id = ?1"), {Variant(company)});
    const int pricePrecision = precision.rows.isEmpty() ? 4 : qBound(0, int(number(precision.rows[0][0])), 6);
    long double total = std::fabs(number(h[7]));
    const QString shownQty = RoutineText(args, 2);
    for (const auto &row : lines.rows) {
        TNewLine n;
        n.item = row[0];
        n.description = row[1];
        n.vatProd = VarToStr(row[7]).trimmed();
        n.quantity = number(row[2]) * qty;
        n.discount = number(row[4]);
        n.cost = number(row[5]);
        const SqlResult setup = db.Query(QStringLiteral("SELECT VATPercent FROM G_VATPostingSetup WHERE Comp_Id = ?1 "
                                                        "AND VATBus_PostingGroup = ?2 AND VATProd_PostingGroup = ?3"),
                                         {Variant(company), Variant(vatBus), Variant(n.vatProd)});
        if (setup.rows.size() != 1)
            return refused("err_PackVATSetup",
                           QStringLiteral("Липсва или не е еднозначна настройката за ДДС на артикул „%s“ за документа: "
                                          "пакетът не е добавен."),
                           VarToStr(row[0]));
        n.vat = number(setup.rows[0][0]);
        n.price = number(row[3]);
        if (atCost && n.cost != 0) {
            // The item's cost is a local net price: in the document's currency and on its price basis, no discount.
            n.price = n.cost / factor;
            if (gross) n.price *= 1.0 + n.vat / 100.0;
            n.discount = 0;
        } else if (n.price > 0) {
            // The line's own price is a local net price: in the document's currency and on its price basis.
            n.price /= factor;
            if (gross) n.price *= 1.0 + n.vat / 100.0;
        } else {
            TLine l;
            l.company = company;
            l.contragent = VarToStr(h[0]);
            l.item = VarToStr(row[0]);
            l.quantity = l.baseQuantity = n.quantity;
            l.day = VarToStr(h[1]).left(8);
            l.pricesIncludeVAT = gross;
            l.vatBusGroup = vatBus;
            l.vatProdGroup = n.vatProd;
            l.factor = factor;
            n.price = linePrice(db, l, Sale).price;
        }
        // To the company's price decimals, half away from zero.
        if (std::isfinite(n.price) && std::fabs(n.price) < kMaxAmount) {
            const double scale = std::pow(10.0, pricePrecision);
            n.price = std::round(n.price * scale) / scale;
        }
        const long double value =
            (long double)n.quantity * n.price * (gross ? 1.0L : 1.0L + n.vat / 100.0L) * (factor > 1 ? factor : 1.0);
        total += std::fabs(value);
        if (!std::isfinite(n.quantity) || !(std::fabs(n.quantity) < kMaxQuantity) || !std::isfinite(n.price) ||
            !std::isfinite(n.discount) || !(std::fabs(n.price) < kMaxAmount) || !(std::fabs(value) < kMaxAmount) ||
            !(total < kMaxAmount))
            return refused("err_PackOutOfRange",
                           QStringLiteral("Количеството „%s“ дава ред или документ извън обхвата на сумите на "
                                          "документа: пакетът не е добавен."),
                           shownQty);
        added.append(n);
    }
    int lineNo = db.Query(QStringLiteral("SELECT ifnull(max(Line_No), 0) FROM %1 WHERE Comp_Id = ?1 AND Master_Id = ?2")
                              .arg(lineTable),
                          {Variant(company), Variant(doc)})
                     .rows[0][0]
                     .ToInt();
    const QString now =
        VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')")).rows[0][0]);
    for (const TNewLine &n : added)
        db.Query(QStringLiteral(
                     "INSERT INTO %1 (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
                     "UnitPrice, OriginalPrice, PriceIncludingVAT, LineDiscount, VATPercent, VATBusPostGroup_Id, "
                     "VATProdPostGroup_Id, Currency_Id, UnitCost_LCY, C_User_Id, C_Datetime, C_Businessgroup_Id%2) "
                     "VALUES (?1, ?2, ?3, ?4, 1, ?5, ?6, ?7, ?8, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                     "?18%3)")
                     .arg(lineTable,
                          kind->baseQuantity ? QStringLiteral(", QtyPerUnitOfMeasure, Quantity_Base") : QString(),
                          kind->baseQuantity ? QStringLiteral(", 1, ?7") : QString()),
                 {Variant(QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toUpper()),
                  Variant(company), Variant(doc), Variant(++lineNo), n.item, n.description, Variant(n.quantity),
                  Variant(n.price), Variant(gross ? 1 : 0), Variant(n.discount), Variant(n.vat),
                  vatBus.isEmpty() ? Variant::Null() : Variant(vatBus),
                  n.vatProd.isEmpty() ? Variant::Null() : Variant(n.vatProd),
                  currency.isEmpty() ? Variant::Null() : Variant(currency), Variant(n.cost), Variant(user),
                  Variant(now), h[3]});
    // The lines' values, VAT and local amounts, and the document's totals, by the document's recalculation.
    if (const SqlRoutineEntry *recalc = db.Procedures().Find(QString::fromLatin1(kind->recalc));
        recalc && recalc->kind == SqlRoutineKind::Procedure)
        db.CallProcedure(recalc->name, {Variant(company), Variant(doc)});
    return oneRow(names, {Variant(1), Variant(QString())});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_GetSaleLinePrice"), 5, 5, saleLinePrice);
    registry.AddProcedure(QStringLiteral("srv_GetSaleLineDiscount"), 5, 5, saleLineDiscount);
    registry.AddProcedure(QStringLiteral("srv_GetPurchLinePrice"), 6, 6, purchLinePrice);
    registry.AddProcedure(QStringLiteral("srv_GetPurchLineDiscount"), 5, 5, purchLineDiscount);
    registry.AddProcedure(QStringLiteral("usp_AddPackageToDoc"), 6, 6, addPackageToDoc);
}
