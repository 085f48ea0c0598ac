#include "platform/rtl/FifteenDigits.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// 10^0 .. 10^27 as long doubles, each exact (5^27 is below 2^64, the extended mantissa).
constexpr int kMaxExactPower = 27;
constexpr std::array<long double, kMaxExactPower + 1> kPowers = [] {
    std::array<long double, kMaxExactPower + 1> p{};
    long double x = 1;
    for (int i = 0; i <= kMaxExactPower; ++i, x *= 10) p[size_t(i)] = x;
    return p;
}();
// 10^0 .. 10^22 as doubles, each exact.
constexpr std::array<double, 23> kDoublePowers = [] {
    std::array<double, 23> p{};
    double x = 1;
    for (int i = 0; i < 23; ++i, x *= 10) p[size_t(i)] = x;
    return p;
}();

// mantissa * 10^exponent as the nearest double (mantissa below 2^53).
double scaled(bool negative, long long mantissa, int exponent)
{
    double d = 0;
    if (exponent >= 0 && exponent <= 22) {
        d = double(mantissa) * kDoublePowers[size_t(exponent)];   // both exact: one correct rounding
    } else if (exponent < 0 && exponent >= -22) {
        d = double(mantissa) / kDoublePowers[size_t(-exponent)];
    } else {
        char text[48];
        const int len = std::snprintf(text, sizeof text, "%llde%d", mantissa, exponent);
        if (len <= 0 || std::from_chars(text, text + len, d).ec != std::errc()) return 0;
    }
    return negative ? -d : d;
}

}   // namespace

double FifteenDigitValueByText(long double v)
{
    // The decimal expansion comes from printf with 140 decimals in exponent form. That is exact for every
    // |V| above about 1e-30; below, printf's own rounding could only reach the 16th digit through 125 nines.
    // Digits are taken out of the text whatever the locale's decimal point, and the 15-digit result is read
    // back with from_chars (locale-independent, correctly rounded).
    if (v == 0 || !std::isfinite(v)) return double(v);
    char buf[192];
    const int n = std::snprintf(buf, sizeof buf, "%.140Le", v);
    if (n <= 0 || n >= int(sizeof buf)) return double(v);
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[16];
    int count = 0;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 16) digits[count++] = *p;
    }
    if (count < 16 || !*p) return double(v);
    const int exponent = std::atoi(p + 1);   // value = d.ddd... * 10^exponent
    long long mantissa = 0;
    for (int i = 0; i < 15; ++i) mantissa = mantissa * 10 + (digits[i] - '0');
    if (digits[15] >= '5') ++mantissa;   // half away from zero on the magnitude
    char text[48];
    const int len = std::snprintf(text, sizeof text, "%s%llde%d", negative ? "-" : "", mantissa, exponent - 14);
    double d = 0;
    if (len <= 0 || std::from_chars(text, text + len, d).ec != std::errc()) return double(v);
    return d;
}

namespace {

// a (above zero) times 10^s, for the s that puts the product in [10^(digits - 1), 10^digits): false when s is
// beyond the exact powers or the product sits within the margin of an integer (or, with half, of a half), where
// the rounding of the product could have crossed it.
bool scaledProduct(long double a, int digits, bool half, long double &whole, long double &fraction, int &s)
{
    const long double low = kPowers[size_t(digits - 1)], high = kPowers[size_t(digits)];
    // The binary exponent gives s or s - 1.
    s = digits - 1 - int(std::floor(std::ilogb(a) * 0.30102999566398119521L));
    long double w = 0;
    for (int tries = 0; tries < 2; ++tries) {
        if (s > kMaxExactPower || s < -kMaxExactPower) return false;
        // One correctly rounded operation on exact operands: w is within half an ulp (at most 2^-11 below 2^54)
        // of the exact product.
        w = s >= 0 ? a * kPowers[size_t(s)] : a / kPowers[size_t(-s)];
        if (w >= high)
            --s;
        else if (w < low)
            ++s;
        else
            break;
    }
    if (!(w >= low && w < high)) return false;
    whole = std::floor(w);
    fraction = w - whole;
    constexpr long double kMargin = 1.0L / 256;
    if (fraction < kMargin || fraction > 1 - kMargin) return false;
    if (half && std::fabs(fraction - 0.5L) < kMargin) return false;
    return true;
}

}   // namespace

namespace {

// 10^0 .. 10^19 as 64-bit integers.
constexpr std::array<unsigned long long, 20> kIntPowers = [] {
    std::array<unsigned long long, 20> p{};
    unsigned long long x = 1;
    for (int i = 0; i < 20; ++i, x *= 10) p[size_t(i)] = x;
    return p;
}();

// a (above zero) times 10^s exactly, for the s in [0, 19] that puts the product in [10^(digits - 1), 10^digits):
// whole is its integer part, half compares its fraction with one half (-1 below, 0 equal, 1 above). a is M * 2^(E-64)
// with a 64-bit M, so the product is M * 10^s (128 bits) shifted right by 64 - E. False when no such s is in range
// (values below 1e-4 or above 1e16 for 16 digits).
bool exactProduct(long double a, int digits, unsigned long long &whole, int &half, int &s)
{
    using u128 = unsigned __int128;
    int exponent = 0;
    const long double fraction = std::frexp(a, &exponent);   // a = fraction * 2^exponent, fraction in [0.5, 1)
    const auto mantissa = static_cast<unsigned long long>(std::ldexp(fraction, 64));
    const int shift = 64 - exponent;
    if (shift <= 0 || shift >= 128) return false;
    const unsigned long long low = kIntPowers[size_t(digits - 1)];
    const u128 high = u128(low) * 10;
    s = digits - 1 - int(std::floor(std::ilogb(a) * 0.30102999566398119521L));
    for (int tries = 0; tries < 3; ++tries) {
        if (s < 0 || s > 19) return false;
        const u128 product = u128(mantissa) * kIntPowers[size_t(s)];
        const u128 integer = product >> shift;
        if (integer >= high) {
            --s;
            continue;
        }
        if (integer < low) {
            ++s;
            continue;
        }
        whole = static_cast<unsigned long long>(integer);
        const u128 rest = product - (integer << shift), halfUnit = u128(1) << (shift - 1);
        half = rest < halfUnit ? -1 : rest == halfUnit ? 0 : 1;
        return true;
    }
    return false;
}

}   // namespace

double FifteenDigitValue(long double v)
{
    if (v == 0 || !std::isfinite(v)) return double(v);
    const long double a = std::fabs(v);
    int s = 0;
    // The first 16 digits of the exact expansion: floor(|v| * 10^s) in [1e15, 1e16), exactly in 128-bit integers
    // for the values of money, else from the extended product away from an integer.
    long long digits16 = 0;
    unsigned long long exactWhole = 0;
    int half = 0;
    if (exactProduct(a, 16, exactWhole, half, s)) {
        digits16 = static_cast<long long>(exactWhole);
    } else {
        long double whole = 0, fraction = 0;
        if (!scaledProduct(a, 16, false, whole, fraction, s)) return FifteenDigitValueByText(v);
        digits16 = static_cast<long long>(whole);
    }
    long long mantissa = digits16 / 10;
    if (digits16 % 10 >= 5) ++mantissa;   // half away from zero on the magnitude
    // The 16 digits count units of 10^-s, the 15 rounded ones units of 10^(1 - s).
    return scaled(v < 0, mantissa, 1 - s);
}

long double FifteenDigitDecimalByText(long double v)
{
    if (v == 0 || !std::isfinite(v)) return v;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", v);
    return std::strtold(buf, nullptr);
}

long double FifteenDigitDecimal(long double v)
{
    if (v == 0 || !std::isfinite(v)) return v;
    const long double a = std::fabs(v);
    int s = 0;
    // |v| * 10^s in [1e14, 1e15), rounded to the nearest integer as printf rounds (an exact half goes to the text).
    long double mantissa = 0;
    unsigned long long exactWhole = 0;
    int half = 0;
    if (exactProduct(a, 15, exactWhole, half, s)) {
        if (half == 0) return FifteenDigitDecimalByText(v);
        mantissa = static_cast<long double>(exactWhole) + (half > 0 ? 1 : 0);
    } else {
        long double whole = 0, fraction = 0;
        if (!scaledProduct(a, 15, true, whole, fraction, s)) return FifteenDigitDecimalByText(v);
        mantissa = fraction > 0.5L ? whole + 1 : whole;
    }
    // The nearest extended value of mantissa * 10^-s, as strtold reads the text: one rounding of exact operands.
    const long double out = s >= 0 ? mantissa / kPowers[size_t(s)] : mantissa * kPowers[size_t(-s)];
    return v < 0 ? -out : out;
}

bool FifteenDigitWhole(long double X, long long &Whole)
{
    const double d = FifteenDigitValue(X * 10.0L);
    // 2^63 is the first double outside the range; every double below it converts exactly.
    if (!(std::fabs(d) < 9223372036854775808.0)) return false;
    const long long whole = static_cast<long long>(d);   // trunc
    const int firstDecimal = int(std::llabs(whole % 10));
    long long r = static_cast<long long>(static_cast<long double>(d) / 10.0L);
    if (firstDecimal >= 5) r += X >= 0 ? 1 : -1;
    Whole = r;
    return true;
}

double FifteenDigitRound(long double X, int Digits)
{
    if (Digits < 0 || X == 0) return double(X);
    // Every finite value other than zero leaves the 64-bit range after some 5000 decimals at most, so an absurd
    // Digits (a bad precision setting) ends quickly.
    long double y = X;
    for (int i = 0; i < Digits && std::isfinite(y); ++i) y *= 10.0L;
    if (!(std::fabs(y * 10.0L) <= 9223372036854775806.0L)) return double(X);
    long long r = 0;
    if (!FifteenDigitWhole(y, r)) return double(X);
    long double out = static_cast<long double>(r);
    for (int i = 0; i < Digits; ++i) out /= 10.0L;
    return double(out);
}
