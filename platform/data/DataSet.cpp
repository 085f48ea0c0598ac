/*
 * Runs the dataset's states, field list, cursor and data events, while hooks such as InternalPost,
 * ViewCount and FindRecord do the storage work. m_pos is a zero-based place in the current view,
 * and m_bof and m_eof tell whether a move ran into an end. A move such as First settles a pending
 * edit through CheckBrowseMode, fires the scroll events around the new position and reports it by
 * DataEvent. Field reads go to the current record unless a TDisplayRowScope has pointed
 * m_displayRecord at another one.
 */
#include "platform/data/DataSet.h"

#include "platform/data/DataSource.h"

#include <cmath>
#include <optional>

// Calculation, filter and new-value states count as editing, so code run in them may write fields.
// SetFieldValue and UpdateRecord rely on this test.
bool IsEditingState(TDataSetState s)
{
    switch (s) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
        return true;
    default:
        return false;
    }
}

QString DataSetStateName(TDataSetState s)
{
    // Indexed by the state's number, so the order must match TDataSetState; a state added without
    // a name here would read past the end.
    static const char *const names[] = {"dsInactive",   "dsBrowse",       "dsEdit",     "dsInsert",   "dsSetKey",
                                        "dsCalcFields", "dsFilter",       "dsNewValue", "dsOldValue", "dsCurValue",
                                        "dsBlockRead",  "dsInternalCalc", "dsOpening"};
    return QString::fromLatin1(names[s]);
}

TDataSet::TDataSet(TComponent *AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet()
{
    // Data sources (and through them the controls' links) let go of the dataset and its fields while it is whole.
    BeginDestroy();
    // A copy, because a source may detach itself during the call and so change m_dataSources under
    // the loop.
    const auto sources = m_dataSources;
    for (TDataSource *s : sources) s->DataSetDestroyed();
    m_dataSources.clear();
    // The list is emptied before the first delete, so code running meanwhile finds no field about
    // to go. Clearing m_dataSet leaves a dying field no way back to the dataset.
    const QList<TField *> fields = m_fields;
    m_fields.clear();
    FieldListChanged();
    for (TField *f : fields) {
        f->m_dataSet = nullptr;
        delete f;
    }
}

void TDataSet::SetOwner(TComponent *o)
{
    if (o == Owner()) return;
    if (o)
        o->InsertComponent(this);
    else if (Owner())
        Owner()->RemoveComponent(this);
}

void TDataSet::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // A data source destroyed without detaching first (it always detaches in its destructor; pointers compared only).
    if (operation == opRemove)
        m_dataSources.removeIf([component](TDataSource *s) { return static_cast<TComponent *>(s) == component; });
}

void TDataSet::Error(const QString &msg) const
{
    throw EDatabaseError(msg);
}

void TDataSet::CheckActive() const
{
    if (m_state == dsInactive)
        Error(QStringLiteral("Cannot perform this operation on a closed dataset%1")
                  .arg(Name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name())));
}

// ---- Fields ------------------------------------------------------------------------------------------------

void TDataSet::CreateFields(const QList<TPacketField> &defs)
{
    DestroyFields();
    // DestroyFields returns early when there were no fields, so the change is announced here for
    // that case too.
    FieldListChanged();
    for (int i = 0; i < defs.size(); ++i) {
        // A hidden field gets no TField, yet i still counts it: of three definitions with the
        // second hidden, the two fields made keep packet positions 0 and 2.
        if (defs[i].ProviderFlags & pfHidden) continue;
        m_fields.append(new TField(this, defs[i], i));
    }
}

void TDataSet::DestroyFields()
{
    if (m_fields.isEmpty()) return;
    const QList<TField *> old = m_fields;
    m_fields.clear();
    FieldListChanged();
    // Links must drop their field pointers even while controls are disabled.
    const auto sources = m_dataSources;
    // Sent to the sources directly, since DataEvent drops this event while the controls are
    // disabled.
    for (TDataSource *s : sources) s->DataEvent(deFieldListChange, nullptr);
    for (TField *f : old) {
        f->m_dataSet = nullptr;
        delete f;
    }
}

void TDataSet::RemoveField(TField *f)
{
    // A field no longer in the list, as after DestroyFields has emptied it, causes no second round
    // of events. The field is taken out, not deleted.
    if (!m_fields.removeAll(f)) return;
    FieldListChanged();
    const auto sources = m_dataSources;
    for (TDataSource *s : sources) s->DataEvent(deFieldListChange, nullptr);
}

namespace {

// Two field names of one length, equal without regard to case: ASCII compared in place, a name with another
// character compared as Qt compares it (such a character may fold into ASCII).
bool sameFieldName(const QString &a, const QString &b)
{
    // b is read up to the length of a, so the caller must have compared the sizes.
    const QChar *p = a.constData(), *q = b.constData();
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = p[i].unicode(), y = q[i].unicode();
        if (x == y) continue;
        // The or of both units reaches 0x80 as soon as either is outside ASCII; Qt then compares
        // the whole names afresh.
        if ((x | y) >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

// True when every character of the name is ASCII.
template <class Char> bool asciiName(const Char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (uint32_t(p[i]) >= 0x80) return false;
    return true;
}

// A hash of a name folded to lower case (ASCII letters only) over its length and four of its characters: names
// equal without regard to case have the same hash; names that differ elsewhere are told apart by the comparison.
template <class Char> uint32_t foldedNameHash(const Char *p, qsizetype n)
{
    // The unsigned subtraction wraps for characters below 'A', so one comparison tests both ends:
    // 'Z' gives 25 and is folded, '0' gives a huge number and is kept.
    const auto fold = [](uint32_t c) { return c - u'A' < 26u ? c + 32 : c; };
    uint32_t h = uint32_t(n) * 0x9E3779B1u;
    // For a length of 8 the characters at 0, 7, 4 and 2 are taken; for a length of 1 all four are
    // the same one. An empty name has only its length to hash.
    if (n > 0) {
        h = (h ^ fold(uint32_t(p[0]))) * 0x85EBCA6Bu;
        h = (h ^ fold(uint32_t(p[n - 1]))) * 0xC2B2AE35u;
        h = (h ^ fold(uint32_t(p[n / 2]))) * 0x27D4EB2Fu;
        h = (h ^ fold(uint32_t(p[n / 4]))) * 0x165667B1u;
    }
    // The table slot comes from the low bits, so the high bits are mixed down into them.
    return h ^ (h >> 15);
}

// A field name and a name of the same length, equal without regard to ASCII case (the same characters first, as
// the code spells a name mostly as the field is named). A character other than ASCII in the name never equals an
// ASCII one here: the index holds only ASCII names, and a text with such a character is searched in the list.
template <class Char> bool sameAsciiName(const QString &field, const Char *p)
{
    // p must hold at least field.size() characters; both callers compare the lengths first.
    if constexpr (sizeof(Char) == 1) {
        if (field == QLatin1StringView(reinterpret_cast<const char *>(p), field.size())) return true;
    } else {
        if (QStringView(field) == QStringView(p, field.size())) return true;
    }
    const QChar *q = field.constData();
    for (qsizetype i = 0; i < field.size(); ++i) {
        uint32_t x = q[i].unicode(), y = uint32_t(p[i]);
        if (x == y) continue;
        if (x - u'A' < 26u) x += 32;
        if (y - u'A' < 26u) y += 32;
        if (x != y) return false;
    }
    return true;
}

}   // namespace

void TDataSet::BuildFieldIndex() const
{
    m_fieldIndex.clear();
    // Set before the work, so a list that cannot be indexed keeps an empty index and is not
    // scanned again at each lookup.
    m_fieldIndexBuilt = true;
    // The size is a power of two, at least 8 and at least twice the number of fields: 4 fields
    // take 8 slots, 5 take 16. Free slots therefore remain, and the probing here and in
    // IndexedField relies on meeting one to stop.
    size_t size = 8;
    while (size < size_t(m_fields.size()) * 2) size *= 2;
    std::vector<TField *> index(size, nullptr);
    for (TField *f : m_fields) {
        const QString &name = f->FieldName();
        const auto *units = reinterpret_cast<const char16_t *>(name.constData());
        // A name with another character may equal an ASCII name without regard to case (a character that folds
        // into ASCII): the list is searched for every name then.
        if (!asciiName(units, name.size())) return;
        const uint32_t h = foldedNameHash(units, name.size());
        // A taken slot sends the search to the next one, wrapping at the end: in a table of 16,
        // slot 15 is followed by slot 0.
        for (size_t i = h & (size - 1);; i = (i + 1) & (size - 1)) {
            TField *kept = index[i];
            if (!kept) {
                index[i] = f;
                break;
            }
            // A second field of the same name: the search of the list finds the first.
            if (kept->FieldName().size() == name.size() &&
                sameAsciiName(kept->FieldName(), reinterpret_cast<const char16_t *>(name.constData())))
                break;
        }
    }
    // Stored only when complete, so an early return above leaves the index empty, which
    // IndexedField takes as having no answer.
    m_fieldIndex = std::move(index);
}

template <class Char> TField *TDataSet::IndexedField(const Char *name, qsizetype size, bool &answered) const
{
    // Tells the two null results apart: with answered true there is no such field, with answered
    // false the index cannot say and the caller must search the list.
    answered = false;
    if (!m_fieldIndexBuilt) BuildFieldIndex();
    if (m_fieldIndex.empty()) return nullptr;
    // A text with a character other than ASCII may fold into an ASCII name: the list is searched for it. A Latin-1
    // character other than ASCII folds into none.
    if constexpr (sizeof(Char) == 2)
        if (!asciiName(name, size)) return nullptr;
    const uint32_t h = foldedNameHash(name, size);
    answered = true;
    const size_t mask = m_fieldIndex.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        TField *f = m_fieldIndex[i];
        // A free slot ends the search, because BuildFieldIndex would have put the name here or
        // earlier on this path.
        if (!f) return nullptr;
        if (f->FieldName().size() == size && sameAsciiName(f->FieldName(), name)) return f;
    }
}

// Tries the last name found, then the index, then the list in field order, where the first match
// wins. Only hits are remembered, so a missing name is searched for each time.
TField *TDataSet::LookUpField(const QString &name) const
{
    // The same text as the last lookup finds the same field (exact equality implies the same case-insensitive
    // match while the list is unchanged).
    if (m_lastField && name.size() == m_lastFieldName.size() &&
        (name.constData() == m_lastFieldName.constData() || name == m_lastFieldName))
        return m_lastField;
    bool answered = false;
    // The condition is answered, not f: a null from an index that could answer is final and skips
    // the list.
    if (TField *f = IndexedField(reinterpret_cast<const char16_t *>(name.constData()), name.size(), answered);
        answered) {
        if (f) {
            m_lastFieldName = name;
            m_lastField = f;
        }
        return f;
    }
    // Case-insensitive equality folds each UTF-16 unit on its own, so names of different lengths never match: the
    // length rules out most fields before a comparison.
    for (TField *f : m_fields) {
        const QString &field = f->FieldName();
        if (field.size() == name.size() && sameFieldName(field, name)) {
            m_lastFieldName = name;
            m_lastField = f;
            return f;
        }
    }
    return nullptr;
}

// Error throws, so a caller gets a field or an exception, not null.
TField *TDataSet::FieldByNameLookUp(const QString &name) const
{
    TField *f = LookUpField(name);
    if (!f)
        Error(Name().isEmpty() ? QStringLiteral("Field '%1' not found").arg(name)
                               : QStringLiteral("%1: Field '%2' not found").arg(Name(), name));
    return f;
}

TField *TDataSet::FindField(QLatin1StringView name) const
{
    bool answered = false;
    // Read as unsigned char so that a character above 0x7F widens to 0x80 to 0xFF and not, by sign
    // extension, to a huge value. A QString is built only when the index cannot answer.
    if (TField *f = IndexedField(reinterpret_cast<const unsigned char *>(name.data()), name.size(), answered); answered)
        return f;
    return LookUpField(QString(name));
}

TField *TDataSet::FieldByName(QLatin1StringView name) const
{
    TField *f = FindField(name);
    if (!f) FieldByNameLookUp(QString(name));   // raises the message of a missing field
    return f;
}

// Blank parts are skipped, so "ID; ;Name" gives two fields and an empty text gives none. An
// unknown name raises an error. Results keep the order of the names, which Locate and Lookup need
// to pair fields with values.
QList<TField *> TDataSet::FieldsOf(const QString &names) const
{
    QList<TField *> r;
    for (const QString &part : names.split(u';')) {
        const QString n = part.trimmed();
        if (!n.isEmpty()) r.append(FieldByName(n));
    }
    return r;
}

Variant TDataSet::FieldValuesOf(const QString &names) const
{
    const QList<TField *> fs = FieldsOf(names);
    // One field gives its plain value; several, or none, give an array. keyValueList accepts both
    // shapes, so the result can serve as key values.
    if (fs.size() == 1) return fs[0]->Value();
    TVariantArray a;
    for (TField *f : fs) a.append(f->Value());
    return Variant(a);
}

void TDataSet::MoveField(TField *f, int newIndex)
{
    const int from = int(m_fields.indexOf(f));
    if (from < 0) return;
    // An index out of range goes to the nearest end: among 5 fields, 99 becomes 4 and -3 becomes
    // 0. A field that is not in the list is ignored.
    newIndex = std::clamp(newIndex, 0, int(m_fields.size()) - 1);
    if (from == newIndex) return;
    m_fields.move(from, newIndex);
    FieldListChanged();
    DataEvent(deLayoutChange);
}

Variant TDataSet::GetFieldValue(const TField *f) const
{
    // UINT32_MAX means that no display row is being read. The display row wins over the rest and
    // needs no CheckActive, as DisplayTargetOf refuses every row of a closed dataset.
    if (m_displayRecord != UINT32_MAX) return ReadRecordValue(m_displayRecord, f, false);
    // While OnValidate runs, the field reads as the proposed value, although nothing has been
    // written yet.
    if (f->Validating()) return *f->m_validateValue;
    CheckActive();
    return ReadValue(f, false);
}

// Follows the same order as GetFieldValue, so both agree on which value they speak of. Null and
// Empty both count as null.
bool TDataSet::GetFieldIsNull(const TField *f) const
{
    if (m_displayRecord != UINT32_MAX) {
        const Variant v = ReadRecordValue(m_displayRecord, f, false);
        return v.IsNull() || v.IsEmpty();
    }
    if (f->Validating()) return f->m_validateValue->IsNull() || f->m_validateValue->IsEmpty();
    CheckActive();
    return ReadIsNull(f);
}

// A value under validation plays no part here, since the old value is the one from before the
// change.
Variant TDataSet::GetFieldOldValue(const TField *f) const
{
    if (m_displayRecord != UINT32_MAX) return ReadRecordValue(m_displayRecord, f, true);
    CheckActive();
    return ReadValue(f, true);
}

void TDataSet::SetFieldValue(TField *f, const Variant &v)
{
    if (m_state == dsInactive) CheckActive();
    if (m_state != dsEdit && m_state != dsInsert && !IsEditingState(m_state))
        Error(QStringLiteral("Cannot modify field '%1': dataset%2 is not in edit or insert mode")
                  .arg(f->FieldName(), Name().isEmpty() ? QString() : QStringLiteral(" '%1'").arg(Name())));
    // Read-only is not enforced in dsSetKey and dsFilter, so a read-only field can still be given
    // a value to search by.
    if (f->ReadOnly() && m_state != dsSetKey && m_state != dsFilter)
        Error(QStringLiteral("Field '%1' cannot be modified").arg(f->DisplayName()));
    // A finite double for a float field is its own converted value (SetAsFloat, the calculations' figures): no
    // conversion and no copy of it.
    const bool plain =
        v.VarType() == varDouble && f->DataType() == TFieldType::ftFloat && std::isfinite(v.DoubleValue());
    if (plain && (m_state == dsSetKey || !f->OnValidate))
        WriteValue(f, v);   // the calculations' writes: nothing to convert or validate
    else {
        // Holds the converted value for as long as the handler and WriteValue need it; a plain
        // double is used where it stands.
        std::optional<Variant> converted;
        if (!plain) converted.emplace(ConvertValue(f, v));
        const Variant &value = plain ? v : *converted;
        if (m_state != dsSetKey && f->OnValidate) {
            f->m_validating = true;
            // Points at a value owned by this call or its caller, so it must be cleared on both
            // ways out or later reads would follow a dangling pointer. An exception from the
            // handler leaves before WriteValue, which is how OnValidate refuses a value.
            f->m_validateValue = &value;
            try {
                f->OnValidate(f);
            } catch (...) {
                f->m_validating = false;
                f->m_validateValue = nullptr;
                throw;
            }
            f->m_validating = false;
            f->m_validateValue = nullptr;
        }
        WriteValue(f, value);
    }
    // Key values change no record: no modified mark, no OnChange and no data event.
    if (m_state == dsSetKey) return;
    // The field's OnChange runs first (the record counts as modified already), then the data sources hear of the
    // change, so a control showing another field a handler set is refreshed with the rest.
    const bool notify = m_state != dsCalcFields && m_state != dsFilter && m_state != dsNewValue;
    if (notify && (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc)) m_modified = true;
    // Runs in the calculation, filter and new-value states as well; only the modified mark and the
    // data event are left out there.
    if (f->OnChange) {
        // The handler may delete the dataset or the field. The weak references are tested before f
        // is used again, and the last test catches a field that has left this dataset.
        const TWeak<TDataSet> self(this);
        const TWeak<TField> field(f);
        f->OnChange(f);
        if (!self.get() || !field.get() || f->DataSet() != this) return;   // the handler freed them
    }
    if (!notify) return;
    if (m_disableCount > 0) {
        // All DataEvent does while the controls are disabled (a recalculation's writes).
        if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) m_modified = true;
    } else
        DataEvent(deFieldChange, f);
}

// ---- Data events --------------------------------------------------------------------------------------------

void TDataSet::AddDataSource(TDataSource *ds)
{
    // A source is kept once, so it hears each event once even if it is added again.
    if (!m_dataSources.contains(ds)) m_dataSources.append(ds);
}

void TDataSet::RemoveDataSource(TDataSource *ds)
{
    m_dataSources.removeAll(ds);
}

void TDataSet::DataEvent(TDataEvent event, TField *field)
{
    // Done before the test for disabled controls, so a change made with them disabled still leads
    // CheckBrowseMode to post and not to cancel.
    if (event == deFieldChange && field && (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc))
        m_modified = true;
    if (m_disableCount == 0) {
        if (m_dataSources.isEmpty()) return;
        // A source's reaction may detach or destroy another source. The copy keeps the loop valid,
        // and the contains test skips the ones that have gone, comparing pointers only.
        const auto sources = m_dataSources;
        for (TDataSource *s : sources)
            if (m_dataSources.contains(s)) s->DataEvent(event, field);
    } else if ((event == deUpdateState && m_state == dsInactive) || event == deLayoutChange) {
        // Events are dropped while disabled, but a closing or a layout change is remembered, so
        // that EnableControls sends the stronger event in place of deDataSetChange.
        m_enableEvent = deLayoutChange;
    }
}

void TDataSet::DisableControls()
{
    // Calls nest: only the outermost one notes the state that EnableControls compares with later.
    if (m_disableCount == 0) {
        m_disableState = m_state;
        m_enableEvent = deDataSetChange;
    }
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    // An unmatched call does nothing. After two DisableControls only the second EnableControls
    // sends events.
    if (m_disableCount == 0) return;
    if (--m_disableCount > 0) return;
    if (m_disableState != m_state) DataEvent(deUpdateState);
    // One event stands for all those dropped. It goes out only if the dataset was open both before
    // and after; otherwise the state event above has to be enough.
    if (m_disableState != dsInactive && m_state != dsInactive) DataEvent(m_enableEvent);
}

void TDataSet::SetState(TDataSetState s)
{
    // Setting the present state again sends no event and keeps m_modified; a real change of state
    // clears it.
    if (m_state == s) return;
    m_state = s;
    m_modified = false;
    DataEvent(deUpdateState);
}

// ---- Open / close --------------------------------------------------------------------------------------------

void TDataSet::Open()
{
    if (Active()) return;
    BeforeOpen(this);
    try {
        InternalOpen();
    } catch (...) {
        // Undoes a partial open. A second exception from the closing is swallowed so that the
        // caller gets the first one, which tells why the open failed.
        try {
            InternalClose();
        } catch (...) {}
        m_pos = -1;
        m_bof = m_eof = true;
        throw;
    }
    OpenCursorComplete();
}

void TDataSet::OpenCursorComplete()
{
    const int n = ViewCount();
    m_pos = n > 0 ? 0 : -1;
    m_bof = true;
    // A freshly opened dataset stands at its beginning; it is also at its end only when it has no
    // rows.
    m_eof = n == 0;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    AfterOpen(this);
    // Asked again after AfterOpen, whose handler may have closed or emptied the dataset; IsEmpty
    // is true for a closed one.
    if (!IsEmpty()) AfterScroll(this);
}

void TDataSet::Close()
{
    if (!Active()) return;
    BeforeClose(this);
    // Closing discards a pending edit; it does not post it.
    if (m_state == dsEdit || m_state == dsInsert) InternalCancel();
    // The sources hear of the closing before InternalClose runs, and field reads from then on fail
    // in CheckActive without reaching the storage.
    SetState(dsInactive);
    InternalClose();
    m_pos = -1;
    m_bof = m_eof = true;
    m_modified = false;
    AfterClose(this);
}

// ---- Navigation ----------------------------------------------------------------------------------------------

bool TDataSet::IsEmpty() const
{
    // The state is tested first, so a closed dataset is not asked for its view.
    return m_state == dsInactive || ViewCount() == 0;
}

int TDataSet::RecordCount() const
{
    return m_state == dsInactive ? 0 : ViewCount();
}

int TDataSet::RecNo() const
{
    // A record being inserted has no number yet. Otherwise numbers start at 1, and -1 means no
    // current record.
    if (m_state == dsInactive || m_state == dsInsert || m_pos < 0) return -1;
    return m_pos + 1;
}

void TDataSet::Resync()
{
    const int n = ViewCount();
    if (n == 0) {
        m_pos = -1;
        m_bof = m_eof = true;
    } else {
        // The position number is kept and only pulled into range: with m_pos 4 and four rows left,
        // it becomes 3. A position of -1 becomes 0 once there are rows.
        m_pos = std::clamp(m_pos, 0, n - 1);
        m_bof = m_eof = false;
    }
    CursorPosChanged();
    DataEvent(deDataSetChange);
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    const int n = ViewCount();
    SetCurrent(n > 0 ? 0 : -1);
    m_bof = true;
    m_eof = n == 0;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    // The last row is known only when all rows are here, so the fetch has to come before the
    // count. With no rows n - 1 gives -1, the position for no record.
    FetchAllRecords();
    const int n = ViewCount();
    SetCurrent(n - 1);
    m_eof = true;
    m_bof = n == 0;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    // Browsing with no data source: the browse-mode check has nothing to post and nobody to ask.
    if (m_state != dsBrowse || !m_dataSources.isEmpty()) CheckBrowseMode();
    DoBeforeScroll();
    int moved = 0;
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        m_bof = m_eof = false;
        // 64 bits wide, so that a very large distance cannot overflow when the position is added.
        qint64 target = qint64(m_pos) + distance;
        if (distance > 0) {
            // Rows are fetched only as far as the move needs. From position 8 of 10 rows with
            // nothing left to fetch, a distance of 5 aims at 13, lands on 9, sets m_eof and
            // returns 1. Landing exactly on the last row leaves m_eof false.
            int count = ViewCount();
            while (target >= count && FetchMoreRecords()) count = ViewCount();
            if (target >= count) {
                target = count - 1;
                m_eof = true;
            }
        } else if (target < 0) {
            target = 0;
            m_bof = true;
        }
        // The distance really covered, which is shorter than asked when an end stopped the move.
        moved = int(target) - m_pos;
        SetCurrent(int(target));
        if (moved != 0 && !m_dataSources.isEmpty()) DataEvent(deDataSetScroll);
        // As classically: a move that cannot start (already at the end it heads for) fires BeforeScroll only.
        DoAfterScroll();
    }
    return moved;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    // A number out of range, or the current one, is ignored without scroll events. Nothing is
    // fetched here, so only rows already in the view can be reached.
    if (recNo < 1 || recNo > ViewCount() || recNo == m_pos + 1) return;
    DoBeforeScroll();
    SetCurrent(recNo - 1);
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// ---- Editing -------------------------------------------------------------------------------------------------

namespace {

// CheckOperation for the dataset's own operations, without wrapping them in a std::function.
template <class Op> void checkedOperation(TDataSet *ds, const Op &op, const TDataSetErrorEvent &ev)
{
    // Loops until op succeeds or the handler gives up. daFail, also the outcome without a handler,
    // rethrows the same exception; daAbort raises Abort; another action runs op again, so op must
    // bear being repeated. Exceptions other than EDatabaseError pass straight through.
    for (;;) {
        try {
            op();
            return;
        } catch (EDatabaseError &e) {
            TDataAction action = daFail;
            if (ev) ev(ds, e, action);
            if (action == daFail) throw;
            if (action == daAbort) Abort();
        }
    }
}

}   // namespace

void TDataSet::CheckOperation(const std::function<void()> &op, const TDataSetErrorEvent &ev)
{
    checkedOperation(this, op, ev);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (m_state) {
    case dsEdit:
    case dsInsert:
        // Asks the controls to hand over pending input, which may set m_modified. It must come
        // before the test, or text just typed would be cancelled with the record.
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord()
{
    if (!IsEditingState(m_state))
        Error(QStringLiteral("Dataset%1 is not in edit or insert mode")
                  .arg(Name().isEmpty() ? QString() : QStringLiteral(" '%1'").arg(Name())));
    DataEvent(deUpdateRecord);
}

void TDataSet::BeginInsertAppend()
{
    // Settles the record being edited before a new one is begun. An exception here or in
    // BeforeInsert leaves before the new record is set up.
    CheckBrowseMode();
    if (!CanModify())
        Error(QStringLiteral("Cannot modify a read-only dataset%1")
                  .arg(Name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name())));
    BeforeInsert(this);
    DoBeforeScroll();
}

void TDataSet::EndInsertAppend()
{
    SetState(dsInsert);
    // The new record starts as unmodified even if a listener to the state event wrote a field, so
    // CheckBrowseMode cancels an untouched one. Values set in AfterInsert come later and do count.
    m_modified = false;
    DataEvent(deDataSetChange);
    AfterInsert(this);
    DoAfterScroll();
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    // The flag passed here is the only difference between Insert and Append.
    InternalInitRecord(false);
    EndInsertAppend();
}

void TDataSet::Append()
{
    BeginInsertAppend();
    InternalInitRecord(true);
    EndInsertAppend();
}

void TDataSet::Edit()
{
    CheckActive();
    // Repeated calls during an edit fire no events and keep the changes made so far.
    if (m_state == dsEdit || m_state == dsInsert) return;
    // With no record to edit, Edit starts a new one, so the caller may end up in dsInsert and get
    // the insert events.
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify())
        Error(QStringLiteral("Cannot modify a read-only dataset%1")
                  .arg(Name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name())));
    BeforeEdit(this);
    checkedOperation(
        this, [this] { InternalEdit(); }, OnEditError);
    // Reached only when InternalEdit succeeded; a failure leaves the state as it was.
    SetState(dsEdit);
    DataEvent(deRecordChange);
    AfterEdit(this);
}

void TDataSet::CheckRequiredFields()
{
    for (TField *f : m_fields) {
        // Only data fields that can be written are checked, since a user could not fill the
        // others. The first empty one gets the focus and stops the post.
        if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull()) {
            f->FocusControl();
            Error(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        }
    }
}

void TDataSet::Post()
{
    CheckActive();
    // Raises an error outside the editing states, so Post while browsing fails, whereas Cancel
    // does nothing there.
    UpdateRecord();
    switch (m_state) {
    case dsEdit:
    case dsInsert:
        DataEvent(deCheckBrowseMode);
        BeforePost(this);
        checkedOperation(
            this,
            [this] {
                // Checked inside the operation, so OnPostError also hears of a missing value, and
                // a retry checks the fields again.
                CheckRequiredFields();
                InternalPost();
            },
            OnPostError);
        // Reached only after a successful post; on an error the dataset stays in its editing state
        // with the changes still open.
        SetState(dsBrowse);
        Resync();
        AfterPost(this);
        break;
    case dsSetKey:
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        break;
    default:
        break;
    }
}

void TDataSet::Cancel()
{
    switch (m_state) {
    case dsEdit:
    case dsInsert:
        DataEvent(deCheckBrowseMode);
        BeforeCancel(this);
        InternalCancel();
        SetState(dsBrowse);
        // Dropping an inserted record may leave no rows or a position out of range, which Resync
        // settles before AfterCancel runs.
        Resync();
        AfterCancel(this);
        break;
    case dsSetKey:
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        break;
    default:
        break;
    }
}

void TDataSet::Delete()
{
    CheckActive();
    // A record still being inserted is not stored yet, so cancelling removes it without the delete
    // events. In dsEdit the deletion goes ahead and the pending changes go with the record.
    if (m_state == dsInsert || m_state == dsSetKey) {
        Cancel();
        return;
    }
    if (IsEmpty())
        Error(QStringLiteral("Cannot perform this operation on an empty dataset%1")
                  .arg(Name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name())));
    if (!CanModify())
        Error(QStringLiteral("Cannot modify a read-only dataset%1")
                  .arg(Name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name())));
    DataEvent(deCheckBrowseMode);
    BeforeDelete(this);
    DoBeforeScroll();
    checkedOperation(
        this, [this] { InternalDelete(); }, OnDeleteError);
    SetState(dsBrowse);
    // The position is not moved here: with row 2 of 5 gone, the former row 3 takes its place. When
    // the last row goes, Resync steps back to the one before.
    Resync();
    AfterDelete(this);
    DoAfterScroll();
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    InternalRefresh();
    // The refreshed view may have fewer rows, so the position is fitted to it again. The cursor is
    // not looked up by record here.
    Resync();
}

// ---- Searching -----------------------------------------------------------------------------------------------

static QList<Variant> keyValueList(const QString &keyFields, const QList<TField *> &fields, const Variant &keyValues,
                                   const TDataSet *ds)
{
    // A single key field takes a bare value or an array of one; several need an array of the same
    // length. Two fields with a bare value fail with "2 field(s) but 1 value(s) given".
    QList<Variant> values;
    if (fields.size() == 1 && !keyValues.IsArray()) {
        values.append(keyValues);
    } else if (keyValues.IsArray() && keyValues.Count() == fields.size()) {
        for (int i = 0; i < keyValues.Count(); ++i) values.append(keyValues[keyValues.LowBound() + i]);
    } else {
        ds->Error(QStringLiteral("Key fields '%1': %2 field(s) but %3 value(s) given")
                      .arg(keyFields)
                      .arg(fields.size())
                      .arg(keyValues.IsArray() ? keyValues.Count() : 1));
    }
    return values;
}

bool TDataSet::Locate(const QString &keyFields, const Variant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const QList<TField *> fields = FieldsOf(keyFields);
    if (fields.isEmpty()) Error(QStringLiteral("Locate: no key fields given"));
    QList<Variant> values = keyValueList(keyFields, fields, keyValues, this);
    // Values take the type of their field before the search, so a number given as text is not
    // compared as text.
    for (int i = 0; i < fields.size(); ++i) values[i] = ConvertValue(fields[i], values[i]);
    // Fired before the search, so it is heard even when nothing is found; the cursor then stays
    // and AfterScroll is not fired.
    DoBeforeScroll();
    const int pos = FindRecord(fields, values, options);
    if (pos < 0) return false;
    SetCurrent(pos);
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
}

Variant TDataSet::Lookup(const QString &keyFields, const Variant &keyValues, const QString &resultFields)
{
    // Lookup moves no cursor for good, but it still posts or cancels a pending edit first.
    CheckBrowseMode();
    const QList<TField *> fields = FieldsOf(keyFields);
    const QList<TField *> results = FieldsOf(resultFields);
    QList<Variant> values = keyValueList(keyFields, fields, keyValues, this);
    for (int i = 0; i < fields.size(); ++i) values[i] = ConvertValue(fields[i], values[i]);
    const int pos = FindRecord(fields, values, 0);
    if (pos < 0) return Variant::Null();
    const int saved = m_pos;
    // Set directly, without SetCurrent or events, so that the fields read the found record
    // unnoticed. Both ways out put the old position back; otherwise the dataset would stand on
    // another record without its controls knowing.
    m_pos = pos;
    Variant r;
    try {
        if (results.size() == 1) {
            r = results[0]->Value();
        } else {
            TVariantArray a;
            for (TField *f : results) a.append(f->Value());
            r = Variant(a);
        }
    } catch (...) {
        m_pos = saved;
        throw;
    }
    m_pos = saved;
    return r;
}

// ---- Bookmarks -----------------------------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    TBookmark b;
    // Without a current record the bookmark stays empty. It holds the record's id and not its
    // position, so it still finds the record when the order of rows changes.
    if (m_state != dsInactive && m_pos >= 0 && m_pos < ViewCount()) {
        b.Id = RecordIdAt(m_pos);
        b.Gen = RecordGeneration(b.Id);
    }
    return b;
}

// The bookmark's record still exists: same place, and the same record there when the bookmark knows its generation.
static bool bookmarkRecordExists(const TBookmark &b, bool exists, uint32_t gen)
{
    // A Gen of 0 means the generation is unknown, and then any record under that id is accepted.
    return exists && (b.Gen == 0 || b.Gen == gen);
}

// An existing record outside the current view makes the bookmark invalid, the case GotoBookmark
// reports as outside the filter.
bool TDataSet::BookmarkValid(const TBookmark &b) const
{
    return m_state != dsInactive && !b.IsEmpty() &&
        bookmarkRecordExists(b, RecordExists(b.Id), RecordGeneration(b.Id)) && PositionOf(b.Id) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark &b)
{
    CheckBrowseMode();
    if (b.IsEmpty()) Error(QStringLiteral("Record not found: the bookmark is empty"));
    if (!bookmarkRecordExists(b, RecordExists(b.Id), RecordGeneration(b.Id)))
        Error(QStringLiteral("Record not found: bookmark %1 names a record that was deleted").arg(b.Id));
    const int pos = PositionOf(b.Id);
    if (pos < 0)
        Error(QStringLiteral("Record not found: bookmark %1 names a record outside the current filter").arg(b.Id));
    // The scroll begins only after all checks have passed, so a refused bookmark fires no scroll
    // event.
    DoBeforeScroll();
    SetCurrent(pos);
    m_bof = m_eof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    // An empty bookmark sorts before one that is set, and two empty ones are equal. A record
    // outside the view has a negative position and so sorts before those inside it.
    if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? -1 : 1);
    const int pa = PositionOf(a.Id), pb = PositionOf(b.Id);
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---- Display access ------------------------------------------------------------------------------------------

int TDataSet::DisplayRecordCount() const
{
    if (m_state == dsInactive) return 0;
    // The record being inserted is shown as a row of its own, though the view does not count it
    // yet.
    return ViewCount() + (m_state == dsInsert ? 1 : 0);
}

int TDataSet::DisplayCurrentRow() const
{
    if (m_state == dsInactive) return -1;
    // ViewCount itself is allowed as the upper end: with 5 records, an insert row at 5 stands
    // after the last one.
    if (m_state == dsInsert) return std::clamp(InsertRowPos(), 0, ViewCount());
    const int n = ViewCount();
    return m_pos >= 0 && m_pos < n ? m_pos : -1;
}

TDataSet::DisplayTarget TDataSet::DisplayTargetOf(int row) const
{
    const int count = DisplayRecordCount();
    if (row < 0 || row >= count)
        Error(QStringLiteral("Row %1 is out of range (%2 rows)%3")
                  .arg(row)
                  .arg(count)
                  .arg(Name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name())));
    int pos = row;
    // The insert row shifts the rows below it. With 5 records and the insert row at 2, rows 0 and
    // 1 are records 0 and 1, row 2 is the active record, and row 3 is the record at position 2.
    if (m_state == dsInsert) {
        const int ins = DisplayCurrentRow();
        if (row == ins) return {true, UINT32_MAX};
        if (row > ins) --pos;
    } else if (m_state == dsEdit && row == m_pos) {
        return {true, UINT32_MAX};
    }
    return {false, RecordIdAt(pos)};
}

Variant TDataSet::DisplayValue(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= m_fields.size())
        Error(QStringLiteral("Field index %1 is out of range").arg(fieldIndex));
    // Sends the field's reads to that row through GetFieldValue. It must live until the value has
    // been read, so it stands before the return.
    TDisplayRowScope scope(this, row);
    return m_fields[fieldIndex]->Value();
}

QString TDataSet::DisplayText(int row, TField *field) const
{
    // A field of another dataset would ignore the scope and show that dataset's current value.
    if (!field || field->DataSet() != this)
        Error(QStringLiteral("The field does not belong to dataset%1")
                  .arg(Name().isEmpty() ? QString() : QStringLiteral(" '%1'").arg(Name())));
    TDisplayRowScope scope(this, row);
    return field->DisplayText();
}

TBookmark TDataSet::DisplayBookmark(int row) const
{
    const DisplayTarget t = DisplayTargetOf(row);
    TBookmark b;
    // The active row has no record id here: an edited one takes the current record's bookmark, and
    // one being inserted gets an empty bookmark.
    if (!t.active) {
        b.Id = t.id;
        b.Gen = RecordGeneration(t.id);
    } else if (m_state == dsEdit)
        b = GetBookmark();
    return b;
}

TDataSet::TDisplayRowScope::TDisplayRowScope(const TDataSet *ds, int row)
    : m_ds(const_cast<TDataSet *>(ds)), m_saved(ds->m_displayRecord)
{
    // The row is worked out with reads going the normal way.
    ds->m_displayRecord = UINT32_MAX;
    try {
        const DisplayTarget t = ds->DisplayTargetOf(row);
        // The active record is read the normal way, so the row in edit shows its unsaved values.
        ds->m_displayRecord = t.active ? UINT32_MAX : t.id;
    } catch (...) {
        // A constructor that throws gets no destructor call, so the former value is put back here.
        ds->m_displayRecord = m_saved;
        throw;
    }
}

TDataSet::TDisplayRowScope::~TDisplayRowScope()
{
    // Restores the former value and not UINT32_MAX, so scopes can nest. The test covers a dataset
    // destroyed while the scope was open.
    if (TDataSet *ds = m_ds.get()) ds->m_displayRecord = m_saved;
}
