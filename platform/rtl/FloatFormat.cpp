// Number to text and back: FloatToStr, FloatToStrF, FormatFloat, StrToFloat, CurrToStr, Format.
//
// Digits come from the shortest correctly rounded decimal form of the double with at most 15 significant
// digits (17 where a caller asks for more precision); rounding to a number of decimals then works on those
// decimal digits, half away from zero, so 2.675 with two decimals gives 2.68 as a user expects.
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// value = 0.d[0]d[1]...d[n-1] * 10^exp; n == 0 means zero.
struct Dec {
    // ASCII digits without a terminator, so they are read together with n. toDec writes at most 17
    // of them.
    char d[24];
    int n = 0;
    // 123.45 is held as "12345" with exp 3, and 0.00123 as "123" with exp -2.
    int exp = 0;
    // Taken from the sign bit, so it stays set for -0.0 and for a negative value that rounds to
    // zero. Code that writes a minus has to check n > 0 as well.
    bool neg = false;
};

void roundDec(Dec &x, int decimals);

// Up to 15 significant digits: the shortest form, then rounded half away from zero on the decimal digits, so
// a value that prints as ...5 rounds as it reads. Above 15 the exact binary value decides.
void toDec(double v, int precision, Dec &out);

// Below 15 digits the value is first taken with 15 and then cut on the decimal digits. Passing
// precision - exp as the decimals makes roundDec keep exactly `precision` digits: 1234.5 with
// precision 2 has exp 4, so decimals is -2 and "12" remains, which reads as 1200.
void toDecRounded(double v, int precision, Dec &out)
{
    if (precision >= 15) {
        toDec(v, precision, out);
        return;
    }
    toDec(v, 15, out);
    if (out.n > 0) roundDec(out, qMax(precision, 1) - out.exp);
}

// Lets std::to_chars print the value in scientific form and reads the digits and the exponent back
// from that text. 1234.5 with precision 15 prints as 1.23450000000000e+03, which gives the digits
// "12345" and exp 4.
void toDec(double v, int precision, Dec &out)
{
    out.neg = std::signbit(v);
    v = std::fabs(v);
    out.n = 0;
    out.exp = 0;
    if (v == 0) return;
    if (precision < 1) precision = 1;
    // 17 significant digits are enough to tell any two doubles apart, and the limit also keeps the
    // digits within d.
    if (precision > 17) precision = 17;
    char buf[48];
    // The last argument counts digits after the point, hence precision - 1. std::to_chars ignores
    // the locale, so the point is '.' whatever the format settings say; with precision 1 there is
    // no point at all.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
    const char *p = buf;
    int n = 0;
    out.d[n++] = *p++;
    if (*p == '.') {
        ++p;
        while (p < r.ptr && *p != 'e') out.d[n++] = *p++;
    }
    ++p;   // 'e'
    int e = 0;
    // std::from_chars accepts a minus but not a leading plus, so the plus is stepped over.
    std::from_chars(*p == '+' ? p + 1 : p, r.ptr, e);
    // Scientific form has one digit before the point while Dec has none, so 5 (5e+00) gets exp 1.
    out.exp = e + 1;
    while (n > 0 && out.d[n - 1] == '0') --n;
    // Trailing zeros are gone by now, and n is at least 1 because a nonzero value has a nonzero
    // first digit. Other functions rely on this when they compare n with exp to see whether there
    // are decimals.
    out.n = n;
}

// Rounds to `decimals` digits after the point, half away from zero.
void roundDec(Dec &x, int decimals)
{
    if (x.n == 0) return;
    // Number of leading digits that survive. For 2.675 (exp 1) and two decimals it is 3, so the
    // digit at index 3, the '5', decides the rounding. Negative decimals round to the left of the
    // point.
    const int keep = x.exp + decimals;
    if (keep >= x.n) return;
    // The value is less than a tenth of the last kept place, so it cannot round up: 0.004 with one
    // decimal has exp -2 and keep -1.
    if (keep < 0) {
        x.n = 0;
        return;
    }
    // keep may be 0 here: 0.05 with one decimal has no digit to keep, yet its '5' still rounds up,
    // and the carry branch below turns it into 0.1.
    const bool up = x.d[keep] >= '5';
    x.n = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && x.d[i] == '9') --i;
        // Every kept digit was 9, or none was kept, so the carry makes a new leading 1 and moves
        // the point: 9.99 with one decimal becomes "1" with exp 2, which is 10.
        if (i < 0) {
            x.d[0] = '1';
            x.n = 1;
            ++x.exp;
        } else {
            ++x.d[i];
            // The nines behind the raised digit would turn into zeros and are dropped at once:
            // 1.299 with two decimals becomes "13" with exp 1.
            x.n = i + 1;
        }
    }
    while (x.n > 0 && x.d[x.n - 1] == '0') --x.n;
}

inline char digitAt(const Dec &x, int i)
{
    return i >= 0 && i < x.n ? x.d[i] : '0';
}

// Writes the sign and then the exponent, padded with zeros to minDigits: 5 with three digits and
// plusSign gives "+005", with zero digits and no plusSign just "5". A negative exponent gets its
// minus in either case.
void appendExponent(QString &r, int e, int minDigits, bool plusSign)
{
    if (e < 0) {
        r += u'-';
        e = -e;
    } else if (plusSign) {
        r += u'+';
    }
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, e);
    for (int i = int(res.ptr - buf); i < minDigits; ++i) r += u'0';
    r += QLatin1String(buf, int(res.ptr - buf));
}

QString specialText(double v)
{
    // NaN has to be tested first: comparing it with 0 is false, so it would come out as "INF".
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Writes plain decimals while the integer part fits into the precision and at most three zeros
// follow the point, otherwise the exponent form. With precision 15, 0.0001 (exp -3) stays plain,
// while 0.00001 becomes "1E-5" and 1e15 (exp 16) becomes "1E15".
QString formatGeneral(double v, int precision, const TFormatSettings &fs)
{
    // A precision out of range means the default of 15 and is not moved to the nearest limit.
    if (precision < 1 || precision > 17) precision = 15;
    Dec x;
    toDecRounded(v, precision, x);
    // Returning before the sign is written keeps -0.0 from showing as "-0".
    if (x.n == 0) return QStringLiteral("0");
    QString r;
    r.reserve(24);
    if (x.neg) r += u'-';
    if (x.exp > precision || x.exp < -3) {
        r += QLatin1Char(x.d[0]);
        if (x.n > 1) {
            r += fs.DecimalSeparator;
            r += QLatin1String(x.d + 1, x.n - 1);
        }
        r += u'E';
        appendExponent(r, x.exp - 1, 0, false);
        return r;
    }
    if (x.exp <= 0) {
        r += u'0';
        r += fs.DecimalSeparator;
        // One zero for each step of exp below zero: 0.00123 has exp -2 and gets two zeros before
        // "123".
        for (int i = x.exp; i < 0; ++i) r += u'0';
        r += QLatin1String(x.d, x.n);
        return r;
    }
    // digitAt fills in the zeros that the digits no longer hold: 1200 is stored as "12" with exp
    // 4.
    for (int i = 0; i < x.exp; ++i) r += QLatin1Char(digitAt(x, i));
    if (x.n > x.exp) {
        r += fs.DecimalSeparator;
        r += QLatin1String(x.d + x.exp, x.n - x.exp);
    }
    return r;
}

// Writes exactly `precision` significant digits, padded with zeros; `digits` is the least number
// of exponent digits. 1234.5 with precision 5 and digits 3 gives "1.2345E+003" when the separator
// is a point.
QString formatExponent(double v, int precision, int digits, const TFormatSettings &fs)
{
    if (precision < 1 || precision > 17) precision = 15;
    digits = qBound(0, digits, 4);
    Dec x;
    toDecRounded(v, precision, x);
    QString r;
    if (x.neg && x.n > 0) r += u'-';
    r += QLatin1Char(digitAt(x, 0));
    if (precision > 1) {
        r += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i) r += QLatin1Char(digitAt(x, i));
    }
    r += u'E';
    // Zero has exp 0, which would give an exponent of -1, so it is written with exponent 0.
    appendExponent(r, x.n == 0 ? 0 : x.exp - 1, digits, true);
    return r;
}

// Integer digits with optional grouping, then `decimals` decimals.
void appendFixed(QString &r, const Dec &x, int decimals, QChar thousandSep, const TFormatSettings &fs)
{
    // A value below 1 has no integer digits of its own and gets a single 0. The sign is left to
    // the callers, since currency text puts it before the currency string.
    if (x.exp <= 0 || x.n == 0) {
        r += u'0';
    } else {
        for (int i = 0; i < x.exp; ++i) {
            r += QLatin1Char(digitAt(x, i));
            // Integer digits still to come. A separator follows when their count is a multiple of
            // three, so 1234567 gets one after the 1 (6 left) and one after the 4 (3 left), none
            // at the end.
            const int rest = x.exp - 1 - i;
            if (!thousandSep.isNull() && rest > 0 && rest % 3 == 0) r += thousandSep;
        }
    }
    if (decimals > 0) {
        r += fs.DecimalSeparator;
        // The index starts at exp, which is negative for small values: 0.00123 with three decimals
        // reads the indexes -2, -1 and 0, giving 0, 0 and 1.
        for (int i = 0; i < decimals; ++i) r += QLatin1Char(x.n == 0 ? '0' : digitAt(x, x.exp + i));
    }
}

// Rounds twice, first to `precision` significant digits and then to `digits` decimals. Decimals
// beyond the precision therefore read as zeros: 12.345 with precision 3 and two decimals gives
// 12.30.
QString formatFixed(double v, int precision, int digits, bool number, const TFormatSettings &fs)
{
    if (precision < 1 || precision > 17) precision = 15;
    digits = qBound(0, digits, 18);
    Dec x;
    toDecRounded(v, precision, x);
    // The integer part has more digits than the precision can fill, so the exponent form is used:
    // 1e20 with precision 15 gives "1.00000000000000E+020".
    if (x.exp > precision) return formatExponent(v, precision, 3, fs);
    roundDec(x, digits);
    QString r;
    r.reserve(24);
    // Tested after the rounding, so -0.001 with two decimals gives "0.00" without a minus.
    if (x.neg && x.n > 0) r += u'-';
    // A null separator switches the grouping off in appendFixed.
    appendFixed(r, x, digits, number ? fs.ThousandSeparator : QChar(), fs);
    return r;
}

// Unlike formatFixed this has no exponent form: a large amount is written out in full, with zeros
// after its 15 significant digits. The minus goes before the finished text, so -5 with format 0
// and "$" gives "-$5.00".
QString formatCurrency(double v, int digits, const TFormatSettings &fs)
{
    digits = qBound(0, digits, 18);
    Dec x;
    toDec(v, 15, x);
    roundDec(x, digits);
    QString num;
    appendFixed(num, x, digits, fs.ThousandSeparator, fs);
    QString pos;
    switch (fs.CurrencyFormat) {
    case 0:
        pos = fs.CurrencyString + num;
        break;
    case 1:
        pos = num + fs.CurrencyString;
        break;
    case 2:
        pos = fs.CurrencyString + u' ' + num;
        break;
    default:
        pos = num + u' ' + fs.CurrencyString;
        break;
    }
    if (!(x.neg && x.n > 0)) return pos;
    return u'-' + pos;
}

// ---- FormatFloat -----------------------------------------------------------------------------------------------

struct SectionInfo {
    // For the mask "#,##0.00" the scan gives 4 integer places with firstIntZero 3, 2 decimal
    // places with lastDecZero 1, and thousands set.
    int intPlaces = 0;       // 0 and # before the decimal point
    int firstIntZero = -1;   // index among the integer places of the first 0
    int decPlaces = 0;       // 0 and # after the decimal point
    int lastDecZero = -1;    // index among the decimal places of the last 0
    bool hasPoint = false;
    bool thousands = false;
    bool scientific = false;
};

// Splits the mask into at most three sections at ";" outside quotes.
int splitSections(const QString &mask, QStringView out[3])
{
    // The pieces are views into the mask, so the mask has to outlive them. The result is at least
    // 1, and a section may be empty, as the second one in "0;;z". Text after a third ";" is
    // ignored.
    int count = 0;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // Only the quote character that opened the text closes it, so the other kind can stand
        // inside. An unclosed quote runs to the end of the mask.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            if (count < 3) out[count++] = QStringView(mask).mid(start, i - start);
            start = i + 1;
        }
    }
    if (count < 3) out[count++] = QStringView(mask).mid(start);
    return count;
}

// First pass over a section: counts the places before anything is written, because applySection
// has to know how many there are to align the digits. Both passes must read quotes and exponents
// the same way, or the counts no longer match.
SectionInfo scanSection(QStringView s)
{
    SectionInfo si;
    QChar quote;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        switch (c.unicode()) {
        case '\'':
        case '"':
            quote = c;
            break;
        case '0':
        case '#':
            if (si.hasPoint) {
                if (c == u'0') si.lastDecZero = si.decPlaces;
                ++si.decPlaces;
            } else {
                if (c == u'0' && si.firstIntZero < 0) si.firstIntZero = si.intPlaces;
                ++si.intPlaces;
            }
            break;
        case '.':
            si.hasPoint = true;
            break;
        case ',':
            if (!si.hasPoint) si.thousands = true;
            break;
        case 'E':
        case 'e':
            // Without a sign behind it an E is ordinary text, and the scan goes on.
            if (i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
                si.scientific = true;
                i += 1;
                while (i + 1 < s.size() && s[i + 1] == u'0') ++i;
                // Placeholders after the exponent digits do not count.
                return si;
            }
            break;
        default:
            break;
        }
    }
    return si;
}

// Second pass: walks the mask again, replaces the places with digits of x and copies the rest. x
// must already be rounded for this section; for a scientific mask its exp has also been set to the
// number of integer places.
QString applySection(QStringView s, const SectionInfo &si, const Dec &x, int expValue, bool minus,
                     const TFormatSettings &fs)
{
    // Integer digits: the digits before the point, at least as many as the places from the first 0 on.
    std::string intDigits;
    if (x.n > 0 && x.exp > 0)
        for (int i = 0; i < x.exp; ++i) intDigits += digitAt(x, i);
    // The places from the first 0 up to the point must all show a digit: "#,##0" needs one, "#00#"
    // three, and "#.##" none, so 0.5 shows there without a leading zero.
    const int minInt = si.firstIntZero < 0 ? 0 : si.intPlaces - si.firstIntZero;
    if (int(intDigits.size()) < minInt) intDigits.insert(0, minInt - intDigits.size(), '0');
    const int L = int(intDigits.size());

    // Decimal digits: those the value has after rounding, at least up to the last 0 place.
    int decCount = 0;
    if (x.n > 0) decCount = qMax(0, x.n - x.exp);
    // The value supplies decimals up to the number of places, then 0 places ask for more: 1 with
    // "0.0#" shows "1.0", and with "#.##" just "1".
    decCount = qMin(decCount, si.decPlaces);
    decCount = qMax(decCount, si.lastDecZero + 1);

    QString r;
    r.reserve(s.size() + L + 8);
    // The minus stands before everything in the section, including literal text.
    if (minus) r += u'-';

    int emitted = 0;   // integer digits written
    // Digits are emitted strictly from left to right, and `emitted` is the index of the next one.
    // The separator depends on how many digits remain, not on where the mask has its comma.
    auto emitIntDigit = [&](int j) {
        r += QLatin1Char(intDigits[j]);
        ++emitted;
        const int rest = L - 1 - j;
        if (si.thousands && rest > 0 && rest % 3 == 0) r += fs.ThousandSeparator;
    };
    auto emitRemainingInt = [&]() {
        while (emitted < L) emitIntDigit(emitted);
    };

    bool afterPoint = false;
    int intIdx = 0, decIdx = 0;
    QChar quote;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                r += c;
            continue;
        }
        switch (c.unicode()) {
        case '\'':
        case '"':
            quote = c;
            break;
        case '0':
        case '#':
            if (!afterPoint) {
                // Lines the digits up with the right end of the places. With 12345 and "#,##0" the
                // first place has pos 1, so digit 0 is written ahead of it; with a single digit
                // the first three places have negative positions and write nothing.
                const int pos = L - si.intPlaces + intIdx;
                if (intIdx == 0)
                    while (emitted < pos) emitIntDigit(emitted);
                if (pos >= 0) emitIntDigit(pos);
                ++intIdx;
            } else {
                if (decIdx < decCount) r += QLatin1Char(x.n == 0 ? '0' : digitAt(x, x.exp + decIdx));
                ++decIdx;
            }
            break;
        case '.':
            if (!afterPoint) {
                // Integer digits for which the mask had no place must come out before the point:
                // 12.5 with ".00" still gives "12.50".
                emitRemainingInt();
                afterPoint = true;
                // The separator is written only when a decimal follows, so 5 with "#.##" does not
                // end in a point.
                if (decCount > 0) r += fs.DecimalSeparator;
            } else {
                r += c;
            }
            break;
        case ',':
            break;
        case 'E':
        case 'e':
            if (si.scientific && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
                emitRemainingInt();
                const bool plus = s[i + 1] == u'+';
                ++i;
                int zeros = 0;
                // These zeros set the least number of exponent digits. They are consumed here so
                // that the switch does not take them for places.
                while (i + 1 < s.size() && s[i + 1] == u'0') {
                    ++zeros;
                    ++i;
                }
                r += c;
                appendExponent(r, expValue, zeros, plus);
                break;
            }
            r += c;
            break;
        default:
            r += c;
            break;
        }
    }
    // Covers masks that have neither places nor a point; the integer digits then follow the text.
    // A zero has no digits unless the mask has a 0 place, so a quoted word as zero section prints
    // alone.
    emitRemainingInt();
    return r;
}

}   // namespace

QString FloatToStr(double v)
{
    return FloatToStr(v, FormatSettings);
}

QString FloatToStr(double v, const TFormatSettings &fs)
{
    // Infinities and NaN leave here, because toDec expects digits in the text std::to_chars
    // writes.
    if (!std::isfinite(v)) return specialText(v);
    return formatGeneral(v, 15, fs);
}

QString FloatToStrF(double v, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(v, format, precision, digits, FormatSettings);
}

QString FloatToStrF(double v, TFloatFormat format, int precision, int digits, const TFormatSettings &fs)
{
    if (!std::isfinite(v)) return specialText(v);
    switch (format) {
    case ffGeneral:
        return formatGeneral(v, precision, fs);
    case ffExponent:
        return formatExponent(v, precision, digits, fs);
    case ffFixed:
        return formatFixed(v, precision, digits, false, fs);
    case ffNumber:
        return formatFixed(v, precision, digits, true, fs);
    case ffCurrency:
        return formatCurrency(v, digits, fs);
    }
    return formatGeneral(v, precision, fs);
}

// Uses the shared FormatSettings, so the separators in the result follow whatever is set there at
// the time of the call.
QString FormatFloat(const QString &mask, double v)
{
    return FormatFloat(mask, v, FormatSettings);
}

// Picks a section by sign, rounds to the places of that section, and picks again if the rounding
// gave zero. The order matters: the number of decimals is known only after a section has been
// chosen.
QString FormatFloat(const QString &mask, double v, const TFormatSettings &fs)
{
    if (!std::isfinite(v)) return specialText(v);
    if (mask.isEmpty()) return formatGeneral(v, 15, fs);
    QStringView sections[3];
    const int count = splitSections(mask, sections);

    Dec x;
    toDec(v, 15, x);
    const bool negative = x.neg && x.n > 0;
    // The sections stand for positive, negative and zero. A section that is absent or empty falls
    // back to the first one.
    int idx = x.n == 0 ? 2 : (negative ? 1 : 0);
    if (idx >= count || sections[idx].isEmpty()) idx = 0;
    // A negative section carries its own marks, so the minus is added only when the first section
    // stands in: -5 gives "(5.00)" with "0.00;(0.00)" but "-5.00" with "0.00".
    bool minus = negative && idx == 0;

    SectionInfo si = scanSection(sections[idx]);
    int expValue = 0;
    if (si.scientific) {
        if (x.n > 0) {
            const int intPlaces = qMax(si.intPlaces, 1);
            // Keeps as many digits as the mask has places. 1234.5 with "0.00E+00" keeps three,
            // "123"; exponent 3 and exp 1 then give "1.23E+03".
            roundDec(x, intPlaces + si.decPlaces - x.exp);
            if (x.n > 0) {
                // Computed after the rounding, because a carry may raise exp: 9.996 with the same
                // mask becomes "1.00E+01".
                expValue = x.exp - intPlaces;
                x.exp = intPlaces;
            }
        }
    } else {
        roundDec(x, si.decPlaces);
    }
    if (x.n == 0 && idx != 2) {
        // The value rounds to zero: the zero section when there is one, else the first section (a negative
        // section's sign or parentheses never decorate a zero), never a minus sign.
        minus = false;
        const int zeroIdx = count >= 3 && !sections[2].isEmpty() ? 2 : 0;
        if (zeroIdx != idx) {
            idx = zeroIdx;
            // The counts belong to the section, so they are taken again. The digits need no new
            // rounding, since the value is zero.
            si = scanSection(sections[idx]);
        }
    }
    return applySection(sections[idx], si, x, expValue, minus, fs);
}

// Goes through double and so carries at most 15 significant digits. CurrToStr works on the raw
// integer and keeps every digit.
QString FormatCurr(const QString &mask, Currency v)
{
    return FormatFloat(mask, v.toDouble(), FormatSettings);
}
QString FormatCurr(const QString &mask, Currency v, const TFormatSettings &fs)
{
    return FormatFloat(mask, v.toDouble(), fs);
}

QString CurrToStr(Currency v)
{
    return CurrToStr(v, FormatSettings);
}

// raw counts ten-thousandths, so integer division splits it without any rounding: 125000 gives 12
// and a rest of 5000, shown as 12.5.
QString CurrToStr(Currency v, const TFormatSettings &fs)
{
    const bool neg = v.raw < 0;
    // Negating as unsigned also works for the lowest 64-bit value, whose positive counterpart does
    // not fit a signed number.
    const quint64 a = neg ? quint64(0) - quint64(v.raw) : quint64(v.raw);
    QString r;
    if (neg) r += u'-';
    r += QString::number(a / 10000);
    unsigned frac = unsigned(a % 10000);
    if (frac) {
        char buf[5] = {char('0' + frac / 1000), char('0' + frac / 100 % 10), char('0' + frac / 10 % 10),
                       char('0' + frac % 10), 0};
        // Stops by itself, because frac is not zero and so one of the four digits is not '0'.
        int n = 4;
        while (buf[n - 1] == '0') --n;
        r += fs.DecimalSeparator;
        r += QLatin1String(buf, n);
    }
    return r;
}

QString CurrToStrF(Currency v, TFloatFormat format, int digits)
{
    return FloatToStrF(v.toDouble(), format, 15, digits, FormatSettings);
}

// ---- Reading numbers -------------------------------------------------------------------------------------------

bool TryStrToFloat(const QString &s, double &v)
{
    return TryStrToFloat(s, v, FormatSettings);
}

// Copies the number into a plain ASCII buffer with '.' as the point, checking its form on the way,
// and lets std::from_chars convert it. Only blanks at the ends are skipped; a thousands separator
// makes the text invalid.
bool TryStrToFloat(const QString &s, double &v, const TFormatSettings &fs)
{
    const QChar *p = s.constData();
    const QChar *e = p + s.size();
    while (p < e && p->unicode() == ' ') ++p;
    while (e > p && e[-1].unicode() == ' ') --e;
    char small[64];
    std::string big;
    char *buf = small;
    // Each character of the text adds at most one byte to the buffer, so its length is enough
    // room. Long texts go to the heap.
    if (e - p >= qsizetype(sizeof small)) {
        big.resize(size_t(e - p) + 1);
        buf = big.data();
    }
    int n = 0;
    if (p < e && (p->unicode() == '-' || p->unicode() == '+')) {
        // A plus is checked but not copied, as std::from_chars does not take one in front.
        if (p->unicode() == '-') buf[n++] = '-';
        ++p;
    }
    int mantDigits = 0;
    // Decimal magnitude of the mantissa: significant integer digits, or minus the zeros after the point.
    qint64 magnitude = 0;
    bool significant = false;
    while (p < e && p->unicode() >= '0' && p->unicode() <= '9') {
        buf[n++] = char(p->unicode());
        if (p->unicode() != '0') significant = true;
        if (significant) ++magnitude;
        ++p;
        ++mantDigits;
    }
    if (p < e && *p == fs.DecimalSeparator) {
        buf[n++] = '.';
        ++p;
        while (p < e && p->unicode() >= '0' && p->unicode() <= '9') {
            buf[n++] = char(p->unicode());
            if (p->unicode() != '0') significant = true;
            if (!significant) --magnitude;
            ++p;
            ++mantDigits;
        }
    }
    // At least one digit is needed on either side of the separator, so a lone sign or separator
    // fails.
    if (mantDigits == 0) return false;
    if (p < e && (p->unicode() == 'e' || p->unicode() == 'E')) {
        buf[n++] = 'e';
        ++p;
        if (p < e && (p->unicode() == '-' || p->unicode() == '+')) {
            if (p->unicode() == '-') buf[n++] = '-';
            ++p;
        }
        // The last byte is now '-' or the 'e' itself; this must be read before exponent digits are
        // added.
        const bool expNeg = buf[n - 1] == '-';
        int expDigits = 0;
        qint64 expValue = 0;
        while (p < e && p->unicode() >= '0' && p->unicode() <= '9') {
            buf[n++] = char(p->unicode());
            // Stops growing once it reaches 100000, so a very long exponent cannot overflow. The
            // value is used only to tell huge from tiny.
            if (expValue < 100000) expValue = expValue * 10 + (p->unicode() - '0');
            ++p;
            ++expDigits;
        }
        magnitude += expNeg ? -expValue : expValue;
        if (expDigits == 0) return false;
    }
    if (p != e) return false;
    double r = 0;
    const auto res = std::from_chars(buf, buf + n, r);
    // std::from_chars reports both directions with the same error, and magnitude tells them apart:
    // "1e400" gives 1 + 400 and fails, "1e-400" gives 1 - 400 and becomes 0.
    if (res.ec == std::errc::result_out_of_range) {
        // Too small underflows to zero; too large does not convert.
        if (magnitude > 0) return false;
        r = 0;
    } else if (res.ec != std::errc() || res.ptr != buf + n) {
        return false;
    }
    if (!std::isfinite(r)) return false;
    // v is assigned only on success; a failed call leaves the caller's variable as it was.
    v = r;
    return true;
}

double StrToFloat(const QString &s)
{
    return StrToFloat(s, FormatSettings);
}

double StrToFloat(const QString &s, const TFormatSettings &fs)
{
    double v;
    if (!TryStrToFloat(s, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

double StrToFloatDef(const QString &s, double def)
{
    return StrToFloatDef(s, def, FormatSettings);
}

double StrToFloatDef(const QString &s, double def, const TFormatSettings &fs)
{
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}

bool TryStrToCurr(const QString &s, Currency &v)
{
    double d;
    // A Currency holds ten-thousandths in 64 bits, and 922337203685477 times 10000 is just below
    // 2^63. The limit is checked before the conversion so that the scaled value fits.
    if (!TryStrToFloat(s, d) || std::fabs(d) >= 922337203685477.0) return false;
    v = Currency::fromDouble(d);
    return true;
}

Currency StrToCurr(const QString &s)
{
    Currency v;
    if (!TryStrToCurr(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

Currency StrToCurrDef(const QString &s, Currency def)
{
    Currency v;
    return TryStrToCurr(s, v) ? v : def;
}

// ---- Format ----------------------------------------------------------------------------------------------------

QString Format(const QString &fmt, std::initializer_list<Variant> args)
{
    return Format(fmt, TVariantArray(args), FormatSettings);
}

QString Format(const QString &fmt, const TVariantArray &args)
{
    return Format(fmt, args, FormatSettings);
}

// A specifier reads %[index:][-][width][.precision]type and takes the next argument unless it
// names one. Errors in the text and missing arguments throw EConvertError.
QString Format(const QString &fmt, const TVariantArray &args, const TFormatSettings &fs)
{
    QString r;
    r.reserve(fmt.size() + 16);
    qsizetype argIndex = 0;
    const qsizetype n = fmt.size();
    auto invalid = [&]() -> EConvertError {
        return EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
    };
    // Reads a number at i, or takes it from the next argument for "*", and tells whether there was
    // one. A "*" therefore uses up an argument before the value that is to be printed.
    auto readNumber = [&](qsizetype &i, int &value) -> bool {
        if (i < n && fmt[i] == u'*') {
            if (argIndex < 0 || argIndex >= args.size())
                throw EConvertError(QStringLiteral("No argument for format '%1'").arg(fmt));
            // Bounded as a written number is: a huge width from an argument must not allocate gigabytes.
            value = qMin(args[argIndex++].ToInt(), 100000);
            ++i;
            return true;
        }
        bool any = false;
        value = 0;
        while (i < n && fmt[i].unicode() >= '0' && fmt[i].unicode() <= '9') {
            // Capping at every step keeps the product far inside the range of int, however many
            // digits follow.
            value = qMin(value * 10 + (fmt[i].unicode() - '0'), 100000);
            ++i;
            any = true;
        }
        return any;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = fmt[i];
        if (c != u'%') {
            r += c;
            continue;
        }
        ++i;
        if (i >= n) throw invalid();
        if (fmt[i] == u'%') {
            r += u'%';
            continue;
        }
        int num = 0;
        bool haveNum = readNumber(i, num);
        // The first number may be an index or a width, and only the colon tells: "%1:d" names an
        // argument, "%1d" sets a width.
        if (haveNum && i < n && fmt[i] == u':') {
            // Moves the running index, so later specifiers go on from there: "%1:s %s" prints the
            // second and the third argument.
            argIndex = num;
            ++i;
            haveNum = false;
        }
        bool left = false;
        if (i < n && fmt[i] == u'-') {
            left = true;
            ++i;
        }
        int width = -1;
        if (!haveNum) {
            if (readNumber(i, num)) width = num;
        } else {
            width = num;
        }
        int prec = -1;
        if (i < n && fmt[i] == u'.') {
            ++i;
            int p = 0;
            // The result is not needed: a point without digits means precision 0.
            readNumber(i, p);
            prec = p;
        }
        if (i >= n) throw invalid();
        const char16_t type = fmt[i].toLower().unicode();
        // The index may come from an argument ("%*:"): a negative one names no argument either.
        if (argIndex < 0 || argIndex >= args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(fmt));
        const Variant &a = args[argIndex++];
        QString piece;
        switch (type) {
        case 'd':
        case 'u': {
            qint64 v = a.ToInt64();
            // A negative value is cut to its low 32 bits, so -1 prints as 4294967295.
            if (type == 'u' && v < 0) v = qint64(quint32(qint32(v)));
            const bool neg = v < 0;
            piece = QString::number(neg ? quint64(0) - quint64(v) : quint64(v));
            // The zeros go in before the sign, so -5 with "%.3d" gives "-005".
            if (prec > piece.size()) piece.prepend(QString(prec - piece.size(), u'0'));
            if (neg) piece.prepend(u'-');
            break;
        }
        case 'x':
            // A negative value that fits into 32 bits is converted again as an unsigned 32-bit
            // number, so -1 is shown as 4294967295 in hex and not as a 64-bit pattern.
            piece = IntToHex(a.ToInt64(), prec < 0 ? 0 : prec);
            if (a.ToInt64() < 0 && a.ToInt64() >= std::numeric_limits<qint32>::min())
                piece = IntToHex(qint64(quint32(qint32(a.ToInt64()))), prec < 0 ? 0 : prec);
            break;
        case 'e':
            // The precision counts significant digits here, not decimals: 1234.5 with "%.3e" gives
            // "1.23E+003".
            piece = FloatToStrF(a.ToDouble(), ffExponent, prec < 0 ? 15 : qMin(prec, 17), 3, fs);
            break;
        case 'f':
            piece = FloatToStrF(a.ToDouble(), ffFixed, 15, prec < 0 ? 2 : prec, fs);
            break;
        case 'g':
            // Raised to at least 1, because formatGeneral takes 0 for "use the default" and would
            // write 15 digits.
            piece = FloatToStrF(a.ToDouble(), ffGeneral, prec < 0 ? 15 : qBound(1, prec, 17), 3, fs);
            break;
        case 'n':
            piece = FloatToStrF(a.ToDouble(), ffNumber, 15, prec < 0 ? 2 : prec, fs);
            break;
        case 'm':
            piece = FloatToStrF(a.ToDouble(), ffCurrency, 15, prec < 0 ? fs.CurrencyDecimals : prec, fs);
            break;
        case 's':
            piece = VarToStr(a);
            // For text the precision is the greatest length: "%.3s" cuts "abcdef" to "abc".
            if (prec >= 0 && piece.size() > prec) piece.truncate(prec);
            break;
        case 'p':
            piece = IntToHex(a.ToInt64(), 16);
            break;
        default:
            throw invalid();
        }
        // The width is a minimum: longer text is not cut, and a negative width from an argument
        // has no effect.
        if (width > piece.size()) {
            const QString pad(width - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        r += piece;
    }
    return r;
}
