// TfBaseEdit: operation templates and copy templates.
//
// An operation template is a named set of field values of a screen: the values of the fields flagged for copying
// (bit 0x4 of the field's Tag) of the records of the screen's datasets, kept on the server as a header (query 276)
// and one row per value (query 277: dataset index, record number, field name and the value in the column of the
// field's kind). Storing writes the rows of the flagged fields; loading fills the records of the same screen again,
// a new record for each record number. The user chooses a template in the template list (2090) and names a new one
// in TfSaveOperationTemplate. A copy template copies another screen's document into this one through the copy
// dialog (TfCopyDocument) and the root screen's ProcessCopyData.
#include "base/forms/BaseEdit.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/Selectors.h"
#include "base/forms/TemplateValues.h"
#include "base/forms/uCopyDocument.h"
#include "base/forms/uSaveOperationTemplate.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

constexpr int kTemplateHeaders = 276;
constexpr int kTemplateValues = 277;
constexpr int kTemplateList = 2090;

// The raising of a refused apply: the server's first reason, or a general one.
void raiseRefusedApply(TClientDataSet *Rows, const QString &What)
{
    const TApplyResult r = Rows->LastApplyResult();
    const QString reason = r.Errors.isEmpty() ? QStringLiteral("the server refused the changes") : r.Errors.first();
    throw Exception(QStringLiteral("%1: %2").arg(What, reason));
}

// Enables the controls of a dataset again at the end of the scope (when it still exists).
class TControlsDisabled {
public:
    explicit TControlsDisabled(TDataSet *DataSet) : m_ds(DataSet)
    {
        if (DataSet) DataSet->DisableControls();
    }
    ~TControlsDisabled()
    {
        if (TDataSet *ds = m_ds.get()) ds->EnableControls();
    }
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    TWeak<TDataSet> m_ds;
};
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// One dataset

void TfBaseEdit::SaveOperationTemplateDataSet(TDataSet *DataSet, int DsIndex, bool CurrentRecordOnly,
                                              const QString &TemplateId)
{
    if (!DataSet || !DataSet->Active() || !DM) return;
    TIncClientDataSet *rows = DM->CreateCDS(
        kTemplateValues, FilterRows().Where(QStringLiteral("Master_Id"), QStringLiteral("="), Variant(TemplateId)),
        Variant::Null(), true, -1);
    if (!rows) throw Exception(QStringLiteral("The template's values cannot be opened"));
    CreatedCDS.append(rows);
    QList<TField *> flagged;
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        if (DataSet->Fields()[i]->Tag() & ftbCopyField) flagged.append(DataSet->Fields()[i]);

    auto storeRecord = [&](int LineNo) {
        for (TField *f : flagged) {
            const QString column = TemplateValueColumn(f->DataType());
            if (column.isEmpty()) continue;   // Boolean, currency, memo, blob ...: not kept
            rows->Append();
            rows->FieldByName(QStringLiteral("Master_Id"))->SetAsString(TemplateId);
            rows->FieldByName(QStringLiteral("Id"))->SetAsString(CreateUniqueID());
            rows->FieldByName(QStringLiteral("Comp_Id"))->SetAsString(LocalData.CompanyID);
            rows->FieldByName(QStringLiteral("DsIndex"))->SetAsInteger(DsIndex);
            rows->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(LineNo);
            rows->FieldByName(QStringLiteral("FldName"))->SetAsString(f->FieldName());
            rows->FieldByName(column)->SetValue(f->Value());
            rows->Post();
        }
    };
    if (CurrentRecordOnly || editing(DataSet->State())) {
        // The current record as it stands (a record being edited is not posted by walking away from it).
        if (!DataSet->IsEmpty() || editing(DataSet->State())) storeRecord(0);
    } else {
        // Every record, numbered from 0; the dataset's own position comes back afterwards.
        const TBookmark kept = DataSet->GetBookmark();
        const TControlsDisabled quiet(DataSet);
        int lineNo = 0;
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) storeRecord(lineNo++);
        if (DataSet->BookmarkValid(kept)) DataSet->GotoBookmark(kept);
    }
    if (rows->ApplyUpdates(-1) != 0) raiseRefusedApply(rows, QStringLiteral("The template's values were not stored"));
    rows->Close();
}

void TfBaseEdit::LoadOperationTemplateDataSet(TDataSet *DataSet, int DsIndex, const QString &TemplateId)
{
    if (!DataSet || !DataSet->Active() || !DM) return;
    TIncClientDataSet *rows =
        DM->CreateCDS(kTemplateValues,
                      FilterRows()
                          .Where(QStringLiteral("Master_Id"), QStringLiteral("="), Variant(TemplateId))
                          .And(QStringLiteral("DsIndex"), QStringLiteral("="), Variant(DsIndex)),
                      Variant::Null(), true, -1);
    if (!rows) Abort();
    CreatedCDS.append(rows);
    const TDetachedChangeHandlers detached(DataSet);
    rows->First();
    if (rows->Eof()) return;
    TField *lineField = rows->FieldByName(QStringLiteral("Line_No"));
    TField *nameField = rows->FieldByName(QStringLiteral("FldName"));
    int lineNo = lineField->AsInteger();
    if (!editing(DataSet->State())) DataSet->Append();
    for (; !rows->Eof(); rows->Next()) {
        if (lineField->AsInteger() != lineNo) {
            DataSet->Post();
            lineNo = lineField->AsInteger();
            DataSet->Append();
        }
        TField *target = DataSet->FindField(nameField->AsString());
        if (!target) continue;   // a field the screen no longer has
        const QString column = TemplateValueColumn(target->DataType());
        if (column.isEmpty()) continue;
        target->SetValue(rows->FieldByName(column)->Value());
    }
    DataSet->Post();
}

// ---------------------------------------------------------------------------------------------------------------
// Which datasets take part: the edit base stores and loads the master, all its records

void TfBaseEdit::LoadOperationTemplateDataSets(const QString &TemplateId)
{
    LoadOperationTemplateDataSet(cdsMaster, 0, TemplateId);
}

void TfBaseEdit::SaveOperationTemplateDataSets(const QString &TemplateId, bool)
{
    SaveOperationTemplateDataSet(cdsMaster, 0, false, TemplateId);
}

// ---------------------------------------------------------------------------------------------------------------
// The user's commands

void TfBaseEdit::acLoadOperationTemplateExecute(TObject *)
{
    const bool keptInFieldChange = pblInFieldChange;
    pblInFieldChange = true;
    if (cdsMaster) cdsMaster->DisableControls();
    try {
        bool inSelector = false;
        TSelectionList selected;
        TShowOption options;
        options.Include(so_SelectSingle);
        options.Include(so_AllowDelete);
        GetControlSelector(kTemplateList, QStringLiteral("Id"), Variant::Null(),
                           FilterRows().Where(QStringLiteral("Form_Id"), QStringLiteral("="), Variant(pblForm_Id)),
                           true, {acLoadOperationTemplate.get()}, inSelector, selected, true, options, {}, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBaseEdit.acLoadOperationTemplateExecute"));
    }
    pblInFieldChange = keptInFieldChange;
    if (cdsMaster) cdsMaster->EnableControls();
    DestroyCreatedDataSets();
}

void TfBaseEdit::DoLoadOperationTemplate(const QString &TemplateId)
{
    const bool keptInFieldChange = pblInFieldChange;
    pblInFieldChange = false;
    if (cdsMaster) cdsMaster->DisableControls();
    try {
        LoadOperationTemplateDataSets(TemplateId);
    } catch (const std::exception &e) {
        if (!dynamic_cast<const EAbort *>(&e))
            TELException(errorText(e), QStringLiteral("TfBaseEdit.DoLoadOperationTemplate"));
    }
    pblInFieldChange = keptInFieldChange;
    if (cdsMaster) cdsMaster->EnableControls();
    DestroyCreatedDataSets();
}

bool TfBaseEdit::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                        bool inSelectWithoutClose)
{
    const bool isTemplate = !inSelectedRecords.isEmpty() && !inSelectedRecords.first().isEmpty() &&
        acLoadOperationTemplate && inSelectedRecords.first().first().cdsControl == acLoadOperationTemplate.get();
    if (!isTemplate) return TfBase::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectWithoutClose);
    // The template chosen in the list: its values fill the screen, its field handlers quiet meanwhile.
    const QString templateId = VarToStr(inSelectedRecords.first().first().FieldValue);
    const bool keptInFieldChange = pblInFieldChange;
    pblInFieldChange = true;
    if (cdsMaster) cdsMaster->DisableControls();
    try {
        LoadOperationTemplateDataSets(templateId);
    } catch (const std::exception &e) {
        if (!dynamic_cast<const EAbort *>(&e))
            TELException(errorText(e), QStringLiteral("TfBaseEdit.ProcessSelectedRecords"));
    }
    pblInFieldChange = keptInFieldChange;
    if (cdsMaster) cdsMaster->EnableControls();
    DestroyCreatedDataSets();
    UpdateActionState();
    return true;
}

void TfBaseEdit::acSaveOperationTemplateExecute(TObject *)
{
    // Unsaved changes are saved first, when the user agrees.
    for (int i = 0; i < pblUsedCDS.size(); ++i) {
        TClientDataSet *ds = pblUsedCDS[i].CDS;
        if (!ds || !ds->Active() || (!editing(ds->State()) && ds->ChangeCount() == 0)) continue;
        if (MessageDlgEx(messageText("err_SaveBeforePostQuestion",
                                     QStringLiteral("Записът трябва да бъде съхранен. Желаете ли да продължите?")),
                         mtConfirmation, MsgButtons({mbOK, mbCancel}), HelpContext()) != mrOk)
            return;
        acSave->Execute();
    }
    if (!QueryToSaveBeforeToDo()) return;
    if (cdsMaster) cdsMaster->DisableControls();
    try {
        auto *dialog = New<TfSaveOperationTemplate>(this);
        const TWeak<TfSaveOperationTemplate> alive(dialog);
        if (pblUsedCDS.size() <= 1) {
            dialog->cbxCopyOnlyLines->SetVisible(false);
            dialog->cbxCopyOnlyLines->SetChecked(false);
        }
        const TModalResult answer = dialog->ShowModal();
        const QString name = alive ? alive->edTemplateName->Text().trimmed() : QString();
        const bool onlyLines = alive && alive->cbxCopyOnlyLines->Checked();
        if (answer == mrOk) {
            if (name.isEmpty()) {
                // A template without a name could never be told apart in the list: nothing is stored.
                MessageDlgEx(QStringLiteral("Въведете име на шаблона."), mtWarning, MsgButtons({mbOK}), HelpContext());
            } else {
                TIncClientDataSet *headers = DM
                    ? DM->CreateCDS(
                          kTemplateHeaders,
                          FilterRows().Where(QStringLiteral("Form_Id"), QStringLiteral("="), Variant(pblForm_Id)),
                          Variant::Null(), true, -1)
                    : nullptr;
                if (!headers) throw Exception(QStringLiteral("The templates cannot be opened"));
                CreatedCDS.append(headers);
                const QString id = CreateUniqueID();
                headers->Append();
                headers->FieldByName(QStringLiteral("Description"))->SetAsString(name);
                headers->FieldByName(QStringLiteral("Form_Id"))->SetAsInteger(pblForm_Id);
                headers->FieldByName(QStringLiteral("Id"))->SetAsString(id);
                headers->FieldByName(QStringLiteral("Comp_Id"))->SetAsString(LocalData.CompanyID);
                headers->Post();
                if (headers->ApplyUpdates(-1) != 0)
                    raiseRefusedApply(headers, QStringLiteral("The template was not stored"));
                headers->Close();
                SaveOperationTemplateDataSets(id, onlyLines);
                MessageDlgEx(QStringLiteral("Записването приключи успешно"), mtInformation, MsgButtons({mbOK}),
                             HelpContext());
            }
        }
        if (alive) alive->Release();
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        TELException(text, QStringLiteral("TfBaseEdit.acSaveOperationTemplateExecute"));
        MessageDlgEx(QStringLiteral("Шаблонът не е записан: %1").arg(text), mtError, MsgButtons({mbOK}), HelpContext());
    }
    if (cdsMaster) cdsMaster->EnableControls();
    DestroyCreatedDataSets();
}

void TfBaseEdit::acLoadCopyTemplateExecute(TObject *)
{
    try {
        auto *dialog = New<TfCopyDocument>(this);
        dialog->pblTrgFormId = pblForm_Id;
        dialog->DoShowForm();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBaseEdit.acLoadCopyTemplateExecute"));
    }
}
