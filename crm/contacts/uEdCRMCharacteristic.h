// The characteristics a company's CRM checks on its contacts (FormID 2960): an editable grid of code and
// description; the contact card's page "Характеристики" lists them.
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "crm/ClientelaExport.h"

class CLIENTELA_API TfEdCRMCharacteristic : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfEdCRMCharacteristic() override;
};
