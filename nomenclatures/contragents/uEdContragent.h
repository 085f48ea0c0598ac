// The contragent card (FormID 411): the contragent's data by tab of the single-record base's pager, laid out from
// its declaration: it inserts, edits, saves, cancels, deletes and copies contragents; its commands open the
// related screens.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class TDBDateTimePicker;

class LEXICOR_API TfEdContragent : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    CORVAN_DECLARED(TAction, acCheckVAT);
    // The date the contragent's identity document was issued.
    CORVAN_DECLARED(TDBDateTimePicker, dtpDateOfPublish);

    virtual void acCheckVATExecute(TObject *Sender);
    // A new contragent gets its key and company (when the field descriptions gave none).
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    // Deleting asks first.
    void acDeleteRecordExecute(TObject *Sender) override;
};
