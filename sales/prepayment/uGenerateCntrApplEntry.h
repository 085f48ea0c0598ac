// The contragent entry application (FormID 1180): the open entries of one contragent that another entry of his can be
// applied against, in due-date order (the payment generation screen's list). Its opener names in its default values,
// by position, the entry to apply (the first, "Buffer") and the amount to distribute (the second, "RemainAmount",
// "0.00" when Null). The user marks the entries; "Сума за свързване" follows the open amount of the marked ones.
// "Осчетоводи връзки" asks first, then has the server apply the entry against the marked ones in list order
// (ApplyCntrEntries, as the session's own user with this screen's right) and closes; a refusal keeps the screen open
// with its marks, logged and shown.
#pragma once

#include "sales/VendaraExport.h"
#include "base/office/uEdGeneratePayments.h"

class VENDARA_API TfGenerateCntrApplEntry : public TfEdGeneratePayments {
public:
    using TfEdGeneratePayments::TfEdGeneratePayments;
    ~TfGenerateCntrApplEntry() override;

    CORVAN_DECLARED(TLabel, Label3);
    CORVAN_DECLARED(TEdit, edSelectAmount);
    CORVAN_DECLARED(TAdvGlowButton, btnPostApplication);
    CORVAN_DECLARED(TMenuItem, miPostApplication);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void MarkedOnChange(TField *Sender) override;
    virtual void acPostDocumentExecute(TObject *Sender);
    // The request: [the entry to apply, the marked entries in list order..., one empty element].
    Variant GetApplCntrID();
    Variant prvRecords;
};
