// The company card (FormID 432): the company's data on the pages "Компания", "Банки" and "Други данни". Deleting
// the company from its card asks first and lets the server delete it with all its rows (never the current one).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"
#include "base/utils/AsksBeforeDelete.h"

class LEXICOR_API TfEdCompany : public TfBaseEditMaster, public AsksBeforeDelete {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdCompany() override;
    void acDeleteRecordExecute(TObject *Sender) override;
};
