// The batches of the job journal (FormID 2600): the list the journal's batch control opens to choose a batch, one
// grid over the company's batches with their journal type, default flag and numbering series.
#pragma once

#include "base/formbases/BaseBrowse.h"
#include "job/OperataExport.h"

class OPERATA_API TfBrJobJournalBatch : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
    ~TfBrJobJournalBatch() override;
};
