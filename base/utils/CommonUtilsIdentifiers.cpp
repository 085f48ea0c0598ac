/*
 * Checks three kinds of identifier by recomputing check digits from weighted sums modulo 11. A
 * text is first turned into an array of digits, which fails on a wrong length or a non-digit, and
 * the computed digit is then compared with the one in the text. No state is kept and nothing is
 * logged, so a refused text gives only false.
 */
#include "base/utils/CommonUtilsIdentifiers.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <array>

namespace {

// Blanks and control characters are cut from both ends, as the classic Trim does.
QString trimmed(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ') ++b;
    while (e > b && s[e - 1].unicode() <= ' ') --e;
    return s.mid(b, e - b);
}

// The digits of S (ASCII "0" to "9" only) when S has exactly N characters, else false.
template <size_t N> bool digitsOf(const QString &s, std::array<int, N> &d)
{
    if (s.size() != qsizetype(N)) return false;
    for (size_t i = 0; i < N; ++i) {
        const char16_t c = s[qsizetype(i)].unicode();
        if (c < u'0' || c > u'9') return false;
        d[i] = c - u'0';
    }
    return true;
}

// Weighted sum of Count digits starting at d[From].
template <size_t N> int weighted(const std::array<int, N> &d, size_t from, std::initializer_list<int> weights)
{
    int s = 0;
    size_t i = from;
    for (int w : weights) s += w * d[i++];
    return s;
}

}   // namespace

bool isCorrectBulstat(const QString &S)
{
    const QString t = trimmed(S);
    std::array<int, 13> d{};
    if (t.size() == 9) {
        std::array<int, 9> d9{};
        if (!digitsOf(t, d9)) return false;
        std::copy(d9.begin(), d9.end(), d.begin());
    } else if (!digitsOf(t, d)) {
        return false;
    }

    // A remainder of 10 fits no single digit, so other weights are tried, and a second 10 becomes
    // 0. For 123456786 the sum is 204, which leaves 6, the ninth digit.
    int c9 = weighted(d, 0, {1, 2, 3, 4, 5, 6, 7, 8}) % 11;
    if (c9 == 10) c9 = (weighted(d, 0, {3, 4, 5, 6, 7, 8, 9, 10}) % 11) % 10;
    if (c9 != d[8]) return false;
    if (t.size() == 9) return true;

    // This sum starts at the ninth digit, already verified above.
    int c13 = weighted(d, 8, {2, 7, 3, 5}) % 11;
    if (c13 == 10) c13 = (weighted(d, 8, {4, 9, 5, 7}) % 11) % 10;
    return c13 == d[12];
}

bool isCorrectTaxNo(const QString &S)
{
    std::array<int, 10> d{};
    if (!digitsOf(trimmed(S), d)) return false;
    const int r = weighted(d, 0, {4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11;
    // A remainder of 1 would need a check digit of 10.
    if (r == 1) return false;
    const int check = r == 0 ? 0 : 11 - r;
    return check == d[9];
}

bool isCorrectEGN(const QString &S)
{
    std::array<int, 10> d{};
    if (!digitsOf(S, d)) return false;

    const int yy = d[0] * 10 + d[1];
    int mm = d[2] * 10 + d[3];
    const int dd = d[4] * 10 + d[5];
    int year;
    // The month carries the century: 45 is May of 2000 + yy, 25 is May of 1800 + yy. A month of 33
    // becomes 13, which the date check refuses.
    if (mm >= 41) {
        mm -= 40;
        year = 2000 + yy;
    } else if (mm >= 21) {
        mm -= 20;
        year = 1800 + yy;
    } else {
        year = 1900 + yy;
    }
    if (!QDate::isValid(year, mm, dd)) return false;

    const int check = (weighted(d, 0, {2, 4, 8, 5, 10, 9, 7, 3, 6}) % 11) % 10;
    return check == d[9];
}
