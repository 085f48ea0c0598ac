// Data-aware controls: each shows one field of the record a data source points at, through a field data link.
//
// The control shows the field's display text while the dataset browses and its edit text while it edits. A typed
// change puts the dataset into edit (the source's AutoEdit) and is kept in the link; it reaches the field when
// the control is left, when the dataset posts or scrolls. A change while the dataset cannot be edited is undone
// and fires no OnChange. A failed write on leaving keeps the focus in the control and raises.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/StdCtrls.h"

#include <functional>
#include <memory>

class TDataSource;
class TField;
class TFieldDataLink;

// The wiring shared by every data-aware control (those of this module and a package's own, as the data-aware
// date-time picker): the field data link, the control's reactions to it, the one read-only rule, the start of an
// edit and the write when the control is left.
//
// The control hands over what to do when the field is to be shown again (OnShowField: the record, the field or the
// dataset's state changed) and, for a control that writes its own content, how to write it (OnUpdateData; unset:
// the link's pending text). Every change of the dataset's state or record is also reported to the control as
// pcReadOnly, so a renderer re-reads EffectiveReadOnly. A field that asks for the focus (a required value left
// blank) gives it to the control when it can take it.
class CORVAN_UI_API TDBControlLink {
public:
    explicit TDBControlLink(TWinControl *control);
    ~TDBControlLink();
    TDBControlLink(const TDBControlLink &) = delete;
    TDBControlLink &operator=(const TDBControlLink &) = delete;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *ds);
    QString DataField() const;
    void SetDataField(const QString &name);
    TField *Field() const;
    bool CanModify() const;
    TFieldDataLink *Link() const { return m_link.get(); }
    // The link of a data-aware control (nullptr for any other control).
    static TDBControlLink *Of(const TWinControl *control);

    // Read-only as the user sees it: the control's own flag, no field, or a field or dataset that cannot be
    // modified.
    bool EffectiveReadOnly(bool ownReadOnly) const;
    // Puts the dataset into edit for a user's change; false (nothing started) when the change cannot be kept.
    bool BeginEdit();
    // Writes the control's pending content into the field (the control is left); a refused value raises.
    void UpdateOnExit();

    std::function<void()> OnShowField;
    // How a control that writes its own content writes it into Field() (by default the pending text is written).
    void SetUpdateData(std::function<void()> write);

private:
    void reported();
    TWinControl *m_control;
    std::unique_ptr<TFieldDataLink> m_link;
};

class CORVAN_UI_API TDBEdit : public TCustomEdit {
public:
    explicit TDBEdit(TComponent *AOwner);
    ~TDBEdit() override;
    TDataSource *DataSource() const { return m_data.DataSource(); }
    void SetDataSource(TDataSource *ds);
    QString DataField() const { return m_data.DataField(); }
    void SetDataField(const QString &name);
    TField *Field() const { return m_data.Field(); }
    bool EffectiveReadOnly() const override;
    void DoExit() override;
    void DoEnter() override;

protected:
    void Change() override;

private:
    void showField();
    TDBControlLink m_data;
    bool m_showing = false;
};

class CORVAN_UI_API TDBMemo : public TCustomMemo {
public:
    explicit TDBMemo(TComponent *AOwner);
    ~TDBMemo() override;
    TDataSource *DataSource() const { return m_data.DataSource(); }
    void SetDataSource(TDataSource *ds);
    QString DataField() const { return m_data.DataField(); }
    void SetDataField(const QString &name);
    TField *Field() const { return m_data.Field(); }
    bool EffectiveReadOnly() const override;
    void DoExit() override;

protected:
    void Change() override;

private:
    void showField();
    TDBControlLink m_data;
    bool m_showing = false;
};

// A check box bound to a field: ValueChecked and ValueUnchecked are ";"-separated lists of the texts that mean
// ticked and not ticked (compared without regard to case); the first of each is written. A boolean field is
// written as a boolean. Any other value (Null included) shows the grayed state.
class CORVAN_UI_API TDBCheckBox : public TCustomCheckBox {
public:
    explicit TDBCheckBox(TComponent *AOwner);
    ~TDBCheckBox() override;
    TDataSource *DataSource() const { return m_data.DataSource(); }
    void SetDataSource(TDataSource *ds);
    QString DataField() const { return m_data.DataField(); }
    void SetDataField(const QString &name);
    TField *Field() const { return m_data.Field(); }
    const QString &ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString &v)
    {
        m_valueChecked = v;
        showField();
    }
    const QString &ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString &v)
    {
        m_valueUnchecked = v;
        showField();
    }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v)
    {
        m_readOnly = v;
        Changed(pcReadOnly);
    }
    bool EffectiveReadOnly() const override;
    void Click() override;
    void DoExit() override;

private:
    void showField();
    void writeField();
    TDBControlLink m_data;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    bool m_readOnly = false;
    bool m_showing = false;
};

// A combo box bound to a field. Plain: the item text is the stored value. With MapList on, each item is
// "display text" TAB "stored value": the list shows the texts and the field holds the values.
class CORVAN_UI_API TDBComboBox : public TCustomComboBox {
public:
    explicit TDBComboBox(TComponent *AOwner);
    ~TDBComboBox() override;
    TDataSource *DataSource() const { return m_data.DataSource(); }
    void SetDataSource(TDataSource *ds);
    QString DataField() const { return m_data.DataField(); }
    void SetDataField(const QString &name);
    TField *Field() const { return m_data.Field(); }
    bool MapList() const { return m_mapList; }
    void SetMapList(bool v)
    {
        m_mapList = v;
        showField();
    }
    // The display text and the stored value of an item (without MapList both are the item's text).
    QString ItemText(int index) const;
    QString ItemValue(int index) const;
    int IndexOfValue(const QString &value) const;
    bool EffectiveReadOnly() const override;
    void SelectItem(int index) override;
    void DoExit() override;

protected:
    void Change() override;
    void ItemsChanged() override;

private:
    void showField();
    TDBControlLink m_data;
    bool m_mapList = false;
    bool m_showing = false;
};

class CORVAN_UI_API TwwDBComboBox : public TDBComboBox {
public:
    using TDBComboBox::TDBComboBox;
};
