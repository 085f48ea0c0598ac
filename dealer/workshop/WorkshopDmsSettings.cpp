/*
 * Loads the DMS section of the client ini in two steps: Read fetches the lines as a list the
 * caller owns, and Of picks trimmed values out of it, accepting the null of a failed Read.
 */
#include "dealer/workshop/WorkshopDmsSettings.h"

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/rtl/SysUtils.h"

namespace workshopdms {

std::unique_ptr<TStringList> Read(const QString &Screen)
{
    auto list = std::make_unique<TStringList>();
    try {
        GetSectionFromIni(CorvanClientINIFileName, CorvanIni::sec_DMS, *list, false);
    } catch (const Exception &e) {
        TELException(e.Message(), Screen + QStringLiteral(".FormShow"));
        // Whatever was read before the failure is freed with the list, so callers never see a
        // partial section.
        return nullptr;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), Screen + QStringLiteral(".FormShow"));
        return nullptr;
    }
    return list;
}

TSettings Of(const TStringList *List)
{
    TSettings s;
    if (!List) return s;
    s.A2AServerIp = List->Values(CorvanIni::key_A2AServerIp).trimmed();
    s.A2AServerPort = List->Values(CorvanIni::key_A2AServerPort).trimmed();
    s.DealerId = List->Values(CorvanIni::key_Dealer_Id).trimmed();
    // Only the outer blanks go: " C:\My Parts " gives "C:\My Parts".
    s.PartikonExePath = List->Values(QStringLiteral("PartikonExePath")).trimmed();
    return s;
}

}   // namespace workshopdms
