// The server's recalculation of a stored sale document (usp_RecalcDocument's kind 1: srv_RecalcDocument_1), run
// after the client saved it and before it is posted. It computes every line and the header's totals again by the
// same rules as the client's document recalculation, so the stored figures are the server's whatever the client
// sent (docs/sale-calculations.md):
// - each line's unit price is brought to the header's price basis (PriceIncludingVAT), its discount capped at 100 %,
//   its discount amount (price decimals), net unit values, line total, net value, VAT base (a base corrected by
//   hand stays while the net value stays), VAT and local-currency amounts computed; lines are renumbered 1..n;
// - the document's VAT is rounded once per VAT rate on the rate's summed base;
// - the rounding difference of the currency conversion goes to the line of the largest local value (not an item
//   charge, not an advance-payment deduction; the first line when none qualifies).
// Kinds 4 and 6 recalculate the global sale invoices and credit memos (srv_RecalcDocument_4, _6) the same way: each
// line by its rule, the header's totals from the VAT groups.
// Amounts are rounded half away from zero on the 15-significant-digit text of the scaled value.
#include "appserver/db/Database.h"
#include "appserver/db/DocumentRecalc.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <cmath>

namespace {

// The shared steps of the recalculations (appserver/db/DocumentRecalc.h) under this unit's short names.
constexpr auto roundHalfUp = FifteenDigitRound;
constexpr auto dec = FifteenDigitDecimal;
constexpr auto sub = RecalcDifference;
constexpr auto num = RecalcNumber;

struct TLine {
    QString id;
    int lineNo = 0, type = 1;
    bool ownFlagNull = true;
    int ownFlag = 0;
    QString accountDimension;
    double qty = 0, unitPrice = 0, originalPrice = 0, lineDiscount = 0, invDisc = 0, vatPercent = 0;
    double oldTotalValue = 0, vatBase = 0;
    // Results.
    double lineDiscountAmount = 0, unitCostAcy = 0, unitCostLcy = 0, totalPrice = 0, totalValue = 0, vatValue = 0,
           totalVat = 0, totalValueLcy = 0, vatValueLcy = 0, totalVatLcy = 0, unitPriceLcy = 0;
};

struct TDocFigures {
    double totalValue = 0, totalValueLcy = 0, vatValue = 0, vatValueLcy = 0, totalVat = 0, totalVatLcy = 0;
};

// One line by the line-discount rule: the discount amount from the percent, then unit values, total, VAT.
void computeLine(TLine &l, bool headerGross, bool foreign, double cf, int PA, int PP)
{
    const long double v = 1.0L + (long double)l.vatPercent / 100.0L;
    if (l.lineDiscount > 100) l.lineDiscount = 100;
    l.lineDiscountAmount = 0;
    if (roundHalfUp(l.qty, 5) != 0 && roundHalfUp(l.unitPrice, PP) != 0 && roundHalfUp(l.lineDiscount, PP) != 0)
        l.lineDiscountAmount = headerGross
            ? roundHalfUp((long double)l.unitPrice / v * l.qty * l.lineDiscount / 100.0L, PP)
            : roundHalfUp((long double)l.unitPrice * l.qty * l.lineDiscount / 100.0L, PP);
    l.invDisc = 0;
    // Net unit values.
    const double d = l.qty == 0 ? 0.0 : roundHalfUp(((long double)l.lineDiscountAmount + l.invDisc) / l.qty, 5);
    if (headerGross)
        l.unitCostAcy = roundHalfUp(sub(roundHalfUp(l.unitPrice / v, PP), d), PA);
    else
        l.unitCostAcy = roundHalfUp(sub(l.unitPrice, d), PA);
    l.unitCostLcy = foreign && cf != 0 ? roundHalfUp((long double)l.unitCostAcy * cf, PA) : l.unitCostAcy;
    // Line total.
    if (headerGross) {
        const double net = roundHalfUp(l.unitPrice / v, PP);
        const double t = roundHalfUp(sub((long double)l.qty * net, l.lineDiscountAmount), PA);
        l.totalPrice = roundHalfUp(v * t, PA);
    } else
        l.totalPrice = roundHalfUp(sub((long double)l.qty * l.unitPrice, l.lineDiscountAmount), PA);
    // Values and VAT.
    if (roundHalfUp(l.totalPrice, PA) == roundHalfUp(l.invDisc, PA)) {
        l.totalValue = l.vatBase = l.vatValue = l.totalVat = l.totalValueLcy = l.vatValueLcy = l.totalVatLcy = 0;
        return;
    }
    if (headerGross && l.vatPercent != 0 && !l.ownFlagNull && l.ownFlag == 1)
        l.totalValue = roundHalfUp(sub(l.totalPrice, l.invDisc) / v, PA);
    else
        l.totalValue = roundHalfUp(sub(l.totalPrice, l.invDisc), PA);
    if (roundHalfUp(fabsl(sub(l.oldTotalValue, l.totalValue)), PA) >= 0.01) l.vatBase = l.totalValue;
    l.vatValue = roundHalfUp((long double)l.vatPercent / 100.0L * l.vatBase, PA);
    l.totalVat = l.totalValue + l.vatValue;
    l.totalValueLcy = roundHalfUp((long double)cf * l.totalValue, PA);
    l.vatValueLcy = roundHalfUp((long double)l.vatBase * cf * l.vatPercent / 100.0L, PA);
    l.totalVatLcy = l.totalValueLcy + l.vatValueLcy;
}

// srv_RecalcDocument_1(company, document): the stored sale document recalculated and written back. A document the
// company does not have is an error; a document without lines gets zero totals.
// The tables and the rule of one kind: the sale documents (kind 1), the order buffers (kind 7: the currency's
// rounding difference stays where it falls, no line takes it, and a line's VAT is grouped from its value).
struct TSaleRecalcKind {
    const char *routine, *header, *lines, *what;
    QList<int> forms;
    bool moveRounding;
};

SqlResult recalcSaleKind(Database &db, const QList<Variant> &args, const TSaleRecalcKind &kind)
{
    const QString routine = QString::fromLatin1(kind.routine);
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, kind.forms).company;
    const QString document = RoutineText(args, 1);
    const QString headerTable = QString::fromLatin1(kind.header), lineTable = QString::fromLatin1(kind.lines);
    const TRecalcHeader h =
        ReadRecalcHeader(db, routine, headerTable, company, document, QString::fromLatin1(kind.what));
    const TRecalcPrecision p = ReadRecalcPrecision(db, company, 4);
    const int PA = p.PA, PP = p.PP;
    const int headerFlag = h.flag;
    const bool headerGross = headerFlag == 1;
    const QString currency = h.currency;
    const double cf = h.cf;

    QList<TLine> lines = ReadRecalcLines<TLine>(
        db, lineTable,
        QStringLiteral("Id, Line_No, Type, PriceIncludingVAT, %1, Quantity, UnitPrice, OriginalPrice, "
                       "LineDiscount, InvDiscAmount, VATPercent, TotalValue, VATBaseAmount, UnitPrice_LCY")
            .arg(kind.moveRounding ? QStringLiteral("AccountDimension_Id") : QStringLiteral("NULL")),
        company, document, [&](TLine &l, const QList<Variant> &r) {
            l.lineNo = int(num(r[1]));
            l.type = int(num(r[2]));
            l.ownFlagNull = r[3].IsNull();
            l.ownFlag = l.ownFlagNull ? 0 : int(num(r[3]));
            l.accountDimension = r[4].IsNull() ? QString() : r[4].ToString();
            l.qty = num(r[5]);
            l.unitPrice = num(r[6]);
            l.originalPrice = num(r[7]);
            l.lineDiscount = num(r[8]);
            l.invDisc = num(r[9]);
            l.vatPercent = num(r[10]);
            l.oldTotalValue = num(r[11]);
            l.vatBase = num(r[12]);
            // A line stored with its local price only (written by a program that knows no document currency) is
            // priced from it.
            if (l.unitPrice == 0 && num(r[13]) != 0) {
                l.unitPrice = roundHalfUp((long double)num(r[13]) / (currency.isEmpty() || cf == 0 ? 1.0 : cf), PP);
                if (l.originalPrice == 0) l.originalPrice = l.unitPrice;
            }
        });

    // The price basis of each line first: a line whose own flag differs from the header's is converted.
    for (TLine &l : lines) {
        if (!l.ownFlagNull && l.ownFlag == headerFlag) continue;
        // A line without a price basis of its own is in the header's: it takes the flag, its price stays.
        if (l.ownFlagNull) {
            l.ownFlagNull = false;
            l.ownFlag = headerFlag;
            continue;
        }
        const bool followed = l.unitPrice == l.originalPrice;
        const bool wasGross = !l.ownFlagNull && l.ownFlag == 1;
        const long double v = 1.0L + (long double)l.vatPercent / 100.0L;
        l.unitPrice = wasGross && headerFlag == 0 ? roundHalfUp(l.unitPrice / v, PP) : roundHalfUp(l.unitPrice * v, PP);
        if (followed) l.originalPrice = l.unitPrice;
        l.ownFlagNull = false;
        l.ownFlag = headerFlag;
    }

    // The lines, the VAT groups by rate (in the order of first use) and the sums.
    QList<double> groupRates;
    QList<double> groupBase, groupBaseLcy;
    double sumTV = 0, sumLCY = 0;
    TRoundingLine largest;
    for (int i = 0; i < lines.size(); ++i) {
        TLine &l = lines[i];
        l.lineNo = i + 1;
        computeLine(l, headerGross, !currency.isEmpty(), cf, PA, PP);
        largest.Offer(i, l.type, l.accountDimension, l.totalValueLcy);
        int g = -1;
        for (int k = 0; k < groupRates.size(); ++k)
            if (groupRates[k] == l.vatPercent) g = k;
        if (g < 0) {
            groupRates.append(l.vatPercent);
            groupBase.append(0);
            groupBaseLcy.append(0);
            g = int(groupRates.size()) - 1;
        }
        // A sale document's line with a VAT base of its own enters its group with that base; an order buffer's
        // enters with its value.
        double base = l.totalValue, baseLcy = l.totalValueLcy;
        if (kind.moveRounding && roundHalfUp(l.vatBase, 2) != roundHalfUp(l.totalValue, 2)) {
            base = l.vatBase;
            baseLcy = cf * l.vatBase;
        }
        groupBase[g] += base;
        groupBaseLcy[g] += baseLcy;
        sumTV += roundHalfUp(l.totalValue, PA);
        sumLCY += roundHalfUp(l.totalValueLcy, PA);
        l.unitPriceLcy = roundHalfUp((long double)l.unitPrice * (currency.isEmpty() ? 1.0 : cf), PP);
    }
    if (kind.moveRounding && !lines.isEmpty()) {
        const double diff = roundHalfUp(sub(roundHalfUp((long double)cf * sumTV, PA), sumLCY), PA);
        if (diff != 0) {
            TLine &l = lines[largest.At >= 0 ? largest.At : 0];
            l.totalValueLcy = l.totalValueLcy + diff;
            l.totalVatLcy = l.totalValueLcy + l.vatValueLcy;
        }
    }
    double vat = 0;
    for (int k = 0; k < groupRates.size(); ++k)
        vat += roundHalfUp((long double)groupRates[k] * groupBase[k] / 100.0L, PA);
    TDocFigures f;
    const double V = vat;
    if (sumTV != 0) {
        f.totalValue = sumTV;
        f.totalValueLcy = roundHalfUp((long double)cf * sumTV, PA);
        f.totalVat = f.totalValue + V;
        f.totalVatLcy = f.totalValueLcy + roundHalfUp((long double)cf * V, PA);
    } else {
        f.totalVat = V;
        f.totalVatLcy = roundHalfUp((long double)cf * V, PA);
    }
    f.vatValue = V;
    f.vatValueLcy = roundHalfUp((long double)cf * V, PA);

    for (const TLine &l : lines)
        db.Query(QStringLiteral("UPDATE %1 SET Line_No = ?3, PriceIncludingVAT = ?4, UnitPrice = ?5, "
                                "OriginalPrice = ?6, LineDiscount = ?7, LineDiscountAmount = ?8, InvDiscAmount = ?9, "
                                "UnitCost_ACY = ?10, UnitCost_LCY = ?11, TotalPrice = ?12, TotalValue = ?13, "
                                "VATBaseAmount = ?14, VATValue = ?15, TotalVAT = ?16, TotalValue_LCY = ?17, "
                                "VatValue_LCY = ?18, TotalVAT_LCY = ?19, UnitPrice_LCY = ?20 "
                                "WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(lineTable),
                 {Variant(company),         Variant(l.id),
                  Variant(l.lineNo),        Variant(l.ownFlag),
                  Variant(l.unitPrice),     Variant(l.originalPrice),
                  Variant(l.lineDiscount),  Variant(l.lineDiscountAmount),
                  Variant(l.invDisc),       Variant(l.unitCostAcy),
                  Variant(l.unitCostLcy),   Variant(l.totalPrice),
                  Variant(l.totalValue),    Variant(l.vatBase),
                  Variant(l.vatValue),      Variant(l.totalVat),
                  Variant(l.totalValueLcy), Variant(l.vatValueLcy),
                  Variant(l.totalVatLcy),   Variant(l.unitPriceLcy)});
    db.Query(QStringLiteral("UPDATE %1 SET TotalValue = ?3, TotalValue_LCY = ?4, TotalVat = ?5, "
                            "TotalVAT_LCY = ?6, VatValue = ?7, VATValue_LCY = ?8 WHERE Comp_Id = ?1 AND Id = ?2")
                 .arg(headerTable),
             {Variant(company), Variant(document), Variant(f.totalValue), Variant(f.totalValueLcy), Variant(f.totalVat),
              Variant(f.totalVatLcy), Variant(f.vatValue), Variant(f.vatValueLcy)});
    return SqlResult();
}

// The VAT totals of a global document: one group a VAT rate, in the order of first use, each group's VAT rounded
// once on its summed net value; the local-currency totals converted from the document's.
struct TVatGroups {
    QList<double> rates;
    QList<long double> values;
    void add(double rate, double value)
    {
        const qsizetype at = rates.indexOf(rate);
        if (at < 0) {
            rates.append(rate);
            values.append(dec(value));
        } else
            values[at] = dec(values[at] + value);
    }
    long double totalValue() const
    {
        long double t = 0;
        for (long double v : values) t = dec(t + v);
        return t;
    }
    double vat(int PA) const
    {
        long double t = 0;
        for (qsizetype k = 0; k < rates.size(); ++k)
            t = dec(t + roundHalfUp((long double)rates[k] * values[k] / 100.0L, PA));
        return double(t);
    }
};

// A line of the global documents' line rule: the discount amount from the percent (not capped), the unit values to
// the price decimals, the line total in the header's price basis, the VAT base always the net value, the local VAT
// from the local net value.
void computeGlobalLine(TLine &l, bool headerGross, bool foreign, double cf, int PA, int PP)
{
    const long double v = 1.0L + (long double)l.vatPercent / 100.0L;
    const double net = headerGross ? roundHalfUp(l.unitPrice / v, PP) : l.unitPrice;
    l.lineDiscountAmount = 0;
    if (roundHalfUp(l.qty, 5) != 0 && roundHalfUp(l.unitPrice, PP) != 0 && roundHalfUp(l.lineDiscount, PP) != 0)
        l.lineDiscountAmount = roundHalfUp(
            (headerGross ? l.unitPrice / v : (long double)l.unitPrice) * l.qty * l.lineDiscount / 100.0L, PP);
    l.invDisc = 0;
    const double d = l.qty == 0 ? 0.0 : roundHalfUp(((long double)l.lineDiscountAmount + l.invDisc) / l.qty, 5);
    l.unitCostAcy = roundHalfUp(sub(net, d), PP);
    l.unitCostLcy = foreign && cf != 0 ? roundHalfUp((long double)l.unitCostAcy * cf, PP) : l.unitCostAcy;
    l.totalPrice = headerGross
        ? roundHalfUp(v * roundHalfUp(sub((long double)l.qty * net, l.lineDiscountAmount), PA), PA)
        : roundHalfUp(sub((long double)l.unitPrice * l.qty, l.lineDiscountAmount), PA);
    if (roundHalfUp(l.totalPrice, PA) == roundHalfUp(l.invDisc, PA)) {
        l.totalValue = l.vatBase = l.vatValue = l.totalVat = l.totalValueLcy = l.vatValueLcy = l.totalVatLcy = 0;
        return;
    }
    l.totalValue = headerGross && l.vatPercent != 0 ? roundHalfUp(sub(l.totalPrice, l.invDisc) / v, PA)
                                                    : roundHalfUp(sub(l.totalPrice, l.invDisc), PA);
    l.vatBase = l.totalValue;
    l.vatValue = roundHalfUp((long double)l.vatPercent * l.totalValue / 100.0L, PA);
    l.totalVat = double(dec((long double)l.totalValue + l.vatValue));
    l.totalValueLcy = roundHalfUp((long double)cf * l.totalValue, PA);
    l.vatValueLcy = roundHalfUp((long double)l.vatPercent / 100.0L * l.totalValueLcy, PA);
    l.totalVatLcy = double(dec((long double)l.totalValueLcy + l.vatValueLcy));
}

// The recalculation of a stored global sale document: kind 4 the global sale invoices (D_GlobalSaleHeader/Line),
// each line by the sale-line rule of the sale documents; kind 6 the global sale credit memos
// (D_GlobalSaleCrMemoHeader/Line), each line by the global documents' line rule. Lines are renumbered 1..n in
// stored order; the header's totals come from the VAT groups: net value, VAT per rate, both converted with the
// header's currency factor. Refused, with nothing written: a document the company does not have, a posted one, a
// foreign-currency document with a factor of 0, a database without the tables.
SqlResult recalcGlobalSaleDocument(Database &db, const QList<Variant> &args, int kind)
{
    const QString routine = QStringLiteral("srv_RecalcDocument_%1").arg(kind);
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {10710, 10711}).company;
    const QString document = RoutineText(args, 1);
    const bool invoice = kind == 4;
    const QString header = invoice ? QStringLiteral("D_GlobalSaleHeader") : QStringLiteral("D_GlobalSaleCrMemoHeader");
    const QString lineTable = invoice ? QStringLiteral("D_GlobalSaleLine") : QStringLiteral("D_GlobalSaleCrMemoLine");
    const QString what = invoice ? QStringLiteral("global sale invoice") : QStringLiteral("global sale credit memo");
    if (!DatabaseHasTable(db, header) || !DatabaseHasTable(db, lineTable))
        throw ESqlError(QStringLiteral("%1: the database keeps no %2s").arg(routine, what));
    const SqlResult head = db.Query(QStringLiteral("SELECT PriceIncludingVAT, Currency_Id, CurrencyFactor, "
                                                   "GlobDocIsPosted FROM %1 WHERE Comp_Id = ?1 AND Id = ?2")
                                        .arg(header),
                                    {Variant(company), Variant(document)});
    if (head.rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: company %2 has no %3 \"%4\"").arg(routine, company, what, document));
    if (int(num(head.rows[0][3])) == 1)
        throw ESqlError(
            QStringLiteral("%1: the %2 \"%3\" is posted; it was left as it is").arg(routine, what, document));
    const TRecalcPrecision p = ReadRecalcPrecision(db, company, 4);
    const int PA = p.PA, PP = p.PP;
    const bool headerGross = int(num(head.rows[0][0])) == 1;
    const QString currency = head.rows[0][1].IsNull() ? QString() : head.rows[0][1].ToString().trimmed();
    const double cf = num(head.rows[0][2]);
    if (!currency.isEmpty() && cf == 0)
        throw ESqlError(
            QStringLiteral("%1: the %2 \"%3\" in currency %4 has a currency factor of 0; it was left as it is")
                .arg(routine, what, document, currency));

    const SqlResult rows = RecalcLineRows(db, lineTable,
                                          QStringLiteral("Id, PriceIncludingVAT, Quantity, UnitPrice, LineDiscount, "
                                                         "VATPercent, TotalValue, VATBaseAmount"),
                                          company, document);
    QList<TLine> lines;
    lines.reserve(rows.rows.size());
    TVatGroups groups;
    for (const auto &r : rows.rows) {
        TLine l;
        l.id = r[0].ToString();
        l.lineNo = int(lines.size()) + 1;
        l.ownFlagNull = r[1].IsNull();
        l.ownFlag = l.ownFlagNull ? 0 : int(num(r[1]));
        l.qty = num(r[2]);
        l.unitPrice = num(r[3]);
        l.lineDiscount = num(r[4]);
        l.vatPercent = num(r[5]);
        l.oldTotalValue = num(r[6]);
        l.vatBase = num(r[7]);
        if (invoice)
            computeLine(l, headerGross, !currency.isEmpty(), cf, PA, PP);
        else
            computeGlobalLine(l, headerGross, !currency.isEmpty(), cf, PA, PP);
        groups.add(l.vatPercent, l.totalValue);
        lines.append(l);
    }
    const long double totalValue = groups.totalValue();
    const double vat = groups.vat(PA);
    const double totalValueLcy = roundHalfUp((long double)cf * totalValue, PA);
    const double vatLcy = roundHalfUp((long double)cf * vat, PA);

    for (const TLine &l : lines)
        db.Query(QStringLiteral("UPDATE %1 SET Line_No = ?3, LineDiscount = ?4, LineDiscountAmount = ?5, "
                                "InvDiscAmount = ?6, UnitCost_ACY = ?7, UnitCost_LCY = ?8, TotalPrice = ?9, "
                                "TotalValue = ?10, VATBaseAmount = ?11, VATValue = ?12, TotalVAT = ?13, "
                                "TotalValue_LCY = ?14, VatValue_LCY = ?15, TotalVAT_LCY = ?16 "
                                "WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(lineTable),
                 {Variant(company), Variant(l.id), Variant(l.lineNo), Variant(l.lineDiscount),
                  Variant(l.lineDiscountAmount), Variant(l.invDisc), Variant(l.unitCostAcy), Variant(l.unitCostLcy),
                  Variant(l.totalPrice), Variant(l.totalValue), Variant(l.vatBase), Variant(l.vatValue),
                  Variant(l.totalVat), Variant(l.totalValueLcy), Variant(l.vatValueLcy), Variant(l.totalVatLcy)});
    db.Query(QStringLiteral("UPDATE %1 SET TotalValue = ?3, VatValue = ?4, TotalVat = ?5, TotalValue_LCY = ?6, "
                            "VATValue_LCY = ?7, TotalVAT_LCY = ?8 WHERE Comp_Id = ?1 AND Id = ?2")
                 .arg(header),
             {Variant(company), Variant(document), Variant(double(totalValue)), Variant(vat),
              Variant(double(dec(totalValue + vat))), Variant(totalValueLcy), Variant(vatLcy),
              Variant(double(dec((long double)totalValueLcy + vatLcy)))});
    return SqlResult();
}

}   // namespace

void RegisterSaleRecalcRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("srv_RecalcDocument_1"), 2, 2, [](Database &db, const QList<Variant> &args) {
        return recalcSaleKind(
            db, args, {"srv_RecalcDocument_1", "D_SaleHeader", "D_SaleLine", "sale document", {10110, 10111}, true});
    });
    registry.AddProcedure(QStringLiteral("srv_RecalcDocument_7"), 2, 2, [](Database &db, const QList<Variant> &args) {
        return recalcSaleKind(db, args,
                              {"srv_RecalcDocument_7",
                               "D_SaleOrderBufHeader",
                               "D_SaleOrderBufLine",
                               "order buffer",
                               {10550, 10551},
                               false});
    });
    registry.AddProcedure(QStringLiteral("srv_RecalcDocument_4"), 2, 2, [](Database &db, const QList<Variant> &args) {
        return recalcGlobalSaleDocument(db, args, 4);
    });
    registry.AddProcedure(QStringLiteral("srv_RecalcDocument_6"), 2, 2, [](Database &db, const QList<Variant> &args) {
        return recalcGlobalSaleDocument(db, args, 6);
    });
}
