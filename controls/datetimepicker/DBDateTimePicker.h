// TDBDateTimePicker: the date-time picker bound to one field of a dataset through a field data link.
//
// The picker shows the field's value as a date-time whenever the record or the field changes; a user's change
// puts the dataset into edit (when it can) and is written into the field when the picker is left, when the
// dataset posts or moves. A change while the dataset cannot be edited is neither announced nor kept in the
// record. A value the field refuses on leaving keeps the focus in the picker and the error goes on.
#pragma once

#include "controls/datetimepicker/DatumpickExport.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"

#include <memory>

class TDataSource;
class TField;
class TFieldDataLink;

class DATUMPICK_API TDBDateTimePicker : public TDateTimePicker {
public:
    explicit TDBDateTimePicker(TComponent *AOwner);
    ~TDBDateTimePicker() override;

    TDataSource *DataSource() const { return getDataSource(); }
    void SetDataSource(TDataSource *Value) { setDataSource(Value); }
    QString DataField() const { return getDataField(); }
    void SetDataField(const QString &Value) { setDataField(Value); }
    TField *Field() const { return getField(); }

    void DoEnter() override;   // the focus-enter message
    void DoExit() override;    // the focus-exit message
    // Read-only while there is no field or the field or its dataset cannot be modified.
    bool EffectiveReadOnly() const override;

    TFieldDataLink *DataLink() const { return FData.Link(); }

protected:
    void Change() override;

private:
    void dataChange(TObject *Sender);
    void updateData(TObject *Sender);
    TDataSource *getDataSource() const;
    void setDataSource(TDataSource *Value);
    QString getDataField() const;
    void setDataField(const QString &Value);
    TField *getField() const;

    TDBControlLink FData;     // the wiring every data-aware control shares
    bool FInChange = false;   // a user's change is putting the dataset into edit: the record is not shown again
};

// The palette page the picker belongs to.
inline constexpr const char DBDateTimePickerPalettePage[] = "Data Controls";
// Registers TDBDateTimePicker for creation by class name (runs when the library is loaded).
DATUMPICK_API void Register();
