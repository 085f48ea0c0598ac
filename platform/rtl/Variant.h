// Variant: the dynamically typed value of the run-time library.
//
// Kinds: Empty (unassigned), Null, Boolean, integers, Double, Currency (fixed point, 4 decimals),
// text (QString), date-time (TDateTime) and variant arrays with a low bound. The type codes are the
// classic ones (varEmpty = 0, varNull = 1, ... varArray = 0x2000) so code can compare VarType() values.
//
// Conversions follow the classic run-time: VarToStr(Null) is "", a text converts to a number with "." as the
// decimal separator (or raises EVariantError naming both types), Empty converts to 0 / "" / false.
// Variant arrays have value semantics (copy on write).
#pragma once

#include "platform/rtl/RtlExport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QString>
#include <QtCore/QList>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

// Classic variant type codes.
enum : uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
    varUString = 0x0102,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
};
using TVarType = uint16_t;

// Fixed-point currency: value * 10000 held in 64 bits, as the classic Currency type.
struct CORVAN_RTL_API Currency {
    qint64 raw = 0;
    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 r)
    {
        Currency c;
        c.raw = r;
        return c;
    }
    static Currency fromDouble(double d);   // rounds half away from zero to 4 decimals
    double toDouble() const { return double(raw) / 10000.0; }
    friend constexpr bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.raw <=> b.raw; }
};

// Raised for a failed conversion or a bad array access, with the classic message texts
// ("Could not convert variant of type (String) into type (Double)", "Variant or safe array index out of bounds").
// It is an Exception (and so still a std::runtime_error).
class CORVAN_RTL_API EVariantError : public Exception {
public:
    explicit EVariantError(const QString &msg);
    QString Message() const;
    QString ClassName() const override { return QStringLiteral("EVariantError"); }
};

class Variant;
using TVariantArray = QList<Variant>;

class CORVAN_RTL_API Variant {
public:
    Variant() noexcept : m_type(varEmpty) { m_u.i = 0; }
    Variant(bool v) noexcept : m_type(varBoolean) { m_u.b = v; }
    Variant(int v) noexcept : m_type(varInteger) { m_u.i = v; }
    Variant(unsigned v) noexcept : m_type(varLongWord) { m_u.i = v; }
    Variant(long v) noexcept : m_type(varInt64) { m_u.i = v; }
    Variant(long long v) noexcept : m_type(varInt64) { m_u.i = v; }
    Variant(double v) noexcept : m_type(varDouble) { m_u.d = v; }
    Variant(float v) noexcept : m_type(varSingle) { m_u.d = v; }
    Variant(Currency v) noexcept : m_type(varCurrency) { m_u.i = v.raw; }
    Variant(TDateTime v) noexcept : m_type(varDate) { m_u.d = v.Value; }
    Variant(const QString &v);
    Variant(QString &&v) noexcept;
    Variant(const char *utf8);
    Variant(const QChar *s, qsizetype n);
    // A variant array with low bound 0 holding the given elements.
    Variant(const TVariantArray &elements);
    // Braces never build an array silently: `Variant v{x}` and `Variant({a, b})` do not compile (the first would
    // otherwise make a one-element array, the second a copy of a). Arrays are made with VarArrayOf({a, b}).
    Variant(std::initializer_list<Variant> elements) = delete;

    Variant(const Variant &o);
    Variant(Variant &&o) noexcept;
    Variant &operator=(const Variant &o);
    Variant &operator=(Variant &&o) noexcept;
    ~Variant();

    static Variant Null()
    {
        Variant v;
        v.m_type = varNull;
        return v;
    }
    static Variant Unassigned() { return Variant(); }
    // An integer variant that reports the given integer type code (varSmallint, varByte, varWord, ...).
    static Variant FromInteger(qint64 v, TVarType intType);
    // Array of (high - low + 1) Empty elements indexed from low.
    static Variant CreateArray(int low, int high);

    TVarType VarType() const { return m_type == varArray ? TVarType(varArray | varVariant) : m_type; }
    bool IsEmpty() const { return m_type == varEmpty; }
    bool IsNull() const { return m_type == varNull; }
    bool IsClear() const { return m_type == varEmpty; }
    bool IsArray() const { return m_type == varArray; }
    bool IsBool() const { return m_type == varBoolean; }
    bool IsOrdinal() const;   // any integer kind
    bool IsFloat() const;     // single, double, currency
    bool IsNumeric() const;   // integer, float or boolean, as the classic VarIsNumeric
    bool IsStr() const { return m_type == varUString; }
    bool IsDate() const { return m_type == varDate; }

    // Conversions with the classic coercions; raise EVariantError when a value does not convert.
    // Null raises for numbers, dates and booleans (as the classic run-time) and gives "" for text.
    QString ToString() const;
    qint64 ToInt64() const;
    int ToInt() const;
    double ToDouble() const;
    bool ToBool() const;
    Currency ToCurrency() const;
    TDateTime ToDateTime() const;

    // Direct access without conversion; valid only for the matching kind.
    const QString &StrRef() const;
    qint64 IntValue() const { return m_u.i; }
    double DoubleValue() const { return m_u.d; }
    bool BoolValue() const { return m_u.b; }

    // Arrays (one dimension; an element may itself be an array).
    int LowBound() const;
    int HighBound() const;
    int Count() const;                            // number of elements, 0 for a non-array
    const Variant &operator[](int index) const;   // index counts from LowBound; raises when out of bounds
    Variant &operator[](int index);
    void Redim(int high);   // keeps elements, new ones are Empty
    const TVariantArray &Elements() const;

    // Classic comparison: numbers compare as numbers, texts case-sensitively, a text against a number
    // converts the text; Null equals only Null, Empty equals Empty, 0 and "".
    bool operator==(const Variant &o) const;
    bool operator!=(const Variant &o) const { return !(*this == o); }

private:
    struct ArrayData;
    void clear() noexcept;
    void copyFrom(const Variant &o);
    QString *str() { return reinterpret_cast<QString *>(&m_u.s); }
    const QString *str() const { return reinterpret_cast<const QString *>(&m_u.s); }
    void detachArray();

    TVarType m_type;
    int m_low = 0;
    union U {
        bool b;
        qint64 i;
        double d;
        alignas(QString) unsigned char s[sizeof(QString)];
        ArrayData *a;
    } m_u;
};

// Result of VarCompareValue.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

// Free functions with the classic names.
inline Variant Null()
{
    return Variant::Null();
}
inline Variant Unassigned()
{
    return Variant();
}
inline bool VarIsNull(const Variant &v)
{
    return v.IsNull();
}
inline bool VarIsEmpty(const Variant &v)
{
    return v.IsEmpty();
}
inline bool VarIsClear(const Variant &v)
{
    return v.IsClear();
}
inline bool VarIsArray(const Variant &v)
{
    return v.IsArray();
}
inline bool VarIsNumeric(const Variant &v)
{
    return v.IsNumeric();
}
inline bool VarIsOrdinal(const Variant &v)
{
    return v.IsOrdinal();
}
inline bool VarIsFloat(const Variant &v)
{
    return v.IsFloat();
}
inline bool VarIsStr(const Variant &v)
{
    return v.IsStr();
}
inline TVarType VarType(const Variant &v)
{
    return v.VarType();
}
CORVAN_RTL_API bool VarIsType(const Variant &v, TVarType t);
// True for Empty and Null (the classic VarIsEmpty(v) or VarIsNull(v) idiom).
inline bool VarIsNullOrEmpty(const Variant &v)
{
    return v.IsEmpty() || v.IsNull();
}

CORVAN_RTL_API QString VarToStr(const Variant &v);                          // Null -> ""
CORVAN_RTL_API QString VarToStrDef(const Variant &v, const QString &def);   // Null or Empty -> def
CORVAN_RTL_API TDateTime VarToDateTime(const Variant &v);
CORVAN_RTL_API Variant VarAsType(const Variant &v, TVarType t);
CORVAN_RTL_API TVariantRelationship VarCompareValue(const Variant &a, const Variant &b);
CORVAN_RTL_API bool VarSameValue(const Variant &a, const Variant &b);
CORVAN_RTL_API QString VarTypeAsText(TVarType t);

CORVAN_RTL_API Variant VarArrayOf(const TVariantArray &elements);
CORVAN_RTL_API Variant VarArrayCreate(int low, int high);
CORVAN_RTL_API int VarArrayLowBound(const Variant &v, int dim = 1);
CORVAN_RTL_API int VarArrayHighBound(const Variant &v, int dim = 1);
CORVAN_RTL_API int VarArrayDimCount(const Variant &v);
CORVAN_RTL_API void VarArrayRedim(Variant &v, int high);
