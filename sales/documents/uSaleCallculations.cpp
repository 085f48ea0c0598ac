/*
 * Computes the prices, discounts, VAT and totals of sale documents when a field of the header or a
 * line changes. A line change runs from the discount to the net unit cost, the total price and
 * then the VAT figures; header changes walk the lines and repeat this for each of them. InCalc is
 * shared by the procedures: it is set while they write fields, so that a change handler calling
 * back in returns at once. RecalcSaleDocument runs last over the whole document, renumbers the
 * lines, collects the VAT groups and writes the header's totals. Most failures are logged here,
 * not raised.
 */
#include "sales/documents/uSaleCallculations.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/VATTotals.h"
#include "base/utils/uCorvanUtilsQuantities.h"
#include "platform/data/ClientDataSet.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/rtl/FifteenDigits.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

using namespace sale_calc;

namespace {

// A field name as a QString. The recalculation asks for the same few names line after line: each text is made once
// per thread and kept by its address, checked against the characters there on every use.
QString L(const char *s)
{
    // The map is per thread, so no lock is needed. An address that later holds another text is
    // noticed by the comparison and its entry is made again.
    thread_local std::unordered_map<const char *, QString> names;
    QString &kept = names[s];
    if (kept.isNull() || kept != QLatin1StringView(s)) kept = QString::fromLatin1(s);
    return kept;
}

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// For fields the calculation cannot do without: a missing one raises.
TField *F(TDataSet *ds, const char *name)
{
    return ds->FieldByName(QLatin1StringView(name));
}

// For fields that some documents lack: the caller must check the result for nullptr before using
// it.
TField *Opt(TDataSet *ds, const char *name)
{
    return ds->FindField(QLatin1StringView(name));
}

// Takes the long double of the intermediate steps and gives the double that fields store, so a
// product or quotient is narrowed once, after rounding.
double RU(long double x, int d)
{
    return RoundUp(x, d);
}

// x read back from its 15-significant-digit text: the decimal value the figure stands for, so that a difference of
// two figures is the difference of their decimals (3.835 - 3.83 is 0.005, not 0.00499999999999989).
long double Dec(long double x)
{
    return FifteenDigitDecimal(x);
}

// Both sides are brought to their decimals before subtracting. Use it for a difference that is
// rounded afterwards, because a tiny binary remainder next to a half can push the rounding the
// other way.
long double Sub(long double a, long double b)
{
    return Dec(a) - Dec(b);
}

// Writes past the field sets and does not move gOthersRan. While a TSaleFields of the same dataset
// is in use, write through its Set, or call othersRan before reading from it again, else it may
// answer with the value it kept.
void setF(TDataSet *ds, const char *name, double v)
{
    F(ds, name)->SetAsFloat(v);
}

// Null reads as 0, so a flag that was never set counts as off; a missing field still raises.
int asInt(TDataSet *ds, const char *name)
{
    TField *f = F(ds, name);
    return f->IsNull() ? 0 : f->AsInteger();
}

QString text(TDataSet *ds, const char *name)
{
    return F(ds, name)->AsString();
}

// The line's VAT factor 1 + VATPercent / 100.
long double vatFactor(TDataSet *Detail)
{
    return 1.0L + (long double)Num(Detail, "VATPercent") / 100.0L;
}

// Lines of these types ask the price lookup; lines of other types keep the price and discount they
// have.
bool pricedType(int type)
{
    return type == 1 || type == 3 || type == 6;
}

// Remember-set-restore of the flag for the procedures that run whatever it says.
struct TKeepFlag {
    bool &Flag;
    bool Saved;
    explicit TKeepFlag(bool &f) : Flag(f), Saved(f) { Flag = true; }
    // Restores the value found at entry on every way out, an early return or a raise included. A
    // nested use inside a running calculation therefore leaves the flag set for the outer one.
    ~TKeepFlag() { Flag = Saved; }
};

// The VAT posting setup of the line's two groups: exactly one row, else the err_VATConfiguration text.
struct TVATSetup {
    double Percent = 0;
    int CalculationType = 0, Ledger = 0, GoodsType = 0, ServicesType = 0;
};

// Needs a live DM and both posting groups; the callers test the groups for empty text first. A
// raise here leaves the caller's walk of the lines, so the lines after the one with the bad setup
// are not processed in that pass.
TVATSetup readVATSetup(TDataSet *Detail)
{
    Variant values;
    const Variant filter =
        FilterRows()
            .Where(L("G_VATPostingSetup.VATBus_PostingGroup"), L("="), text(Detail, "VATBusPostGroup_Id"))
            .And(L("G_VATPostingSetup.VATProd_PostingGroup"), L("="), text(Detail, "VATProdPostGroup_Id"))
            .And(L("G_VATPostingSetup.Comp_Id"), L("="), LocalData.CompanyID);
    const int found = DM->GetServerMethods()->RequestValue(
        0, L("G_VATPostingSetup"), L("VATPercent, VATCalculationType, SalesVATLedger, GoodsVATType, ServicesVATType"),
        filter, values, false);
    if (found != 1)
        throw Exception(DM->GetMessageText(L("err_VATConfiguration"),
                                           QStringLiteral("Липсва или не е еднозначна настройката за ДДС на реда.")));
    // The positions follow the field list of the request above; a field added there must keep this
    // order.
    TVATSetup s;
    s.Percent = SafeFloatDef(values[0], 0);
    s.CalculationType = int(SafeFloatDef(values[1], 0));
    s.Ledger = int(SafeFloatDef(values[2], 0));
    s.GoodsType = int(SafeFloatDef(values[3], 0));
    s.ServicesType = int(SafeFloatDef(values[4], 0));
    return s;
}

// Types 1 and 5 take the goods value of the setup, all others the services value. A document
// without VAT0Type or Type is passed over.
void setVAT0Type(TDataSet *Detail, const TVATSetup &s)
{
    TField *vat0 = Opt(Detail, "VAT0Type");
    TField *type = Opt(Detail, "Type");
    if (!vat0 || !type) return;
    const int t = type->AsInteger();
    vat0->SetAsInteger(t == 1 || t == 5 ? s.GoodsType : s.ServicesType);
}

// L2 of the line passes and the re-pricing procedures' lookup: 0 when the lookup answered.
int lookupPrice(TDataSet *Master, TDataSet *Detail, const QString &ContragentField, bool ServiceItemFromHeader,
                TItemParams &p)
{
    // Without a data module the answer is -1. Callers take p only when the result is 0, so a
    // failed lookup leaves the line's price and discount alone.
    if (!DM) return -1;
    return DM->GetItemPriceAndDiscount(
        PriceRequest(Master, Detail, FetchMode(Master), ContragentField, ServiceItemFromHeader), p);
}

// The lookup's answer taken by a line when its original price or discount changed (exact comparisons).
void takeChangedPrice(TDataSet *Master, TDataSet *Detail, const TItemParams &p)
{
    if (TField *allow = Opt(Detail, "AllowInvoiceDisc")) allow->SetAsInteger(p.AllowDiscount);
    F(Detail, "PriceIncludingVAT")->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
    // The lookup is compared with OriginalPrice, not with UnitPrice, so a price typed by hand
    // survives while the list price stands. With OriginalPrice 10 and UnitPrice 9, a lookup of 10
    // keeps 9, and a lookup of 11 sets both to 11.
    if (Num(Detail, "OriginalPrice") != p.Price) {
        setF(Detail, "UnitPrice", p.Price);
        setF(Detail, "OriginalPrice", p.Price);
    }
    // The discount follows the same rule on its own: a changed price does not reset a discount
    // typed by hand, nor the other way round. MaxDiscount is taken together with a changed
    // discount.
    if (Num(Detail, "OriginalDiscount") != p.Discount) {
        setF(Detail, "LineDiscount", p.Discount);
        setF(Detail, "OriginalDiscount", p.Discount);
        if (TField *max = Opt(Detail, "MaxDiscount")) max->SetAsFloat(p.MaxDiscount);
    }
}

// L5: the line's unit price brought to the header's price basis.
void alignPriceBasis(TDataSet *Master, TDataSet *Detail)
{
    TField *own = F(Detail, "PriceIncludingVAT");
    const int header = asInt(Master, "PriceIncludingVAT");
    // A line already in the header's basis is left untouched, which makes a second call harmless:
    // its price is not converted twice.
    if (!own->IsNull() && own->AsInteger() == header) return;
    // A line without a price basis of its own is in the header's: it takes the flag, its price stays.
    if (own->IsNull()) {
        PutInEdit(Detail);
        own->SetAsInteger(header);
        return;
    }
    // Read before the flag and the price are written. A line still at its list price must have
    // OriginalPrice converted too, else the next lookup would take the difference for a changed
    // list price.
    const bool followed = Num(Detail, "UnitPrice") == Num(Detail, "OriginalPrice");
    const bool wasGross = !own->IsNull() && own->AsInteger() == 1;
    PutInEdit(Detail);
    own->SetAsInteger(header);
    // The line's percent as it stands, fractional rates included (docs/sale-calculations.md).
    const long double v = vatFactor(Detail);
    const double price = Num(Detail, "UnitPrice");
    // At 20 percent VAT, a gross 12 under a net header becomes 12 / 1.2 = 10, and a net 10 under a
    // gross header becomes 10 * 1.2 = 12.
    const double converted =
        wasGross && header == 0 ? RU(price / v, PrecisionPrice()) : RU(price * v, PrecisionPrice());
    setF(Detail, "UnitPrice", converted);
    if (followed) setF(Detail, "OriginalPrice", converted);
}

// Step 2 of ContragentOnChange (and of the business-group change): the payment method.
void takePayMethod(TDataSet *Master, bool CustomerOnlyWhenSet)
{
    QString method;
    const QString subType = Opt(Master, "DocSubType_Id") ? text(Master, "DocSubType_Id") : QString();
    // A sub-type that cannot be read as exactly one row raises, which ends the caller's pass
    // before any line is reached.
    if (!subType.isEmpty()) {
        Variant value;
        const Variant filter = FilterRows()
                                   .Where(L("N_SubDocument.Id"), L("="), subType)
                                   .And(L("N_SubDocument.Comp_Id"), L("="), LocalData.CompanyID);
        if (DM->GetServerMethods()->RequestValue(0, L("N_SubDocument"), L("PaymentMethod"), filter, value, false) != 1)
            throw Exception(QStringLiteral("Не може да се прочете начинът на плащане на подвида на документа \"%1\".")
                                .arg(subType));
        method = VarToStr(value).trimmed();
    }
    // A payment method named by the sub-type goes before the customer's. It is not written here;
    // SaleSubDocTypeOnChange writes it when the sub-type changes.
    if (!method.isEmpty()) return;
    const QString customer = text(Master, "Contragent_Id");
    // The business-group change may come before a customer is chosen, so there an empty customer
    // ends the step quietly. The customer change passes false and the lookup must then find its
    // row.
    if (CustomerOnlyWhenSet && customer.isEmpty()) return;
    Variant code;
    const Variant filter = FilterRows()
                               .Where(L("N_Contragent.Id"), L("="), customer)
                               .And(L("N_Contragent.Comp_Id"), L("="), LocalData.CompanyID);
    if (DM->GetServerMethods()->RequestValue(0, L("N_Contragent"), L("PaymentMethodCode"), filter, code, false) != 1)
        throw Exception(QStringLiteral("Errog getting PayMethodCode from contragent!"));
    const QString c = VarToStr(code).trimmed();
    // A customer without a payment method leaves the header's as it is.
    if (!c.isEmpty())
        if (TField *pay = Opt(Master, "PayMethod_Id")) pay->SetAsString(c);
}

// One line of the header passes: L1, L2 (RePrice), L3, L4, then L5 when Align.
void passLine(TDataSet *Master, TDataSet *Detail, bool RePrice, const QString &ContragentField,
              bool ServiceItemFromHeader, bool CopyAndVAT, bool Align)
{
    PutInEdit(Detail);
    // The price comes first. The request reads the VAT group and the currency from the header, so
    // it does not depend on the copies made to the line further down.
    if (RePrice && pricedType(asInt(Detail, "Type"))) {
        TItemParams p;
        if (lookupPrice(Master, Detail, ContragentField, ServiceItemFromHeader, p) == 0)
            takeChangedPrice(Master, Detail, p);
    }
    if (!CopyAndVAT) return;
    // Must come before the VAT setup is read, because that lookup uses the line's own
    // VATBusPostGroup_Id.
    for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "Currency_Id"})
        F(Detail, name)->SetValue(F(Master, name)->Value());
    // A line lacking one of the two groups keeps its percent and is no error; with both present, a
    // missing or ambiguous setup raises.
    if (!text(Detail, "VATProdPostGroup_Id").isEmpty() && !text(Detail, "VATBusPostGroup_Id").isEmpty()) {
        const TVATSetup s = readVATSetup(Detail);
        setVAT0Type(Detail, s);
        setF(Detail, "VATPercent", s.Percent);
        if (TField *t = Opt(Detail, "VATCalculationType")) t->SetAsInteger(s.CalculationType);
        if (TField *t = Opt(Detail, "VATLedger")) t->SetAsInteger(s.Ledger);
    }
    // Runs after the percent is refreshed, so the conversion uses the rate the line has from now
    // on. A line repriced above already carries the header's flag and is not converted again.
    if (Align) alignPriceBasis(Master, Detail);
}

// The errors end here: the user sees no raise, and the figures written before the failure stay in
// the line.
void logged(const std::exception &e, const char *procedure)
{
    TELException(errorText(e), L(procedure));
}

// Counts the calls below that may run code of others: a field's write (its OnChange, the data sources), an edit, a
// post or a move (the dataset's events), a line rule. A handler run there may change a dataset's field list, so a
// field set found current before such a call is checked again after it (TOthersRan); reads run no handler.
std::atomic<unsigned> gOthersRan{0};

void othersRan()
{
    gOthersRan.fetch_add(1, std::memory_order_relaxed);
}

// Marks, when it goes (a raise included), that others' code may have run.
struct TOthersRan {
    TOthersRan() = default;
    TOthersRan(const TOthersRan &) = delete;
    TOthersRan &operator=(const TOthersRan &) = delete;
    ~TOthersRan() { othersRan(); }
};

// The fields of one dataset the line procedures use, looked up by name once and kept while the dataset's field list
// stays the one they were found in: a document's recalculation runs the procedures for every line, some fifty fields
// a line. Fields are made all together (a dataset's open makes its list anew) and freed one by one or all together:
// the list is the same while its first field lives, is still first and the count is the same. That is checked on a
// use after others' code may have run (gOthersRan), else the last answer stands. A field the dataset lacks is looked
// up by name where it is used, so that it raises (or is found absent) there, as a look-up by name would.
template <int N> struct TFieldSet {
    TDataSet *DataSet = nullptr;
    TWeak<TField> First;   // the list's first field when the fields were found (none for an empty list)
    TField *FirstField = nullptr;
    int Count = 0;
    const char *const *Names = nullptr;
    TField *Fields[N] = {};
    mutable bool Checked = false;   // the list was found the same while gOthersRan was CheckedAt
    mutable unsigned CheckedAt = 0;

    bool Same() const
    {
        // The count and the first field's address are not enough, since a new list could reuse the
        // address; the weak reference tells whether the old field still lives.
        const QList<TField *> &list = DataSet->Fields();
        return list.size() == Count && (Count == 0 || (list.constFirst() == FirstField && First.get() == FirstField));
    }
    bool Current() const
    {
        // The counter is shared by all threads. A step made by another thread costs one needless
        // check here and changes no answer.
        const unsigned now = gOthersRan.load(std::memory_order_relaxed);
        if (Checked && CheckedAt == now) return true;
        Checked = Same();
        CheckedAt = now;
        return Checked;
    }
    // The field; FieldByName's error when there is none.
    TField *operator[](int id) const
    {
        TField *f = Current() ? Fields[id] : nullptr;
        // Reached for a missing field as well as for a list that has changed, so a stale pointer
        // is never handed out.
        return f ? f : DataSet->FieldByName(QLatin1StringView(Names[id]));
    }
    // The field or nullptr.
    TField *Opt(int id) const { return Current() ? Fields[id] : DataSet->FindField(QLatin1StringView(Names[id])); }
    // The values read through Num and Int: a field's value changes only by a write, the set's own (Set forgets the
    // field's value) or one in others' code (all are forgotten when gOthersRan moves on), so a procedure reading a
    // field again gets the value read before. Not kept when the header and the lines are one dataset (a write of one
    // set would change a value the other kept).
    bool KeepValues = false;
    mutable unsigned KeptAt = 0;
    mutable uint64_t NumKept = 0, IntKept = 0;   // a bit a field id
    mutable double NumValue[N] = {};
    mutable int IntValue[N] = {};
    static_assert(N <= 64, "a bit a field");

    void CheckKept() const
    {
        // When the counter has moved, all kept values go at once, since a handler may have written
        // any of the fields.
        const unsigned now = gOthersRan.load(std::memory_order_relaxed);
        if (KeptAt != now) {
            NumKept = IntKept = 0;
            KeptAt = now;
        }
    }
    double Num(int id) const   // 0 for Null, as sale_calc::Num
    {
        if (!KeepValues) return (*this)[id]->AsFloat();
        CheckKept();
        const uint64_t bit = uint64_t(1) << id;
        if (NumKept & bit) return NumValue[id];
        const double v = (*this)[id]->AsFloat();
        NumValue[id] = v;
        NumKept |= bit;
        return v;
    }
    int Int(int id) const   // 0 for Null
    {
        if (!KeepValues) return (*this)[id]->AsInteger();
        CheckKept();
        const uint64_t bit = uint64_t(1) << id;
        if (IntKept & bit) return IntValue[id];
        const int v = (*this)[id]->AsInteger();
        IntValue[id] = v;
        IntKept |= bit;
        return v;
    }
    // A write runs others' code only through the field's OnValidate and OnChange and, while the dataset's controls
    // are enabled, its data sources.
    void Set(int id, double v) const
    {
        TField *f = (*this)[id];
        const uint64_t bit = uint64_t(1) << id;
        // The kept value is dropped, not replaced by v, so the next read gets what the field holds
        // after its own conversion and its handlers.
        NumKept &= ~bit;
        IntKept &= ~bit;
        // With no handlers on the field and the controls disabled, the write leaves the counter
        // alone and the other kept values stay good. That is why a walk with the lines' controls
        // disabled spares most repeated reads.
        if (f->OnValidate || f->OnChange || !f->DataSet()->ControlsDisabled()) {
            const TOthersRan after;
            f->SetAsFloat(v);
        } else
            f->SetAsFloat(v);
    }
};

// The set of ds for these names: kept per thread for the last few datasets, returned as a copy (a procedure's
// writes may run handlers that use the procedures on other datasets). The list is checked in full here: code of
// others ran since the last procedure.
template <int N> TFieldSet<N> fieldSet(TDataSet *ds, const char *const (&names)[N])
{
    thread_local TFieldSet<N> kept[4];
    thread_local int next = 0;
    for (TFieldSet<N> &k : kept)
        if (k.DataSet == ds && k.Names == names && k.Same()) {
            k.Checked = false;
            // Kept values belong to one procedure call; the copy starts with none, and TSaleFields
            // decides whether values may be kept.
            k.KeepValues = false;
            k.NumKept = k.IntKept = 0;
            return k;
        }
    TFieldSet<N> &k = kept[next];
    // The four slots are refilled in turn, so a fifth dataset pushes out the one filled longest
    // ago.
    next = (next + 1) % 4;
    k.DataSet = ds;
    k.Names = names;
    k.Count = ds->FieldCount();
    k.FirstField = k.Count ? ds->Fields().constFirst() : nullptr;
    k.First.reset(k.FirstField);
    k.Checked = false;
    k.KeepValues = false;
    k.NumKept = k.IntKept = 0;
    // A missing field is stored as nullptr, not raised, because part of the names are optional in
    // some documents.
    for (int i = 0; i < N; ++i) k.Fields[i] = ds->FindField(QLatin1StringView(names[i]));
    return k;
}

// The header's fields.
enum THeaderField {
    hPriceIncludingVAT,
    hCurrencyFactor,
    hCurrency_Id,
    hDocumentType,
    hTotalValue,
    hTotalValue_LCY,
    hTotalVat,
    hTotalVAT_LCY,
    hVatValue,
    hVATValue_LCY,
    // Sizes the name table and the field set. The enum and kHeaderNames must stay in the same
    // order, since the number of a field is its index in the names.
    hCount
};
const char *const kHeaderNames[hCount] = {"PriceIncludingVAT", "CurrencyFactor", "Currency_Id", "DocumentType",
                                          "TotalValue",        "TotalValue_LCY", "TotalVat",    "TotalVAT_LCY",
                                          "VatValue",          "VATValue_LCY"};

// The line's fields.
enum TLineField {
    lQuantity,
    lUnitPrice,
    lLineDiscount,
    lLineDiscountAmount,
    lInvDiscAmount,
    lVATPercent,
    lUnitCost_ACY,
    lUnitCost_LCY,
    lTotalPrice,
    lTotalValue,
    lVATBaseAmount,
    lVATValue,
    lTotalVAT,
    lTotalValue_LCY,
    lVatValue_LCY,
    lTotalVAT_LCY,
    lPriceIncludingVAT,
    lLine_No,
    lDocumentType,
    lType,
    lAccountDimension_Id,
    lID,
    lQtyPerUnitOfMeasure,
    lQuantity_base,
    lBaseQuantity,                           // the eight base quantities a line keeps up to date (InvoicedQty ...)
    lBaseQuantityBase = lBaseQuantity + 8,   // and their "_base" twins (CalcBaseQuantity)
    // Comes to 40, within the 64 bits that mark the kept values.
    lCount = lBaseQuantityBase + 8
};
// In the order of TLineField. The last sixteen names are eight quantities and then their eight
// twins in the same order, so RecalcSaleDocument can pair them by offset: lBaseQuantity + 1 is
// OutstandingQty and lBaseQuantityBase + 1 is OutstandingQty_base.
const char *const kLineNames[lCount] = {"Quantity",
                                        "UnitPrice",
                                        "LineDiscount",
                                        "LineDiscountAmount",
                                        "InvDiscAmount",
                                        "VATPercent",
                                        "UnitCost_ACY",
                                        "UnitCost_LCY",
                                        "TotalPrice",
                                        "TotalValue",
                                        "VATBaseAmount",
                                        "VATValue",
                                        "TotalVAT",
                                        "TotalValue_LCY",
                                        "VatValue_LCY",
                                        "TotalVAT_LCY",
                                        "PriceIncludingVAT",
                                        "Line_No",
                                        "DocumentType",
                                        "Type",
                                        "AccountDimension_Id",
                                        "ID",
                                        "QtyPerUnitOfMeasure",
                                        "Quantity_base",
                                        "InvoicedQty",
                                        "OutstandingQty",
                                        "QtyShippedNotInvoiced",
                                        "QtyToInvoice",
                                        "QtyToShip",
                                        "ReturnedQty",
                                        "ReturnQtyToRcpt",
                                        "ShippedQty",
                                        "InvoicedQty_base",
                                        "OutstandingQty_base",
                                        "QtyShippedNotInvoiced_base",
                                        "QtyToInvoice_base",
                                        "QtyToShip_base",
                                        "ReturnedQty_base",
                                        "ReturnQtyToRcpt_base",
                                        "ShippedQty_base"};

// A header and a line dataset with their fields.
struct TSaleFields {
    TDataSet *Master, *Detail;
    TFieldSet<hCount> H;
    TFieldSet<lCount> D;
    TSaleFields(TDataSet *m, TDataSet *d)
        : Master(m), Detail(d), H(fieldSet(m, kHeaderNames)), D(fieldSet(d, kLineNames))
    {
        // Two sets over one dataset cannot see each other's writes, so values are then read from
        // the fields each time.
        H.KeepValues = D.KeepValues = m != d;
    }
    TSaleFields(const TSaleFields &) = delete;
    TSaleFields &operator=(const TSaleFields &) = delete;
    // The line's VAT factor 1 + VATPercent / 100.
    long double VatFactor() const { return 1.0L + (long double)D.Num(lVATPercent) / 100.0L; }
};

}   // namespace

// ---- Shared helpers -------------------------------------------------------------------------------------------------

int sale_calc::PrecisionAmount()
{
    return LocalData.PrecisionAmount;
}

int sale_calc::PrecisionPrice()
{
    return LocalData.PrecisionPrice;
}

void sale_calc::PutInEdit(TDataSet *DataSet)
{
    // In these states the fields can be written already, and calling Edit again would gain
    // nothing. From any other state Edit runs the dataset's events, which is why the field sets
    // are told about it.
    switch (DataSet->State()) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
        return;
    default: {
        const TOthersRan after;
        DataSet->Edit();
    }
    }
}

double sale_calc::Num(TDataSet *DataSet, const char *Field)
{
    TField *f = DataSet->FieldByName(QLatin1StringView(Field));
    // Null counts as 0, so an empty quantity, price or factor goes into the arithmetic as zero.
    // The callers guard the divisions where that matters.
    return f->IsNull() ? 0.0 : f->AsFloat();
}

int sale_calc::FetchMode(TDataSet *Master)
{
    TField *allow = Master->FindField(QStringLiteral("AllowLineDiscount"));
    // 0 when the header allows line discounts; a missing field, a Null or any other value gives 1.
    return allow && !allow->IsNull() && allow->AsInteger() == 1 ? 0 : 1;
}

Variant sale_calc::PriceRequest(TDataSet *Master, TDataSet *Detail, int Fetch, const QString &ContragentField,
                                bool ServiceItemFromHeader)
{
    TDataSet *serviceFrom = ServiceItemFromHeader ? Master : Detail;
    TField *service = serviceFrom->FindField(QStringLiteral("vServiceItem_id"));
    // The lookup takes these by position, so the order and the number of elements must not change.
    // Quantity and Quantity_Base are read as they stand, and a caller that changes the quantity
    // must update both before asking.
    return VarArrayOf(
        {Variant(Fetch), Variant(1), Variant(Master->FieldByName(ContragentField)->AsString()),
         Detail->FieldByName(L("Code"))->Value(), Detail->FieldByName(L("Measure_Id"))->Value(),
         Master->FieldByName(L("Currency_Id"))->Value(), Master->FieldByName(L("VATBusPostGroup_Id"))->Value(),
         Variant(asInt(Master, "PriceIncludingVAT")), Master->FieldByName(L("N_SubDocument_Code"))->Value(),
         Variant(Num(Detail, "Quantity")), Variant(Master->FieldByName(L("DocumentDate"))->AsDateTime()),
         Variant(Num(Detail, "Quantity_Base")), Detail->FieldByName(L("VATProdPostGroup_Id"))->Value(),
         Variant(Num(Master, "CurrencyFactor")), Variant(asInt(Detail, "Type")),
         Variant(service ? service->AsString() : QString()), Detail->FieldByName(L("BusinessGroup_Id"))->Value()});
}

// ---- Line procedures ------------------------------------------------------------------------------------------------

namespace {

void updateUnitCost(const TSaleFields &x, bool &InCalc)
{
    // May be called with InCalc set or clear: the flag is raised for the writes and put back
    // after.
    TKeepFlag keep(InCalc);
    try {
        const int PA = PrecisionAmount(), PP = PrecisionPrice();
        PutInEdit(x.Detail);
        const double qty = x.D.Num(lQuantity);
        // The two discounts are amounts for the whole line, so they are spread over the quantity;
        // a zero quantity gives no discount per unit. Discounts of 5 on 10 units take 0.5 off
        // each.
        const double d =
            qty == 0 ? 0.0 : RU(((long double)x.D.Num(lLineDiscountAmount) + x.D.Num(lInvDiscAmount)) / qty, 5);
        const double price = x.D.Num(lUnitPrice);
        double acy;
        // The discount amounts are net, so a gross price is made net before they are taken off: 12
        // at 20 percent is 10, less 0.5 is 9.5.
        if (x.H.Int(hPriceIncludingVAT) != 0) {
            const double net = RU(price / x.VatFactor(), PP);
            acy = RU(Sub(net, d), PA);
        } else
            acy = RU(Sub(price, d), PA);
        x.D.Set(lUnitCost_ACY, acy);
        const double cf = x.H.Num(hCurrencyFactor);
        // The local cost is converted from the rounded document cost. With no currency or a zero
        // factor the two are equal; a cost of 9.5 at factor 2 gives 19.
        x.D.Set(lUnitCost_LCY,
                !x.H[hCurrency_Id]->AsString().isEmpty() && cf != 0 ? RU((long double)acy * cf, PA) : acy);
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.UpdateSaleUnitCost");
    }
}

// Works from TotalPrice and InvDiscAmount, so it has to run after the total is written. It does
// not put the line into edit itself; calcTotalAmounts has done so before calling it.
void updateVATAmounts(const TSaleFields &x, bool &InCalc)
{
    TKeepFlag keep(InCalc);
    try {
        const int PA = PrecisionAmount();
        const double totalPrice = x.D.Num(lTotalPrice), invDisc = x.D.Num(lInvDiscAmount);
        // When the invoice discount takes up the whole price, or both are zero, all seven figures
        // are cleared, the VAT base included.
        if (RU(totalPrice, PA) == RU(invDisc, PA)) {
            for (int id :
                 {lTotalValue, lVATBaseAmount, lVATValue, lTotalVAT, lTotalValue_LCY, lVatValue_LCY, lTotalVAT_LCY})
                x.D.Set(id, 0);
            return;
        }
        // Read before TotalValue is overwritten, since the decision on the VAT base below compares
        // the old value with the new one.
        const double oldValue = x.D.Num(lTotalValue);
        const double percent = x.D.Num(lVATPercent);
        TField *ownFlag = x.D[lPriceIncludingVAT];
        double value;
        // VAT is taken out only when header and line both say the price includes it and there is a
        // rate: 120 at 20 percent gives a value of 100. Otherwise the total less the invoice
        // discount is the value.
        if (x.H.Int(hPriceIncludingVAT) == 1 && percent != 0 && !ownFlag->IsNull() && ownFlag->AsInteger() == 1)
            value = RU(Sub(totalPrice, invDisc) / x.VatFactor(), PA);
        else
            value = RU(Sub(totalPrice, invDisc), PA);
        x.D.Set(lTotalValue, value);
        // A VAT base that differs from the value is kept as long as the value does not move. With
        // value 100 and base 80, a recalculation to 100 keeps 80 and VAT of 16 at 20 percent; a
        // new value of 90 also sets the base to 90 and VAT to 18.
        if (RU(qAbs(Sub(oldValue, value)), PA) >= 0.01) x.D.Set(lVATBaseAmount, value);
        const double base = x.D.Num(lVATBaseAmount);
        const double vat = RU((long double)percent / 100.0L * base, PA);
        x.D.Set(lVATValue, vat);
        x.D.Set(lTotalVAT, value + vat);
        const long double cf = x.H.Num(hCurrencyFactor);
        const double valueLcy = RU(cf * value, PA);
        // Worked out from the base, the factor and the percent, not from the rounded VAT above, so
        // that rounding does not enter the local amount twice. A base of 80 at factor 2 and 20
        // percent gives 32.
        const double vatLcy = RU((long double)base * cf * percent / 100.0L, PA);
        x.D.Set(lTotalValue_LCY, valueLcy);
        x.D.Set(lVatValue_LCY, vatLcy);
        x.D.Set(lTotalVAT_LCY, valueLcy + vatLcy);
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.UpdateSaleVATAmounts");
    }
}

void calcTotalAmounts(const TSaleFields &x, bool &InCalc)
{
    TKeepFlag keep(InCalc);
    try {
        const int PA = PrecisionAmount(), PP = PrecisionPrice();
        PutInEdit(x.Detail);
        const long double qty = x.D.Num(lQuantity), disc = x.D.Num(lLineDiscountAmount);
        const double price = x.D.Num(lUnitPrice);
        double total;
        // The gross total is built from the net one: a price of 12 at 20 percent gives net 10,
        // three units less a discount of 3 give 27, and with VAT the total is 32.40. The discount
        // must come off before VAT is added because LineDiscountAmount is net.
        if (x.H.Int(hPriceIncludingVAT) == 1) {
            const long double v = x.VatFactor();
            const double net = RU(price / v, PP);
            const double t = RU(Sub(qty * net, disc), PA);
            total = RU(v * t, PA);
        } else
            total = RU(Sub(qty * price, disc), PA);
        x.D.Set(lTotalPrice, total);
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.CalcSaleTotalAmounts");
        // Without a new total the VAT figures are not touched, so they do not get worked out from
        // an old one.
        return;
    }
    // The last link of the chain: each change of the total price carries on into value, VAT and
    // local amounts.
    updateVATAmounts(x, InCalc);
}

// The common end of most line changes: from the percent it derives the discount amount, then the
// unit cost and the totals. It does nothing while InCalc is set and leaves the flag clear when
// done, so a walk that holds the flag must clear it before the call and set it again after.
void lineDiscOnChange(const TSaleFields &x, bool &InCalc)
{
    if (InCalc) return;
    InCalc = true;
    try {
        const int PP = PrecisionPrice();
        PutInEdit(x.Detail);
        // Percents above 100 are cut to 100; a negative one is taken as it stands.
        if (x.D.Num(lLineDiscount) > 100) x.D.Set(lLineDiscount, 100);
        const long double qty = x.D.Num(lQuantity), price = x.D.Num(lUnitPrice), disc = x.D.Num(lLineDiscount);
        double amount = 0;
        // A quantity, price or percent that rounds to zero gives an amount of zero. For a gross
        // price of 12 at 20 percent, three units and 10 percent discount, the amount is 10 * 3 *
        // 10 / 100 = 3, without VAT.
        if (RU(qty, 5) != 0 && RU(price, PP) != 0 && RU(disc, PP) != 0) {
            if (x.H.Int(hPriceIncludingVAT) != 0)
                amount = RU(price / x.VatFactor() * qty * disc / 100.0L, PP);
            else
                amount = RU(price * qty * disc / 100.0L, PP);
        }
        x.D.Set(lLineDiscountAmount, amount);
        // A share of an invoice discount was made for the old figures, so changing the line drops
        // it. It must be zero before the unit cost and the total are computed, as both subtract
        // it.
        x.D.Set(lInvDiscAmount, 0);
        updateUnitCost(x, InCalc);
        calcTotalAmounts(x, InCalc);
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SaleLineDiscOnChange");
    }
    InCalc = false;
}

}   // namespace

void UpdateSaleUnitCost(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    // Each of these entry points finds the fields for the pair of datasets afresh, while the calls
    // within the chain share one set and the values it has read.
    updateUnitCost(TSaleFields(Master, Detail), InCalc);
}

void CalcSaleTotalAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    calcTotalAmounts(TSaleFields(Master, Detail), InCalc);
}

void UpdateSaleVATAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    updateVATAmounts(TSaleFields(Master, Detail), InCalc);
}

void SaleLineDiscOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    // Tested here too, so that a call from a handler during a calculation does not even look the
    // fields up.
    if (!InCalc) lineDiscOnChange(TSaleFields(Master, Detail), InCalc);
}

// The reverse of the percent rule: the typed amount stays and the percent follows from it. A zero
// price gives a percent of 0.
void SaleLineDiscAmntOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    InCalc = true;
    bool cap = false;
    try {
        const long double qty = Num(Detail, "Quantity"), price = Num(Detail, "UnitPrice"),
                          amount = Num(Detail, "LineDiscountAmount");
        double percent = 0;
        if (price != 0) {
            // The base is net, like the amount: a gross 12 at 20 percent times 3 is 30, and an
            // amount of 3 is 10 percent.
            const long double base =
                asInt(Master, "PriceIncludingVAT") != 0 ? price / vatFactor(Detail) * qty : price * qty;
            // A zero quantity gives no percent (the rule's division by zero is not taken: docs/sale-calculations.md).
            percent = base == 0 ? 0.0 : RU(amount * 100.0L / base, 5);
        }
        PutInEdit(Detail);
        setF(Detail, "LineDiscount", percent);
        setF(Detail, "InvDiscAmount", 0);
        // An amount above the line's worth is not used for totals here. It is only marked, because
        // SaleLineDiscOnChange refuses to run while InCalc is set.
        if (percent > 100)
            cap = true;
        else {
            UpdateSaleUnitCost(Master, Detail, InCalc);
            CalcSaleTotalAmounts(Master, Detail, InCalc);
        }
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SaleLineDiscAmntOnChange");
    }
    InCalc = false;
    // With the flag clear, the percent is cut to 100 and the amount and the totals are worked out
    // again from it.
    if (cap) SaleLineDiscOnChange(Master, Detail, InCalc);
}

// A typed total is turned into a discount: the unit price stays and the gap to the full price
// becomes the discount amount.
void SaleTotalPriceOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    InCalc = true;
    try {
        const int PP = PrecisionPrice();
        // At a gross 12 and quantity 3, a typed total of 32.40 leaves a gap of 3.60; without 20
        // percent VAT this is an amount of 3, which the next step makes 10 percent. A total above
        // the full price gives a negative discount.
        const long double gap =
            Sub((long double)Num(Detail, "UnitPrice") * Num(Detail, "Quantity"), Num(Detail, "TotalPrice"));
        PutInEdit(Detail);
        setF(Detail, "LineDiscountAmount",
             asInt(Master, "PriceIncludingVAT") != 0 ? RU(gap / vatFactor(Detail), PP) : RU(gap, PP));
    } catch (...) {
        // This step passes its error on to the caller, so the flag must be released first, or
        // later changes would be ignored.
        InCalc = false;
        throw;
    }
    InCalc = false;
    // Needs the flag clear. It derives the percent and then rebuilds the totals, TotalPrice among
    // them, from the rounded amount.
    SaleLineDiscAmntOnChange(Master, Detail, InCalc);
}

void SaleInvDiscAmntOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    InCalc = true;
    try {
        // The line discount and the invoice discount stay as they are here; going through
        // SaleLineDiscOnChange instead would reset InvDiscAmount to zero.
        UpdateSaleUnitCost(Master, Detail, InCalc);
        CalcSaleTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SaleInvDiscAmntOnChange");
    }
    InCalc = false;
}

namespace {

// 12 and 13: the net unit value typed in one currency.
void unitCostTyped(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool Local, const char *procedure)
{
    if (InCalc) return;
    InCalc = true;
    bool cap = false;
    try {
        const int PP = PrecisionPrice();
        PutInEdit(Detail);
        const double price = Num(Detail, "UnitPrice");
        // A line without a price has nothing to take a discount from, so both unit costs go back
        // to zero.
        if (RU(price, PP) != 0) {
            const double cf = Num(Master, "CurrencyFactor");
            double acy;
            if (Local) {
                const double lcy = RU(Num(Detail, "UnitCost_LCY"), PP);
                setF(Detail, "UnitCost_LCY", lcy);
                // The local value is divided by the factor, 18 at factor 2 being 9; a zero factor
                // gives 0 instead of a division by zero.
                acy = cf != 0 ? RU((long double)lcy / cf, PP) : 0.0;
                setF(Detail, "UnitCost_ACY", acy);
            } else {
                acy = RU(Num(Detail, "UnitCost_ACY"), PP);
                setF(Detail, "UnitCost_ACY", acy);
                // The opposite way multiplies: 9 at factor 2 is stored as 18 in the local field.
                setF(Detail, "UnitCost_LCY", RU((long double)cf * acy, PP));
            }
            const double net = asInt(Master, "PriceIncludingVAT") != 0 ? RU(price / vatFactor(Detail), PP) : price;
            // The discount is what is missing from the net price: a gross 12 at 20 percent is net
            // 10, and a typed 9 gives 10 percent. A negative value gives more than 100, which is
            // cut after the flag is released.
            const double percent = net != 0 ? RU(Sub(net, acy) / net * 100.0L, 5) : 0.0;
            setF(Detail, "LineDiscount", percent);
            cap = percent > 100;
        } else {
            setF(Detail, "UnitCost_ACY", 0);
            setF(Detail, "UnitCost_LCY", 0);
        }
    } catch (const std::exception &e) {
        logged(e, procedure);
    }
    InCalc = false;
    if (cap) SaleLineDiscOnChange(Master, Detail, InCalc);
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

void SaleQuantityOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice,
                          const QString &ContragentField)
{
    // Besides a running calculation, a change made while the caller is already inside a field
    // change is ignored.
    if (InCalc || InFieldChange) return;
    InCalc = true;
    try {
        PutInEdit(Detail);
        // The base quantity is a product, so a unit factor of zero is read as 1 to keep the base
        // from vanishing.
        if (Num(Detail, "QtyPerUnitOfMeasure") == 0) setF(Detail, "QtyPerUnitOfMeasure", 1);
        // A line of type 5 stands for a single piece: whatever was typed, its quantity goes back
        // to 1 before the base quantity is derived.
        if (asInt(Detail, "Type") == 5) setF(Detail, "Quantity", 1);
        // Written before the lookup, since the price request sends the base quantity along and a
        // price that depends on it would otherwise be asked for the old one.
        setF(Detail, "Quantity_Base", (long double)Num(Detail, "Quantity") * Num(Detail, "QtyPerUnitOfMeasure"));
        if (pricedType(asInt(Detail, "Type")) && RePrice) {
            TItemParams p;
            if (lookupPrice(Master, Detail, ContragentField, false, p) == 0) {
                if (TField *allow = Opt(Detail, "AllowInvoiceDisc")) allow->SetAsInteger(p.AllowDiscount);
                F(Detail, "PriceIncludingVAT")->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
                // Here the list price is compared at two decimals, unlike the exact test in
                // takeChangedPrice. An OriginalPrice of 1.23 and a lookup of 1.234 count as the
                // same, so changing the quantity keeps a price typed by hand.
                if (RU(p.Price, 2) != RU(Num(Detail, "OriginalPrice"), 2)) {
                    setF(Detail, "UnitPrice", p.Price);
                    setF(Detail, "OriginalPrice", p.Price);
                }
                if (Num(Detail, "OriginalDiscount") != p.Discount) {
                    setF(Detail, "LineDiscount", p.Discount);
                    setF(Detail, "OriginalDiscount", p.Discount);
                    if (TField *max = Opt(Detail, "MaxDiscount")) max->SetAsFloat(p.MaxDiscount);
                }
            }
        }
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SaleQuantityOnChange");
    }
    InCalc = false;
    // Runs after a failed or skipped lookup as well, so the amounts follow the new quantity at the
    // old price.
    SaleLineDiscOnChange(Master, Detail, InCalc);
}

// Another code means another article, so the looked-up price and discount are taken without
// comparing; typed values of the former code do not survive.
void SaleDetailCodeOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice,
                            const QString &ContragentField)
{
    if (InCalc || InFieldChange) return;
    InCalc = true;
    try {
        PutInEdit(Detail);
        if (pricedType(asInt(Detail, "Type")) && RePrice) {
            TItemParams p;
            if (lookupPrice(Master, Detail, ContragentField, false, p) == 0) {
                F(Detail, "PriceIncludingVAT")->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
                if (TField *allow = Opt(Detail, "AllowInvoiceDisc")) allow->SetAsInteger(p.AllowDiscount);
                setF(Detail, "UnitPrice", p.Price);
                setF(Detail, "OriginalPrice", p.Price);
                setF(Detail, "LineDiscount", p.Discount);
                setF(Detail, "OriginalDiscount", p.Discount);
                if (TField *max = Opt(Detail, "MaxDiscount")) max->SetAsFloat(p.MaxDiscount);
            }
        }
        // Set after the lookup. The unit factor of the former code says nothing about the new one,
        // so it starts again at 1.
        if (TField *per = Opt(Detail, "QtyPerUnitOfMeasure")) per->SetAsFloat(1);
        UpdateSaleUnitCost(Master, Detail, InCalc);
        CalcSaleTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SaleDetailCodeOnChange");
    }
    InCalc = false;
    SaleLineDiscOnChange(Master, Detail, InCalc);
}

void SaleMeasureOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice,
                         const QString &ContragentField)
{
    if (InCalc || InFieldChange) return;
    InCalc = true;
    try {
        if (pricedType(asInt(Detail, "Type")) && RePrice) {
            TItemParams p;
            // Asks with the service item of the header, where the quantity and code changes take
            // it from the line.
            if (lookupPrice(Master, Detail, ContragentField, true, p) == 0) {
                // The line is put into edit only once there is an answer, and a failed lookup goes
                // straight to the discount rule below.
                PutInEdit(Detail);
                if (TField *allow = Opt(Detail, "AllowInvoiceDisc")) allow->SetAsInteger(p.AllowDiscount);
                F(Detail, "PriceIncludingVAT")->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
                if (Num(Detail, "OriginalPrice") != p.Price) {
                    setF(Detail, "UnitPrice", p.Price);
                    setF(Detail, "OriginalPrice", p.Price);
                }
                if (Num(Detail, "OriginalDiscount") != p.Discount) {
                    setF(Detail, "LineDiscount", p.Discount);
                    setF(Detail, "OriginalDiscount", p.Discount);
                    if (TField *max = Opt(Detail, "MaxDiscount")) max->SetAsFloat(p.MaxDiscount);
                }
            }
        }
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SaleMeasureOnChange");
    }
    InCalc = false;
    SaleLineDiscOnChange(Master, Detail, InCalc);
}

void SaleQtyPerUnitOfMeasureOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    InCalc = true;
    try {
        PutInEdit(Detail);
        // Compared before the price changes, so that a line at its list price keeps OriginalPrice
        // in step with the new unit.
        const bool followed = Num(Detail, "UnitPrice") == Num(Detail, "OriginalPrice");
        if (Num(Detail, "QtyPerUnitOfMeasure") == 0) setF(Detail, "QtyPerUnitOfMeasure", 1);
        // A line without a base quantity is treated as if its former unit factor had been 1.
        if (Num(Detail, "Quantity_Base") == 0) setF(Detail, "Quantity_Base", Num(Detail, "Quantity"));
        const double qty = Num(Detail, "Quantity");
        // Quantity_Base still holds the product with the former factor, so dividing by the
        // quantity recovers that factor. For quantity 2, base 2 and price 5, a new factor of 12
        // gives r = 1 and a price of 12 / 1 * 5 = 60. A zero quantity gives no ratio and the price
        // stays.
        const long double r = qty == 0 ? 0.0L : (long double)Num(Detail, "Quantity_Base") / qty;
        if (r != 0) {
            const double price =
                RU(Num(Detail, "QtyPerUnitOfMeasure") / r * Num(Detail, "UnitPrice"), PrecisionPrice());
            setF(Detail, "UnitPrice", price);
            if (followed) setF(Detail, "OriginalPrice", price);
        }
        // Must stay after the ratio is taken, because it overwrites the only trace of the former
        // factor; in the example the base becomes 24.
        setF(Detail, "Quantity_Base", (long double)qty * Num(Detail, "QtyPerUnitOfMeasure"));
    } catch (const std::exception &e) {
        logged(e, "SaleQtyPerUnitOfMeasureOnChange");
    }
    InCalc = false;
    SaleLineDiscOnChange(Master, Detail, InCalc);
}

void SaleVATProdPostingGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc) return;
    InCalc = true;
    try {
        // Kept before the setup overwrites it; a gross price cannot be moved to the new rate
        // without the old one.
        const double oldPercent = Num(Detail, "VATPercent");
        if (!text(Detail, "VATProdPostGroup_Id").isEmpty() && !text(Detail, "VATBusPostGroup_Id").isEmpty()) {
            const TVATSetup s = readVATSetup(Detail);
            PutInEdit(Detail);
            setVAT0Type(Detail, s);
            // Nothing that enters the amounts has changed, so price and totals stay; VAT0Type has
            // been refreshed already. The flag is released by hand because this return skips the
            // end of the procedure.
            if (oldPercent == s.Percent && asInt(Detail, "VATCalculationType") == s.CalculationType &&
                asInt(Detail, "VATLedger") == s.Ledger) {
                InCalc = false;
                return;
            }
            setF(Detail, "VATPercent", s.Percent);
            F(Detail, "VATCalculationType")->SetAsInteger(s.CalculationType);
            F(Detail, "VATLedger")->SetAsInteger(s.Ledger);
        }
        PutInEdit(Detail);
        const bool followed = Num(Detail, "UnitPrice") == Num(Detail, "OriginalPrice");
        if (asInt(Master, "PriceIncludingVAT") == 1) {
            // A gross price keeps its net part: 12 at 20 percent moved to 9 percent is 1.09 * 12 /
            // 1.2 = 10.90. Net prices do not depend on the rate and are not converted.
            const double price = RU((1.0L + Num(Detail, "VATPercent") / 100.0L) * Num(Detail, "UnitPrice") /
                                        (1.0L + oldPercent / 100.0L),
                                    PrecisionPrice());
            setF(Detail, "UnitPrice", price);
            if (followed) setF(Detail, "OriginalPrice", price);
        }
        // The discount amount is net and needs no change with the rate, so only the unit cost and
        // the totals are redone, and an invoice discount on the line is kept.
        UpdateSaleUnitCost(Master, Detail, InCalc);
        CalcSaleTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "SaleVATProdPostingGroupOnChange");
    }
    InCalc = false;
}

void SaleGenProdPostingGroupOnChange(TDataSet *, TDataSet *, bool &) {}

void SalePriceIncudingVATOnChange(TDataSet *Master, TDataSet *Detail, bool &, bool InFieldChange)
{
    if (InFieldChange) return;
    try {
        // The line being typed is stored first, so the walk below starts with no open edit.
        if (Detail->State() == dsEdit || Detail->State() == dsInsert) Detail->Post();
        if (!Detail->Active() || Detail->IsEmpty()) return;
        const Variant current = F(Detail, "Id")->Value();
        // Made after the post and the check for lines, so its fields are those of the dataset as
        // it is walked.
        const TSaleFields x(Master, Detail);
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            othersRan();   // the move ran the dataset's scroll events
            TField *own = x.D[lPriceIncludingVAT];
            // Lines already in the header's basis are neither edited nor posted. A Null flag goes
            // on to alignPriceBasis, which sets it and leaves the price.
            if (!own->IsNull() && own->AsInteger() == x.H.Int(hPriceIncludingVAT)) continue;
            alignPriceBasis(Master, Detail);
            Detail->Post();
        }
        // The walk ends past the last line, so the line the user was on is found again by its Id.
        Detail->Locate(L("Id"), current);
    } catch (const std::exception &e) {
        logged(e, "SalePriceIncudingVATOnChange");
    }
}

namespace {
void validateSum(TDataSet *Detail, const char *done, const char *next)
{
    // Equality passes: of 10 ordered with 7 done, a next quantity of 3 is accepted and 4 raises.
    // The error is not logged here but goes to the caller, which lets a validation refuse the
    // value.
    if ((long double)Num(Detail, done) + Num(Detail, next) > Num(Detail, "Quantity"))
        throw Exception(
            QStringLiteral("Сбора от фактурираното и експедираното количество не може да надвишава количеството"));
}
}   // namespace

void SaleValidateQuantityShipped(TDataSet *, TDataSet *Detail, bool &)
{
    validateSum(Detail, "ShippedQty", "QtyToShip");
}

void SaleValidateQuantityInvoiced(TDataSet *, TDataSet *Detail, bool &)
{
    validateSum(Detail, "InvoicedQty", "QtyToInvoice");
}

// ---- Header procedures ----------------------------------------------------------------------------------------------

void ContragentOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool TakePayMethod, bool RePrice)
{
    TKeepFlag keep(InCalc);
    try {
        // Stands inside the try: if the payment method cannot be read, the error is logged and no
        // line is changed.
        if (TakePayMethod) takePayMethod(Master, false);
        if (!Detail->Active()) return;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            passLine(Master, Detail, RePrice, L("Contragent_ID"), false, true, true);
            // SaleLineDiscOnChange does nothing while the flag is set, so the flag is dropped for
            // that one call and raised again for the rest of the line. The destructor of keep
            // restores the caller's value at the end.
            InCalc = false;
            SaleLineDiscOnChange(Master, Detail, InCalc);
            InCalc = true;
            UpdateSaleUnitCost(Master, Detail, InCalc);
            CalcSaleTotalAmounts(Master, Detail, InCalc);
        }
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.ContragentOnChange");
    }
}

// Takes series and payment method from the document's sub-type and, on request, reprices the
// lines. Reading the sub-type raises to the caller on failure, while errors in applying it are
// logged.
void SaleSubDocTypeOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool AskFirst, bool RePrice)
{
    if (InCalc) return;
    InCalc = true;
    Variant values;
    int found = 0;
    try {
        const Variant filter = FilterRows()
                                   .Where(L("N_SubDocument.Id"), L("="), text(Master, "DocSubType_Id"))
                                   .And(L("N_SubDocument.Comp_Id"), L("="), LocalData.CompanyID);
        found = DM->GetServerMethods()->RequestValue(
            0, L("N_SubDocument"), L("Post_Series_Id,Series_Id, PaymentMethod"), filter, values, false);
    } catch (...) {
        InCalc = false;
        throw;
    }
    if (found != 1) {
        // The raise leaves the procedure, so the flag is cleared first; otherwise the document
        // would stop reacting to changes.
        InCalc = false;
        throw Exception(QStringLiteral("Error Getting Posting Series!"));
    }
    const QString postSeries = VarToStr(values[0]).trimmed(), series = VarToStr(values[1]).trimmed(),
                  payMethod = VarToStr(values[2]).trimmed();
    try {
        PutInEdit(Master);
        TField *postingNo = Opt(Master, "PostingNo");
        // Compared before PostingSerie_Id is overwritten: a posting number kept beside a different
        // series would not belong to it.
        if (postingNo && !postingNo->AsString().isEmpty() && text(Master, "PostingSerie_Id") != postSeries)
            postingNo->Clear();
        // Values the sub-type leaves empty do not wipe out those the header already has.
        if (!postSeries.isEmpty()) F(Master, "PostingSerie_Id")->SetAsString(postSeries);
        if (!series.isEmpty()) F(Master, "Series_Id")->SetAsString(series);
        if (!payMethod.isEmpty())
            if (TField *pay = Opt(Master, "PayMethod_Id")) pay->SetAsString(payMethod);
        if (RePrice && Detail->Active()) {
            bool go = true;
            // The question is asked only when there are lines, AskFirst is set and DocumentType is
            // not 5; in the other cases the repricing goes ahead without it. A no keeps the
            // prices, but the series and the payment method stay changed.
            if ((!Opt(Master, "DocumentType") || asInt(Master, "DocumentType") != 5) && !Detail->IsEmpty() && AskFirst)
                go = MessageDlgEx(DM->GetMessageText(L("queReCalculateDiscount"),
                                                     QStringLiteral("Да се преизчислят ли цените и отстъпките?")),
                                  mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
            if (go)
                for (Detail->First(); !Detail->Eof(); Detail->Next()) {
                    // Only price and discount are asked again, since the request carries the
                    // header's sub-type code. Posting groups, VAT and price basis do not depend on
                    // the sub-type and are left out.
                    passLine(Master, Detail, true, L("Contragent_ID"), false, false, false);
                    UpdateSaleUnitCost(Master, Detail, InCalc);
                    CalcSaleTotalAmounts(Master, Detail, InCalc);
                }
        }
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SaleSubDocTypeOnChange");
    }
    InCalc = false;
}

void RefuseCurrencyChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, const QString &Why, const char *Procedure)
{
    // The currency before the change: the lines' (they carry the currency their prices are in), else the stored
    // document's.
    Variant previous = F(Master, "Currency_Id")->OldValue();
    bool lines = false;
    if (Detail && Detail->Active() && Detail->State() != dsBrowse) {
        // A line being typed: its own currency (the walk would post it).
        lines = true;
        if (TField *c = Opt(Detail, "Currency_Id"); c && !c->AsString().trimmed().isEmpty()) previous = c->Value();
    } else if (Detail && Detail->Active() && !Detail->IsEmpty()) {
        lines = true;
        // The search moves through the lines, so the place is remembered and restored. It stops at
        // the first line that names a currency.
        const TBookmark at = Detail->GetBookmark();
        for (Detail->First(); !Detail->Eof(); Detail->Next())
            if (TField *c = Opt(Detail, "Currency_Id"); c && !c->AsString().trimmed().isEmpty()) {
                previous = c->Value();
                break;
            }
        Detail->GotoBookmark(at);
    }
    {
        // Writing the currency back is itself a change; with the flag set, a handler that calls
        // SaleCurrencyOnChange returns at once, and the refusal does not start again.
        TKeepFlag keep(InCalc);
        PutInEdit(Master);
        F(Master, "Currency_Id")->SetValue(previous);
        // A document without lines has no prices in the old currency: back in the local currency, its factor is 1.
        if (!lines && VarToStr(previous).trimmed().isEmpty()) setF(Master, "CurrencyFactor", 1);
    }
    const QString text = Why +
        QStringLiteral(" Валутата на документа остава %1.")
            .arg(VarToStr(previous).trimmed().isEmpty() ? QStringLiteral("местната") : VarToStr(previous).trimmed());
    // Logged before the message is shown, so the record does not wait for the user to close it.
    TELException(text, L(Procedure));
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

void SaleCurrencyOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    // InCalc is tested but not set here, so handlers of the price fields written below find it
    // clear and may run their own calculation.
    if (InCalc) return;
    try {
        // Read before the new factor is written, as the prices are converted by the ratio of the
        // two.
        const double oldFactor = Num(Master, "CurrencyFactor");
        const QString currency = text(Master, "Currency_Id");
        double factor = 1;
        if (!currency.isEmpty()) {
            factor = DM ? DM->GetCurrencyRate(currency, F(Master, "DocumentDate")->AsDateTime(), 1) : 0.0;
            // No rate on the document's date: the prices are not zeroed; the currency goes back, the factor and the
            // prices stay, and the card says why.
            if (factor == 0) {
                RefuseCurrencyChange(Master, Detail, InCalc,
                                     QStringLiteral("Валута %1 няма курс към %2: курсът и цените на документа не са "
                                                    "променени.")
                                         .arg(currency, F(Master, "DocumentDate")->AsString()),
                                     "uSaleCalculations.SaleCurrencyOnChange");
                return;
            }
        }
        PutInEdit(Master);
        setF(Master, "CurrencyFactor", factor);
        // A price is worth the same local amount before and after: 10 at factor 2 is 20, and at a
        // new factor of 4 the ratio 0.5 makes it 5.
        const long double ratio = (long double)oldFactor / factor;
        if (!Detail->Active() || Detail->IsEmpty()) return;
        const Variant current = F(Detail, "Id")->Value();
        const int PP = PrecisionPrice();
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            // The line's own currency tells whether its prices are converted already, so running
            // this twice does not apply the ratio twice. It must therefore be written together
            // with the prices.
            if (text(Detail, "Currency_Id") == currency) continue;
            PutInEdit(Detail);
            F(Detail, "Currency_Id")->SetValue(F(Master, "Currency_Id")->Value());
            // The list price is converted with the unit price, else a line would look as if its
            // price had been typed by hand.
            setF(Detail, "OriginalPrice", RU(Num(Detail, "OriginalPrice") * ratio, PP));
            setF(Detail, "UnitPrice", RU(Num(Detail, "UnitPrice") * ratio, PP));
        }
        Detail->Locate(L("Id"), current);
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SaleCurrencyOnChange");
    }
}

void SalePayTermOnChange(TDataSet *Master)
{
    // Stays 0 when the term is not found or the lookup fails, and the due date is then the
    // document's date.
    int days = 0;
    try {
        Variant value;
        const Variant filter = FilterRows().Where(L("N_PaymentTerms.Id"), L("="), text(Master, "PayTerm_Id"));
        if (DM->GetServerMethods()->RequestValue(0, L("N_PaymentTerms"), L("DueDateCalculation"), filter, value,
                                                 false) == 1)
            days = int(SafeFloatDef(value, 0));
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SalePayTermOnChange");
    }
    try {
        PutInEdit(Master);
        // Dates count in days, so a term of 30 puts the due date 30 days after the document's
        // date. This has its own try, so a failed lookup still leaves a due date.
        F(Master, "DueDate")->SetAsDateTime(TDateTime(F(Master, "DocumentDate")->AsDateTime().Value + days));
    } catch (const std::exception &e) {
        logged(e, "uSaleCalculations.SalePayTermOnChange");
    }
}

void SaleBusinessGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    const TDataSetNotifyEvent afterScroll = Detail->AfterScroll;
    if (Screen()) Screen()->SetCursor(crHourGlass);
    Detail->DisableControls();
    // The scroll handler is taken off for the walks and put back at the end. Both it and the
    // controls must be restored on the failure path too, which is why that code stands after the
    // catch.
    Detail->AfterScroll = TDataSetNotifyEvent();
    InCalc = true;
    try {
        if (Detail->Active() && !Detail->IsEmpty()) {
            const Variant current = F(Detail, "Id")->Value();
            // All lines get the new business group and are posted before any price is asked,
            // because the price request reads the group from the line.
            for (Detail->First(); !Detail->Eof(); Detail->Next()) {
                PutInEdit(Detail);
                F(Detail, "BusinessGroup_Id")->SetValue(F(Master, "BusinessGroup_Id")->Value());
                Detail->Post();
            }
            Detail->Locate(L("Id"), current);
        }
        // If this raises, the question and the repricing are skipped, while the groups written
        // above stay.
        takePayMethod(Master, true);
        bool rePrice = false;
        // The answer decides on the price lookup alone: after a no, the lines still take the
        // header's posting groups, currency and VAT and have their amounts redone.
        if (Detail->Active() && !Detail->IsEmpty())
            rePrice = MessageDlgEx(DM->GetMessageText(L("queChangeBusinessGroup"),
                                                      QStringLiteral("Да се преизчислят ли цените на редовете?")),
                                   mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
        if (Detail->Active())
            for (Detail->First(); !Detail->Eof(); Detail->Next()) {
                passLine(Master, Detail, rePrice, L("Contragent_ID"), false, true, false);
                // Cleared for the discount rule, which ignores calls while the flag is set, and
                // raised again before the line goes on.
                InCalc = false;
                SaleLineDiscOnChange(Master, Detail, InCalc);
                InCalc = true;
                UpdateSaleUnitCost(Master, Detail, InCalc);
                CalcSaleTotalAmounts(Master, Detail, InCalc);
            }
    } catch (const std::exception &e) {
        logged(e, "SaleBusinessGroupOnChange");
    }
    // The flag ends clear whatever it was at entry, so this is not meant to be called from inside
    // another calculation.
    InCalc = false;
    Detail->EnableControls();
    Detail->AfterScroll = afterScroll;
    if (Screen()) Screen()->SetCursor(crDefault);
}

void SrvOrderContragentOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice)
{
    TKeepFlag keep(InCalc);
    try {
        if (!Detail->Active()) return;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            // The price is asked for the customer in InvToContragent_ID and the service item of
            // the header, where the other header changes use Contragent_ID and the line's item.
            passLine(Master, Detail, RePrice, L("InvToContragent_ID"), true, true, true);
            UpdateSaleUnitCost(Master, Detail, InCalc);
            CalcSaleTotalAmounts(Master, Detail, InCalc);
        }
    } catch (const std::exception &e) {
        logged(e, "SrvOrderContragentOnChange.ContragentOnChange");
    }
}

// ---- The document recalculation -----------------------------------------------------------------------------------

namespace {

// The lines' controls as they were, whatever happens in between. The lines are walked in the order they are shown
// (docs/sale-calculations.md), so that the renumbering follows what the user sees.
struct TLinesWalk {
    TDataSet *Detail;
    // Enabled again by the destructor, so a raise during the walk cannot leave the grid dead.
    // Disabled controls also let the field sets keep their values across writes.
    explicit TLinesWalk(TDataSet *d) : Detail(d) { Detail->DisableControls(); }
    ~TLinesWalk() { Detail->EnableControls(); }
};

}   // namespace

void RecalcSaleDocument(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, TVATTotals &VatGroups,
                        const std::function<void()> &LineRule, bool TotalsFromVatGroups, bool OrderBuffer)
{
    const int PA = PrecisionAmount();
    // The groups add up over the lines, so what an earlier run left must go first.
    VatGroups.ClearVATGroups();
    // Has to precede the walk: the VAT step takes VAT out of a total only when the line's basis
    // agrees with the header's.
    SalePriceIncudingVATOnChange(Master, Detail, InCalc, InFieldChange);
    TLinesWalk walk(Detail);
    const TSaleFields x(Master, Detail);
    const bool any = Detail->Active() && !Detail->IsEmpty();
    // The line the user stands on, to return to at the end and to take the rounding difference
    // when no line qualifies for it.
    const Variant current = any ? x.D[lID]->Value() : Variant();
    double sumTV = 0, sumLCY = 0, maxLCY = 0;
    Variant maxID;
    const double cf = x.H.Num(hCurrencyFactor);
    if (any) {
        int position = 0;
        // The VAT group's name is the percent's text: the texts of the numbers met so far are kept (a document has a
        // few rates).
        struct TKey {
            double Percent;
            QString Text;
        };
        std::vector<TKey> keys;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            othersRan();   // the move ran the dataset's scroll events
            ++position;
            PutInEdit(Detail);
            TField *no = x.D[lLine_No];
            // Written only when it differs, so lines already in order run no handlers. Lines
            // numbered 1, 2, 4 become 1, 2, 3.
            if (no->IsNull() || no->AsInteger() != position) {
                const TOthersRan after;
                no->SetAsInteger(position);
            }
            if (TField *type = x.D.Opt(lDocumentType))
                if (TField *kind = x.H.Opt(hDocumentType)) {
                    const TOthersRan after;
                    type->SetValue(kind->Value());
                }
            // A rule given by the caller replaces the usual one entirely, so it must leave the
            // line's value, VAT base and local amounts ready for the sums below. The usual rule
            // needs InCalc clear, or the line keeps its old amounts.
            if (LineRule) {
                const TOthersRan after;
                LineRule();
            } else
                lineDiscOnChange(x, InCalc);
            const double valueLcy = x.D.Num(lTotalValue_LCY);
            const int lineType = x.D.Int(lType);
            const bool deduction =
                lineType == 2 && x.D.Opt(lAccountDimension_Id) && !x.D[lAccountDimension_Id]->AsString().isEmpty();
            // Looks for the line with the largest local value. Type 4 lines and type 2 lines with
            // an account dimension are passed over, and since the maximum starts at 0, zero and
            // negative lines are never chosen.
            if (lineType != 4 && valueLcy > maxLCY && !deduction) {
                maxID = x.D[lID]->Value();
                maxLCY = valueLcy;
            }
            TField *percentField = x.D[lVATPercent];
            const double percent = percentField->AsFloat();
            const bool percentNull = percentField->IsNull();
            // A number's text follows from the number; a Null's is empty.
            const QString *key = nullptr;
            QString text;
            if (percentNull)
                key = &text;
            else if (percentField->IsNumericType()) {
                // The numbers are compared bit by bit, so equal bits are sure to have the same
                // text. The pointer into keys is used for this line only, as a later push_back may
                // move the texts.
                for (const TKey &k : keys)
                    if (std::memcmp(&k.Percent, &percent, sizeof percent) == 0) key = &k.Text;
                if (!key && keys.size() < 16) {
                    keys.push_back({percent, percentField->AsString()});
                    key = &keys.back().Text;
                }
            }
            if (!key) {
                text = percentField->AsString();
                key = &text;
            }
            const double value = x.D.Num(lTotalValue), base = x.D.Num(lVATBaseAmount);
            // A line whose VAT base differs from its value enters its group with the base, so the
            // group's VAT is worked out from what is taxed. An order buffer goes by the value in
            // every case.
            if (!OrderBuffer && RU(base, 2) != RU(value, 2))
                VatGroups.AddVATGroups(*key, percent, base, cf * base);
            else
                VatGroups.AddVATGroups(*key, percent, value, valueLcy);
            // The rounded line values are summed, so the header's total equals what the lines
            // show.
            sumTV += RU(value, PA);
            sumLCY += RU(valueLcy, PA);
            // A copy is handed to CalcBaseQuantity, so whatever it does with the flag does not
            // reach the caller's InCalc.
            bool busy = InCalc;
            {
                TField *quantity = x.D[lQuantity], *inBase = x.D.Opt(lQuantity_base),
                       *per = x.D.Opt(lQtyPerUnitOfMeasure);
                const TOthersRan after;
                CalcBaseQuantity(quantity, inBase, per, busy);
            }
            // Offsets i in both blocks name a quantity and its twin; quantities that the document
            // does not have are skipped.
            for (int i = 0; i < 8; ++i)
                if (TField *f = x.D.Opt(lBaseQuantity + i)) {
                    TField *inBase = x.D.Opt(lBaseQuantityBase + i), *per = x.D.Opt(lQtyPerUnitOfMeasure);
                    const TOthersRan after;
                    CalcBaseQuantity(f, inBase, per, busy);
                }
            const TOthersRan after;
            // Posted after all writes to the line, so the dataset's events see it complete.
            Detail->Post();
        }
        // Converting each line and converting the sum can round differently. If the local line
        // values add up to 2.62 and the factor times the sum gives 2.63, the difference is 0.01
        // and a line of 1.31 becomes 1.32. Totals taken from the groups and order buffers are not
        // corrected.
        const double diff =
            TotalsFromVatGroups || OrderBuffer ? 0.0 : RU(Sub(RU((long double)cf * sumTV, PA), sumLCY), PA);
        if (diff != 0) {
            {
                const TOthersRan after;
                Detail->Locate(L("ID"), maxID.IsNull() || maxID.IsEmpty() ? current : maxID);
            }
            PutInEdit(Detail);
            const double lcy = x.D.Num(lTotalValue_LCY) + diff;
            x.D.Set(lTotalValue_LCY, lcy);
            // Only the value takes the difference; the local VAT stays and the local total is
            // summed again, so the three figures still agree.
            x.D.Set(lTotalVAT_LCY, lcy + x.D.Num(lVatValue_LCY));
        }
        const TOthersRan after;
        // Back to the user's line while the controls are still disabled.
        Detail->Locate(L("ID"), current);
    }
    // The header is put into edit and written but not posted here; saving it is left to the
    // caller.
    PutInEdit(Master);
    // In this mode all six totals come from the VAT groups and the sums of the lines are not used.
    if (TotalsFromVatGroups) {
        x.H.Set(hTotalValue, RU(VatGroups.TotalValue, PA));
        x.H.Set(hVatValue, RU(VatGroups.VATValue, PA));
        x.H.Set(hTotalVat, RU(VatGroups.TotalVAT, PA));
        x.H.Set(hTotalValue_LCY, RU(VatGroups.CRN_TotalValue, PA));
        x.H.Set(hVATValue_LCY, RU(VatGroups.CRN_VATValue, PA));
        x.H.Set(hTotalVAT_LCY, RU(VatGroups.CRN_TotalVAT, PA));
        return;
    }
    const double V = VatGroups.VATValue;
    // With a sum of 100, VAT of 20 and factor 2 the header gets 100 and 200 as value, 120 and 240
    // as total. The local value is the converted sum, which the corrected lines add up to.
    if (sumTV != 0) {
        x.H.Set(hTotalValue, sumTV);
        const double lcy = RU((long double)cf * sumTV, PA);
        x.H.Set(hTotalValue_LCY, lcy);
        x.H.Set(hTotalVat, sumTV + V);
        x.H.Set(hTotalVAT_LCY, lcy + RU((long double)cf * V, PA));
    } else if (OrderBuffer) {
        x.H.Set(hTotalValue, 0);
        x.H.Set(hTotalValue_LCY, RU((long double)cf * VatGroups.TotalValue, PA));
        x.H.Set(hTotalVat, V);
        x.H.Set(hTotalVAT_LCY, RU((long double)cf * VatGroups.TotalVAT, PA));
    } else {
        // Otherwise a document whose values cancel out shows only its VAT as the total, for
        // instance 20 and, at factor 2, 40.
        x.H.Set(hTotalValue, 0);
        x.H.Set(hTotalValue_LCY, 0);
        x.H.Set(hTotalVat, V);
        x.H.Set(hTotalVAT_LCY, RU((long double)cf * V, PA));
    }
    // The VAT is the groups' in each of the three cases above, so these two lines serve them all.
    x.H.Set(hVatValue, V);
    x.H.Set(hVATValue_LCY, RU((long double)cf * V, PA));
}
