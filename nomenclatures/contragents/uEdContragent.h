// The contragent card (FormID 411): the contragent's data by tab, laid out from its declaration, on the edit base:
// it inserts, edits, saves, cancels, deletes and copies contragents; its commands open the related screens.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEdit.h"

class TDBDateTimePicker;

class LEXICOR_API TfEdContragent : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    CORVAN_DECLARED(TAction, acCheckVAT);
    // The date the contragent's identity document was issued.
    CORVAN_DECLARED(TDBDateTimePicker, dtpDateOfPublish);

    virtual void pcMasterChange(TObject *Sender) {}
    virtual void acCheckVATExecute(TObject *Sender);
    // A card shows one contragent: after a save it shows the saved one.
    void FormShow(TObject *Sender) override;
    // A new contragent gets its key and company (when the field descriptions gave none).
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    // Deleting asks first.
    void acDeleteRecordExecute(TObject *Sender) override;
};
