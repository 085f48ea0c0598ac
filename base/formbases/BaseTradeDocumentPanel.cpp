// The side panel of the sale and purchase document screens (BaseTradeDocumentPanel.h).
#include "base/formbases/BaseTradeDocumentPanel.h"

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

#include <QtCore/QSet>

namespace {

// Shows server figures on a trade document's contragent and on the item of its current line in two
// panels of ibFloat, and opens related screens when a panel item is clicked. GetPanelDetailsMaster
// works from cdsMaster and GetPanelDetailsDetail from the current cdsDetail line; both keep
// figures in prt fields besides showing them. PanelSide supplies what differs between sale and
// purchase, such as form numbers and positions in the server's answer. Clicks read the datasets
// afresh and pass filter rows or parameters to RequestForm. The enum values are panel indexes in
// ibFloat and must match the order of its panels.
enum { ContragentPanel = 0, ItemPanel = 1 };

// A dataset that is null or closed, or that lacks the field, gives Null instead of failing, so
// callers can read optional fields without checks of their own.
Variant valueOf(TDataSet *Data, const char *Field)
{
    TField *f = Data && Data->Active() ? Data->FindField(QString::fromLatin1(Field)) : nullptr;
    return f ? f->Value() : Variant::Null();
}

// Null and empty values both become an empty string, so a caller cannot tell a missing field from
// a blank one.
QString textOf(TDataSet *Data, const char *Field)
{
    const Variant v = valueOf(Data, Field);
    return v.IsNull() || v.IsEmpty() ? QString() : VarToStr(v);
}

// Null, empty and unreadable text all count as 0; text is trimmed before it is parsed. A result of
// 0 therefore does not prove that a value was there.
double numberOf(const Variant &v)
{
    if (v.IsNull() || v.IsEmpty()) return 0;
    if (v.IsNumeric()) return v.ToDouble();
    return StrToFloatDef(VarToStr(v).trimmed(), 0);
}

// Counts i from zero whatever the array's lower bound: with bounds 1 to 3, i = 0 reads element 1,
// and i = 3 would be element 4 and gives Null. Only the upper bound is checked, so i must not be
// negative. A value that is no array also gives Null.
Variant elementOf(const Variant &Array, int i)
{
    if (!VarIsArray(Array)) return Variant::Null();
    const int low = VarArrayLowBound(Array, 1);
    return low + i <= VarArrayHighBound(Array, 1) ? Array[low + i] : Variant::Null();
}

// Gives null for a missing bar or a panel index past the last one, which is why show tests the
// result before writing.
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
    // Text that is no whole number, such as "2.5", puts 0 in an integer item.
    if (item->PropertyType() == ptInteger)
        item->SetIntValue(StrToIntDef(Text, 0));
    else
        item->SetTextValue(Text);
}

// One condition of a filter: field, operator, value and the word that joins it to the next row.
// The last row of a filter has an empty join.
Variant row(const char *Field, const char *Op, const Variant &Value, const char *Join)
{
    return VarArrayOf({Variant(QString::fromLatin1(Field)), Variant(QString::fromLatin1(Op)), Value,
                       Variant(QString::fromLatin1(Join))});
}

// The fifth element carries brackets for grouping. Both opening and closing ones use this same
// place, so a row can open or close a group but the brackets must balance over the whole filter.
Variant row(const char *Field, const char *Op, const Variant &Value, const char *Join, const char *Bracket)
{
    return VarArrayOf({Variant(QString::fromLatin1(Field)), Variant(QString::fromLatin1(Op)), Value,
                       Variant(QString::fromLatin1(Join)), Variant(QString::fromLatin1(Bracket))});
}

// A name and value pair, the form in which RequestForm gets parameters here, as opposed to the
// four or five elements of a filter row.
Variant param(const char *Name, const Variant &Value)
{
    return VarArrayOf({Variant(QString::fromLatin1(Name)), Value});
}

// Gives 5 March 2024 as "20240305". Year, month and day have fixed widths, so such texts sort in
// date order. The day is that of the local clock.
QString today()
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), Date());
}

// Throws instead of returning null, so callers use the result without a test. The two
// GetPanelDetails methods catch the exception themselves; the click handlers let it pass to their
// caller.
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

// The column of the field descriptions of dataset 0 of a screen (its field names and their origins' columns) that
// none of them names, of those given; empty when every one is there or the server cannot say.
QString missingColumn(int FormId, const QStringList &Columns)
{
    // Asks DM directly and not through serverMethods, because here an absent server only means
    // that nothing can be said about the columns and must not raise an exception.
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    Variant rows;
    if (!server || server->GetFieldsDescription(FormId, 0, rows) != 0 || !VarIsArray(rows)) return QString();
    QSet<QString> names;
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant &r = rows[i];
        if (!VarIsArray(r)) continue;
        const int low = VarArrayLowBound(r), high = VarArrayHighBound(r);
        if (low <= high) names.insert(VarToStr(r[low]).trimmed().toLower());
        // The element 13 places after the first holds the origin; its part after the last dot is
        // kept, so "G_LItemEntry_0.SLevel" adds "slevel". A row too short to have it contributes
        // its field name alone.
        if (low + 13 <= high) names.insert(VarToStr(r[low + 13]).section(QLatin1Char('.'), -1).trimmed().toLower());
    }
    // Without a single name nothing can be judged, so the answer is the same as when no column is
    // missing.
    if (names.isEmpty()) return QString();
    // Names were stored in lower case, so the wanted column is lowered for the comparison but
    // returned as the caller wrote it. Only the first missing one is reported.
    for (const QString &c : Columns)
        if (!names.contains(c.toLower())) return c;
    return QString();
}

}   // namespace

// The base runs first, so the click handler set here is the one that stands when this method ends.
void TfBaseTradeDocumentPanel::FormCreate(TObject *Sender)
{
    TfBaseEditDocumentPanel::FormCreate(Sender);
    if (ibFloat) ibFloat->OnItemClick = TInspectorItemEvent(this, &TfBaseTradeDocumentPanel::ibFloatItemClick);
}

// Without a contragent the server is not asked and both figures become 0; a non-zero answer from
// the server gives 0 as well. The fields and items are written only after the call has returned,
// so an exception during it leaves them as this method found them and is passed to TELException
// with the side's unit name.
void TfBaseTradeDocumentPanel::GetPanelDetailsMaster()
{
    TfBaseEditDocumentPanel::GetPanelDetailsMaster();
    const TTradePanelSide &side = PanelSide();
    try {
        double credit = 0, overdue = 0;
        const QString contragent = textOf(cdsMaster, "Contragent_Id");
        if (!contragent.isEmpty()) {
            Variant due;
            // Sale and purchase use different server methods, but the answer is read alike:
            // element 0 is the credit figure, element 1 the overdue one.
            const int answer = side.Sale ? serverMethods()->GetContragentDue(contragent, 0, today(), due)
                                         : serverMethods()->GetContragentPurchDue(contragent, 0, today(), due);
            if (answer == 0) {
                credit = numberOf(elementOf(due, 0));
                overdue = numberOf(elementOf(due, 1));
            }
        }
        prtCreditLimit = credit;
        prtExpDuty = overdue;
        // Two decimals are always shown, so 1234.5 appears with 50 after the separator and a
        // missing figure as zero with two decimals.
        show(ibFloat, ContragentPanel, 1, FormatFloat(QStringLiteral("0.00"), credit));
        show(ibFloat, ContragentPanel, 2, FormatFloat(QStringLiteral("0.00"), overdue));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()),
                     QString::fromLatin1(side.UnitName) + QStringLiteral(".GetPanelDetailsMaster"));
    }
}

// Decides whether the current line has an item to describe, sends the line and document values in
// one request, then spreads the answer over the prt fields and items 2 to 7 of the item panel. A
// line that does not qualify, or a request without a result, clears the panel so that figures of
// the line before do not remain.
void TfBaseTradeDocumentPanel::GetPanelDetailsDetail()
{
    TfBaseEditDocumentPanel::GetPanelDetailsDetail();
    const TTradePanelSide &side = PanelSide();
    try {
        const Variant type = valueOf(cdsDetail, "Type");
        // A line without a type gets kind 0, which is none of the kinds accepted below; on the
        // sale side it can still qualify by its code.
        const int kind = type.IsNull() || type.IsEmpty() ? 0 : int(numberOf(type));
        const Variant code = valueOf(cdsDetail, "Code");
        const bool noCode = code.IsNull() || code.IsEmpty();
        // A sale line of an item, a service or a set, or any line naming a code; a purchase line of an item or a
        // service naming its code.
        const bool itemLine =
            side.Sale ? kind == 1 || kind == 3 || kind == 6 || !noCode : (kind == 1 || kind == 5) && !noCode;
        // A document's first line, still being typed, is a line too (the dataset counts no record yet).
        if (!itemLine || !cdsDetail || !cdsDetail->Active() ||
            (cdsDetail->IsEmpty() && cdsDetail->State() != dsInsert)) {
            ClearItemPanel();
            return;
        }
        const Variant documentDate = valueOf(cdsMaster, "DocumentDate");
        // The request is read by position, so the order of these 15 elements must stay. Missing
        // texts go as empty strings and missing numbers as 0, but a missing document date or line
        // Id goes as Null. The first element is 1 for a sale and 0 for a purchase.
        const Variant request = VarArrayOf(
            {Variant(side.Sale ? 1 : 0), Variant(textOf(cdsDetail, "Code")),
             Variant(textOf(cdsMaster, "Contragent_Id")), Variant(textOf(cdsDetail, "Measure_Id")),
             Variant(textOf(cdsMaster, "Currency_Id")), Variant(textOf(cdsMaster, "VATBusPostGroup_Id")),
             Variant(int(numberOf(valueOf(cdsMaster, "PriceIncludingVAT")))),
             Variant(textOf(cdsMaster, "N_SubDocument_Code")), Variant(numberOf(valueOf(cdsDetail, "Quantity"))),
             documentDate.IsNull() || documentDate.IsEmpty() ? Variant::Null() : Variant(VarToDateTime(documentDate)),
             Variant(numberOf(valueOf(cdsDetail, "Quantity_Base"))), Variant(textOf(cdsDetail, "VATProdPostGroup_Id")),
             Variant(numberOf(valueOf(cdsMaster, "CurrencyFactor"))), valueOf(cdsDetail, "Id"),
             Variant(textOf(cdsDetail, "BusinessGroup_Id"))});
        Variant r;
        // Only a positive result means that r holds figures; zero counts as no answer, unlike the
        // contragent calls above, where zero is success.
        if (serverMethods()->GetItemParams(request, r) <= 0) {
            ClearItemPanel();
            return;
        }
        // Reads the answer by zero-based position. A position past its end gives 0, so a shorter
        // answer leaves figures at zero instead of failing.
        auto at = [&r](int i) { return numberOf(elementOf(r, i)); };
        // The position of this figure depends on the side, as do those of the price and discount
        // items below; the other positions are the same for sale and purchase.
        prtQTYCompanyStore = at(side.CompanyStoreAt);
        prtQTYBGStore = at(2);
        prtQTYOrdered = at(9);
        prtQTYInvoiced = at(11);
        prtReusableAtr = int(at(3));
        prtQTYServiceUsed = at(12);
        prtExported = at(14);
        show(ibFloat, ItemPanel, 2, VarToStr(elementOf(r, 0)));
        show(ibFloat, ItemPanel, 3, QString::number(int(at(3))));
        // A negative figure is shown as 0 and a fraction is cut off, not rounded: 3.9 shows as 3.
        // The discount item below follows the same rule.
        show(ibFloat, ItemPanel, 4, QString::number(at(side.PriceAt) >= 0 ? int(at(side.PriceAt)) : 0));
        show(ibFloat, ItemPanel, 5, QString::number(at(side.DiscountAt) >= 0 ? int(at(side.DiscountAt)) : 0));
        // Element 14 enters here only when negative, where it lowers the result; when positive it
        // is added to item 7 instead, so it never counts in both. With element 2 at 10, element 12
        // at 2, element 11 at 3 and element 14 at -1, item 6 shows 10 - 2 - 3 - 1 = 4.
        show(ibFloat, ItemPanel, 6,
             FloatToStr(at(2) - prtQTYServiceUsed - prtQTYInvoiced + (prtExported < 0 ? prtExported : 0)));
        // With element 8 at 6, element 14 at 1 and element 15 at 2, this shows 6 + 1 - 2 = 5. A
        // negative element 14 adds nothing here.
        show(ibFloat, ItemPanel, 7, FloatToStr(at(8) + (prtExported > 0 ? prtExported : 0) - at(15)));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()),
                     QString::fromLatin1(side.UnitName) + QStringLiteral(".GetPanelDetailsDetail"));
    }
}

void TfBaseTradeDocumentPanel::ClearContragentPanel()
{
    ClearPanelItems(ContragentPanel);
}

void TfBaseTradeDocumentPanel::ClearItemPanel()
{
    ClearPanelItems(ItemPanel);
}

// An opened document without lines has no current line to supply figures, so the item panel is
// emptied here.
void TfBaseTradeDocumentPanel::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterOpen(DataSet);
    if (cdsDetail && cdsDetail->IsEmpty()) ClearItemPanel();
}

// The checks come after the base's refresh, so they see the refreshed datasets. Each panel is
// judged by its own dataset: a document without lines keeps its contragent figures and loses only
// the item ones.
void TfBaseTradeDocumentPanel::acRefreshExecute(TObject *Sender)
{
    TfBaseEditDocumentPanel::acRefreshExecute(Sender);
    if (cdsMaster && (!cdsMaster->Active() || cdsMaster->IsEmpty())) ClearContragentPanel();
    if (cdsDetail && (!cdsDetail->Active() || cdsDetail->IsEmpty())) ClearItemPanel();
}

// Chooses the action by the panel's index and then by the item's Tag, not by its position or
// caption; the same Tag means different things in the two panels. Exceptions from the server calls
// are not caught here.
void TfBaseTradeDocumentPanel::ibFloatItemClick(TObject *, TInspectorPanel *AInspectorPanel,
                                                TInspectorItem *AInspectorItem)
{
    if (!AInspectorPanel || !AInspectorItem) return;
    const TTradePanelSide &side = PanelSide();
    const TShowOption normal{so_Normal};
    const Variant none = Variant::Null();
    const Variant contragent(textOf(cdsMaster, "Contragent_Id"));
    const Variant code(textOf(cdsDetail, "Code"));
    // RequestForm is given this list for the selection, but nothing reads it afterwards: these
    // screens are opened for viewing, not for picking a value.
    TSelectionList selected;
    if (AInspectorPanel->Index() == ContragentPanel) {
        switch (AInspectorItem->Tag()) {
        case 0:
            // The contragent card reads N_Contragent under the alias c.
            RequestForm(411, normal, VarArrayOf({row("c.Id", "=", contragent, "")}), none, none, &selected, {}, this,
                        this);
            break;
        case 1:
            // The condition on open entries goes in the filter argument, while contragent and
            // posting type go in the restricting one. The posting type is 1 for a sale and 0 for a
            // purchase.
            RequestForm(380, normal, VarArrayOf({row("dv_ContragentEntry.Opened", "=", Variant(1), "")}),
                        VarArrayOf({row("dv_ContragentEntry.Contragent_ID", "=", contragent, "AND"),
                                    row("dv_ContragentEntry.Gen_PostingType", "=", Variant(side.Sale ? 1 : 0), "")}),
                        none, &selected, {}, this, this);
            break;
        case 2: {
            // The contragent's Id, code and name are passed as default values under the master's
            // own field names, not as a filter. They keep their raw form, so a missing one stays
            // Null.
            TDefaultValues values;
            for (const char *field : {"Contragent_Id", "N_Contragent_Code", "N_Contragent_Name"})
                values.append({QString::fromLatin1(field), valueOf(cdsMaster, field)});
            RequestForm(2060, TShowOption(), none, none, none, &selected, values, this, this);
            break;
        }
        case 3:
            // This screen takes its contragent and due date as parameters, not filter rows; the
            // date is passed as a date value, not as the text that today gives.
            RequestForm(side.DueFormId, TShowOption(), none, none,
                        VarArrayOf({param("Contragent_id", contragent), param("DueDate", Variant(Date()))}), &selected,
                        {}, this, this);
            break;
        case 4: {
            // The qualified field name is built at run time, so it is kept in a variable whose
            // characters stay valid while row copies them into the condition.
            const QByteArray setupId = QByteArray(side.SetupTable) + ".Id";
            Variant account;
            serverMethods()->RequestValue(
                0, QString::fromLatin1(side.SetupTable), QStringLiteral("AdvancePaymentAccount"),
                VarArrayOf({row(setupId.constData(), "=", Variant(LocalData.CompanyID), "")}), account, false);
            // Narrows the entries to this contragent and to the advance payment account just read
            // from the side's setup table for the current company.
            RequestForm(9070, normal, none,
                        VarArrayOf({row("G_LAccountDimension.ReferenceType", "=", Variant(0), "AND"),
                                    row("G_LAccountDimension.Reference_Id", "=", contragent, "AND"),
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
    // Tags 0 to 3 run the same handlers as the actions of those names; these ignore their Sender,
    // so null is enough.
    case 0:
        acItemCardExecute(nullptr);
        break;
    case 1:
        acItemHistoryExecute(nullptr);
        break;
    case 2:
        acAvalByBGExecute(nullptr);
        break;
    case 3:
        acReusableItemsExecute(nullptr);
        break;
    case 4: {
        Variant group;
        const int found = serverMethods()->RequestValue(
            0, QStringLiteral("N_Contragent"), QStringLiteral("CustomerPriceGroup"),
            VarArrayOf({row("N_Contragent.Id", "=", contragent, "AND"),
                        row("N_Contragent.Comp_ID", "=", Variant(LocalData.CompanyID), "")}),
            group, false);
        // Without exactly one contragent (none on the document) there is no price group to filter on: said, and
        // nothing opens.
        if (found != 1)
            throw Exception(QStringLiteral("Ценовата група на контрагента на документа не е намерена: цените на "
                                           "артикула не могат да се покажат."));
        // A contragent that was found but has no price group is let through: the group then
        // becomes an empty string in the filter.
        const Variant priceGroup = firstValue(group);
        const Variant day(today());
        // The brackets give: the item, and (contragent code with type 0, or price group with type
        // 1, or type 2 whatever the code), and a start not after today or absent, and an end not
        // before today or absent. On 20240305 a price starting 20240301 without an end passes, one
        // ending 20240304 does not. Moving a row means moving its join and bracket too.
        RequestForm(
            side.PriceFormId, normal, none,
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
        // Here a sale is 0 and a purchase 1, the reverse of the flag in the item request and of
        // the posting type above.
        RequestForm(622, normal, none, none,
                    VarArrayOf({param("SaleOrPurhchase", Variant(side.Sale ? 0 : 1)), param("Item_id", code),
                                param("DocumentDate", Variant(today())), param("Contragent_id", contragent)}),
                    &selected, {}, this, this);
        break;
    case 6:
        // The current line is left out by its Id, so the list shows what other lines block for the
        // item within the current business group.
        RequestForm(10800, normal, none,
                    VarArrayOf({row("dv_BlockedQty.Code", "=", code, "AND"),
                                row("dv_BlockedQty.BusinessGroup_Id", "=", Variant(LocalData.BGId), "AND"),
                                row("dv_BlockedQty.Line_Id", "<>", valueOf(cdsDetail, "Id"), "")}),
                    none, &selected, {}, this, this);
        break;
    case 7:
        RequestForm(10790, normal, none, VarArrayOf({row("Code", "=", code, "")}), none, &selected, {}, this, this);
        break;
    case 8:
        // The customer's purchases of the item (the sale side only).
        if (!side.Sale || VarToStr(contragent).isEmpty() || VarToStr(code).isEmpty()) break;
        // Reached only on the sale side with both contragent and code present; otherwise the click
        // does nothing, without a message.
        RequestForm(390, normal, none,
                    VarArrayOf({row("dv_ItemEntry.EntryType", "=", Variant(1), "AND"),
                                row("dv_ItemEntry.Contragent_Id", "=", contragent, "AND"),
                                row("dv_ItemEntry.Item_id", "=", code, "")}),
                    none, &selected, {}, this, this);
        break;
    default:
        break;
    }
}

// Reads the code of the current line at the time of the call, so it serves both the action and a
// click in the panel.
void TfBaseTradeDocumentPanel::acItemCardExecute(TObject *)
{
    TSelectionList selected;
    RequestForm(401, TShowOption{so_Normal},
                VarArrayOf({row("N_Item.Id", "=", Variant(textOf(cdsDetail, "Code")), "")}), Variant::Null(),
                Variant::Null(), &selected, {}, this, this);
}

// Limits the entries to the current company and business group from LocalData, unlike the sale
// side's list of a customer's entries, which is limited by contragent instead.
void TfBaseTradeDocumentPanel::acItemHistoryExecute(TObject *)
{
    TSelectionList selected;
    RequestForm(390, TShowOption{so_Normal}, Variant::Null(),
                VarArrayOf({row("dv_ItemEntry.Item_Id", "=", Variant(textOf(cdsDetail, "Code")), "AND"),
                            row("dv_ItemEntry.Comp_Id", "=", Variant(LocalData.CompanyID), "AND"),
                            row("dv_ItemEntry.BusinessGroup_Id", "=", Variant(LocalData.BGId), "")}),
                Variant::Null(), &selected, {}, this, this);
}

void TfBaseTradeDocumentPanel::acAvalByBGExecute(TObject *)
{
    // The stock by store (the inventory package's list over the stock view) is filtered on the stock view's
    // columns: a screen under 880 whose query has none of them (a catalogue's VAT protocols) cannot show an item's
    // stock, and is not opened for it.
    constexpr int kStockByBusinessGroup = 880;
    // These are the columns used in the filter below, without their table alias; the two lists
    // must be changed together. When the server cannot describe the screen the result is empty and
    // the screen is opened.
    const QString missing = missingColumn(
        kStockByBusinessGroup, {QStringLiteral("SLevel"), QStringLiteral("fComp_Id"), QStringLiteral("fItem_Id")});
    if (!missing.isEmpty()) {
        MessageDlgEx(QStringLiteral("Екранът с номер %1 не показва наличност по обекти (заявката му няма колона %2): "
                                    "наличността на артикула не може да се отвори оттук.")
                         .arg(kStockByBusinessGroup)
                         .arg(missing),
                     mtWarning, MsgButtons({mbOK}), 0);
        return;
    }
    TSelectionList selected;
    RequestForm(kStockByBusinessGroup, TShowOption{so_Normal}, Variant::Null(),
                VarArrayOf({row("G_LItemEntry_0.SLevel", "=", Variant(3), "AND"),
                            row("G_LItemEntry_0.fComp_Id", "=", Variant(LocalData.CompanyID), "AND"),
                            row("G_LItemEntry_0.fItem_Id", "=", Variant(textOf(cdsDetail, "Code")), "")}),
                Variant::Null(), &selected, {}, this, this);
}

// Works in two stages: the item's replacement group is read from the server, then the selector
// configured for the line's Code field is opened, narrowed to that group. An item without a group
// ends with a message and no selector.
void TfBaseTradeDocumentPanel::acReusableItemsExecute(TObject *)
{
    const QString code = textOf(cdsDetail, "Code");
    Variant group;
    const int found =
        serverMethods()->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("ReusableGroup_Id"),
                                      VarArrayOf({row("N_Item.Id", "=", Variant(code), " AND"),
                                                  row("N_Item.Comp_Id", "=", Variant(LocalData.CompanyID), "")}),
                                      group, false);
    // No row found and a row with a blank group are treated alike: both lead to the message below.
    const QString reusable = found < 1 ? QString() : VarToStr(firstValue(group)).trimmed();
    if (reusable.isEmpty()) {
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_NoReusableItemsToThisItem"),
                                   QStringLiteral("Артикулът няма заменими артикули.")),
                     mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    // The selector of the line's item field: ";"-separated, item 1 its FormID, 2 its source fields, 3 its target
    // fields, 5 its restricting filter.
    Variant description;
    TField *codeField = cdsDetail ? cdsDetail->FindField(QStringLiteral("Code")) : nullptr;
    if (codeField) GetFieldDescription(codeField, 16, description);
    // Parts are counted from zero, so "x;401;Id;Code" has form 401 at 1, source "Id" at 2 and
    // target "Code" at 3. Asking for a missing part gives empty text, so a short or absent
    // description yields form number -1 and empty field lists.
    const QStringList parts = VarToStr(description).split(QLatin1Char(';'));
    const int formId = StrToIntDef(parts.value(1).trimmed(), -1);
    // Builds the same four parts as a filter row, separated by commas: group "G7" gives
    // "N_Item.ReusableGroup_Id,=,G7," where the last comma leaves the join empty.
    const Variant filter =
        BuildFilterFromStr(QStringLiteral("N_Item.ReusableGroup_Id,=,") + reusable + QLatin1Char(','));
    const Variant restrict = BuildSelectorFilter(parts.value(5), cdsDetail, this, this);
    // The group filter is passed apart from the restriction that the field's own description sets,
    // so choosing a replacement stays under the rules of an ordinary choice in the Code field.
    GetSelector(formId, parts.value(2), parts.value(3), cdsDetail, filter, restrict, false, pblInFieldChange, true,
                TShowOption{so_SelectSingle, so_SelectMulty}, TDefaultValues(), this, QStringLiteral("Code"));
}
