// TDataSet: the record cursor with its states, navigation, editing and events.
//
// Event order (the layer's contract, see tests/DataSetEventsTest.cpp):
//   Open:     BeforeOpen, state browse (data sources hear it), AfterOpen, AfterScroll when not empty.
//   Close:    BeforeClose, state inactive, AfterClose (a pending edit is dropped).
//   Scroll:   pending edit posted, BeforeScroll, move, data change, AfterScroll (also when the move hits Bof/Eof).
//   Insert:   pending edit posted, BeforeInsert, BeforeScroll, state insert, data change, AfterInsert, AfterScroll.
//   Edit:     BeforeEdit, state edit, record change, AfterEdit (an empty dataset inserts instead).
//   Post:     control text committed, BeforePost, required check, store + change log, state browse, data change,
//             AfterPost. An EDatabaseError of the check/store goes to OnPostError (daFail re-raises, daAbort
//             aborts silently, daRetry tries again).
//   Cancel:   BeforeCancel, state browse, data change, AfterCancel.
//   Delete:   BeforeDelete, BeforeScroll, remove, state browse, data change, AfterDelete, AfterScroll.
//             Delete of an unposted insert cancels it.
// While controls are disabled (counted), dataset events still run but data sources hear nothing; the last
// EnableControls sends one state change (when the state differs) and one data change.
//
// A dataset is a component: a form (or data module) owns it and finds it by name; it owns its fields. When it is
// destroyed its data sources are told first (free notification) and let go of it and of its fields.
//
// Display access: a grid painting its rows reads any row of the current view (filter and index order) through
// DisplayRecordCount / DisplayValue / DisplayText without moving the cursor: no scroll, no data event, no fetch.
#pragma once

#include "platform/data/DataExport.h"
#include "platform/rtl/Classes.h"
#include "platform/data/Field.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TDataLink;

enum TDataSetState : uint8_t {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

enum TDataEvent : uint8_t {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl
};

enum TLocateOption : uint8_t { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = uint8_t;

// Change-log status of a record.
enum TUpdateStatus : uint8_t { usUnmodified, usModified, usInserted, usDeleted };

// A bookmark names a record (not a position): it stays valid while the record exists. Gen tells the record from
// a later one stored in the same place after a delete or a refresh (0: not known, only Id is checked).
struct CORVAN_DATA_API TBookmark {
    uint32_t Id = UINT32_MAX;
    uint32_t Gen = 0;
    bool IsEmpty() const { return Id == UINT32_MAX; }
    bool operator==(const TBookmark &o) const { return Id == o.Id && (Gen == o.Gen || !Gen || !o.Gen); }
};

// True for the editing states: edit, insert, set-key, calc-fields, filter, new-value, internal-calc.
CORVAN_DATA_API bool IsEditingState(TDataSetState s);
CORVAN_DATA_API QString DataSetStateName(TDataSetState s);

class CORVAN_DATA_API TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent *AOwner = nullptr);
    ~TDataSet() override;

    // Moves the dataset to another owner (nullptr: none).
    void SetOwner(TComponent *o);

    // Opening and closing.
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool v) { v ? Open() : Close(); }
    TDataSetState State() const { return m_state; }

    // Fields.
    const QList<TField *> &Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    // Case-insensitive; nullptr when absent. The same text as the last lookup (the same string passed again, as a
    // scan does per record) is answered at once; other names through an index of the field names kept with the
    // field list.
    TField *FindField(const QString &name) const { return SameAsLastLookup(name) ? m_lastField : LookUpField(name); }
    // Raises "Field 'X' not found".
    TField *FieldByName(const QString &name) const
    {
        return SameAsLastLookup(name) ? m_lastField : FieldByNameLookUp(name);
    }
    // The same for a Latin-1 name (a literal of the code): no text is made for the lookup.
    TField *FindField(QLatin1StringView name) const;
    TField *FieldByName(QLatin1StringView name) const;
    Variant FieldValues(const QString &name) const { return FieldByName(name)->Value(); }
    // Values of several fields separated by ";": one value, or a variant array.
    Variant FieldValuesOf(const QString &names) const;

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;   // 1-based position of the current record, -1 when none (insert state: -1)
    void SetRecNo(int recNo);

    // Editing.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    void CheckBrowseMode();   // posts (or cancels an unchanged) pending edit
    void UpdateRecord();      // data-aware controls write their pending text into the fields
    bool Modified() const { return m_modified; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    bool CanModify() const { return !m_readOnly; }
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool v) { m_autoCalcFields = v; }
    bool ConstraintsDisabled() const { return m_constraintsDisabled; }
    void DisableConstraints() { m_constraintsDisabled = true; }
    void EnableConstraints() { m_constraintsDisabled = false; }

    // Searching. KeyFields separated by ";"; KeyValues one value or a variant array. Without options the match
    // is exact and case-sensitive.
    bool Locate(const QString &keyFields, const Variant &keyValues, TLocateOptions options = 0);
    Variant Lookup(const QString &keyFields, const Variant &keyValues, const QString &resultFields);

    // Bookmarks.
    TBookmark GetBookmark() const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void GotoBookmark(const TBookmark &b);   // raises for a record that no longer exists
    void SetBookmark(const TBookmark &b) { GotoBookmark(b); }
    bool BookmarkValid(const TBookmark &b) const;
    void FreeBookmark(TBookmark &b) { b = TBookmark(); }
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) const;

    // Display access to the rows of the current view (0-based rows, filter and index order). While a record is
    // inserted, the new record is a row of its own at its insert position. Reading never moves the cursor, fires
    // no event and fetches nothing; a row outside 0..DisplayRecordCount()-1 raises EDatabaseError.
    int DisplayRecordCount() const;
    // Records the provider still holds that scrolling would fetch (false once reading them failed: the failure
    // was reported and every read that needs them raises it again).
    virtual bool CanFetchMore() const { return false; }
    // Fetches the next packet of them while browsing; true when records arrived. No data event: the view that
    // asked shows the new rows itself.
    bool FetchMore() { return m_state == dsBrowse && CanFetchMore() && FetchMoreRecords(); }
    // Row of the current record (the record being inserted while inserting); -1 when there is none.
    int DisplayCurrentRow() const;
    // Value of the field at fieldIndex (position in Fields()) on a row; the pending values for the record being
    // edited or inserted.
    Variant DisplayValue(int row, int fieldIndex) const;
    // The field's display text on a row: DisplayFormat, or OnGetText, which reads the row through its fields.
    QString DisplayText(int row, TField *field) const;
    // The record a row shows (empty for the record being inserted).
    TBookmark DisplayBookmark(int row) const;

    // Makes the fields read a row of the view for the scope's lifetime, without moving the cursor: display code
    // runs handlers (OnGetText, a grid's cell-colour event) for a row other than the current one in it.
    class TDisplayRowScope {
    public:
        TDisplayRowScope(const TDataSet *ds, int row);
        ~TDisplayRowScope();
        TDisplayRowScope(const TDisplayRowScope &) = delete;
        TDisplayRowScope &operator=(const TDisplayRowScope &) = delete;

    private:
        TWeak<TDataSet> m_ds;   // a handler run in the scope may free the dataset
        uint32_t m_saved;
    };

    // Data-aware controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Events.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

    // Internal plumbing for fields, data sources and links.
    void AddDataSource(TDataSource *ds);
    void RemoveDataSource(TDataSource *ds);
    void DataEvent(TDataEvent event, TField *field = nullptr);
    Variant GetFieldValue(const TField *f) const;
    bool GetFieldIsNull(const TField *f) const;
    void SetFieldValue(TField *f, const Variant &v);
    Variant GetFieldOldValue(const TField *f) const;
    // A number or date-time of the active record read without a Variant (the As* getters' fast path).
    enum TNumberRead : uint8_t { nrGeneral, nrNull, nrInt, nrDouble };
    // nrGeneral: the read has to go the general way (display row, value being validated, other column kinds);
    // nrInt: i holds the value; nrDouble: d holds it.
    TNumberRead GetFieldNumber(const TField *f, qint64 &i, double &d) const
    {
        if (m_displayRecord != UINT32_MAX || f->Validating() || m_state == dsInactive) return nrGeneral;
        return ReadNumber(f, i, d);
    }
    void MoveField(TField *f, int newIndex);
    void RemoveField(TField *f);   // a field being destroyed leaves the list
    // Raises EDatabaseError naming this dataset.
    [[noreturn]] void Error(const QString &msg) const;

protected:
    // What a concrete dataset provides (TClientDataSet).
    virtual void InternalOpen() = 0;   // builds the fields and the records
    virtual void InternalClose() = 0;
    virtual int ViewCount() const = 0;                  // records the cursor can reach now
    virtual bool FetchMoreRecords() { return false; }   // on-demand fetch; true when records arrived
    virtual void FetchAllRecords() {}
    virtual uint32_t RecordIdAt(int pos) const = 0;
    virtual int PositionOf(uint32_t id) const = 0;   // -1 when not in the view
    virtual bool RecordExists(uint32_t id) const = 0;
    // Generation of the record stored under id (see TBookmark::Gen); 0 when the dataset does not keep one.
    virtual uint32_t RecordGeneration(uint32_t id) const
    {
        (void)id;
        return 0;
    }
    virtual void InternalInitRecord(bool append) = 0;   // new edit buffer, fields Null
    virtual void InternalEdit() = 0;                    // edit buffer := copy of the current record
    virtual void InternalPost() = 0;                    // required check done; store the buffer
    virtual void InternalCancel() = 0;                  // drop the buffer
    virtual void InternalDelete() = 0;                  // remove the current record
    virtual void InternalRefresh() {}
    virtual Variant ReadValue(const TField *f, bool old) const = 0;
    virtual bool ReadIsNull(const TField *f) const = 0;
    // Reads an integer, float or date-time cell of the active record; false for other kinds (see GetFieldNumber).
    virtual TNumberRead ReadNumber(const TField *f, qint64 &i, double &d) const
    {
        (void)f;
        (void)i;
        (void)d;
        return nrGeneral;
    }
    // Reads a stored record of the view by its id (display access); old: its value before the logged change.
    virtual Variant ReadRecordValue(uint32_t id, const TField *f, bool old) const = 0;
    // View position the record being inserted takes (only asked in insert state).
    virtual int InsertRowPos() const = 0;
    virtual void WriteValue(TField *f, const Variant &v) = 0;   // converts, raises naming the field
    virtual Variant ConvertValue(const TField *f, const Variant &v) const = 0;
    // Finds a record by key values (already validated); returns its position or -1.
    virtual int FindRecord(const QList<TField *> &fields, const QList<Variant> &values, TLocateOptions options) = 0;
    virtual void CursorPosChanged() {}
    void Notification(TComponent *component, TOperation operation) override;

    // Helpers for concrete datasets.
    void CreateFields(const QList<TPacketField> &defs);
    void DestroyFields();
    void SetState(TDataSetState s);
    void SetCurrent(int pos)   // sets the cursor without events
    {
        m_pos = pos;
        CursorPosChanged();
    }
    int CurrentPos() const { return m_pos; }
    void SetBofEof(bool bof, bool eof)
    {
        m_bof = bof;
        m_eof = eof;
    }
    void Resync();   // keeps the cursor inside the view after a change
    void DoAfterScroll() { AfterScroll(this); }
    void DoBeforeScroll() { BeforeScroll(this); }
    void CheckActive() const;
    void CheckRequiredFields();
    // The record a TDisplayRowScope makes the fields read (UINT32_MAX: none, reads go to the active record).
    uint32_t DisplayRecordId() const { return m_displayRecord; }
    void SetModifiedFlag(bool m) { m_modified = m; }
    // Runs an operation, offering an EDatabaseError to the error event (daFail re-raises, daAbort aborts,
    // daRetry runs it again).
    void CheckOperation(const std::function<void()> &op, const TDataSetErrorEvent &ev);
    QList<TField *> FieldsOf(const QString &names) const;   // ";"-separated list, raises on a missing name
    uint32_t m_insertAnchor = UINT32_MAX;                   // record before which Insert places the new one

private:
    void BeginInsertAppend();
    void EndInsertAppend();
    void DoMove(int target, bool first, bool last);
    void OpenCursorComplete();
    bool SameAsLastLookup(const QString &name) const
    {
        return m_lastField && name.constData() == m_lastFieldName.constData() && name.size() == m_lastFieldName.size();
    }
    TField *LookUpField(const QString &name) const;
    TField *FieldByNameLookUp(const QString &name) const;
    // The field list changed: the last lookup and the name index are dropped (the index is made again on the next
    // lookup).
    void FieldListChanged()
    {
        m_lastField = nullptr;
        m_fieldIndexBuilt = false;
    }
    // The index's answer for an ASCII name (nullptr: no such field); false in `answered` when the index cannot
    // tell (a name or a field name with another character), and the list is to be searched.
    template <class Char> TField *IndexedField(const Char *name, qsizetype size, bool &answered) const;
    void BuildFieldIndex() const;
    // The display row's record (view position or, for the row of an edited/inserted record, the active buffer).
    struct DisplayTarget {
        bool active;   // read through the normal path (the current record's edit buffer)
        uint32_t id;
    };
    DisplayTarget DisplayTargetOf(int row) const;

    TDataSetState m_state = dsInactive;
    QList<TField *> m_fields;
    QList<TDataSource *> m_dataSources;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_autoCalcFields = true;
    bool m_constraintsDisabled = false;
    int m_disableCount = 0;
    TDataSetState m_disableState = dsInactive;
    TDataEvent m_enableEvent = deDataSetChange;
    mutable uint32_t m_displayRecord = UINT32_MAX;   // set by TDisplayRowScope: reads go to this record
    // The last name FindField found and its field (scans look the same name up on every record); cleared whenever
    // the field list changes.
    mutable QString m_lastFieldName;
    mutable TField *m_lastField = nullptr;
    // Open addressing by a hash of the ASCII name folded to lower case, the first field of each name (in list
    // order, as the search of the list finds it); empty when a field name holds a character other than ASCII.
    mutable std::vector<TField *> m_fieldIndex;
    mutable bool m_fieldIndexBuilt = false;
};
