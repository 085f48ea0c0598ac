// The inner orders, the parts a workshop asks for one service order: their list (FormID 11470), whose card is 11471,
// and the card of one inner order with its lines (code, quantity, the user's mark, and whether the line went into
// the service order). "Маркирани редове в сер. поръчка" (under "Функции") sends the marked lines not sent yet into
// the inner order's service order as part lines, each priced there as a typed code, saves the order and marks the
// lines sent: a line is sent once, however often the command runs.
// The inner orders of the posted service orders (an inner order is posted with its service order, which keeps its
// id): their list (FormID 11480), whose card is 11481, read only; its document menu's annulment only tests the
// annul right.
#pragma once

#include "base/formbases/BaseBrowseCard.h"
#include "base/forms/BaseEditMasterDetail.h"
#include "service/AtelixExport.h"

class TButton;
class TPopupMenu;

class ATELIX_API TfBrInnerOrder : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrInnerOrder() override;
};

class ATELIX_API TfEdInnerOrder : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdInnerOrder() override;

    CORVAN_DECLARED(TAction, acAddToSrvOrder);
    CORVAN_DECLARED(TButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFuncitons);

    // A new line takes the next line number.
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    // The server's edit lock on the inner order while its header is edited: another user's lock is named in a
    // question (que_DocumentIsOpenForm), and anything but OK cancels the edit.
    void dsMasterStateChange(TObject *Sender) override;
    // The base's cancel, then the lock released.
    void acCancelExecute(TObject *Sender) override;
    // The base's save, then the lock released once the header is saved.
    void acSaveExecute(TObject *Sender) override;
    virtual void btnFunctionsClick(TObject *Sender);
    // Asks (que_AddInnerOrderItemToSrvOrder); the service order must be named (err_SrvOrderNotSelected) and the
    // company's (err_ServiceOrderNotFound). The marked, unsent lines with a code go into the order (its card opened
    // unseen, the lines typed into it, saved); they are marked sent and the inner order saved (msg_OperSuccess). A
    // save of the order that fails sends nothing and marks nothing (msg_OperNotCompleted).
    virtual void acAddToSrvOrderExecute(TObject *Sender);
    // The service order's answer to the question (Yes: true); a test answers it itself.
    virtual bool ConfirmSend();

private:
    void checkIn();
};

class ATELIX_API TfBrPostInnerOrder : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrPostInnerOrder() override;
};

class ATELIX_API TfEdPostInnerOrder : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdPostInnerOrder() override;

    // A posted inner order is neither extended, shortened nor changed: these do nothing.
    void acInsertRecordExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    void acEditRecordExecute(TObject *Sender) override;
    // The master's state, then insert, edit and delete off.
    void CustomUpdateActionState() override;
    // Every dataset the screen uses is read only.
    void FormShow(TObject *Sender) override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;
};
