// The accounting journal (FormID 2040) and the currency revaluation journal: journals of general journal lines on
// the journal base, their batches of the journal types 4 (accounting) and 5 (revaluation). Their lines are the
// base package's journal lines, posted by its PostPayJournal.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/formbases/BaseEditGridJournal.h"

class LEDGERON_API TfAccountingJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;
    // The FormID of the posted journal whose print right the post-and-print checks.
    int pblPostForm_id = 2100;
};

class LEDGERON_API TfCurrRevaluationJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;
};
