#include "dialect/SqlDateText.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <cmath>

namespace {

const qint64 kMsPerDay = 86400000;

qint64 baseJulianDay() { return QDate(1899, 12, 30).toJulianDay(); }

} // namespace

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
    if (ms == 0)
        return out;
    const qint64 h = ms / 3600000, mi = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    out += QStringLiteral(" %1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(mi, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    if (z != 0)
        out += QStringLiteral(".%1").arg(z, 3, 10, QLatin1Char('0'));
    return out;
}

bool SqlParseDateTime(const QString &text, TDateTime &value)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-?(\\d{2})-?(\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    // Either both separators or none: 2024-0131 is no date.
    const bool dashed = text.size() > 4 && text[4] == u'-';
    if (dashed != (text.size() > 7 && text[7] == u'-'))
        return false;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    if (y < 1753 || !QDate::isValid(y, mo, d))
        return false;
    qint64 ms = 0;
    if (m.capturedLength(4) > 0) {
        const int h = m.captured(4).toInt(), mi = m.captured(5).toInt();
        const int s = m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0;
        QString frac = m.captured(7);
        while (frac.size() < 3 && !frac.isEmpty())
            frac += u'0';
        const int z = frac.isEmpty() ? 0 : frac.toInt();
        if (h > 23 || mi > 59 || s > 59)
            return false;
        ms = ((qint64(h) * 60 + mi) * 60 + s) * 1000 + z;
    }
    const qint64 days = QDate(y, mo, d).toJulianDay() - baseJulianDay();
    // Negative days keep the classic encoding: the fraction is the time of day whatever the sign.
    const double frac = double(ms) / double(kMsPerDay);
    value = TDateTime(days >= 0 ? double(days) + frac : double(days) - frac);
    return true;
}

QString SqlNormalizeDateLiteral(const QString &text)
{
    TDateTime v;
    if (!SqlParseDateTime(text, v))
        return QString();
    return SqlDateTimeText(v);
}
