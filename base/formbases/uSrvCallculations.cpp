/*
 * Keeps the price, discount, unit cost, VAT and totals of a sales line in agreement when a header
 * field (Master) or a line field (Detail) changes. A handler settles the changed inputs, then the
 * unit cost, the line total and the VAT amounts are derived from them. InCalc is the caller's flag
 * shared by them all: while it is set, the guarded handlers return at once, so their own writes do
 * not start them again. Work run through logged does not report failure to the caller, and values
 * written before the failure stay in the line.
 */
#include "base/formbases/uSrvCallculations.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/SessionState.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

using base_helpers::errorText;
using base_helpers::messageText;

namespace {

// Decimals for money amounts; PP gives those for unit prices. Both are read from LocalData at each
// use, so no calculation holds a stale setting.
int PA()
{
    return LocalData.PrecisionAmount;
}
int PP()
{
    return LocalData.PrecisionPrice;
}

// An empty field counts as 0, so a half-filled new line can be calculated without a test at each
// use.
double F(TClientDataSet *ds, const char *name)
{
    TField *f = ds->FieldByName(QString::fromLatin1(name));
    return f->IsNull() ? 0.0 : f->AsFloat();
}
int I(TClientDataSet *ds, const char *name)
{
    TField *f = ds->FieldByName(QString::fromLatin1(name));
    return f->IsNull() ? 0 : f->AsInteger();
}
QString S(TClientDataSet *ds, const char *name)
{
    return ds->FieldByName(QString::fromLatin1(name))->AsString();
}
void SetF(TClientDataSet *ds, const char *name, double v)
{
    ds->FieldByName(QString::fromLatin1(name))->SetAsFloat(v);
}
void SetI(TClientDataSet *ds, const char *name, int v)
{
    ds->FieldByName(QString::fromLatin1(name))->SetAsInteger(v);
}
void SetS(TClientDataSet *ds, const char *name, const QString &v)
{
    ds->FieldByName(QString::fromLatin1(name))->SetAsString(v);
}

// The line's VAT rate.
double vat(TClientDataSet *Detail)
{
    return F(Detail, "VATPercent");
}
// A price without the line's VAT.
double netOf(double price, TClientDataSet *Detail)
{
    // 120 at a rate of 20 gives 120 / 1.2 = 100. The result is unrounded; callers round where they
    // need to.
    return price / (1 + vat(Detail) / 100);
}
// The price the line's discounts are taken of: net when the header's prices include VAT.
double discountBase(TClientDataSet *Master, TClientDataSet *Detail)
{
    // Discount amounts are therefore net even when UnitPrice is gross: a price of 120 at 20% VAT
    // is discounted from 100.
    const double price = F(Detail, "UnitPrice");
    return I(Master, "PriceIncludingVAT") != 0 ? netOf(price, Detail) : price;
}
// The factor that turns document-currency amounts into local currency: 1 for a document in local currency (an empty
// Currency_Id), whatever CurrencyFactor holds.
double localFactor(TClientDataSet *Master)
{
    // A document in a foreign currency with an empty factor gives 0 here, so a caller that divides
    // by the result must test it first.
    return S(Master, "Currency_Id").trimmed().isEmpty() ? 1.0 : F(Master, "CurrencyFactor");
}
// Raises instead of letting infinity or NaN reach a price field. Its callers run under logged, so
// the failure ends up in the log and the field being computed is not written.
double divide(double a, double b)
{
    if (b == 0) throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return a / b;
}

// Does nothing when the line is already being edited, so each step can call it without knowing
// what ran before.
void editLine(TClientDataSet *Detail)
{
    if (!base_helpers::editing(Detail->State())) Detail->Edit();
}

// A guarded procedure's flag: set for the work, cleared at the end (also on a failure).
struct TGuard {
    bool &Flag;
    explicit TGuard(bool &flag) : Flag(flag) { Flag = true; }
    // Clears the flag instead of restoring it, so a guard may be taken only after InCalc was found
    // False; its users return first when it is set.
    ~TGuard() { Flag = false; }
    TGuard(const TGuard &) = delete;
    TGuard &operator=(const TGuard &) = delete;
};
// A shared step's flag: set for the work, put back afterwards.
struct TSaved {
    bool &Flag;
    // Inside a handler's guard this is True, so a shared step that finishes does not open the
    // guard too early. When the step is called on its own, the flag goes back to False.
    bool Old;
    explicit TSaved(bool &flag) : Flag(flag), Old(flag) { Flag = true; }
    ~TSaved() { Flag = Old; }
    TSaved(const TSaved &) = delete;
    TSaved &operator=(const TSaved &) = delete;
};

void logFailure(const std::exception &e, const char *procedure)
{
    TELException(errorText(e), QStringLiteral("uSrvCallculations.") + QString::fromLatin1(procedure));
}

// Runs work; a failure is logged under the procedure's name and goes no further.
template <typename W> void logged(const char *procedure, W &&work)
{
    // A return inside the work leaves only the work: statements after the logged call still run,
    // and they run after a logged failure too.
    try {
        work();
    } catch (const std::exception &e) {
        logFailure(e, procedure);
    }
}

TrdmCorvanClient *server()
{
    // Checked at each call, so a missing connection surfaces as an exception with a message and
    // not as a null pointer.
    if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
    return DM->GetServerMethods();
}

Variant element(const Variant &row, int i)
{
    // Counts from the array's own lower bound. A plain value is treated as a row of one, and an
    // index past the end gives Null, so callers need not test the shape of the answer.
    if (VarIsArray(row)) return row.LowBound() + i <= row.HighBound() ? row[row.LowBound() + i] : Variant::Null();
    return i == 0 ? row : Variant::Null();
}

// How a re-priced line takes the price.
enum class TRePrice { Plain, Code, Measure };

// The line's price and discount from the price lookup (lines of kinds 1, 3 and 6 only); a lookup that did not
// answer 0 leaves the line as it is.
void repriceLine(TClientDataSet *Master, TClientDataSet *Detail, TRePrice how)
{
    const int type = I(Detail, "Type");
    if (type != 1 && type != 3 && type != 6) return;
    // The values are passed by position, so their order and number must stay as the price lookup
    // expects. Quantity, Quantity_Base and the groups are read from the line as it stands, which
    // is why callers update them before re-pricing.
    const Variant request = VarArrayOf(
        {Variant(0), Variant(1), Variant(S(Master, "InvToContragent_ID")), Variant(S(Detail, "Code")),
         Variant(S(Detail, "Measure_Id")), Variant(S(Master, "Currency_Id")), Variant(S(Master, "VATBusPostGroup_Id")),
         Variant(I(Master, "PriceIncludingVAT")), Variant(S(Master, "N_SubDocument_Code")),
         Variant(F(Detail, "Quantity")), Variant(Master->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime()),
         Variant(F(Detail, "Quantity_Base")), Variant(S(Detail, "VATProdPostGroup_Id")),
         Variant(F(Master, "CurrencyFactor")), Variant(type), Variant(QString()),
         Variant(S(Detail, "BusinessGroup_Id"))});
    if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
    TItemParams item;
    // Leaves before the line is put into edit state, so an unanswered lookup does not even mark it
    // as changed.
    if (DM->GetItemPriceAndDiscount(request, item) != 0) return;
    editLine(Detail);
    // The price was requested with the header's VAT setting, so a line with a new item takes over
    // that setting along with the item's permission for a document discount.
    if (how == TRePrice::Code) {
        SetI(Detail, "PriceIncludingVAT", I(Master, "PriceIncludingVAT"));
        SetI(Detail, "AllowInvoiceDisc", item.AllowDiscount);
    }
    // OriginalPrice remembers the last price looked up, not the one in use. If the lookup gave 10
    // and the user typed 9, another answer of 10 keeps the 9, while an answer of 12 replaces it.
    if (F(Detail, "OriginalPrice") != item.Price) {
        // After a change of measure the price is scaled to the new unit: a looked-up price of 2
        // with 12 per unit gives 24. OriginalPrice still keeps the 2, so the comparison above
        // stays between looked-up prices.
        SetF(Detail, "UnitPrice",
             how == TRePrice::Measure ? RoundUp(F(Detail, "QtyPerUnitOfMeasure") * item.Price, PP()) : item.Price);
        SetF(Detail, "OriginalPrice", item.Price);
    }
    // The same rule for the discount: a typed percentage survives until the lookup answers with a
    // different one.
    if (F(Detail, "OriginalDiscount") != item.Discount) {
        SetF(Detail, "LineDiscount", item.Discount);
        SetF(Detail, "OriginalDiscount", item.Discount);
    }
}

// The line's VAT rate, calculation type and ledger from the company's VAT posting setup of its two groups; raises
// err_VATConfiguration unless exactly one setup is found. Nothing when either group is empty.
void readVatSetup(TClientDataSet *Detail)
{
    const QString prod = S(Detail, "VATProdPostGroup_Id"), bus = S(Detail, "VATBusPostGroup_Id");
    if (prod.isEmpty() || bus.isEmpty()) return;
    // Each row ends with the word that joins it to the next, so the last one has an empty joiner.
    // The company condition keeps out other companies' setups for the same two groups.
    const Variant filter = VarArrayOf({FilterRow(QStringLiteral("G_VATPostingSetup.VATBus_PostingGroup"),
                                                 QStringLiteral("="), Variant(QuotedStr(bus)), QStringLiteral("AND")),
                                       FilterRow(QStringLiteral("G_VATPostingSetup.VATProd_PostingGroup"),
                                                 QStringLiteral("="), Variant(QuotedStr(prod)), QStringLiteral("AND")),
                                       FilterRow(QStringLiteral("G_VATPostingSetup.Comp_Id"), QStringLiteral("="),
                                                 Variant(QuotedStr(LocalData.CompanyID)), QString())});
    Variant values;
    // None or several setups raise before the line is touched, so it keeps its former rate.
    if (server()->RequestValue(0, QStringLiteral("G_VATPostingSetup"),
                               QStringLiteral("VATPercent, VATCalculationType, SalesVATLedger"), filter, values,
                               false) != 1)
        throw Exception(messageText("err_VATConfiguration", QStringLiteral("Липсва настройка на ДДС!")));
    editLine(Detail);
    // The elements follow the order of the column list in the request; change both together.
    SetF(Detail, "VATPercent", SafeFloatDef(element(values, 0), 0));
    SetI(Detail, "VATCalculationType", int(SafeFloatDef(element(values, 1), 0)));
    SetI(Detail, "VATLedger", int(SafeFloatDef(element(values, 2), 0)));
}

void unitCostAndTotals(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    // Both steps read LineDiscountAmount and InvDiscAmount (the second through the VAT amounts),
    // so a caller settles those fields first.
    UpdateSrvSaleUnitCost(Master, Detail, InCalc);
    CalcSrvSaleTotalAmounts(Master, Detail, InCalc);
}

// The unit price rebuilt around the unit cost under the line's (new) VAT rate.
void postingGroupChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    // Must come first: the gross price below is built with vat(Detail), which has to be the new
    // rate already.
    readVatSetup(Detail);
    editLine(Detail);
    // The unit cost is net of VAT already (UpdateSrvSaleUnitCost takes it of the net price), whatever the line's
    // prices hold: netting it again would lower a gross price by the rate at every change of group.
    const double cost = RoundUp(F(Detail, "UnitCost_ACY"), PP());
    const double discount = F(Detail, "LineDiscount");
    // A full discount would make the divisor 0, and no price can be recovered from the cost then.
    if (RoundUp(discount, 5) == 100) {
        SetF(Detail, "UnitPrice", 0);
    } else {
        // Undoes the discount: a cost of 90 at 10% gives 90 / 0.9 = 100 net, or 1.2 * 90 / 0.9 =
        // 120 when prices include 20% VAT.
        const double k = 1 - discount / 100;
        SetF(Detail, "UnitPrice",
             I(Master, "PriceIncludingVAT") == 1 ? RoundUp(divide((1 + vat(Detail) / 100) * cost, k), PP())
                                                 : RoundUp(divide(cost, k), PP()));
    }
    unitCostAndTotals(Master, Detail, InCalc);
}

// LineDiscount from the typed unit cost: the share of the (net) unit price the cost leaves out.
void discountFromUnitCost(TClientDataSet *Master, TClientDataSet *Detail)
{
    const double p = I(Master, "PriceIncludingVAT") != 0 ? RoundUp(netOf(F(Detail, "UnitPrice"), Detail), PP())
                                                         : F(Detail, "UnitPrice");
    // A net price of 100 and a cost of 80 give (100 - 80) / 100 * 100 = 20 percent. A price of 0
    // raises in divide; the callers deal with that case beforehand.
    SetF(Detail, "LineDiscount", RoundUp(divide(p - F(Detail, "UnitCost_ACY"), p) * 100, 5));
}

// Every line from the first, each with its work; the cursor stays past the last line.
template <typename W> void eachLine(TClientDataSet *Detail, W &&work)
{
    // Moves the line cursor for good, so use it only where the current line need not be kept;
    // eachLineAndBack returns to it.
    Detail->First();
    while (!Detail->Eof()) {
        editLine(Detail);
        work();
        Detail->Next();
    }
}

// Every line with its work, then back on the line that was current.
template <typename W> void eachLineAndBack(TClientDataSet *Detail, W &&work)
{
    // The line is remembered by its Id, not by its position, so the work must not change Id. If
    // the work raises, the way back is skipped and the cursor stays on the failing line.
    const Variant current = Detail->FieldByName(QStringLiteral("Id"))->Value();
    Detail->First();
    while (!Detail->Eof()) {
        work();
        Detail->Next();
    }
    Detail->Locate(QStringLiteral("Id"), current);
}

void checkQuantities(TClientDataSet *Detail, const char *done, const char *toDo)
{
    // Done and planned together may equal the quantity but not exceed it: with a quantity of 10, 6
    // done and 4 to do pass, 6 and 5 raise.
    if (F(Detail, done) + F(Detail, toDo) > F(Detail, "Quantity"))
        throw Exception(
            QStringLiteral("Сбора от фактурираното и експедираното количество не може да надвишава количеството"));
}

}   // namespace

void UpdateSrvSaleUnitCost(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    TSaved saved(InCalc);
    logged("UpdateSrvSaleUnitCost", [&] {
        editLine(Detail);
        const double quantity = F(Detail, "Quantity");
        // The discounts are amounts for the whole line, so they are spread over the quantity; a
        // quantity of 0 takes nothing off instead of dividing by 0.
        const double perUnit =
            quantity == 0 ? 0.0 : RoundUp((F(Detail, "LineDiscountAmount") + F(Detail, "InvDiscAmount")) / quantity, 5);
        const double price = F(Detail, "UnitPrice");
        // A gross price of 120 at 20% VAT, quantity 2 and a line discount of 20 give 100 - 20 / 2
        // = 90. The price is netted before the subtraction because the discount amount is net.
        const double costAcy = I(Master, "PriceIncludingVAT") != 0
            ? RoundUp(RoundUp(netOf(price, Detail), PP()) - perUnit, PP())
            : RoundUp(price - perUnit, PP());
        SetF(Detail, "UnitCost_ACY", costAcy);
        // Without a currency or without a factor the local cost equals the document cost. With a
        // factor of 2, the 90 becomes 180.
        const double factor = F(Master, "CurrencyFactor");
        SetF(Detail, "UnitCost_LCY",
             !S(Master, "Currency_Id").isEmpty() && factor != 0 ? RoundUp(costAcy * factor, PP()) : costAcy);
    });
}

void CalcSrvSaleTotalAmounts(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    TSaved saved(InCalc);
    logged("CalcSrvSaleTotalAmounts", [&] {
        editLine(Detail);
        const double price = F(Detail, "UnitPrice"), quantity = F(Detail, "Quantity");
        const double discount = F(Detail, "LineDiscountAmount");
        // VAT is taken off, the net discount subtracted and VAT put back: a price of 120 at 20%,
        // quantity 2 and a discount of 20 give 2 * 100 - 20 = 180, then 216.
        if (I(Master, "PriceIncludingVAT") == 1) {
            const double n = RoundUp(netOf(price, Detail), PP());
            const double g = RoundUp(quantity * n - discount, PA());
            SetF(Detail, "TotalPrice", RoundUp((1 + vat(Detail) / 100) * g, PA()));
        } else {
            SetF(Detail, "TotalPrice", RoundUp(price * quantity - discount, PA()));
        }
        // Comes last because it splits the TotalPrice just written.
        UpdateSrvSaleVATAmounts(Master, Detail, InCalc);
    });
}

void UpdateSrvSaleVATAmounts(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    TSaved saved(InCalc);
    logged("UpdateSrvSaleVATAmounts", [&] {
        editLine(Detail);
        const double total = F(Detail, "TotalPrice"), invDisc = F(Detail, "InvDiscAmount");
        // Compared after rounding, so remainders below the amount precision do not count. A line
        // with neither total nor document discount ends here too.
        if (RoundUp(total, PA()) == RoundUp(invDisc, PA())) {
            // The document discount takes the whole line: nothing is left in either currency.
            for (const char *name : {"TotalValue", "VATBaseAmount", "VATValue", "TotalVAT", "TotalValue_LCY",
                                     "VatValue_LCY", "TotalVAT_LCY"})
                SetF(Detail, name, 0);
            return;
        }
        const double v = vat(Detail);
        // TotalPrice holds VAT when the header says so: 216 at 20% with no document discount gives
        // a value of 180, VAT of 36 and 216 with VAT.
        const double value = I(Master, "PriceIncludingVAT") == 1 && v != 0
            ? RoundUp((total - invDisc) / (1 + v / 100), PA())
            : RoundUp(total - invDisc, PA());
        SetF(Detail, "TotalValue", value);
        SetF(Detail, "VATBaseAmount", value);
        const double vatValue = RoundUp(value * v / 100, PA());
        SetF(Detail, "VATValue", vatValue);
        SetF(Detail, "TotalVAT", value + vatValue);
        // VAT in local currency is worked out from the local value, not by converting the VAT
        // amount, so rate and base agree after rounding. With a factor of 2, 180 becomes 360 and
        // its VAT 72.
        const double valueLcy = RoundUp(value * localFactor(Master), PA());
        const double vatLcy = RoundUp(v / 100 * valueLcy, PA());
        SetF(Detail, "TotalValue_LCY", valueLcy);
        SetF(Detail, "VatValue_LCY", vatLcy);
        SetF(Detail, "TotalVAT_LCY", valueLcy + vatLcy);
    });
}

double SrvSaleGetCostWithoutVat(TClientDataSet *, TClientDataSet *Detail, bool &)
{
    const double cost = F(Detail, "UnitCost_ACY");
    return I(Detail, "PriceIncludingVAT") == 1 ? RoundUp(cost / (1 + vat(Detail) / 100), PP()) : RoundUp(cost, PP());
}

void SrvSaleSubDocTypeOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc, bool RePrice)
{
    if (InCalc) return;
    TGuard guard(InCalc);
    // This lookup stands outside logged: a missing subtype raises to the caller with the header
    // still untouched, and the guard clears InCalc on the way out.
    const Variant filter = VarArrayOf({FilterRow(QStringLiteral("N_SubDocument.Id"), QStringLiteral("="),
                                                 Variant(QuotedStr(S(Master, "DocSubType_Id"))), QStringLiteral("AND")),
                                       FilterRow(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="),
                                                 Variant(QuotedStr(LocalData.CompanyID)), QString())});
    Variant series;
    if (server()->RequestValue(0, QStringLiteral("N_SubDocument"), QStringLiteral("Post_Series_Id,Series_Id"), filter,
                               series, false) != 1)
        throw Exception(QStringLiteral("Error Getting VAT Series!"));
    logged("SrvSaleSubDocTypeOnChange", [&] {
        const QString posting = VarToStr(element(series, 0)), own = VarToStr(element(series, 1));
        // The header is put into edit state only when there is a series to write; an empty series
        // leaves the present one in place.
        if (!posting.isEmpty() || !own.isEmpty())
            if (!base_helpers::editing(Master->State())) Master->Edit();
        if (!posting.isEmpty()) SetS(Master, "PostingSerie_Id", posting);
        if (!own.isEmpty()) SetS(Master, "Series_Id", own);
        // With no lines there is nothing to recalculate, so the user is not asked. The series
        // written above stay, whatever the answer is.
        if (Detail->RecordCount() == 0) return;
        if (MessageDlgEx(messageText("queReCalculateDiscount",
                                     QStringLiteral("Желаете ли преизчисляване на цените и отстъпките по редовете?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrNo)
            return;
        eachLine(Detail, [&] {
            if (RePrice) repriceLine(Master, Detail, TRePrice::Plain);
            unitCostAndTotals(Master, Detail, InCalc);
        });
    });
}

void InvToContragentOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc, bool RePrice)
{
    logged("InvToContragentOnChange", [&] {
        eachLine(Detail, [&] {
            // Uses the customer, currency and VAT group of the header, so those must be in Master
            // before this handler is called.
            if (RePrice) repriceLine(Master, Detail, TRePrice::Plain);
            editLine(Detail);
            SetS(Detail, "GenBusPostGroup_Id", S(Master, "GenBusPostGroup_Id"));
            // Copied before readVatSetup, which searches by the line's own group and would
            // otherwise find the former customer's rate.
            SetS(Detail, "VATBusPostGroup_Id", S(Master, "VATBusPostGroup_Id"));
            SetS(Detail, "Currency_Id", S(Master, "Currency_Id"));
            readVatSetup(Detail);
            unitCostAndTotals(Master, Detail, InCalc);
        });
    });
}

void SrvSaleDetailCodeOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc, bool InFieldChange,
                               bool RePrice)
{
    if (InCalc || InFieldChange) return;
    TGuard guard(InCalc);
    logged("SrvSaleDetailCodeOnChange", [&] {
        // Runs before the units are reset; the Code way stores the looked-up price without
        // multiplying it by QtyPerUnitOfMeasure.
        if (RePrice) repriceLine(Master, Detail, TRePrice::Code);
        editLine(Detail);
        SetF(Detail, "QtyPerUnitOfMeasure", 1);
        unitCostAndTotals(Master, Detail, InCalc);
    });
}

void SrvSaleQuantityOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc, bool InFieldChange,
                             bool RePrice)
{
    if (InCalc || InFieldChange) return;
    {
        TGuard guard(InCalc);
        logged("SrvSaleQuantityOnChange", [&] {
            editLine(Detail);
            if (F(Detail, "QtyPerUnitOfMeasure") == 0) SetF(Detail, "QtyPerUnitOfMeasure", 1);
            // 3 units of 12 make 36 in base units. Set before re-pricing, because the price
            // request carries Quantity_Base.
            SetF(Detail, "Quantity_Base", F(Detail, "Quantity") * F(Detail, "QtyPerUnitOfMeasure"));
            if (RePrice) repriceLine(Master, Detail, TRePrice::Plain);
        });
    }
    // Called after the inner block has released the guard: with InCalc still set it would return
    // at once, and the discount and totals would stay old. The other handlers that end in such a
    // call use the same block.
    SrvSaleLineDiscOnChange(Master, Detail, InCalc);
}

void SrvSaleMeasureOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc, bool InFieldChange,
                            bool RePrice)
{
    if (InCalc || InFieldChange) return;
    {
        TGuard guard(InCalc);
        logged("SrvSaleMeasureOnChange", [&] {
            // Expects QtyPerUnitOfMeasure to belong to the new measure already, since the
            // looked-up price is multiplied by it.
            if (RePrice) repriceLine(Master, Detail, TRePrice::Measure);
        });
    }
    SrvSaleLineDiscOnChange(Master, Detail, InCalc);
}

void SrvSaleQtyPerUnitOfMeasureOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    {
        TGuard guard(InCalc);
        logged("SrvSaleQtyPerUnitOfMeasureOnChange", [&] {
            editLine(Detail);
            if (F(Detail, "QtyPerUnitOfMeasure") == 0) SetF(Detail, "QtyPerUnitOfMeasure", 1);
            if (F(Detail, "Quantity_Base") == 0) SetF(Detail, "Quantity_Base", F(Detail, "Quantity"));
            const double quantity = F(Detail, "Quantity");
            // Quantity_Base still holds the amount from before the change, so this recovers the
            // old units per measure. Quantity 2 and base 2 give 1; with 12 as the new value, a
            // price of 5 becomes 60. A quantity of 0 leaves the price alone.
            const double u = quantity != 0 ? F(Detail, "Quantity_Base") / quantity : 0.0;
            if (u != 0)
                SetF(Detail, "UnitPrice", RoundUp(F(Detail, "QtyPerUnitOfMeasure") / u * F(Detail, "UnitPrice"), PP()));
            // Only now may the base quantity change, as the old one was needed for the price
            // above: 2 * 12 = 24.
            SetF(Detail, "Quantity_Base", quantity * F(Detail, "QtyPerUnitOfMeasure"));
        });
    }
    SrvSaleLineDiscOnChange(Master, Detail, InCalc);
}

void SrvSaleLineDiscOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    TGuard guard(InCalc);
    logged("SrvSaleLineDiscOnChange", [&] {
        editLine(Detail);
        const double quantity = F(Detail, "Quantity"), discount = F(Detail, "LineDiscount");
        // A quantity, price or percentage that rounds to 0 gives no discount. Otherwise a net
        // price of 100, quantity 2 and 10 percent give 20.
        if (RoundUp(quantity, 5) == 0 || RoundUp(F(Detail, "UnitPrice"), PP()) == 0 || RoundUp(discount, PP()) == 0)
            SetF(Detail, "LineDiscountAmount", 0);
        else
            SetF(Detail, "LineDiscountAmount", RoundUp(discountBase(Master, Detail) * quantity * discount / 100, PP()));
        // The document discount was shared out over the old line value, so it is dropped; it has
        // to be distributed again afterwards.
        SetF(Detail, "InvDiscAmount", 0);
        unitCostAndTotals(Master, Detail, InCalc);
    });
}

void SrvSaleLineDiscAmntOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    TGuard guard(InCalc);
    logged("SrvSaleLineDiscAmntOnChange", [&] {
        editLine(Detail);
        // The percent of the line's value (unit price by quantity) the amount takes off, the inverse of
        // SrvSaleLineDiscOnChange, so recalculating from it gives the same amount back.
        const double lineValue = discountBase(Master, Detail) * F(Detail, "Quantity");
        // An amount of 20 on a line value of 200 gives 10 percent. The percentage is not rounded,
        // and a line without value gets 0 instead of a division by 0.
        SetF(Detail, "LineDiscount",
             F(Detail, "UnitPrice") != 0 && lineValue != 0 ? F(Detail, "LineDiscountAmount") * 100 / lineValue : 0.0);
        SetF(Detail, "InvDiscAmount", 0);
        unitCostAndTotals(Master, Detail, InCalc);
    });
}

void SrvSaleInvDiscAmntOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    TGuard guard(InCalc);
    // The line's own discount stays as it is; only the cost, total and VAT amounts take in the new
    // document discount.
    logged("SrvSaleInvDiscAmntOnChange", [&] { unitCostAndTotals(Master, Detail, InCalc); });
}

void SrvSaleTotalPriceOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    {
        TGuard guard(InCalc);
        editLine(Detail);
        const double total = RoundUp(F(Detail, "TotalPrice"), PA());
        SetF(Detail, "TotalPrice", total);
        // The typed total becomes a discount and the unit price stays. Where prices exclude VAT, a
        // price of 10, quantity 3 and a total of 27 give a discount of 3, which the call below
        // turns into 10 percent.
        SetF(Detail, "LineDiscountAmount", RoundUp(F(Detail, "UnitPrice") * F(Detail, "Quantity") - total, PP()));
    }
    SrvSaleLineDiscAmntOnChange(Master, Detail, InCalc);
}

void SrvSaleUnitCost_ACYOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    TGuard guard(InCalc);
    logged("SrvSaleUnitCost_ACYOnChange", [&] {
        editLine(Detail);
        // With no price there is nothing to take a discount from, so both costs go to 0. This also
        // keeps a zero price away from the division in discountFromUnitCost.
        if (RoundUp(F(Detail, "UnitPrice"), PP()) == 0) {
            SetF(Detail, "UnitCost_ACY", 0);
            SetF(Detail, "UnitCost_LCY", 0);
            return;
        }
        const double costAcy = RoundUp(F(Detail, "UnitCost_ACY"), PP());
        SetF(Detail, "UnitCost_ACY", costAcy);
        // The local cost follows the typed one, so the two describe the same price whichever of
        // them the user edits.
        SetF(Detail, "UnitCost_LCY", RoundUp(localFactor(Master) * costAcy, PP()));
        discountFromUnitCost(Master, Detail);
    });
}

void SrvSaleUnitCost_LCYOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    TGuard guard(InCalc);
    logged("SrvSaleUnitCost_LCYOnChange", [&] {
        editLine(Detail);
        if (RoundUp(F(Detail, "UnitPrice"), PP()) == 0) {
            SetF(Detail, "UnitCost_ACY", 0);
            SetF(Detail, "UnitCost_LCY", 0);
            return;
        }
        const double costLcy = RoundUp(F(Detail, "UnitCost_LCY"), PP());
        SetF(Detail, "UnitCost_LCY", costLcy);
        const double factor = localFactor(Master);
        // The reverse conversion: 180 local at a factor of 2 gives 90. A factor of 0 gives a cost
        // of 0 instead of dividing by it.
        SetF(Detail, "UnitCost_ACY", factor != 0 ? RoundUp(costLcy / factor, PP()) : 0.0);
        discountFromUnitCost(Master, Detail);
    });
}

void SrvSaleVATProdPostingGroupOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    TGuard guard(InCalc);
    // If the VAT setup cannot be read, the work stops before any write and the line keeps its old
    // rate and price.
    logged("SrvSaleVATProdPostingGroupOnChange", [&] { postingGroupChange(Master, Detail, InCalc); });
}

void SrvSaleGenProdPostingGroupOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    TGuard guard(InCalc);
    logged("SrvSaleGenProdPostingGroupOnChange", [&] { postingGroupChange(Master, Detail, InCalc); });
}

void SrvSaleCurrencyOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    logged("SrvSaleCurrencyOnChange", [&] {
        // Read before the header gets the new factor, as the conversion of the prices needs both.
        const double oldFactor = F(Master, "CurrencyFactor");
        const QString currency = S(Master, "Currency_Id");
        double factor = 1;
        if (!currency.isEmpty()) {
            if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
            factor =
                DM->GetCurrencyRate(currency, Master->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime(), 1);
        }
        if (!base_helpers::editing(Master->State())) Master->Edit();
        SetF(Master, "CurrencyFactor", factor);
        // Without a rate the prices cannot be converted: they stay as they are rather than becoming 0.
        if (factor == 0)
            throw Exception(QStringLiteral("There is no rate of currency %1 on the document's date: the unit prices "
                                           "of the lines are left unconverted")
                                .arg(currency));
        // Prices go through local currency: 10 at an old factor of 2 is worth 20, which at a new
        // factor of 4 makes 5, so the ratio is 0.5.
        const double ratio = oldFactor / factor;
        eachLineAndBack(Detail, [&] {
            editLine(Detail);
            // Forgets the price looked up in the old currency, so the next re-pricing that finds a
            // nonzero price sees a difference and writes it.
            SetF(Detail, "OriginalPrice", 0);
            SetS(Detail, "Currency_Id", currency);
            SetF(Detail, "UnitPrice", RoundUp(F(Detail, "UnitPrice") * ratio, PP()));
        });
    });
}

void SrvSalePriceIncudingVATOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &)
{
    logged("SrvSalePriceIncudingVATOnChange", [&] {
        // A pending edit is posted first, so the loop below starts from a line at rest.
        if (base_helpers::editing(Detail->State())) Detail->Post();
        if (!Detail->Active() || Detail->IsEmpty()) return;
        const int header = I(Master, "PriceIncludingVAT");
        eachLineAndBack(Detail, [&] {
            const int line = I(Detail, "PriceIncludingVAT");
            // The line's own flag tells whether its price holds VAT. Lines already in step with
            // the header are skipped, so a repeated call does not convert a price twice; the
            // return ends the work on this line only.
            if (line == header) return;
            Detail->Edit();
            const double w = 1 + vat(Detail) / 100;
            const double price = F(Detail, "UnitPrice");
            // At 20% VAT, 120 on a line that included VAT becomes 100 when the header turns to
            // net, and 100 becomes 120 the other way.
            SetF(Detail, "UnitPrice", line == 1 && header == 0 ? RoundUp(price / w, PP()) : RoundUp(price * w, PP()));
            SetI(Detail, "PriceIncludingVAT", header);
            Detail->Post();
        });
    });
}

void SrvSaleBusinessGroupOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &)
{
    base_helpers::THourGlass hourglass;
    Detail->DisableControls();
    // Walking the lines would fire this event at every step, so it is detached, and the linked
    // controls are held still meanwhile.
    const TDataSetNotifyEvent afterScroll = Detail->AfterScroll;
    Detail->AfterScroll = TDataSetNotifyEvent();
    struct TRestore {
        TClientDataSet *Detail;
        TDataSetNotifyEvent AfterScroll;
        // Runs when the function ends, after the cursor is back on its line, so the controls and
        // the event return even if the work failed.
        ~TRestore()
        {
            Detail->EnableControls();
            Detail->AfterScroll = AfterScroll;
        }
    } restore{Detail, afterScroll};
    logged("SrvSaleBusinessGroupOnChange", [&] {
        const QString group = S(Master, "BusinessGroup_Id");
        eachLineAndBack(Detail, [&] {
            Detail->Edit();
            SetS(Detail, "BusinessGroup_Id", group);
            Detail->Post();
        });
    });
}

void SrvSalePayTermOnChange(TClientDataSet *Master)
{
    // Stays 0 when the term is not found or the lookup fails; the due date then equals the
    // document date.
    int days = 0;
    logged("SrvSalePayTermOnChange", [&] {
        const Variant filter = VarArrayOf({FilterRow(QStringLiteral("N_PaymentTerms.Id"), QStringLiteral("="),
                                                     Variant(QuotedStr(S(Master, "PayTerm_Id"))), QString())});
        Variant value;
        if (server()->RequestValue(0, QStringLiteral("N_PaymentTerms"), QStringLiteral("DueDateCalculation"), filter,
                                   value, false) == 1)
            days = int(SafeFloatDef(element(value, 0), 0));
    });
    // Separate from the lookup so that a failure there, already logged, still leaves a due date
    // set.
    logged("SrvSalePayTermOnChange", [&] {
        if (!base_helpers::editing(Master->State())) Master->Edit();
        // A date counts in days, so 30 days of credit are simply added to the document date.
        Master->FieldByName(QStringLiteral("DueDate"))
            ->SetAsDateTime(TDateTime(Master->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime().Value + days));
    });
}

void SrvSaleValidateQuantityShipped(TClientDataSet *, TClientDataSet *Detail, bool &)
{
    // Not run through logged: the exception has to reach the caller, which is how it learns that
    // the quantity is too large. The invoiced check works the same way.
    checkQuantities(Detail, "ShippedQty", "QtyToShip");
}

void SrvSaleValidateQuantityInvoiced(TClientDataSet *, TClientDataSet *Detail, bool &)
{
    checkQuantities(Detail, "InvoicedQty", "QtyToInvoice");
}
