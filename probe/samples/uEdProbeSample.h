// The probe sample card (FormID 9511): a sample's code, name and state on the edit base, and the summary of its
// readings that the server's fn_ProbeSampleSummary gives for the current sample.
#pragma once

#include "probe/ProbeworksExport.h"
#include "base/forms/BaseEdit.h"

class TLabel;

class PROBEWORKS_API TfEdProbeSample : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    CORVAN_DECLARED(TLabel, lbSummary);

    // A card shows one sample: after a save it shows the saved one.
    void FormShow(TObject *Sender) override;
    // The summary of the current sample's readings, asked of the server; a new record has none yet.
    virtual void cdsMasterAfterScroll(TDataSet *DataSet);
};
