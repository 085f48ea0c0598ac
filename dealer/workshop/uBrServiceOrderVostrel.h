// The dealer edition's work order list (FormID 860050): the company's open work orders (a document list whose card
// is the work order 860051), the lines of the current order in the collapsible panel under them. Work orders are
// posted from their card: posting from the list does nothing. Its own decisions: the print documents of an order
// (S_PrintDocuments of its sub-document), the document type of a print form the user chooses ("2" for the posted
// sale invoice's forms 10120, "5", the posted work order's, for every other), the invoiced customer for the sale
// check, the order's check list as report parameters X12..X44, and the parts' availability of the current order.
#pragma once

#include "base/formbases/BaseBrowseDocument.h"
#include "dealer/DealrixExport.h"

class DEALRIX_API TfBrServiceOrderVostrel : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrServiceOrderVostrel() override;

    // The posting button of the document lists, hidden: its two commands do nothing here.
    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);

    // [2, 0]: the workshop's side, an order.
    void GetDocumentInfo(Variant &Info) override;
    // The rows [PF_Id, Form_id, Copies, PF_Type, Doc_Type] of S_PrintDocuments for the current order's sub-document
    // (SaleOrPurchase 2) in the company; Null when there are none or on a failure.
    void GetPrintDocument(Variant &Doc) override;
    QString GetPrintDocumentType(const QString &FormId) override;
    // The invoiced customer (InvToContragent_Id) and its Bulstat (InvCntr_Bulstat); every other kind the base's.
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    // The base's parameters, then the current order's check list: the value of row i (0..2), column j (0..3) as the
    // parameter "X<j+1><i+2>". A check list that cannot be read stops adding values and is logged.
    void SetRaveParams(TObject *Project, TDataSet *&DataSet) override;
    // A new work order of the current order's reception, while it is open (its customer, vehicle and driver taken);
    // else refused with the reason and nothing opened.
    void acInsertRecordExecute(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override {}
    void acPostAndPrintDocumentExecute(TObject *Sender) override {}
    // The parts of the current order against the stock of the user's business group, by the company's
    // C_ServiceSetup.PostSrvOrderUnderAvailQty: 0 (or no setup) true unread; otherwise each part line (Type 1)
    // whose base quantity is above the stock is listed by its code; 1 asks (que_QTYOverAvailable, Yes: true), 2
    // refuses (err_QTYOverAvailable). Any failure: false.
    bool CheckItemQTYAvailable();
};
