// Stock transfers between the business groups of a company: the transfer card (FormID 10411) and the transfer list
// (10410). The card sends the transfer's shipment, receipt and return to the server (PostTransfer) as the session's
// business group may: the sender ships and returns what is in transit, the receiver receives; a user with the right
// to ship and receive takes both steps at once. The posting itself, and every rule of what may move, is the server's
// (inventory/transfer/server/TransferPosting.cpp).
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "base/formbases/BaseEditDocumentPanel.h"

class TMenuItem;
class TPopupMenu;
class TField;
class TInspectorItem;
class TInspectorPanel;

class STOCKVANE_API TfEdTransfer : public TfBaseEditDocumentPanel {
public:
    using TfBaseEditDocumentPanel::TfBaseEditDocumentPanel;
    ~TfEdTransfer() override;
    CORVAN_DECLARED(TPopupMenu, popPost);
    CORVAN_DECLARED(TMenuItem, miPost);
    CORVAN_DECLARED(TMenuItem, miPostAndPrint);
    CORVAN_DECLARED(TMenuItem, miReturn);
    CORVAN_DECLARED(TMenuItem, miReject);
    CORVAN_DECLARED(TAction, acPostRecieve);
    CORVAN_DECLARED(TAction, acPostRecievePrint);
    CORVAN_DECLARED(TAction, acFinishTransfer);
    CORVAN_DECLARED(TAction, acLockAndUnLock);
    CORVAN_DECLARED(TAction, acSendForCheck);

    // The posting mode of the last post-and-print: 0 shipment, 1 receipt (its print form).
    int prvTransOption = 0;
    bool pblStopValidate = false;
    // True while "Приключи" runs.
    bool bFinishTransfer = false;

    void AttachDynamicEvents(TDataSet *DS) override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;
    bool DoRecalcDocument() override;
    QString GetPrintDocumentType(const QString &FormId) override;
    void GetPrintDocument(Variant &Doc) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    virtual void miReturnClick(TObject *Sender);
    virtual void miRejectClick(TObject *Sender);
    virtual void acPostRecieveExecute(TObject *Sender);
    // "Експедиране и получаване (печат)": the same, the shipment printed.
    virtual void acPostRecievePrintExecute(TObject *Sender);
    // Ships and then, only when the shipment went through, receives; Print prints the shipment.
    void PostShippedAndReceive(bool Print);
    virtual void acLockAndUnLockExecute(TObject *Sender);
    virtual void popPostPopup(TObject *Sender);
    virtual void acFinishTransferExecute(TObject *Sender);
    // The side panel: the current line's item free at the sender and at the receiver and its interchangeable items
    // (fn_GetTranBGFreeQty), 500 ms after the line cursor rests; its links open the item's card, its interchangeable
    // items, the quantities blocked by warehouse checks and the stock-keeping units of either store.
    void FormCreate(TObject *Sender) override;
    void GetPanelDetailsDetail() override;
    void ClearPanel() override;
    virtual void ibFloatItemClick(TObject *Sender, TInspectorPanel *Panel, TInspectorItem *Item);
    // The delete asks the server first (fn_CheckTransferForDelete): a transfer that shipped goods is kept, said so.
    void acDeleteRecordExecute(TObject *Sender) override;
    // "Изпращане за проверка": the session's side of the transfer (fn_GetTransferTypeForCheck) to the warehouse check.
    virtual void acSendForCheckExecute(TObject *Sender);
    virtual void btnPostClick(TObject *Sender);
    void BuisGroupOnChange(TField *Sender);
    void RecvBgOnChange(TField *Sender);
    void FieldOnValidate(TField *Sender);
    // The line rules: a new quantity is the quantity to ship, the base quantities and the line's value follow.
    virtual void FieldQuantityChange(TField *Sender);
    // A line's new item: the side panel, then the quantity rules and the stock warning for the item now on the line.
    virtual void CodeOnChange(TField *Sender);
    // The item typed into a line (its chooser fills the line first), and the item chosen from the item list, each
    // run CodeOnChange once the line holds the new item.
    void FieldOnChange(TField *Sender) override;
    using TfBaseEditDocumentPanel::ProcessSelectedRecords;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectWithoutClose) override;
    // The stock warning of the current line: when the sender's stock, less what its unposted sale documents and
    // service orders take, cannot cover the line's base quantity, the item information window shows the figures
    // (modal) and the answer is False; the quantity stays as typed. True when nothing is to be said.
    virtual bool CheckItemQty();
    // A document copied into a transfer opened with default values drops its lines of quantity 0.
    bool ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                         bool AlwaysAppend, Variant *DetailFilter) override;
    void FieldQtyToShipOnChange(TField *Sender);
    void FieldQtyToReceiveOnChange(TField *Sender);
    void PriceFieldOnChange(TField *Sender);
    // What may still be shipped (the quantity less what shipped) and received (what is in transit).
    void FieldQtyToShipOnValidate(TField *Sender);
    void FieldQtyToReceiveOnValidate(TField *Sender);
    // The lock command's caption and whether the session's group may take it (only the locking group unlocks).
    virtual void pmDocumentPopup(TObject *Sender);
    // Sender, receiver and transit are three different business groups.
    bool CheckForRepeatedBG();

    // The mode the session's business group posts with: 0 shipment (the sender), 1 receipt (the receiver), -1 none.
    int SessionMode();

private:
    // Runs PostTransfer in the mode; true when the server posted (created: the posted document [id, number]).
    bool postTransfer(int Mode, Variant &Created);
    bool pendingChanges();
    // Today's posting date offered when the document's is another day's; false when the save it needs failed.
    bool askPostingDate();
    bool stepAllowed(int Mode);
    void lineBases();
    void afterPosting();
    void groupChanged(TField *Sender, const char *LineField);
};

// The list of stock transfers (10410): a transfer is edited or deleted only while it is open (DocStatus 0) and not in
// a warehouse check; the delete asks first, keeps every transfer the server says shipped goods (and the closed ones)
// and names what stays; the marked transfers are sent for check from the sending side.
class STOCKVANE_API TfBrTransfer : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrTransfer() override;

    CORVAN_DECLARED(TAction, acSendDocumentsForCheck);
    CORVAN_DECLARED(TMenuItem, miSendForCheck);

    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    virtual void acSendDocumentsForCheckExecute(TObject *Sender);
};
