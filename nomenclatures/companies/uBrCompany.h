// The company list (FormID 431, card 432): the companies with the card pop-up "Oбекти" (the company's business
// groups, 110) and "Kопиране" (the table copy, 124). "New" opens the copy-company wizard (433) instead of an
// empty card; deleting asks first and lets the server delete the whole company (never the current one).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseBrowseCard.h"
#include "base/utils/AsksBeforeDelete.h"

class LEXICOR_API TfBrCompany : public TfBaseBrowseCard, public AsksBeforeDelete {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrCompany() override;
    CORVAN_DECLARED(TAction, acBGroups);
    CORVAN_DECLARED(TAction, acCopyTables);
    void acInsertRecordExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
};
