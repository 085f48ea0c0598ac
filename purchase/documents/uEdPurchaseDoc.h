// The purchase invoice with posting groups on its header (FormID 10211, its list 10210): the invoice card whose header
// carries its own posting groups (a change of the general or VAT business group goes to every line), whose lines'
// VAT base or VAT amount may be corrected by hand, and whose totals are wholly the client's: the save recalculates
// the document here (RecalcPurchDocWithGroups) and has the server recalculate nothing. Posting, printing and the rest
// are the invoice's.
#pragma once

#include "purchase/EmptoraExport.h"
#include "purchase/documents/uEdPurchase.h"

class EMPTORA_API TfEdPurchaseDoc : public TfEdPurchase {
public:
    using TfEdPurchase::TfEdPurchase;

    // The invoice's creation; attachments filed under document type 1.
    void FormCreate(TObject *Sender) override;
    // The invoice's bindings, then the header's GenBusPostGroup_Id and VATBusPostGroup_Id and the lines'
    // VATBaseAmount, each when the dataset has it.
    void AttachDynamicEvents(TDataSet *DS) override;
    // The whole document recalculated here; a failure is shown (err_RecalcDocument) and keeps the save from saving.
    bool DoRecalcDocument() override;
    // The stored totals are the client's: no server recalculation after the save.
    bool OnSaveBeforeGetData() override { return true; }
    // A VAT amount typed: PurchTypedVATValueOnChange.
    void VATValueOnChange(TField *Sender) override;
    // A VAT base typed: PurchTypedVATBaseOnChange.
    void VATBaseAmountOnChange(TField *Sender);
    // The header's group to every line (the line's own rule for a VAT business group then runs); the last line ends
    // current.
    void GenBusPostGroupMasterOnChange(TField *Sender);
    void VATBusPostGroupMasterOnChange(TField *Sender);

private:
    void headerGroupToLines(const char *Field, const char *Handler);
};
