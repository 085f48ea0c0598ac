// The job card (FormID 2583): one job (a project carried out for a customer) with its identity, customer, status,
// dates, responsible resource, posting groups and the read-only sums of its entries, and its stages in the line grid.
// A job saved without a code draws it from its numbering series for the user's business group, and its new stages
// take it; the job's value is the sum of its stages' values. A new stage is numbered 100 after the highest (100,
// 200, ...). The menu "Проект" opens the job's entries (2590) and its comments (1190); the menu "Документ" the item
// shipments for the job (3200) with the job's values for new lines; the menu "Ред" the current stage's card (2831)
// and details (2820, Ctrl+D).
#pragma once

#include "base/formbases/BaseEditDocument.h"
#include "job/OperataExport.h"

class OPERATA_API TfEdJob : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;
    ~TfEdJob() override;

    void acSaveExecute(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    // The details of the current stage (2820); refused while the stages have unsaved changes.
    virtual void acShowSubDetailExecute(TObject *Sender);
    // The card of the current stage (2831).
    virtual void acShowDetailCartExecute(TObject *Sender);
};
