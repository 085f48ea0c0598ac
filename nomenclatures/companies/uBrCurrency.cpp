/*
 * Declares the currency grid's screen; its rates command needs a current record, whose Id both
 * filters the rates and presets Currency_Id on new ones.
 */
#include "nomenclatures/companies/uBrCurrency.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/AdvGlowButton.h"

CORVAN_SCREEN(TfBrCurrency, R"~(
set self Caption="Валути" Width=620 Height=380
dataset cdsMaster
command acRates "Курсове" form=140 options=so_Normal needs=record filter="Currency_Id,=,<#Field(Id)#>," \
    defaults="Currency_Id=<#Field(Id)#>"
object btnRates: TAdvGlowButton in pMainHolder Action=acRates Align=alLeft Width=100
)~");

TfBrCurrency::~TfBrCurrency() = default;
