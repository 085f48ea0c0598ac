// The journal types (FormID 930): the journal batches of the company with their journal type, their default
// account and balancing account kinds and their accounting period, edited in a grid. A kind pair where both sides
// are contragents (0 vendor, 1 customer) is refused as it is typed, and so is a period that is no "mmyyyy" on a
// journal of type 6.
#pragma once

#include "base/formbases/BaseEditGrid.h"

class TField;

class STEMWERK_API TfEdJournalType : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;

    // The inherited step, then the validations of AccountType, Bal_AccountType and AccPeriod on the master (each
    // only when the field exists).
    void AttachDynamicEvents(TDataSet *DS) override;

    // Raise err_AccountAndBanAccountNotContr when the new kind and the other side's are both 0 or 1 (Null is 0).
    virtual void FieldAccountTypeOnValidate(TField *Sender);
    virtual void FieldBalAccountTypeOnValidate(TField *Sender);
    // Raises err_WrongAccPeriod when the journal type is 6 and the new period is no valid "mmyyyy".
    virtual void FieldAccPeriodOnValidate(TField *Sender);
};
