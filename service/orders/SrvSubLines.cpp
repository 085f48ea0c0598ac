/*
 * Keeps the derived amounts of a document line in step with its quantity and unit cost, and checks
 * whether stock covers the line. The change functions work only on the fields of the line they are
 * given, and CheckItemQty reads the base quantity they store, so QuantityChanged has to run before
 * the check. A missing field reads as 0 or Null and is skipped on writing, so lines with different
 * fields can share the code.
 */
#include "service/orders/SrvSubLines.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uItemInfo.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

namespace srvsublines {

namespace {

double number(TDataSet *Line, const char *Name)
{
    TField *f = Line ? Line->FindField(QString::fromLatin1(Name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

Variant value(TDataSet *Line, const char *Name)
{
    TField *f = Line ? Line->FindField(QString::fromLatin1(Name)) : nullptr;
    return f ? f->Value() : Variant::Null();
}

void setNumber(TDataSet *Line, const char *Name, double Value)
{
    if (TField *f = Line ? Line->FindField(QString::fromLatin1(Name)) : nullptr) f->SetAsFloat(Value);
}

double figure(const Variant &Figures, int I)
{
    if (!VarIsArray(Figures)) return 0;
    const int at = VarArrayLowBound(Figures) + I;
    if (at > VarArrayHighBound(Figures)) return 0;
    const Variant v = Figures[at];
    if (v.IsNull() || v.IsEmpty()) return 0;
    return v.IsNumeric() ? v.ToDouble() : StrToFloatDef(VarToStr(v).trimmed(), 0);
}

}   // namespace

// With quantity 3, 12 units per measure and unit cost 5, the base quantity becomes 36 and the cost
// 15: the cost follows the entered quantity, not the base one.
void QuantityChanged(TDataSet *Line)
{
    const double qty = number(Line, "Quantity");
    setNumber(Line, "Quantity_Base", qty * number(Line, "QtyPerUnitOfMeasure"));
    setNumber(Line, "CostAmount", qty * number(Line, "UnitCost"));
}

void ReservedQuantityChanged(TDataSet *Line)
{
    setNumber(Line, "ReservedQuantity_Base", number(Line, "ReservedQuantity") * number(Line, "QtyPerUnitOfMeasure"));
}

void UnitCostChanged(TDataSet *Line)
{
    setNumber(Line, "CostAmount", number(Line, "Quantity") * number(Line, "UnitCost"));
}

// Returns true when the line may stand, also for lines it does not check: those of a Type other
// than 0 or without a code. AtZero makes a remainder of exactly 0 a shortage.
bool CheckItemQty(TComponent *Owner, TDataSet *Line, bool AtZero)
{
    if (!Line || int(number(Line, "Type")) != 0) return true;
    TField *code = Line->FindField(QStringLiteral("Code"));
    if (!code || code->IsNull()) return true;
    const Variant request =
        VarArrayOf({Variant(1), value(Line, "Code"), Variant::Null(), value(Line, "Measure_Id"), Variant::Null(),
                    value(Line, "VATBusPostGroup_Id"), Variant(QStringLiteral("1")), Variant::Null(),
                    value(Line, "Quantity"), Variant(Now()), value(Line, "Quantity_Base"),
                    value(Line, "VATProdPostGroup_Id"), Variant(1), value(Line, "Id")});
    double stock = 0, onSaleOrders = 0, onOrdersAndSales = 0, reusable = 0;
    Variant figures;
    // Without an answer all figures stay 0, so any positive base quantity counts as a shortage.
    if (DM && DM->GetServerMethods() && DM->GetServerMethods()->GetItemParams(request, figures) > 0) {
        stock = figure(figures, 2);
        onSaleOrders = figure(figures, 9);
        onOrdersAndSales = figure(figures, 11);
        reusable = figure(figures, 3);
    }
    const double base = number(Line, "Quantity_Base");
    const double free = stock - onOrdersAndSales - base;
    // Stock 10, 7 on other documents and 3 on this line leave 0: accepted normally, refused with
    // AtZero.
    if (AtZero ? free > 0 : free >= 0) return true;
    TfItemInfo::TFigures f;
    f.Item = code->AsString();
    f.Description = VarToStr(value(Line, "Description"));
    f.BGroup = VarToStr(value(Line, "BusinessGroup_Id"));
    f.Store = stock;
    f.Blocked = onSaleOrders;
    // The two shares are shown apart: with 7 in all and 4 on sale orders, 3 remain here.
    f.Sale = onOrdersAndSales - onSaleOrders;
    f.Current = base;
    f.Free = free;
    f.Reusable = reusable > 0;
    f.ReusableShownOnly = true;
    TfItemInfo::ShowFigures(Owner, f);
    return false;
}

}   // namespace srvsublines
