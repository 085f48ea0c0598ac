/*
 * Converts between the dataset's variant values and the types, texts and byte arrays that callers
 * ask of a column. No value is cached in the field: reads go through the dataset's Get functions
 * and writes end in its SetFieldValue, so the dataset decides which record is meant. The numeric
 * and date getters first try GetFieldNumber, which avoids building a variant, and fall back to
 * readValueAs when it has no direct answer. Text for controls takes its own path, Text and
 * DisplayText out and SetText in, where an assigned event replaces the built-in conversion.
 */
#include "platform/data/Field.h"

#include "platform/data/DataConvert.h"
#include "platform/data/DataSet.h"
#include "platform/data/RecordStore.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <new>

// Owner and dataset are separate here: AOwner decides who frees the field, while m_dataSet is
// where its values are read and written. With no AOwner the dataset fills both roles. The
// constructor body does not itself enter the field in the dataset's field list.
TField::TField(TDataSet *dataSet, const TPacketField &def, int fieldNo, TComponent *AOwner)
    : TComponent(AOwner ? AOwner : dataSet), m_dataSet(dataSet), m_fieldNo(fieldNo), m_fieldName(def.Name),
      m_dataType(def.DataType), m_size(def.Size), m_precision(def.Precision), m_required(def.Required),
      m_readOnly(def.ReadOnly), m_origin(def.Origin), m_providerFlags(def.ProviderFlags)
{}

TField::~TField()
{
    // Freed on its own (by an owner other than the dataset): the dataset must not keep the pointer.
    if (m_dataSet) m_dataSet->RemoveField(this);
}

int TField::Index() const
{
    // The position is searched on every call instead of being stored, so no field needs
    // renumbering when another one moves. The const_cast is there only because the list holds
    // non-const pointers; nothing is modified.
    return int(m_dataSet->Fields().indexOf(const_cast<TField *>(this)));
}

void TField::SetIndex(int index)
{
    m_dataSet->MoveField(this, index);
}

bool TField::IsStringType() const
{
    return ColKindOf(m_dataType) == TColKind::Str;
}

bool TField::IsIntegerType() const
{
    return ColKindOf(m_dataType) == TColKind::Int;
}

bool TField::IsFloatType() const
{
    const TColKind k = ColKindOf(m_dataType);
    // Bcd counts as a float family here although it is formatted and converted through Currency,
    // so code that needs the exact type must test DataType.
    return k == TColKind::Float || k == TColKind::Bcd;
}

bool TField::IsNumericType() const
{
    return IsIntegerType() || IsFloatType();
}

bool TField::IsDateTimeType() const
{
    return ColKindOf(m_dataType) == TColKind::Date;
}

bool TField::IsBlobType() const
{
    // The memo kinds are listed by data type because the storage kind alone does not settle the
    // question: they count as blobs whatever ColKindOf returns for them. The same field may
    // therefore answer true to IsStringType as well.
    switch (m_dataType) {
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftOraClob:
        return true;
    default:
        return ColKindOf(m_dataType) == TColKind::Blob;
    }
}

bool TField::CanModify() const
{
    // Both levels must agree: a writable field in a dataset that refuses changes cannot be
    // modified, nor can a read-only field in a writable dataset.
    return !m_readOnly && m_dataSet->CanModify();
}

int TField::DisplayWidth() const
{
    // A negative width means none was set, so an explicit 0 is honoured. Otherwise the width
    // follows the type: a string of size 30 gives 30, one with size 0 gives 20, a date 10, a time
    // 8 and a date-time 18.
    if (m_displayWidth >= 0) return m_displayWidth;
    switch (ColKindOf(m_dataType)) {
    case TColKind::Str:
        return m_size > 0 ? m_size : 20;
    case TColKind::Int:
        return 10;
    case TColKind::Bool:
        return 5;
    case TColKind::Float:
    case TColKind::Bcd:
        return 10;
    case TColKind::Date:
        return m_dataType == TFieldType::ftDate ? 10 : (m_dataType == TFieldType::ftTime ? 8 : 18);
    case TColKind::Blob:
        return 10;
    }
    return 10;
}

// ---- Values --------------------------------------------------------------------------------------------------

Variant TField::Value() const
{
    return m_dataSet->GetFieldValue(this);
}

void TField::SetValue(const Variant &v)
{
    m_dataSet->SetFieldValue(this, v);
}

bool TField::IsNull() const
{
    return m_dataSet->GetFieldIsNull(this);
}

void TField::Clear()
{
    // Null takes the same route as an ordinary assignment, so whatever SetFieldValue does for a
    // new value it also does for clearing.
    SetValue(Variant::Null());
}

Variant TField::OldValue() const
{
    return m_dataSet->GetFieldOldValue(this);
}

// Turns an already read value into plain text without any display or edit format. AsString and
// FormatText share it, and FormatText passes in its own variant so the record is not read twice.
// Null and Empty both give an empty string, so the text alone cannot tell a Null from a stored
// empty text; use IsNull for that.
static QString valueText(const TField *f, const Variant &v)
{
    if (v.IsNull() || v.IsEmpty()) return QString();
    switch (ColKindOf(f->DataType())) {
    case TColKind::Str:
        return v.ToString();
    case TColKind::Int:
        return IntToStr(v.ToInt64());
    case TColKind::Bool:
        return v.ToBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TColKind::Float:
        return FloatToStr(v.ToDouble());
    case TColKind::Bcd:
        return CurrToStr(v.ToCurrency());
    case TColKind::Date:
        if (f->DataType() == TFieldType::ftDate) return DateToStr(v.ToDateTime());
        if (f->DataType() == TFieldType::ftTime) return TimeToStr(v.ToDateTime());
        return DateTimeToStr(v.ToDateTime());
    case TColKind::Blob:
        return v.ToString();
    }
    return v.ToString();
}

QString TField::AsString() const
{
    return valueText(this, Value());
}

// True when text is a non-empty prefix of word, in any case ("t", "TR", "true" of "True").
static bool isPrefixOf(const QString &text, QLatin1StringView word)
{
    return !text.isEmpty() && text.size() <= word.size() &&
        QStringView(text).compare(word.left(text.size()), Qt::CaseInsensitive) == 0;
}

// Converts by storage kind, and the order of the tests matters. Empty text becomes Null for
// Boolean, numeric and date fields, but string and blob fields store it as an empty text. Numeric
// text is not parsed here: it goes on as a string variant and the dataset converts it.
void TField::SetAsString(const QString &s)
{
    if (ColKindOf(m_dataType) == TColKind::Bool) {
        // A Boolean field takes any prefix of True or False, in any case; "" clears it.
        if (s.isEmpty())
            Clear();
        else if (isPrefixOf(s, QLatin1StringView("True")))
            SetAsBoolean(true);
        else if (isPrefixOf(s, QLatin1StringView("False")))
            SetAsBoolean(false);
        else
            throw EDatabaseError(
                QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(s, DisplayName()));
        return;
    }
    // Boolean fields have already returned, so this catches the numeric and date kinds. It must
    // come before the date branch, or clearing a date edit would be handed to the date parser.
    if (!IsStringType() && ColKindOf(m_dataType) != TColKind::Blob && s.isEmpty()) {
        Clear();
        return;
    }
    if (ColKindOf(m_dataType) == TColKind::Date) {
        // A date, time or date-time field reads its text as the run-time's StrToDateTime does: a text that is no
        // date is a conversion error (the value route, SetValue, keeps the dataset's error).
        double d;
        if (!ParseDateTime(s, d)) {
            const char *kind = m_dataType == TFieldType::ftDate ? "date"
                : m_dataType == TFieldType::ftTime              ? "time"
                                                                : "date and time";
            throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(s, QString::fromLatin1(kind)));
        }
        SetValue(Variant(TDateTime(d)));
        return;
    }
    SetValue(Variant(s));
}

// Used when a non-text value cannot be converted; unlike textConversionError it names the field
// and raises EDatabaseError. Being noreturn, it lets readValueAs end in its catch block without a
// return value.
[[noreturn]] static void conversionError(const TField *f, const QString &value, const char *kind)
{
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                             .arg(value, QString::fromLatin1(kind), f->DisplayName()));
}

// A text (of a string, memo or blob field) that does not read as the number or date asked for: the run-time's
// conversion error, in its usual words.
[[noreturn]] static void textConversionError(const QString &value, const char *kind)
{
    // The date message leaves out the word "value", so it needs its own wording. The kind is
    // compared by content because it arrives as a plain character pointer.
    if (qstrcmp(kind, "date and time") == 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value));
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(value, QString::fromLatin1(kind)));
}

// Reads the field's value as T: Null or Empty gives empty; a text goes through parse (EConvertError when it does
// not read); any other value through convert (the field's conversion error when it cannot take it).
template <typename T, typename Parsed, typename Convert>
static T readValueAs(const TField *f, T empty, const char *kind, bool (*parse)(const QString &, Parsed &),
                     Convert convert)
{
    // The value is read once and its own variant type, not the field's DataType, chooses the
    // route. A string variant never reaches convert, so "abc" read as an integer raises
    // EConvertError through parse. Only EVariantError is translated below; other exceptions pass
    // through unchanged.
    const Variant v = f->Value();
    if (v.IsNull() || v.IsEmpty()) return empty;
    if (v.IsStr()) {
        Parsed r;
        if (!parse(v.StrRef(), r)) textConversionError(v.StrRef(), kind);
        return T(r);
    }
    try {
        return convert(v);
    } catch (const EVariantError &) {
        conversionError(f, v.ToString(), kind);
    }
}

// The general route shared by AsLargeInt and AsInteger, for values that GetFieldNumber does not
// deliver as an integer, such as texts and floats.
[[gnu::noinline]] static qint64 readLargeInt(const TField *f)
{
    return readValueAs<qint64>(f, 0, "integer", ParseInteger, [](const Variant &v) { return v.ToInt64(); });
}

qint64 TField::AsLargeInt() const
{
    qint64 i;
    double d;
    // The returned code tells which output was filled: i is meaningful only for nrInt, d only for
    // nrDouble. Neither is initialised, so no other case may read them.
    switch (m_dataSet ? m_dataSet->GetFieldNumber(this, i, d) : TDataSet::nrGeneral) {
    case TDataSet::nrNull:
        return 0;
    case TDataSet::nrInt:
        return i;
    default:
        break;   // a float read as an integer goes the general way (rounding as the variant does)
    }
    return readLargeInt(this);
}

// Works in 64 bits first and narrows last, so a value that is too large raises instead of
// wrapping: 2147483647 is returned, 2147483648 is an error. The check covers both the direct and
// the general route.
int TField::AsInteger() const
{
    qint64 v;
    double d;
    switch (m_dataSet ? m_dataSet->GetFieldNumber(this, v, d) : TDataSet::nrGeneral) {
    case TDataSet::nrNull:
        return 0;
    case TDataSet::nrInt:
        break;
    default:
        v = readLargeInt(this);   // a float read as an integer goes the general way, as AsLargeInt
        break;
    }
    if (v < INT32_MIN || v > INT32_MAX)
        throw EDatabaseError(QStringLiteral("Value of field '%1' does not fit an integer").arg(DisplayName()));
    return int(v);
}

void TField::SetAsInteger(int v)
{
    SetValue(Variant(v));
}

void TField::SetAsLargeInt(qint64 v)
{
    SetValue(Variant(v));
}

[[gnu::noinline]] static double readFloat(const TField *f)
{
    return readValueAs<double>(f, 0, "floating point", ParseFloat, [](const Variant &v) { return v.ToDouble(); });
}

double TField::AsFloat() const
{
    qint64 i;
    double d;
    switch (m_dataSet ? m_dataSet->GetFieldNumber(this, i, d) : TDataSet::nrGeneral) {
    case TDataSet::nrNull:
        return 0.0;
    case TDataSet::nrInt:
        return double(i);
    case TDataSet::nrDouble:
        return d;
    default:
        break;
    }
    return readFloat(this);
}

void TField::SetAsFloat(double v)
{
    // A double variant owns nothing and its destructor has nothing to release: it is made in place and left as it
    // is, which spares each of a calculation's writes a call into the run-time library.
    alignas(Variant) unsigned char box[sizeof(Variant)];
    m_dataSet->SetFieldValue(this, *new (box) Variant(v));
}

Currency TField::AsCurrency() const
{
    const Variant v = Value();
    // A currency variant is returned as it is, without a detour through double. Other types go
    // through AsFloat, which also supplies the zero for Null and the parsing of texts.
    if (v.VarType() == varCurrency) return v.ToCurrency();
    return Currency::fromDouble(AsFloat());
}

void TField::SetAsCurrency(Currency v)
{
    SetValue(Variant(v));
}

TDateTime TField::AsDateTime() const
{
    qint64 i;
    double d;
    switch (m_dataSet ? m_dataSet->GetFieldNumber(this, i, d) : TDataSet::nrGeneral) {
    case TDataSet::nrNull:
        return TDateTime(0);
    // An integer column is taken as a whole date number: 2 becomes TDateTime(2.0).
    case TDataSet::nrInt:
        return TDateTime(double(i));
    case TDataSet::nrDouble:
        return TDateTime(d);
    default:
        break;
    }
    return readValueAs<TDateTime>(this, TDateTime(0), "date and time", ParseDateTime,
                                  [](const Variant &v) { return TDateTime(v.ToDouble()); });
}

void TField::SetAsDateTime(TDateTime v)
{
    SetValue(Variant(v));
}

// A text reads as True when it starts with T or Y (either case), as False otherwise; it never raises.
static bool textIsTrue(const QString &s, bool &v)
{
    // Only the first character counts, so a text field holding "yes" reads as true and "1" as
    // false. This is looser than SetAsString, which for a Boolean field accepts only prefixes of
    // True and False and rejects "yes". Since the result is always true, readValueAs raises no
    // text error for Booleans.
    v = !s.isEmpty() && (s[0] == u'T' || s[0] == u't' || s[0] == u'Y' || s[0] == u'y');
    return true;
}

bool TField::AsBoolean() const
{
    return readValueAs<bool>(this, false, "boolean", textIsTrue, [](const Variant &v) { return v.ToBool(); });
}

void TField::SetAsBoolean(bool v)
{
    SetValue(Variant(v));
}

// ---- Text ----------------------------------------------------------------------------------------------------

QString TField::FormatText(bool display) const
{
    const Variant v = Value();
    // Null ends here, before any format is applied, so a format cannot supply a text for Null;
    // OnGetText can.
    if (v.IsNull() || v.IsEmpty()) return QString();
    const TColKind kind = ColKindOf(m_dataType);
    switch (kind) {
    case TColKind::Int:
    case TColKind::Float:
    case TColKind::Bcd: {
        // An edit text without an EditFormat falls back to DisplayFormat. With DisplayFormat
        // "0.00" and no EditFormat, 1.5 is formatted by "0.00" both for display and for editing.
        const QString &fmt = (display || m_editFormat.isEmpty()) ? m_displayFormat : m_editFormat;
        if (!fmt.isEmpty()) {
            if (kind == TColKind::Bcd) return FormatCurr(fmt, v.ToCurrency());
            return FormatFloat(fmt, v.ToDouble());
        }
        if (kind == TColKind::Int) return IntToStr(v.ToInt64());
        // Tested before the Bcd case so that a currency column gets the configured number of
        // decimals whichever kind stores it. Only the display text uses the currency style; the
        // edit text is plain fixed notation.
        if (m_dataType == TFieldType::ftCurrency)
            return FloatToStrF(v.ToDouble(), display ? ffCurrency : ffFixed, 15, FormatSettings.CurrencyDecimals);
        if (kind == TColKind::Bcd) return CurrToStr(v.ToCurrency());
        return FloatToStrF(v.ToDouble(), ffGeneral, 15, 0);
    }
    case TColKind::Date:
        // The format shapes the display text only; editing uses the run-time's standard date and
        // time text.
        if (display && !m_displayFormat.isEmpty()) return FormatDateTime(m_displayFormat, v.ToDateTime());
        return valueText(this, v);
    case TColKind::Blob:
        return display ? QStringLiteral("(BLOB)") : v.ToString();
    default:
        return valueText(this, v);
    }
}

QString TField::Text() const
{
    // The handler starts with an empty t and is not given the default text. It has to read the
    // field through a getter such as AsString, because calling Text or DisplayText from inside it
    // would call the handler again.
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<TField *>(this), t, false);
        return t;
    }
    return FormatText(false);
}

QString TField::DisplayText() const
{
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<TField *>(this), t, true);
        return t;
    }
    return FormatText(true);
}

void TField::SetText(const QString &s)
{
    // An assigned handler takes over completely: nothing is stored unless it writes the value
    // itself. It should do so through SetAsString or another setter, since SetText would lead back
    // to the handler.
    if (OnSetText)
        OnSetText(this, s);
    else
        DoSetText(s);
}

void TField::DoSetText(const QString &s)
{
    SetAsString(s);
}

// ---- Blobs ---------------------------------------------------------------------------------------------------

QByteArray TField::AsBytes() const
{
    const Variant v = Value();
    if (v.IsNull() || v.IsEmpty()) return QByteArray();
    // Blob content is held as a string with one character per byte, so Latin-1 maps it back
    // exactly: byte 0xE9 is held as U+00E9. SetAsBytes must use the same mapping, as UTF-8 would
    // alter bytes above 0x7F.
    if (ColKindOf(m_dataType) == TColKind::Blob) return v.StrRef().toLatin1();
    return AsString().toUtf8();
}

void TField::SetAsBytes(const QByteArray &b)
{
    if (ColKindOf(m_dataType) == TColKind::Blob)
        SetValue(Variant(QString::fromLatin1(b)));
    else
        SetAsString(QString::fromUtf8(b));
}

void TField::LoadFromStream(QIODevice *stream)
{
    if (!stream || !stream->isReadable())
        throw EReadError(QStringLiteral("Cannot read the stream into field '%1'").arg(DisplayName()));
    // Reads from the stream's current position to its end, so a caller that has just written the
    // stream must rewind it first.
    SetAsBytes(stream->readAll());
}

void TField::SaveToStream(QIODevice *stream) const
{
    const QByteArray b = AsBytes();
    // A partial write counts as a failure. A Null field gives no bytes, which writes nothing and
    // succeeds.
    if (!stream || !stream->isWritable() || stream->write(b) != b.size())
        throw EWriteError(QStringLiteral("Cannot write field '%1' to the stream").arg(DisplayName()));
}

void TField::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    LoadFromStream(&f);
}

void TField::SaveToFile(const QString &fileName) const
{
    QFile f(fileName);
    // Opening empties an existing file, so saving a Null field leaves a file of length zero.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
    SaveToStream(&f);
}

void TField::FocusControl()
{
    // The field holds no reference to controls; the request travels as a dataset event, and the
    // data links receive it through their FocusControl.
    m_dataSet->DataEvent(deFocusControl, this);
}
