// The advance payment invoices not yet posted (FormID 11050): sale invoices whose one line is the customer's advance
// on the sales setup's advance-payment account, a document list whose card is the advance payment invoice (11051).
// "Осчетов..." drops down posting and posting with printing of the current row, or of every row marked in the grid
// in the order they were marked: a row without a sub-document type is named and passed over, a row of total 0 is
// asked about (OK posts it), a row dated another day than today is offered today's date (the user's date check), and
// each row posts as a sale invoice does (the sale checks, the payment, PostSale, the receipt at the printer of the
// payment method); a refusal of the server stops the run after the rows already posted. With printing each posted
// advance prints with the posted advances' form (11070) and its copy is counted. The list is read again whatever
// came of it.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class VENDARA_API TfBrSaleAdvancePayment : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrSaleAdvancePayment() override;

    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);

    // The posted advances' print form (11070) is the one posting with printing uses.
    void FormShow(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // The total an advance is checked against is its total in the document's currency.
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    // The print documents of the current row's sub-document type (S_PrintDocuments of the company); the base's
    // when it has none.
    void GetPrintDocument(Variant &Result) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override;
    virtual void btnPostClick(TObject *Sender);
    // Called after each advance this list posted, with the posting result; empty here.
    virtual void AfterPostDocument(const Variant &Result, bool Printed) {}

private:
    void postDocuments(bool AndPrint, TObject *Sender);
    // The checks of one row before its posting; false passes it over.
    bool rowMayPost(bool AskZero);
};
