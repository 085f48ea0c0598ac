// The server's recalculation of a saved service order or service order offer (usp_RecalcDocument's kind 2:
// srv_RecalcDocument_2), run after the order card's save and before the card reads the order again. It computes the
// figures the card's recalculation computed, by the same steps (docs/workshop.md, "Recalculation"):
// 1. the line groups (D_ServiceOrderLinesDescription of the document, in their stored order) share their wanted
//    totals over their lines as one discount percent; the cents the percent leaves go to the group's first part line
//    (Type 1) as discount amount, whose percent follows from it; a group of labour lines alone keeps the cents. A
//    group line over its maximum discount, for a user who may not exceed it, leaves every group as it was stored;
// 2. each line is brought to the header's price basis, renumbered 1..n and run through the sale-line rule
//    (docs/sale-calculations.md);
// 3. the header's totals come from the VAT groups (one a rate): the net values, the VAT rounded once per rate, the
//    local-currency totals summed from the lines' local values, the local VAT rounded once per rate on them. No
//    rounding difference of the currency is moved onto a line: the header's local total is its lines' sum.
// Refused, with nothing written: a document the company does not have, a currency factor of 0 (or below), a user
// without the edit right of a screen that saves the document's kind (an order: the dealer edition's work order screens
// or the workshop's order screens; an offer: the dealer edition's offer screens or the workshop's order screens).
#include "appserver/db/Database.h"
#include "appserver/db/DocumentRecalc.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QList>
#include <cmath>

namespace {

constexpr auto ru = FifteenDigitRound;
constexpr auto sub = RecalcDifference;
constexpr auto num = RecalcNumber;

// The screens whose save has an order recalculated: the dealer edition's work order list and card (860050, 860051)
// and the workshop's order list and card (the last: a refusal names it); an offer: the dealer edition's offer list
// and card (860230, 860231) and the workshop's order screens, as for an order.
const QList<int> kOrderForms{860050, 860051, 10480, 10481};
const QList<int> kOfferForms{860230, 860231, 10480, 10481};

struct TLine {
    QString id, group;
    int type = 1;
    bool ownFlagNull = true;
    int ownFlag = 0;
    double qty = 0, unitPrice = 0, originalPrice = 0, lineDiscount = 0, maxDiscount = 0, invDisc = 0, vatPercent = 0;
    double oldTotalValue = 0, vatBase = 0;
    double lineDiscountAmount = 0, unitCostAcy = 0, unitCostLcy = 0, totalPrice = 0, totalValue = 0, vatValue = 0,
           totalVat = 0, totalValueLcy = 0, vatValueLcy = 0, totalVatLcy = 0, unitPriceLcy = 0;
};

struct TDoc {
    bool gross = false, foreign = false;
    double cf = 1;
    int PA = 2, PP = 2;
};

// The line from its discount amount on: net unit values, line total, net value, VAT base, VAT, local amounts.
void fromAmount(TLine &l, const TDoc &d)
{
    const long double v = 1.0L + (long double)l.vatPercent / 100.0L;
    l.invDisc = 0;
    const double per = l.qty == 0 ? 0.0 : ru(((long double)l.lineDiscountAmount + l.invDisc) / l.qty, 5);
    l.unitCostAcy = d.gross ? ru(sub(ru(l.unitPrice / v, d.PP), per), d.PA) : ru(sub(l.unitPrice, per), d.PA);
    l.unitCostLcy = d.foreign && d.cf != 0 ? ru((long double)l.unitCostAcy * d.cf, d.PA) : l.unitCostAcy;
    if (d.gross) {
        const double net = ru(l.unitPrice / v, d.PP);
        l.totalPrice = ru(v * ru(sub((long double)l.qty * net, l.lineDiscountAmount), d.PA), d.PA);
    } else
        l.totalPrice = ru(sub((long double)l.qty * l.unitPrice, l.lineDiscountAmount), d.PA);
    if (ru(l.totalPrice, d.PA) == ru(l.invDisc, d.PA)) {
        l.totalValue = l.vatBase = l.vatValue = l.totalVat = l.totalValueLcy = l.vatValueLcy = l.totalVatLcy = 0;
    } else {
        if (d.gross && l.vatPercent != 0 && !l.ownFlagNull && l.ownFlag == 1)
            l.totalValue = ru(sub(l.totalPrice, l.invDisc) / v, d.PA);
        else
            l.totalValue = ru(sub(l.totalPrice, l.invDisc), d.PA);
        if (ru(fabsl(sub(l.oldTotalValue, l.totalValue)), d.PA) >= 0.01) l.vatBase = l.totalValue;
        l.vatValue = ru((long double)l.vatPercent / 100.0L * l.vatBase, d.PA);
        l.totalVat = l.totalValue + l.vatValue;
        l.totalValueLcy = ru((long double)d.cf * l.totalValue, d.PA);
        l.vatValueLcy = ru((long double)l.vatBase * d.cf * l.vatPercent / 100.0L, d.PA);
        l.totalVatLcy = l.totalValueLcy + l.vatValueLcy;
    }
    // The line's net value as its field holds it now: the next change compares with it.
    l.oldTotalValue = l.totalValue;
}

// The line-discount rule: the discount amount from the percent (capped at 100), then the rest of the line.
void fromPercent(TLine &l, const TDoc &d)
{
    const long double v = 1.0L + (long double)l.vatPercent / 100.0L;
    if (l.lineDiscount > 100) l.lineDiscount = 100;
    l.lineDiscountAmount = 0;
    if (ru(l.qty, 5) != 0 && ru(l.unitPrice, d.PP) != 0 && ru(l.lineDiscount, d.PP) != 0)
        l.lineDiscountAmount = d.gross ? ru((long double)l.unitPrice / v * l.qty * l.lineDiscount / 100.0L, d.PP)
                                       : ru((long double)l.unitPrice * l.qty * l.lineDiscount / 100.0L, d.PP);
    fromAmount(l, d);
}

// A discount amount given: its percent (5 decimals) of the line's value before discount; above 100 % the percent
// rule caps it, else the line follows the amount as given.
void fromDiscountAmount(TLine &l, const TDoc &d, double amount)
{
    const long double v = 1.0L + (long double)l.vatPercent / 100.0L;
    double percent = 0;
    if (l.unitPrice != 0) {
        const long double base = d.gross ? (long double)l.unitPrice / v * l.qty : (long double)l.unitPrice * l.qty;
        percent = base == 0 ? 0.0 : ru((long double)amount * 100.0L / base, 5);
    }
    l.lineDiscount = percent;
    l.lineDiscountAmount = amount;
    if (percent > 100)
        fromPercent(l, d);
    else
        fromAmount(l, d);
}

// Step 1: the groups' wanted totals shared over their lines. False when a line would go over its maximum discount
// (for a user who may not exceed it): the caller keeps the lines as they were.
bool spreadGroups(QList<TLine> &lines, const QList<QPair<QString, double>> &groups, const TDoc &d, bool overMaxAllowed)
{
    for (const auto &[group, wanted] : groups) {
        QList<TLine *> members;
        for (TLine &l : lines)
            if (!group.isEmpty() && l.group == group) members << &l;
        for (TLine *l : members) {
            l->lineDiscount = 0;
            fromPercent(*l, d);
        }
        double total = 0;
        for (const TLine *l : members) total += l->totalValue;
        if (total == 0) continue;
        const double percent = ru((total - wanted) / total * 100.0, 4);
        if (percent == 0) continue;
        double after = 0;
        for (TLine *l : members) {
            l->lineDiscount = l->lineDiscount + percent;
            if (!overMaxAllowed && l->maxDiscount != 0 && ru(l->lineDiscount, 4) > ru(l->maxDiscount, 4)) return false;
            fromPercent(*l, d);
            after += l->totalValue;
        }
        if (std::fabs(after - wanted) < 0.0000001) continue;
        for (TLine *l : members)
            if (l->type == 1) {
                fromDiscountAmount(*l, d, l->lineDiscountAmount + after - wanted);
                break;
            }
    }
    return true;
}

// The VAT totals of the document, one group a rate (in the order of first use), as the card's VAT totals keep them.
struct TVatGroup {
    double rate = 0, value = 0, valueLcy = 0;
};

SqlResult recalcServiceDocument(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_RecalcDocument_2");
    const QString given = RoutineText(args, 0), document = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, given);
    const Variant vCompany(given), vDoc(document);

    // An order, else an offer of the company; the right is that of the screens that save the one found.
    QString header = QStringLiteral("D_ServiceOrderHeader"), lineTable = QStringLiteral("D_ServiceOrderLine");
    SqlResult head = db.Query(QStringLiteral("SELECT PriceIncludingVAT, Currency_Id, CurrencyFactor FROM %1 WHERE "
                                             "Comp_Id = ?1 AND Id = ?2")
                                  .arg(header),
                              {vCompany, vDoc});
    if (head.rows.isEmpty()) {
        header = QStringLiteral("D_ServiceOrderOfferHeader");
        lineTable = QStringLiteral("D_ServiceOrderOfferLine");
        head = db.Query(QStringLiteral("SELECT PriceIncludingVAT, Currency_Id, CurrencyFactor FROM %1 WHERE "
                                       "Comp_Id = ?1 AND Id = ?2")
                            .arg(header),
                        {vCompany, vDoc});
    }
    const bool offer = header == QStringLiteral("D_ServiceOrderOfferHeader") && !head.rows.isEmpty();
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, given, QString(), RoutineRight::Edit, offer ? kOfferForms : kOrderForms);
    const QString company = caller.company;
    if (head.rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: company %2 has no service order or offer \"%3\"; nothing was recalculated")
                            .arg(routine, company, document));
    const int headerFlag = int(num(head.rows[0][0]));
    TDoc d;
    d.gross = headerFlag == 1;
    d.foreign = !RecalcText(head.rows[0][1]).isEmpty();
    d.cf = num(head.rows[0][2]);
    // A factor of 0 would zero every local amount (and the posting divides by it): refused before a line is written.
    if (d.cf <= 0)
        throw ESqlError(QStringLiteral("%1: document \"%2\" has a currency factor of %3; it was left as it is")
                            .arg(routine, document, QString::number(d.cf)));
    const TRecalcPrecision p = ReadRecalcPrecision(db, company, 4);
    d.PA = p.PA;
    d.PP = p.PP;

    QList<TLine> lines = ReadRecalcLines<TLine>(
        db, lineTable,
        QStringLiteral("Id, Type, PriceIncludingVAT, Quantity, UnitPrice, OriginalPrice, LineDiscount, MaxDiscount, "
                       "InvDiscAmount, VATPercent, TotalValue, VATBaseAmount, LinesDscr_id, LineDiscountAmount"),
        company, document, [](TLine &l, const QList<Variant> &r) {
            l.type = int(num(r[1]));
            l.ownFlagNull = r[2].IsNull();
            l.ownFlag = l.ownFlagNull ? 0 : int(num(r[2]));
            l.qty = num(r[3]);
            l.unitPrice = num(r[4]);
            l.originalPrice = num(r[5]);
            l.lineDiscount = num(r[6]);
            l.maxDiscount = num(r[7]);
            l.invDisc = num(r[8]);
            l.vatPercent = num(r[9]);
            l.oldTotalValue = l.totalValue = num(r[10]);
            l.vatBase = num(r[11]);
            l.group = RecalcText(r[12]);
            l.lineDiscountAmount = num(r[13]);
        });

    // Step 1.
    QList<QPair<QString, double>> groups;
    for (const QList<Variant> &g :
         db.Query(QStringLiteral("SELECT Id, TotalCost FROM D_ServiceOrderLinesDescription WHERE Comp_Id = ?1 AND "
                                 "Master_Id = ?2 ORDER BY rowid"),
                  {vCompany, vDoc})
             .rows)
        groups.append({RecalcText(g[0]), num(g[1])});
    if (!groups.isEmpty()) {
        const bool overMax = num(db.Query(QStringLiteral("SELECT AllowOverMaxDiscount FROM N_Users WHERE Id = ?1"),
                                          {Variant(caller.user)})
                                     .rows.value(0)
                                     .value(0)) != 0;
        QList<TLine> spread = lines;
        if (spreadGroups(spread, groups, d, overMax)) lines = spread;
    }

    // Step 2: the price basis, then each line by the line-discount rule, into its VAT group.
    QList<TVatGroup> vat;
    for (int i = 0; i < lines.size(); ++i) {
        TLine &l = lines[i];
        if (l.ownFlagNull) {
            l.ownFlagNull = false;
            l.ownFlag = headerFlag;
        } else if (l.ownFlag != headerFlag) {
            const bool followed = l.unitPrice == l.originalPrice;
            const long double v = 1.0L + (long double)l.vatPercent / 100.0L;
            l.unitPrice = l.ownFlag == 1 && headerFlag == 0 ? ru(l.unitPrice / v, d.PP) : ru(l.unitPrice * v, d.PP);
            if (followed) l.originalPrice = l.unitPrice;
            l.ownFlag = headerFlag;
        }
        fromPercent(l, d);
        l.unitPriceLcy = ru((long double)l.unitPrice * (d.foreign ? d.cf : 1.0), d.PP);
        qsizetype g = 0;
        while (g < vat.size() && vat[g].rate != l.vatPercent) ++g;
        if (g == vat.size()) vat.append({l.vatPercent, 0, 0});
        if (ru(l.vatBase, 2) != ru(l.totalValue, 2)) {
            vat[g].value += l.vatBase;
            vat[g].valueLcy += d.cf * l.vatBase;
        } else {
            vat[g].value += l.totalValue;
            vat[g].valueLcy += l.totalValueLcy;
        }
    }
    // Step 3.
    double totalValue = 0, vatValue = 0, totalValueLcy = 0, vatValueLcy = 0;
    for (const TVatGroup &g : vat) {
        totalValue += g.value;
        vatValue += ru((long double)g.rate * g.value / 100.0L, d.PA);
        totalValueLcy += g.valueLcy;
        vatValueLcy += ru((long double)g.rate * g.valueLcy / 100.0L, d.PA);
    }
    totalValue = ru(totalValue, d.PA);
    totalValueLcy = ru(totalValueLcy, d.PA);
    vatValue = ru(vatValue, d.PA);
    vatValueLcy = ru(vatValueLcy, d.PA);

    for (int i = 0; i < lines.size(); ++i) {
        const TLine &l = lines[i];
        db.Query(QStringLiteral("UPDATE %1 SET Line_No = ?3, PriceIncludingVAT = ?4, UnitPrice = ?5, "
                                "OriginalPrice = ?6, LineDiscount = ?7, LineDiscountAmount = ?8, InvDiscAmount = ?9, "
                                "UnitCost_ACY = ?10, UnitCost_LCY = ?11, TotalPrice = ?12, TotalValue = ?13, "
                                "VATBaseAmount = ?14, VATValue = ?15, TotalVAT = ?16, TotalValue_LCY = ?17, "
                                "VatValue_LCY = ?18, TotalVAT_LCY = ?19, UnitPrice_LCY = ?20 "
                                "WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(lineTable),
                 {vCompany,
                  Variant(l.id),
                  Variant(i + 1),
                  Variant(l.ownFlag),
                  Variant(l.unitPrice),
                  Variant(l.originalPrice),
                  Variant(l.lineDiscount),
                  Variant(l.lineDiscountAmount),
                  Variant(l.invDisc),
                  Variant(l.unitCostAcy),
                  Variant(l.unitCostLcy),
                  Variant(l.totalPrice),
                  Variant(l.totalValue),
                  Variant(l.vatBase),
                  Variant(l.vatValue),
                  Variant(l.totalVat),
                  Variant(l.totalValueLcy),
                  Variant(l.vatValueLcy),
                  Variant(l.totalVatLcy),
                  Variant(l.unitPriceLcy)});
    }
    db.Query(QStringLiteral("UPDATE %1 SET TotalValue = ?3, VATValue = ?4, TotalVAT = ?5, TotalValue_LCY = ?6, "
                            "VATValue_LCY = ?7, TotalVAT_LCY = ?8 WHERE Comp_Id = ?1 AND Id = ?2")
                 .arg(header),
             {vCompany, vDoc, Variant(totalValue), Variant(vatValue),
              Variant(ru((long double)totalValue + vatValue, d.PA)), Variant(totalValueLcy), Variant(vatValueLcy),
              Variant(ru((long double)totalValueLcy + vatValueLcy, d.PA))});
    return SqlResult();
}

}   // namespace

// Called by the folder's one registration (ServiceOrderPosting.cpp).
void RegisterServiceRecalcRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("srv_RecalcDocument_2"), 2, 2, recalcServiceDocument);
}
