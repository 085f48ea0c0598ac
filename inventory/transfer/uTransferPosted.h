// The posted documents of stock transfers: the transfer shipments (list 10420, card 10421) and receipts (list
// 10430, card 10431) the transfer's postings write; read-only, with the document chain of the posted-document base.
// Both answer the chain's [side, kind] with [1, 0]. The courier waybills of a shipment (its BillOfLading columns)
// are shown; requesting, printing and annulling them at the couriers is not offered by these screens yet.
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "base/formbases/BaseEditPostedDocument.h"

class STOCKVANE_API TfEdTransferShipment : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    ~TfEdTransferShipment() override;
    virtual void PopUpButtonClick(TObject *Sender) { TfBaseEditPostedDocument::PopUpButtonClick(Sender); }
    void GetDocumentInfo(Variant &Info) override;
};

class STOCKVANE_API TfEdTransferReceipt : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    ~TfEdTransferReceipt() override;
    virtual void PopUpButtonClick(TObject *Sender) { TfBaseEditPostedDocument::PopUpButtonClick(Sender); }
    void GetDocumentInfo(Variant &Info) override;
};

class STOCKVANE_API TfBrTransferShipment : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;
    ~TfBrTransferShipment() override;
    void GetDocumentInfo(Variant &Info) override;
    // "Проверка на стока": the serial-number check (4230) of the current posted document.
    virtual void miAddSerialsNoClick(TObject *Sender);
};

class STOCKVANE_API TfBrTransferReceipt : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;
    ~TfBrTransferReceipt() override;
    void GetDocumentInfo(Variant &Info) override;
    // "Проверка на стока": the serial-number check (4230) of the current posted document.
    virtual void miAddSerialsNoClick(TObject *Sender);
};
