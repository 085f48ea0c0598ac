// The service order list (FormID 10480): the company's open workshop orders with their vehicles and customers, a
// document list whose card is the service order card (10481). The lines of the current order show in the collapsible
// panel under the headers. "Осчетов..." posts the current order, or every marked one, straight from the list in the
// kind the user chooses (with a sale and payment, on account, without invoice), optionally printing what was posted.
#pragma once

#include "base/formbases/BaseBrowseDocument.h"
#include "service/AtelixExport.h"

class TPopupMenu;

class ATELIX_API TfBrServiceOrder : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrServiceOrder() override;

    // [2, 0]: the workshop's side, an order.
    void GetDocumentInfo(Variant &Info) override;
    // Posting from the list: the base's prologue (finish right, nothing unsaved, que_PostData), the current order's
    // work status made 3 and saved, the kind chosen, then each marked order (none marked: the current one) posted
    // by the server; an order without a sub-document type is named and skipped, one dated another day is offered
    // today's date, a marked one passes the stock check first. Kind 0 runs the sale checks, the payment split and
    // the fiscal receipt as the card does.
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    virtual void btnPostClick(TObject *Sender);
    // Whether the current order's parts are in stock as the company's setting asks (0 no check, 1 ask, 2 refuse):
    // each part line's quantity against the stock of the user's store.
    bool CheckItemQTYAvailable();
    // The current order's print forms of its sub-document (S_PrintDocuments, the workshop's side).
    void GetPrintDocument(Variant &Result) override;
    // "2" for the sale invoice's form (10120), "5" for any other.
    QString GetPrintDocumentType(const QString &FormId) override;
    // The sale checks read the bill-to customer.
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    // The base's report parameters and the current order's check list as X<column><row>.
    void SetRaveParams(TObject *Project, TDataSet *&DataSet) override;

private:
    void postOrders(bool AndPrint);
    // One order of the posting; false when the whole command ends (a cancelled payment split).
    bool postOne(int Kind, bool AndPrint, bool Marked);
    bool m_posting = false;
};
