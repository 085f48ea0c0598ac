/*
 * Calculates the prices, discounts, VAT and totals of purchase documents held in a header dataset
 * (Master) and a line dataset (Detail). A line rule answers one changed field, writes what follows
 * from it and usually ends in a shared tail: PurchUpdateUnitCost, then PurchCalcTotalAmounts,
 * which calls PurchUpdateVATAmounts. Header rules carry a changed header field to the lines, and
 * the whole-document functions rerun the line rule, gather VAT by rate in TVATTotals and write the
 * header totals. The caller's InCalc flag, passed by reference, turns entry rules away while
 * another rule writes; the tail ignores it and runs anyway.
 */
#include "purchase/documents/uPurchCallculations.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/VATTotals.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/uCorvanUtilsQuantities.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/rtl/FifteenDigits.h"
#include "purchase/documents/PurchCalcAccess.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace purchcalc;

void logged(const std::exception &e, const char *procedure)
{
    // Entries are filed under the form's name, for example TfEdPurchase.UpdateUnitCost, although
    // these are free functions.
    TELException(errorText(e), QStringLiteral("TfEdPurchase.") + L(procedure));
}

bool hasLines(TDataSet *Detail)
{
    // A closed dataset counts as having no lines, so callers need no separate check before a walk.
    return Detail->Active() && !Detail->IsEmpty();
}

// The line's VAT factor 1 + VATPercent / 100 and indirect-cost factor 1 + IndirectCostPercent / 100.
long double vatFactor(TDataSet *Detail)
{
    // A percent of 20 gives 1.2. The long double is kept so that callers round once, at the end of
    // their own formula.
    return 1.0L + (long double)Num(Detail, "VATPercent") / 100.0L;
}

long double costFactor(TDataSet *Detail)
{
    return 1.0L + (long double)Num(Detail, "IndirectCostPercent") / 100.0L;
}

bool lineGross(TDataSet *Detail)
{
    // The line's own flag decides, not the header's. Nonzero means DirectUnitCost_ACY includes
    // VAT; LineDiscountAmount is held without VAT in both cases, which is why gross prices are
    // divided by vatFactor before a discount is taken off.
    return asInt(Detail, "PriceIncludingVAT") != 0;
}

// Remember-set-restore of the flag for the shared tail.
struct TKeepFlag {
    // A reference, so the caller's own flag is raised. Inside a THoldFlag the saved value is
    // already true and stays true afterwards, so the tail does not reopen the entry rules halfway
    // through.
    bool &Flag;
    bool Saved;
    explicit TKeepFlag(bool &f) : Flag(f), Saved(f) { Flag = true; }
    ~TKeepFlag() { Flag = Saved; }
};

// Set-then-clear of the flag for the entry rules: False when the rule ends, also through an exception.
struct THoldFlag {
    // The destructor clears the flag instead of restoring it, so create this only after the check
    // that the flag is down. Created under a raised flag, it would end the outer rule's hold too
    // early.
    bool &Flag;
    explicit THoldFlag(bool &f) : Flag(f) { Flag = true; }
    ~THoldFlag() { Flag = false; }
};

// The VAT posting setup of the line's two groups for purchases: exactly one row, else the err_VATConfiguration text.
void readVATSetup(TDataSet *Detail)
{
    // With either group empty there is nothing to look up, and the line keeps the percent it has.
    if (text(Detail, "VATProdPostGroup_Id").isEmpty() || text(Detail, "VATBusPostGroup_Id").isEmpty()) return;
    Variant values;
    const Variant filter =
        FilterRows()
            .Where(L("G_VATPostingSetup.VATBus_PostingGroup"), L("="), text(Detail, "VATBusPostGroup_Id"))
            .And(L("G_VATPostingSetup.VATProd_PostingGroup"), L("="), text(Detail, "VATProdPostGroup_Id"))
            .And(L("G_VATPostingSetup.Comp_Id"), L("="), LocalData.CompanyID);
    const int found = DM->GetServerMethods()->RequestValue(
        0, L("G_VATPostingSetup"), L("VATPercent, VATCalculationType, PurchaseVATLedger"), filter, values, false);
    // No row and several rows are treated alike: the percent would be missing or ambiguous. The
    // callers here catch and log the exception, so the recalculation that follows the read is
    // skipped.
    if (found != 1)
        throw Exception(DM->GetMessageText(L("err_VATConfiguration"),
                                           QStringLiteral("Липсва или не е еднозначна настройката за ДДС на реда.")));
    // The indexes follow the order of the requested field list: percent, calculation type, ledger.
    // The ledger matters later, since PurchUpdateUnitCost treats the value 3 differently.
    setF(Detail, "VATPercent", SafeFloatDef(values[0], 0));
    if (TField *t = Opt(Detail, "VATCalculationType")) t->SetAsInteger(int(SafeFloatDef(values[1], 0)));
    if (TField *t = Opt(Detail, "VATLedger")) t->SetAsInteger(int(SafeFloatDef(values[2], 0)));
}

// A fixed-asset line's depreciation book: the asset's default book (N_FADeprBookLine, DefaultBook 1), Null when
// the asset has none. Two default books give the first the server answers.
void readDeprBook(TDataSet *Detail)
{
    TField *book = Opt(Detail, "DeprBook_Id");
    if (!book || !DM) return;
    Variant values;
    QString company = text(Detail, "Comp_Id");
    if (company.isEmpty()) company = LocalData.CompanyID;   // a line not given its company yet
    const Variant filter = FilterRows()
                               .Where(L("N_FADeprBookLine.Comp_Id"), L("="), company)
                               .And(L("N_FADeprBookLine.Master_Id"), L("="), text(Detail, "Code"))
                               .And(L("N_FADeprBookLine.DefaultBook"), L("="), 1);
    const int found =
        DM->GetServerMethods()->RequestValue(0, L("N_FADeprBookLine"), L("DeprBook_Id"), filter, values, false);
    // The answer may be an array or a bare value, and both are accepted. Fewer than one row
    // becomes Null.
    const Variant value = found < 1 ? Variant::Null() : VarIsArray(values) ? values.Elements().value(0) : values;
    // Clearing keeps the book of a previously chosen asset from staying on the line.
    if (value.IsNull() || value.IsEmpty() || VarToStr(value).trimmed().isEmpty())
        book->Clear();
    else
        book->SetAsString(VarToStr(value).trimmed());
}

// Plain takes price and discount. TakeAllowance and Quantity also take AllowInvoiceDisc. Quantity
// further reads BusinessGroup_Id from the header instead of the line and compares prices at 2
// decimals instead of exactly.
enum class TLookup { Plain, TakeAllowance, Quantity };

// The vendor price lookup of the current line (lines of Type 1 and 5 with a vendor, when RePrice): the price and
// discount taken where they differ from the ones last delivered. An answer other than 0 changes nothing.
void vendorPrice(TDataSet *Master, TDataSet *Detail, bool RePrice, TLookup Kind)
{
    const int type = asInt(Detail, "Type");
    if (!(type == 1 || type == 5) || text(Master, "Contragent_Id").isEmpty() || !RePrice || !DM) return;
    TDataSet *groupFrom = Kind == TLookup::Quantity ? Master : Detail;
    // The request is positional, so entries must not be reordered or dropped. A line type of 1 is
    // sent as 1, and 5 is sent as 6.
    const Variant request = VarArrayOf(
        {Variant(0), Variant(0), Variant(text(Master, "Contragent_Id")), F(Detail, "Code")->Value(),
         F(Detail, "Measure_Id")->Value(), F(Master, "Currency_Id")->Value(), F(Master, "VATBusPostGroup_Id")->Value(),
         Variant(asInt(Master, "PriceIncludingVAT")), F(Master, "N_SubDocument_Code")->Value(),
         Variant(Num(Detail, "Quantity")), Variant(F(Master, "DocumentDate")->AsDateTime()),
         Variant(Num(Detail, "Quantity_Base")), F(Detail, "VATProdPostGroup_Id")->Value(),
         Variant(Num(Master, "CurrencyFactor")), Variant(type < 2 ? type : type + 1), Variant(QString()),
         F(groupFrom, "BusinessGroup_Id")->Value()});
    TItemParams p;
    if (DM->GetItemPriceAndDiscount(request, p) != 0) return;
    if (Kind != TLookup::Plain)
        if (TField *allow = Opt(Detail, "AllowInvoiceDisc")) allow->SetAsInteger(p.AllowDiscount);
    const double original = Num(Detail, "OriginalPrice");
    // The answer is compared with OriginalPrice, the last delivered price, not with the price on
    // the line. A price typed by hand therefore survives a lookup that brings the same answer
    // again. For Quantity, 10.001 and 10.004 count as equal.
    const bool differs = Kind == TLookup::Quantity ? RU(original, 2) != RU(p.Price, 2) : original != p.Price;
    if (differs) {
        // The working price is rounded, but OriginalPrice keeps the delivered value; rounding it
        // too could make the exact comparison report a difference on the next lookup. The line
        // also takes the header's VAT basis, because the request asked for a price on that basis.
        setF(Detail, "DirectUnitCost_ACY", RU(p.Price, PP()));
        setF(Detail, "OriginalPrice", p.Price);
        F(Detail, "PriceIncludingVAT")->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
    }
    // The discount follows the same rule: a hand-typed LineDiscount stays until the delivered one
    // changes.
    if (Num(Detail, "OriginalDiscount") != p.Discount) {
        setF(Detail, "LineDiscount", p.Discount);
        setF(Detail, "OriginalDiscount", p.Discount);
    }
}

// The discount-percent rule of the two unit-cost entries (steps 3 of both).
void discountFromCost(TDataSet *Detail)
{
    // Works the percent back from the unit cost. A gross price of 120 at 20% VAT is 100 net; with
    // UnitCost_ACY 90 the discount is (100 - 90) / 100 = 10%. A zero price or quantity, or a
    // discount amount per unit equal to the price, gives 0. UnitCost_ACY must be written before
    // the call.
    const double price = Num(Detail, "DirectUnitCost_ACY"), qty = Num(Detail, "Quantity");
    if (price != 0 && qty != 0 && (long double)Num(Detail, "LineDiscountAmount") / qty != price) {
        const long double net = lineGross(Detail) ? (long double)RU(price / vatFactor(Detail), PA()) : price;
        setF(Detail, "LineDiscount", RU(Sub(net, Num(Detail, "UnitCost_ACY")) / net * 100.0L, 5));
    } else
        setF(Detail, "LineDiscount", 0);
}

}   // namespace

// ---- Shared tail ----------------------------------------------------------------------------------------------------

void PurchUpdateUnitCost(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    // Example: gross price 120, VAT 20%, quantity 2, line discount 20. The net price is 100, the
    // discount per unit 10, the cost 90; an indirect cost of 5% makes it 94.5, and a currency
    // factor of 2 gives 189 in local currency.
    TKeepFlag keep(InCalc);
    try {
        PutInEdit(Detail);
        const double qty = Num(Detail, "Quantity");
        // Line and invoice discount are both spread over the quantity. Quantity zero means no
        // discount per unit, which avoids the division.
        const double d = qty == 0
            ? 0.0
            : RU(((long double)Num(Detail, "LineDiscountAmount") + Num(Detail, "InvDiscAmount")) / qty, 5);
        const double price = Num(Detail, "DirectUnitCost_ACY");
        const long double base = lineGross(Detail) ? RU(price / vatFactor(Detail), PP()) : price;
        // The indirect cost is added after the discount, so it is charged on the discounted price.
        double cost = RU(costFactor(Detail) * Sub(base, d), PA());
        // For ledger 3 the VAT becomes part of the cost: 90 at 20% is stored as 108.
        if (asInt(Detail, "VATLedger") == 3) cost = double(cost * vatFactor(Detail));
        setF(Detail, "UnitCost_ACY", cost);
        const double cf = Num(Master, "CurrencyFactor");
        // Without a currency, or with a factor of 0, the document cost is taken as the local cost.
        setF(Detail, "UnitCost_LCY",
             !text(Master, "Currency_Id").isEmpty() && cf != 0 ? RU((long double)cf * cost, PA()) : cost);
    } catch (const std::exception &e) {
        // The error ends here, so a caller still goes on to the line totals.
        logged(e, "UpdateUnitCost");
    }
}

// Writes TotalPrice, the line after its own discount and, on a gross line, with VAT. Quantity 3 at
// gross 12, VAT 20%, discount amount 3: net price 10, 30 - 3 = 27, times 1.2 gives 32.40. A net
// line with price 10 gives 27.
void PurchCalcTotalAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    TKeepFlag keep(InCalc);
    try {
        PutInEdit(Detail);
        const double qty = Num(Detail, "Quantity"), price = Num(Detail, "DirectUnitCost_ACY"),
                     lda = Num(Detail, "LineDiscountAmount");
        const long double f = vatFactor(Detail);
        double total;
        if (lineGross(Detail)) {
            if (price != 0) {
                const double net = RU(price / f, PP());
                total = RU(f * RU(Sub((long double)qty * net, lda), PA()), PA());
            } else {
                // PurchUpdateVATAmounts leaves the stored TotalValue alone on a gross line without
                // a price, so it is zeroed here first. The total is then built from VATValue:
                // quantity 1, VATValue 12 and 20% give net 10 and total 12.
                setF(Detail, "TotalValue", 0);
                const double net = RU(Num(Detail, "VATValue") / f, PP());
                total = RU(f * RU(Sub((long double)qty * net, lda), PP()), PA());
            }
        } else if (price != 0)
            total = RU(Sub((long double)qty * price, lda), PA());
        else
            total = RU(Sub(((long double)Num(Detail, "VATValue") + Num(Detail, "TotalValue")) * qty, lda), PA());
        setF(Detail, "TotalPrice", total);
        // TotalPrice has to be on the line before this call, which reads it back from there.
        PurchUpdateVATAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "CalcTotalAmounts");
    }
}

// Splits TotalPrice less the invoice discount into value and VAT. A gross 32.40 at 20% without
// invoice discount gives TotalValue 27.00, VATValue 5.40 and TotalVAT 32.40; the local amounts
// follow from the header's CurrencyFactor.
void PurchUpdateVATAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    TKeepFlag keep(InCalc);
    try {
        PutInEdit(Detail);
        const int pa = PA();
        const double total = Num(Detail, "TotalPrice"), inv = Num(Detail, "InvDiscAmount");
        // Nothing remains after the invoice discount, or both amounts are zero. The derived
        // amounts are cleared and the function leaves early; TotalPrice itself stays.
        if (RU(total, pa) == RU(inv, pa)) {
            for (const char *name : {"TotalValue", "VATBaseAmount", "VATValue", "TotalVAT", "TotalValue_LCY",
                                     "VATValue_LCY", "TotalVAT_LCY"})
                setF(Detail, name, 0);
            return;
        }
        // The old TotalValue is read before it is overwritten, because the VAT base below depends
        // on how far the value moved.
        const double old = Num(Detail, "TotalValue"), price = Num(Detail, "DirectUnitCost_ACY"),
                     percent = Num(Detail, "VATPercent");
        double value = old;
        // A gross line with a price has the VAT taken out; without one it keeps its old value. A
        // net line without a price gets 0.
        if (lineGross(Detail)) {
            if (price != 0)
                value = percent != 0 ? RU(Sub(total, inv) / vatFactor(Detail), pa) : RU(Sub(total, inv), pa);
        } else
            value = price != 0 ? RU(Sub(total, inv), pa) : 0.0;
        setF(Detail, "TotalValue", value);
        // The base follows the value only when the value changed by at least 0.01. This is what
        // preserves a base corrected by hand: with TotalValue 100 unchanged, a typed base of 99.90
        // survives the recalculation.
        if (RU(std::fabs((double)Sub(old, value)), pa) >= 0.01) setF(Detail, "VATBaseAmount", value);
        const double cf = Num(Master, "CurrencyFactor");
        const double valueLcy = RU((long double)cf * value, pa);
        setF(Detail, "TotalValue_LCY", valueLcy);
        // A priced line gets its local VAT from the local value and the percent. A line without a
        // price converts VATValue instead, read here before it is rewritten below, and its local
        // total is that VAT alone.
        if (price != 0) {
            const double vatLcy = RU((long double)percent / 100.0L * valueLcy, pa);
            setF(Detail, "VATValue_LCY", vatLcy);
            setF(Detail, "TotalVAT_LCY", valueLcy + vatLcy);
        } else {
            const double vatLcy = RU((long double)cf * Num(Detail, "VATValue"), pa);
            setF(Detail, "VATValue_LCY", vatLcy);
            setF(Detail, "TotalVAT_LCY", vatLcy);
        }
        // VAT comes from VATBaseAmount, while the total adds it to TotalValue. With value 100,
        // base 99.90 and 20%, VATValue is 19.98 and TotalVAT 119.98.
        const double vat = RU((long double)percent / 100.0L * Num(Detail, "VATBaseAmount"), pa);
        setF(Detail, "VATValue", vat);
        setF(Detail, "TotalVAT", value + vat);
    } catch (const std::exception &e) {
        logged(e, "UpdateVATAmounts");
    }
}

// ---- Line procedures ------------------------------------------------------------------------------------------------

void PurchLineDiscountOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    // A raised flag means another rule is writing this field, and that rule finishes the line
    // itself.
    if (InCalc) return;
    THoldFlag hold(InCalc);
    PutInEdit(Detail);
    const double qty = Num(Detail, "Quantity"), price = Num(Detail, "DirectUnitCost_ACY"),
                 discount = Num(Detail, "LineDiscount");
    // Quantity, price and percent are tested after rounding, so a remainder too small to show
    // counts as zero and yields no discount.
    if (RU(qty, 5) == 0 || RU(price, PP()) == 0 || RU(discount, PP()) == 0)
        setF(Detail, "LineDiscountAmount", 0);
    else if (lineGross(Detail)) {
        // Gross price 12 at 20% is 10 net; quantity 3 with a 10% discount gives an amount of 3.00.
        const double net = RU(price / vatFactor(Detail), PP());
        setF(Detail, "LineDiscountAmount", RU((long double)net * qty * discount / 100.0L, PP()));
    } else
        setF(Detail, "LineDiscountAmount", RU((long double)qty * price * discount / 100.0L, PP()));
    // The tail subtracts InvDiscAmount as well, so the old one is dropped before unit cost and
    // totals are worked out.
    setF(Detail, "InvDiscAmount", 0);
    PurchUpdateUnitCost(Master, Detail, InCalc);
    PurchCalcTotalAmounts(Master, Detail, InCalc);
}

void PurchLineDiscountAmountOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    THoldFlag hold(InCalc);
    PutInEdit(Detail);
    const double qty = Num(Detail, "Quantity"), price = Num(Detail, "DirectUnitCost_ACY"),
                 amount = Num(Detail, "LineDiscountAmount");
    if (price != 0 && qty != 0) {
        const long double gross = (long double)qty * price;
        // The reverse of the percent rule: an amount of 3.00 on 3 times gross 12 is measured
        // against 36 / 1.2 = 30 and gives 10%. The percent is left unrounded, so it still matches
        // the typed amount.
        setF(Detail, "LineDiscount", double(amount * 100.0L / (lineGross(Detail) ? gross / vatFactor(Detail) : gross)));
    } else
        setF(Detail, "LineDiscount", 0);
    setF(Detail, "InvDiscAmount", 0);
    PurchUpdateUnitCost(Master, Detail, InCalc);
    PurchCalcTotalAmounts(Master, Detail, InCalc);
}

void PurchTotalPriceOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    {
        // The hold ends with this block. PurchLineDiscountAmountOnChange is an entry rule and
        // would return at once if the flag were still up.
        THoldFlag hold(InCalc);
        PutInEdit(Detail);
        const double total = RU(Num(Detail, "TotalPrice"), PA());
        setF(Detail, "TotalPrice", total);
        // A typed total is turned into a discount. For 3 at gross 12, a total of 32.40 leaves
        // 3.60, which is 3.00 without VAT. A total above price times quantity gives a negative
        // discount.
        const long double rest = Sub((long double)Num(Detail, "DirectUnitCost_ACY") * Num(Detail, "Quantity"), total);
        setF(Detail, "LineDiscountAmount", RU(lineGross(Detail) ? rest / vatFactor(Detail) : rest, PP()));
    }
    PurchLineDiscountAmountOnChange(Master, Detail, InCalc);
}

void PurchUnitCost_LCYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    THoldFlag hold(InCalc);
    try {
        PutInEdit(Detail);
        // Without a price no discount can be derived from the cost, so both costs go to 0 and the
        // rule ends.
        if (RU(Num(Detail, "DirectUnitCost_ACY"), PP()) == 0) {
            setF(Detail, "UnitCost_ACY", 0);
            setF(Detail, "UnitCost_LCY", 0);
            return;
        }
        const double lcy = RU(Num(Detail, "UnitCost_LCY"), PA());
        setF(Detail, "UnitCost_LCY", lcy);
        const double cf = Num(Master, "CurrencyFactor");
        // A local cost of 180 with factor 2 becomes 90; a factor of 0 gives 0 instead of a
        // division by zero. This comes before discountFromCost, which reads UnitCost_ACY.
        setF(Detail, "UnitCost_ACY", cf != 0 ? RU(lcy / (long double)cf, PA()) : 0.0);
        discountFromCost(Detail);
    } catch (const std::exception &e) {
        logged(e, "UnitCost_LCYOnChange");
    }
}

void PurchUnitCost_ACYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    THoldFlag hold(InCalc);
    try {
        PutInEdit(Detail);
        if (RU(Num(Detail, "DirectUnitCost_ACY"), PP()) == 0) {
            setF(Detail, "UnitCost_ACY", 0);
            setF(Detail, "UnitCost_LCY", 0);
            return;
        }
        // The typed cost is rounded first, so the discount percent and the local cost below both
        // start from the stored figure.
        setF(Detail, "UnitCost_ACY", RU(Num(Detail, "UnitCost_ACY"), PA()));
        discountFromCost(Detail);
        setF(Detail, "UnitCost_LCY",
             RU((long double)Num(Master, "CurrencyFactor") * Num(Detail, "UnitCost_ACY"), PA()));
    } catch (const std::exception &e) {
        logged(e, "UnitCost_ACYOnChange");
    }
}

void PurchQuantityOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice)
{
    if (InCalc || InFieldChange) return;
    {
        // The flag is held only for this block, because PurchLineDiscountOnChange at the end has
        // its own guard and must find it down.
        THoldFlag hold(InCalc);
        try {
            PutInEdit(Detail);
            // Zero units per measure are taken as 1; otherwise the base quantity would become 0
            // whatever was typed.
            if (Num(Detail, "QtyPerUnitOfMeasure") == 0) setF(Detail, "QtyPerUnitOfMeasure", 1);
            // Lines of Type 4 are held to a quantity of 1, overriding what was entered.
            if (asInt(Detail, "Type") == 4) setF(Detail, "Quantity", 1);
            // Quantity 3 with 12 units per measure gives 36. It is set before the price lookup,
            // whose request carries Quantity_Base.
            setF(Detail, "Quantity_Base",
                 double((long double)Num(Detail, "Quantity") * Num(Detail, "QtyPerUnitOfMeasure")));
            vendorPrice(Master, Detail, RePrice, TLookup::Quantity);
        } catch (const std::exception &e) {
            // A failed lookup is only logged: the discount rule below still runs, with the price
            // already on the line.
            logged(e, "QuantityOnChange");
        }
    }
    PurchLineDiscountOnChange(Master, Detail, InCalc);
}

void PurchMeasureOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice)
{
    if (InCalc || InFieldChange) return;
    {
        THoldFlag hold(InCalc);
        try {
            PutInEdit(Detail);
            // Quantity_Base is sent as it stands, since this rule does not recalculate it.
            vendorPrice(Master, Detail, RePrice, TLookup::Plain);
        } catch (const std::exception &e) {
            logged(e, "MeasureOnChange");
        }
    }
    PurchLineDiscountOnChange(Master, Detail, InCalc);
}

void PurchQtyPerUnitOfMeasureOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    {
        THoldFlag hold(InCalc);
        try {
            PutInEdit(Detail);
            if (Num(Detail, "QtyPerUnitOfMeasure") == 0) setF(Detail, "QtyPerUnitOfMeasure", 1);
            setF(Detail, "Quantity_Base",
                 double((long double)Num(Detail, "Quantity") * Num(Detail, "QtyPerUnitOfMeasure")));
        } catch (const std::exception &e) {
            logged(e, "QtyPerUnitOfMeasureOnChange");
            // Unlike the quantity rule, a failure here leaves the amounts as they were and skips
            // the discount rule.
            return;
        }
    }
    PurchLineDiscountOnChange(Master, Detail, InCalc);
}

void PurchCodeOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice)
{
    if (InCalc || InFieldChange) return;
    THoldFlag hold(InCalc);
    try {
        PutInEdit(Detail);
        if (asInt(Detail, "Type") == 4) readDeprBook(Detail);
        // The lookup runs while QtyPerUnitOfMeasure still has its earlier value; it is reset to 1
        // afterwards.
        vendorPrice(Master, Detail, RePrice, TLookup::Plain);
        setF(Detail, "QtyPerUnitOfMeasure", 1);
        // The tail is called directly because the flag is still held, and
        // PurchLineDiscountOnChange would return without doing anything.
        PurchUpdateUnitCost(Master, Detail, InCalc);
        PurchCalcTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "CodeOnChange");
    }
}

void PurchIndirectCostPercentOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    THoldFlag hold(InCalc);
    // The indirect percent enters the unit cost but not the line totals, so the rest of the tail
    // is not needed.
    PurchUpdateUnitCost(Master, Detail, InCalc);
}

void PurchAllowInvoiceDiscOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    THoldFlag hold(InCalc);
    // Only switching the allowance off changes amounts: the line then loses its share of the
    // invoice discount. Switching it on waits for a new share to be written.
    if (asInt(Detail, "AllowInvoiceDisc") != 0) return;
    PutInEdit(Detail);
    setF(Detail, "InvDiscAmount", 0);
    PurchUpdateUnitCost(Master, Detail, InCalc);
    PurchCalcTotalAmounts(Master, Detail, InCalc);
}

void PurchInvDiscAmountOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    THoldFlag hold(InCalc);
    try {
        // The typed InvDiscAmount is kept as it is, and the tail spreads it into the unit cost and
        // the value.
        PurchUpdateUnitCost(Master, Detail, InCalc);
        PurchCalcTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "InvDiscAmountOnChange");
    }
}

void PurchVATProdPostingGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    THoldFlag hold(InCalc);
    try {
        PutInEdit(Detail);
        // Must come before the price step, because vatFactor reads the percent stored on the line.
        readVATSetup(Detail);
        if (asInt(Detail, "PriceIncludingVAT") == 1) {
            const double discount = Num(Detail, "LineDiscount");
            // A 100% discount would make the divisor below zero, so the price becomes 0. An
            // indirect cost of 100% is handled the same way.
            if (RU(Num(Detail, "IndirectCostPercent"), 5) == 100 || RU(discount, 5) == 100)
                setF(Detail, "DirectUnitCost_ACY", 0);
            else
                setF(Detail, "DirectUnitCost_ACY",
                     RU(vatFactor(Detail) * (Num(Detail, "UnitCost_ACY") / costFactor(Detail)) /
                            (1.0L - (long double)discount / 100.0L),
                        PP()));
        }
        PurchUpdateUnitCost(Master, Detail, InCalc);
        PurchCalcTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "VATProdPostingGroupOnChange");
    }
}

void PurchGenProdPostingGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    // A changed general group matters here only through the VAT setup, so a line without a VAT
    // product group is left alone.
    if (!text(Detail, "VATProdPostGroup_Id").isEmpty()) PurchVATProdPostingGroupOnChange(Master, Detail, InCalc);
}

void PurchVATBusPostingGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (hasLines(Detail)) PurchVATProdPostingGroupOnChange(Master, Detail, InCalc);
}

void PurchValidateQuantityReceived(TDataSet *, TDataSet *Detail, bool &)
{
    // Reaching the quantity exactly is allowed: of 10, 4 received and 6 to receive pass, while 4
    // and 7 throw. The exception is meant for the caller and is not logged here.
    if (Num(Detail, "ReceivedQty") + Num(Detail, "QtyToReceive") > Num(Detail, "Quantity"))
        throw Exception(DM ? DM->GetMessageText(L("err_QuantityReceivedValidation"),
                                                QStringLiteral("Сборът от полученото и количеството за получаване не "
                                                               "може да надвишава количеството"))
                           : QStringLiteral("err_QuantityReceivedValidation"));
}

void PurchValidateQuantityInvoiced(TDataSet *, TDataSet *Detail, bool &)
{
    // The same limit for invoicing: the sum may equal Quantity but not exceed it.
    if (Num(Detail, "InvoicedQty") + Num(Detail, "QtyToInvoice") > Num(Detail, "Quantity"))
        throw Exception(
            QStringLiteral("Сбора от фактурираното и нефактурираното количество не може да надвишава количеството"));
}

// ---- Header procedures ---------------------------------------------------------------------------------------------

void PurchContragentFieldOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice)
{
    if (InCalc) return;
    // A payment method already on the header is kept; only an empty one is filled from the
    // contragent. The lookup stands before the try, so its failure reaches the caller before a
    // line has been changed.
    if (TField *pay = Opt(Master, "PayMethod_Id"); pay && pay->AsString().isEmpty()) {
        Variant code;
        const Variant filter = FilterRows()
                                   .Where(L("N_Contragent.Id"), L("="), text(Master, "Contragent_Id"))
                                   .And(L("N_Contragent.Comp_Id"), L("="), LocalData.CompanyID);
        if (DM->GetServerMethods()->RequestValue(0, L("N_Contragent"), L("PaymentMethodCode"), filter, code, false) !=
            1)
            throw Exception(QStringLiteral("Errog getting PayMethodCode from contragent!"));
        const QString c = VarToStr(code).trimmed();
        // A contragent without a method leaves the header field empty.
        if (!c.isEmpty()) {
            PutInEdit(Master);
            pay->SetAsString(c);
        }
    }
    THoldFlag hold(InCalc);
    try {
        if (!Detail->Active()) return;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            PutInEdit(Detail);
            vendorPrice(Master, Detail, RePrice, TLookup::TakeAllowance);
            // The groups are copied first because readVATSetup looks the percent up by the line's
            // own groups, and the tail then calculates with that percent.
            for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "Currency_Id"})
                F(Detail, name)->SetValue(F(Master, name)->Value());
            readVATSetup(Detail);
            PurchUpdateUnitCost(Master, Detail, InCalc);
            PurchCalcTotalAmounts(Master, Detail, InCalc);
        }
    } catch (const std::exception &e) {
        logged(e, "ContragentOnChange");
    }
}

void PurchSubDocTypeFieldOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice)
{
    if (InCalc) return;
    THoldFlag hold(InCalc);
    Variant values;
    const Variant filter = FilterRows()
                               .Where(L("N_SubDocument.Id"), L("="), text(Master, "DocSubType_Id"))
                               .And(L("N_SubDocument.Comp_Id"), L("="), LocalData.CompanyID);
    // Anything but one matching row throws out of the function, before header or lines are
    // touched.
    if (DM->GetServerMethods()->RequestValue(0, L("N_SubDocument"), L("Post_Series_Id, PaymentMethod"), filter, values,
                                             false) != 1)
        throw Exception(QStringLiteral("Error Getting VAT Series!"));
    try {
        const QString series = VarToStr(values[0]).trimmed(), method = VarToStr(values[1]).trimmed();
        PutInEdit(Master);
        // Blank settings do not overwrite what the header already holds.
        if (!series.isEmpty()) F(Master, "Series_Id")->SetAsString(series);
        if (!method.isEmpty())
            if (TField *pay = Opt(Master, "PayMethod_Id")) pay->SetAsString(method);
        if (!hasLines(Detail)) return;
        const QString question = DM->GetMessageText(
            L("queReCalculateDiscount"), QStringLiteral("Желаете ли да преизчислите цените и отстъпките на редовете?"));
        // Answering No leaves the lines unchanged, but the series and payment method set above
        // remain.
        if (MessageDlgEx(question, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes) return;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            PutInEdit(Detail);
            // Called under the raised flag, so the prices written do not start other entry rules;
            // the tail then finishes the line.
            vendorPrice(Master, Detail, RePrice, TLookup::TakeAllowance);
            PurchUpdateUnitCost(Master, Detail, InCalc);
            PurchCalcTotalAmounts(Master, Detail, InCalc);
        }
    } catch (const std::exception &e) {
        logged(e, "SubDocTypeFieldOnChange");
    }
}

void RefusePurchCurrencyChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, const QString &Why,
                               const char *Procedure)
{
    // The currency the prices are in: the lines' (they carry it), else the stored document's.
    Variant previous = F(Master, "Currency_Id")->OldValue();
    bool lines = false;
    if (Detail && Detail->Active() && Detail->State() != dsBrowse) {
        // A line being typed: its own currency (the walk would post it).
        lines = true;
        if (TField *c = Opt(Detail, "Currency_Id"); c && !c->AsString().trimmed().isEmpty()) previous = c->Value();
    } else if (hasLines(Detail)) {
        lines = true;
        // The search moves through the lines, so the user's place is remembered and restored
        // afterwards.
        const TBookmark at = Detail->GetBookmark();
        for (Detail->First(); !Detail->Eof(); Detail->Next())
            if (TField *c = Opt(Detail, "Currency_Id"); c && !c->AsString().trimmed().isEmpty()) {
                previous = c->Value();
                break;
            }
        Detail->GotoBookmark(at);
    }
    {
        const bool saved = InCalc;
        // Raised so that putting the old currency back does not start PurchCurrencyOnChange again,
        // which would test the same change a second time. The earlier state is restored
        // afterwards, not simply cleared.
        InCalc = true;
        PutInEdit(Master);
        F(Master, "Currency_Id")->SetValue(previous);
        // A document without lines has no prices in the old currency: back in the local currency, its factor is 1.
        if (!lines && VarToStr(previous).trimmed().isEmpty()) F(Master, "CurrencyFactor")->SetAsFloat(1);
        InCalc = saved;
    }
    const QString text = Why +
        QStringLiteral(" Валутата на документа остава %1.")
            .arg(VarToStr(previous).trimmed().isEmpty() ? QStringLiteral("местната") : VarToStr(previous).trimmed());
    TELException(text, QString::fromLatin1(Procedure));
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

void PurchCurrencyOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    try {
        TField *factorField = F(Master, "CurrencyFactor");
        // An empty factor is read as 0 and so leads to the refusal below.
        const double oldFactor = factorField->IsNull() ? 0.0 : factorField->AsFloat();
        const QString currency = text(Master, "Currency_Id");
        double factor = 1;
        // The local currency needs no lookup and has factor 1. Without a data module a foreign
        // currency gets 0 and is refused.
        if (!currency.isEmpty())
            factor = DM ? DM->GetCurrencyRate(currency, F(Master, "DocumentDate")->AsDateTime(), 1) : 0.0;
        // No rate on the document's date, or no factor to convert from: the prices would be lost (a ratio of 0).
        // The change is refused; the factor and the prices stay.
        if (factor == 0 || oldFactor == 0) {
            const QString reason = factor == 0
                ? QStringLiteral("Валута %1 няма курс към %2").arg(currency, F(Master, "DocumentDate")->AsString())
                : QStringLiteral("Документът няма курс, от който да се преизчислят цените");
            RefusePurchCurrencyChange(Master, Detail, InCalc,
                                      reason + QStringLiteral(": курсът и цените на документа не са променени."),
                                      "TfEdPurchase.CurrencyOnChange");
            return;
        }
        PutInEdit(Master);
        factorField->SetAsFloat(factor);
        // Prices keep their local worth: 100 at factor 1.5 is 150 in local currency, so at factor
        // 3 the ratio is 0.5 and the price becomes 50. The old factor must be read before the new
        // one is written.
        const long double ratio = (long double)oldFactor / factor;
        if (!hasLines(Detail)) return;
        const Variant current = F(Detail, "Id")->Value();
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            PutInEdit(Detail);
            // Zeroing the last delivered price makes the next vendor lookup see a difference and
            // take the price in the new currency.
            setF(Detail, "OriginalPrice", 0);
            F(Detail, "Currency_Id")->SetValue(F(Master, "Currency_Id")->Value());
            setF(Detail, "DirectUnitCost_ACY", RU(Num(Detail, "DirectUnitCost_ACY") * ratio, PP()));
        }
        // The walk ends past the last line; this returns to the line that was current before it.
        Detail->Locate(L("Id"), current);
    } catch (const std::exception &e) {
        logged(e, "CurrencyOnChange");
    }
}

void PurchPayTermOnChange(TDataSet *Master, TDataSet *, bool &)
{
    // Stays 0 when the term is not found or the query fails, which makes the due date equal to the
    // document date.
    int days = 0;
    try {
        Variant value;
        const Variant filter = FilterRows().Where(L("N_PaymentTerms.Id"), L("="), text(Master, "PayTerm_Id"));
        if (DM->GetServerMethods()->RequestValue(0, L("N_PaymentTerms"), L("DueDateCalculation"), filter, value,
                                                 false) == 1)
            days = int(SafeFloatDef(value, 0));
    } catch (const std::exception &e) {
        logged(e, "PayTermOnChange");
    }
    try {
        PutInEdit(Master);
        // The date value counts in days, so a term of 30 is simply added. A separate try lets this
        // step run even after a failed query.
        F(Master, "DueDate")->SetAsDateTime(TDateTime(F(Master, "DocumentDate")->AsDateTime().Value + days));
    } catch (const std::exception &e) {
        logged(e, "PayTermOnChange");
    }
}

void PurchPriceIncudingVATOnChange(TDataSet *Master, TDataSet *Detail, bool &)
{
    try {
        // A line still being edited is posted first, so the walk starts from stored values.
        if (Detail->State() == dsEdit || Detail->State() == dsInsert) Detail->Post();
        if (!hasLines(Detail)) return;
        const Variant current = F(Detail, "Id")->Value();
        const int header = asInt(Master, "PriceIncludingVAT");
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            TField *own = F(Detail, "PriceIncludingVAT");
            // Lines already on the header's basis are skipped; converting them again would add or
            // remove the VAT twice.
            if (!own->IsNull() && own->AsInteger() == header) continue;
            Detail->Edit();
            // A line without a price basis of its own is in the header's: it takes the flag, its price stays.
            if (!own->IsNull()) {
                const bool toNet = own->AsInteger() == 1 && header == 0;
                // The line's percent as it stands (a fractional rate is not cut to a whole number).
                const long double f = vatFactor(Detail);
                // At 20%, 120 becomes 100 going to net and 100 becomes 120 going to gross.
                // OriginalPrice is converted along with the price, so the next lookup still
                // compares like with like.
                for (const char *name : {"DirectUnitCost_ACY", "OriginalPrice"}) {
                    const double v = Num(Detail, name);
                    setF(Detail, name, toNet ? RU(v / f, PP()) : RU(v * f, PP()));
                }
            }
            own->SetAsInteger(header);
            Detail->Post();
        }
        Detail->Locate(L("Id"), current);
    } catch (const std::exception &e) {
        logged(e, "PriceIncudingVATOnChange");
    }
}

void PurchBusinessGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &)
{
    const TDataSetNotifyEvent afterScroll = Detail->AfterScroll;
    if (Screen()) Screen()->SetCursor(crHourGlass);
    Detail->DisableControls();
    // Moving through the lines would fire AfterScroll at each step, so it is detached for the walk
    // and put back below, after an error as well.
    Detail->AfterScroll = TDataSetNotifyEvent();
    try {
        if (hasLines(Detail)) {
            const Variant current = F(Detail, "Id")->Value();
            for (Detail->First(); !Detail->Eof(); Detail->Next()) {
                PutInEdit(Detail);
                F(Detail, "BusinessGroup_Id")->SetValue(F(Master, "BusinessGroup_Id")->Value());
                // Posted line by line with nothing else changed: a new business group does not
                // reprice the lines here.
                Detail->Post();
            }
            Detail->Locate(L("Id"), current);
        }
    } catch (const std::exception &e) {
        logged(e, "BusinessGroupOnChange");
    }
    Detail->AfterScroll = afterScroll;
    Detail->EnableControls();
    if (Screen()) Screen()->SetCursor(crDefault);
}

// ---- The whole document -------------------------------------------------------------------------------------------

namespace {

// The lines' controls and the cursor as they were, whatever happens in between.
struct TLinesWalk {
    TDataSet *Detail;
    explicit TLinesWalk(TDataSet *d) : Detail(d)
    {
        if (Screen()) Screen()->SetCursor(crHourGlass);
        Detail->DisableControls();
    }
    // Runs on an exception too, so the recalculations that have no catch of their own still give
    // the controls back.
    ~TLinesWalk()
    {
        Detail->EnableControls();
        if (Screen()) Screen()->SetCursor(crDefault);
    }
};

// These are looked up as optional fields, and a dataset lacking one passes it over. Quantity is
// handled separately after them.
const char *const kBaseQuantities[] = {"InvoicedQty",  "OutstandingQty", "QtyRcdNotInvoiced",
                                       "QtyToInvoice", "QtyToReceive",   "ReceivedQty"};

}   // namespace

void PurchReCalcDocumentExecute(TDataSet *Master, TDataSet *Detail, bool &InCalc, TVATTotals &VatTotals)
{
    try {
        TLinesWalk walk(Detail);
        // AddVATGroups accumulates, so amounts from an earlier run would be counted again without
        // this.
        VatTotals.ClearVATGroups();
        if (hasLines(Detail)) {
            const Variant current = F(Detail, "ID")->Value();
            int position = 0;
            for (Detail->First(); !Detail->Eof(); Detail->Next()) {
                ++position;
                PutInEdit(Detail);
                TField *no = F(Detail, "Line_No");
                // The number follows the walk order from 1 and is written only where it differs.
                if (no->IsNull() || no->AsInteger() != position) no->SetAsInteger(position);
                // InCalc must be down at this point; otherwise the rule returns at once and the
                // old amounts go into the totals.
                PurchLineDiscountOnChange(Master, Detail, InCalc);
                // Lines are gathered by the text of their percent, after the rule has settled
                // their values.
                VatTotals.AddVATGroups(F(Detail, "VATPercent")->AsString(), Num(Detail, "VATPercent"),
                                       Num(Detail, "TotalValue"), Num(Detail, "TotalValue_LCY"));
                Detail->Post();
            }
            Detail->Locate(L("ID"), current);
        }
        PutInEdit(Master);
        setF(Master, "TotalValue", VatTotals.TotalValue);
        setF(Master, "TotalVat", VatTotals.TotalVAT);
        setF(Master, "VatValue", VatTotals.VATValue);
        setF(Master, "TotalValue_LCY", VatTotals.CRN_TotalValue);
        setF(Master, "VATValue_LCY", VatTotals.CRN_VATValue);
        setF(Master, "TotalVAT_LCY", VatTotals.CRN_TotalVAT);
    } catch (const std::exception &e) {
        // A failure in a line ends here before the header is written, so the header keeps its
        // earlier totals.
        logged(e, "ReCalcDocumentExecute");
    }
}

void RecalcPurchDocument(TDataSet *Master, TDataSet *Detail, TVATTotals &VatGroups,
                         const std::function<void()> &LineRule)
{
    const int pa = PA();
    VatGroups.ClearVATGroups();
    TLinesWalk walk(Detail);
    const bool any = hasLines(Detail);
    const Variant current = any ? F(Detail, "ID")->Value() : Variant();
    long double sumTV = 0, sumLCY = 0;
    double maxLCY = 0;
    // Remembers the line that will absorb the rounding difference in local currency; empty when no
    // line qualifies.
    Variant maxID;
    const double cf = Num(Master, "CurrencyFactor");
    if (any) {
        int position = 0;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            ++position;
            PutInEdit(Detail);
            TField *no = F(Detail, "Line_No");
            if (no->IsNull() || no->AsInteger() != position) no->SetAsInteger(position);
            // Only the flag is aligned with the header; the price on the line is not converted. It
            // comes before LineRule, which reads it.
            F(Detail, "PriceIncludingVAT")->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
            if (TField *type = Opt(Detail, "DocumentType"))
                if (TField *kind = Opt(Master, "DocumentType")) type->SetValue(kind->Value());
            LineRule();
            const double valueLcy = Num(Detail, "TotalValue_LCY");
            const bool advance = asInt(Detail, "Type") == 2 && Opt(Detail, "AccountDimension_Id") &&
                !text(Detail, "AccountDimension_Id").isEmpty();
            // The line with the largest positive local value is chosen. Type 4 lines, and Type 2
            // lines with an AccountDimension_Id, are passed over, and of equal values the first is
            // kept.
            if (asInt(Detail, "Type") != 4 && valueLcy > maxLCY && !advance) {
                maxID = F(Detail, "ID")->Value();
                maxLCY = valueLcy;
            }
            const double percent = Num(Detail, "VATPercent");
            const QString key = F(Detail, "VATPercent")->AsString();
            const double value = Num(Detail, "TotalValue"), base = Num(Detail, "VATBaseAmount");
            // A base differing from the value at 2 decimals was set apart from it, so VAT is
            // figured on the base: 99.90 instead of 100. Its local amount is then converted
            // directly, since TotalValue_LCY belongs to the value.
            if (RU(base, 2) != RU(value, 2))
                VatGroups.AddVATGroups(key, percent, base, double((long double)base * cf));
            else
                VatGroups.AddVATGroups(key, percent, value, valueLcy);
            sumTV = Dec(sumTV + RU(value, pa));
            sumLCY = Dec(sumLCY + RU(valueLcy, pa));
            bool busy = false;
            for (const char *name : kBaseQuantities)
                if (TField *f = Opt(Detail, name)) CalcBaseQuantity(f, busy);
            CalcBaseQuantity(F(Detail, "Quantity"), busy);
            Detail->Post();
        }
        // Rounding each line can miss the converted total. Two lines of 1.01 at factor 1.3 round
        // to 1.31 each, 2.62 together, while 2.02 times 1.3 rounds to 2.63; the missing 0.01 goes
        // to one line.
        const double diff = RU(Sub(RU(cf * sumTV, pa), sumLCY), pa);
        if (diff != 0) {
            // When no line qualified, the line that was current before the walk takes the
            // difference.
            Detail->Locate(L("ID"), maxID.IsNull() || maxID.IsEmpty() ? current : maxID);
            PutInEdit(Detail);
            const double lcy = double(Dec((long double)Num(Detail, "TotalValue_LCY") + diff));
            setF(Detail, "TotalValue_LCY", lcy);
            // Rebuilt from the corrected value; the line's local VAT itself is not changed.
            setF(Detail, "TotalVAT_LCY", double(Dec((long double)lcy + Num(Detail, "VATValue_LCY"))));
            Detail->Post();
        }
        Detail->Locate(L("ID"), current);
    }
    PutInEdit(Master);
    const double V = VatGroups.VATValue;
    const double S = double(sumTV);
    // A value of zero can still come with VAT, for instance when lines carry only a VAT amount.
    // The totals then consist of the VAT alone.
    if (S != 0) {
        setF(Master, "TotalValue", S);
        const double lcy = RU(cf * sumTV, pa);
        setF(Master, "TotalValue_LCY", lcy);
        setF(Master, "TotalVat", double(Dec((long double)S + V)));
        // Value and VAT are each rounded in local currency before adding, so the header's three
        // local amounts agree: 2.63 and 0.52 give 3.15.
        setF(Master, "TotalVAT_LCY", double(Dec((long double)lcy + RU((long double)cf * V, pa))));
    } else {
        setF(Master, "TotalValue", 0);
        setF(Master, "TotalValue_LCY", 0);
        setF(Master, "TotalVat", V);
        setF(Master, "TotalVAT_LCY", RU((long double)cf * V, pa));
    }
    setF(Master, "VatValue", V);
    setF(Master, "VATValue_LCY", RU((long double)cf * V, pa));
}

void RecalcPurchOrderBuffer(TDataSet *Master, TDataSet *Detail, TVATTotals &VatGroups,
                            const std::function<void()> &LineRule)
{
    const int pa = PA();
    VatGroups.ClearVATGroups();
    TLinesWalk walk(Detail);
    const double cf = Num(Master, "CurrencyFactor");
    if (hasLines(Detail)) {
        const Variant current = F(Detail, "ID")->Value();
        int position = 0;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            ++position;
            PutInEdit(Detail);
            TField *no = F(Detail, "Line_No");
            if (no->IsNull() || no->AsInteger() != position) no->SetAsInteger(position);
            // Optional here, unlike in the invoice recalculations: a dataset without the field is
            // accepted.
            if (TField *flag = Opt(Detail, "PriceIncludingVAT")) flag->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
            LineRule();
            // LineRule belongs to the caller and may leave the line out of edit; the base quantity
            // below still has to be written.
            PutInEdit(Detail);
            VatGroups.AddVATGroups(F(Detail, "VATPercent")->AsString(), Num(Detail, "VATPercent"),
                                   Num(Detail, "TotalValue"), Num(Detail, "TotalValue_LCY"));
            bool busy = false;
            CalcBaseQuantity(F(Detail, "Quantity"), busy);
            Detail->Post();
        }
        Detail->Locate(L("ID"), current);
    }
    PutInEdit(Master);
    setF(Master, "TotalValue", VatGroups.TotalValue);
    setF(Master, "TotalVat", VatGroups.TotalVAT);
    setF(Master, "VatValue", VatGroups.VATValue);
    // The local totals are converted from the document totals, not summed from the lines, and no
    // line is adjusted for a rounding difference.
    const double valueLcy = RU((long double)cf * VatGroups.TotalValue, pa);
    const double vatLcy = RU((long double)cf * VatGroups.VATValue, pa);
    setF(Master, "TotalValue_LCY", valueLcy);
    setF(Master, "VATValue_LCY", vatLcy);
    setF(Master, "TotalVAT_LCY", double(Dec((long double)valueLcy + vatLcy)));
}

void RecalcPurchDocWithGroups(TDataSet *Master, TDataSet *Detail, TVATTotals &VatGroups,
                              const std::function<void()> &LineRule)
{
    const int pa = PA();
    VatGroups.ClearVATGroups();
    TLinesWalk walk(Detail);
    const double cf = Num(Master, "CurrencyFactor");
    long double sum = 0;
    if (hasLines(Detail)) {
        const Variant current = F(Detail, "ID")->Value();
        int position = 0;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            ++position;
            PutInEdit(Detail);
            TField *no = F(Detail, "Line_No");
            if (no->IsNull() || no->AsInteger() != position) no->SetAsInteger(position);
            F(Detail, "PriceIncludingVAT")->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
            if (TField *type = Opt(Detail, "DocumentType"))
                if (TField *kind = Opt(Master, "DocumentType")) type->SetAsInteger(kind->AsInteger());
            // A line without a price whose VAT was typed keeps its amounts.
            if (Num(Detail, "DirectUnitCost_ACY") != 0 || Num(Detail, "VATValue") == 0) LineRule();
            const double percent = Num(Detail, "VATPercent");
            const QString key = F(Detail, "VATPercent")->AsString();
            const double value = Num(Detail, "TotalValue"), base = Num(Detail, "VATBaseAmount");
            // A hand-corrected base replaces the value in the VAT groups, while the sum below
            // still uses TotalValue. The header's value therefore stays 100 when VAT is figured on
            // 99.90.
            if (RU(base, 2) != RU(value, 2))
                VatGroups.AddVATGroups(key, percent, base, double((long double)base * cf));
            else
                VatGroups.AddVATGroups(key, percent, value, Num(Detail, "TotalValue_LCY"));
            sum = Dec(sum + RU(value, pa));
            bool busy = false;
            for (const char *name : kBaseQuantities)
                if (TField *f = Opt(Detail, name)) CalcBaseQuantity(f, busy);
            CalcBaseQuantity(F(Detail, "Quantity"), busy);
            Detail->Post();
        }
        Detail->Locate(L("ID"), current);
    }
    PutInEdit(Master);
    const double vat = VatGroups.VATValue;
    // Converted from the document sum. Unlike RecalcPurchDocument, the difference from the lines'
    // own local values is not moved to a line.
    const double lcy = RU((long double)cf * sum, pa), vatLcy = RU((long double)cf * vat, pa);
    setF(Master, "TotalValue", double(sum));
    setF(Master, "TotalValue_LCY", lcy);
    setF(Master, "TotalVat", double(Dec(sum + vat)));
    setF(Master, "TotalVAT_LCY", double(Dec((long double)lcy + vatLcy)));
    setF(Master, "VatValue", vat);
    setF(Master, "VATValue_LCY", vatLcy);
}

void PurchTypedVATValueOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    const double percent = Num(Detail, "VATPercent");
    // At 0% no base can be derived from a VAT amount, and the division below would fail.
    if (percent == 0) return;
    {
        TKeepFlag keep(InCalc);
        PutInEdit(Detail);
        const double vat = Num(Detail, "VATValue");
        // A typed VAT of 19.98 at 20% gives a base of 99.90.
        setF(Detail, "VATBaseAmount", RU((long double)vat / (percent / 100.0), 2));
        setF(Detail, "TotalVAT", double(Dec((long double)Num(Detail, "TotalValue") + vat)));
    }
    // The tail recalculates VATValue from the base just written, and so arrives at the typed
    // amount again. It keeps that base as long as TotalValue moves by less than 0.01.
    PurchCalcTotalAmounts(Master, Detail, InCalc);
}

void PurchTypedVATBaseOnChange(TDataSet *Master, TDataSet *Detail, bool &InFieldChange)
{
    if (InFieldChange) return;
    // Writing VATValue lets its own rule run, and that rule writes VATBaseAmount back. This flag
    // stops the second change of the base from starting the cycle again; InCalc is left alone so
    // that the VAT rule is not blocked.
    THoldFlag hold(InFieldChange);
    PutInEdit(Detail);
    // Not rounded: the VAT amount's rule writes the base back at 2 decimals.
    setF(Detail, "VATValue", double((long double)Num(Detail, "VATBaseAmount") * (Num(Detail, "VATPercent") * 0.01)));
}
