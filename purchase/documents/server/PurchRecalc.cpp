// The server's recalculation of a stored purchase document (usp_RecalcDocument's kind 0: srv_RecalcDocument_0) and
// of a stored global purchase invoice or credit memo (kinds 3 and 5: srv_RecalcDocument_3, srv_RecalcDocument_5),
// run after the client saved it. It computes every line and the header's totals again by the rules of the client's
// document recalculation, so the stored figures are the server's whatever the client sent
// (docs/purchase-calculations.md). The server code cannot include the client's: the rules are written twice and both
// are checked against the oracle (purchase/documents/tests/oracle/purch_oracle.py).
// Amounts are rounded half away from zero on the 15-significant-digit text of the scaled value.
#include "appserver/db/Database.h"
#include "appserver/db/DocumentRecalc.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QList>
#include <cmath>

namespace {

// The shared steps of the recalculations (appserver/db/DocumentRecalc.h) under this unit's short names.
constexpr auto ru = FifteenDigitRound;
constexpr auto dec = FifteenDigitDecimal;
constexpr auto sub = RecalcDifference;
constexpr auto num = RecalcNumber;
constexpr auto str = RecalcText;

using TPrecision = TRecalcPrecision;
using THeader = TRecalcHeader;

// ---- Kind 0: purchase documents ------------------------------------------------------------------------------------

struct TLine {
    QString id;
    int type = 1, ledger = 1;
    QString accountDimension;
    double qty = 0, qtyPerUnit = 1, price = 0, discount = 0, indirect = 0, vatPercent = 0;
    double oldValue = 0, base = 0, vatValue = 0, storedValueLcy = 0;
    double amount = 0, inv = 0, costAcy = 0, costLcy = 0, totalPrice = 0, value = 0, totalVat = 0, valueLcy = 0,
           vatLcy = 0, totalVatLcy = 0;
};

// The line-discount rule with its tail (unit cost, line total, VAT amounts) for a line in the header's price basis.
void computeLine(TLine &l, const THeader &h, const TPrecision &p)
{
    const bool gross = h.flag != 0;
    const long double v = 1.0L + (long double)l.vatPercent / 100.0L;
    const long double c = 1.0L + (long double)l.indirect / 100.0L;
    l.amount = 0;
    if (ru(l.qty, 5) != 0 && ru(l.price, p.PP) != 0 && ru(l.discount, p.PP) != 0)
        l.amount = gross ? ru((long double)ru(l.price / v, p.PP) * l.qty * l.discount / 100.0L, p.PP)
                         : ru((long double)l.qty * l.price * l.discount / 100.0L, p.PP);
    l.inv = 0;
    // Unit cost.
    const double d = l.qty == 0 ? 0.0 : ru(((long double)l.amount + l.inv) / l.qty, 5);
    const long double unitBase = gross ? (long double)ru(l.price / v, p.PP) : (long double)l.price;
    l.costAcy = ru(c * sub(unitBase, d), p.PA);
    if (l.ledger == 3) l.costAcy = double(l.costAcy * v);
    l.costLcy = !h.currency.isEmpty() && h.cf != 0 ? ru((long double)h.cf * l.costAcy, p.PA) : l.costAcy;
    // Line total.
    if (gross) {
        if (l.price != 0)
            l.totalPrice = ru(v * ru(sub((long double)l.qty * ru(l.price / v, p.PP), l.amount), p.PA), p.PA);
        else {
            l.oldValue = 0;
            l.totalPrice = ru(v * ru(sub((long double)l.qty * ru(l.vatValue / v, p.PP), l.amount), p.PP), p.PA);
        }
    } else if (l.price != 0)
        l.totalPrice = ru(sub((long double)l.qty * l.price, l.amount), p.PA);
    else
        l.totalPrice = ru(sub(((long double)l.vatValue + l.oldValue) * l.qty, l.amount), p.PA);
    // VAT amounts.
    if (ru(l.totalPrice, p.PA) == ru(l.inv, p.PA)) {
        l.value = l.base = l.vatValue = l.totalVat = l.valueLcy = l.vatLcy = l.totalVatLcy = 0;
        return;
    }
    l.value = l.oldValue;
    if (gross) {
        if (l.price != 0)
            l.value = l.vatPercent != 0 ? ru(sub(l.totalPrice, l.inv) / v, p.PA) : ru(sub(l.totalPrice, l.inv), p.PA);
    } else
        l.value = l.price != 0 ? ru(sub(l.totalPrice, l.inv), p.PA) : 0.0;
    if (ru(std::fabs(double(sub(l.oldValue, l.value))), p.PA) >= 0.01) l.base = l.value;
    l.valueLcy = ru((long double)h.cf * l.value, p.PA);
    if (l.price != 0) {
        l.vatLcy = ru((long double)l.vatPercent / 100.0L * l.valueLcy, p.PA);
        l.totalVatLcy = double(dec((long double)l.valueLcy + l.vatLcy));
    } else {
        l.vatLcy = ru((long double)h.cf * l.vatValue, p.PA);
        l.totalVatLcy = l.vatLcy;
    }
    l.vatValue = ru((long double)l.vatPercent / 100.0L * l.base, p.PA);
    l.totalVat = double(dec((long double)l.value + l.vatValue));
}

// The VAT groups by percent in the order of first use: the document's VAT is rounded once per group.
struct TGroups {
    QList<double> rates, bases;
    void add(double rate, double base)
    {
        for (int k = 0; k < rates.size(); ++k)
            if (rates[k] == rate) {
                bases[k] += base;
                return;
            }
        rates.append(rate);
        bases.append(base);
    }
    double vat(int PA) const
    {
        long double v = 0;
        for (int k = 0; k < rates.size(); ++k) v = dec(v + ru((long double)rates[k] * bases[k] / 100.0L, PA));
        return double(v);
    }
    double total() const
    {
        long double t = 0;
        for (double b : bases) t += b;
        return double(t);
    }
};

// The tables a stored document of kind 0 (purchase documents) or 8 (order buffers) keeps, the screens whose edit
// right its recalculation takes and the quantities whose base-unit twins its lines keep.
struct TStoredKind {
    const char *routine, *header, *lines;
    QList<int> forms;
    QList<const char *> quantities;
    const char *what;      // the document as a refusal names it
    bool buffer = false;   // an order buffer: its own VAT step, no local-currency remainder on a line
};

// The order buffer's own VAT step on a computed line: the value from the line total less the invoice discount on
// the header's price basis, the base the value, the local VAT from the local value; a line its invoice discount takes
// whole has every value figure 0.
void bufferVatAmounts(TLine &l, const THeader &h, const TPrecision &p)
{
    if (ru(l.totalPrice, p.PA) == ru(l.inv, p.PA)) {
        l.value = l.base = l.vatValue = l.totalVat = l.valueLcy = l.vatLcy = l.totalVatLcy = 0;
        return;
    }
    const long double rest = sub(l.totalPrice, l.inv);
    l.value = h.flag == 1 && l.vatPercent != 0 ? ru(rest / (1.0L + (long double)l.vatPercent / 100.0L), p.PA)
                                               : ru(rest, p.PA);
    l.valueLcy = ru((long double)h.cf * l.value, p.PA);
    l.vatLcy = ru((long double)l.vatPercent * l.valueLcy / 100.0L, p.PA);
    l.totalVatLcy = double(dec((long double)l.vatLcy + l.valueLcy));
    l.base = l.value;
    l.vatValue = ru((long double)l.vatPercent * l.value / 100.0L, p.PA);
    l.totalVat = double(dec((long double)l.vatValue + l.value));
}

// The purchase document screens whose edit right recalculates a document: the invoice, offer, debit memo and credit
// memo cards and the posting-group variants.
const QList<int> kPurchEditForms = {10011, 10061, 10071, 10081, 10181, 10211};

// srv_RecalcDocument_0(company, document): the stored purchase document recalculated and written back;
// srv_RecalcDocument_8 the same for an order buffer. A document the company does not have is an error; a document
// without lines gets zero totals.
SqlResult recalcStored(Database &db, const QList<Variant> &args, const TStoredKind &k)
{
    const QString routine = QString::fromLatin1(k.routine);
    const QString headerTable = QString::fromLatin1(k.header), lineTable = QString::fromLatin1(k.lines);
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, k.forms).company;
    const QString document = RoutineText(args, 1);
    if (k.buffer) {
        // A posted buffer keeps the figures it was posted with.
        const SqlResult posted = db.Query(
            QStringLiteral("SELECT DocumentNo FROM %1 WHERE Comp_Id = ?1 AND Id = ?2 AND Posted = 1").arg(headerTable),
            {Variant(company), Variant(document)});
        if (!posted.rows.isEmpty())
            throw ESqlError(QStringLiteral("Буфер %1 е осчетоводен: не се преизчислява.")
                                .arg(VarToStr(posted.rows[0][0]).trimmed()));
    }
    const THeader h = ReadRecalcHeader(db, routine, headerTable, company, document, QString::fromLatin1(k.what));
    const TPrecision p = ReadRecalcPrecision(db, company, 2);
    QList<TLine> lines = ReadRecalcLines<TLine>(
        db, lineTable,
        QStringLiteral("Id, Type, VATLedger, AccountDimension_Id, Quantity, QtyPerUnitOfMeasure, DirectUnitCost_ACY, "
                       "LineDiscount, IndirectCostPercent, VATPercent, TotalValue, VATBaseAmount, VATValue, "
                       "TotalValue_LCY"),
        company, document, [](TLine &l, const QList<Variant> &r) {
            l.type = int(num(r[1]));
            l.ledger = int(num(r[2]));
            l.accountDimension = str(r[3]);
            l.qty = num(r[4]);
            l.qtyPerUnit = r[5].IsNull() || num(r[5]) == 0 ? 1.0 : num(r[5]);
            l.price = num(r[6]);
            l.discount = num(r[7]);
            l.indirect = num(r[8]);
            l.vatPercent = num(r[9]);
            l.oldValue = num(r[10]);
            l.base = num(r[11]);
            l.vatValue = num(r[12]);
            l.storedValueLcy = num(r[13]);
        });
    TGroups groups;
    long double S = 0, L = 0;
    TRoundingLine largest;
    for (int i = 0; i < lines.size(); ++i) {
        TLine &l = lines[i];
        computeLine(l, h, p);
        if (k.buffer) bufferVatAmounts(l, h, p);
        largest.Offer(i, l.type, l.accountDimension, l.valueLcy);
        if (!k.buffer && ru(l.base, 2) != ru(l.value, 2))
            groups.add(l.vatPercent, l.base);
        else
            groups.add(l.vatPercent, l.value);
        S = dec(S + ru(l.value, p.PA));
        L = dec(L + ru(l.valueLcy, p.PA));
    }
    if (!lines.isEmpty() && !k.buffer) {
        const double D = ru(sub(ru(h.cf * S, p.PA), L), p.PA);
        if (D != 0) {
            int at = largest.At;
            // When no line qualifies, the client puts it on the line that was current when the document was saved:
            // the line whose stored local value carries it. A document stored otherwise puts it on the first line.
            if (at < 0)
                for (int i = 0; i < lines.size() && at < 0; ++i)
                    if (ru(sub(lines[i].storedValueLcy, (long double)lines[i].valueLcy + D), p.PA) == 0) at = i;
            TLine &l = lines[at >= 0 ? at : 0];
            l.valueLcy = double(dec((long double)l.valueLcy + D));
            l.totalVatLcy = double(dec((long double)l.valueLcy + l.vatLcy));
        }
    }
    const double V = groups.vat(p.PA);
    double totalValue = 0, totalValueLcy = 0, totalVat = V, totalVatLcy = ru((long double)h.cf * V, p.PA);
    if (S != 0) {
        totalValue = double(S);
        totalValueLcy = ru(h.cf * S, p.PA);
        totalVat = double(dec(S + V));
        totalVatLcy = double(dec((long double)totalValueLcy + ru((long double)h.cf * V, p.PA)));
    }
    for (int i = 0; i < lines.size(); ++i) {
        const TLine &l = lines[i];
        SqlParams values{Variant(company),      Variant(l.id),       Variant(i + 1),     Variant(h.flag),
                         Variant(l.amount),     Variant(l.inv),      Variant(l.costAcy), Variant(l.costLcy),
                         Variant(l.totalPrice), Variant(l.value),    Variant(l.base),    Variant(l.vatValue),
                         Variant(l.totalVat),   Variant(l.valueLcy), Variant(l.vatLcy),  Variant(l.totalVatLcy),
                         Variant(l.qtyPerUnit), Variant(document)};
        db.Query(QStringLiteral("UPDATE %1 SET Line_No = ?3, PriceIncludingVAT = ?4, "
                                "LineDiscountAmount = ?5, InvDiscAmount = ?6, UnitCost_ACY = ?7, UnitCost_LCY = ?8, "
                                "TotalPrice = ?9, TotalValue = ?10, VATBaseAmount = ?11, VATValue = ?12, "
                                "TotalVAT = ?13, TotalValue_LCY = ?14, VATValue_LCY = ?15, TotalVAT_LCY = ?16, "
                                "QtyPerUnitOfMeasure = ?17, DocumentType = (SELECT DocumentType FROM %2 "
                                "WHERE Comp_Id = ?1 AND Id = ?18) WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(lineTable, headerTable),
                 values);
        // The base-unit twins of the quantities.
        for (const char *q : k.quantities)
            db.Query(QStringLiteral("UPDATE %2 SET %1_Base = %1 * ?3 WHERE Comp_Id = ?1 AND Id = ?2")
                         .arg(QString::fromLatin1(q), lineTable),
                     {Variant(company), Variant(l.id), Variant(l.qtyPerUnit)});
    }
    db.Query(QStringLiteral("UPDATE %1 SET TotalValue = ?3, TotalValue_LCY = ?4, TotalVat = ?5, "
                            "TotalVAT_LCY = ?6, VatValue = ?7, VATValue_LCY = ?8 WHERE Comp_Id = ?1 AND Id = ?2")
                 .arg(headerTable),
             {Variant(company), Variant(document), Variant(totalValue), Variant(totalValueLcy), Variant(totalVat),
              Variant(totalVatLcy), Variant(V), Variant(ru((long double)h.cf * V, p.PA))});
    return SqlResult();
}

// ---- Kinds 3 and 5: global purchase invoices and credit memos ----------------------------------------------------

struct TGlobalLine {
    QString id;
    int ledger = 1;
    double qty = 0, price = 0, discount = 0, indirect = 0, vatPercent = 0, invDisc = 0;
    double oldValue = 0, base = 0;
    double amount = 0, cost = 0, costLcy = 0, totalPrice = 0, value = 0, vatValue = 0, totalVat = 0, valueLcy = 0,
           vatLcy = 0, totalVatLcy = 0;
};

// The global documents' line-discount rule and its shared tail (unit cost, line amount, VAT amounts), the price
// basis being the header's.
void computeGlobalLine(TGlobalLine &l, const THeader &h, const TPrecision &p)
{
    const int piv = h.flag;
    const long double v = 1.0L + (long double)l.vatPercent / 100.0L;
    l.amount = 0;
    if (ru(l.qty, 5) != 0 && ru(l.price, p.PP) != 0 && ru(l.discount, p.PP) != 0)
        l.amount = piv != 0 ? ru((long double)ru(l.price / v, p.PP) * l.qty * l.discount / 100.0L, p.PP)
                            : ru((long double)l.price * l.qty * l.discount / 100.0L, p.PP);
    const double net = ru(l.price / v, p.PP);
    const double d = l.qty == 0 ? 0.0 : ru(((long double)l.amount + l.invDisc) / l.qty, 5);
    l.cost = ru((1.0L + (long double)l.indirect / 100.0L) * sub(piv != 0 ? net : l.price, d), p.PP);
    if (l.ledger == 3) l.cost = double(l.cost * v);
    l.costLcy = !h.currency.isEmpty() && h.cf != 0 ? ru((long double)h.cf * l.cost, p.PP) : l.cost;
    l.totalPrice = piv != 0 ? ru(v * ru(sub((long double)l.qty * net, l.amount), p.PA), p.PA)
                            : ru(sub((long double)l.qty * l.price, l.amount), p.PA);
    l.value = piv == 1 && l.vatPercent != 0 ? ru(l.totalPrice / v, p.PA) : ru(l.totalPrice, p.PA);
    l.valueLcy = ru((long double)h.cf * l.value, p.PA);
    l.vatLcy = ru((long double)l.valueLcy * l.vatPercent / 100.0L, p.PA);
    l.totalVatLcy = double(dec((long double)l.valueLcy + l.vatLcy));
    if (ru(std::fabs(double(sub(l.oldValue, l.value))), p.PA) >= 0.01) l.base = l.value;
    l.vatValue = ru((long double)l.base * l.vatPercent / 100.0L, p.PA);
    l.totalVat = double(dec((long double)l.value + l.vatValue));
}

SqlResult recalcGlobalPurchDocument(Database &db, const QList<Variant> &args, int kind)
{
    const QString routine = QStringLiteral("srv_RecalcDocument_%1").arg(kind);
    // The global purchase documents are edited on the purchase document screens.
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, kPurchEditForms).company;
    const QString document = RoutineText(args, 1);
    // Kind 3 the global purchase invoices (DocumentType 0), kind 5 the global purchase credit memos (1).
    const THeader h = ReadRecalcHeader(db, routine, QStringLiteral("D_GlobalPurchHeader"), company, document,
                                       kind == 3 ? QStringLiteral("global purchase invoice")
                                                 : QStringLiteral("global purchase credit memo"),
                                       QStringLiteral(" AND DocumentType = %1").arg(kind == 3 ? 0 : 1));
    const TPrecision p = ReadRecalcPrecision(db, company, 2);
    const bool hasInvDisc = !db.Query(QStringLiteral("SELECT 1 FROM pragma_table_info('D_GlobalPurchLine') "
                                                     "WHERE name = 'Inv_DiscountAmount'"))
                                 .rows.isEmpty();
    QList<TGlobalLine> lines = ReadRecalcLines<TGlobalLine>(
        db, QStringLiteral("D_GlobalPurchLine"),
        QStringLiteral("Id, VATLedger, Quantity, DirectUnitCost, LineDiscount_Percent, IndirectCost_percent, "
                       "VATPercent, TotalValue, VATBaseAmount, ") +
            (hasInvDisc ? QStringLiteral("Inv_DiscountAmount") : QStringLiteral("0")),
        company, document, [](TGlobalLine &l, const QList<Variant> &r) {
            l.ledger = int(num(r[1]));
            l.qty = num(r[2]);
            l.price = num(r[3]);
            l.discount = num(r[4]);
            l.indirect = num(r[5]);
            l.vatPercent = num(r[6]);
            l.oldValue = num(r[7]);
            l.base = num(r[8]);
            l.invDisc = num(r[9]);
        });
    TGroups groups;
    long double S = 0;
    for (TGlobalLine &l : lines) {
        computeGlobalLine(l, h, p);
        groups.add(l.vatPercent, ru(l.base, 2) != ru(l.value, 2) ? l.base : l.value);
        S = dec(S + ru(l.value, p.PA));
    }
    const double V = groups.vat(p.PA);
    double totalValue = 0, totalValueLcy, totalVat = V, totalVatLcy;
    if (S != 0) {
        totalValue = double(S);
        totalValueLcy = ru(h.cf * S, p.PA);
        totalVat = double(dec(S + V));
        totalVatLcy = double(dec((long double)totalValueLcy + ru((long double)h.cf * V, p.PA)));
    } else {
        const long double bases = groups.total();
        totalValueLcy = ru(h.cf * bases, p.PA);
        totalVatLcy = ru(h.cf * dec(bases + V), p.PA);
    }
    for (int i = 0; i < lines.size(); ++i) {
        const TGlobalLine &l = lines[i];
        db.Query(QStringLiteral("UPDATE D_GlobalPurchLine SET Line_No = ?3, PriceIncludingVat = ?4, "
                                "LineDiscountAmount = ?5, UnitCost = ?6, UnitCost_LCY = ?7, TotalPrice = ?8, "
                                "TotalValue = ?9, VATBaseAmount = ?10, VATValue = ?11, TotalVAT = ?12, "
                                "TotalValue_LCY = ?13, VATValue_LCY = ?14, TotalVAT_LCY = ?15 "
                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(l.id), Variant(i + 1), Variant(h.flag), Variant(l.amount), Variant(l.cost),
                  Variant(l.costLcy), Variant(l.totalPrice), Variant(l.value), Variant(l.base), Variant(l.vatValue),
                  Variant(l.totalVat), Variant(l.valueLcy), Variant(l.vatLcy), Variant(l.totalVatLcy)});
    }
    db.Query(QStringLiteral("UPDATE D_GlobalPurchHeader SET TotalValue = ?3, TotalValue_LCY = ?4, TotalVat = ?5, "
                            "TotalVAT_LCY = ?6, VatValue = ?7, VATValue_LCY = ?8 WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(company), Variant(document), Variant(totalValue), Variant(totalValueLcy), Variant(totalVat),
              Variant(totalVatLcy), Variant(V), Variant(ru((long double)h.cf * V, p.PA))});
    return SqlResult();
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_RecalcDocument_0"), 2, 2, [](Database &db, const QList<Variant> &args) {
        return recalcStored(
            db, args,
            {"srv_RecalcDocument_0",
             "D_PurchHeader",
             "D_PurchaseLine",
             kPurchEditForms + QList<int>{10201},
             {"Quantity", "ReceivedQty", "QtyToReceive", "InvoicedQty", "QtyToInvoice", "QtyRcdNotInvoiced"},
             "purchase document"});
    });
    registry.AddProcedure(QStringLiteral("srv_RecalcDocument_8"), 2, 2, [](Database &db, const QList<Variant> &args) {
        return recalcStored(db, args,
                            {"srv_RecalcDocument_8",
                             "D_PurchOrderBufHeader",
                             "D_PurchOrderBufLine",
                             {10501, 10500},
                             {"Quantity"},
                             "purchase order buffer",
                             true});
    });
    registry.AddProcedure(QStringLiteral("srv_RecalcDocument_3"), 2, 2, [](Database &db, const QList<Variant> &args) {
        return recalcGlobalPurchDocument(db, args, 3);
    });
    registry.AddProcedure(QStringLiteral("srv_RecalcDocument_5"), 2, 2, [](Database &db, const QList<Variant> &args) {
        return recalcGlobalPurchDocument(db, args, 5);
    });
}
