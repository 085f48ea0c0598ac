/*
 * Ties edit, memo, check box and combo box controls to dataset fields in both directions. A report
 * from the field data link goes through TDBControlLink to the control's showField, which puts the
 * field's value on screen. User input runs the other way: Change or Click asks the link for edit
 * state and marks the content as pending, and DoExit has the link write it to the field. The edit,
 * memo and combo box raise m_showing while they fill themselves, so their own Change ignores text
 * that came from the data.
 */
#include "platform/ui/DBCtrls.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Forms.h"

#include <QtCore/QHash>

namespace {
// Every live link by its control, so code that dresses a window finds the field of any data-aware control, a
// package's own among them. The window model lives on the main thread.
QHash<const TWinControl *, TDBControlLink *> &linksByControl()
{
    static QHash<const TWinControl *, TDBControlLink *> links;
    return links;
}
}

TDBControlLink *TDBControlLink::Of(const TWinControl *control)
{
    // value() yields nullptr for a control that was never registered and adds no entry for it.
    return control ? linksByControl().value(control) : nullptr;
}

TDBControlLink::TDBControlLink(TWinControl *control) : m_control(control), m_link(new TFieldDataLink)
{
    // The map keeps one link per control: a second insert for the same control replaces the first,
    // and the destructor removes the entry by control.
    linksByControl().insert(control, this);
    m_link->OnDataChange = [this] { reported(); };
    m_link->OnActiveChange = [this] { reported(); };
    m_link->OnEditingChange = [this] { m_control->NotifyChanged(pcReadOnly); };
    m_link->OnFocusControl = [this] {
        if (m_control->CanFocus()) m_control->SetFocus();
    };
}

void TDBControlLink::SetUpdateData(std::function<void()> write)
{
    m_link->OnUpdateData = std::move(write);
}

TDBControlLink::~TDBControlLink()
{
    linksByControl().remove(m_control);
    // These callbacks capture this object, and m_link is only released after this body. Clearing
    // them first keeps a late report from reaching a control that is already being torn down.
    m_link->OnDataChange = nullptr;
    m_link->OnActiveChange = nullptr;
    m_link->OnEditingChange = nullptr;
    m_link->OnFocusControl = nullptr;
    m_link->OnUpdateData = nullptr;
}

void TDBControlLink::reported()
{
    // Empty until the control's constructor has assigned it, hence the test.
    if (OnShowField) OnShowField();
    m_control->NotifyChanged(pcReadOnly);
}

TDataSource *TDBControlLink::DataSource() const
{
    return m_link->DataSource();
}
void TDBControlLink::SetDataSource(TDataSource *ds)
{
    m_link->SetDataSource(ds);
    // Called directly, so the control is refreshed whether or not the link reports the new source
    // itself.
    reported();
}
QString TDBControlLink::DataField() const
{
    return m_link->FieldName();
}
void TDBControlLink::SetDataField(const QString &name)
{
    m_link->SetFieldName(name);
    reported();
}
TField *TDBControlLink::Field() const
{
    return m_link->Field();
}
bool TDBControlLink::CanModify() const
{
    return m_link->CanModify();
}

bool TDBControlLink::EffectiveReadOnly(bool ownReadOnly) const
{
    return ownReadOnly || !m_link->Field() || !m_link->CanModify();
}

bool TDBControlLink::BeginEdit()
{
    // Edit() stands last: a missing or unmodifiable field returns false before the dataset is
    // asked to change state.
    return m_link->Field() && m_link->CanModify() && m_link->Edit();
}

// Leaving a data-aware control writes its pending content; a failure keeps the focus there.
void TDBControlLink::UpdateOnExit()
{
    m_link->UpdateRecord();
}

// --- TDBEdit ---

TDBEdit::TDBEdit(TComponent *AOwner) : TCustomEdit(AOwner), m_data(this)
{
    m_data.OnShowField = [this] { showField(); };
    // Entering and leaving edit switches between the display and the edit text.
    m_data.Link()->OnEditingChange = [this] {
        showField();
        Changed(pcReadOnly);
    };
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataSource(TDataSource *ds)
{
    m_data.SetDataSource(ds);
}

void TDBEdit::SetDataField(const QString &name)
{
    m_data.SetDataField(name);
}

bool TDBEdit::EffectiveReadOnly() const
{
    return m_data.EffectiveReadOnly(ReadOnly());
}

void TDBEdit::showField()
{
    m_showing = true;
    TFieldDataLink *l = m_data.Link();
    // Pending text counts as edit text even without the focus, so a value not yet written stays
    // visible as it was typed.
    TCustomEdit::SetText(Focused() || l->Modified() ? l->EditText() : l->DisplayText());
    m_showing = false;
}

void TDBEdit::Change()
{
    if (m_showing) return;
    const QString typed = Text();   // entering edit state re-shows the field: keep the typed text
    if (ReadOnly() || !m_data.Link()->SetEditText(typed)) {
        showField();   // the dataset cannot take it: show the field again
        return;
    }
    showField();   // the pending text
    TCustomEdit::Change();
}

void TDBEdit::DoEnter()
{
    showField();
    TCustomEdit::DoEnter();
}

void TDBEdit::DoExit()
{
    // Written before the inherited exit step: a refused value raises here and that step is not
    // reached.
    m_data.UpdateOnExit();
    TCustomEdit::DoExit();
}

// --- TDBMemo ---

namespace {
// The memo whose typed text is being handed to its field (its re-shows meanwhile are skipped).
const TDBMemo *handingMemo = nullptr;
// Clears the pointer on scope exit, also when SetEditText throws; otherwise this memo would go on
// ignoring its re-shows.
struct THanding {
    explicit THanding(const TDBMemo *m) { handingMemo = m; }
    ~THanding() { handingMemo = nullptr; }
};
}   // namespace

TDBMemo::TDBMemo(TComponent *AOwner) : TCustomMemo(AOwner), m_data(this)
{
    m_data.OnShowField = [this] { showField(); };
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::SetDataSource(TDataSource *ds)
{
    m_data.SetDataSource(ds);
}

void TDBMemo::SetDataField(const QString &name)
{
    m_data.SetDataField(name);
}

bool TDBMemo::EffectiveReadOnly() const
{
    return m_data.EffectiveReadOnly(ReadOnly());
}

void TDBMemo::showField()
{
    // Entering edit while the typed text is handed to the field re-shows the field's old value; the editor shows
    // the typed text already (showing the old one would move the caret to the start).
    if (handingMemo == this) return;
    m_showing = true;
    TFieldDataLink *l = m_data.Link();
    // Unlike the edit, the choice doesn't depend on the focus: pending text first, then the
    // field's full string, or nothing when no field is bound.
    TCustomMemo::SetText(l->Modified() ? l->EditText() : (l->Field() ? l->Field()->AsString() : QString()));
    m_showing = false;
}

void TDBMemo::Change()
{
    if (m_showing) return;
    const QString typed = Text();
    bool taken = false;
    {
        // The block ends this guard before either showField below. Were it still active, they
        // would return at once and a refused text would stay on screen.
        const THanding handing(this);
        taken = !ReadOnly() && m_data.Link()->SetEditText(typed);
    }
    if (!taken) {
        showField();
        return;
    }
    showField();
    TCustomMemo::Change();
}

void TDBMemo::DoExit()
{
    m_data.UpdateOnExit();
    TCustomMemo::DoExit();
}

// --- TDBCheckBox ---

namespace {
// List entries are trimmed, the value is not: "Yes; Y" matches "y" through its second entry.
bool valueMatch(const QString &list, const QString &value)
{
    for (const QString &v : list.split(QLatin1Char(';')))
        if (v.trimmed().compare(value, Qt::CaseInsensitive) == 0) return true;
    return false;
}
QString firstValue(const QString &list)
{
    return list.split(QLatin1Char(';')).value(0).trimmed();
}
}   // namespace

TDBCheckBox::TDBCheckBox(TComponent *AOwner) : TCustomCheckBox(AOwner), m_data(this)
{
    m_data.OnShowField = [this] { showField(); };
    m_data.SetUpdateData([this] { writeField(); });
}

TDBCheckBox::~TDBCheckBox() = default;

void TDBCheckBox::SetDataSource(TDataSource *ds)
{
    m_data.SetDataSource(ds);
}

void TDBCheckBox::SetDataField(const QString &name)
{
    m_data.SetDataField(name);
}

bool TDBCheckBox::EffectiveReadOnly() const
{
    return m_data.EffectiveReadOnly(m_readOnly);
}

void TDBCheckBox::showField()
{
    // A tick not yet written wins over the field; without this test a report would reset it.
    if (m_data.Link()->Modified()) return;
    TField *f = m_data.Field();
    TCheckBoxState s = cbUnchecked;
    if (f) {
        if (f->IsNull())
            s = cbGrayed;
        else if (f->DataType() == TFieldType::ftBoolean)
            s = f->AsBoolean() ? cbChecked : cbUnchecked;
        else if (valueMatch(m_valueChecked, f->AsString()))
            s = cbChecked;
        else if (valueMatch(m_valueUnchecked, f->AsString()))
            s = cbUnchecked;
        else
            s = cbGrayed;
    }
    if (s == State()) return;
    // Shown from the data: no OnClick.
    m_showing = true;
    // The handler is put back on both ways out, so an exception from SetState cannot leave the
    // control without its OnClick.
    TEvent<void(TObject *)> saved = OnClick;
    OnClick = nullptr;
    try {
        TCustomCheckBox::SetState(s);
    } catch (...) {
        OnClick = saved;
        m_showing = false;
        throw;
    }
    OnClick = saved;
    m_showing = false;
}

void TDBCheckBox::Click()
{
    if (!Enabled() || m_readOnly) return;
    // Edit state comes before the toggle, because entering it can re-show the field and would undo
    // a new tick. Modify() then marks the tick as pending, and showField leaves it alone.
    if (!m_data.BeginEdit()) return;
    TCustomCheckBox::Click();
    m_data.Link()->Modify();
}

// The reverse of showField: grayed becomes Null, and text fields get the first list entry. With
// ValueChecked "Yes;Y", a ticked box writes "Yes" even if the field held "Y" before.
void TDBCheckBox::writeField()
{
    TField *f = m_data.Field();
    if (!f) return;
    if (State() == cbGrayed)
        f->Clear();
    else if (f->DataType() == TFieldType::ftBoolean)
        f->SetAsBoolean(Checked());
    else
        f->SetAsString(firstValue(Checked() ? m_valueChecked : m_valueUnchecked));
}

void TDBCheckBox::DoExit()
{
    m_data.UpdateOnExit();
    TCustomCheckBox::DoExit();
}

// --- TDBComboBox ---

TDBComboBox::TDBComboBox(TComponent *AOwner) : TCustomComboBox(AOwner), m_data(this)
{
    m_data.OnShowField = [this] { showField(); };
    m_data.SetUpdateData([this] {
        TField *f = m_data.Field();
        if (!f) return;
        int i = ItemIndex();
        // A mapped list stores the selected item's value, and no selection clears the field. A
        // plain list hands over the text, the counterpart of the Text() that showField reads.
        if (m_mapList) {
            if (i >= 0)
                f->SetAsString(ItemValue(i));
            else
                f->Clear();
        } else {
            f->SetText(Text());
        }
    });
}

TDBComboBox::~TDBComboBox() = default;

void TDBComboBox::SetDataSource(TDataSource *ds)
{
    m_data.SetDataSource(ds);
}

void TDBComboBox::SetDataField(const QString &name)
{
    m_data.SetDataField(name);
}

bool TDBComboBox::EffectiveReadOnly() const
{
    return m_data.EffectiveReadOnly(ReadOnly());
}

QString TDBComboBox::ItemText(int index) const
{
    QString s = Items()->Strings(index);
    return m_mapList ? s.section(QLatin1Char('\t'), 0, 0) : s;
}

QString TDBComboBox::ItemValue(int index) const
{
    QString s = Items()->Strings(index);
    // Everything after the first tab is the value: "Open", tab, "O" gives "O". A mapped item
    // without a tab serves as both text and value.
    return m_mapList && s.contains(QLatin1Char('\t')) ? s.section(QLatin1Char('\t'), 1) : ItemText(index);
}

// Ignores case; among items with equal values the first wins, and -1 means none matches.
int TDBComboBox::IndexOfValue(const QString &value) const
{
    for (int i = 0; i < Items()->Count(); ++i)
        if (ItemValue(i).compare(value, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TDBComboBox::ItemsChanged()
{
    TCustomComboBox::ItemsChanged();
    // After a list change the field's value may sit at another index, so it is looked up again.
    showField();
}

void TDBComboBox::showField()
{
    TFieldDataLink *l = m_data.Link();
    if (l->Modified()) return;
    m_showing = true;
    TField *f = l->Field();
    if (!f) {
        SetItemIndex(-1);
    } else if (m_mapList) {
        int i = f->IsNull() ? -1 : IndexOfValue(f->AsString());
        SetItemIndex(i);
        // Sets the display part alone, bypassing the combo box's own SetText; the raw item would
        // include the tab and the stored value.
        if (i >= 0) TWinControl::SetText(ItemText(i));
    } else {
        // The field's text, as an edit shows it: an option list's caption, never the number it stores.
        TCustomComboBox::SetText(f->Text());
    }
    m_showing = false;
}

void TDBComboBox::SelectItem(int index)
{
    if (index < 0 || index >= Items()->Count()) return;
    // Asked before the selection changes, so a refusal leaves the shown item as it was.
    if (!m_data.BeginEdit()) return;
    TCustomComboBox::SelectItem(index);
    if (m_mapList && ItemIndex() >= 0) TWinControl::SetText(ItemText(ItemIndex()));
}

void TDBComboBox::Change()
{
    if (m_showing) return;
    if (!m_data.BeginEdit()) {
        showField();
        return;
    }
    // From here showField keeps its hands off the content until the link no longer counts it as
    // modified.
    m_data.Link()->Modify();
    TCustomComboBox::Change();
}

void TDBComboBox::DoExit()
{
    m_data.UpdateOnExit();
    TCustomComboBox::DoExit();
}
