// The sale document list (FormID 10110): the company's sale documents, a document list whose card is the sale
// document card (FormID 10111). The lines of the current document show in the collapsible panel under the headers,
// read only while the panel is open. The button "Осчетов..." drops down the two posting commands: after the base's
// rights, unsaved-data and question steps they post the marked documents (else the current one) through the server,
// each as the sale card posts it (sales/documents/SalePosting.h), and refresh the list; "Изпрати за проверка" sends
// the marked documents to the warehouse check.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class VENDARA_API TfBrSale : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;

    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);

    // The posted documents of this list are printed with the posted sale screen's forms (10120).
    void FormShow(TObject *Sender) override;
    // A document under the warehouse check (CheckStatus other than 0) is neither edited nor deleted from the list.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // The sale checks read the total in the document's currency (TotalVAT) in place of the local one.
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override;
    // The posted sale card's print forms of a posted invoice.
    void GetPrintDocument(Variant &Result) override;
    // Called after each document this list posted, with the posting result; empty here.
    virtual void AfterPostDocument(const Variant &Result, bool Printed) {}
    virtual void btnPostClick(TObject *Sender);
    // "Изпрати за проверка": the marked documents (else none) go to the warehouse check.
    CORVAN_DECLARED(TAction, acSendForCheck);
    virtual void acSendForCheckExecute(TObject *Sender);

private:
    void postDocuments(bool AndPrint, TObject *Sender);
};
