/*
 * Rounds amounts, spells them out in Bulgarian and turns variants, hexadecimal text and flags into
 * plain numbers. NumberToText is the largest part: it rounds with RoundUp, splits the amount into
 * whole units and cents, and passes each group of three digits to hundreds(), which joins the
 * words for digits, teens, tens and hundreds. The rounding itself rests on the fifteen-digit
 * helpers of the platform layer. The functions change no shared state, so they can be called in
 * any order.
 */
#include "base/utils/CommonUtilsNumbers.h"

#include "platform/rtl/FifteenDigits.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();

}   // namespace

qint64 CustomRound(long double X)
{
    long long r = 0;
    if (FifteenDigitWhole(X, r)) return r;
    // NaN must be caught before the sign test: NaN > 0 is false, so it would come out as the
    // smallest integer.
    if (std::isnan(X)) return 0;
    return X > 0 ? kInt64Max : kInt64Min;
}

double RoundUp(long double X, int Digits)
{
    // Zero, a negative zero too, is 0 at any precision.
    if (Digits >= 0 && X == 0) return 0.0;
    return FifteenDigitRound(X, Digits);
}

// ---- amounts in words -------------------------------------------------------------------------------------

namespace {

// Bulgarian changes only the words for 1 and 2 by gender: thousands and hundreds count as
// feminine, millions and billions as masculine.
enum Gender { Neuter = 1, Masculine = 2, Feminine = 3 };

// Neuter and feminine share one word for 2, and from 3 on the gender is ignored. A digit outside 1
// to 9 gives empty text.
QString digitWord(int d, Gender g)
{
    switch (d) {
    case 1:
        return g == Neuter ? QStringLiteral("едно") : g == Masculine ? QStringLiteral("един") : QStringLiteral("една");
    case 2:
        return g == Masculine ? QStringLiteral("два") : QStringLiteral("две");
    case 3:
        return QStringLiteral("три");
    case 4:
        return QStringLiteral("четири");
    case 5:
        return QStringLiteral("пет");
    case 6:
        return QStringLiteral("шест");
    case 7:
        return QStringLiteral("седем");
    case 8:
        return QStringLiteral("осем");
    case 9:
        return QStringLiteral("девет");
    default:
        return QString();
    }
}

const QString kAnd = QStringLiteral("и");

// Takes 1 to 9. The word for 100 stands alone, 200 and 300 take one ending and 400 to 900 another.
// The trailing blank is part of the result, and hundreds() relies on it when the tens follow.
QString hundredWord(int h)
{
    if (h == 1) return QStringLiteral("сто ");
    if (h <= 3) return digitWord(h, Feminine) + QStringLiteral("ста") + u' ';
    return digitWord(h, Feminine) + QStringLiteral("стотин") + u' ';
}

// Takes 10 to 19. 10 and 11 have words of their own; from 12 on the unit is put before the ending,
// so 12 is built from the masculine 2.
QString teenWord(int n)
{
    if (n == 10) return QStringLiteral("десет");
    if (n == 11) return QStringLiteral("единадесет");
    return digitWord(n - 10, Masculine) + QStringLiteral("надесет");
}

QString tenWord(int t)
{
    return digitWord(t, Masculine) + QStringLiteral("десет");
}

// 1 <= n <= 999 in words; the units take the given gender.
QString hundreds(int n, Gender g)
{
    const int h = n / 100, t = (n % 100) / 10, u = n % 10;
    QString r;
    if (h > 0) r = hundredWord(h);
    // Ten and unit merge into one word here, so the unit must not be added again below: 115
    // becomes 100, "и", 15 and returns at once.
    if (t == 1) {
        if (!r.isEmpty()) r += u' ' + kAnd + u' ';
        return r + teenWord(10 + u);
    }
    // The "и" goes before the last word only: 120 reads "сто и двадесет", while 125 reads "сто
    // двадесет и пет".
    if (t >= 2) {
        if (u == 0)
            r += r.isEmpty() ? tenWord(t) : kAnd + u' ' + tenWord(t);
        else
            r += tenWord(t) + u' ' + kAnd + u' ';
    } else if (h > 0 && u > 0) {
        r += u' ' + kAnd + u' ';
    }
    if (u > 0) r += digitWord(u, g);
    return r;
}

// Tells whether the last three digits are a unit, a whole ten or a whole hundred, such as 5, 40 or
// 300, but not 45.
bool isOneWord(int u)
{
    return u < 10 || (u < 100 && u % 10 == 0) || u % 100 == 0;
}

}   // namespace

QString NumberToText(double Value, const QString &CurrencyId)
{
    Q_UNUSED(CurrencyId);
    const bool negative = Value < 0;   // the sign of the value before rounding
    // Rounding works on the absolute value, so the split into units and cents below never meets a
    // negative number.
    const double a = RoundUp(std::fabs(static_cast<long double>(Value)), 2);
    const QString minus = QStringLiteral("минус ");
    // Words exist up to the hundreds of billions; larger amounts (and NaN or infinity) are written with digits.
    if (!(a < 1e12)) return (negative ? minus : QString()) + QString::number(a, 'f', 2);

    qint64 b = static_cast<qint64>(a);
    // The fraction is rounded, not cut: 0.35 held as slightly less would otherwise give 34 cents.
    qint64 cents = CustomRound((static_cast<long double>(a) - static_cast<long double>(b)) * 100.0L);
    if (cents >= 100) {   // guards the representation error of large amounts
        ++b;
        cents -= 100;
    }

    QString r;
    if (b == 0) r = QStringLiteral("нула ");
    // The limit of 10^12 above keeps this group at 999 or less, the most that hundreds() can
    // spell.
    const int billions = int(b / 1000000000);
    if (billions == 1)
        r = QStringLiteral("един") + u' ' + QStringLiteral("милиард") + u' ';
    else if (billions >= 2)
        r = hundreds(billions, Masculine) + u' ' + QStringLiteral("милиарда") + u' ';
    const int millions = int((b % 1000000000) / 1000000);
    if (millions == 1)
        r += QStringLiteral("един") + u' ' + QStringLiteral("милион") + u' ';
    else if (millions > 1)
        r += hundreds(millions, Masculine) + u' ' + QStringLiteral("милиона") + u' ';
    // For 2345678 the groups are 2 millions, 345 thousands and a rest of 678. A single thousand is
    // written without a numeral.
    const int thousands = int((b % 1000000) / 1000);
    if (thousands == 1)
        r += QStringLiteral("хиляда") + u' ';
    else if (thousands > 1)
        r += hundreds(thousands, Feminine) + u' ' + QStringLiteral("хиляди") + u' ';
    const int rest = int(b % 1000);
    if (rest > 0) {
        // 1005 reads "хиляда и пет", but 1025 reads "хиляда двадесет и пет", because its "и"
        // already stands inside the last group.
        if (b >= 1000 && isOneWord(rest))
            r += kAnd + u' ' + hundreds(rest, Masculine) + u' ';
        else
            r += hundreds(rest, Masculine) + u' ';
    }
    // Cents take two digits, so 5 gives "0.05".
    r += u' ' + kAnd + u' ' + QString::asprintf("0.%.2d", int(cents));
    // The sign goes on last because the billions step assigns r afresh and would wipe out anything
    // put there earlier.
    if (negative) r = minus + r;
    return r;
}

double SafeFloatDef(const Variant &V, double Default, bool RaiseOnError)
{
    if (V.IsNull() || V.IsEmpty()) return Default;
    try {
        return V.ToDouble();
    } catch (const Exception &) {
        // The original exception goes on to the caller unchanged.
        if (RaiseOnError) throw;
        return Default;
    }
}

int VarToIntDef(const Variant &V, int Default)
{
    switch (V.VarType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: {
        // A value that does not fit into 32 bits is no integer of this kind: the default.
        const qint64 v = V.IntValue();
        // An unsigned 3000000000 is above 2147483647 and so gives Default instead of wrapping to a
        // negative number.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return Default;
        return int(v);
    }
    default:
        return Default;
    }
}

int HexToInt(const QString &S)
{
    // Every character is read (any length); the value keeps its low 32 bits.
    quint32 r = 0;
    for (const QChar c : S) {
        const char16_t u = c.toUpper().unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            throw EConvertError(QStringLiteral("No Hex-Number"));
        // Unsigned arithmetic lets the high bits drop off: "1F" gives 1 * 16 + 15 = 31, and
        // "100000001" gives 1.
        r = r * 16 + quint32(digit);
    }
    // The top bit becomes the sign, so "FFFFFFFF" gives -1.
    return int(r);
}

// Digits of other scripts, which QChar::isDigit accepts, are refused.
bool IsNumber(QChar C)
{
    return C.unicode() >= u'0' && C.unicode() <= u'9';
}

qint64 SumN(qint64 N)
{
    if (N < 1) return 0;
    const __int128 n = N;
    // The 128-bit product cannot overflow for a 64-bit N, and one of the two factors is even, so
    // halving is exact: 5 * 6 / 2 = 15.
    const __int128 s = n * (n + 1) / 2;
    return s > kInt64Max ? kInt64Max : static_cast<qint64>(s);
}

QChar BoolTo01(bool B)
{
    return B ? u'1' : u'0';
}

int IP_BoolToInt(bool B)
{
    return B ? 1 : 0;
}

bool IP_IntToBool(int I)
{
    return I != 0;
}
