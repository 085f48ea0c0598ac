// The service order card's line groups and currency factor (uEdServiceOrder.h): the spread of each line group's
// wanted total over its part and labour lines, and the rate dialog that recomputes every line with the new factor.
#include "service/orders/uEdServiceOrder.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "sales/documents/SaleScreenCommands.h"
#include "sales/documents/uSaleCallculations.h"

#include <cmath>
#include <functional>

namespace {

constexpr int kPartLine = 1;

bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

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

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

QString messageOf(const char *Key)
{
    const QString key = QString::fromLatin1(Key);
    return MessageTextOr(key, BuiltInText(key));
}

// The groups' rows [id, TotalCost, Description] of a RequestValue answer asked with every row.
struct TGroup {
    QString id;
    double wanted = 0;
    QString description;
};

QList<TGroup> groupsOf(const Variant &Answer)
{
    QList<TGroup> out;
    if (!VarIsArray(Answer)) return out;
    for (int i = VarArrayLowBound(Answer); i <= VarArrayHighBound(Answer); ++i) {
        const Variant &row = Answer[i];
        if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 1) continue;
        const int low = VarArrayLowBound(row);
        const bool described = VarArrayHighBound(row) - low >= 2 && !row[low + 2].IsNull();
        out.append({VarToStr(row[low]).trimmed(), SafeFloatDef(row[low + 1], 0),
                    described ? VarToStr(row[low + 2]).trimmed() : QString()});
    }
    return out;
}

// A group's percent above a line's maximum discount, for a user who may not give more.
struct EOverMaxDiscount : Exception {
    EOverMaxDiscount(const QString &Group, const QString &LineNo, double Percent, double Max)
        : Exception(QStringLiteral("the group %1 needs %2% on line %3, above its maximum %4%")
                        .arg(Group, FloatToStr(Percent), LineNo, FloatToStr(Max))),
          group(Group), lineNo(LineNo), percent(Percent), max(Max)
    {}
    QString group, lineNo;
    double percent, max;
};

// The values of the lines a spread touches, kept by line Id the first time each is written, so that a refused
// spread gives every line its values back where it stands (no line is re-read or replaced).
class TLineValues {
public:
    void Keep(TDataSet *Lines)
    {
        const QString id = text(Lines, "Id");
        QHash<QString, QList<Variant>> &kept = m_kept[Lines];
        if (id.isEmpty() || kept.contains(id)) return;
        QList<Variant> values;
        for (TField *f : Lines->Fields()) values << f->Value();
        kept.insert(id, values);
        m_order[Lines] << id;
    }
    // Every kept line back to its values; the line handlers are silenced by the caller's flags.
    void Restore()
    {
        for (auto it = m_order.cbegin(); it != m_order.cend(); ++it) {
            TDataSet *lines = it.key();
            if (editing(lines)) lines->Cancel();
            const QHash<QString, QList<Variant>> &kept = m_kept[lines];
            for (const QString &id : it.value()) {
                if (!lines->Locate(QStringLiteral("Id"), Variant(id), {})) continue;
                const QList<Variant> &values = kept[id];
                bool changed = false;
                for (int i = 0; i < lines->FieldCount() && i < values.size(); ++i) {
                    TField *f = lines->Fields()[i];
                    if (f->FieldKind() != fkData || f->ReadOnly() || f->Value() == values[i]) continue;
                    if (!changed) lines->Edit();
                    changed = true;
                    f->SetValue(values[i]);
                }
                if (changed) lines->Post();
            }
        }
    }

private:
    QHash<TDataSet *, QHash<QString, QList<Variant>>> m_kept;
    QHash<TDataSet *, QStringList> m_order;
};

// A flag raised for a scope, restored at its end.
struct THold {
    explicit THold(bool &Flag) : flag(Flag), was(Flag) { flag = true; }
    ~THold() { flag = was; }
    bool &flag;
    bool was;
};

}   // namespace

void TfEdServiceOrder::CalcLinesDisc()
{
    TDataSet *parts = cdsDetail;
    QList<TDataSet *> sets;
    for (TDataSet *d : {parts, LabourLines()})
        if (d && d->Active() && d->FindField(QStringLiteral("LinesDscr_id")) && !sets.contains(d)) sets << d;
    const QString doc = text(cdsMaster, "Id");
    if (!DM || !DM->GetServerMethods() || sets.isEmpty() || doc.isEmpty()) return;
    QList<TGroup> groups;
    try {
        Variant answer;
        if (DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("D_ServiceOrderLinesDescription"), QStringLiteral("id,TotalCost,Description"),
                FilterRows()
                    .Where(QStringLiteral("D_ServiceOrderLinesDescription.Comp_Id"), QStringLiteral("="),
                           LocalData.CompanyID)
                    .And(QStringLiteral("D_ServiceOrderLinesDescription.Master_Id"), QStringLiteral("="), doc),
                answer, true) <= 0)
            return;
        groups = groupsOf(answer);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdServiceOrder.CalcLinesDisc");
        return;
    }
    if (groups.isEmpty()) return;

    ::Screen()->SetCursor(crHourGlass);
    // The walks go in storage order: a sort order of the grid is put aside for them.
    QHash<TDataSet *, QString> indexes;
    QHash<TDataSet *, QString> current;
    for (TDataSet *d : sets) {
        d->DisableControls();
        current.insert(d, text(d, "Id"));
        if (auto *cds = dynamic_cast<TClientDataSet *>(d); cds && !cds->IndexFieldNames().isEmpty()) {
            indexes.insert(d, cds->IndexFieldNames());
            cds->SetIndexFieldNames(QString());
        }
    }
    TLineValues kept;
    // The lines of a group, the part lines first.
    auto each = [&](const QString &id, const std::function<void(TDataSet *)> &step) {
        for (TDataSet *d : sets) {
            TField *group = d->FieldByName(QStringLiteral("LinesDscr_id"));
            for (d->First(); !d->Eof(); d->Next())
                if (group->AsString().trimmed() == id) step(d);
        }
    };
    auto set = [&kept](TDataSet *d, const char *field, double value) {
        if (editing(d)) d->Post();
        kept.Keep(d);
        d->Edit();
        d->FieldByName(QString::fromLatin1(field))->SetAsFloat(value);
        d->Post();
    };
    try {
        for (const TGroup &g : groups) {
            const QString &id = g.id;
            const double wanted = g.wanted;
            if (id.isEmpty()) continue;
            each(id, [&](TDataSet *d) { set(d, "LineDiscount", 0); });
            double total = 0;
            each(id, [&](TDataSet *d) { total += number(d, "TotalValue"); });
            if (total == 0) continue;
            const double percent = RoundUp((total - wanted) / total * 100.0, 4);
            if (percent == 0) continue;
            // No line is given more than its maximum discount, unless the user may exceed it.
            if (!LocalData.AllowOverMaxDiscount)
                each(id, [&](TDataSet *d) {
                    const double max = number(d, "MaxDiscount");
                    if (max != 0 && RoundUp(number(d, "LineDiscount") + percent, 4) > RoundUp(max, 4))
                        throw EOverMaxDiscount(g.description.isEmpty() ? id : g.description, text(d, "Line_No"),
                                               percent, max);
                });
            double after = 0;
            each(id, [&](TDataSet *d) {
                set(d, "LineDiscount", number(d, "LineDiscount") + percent);
                after += number(d, "TotalValue");
            });
            // The cents the percent leaves go to the group's first part line; labour lines never take them.
            if (std::fabs(after - wanted) < 0.0000001) continue;
            bool first = true;
            each(id, [&](TDataSet *d) {
                if (!first || d != parts || int(number(d, "Type")) != kPartLine) return;
                first = false;
                set(d, "LineDiscountAmount", number(d, "LineDiscountAmount") + after - wanted);
            });
        }
    } catch (const std::exception &e) {
        // Every group as it was: the lines the spread wrote get their values back, with their handlers silent.
        TELException(errorText(e), "TfEdServiceOrder.CalcLinesDisc");
        try {
            THold calc(pblInCalcField), change(pblInFieldChange), copy(pblInCopyData);
            kept.Restore();
        } catch (const std::exception &x) {
            TELException(errorText(x), "TfEdServiceOrder.CalcLinesDisc");
        }
        if (auto *over = dynamic_cast<const EOverMaxDiscount *>(&e))
            MessageDlgEx(Format(messageOf("err_LinesGroupOverMaxDiscount"),
                                {Variant(FloatToStr(over->percent)), Variant(over->group), Variant(over->lineNo),
                                 Variant(FloatToStr(over->max))}),
                         mtError, MsgButtons({mbOK}), HelpContext());
    }
    for (TDataSet *d : sets) {
        try {
            if (auto *cds = dynamic_cast<TClientDataSet *>(d); cds && indexes.contains(d))
                cds->SetIndexFieldNames(indexes.value(d));
            if (!current.value(d).isEmpty()) d->Locate(QStringLiteral("Id"), Variant(current.value(d)), {});
        } catch (const std::exception &e) {
            TELException(errorText(e), "TfEdServiceOrder.CalcLinesDisc");
        }
        d->EnableControls();
    }
    ::Screen()->SetCursor(crDefault);
}

void TfEdServiceOrder::acSetCurrencyFactorExecute(TObject *)
{
    // The dialog, the factor and the part lines' dataset (every line of it, parts and labour when it holds both).
    const double before = number(cdsMaster, "CurrencyFactor");
    SaleScreenCommands::SetCurrencyFactor(this);
    TDataSet *labour = LabourLines();
    const double factor = number(cdsMaster, "CurrencyFactor");
    if (!labour || labour == cdsDetail || !labour->Active() || labour->IsEmpty() || factor == before) return;
    // A labour page's lines with the same factor.
    try {
        const QString at = text(labour, "Id");
        labour->DisableControls();
        for (labour->First(); !labour->Eof(); labour->Next()) {
            if (!editing(labour)) labour->Edit();
            UpdateSaleUnitCost(cdsMaster, labour, pblInCalcField);
            CalcSaleTotalAmounts(cdsMaster, labour, pblInCalcField);
            labour->Post();
        }
        if (!at.isEmpty()) labour->Locate(QStringLiteral("Id"), Variant(at), {});
        labour->EnableControls();
    } catch (const std::exception &e) {
        labour->EnableControls();
        TELException(errorText(e), "TfEdServiceOrder.acSetCurrencyFactorExecute");
    }
}
