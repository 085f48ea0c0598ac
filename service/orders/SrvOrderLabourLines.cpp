/*
 * Keeps the labour lines of a service order priced, numbered and totalled together with the part
 * lines, which sit in a second dataset of the same card. An edited labour field runs its pricing
 * rule through one shared handler. Inserting or posting a line reads aggregates of both datasets
 * for the next number and the header's running totals, so Opened has to add the labour's first.
 * Recalc rebuilds the lines, the labour's numbers and the header's totals from the VAT groups. The
 * card's flags are the shared state, raised while code writes fields so that the writes are not
 * taken for edits.
 */
#include "service/orders/SrvOrderLabourLines.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/VATTotals.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "sales/documents/uSaleCallculations.h"
#include "service/orders/uEdServiceOrder.h"

#include <cmath>

namespace SrvOrderLabourLines {

namespace {

constexpr int kPartLine = 1;
constexpr int kLabourLine = 3;
constexpr bool kRePrice = true;
const QString kPricingParty = QStringLiteral("InvToContragent_Id");
// Has to match the name AddLastLineAggregate gives the aggregate; otherwise aggregate() finds
// nothing, reads 0, and new lines start again from 1.
const QString kLastLine = QStringLiteral("Agg_MaxLineNo");

bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

QString text(TDataSet *DataSet, const char *name)
{
    // A missing dataset, a missing field and a null value all give an empty string, so a caller
    // cannot tell them apart.
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

double number(TDataSet *DataSet, const char *name)
{
    // The same three cases give 0 here.
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

QList<QList<Variant>> rowsOf(const Variant &answer)
{
    QList<QList<Variant>> out;
    // An answer that is not an array gives no rows, which FillService takes as a service not
    // found.
    if (!VarIsArray(answer)) return out;
    for (int i = VarArrayLowBound(answer); i <= VarArrayHighBound(answer); ++i) {
        const Variant &row = answer[i];
        QList<Variant> values;
        // A row that is a single value becomes a list of one, so callers can index by column after
        // checking the size.
        if (VarIsArray(row))
            for (int k = VarArrayLowBound(row); k <= VarArrayHighBound(row); ++k) values << row[k];
        else
            values << row;
        out << values;
    }
    return out;
}

// The flag raised for the life of the scope, its former value put back after it.
struct THold {
    bool &Flag;
    // Holds can nest: an inner one finds the flag already true and puts back true, so only the
    // outermost hold lowers it.
    bool Was;
    explicit THold(bool &f) : Flag(f), Was(f) { Flag = true; }
    ~THold() { Flag = Was; }
};

QString logName(const TPage &Page, const char *Step)
{
    return QString::fromLatin1(Page.UnitName) + QLatin1Char('.') + QString::fromLatin1(Step);
}

double aggregate(TDataSet *DataSet, const QString &Name)
{
    auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
    // A closed dataset, one that is not a client dataset or one without this aggregate counts as
    // 0, so sums over both datasets work when one of them is not ready.
    TAggregate *agg = cds && cds->Active() ? cds->Aggregates().Find(Name) : nullptr;
    const Variant v = agg ? agg->Value() : Variant::Null();
    return v.IsNull() || v.IsEmpty() ? 0.0 : SafeFloatDef(v, 0);
}

void addAggregate(TClientDataSet *Lines, const char *Name, const char *Expression)
{
    // An aggregate already there is kept, so opening the lines again adds no duplicates.
    if (Lines->Aggregates().Find(QString::fromLatin1(Name))) return;
    TAggregate *agg = Lines->Aggregates().Add();
    agg->SetAggregateName(QString::fromLatin1(Name));
    agg->SetExpression(QString::fromLatin1(Expression));
    agg->SetActive(true);
    Lines->SetAggregatesActive(true);
}

// The number after the highest of the order's lines.
int nextLineNo(const TPage &Page)
{
    // With parts numbered up to 4 and labour up to 6 the next line is 7; with both datasets empty
    // it is 1. A dataset without the aggregate takes no part in the maximum.
    return int(qMax(aggregate(Page.Screen->cdsDetail, kLastLine), aggregate(Page.Labour, kLastLine))) + 1;
}

// Each labour field's rule on the labour lines, as the part lines' rules on theirs.
void fieldChanged(const TPage &Page, const std::function<void(TDataSet *)> &CodeRule, TField *Sender)
{
    TfEdServiceOrder *s = Page.Screen;
    TDataSet *l = Page.Labour;
    TDataSet *m = s->cdsMaster;
    // Only an edit of the labour dataset itself passes, and not while the card writes fields or
    // copies. pblInCalcField does not stop the handler here: it is handed to the rules, and the
    // AllowInvoiceDisc branch tests it itself.
    if (!Sender || Sender->DataSet() != l || !editing(l) || s->pblInFieldChange || s->pblInCopyData) return;
    // The names are compared in lower case, so the literals below must be lower case too.
    const QString name = Sender->FieldName().toLower();
    try {
        if (name == QLatin1String("code")) {
            if (CodeRule) CodeRule(l);
        } else if (name == QLatin1String("quantity")) {
            SaleQuantityOnChange(m, l, s->pblInCalcField, s->pblInFieldChange, kRePrice, kPricingParty);
        } else if (name == QLatin1String("measure_id")) {
            SaleMeasureOnChange(m, l, s->pblInCalcField, s->pblInFieldChange, kRePrice, kPricingParty);
        } else if (name == QLatin1String("unitprice") || name == QLatin1String("linediscount")) {
            // Price and discount percent share one rule, the same one FillService runs after
            // filling a line.
            SaleLineDiscOnChange(m, l, s->pblInCalcField);
        } else if (name == QLatin1String("linediscountamount")) {
            SaleLineDiscAmntOnChange(m, l, s->pblInCalcField);
        } else if (name == QLatin1String("totalprice")) {
            SaleTotalPriceOnChange(m, l, s->pblInCalcField);
        } else if (name == QLatin1String("invdiscamount")) {
            SaleInvDiscAmntOnChange(m, l, s->pblInCalcField);
        } else if (name == QLatin1String("unitcost_acy")) {
            SaleUnitCost_ACYOnChange(m, l, s->pblInCalcField);
        } else if (name == QLatin1String("qtyperunitofmeasure")) {
            SaleQtyPerUnitOfMeasureOnChange(m, l, s->pblInCalcField);
        } else if (name == QLatin1String("vatprodpostgroup_id") || name == QLatin1String("vatbuspostgroup_id")) {
            SaleVATProdPostingGroupOnChange(m, l, s->pblInCalcField);
        } else if (name == QLatin1String("allowinvoicedisc")) {
            // Only switching the permission off has work to do: the line then loses its invoice
            // discount and its amounts are computed again.
            if (s->pblInCalcField || int(number(l, "AllowInvoiceDisc")) != 0) return;
            // Writing InvDiscAmount comes back into this handler, since that field is bound as
            // well; the raised flag tells its rule that a calculation is already under way.
            THold hold(s->pblInCalcField);
            l->FieldByName(QStringLiteral("InvDiscAmount"))->SetAsFloat(0);
            UpdateSaleUnitCost(m, l, s->pblInCalcField);
            CalcSaleTotalAmounts(m, l, s->pblInCalcField);
        } else if (name == QLatin1String("totalvalue")) {
            // The VAT base follows every change of the line's value.
            if (TField *base = l->FindField(QStringLiteral("VATBaseAmount"))) base->SetValue(Sender->Value());
        }
    } catch (const std::exception &e) {
        // The exception ends here rather than in the field's change event. A failed quantity rule
        // is logged under the card's class as cdsDetailSvr_QuantityOnChange.
        TELException(errorText(e), logName(Page, "cdsDetailSvr_") + Sender->FieldName() + QStringLiteral("OnChange"));
    }
}

// The labour numbered after the parts.
void numberLabour(const TPage &Page)
{
    TDataSet *l = Page.Labour;
    if (!l->Active() || l->IsEmpty()) return;
    TfEdServiceOrder *s = Page.Screen;
    // The base is the count of the parts, not their highest number, so the labour follows on
    // without a gap only when the parts run from 1.
    const int parts = s->cdsDetail->Active() ? s->cdsDetail->RecordCount() : 0;
    THold hold(s->pblInFieldChange);
    // The walk moves the cursor, so the current line is remembered by Id and found again at the
    // end.
    const QString at = text(l, "Id");
    int position = 0;
    // The test itself advances position, for lines already numbered right as well. With 3 parts
    // and labour lines numbered 2 and 5, the first is posted as 4 and the second, already 5, is
    // left alone.
    for (l->First(); !l->Eof(); l->Next())
        if (int(number(l, "Line_No")) != parts + ++position) {
            l->Edit();
            l->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(parts + position);
            l->Post();
        }
    if (!at.isEmpty()) l->Locate(QStringLiteral("Id"), Variant(at), {});
}

// The header's totals from the VAT groups of both line datasets: each line in the group of its VAT percent with its
// value (its VAT base when one was set apart from it), the totals the groups' own, rounded to the amounts' decimals.
void headerTotals(const TPage &Page)
{
    TVATTotals *groups = Page.VatGroups;
    TDataSet *master = Page.Screen->cdsMaster;
    // Recalc hands this same object to the recalculation of each dataset, so it is emptied first
    // and the totals come only from the lines walked below.
    groups->ClearVATGroups();
    const double factor = number(master, "CurrencyFactor");
    for (TDataSet *d : {static_cast<TDataSet *>(Page.Screen->cdsDetail.get()), Page.Labour}) {
        if (!d || !d->Active() || d->IsEmpty()) continue;
        const QString at = text(d, "Id");
        d->DisableControls();
        for (d->First(); !d->Eof(); d->Next()) {
            TField *percent = d->FieldByName(QStringLiteral("VATPercent"));
            // A line without a VAT percent goes under an empty key, not under the key of the lines
            // at 0 percent.
            const QString key = percent->IsNull() ? QString() : percent->AsString();
            const double value = number(d, "TotalValue"), base = number(d, "VATBaseAmount");
            // The two are compared at 2 decimals. A value of 100 with a base of 80 and a factor of
            // 1.5 adds 80 and 120 to its group; with equal amounts the line's stored
            // TotalValue_LCY is used instead of the factor.
            if (RoundUp(base, 2) != RoundUp(value, 2))
                groups->AddVATGroups(key, percent->AsFloat(), base, factor * base);
            else
                groups->AddVATGroups(key, percent->AsFloat(), value, number(d, "TotalValue_LCY"));
        }
        if (!at.isEmpty()) d->Locate(QStringLiteral("Id"), Variant(at), {});
        d->EnableControls();
    }
    const int digits = sale_calc::PrecisionAmount();
    // The header is put into edit when needed and left there: posting it is up to the caller.
    if (!editing(master)) master->Edit();
    const std::pair<const char *, double> totals[] = {
        {"TotalValue", groups->TotalValue},     {"VatValue", groups->VATValue},
        {"TotalVat", groups->TotalVAT},         {"TotalValue_LCY", groups->CRN_TotalValue},
        {"VATValue_LCY", groups->CRN_VATValue}, {"TotalVAT_LCY", groups->CRN_TotalVAT}};
    // Rounding comes last, on the summed totals, and a header without one of the fields just skips
    // it.
    for (const auto &[name, value] : totals)
        if (TField *f = master->FindField(QString::fromLatin1(name))) f->SetAsFloat(RoundUp(value, digits));
}

}   // namespace

void Bind(const TPage &Page, const std::function<void(TDataSet *)> &CodeRule)
{
    // These names and the branches of fieldChanged go in pairs: a branch whose field is not listed
    // here never runs. The handlers keep a copy of Page, so the card, datasets and grid it points
    // to must live as long as the fields can change.
    for (const char *name : {"Code", "Quantity", "Measure_Id", "UnitPrice", "LineDiscount", "LineDiscountAmount",
                             "TotalPrice", "InvDiscAmount", "UnitCost_ACY", "QtyPerUnitOfMeasure",
                             "VATProdPostGroup_Id", "VATBusPostGroup_Id", "AllowInvoiceDisc", "TotalValue"})
        if (TField *f = Page.Labour->FindField(QString::fromLatin1(name)))
            f->OnChange = TFieldNotifyEvent([Page, CodeRule](TField *Sender) { fieldChanged(Page, CodeRule, Sender); });
}

bool FillService(const TPage &Page, const QString &Code)
{
    TfEdServiceOrder *s = Page.Screen;
    TDataSet *l = Page.Labour;
    Variant answer;
    // Any result other than 1 leaves before the line is touched, so an unknown code changes
    // nothing on it.
    if (!DM || !DM->GetServerMethods() ||
        DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_Service"),
            QStringLiteral("Description,Measure_Id,UnitPrice,Norm,GenProdPostGroup_Id,VATProdPostGroup_Id"),
            FilterRows()
                .Where(QStringLiteral("N_Service.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("N_Service.Id"), QStringLiteral("="), Code),
            answer, true) != 1)
        return false;
    const QList<QList<Variant>> r = rowsOf(answer);
    if (r.isEmpty() || r[0].size() < 6) return false;
    // The values follow the order of the requested columns, so a column added in the middle shifts
    // every index after it. A Norm of 2.5, at index 3, gives a quantity of 2.5.
    const QList<Variant> &v = r[0];
    {
        // Measure_Id, UnitPrice and Quantity have rules of their own, which would price a
        // half-filled line. The hold ends with this block, so a change of TotalValue by the
        // calculations after it can still carry the VAT base along.
        THold hold(s->pblInFieldChange);
        if (!editing(l)) l->Edit();
        auto set = [l](const char *name, const Variant &value) {
            // A null in the answer leaves the field's present value.
            if (TField *f = l->FindField(QString::fromLatin1(name)); f && !value.IsNull()) f->SetValue(value);
        };
        set("Description", v[0]);
        set("Measure_Id", v[1]);
        set("UnitPrice", v[2]);
        set("OriginalPrice", v[2]);
        // The norm hours are the quantity; a service without a norm counts one.
        const double norm = v[3].IsNull() ? 0.0 : SafeFloatDef(v[3], 0);
        set("Norm", v[3]);
        set("Quantity", Variant(norm > 0 ? norm : 1.0));
        set("Quantity_Base", Variant(norm > 0 ? norm : 1.0));
        set("GenProdPostGroup_Id", v[4]);
        set("VATProdPostGroup_Id", v[5]);
    }
    // The VAT of the service's product group, then the line's amounts.
    SaleVATProdPostingGroupOnChange(s->cdsMaster, l, s->pblInCalcField);
    // Runs after the VAT rule so that the amounts use the new group's percent. The line stays in
    // edit for the caller to post.
    SaleLineDiscOnChange(s->cdsMaster, l, s->pblInCalcField);
    return true;
}

void Opened(const TPage &Page)
{
    auto *cds = dynamic_cast<TClientDataSet *>(Page.Labour);
    if (!cds) return;
    // The totals the header reads after each posted line, and the last line's number.
    addAggregate(cds, "Agg_TotalValue", "SUM(TotalValue)");
    // These names are read again by Posted, which looks for the same ones on the part lines.
    addAggregate(cds, "Agg_TotalVat", "SUM(TotalVAT)");
    addAggregate(cds, "Agg_TotalValue_LCY", "SUM(TotalValue_LCY)");
    addAggregate(cds, "Agg_TotalVat_LCY", "SUM(TotalVAT_LCY)");
    AddLastLineAggregate(cds);
    if (Page.Grid) Page.Screen->UpdateFooter(Page.Grid);
}

void AddLastLineAggregate(TDataSet *Lines)
{
    // Public because nextLineNo needs this aggregate on the part lines as well, and Opened adds it
    // to the labour only.
    if (auto *cds = dynamic_cast<TClientDataSet *>(Lines)) addAggregate(cds, "Agg_MaxLineNo", "MAX(Line_No)");
}

void Inserted(const TPage &Page)
{
    TfEdServiceOrder *s = Page.Screen;
    TDataSet *l = Page.Labour;
    TDataSet *m = s->cdsMaster;
    try {
        // VATBusPostGroup_Id and AllowInvoiceDisc, set below, are bound fields; without the hold
        // their rules would run on a line still being filled.
        THold hold(s->pblInFieldChange);
        // Id, Comp_Id and Master_Id are filled only when null, so values set before this step
        // stay.
        if (TField *id = l->FindField(QStringLiteral("Id")); id && id->IsNull()) s->GenerateID(l);
        if (TField *comp = l->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        if (TField *master = l->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
            master->SetValue(m->FieldByName(QStringLiteral("Id"))->Value());
        l->FieldByName(QStringLiteral("Type"))->SetAsInteger(kLabourLine);
        l->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(int(number(m, "PriceIncludingVAT")));
        for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "BusinessGroup_Id", "Currency_Id"})
            if (TField *f = l->FindField(QString::fromLatin1(name))) f->SetAsString(text(m, name));
        // The names differ: the line's invoice discount permission starts from the header's
        // AllowLineDiscount.
        if (TField *allow = l->FindField(QStringLiteral("AllowInvoiceDisc")))
            allow->SetAsInteger(int(number(m, "AllowLineDiscount")));
        l->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(nextLineNo(Page));
    } catch (const std::exception &e) {
        TELException(errorText(e), logName(Page, "cdsDetailSvrAfterInsert"));
    }
    // The code column of the labour grid in focus.
    try {
        TWinControl *active = s->ActiveControl();
        TWinControl *grid = Page.Grid;
        // Focus may be on the grid or on a control directly inside it, such as a cell editor. With
        // focus elsewhere the selected column is not moved.
        if (grid && active && (active == grid || active->Parent() == grid)) {
            const QList<TDBGridColumn> columns = Page.Grid->Columns();
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i].FieldName.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0) {
                    Page.Grid->SetSelectedIndex(i);
                    break;
                }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), logName(Page, "cdsDetailSvrAfterInsert"));
    }
}

void PartInserted(const TPage &Page, TDataSet *Parts)
{
    // Without open labour lines the part keeps the number it already has.
    if (!Page.Labour || !Page.Labour->Active()) return;
    THold hold(Page.Screen->pblInFieldChange);
    const int next = nextLineNo(Page);
    // The number is only ever raised. With labour up to 6, a part numbered 4 becomes 7, while one
    // already numbered 9 stays.
    if (TField *no = Parts->FindField(QStringLiteral("Line_No")); no && next > no->AsInteger()) no->SetAsInteger(next);
}

void Posted(const TPage &Page)
{
    TDataSet *m = Page.Screen->cdsMaster;
    // The totals follow a posted line only while the header is being edited; posting a line does
    // not open the header for editing.
    if (!editing(m) || !Page.Labour) return;
    try {
        const std::pair<const char *, const char *> pairs[] = {{"Agg_TotalValue", "TotalValue"},
                                                               {"Agg_TotalVat", "TotalVAT"},
                                                               {"Agg_TotalValue_LCY", "TotalValue_LCY"},
                                                               {"Agg_TotalVat_LCY", "TotalVAT_LCY"}};
        // These are plain sums, not rounded here. The header's VatValue and VATValue_LCY are not
        // among them and are written by headerTotals.
        for (const auto &[name, field] : pairs)
            if (TField *f = m->FindField(QString::fromLatin1(field)))
                f->SetAsFloat(aggregate(Page.Screen->cdsDetail, QString::fromLatin1(name)) +
                              aggregate(Page.Labour, QString::fromLatin1(name)));
    } catch (const std::exception &e) {
        TELException(errorText(e), logName(Page, "cdsDetailAfterPost"));
    }
}

bool Recalc(const TPage &Page, bool Spread, const std::function<void()> &PartRule)
{
    TfEdServiceOrder *s = Page.Screen;
    // Both datasets are used below without a null check, so the page must have its labour dataset
    // set, open or not.
    TDataSet *parts = s->cdsDetail, *labour = Page.Labour;
    // Every line in the header's price basis first, then the groups spread over the parts and the labour, then
    // each line recalculated, and the header's totals from both.
    for (TDataSet *d : {parts, labour})
        if (d->Active() && !d->IsEmpty())
            SalePriceIncudingVATOnChange(s->cdsMaster, d, s->pblInCalcField, s->pblInFieldChange);
    // The card's spread covers its labour lines too (TfEdServiceOrder::LabourLines).
    if (Spread) s->CalcLinesDisc();
    bool result = true;
    // The recalculation and the walks after it move both cursors through the lines; with the
    // handlers put aside the card does not react to each step.
    const TDataSetNotifyEvent partsScroll = parts->AfterScroll, labourScroll = labour->AfterScroll;
    parts->AfterScroll = TDataSetNotifyEvent();
    labour->AfterScroll = TDataSetNotifyEvent();
    ::Screen()->SetCursor(crHourGlass);
    try {
        if (parts->Active())
            RecalcSaleDocument(s->cdsMaster, parts, s->pblInCalcField, s->pblInFieldChange, *Page.VatGroups, PartRule,
                               true);
        if (labour->Active())
            RecalcSaleDocument(
                s->cdsMaster, labour, s->pblInCalcField, s->pblInFieldChange, *Page.VatGroups,
                [s, labour] { SaleLineDiscOnChange(s->cdsMaster, labour, s->pblInCalcField); }, true);
        // The numbering and the totals need both datasets finished. An exception above skips them,
        // so the header keeps its earlier totals, and nothing here takes back changes already made
        // to the lines.
        numberLabour(Page);
        headerTotals(Page);
    } catch (const std::exception &e) {
        result = false;
        // Any EAbort is reported as a line discount above the maximum; other exceptions show their
        // own text.
        const QString reason =
            dynamic_cast<const EAbort *>(&e) ? QStringLiteral("отстъпката на ред е над максималната") : errorText(e);
        TELException(reason, logName(Page, "DoRecalcDocument"));
        MessageDlgEx(Format(MessageTextOr(QStringLiteral("err_RecalcDocument"),
                                          QStringLiteral("Грешка при преизчисляване на документа! %s")),
                            {Variant(reason)}),
                     mtError, MsgButtons({mbOK}), 0);
    }
    // Reached after a failure too, since the catch does not rethrow; otherwise the card would lose
    // its scroll handlers.
    parts->AfterScroll = partsScroll;
    labour->AfterScroll = labourScroll;
    ::Screen()->SetCursor(crDefault);
    return result;
}

TwwDBGrid *ActiveGrid(const TPage &Page)
{
    TfEdServiceOrder *s = Page.Screen;
    // The grid must sit directly on the active page. One nested in a panel would not match, and
    // the part lines' grid would be returned.
    if (s->pDetailHolder && Page.Grid && s->pDetailHolder->ActivePage() &&
        Page.Grid->Parent() == s->pDetailHolder->ActivePage())
        return Page.Grid;
    return s->dbgDetail;
}

}   // namespace SrvOrderLabourLines
