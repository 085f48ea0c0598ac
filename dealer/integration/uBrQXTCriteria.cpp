#include "dealer/integration/uBrQXTCriteria.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

TfBrQXTCriteria::~TfBrQXTCriteria() = default;

void TfBrQXTCriteria::FormShow(TObject *Sender)
{
    TfBaseBrowse::FormShow(Sender);
    prtDoSaveCds = false;
    if (!cdsMaster || !cdsMaster->Active()) return;
    try {
        // One record per criterion: a value that does not continue the line starts the next record.
        const bool wasReadOnly = cdsMaster->ReadOnly();
        cdsMaster->SetReadOnly(false);
        cdsMaster->DisableControls();
        for (const TDefaultValue &d : pblDefaultValues) {
            if (d.CdsIndex != 0) continue;
            if (!d.SameLine) {
                if (cdsMaster->State() == dsInsert) cdsMaster->Post();
                cdsMaster->Append();
            } else if (cdsMaster->State() != dsInsert) {
                continue;   // a continuation without a record started before it
            }
            if (TField *f = cdsMaster->FindField(d.FieldName)) {
                const bool ro = f->ReadOnly();
                f->SetReadOnly(false);
                f->SetValue(d.Value);
                f->SetReadOnly(ro);
            }
        }
        if (cdsMaster->State() == dsInsert) cdsMaster->Post();
        cdsMaster->MergeChangeLog();
        cdsMaster->First();
        cdsMaster->EnableControls();
        cdsMaster->SetReadOnly(wasReadOnly);
    } catch (const std::exception &e) {
        cdsMaster->EnableControls();
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBrQXTCriteria.FormShow"));
    }
}

// No menu node: its rows come only with a vehicle-data answer, which opens it with them.
CORVAN_DIALOG(TfBrQXTCriteria, "the vehicle criteria a vehicle-data answer lists, opened with that answer", R"~(
set self Caption="Критерии на автомобил (QXT)"
)~");
