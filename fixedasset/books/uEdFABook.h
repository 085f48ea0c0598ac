// The fixed assets' master cards: a depreciation book (2431, from its list 2430) with the posting types it puts in the
// general ledger and whether an asset's value in it may fall below 0; a fixed-asset posting group (2441, from 2440)
// with its accounts, shown on its "Реализация" page first; the company's fixed-asset setup (2480). They carry no
// behaviour of their own beyond the card's.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "fixedasset/DurabelExport.h"

class DURABEL_API TfEdFABook : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdFABook() override;
};

class DURABEL_API TfEdFASetupGroup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdFASetupGroup() override;
    void FormShow(TObject *Sender) override;
};

class DURABEL_API TfFASetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfFASetup() override;
};
