#include "uCorvanCommonUtilsFiltersDeps.h"

#include <QtCore/QDateTime>
#include <QtCore/QtDebug>
#include <climits>

namespace {

bool isDayUnit(QChar c) { return c == u'D' || c == u'd' || c == u'Д' || c == u'д'; }
bool isMonthUnit(QChar c) { return c == u'M' || c == u'm' || c == u'М' || c == u'м'; }
bool isYearUnit(QChar c) { return c == u'Y' || c == u'y' || c == u'Г' || c == u'г'; }

// A relative interval: optional sign first, digits, exactly one unit letter; counted from today.
int intervalDate(const QString &interval, QString &dateText)
{
    QString digits;
    QChar unit;
    bool negative = false;
    for (int i = 0; i < interval.size(); ++i) {
        const QChar c = interval.at(i);
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (i == 0 && (c == u'+' || c == u'-'))
            negative = c == u'-';
        else if (isDayUnit(c) || isMonthUnit(c) || isYearUnit(c)) {
            if (!unit.isNull())
                return -1;
            unit = c;
        } else
            return -1;
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || unit.isNull())
        return -1;
    const int k = negative ? -n : n;
    QDate d = QDate::currentDate();
    if (isDayUnit(unit))
        d = d.addDays(k);
    else if (isMonthUnit(unit))
        d = d.addMonths(k);
    else
        d = d.addYears(k);
    dateText = d.toString(QStringLiteral("yyyyMMdd"));
    return 0;
}

TFilterListsDeps makeDefaults()
{
    TFilterListsDeps d;
    d.LogError = [](const QString &procName, const QString &message) {
        qWarning().noquote() << procName << message;
    };
    d.ShowMessage = [](const QString &text) { qWarning().noquote() << text; };
    d.IntervalDate = intervalDate;
    d.Today = [] { return QDate::currentDate(); };
    return d;
}

} // namespace

TFilterListsDeps &FilterListsDeps()
{
    static TFilterListsDeps deps = makeDefaults();
    return deps;
}
