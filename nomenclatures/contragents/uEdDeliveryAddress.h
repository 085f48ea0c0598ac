// A contragent's delivery address (FormID 2730), opened from the contragent card and list on the contragent's
// addresses. A new address without a code draws one from its numbering series (the company setup's
// DeliveryAddress_Series_Id) when it is saved, once it holds the rest of what the save needs; its contragent is
// chosen on "Код" from the contragent list (410).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class LEXICOR_API TfEdDeliveryAddress : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    void acSaveExecute(TObject *Sender) override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    // Esc on an address being written is the card's "Отказ": the question about the changes, then the card closes.
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) override;

protected:
    // Whether the address holds what its save needs besides its code (the contragent, the description, the
    // required fields): only then does the save draw a code from the series.
    bool ReadyForNumber();
};
