/*
 * Carries dataset events out to data-aware controls and typed text back. A source registers with
 * one dataset, mirrors its state (inactive while disabled) and passes events to its links. A link
 * turns the state into active and editing flags, and the other events into virtual calls. The
 * field link looks up one field by name and holds the control's uncommitted text until
 * deUpdateRecord writes it. State and field-list events get through an inactive source; the others
 * stop there.
 */
#include "platform/data/DataSource.h"

// ---- TDataSource ---------------------------------------------------------------------------------------------

TDataSource::~TDataSource()
{
    if (m_dataSet) {
        m_dataSet->RemoveDataSource(this);
        RemoveFreeNotification(m_dataSet);
        m_dataSet = nullptr;
    }
    const auto links = m_links;
    for (TDataLink *l : links) l->SourceDestroyed();
}

void TDataSource::SetDataSet(TDataSet *ds)
{
    if (ds == m_dataSet) return;
    if (m_dataSet) {
        m_dataSet->RemoveDataSource(this);
        RemoveFreeNotification(m_dataSet);
    }
    m_dataSet = ds;
    if (ds) {
        ds->AddDataSource(this);
        FreeNotification(ds);
    }
    // Between two datasets both in dsBrowse the mirrored state does not change, so UpdateState
    // tells the links nothing. The loop below therefore makes them refresh explicitly.
    UpdateState();
    const auto links = m_links;
    for (TDataLink *l : links) {
        l->FieldsChanged();
        l->UpdateLinkState();
        if (l->Active()) l->DataSetChanged();
    }
}

void TDataSource::SetEnabled(bool v)
{
    if (v == m_enabled) return;
    m_enabled = v;
    UpdateState();
}

void TDataSource::Edit()
{
    // m_state is dsInactive while the source is disabled, so a disabled source starts no edit.
    if (m_autoEdit && m_dataSet && m_state == dsBrowse) m_dataSet->Edit();
}

void TDataSource::UpdateState()
{
    const TDataSetState s = (m_enabled && m_dataSet) ? m_dataSet->State() : dsInactive;
    if (s == m_state) return;
    // Stored before the links hear of it, because UpdateLinkState reads it back through State().
    m_state = s;
    const auto links = m_links;
    // A handler may detach a link during the loop: the copy keeps the iteration valid and the
    // check skips links already gone.
    for (TDataLink *l : links)
        if (m_links.contains(l)) l->DataEvent(deUpdateState, nullptr);
    OnStateChange(this);
}

void TDataSource::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && m_dataSet && static_cast<TComponent *>(m_dataSet) == component) DataSetDestroyed();
}

void TDataSource::DataSetDestroyed()
{
    if (!m_dataSet) return;
    RemoveFreeNotification(m_dataSet);
    m_dataSet->RemoveDataSource(this);
    m_dataSet = nullptr;
    // Set directly rather than through UpdateState, so the links go inactive but OnStateChange
    // does not fire.
    m_state = dsInactive;
    const auto links = m_links;
    for (TDataLink *l : links) l->DataEvent(deUpdateState, nullptr);
}

void TDataSource::AddLink(TDataLink *l)
{
    if (!m_links.contains(l)) m_links.append(l);
}

void TDataSource::RemoveLink(TDataLink *l)
{
    m_links.removeAll(l);
}

void TDataSource::DataEvent(TDataEvent event, TField *field)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    const auto links = m_links;
    if (event == deFieldListChange) {
        for (TDataLink *l : links) l->DataEvent(event, field);
        return;
    }
    if (m_state == dsInactive) return;
    if (event == deFocusControl) {
        // Passed by reference: the link that takes the focus sets it to null, which ends the
        // search.
        TField *f = field;
        for (TDataLink *l : links) {
            if (!f) break;
            if (l->Active()) l->FocusControl(f);
        }
        return;
    }
    // Links come first, so on deUpdateRecord their pending text is already in the fields when
    // OnUpdateData runs.
    for (TDataLink *l : links)
        if (m_links.contains(l)) l->DataEvent(event, field);
    switch (event) {
    case deFieldChange:
        OnDataChange(this, field);
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        OnUpdateData(this);
        break;
    default:
        break;
    }
}

// ---- TDataLink -----------------------------------------------------------------------------------------------

TDataLink::~TDataLink()
{
    if (m_dataSource) m_dataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource *ds)
{
    if (ds == m_dataSource) return;
    if (m_dataSource) m_dataSource->RemoveLink(this);
    m_dataSource = ds;
    if (ds) ds->AddLink(this);
    FieldsChanged();
    UpdateLinkState();
}

void TDataLink::UpdateLinkState()
{
    const bool active = m_dataSource && m_dataSource->State() != dsInactive;
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    // Read again because ActiveChanged may have run handlers. Going from dsBrowse to dsEdit
    // changes just the editing flag; closing during an edit reports ActiveChanged, then
    // EditingChanged.
    const TDataSetState s = m_dataSource ? m_dataSource->State() : dsInactive;
    const bool editing = active && !m_readOnly && (s == dsEdit || s == dsInsert || s == dsSetKey);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_dataSource) m_dataSource->Edit();
    // The flag was refreshed by the deUpdateState that the dataset's edit sent back through the
    // source.
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    // Writing the field sends deFieldChange back here. While the flag is set DataEvent ignores it,
    // as RecordChanged would discard the pending text in mid-write.
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        // Otherwise a rejected value would leave the link ignoring later record changes.
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TDataLink::DataEvent(TDataEvent event, TField *field)
{
    switch (event) {
    case deUpdateState:
        UpdateLinkState();
        return;
    case deFieldListChange:
        FieldsChanged();
        return;
    default:
        break;
    }
    if (!m_active) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!m_updating) RecordChanged(field);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    default:
        break;
    }
}

// ---- TFieldDataLink ------------------------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const QString &n)
{
    if (n == m_fieldName) return;
    m_fieldName = n;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    TDataSet *ds = DataSet();
    TField *f = (ds && ds->Active() && !m_fieldName.isEmpty()) ? ds->FindField(m_fieldName) : nullptr;
    if (f == m_field) return;
    m_field = f;
    // Pending text belonged to the previous field and must not reach the new one.
    m_modified = false;
    m_pending.clear();
    if (Active() && OnDataChange) OnDataChange();
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && m_field->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (CanModify()) TDataLink::Edit();
    return Editing();
}

QString TFieldDataLink::DisplayText() const
{
    return m_field ? m_field->DisplayText() : QString();
}

QString TFieldDataLink::EditText() const
{
    if (m_modified) return m_pending;
    if (!m_field) return QString();
    return Editing() ? m_field->Text() : m_field->DisplayText();
}

bool TFieldDataLink::SetEditText(const QString &text)
{
    if (!CanModify() || !Edit()) return false;
    // Stored after Edit, whose record change event clears pending text through RecordChanged.
    m_pending = text;
    m_modified = true;
    return true;
}

void TFieldDataLink::Reset()
{
    m_modified = false;
    m_pending.clear();
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::RecordChanged(TField *field)
{
    // A null field means the whole record changed.
    if (field && field != m_field) return;
    m_modified = false;
    m_pending.clear();
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
    // UpdateField does nothing when the field is the same, so the control is refreshed here.
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateData()
{
    if (!m_modified) return;
    if (m_field) {
        // A handler replaces the default write and has to store the value itself. If either
        // raises, the pending text is kept.
        if (OnUpdateData)
            OnUpdateData();
        else
            m_field->SetText(m_pending);
    }
    m_modified = false;
    m_pending.clear();
    // Shows the stored value, since change events were ignored during the write.
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::FocusControl(TField *&field)
{
    if (field && field == m_field && OnFocusControl) {
        OnFocusControl();
        field = nullptr;
    }
}
