// The part lines of the service order card: their pricing at the item's unit cost for an order type that sells at
// cost, the contragent the price lookup prices them for, and the free-quantity warning after a change of item or
// quantity. The field handlers that call these are in uEdServiceOrder.cpp.
#include "service/orders/uEdServiceOrder.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uItemInfo.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Timer.h"
#include "sales/documents/uSaleCallculations.h"

#include <algorithm>

namespace {

constexpr int kPartLine = 1;

QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The item's unit cost in the company; false when the item is not exactly one row of it.
bool unitCostOf(const QString &Item, double &Cost)
{
    if (Item.isEmpty() || !DM || !DM->GetServerMethods()) return false;
    Variant value;
    const int rows = DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("N_Item"), QStringLiteral("UnitCost"),
        FilterRows()
            .Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Item)
            .And(QStringLiteral("N_Item.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
        value, false);
    if (rows != 1) return false;
    Variant v = value;
    while (VarIsArray(v) && VarArrayHighBound(v) >= VarArrayLowBound(v)) v = v[VarArrayLowBound(v)];
    Cost = v.IsNull() ? 0.0 : v.ToDouble();
    return true;
}

}   // namespace

bool TfEdServiceOrder::SellsAtUnitCost() const
{
    TField *f = cdsMaster ? cdsMaster->FindField(QStringLiteral("SrvType_SaleWithUnitCost")) : nullptr;
    return f && !f->IsNull() && f->AsInteger() != 0;
}

QString TfEdServiceOrder::PricedForField() const
{
    // The invoiced contragent when the order names one; an order without one is priced for its customer.
    return text(cdsMaster, "InvToContragent_Id").isEmpty() ? QStringLiteral("Contragent_Id")
                                                           : QStringLiteral("InvToContragent_Id");
}

bool TfEdServiceOrder::priceLineAtCost()
{
    if (pblInCalcField || int(number(cdsDetail, "Type")) != kPartLine) return false;
    double cost = 0;
    if (!unitCostOf(text(cdsDetail, "Code"), cost) || cost == 0) return false;
    // A factor of 0 gives no price (the save refuses such an order): the line stays as it is.
    const double factor = number(cdsMaster, "CurrencyFactor");
    if (!(factor > 0)) return false;
    if (!editing(cdsDetail)) cdsDetail->Edit();
    const double price = int(number(cdsDetail, "PriceIncludingVAT")) == 1
        ? cost * (1.0 + number(cdsDetail, "VATPercent") / 100.0) / factor
        : cost / factor;
    const bool filling = pblInFieldChange;
    pblInFieldChange = true;
    try {
        cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(price);
        if (TField *f = cdsDetail->FindField(QStringLiteral("OriginalPrice"))) f->SetAsFloat(price);
        cdsDetail->FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(0);
        if (TField *f = cdsDetail->FindField(QStringLiteral("OriginalDiscount"))) f->SetAsFloat(0);
        // The base quantity follows the quantity, as the price lookup's quantity rule keeps it.
        if (TField *base = cdsDetail->FindField(QStringLiteral("Quantity_Base"))) {
            const double per = number(cdsDetail, "QtyPerUnitOfMeasure");
            base->SetAsFloat(number(cdsDetail, "Quantity") * (per == 0 ? 1.0 : per));
        }
    } catch (...) {
        pblInFieldChange = filling;
        throw;
    }
    pblInFieldChange = filling;
    // The discount amount, net unit values, totals and VAT of the line at its new price.
    SaleLineDiscOnChange(cdsMaster, cdsDetail, pblInCalcField);
    return true;
}

void TfEdServiceOrder::lineAtCost()
{
    if (priceLineAtCost() || pblInCalcField) return;
    if (!editing(cdsDetail)) cdsDetail->Edit();
    if (TField *base = cdsDetail->FindField(QStringLiteral("Quantity_Base"))) {
        const double per = number(cdsDetail, "QtyPerUnitOfMeasure");
        const bool filling = pblInFieldChange;
        pblInFieldChange = true;
        base->SetAsFloat(number(cdsDetail, "Quantity") * (per == 0 ? 1.0 : per));
        pblInFieldChange = filling;
    }
    SaleLineDiscOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdServiceOrder::GetItemPrice(bool AllLines)
{
    if (pblInCalcField || !cdsDetail || !cdsDetail->Active() || !cdsMaster || !cdsMaster->Active()) return;
    cdsDetail->DisableControls();
    try {
        if (AllLines) {
            const QString header = text(cdsMaster, "BusinessGroup_Id");
            const TBookmark at = cdsDetail->GetBookmark();
            for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                if (int(number(cdsDetail, "Type")) != kPartLine) continue;
                if (TField *bg = cdsDetail->FindField(QStringLiteral("BusinessGroup_Id"));
                    bg && bg->AsString().trimmed() != header) {
                    if (!editing(cdsDetail)) cdsDetail->Edit();
                    const bool filling = pblInFieldChange;
                    pblInFieldChange = true;
                    bg->SetAsString(header);
                    pblInFieldChange = filling;
                }
                priceLineAtCost();
                if (editing(cdsDetail)) cdsDetail->Post();
            }
            cdsDetail->GotoBookmark(at);
        } else {
            priceLineAtCost();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.GetItemPrice");
    }
    cdsDetail->EnableControls();
}

bool TfEdServiceOrder::CheckItemQty()
{
    try {
        // A card filled unseen (lines typed into it by another screen) has no one to show the figures to.
        if (pblInFieldChange || pblInCopyData || pblShowOption.Contains(so_ImportData) ||
            pblShowOption.Contains(so_DoNotShow))
            return true;
        if (!cdsDetail || !cdsDetail->Active() || int(number(cdsDetail, "Type")) != kPartLine) return true;
        TField *code = cdsDetail->FindField(QStringLiteral("Code"));
        if (!code || code->IsNull() || code->AsString().trimmed().isEmpty()) return true;
        // The panel's figures must be this line's: a refresh still waiting is run now.
        if (tmrGetPanelDetailsDelay && tmrGetPanelDetailsDelay->Enabled()) {
            tmrGetPanelDetailsDelay->SetEnabled(false);
            GetPanelDetailsDetail();
        }
        const double base = number(cdsDetail, "Quantity_Base");
        const double exported = std::min(prtExported, 0.0);
        const double free = prtQTYBGStore - prtQTYInvoiced - prtQTYServiceUsed - base + exported;
        // Compared on the quantities' decimals, so that a binary hair below 0 is no shortage.
        if (RoundUp(free, 5) >= 0) return true;
        TfItemInfo::TFigures f;
        f.Item = code->AsString();
        f.Description = text(cdsDetail, "Description");
        f.BGroup = text(cdsDetail, "BusinessGroup_Id");
        f.Store = prtQTYBGStore;
        f.Blocked = prtQTYOrdered;
        f.Sale = prtQTYInvoiced - prtQTYOrdered;
        f.Current = base;
        f.Free = free;
        f.Reusable = prtReusableAtr > 0;
        TfItemInfo::ShowFigures(this, f);
        return false;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.CheckItemQty");
        return true;
    }
}
