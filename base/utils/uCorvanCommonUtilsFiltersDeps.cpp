#include "base/utils/uCorvanCommonUtilsFiltersDeps.h"

#include "base/utils/CommonUtilsDates.h"
#include "platform/rtl/DateUtils.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/ui/UIService.h"

#include <QtCore/QDate>

namespace {

TFilterListsDeps makeDefaults()
{
    TFilterListsDeps d;
    // Constructing the exception writes the error-log entry; the filter routines then go on.
    d.LogError = [](const QString &procName, const QString &message) { TELException(message, procName); };
    d.ShowMessage = [](const QString &text) { ::ShowMessage(text); };
    d.IntervalDate = [](const QString &interval, QString &dateText) {
        return GenerateIntervalData(interval, dateText);
    };
    // The run-time clock, the same one the relative intervals count from.
    d.Today = [] { return DateTimeToQDate(Date()); };
    return d;
}

}   // namespace

TFilterListsDeps &FilterListsDeps()
{
    static TFilterListsDeps deps = makeDefaults();
    return deps;
}
