/*
 * Turns text into integer, float, boolean and date values, and checks integers against the range
 * of a field type. The parsers trim the text, report success as their result and pass the value
 * back through the reference. IntegerFits tests a value and IntegerRangeText words the same
 * limits, so the two must change together.
 */
#include "platform/data/DataConvert.h"

#include "platform/rtl/SysUtils.h"

#include <QtCore/QDate>

bool ParseInteger(const QString &s, qint64 &v)
{
    return TryStrToInt64(s.trimmed(), v);
}

bool ParseFloat(const QString &s, double &v)
{
    return TryStrToFloat(s.trimmed(), v);
}

bool ParseBoolean(const QString &s, bool &v)
{
    return TryStrToBool(s.trimmed(), v);
}

// Accepts the client's date formats (day.month.year with an optional time) and ISO 8601 ("yyyy-mm-dd",
// "yyyy-mm-ddThh:nn:ss"), which is what exchanged files and filters written in code tend to hold.
bool ParseDateTime(const QString &text, double &v)
{
    const QString s = text.trimmed();
    TDateTime dt;
    if (TryStrToDateTime(s, dt)) {
        v = dt.Value;
        return true;
    }
    // The length test comes first because it guards the character accesses after it.
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid()) return false;
        double t = 0;
        if (s.size() > 10) {
            if (s[10] != u'T' && s[10] != u' ') return false;
            TDateTime tt;
            if (!TryStrToTime(s.mid(11), tt)) return false;
            t = tt.Value;
        }
        // The time moves the value away from zero, so before day zero it is subtracted: 1899-12-29
        // 06:00 is day -1 and gives -1.25, while 1899-12-31 06:00 gives 1.25.
        const double days = double(QDate(1899, 12, 30).daysTo(d));
        v = days < 0 ? days - t : days + t;
        return true;
    }
    return false;
}

bool IntegerFits(TFieldType t, qint64 v)
{
    switch (t) {
    case TFieldType::ftSmallint:
        return v >= -32768 && v <= 32767;
    case TFieldType::ftShortint:
        return v >= -128 && v <= 127;
    case TFieldType::ftByte:
        return v >= 0 && v <= 255;
    case TFieldType::ftWord:
        return v >= 0 && v <= 65535;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return v >= INT32_MIN && v <= INT32_MAX;
    case TFieldType::ftLongWord:
        return v >= 0 && v <= qint64(UINT32_MAX);
    // A type not listed has no limit here beyond qint64 itself.
    default:
        return true;
    }
}

QString IntegerRangeText(TFieldType t)
{
    switch (t) {
    case TFieldType::ftSmallint:
        return QStringLiteral("-32768 to 32767");
    case TFieldType::ftShortint:
        return QStringLiteral("-128 to 127");
    case TFieldType::ftByte:
        return QStringLiteral("0 to 255");
    case TFieldType::ftWord:
        return QStringLiteral("0 to 65535");
    case TFieldType::ftLongWord:
        return QStringLiteral("0 to 4294967295");
    // Meant for ftInteger and ftAutoInc; the text holds only for types that IntegerFits limits.
    default:
        return QStringLiteral("-2147483648 to 2147483647");
    }
}
