// The documents a posted purchase order buffer wrote, read only (the server never changes them after posting):
//   - the posted receipts (list FormID 10050, TfBrPostedReceipt) and the posted receipt of an order (card 730,
//     TfEdPostPurchOrder): the goods of the order that came in, under the buffer's number; "Детайли на ред" of a
//     line opens the line's details (3260) of this document only;
//   - the posted returns and rejections (list FormID 10520, TfBrPostPurchReturnOrder) and their cards: a return
//     (goods sent back, card 731, TfEdPostPurchReturnOrder) and a rejection (quantities refused before they came,
//     card 732, TfEdPostPurchRejectOrder); the list opens the card of the row's kind.
// The lists' cards are not their FormID + 1 (the lists' FormIDs are the print forms of the buffer's posting).
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "base/formbases/BaseEditPostedDocument.h"

class TMenuItem;

namespace postedpurchorders {
constexpr int ReceiptListFormId = 10050;
constexpr int ReceiptCardFormId = 730;
constexpr int ReturnListFormId = 10520;
constexpr int ReturnCardFormId = 731;
constexpr int RejectCardFormId = 732;
constexpr int PostedLineDetailFormId = 3260;
// The attached files' document type of a posted receipt.
constexpr int ReceiptAttachDocumentType = 24;
}   // namespace postedpurchorders

class EMPTORA_API TfBrPostedReceipt : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;

    // [1, 2]: purchase side, store document.
    void GetDocumentInfo(Variant &Info) override;
    // The current row's card: the posted receipt (730).
    void acShowCardExecute(TObject *Sender) override;
};

class EMPTORA_API TfBrPostPurchReturnOrder : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;

    void GetDocumentInfo(Variant &Info) override;
    // The current row's card by its Operation: 2 the rejection (732), else the return (731).
    void acShowCardExecute(TObject *Sender) override;
};

class EMPTORA_API TfEdPostPurchOrder : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;

    CORVAN_DECLARED(TMenuItem, pmiPostedPurchOrderDetail);

    // The base's creation; the attached files' document type 24.
    void FormCreate(TObject *Sender) override;
    // The base's show; the operation templates' item hidden and off (a posted document is no template).
    void FormShow(TObject *Sender) override;
    void GetDocumentInfo(Variant &Info) override;
    // Screen 3260 over the details of the current line of this document only; nothing without a current line.
    virtual void pmiPostedPurchOrderDetailClick(TObject *Sender);
};

class EMPTORA_API TfEdPostPurchReturnOrder : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    void GetDocumentInfo(Variant &Info) override;
};

class EMPTORA_API TfEdPostPurchRejectOrder : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    void GetDocumentInfo(Variant &Info) override;
};
