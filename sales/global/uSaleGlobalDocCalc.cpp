/*
 * Carries a changed value on a sale document line through its discount, unit values, total and VAT
 * figures, and walks the lines when the header's currency, VAT basis or contragent changes. The
 * arithmetic runs one way: the discount amount feeds the unit values and the total, and the total
 * less the invoice discount feeds the VAT base and the VAT. The discount, total, unit value,
 * currency and item code handlers return at once while the shared InCalc flag is set, so writes
 * made during a calculation do not start them again. The computing steps set that flag for their
 * own scope and put back what they found.
 */
#include "sales/global/uSaleGlobalDocCalc.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "sales/documents/uSaleCallculations.h"
#include "platform/rtl/FifteenDigits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using sale_calc::Num;
using sale_calc::PutInEdit;

namespace uSaleGlobalDocCalc {

namespace {

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

double RU(long double x, int d)
{
    return RoundUp(x, d);
}

// A difference of two figures taken on their 15-digit decimal texts (see uSaleCallculations.cpp).
long double Dec(long double x)
{
    return FifteenDigitDecimal(x);
}

// Each operand is normalized on its own before the subtraction, so that a binary tail in a product
// such as price x quantity does not tip the rounding that follows.
long double Sub(long double a, long double b)
{
    return Dec(a) - Dec(b);
}

void setF(TDataSet *ds, const char *name, double v)
{
    ds->FieldByName(QLatin1StringView(name))->SetAsFloat(v);
}

// A null field counts as 0: a header with no PriceIncludingVAT is treated as having net prices,
// and a line with no Type is not re-priced.
int asInt(TDataSet *ds, const char *name)
{
    TField *f = ds->FieldByName(QLatin1StringView(name));
    return f->IsNull() ? 0 : f->AsInteger();
}

QString text(TDataSet *ds, const char *name)
{
    return ds->FieldByName(QLatin1StringView(name))->AsString();
}

// The factor between a net and a gross figure: 20 percent gives 1.2.
long double vatFactor(TDataSet *Detail)
{
    return 1.0L + (long double)Num(Detail, "VATPercent") / 100.0L;
}

// The net unit price: rounded to the price decimals when the header's prices include VAT.
long double netPrice(TDataSet *Master, TDataSet *Detail)
{
    const double price = Num(Detail, "UnitPrice");
    return asInt(Master, "PriceIncludingVAT") != 0 ? RU(price / vatFactor(Detail), sale_calc::PrecisionPrice())
                                                   : (long double)price;
}

// A platform Exception gives its own Message; another std::exception gives what(), read as UTF-8.
void logged(const std::exception &e, const char *procedure)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    TELException(x ? x->Message() : QString::fromUtf8(e.what()), L("uSaleGlobalDocCalc.") + L(procedure));
}

// Restores the value it found instead of clearing the flag: a step called inside a handler must
// leave InCalc set for the handler's remaining writes. The destructor does this on an early return
// and on an exception too.
struct TKeepFlag {
    bool &Flag;
    bool Saved;
    explicit TKeepFlag(bool &f) : Flag(f), Saved(f) { Flag = true; }
    ~TKeepFlag() { Flag = Saved; }
};

// The line types for which a price is requested; lines of other types keep the price and discount
// they have.
bool pricedType(int type)
{
    return type == 1 || type == 3 || type == 6;
}

}   // namespace

// The unit value is the net price less the unit's share of the line and invoice discounts. With a
// gross price of 12, 20 percent VAT, quantity 10 and a line discount of 5 it is 10 - 0.5 = 9.5,
// and a currency factor of 2 makes the local value 19. LineDiscountAmount must be up to date
// before the call, since it is read and not derived here.
void UpdateSaleUnitCost(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    TKeepFlag keep(InCalc);
    try {
        const int PP = sale_calc::PrecisionPrice();
        PutInEdit(Detail);
        const double qty = Num(Detail, "Quantity");
        // A quantity of zero has no share per unit, so the discount is left out instead of being
        // divided by zero.
        const double d = qty == 0
            ? 0.0
            : RU(((long double)Num(Detail, "LineDiscountAmount") + Num(Detail, "InvDiscAmount")) / qty, 5);
        const double acy = RU(Sub(netPrice(Master, Detail), d), PP);
        setF(Detail, "UnitCost_ACY", acy);
        const double cf = Num(Master, "CurrencyFactor");
        // With no currency on the header, or a factor of 0, the local value is the document value
        // itself.
        setF(Detail, "UnitCost_LCY",
             !text(Master, "Currency_Id").isEmpty() && cf != 0 ? RU((long double)acy * cf, PP) : acy);
    } catch (const std::exception &e) {
        logged(e, "UpdateSaleUnitCost");
    }
}

// Sets the line total after the line discount but before the invoice discount, which is taken off
// only in UpdateSaleVATAmounts. A failure here returns before that call, leaving the VAT figures
// as they were.
void CalcSaleTotalAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    {
        TKeepFlag keep(InCalc);
        try {
            const int PA = sale_calc::PrecisionAmount(), PP = sale_calc::PrecisionPrice();
            PutInEdit(Detail);
            const long double qty = Num(Detail, "Quantity"), disc = Num(Detail, "LineDiscountAmount");
            const double price = Num(Detail, "UnitPrice");
            double total;
            if (asInt(Master, "PriceIncludingVAT") == 1) {
                const long double v = vatFactor(Detail);
                const double net = RU(price / v, PP);
                // The line discount is a net amount, so it is taken off the net value before VAT
                // is put back: price 12 at 20 percent, quantity 10 and discount 5 give 10 x 10 - 5
                // = 95, then 114. Since the net price is rounded first, the total can differ
                // slightly from the gross price times the quantity.
                total = RU(v * RU(Sub(qty * net, disc), PA), PA);
            } else
                total = RU(Sub(price * qty, disc), PA);
            setF(Detail, "TotalPrice", total);
        } catch (const std::exception &e) {
            logged(e, "CalcSaleTotalAmounts");
            return;
        }
    }
    // The line is still in edit from the PutInEdit above, which this call relies on.
    uSaleGlobalDocCalc::UpdateSaleVATAmounts(Master, Detail, InCalc);
}

// Needs the line in edit and TotalPrice already computed; it does neither itself.
void UpdateSaleVATAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    TKeepFlag keep(InCalc);
    try {
        const int PA = sale_calc::PrecisionAmount();
        const double totalPrice = Num(Detail, "TotalPrice"), invDisc = Num(Detail, "InvDiscAmount");
        // Compared after rounding to the amount decimals. A line whose invoice discount takes up
        // its whole total, or one where both are zero, gets plain zeros in the document and local
        // currency.
        if (RU(totalPrice, PA) == RU(invDisc, PA)) {
            for (const char *name : {"TotalValue", "VATBaseAmount", "VATValue", "TotalVAT", "TotalValue_LCY",
                                     "VatValue_LCY", "TotalVAT_LCY"})
                setF(Detail, name, 0);
            return;
        }
        const double percent = Num(Detail, "VATPercent");
        // A gross total is brought back to net here: 114 with no invoice discount at 20 percent
        // gives a base of 95, VAT of 19 and 114 together.
        const double value = asInt(Master, "PriceIncludingVAT") == 1 && percent != 0
            ? RU(Sub(totalPrice, invDisc) / vatFactor(Detail), PA)
            : RU(Sub(totalPrice, invDisc), PA);
        setF(Detail, "TotalValue", value);
        setF(Detail, "VATBaseAmount", value);
        const double vat = RU((long double)percent * value / 100.0L, PA);
        setF(Detail, "VATValue", vat);
        setF(Detail, "TotalVAT", value + vat);
        const double valueLcy = RU((long double)Num(Master, "CurrencyFactor") * value, PA);
        // Taken from the rounded local base, so the local base, VAT and sum agree with each other
        // even where converting the document VAT would round differently: base 95 with factor 2
        // gives 190, VAT 38 and 228.
        const double vatLcy = RU((long double)percent / 100.0L * valueLcy, PA);
        setF(Detail, "TotalValue_LCY", valueLcy);
        setF(Detail, "VatValue_LCY", vatLcy);
        setF(Detail, "TotalVAT_LCY", valueLcy + vatLcy);
    } catch (const std::exception &e) {
        logged(e, "UpdateSaleVATAmounts");
    }
}

// Turns the percent into an amount on the net value of the whole line: net price 10, quantity 10
// and 5 percent give 5. The net price is not rounded beforehand, and the amount is rounded to the
// price decimals. A quantity, price or percent that rounds to zero gives no discount.
void SaleLineDiscOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    InCalc = true;
    try {
        const int PP = sale_calc::PrecisionPrice();
        PutInEdit(Detail);
        const long double qty = Num(Detail, "Quantity"), price = Num(Detail, "UnitPrice"),
                          disc = Num(Detail, "LineDiscount");
        double amount = 0;
        if (RU(qty, 5) != 0 && RU(price, PP) != 0 && RU(disc, PP) != 0) {
            const long double net = asInt(Master, "PriceIncludingVAT") != 0 ? price / vatFactor(Detail) : price;
            amount = RU(net * qty * disc / 100.0L, PP);
        }
        setF(Detail, "LineDiscountAmount", amount);
        // The line's earlier share of the invoice discount is dropped before the unit value and
        // VAT base are computed, because both subtract it.
        setF(Detail, "InvDiscAmount", 0);
        uSaleGlobalDocCalc::UpdateSaleUnitCost(Master, Detail, InCalc);
        uSaleGlobalDocCalc::CalcSaleTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "SaleLineDiscOnChange");
    }
    // Reached after a logged failure as well, so one failed line does not leave the handlers
    // blocked.
    InCalc = false;
}

void SaleLineDiscAmntOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    InCalc = true;
    try {
        PutInEdit(Detail);
        const long double qty = Num(Detail, "Quantity"), price = Num(Detail, "UnitPrice");
        double percent = 0;
        if (price != 0 && qty != 0) {
            // The inverse of SaleLineDiscOnChange: the same unrounded net price, the whole line's quantity.
            const long double net = asInt(Master, "PriceIncludingVAT") != 0 ? price / vatFactor(Detail) : price;
            // Net price 10, quantity 10 and an amount of 5 give 5 percent. The amount itself is
            // not rewritten, so it stays as entered.
            percent = RU((long double)Num(Detail, "LineDiscountAmount") * 100.0L / (net * qty), 5);
        }
        setF(Detail, "LineDiscount", percent);
        setF(Detail, "InvDiscAmount", 0);
        uSaleGlobalDocCalc::UpdateSaleUnitCost(Master, Detail, InCalc);
        uSaleGlobalDocCalc::CalcSaleTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "SaleLineDiscAmntOnChange");
    }
    InCalc = false;
}

// A typed line total is read as a discount: with net prices, 10 x 10 and a typed total of 95 leave
// an amount of 5. SaleLineDiscAmntOnChange then derives the percent and recomputes the unit
// values, total and VAT.
void SaleTotalPriceOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    InCalc = true;
    try {
        const int PA = sale_calc::PrecisionAmount(), PP = sale_calc::PrecisionPrice();
        PutInEdit(Detail);
        const double total = RU(Num(Detail, "TotalPrice"), PA);
        setF(Detail, "TotalPrice", total);
        setF(Detail, "LineDiscountAmount",
             RU(Sub((long double)Num(Detail, "UnitPrice") * Num(Detail, "Quantity"), total), PP));
    } catch (...) {
        // The flag must be released before the exception leaves, or later changes would return at
        // the InCalc check.
        InCalc = false;
        throw;
    }
    // Cleared before the next call, which would otherwise return without doing anything.
    InCalc = false;
    uSaleGlobalDocCalc::SaleLineDiscAmntOnChange(Master, Detail, InCalc);
}

namespace {
// Works back from a typed unit value to the discount percent. Local tells which of the two values
// was typed; that one is rounded and the other follows from it through the currency factor.
void unitCostTyped(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool Local, const char *procedure)
{
    if (InCalc) return;
    InCalc = true;
    try {
        const int PP = sale_calc::PrecisionPrice();
        PutInEdit(Detail);
        // With a zero price there is nothing to take a percent of, so both unit values become zero
        // and the discount percent stays.
        if (RU(Num(Detail, "UnitPrice"), PP) == 0) {
            setF(Detail, "UnitCost_ACY", 0);
            setF(Detail, "UnitCost_LCY", 0);
        } else {
            const double cf = Num(Master, "CurrencyFactor");
            double acy;
            if (Local) {
                const double lcy = RU(Num(Detail, "UnitCost_LCY"), PP);
                setF(Detail, "UnitCost_LCY", lcy);
                // A local value of 19 with factor 2 gives 9.5; a factor of 0 gives 0 instead of a
                // division by zero.
                acy = cf != 0 ? RU((long double)lcy / cf, PP) : 0.0;
                setF(Detail, "UnitCost_ACY", acy);
            } else {
                acy = RU(Num(Detail, "UnitCost_ACY"), PP);
                setF(Detail, "UnitCost_ACY", acy);
                setF(Detail, "UnitCost_LCY", RU((long double)cf * acy, PP));
            }
            const long double net = netPrice(Master, Detail);
            // Net price 10 and unit value 9.5 give 5 percent. A unit value above the net price
            // gives a negative percent.
            setF(Detail, "LineDiscount", net != 0 ? RU(Sub(net, acy) / net * 100.0L, 5) : 0.0);
        }
    } catch (const std::exception &e) {
        logged(e, procedure);
    }
    InCalc = false;
}
}   // namespace

void SaleUnitCost_ACYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    unitCostTyped(Master, Detail, InCalc, false, "SaleUnitCost_ACYOnChange");
}

void SaleUnitCost_LCYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    unitCostTyped(Master, Detail, InCalc, true, "SaleUnitCost_LCYOnChange");
}

void SaleCurrencyOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    try {
        // Read before the header is overwritten, since the ratio for the line prices needs the old
        // factor.
        const double oldFactor = Num(Master, "CurrencyFactor");
        const QString currency = text(Master, "Currency_Id");
        double factor = 1;
        if (!currency.isEmpty()) {
            factor = DM ? DM->GetCurrencyRate(currency, Master->FieldByName(L("DocumentDate"))->AsDateTime(), 1) : 0.0;
            // Checked before the first write, so a refusal finds the header and lines untouched;
            // the factor is also the divisor of the ratio below. A missing DM ends here too.
            if (factor == 0) {
                RefuseCurrencyChange(Master, Detail, InCalc,
                                     QStringLiteral("Валута %1 няма курс към датата на документа: курсът и цените не "
                                                    "са променени.")
                                         .arg(currency),
                                     "SaleCurrencyOnChange");
                return;
            }
        }
        PutInEdit(Master);
        setF(Master, "CurrencyFactor", factor);
        // Keeps the local worth of a price: 10 at factor 2 becomes 5 at factor 4.
        const long double ratio = (long double)oldFactor / factor;
        if (!Detail->Active() || Detail->IsEmpty()) return;
        const Variant current = Detail->FieldByName(L("Id"))->Value();
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            // The line's own currency shows whether it was converted already; without this check a
            // repeated call would apply the ratio twice.
            if (text(Detail, "Currency_Id") == currency) continue;
            PutInEdit(Detail);
            Detail->FieldByName(L("Currency_Id"))->SetValue(Master->FieldByName(L("Currency_Id"))->Value());
            setF(Detail, "UnitPrice", RU(Num(Detail, "UnitPrice") * ratio, sale_calc::PrecisionPrice()));
        }
        Detail->Locate(L("Id"), current);
    } catch (const std::exception &e) {
        logged(e, "SaleCurrencyOnChange");
    }
}

void SalePriceIncudingVATOnChange(TDataSet *Master, TDataSet *Detail, bool &)
{
    try {
        // A pending edit is posted first, so that the walk below includes the values just entered.
        if (Detail->State() == dsEdit || Detail->State() == dsInsert) Detail->Post();
        if (!Detail->Active() || Detail->IsEmpty()) return;
        const Variant current = Detail->FieldByName(L("Id"))->Value();
        const int header = asInt(Master, "PriceIncludingVAT");
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            TField *own = Detail->FieldByName(L("PriceIncludingVAT"));
            // The line carries its own price basis. One that already matches the header is
            // skipped, so running the walk again does not add or remove VAT a second time.
            if (!own->IsNull() && own->AsInteger() == header) continue;
            const bool wasGross = !own->IsNull() && own->AsInteger() == 1;
            PutInEdit(Detail);
            // The line's percent as it stands, fractional rates included (docs/sale-calculations.md).
            const long double v = vatFactor(Detail);
            const double price = Num(Detail, "UnitPrice");
            // At 20 percent, a gross 12 becomes 10 when the header turns to net prices, and a net
            // 10 becomes 12 when it turns to gross.
            setF(Detail, "UnitPrice",
                 wasGross && header == 0 ? RU(price / v, sale_calc::PrecisionPrice())
                                         : RU(price * v, sale_calc::PrecisionPrice()));
            // Stored together with the converted price, since this flag is what the check above
            // goes by.
            own->SetAsInteger(header);
            Detail->Post();
        }
        Detail->Locate(L("Id"), current);
    } catch (const std::exception &e) {
        logged(e, "SalePriceIncudingVATOnChange");
    }
}

void SaleFieldCodeOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice)
{
    if (InCalc || InFieldChange) return;
    InCalc = true;
    try {
        PutInEdit(Detail);
        if (pricedType(asInt(Detail, "Type")) && RePrice && DM) {
            TItemParams p;
            // Only an answer of 0 brings a price; otherwise the line keeps its price and discount.
            if (DM->GetItemPriceAndDiscount(sale_calc::PriceRequest(Master, Detail, 0, L("Contragent_ID"), false), p) ==
                0) {
                Detail->FieldByName(L("PriceIncludingVAT"))->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
                if (TField *allow = Detail->FindField(L("AllowInvoiceDiscount"))) allow->SetAsInteger(p.AllowDiscount);
                setF(Detail, "UnitPrice", p.Price);
                setF(Detail, "LineDiscount", p.Discount);
            }
        }
        if (TField *per = Detail->FindField(L("QtyPerUnit"))) per->SetAsFloat(1);
        uSaleGlobalDocCalc::UpdateSaleUnitCost(Master, Detail, InCalc);
        uSaleGlobalDocCalc::CalcSaleTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "SaleFieldCodeOnChange");
    }
    InCalc = false;
    // The fetched percent becomes a discount amount only here, after which the unit values, total
    // and VAT are computed again from it. InCalc has to be false by now, or the call would return
    // at once.
    uSaleGlobalDocCalc::SaleLineDiscOnChange(Master, Detail, InCalc);
}

void ContragentOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice)
{
    try {
        if (Detail->Active() && !Detail->IsEmpty() && asInt(Master, "PriceIncludingVAT") == 1) {
            PutInEdit(Master);
            Master->FieldByName(L("PriceIncludingVAT"))->SetAsInteger(0);
            Master->Post();
        }
        const int fetch = sale_calc::FetchMode(Master);
        if (!Detail->Active()) return;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            PutInEdit(Detail);
            if (pricedType(asInt(Detail, "Type")) && RePrice && DM) {
                TItemParams p;
                if (DM->GetItemPriceAndDiscount(
                        sale_calc::PriceRequest(Master, Detail, fetch, L("Contragent_ID"), false), p) == 0) {
                    if (TField *allow = Detail->FindField(L("AllowInvoiceDisc"))) allow->SetAsInteger(p.AllowDiscount);
                    // The price is replaced only when the list price differs from the one last
                    // fetched, which keeps a price typed by hand. With OriginalPrice 10 and a
                    // typed 9, a fetched 10 leaves the 9, while a fetched 8 sets both fields to 8.
                    // The discount below follows the same rule.
                    if (Num(Detail, "OriginalPrice") != p.Price) {
                        setF(Detail, "UnitPrice", p.Price);
                        setF(Detail, "OriginalPrice", p.Price);
                    }
                    if (Num(Detail, "OriginalDiscount") != p.Discount) {
                        setF(Detail, "LineDiscount", p.Discount);
                        setF(Detail, "OriginalDiscount", p.Discount);
                    }
                }
            }
            // Must come before the VAT lookup, which reads the business group from the line and
            // not from the header.
            for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "Currency_Id"})
                Detail->FieldByName(L(name))->SetValue(Master->FieldByName(L(name))->Value());
            if (!text(Detail, "VATProdPostGroup_Id").isEmpty() && !text(Detail, "VATBusPostGroup_Id").isEmpty()) {
                Variant values;
                const Variant filter =
                    FilterRows()
                        .Where(L("G_VATPostingSetup.VATBus_PostingGroup"), L("="), text(Detail, "VATBusPostGroup_Id"))
                        .And(L("G_VATPostingSetup.VATProd_PostingGroup"), L("="), text(Detail, "VATProdPostGroup_Id"))
                        .And(L("G_VATPostingSetup.Comp_Id"), L("="), LocalData.CompanyID);
                // Anything but one found setup raises, and the catch below logs it and ends the
                // walk: earlier lines are already changed, later ones are not visited.
                if (DM->GetServerMethods()->RequestValue(
                        0, L("G_VATPostingSetup"),
                        L("VATPercent, VATCalculationType, SalesVATLedger, GoodsVATType, ServicesVATType"), filter,
                        values, false) != 1)
                    throw Exception(DM->GetMessageText(L("err_VATConfiguration"),
                                                       QStringLiteral("Липсва настройка за ДДС на реда.")));
                if (TField *vat0 = Detail->FindField(L("VAT0Type")); vat0 && Detail->FindField(L("Type"))) {
                    const int t = asInt(Detail, "Type");
                    // The indexes follow the column list requested above, so the two must change
                    // together: 3 is GoodsVATType, taken for types 1 and 5, and 4 is
                    // ServicesVATType for the others.
                    vat0->SetAsInteger(int(SafeFloatDef(values[t == 1 || t == 5 ? 3 : 4], 0)));
                }
                setF(Detail, "VATPercent", SafeFloatDef(values[0], 0));
                Detail->FieldByName(L("VATCalculationType"))->SetAsInteger(int(SafeFloatDef(values[1], 0)));
                Detail->FieldByName(L("VATLedger"))->SetAsInteger(int(SafeFloatDef(values[2], 0)));
            }
            // Runs after the new price and VATPercent are in place, as both steps read them from
            // the line.
            uSaleGlobalDocCalc::UpdateSaleUnitCost(Master, Detail, InCalc);
            uSaleGlobalDocCalc::CalcSaleTotalAmounts(Master, Detail, InCalc);
        }
    } catch (const std::exception &e) {
        logged(e, "ContragentOnChange");
    }
}

}   // namespace uSaleGlobalDocCalc
