// TfBase: copying another screen's document into this screen by a copy template (ProcessCopyData).
//
// A copy template maps, for pairs of a source dataset index and a target dataset index, source fields onto target
// fields (server query 291). The copy reads the source screen's datasets up to the largest source index of the map
// (S_QueryList of the source FormID), each through its own query from the server, the master by its Id and the
// others by their Master_Id (or by the caller's detail filter), and writes every row into the target dataset of
// each pair: the master's into the current target record (or a new one), the others into new records, posted one
// by one. Nothing goes to the server: the screen's save does.
//
// Before anything is written the template is checked against both screens: a source screen the catalogue does not
// know, a source field its query does not have, or a target dataset or field this screen does not have is said in a
// message and nothing is copied. A row that fails while it is written (a value its field cannot take) is logged
// with its dataset indexes and skipped; the rest of the copy goes on.
#include "base/forms/Base.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {
using base_helpers::editing;
using base_helpers::errorText;

constexpr int kCopyMap = 291;

// One row of a template's copy map.
struct TCopyMapRow {
    int SrcDsInd = 0;
    int TrgDsInd = 0;
    QString SrcFldName;
    QString TrgFldName;
};

// One source dataset: its index, the fields the map reads from it (in map order, as the read asks for them) and the
// rows read, each the values of those fields in that order.
struct TCopySource {
    int DsIndex = 0;
    QStringList Fields;
    QList<QList<Variant>> Rows;
};

// A template that does not fit the screens: said to the user and nothing is copied.
class ECopyTemplate : public Exception {
public:
    using Exception::Exception;
};

QList<QList<Variant>> rowsOf(const Variant &Rows)
{
    QList<QList<Variant>> out;
    if (!VarIsArray(Rows)) return out;
    for (int r = Rows.LowBound(); r <= Rows.HighBound(); ++r) {
        const Variant &row = Rows[r];
        QList<Variant> values;
        if (VarIsArray(row))
            for (int c = row.LowBound(); c <= row.HighBound(); ++c) values.append(row[c]);
        else
            values.append(row);
        out.append(values);
    }
    return out;
}

// The source rows of one dataset: the fields read through the query of the catalogue entry, under the filter; a
// filter on the base table's column is read once more on the query's own column of that name when the query names
// its table otherwise (an alias).
QList<QList<Variant>> readSource(const TFormData &Entry, const QStringList &Fields, const Variant &Filter,
                                 const QString &KeyField, const Variant &KeyValue, int SrcFormId, int DsIndex)
{
    Variant result;
    int count = DM->GetServerMethods()->RequestValue(Entry.SQL_ID, QString(), Fields.join(QLatin1Char(',')), Filter,
                                                     result, true);
    if (count < 0 && !KeyField.isEmpty())
        count = DM->GetServerMethods()->RequestValue(Entry.SQL_ID, QString(), Fields.join(QLatin1Char(',')),
                                                     FilterRows().Where(KeyField, QStringLiteral("="), KeyValue),
                                                     result, true);
    if (count < 0)
        throw ECopyTemplate(QStringLiteral("Данните на екран %1 (набор %2) не могат да бъдат прочетени с полетата "
                                           "на шаблона за копиране: %3.")
                                .arg(SrcFormId)
                                .arg(DsIndex)
                                .arg(Fields.join(QStringLiteral(", "))));
    return count > 0 ? rowsOf(result) : QList<QList<Variant>>();
}

// The position of a field in the list, without regard to case; -1 when it is not there.
int positionOf(const QStringList &List, const QString &Field)
{
    for (int i = 0; i < List.size(); ++i)
        if (List[i].trimmed().toUpper() == Field.trimmed().toUpper()) return i;
    return -1;
}
}   // namespace

bool TfBase::ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                             bool AlwaysAppend, Variant *DetailFilter)
{
    bool result = false;
    pblSelectorWithoutLike = true;
    pblInCopyData = true;
    // The controls of the target datasets are quiet during the copy: the lines', or the master's of a screen
    // without lines (each enabled again exactly once).
    QList<TWeak<TDataSet>> quiet;
    for (int i = pblUsedCDS.size() > 1 ? 1 : 0; i < pblUsedCDS.size(); ++i)
        if (TClientDataSet *ds = pblUsedCDS[i].CDS) {
            ds->DisableControls();
            quiet.append(TWeak<TDataSet>(ds));
        }
    try {
        if (!DM) Abort();
        if (TemplateId.trimmed().isEmpty()) throw ECopyTemplate(QStringLiteral("Избери шаблон за копиране!"));
        if (SrcDocId.trimmed().isEmpty()) throw ECopyTemplate(QStringLiteral("Изберете документ за копиране."));
        // The copy map.
        TIncClientDataSet *map = DM->CreateCDS(
            kCopyMap, FilterRows().Where(QStringLiteral("Master_Id"), QStringLiteral("="), Variant(TemplateId)),
            Variant::Null(), true, -1);
        if (!map) Abort();
        CreatedCDS.append(map);
        QList<TCopyMapRow> rows;
        int maxSrc = -1, maxTrg = -1;
        for (map->First(); !map->Eof(); map->Next()) {
            TCopyMapRow r;
            r.SrcDsInd = map->FieldByName(QStringLiteral("SrcDsInd"))->AsInteger();
            r.TrgDsInd = map->FieldByName(QStringLiteral("TrgDsInd"))->AsInteger();
            r.SrcFldName = map->FieldByName(QStringLiteral("SrcFldName"))->AsString().trimmed();
            r.TrgFldName = map->FieldByName(QStringLiteral("TrgFldName"))->AsString().trimmed();
            maxSrc = std::max(maxSrc, r.SrcDsInd);
            maxTrg = std::max(maxTrg, r.TrgDsInd);
            rows.append(r);
        }
        if (rows.isEmpty())
            throw ECopyTemplate(QStringLiteral("Шаблонът за копиране \"%1\" няма полета за копиране.").arg(TemplateId));

        // The source screen's datasets up to the largest source index of the map, in index order.
        Variant indexes;
        const Variant indexFilter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("Form_Id")), Variant(QStringLiteral("=")),
                                    Variant(SrcFormId), Variant(QStringLiteral("AND"))}),
                        VarArrayOf({Variant(QStringLiteral("Ds_Index")), Variant(QStringLiteral("<=")), Variant(maxSrc),
                                    Variant(QStringLiteral("ORDER BY Ds_Index"))})});
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_QueryList"), QStringLiteral("Ds_Index"),
                                                 indexFilter, indexes, true) <= 0)
            throw ECopyTemplate(
                QStringLiteral("Екранът %1, от който копира шаблонът за копиране, не е известен.").arg(SrcFormId));
        QList<TCopySource> sources;
        for (const QList<Variant> &row : rowsOf(indexes)) {
            TCopySource s;
            s.DsIndex = VarToIntDef(row.value(0), 0);
            for (const TCopyMapRow &m : rows)
                if (m.SrcDsInd == s.DsIndex) s.Fields.append(m.SrcFldName);
            sources.append(s);
        }
        for (const TCopyMapRow &m : rows) {
            bool known = false;
            for (const TCopySource &s : sources) known = known || s.DsIndex == m.SrcDsInd;
            if (!known)
                throw ECopyTemplate(QStringLiteral("Екран %1 няма набор от данни %2, от който копира шаблонът.")
                                        .arg(SrcFormId)
                                        .arg(m.SrcDsInd));
        }

        // The target side is checked before anything is read or written.
        for (const TCopyMapRow &m : rows) {
            TClientDataSet *target =
                m.TrgDsInd >= 0 && m.TrgDsInd < pblUsedCDS.size() ? pblUsedCDS[m.TrgDsInd].CDS : nullptr;
            if (!target || !target->Active())
                throw ECopyTemplate(
                    QStringLiteral("Екранът няма набор от данни %1, в който копира шаблонът.").arg(m.TrgDsInd));
            if (!target->FindField(m.TrgFldName))
                throw ECopyTemplate(QStringLiteral("Екранът няма поле \"%1\" (набор %2), в което копира шаблонът.")
                                        .arg(m.TrgFldName)
                                        .arg(m.TrgDsInd));
        }

        // The source rows.
        for (int i = 0; i < sources.size(); ++i) {
            TCopySource &s = sources[i];
            TFormData *entry = GetFromDataObject(QString::number(SrcFormId), s.DsIndex);
            if (!entry)
                throw ECopyTemplate(QStringLiteral("Екранът %1 (набор %2), от който копира шаблонът, не е известен.")
                                        .arg(SrcFormId)
                                        .arg(s.DsIndex));
            const QString table = entry->BaseTable.trimmed();
            auto qualified = [&table](const char *column) {
                const QString c = QString::fromLatin1(column);
                return table.isEmpty() ? c : table + QLatin1Char('.') + c;
            };
            if (i == 0) {
                if (s.Fields.isEmpty()) continue;   // the map takes nothing from the master
                s.Rows = readSource(
                    *entry, s.Fields, FilterRows().Where(qualified("Id"), QStringLiteral("="), Variant(SrcDocId)),
                    table.isEmpty() ? QString() : QStringLiteral("Id"), Variant(SrcDocId), SrcFormId, s.DsIndex);
            } else if (DetailFilter) {
                s.Rows = readSource(*entry, s.Fields, *DetailFilter, QString(), Variant(), SrcFormId, s.DsIndex);
            } else if (!s.Fields.isEmpty()) {
                s.Rows = readSource(*entry, s.Fields,
                                    FilterRows().Where(qualified("Master_Id"), QStringLiteral("="), Variant(SrcDocId)),
                                    table.isEmpty() ? QString() : QStringLiteral("Master_Id"), Variant(SrcDocId),
                                    SrcFormId, s.DsIndex);
            }
        }

        // Filling the target: each source dataset into each target dataset it maps to.
        try {
            for (int i = 0; i < sources.size(); ++i) {
                const TCopySource &s = sources[i];
                for (int t = 0; t <= maxTrg; ++t) {
                    QList<TCopyMapRow> pair;
                    for (const TCopyMapRow &m : rows)
                        if (m.SrcDsInd == s.DsIndex && m.TrgDsInd == t) pair.append(m);
                    if (pair.isEmpty() || s.Rows.isEmpty()) continue;
                    TClientDataSet *target = pblUsedCDS[t].CDS;
                    for (const QList<Variant> &row : s.Rows) {
                        try {
                            if (!editing(target->State())) {
                                if (i == 0 && !OnlyLines && !AlwaysAppend && sources.size() >= 2)
                                    target->Edit();
                                else
                                    target->Append();
                            }
                            // The screen's defaults of the dataset first; a mapped value wins over them.
                            for (const TDefaultValue &d : pblDefaultValues)
                                if (d.CdsIndex == t)
                                    if (TField *f = target->FindField(d.FieldName)) f->SetValue(d.Value);
                            for (const TCopyMapRow &m : pair) {
                                const int at = positionOf(s.Fields, m.SrcFldName);
                                if (at < 0 || at >= row.size())
                                    throw Exception(
                                        QStringLiteral("The source field %1 was not read").arg(m.SrcFldName));
                                if (!editing(target->State())) target->Edit();
                                target->FieldByName(m.TrgFldName)->SetValue(row[at]);
                            }
                            // Lines are posted one by one; the master stays in edit for the screen's save.
                            if (editing(target->State()) && t > 0) target->Post();
                        } catch (const std::exception &e) {
                            if (t > 0 && editing(target->State())) target->Cancel();
                            TELException(
                                errorText(e),
                                QStringLiteral("FillValuesToDataSet srcds : %1 trgds : %2").arg(s.DsIndex).arg(t));
                        }
                    }
                }
            }
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("fBase.FillValuesToDataSet"));
        }
        result = true;
    } catch (const ECopyTemplate &e) {
        TELException(e.Message(), QStringLiteral("TfBase.ProcessCopyData"));
        MessageDlgEx(QStringLiteral("Документът не е копиран. %1").arg(e.Message()), mtWarning, MsgButtons({mbOK}),
                     HelpContext());
    } catch (const EAbort &) {
        // No copy map: the copy ends quietly.
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBase.ProcessCopyData"));
    }
    pblInCopyData = false;
    pblSelectorWithoutLike = false;
    for (const TWeak<TDataSet> &ds : quiet)
        if (TDataSet *d = ds.get()) d->EnableControls();
    DestroyCreatedDataSets();
    return result;
}
