/*
 * Keeps the amounts of a global purchase document in step while its header or lines are edited. A
 * typical entry rule tests the caller's busy flag, derives what depends on the edited field and
 * ends in the tail: unit cost, then line total, then value and VAT. The tail works from the stored
 * LineDiscountAmount, not from the discount percent. Header changes walk the lines, and the
 * recalculation at the end also collects VAT groups and writes the header totals. Rules mostly log
 * a failure and return, so a caller usually sees no error.
 */
#include "purchase/documents/uPurchGlobalDocCalc.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/VATTotals.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/rtl/FifteenDigits.h"
#include "purchase/documents/PurchCalcAccess.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// The purchase documents' refusal of a currency change (uPurchCallculations.h, whose names this unit's own would
// meet).
void RefusePurchCurrencyChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, const QString &Why,
                               const char *Procedure);

namespace {

using namespace purchcalc;

// Ends a failed rule quietly: the text is logged under the procedure's name and the exception goes
// no further. Fields written before the failure keep their new values, since nothing here rolls
// the record back.
void logged(const std::exception &e, const char *procedure)
{
    TELException(errorText(e), L(procedure));
}

// A closed set counts as having no lines; Active is tested first so that IsEmpty is asked of an
// open set.
bool hasLines(TDataSet *Lines)
{
    return Lines->Active() && !Lines->IsEmpty();
}

int piv(TDataSet *Header)
{
    return asInt(Header, "PriceIncludingVAT");
}

// Multiplier from net to gross: 20 percent gives 1.2 and 0 percent gives 1. It reads the current
// record, so the result changes as soon as VATPercent is written.
long double vatFactor(TDataSet *Lines)
{
    return 1.0L + (long double)Num(Lines, "VATPercent") / 100.0L;
}

// The net price of the line: RoundUp(DirectUnitCost / f, PP).
double netPrice(TDataSet *Lines)
{
    // A price of 120 at 20 percent VAT gives 120 / 1.2 = 100. The rounding is per unit, before
    // callers multiply by the quantity.
    return RU(Num(Lines, "DirectUnitCost") / vatFactor(Lines), PP());
}

// Raises the flag for a scope and puts back the value it found. The tail needs this form because
// it runs inside entry rules that already hold the flag: clearing it after the first tail step
// would let change handlers in during the second.
struct TKeepFlag {
    bool &Flag;
    bool Saved;
    explicit TKeepFlag(bool &f) : Flag(f), Saved(f) { Flag = true; }
    ~TKeepFlag() { Flag = Saved; }
};

// Raises the flag and clears it on leaving, whatever it was before, also on an early return or an
// exception. It suits code that has just seen the flag down; taken inside another rule it would
// end that rule's hold too early.
struct THoldFlag {
    bool &Flag;
    explicit THoldFlag(bool &f) : Flag(f) { Flag = true; }
    ~THoldFlag() { Flag = false; }
};

// The VAT posting setup of the line's groups: exactly one row of (percent, calculation type, ledger), else the
// err_VATConfiguration text. False when a group is missing (nothing read).
bool readSetup(TDataSet *Lines, const char *LedgerColumn, double &Percent, int &Type, int &Ledger)
{
    // Without both groups there is no setup to look for. The outputs stay untouched and the caller
    // goes on with the VAT fields that the line already has.
    if (text(Lines, "VATProdPostGroup_Id").isEmpty() || text(Lines, "VATBusPostGroup_Id").isEmpty()) return false;
    Variant values;
    const Variant filter =
        FilterRows()
            .Where(L("G_VATPostingSetup.VATBus_PostingGroup"), L("="), text(Lines, "VATBusPostGroup_Id"))
            .And(L("G_VATPostingSetup.VATProd_PostingGroup"), L("="), text(Lines, "VATProdPostGroup_Id"))
            .And(L("G_VATPostingSetup.Comp_Id"), L("="), LocalData.CompanyID);
    // The values come back in the order of the column list, with the caller's ledger column last.
    // The exception leaves before an output is assigned, so a refused setup cannot half-change the
    // VAT fields.
    if (DM->GetServerMethods()->RequestValue(0, L("G_VATPostingSetup"),
                                             L("VATPercent, VATCalculationType, ") + L(LedgerColumn), filter, values,
                                             false) != 1)
        throw Exception(DM->GetMessageText(L("err_VATConfiguration"),
                                           QStringLiteral("Липсва или не е еднозначна настройката за ДДС на реда.")));
    Percent = SafeFloatDef(values[0], 0);
    Type = int(SafeFloatDef(values[1], 0));
    Ledger = int(SafeFloatDef(values[2], 0));
    return true;
}

// The price request of rule 8 and the answer's price and discount; false when the lookup did not answer 0.
bool lookup(TDataSet *Header, TDataSet *Lines, TItemParams &p)
{
    if (!DM) return false;
    // The request is a plain array, so a value is known by its position alone; inserting or moving
    // one shifts the meaning of those after it.
    const Variant request = VarArrayOf(
        {Variant(0), Variant(0), Variant(text(Header, "Contragent_Id")), F(Lines, "Code")->Value(),
         F(Lines, "Measure_Id")->Value(), F(Header, "Currency_Id")->Value(), F(Header, "VATBusPostGroup_Id")->Value(),
         Variant(piv(Header)), F(Header, "N_SubDocument_Code")->Value(), Variant(Num(Lines, "Quantity")),
         Variant(F(Header, "DocumentDate")->AsDateTime()), Variant(Num(Lines, "Quantity_Base")),
         F(Lines, "VATProdPostGroup_Id")->Value(), Variant(Num(Header, "CurrencyFactor")),
         Variant(asInt(Lines, "Type")), Variant(QString()), F(Lines, "BusinessGroup_Id")->Value()});
    return DM->GetItemPriceAndDiscount(request, p) == 0;
}

// Lines of other types keep the price and discount they have, because both lookup paths test this
// first.
bool priced(TDataSet *Lines)
{
    const int t = asInt(Lines, "Type");
    return t == 1 || t == 3 || t == 6;
}

// Rule 12 step 1 and rule 13 step 4: the price (rounded when Round) and discount taken where they changed.
void reprice(TDataSet *Header, TDataSet *Lines, bool RePrice, bool Round)
{
    if (!priced(Lines) || !RePrice || text(Header, "Contragent_Id").isEmpty()) return;
    TItemParams p;
    if (!lookup(Header, Lines, p)) return;
    // The answer is compared with the last looked-up price, not with DirectUnitCost, so a price
    // typed by hand stays until the lookup gives something new. With OriginalPrice 10 and a typed
    // 9, an answer of 10 keeps the 9 and an answer of 11 replaces it.
    if (Num(Lines, "OriginalPrice") != p.Price) {
        setF(Lines, "DirectUnitCost", Round ? RU(p.Price, PP()) : p.Price);
        setF(Lines, "OriginalPrice", p.Price);
    }
    // Tested apart from the price, so a new discount can arrive while a typed price stays, and the
    // other way round.
    if (Num(Lines, "OriginalDiscount") != p.Discount) {
        setF(Lines, "LineDiscount_percent", p.Discount);
        setF(Lines, "OriginalDiscount", p.Discount);
    }
}

// Both steps log their own failures, so the totals are still computed after a failed unit cost.
void tail(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    uPurchGlobalDocCalc::PurchUpdateUnitCost(Header, Lines, Busy);
    uPurchGlobalDocCalc::PurchCalcTotalAmounts(Header, Lines, Busy);
}

// Steps 2 to 4 of rule 9 on the current line; false when the setup did not change (nothing recomputed).
bool applyVATGroup(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    // Read before the setup is written, because VATPercent is overwritten below and the price step
    // needs the former percent as well as the new one.
    const double oldVat = Num(Lines, "VATPercent");
    double percent = 0;
    int type = 0, ledger = 0;
    if (readSetup(Lines, "SalesVATLedger", percent, type, ledger)) {
        // A difference in one of the three is enough to go on. When readSetup finds a group
        // missing, this test is skipped and the tail still runs with the line's present VAT.
        if (oldVat == percent && asInt(Lines, "VATCalculationType") == type && asInt(Lines, "VATLedger") == ledger)
            return false;
        setF(Lines, "VATPercent", percent);
        F(Lines, "VATCalculationType")->SetAsInteger(type);
        F(Lines, "VATLedger")->SetAsInteger(ledger);
    }
    const double newVat = Num(Lines, "VATPercent");
    if (piv(Header) == 1 && RU(oldVat, 5) != 100 && RU(oldVat, 5) != RU(newVat, 5))
        setF(Lines, "DirectUnitCost",
             RU((1.0L + (long double)newVat / 100.0L) * Num(Lines, "UnitCost") /
                    (1.0L - (long double)Num(Lines, "LineDiscount_percent") / 100.0L) /
                    (1.0L + (long double)oldVat / 100.0L),
                PP()));
    tail(Header, Lines, Busy);
    return true;
}

}   // namespace

namespace uPurchGlobalDocCalc {

void PurchUpdateUnitCost(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    TKeepFlag keep(Busy);
    try {
        PutInEdit(Lines);
        const double qty = Num(Lines, "Quantity");
        // The invoice discount field is optional: without it the amount counts as 0, with it the
        // amount joins the line discount before the split per unit.
        TField *inv = Opt(Lines, "Inv_DiscountAmount");
        const long double discount =
            (long double)Num(Lines, "LineDiscountAmount") + (inv ? Num(Lines, "Inv_DiscountAmount") : 0.0);
        // A zero quantity has no discount per unit; taking 0 avoids a division by zero.
        const double d = qty == 0 ? 0.0 : RU(discount / qty, 5);
        // The discount amount is net, so a gross price is brought to net before the discount comes
        // off.
        const double base = piv(Header) != 0 ? netPrice(Lines) : Num(Lines, "DirectUnitCost");
        // Indirect cost is added on top of the discounted price. Quantity 10, net price 50,
        // discount amount 50 and 10 percent indirect cost give d = 5 and 1.1 * 45 = 49.5.
        double cost = RU((1.0L + (long double)Num(Lines, "IndirectCost_percent") / 100.0L) * Sub(base, d), PP());
        // For ledger 3 the VAT becomes part of the cost: 49.5 at 20 percent gives 59.4. The
        // product is not rounded at this point.
        if (asInt(Lines, "VATLedger") == 3) cost = double(cost * vatFactor(Lines));
        setF(Lines, "UnitCost", cost);
        // The local cost is the document cost times the factor: 49.5 with a factor of 2 gives 99.
        // Without a currency, or with a factor of 0, the document cost is taken over as it is.
        const double cf = Num(Header, "CurrencyFactor");
        setF(Lines, "UnitCost_LCY",
             !text(Header, "Currency_Id").isEmpty() && cf != 0 ? RU((long double)cf * cost, PP()) : cost);
    } catch (const std::exception &e) {
        logged(e, "PurchUpdateUnitCost");
    }
}

void PurchCalcTotalAmounts(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    TKeepFlag keep(Busy);
    try {
        PutInEdit(Lines);
        const double qty = Num(Lines, "Quantity"), amount = Num(Lines, "LineDiscountAmount");
        // In the gross case the discount comes off the net amount and VAT is added last, each
        // stage rounded. Three units at a gross 12 with 20 percent VAT and a discount of 5 give 3
        // * 10 - 5 = 25, then 25 * 1.2 = 30.
        if (piv(Header) != 0)
            setF(Lines, "TotalPrice",
                 RU(vatFactor(Lines) * RU(Sub((long double)qty * netPrice(Lines), amount), PA()), PA()));
        else
            setF(Lines, "TotalPrice", RU(Sub((long double)qty * Num(Lines, "DirectUnitCost"), amount), PA()));
        // Has to follow the write of TotalPrice, the figure that this step splits into value and
        // VAT.
        PurchUpdateVATAmounts(Header, Lines, Busy);
    } catch (const std::exception &e) {
        logged(e, "PurchCalcTotalAmounts");
    }
}

void PurchUpdateVATAmounts(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    TKeepFlag keep(Busy);
    try {
        PutInEdit(Lines);
        const int pa = PA();
        // The former TotalValue is kept before it is overwritten; the VAT base test below needs it
        // to see whether the value moved.
        const double old = Num(Lines, "TotalValue"), total = Num(Lines, "TotalPrice"),
                     percent = Num(Lines, "VATPercent");
        // A gross total of 30 at 20 percent gives a value of 25. A net total is already the value.
        const double value = piv(Header) == 1 && percent != 0 ? RU(total / vatFactor(Lines), pa) : RU(total, pa);
        setF(Lines, "TotalValue", value);
        // Local VAT is computed from the rounded local value: 25 with a factor of 2 gives 50, VAT
        // of 10 and a total of 60. There is no branch for an empty currency, so a document in
        // local money needs a factor of 1 on its header.
        const double valueLcy = RU((long double)Num(Header, "CurrencyFactor") * value, pa);
        setF(Lines, "TotalValue_LCY", valueLcy);
        const double vatLcy = RU((long double)valueLcy * percent / 100.0L, pa);
        setF(Lines, "VATValue_LCY", vatLcy);
        setF(Lines, "TotalVAT_LCY", double(Dec((long double)valueLcy + vatLcy)));
        // The VAT base follows the value when the value moved by at least 0.01; otherwise a base
        // set apart from it is kept. An unchanged value of 25 with a base of 24 at 20 percent
        // gives VAT of 4.8 and a total of 29.8.
        if (RU(std::fabs(double(Sub(old, value))), pa) >= 0.01) setF(Lines, "VATBaseAmount", value);
        const double vat = RU((long double)Num(Lines, "VATBaseAmount") * percent / 100.0L, pa);
        setF(Lines, "VATValue", vat);
        setF(Lines, "TotalVAT", double(Dec((long double)value + vat)));
    } catch (const std::exception &e) {
        logged(e, "PurchUpdateVATAmounts");
    }
}

void PurchGlobalLineDiscountOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    if (Busy) return;
    // This rule has no catch, so it is the holder that lowers the flag when an exception leaves.
    THoldFlag hold(Busy);
    PutInEdit(Lines);
    const double qty = Num(Lines, "Quantity"), price = Num(Lines, "DirectUnitCost"),
                 disc = Num(Lines, "LineDiscount_percent");
    // Without quantity, price or percent there is nothing to discount. Otherwise 4 units at a net
    // 25 with 10 percent give 10; a gross 30 at 20 percent VAT gives the same 10, because the
    // amount is kept net on either basis.
    if (RU(qty, 5) == 0 || RU(price, PP()) == 0 || RU(disc, PP()) == 0)
        setF(Lines, "LineDiscountAmount", 0);
    else if (piv(Header) != 0)
        setF(Lines, "LineDiscountAmount", RU((long double)netPrice(Lines) * qty * disc / 100.0L, PP()));
    else
        setF(Lines, "LineDiscountAmount", RU((long double)price * qty * disc / 100.0L, PP()));
    tail(Header, Lines, Busy);
}

void PurchLineDiscountOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    // The same rule under a second name. The flag is tested there, so it must not be raised here
    // first.
    PurchGlobalLineDiscountOnChange(Header, Lines, Busy);
}

void PurchLineDiscountAmountOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    if (Busy) return;
    THoldFlag hold(Busy);
    PutInEdit(Lines);
    // The typed amount stays and the percent is derived from it. On a gross document, 10 on 4
    // units at 30 with 20 percent VAT is 10 * 100 / (120 / 1.2) = 10 percent.
    const double qty = Num(Lines, "Quantity"), price = Num(Lines, "DirectUnitCost"),
                 amount = Num(Lines, "LineDiscountAmount");
    // A zero quantity with a price gives a percent of 0 instead of a division by zero.
    if (price == 0 || qty == 0)
        setF(Lines, "LineDiscount_percent", 0);
    else if (piv(Header) != 0)
        setF(Lines, "LineDiscount_percent", double(amount * 100.0L / ((long double)qty * price / vatFactor(Lines))));
    else
        setF(Lines, "LineDiscount_percent", double(amount / ((long double)qty * price) * 100.0L));
    tail(Header, Lines, Busy);
}

void PurchTotalPriceOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    if (Busy) return;
    {
        // The block ends before the call below so that the flag is down again. The discount amount
        // rule returns at once while the flag is up, and the percent and the tail would be left
        // undone.
        THoldFlag hold(Busy);
        PutInEdit(Lines);
        const double total = RU(Num(Lines, "TotalPrice"), PA());
        setF(Lines, "TotalPrice", total);
        // The gap between the full price and the typed amount is the discount. Four units at a
        // gross 30 with 108 typed leave 12, which is 10 net at 20 percent VAT. An amount above the
        // full price gives a negative discount.
        const long double rest = Sub((long double)Num(Lines, "Quantity") * Num(Lines, "DirectUnitCost"), total);
        setF(Lines, "LineDiscountAmount", RU(piv(Header) != 0 ? rest / vatFactor(Lines) : rest, PP()));
    }
    // The tail in this call rebuilds TotalPrice from the discount: 4 * 25 - 10 = 90, times 1.2 is
    // 108, the typed amount apart from rounding.
    PurchLineDiscountAmountOnChange(Header, Lines, Busy);
}

namespace {

// Shared body of the two unit cost rules; Local tells which cost was typed and is therefore the
// source. It does not call the tail, which would compute UnitCost again from price and discount
// amount and overwrite the typed figure.
void unitCostRule(TDataSet *Header, TDataSet *Lines, bool &Busy, bool Local, const char *Name)
{
    if (Busy) return;
    THoldFlag hold(Busy);
    try {
        PutInEdit(Lines);
        // Without a price there is no base for a percent, so both costs become 0 and the rule
        // stops; the holder lowers the flag on this return.
        if (RU(Num(Lines, "DirectUnitCost"), PP()) == 0) {
            setF(Lines, "UnitCost", 0);
            setF(Lines, "UnitCost_LCY", 0);
            return;
        }
        const double cf = Num(Header, "CurrencyFactor");
        // A local cost of 100 with a factor of 2 gives a document cost of 50. This has to precede
        // the percent, which is measured on UnitCost. A factor of 0 gives 0 instead of a division
        // by zero.
        if (Local) {
            const double lcy = RU(Num(Lines, "UnitCost_LCY"), PP());
            setF(Lines, "UnitCost_LCY", lcy);
            setF(Lines, "UnitCost", cf != 0 ? RU(lcy / (long double)cf, PP()) : 0.0);
        } else
            setF(Lines, "UnitCost", RU(Num(Lines, "UnitCost"), PP()));
        const double price = Num(Lines, "DirectUnitCost"), qty = Num(Lines, "Quantity");
        if (price != 0 && qty != 0 && (long double)Num(Lines, "LineDiscountAmount") / qty != price) {
            const long double base = piv(Header) != 0 ? (long double)netPrice(Lines) : (long double)price;
            // The percent is how far the cost lies below the net price: 50 and 45 give 10. A cost
            // above the price gives a negative percent.
            setF(Lines, "LineDiscount_percent", RU(Sub(base, Num(Lines, "UnitCost")) / base * 100.0L, 5));
        } else
            setF(Lines, "LineDiscount_percent", 0);
        if (!Local) setF(Lines, "UnitCost_LCY", RU((long double)cf * Num(Lines, "UnitCost"), PP()));
    } catch (const std::exception &e) {
        logged(e, Name);
    }
}

}   // namespace

void PurchUnitCostOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    unitCostRule(Header, Lines, Busy, false, "PurchUnitCostOnChange");
}

void PurchUnitCost_LCYOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    unitCostRule(Header, Lines, Busy, true, "PurchUnitCost_LCYOnChange");
}

void PurchCodeFieldOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy, bool InFieldChange, bool RePrice)
{
    // InFieldChange is a second guard, passed by value: this rule respects it but cannot change it
    // for the caller.
    if (Busy || InFieldChange) return;
    THoldFlag hold(Busy);
    try {
        PutInEdit(Lines);
        if (priced(Lines) && RePrice && !text(Header, "Contragent_Id").isEmpty()) {
            TItemParams p;
            if (lookup(Header, Lines, p)) {
                // The request carried the header's price basis, so the line's own flag is set to
                // that basis together with the answer.
                F(Lines, "PriceIncludingVAT")->SetAsInteger(piv(Header));
                if (Num(Lines, "OriginalPrice") != p.Price) {
                    setF(Lines, "DirectUnitCost", RU(p.Price, PP()));
                    setF(Lines, "OriginalPrice", p.Price);
                }
                if (Num(Lines, "OriginalDiscount") != p.Discount) {
                    setF(Lines, "LineDiscount_percent", p.Discount);
                    setF(Lines, "OriginalDiscount", p.Discount);
                }
            }
        }
        // Runs for lines without a price lookup too, and the tail then brings their amounts up to
        // date.
        setF(Lines, "QtyPerUnit", 1);
        tail(Header, Lines, Busy);
    } catch (const std::exception &e) {
        logged(e, "PurchCodeFieldOnChange");
    }
}

void PurchVATProdPostGroupOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    if (Busy) return;
    THoldFlag hold(Busy);
    try {
        PutInEdit(Lines);
        // A setup that is not unique throws before the VAT fields are written, so after the log
        // entry they still hold their former values.
        applyVATGroup(Header, Lines, Busy);
    } catch (const std::exception &e) {
        logged(e, "PurchVATProdPostGroupOnChange");
    }
}

void PurchVATBusPostGroupOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    if (Busy) return;
    THoldFlag hold(Busy);
    try {
        if (!hasLines(Lines)) return;
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            PutInEdit(Lines);
            // Written before applyVATGroup, which looks for the setup by the line's own group. One
            // try surrounds the walk, so a failure on a line ends it there.
            F(Lines, "VATBusPostGroup_Id")->SetValue(F(Header, "VATBusPostGroup_Id")->Value());
            applyVATGroup(Header, Lines, Busy);
        }
    } catch (const std::exception &e) {
        logged(e, "PurchVATBusPostGroupOnChange");
    }
}

void PurchCurrencyOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy)
{
    // Busy is tested and passed on but not raised here, so the price writes below do not hold back
    // change handlers that look at it. The line amounts are not computed in this rule.
    if (Busy) return;
    try {
        TField *factorField = F(Header, "CurrencyFactor");
        // An empty factor reads as 0.
        const double oldFactor = factorField->IsNull() ? 0.0 : factorField->AsFloat();
        const QString currency = text(Header, "Currency_Id");
        // Without a currency the factor is 1 and no rate is asked for. Without DM it becomes 0,
        // which leads to the refusal below.
        double factor = 1;
        if (!currency.isEmpty())
            factor = DM ? DM->GetCurrencyRate(currency, F(Header, "DocumentDate")->AsDateTime(), 1) : 0.0;
        // A ratio of 0 would zero every price: the change is refused, factor and prices stay.
        if (factor == 0 || oldFactor == 0) {
            const QString reason = factor == 0
                ? QStringLiteral("Валута %1 няма курс към %2").arg(currency, F(Header, "DocumentDate")->AsString())
                : QStringLiteral("Документът няма курс, от който да се преизчислят цените");
            RefusePurchCurrencyChange(Header, Lines, Busy,
                                      reason + QStringLiteral(": курсът и цените на документа не са променени."),
                                      "PurchCurrencyOnChange");
            return;
        }
        PutInEdit(Header);
        factorField->SetAsFloat(factor);
        // Prices keep their local worth: going from a factor of 2 to 4 turns a price of 10 into 5,
        // and 10 * 2 = 5 * 4.
        const long double ratio = (long double)oldFactor / factor;
        if (!hasLines(Lines)) return;
        // The walk moves the current record, so its ID is kept and located again at the end.
        const Variant current = F(Lines, "ID")->Value();
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            PutInEdit(Lines);
            // The remembered lookup price belongs to the former currency. With 0 in its place the
            // next non-zero answer counts as changed and is taken.
            setF(Lines, "OriginalPrice", 0);
            F(Lines, "Currency_Id")->SetValue(F(Header, "Currency_Id")->Value());
            setF(Lines, "DirectUnitCost", RU(Num(Lines, "DirectUnitCost") * ratio, PP()));
        }
        Lines->Locate(L("Id"), current);
    } catch (const std::exception &e) {
        logged(e, "PurchCurrencyOnChange");
    }
}

void PurchGlobalPriceIncudingVATOnChange(TDataSet *Header, TDataSet *Lines, bool &)
{
    try {
        // An open edit is posted first, since the walk edits and posts the lines one at a time.
        if (Lines->State() == dsEdit || Lines->State() == dsInsert) Lines->Post();
        if (!hasLines(Lines)) return;
        const Variant current = F(Lines, "Id")->Value();
        const int header = piv(Header);
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            TField *own = F(Lines, "PriceIncludingVAT");
            // Lines already on the header's basis are passed over, so a second run does not
            // convert a price twice.
            if (!own->IsNull() && own->AsInteger() == header) continue;
            Lines->Edit();
            // The line's percent as it stands (a fractional rate is not cut to a whole number).
            const long double f = vatFactor(Lines);
            const double price = Num(Lines, "DirectUnitCost");
            // A line with no basis of its own takes the header's flag but keeps its price. At 20
            // percent, 120 becomes 100 from gross to net, and 100 becomes 120 the other way.
            if (!own->IsNull())
                setF(Lines, "DirectUnitCost",
                     own->AsInteger() == 1 && header == 0 ? RU(price / f, PP()) : RU(price * f, PP()));
            own->SetAsInteger(header);
            Lines->Post();
        }
        Lines->Locate(L("Id"), current);
    } catch (const std::exception &e) {
        logged(e, "PurchGlobalPriceIncudingVATOnChange");
    }
}

void PurchContragentFieldOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy, bool RePrice)
{
    if (Busy) return;
    THoldFlag hold(Busy);
    try {
        if (!Lines->Active()) return;
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            PutInEdit(Lines);
            reprice(Header, Lines, RePrice, false);
            // Copied before the setup is read, because readSetup goes by the line's
            // VATBusPostGroup_Id; in the other order the former vendor's group would decide the
            // percent.
            for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "Currency_Id"})
                F(Lines, name)->SetValue(F(Header, name)->Value());
            double percent = 0;
            int type = 0, ledger = 0;
            // When a group is missing, the line keeps its former percent, type and ledger, and the
            // tail still runs.
            if (readSetup(Lines, "PurchaseVATLedger", percent, type, ledger)) {
                setF(Lines, "VATPercent", percent);
                F(Lines, "VATCalculationType")->SetAsInteger(type);
                F(Lines, "VATLedger")->SetAsInteger(ledger);
            }
            tail(Header, Lines, Busy);
        }
    } catch (const std::exception &e) {
        logged(e, "PurchContragentFieldOnChange");
    }
}

void PurchSubDocTypeFieldOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy, bool RePrice)
{
    if (Busy) return;
    // The flag is up from before the server call to the end, so also while the question is on
    // screen. The request stands outside the try: its failure reaches the caller, with the flag
    // lowered by the holder.
    THoldFlag hold(Busy);
    Variant values;
    const Variant filter = FilterRows()
                               .Where(L("N_SubDocument.Id"), L("="), text(Header, "DocSubType_Id"))
                               .And(L("N_SubDocument.Comp_Id"), L("="), LocalData.CompanyID);
    if (DM->GetServerMethods()->RequestValue(0, L("N_SubDocument"), L("Post_Series_Id,Series_Id"), filter, values,
                                             false) != 1)
        throw Exception(QStringLiteral("Error Getting VAT Series!"));
    try {
        PutInEdit(Header);
        const QString posting = VarToStr(values[0]).trimmed(), series = VarToStr(values[1]).trimmed();
        // A sub-type without a series leaves the header's own. The series are written before the
        // question, so a No skips the lines but keeps them.
        if (!posting.isEmpty()) F(Header, "PostingSerie_Id")->SetAsString(posting);
        if (!series.isEmpty()) F(Header, "Series_Id")->SetAsString(series);
        if (!hasLines(Lines)) return;
        const QString question = DM->GetMessageText(
            L("queReCalculateDiscount"), QStringLiteral("Желаете ли да преизчислите цените и отстъпките на редовете?"));
        if (MessageDlgEx(question, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes) return;
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            PutInEdit(Lines);
            reprice(Header, Lines, RePrice, false);
            tail(Header, Lines, Busy);
        }
    } catch (const std::exception &e) {
        logged(e, "PurchSubDocTypeFieldOnChange");
    }
}

namespace {

// Global chooses how VAT bases and header totals are treated; the line walk is common. Busy has to
// be down on entry, since the discount rule returns at once while it is up and the stored amounts
// would be summed without being recomputed.
void recalc(TDataSet *Header, TDataSet *Lines, bool &Busy, TVATTotals &Totals, bool Global, const char *Name)
{
    if (Screen()) Screen()->SetCursor(crHourGlass);
    Lines->DisableControls();
    try {
        // The totals object belongs to the caller, so groups left from an earlier run are dropped
        // before new amounts are added.
        Totals.ClearVATGroups();
        const int pa = PA();
        const double cf = Num(Header, "CurrencyFactor");
        long double S = 0;
        if (hasLines(Lines)) {
            const Variant current = F(Lines, "ID")->Value();
            int position = 0;
            for (Lines->First(); !Lines->Eof(); Lines->Next()) {
                ++position;
                PutInEdit(Lines);
                TField *no = F(Lines, "Line_No");
                // Numbers follow the walk: 1, 2, 4 becomes 1, 2, 3. A number that is already right
                // is not written again.
                if (no->IsNull() || no->AsInteger() != position) no->SetAsInteger(position);
                // Comes before the reads below, which take TotalValue and VATBaseAmount as this
                // rule has just left them.
                PurchGlobalLineDiscountOnChange(Header, Lines, Busy);
                const QString key = F(Lines, "VATPercent")->AsString();
                const double percent = Num(Lines, "VATPercent"), value = Num(Lines, "TotalValue"),
                             base = Num(Lines, "VATBaseAmount");
                // A line with value 25 and VAT base 24 enters its group with 24 and that base
                // times the factor. In the simpler variant the same line enters with 25.
                if (Global && RU(base, 2) != RU(value, 2))
                    Totals.AddVATGroups(key, percent, base, double((long double)cf * base));
                else
                    Totals.AddVATGroups(key, percent, value, Num(Lines, "TotalValue_LCY"));
                // Adds line values, not VAT bases, so the global header's value remains the sum of
                // the lines where the two differ.
                S = Dec(S + RU(value, pa));
                Lines->Post();
            }
            Lines->Locate(L("ID"), current);
        }
        // A document without lines gets here too, so its header totals are rewritten instead of
        // staying from before.
        PutInEdit(Header);
        if (!Global) {
            setF(Header, "TotalValue", Totals.TotalValue);
            setF(Header, "TotalVat", Totals.TotalVAT);
            setF(Header, "VatValue", Totals.VATValue);
            setF(Header, "TotalValue_LCY", Totals.CRN_TotalValue);
            setF(Header, "VATValue_LCY", Totals.CRN_VATValue);
            setF(Header, "TotalVAT_LCY", Totals.CRN_TotalVAT);
        } else {
            const double V = Totals.VATValue;
            // With S = 100, V = 20 and a factor of 2 the header gets 100 and 200 local without
            // VAT, and 120 and 200 + 40 = 240 local with it.
            if (S != 0) {
                setF(Header, "TotalValue", double(S));
                const double lcy = RU(cf * S, pa);
                setF(Header, "TotalValue_LCY", lcy);
                setF(Header, "TotalVat", double(Dec(S + V)));
                setF(Header, "TotalVAT_LCY", double(Dec((long double)lcy + RU((long double)cf * V, pa))));
            } else {
                setF(Header, "TotalValue", 0);
                setF(Header, "TotalValue_LCY", RU((long double)cf * Totals.TotalValue, pa));
                setF(Header, "TotalVat", V);
                setF(Header, "TotalVAT_LCY", RU((long double)cf * Totals.TotalVAT, pa));
            }
            setF(Header, "VatValue", V);
            setF(Header, "VATValue_LCY", RU((long double)cf * V, pa));
        }
    } catch (const std::exception &e) {
        logged(e, Name);
    }
    Lines->EnableControls();
    if (Screen()) Screen()->SetCursor(crDefault);
}

}   // namespace

void PurchGlobalReCalcDocumentExecute(TDataSet *Header, TDataSet *Lines, bool &Busy, TVATTotals &Totals)
{
    recalc(Header, Lines, Busy, Totals, true, "PurchGlobalReCalcDocumentExecute");
}

void PurchReCalcDocumentExecute(TDataSet *Header, TDataSet *Lines, bool &Busy, TVATTotals &Totals)
{
    recalc(Header, Lines, Busy, Totals, false, "PurchReCalcDocumentExecute");
}

}   // namespace uPurchGlobalDocCalc
