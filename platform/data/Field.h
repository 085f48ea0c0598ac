// TField: one column of a dataset as the code sees it on the current record.
//
// A field reads and writes the dataset's active record: the current record while browsing, the edit buffer in
// edit or insert state. Writing runs OnValidate (which sees the new value and may refuse it by raising), stores
// the value, marks the record modified, runs OnChange and then notifies the data sources, on every assignment.
// One class serves every data type; DataType decides conversions and text formats.
// A field is a component owned by its dataset (or by the owner given); it leaves the dataset's field list when
// it is destroyed.
#pragma once

#include "platform/data/DataExport.h"
#include "platform/rtl/Classes.h"
#include "platform/data/DataPacket.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QIODevice;
class TDataSet;

enum TFieldKind : uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// Raised by the dataset layer; the message names the dataset, field or position concerned.
CORVAN_RTL_EXCEPTION(EDatabaseError, Exception)

class CORVAN_DATA_API TField : public TComponent {
public:
    // AOwner nullptr: the dataset owns the field.
    TField(TDataSet *dataSet, const TPacketField &def, int fieldNo, TComponent *AOwner = nullptr);
    ~TField() override;

    TDataSet *DataSet() const { return m_dataSet; }
    // Position of the field's column in the dataset's storage (0-based, fixed while the dataset is open).
    int FieldNo() const { return m_fieldNo; }

    const QString &FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind k) { m_fieldKind = k; }
    int Size() const { return m_size; }
    int Precision() const { return m_precision; }

    const QString &DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &s) { m_displayLabel = s; }
    // The display label, or the field name when no label was set.
    const QString &DisplayName() const { return DisplayLabel(); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    // Position among the dataset's fields (order of Fields()); settable, moves the field.
    int Index() const;
    void SetIndex(int index);
    bool Required() const { return m_required; }
    void SetRequired(bool v) { m_required = v; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &s) { m_displayFormat = s; }
    const QString &EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &s) { m_editFormat = s; }
    const QString &Origin() const { return m_origin; }
    void SetOrigin(const QString &s) { m_origin = s; }
    int DisplayWidth() const;
    void SetDisplayWidth(int w) { m_displayWidth = w; }
    uint8_t ProviderFlags() const { return m_providerFlags; }
    void SetProviderFlags(uint8_t f) { m_providerFlags = f; }

    // Type families.
    bool IsStringType() const;    // string, wide string, fixed char, memo kinds, GUID
    bool IsNumericType() const;   // integer kinds, float, currency, BCD
    bool IsIntegerType() const;
    bool IsFloatType() const;      // float, currency, BCD, FMTBcd
    bool IsDateTimeType() const;   // date, time, date-time, time stamp
    bool IsBlobType() const;       // blob, memo and graphic kinds
    bool CanModify() const;

    // Values of the active record. Reading a Null gives 0 / "" / false / 0.0 from the As* getters.
    Variant Value() const;
    void SetValue(const Variant &v);
    Variant AsVariant() const { return Value(); }
    void SetAsVariant(const Variant &v) { SetValue(v); }
    QString AsString() const;
    void SetAsString(const QString &s);
    int AsInteger() const;
    void SetAsInteger(int v);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v);
    double AsFloat() const;
    void SetAsFloat(double v);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency v);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    bool IsNull() const;
    void Clear();   // sets Null

    // The value before the record was changed: the original value kept by the change log, or the stored value
    // while the record is being edited; Null for a new record.
    Variant OldValue() const;

    // Text for editing (EditFormat, else DisplayFormat) and for display (DisplayFormat); OnGetText replaces both.
    QString Text() const;
    QString DisplayText() const;
    // Writes text: OnSetText when assigned, else the text converted to the field's type ("" gives Null for
    // non-text fields).
    void SetText(const QString &s);

    // Blob content (blob, memo, graphic kinds; other kinds give their text in UTF-8).
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &b);
    void LoadFromStream(QIODevice *stream);
    void SaveToStream(QIODevice *stream) const;
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

    // Asks the data-aware control showing the field to take the focus.
    void FocusControl();

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // Internal: the value being validated (OnValidate reads it through Value()).
    bool Validating() const { return m_validating; }

private:
    friend class TDataSet;
    QString FormatText(bool display) const;
    void DoSetText(const QString &s);

    TDataSet *m_dataSet;
    int m_fieldNo;
    QString m_fieldName;
    TFieldType m_dataType;
    TFieldKind m_fieldKind = fkData;
    int m_size = 0;
    int m_precision = 0;
    QString m_displayLabel;
    bool m_visible = true;
    bool m_required = false;
    bool m_readOnly = false;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_origin;
    int m_displayWidth = -1;
    uint8_t m_providerFlags = pfInUpdate | pfInWhere;
    bool m_validating = false;
    const Variant *m_validateValue = nullptr;
};
