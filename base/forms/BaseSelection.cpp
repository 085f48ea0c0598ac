// Selection mode: a screen opened with a selection option hands the chosen record back to the screen, selector
// or dialog that owns it (acSelectExecute), and any screen receives chosen records into its fields and controls
// (ProcessSelectedRecords).
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"

namespace {
using base_helpers::editing;
using base_helpers::errorText;

void editIfNeeded(TDataSet *ds)
{
    if (editing(ds->State())) return;
    if (ds->IsEmpty())
        ds->Append();   // an empty dataset has no record to edit
    else
        ds->Edit();
}

constexpr std::initializer_list<ShowOption> selectionOptions = {so_SelectSingle, so_SelectMulty, so_SelectNew,
                                                                so_SelectPreview, so_SelectEdit};
}

void TfBase::acSelectExecute(TObject *)
{
    try {
        if (pblShowOption.ContainsAny(selectionOptions)) {
            // An empty list offers no record: nothing is handed over (the caller's fields keep their values) and
            // the list stays open for another search, a new record or Escape.
            TClientDataSet *shown = pblUsedCDS.value(0).CDS;
            if (!shown || !shown->Active() || (shown->IsEmpty() && !editing(shown->State()))) return;
            // The first record line is the template the opener asked for: its values come from the current record.
            if (!pblSelectedRecords.isEmpty()) {
                TClientDataSet *master = pblUsedCDS.value(0).CDS;
                for (TFieldSet &fs : pblSelectedRecords.first()) {
                    TField *f =
                        master && master->Active() && !master->IsEmpty() ? master->FindField(fs.FieldName) : nullptr;
                    if (fs.FieldName == QLatin1String("#TABLENAME#"))
                        fs.FieldValue = Variant(pblUsedCDS.value(fs.CDSIndex).ProviderName);
                    else
                        fs.FieldValue = f ? f->Value() : Variant::Null();
                }
            }
            if (pblShowOption.Contains(so_SelectSingle))
                while (pblSelectedRecords.size() > 1) pblSelectedRecords.removeLast();
            // The further record lines are the marked rows, which the list bases fill before this step; they go
            // to the opener as they are.
            SetModalResult(mrOk);
            TComponent *owner = Owner();
            if (auto *base = Supports<IBaseIntf>(owner))
                base->ProcessSelectedRecords(pblSelectedRecords, pblShowOption, pblSelectWithoutClose);
            else if (auto *user = Supports<IUsingSelectorIntf>(owner))
                user->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
            else if (auto *process = Supports<IProcessRecordIntf>(owner))
                process->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
        } else {
            pblSelectedRecords.clear();
            SetModalResult(mrCancel);
        }
        if (!pblSelectWithoutClose) {
            // A modal chooser ends its loop with OK; a window of its own closes.
            SetModalResult(mrOk);
            if (!Modal()) Close();
        }
    } catch (const std::exception &e) {
        pblSelectedRecords.clear();
        TELException(errorText(e), "TfBase.acSelectExecute");
        SetModalResult(mrCancel);
    }
}

bool TfBase::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                    bool inSelectWithoutClose)
{
    bool result = true;
    const bool keptInFieldChange = pblInFieldChange;
    pblInFieldChange = true;
    TSelectionList records = inSelectedRecords;
    TDataSet *target = nullptr;
    try {
        // Typed text of the focused editor reaches its field first.
        TWinControl *active = ActiveControl();
        auto commit = [](TField *f, const QString &text) {
            if (!f || !f->IsNull()) return;
            editIfNeeded(f->DataSet());
            f->SetAsString(text);
        };
        if (auto *e = dynamic_cast<TDBEdit *>(active))
            commit(e->Field(), e->Text());
        else if (auto *m = dynamic_cast<TDBMemo *>(active))
            commit(m->Field(), m->Text());
        else if (auto *s = dynamic_cast<TSelectorEdit *>(active)) {
            // A look-up editor in a grid cell gives the focus back to its grid before the values arrive.
            if (TWinControl *parent = s->Parent(); parent && parent->CanFocus()) SetActiveControl(parent);
        }

        // Every line is read at the field positions of the first; a shorter line is refused.
        const int width = records.isEmpty() ? 0 : int(records.first().size());
        for (int i = 1; i < records.size(); ++i)
            if (records[i].size() < width)
                throw Exception(QStringLiteral("The chosen record %1 has fewer values than the first").arg(i + 1));
        // Controls take the values of all records, joined by "|".
        for (int pos = 0; pos < width; ++pos) {
            TComponent *control = records.first()[pos].cdsControl;
            if (!control) continue;
            QStringList joined;
            for (const TRecordLine &line : records) joined << VarToStr(line[pos].FieldValue);
            if (auto *box = dynamic_cast<TCustomComboBox *>(control))
                box->SetText(joined.join(QLatin1Char('|')));
            else if (auto *edit = dynamic_cast<TCustomEdit *>(control))
                edit->SetText(joined.join(QLatin1Char('|')));
        }
        // Values without a target field or control go into the master's field of their name.
        for (TRecordLine &line : records)
            for (TFieldSet &fs : line)
                if (!fs.cdsField && !fs.cdsControl)
                    fs.cdsField = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(fs.FieldName) : nullptr;

        if (!records.isEmpty() && !records.first().isEmpty() && records.first().first().cdsField)
            target = records.first().first().cdsField->DataSet();
        if (target) target->DisableControls();
        for (int n = 0; n < records.size(); ++n) {
            const TRecordLine &line = records[n];
            Screen()->SetCursor(crHourGlass);
            try {
                if (target) {
                    auto *grid = dynamic_cast<TwwDBGrid *>(ActiveControl());
                    const bool detail = !line.isEmpty() && line.first().CDSIndex > 0;
                    if (inShowOption.Contains(so_InsertInNewLine)) {
                        if (!editing(target->State())) target->Append();
                    } else if ((detail || pblAppendMasterFromSelector) && !editing(target->State()) && grid) {
                        target->Append();
                    } else if (inShowOption.Contains(so_SelectSingle)) {
                        editIfNeeded(target);
                    } else if (!editing(target->State())) {
                        TField *selected = grid ? grid->SelectedField() : nullptr;
                        if (n == 0 && selected && !selected->AsString().isEmpty())
                            editIfNeeded(target);
                        else
                            target->Append();
                    }
                }
                for (const TFieldSet &fs : line) {
                    if (!fs.cdsField) continue;
                    try {
                        editIfNeeded(fs.cdsField->DataSet());
                        fs.cdsField->SetValue(fs.FieldValue);
                        if (fs.Called && fs.cdsField->OnChange)
                            for (const TChangeFields &c : pblUsedCDS.value(fs.CDSIndex).ChangeFields)
                                if (c.Field && c.Field->FieldName() == fs.cdsField->FieldName()) {
                                    if (c.OldOnChange) {
                                        pblInFieldChange = false;
                                        struct TBack {
                                            bool &Flag;
                                            ~TBack() { Flag = true; }
                                        } back{pblInFieldChange};
                                        c.OldOnChange(fs.cdsField);
                                    }
                                    break;
                                }
                    } catch (const std::exception &e) {
                        result = false;
                        TELException(errorText(e), "TfBase.ProcessSelectedRecords");
                    }
                }
                const bool keepEditing =
                    inShowOption.ContainsAny({so_SelectSingle, so_SelectNew}) && !inSelectWithoutClose;
                if (target && !keepEditing) {
                    editIfNeeded(target);
                    target->Post();
                }
            } catch (const std::exception &e) {
                Screen()->SetCursor(crDefault);
                result = false;
                if (target && !inShowOption.Contains(so_SelectSingle) && editing(target->State())) target->Cancel();
                TELException(errorText(e), "TfBase.ProcessSelectedRecords");
            }
            Screen()->SetCursor(crDefault);
        }
    } catch (const std::exception &e) {
        result = false;
        TELException(errorText(e), "TfBase.ProcessSelectedRecords");
    }
    if (target) target->EnableControls();
    pblInFieldChange = keptInFieldChange;
    return result;
}

int TfBase::SetSelectorAction(TField *Sender)
{
    if (!Sender) return 1;
    const bool readOnly = Sender->ReadOnly() || (Sender->Tag() & ftbReadOnly);
    return readOnly && (Sender->Tag() & ftbSelector) ? -1 : 1;
}

void TfBase::SetDependantSelectorField(TObject *Sender, TSelector *Selector)
{
    auto *field = dynamic_cast<TField *>(Sender);
    if (!field) return;
    const TFieldNotifyEvent handler(this, &TfBase::DependantSelectorFieldOnChange);
    if (field->OnChange == handler) return;
    TSelectorDependantField entry;
    entry.Field = field;
    entry.OldOnChange = field->OnChange;
    entry.DependantSelector = Selector;
    SelectorDependantFields.append(entry);
    field->OnChange = handler;
}

// A field a selector's conditions read changed: each selector that depends on it checks the fields it fills,
// then the field's own earlier handler runs.
void TfBase::DependantSelectorFieldOnChange(TField *Sender)
{
    try {
        const TSelectorDependantFields entries = SelectorDependantFields;
        const TFieldNotifyEvent self(this, &TfBase::DependantSelectorFieldOnChange);
        for (const TSelectorDependantField &d : entries) {
            if (d.Field != Sender) continue;
            if (!pblInFieldChange && d.DependantSelector) {
                pblInFieldChange = true;
                struct TBack {
                    bool &Flag;
                    ~TBack() { Flag = false; }
                } back{pblInFieldChange};
                d.DependantSelector->ModifySelectorFieldsIfChanged(Sender);
            }
            if (d.OldOnChange && !(d.OldOnChange == self)) d.OldOnChange(Sender);
        }
    } catch (const std::exception &e) {
        throw TELException(errorText(e), "fBase.DependantSelectorFieldOnChange");
    }
}
