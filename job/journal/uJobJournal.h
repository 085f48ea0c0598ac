// The job journal (FormID 2581): the lines of one batch of the job journal (journal type 0) in the journal base's
// grid, the batch chosen in the batch control above it (the batch list, FormID 2600). A line charges time, a
// resource or an item to a job; its amounts follow the job line rules (job/lines/JobLineRules.h) as they are typed.
// A new line takes the batch and the batch's numbering series; the whole batch is posted on the server
// (PostJobJournal with the batch's code) after the journal base's posting prologue, one job entry per line.
#pragma once

#include "base/formbases/BaseEditGridJournal.h"
#include "job/OperataExport.h"

class TField;

class OPERATA_API TfJobJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;
    ~TfJobJournal() override;

    void FormCreate(TObject *Sender) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    // A line without a batch (one a stage's copy made before the journal had shown its batch) takes the journal's
    // current batch: a line of no batch would be saved where neither the journal nor its posting ever finds it.
    void CDS_BeforePost(TDataSet *DataSet) override;
    void acPostDocumentExecute(TObject *Sender) override;
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    Variant BuildTabFilter(Variant &Filter) override;
    void AttachDynamicEvents(TDataSet *DS) override;

    // The field handlers of the job line rules.
    virtual void ValueFieldsOnChange(TField *Sender);
    virtual void PriceOnChange(TField *Sender);
    virtual void QtyPerUnitOnChange(TField *Sender);
    virtual void PriceIncludingVATOnChange(TField *Sender);
    virtual void VATProdGroupOnChange(TField *Sender);
    virtual void JobOnChange(TField *Sender);
    virtual void CodeOnChange(TField *Sender);

private:
    template <class F> void rule(const char *proc, F f);
};
