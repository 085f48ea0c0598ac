// The side panel of the purchase document screens: its vendor and item figures, its emptying, the screens behind its
// items and the item commands.
//
// The layout is the descendant's: panel 0 is the vendor's, panel 1 the item's (the bar's panels carry no tag of
// their own, so a panel's position stands for its tag); figures go to items by position, clicks are dispatched on
// the item's Tag. A header or line field the screen's query lacks reads as Null.
#include "purchase/documents/uEdBasePurchDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/Selectors.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/InspectorBar.h"

namespace {

enum { VendorPanel = 0, ItemPanel = 1 };

Variant valueOf(TDataSet *Data, const char *Field)
{
    TField *f = Data && Data->Active() ? Data->FindField(QString::fromLatin1(Field)) : nullptr;
    return f ? f->Value() : Variant::Null();
}

QString textOf(TDataSet *Data, const char *Field)
{
    const Variant v = valueOf(Data, Field);
    return v.IsNull() || v.IsEmpty() ? QString() : VarToStr(v);
}

double numberOf(const Variant &v)
{
    if (v.IsNull() || v.IsEmpty()) return 0;
    if (v.IsNumeric()) return v.ToDouble();
    return StrToFloatDef(VarToStr(v).trimmed(), 0);
}

Variant elementOf(const Variant &Array, int i)
{
    if (!VarIsArray(Array)) return Variant::Null();
    const int low = VarArrayLowBound(Array, 1);
    return low + i <= VarArrayHighBound(Array, 1) ? Array[low + i] : Variant::Null();
}

TInspectorItem *itemAt(TInspectorBar *Bar, int Panel, int Position)
{
    if (!Bar || Panel >= Bar->PanelCount()) return nullptr;
    return Bar->Panels(Panel)->Items(Position);
}

// A figure written to an item: integer items take the number, the others its text.
void show(TInspectorBar *Bar, int Panel, int Position, const QString &Text)
{
    TInspectorItem *item = itemAt(Bar, Panel, Position);
    if (!item) return;
    if (item->PropertyType() == ptInteger)
        item->SetIntValue(StrToIntDef(Text, 0));
    else
        item->SetTextValue(Text);
}

void clearPanel(TInspectorBar *Bar, int Panel)
{
    if (!Bar || Panel >= Bar->PanelCount()) return;
    TInspectorPanel *panel = Bar->Panels(Panel);
    for (int i = 0; i < panel->ItemCount(); ++i) {
        TInspectorItem *item = panel->Items(i);
        switch (item->PropertyType()) {
        case ptInteger:
            item->SetIntValue(0);
            break;
        case ptFloat:
            item->SetTextValue(QStringLiteral("0.00"));
            break;
        case ptText:
            item->SetTextValue(QString());
            break;
        default:
            break;
        }
    }
}

Variant row(const char *Field, const char *Op, const Variant &Value, const char *Join)
{
    return VarArrayOf({Variant(QString::fromLatin1(Field)), Variant(QString::fromLatin1(Op)), Value,
                       Variant(QString::fromLatin1(Join))});
}

Variant row(const char *Field, const char *Op, const Variant &Value, const char *Join, const char *Bracket)
{
    return VarArrayOf({Variant(QString::fromLatin1(Field)), Variant(QString::fromLatin1(Op)), Value,
                       Variant(QString::fromLatin1(Join)), Variant(QString::fromLatin1(Bracket))});
}

Variant param(const char *Name, const Variant &Value)
{
    return VarArrayOf({Variant(QString::fromLatin1(Name)), Value});
}

QString today()
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), Date());
}

TrdmCorvanClient *serverMethods()
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    return server;
}

// The first value RequestValue gave (one row, one column): the value, or the first element of a row.
Variant firstValue(const Variant &Values)
{
    return VarIsArray(Values) ? elementOf(Values, 0) : Values;
}

}   // namespace
void TfEdBasePurchDocument::GetPanelDetailsMaster()
{
    TfBaseEditDocumentPanel::GetPanelDetailsMaster();
    try {
        double credit = 0, overdue = 0;
        const QString vendor = textOf(cdsMaster, "Contragent_Id");
        if (!vendor.isEmpty()) {
            Variant due;
            if (serverMethods()->GetContragentPurchDue(vendor, 0, today(), due) == 0) {
                credit = numberOf(elementOf(due, 0));
                overdue = numberOf(elementOf(due, 1));
            }
        }
        prtCreditLimit = credit;
        show(ibFloat, VendorPanel, 1, FormatFloat(QStringLiteral("0.00"), credit));
        show(ibFloat, VendorPanel, 2, FormatFloat(QStringLiteral("0.00"), overdue));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdBasePurchDocument.GetPanelDetailsMaster");
    }
}

void TfEdBasePurchDocument::GetPanelDetailsDetail()
{
    TfBaseEditDocumentPanel::GetPanelDetailsDetail();
    try {
        const Variant type = valueOf(cdsDetail, "Type");
        const int kind = type.IsNull() || type.IsEmpty() ? 0 : int(numberOf(type));
        const Variant code = valueOf(cdsDetail, "Code");
        if ((kind != 1 && kind != 5) || code.IsNull() || code.IsEmpty() || !cdsDetail->Active() ||
            cdsDetail->IsEmpty()) {
            ClearItemPanel();
            return;
        }
        const Variant documentDate = valueOf(cdsMaster, "DocumentDate");
        const Variant request = VarArrayOf(
            {Variant(0), Variant(textOf(cdsDetail, "Code")), Variant(textOf(cdsMaster, "Contragent_Id")),
             Variant(textOf(cdsDetail, "Measure_Id")), Variant(textOf(cdsMaster, "Currency_Id")),
             Variant(textOf(cdsMaster, "VATBusPostGroup_Id")),
             Variant(int(numberOf(valueOf(cdsMaster, "PriceIncludingVAT")))),
             Variant(textOf(cdsMaster, "N_SubDocument_Code")), Variant(numberOf(valueOf(cdsDetail, "Quantity"))),
             documentDate.IsNull() || documentDate.IsEmpty() ? Variant::Null() : Variant(VarToDateTime(documentDate)),
             Variant(numberOf(valueOf(cdsDetail, "Quantity_Base"))), Variant(textOf(cdsDetail, "VATProdPostGroup_Id")),
             Variant(numberOf(valueOf(cdsMaster, "CurrencyFactor"))), valueOf(cdsDetail, "Id"),
             Variant(textOf(cdsDetail, "BusinessGroup_Id"))});
        Variant r;
        if (serverMethods()->GetItemParams(request, r) <= 0) {
            ClearItemPanel();
            return;
        }
        auto at = [&r](int i) { return numberOf(elementOf(r, i)); };
        prtQTYCompanyStore = at(2);
        prtQTYBGStore = at(2);
        prtQTYOrdered = at(9);
        prtQTYInvoiced = at(11);
        prtReusableAtr = int(at(3));
        prtQTYServiceUsed = at(12);
        prtExported = at(14);
        show(ibFloat, ItemPanel, 2, VarToStr(elementOf(r, 0)));
        show(ibFloat, ItemPanel, 3, QString::number(int(at(3))));
        show(ibFloat, ItemPanel, 4, QString::number(at(4) >= 0 ? int(at(4)) : 0));
        show(ibFloat, ItemPanel, 5, QString::number(at(5) >= 0 ? int(at(5)) : 0));
        show(ibFloat, ItemPanel, 6,
             FloatToStr(at(2) - prtQTYServiceUsed - prtQTYInvoiced + (prtExported < 0 ? prtExported : 0)));
        show(ibFloat, ItemPanel, 7, FloatToStr(at(8) + (prtExported > 0 ? prtExported : 0) - at(15)));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdBasePurchDocument.GetPanelDetailsDetail");
    }
}

void TfEdBasePurchDocument::ClearContragentPanel()
{
    clearPanel(ibFloat, VendorPanel);
}

void TfEdBasePurchDocument::ClearItemPanel()
{
    clearPanel(ibFloat, ItemPanel);
}

void TfEdBasePurchDocument::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterOpen(DataSet);
    if (cdsDetail && cdsDetail->IsEmpty()) ClearItemPanel();
}

void TfEdBasePurchDocument::acRefreshExecute(TObject *Sender)
{
    TfBaseEditDocumentPanel::acRefreshExecute(Sender);
    if (cdsMaster && (!cdsMaster->Active() || cdsMaster->IsEmpty())) ClearContragentPanel();
    if (cdsDetail && (!cdsDetail->Active() || cdsDetail->IsEmpty())) ClearItemPanel();
}

void TfEdBasePurchDocument::ibFloatItemClick(TObject *, TInspectorPanel *AInspectorPanel,
                                             TInspectorItem *AInspectorItem)
{
    if (!AInspectorPanel || !AInspectorItem) return;
    const TShowOption normal{so_Normal};
    const Variant none = Variant::Null();
    const Variant vendor(textOf(cdsMaster, "Contragent_Id"));
    const Variant code(textOf(cdsDetail, "Code"));
    TSelectionList selected;
    if (AInspectorPanel->Index() == VendorPanel) {
        switch (AInspectorItem->Tag()) {
        case 0:
            // The contragent card's query names its table "c".
            RequestForm(411, normal, VarArrayOf({row("c.Id", "=", vendor, "")}), none, none, &selected, {}, this, this);
            break;
        case 1:
            RequestForm(380, normal, VarArrayOf({row("dv_ContragentEntry.Opened", "=", Variant(1), "")}),
                        VarArrayOf({row("dv_ContragentEntry.Contragent_ID", "=", vendor, "AND"),
                                    row("dv_ContragentEntry.Gen_PostingType", "=", Variant(0), "")}),
                        none, &selected, {}, this, this);
            break;
        case 2: {
            TDefaultValues values;
            for (const char *field : {"Contragent_Id", "N_Contragent_Code", "N_Contragent_Name"})
                values.append({QString::fromLatin1(field), valueOf(cdsMaster, field)});
            RequestForm(2060, TShowOption(), none, none, none, &selected, values, this, this);
            break;
        }
        case 3:
            RequestForm(3730, TShowOption(), none, none,
                        VarArrayOf({param("Contragent_id", vendor), param("DueDate", Variant(Date()))}), &selected, {},
                        this, this);
            break;
        case 4: {
            Variant account;
            serverMethods()->RequestValue(
                0, QStringLiteral("C_PurchasesSetup"), QStringLiteral("AdvancePaymentAccount"),
                VarArrayOf({row("C_PurchasesSetup.Id", "=", Variant(LocalData.CompanyID), "")}), account, false);
            RequestForm(9070, normal, none,
                        VarArrayOf({row("G_LAccountDimension.ReferenceType", "=", Variant(0), "AND"),
                                    row("G_LAccountDimension.Reference_Id", "=", vendor, "AND"),
                                    row("G_LAccountDimension.Account_Id", "=", firstValue(account), "")}),
                        none, &selected, {}, this, this);
            break;
        }
        default:
            break;
        }
        return;
    }
    if (AInspectorPanel->Index() != ItemPanel) return;
    switch (AInspectorItem->Tag()) {
    case 0:
        acItemCardExecute(nullptr);
        break;
    case 1:
        acItemHistoryExecute(nullptr);
        break;
    case 2:
        acAvalByBGExecute(nullptr);
        break;
    case 3: {
        Variant group;
        const int found =
            serverMethods()->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("ReusableGroup_Id"),
                                          VarArrayOf({row("N_Item.Id", "=", code, " AND"),
                                                      row("N_Item.Comp_Id", "=", Variant(LocalData.CompanyID), "")}),
                                          group, false);
        const QString reusable = found < 1 ? QString() : VarToStr(firstValue(group)).trimmed();
        if (reusable.isEmpty()) {
            MessageDlgEx(MessageTextOr(QStringLiteral("inf_NoReusableItemsToThisItem"),
                                       QStringLiteral("Артикулът няма заменими артикули.")),
                         mtInformation, MsgButtons({mbOK}), 0);
            break;
        }
        // The selector of the line's item field: ";"-separated, item 1 its FormID, 2 its source fields, 3 its
        // target fields, 5 its restricting filter.
        Variant description;
        TField *codeField = cdsDetail ? cdsDetail->FindField(QStringLiteral("Code")) : nullptr;
        if (codeField) GetFieldDescription(codeField, 16, description);
        const QStringList parts = VarToStr(description).split(QLatin1Char(';'));
        const int formId = StrToIntDef(parts.value(1).trimmed(), -1);
        const Variant filter =
            BuildFilterFromStr(QStringLiteral("N_Item.ReusableGroup_Id,=,") + reusable + QLatin1Char(','));
        const Variant restrict = BuildSelectorFilter(parts.value(5), cdsDetail, this, this);
        GetSelector(formId, parts.value(2), parts.value(3), cdsDetail, filter, restrict, false, pblInFieldChange, true,
                    TShowOption{so_SelectSingle, so_SelectMulty}, TDefaultValues(), this, QStringLiteral("Code"));
        break;
    }
    case 4: {
        Variant group;
        const int found = serverMethods()->RequestValue(
            0, QStringLiteral("N_Contragent"), QStringLiteral("CustomerPriceGroup"),
            VarArrayOf({row("N_Contragent.Id", "=", vendor, "AND"),
                        row("N_Contragent.Comp_ID", "=", Variant(LocalData.CompanyID), "")}),
            group, false);
        if (found != 1) throw Exception(QStringLiteral("Error Getting Client price group!"));
        const Variant priceGroup = firstValue(group);
        const Variant day(today());
        RequestForm(
            710, normal, none,
            VarArrayOf(
                {row("N_SalesPrice.Item_Id", "=", code, "AND"),
                 row("N_SalesPrice.SalesCode", "=", Variant(textOf(cdsMaster, "N_Contragent_Code")), "AND", "(( "),
                 row("N_SalesPrice.SalesType", "=", Variant(0), "OR ", ")"),
                 row("N_SalesPrice.SalesCode", "=",
                     Variant(priceGroup.IsNull() || priceGroup.IsEmpty() ? QString() : VarToStr(priceGroup)), "AND",
                     "("),
                 row("N_SalesPrice.SalesType", "=", Variant(1), "OR", ")"),
                 row("N_SalesPrice.SalesType", "=", Variant(2), "AND", ")"),
                 row("N_SalesPrice.StartingDate", "<=", day, "OR", "(("),
                 row("N_SalesPrice.StartingDate", "IS", Variant::Null(), "AND", ")"),
                 row("N_SalesPrice.EndingDate", ">=", day, "OR", "("),
                 row("N_SalesPrice.EndingDate", "IS", Variant::Null(), "", "))")}),
            none, &selected, {}, this, this);
        break;
    }
    case 5:
        RequestForm(622, normal, none, none,
                    VarArrayOf({param("SaleOrPurhchase", Variant(1)), param("Item_id", code),
                                param("DocumentDate", Variant(today())), param("Contragent_id", vendor)}),
                    &selected, {}, this, this);
        break;
    case 6:
        RequestForm(10800, normal, none,
                    VarArrayOf({row("dv_BlockedQty.Code", "=", code, "AND"),
                                row("dv_BlockedQty.BusinessGroup_Id", "=", Variant(LocalData.BGId), "AND"),
                                row("dv_BlockedQty.Line_Id", "<>", valueOf(cdsDetail, "Id"), "")}),
                    none, &selected, {}, this, this);
        break;
    case 7:
        RequestForm(10790, normal, none, VarArrayOf({row("Code", "=", code, "")}), none, &selected, {}, this, this);
        break;
    default:
        break;
    }
}

void TfEdBasePurchDocument::acItemCardExecute(TObject *)
{
    TSelectionList selected;
    RequestForm(401, TShowOption{so_Normal},
                VarArrayOf({row("N_Item.Id", "=", Variant(textOf(cdsDetail, "Code")), "")}), Variant::Null(),
                Variant::Null(), &selected, {}, this, this);
}

void TfEdBasePurchDocument::acShowArticleMapExecute(TObject *)
{
    try {
        if (!cdsDetail || !cdsDetail->Active() || cdsDetail->IsEmpty()) return;
        acItemCardExecute(nullptr);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdBasePurchDocument.acShowArticleMapExecute");
    }
}

void TfEdBasePurchDocument::acItemHistoryExecute(TObject *)
{
    TSelectionList selected;
    RequestForm(390, TShowOption{so_Normal}, Variant::Null(),
                VarArrayOf({row("dv_ItemEntry.Item_Id", "=", Variant(textOf(cdsDetail, "Code")), "AND"),
                            row("dv_ItemEntry.Comp_Id", "=", Variant(LocalData.CompanyID), "AND"),
                            row("dv_ItemEntry.BusinessGroup_Id", "=", Variant(LocalData.BGId), "")}),
                Variant::Null(), &selected, {}, this, this);
}

void TfEdBasePurchDocument::acAvalByBGExecute(TObject *)
{
    TSelectionList selected;
    RequestForm(880, TShowOption{so_Normal}, Variant::Null(),
                VarArrayOf({row("G_LItemEntry_0.SLevel", "=", Variant(3), "AND"),
                            row("G_LItemEntry_0.fComp_Id", "=", Variant(LocalData.CompanyID), "AND"),
                            row("G_LItemEntry_0.fItem_Id", "=", Variant(textOf(cdsDetail, "Code")), "")}),
                Variant::Null(), &selected, {}, this, this);
}
