/*
 * Reads the ini section into a list of lines on each call and fills a TServiceSettings from it;
 * number() lets a numeric default be replaced only by a value within its range.
 */
#include "base/services/ServiceSettings.h"

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/rtl/StringList.h"

namespace {

const QString kSection = QStringLiteral("Services");

// The value of Key as a number within [Low, High]; Default otherwise.
qint64 number(const TStringList &Lines, const QString &Key, qint64 Low, qint64 High, qint64 Default)
{
    bool ok = false;
    const qint64 v = Lines.Values(Key).trimmed().toLongLong(&ok);
    return ok && v >= Low && v <= High ? v : Default;
}

}   // namespace

TServiceSettings ServiceSettings(const QString &Name)
{
    TServiceSettings s;
    TStringList lines;
    try {
        GetSectionFromIni(CorvanClientINIFileName, kSection, lines, false);
    } catch (...) {
        return s;
    }
    s.CAFile = lines.Values(QStringLiteral("CAFile")).trimmed();
    s.ConnectTimeoutMs = int(number(lines, QStringLiteral("ConnectTimeoutMs"), 1, 600000, s.ConnectTimeoutMs));
    // The default goes to KB and back unchanged: 16777216 / 1024 = 16384, times 1024 again.
    s.MaxAnswerBytes = number(lines, QStringLiteral("MaxAnswerKB"), 1, 1048576, s.MaxAnswerBytes / 1024) * 1024;
    if (!Name.isEmpty()) {
        s.Url = lines.Values(Name + QStringLiteral("Url")).trimmed();
        // 0 lies outside the accepted range, so it can only mean that no usable time-out was
        // given.
        s.TimeoutMs = int(number(lines, Name + QStringLiteral("TimeoutMs"), 1, 600000, 0));
    }
    return s;
}
