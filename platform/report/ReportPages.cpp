#include "platform/report/ReportPages.h"

QString ReportSnapshot::Extension()
{
    return QStringLiteral("ndr");
}
