// Copy as new: the record on screen becomes the template of a new one. The copyable fields (the CopyField flag of
// the server's field descriptions) of the master's current record, and of every record of the line datasets a
// document screen adds (SetCopyInfo), are read first, then written into new records; the master's new record
// stays in insert state for the user, new lines are posted.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "base/utils/ErrLogUtils.h"

namespace {
using base_helpers::errorText;

Variant valuesOf(TDataSet *ds, const QStringList &names)
{
    TVariantArray row;
    row.reserve(names.size());
    for (const QString &n : names) row.append(ds->FieldByName(n)->Value());
    return Variant(row);
}

void writeValues(TDataSet *ds, const QStringList &names, const Variant &row)
{
    const int lo = VarArrayLowBound(row);
    for (int i = 0; i < names.size(); ++i) ds->FieldByName(names[i])->SetValue(row[lo + i]);
}
}

void TfBase::SetCopyInfo(TCopyInfoSet &lcCopyInfo)
{
    lcCopyInfo = {TCopyInfo{cdsMaster, false, QString()}};
}

void TfBase::acCopyNewExecute(TObject *)
{
    Screen()->SetCursor(crHourGlass);
    try {
        TCopyInfoSet info;
        SetCopyInfo(info);
        QList<Variant> values;
        QList<QStringList> names;
        for (TCopyInfo &c : info) {
            QStringList fields;
            if (c.CDS && c.CDS->Active())
                for (TField *f : c.CDS->Fields())
                    if (f->FieldKind() == fkData && (f->Tag() & ftbCopyField)) fields << f->FieldName();
            c.FieldsToCopy = fields.join(QLatin1Char(';'));
            names.append(fields);
            if (c.FieldsToCopy.trimmed().isEmpty()) {
                values.append(Variant::Null());
            } else if (c.CopyAllRecords) {
                TVariantArray rows;
                rows.reserve(c.CDS->RecordCount());
                for (c.CDS->First(); !c.CDS->Eof(); c.CDS->Next()) rows.append(valuesOf(c.CDS, fields));
                values.append(Variant(rows));
            } else {
                values.append(valuesOf(c.CDS, fields));
            }
        }
        Application()->ProcessMessages();
        for (int i = 0; i < info.size(); ++i) {
            if (VarIsNull(values[i])) continue;
            TClientDataSet *ds = info[i].CDS;
            const bool keptInFieldChange = pblInFieldChange;
            if (!info[i].CopyAllRecords) {
                ds->Insert();   // fills the default values; the copied values then overwrite theirs
                pblInFieldChange = true;
                try {
                    writeValues(ds, names[i], values[i]);
                } catch (...) {
                    pblInFieldChange = keptInFieldChange;
                    throw;
                }
                pblInFieldChange = keptInFieldChange;
                continue;
            }
            // Lines: posted one by one with the fields' change handlers off, put back whatever happens.
            QList<QPair<TField *, TFieldNotifyEvent>> handlers;
            for (TField *f : ds->Fields())
                if (f->OnChange) {
                    handlers.append({f, f->OnChange});
                    f->OnChange = nullptr;
                }
            ds->DisableControls();
            struct TRestore {
                TDataSet *DS;
                QList<QPair<TField *, TFieldNotifyEvent>> &Handlers;
                bool &InFieldChange;
                bool Kept;
                ~TRestore()
                {
                    InFieldChange = Kept;
                    for (auto &h : Handlers) h.first->OnChange = h.second;
                    DS->EnableControls();
                }
            } restore{ds, handlers, pblInFieldChange, keptInFieldChange};
            const Variant &rows = values[i];
            for (int r = VarArrayLowBound(rows); r <= VarArrayHighBound(rows); ++r) {
                ds->Insert();
                pblInFieldChange = true;
                writeValues(ds, names[i], rows[r]);
                pblInFieldChange = keptInFieldChange;
                ds->Post();
            }
        }
        acReCalcDocumentExecute(this);
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        throw TELException(errorText(e), "TfBase.acCopyNewExecute");
    }
    Screen()->SetCursor(crDefault);
}
