/*
 * Implements a tagged value: a type tag says which member of a union is live, so text sits in
 * place, arrays sit behind a reference-counted pointer and the remaining kinds are plain bits.
 * Construction, assignment and clearing keep tag and union in step, and they are the code that
 * takes or releases owned storage. Conversions switch on the tag and either return a value or
 * raise EVariantError, using the SysUtils routines to read and write text. Array access checks
 * bounds first and separates shared storage before a write. Comparison builds on the conversions,
 * and the free functions at the end are the classic Var... entry points over the members.
 */
#include "platform/rtl/Variant.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <cmath>
#include <limits>

// Shared element storage of a variant array; copies share it until one of them writes.
struct Variant::ArrayData {
    // Starts at 1 for the variant that creates the storage, so a creator must not add a reference
    // of its own.
    std::atomic<int> ref{1};
    TVariantArray items;
};

EVariantError::EVariantError(const QString &msg) : Exception(msg) {}

QString EVariantError::Message() const
{
    return Exception::Message();
}

// Currency is a 64-bit integer counting ten-thousandths. llround takes halves away from zero:
// 1.23456 scales to 12345.6 and is stored as 12346, which reads as 1.2346.
Currency Currency::fromDouble(double d)
{
    const double scaled = d * 10000.0;
    // The bound is 2^63 as a double, the first value llround could not return in 64 bits. NaN and
    // infinities need the isfinite test, because a NaN would pass the comparison.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
        throw EVariantError(QStringLiteral("Overflow while converting variant of type (Double) into type (Currency)"));
    return fromRaw(std::llround(scaled));
}

namespace {

// Being noreturn, this and the helpers below may end a switch branch in functions that must return
// a value.
[[noreturn]] void castError(TVarType from, TVarType to)
{
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void overflowError(TVarType from, TVarType to)
{
    throw EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                            .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void boundsError()
{
    throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
}

[[noreturn]] void notArrayError()
{
    throw EVariantError(QStringLiteral("Variant is not an array"));
}

// Boolean, Currency and Date are left out on purpose: each has its own conversion rules, so
// callers must handle them before or beside this test.
inline bool isIntType(TVarType t)
{
    switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
        return true;
    default:
        return false;
    }
}

// Currency counts as a float kind although its value is held in the integer member; code that
// reads m_u.d must not rely on this test alone.
inline bool isFloatType(TVarType t)
{
    return t == varSingle || t == varDouble || t == varCurrency;
}

// Gives StrRef something to refer to that outlives the call when the variant holds no text.
const QString &emptyString()
{
    static const QString s;
    return s;
}

const TVariantArray &emptyArray()
{
    static const TVariantArray a;
    return a;
}

}   // namespace

// ---- Construction ----------------------------------------------------------------------------------------------

Variant::Variant(const QString &v) : m_type(varUString)
{
    // The union member is raw storage, so the QString has to be constructed in place; a plain
    // assignment would work on an object that does not exist yet. clear() runs the matching
    // destructor.
    new (&m_u.s) QString(v);
}
Variant::Variant(QString &&v) noexcept : m_type(varUString)
{
    new (&m_u.s) QString(std::move(v));
}
Variant::Variant(const char *utf8) : m_type(varUString)
{
    new (&m_u.s) QString(QString::fromUtf8(utf8));
}
Variant::Variant(const QChar *s, qsizetype n) : m_type(varUString)
{
    new (&m_u.s) QString(s, n);
}

Variant::Variant(const TVariantArray &elements) : m_type(varArray)
{
    m_u.a = new ArrayData;
    m_u.a->items = elements;
}

// The tag must be Empty before copyFrom, which begins with clear() and would otherwise release
// storage that was never set up.
Variant::Variant(const Variant &o) : m_type(varEmpty)
{
    copyFrom(o);
}

// Starts empty and takes o's value the way the move assignment does.
Variant::Variant(Variant &&o) noexcept : m_type(varEmpty)
{
    *this = std::move(o);
}

Variant &Variant::operator=(const Variant &o)
{
    if (this != &o) {
        // Both sides already hold a live QString, so an ordinary string assignment is enough and
        // no destruction or construction is needed.
        if (m_type == varUString && o.m_type == varUString) {
            *str() = *o.str();
            return *this;
        }
        // The copy is made before the old value is released, because o may be an element of this
        // variant's own array. In v = v[1], clearing first would free the element about to be
        // read.
        Variant tmp(o);
        *this = std::move(tmp);
    }
    return *this;
}

// Releases the old value, takes over tag, low bound and content, and leaves o Empty, so exactly
// one of the two owns the storage afterwards.
Variant &Variant::operator=(Variant &&o) noexcept
{
    if (this != &o) {
        clear();
        m_type = o.m_type;
        m_low = o.m_low;
        if (o.m_type == varUString) {
            new (&m_u.s) QString(std::move(*o.str()));
            // The moved-from string is still a live object. It has to be destroyed here, since o
            // is tagged Empty below and its own clear() will no longer do it.
            o.str()->~QString();
        } else {
            // For an array this hands over the pointer together with o's reference, so the count
            // stays as it is.
            m_u = o.m_u;
        }
        // Without this reset both variants would release the same array.
        o.m_type = varEmpty;
        o.m_u.i = 0;
    }
    return *this;
}

Variant::~Variant()
{
    clear();
}

// Releases what the tag says is owned and leaves the variant Empty, so a second call does nothing.
// The low bound is not reset; it has meaning only while the tag is varArray.
void Variant::clear() noexcept
{
    if (m_type == varUString) {
        str()->~QString();
    } else if (m_type == varArray) {
        // fetch_sub returns the count before the decrement, so 1 means this was the last owner.
        // The acquire-release order makes the other owners' earlier work on the storage visible
        // before it is deleted.
        if (m_u.a->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_u.a;
    }
    m_type = varEmpty;
    m_u.i = 0;
}

// o must be neither this variant nor something it owns, since clear() runs before o is read. The
// tag is set last, when the content is in place.
void Variant::copyFrom(const Variant &o)
{
    clear();
    if (o.m_type == varUString) {
        new (&m_u.s) QString(*o.str());
    } else if (o.m_type == varArray) {
        // Relaxed order is enough: o holds a reference during the call, so the storage cannot
        // disappear meanwhile.
        o.m_u.a->ref.fetch_add(1, std::memory_order_relaxed);
        m_u.a = o.m_u.a;
    } else {
        m_u = o.m_u;
    }
    m_low = o.m_low;
    m_type = o.m_type;
}

// Makes this variant the sole owner of its elements, and must run before any write to them. With b
// = a the count is 2; b[0] = 5 then copies the elements, drops the old count to 1 and leaves a
// unchanged. Elements that are arrays themselves stay shared until they are written.
void Variant::detachArray()
{
    if (m_u.a->ref.load(std::memory_order_acquire) == 1) return;
    auto *copy = new ArrayData;
    copy->items = m_u.a->items;
    // Another owner may have let go since the count was read above, so this release can turn out
    // to be the last one and must be able to delete.
    if (m_u.a->ref.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_u.a;
    m_u.a = copy;
}

// Only the tag is changed and the range is not checked; VarAsType checks before calling. A tag
// that is not an integer type is ignored, and the value keeps the one its constructor gave it.
Variant Variant::FromInteger(qint64 v, TVarType intType)
{
    Variant r(static_cast<long long>(v));
    if (isIntType(intType)) r.m_type = intType;
    return r;
}

Variant Variant::CreateArray(int low, int high)
{
    Variant r;
    r.m_type = varArray;
    r.m_u.a = new ArrayData;
    r.m_low = low;
    // Bounds 1 and 3 give 3 - 1 + 1 = 3 elements. A high bound below the low one leaves the array
    // empty. Widening before the subtraction keeps extreme bounds from overflowing int.
    if (high >= low) r.m_u.a->items.resize(qsizetype(high) - low + 1);
    return r;
}

// ---- Kinds -----------------------------------------------------------------------------------------------------

bool Variant::IsOrdinal() const
{
    return isIntType(m_type);
}
bool Variant::IsFloat() const
{
    return isFloatType(m_type);
}
// Booleans count as numeric here, dates do not.
bool Variant::IsNumeric() const
{
    return isIntType(m_type) || isFloatType(m_type) || m_type == varBoolean;
}

// ---- Conversions -----------------------------------------------------------------------------------------------

QString Variant::ToString() const
{
    switch (m_type) {
    case varEmpty:
    // Null becomes an empty text here, whereas the conversions to numbers, Boolean and date raise
    // for it.
    case varNull:
        return QString();
    case varUString:
        return *str();
    case varBoolean:
        return m_u.b ? QStringLiteral("True") : QStringLiteral("False");
    // Needs its own case ahead of the general integer branch, which would print values above the
    // Int64 maximum as negative.
    case varUInt64:
        return QString::number(quint64(m_u.i));
    case varSingle:
    case varDouble:
        return FloatToStr(m_u.d);
    case varCurrency:
        return CurrToStr(Currency::fromRaw(m_u.i));
    case varDate:
        return DateTimeToStr(m_u.d);
    case varArray:
        castError(VarType(), varUString);
    default:
        if (isIntType(m_type)) return QString::number(m_u.i);
        castError(m_type, varUString);
    }
}

// Fractions are rounded, not cut off, and True is -1. Empty counts as 0, while Null and arrays
// reach the default branch and raise.
qint64 Variant::ToInt64() const
{
    switch (m_type) {
    case varEmpty:
        return 0;
    case varBoolean:
        return m_u.b ? -1 : 0;
    case varUInt64:
        if (quint64(m_u.i) > quint64(std::numeric_limits<qint64>::max())) overflowError(m_type, varInt64);
        return m_u.i;
    case varSingle:
    case varDouble:
    case varDate: {
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        const double r = std::nearbyint(m_u.d);
        // The upper limit is 2^63, one more than the largest qint64, hence >=. The lower limit
        // -2^63 is itself representable, hence <.
        if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
            overflowError(m_type, varInt64);
        return qint64(r);
    }
    case varCurrency: {
        // Whole units, halves to the even neighbour as the classic Round.
        const qint64 q = m_u.i / 10000, rem = m_u.i % 10000;
        // Division cuts toward zero, so the remainder carries the sign of the value. Raw 25000
        // (2.5) gives q = 2 and rem = 5000; q is even, so 2 is returned. Raw 35000 gives q = 3,
        // which is odd, so 4 is returned. The next line mirrors this for negative values.
        if (rem > 5000 || (rem == 5000 && (q & 1))) return q + 1;
        if (rem < -5000 || (rem == -5000 && (q & 1))) return q - 1;
        return q;
    }
    case varUString: {
        qint64 v;
        // The integer reading comes first because a detour through double would lose digits of
        // large values. Only then are a fractional number and finally the words True and False
        // tried.
        if (TryStrToInt64(*str(), v)) return v;
        double d;
        if (TryStrToFloat(*str(), d)) {
            const double r = std::nearbyint(d);
            if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) overflowError(m_type, varInt64);
            return qint64(r);
        }
        bool b;
        if (str()->compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            str()->compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            TryStrToBool(*str(), b);
            return b ? -1 : 0;
        }
        castError(m_type, varInt64);
    }
    default:
        if (isIntType(m_type)) return m_u.i;
        castError(VarType(), varInt64);
    }
}

int Variant::ToInt() const
{
    // Checked here so that the message names Integer as the target; ToInt64 would name Int64.
    if (m_type == varNull || m_type == varArray) castError(VarType(), varInteger);
    if (m_type == varUString) {
        int v;
        if (TryStrToInt(*str(), v)) return v;
        try {
            const qint64 w = ToInt64();
            // The overflow raised here is caught just below along with ToInt64's own errors, so
            // text outside the int range, such as "3000000000", is reported as a failed conversion
            // to Integer.
            if (w < std::numeric_limits<int>::min() || w > std::numeric_limits<int>::max())
                overflowError(m_type, varInteger);
            return int(w);
        } catch (const EVariantError &) {
            castError(m_type, varInteger);
        }
    }
    const qint64 v = ToInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) overflowError(m_type, varInteger);
    return int(v);
}

// Text must read as a number; the True/False words that ToInt64 accepts are not tried. Integers
// beyond 2^53 may lose their last digits.
double Variant::ToDouble() const
{
    switch (m_type) {
    case varEmpty:
        return 0;
    case varBoolean:
        return m_u.b ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate:
        return m_u.d;
    case varCurrency:
        return double(m_u.i) / 10000.0;
    case varUInt64:
        return double(quint64(m_u.i));
    case varUString: {
        double d;
        if (TryStrToFloat(*str(), d)) return d;
        castError(m_type, varDouble);
    }
    default:
        if (isIntType(m_type)) return double(m_u.i);
        castError(VarType(), varDouble);
    }
}

bool Variant::ToBool() const
{
    switch (m_type) {
    case varEmpty:
        return false;
    case varBoolean:
        return m_u.b;
    case varSingle:
    case varDouble:
    case varDate:
        return m_u.d != 0;
    case varUString: {
        bool b;
        if (TryStrToBool(*str(), b)) return b;
        castError(m_type, varBoolean);
    }
    default:
        // The raw Currency integer can be tested directly, since it is zero exactly when the
        // amount is: 0.0001 is raw 1 and therefore True.
        if (isIntType(m_type) || m_type == varCurrency) return m_u.i != 0;
        castError(VarType(), varBoolean);
    }
}

Currency Variant::ToCurrency() const
{
    switch (m_type) {
    case varEmpty:
        return Currency();
    case varCurrency:
        return Currency::fromRaw(m_u.i);
    case varBoolean:
        // -10000 is the raw form of -1, in line with True being -1 in the other numeric
        // conversions.
        return Currency::fromRaw(m_u.b ? -10000 : 0);
    case varSingle:
    case varDouble:
    case varDate:
        // fromDouble names Double in its message whatever the source was; catching and raising
        // again puts the variant's real type there.
        try {
            return Currency::fromDouble(m_u.d);
        } catch (const EVariantError &) {
            overflowError(m_type, varCurrency);
        }
    case varUString: {
        double d;
        if (!TryStrToFloat(*str(), d)) castError(m_type, varCurrency);
        try {
            return Currency::fromDouble(d);
        } catch (const EVariantError &) {
            overflowError(m_type, varCurrency);
        }
    }
    default:
        if (isIntType(m_type)) {
            // The largest whole amount that can be multiplied by 10000 without overflow. UInt64 is
            // compared unsigned, because its upper half would look negative and 2^64 - 1 would
            // pass as -1.
            const qint64 limit = std::numeric_limits<qint64>::max() / 10000;
            if (m_type == varUInt64 ? quint64(m_u.i) > quint64(limit) : (m_u.i > limit || m_u.i < -limit))
                overflowError(m_type, varCurrency);
            return Currency::fromRaw(m_u.i * 10000);
        }
        castError(VarType(), varCurrency);
    }
}

// A number is taken directly as the date value, with no check of its range.
TDateTime Variant::ToDateTime() const
{
    switch (m_type) {
    case varEmpty:
        return TDateTime(0.0);
    case varDate:
    case varSingle:
    case varDouble:
        return TDateTime(m_u.d);
    case varCurrency:
        return TDateTime(double(m_u.i) / 10000.0);
    case varBoolean:
        return TDateTime(m_u.b ? -1.0 : 0.0);
    case varUString: {
        TDateTime dt;
        // A text that both routines accept becomes a date, not a number. The order can matter
        // because the default settings use "." as both date and decimal separator.
        if (TryStrToDateTime(*str(), dt)) return dt;
        double d;
        if (TryStrToFloat(*str(), d)) return TDateTime(d);
        castError(m_type, varDate);
    }
    default:
        if (isIntType(m_type)) return TDateTime(m_type == varUInt64 ? double(quint64(m_u.i)) : double(m_u.i));
        castError(VarType(), varDate);
    }
}

// Does not convert: a variant of any other kind yields the empty text. The reference is good only
// while this variant keeps its value.
const QString &Variant::StrRef() const
{
    return m_type == varUString ? *str() : emptyString();
}

// ---- Arrays ----------------------------------------------------------------------------------------------------

int Variant::LowBound() const
{
    if (m_type != varArray) notArrayError();
    return m_low;
}

// An empty array reports one less than its low bound, so a loop from LowBound to HighBound runs
// zero times.
int Variant::HighBound() const
{
    if (m_type != varArray) notArrayError();
    return m_low + int(m_u.a->items.size()) - 1;
}

// Unlike the bounds, this does not raise for a variant that is not an array.
int Variant::Count() const
{
    return m_type == varArray ? int(m_u.a->items.size()) : 0;
}

const Variant &Variant::operator[](int index) const
{
    if (m_type != varArray) notArrayError();
    // Indexes count from the low bound: with a low bound of 1, index 1 is element 0. The 64-bit
    // subtraction cannot overflow.
    const qint64 i = qint64(index) - m_low;
    if (i < 0 || i >= m_u.a->items.size()) boundsError();
    return m_u.a->items.at(i);
}

Variant &Variant::operator[](int index)
{
    if (m_type != varArray) notArrayError();
    const qint64 i = qint64(index) - m_low;
    if (i < 0 || i >= m_u.a->items.size()) boundsError();
    // Done after the bounds check, so a bad index costs no copy. A mere read through this
    // non-const overload separates shared storage too; the const overload does not.
    detachArray();
    return m_u.a->items[i];
}

// The low bound stays and elements are added or dropped at the end. With a low bound of 1 and five
// elements, high = 3 keeps the first three. high = low - 1 empties the array, and anything lower
// raises.
void Variant::Redim(int high)
{
    if (m_type != varArray) notArrayError();
    const qint64 n = qint64(high) - m_low + 1;
    if (n < 0) boundsError();
    detachArray();
    m_u.a->items.resize(n);
}

const TVariantArray &Variant::Elements() const
{
    return m_type == varArray ? m_u.a->items : emptyArray();
}

// ---- Comparison ------------------------------------------------------------------------------------------------

namespace {

// -1, 0, 1; both values are neither Null nor arrays.
int compareScalars(const Variant &a, const Variant &b)
{
    // The tests below run in order of precedence, and the first that matches decides how both
    // sides are converted. A text beside a number ends up in the double comparison, so "10" is
    // greater than 9. Text that cannot be converted raises EVariantError.
    const TVarType ta = a.VarType(), tb = b.VarType();
    if (ta == varUString && tb == varUString) {
        const int c = QString::compare(a.StrRef(), b.StrRef(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (ta == varEmpty && tb == varEmpty) return 0;
    // Empty behaves as an empty text here, so it equals "" and is less than any other text. c is
    // worked out as if the text stood on the left, and its sign is turned when it stands on the
    // right.
    if ((ta == varEmpty && tb == varUString) || (tb == varEmpty && ta == varUString)) {
        const QString &s = ta == varUString ? a.StrRef() : b.StrRef();
        const int c = s.isEmpty() ? 0 : 1;
        return ta == varUString ? c : -c;
    }
    // One Boolean is enough to reduce both sides to -1 or 0. So 5 equals True, and True is less
    // than False.
    if (ta == varBoolean || tb == varBoolean) {
        const int x = a.ToBool() ? -1 : 0, y = b.ToBool() ? -1 : 0;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == varDate || tb == varDate) {
        const double x = a.ToDateTime().Value, y = b.ToDateTime().Value;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Compared as integers, which avoids the rounding a double could bring to large amounts.
    if (ta == varCurrency && tb == varCurrency) {
        const qint64 x = a.IntValue(), y = b.IntValue();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const bool ia = isIntType(ta) || ta == varEmpty, ib = isIntType(tb) || tb == varEmpty;
    // UInt64 is kept out because ToInt64 raises for its upper half; such pairs are compared as
    // doubles, where neighbouring values above 2^53 can come out equal.
    if (ia && ib && ta != varUInt64 && tb != varUInt64) {
        const qint64 x = a.ToInt64(), y = b.ToInt64();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

}   // namespace

// Null equals only Null, and an array equals only an array with the same low bound, count and
// elements. For other mixed types compareScalars may raise instead of giving false: "abc" == 5
// fails on reading the text as a number.
bool Variant::operator==(const Variant &o) const
{
    if (m_type == varNull || o.m_type == varNull) return m_type == o.m_type;
    if (m_type == varArray || o.m_type == varArray) {
        if (m_type != o.m_type || m_low != o.m_low || Count() != o.Count()) return false;
        // Copies that still share their storage are equal without looking at the elements.
        if (m_u.a == o.m_u.a) return true;
        for (int i = 0; i < Count(); ++i)
            if (!(m_u.a->items[i] == o.m_u.a->items[i])) return false;
        return true;
    }
    if (m_type == varUString && o.m_type == varUString) return *str() == *o.str();
    return compareScalars(*this, o) == 0;
}

// ---- Free functions --------------------------------------------------------------------------------------------

bool VarIsType(const Variant &v, TVarType t)
{
    return v.VarType() == t;
}

QString VarToStr(const Variant &v)
{
    return v.IsNull() ? QString() : v.ToString();
}

// The default stands in for both Null and Empty; an empty text is a value and is returned as it
// is.
QString VarToStrDef(const Variant &v, const QString &def)
{
    return v.IsNull() || v.IsEmpty() ? def : v.ToString();
}

TDateTime VarToDateTime(const Variant &v)
{
    return v.ToDateTime();
}

// Converts through the To... members, so their rounding and errors apply. Null can become only
// Null or Empty; every other target raises.
Variant VarAsType(const Variant &v, TVarType t)
{
    switch (t & varTypeMask) {
    case varEmpty:
        return Variant();
    case varNull:
        return Variant::Null();
    case varOleStr:
    case varString:
    case varUString:
        // Needed because ToString would quietly turn Null into an empty text.
        if (v.IsNull()) castError(varNull, varUString);
        return Variant(v.ToString());
    default:
        break;
    }
    if (v.IsNull()) castError(varNull, t);
    switch (t & varTypeMask) {
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInteger: {
        // Rounding comes before the range check: 255.4 fits a Byte as 255, while 300 raises the
        // overflow error.
        const qint64 x = v.ToInt64();
        qint64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        switch (t) {
        case varSmallint:
            lo = -32768;
            hi = 32767;
            break;
        case varShortInt:
            lo = -128;
            hi = 127;
            break;
        case varByte:
            lo = 0;
            hi = 255;
            break;
        case varWord:
            lo = 0;
            hi = 65535;
            break;
        case varLongWord:
            lo = 0;
            hi = 4294967295LL;
            break;
        default:
            break;
        }
        if (x < lo || x > hi) overflowError(v.VarType(), t);
        return Variant::FromInteger(x, t);
    }
    case varInt64:
        return Variant(static_cast<long long>(v.ToInt64()));
    case varUInt64: {
        const qint64 x = v.ToInt64();
        if (x < 0) overflowError(v.VarType(), t);
        return Variant::FromInteger(x, varUInt64);
    }
    case varSingle:
        // The detour through float rounds the value to single precision, about seven significant
        // digits.
        return Variant(float(v.ToDouble()));
    case varDouble:
        return Variant(v.ToDouble());
    case varCurrency:
        return Variant(v.ToCurrency());
    case varDate:
        return Variant(v.ToDateTime());
    case varBoolean:
        return Variant(v.ToBool());
    case varVariant:
        return v;
    default:
        castError(v.VarType(), t);
    }
}

// Stricter than operator== about missing values: Empty and Null match only their own kind, so
// Empty against "" or 0 is vrNotEqual although == calls them equal.
TVariantRelationship VarCompareValue(const Variant &a, const Variant &b)
{
    if (a.IsEmpty()) return b.IsEmpty() ? vrEqual : vrNotEqual;
    if (a.IsNull()) return b.IsNull() ? vrEqual : vrNotEqual;
    if (b.IsEmpty() || b.IsNull()) return vrNotEqual;
    // Arrays have no order, so the answer is only equal or not equal.
    if (a.IsArray() || b.IsArray()) return a == b ? vrEqual : vrNotEqual;
    const int c = compareScalars(a, b);
    return c == 0 ? vrEqual : (c < 0 ? vrLessThan : vrGreaterThan);
}

// Settles Empty and Null as VarCompareValue does, so that == never gets to treat Empty as 0 or an
// empty text.
bool VarSameValue(const Variant &a, const Variant &b)
{
    if (a.IsEmpty()) return b.IsEmpty();
    if (a.IsNull()) return b.IsNull();
    if (b.IsEmpty() || b.IsNull()) return false;
    return a == b;
}

QString VarTypeAsText(TVarType t)
{
    QString base;
    switch (t & varTypeMask) {
    case varEmpty:
        base = QStringLiteral("Empty");
        break;
    case varNull:
        base = QStringLiteral("Null");
        break;
    case varSmallint:
        base = QStringLiteral("Smallint");
        break;
    case varInteger:
        base = QStringLiteral("Integer");
        break;
    case varSingle:
        base = QStringLiteral("Single");
        break;
    case varDouble:
        base = QStringLiteral("Double");
        break;
    case varCurrency:
        base = QStringLiteral("Currency");
        break;
    case varDate:
        base = QStringLiteral("Date");
        break;
    case varOleStr:
        base = QStringLiteral("OleStr");
        break;
    case varBoolean:
        base = QStringLiteral("Boolean");
        break;
    case varVariant:
        base = QStringLiteral("Variant");
        break;
    case varShortInt:
        base = QStringLiteral("ShortInt");
        break;
    case varByte:
        base = QStringLiteral("Byte");
        break;
    case varWord:
        base = QStringLiteral("Word");
        break;
    case varLongWord:
        base = QStringLiteral("LongWord");
        break;
    case varInt64:
        base = QStringLiteral("Int64");
        break;
    case varUInt64:
        base = QStringLiteral("UInt64");
        break;
    case varString:
    case varUString:
        base = QStringLiteral("String");
        break;
    default:
        // A type code without a name is shown in upper-case hex, so an unlisted 31 becomes "$1F"
        // and error messages stay usable.
        base = QStringLiteral("$%1").arg(QString::number(t & varTypeMask, 16).toUpper());
        break;
    }
    // The array flag lies outside the masked part and is reported as a prefix, as in "Array
    // Variant" for varArray combined with varVariant.
    if (t & varArray) return QStringLiteral("Array ") + base;
    return base;
}

Variant VarArrayOf(const TVariantArray &elements)
{
    return Variant(elements);
}
Variant VarArrayCreate(int low, int high)
{
    return Variant::CreateArray(low, high);
}

// Arrays have a single dimension, counted from 1, so any other dim raises. The array test comes
// first and decides which error a non-array gets.
int VarArrayLowBound(const Variant &v, int dim)
{
    if (!v.IsArray()) notArrayError();
    if (dim != 1) throw EVariantError(QStringLiteral("Invalid argument"));
    return v.LowBound();
}

int VarArrayHighBound(const Variant &v, int dim)
{
    if (!v.IsArray()) notArrayError();
    if (dim != 1) throw EVariantError(QStringLiteral("Invalid argument"));
    return v.HighBound();
}

int VarArrayDimCount(const Variant &v)
{
    return v.IsArray() ? 1 : 0;
}

// Other variants that share the elements keep their size, because Redim separates the storage
// first.
void VarArrayRedim(Variant &v, int high)
{
    v.Redim(high);
}
