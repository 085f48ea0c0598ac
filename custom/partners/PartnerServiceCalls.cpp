/*
 * Looks up a company's service address in its sales setup and uses it to ask the parts catalogue
 * for analogues, turning a failed call into an empty result.
 */
#include "custom/partners/PartnerServiceCalls.h"

#include "base/connection/uServerMethods.h"
#include "base/utils/FilterRows.h"
#include "custom/partners/tecdocservice.h"

QString SalesSetupServiceAddress(TrdmCorvanClient &Server, const QString &Company, const QString &Column)
{
    Variant value;
    const Variant filter = FilterRows().Where(QStringLiteral("C_SalesSetup.Id"), QStringLiteral("="), Company);
    if (Server.RequestValue(0, QStringLiteral("C_SalesSetup"), Column, filter, value, false) < 1) return QString();
    return value.IsNull() ? QString() : VarToStr(value).trimmed();
}

TTecDocAnalogues AskTecDocAnalogues(TrdmCorvanClient &Server, const QString &Company, const QString &ArticleNumber,
                                    const QString &BrandNo)
{
    TTecDocAnalogues out;
    const QString address = SalesSetupServiceAddress(Server, Company, kTecDocAddressColumn);
    if (address.isEmpty()) return out;
    // Set before the call, so a call that throws still counts as asked. Status and Ids are copied
    // only after it returns, so a failure leaves no half-filled answer.
    out.Asked = true;
    try {
        QString ids;
        const int status =
            GetIService1(false, address).GetTecDocReusableCorvan(Company, 0, ArticleNumber, BrandNo, ids);
        out.Status = status;
        out.Ids = ids;
    } catch (const std::exception &) {
        // Treated as no answer: the screens then offer the system's own analogues.
    }
    return out;
}
