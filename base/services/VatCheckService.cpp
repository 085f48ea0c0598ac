#include "base/services/VatCheckService.h"

#include "base/services/SoapService.h"

const TSoapService &VatCheckService()
{
    static const TSoapService service = [] {
        TSoapService s;
        s.Name = QStringLiteral("VatCheck");
        s.DefaultUrl = QStringLiteral("https://ec.europa.eu/taxation_customs/vies/services/checkVatService");
        s.Namespace = QStringLiteral("urn:ec.europa.eu:taxud:vies:services:checkVat:types");
        s.Version = TSoapVersion::Soap11;

        TSoapOperation checkVat;
        checkVat.Name = QStringLiteral("checkVat");
        checkVat.Action = QString();
        checkVat.Params = {
            {QStringLiteral("countryCode"), QStringLiteral("string"), QString(), false},
            {QStringLiteral("vatNumber"), QStringLiteral("string"), QString(), false},
        };
        checkVat.Results = {
            {QStringLiteral("valid"), QStringLiteral("checkVatResponse/valid"), TSoapResultKind::Text, true},
            {QStringLiteral("name"), QStringLiteral("checkVatResponse/name"), TSoapResultKind::Text, false},
            {QStringLiteral("address"), QStringLiteral("checkVatResponse/address"), TSoapResultKind::Text, false},
            {QStringLiteral("requestDate"), QStringLiteral("checkVatResponse/requestDate"), TSoapResultKind::Text,
             false},
            {QStringLiteral("countryCode"), QStringLiteral("checkVatResponse/countryCode"), TSoapResultKind::Text,
             false},
            {QStringLiteral("vatNumber"), QStringLiteral("checkVatResponse/vatNumber"), TSoapResultKind::Text, false},
        };
        // The service answers within seconds or not at all; a user waits for it.
        checkVat.TimeoutMs = 30000;
        s.Operations = {checkVat};

        // The card compares the fault text exactly, in this order. The concurrency limits are also matched
        // without the double quotes, as the service sends them.
        s.FaultTexts = {
            {QStringLiteral("INVALID_INPUT"), QStringLiteral("err_VATorConuntryIsInvalid")},
            {QStringLiteral("SERVICE_UNAVAILABLE"), QStringLiteral("err_ServiceUnavailable")},
            {QStringLiteral("MS_UNAVAILABLE"), QStringLiteral("err_MS_Unavailable")},
            {QStringLiteral("TIMEOUT"), QStringLiteral("err_MS_TimeOut")},
            {QStringLiteral("SERVER_BUSY"), QStringLiteral("err_MS_ServerBusy")},
            {QStringLiteral("\"GLOBAL_MAX_CONCURRENT_REQ\""), QStringLiteral("err_GLOBAL_MAX_CONCURRENT_REQ")},
            {QStringLiteral("\"MS_MAX_CONCURRENT_REQ\""), QStringLiteral("err_GLOBAL_MAX_CONCURRENT_REQ")},
            {QStringLiteral("GLOBAL_MAX_CONCURRENT_REQ"), QStringLiteral("err_GLOBAL_MAX_CONCURRENT_REQ")},
            {QStringLiteral("MS_MAX_CONCURRENT_REQ"), QStringLiteral("err_GLOBAL_MAX_CONCURRENT_REQ")},
        };
        return s;
    }();
    return service;
}
