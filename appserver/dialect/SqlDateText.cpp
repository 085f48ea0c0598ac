#include "appserver/dialect/SqlDateText.h"

#include <QtCore/QDate>
#include <cmath>

namespace {

const qint64 kMsPerDay = 86400000;

qint64 baseJulianDay()
{
    return QDate(1899, 12, 30).toJulianDay();
}

}   // namespace

QString SqlDateTimeText(TDateTime value)
{
    const double v = value.Value;
    double days = std::trunc(v);
    qint64 ms = qint64(std::llround(std::fabs(v - days) * double(kMsPerDay)));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += v < 0 ? -1 : 1;
    }
    const QDate d = QDate::fromJulianDay(baseJulianDay() + qint64(days));
    QString out = QStringLiteral("%1%2%3")
                      .arg(d.year(), 4, 10, QLatin1Char('0'))
                      .arg(d.month(), 2, 10, QLatin1Char('0'))
                      .arg(d.day(), 2, 10, QLatin1Char('0'));
    if (ms == 0) return out;
    const qint64 h = ms / 3600000, mi = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    out += QStringLiteral(" %1:%2:%3")
               .arg(h, 2, 10, QLatin1Char('0'))
               .arg(mi, 2, 10, QLatin1Char('0'))
               .arg(s, 2, 10, QLatin1Char('0'));
    if (z != 0) out += QStringLiteral(".%1").arg(z, 3, 10, QLatin1Char('0'));
    return out;
}

namespace {

// Reads yyyymmdd or yyyy-mm-dd, optionally followed by " " or "T" and h:nn, h:nn:ss or h:nn:ss.z (1 to 3 digits of
// milliseconds, hours of one or two digits), with ASCII digits; one final line feed is allowed (as "$" of a pattern
// allows it). A dash after the year requires the character at position 7 to be a dash too and the other way round.
template <typename Ch> bool parseDateTime(const Ch *p, qsizetype n, TDateTime &value)
{
    const qsizetype size = n;
    if (n > 0 && p[n - 1] == Ch('\n')) --n;
    qsizetype i = 0;
    auto digits = [&](int count, int &out) {
        out = 0;
        for (int k = 0; k < count; ++k, ++i) {
            if (i >= n || p[i] < Ch('0') || p[i] > Ch('9')) return false;
            out = out * 10 + int(p[i] - Ch('0'));
        }
        return true;
    };
    int y, mo, d;
    if (!digits(4, y)) return false;
    if (i < n && p[i] == Ch('-')) ++i;
    if (!digits(2, mo)) return false;
    if (i < n && p[i] == Ch('-')) ++i;
    if (!digits(2, d)) return false;
    // Either both separators or none: 2024-0131 is no date.
    const bool dashed = size > 4 && p[4] == Ch('-');
    if (dashed != (size > 7 && p[7] == Ch('-'))) return false;
    qint64 ms = 0;
    if (i < n) {
        if (p[i] != Ch(' ') && p[i] != Ch('T')) return false;
        ++i;
        int h, mi, s = 0, z = 0;
        if (!digits(1, h)) return false;
        if (i < n && p[i] >= Ch('0') && p[i] <= Ch('9')) h = h * 10 + int(p[i++] - Ch('0'));
        if (i >= n || p[i] != Ch(':')) return false;
        ++i;
        if (!digits(2, mi)) return false;
        if (i < n) {
            if (p[i] != Ch(':')) return false;
            ++i;
            if (!digits(2, s)) return false;
            if (i < n) {
                if (p[i] != Ch('.')) return false;
                ++i;
                int places = 0;
                while (i < n && places < 3 && p[i] >= Ch('0') && p[i] <= Ch('9')) {
                    z = z * 10 + int(p[i++] - Ch('0'));
                    ++places;
                }
                if (places == 0 || i < n) return false;
                for (; places < 3; ++places) z *= 10;
            }
        }
        if (h > 23 || mi > 59 || s > 59) return false;
        ms = ((qint64(h) * 60 + mi) * 60 + s) * 1000 + z;
    }
    if (y < 1753 || !QDate::isValid(y, mo, d)) return false;
    const qint64 days = QDate(y, mo, d).toJulianDay() - baseJulianDay();
    // Negative days keep the classic encoding: the fraction is the time of day whatever the sign.
    const double frac = double(ms) / double(kMsPerDay);
    value = TDateTime(days >= 0 ? double(days) + frac : double(days) - frac);
    return true;
}

}   // namespace

bool SqlParseDateTime(const QString &text, TDateTime &value)
{
    return parseDateTime(text.utf16(), text.size(), value);
}

bool SqlParseDateTime(QUtf8StringView text, TDateTime &value)
{
    return parseDateTime(reinterpret_cast<const uchar *>(text.data()), text.size(), value);
}

QString SqlNormalizeDateLiteral(const QString &text)
{
    TDateTime v;
    if (!SqlParseDateTime(text, v)) return QString();
    return SqlDateTimeText(v);
}
