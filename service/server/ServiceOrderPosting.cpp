// The posting and annulment of a service order (D_ServiceOrderHeader / Line) on the stand-in server: the routines
// behind the server methods PostServiceOrder and AnnulServiceOrder (srv_<Method>), each one unit of work of the
// server (a refusal raises and leaves every table as it was), run as the session's own user in its company with the
// right of the order's screens.
//
// The kinds of posting (SelectOpt, str_ServiceOrderPostOptions):
//   0  an invoice of the order's parts and labour, paid by the payment split (the cash rows get their payment
//      documents and the receipt), through the sale posting of the sales package (srv_PostSale, called on this
//      routine's check of its caller: the order's finish right);
//   1  the same invoice on account: no payment, no receipt;
//   2  no invoice: the parts leave the order's store at their cost (item and value entries, the cost on the posting
//      setup's COGS account against its inventory adjustment account), the labour is not charged.
// The order becomes the posted order (D_PostServiceOrderHeader / Line) under its own ids and leaves the open orders;
// the posted order keeps what the posting made (Invoice_Id, Shipment_Id, Receipts).
#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>
#include <QtCore/QUuid>

namespace {

using namespace PostingKit;

// The screens that post an open order: the dealer edition's work order list and card (860050, 860051), which post
// their work orders through these routines, and the workshop's order list and card (the last: a refusal names it).
const QList<int> kPostingForms{860050, 860051, 10480, 10481};
const QList<int> kPostedForms{10490, 10491};

QString scalarText(Database &db, const QString &sql, const SqlParams &params)
{
    const SqlResult r = db.Query(sql, params);
    return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]).trimmed();
}

// The invoice the posting writes for the order: a sale invoice (DocumentType 2) in D_SaleHeader under the order's id
// with "-INV", a copy of the order's header and lines (a service line as a line of Type 3 with its service's posting
// groups), which the sale posting then posts and removes.
void writeSaleInvoice(Database &db, const QString &company, const QString &order, const QString &invoice,
                      bool directPay, const QString &subDocument)
{
    const Variant vCompany(company), vOrder(order), vInvoice(invoice);
    db.Query(
        QStringLiteral(
            "INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, "
            "DocumentDate, Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
            "DocSubType_Id, AllowLineDiscount, GenBusPostGroup_Id, VATBusPostGroup_Id, PayTerm_Id, DueDate, "
            "TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, "
            "Comment, C_User_Id, C_Datetime, C_Businessgroup_Id) "
            "SELECT ?3, Comp_Id, 2, BusinessGroup_Id, Series_Id, DocumentNo, coalesce(PostingDate, DocumentDate), "
            "coalesce(nullif(trim(InvToContragent_Id), ''), Contragent_Id), PayMethod_Id, ?4, PriceIncludingVAT, "
            "Currency_Id, CurrencyFactor, nullif(?5, ''), AllowLineDiscount, GenBusPostGroup_Id, VATBusPostGroup_Id, "
            "PayTerm_Id, DueDate, TotalValue, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
            "CASE WHEN DoNotIncInVATLedger = 1 OR ifnull((SELECT d.DoNotIncInVATLedger FROM N_SubDocument d WHERE "
            "d.Comp_Id = ?1 AND d.Id = ?5), 0) = 1 THEN 1 ELSE 0 END, "
            "substr(Comment, 1, 400), C_User_Id, C_Datetime, C_Businessgroup_Id "
            "FROM D_ServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vOrder, vInvoice, Variant(directPay ? 1 : 0), Variant(subDocument)});
    db.Query(
        QStringLiteral(
            "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, ItemType, Measure_Id, "
            "Quantity, QtyPerUnitOfMeasure, Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice, OriginalPrice, "
            "UnitPrice_LCY, LineDiscount, OriginalDiscount, MaxDiscount, LineDiscountAmount, AllowInvoiceDisc, "
            "InvDiscAmount, UnitCost_ACY, TotalPrice, VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT, "
            "TotalValue_LCY, VatValue_LCY, TotalVAT_LCY, UnitCost_LCY, GenBusPostGroup_Id, GenProdPostGroup_Id, "
            "VATBusPostGroup_Id, VATProdPostGroup_Id, VATCalculationType, BusinessGroup_Id, AccountDimension_Id, "
            "LinesDscr_id, Unit_Cost_WithVAT, C_User_Id, C_Datetime, C_Businessgroup_Id) "
            "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
            "l.Description, l.ItemType, l.Measure_Id, l.Quantity, l.QtyPerUnitOfMeasure, l.Quantity_Base, "
            "l.PriceIncludingVAT, l.Currency_Id, l.UnitPrice, l.OriginalPrice, l.UnitPrice_LCY, l.LineDiscount, "
            "l.OriginalDiscount, l.MaxDiscount, l.LineDiscountAmount, l.AllowInvoiceDisc, l.InvDiscAmount, "
            "l.UnitCost_ACY, l.TotalPrice, l.VATPercent, l.TotalValue, l.VATBaseAmount, l.VATValue, l.TotalVAT, "
            "l.TotalValue_LCY, l.VatValue_LCY, l.TotalVAT_LCY, l.UnitCost_LCY, l.GenBusPostGroup_Id, "
            "coalesce(nullif(trim(l.GenProdPostGroup_Id), ''), CASE WHEN l.Type = 3 THEN s.GenProdPostGroup_Id END), "
            "l.VATBusPostGroup_Id, coalesce(nullif(trim(l.VATProdPostGroup_Id), ''), CASE WHEN l.Type = 3 THEN "
            "s.VATProdPostGroup_Id END), l.VATCalculationType, l.BusinessGroup_Id, l.AccountDimension_Id, "
            "l.LinesDscr_id, l.Unit_Cost_WithVAT, l.C_User_Id, l.C_Datetime, l.C_Businessgroup_Id "
            "FROM D_ServiceOrderLine l LEFT JOIN N_Service s ON s.Comp_Id = l.Comp_Id AND s.Id = l.Code "
            "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2"),
        {vCompany, vOrder, vInvoice});
}

// Whether the payment split of an invoice of grossCents takes cash: a row [method, amount, direct-pay flag, ...]
// of a method paying directly (its settings say so; the flag counts for a method without settings) a sum above 0; no
// split pays the whole invoice in cash (the invoice's own method, direct).
bool splitTakesCash(Database &db, const QString &company, const QString &group, const Variant &split, qint64 grossCents)
{
    if (split.IsNull() || split.IsEmpty()) return grossCents > 0;
    if (!split.IsArray()) return false;   // the sale posting refuses a split that is no list
    for (const Variant &e : split.Elements()) {
        if (!e.IsArray()) continue;
        const TVariantArray &v = e.Elements();
        if (v.size() > 1 && qRound64(NumberOf(v[1]) * 100.0) > 0 &&
            PaymentMethodTakesCash(db, company, group, VarToStr(v[0]).trimmed(),
                                   v.size() > 2 && !v[2].IsNull() && VarToStr(v[2]).trimmed() == QLatin1String("1")))
            return true;
    }
    return false;
}

struct TPart {
    QString code, description;
    qint64 qty = 0;    // thousandths
    qint64 cost = 0;   // ten-thousandths per unit
    QString genBus, genProd;
};

// srv_PostServiceOrder(company, bgroup, user, session, Doc_Id, SelectOpt, inPaymentDistrib): [0, [invoice id,
// shipment id (empty: the invoice's own item entries take the parts out; for kind 2 the posted order's), posted
// order id, its number, the payment documents joined by ";"]]. Refused, with nothing written: a user without the
// finish right of a screen that posts orders (the work order screens' or the workshop's), a kind other than 0, 1 and 2, an order the company does not have
// (err_ServiceOrderNotFound; one posted already is named so), a currency factor of 0, an order without lines, a line with a quantity or value
// below 0, a day in the company's closed period, a part above its store's stock where the company allows no
// negative stock, for kind 0 a split with a cash row (none: the whole in cash) of a user who is not the company's
// cashier (err_NotCashier), and for kinds 0 and 1 everything the sale posting refuses (totals, payment split, series,
// setup). The invoice pays in cash (DirectPay) only when its split takes cash.
SqlResult postServiceOrder(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostServiceOrder");
    const QString order = RoutineText(args, 4);
    const RoutineCaller caller = CheckRoutineCaller(
        db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Finish, kPostingForms, [&] {
            return Message(db, "err_PostSrvOrder_NoFinishRight",
                           QStringLiteral("Текущият потребител няма права за приключване на "
                                          "сервизни поръчки (форма с код : 10481). Поръчка %1 не "
                                          "е приключена."),
                           {order});
        });
    const QString company = caller.company, user = caller.user, bgroup = RoutineText(args, 1);
    const Variant vCompany(company), vOrder(order);
    const qint64 kind = RoutineWholeNumber(args, 5, routine, QStringLiteral("kind of posting"));
    if (kind < 0 || kind > 2)
        Refuse(db, "err_PostSrvOrder_BadKind",
               QStringLiteral("Видът на приключване %1 не е известен: поръчката не е приключена."),
               {QString::number(kind)});

    const SqlResult head = db.Query(
        QStringLiteral(
            "SELECT DocumentNo, ifnull(trim(BusinessGroup_Id), ''), ifnull(trim(DocSubType_Id), ''), "
            "ifnull(trim(ServiceOrderType_Id), ''), '' || coalesce(PostingDate, DocumentDate), "
            "coalesce(nullif(trim(InvToContragent_Id), ''), Contragent_Id), ifnull(trim(PostingSerie_Id), "
            "''), CurrencyFactor, TotalValue, VATValue FROM D_ServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vOrder});
    if (head.rows.isEmpty()) {
        const QString posted = scalarText(
            db, QStringLiteral("SELECT DocumentNo FROM D_PostServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"),
            {vCompany, vOrder});
        if (!posted.isEmpty())
            Refuse(db, "err_PostSrvOrder_AlreadyPosted",
                   QStringLiteral("Сервизната поръчка е приключена вече: документ %1."), {posted});
        Refuse(db, "err_ServiceOrderNotFound", QStringLiteral("Сервизната поръчка \"%1\" не е намерена."), {order});
    }
    // An edition's own refusals of its orders, when a package registers them (the dealer edition's).
    if (db.Procedures().Find(QStringLiteral("srv_PostServiceOrder_Check")))
        db.CallProcedure(QStringLiteral("srv_PostServiceOrder_Check"), {vCompany, vOrder});
    const QList<Variant> &h = head.rows[0];
    const QString docNo = VarToStr(h[0]), type = VarToStr(h[3]), contragent = VarToStr(h[5]).trimmed();
    QString subDocument = VarToStr(h[2]);
    if (subDocument.isEmpty() && !type.isEmpty())
        subDocument = scalarText(
            db, QStringLiteral("SELECT SaleSubDocType_Id FROM N_ServiceOrderType WHERE Comp_Id = ?1 AND Id = ?2"),
            {vCompany, Variant(type)});
    // A currency factor of 0 (or below) would divide the local amounts by nothing: refused before anything is written.
    if (NumberOf(h[7]) <= 0)
        Refuse(db, "err_PostSrvOrder_ZeroFactor",
               QStringLiteral("Курсът на валутата на поръчка %1 е 0: поръчката не е приключена."), {docNo});
    const QString day = DayOf(db, h[4], QStringLiteral("Датата на поръчка %1").arg(docNo));
    const QString store = VarToStr(h[1]).isEmpty() ? bgroup : VarToStr(h[1]);

    // The lines: parts (Type 1) with their item's cost and posting groups, services and account lines.
    const SqlResult lr = db.Query(
        QStringLiteral("SELECT l.Line_No, l.Type, ifnull(trim(l.Code), ''), l.Description, l.Quantity, "
                       "l.TotalValue_LCY, ifnull(i.UnitCost, 0), coalesce(nullif(trim(l.GenBusPostGroup_Id), ''), "
                       "nullif(trim(h.GenBusPostGroup_Id), ''), c.Gen_Bus_PostingGroup, ''), "
                       "coalesce(nullif(trim(l.GenProdPostGroup_Id), ''), i.GenProdPostGroup_Id, ''), l.TotalValue, "
                       "l.VATBaseAmount, l.VATPercent FROM D_ServiceOrderLine l JOIN D_ServiceOrderHeader h ON "
                       "h.Comp_Id = l.Comp_Id AND h.Id = "
                       "l.Master_Id LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code AND l.Type = 1 "
                       "LEFT JOIN N_Contragent c ON c.Comp_Id = h.Comp_Id AND c.Id = h.Contragent_Id "
                       "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No, l.Id"),
        {vCompany, vOrder});
    if (lr.rows.isEmpty())
        Refuse(db, "err_PostSrvOrder_NoLines", QStringLiteral("Поръчка %1 няма редове: няма какво да се приключи."),
               {docNo});
    // A line group's total above its lines gives them a negative discount (a markup), which an invoice line does not
    // take: refused for the kinds that invoice, before anything is written.
    if (kind != 2) {
        const SqlResult markup =
            db.Query(QStringLiteral("SELECT Line_No, ifnull(trim(Code), '') FROM D_ServiceOrderLine "
                                    "WHERE Comp_Id = ?1 AND Master_Id = ?2 AND LineDiscount < 0 "
                                    "ORDER BY Line_No LIMIT 1"),
                     {vCompany, vOrder});
        if (!markup.rows.isEmpty())
            Refuse(db, "err_PostSrvOrder_NegativeDiscount",
                   QStringLiteral("Ред %1 (%2) на поръчка %3 е с отрицателна отстъпка, която фактурата не приема: "
                                  "поръчката не е приключена."),
                   {VarToStr(markup.rows[0][0]), VarToStr(markup.rows[0][1]), docNo});
    }
    QList<TPart> parts;
    qint64 linesNet = 0;
    QMap<qint64, qint64> bases;   // VAT rate -> the lines' VAT base
    for (const auto &r : lr.rows) {
        linesNet += Hundredths(r[9]);
        bases[Hundredths(r[11])] += Hundredths(r[10]);
        const int lineType = r[1].ToInt();
        if ((lineType != 2 && Thousandths(r[4]) < 0) || (lineType != 2 && Hundredths(r[5]) < 0))
            Refuse(db, "err_PostSrvOrder_NegativeLine",
                   QStringLiteral("Ред %1 (%2) на поръчка %3 е с отрицателно количество или стойност: поръчката не "
                                  "е приключена."),
                   {VarToStr(r[0]), VarToStr(r[2]), docNo});
        if (lineType != 1 || Thousandths(r[4]) == 0) continue;
        parts.append({VarToStr(r[2]), VarToStr(r[3]), Thousandths(r[4]), TenThousandths(r[6]), VarToStr(r[7]).trimmed(),
                      VarToStr(r[8]).trimmed()});
    }
    // The header must be its lines' sum (the invoice and the posted order take both): a header left behind by its
    // lines, or lines whose VAT base was lost, is refused with the two sums, before anything is written.
    qint64 linesVat = 0;
    for (auto it = bases.cbegin(); it != bases.cend(); ++it) linesVat += VatOf(it.value(), it.key());
    if (linesNet != Hundredths(h[8]) || linesVat != Hundredths(h[9]))
        Refuse(db, "err_PostSrvOrder_Totals",
               QStringLiteral("Сумите на поръчка %1 (%2 без ДДС, %3 ДДС) не отговарят на редовете ѝ (%4 без ДДС, "
                              "%5 ДДС): запишете поръчката отново. Поръчката не е приключена."),
               {docNo, MoneyText(Hundredths(h[8])), MoneyText(Hundredths(h[9])), MoneyText(linesNet),
                MoneyText(linesVat)});
    // Posting with the payment takes the split's cash rows into the cash desk: only the company's cashier does.
    const bool takesCash =
        kind == 0 && splitTakesCash(db, company, bgroup.isEmpty() ? store : bgroup, args.value(6), linesNet + linesVat);
    if (takesCash) RefuseUnlessCashier(db, caller);
    RefuseClosedDate(db, company, day, docNo);
    const QString now = NowText(db);

    QString invoice, shipment, number, receipts;
    if (kind == 0 || kind == 1) {
        // The sale posting refuses the stock, the totals, the split and the series itself.
        const QString sale = order + QStringLiteral("-INV");
        writeSaleInvoice(db, company, order, sale, takesCash, subDocument);
        const SqlResult r = db.CallProcedure(QStringLiteral("srv_PostSale"),
                                             {args.value(0), args.value(1), args.value(2), args.value(3), Variant(sale),
                                              kind == 0 ? args.value(6) : Variant::Null()});
        const TVariantArray made = r.rows.value(0).value(1).Elements();
        invoice = VarToStr(made.value(0));
        shipment = VarToStr(made.value(1));
        number = VarToStr(made.value(2));
        receipts = VarToStr(made.value(3));
        // The invoice is the order's: the document chain finds it by the order.
        db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET AppliesToDocId = ?3, SourceDocumentNo = ?4 WHERE "
                                "Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(invoice), vOrder, Variant(docNo)});
    } else {
        QList<TStockTaken> taken;
        for (const TPart &p : parts) taken.append({p.code, p.qty});
        RefuseStoreBelowZero(db, company, store, docNo, taken);
        // The number: the order's posting series, else the order type's invoice series, else the sub-document's.
        QString series = VarToStr(h[6]);
        if (series.isEmpty() && !type.isEmpty())
            series = scalarText(db,
                                QStringLiteral("SELECT SrvOrderInvoiceSerie_Id FROM N_ServiceOrderType WHERE Comp_Id = "
                                               "?1 AND Id = ?2"),
                                {vCompany, Variant(type)});
        if (series.isEmpty()) series = PostedSeries(db, company, subDocument, 0);
        if (series.isEmpty())
            Refuse(db, "err_EmptySubDocumentForDocNo",
                   QStringLiteral("Няма серия за номера на приключената поръчка %1."), {docNo});
        number =
            NextDocumentNo(db, company, series, docNo,
                           {{QStringLiteral("D_PostServiceOrderHeader")}, {QStringLiteral("D_SaleInvoiceHeader")}});
        const TPostedDocument posted{company, order, number, day, bgroup.isEmpty() ? store : bgroup, contragent, store};
        qint64 costTotal = 0;
        QMap<QString, qint64> costByAccount, stockByAccount;
        QStringList costAccounts, stockAccounts;
        for (const TPart &p : parts) {
            const double qty = double(-p.qty) / 1000.0;
            const qint64 entry =
                WriteItemEntry(db, posted, ItemEntryKind::NegativeAdjustment, p.code, p.description, qty);
            const qint64 cents = DivRound(__int128(p.qty) * p.cost, 100000);
            WriteValueEntry(db, posted, ItemEntryKind::NegativeAdjustment, entry, p.code, qty, -cents, 0);
            if (cents == 0) continue;
            const QString cogs = GeneralAccount(db, company, p.genBus, p.genProd, QStringLiteral("COGS_Account"),
                                                QStringLiteral("702"), docNo);
            const QString stock =
                GeneralAccount(db, company, p.genBus, p.genProd, QStringLiteral("InventoryAdjmt_Account"),
                               QStringLiteral("304"), docNo);
            if (!costByAccount.contains(cogs)) costAccounts << cogs;
            if (!stockByAccount.contains(stock)) stockAccounts << stock;
            costByAccount[cogs] += cents;
            stockByAccount[stock] += cents;
            costTotal += cents;
        }
        for (const QString &a : costAccounts)
            WriteGLEntry(db, posted, a, QStringLiteral("Части по сервизна поръчка"), costByAccount.value(a), 0);
        for (const QString &a : stockAccounts)
            WriteGLEntry(db, posted, a, QStringLiteral("Части по сервизна поръчка"), 0, stockByAccount.value(a));
        Q_UNUSED(costTotal);
    }

    // The posted order under the order's own ids.
    db.Query(
        QStringLiteral(
            "INSERT INTO D_PostServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, OrderNo, "
            "DocumentDate, PostingDate, OrderDate, DocSubType_Id, ServiceOrderType_Id, PostKind, Contragent_Id, "
            "InvToContragent_Id, PayMethod_Id, PayTerm_Id, DueDate, SrvItem_Id, VehicleClass, CounterValue, "
            "CustomerComplain, RecommendedRepair, Comment, Symphtom_Id, Fault_Id, Resolution_Id, Priority, DamageNo, "
            "ServiceOrderStatus, SparePartsStatus, WorkStatus, Currency_Id, CurrencyFactor, PriceIncludingVAT, "
            "GenBusPostGroup_Id, VATBusPostGroup_Id, TotalValue, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, "
            "TotalVAT_LCY, DoNotIncInVATLedger, CheckData, Invoice_Id, Shipment_Id, Receipts, Annul, User_Id, "
            "PostUser_Id, OrderTime, StartDate, StartTime, FinishDate, FinishTime, DeliveryAddress_Id, "
            "LedgerSubjectType, Receiver, BankAccount_Id, InnerComment, Location, SalesPerson_Id, AbsoluteNo, "
            "C_User_Id, C_Datetime, C_Businessgroup_Id) "
            "SELECT Id, Comp_Id, BusinessGroup_Id, Series_Id, ?3, DocumentNo, DocumentDate, ?4, OrderDate, "
            "nullif(?5, ''), ServiceOrderType_Id, ?6, Contragent_Id, InvToContragent_Id, PayMethod_Id, PayTerm_Id, "
            "DueDate, SrvItem_Id, VehicleClass, CounterValue, CustomerComplain, RecommendedRepair, Comment, "
            "Symphtom_Id, Fault_Id, Resolution_Id, Priority, DamageNo, ServiceOrderStatus, SparePartsStatus, 3, "
            "Currency_Id, CurrencyFactor, PriceIncludingVAT, GenBusPostGroup_Id, VATBusPostGroup_Id, TotalValue, "
            "VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, CheckData, "
            "nullif(?7, ''), nullif(?8, ''), nullif(?9, ''), 0, coalesce(nullif(trim(User_Id), ''), ?10), ?10, "
            "OrderTime, StartDate, StartTime, FinishDate, FinishTime, DeliveryAddress_Id, LedgerSubjectType, "
            "Receiver, BankAccount_Id, InnerComment, Location, SalesPerson_Id, AbsoluteNo, C_User_Id, ?11, "
            "C_Businessgroup_Id "
            "FROM D_ServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {vCompany, vOrder, Variant(number), Variant(day), Variant(subDocument), Variant(int(kind)), Variant(invoice),
         Variant(shipment), Variant(receipts), Variant(user), Variant(now)});
    db.Query(
        QStringLiteral(
            "INSERT INTO D_PostServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, "
            "Quantity, QtyPerUnitOfMeasure, Quantity_Base, UnitPrice, UnitPrice_LCY, LineDiscount, LineDiscountAmount, "
            "InvDiscAmount, UnitCost_ACY, UnitCost_LCY, CostAmount, TotalPrice, VATPercent, TotalValue, VATValue, "
            "TotalVAT, TotalValue_LCY, VatValue_LCY, TotalVAT_LCY, GenBusPostGroup_Id, GenProdPostGroup_Id, "
            "VATBusPostGroup_Id, VATProdPostGroup_Id, BusinessGroup_Id, LinesDscr_id, Norm, DamageLevel, Resource_Id, "
            "ExtendedDescription, ItemType, PriceIncludingVAT, Currency_Id, OriginalPrice, OriginalDiscount, "
            "MaxDiscount, AllowInvoiceDisc, VATBaseAmount, VATCalculationType, AccountDimension_Id, Unit_Cost_WithVAT, "
            "C_User_Id, C_Datetime) "
            "SELECT l.Id, l.Comp_Id, l.Master_Id, l.Line_No, l.Type, l.Code, l.Description, l.Measure_Id, l.Quantity, "
            "l.QtyPerUnitOfMeasure, l.Quantity_Base, l.UnitPrice, l.UnitPrice_LCY, l.LineDiscount, "
            "l.LineDiscountAmount, l.InvDiscAmount, l.UnitCost_ACY, CASE WHEN l.Type = 1 THEN ifnull(i.UnitCost, 0) "
            "ELSE l.UnitCost_LCY END, CASE WHEN l.Type = 1 THEN round(l.Quantity * ifnull(i.UnitCost, 0), 2) ELSE 0 "
            "END, l.TotalPrice, l.VATPercent, l.TotalValue, l.VATValue, l.TotalVAT, l.TotalValue_LCY, l.VatValue_LCY, "
            "l.TotalVAT_LCY, l.GenBusPostGroup_Id, l.GenProdPostGroup_Id, l.VATBusPostGroup_Id, l.VATProdPostGroup_Id, "
            "l.BusinessGroup_Id, l.LinesDscr_id, l.Norm, l.DamageLevel, l.Resource_Id, l.ExtendedDescription, "
            "l.ItemType, l.PriceIncludingVAT, l.Currency_Id, l.OriginalPrice, l.OriginalDiscount, l.MaxDiscount, "
            "l.AllowInvoiceDisc, l.VATBaseAmount, l.VATCalculationType, l.AccountDimension_Id, l.Unit_Cost_WithVAT, "
            "l.C_User_Id, l.C_Datetime "
            "FROM D_ServiceOrderLine l LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code "
            "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2"),
        {vCompany, vOrder});
    // An edition's own columns carried to the posted order, when a package registers the step.
    if (db.Procedures().Find(QStringLiteral("srv_PostServiceOrder_Posted")))
        db.CallProcedure(QStringLiteral("srv_PostServiceOrder_Posted"), {vCompany, vOrder});
    // The order leaves the open orders; its groups, diagnostics, worksheets and inner orders keep its id.
    db.Query(QStringLiteral("DELETE FROM D_ServiceOrderLine WHERE Comp_Id = ?1 AND Master_Id = ?2"),
             {vCompany, vOrder});
    db.Query(QStringLiteral("DELETE FROM D_ServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vOrder});
    LogPosting(db, args, "PostServiceOrder", order,
               QStringLiteral("Kind=%1; Invoice_Id=%2; DocumentNo=%3; Payments=%4")
                   .arg(QString::number(kind), invoice, number, receipts));
    return Answer({Variant(0),
                   Variant(TVariantArray{Variant(invoice), Variant(kind == 2 ? order : shipment), vOrder,
                                         Variant(number), Variant(receipts)})});
}

// srv_AnnulServiceOrder(company, bgroup, user, session, Doc_Id, AnnulDescr, AnnulDate): [0]. Annuls a posted service
// order: its invoice (kinds 0 and 1: every entry of it and of its payments reversed on the day, the invoice and its
// payments marked annulled) or its parts' entries (kind 2), and marks the posted order annulled. Refused, with nothing
// written: a user without the annul right of the posted orders' screens, a posted order the company does not have,
// one annulled already, a day in the closed period, an invoice a journal's payment pays.
SqlResult annulServiceOrder(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_AnnulServiceOrder");
    const QString doc = RoutineText(args, 4), descr = RoutineText(args, 5);
    const RoutineCaller caller = CheckRoutineCaller(
        db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Annul, kPostedForms, [&] {
            return Message(db, "err_AnnulSrvOrder_NoAnnulRight",
                           QStringLiteral("Текущият потребител няма права за анулиране на "
                                          "приключени сервизни поръчки (форма с код : 10491). "
                                          "Поръчка %1 не е анулирана."),
                           {doc});
        });
    const QString company = caller.company, user = caller.user;
    const Variant vCompany(company), vDoc(doc);
    const SqlResult head = db.Query(QStringLiteral("SELECT DocumentNo, Annul, ifnull(Invoice_Id, ''), PostKind FROM "
                                                   "D_PostServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                                    {vCompany, vDoc});
    if (head.rows.isEmpty())
        Refuse(db, "err_ServiceOrderNotFound", QStringLiteral("Сервизната поръчка \"%1\" не е намерена."), {doc});
    const QString number = VarToStr(head.rows[0][0]), invoice = VarToStr(head.rows[0][2]);
    if (head.rows[0][1].ToInt() != 0)
        Refuse(db, "err_AnnulSrvOrder_AlreadyAnnulled", QStringLiteral("Поръчка %1 е анулирана вече."), {number});
    QString day = DayOf(db, args.value(6), QStringLiteral("Датата на анулиране на поръчка %1").arg(number));
    if (day.isEmpty()) day = Today(db);
    RefuseClosedDate(db, company, day, number);
    const QString now = NowText(db);
    if (!invoice.isEmpty()) {
        AnnulPayments(db, company, invoice, Variant(0), day, descr, user, now, "err_Annul_Paid",
                      QStringLiteral("Фактура %1 е платена с плащане %2: анулирайте първо плащането."), number);
        ReverseDocuments(db, company, OwnPaymentDocuments(), {Variant(invoice)}, day, user, now);
        MarkOwnPaymentsAnnulled(db, company, invoice, descr, day);
        db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Annulled = 1, AnnulDescr = ?3, AnnulDate = ?4, "
                                "AnnulUser_Id = ?5, Remaining = 0, Remaining_ACY = CASE WHEN Remaining_ACY IS NULL "
                                "THEN NULL ELSE 0 END WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(invoice), Variant(descr), Variant(day), Variant(user)});
    } else {
        ReverseDocuments(db, company, QStringLiteral("(SELECT ?2)"), {vDoc}, day, user, now);
    }
    db.Query(QStringLiteral("UPDATE D_PostServiceOrderHeader SET Annul = 1, AnnulDate = ?3, AnnulUser_Id = ?4, "
                            "AnnulDescription = ?5 WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(day), Variant(user), Variant(descr)});
    LogPosting(db, args, "AnnulServiceOrder", doc, QStringLiteral("Invoice_Id=%1").arg(invoice), descr, Variant(day));
    return Answer({Variant(0)});
}

// usp_TransferServiceItemsToSubDetails(company, order, general business group, VAT business group): [0]. Before an
// order sold at unit cost is posted, each of its part lines (Type 1, a code, a quantity above 0) gets its item as a
// sub-line of its own (D_ServiceOrderLineSubDetail, Type 0): the line's store, unit, quantity and base quantity, the
// item's unit cost per the line's unit and its cost amount, the two business groups given and the line's VAT
// product group. A line that has its item's sub-line already gets none again. The edit right of a screen that posts
// orders (the work order screens' or the workshop's); an order the company does not have is refused, with nothing
// written.
SqlResult transferServiceItemsToSubDetails(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_TransferServiceItemsToSubDetails");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, kPostingForms);
    const QString order = RoutineText(args, 1).trimmed();
    const Variant vCompany(caller.company), vOrder(order);
    if (db.Query(QStringLiteral("SELECT 1 FROM D_ServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vOrder})
            .rows.isEmpty())
        Refuse(db, "err_ServiceOrderNotFound", QStringLiteral("Сервизната поръчка \"%1\" не е намерена."), {order});
    const SqlResult lines = db.Query(
        QStringLiteral("SELECT l.Id FROM D_ServiceOrderLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND l.Type = 1 "
                       "AND ifnull(trim(l.Code), '') <> '' AND l.Quantity > 0 AND NOT EXISTS (SELECT 1 FROM "
                       "D_ServiceOrderLineSubDetail d WHERE d.Comp_Id = l.Comp_Id AND d.Master_Id = l.Master_Id AND "
                       "d.MasterLine_Id = l.Id AND d.Type = 0 AND d.Code = l.Code) ORDER BY l.Line_No, l.Id"),
        {vCompany, vOrder});
    const QString now = NowText(db);
    for (const auto &r : lines.rows) {
        const Variant line = r[0];
        const QString id = QStringLiteral("SSD-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        db.Query(
            QStringLiteral(
                "INSERT INTO D_ServiceOrderLineSubDetail (Id, Comp_Id, Master_Id, MasterLine_Id, Line_No, Type, Code, "
                "Description, BusinessGroup_Id, Measure_Id, QtyPerUnitOfMeasure, Quantity, Quantity_Base, UnitCost, "
                "CostAmount, GenBusPostGroup_Id, VATBusPostGroup_Id, VATProdPostGroup_Id, C_User_Id, C_Datetime) "
                "SELECT ?4, l.Comp_Id, l.Master_Id, l.Id, ifnull((SELECT max(d.Line_No) FROM "
                "D_ServiceOrderLineSubDetail d WHERE d.Comp_Id = l.Comp_Id AND d.Master_Id = l.Master_Id AND "
                "d.MasterLine_Id = l.Id), 0) + 1, 0, l.Code, l.Description, coalesce(nullif(trim(l.BusinessGroup_Id), "
                "''), h.BusinessGroup_Id), l.Measure_Id, CASE WHEN ifnull(l.QtyPerUnitOfMeasure, 0) = 0 THEN 1 ELSE "
                "l.QtyPerUnitOfMeasure END, l.Quantity, l.Quantity_Base, round(ifnull(i.UnitCost, 0) * CASE WHEN "
                "ifnull(l.QtyPerUnitOfMeasure, 0) = 0 THEN 1 ELSE l.QtyPerUnitOfMeasure END, 4), "
                "round(l.Quantity * round(ifnull(i.UnitCost, 0) * CASE WHEN ifnull(l.QtyPerUnitOfMeasure, 0) = 0 THEN "
                "1 ELSE l.QtyPerUnitOfMeasure END, 4), 2), nullif(?5, ''), nullif(?6, ''), l.VATProdPostGroup_Id, ?7, "
                "?8 FROM D_ServiceOrderLine l JOIN D_ServiceOrderHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = "
                "l.Master_Id LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code WHERE l.Comp_Id = ?1 AND "
                "l.Master_Id = ?2 AND l.Id = ?3"),
            {vCompany, vOrder, line, Variant(id), Variant(RoutineText(args, 2).trimmed()),
             Variant(RoutineText(args, 3).trimmed()), Variant(caller.user), Variant(now)});
    }
    return Answer({Variant(0)});
}

}   // namespace

void RegisterVehicleRoutines(ProcedureRegistry &registry);           // VehicleRoutines.cpp
void RegisterServiceRecalcRoutines(ProcedureRegistry &registry);     // ServiceRecalc.cpp
void RegisterServiceTransferRoutines(ProcedureRegistry &registry);   // TransferRoutines.cpp
void RegisterServiceCopyRoutines(ProcedureRegistry &registry);       // OrderCopy.cpp

CORVAN_SERVER_ROUTINES(registry)
{
    RegisterVehicleRoutines(registry);
    RegisterServiceRecalcRoutines(registry);
    RegisterServiceTransferRoutines(registry);
    RegisterServiceCopyRoutines(registry);
    registry.AddProcedure(QStringLiteral("srv_PostServiceOrder"), 7, 7, postServiceOrder);
    registry.AddProcedure(QStringLiteral("srv_AnnulServiceOrder"), 7, 7, annulServiceOrder);
    registry.AddProcedure(QStringLiteral("usp_TransferServiceItemsToSubDetails"), 4, 4,
                          transferServiceItemsToSubDetails);
}
