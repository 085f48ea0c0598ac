/*
 * Recalculates a job line in place: a caller sets one field and then calls the matching rule,
 * which reads the record and writes what follows from it. Quantity and price changes put quantity
 * times unit price into TotalPrice, and AmountsOf then turns that into net, VAT and gross through
 * CalcTotalAmounts. Nothing is remembered between calls, so a rule that needs a former value takes
 * it as a parameter or works it out from fields not yet updated. The code and VAT group rules also
 * ask the server through DM.
 */
#include "job/lines/JobLineRules.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"

namespace JobLineRules {

namespace {
double get(TDataSet *line, const char *name)
{
    TField *f = line->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
void put(TDataSet *line, const char *name, double value)
{
    if (TField *f = line->FindField(QString::fromLatin1(name))) f->SetAsFloat(value);
}
}   // namespace

// The discount comes off the line amount for the net, but off the unit price for the returned
// totalPrice, so the two can differ: 10 at 1.24 less 10 % gives a net of 12.40 - 1.24 = 11.16 and
// a totalPrice of (1.24 - 0.12) * 10 = 11.20.
void CalcTotalAmounts(TAmounts &a, int precision)
{
    if (a.discount == 100) {
        a.totalValue = a.vatValue = a.totalVAT = 0;
        return;
    }
    const double d = RoundUp(static_cast<long double>(a.totalPrice) * a.discount / 100, precision);
    // A price with VAT has the VAT divided out: 36 at 20 % gives a net of 30, and the VAT is then
    // taken from the rounded net.
    if (a.priceIncludingVAT && a.vatPercent != 0)
        a.totalValue = RoundUp((static_cast<long double>(a.totalPrice) - d) / (a.vatPercent / 100 + 1), precision);
    else
        a.totalValue = RoundUp(static_cast<long double>(a.totalPrice) - d, precision);
    a.vatValue = RoundUp(static_cast<long double>(a.totalValue) * a.vatPercent / 100, precision);
    a.totalVAT = a.totalValue + a.vatValue;
    // Comes last because the steps above need totalPrice before the discount.
    a.totalPrice =
        (a.unitPrice - RoundUp(static_cast<long double>(a.unitPrice) * a.discount / 100, precision)) * a.quantity;
}

// Only the clock counts, not the date or the seconds, so a finish after midnight is earlier than
// its start and gives -1. From 08:40 to 10:00 is 80 minutes: one whole hour and 20 left, so 1.5.
double HoursWorked(const TDateTime &start, const TDateTime &finish)
{
    const int s = HourOf(start) * 60 + MinuteOf(start), f = HourOf(finish) * 60 + MinuteOf(finish);
    if (s > f) return -1;
    const int minutes = f - s, rest = minutes % 60;
    double hours = minutes / 60;
    if (rest >= 46)
        hours += 1;
    else if (rest >= 31)
        hours += 0.75;
    else if (rest >= 16)
        hours += 0.5;
    else if (rest >= 5)
        hours += 0.25;
    return hours;
}

// TotalPrice must hold the undiscounted amount on entry, as it is overwritten with the discounted
// one. Called twice in a row on 100 less 10 %, it would give a net of 90 and then 81.
void AmountsOf(TDataSet *line, int precision)
{
    TAmounts a;
    a.quantity = get(line, "Quantity");
    a.unitPrice = get(line, "UnitPrice");
    a.discount = get(line, "Discount");
    a.vatPercent = get(line, "VATPercent");
    a.priceIncludingVAT = get(line, "PriceIncludingVAT") == 1;
    a.totalPrice = get(line, "TotalPrice");
    CalcTotalAmounts(a, precision);
    // At 100 % TotalPrice keeps quantity times price, while the net, VAT and gross are 0.
    if (a.discount != 100) put(line, "TotalPrice", a.totalPrice);
    put(line, "TotalValue", a.totalValue);
    put(line, "VATValue", a.vatValue);
    put(line, "TotalVAT", a.totalVAT);
}

void ValueFieldsChanged(TDataSet *line, int precision)
{
    const double q = get(line, "Quantity");
    put(line, "Quantity_Base", q * get(line, "QtyPerUnit"));
    put(line, "TotalCost", q * get(line, "UnitCost"));
    put(line, "TotalPrice", q * get(line, "UnitPrice"));
    AmountsOf(line, precision);
}

void PriceChanged(TDataSet *line, int precision)
{
    put(line, "TotalPrice", get(line, "Quantity") * get(line, "UnitPrice"));
    AmountsOf(line, precision);
}

// QtyPerUnit already holds the new factor, so the old one is recovered from Quantity_Base, which
// must not have been recalculated yet. With base 2, quantity 2 and a new factor of 12, a cost of
// 1.5 becomes 1.5 / 1 * 12 = 18.
void UnitFactorChanged(TDataSet *line, int precision)
{
    const double factor = get(line, "QtyPerUnit"), q = get(line, "Quantity");
    if (factor == 0 || q == 0) return;
    const double old = get(line, "Quantity_Base") / q;
    if (old == 0) return;
    put(line, "UnitCost", get(line, "UnitCost") / old * factor);
    put(line, "UnitPrice", get(line, "UnitPrice") / old * factor);
    PriceChanged(line, precision);
}

// PriceIncludingVAT must already hold the new basis, since it picks the direction: at 20 % a price
// of 10 becomes 12 with VAT, and 12 becomes 10 without.
void PriceBasisChanged(TDataSet *line, int precision, int pricePrecision)
{
    const long double v = static_cast<int>(get(line, "VATPercent"));
    const long double price = get(line, "UnitPrice");
    put(line, "UnitPrice",
        get(line, "PriceIncludingVAT") == 1 ? RoundUp(price * (v / 100 + 1), pricePrecision)
                                            : RoundUp(price / (v / 100 + 1), pricePrecision));
    PriceChanged(line, precision);
}

// VATPercent must already hold the new rate. The price without VAT is what is kept: 12 at 20 % is
// 10 net, so 10.90 at 9 %. A price without VAT does not depend on the rate and stays.
void RateChanged(TDataSet *line, double oldRate, int pricePrecision)
{
    if (get(line, "PriceIncludingVAT") != 1) return;
    if (RoundUp(oldRate, 5) == 100) {
        put(line, "UnitPrice", 0);
        return;
    }
    const long double rate = get(line, "VATPercent");
    put(line, "UnitPrice", RoundUp((rate / 100 + 1) * get(line, "UnitPrice") / (oldRate / 100 + 1), pricePrecision));
}

void VATGroupChanged(TDataSet *line, int pricePrecision)
{
    TField *prodField = line->FindField(QStringLiteral("VATProdPostGroup_Id"));
    TField *busField = line->FindField(QStringLiteral("VATBusPostGroup_Id"));
    const QString prod = prodField ? prodField->AsString() : QString();
    const QString bus = busField ? busField->AsString() : QString();
    if (prod.isEmpty() || bus.isEmpty() || !DM || !DM->GetServerMethods()) return;
    Variant rate;
    const int found = DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("G_VATPostingSetup"), QStringLiteral("VATPercent"),
        FilterRows()
            .Where(QStringLiteral("G_VATPostingSetup.VATBus_PostingGroup"), QStringLiteral("="), Variant(bus))
            .And(QStringLiteral("G_VATPostingSetup.VATProd_PostingGroup"), QStringLiteral("="), Variant(prod))
            .And(QStringLiteral("G_VATPostingSetup.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
        rate, false);
    // Thrown before any field is written, so the line keeps its old rate and price.
    if (found != 1)
        throw Exception(
            MessageTextOr(QStringLiteral("err_VATConfiguration"), QStringLiteral("Грешна настройка на ДДС групите!")));
    // The old rate is read before the field is overwritten, because RateChanged needs both.
    const double old = get(line, "VATPercent"), now = VarToStr(rate).toDouble();
    if (old == now) return;
    put(line, "VATPercent", now);
    RateChanged(line, old, pricePrecision);
}

// Discount and VATPercent stay; the derived amounts become 0 through ValueFieldsChanged.
void JobChanged(TDataSet *line, int precision)
{
    for (const char *name : {"Code", "Description"})
        if (TField *f = line->FindField(QString::fromLatin1(name))) f->Clear();
    for (const char *name : {"Quantity", "UnitCost", "UnitPrice"}) put(line, name, 0);
    ValueFieldsChanged(line, precision);
}

// The server reads these values by position, so their order matters. A field the record lacks goes
// out as Null through value, but as 0 where get is used.
Variant PriceRequest(TDataSet *line)
{
    const auto value = [line](const char *name) {
        TField *f = line->FindField(QString::fromLatin1(name));
        return f ? f->Value() : Variant::Null();
    };
    TField *date = line->FindField(QStringLiteral("DocumentDate"));
    return VarArrayOf({Variant(0), Variant(1), value("Contragent_Id"), value("Code"), value("Measure_Id"),
                       Variant(QString()), value("VATBusPostGroup_Id"), Variant(int(get(line, "PriceIncludingVAT"))),
                       Variant(QString()), Variant(get(line, "Quantity")),
                       date && !date->IsNull() ? Variant(date->AsDateTime()) : Variant::Null(),
                       Variant(get(line, "Quantity_Base")), value("VATProdPostGroup_Id"), Variant(1),
                       Variant(get(line, "Type") == 0 ? 6 : 1), Variant(QString()), value("BusinessGroup_Id")});
}

// Without an answer of 0, or for another type, the line keeps its price and discount; the amounts
// are recalculated either way.
void CodeChanged(TDataSet *line, int precision)
{
    if (line->State() != dsEdit && line->State() != dsInsert) line->Edit();
    const int type = int(get(line, "Type"));
    if ((type == 0 || type == 1) && DM) {
        TItemParams p;
        if (DM->GetItemPriceAndDiscount(PriceRequest(line), p) == 0) {
            put(line, "UnitPrice", p.Price);
            put(line, "Discount", p.Discount);
        }
    }
    PriceChanged(line, precision);
}

void FinishTimeChanged(TDataSet *line, int precision)
{
    TField *start = line->FindField(QStringLiteral("StartTime"));
    TField *finish = line->FindField(QStringLiteral("FinishTime"));
    if (!start || !finish || start->IsNull() || finish->IsNull()) return;
    const double hours = HoursWorked(start->AsDateTime(), finish->AsDateTime());
    if (hours < 0) return;
    put(line, "Quantity", hours);
    // The full quantity rule is needed, as base quantity and cost follow the hours too.
    ValueFieldsChanged(line, precision);
}

}   // namespace JobLineRules
