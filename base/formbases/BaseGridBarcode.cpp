// The barcode entry of the grid screens with filter controls: a scanned code becomes a line of the grid. The code
// is looked up among the item cross-references of its type (and of the document's partner for types other than
// 1), else among the company's item codes; one item adds a line for it or, when the company sums repeated scans,
// adds to the line that holds it; several open the item lookup limited to them. A weight code (the workstation's
// measure prefix, five characters of item code, five weight digits in thousandths and, by the cross-reference's
// template, the digits of a length) puts the weight into the quantity and the length into PartNo.
//
// A code that matches no item and a weight code whose digits are not a weight are refused with a message that
// names the code, before any line is touched.
#include "base/formbases/BaseEditGridFilter.h"
#include "base/formbases/WeightLabel.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/Selectors.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "base/utils/ErrLogUtils.h"

#include <algorithm>

namespace {
using base_helpers::editing;
using base_helpers::messageText;

const QString kItemField = QStringLiteral("Item_Id");
const QString kQuantity = QStringLiteral("Quantity");
const QString kPartNo = QStringLiteral("PartNo");

// A message text with each "%s" replaced by the next value, in order.
QString fillIn(QString Text, const QStringList &Values)
{
    int from = 0;
    for (const QString &v : Values) {
        const int at = int(Text.indexOf(QLatin1String("%s"), from));
        if (at < 0) break;
        Text.replace(at, 2, v);
        from = at + int(v.size());
    }
    return Text;
}

Variant row(const QString &Field, const QString &Operator, const Variant &Value, const QString &Join)
{
    return VarArrayOf({Variant(Field), Variant(Operator), Value, Variant(Join)});
}

// The ids the read found: a list of rows [[id], ...] of one column.
QStringList idsOf(const Variant &Result)
{
    QStringList ids;
    if (!Result.IsArray()) return ids;
    for (int i = 0; i < Result.Count(); ++i) {
        const Variant &r = Result[Result.LowBound() + i];
        ids << VarToStr(r.IsArray() && r.Count() > 0 ? r[r.LowBound()] : r);
    }
    return ids;
}

struct TFlagScope {
    TFlagScope(bool &Flag, bool Value) : F(Flag), Old(Flag) { F = Value; }
    ~TFlagScope() { F = Old; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;
    bool &F;
    bool Old;
};
}   // namespace

void TfBaseEditGridFilter::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    // Only while the grid (or a combo box of its rows) has the focus, and only for rows of items.
    TWinControl *active = ActiveControl();
    auto *combo = dynamic_cast<TwwDBComboBox *>(active);
    if (!dbgMaster || !cdsMaster ||
        !(active == static_cast<TWinControl *>(dbgMaster.get()) || (combo && combo->DataSource() == dsMaster.get())))
        return;
    if (!cdsMaster->Active() || !cdsMaster->FindField(kItemField)) return;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));

    const QString code = Barcode.trimmed();
    // A weight label (WeightLabel.h) is looked up by its item code.
    const QString prefix = DM->gl_BarcodeMeasureSymbol;
    TWeightLabel label = WeightLabelCode(code, prefix);
    const bool weightMode = label.IsLabel;
    const QString itemCode = label.ItemCode;

    // The cross-references of the code: of the type, of the document's partner for a type other than 1, and of the
    // session's company (another company's codes name items this one does not have).
    Variant crossFilter;
    {
        TVariantArray rows;
        rows << row(QStringLiteral("N_ItemCrossRef.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID),
                    QStringLiteral("AND"));
        rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_Type"), QStringLiteral("="), Variant(CodeType),
                    QStringLiteral("AND"));
        if (CodeType != 1) {
            TField *partner = cdsMaster->FindField(QStringLiteral("N_Contragent_Code"));
            rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_TypeNo"), QStringLiteral("="),
                        Variant(QuotedStr(partner ? partner->AsString() : QString())), QStringLiteral("AND"));
        }
        rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_No"), QStringLiteral("="), Variant(QuotedStr(itemCode)),
                    QString());
        crossFilter = VarArrayOf(rows);
    }

    const TChangeFields *selectorEntry = nullptr;
    if (!pblUsedCDS.isEmpty())
        for (const TChangeFields &c : pblUsedCDS[0].ChangeFields)
            if (c.Field && c.Field->FieldName() == kItemField) {
                selectorEntry = &c;
                break;
            }
    TSelector *selector = selectorEntry ? selectorEntry->ExecuteSelector : nullptr;
    if (!selector) return;

    // Makes the line a new item goes into: the current row when it is a new row without an item, else a row
    // appended to the grid.
    auto newLine = [&]() {
        if (dbgMaster->CanFocus()) dbgMaster->SetFocus();
        Application()->ProcessMessages();
        if (!editing(cdsMaster->State()) || !cdsMaster->FieldByName(kItemField)->AsString().isEmpty())
            cdsMaster->Append();
    };

    Variant found = Variant::Null();
    const int crossCount =
        server->RequestValue(0, QStringLiteral("N_ItemCrossRef"), kItemField, crossFilter, found, true);
    if (crossCount < 0) throw Exception(QStringLiteral("The item cross-references could not be read"));
    QStringList ids = idsOf(found);
    bool plain = !weightMode;
    if (crossCount == 0) {
        // No cross-reference: the code may be an item's own code (its digits only, never a weight).
        const Variant itemFilter = VarArrayOf(
            {row(QStringLiteral("N_Item.Comp_id"), QStringLiteral("="), Variant(QuotedStr(LocalData.CompanyID)),
                 QStringLiteral("AND")),
             row(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(QuotedStr(itemCode)), QString())});
        found = Variant::Null();
        const int itemCount =
            server->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Id"), itemFilter, found, true);
        if (itemCount != 1)
            throw Exception(
                fillIn(messageText("err_BarcodeNoItem", QStringLiteral("Няма артикул с код „%s“.")), {code}));
        ids = idsOf(found);
        plain = true;
    } else if (crossCount > 1) {
        // Several items share the code: the item lookup opens limited to them, and the choice fills the line.
        QString text;
        for (const QString &id : ids) text += QStringLiteral("N_Item.Id,=,") + id + QStringLiteral(",|,");
        text.chop(2);
        // The choice goes into a line of its own (the current one when it is a new line without an item): the
        // lookup never overwrites the item of a line the grid holds.
        newLine();
        selector->Execute(this, text);
        return;
    }
    const QString item = ids.value(0);

    // The weight and length digits are read before any line is touched: a bad code changes nothing.
    double weight = 0;
    QString lengthText;
    int lengthAt = 0;
    if (!plain) {
        Variant templ = Variant::Null();
        server->RequestValue(0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("BarCodeTemplate"), crossFilter, templ,
                             false);
        ReadWeightLabel(label, code, prefix, VarToStr(templ), QStringLiteral("дължината"));
        weight = label.Weight;
        lengthAt = label.HasPartNo ? 1 : 0;
        lengthText = label.PartNo;
    }

    Variant sumSetting = Variant::Null();
    server->RequestValue(0, QStringLiteral("C_CompanySetup"), QStringLiteral("SumQtyWhenUseBarcode"),
                         VarArrayOf({row(QStringLiteral("C_CompanySetup.Id"), QStringLiteral("="),
                                         Variant(QuotedStr(LocalData.CompanyID)), QString())}),
                         sumSetting, false);
    const bool summing = VarToStr(sumSetting).trimmed() == QLatin1String("1");

    TField *quantity = cdsMaster->FindField(kQuantity);
    TField *partNo = cdsMaster->FindField(kPartNo);
    const bool withLength = !plain && lengthAt > 0 && partNo;

    // A new line for the item: the current row when it is a new row without an item, else an appended one; the
    // item's selector fills what depends on the item, as a choice in its lookup would.
    auto addLine = [&](double Qty) {
        newLine();
        {
            const TFlagScope quiet(pblInFieldChange, true);
            cdsMaster->FieldByName(kItemField)->SetAsString(item);
        }
        selector->Fill(cdsMaster->FieldByName(kItemField), true);
        if (quantity) quantity->SetAsFloat(Qty);
        if (withLength) partNo->SetAsString(lengthText);
        if (editing(cdsMaster->State())) cdsMaster->Post();
    };

    // The line that already holds the item (and, for a weight code with a length, that length).
    auto findLine = [&]() {
        // A new row without an item is no line yet: it gives way to the item's line (as an untouched new row
        // does when the grid moves); any other row being edited is posted first.
        if (cdsMaster->State() == dsInsert && cdsMaster->FieldByName(kItemField)->AsString().isEmpty())
            cdsMaster->Cancel();
        else if (editing(cdsMaster->State()))
            cdsMaster->Post();
        QString names = kItemField;
        Variant values = Variant(item);
        if (withLength) {
            names += QLatin1Char(';') + kPartNo;
            values = VarArrayOf({Variant(item), Variant(lengthText)});
        }
        cdsMaster->DisableConstraints();
        bool found = false;
        try {
            found = cdsMaster->Locate(names, values, loCaseInsensitive);
        } catch (...) {
            cdsMaster->EnableConstraints();
            throw;
        }
        cdsMaster->EnableConstraints();
        return found;
    };

    if (summing && findLine()) {
        // A repeated plain code is one more unit, whatever quantity the scan carries; a weight code adds its weight.
        const double added = plain ? 1.0 : weight;
        if (!editing(cdsMaster->State())) cdsMaster->Edit();
        if (quantity) quantity->SetAsFloat((quantity->IsNull() ? 0.0 : quantity->AsFloat()) + added);
        if (withLength) partNo->SetAsString(lengthText);
        cdsMaster->Post();
        if (dbgMaster->CanFocus()) dbgMaster->SetFocus();
    } else {
        addLine(plain ? Quantity : weight);
    }
}
