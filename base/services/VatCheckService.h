// The EU VAT-number check service as a SOAP table (SoapService.h): operation checkVat with countryCode and
// vatNumber in; valid (required), name, address, requestDate, countryCode and vatNumber out. Settings key prefix
// "VatCheck" ([Services] VatCheckUrl, VatCheckTimeoutMs). Its fault texts map to the message keys the contragent
// card shows; any other fault text is shown as it stands.
#pragma once

#include "base/StemwerkExport.h"

struct TSoapService;

STEMWERK_API const TSoapService &VatCheckService();
