// TDataSource and the data links through which data-aware controls follow a dataset.
//
// A data source hears the dataset's events while its controls are enabled; its State follows the dataset's only
// through those events, so it lags while the controls are disabled. A TFieldDataLink holds the text a control
// has typed and commits it into the field when the control is left (UpdateRecord) and when the dataset posts
// or moves.
//
// A data source is a component (a form owns it and finds it by name). It asks its dataset for a free
// notification: a dataset destroyed first (by its owner, or on its own) is let go of, and the links go inactive.
#pragma once

#include "platform/data/DataExport.h"
#include "platform/data/DataSet.h"

#include <functional>

using TDataChangeEvent = TEvent<void(TObject *Sender, TField *Field)>;

class CORVAN_DATA_API TDataSource : public TComponent {
public:
    TDataSource() : TComponent(nullptr) {}
    explicit TDataSource(std::nullptr_t) : TComponent(nullptr) {}
    // A data source owned by AOwner (a form, a data module).
    explicit TDataSource(TComponent *AOwner) : TComponent(AOwner) {}
    // A data source of ds without an owner (the dataset is not its owner).
    explicit TDataSource(TDataSet *ds) : TComponent(nullptr) { SetDataSet(ds); }
    TDataSource(TComponent *AOwner, TDataSet *ds) : TComponent(AOwner) { SetDataSet(ds); }
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *ds);
    TDataSetState State() const { return m_state; }
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool v) { m_autoEdit = v; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    // Puts the dataset into edit when AutoEdit is on and it is browsing.
    void Edit();
    bool IsLinkedTo(const TDataSet *ds) const { return m_dataSet == ds; }

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

    // Internal.
    void DataEvent(TDataEvent event, TField *field);
    void DataSetDestroyed();
    void AddLink(TDataLink *l);
    void RemoveLink(TDataLink *l);

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    void UpdateState();
    TDataSet *m_dataSet = nullptr;
    TDataSetState m_state = dsInactive;
    bool m_autoEdit = true;
    bool m_enabled = true;
    QList<TDataLink *> m_links;
};

class CORVAN_DATA_API TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource *ds);
    TDataSet *DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    // Puts the dataset into edit through the data source (AutoEdit); true when the link is editing afterwards.
    virtual bool Edit();
    // Writes pending control data into the dataset.
    void UpdateRecord();

    // Internal: called by the data source.
    void DataEvent(TDataEvent event, TField *field);
    void SourceDestroyed()
    {
        m_dataSource = nullptr;
        UpdateLinkState();
    }

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void RecordChanged(TField *field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    virtual void FocusControl(TField *&field) {}
    virtual void FieldsChanged() {}   // the dataset's fields were created or destroyed
    void UpdateLinkState();

private:
    friend class TDataSource;
    TDataSource *m_dataSource = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
};

// The link of a control that shows one field.
class CORVAN_DATA_API TFieldDataLink : public TDataLink {
public:
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &n);
    TField *Field() const { return m_field; }
    bool CanModify() const;
    // Asks for edit only when the field can be modified (a read-only field or dataset starts no edit).
    bool Edit() override;

    // The text the control shows: the pending text while modified, else the field's edit text (Text) while the
    // dataset edits, else its display text.
    QString EditText() const;
    QString DisplayText() const;
    // The control typed text: starts editing (AutoEdit) and keeps the text pending. False when the dataset
    // cannot be edited (the text is not kept).
    bool SetEditText(const QString &text);
    bool Modified() const { return m_modified; }
    // Marks the control's content as changed (a control that writes through OnUpdateData).
    void Modify() { m_modified = true; }
    // Drops the pending text and shows the field's value again.
    void Reset();

    // Control callbacks.
    std::function<void()> OnDataChange;   // the field's value changed: show it again
    std::function<void()> OnUpdateData;   // write your content into Field(); when unset the pending text is used
    std::function<void()> OnEditingChange;
    std::function<void()> OnActiveChange;
    std::function<void()> OnFocusControl;   // take the focus (a required field was left blank, FocusControl)

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void RecordChanged(TField *field) override;
    void LayoutChanged() override;
    void UpdateData() override;
    void FocusControl(TField *&field) override;
    void FieldsChanged() override { UpdateField(); }

private:
    void UpdateField();
    QString m_fieldName;
    TField *m_field = nullptr;
    QString m_pending;
    bool m_modified = false;
};
