// Import lookups: a lookup item of a definition reads a table, a numbered query or an SQL text of the server under
// a filter of the row's values and appends what it found to the line (ExecImportSelector, AddAdvFilter).
#include "base/exchange/uImportUtils.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/ImportInternal.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

using namespace ImportInternal;

namespace {

QString messageOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

TrdmCorvanClient *server()
{
    if (!DM || !DM->GetServerMethods()) throw Exception(QStringLiteral("Няма връзка със сървъра на приложението."));
    return DM->GetServerMethods();
}

// The names of a comma list; none for an empty text.
QStringList namesOf(const QString &List)
{
    return List.isEmpty() ? QStringList() : List.split(QLatin1Char(','));
}

// One line per filter row: the field's caption in the query's field descriptions (its name without a table prefix
// when there is none), the operator and the value.
QString describeFilter(const Variant &Filter, int QueryId)
{
    QString out;
    if (!Filter.IsArray()) return out;
    for (int i = 0; i < Filter.Count(); ++i) {
        const Variant &row = Filter[Filter.LowBound() + i];
        if (!row.IsArray() || row.Count() < 3) continue;
        const int lo = row.LowBound();
        const QString field = VarToStr(row[lo]);
        const qsizetype dot = field.indexOf(QLatin1Char('.'));
        const QString name = dot >= 0 ? field.mid(dot + 1) : field;
        QString caption = name;
        try {
            Variant value;
            const Variant filter = FilterRows()
                                       .Where(QStringLiteral("S_FIELDLIST.SQL_ID"), QStringLiteral("="), QueryId)
                                       .And(QStringLiteral("S_FIELDLIST.FIELDNAME"), QStringLiteral("="), name);
            if (server()->RequestValue(0, QStringLiteral("S_FIELDLIST"), QStringLiteral("CAPTION"), filter, value,
                                       false) == 1) {
                const Variant c = value.IsArray() ? value[value.LowBound()] : value;
                caption = VarToStr(c);
            }
        } catch (const std::exception &) {
            // The field's name stands for a caption that cannot be read.
        }
        QString valueText;
        try {
            valueText = VarToStr(row[lo + 2]);
        } catch (const std::exception &) {}
        out += caption + VarToStr(row[lo + 1]) + valueText + kCRLF;
    }
    return out;
}

// A failed lookup is said to the progress window's message log and written to the import log, only while the
// window is there.
void report(const QString &Error, int RowNo, const Variant &Filter, int QueryId)
{
    if (!HasImportMessageSink()) return;
    const QString msg = Error + kCRLF + QStringLiteral("Ред No: ") + QString::number(RowNo - 1) + kCRLF +
        QStringLiteral("Филтър: ") + describeFilter(Filter, QueryId);
    reportMessage(-1, msg);
    uImportUtils::ImportLogError(msg, QStringLiteral("ExecImportSelector"));
}

}   // namespace

bool ImportInternal::addCondition(Variant &Filter, const QList<TLookupCond> &Conds, QString &Error)
{
    try {
        TVariantArray rows;
        for (const TLookupCond &c : Conds) {
            if (c.Blank) continue;
            const int type = StrToInt(c.Type.trimmed());
            const Variant value = VarAsType(Variant(c.Value), TVarType(type));
            if (!rows.isEmpty()) {
                Variant &last = rows.last();
                last[last.LowBound() + 3] = Variant(QStringLiteral("AND"));
            }
            rows.append(Variant(TVariantArray{Variant(c.Field), Variant(c.Operator), value, Variant(c.Joiner)}));
        }
        if (rows.isEmpty()) return true;
        Filter = GetAllFilter(Filter, Variant(rows));
        return true;
    } catch (const std::exception &e) {
        Error = messageOf(e);
        return false;
    }
}

void AddAdvFilter(Variant &Filter, const QString &Text, const QString &, const QString &, void *)
{
    if (Text.trimmed().isEmpty()) return;
    QList<TLookupCond> conds;
    for (const QString &c : Text.split(QStringLiteral("##"))) {
        const QStringList p = c.split(QLatin1Char('|'));
        conds << TLookupCond{p.value(0), p.value(1), p.value(2), p.value(3), p.value(4), false};
    }
    QString error;
    if (!addCondition(Filter, conds, error)) TELException(error, QStringLiteral("uClientUtils.AddAdvFilter"));
}

bool ImportInternal::execLookup(const TLookup &Lookup, TImportFilter *Filter, TImportLine &Line, int RowNo,
                                const QList<TLookup> &Defaults)
{
    const TDescrItem &item = Lookup.Item;
    Variant filter = Variant::Null();
    int query = 0;
    try {
        query = StrToIntDef(item.part(6).trimmed(), 0);
        const QString table = item.part(7);
        const QStringList links = item.part(5).split(QLatin1Char(';'));
        const QString requestFields = Filter->LinkFieldsDescr->Values(links.value(0));
        const QStringList targets = namesOf(Filter->LinkFieldsDescr->Values(links.value(1)));
        if (namesOf(requestFields).size() != targets.size()) throw Exception(text("err_SelectorDescr"));
        // Each condition is a value bound to its row of the filter; a value that does not convert to its type fails
        // the lookup rather than leaving its condition out (which would widen what the lookup finds).
        for (const TLookupCond &c : Lookup.Conds) {
            QString error;
            if (!addCondition(filter, {c}, error)) throw Exception(error);
        }
        Variant values;
        const int n = server()->RequestValue(query, table, requestFields, filter, values, false);
        const bool force = n > 1 && option(Filter, QStringLiteral("FORCE_SELECT")) == QString::number(query);
        if (n == 1 || force) {
            for (int i = 0; i < targets.size(); ++i) {
                TImportCell cell;
                cell.FldName = targets.at(i);
                cell.IsUnique = item.part(1) == QLatin1String("1");
                cell.Merge = false;
                cell.FldData =
                    values.IsArray() ? (i < values.Count() ? values[values.LowBound() + i] : Variant::Null()) : values;
                Line.append(cell);
            }
            return true;
        }
        const int fallback = StrToIntDef(item.part(4).trimmed(), 1);
        if (fallback >= 1 && fallback <= Defaults.size() && !Defaults.at(fallback - 1).Empty)
            return execLookup(Defaults.at(fallback - 1), Filter, Line, RowNo, {});
        if (option(Filter, QStringLiteral("SKIP_INVALID_ROWS")) == QLatin1String("1")) {
            report(text("err_RecNotFound"), RowNo, filter, query);
            return false;
        }
        throw Exception(n > 1 ? text("err_SelectorMultiRec") : text("err_RecNotFound"));
    } catch (const std::exception &e) {
        report(messageOf(e), RowNo, filter, query);
        return false;
    }
}

bool ExecImportSelector(const QString &Description, TImportFilter *ImpFilter, TImportLine &Line, int RowNo,
                        const QString &DefaultList)
{
    if (!ImpFilter) return false;
    const TDescrItem item = parseDescrItem(Description);
    const TLookup lookup{item, parseConds(item.part(8))};
    // The fallbacks: the items of the default list, counted from 1 (an empty item is no fallback).
    QList<TLookup> defaults;
    if (!DefaultList.isEmpty()) {
        for (const QString &d : DefaultList.split(QStringLiteral("##"))) {
            const TDescrItem di = parseDescrItem(d);
            defaults << TLookup{di, parseConds(di.part(8)), d.trimmed().isEmpty()};
        }
    }
    return execLookup(lookup, ImpFilter, Line, RowNo, defaults);
}
