// The purchase invoice list (FormID 10010): the company's purchase invoices being written, a document list whose
// card is the purchase invoice card (10011). "Осчетов..." drops down posting and posting with printing: after the
// base's rights, unsaved-data and question steps they post the current invoice, or each marked one in the order they
// were marked (the warehouse check and the analytic dimensions checked first for marked rows; a row of total 0 asked
// about), through the server (PostPurchase); a refusal of the server is shown and stops the run after the rows
// already posted, the list not read again. A cash invoice shows the change dialog (money paid out). The list is read
// again after a run that was not refused. A row in a warehouse check is neither edited nor deleted from the list. "Изпрати за проверка" of the card menu
// sends the marked invoices to the warehouse check (kind 3; the credit memo list sends kind 1, the offers none).
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class EMPTORA_API TfBrPurchase : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;

    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);
    CORVAN_DECLARED(TAction, acSendDocumentsForCheck);
    CORVAN_DECLARED(TMenuItem, miSendForCheck);

    // The posted invoices print with the posted invoices' forms (10020; 10450 for the posting-group list 10210).
    void FormShow(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    virtual void btnPostClick(TObject *Sender);
    virtual void acSendDocumentsForCheckExecute(TObject *Sender);
    // The warehouse check's kind of the listed documents, or -1 where they are not checked.
    virtual int CheckDocumentKind() const { return 3; }
    // The server call that posts the current row (the credit memo list posts with its own method).
    virtual int PostOnServer(const QString &Id, Variant &Created);
    // Called once a run has passed the base's steps, before its first document is posted; false ends the run
    // (nothing posted, the list not read again). True here.
    virtual bool BeforePostDocuments() { return true; }
    // What the cash-change dialog of a posted cash document shows of its total with VAT in local currency: the money
    // an invoice pays out (negative).
    virtual double ChangeAmount(double TotalVatLcy) const { return -TotalVatLcy; }
    // Called after each invoice this list posted, with the posting result; empty here.
    virtual void AfterPostDocument(const Variant &Result, bool Printed) {}

private:
    void postDocuments(bool AndPrint, TObject *Sender);
};
