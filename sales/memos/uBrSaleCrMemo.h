// The sale credit memos not yet posted (FormIDs 10150 and 10780): a document list whose card is the credit memo
// (10151, 10781). "Осчетов..." drops down posting and posting with printing of the current row, or of every row
// marked in the grid in the order they were marked. The user chooses once whether the memos are applied to the
// invoices they correct (str_SaleCrMemoOptions); then per memo: a memo of an annulled invoice ends the run
// (err_CantCreateCrMemoAnnulDoc), a row dated another day is offered today's date (the user's date check), the
// posting checks (payment method's cashier right, the customer's identifier) pass it over when they refuse, a total of
// 0 is asked about, and PostSaleCrMemo posts it; a refusal of the server ends the run after the rows posted already.
// With printing each posted memo prints with the posted credit memos' form (10140) and its copy is counted. A memo
// paid back in cash shows the change dialog with the amount paid back. The list is read again whatever came of it,
// and the rows posted leave it one by one as they post.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class VENDARA_API TfBrSaleCrMemo : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrSaleCrMemo() override;

    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);

    // The posted credit memos' print right governs posting with printing (10140).
    void FormShow(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // A memo under warehouse check may not be edited or deleted.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // The VAT ledger's exclusion is the header's DoNotIncInVATLedger.
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override;
    virtual void btnPostClick(TObject *Sender);
    // Called after each memo this list posted, with the posting result; empty here.
    virtual void AfterPostDocument(const Variant &Result, bool Printed) {}

private:
    void postDocuments(bool AndPrint, TObject *Sender);
};
