// The posting master data: the general and VAT business posting groups (FormIDs 802, 803) whose "Настройка" opens
// the posting setups of the current group (570, 580), the two posting setup cards, the company's GL setup (804),
// the account dimensions (3190) and the global dimensions (list 805, card 806). A new dimension saved without a
// code takes the next number of its numbering series.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/forms/BaseEditMaster.h"
#include "base/formbases/BaseBrowseCard.h"
#include "base/formbases/BaseEditGrid.h"

class LEDGERON_API TfEdBusinessPostGr : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
};

class LEDGERON_API TfEdVATBusinessPGr : public TfBaseEditGridSmall {
public:
    using TfBaseEditGridSmall::TfBaseEditGridSmall;
};

class LEDGERON_API TfEdGLPostSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
};

class LEDGERON_API TfedG_VATedPostingSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    // A click on the free area of the form drops the unsaved changes.
    virtual void FormClick(TObject *Sender);
};

class LEDGERON_API TfGLSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
};

// When the record's code (Id) is blank, draws the next number of the series named by the record's field
// SeriesField for the session's business group; the code stays blank when the series gives none.
LEDGERON_API void NumberNewDimension(TDataSet *DataSet, const QString &SeriesField);

class LEDGERON_API TfEdAccountDimension : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    void acSaveExecute(TObject *Sender) override;
};

class LEDGERON_API TfEdGlobalDimension : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    void acSaveExecute(TObject *Sender) override;
};

class LEDGERON_API TfBrGlobalDimension : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
};
