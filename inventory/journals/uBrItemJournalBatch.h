// The batches of the item journals (FormID 810): the list the journals' batch control opens to choose a batch,
// one grid over the company's batches with their journal type, default flag and numbering series.
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseBrowse.h"

class STOCKVANE_API TfBrItemJournalBatch : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
};
