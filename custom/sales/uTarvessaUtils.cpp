/*
 * Recalculates sale lines after a change of a header or line field and keeps two header surcharges
 * inside the line discounts. The code, measure and quantity hooks work on the current line; the
 * other hooks walk the lines of Detail. Re-pricing goes through reprice, which adds the surcharges
 * to the looked-up discount, while the two surcharge switches shift the existing discounts without
 * a lookup. InCalc is shared with the caller and raised while fields are written, so that hooks
 * testing it do not start again inside a running one.
 */
#include "custom/sales/uTarvessaUtils.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "sales/documents/uSaleCallculations.h"

using sale_calc::Num;
using sale_calc::PutInEdit;

namespace {

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

int asInt(TDataSet *ds, const char *name)
{
    TField *f = ds->FieldByName(L(name));
    return f->IsNull() ? 0 : f->AsInteger();
}

QString text(TDataSet *ds, const char *name)
{
    return ds->FieldByName(L(name))->AsString();
}

void setF(TDataSet *ds, const char *name, double v)
{
    ds->FieldByName(L(name))->SetAsFloat(v);
}

void logged(const std::exception &e, const char *procedure)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    TELException(x ? x->Message() : QString::fromUtf8(e.what()), L(procedure));
}

// The line types that go through the price lookup; lines of other types keep their price and
// discount in the re-pricing steps.
bool pricedType(int type)
{
    return type == 1 || type == 3 || type == 6;
}

// DP + OT: what is added to a re-priced line's discount.
double surcharges(TDataSet *Master)
{
    return tarvessa::Surcharge(Master, "_DirectPay", "_DirectPayPercent") +
        tarvessa::Surcharge(Master, "_OwnTransport", "_OwnTransportPercent");
}

// When reprice copies MaxDiscount from the lookup: on a changed item code always, on a customer or
// business group change just together with a new discount, and on measure, quantity and
// sub-document changes not at all.
enum class TMax { Never, Always, WhenDiscountChanged };

// The price request and the common price rule; QtyRounded compares the prices at 2 decimals.
void reprice(TDataSet *Master, TDataSet *Detail, const QString &ContragentField, bool ServiceItemFromHeader,
             bool QtyRounded, TMax Max)
{
    if (!DM) return;
    TItemParams p;
    const Variant request =
        sale_calc::PriceRequest(Master, Detail, sale_calc::FetchMode(Master), ContragentField, ServiceItemFromHeader);
    if (DM->GetItemPriceAndDiscount(request, p) != 0) return;
    // The surcharges sit on top of the looked-up discount: 10 found, direct pay 2 and own
    // transport 3 give 15.
    const double target = p.Discount + surcharges(Master);
    Detail->FieldByName(L("PriceIncludingVAT"))->SetAsInteger(asInt(Master, "PriceIncludingVAT"));
    if (TField *allow = Detail->FindField(L("AllowInvoiceDisc"))) allow->SetAsInteger(p.AllowDiscount);
    // Compares with the last looked-up price, not with UnitPrice, so a price changed by hand
    // survives while the lookup stays the same: OriginalPrice 10, UnitPrice 9 and a found 10 leave
    // 9, a found 11 sets both to 11. At two decimals 10.001 and 10.004 count as equal.
    const bool priceChanged = QtyRounded ? RoundUp(Num(Detail, "OriginalPrice"), 2) != RoundUp(p.Price, 2)
                                         : Num(Detail, "OriginalPrice") != p.Price;
    if (priceChanged) {
        setF(Detail, "UnitPrice", p.Price);
        setF(Detail, "OriginalPrice", p.Price);
    }
    if (Max == TMax::Always)
        if (TField *max = Detail->FindField(L("MaxDiscount"))) max->SetAsFloat(p.MaxDiscount);
    // The same rule for the discount. OriginalDiscount holds the last target with surcharges
    // included, so a LineDiscount changed by hand stays until the lookup or a surcharge moves the
    // target.
    if (Num(Detail, "OriginalDiscount") != target) {
        setF(Detail, "LineDiscount", target);
        setF(Detail, "OriginalDiscount", target);
        if (Max == TMax::WhenDiscountChanged)
            if (TField *max = Detail->FindField(L("MaxDiscount"))) max->SetAsFloat(p.MaxDiscount);
    }
}

// The VAT posting setup of the line: exactly one row, else the err_VATConfiguration text.
void vatLookup(TDataSet *Detail)
{
    if (text(Detail, "VATProdPostGroup_Id").isEmpty() || text(Detail, "VATBusPostGroup_Id").isEmpty()) return;
    Variant values;
    const Variant filter =
        FilterRows()
            .Where(L("G_VATPostingSetup.VATBus_PostingGroup"), L("="), text(Detail, "VATBusPostGroup_Id"))
            .And(L("G_VATPostingSetup.VATProd_PostingGroup"), L("="), text(Detail, "VATProdPostGroup_Id"))
            .And(L("G_VATPostingSetup.Comp_Id"), L("="), LocalData.CompanyID);
    // Values come back in the order of the column list, which the indexes below rely on. The
    // exception leaves the caller's loop, so the lines after this one are not processed.
    if (DM->GetServerMethods()->RequestValue(
            0, L("G_VATPostingSetup"),
            L("VATPercent, VATCalculationType, SalesVATLedger, GoodsVATType, ServicesVATType"), filter, values,
            false) < 1)
        throw Exception(
            DM->GetMessageText(L("err_VATConfiguration"), QStringLiteral("Липсва настройка за ДДС на реда.")));
    if (TField *vat0 = Detail->FindField(L("VAT0Type")); vat0 && Detail->FindField(L("Type"))) {
        const int t = asInt(Detail, "Type");
        vat0->SetAsInteger(int(SafeFloatDef(values[t == 1 || t == 5 ? 3 : 4], 0)));
    }
    setF(Detail, "VATPercent", SafeFloatDef(values[0], 0));
    Detail->FieldByName(L("VATCalculationType"))->SetAsInteger(int(SafeFloatDef(values[1], 0)));
    Detail->FieldByName(L("VATLedger"))->SetAsInteger(int(SafeFloatDef(values[2], 0)));
}

// Has to run before vatLookup, which reads VATBusPostGroup_Id from the line and not from the
// header.
void copyGroups(TDataSet *Master, TDataSet *Detail)
{
    for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "Currency_Id"})
        Detail->FieldByName(L(name))->SetValue(Master->FieldByName(L(name))->Value());
}

// The discount procedure is called with InCalc lowered, unit cost and totals with it raised. It
// stays raised on return because the caller's loop goes on to write the next line.
void recompute(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    InCalc = false;
    SaleLineDiscOnChange(Master, Detail, InCalc);
    InCalc = true;
    UpdateSaleUnitCost(Master, Detail, InCalc);
    CalcSaleTotalAmounts(Master, Detail, InCalc);
}

// The cursor, controls and scroll handler of the line passes that walk all lines.
struct TLinePass {
    TDataSet *Detail;
    bool &InCalc;
    TDataSetNotifyEvent AfterScroll;
    // The handler is saved in the initializer list, before the body clears it; the walk then does
    // not fire it on each row.
    TLinePass(TDataSet *d, bool &flag) : Detail(d), InCalc(flag), AfterScroll(d->AfterScroll)
    {
        if (Screen()) Screen()->SetCursor(crHourGlass);
        Detail->DisableControls();
        Detail->AfterScroll = TDataSetNotifyEvent();
        InCalc = true;
    }
    // Runs on early returns and after caught exceptions too, so the controls and the handler come
    // back either way. InCalc ends false whatever it was before.
    ~TLinePass()
    {
        InCalc = false;
        Detail->EnableControls();
        Detail->AfterScroll = AfterScroll;
        if (Screen()) Screen()->SetCursor(crDefault);
    }
};

// Moves the discounts up by the percent when the flag is on and down when it is off. Nothing
// records whether the percent is already in the line, so it has to be called once per change of
// the flag: two calls with the flag on and 3 percent would take 5 to 8 and then to 11.
void switchSurcharge(TDataSet *Master, TDataSet *Detail, bool &InCalc, const char *Flag, const char *Percent,
                     const char *procedure)
{
    TLinePass pass(Detail, InCalc);
    try {
        TField *percent = Master->FindField(L(Percent));
        TField *flag = Master->FindField(L(Flag));
        double p = percent && !percent->IsNull() ? percent->AsFloat() : 0.0;
        if (!flag)
            p = 0;
        else if (flag->IsNull() || flag->AsInteger() == 0)
            p = -p;
        if (p == 0 || !Detail->Active()) return;
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            if (asInt(Detail, "AllowInvoiceDisc") != 1) continue;
            PutInEdit(Detail);
            // Both discounts move together, so a difference made by hand is kept: 7 and 5 become
            // 10 and 8 here. OriginalDiscount has to include the percent because reprice compares
            // it with a target that does: 5 looked up plus 3 is 8.
            setF(Detail, "LineDiscount", Num(Detail, "LineDiscount") + p);
            setF(Detail, "OriginalDiscount", Num(Detail, "OriginalDiscount") + p);
            recompute(Master, Detail, InCalc);
        }
    } catch (const std::exception &e) {
        logged(e, procedure);
    }
}

}   // namespace

double tarvessa::Surcharge(TDataSet *Master, const char *Flag, const char *Percent)
{
    TField *flag = Master->FindField(QString::fromLatin1(Flag));
    TField *percent = Master->FindField(QString::fromLatin1(Percent));
    if (!flag || !percent || flag->IsNull() || flag->AsInteger() != 1 || percent->IsNull()) return 0;
    return percent->AsFloat();
}

void SaleDetailCodeOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice,
                              const QString &ContragentField)
{
    // The writes below can set off change handlers in turn; the raised flag makes the hooks that
    // test it return at once.
    if (InCalc || InFieldChange) return;
    InCalc = true;
    try {
        PutInEdit(Detail);
        if (pricedType(asInt(Detail, "Type")) && RePrice)
            reprice(Master, Detail, ContragentField, false, false, TMax::Always);
        if (TField *per = Detail->FindField(L("QtyPerUnitOfMeasure"))) per->SetAsFloat(1);
        UpdateSaleUnitCost(Master, Detail, InCalc);
        CalcSaleTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        logged(e, "SaleDetailCodeOnChangeTZ");
    }
    // Outside the try block: after a logged failure too, the flag is lowered and the discount
    // procedure still runs.
    InCalc = false;
    SaleLineDiscOnChange(Master, Detail, InCalc);
}

void SaleMeasureOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice,
                           const QString &ContragentField)
{
    if (InCalc || InFieldChange) return;
    InCalc = true;
    try {
        if (pricedType(asInt(Detail, "Type")) && RePrice) {
            PutInEdit(Detail);
            reprice(Master, Detail, ContragentField, true, false, TMax::Never);
        }
    } catch (const std::exception &e) {
        logged(e, "SaleMeasureOnChangeTZ");
    }
    InCalc = false;
    SaleLineDiscOnChange(Master, Detail, InCalc);
}

void SaleQuantityOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice,
                            const QString &ContragentField)
{
    if (InCalc || InFieldChange) return;
    InCalc = true;
    try {
        PutInEdit(Detail);
        // A factor of 0 would make Quantity_Base 0, so it becomes 1 first. A quantity of 3 with 12
        // units per measure gives a base quantity of 36.
        if (Num(Detail, "QtyPerUnitOfMeasure") == 0) setF(Detail, "QtyPerUnitOfMeasure", 1);
        if (asInt(Detail, "Type") == 5) setF(Detail, "Quantity", 1);
        setF(Detail, "Quantity_Base", (long double)Num(Detail, "Quantity") * Num(Detail, "QtyPerUnitOfMeasure"));
        if (pricedType(asInt(Detail, "Type")) && RePrice)
            reprice(Master, Detail, ContragentField, false, true, TMax::Never);
    } catch (const std::exception &e) {
        logged(e, "SaleQuantityOnChangeTZ");
    }
    InCalc = false;
    SaleLineDiscOnChange(Master, Detail, InCalc);
}

void ContragentOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice)
{
    // No guard here: the hook runs even with InCalc already raised, and gives the caller's value
    // back at the end instead of lowering it.
    const bool kept = InCalc;
    InCalc = true;
    try {
        QString method;
        bool subRead = false;
        if (TField *sub = Master->FindField(L("DocSubType_Id")); sub && !sub->AsString().isEmpty()) {
            Variant value;
            const Variant filter = FilterRows()
                                       .Where(L("N_SubDocument.Id"), L("="), sub->AsString())
                                       .And(L("N_SubDocument.Comp_Id"), L("="), LocalData.CompanyID);
            if (DM->GetServerMethods()->RequestValue(0, L("N_SubDocument"), L("PaymentMethod"), filter, value, false) <
                1)
                throw Exception(QStringLiteral("Error Getting VAT Series!"));
            subRead = true;
            method = VarToStr(value).trimmed();
        }
        // The customer's payment method counts when the header has no sub-type or the sub-type
        // names no method. A method found on the sub-type is not written here; it just keeps the
        // customer's from replacing PayMethod_Id.
        if (!subRead || method.isEmpty()) {
            Variant code;
            const Variant filter = FilterRows()
                                       .Where(L("N_Contragent.Id"), L("="), text(Master, "Contragent_Id"))
                                       .And(L("N_Contragent.Comp_Id"), L("="), LocalData.CompanyID);
            if (DM->GetServerMethods()->RequestValue(0, L("N_Contragent"), L("PaymentMethodCode"), filter, code,
                                                     false) < 1)
                throw Exception(QStringLiteral("Errog getting PayMethodCode from contragent!"));
            if (!VarToStr(code).trimmed().isEmpty())
                if (TField *pay = Master->FindField(L("PayMethod_Id"))) pay->SetAsString(VarToStr(code).trimmed());
        }
        if (Detail->Active())
            for (Detail->First(); !Detail->Eof(); Detail->Next()) {
                PutInEdit(Detail);
                if (pricedType(asInt(Detail, "Type")) && RePrice)
                    reprice(Master, Detail, L("Contragent_Id"), false, false, TMax::WhenDiscountChanged);
                // The order matters: groups first, then the VAT percent found through them, then
                // the totals that build on it.
                copyGroups(Master, Detail);
                vatLookup(Detail);
                recompute(Master, Detail, InCalc);
            }
    } catch (const std::exception &e) {
        logged(e, "ContragentOnChangeTZ");
    }
    InCalc = kept;
}

void SaleSubDocTypeOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice, bool AskFirst)
{
    if (InCalc) return;
    InCalc = true;
    try {
        Variant values;
        const Variant filter = FilterRows()
                                   .Where(L("N_SubDocument.Id"), L("="), text(Master, "DocSubType_Id"))
                                   .And(L("N_SubDocument.Comp_Id"), L("="), LocalData.CompanyID);
        if (DM->GetServerMethods()->RequestValue(0, L("N_SubDocument"), L("Post_Series_Id,Series_Id, PaymentMethod"),
                                                 filter, values, false) < 1)
            throw Exception(QStringLiteral("Error Getting Posting Series!"));
        // The header is touched after the lookup has succeeded, so an unknown sub-type leaves it
        // as it was. An empty column keeps the header's value.
        PutInEdit(Master);
        if (const QString v = VarToStr(values[0]).trimmed(); !v.isEmpty())
            Master->FieldByName(L("PostingSerie_Id"))->SetAsString(v);
        if (const QString v = VarToStr(values[1]).trimmed(); !v.isEmpty())
            Master->FieldByName(L("Series_Id"))->SetAsString(v);
        if (const QString v = VarToStr(values[2]).trimmed(); !v.isEmpty())
            if (TField *pay = Master->FindField(L("PayMethod_Id"))) pay->SetAsString(v);
        if (RePrice && Detail->Active()) {
            bool go = true;
            // Asks when lines exist, the caller wants it and DocumentType is not 5; otherwise
            // re-pricing goes ahead unasked. A No leaves the prices, but the series and payment
            // method above are already set.
            if (asInt(Master, "DocumentType") != 5 && !Detail->IsEmpty() && AskFirst)
                go = MessageDlgEx(DM->GetMessageText(L("queReCalculateDiscount"),
                                                     QStringLiteral("Да се преизчислят ли цените и отстъпките?")),
                                  mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
            if (go)
                for (Detail->First(); !Detail->Eof(); Detail->Next()) {
                    PutInEdit(Detail);
                    if (pricedType(asInt(Detail, "Type")))
                        reprice(Master, Detail, L("Contragent_Id"), false, false, TMax::Never);
                    UpdateSaleUnitCost(Master, Detail, InCalc);
                    CalcSaleTotalAmounts(Master, Detail, InCalc);
                }
        }
    } catch (const std::exception &e) {
        logged(e, "SaleSubDocTypeOnChangeTZ");
    }
    InCalc = false;
}

void SaleBusinessGroupOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    TLinePass pass(Detail, InCalc);
    try {
        if (!Detail->Active()) return;
        // Two walks: the new group is written to the lines and posted before the first line is
        // re-priced or recomputed.
        if (!Detail->IsEmpty()) {
            const Variant current = Detail->FieldByName(L("Id"))->Value();
            for (Detail->First(); !Detail->Eof(); Detail->Next()) {
                PutInEdit(Detail);
                Detail->FieldByName(L("BusinessGroup_Id"))
                    ->SetValue(Master->FieldByName(L("BusinessGroup_Id"))->Value());
                Detail->Post();
            }
            Detail->Locate(L("Id"), current);
        }
        for (Detail->First(); !Detail->Eof(); Detail->Next()) {
            PutInEdit(Detail);
            if (pricedType(asInt(Detail, "Type")))
                reprice(Master, Detail, L("Contragent_Id"), false, false, TMax::WhenDiscountChanged);
            copyGroups(Master, Detail);
            vatLookup(Detail);
            recompute(Master, Detail, InCalc);
        }
    } catch (const std::exception &e) {
        logged(e, "SaleBusinessGroupOnChangeTZ");
    }
}

void SaleDirectPayOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    switchSurcharge(Master, Detail, InCalc, "_DirectPay", "_DirectPayPercent", "SaleDirectPayOnChangeTZ");
}

// Independent of the direct-pay switch: a discount of 5 with 2 and then 3 percent switched on
// becomes 10.
void SaleOwnTransportOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    switchSurcharge(Master, Detail, InCalc, "_OwnTransport", "_OwnTransportPercent", "SaleOwnTransportOnChangeTZ");
}
