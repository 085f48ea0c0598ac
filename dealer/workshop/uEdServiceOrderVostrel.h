// The dealer edition's work order card (FormID 860051; its list is 860050): the workshop's service order card with
// the edition's header (the reception, the driver, the contact person, the co-technician's comment, the fuel) and
// its own rules. The parts are priced for the invoiced customer (InvToContragent_Id), not the order's customer. A new
// work order of a reception takes its number from the reception (usp_GetSONextDocNoVostrel) at its first save; a
// work order is saved only with its driver checked (choosing the contact person checks it).
// The actions of the later commands (the co-technician's comment, the vehicle check, the certificate, the warranty
// claim, the parts catalogue, the key card) stay disabled.
#pragma once

#include "dealer/DealrixExport.h"
#include "service/orders/SrvOrderLabourLines.h"
#include "service/orders/SrvOrderQuickLinks.h"
#include "platform/ui/StdCtrls.h"
#include "service/orders/uEdServiceOrder.h"
#include "dealer/workshop/WorkshopDmsSettings.h"

#include <QtCore/QStringList>
#include <QtCore/QHash>

class TAdvGlowButton;
class TCustomComboBox;

class DEALRIX_API TfEdServiceOrderVostrel : public TfEdServiceOrder {
public:
    using TfEdServiceOrder::TfEdServiceOrder;
    ~TfEdServiceOrderVostrel() override;

    // The labour lines are the workshop card's page "Услуги" (uEdServiceOrder.h); the edition's labour code rule
    // (cdsDetailSvr_CodeOnChange) is its own.
    // [0, 0]: a sale document of the edition.
    void GetDocumentInfo(Variant &Info) override;
    // The invoiced customer (InvToContragent_Id) and its Bulstat (InvCntr_Bulstat); every other kind the base's.
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    // A part's code and quantity priced for the invoiced customer (on an order whose type sells at unit cost, at its
    // item's cost); the item's figures on the panel and its free quantity checked (the item information window when
    // the line's base quantity is above it); the line is listed as changed, and the first
    // line with a code moves the order's status from 0 to 1. An account line's code gives it the account's VAT and
    // general product posting groups.
    // A labour line's code (Type 3): the service's line priced for the invoiced customer, then the norm hours of the
    // operation for the vehicle (fn_GetTimeRate_VKLD of its VIN) as its Norm and Quantity when the server has them.
    void CodeOnChange(TField *Sender) override;
    void FieldOnChange(TField *Sender) override;
    // A labour line's code: the service's line priced for the invoiced customer, then the operation's norm hours for
    // the vehicle (fn_GetTimeRate_VKLD of its VIN) as its Norm and Quantity when the server has them.
    void cdsDetailSvr_CodeOnChange(TField *Sender) override;
    void QuantityOnChange(TField *Sender) override;
    void MeasureOnChange(TField *Sender) override;
    // The contact person chosen for an order with a vehicle checks the driver.
    void ContactOnChange(TField *Sender);
    // The business group chosen: on an order sold at unit cost every part line takes it and its item's cost, else
    // the sale rule for the part lines; then the sale rule for the labour lines (each rule asks its own
    // queChangeBusinessGroup when its lines are not empty).
    void BusinessGroupOnChange(TField *Sender) override;

    // The indicator "!" of the vehicle's warning note (N_SrvItem_WarningNote): shown exactly while the order's
    // vehicle has a note. Its click opens the note's panel right of it and above it (below it where the page has no
    // room above); "Затвори" hides the panel. The card's refresh and a vehicle chosen show or hide it again.
    CORVAN_DECLARED(TPanel, pWarnings);
    void ShowHideWarningIndication() override;
    void btnWarningsClick(TObject *Sender) override;
    // The note changed: the workshop card's rule, unless it came with a new record's values (the reception's
    // vehicle): then only the indicator.
    void WarningNoteOnChange(TField *Sender) override;
    // The number from the reception for a new work order (one never stored), the driver check, the quantities to give
    // back, then the workshop card's save. A refused number or an unchecked driver saves nothing and keeps everything
    // typed; an order posted or deleted by another user since the card read it is said, saved and numbered not.
    void acSaveExecute(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    // The card's own marks, set when it is shown: the co-technician's note box (edtSetCoTechComment, under the
    // comment) open only to a user whose resource is a co-technician (N_Resource._Position 1; a mechanic, another
    // position or no resource: closed); the ORZ command (btnCheckORZ) checked once the order's vehicle was checked
    // (D_ServiceOrderORZ_UserId); the warranty claim's number green for an approved claim (WCStatus 2), red for a
    // refused one (3), else in its normal colour; the VAT ledger's subject types (N_LedgerSubjectTypes) as the items
    // of the LedgerSubjectType combo, the order's own selected.
    CORVAN_DECLARED(TEdit, edtSetCoTechComment);
    CORVAN_DECLARED(TButton, btnSetCoTechComment);
    CORVAN_DECLARED(TAction, acSetCoTechComment);
    CORVAN_DECLARED(TAction, acCheckORZ);
    CORVAN_DECLARED(TAdvGlowButton, btnCheckORZ);
    virtual void ShowEditionMarks();
    // The position of the logged-in user's resource in the company (N_Resource._Position); -1 without one.
    static int UserResourcePosition();
    // The editor of the warranty claim's number (dbeWCDocNo) and of the ledger's subject type (cbxLedgerSubjectType).
    TControl *dbeWCDocNo() const;
    TCustomComboBox *cbxLedgerSubjectType() const;
    // The sale base's header defaults of a new line, and the header's promo card (PromoCard) as its PromoCode.
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    // The side panel "Бързи връзки" is the workshop card's (SrvOrderQuickLinks.h): what it reads is this card, its
    // part lines and its labour page's lines, and the class named in the error log.
    SrvOrderQuickLinks::TCard QuickLinks() override;
    SrvOrderLabourLines::TPage LabourPage() override;
    // Posting of a work order of a reception: the ORZ reminder, its reception's car inspection certificate, the
    // posting date made today, whether the vehicle stays in the workshop (asked when the reception has other work
    // orders), the base's posting step (rights, save, confirmation), the parts awaited from the store, the labour
    // lines without a mechanic and the stock; then the kind chosen (str_ServiceOrderPostKinds): 0 with the payment
    // split in one server transaction and the receipt of its cash payments, 1 and 2 without. The contact person is
    // stored on the vehicle whatever is chosen. A refusal of the server is said with its reason. An order without a
    // reception posts as the workshop's.
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // Called once after each posting of a chosen kind with its outcome and the documents made; nothing here.
    virtual void ExecAfterPost(bool Success, const Variant &CreatedDocs);

    // "Генериране на авансово плащане": a new advance payment (11051, unsaved) filled from the work order by the
    // company's one copy template of the pair; no template, or more than one, is said and opens nothing.
    CORVAN_DECLARED(TAction, acGenerateAdvancePayment);
    virtual void acGenerateAdvancePaymentExecute(TObject *Sender);
    // "Добавяне на авансови плащания": the invoiced customer's advances (3680) on the sales setup's advance account;
    // each chosen one becomes an account line deducting it (one unit below 0 at the advance's amount in the order's
    // price basis and currency), set off by the order's invoice. The choice is taken as advances only by the next
    // selection of this card, and not at all after a refusal.
    void acAddAdvancePaymentExecute(TObject *Sender) override;
    // The advances chosen: none marked is said (inf_NoAdvanceMarkedVostrel) and adds nothing; each chosen one's line
    // takes the advance's own description (G_LAccountDimension.Description) in place of the list's account text, and
    // its account's posting groups.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;

    // The needed parts of a work order of a reception: unsaved changes asked to be saved first
    // (que_SaveBeforeTransferVostrel, Yes saves), a refused save or an unchecked driver said as no transfer made
    // (err_TransferNotMadeVostrel); the workshop store of the order's business group (none set
    // up: err_TransferBGNotFoundInSetup), each part line's need (its base quantity less what was moved and not
    // given back), the transfer written by the server and opened; the moved quantities grow only by a transfer made.
    void acTransferNeededQtyExecute(TObject *Sender) override;
    void CallTransferForNeededQtys(const Variant &Objects) override;
    // A part line deleted after something was moved to it: its item is queued for the give-back of the next save.
    // Every save queues the items of the part lines holding more than they need; a line counts as given back only
    // what a saved return transfer carries, and an item that could not go back (its transfer not received yet) is
    // said and stays queued.
    void cdsDetailBeforeDelete(TDataSet *DataSet) override;
    // The workshop's correcting transfer does not run for a work order of a reception: its save gives back.
    bool CorrectTransfer() override;
    // A new work order belongs to a reception: the one of the order the card shows (or of the opener's defaults),
    // while that reception is open; else the refusal err_NewWorkOrderNeedsOpenReceptionVostrel and no new record.
    void acInsertRecordExecute(TObject *Sender) override;
    // The values a new work order of the open reception takes (the reception, its number, customer, vehicle, driver,
    // the driver's phone and e-mail, the fuel and the contact person); false, said, when the company has no open
    // reception of that id.
    static bool NewOrderDefaults(const QString &Reception, TDefaultValues &Defaults);
    // Drops what was typed, the give-back queue and the list of changed lines.
    void acCancelExecute(TObject *Sender) override;
    // "Трансфери инфо.": the transfers of the work order (860140, the parameter Doc_Id the order).
    void acGetTransferInformationExecute(TObject *Sender) override;
    // The items queued for the give-back of the next successful save (the codes, in queue order).
    const QStringList &ItemsToTransfer() const { return m_itemsToGiveBack; }

    // The card shows no check list: the workshop's hidden grid (the order shown before, for a new one) is never
    // written; CheckData is the empty skeleton or the check list another card wrote.
    bool WritesCheckList() const override { return false; }
    // The check list's text of a work order of this edition: the skeleton of three rows of four empty cells.
    static QString GetCheckXML();
    // The ids of the part lines whose code or quantity changed since the card opened or was cancelled.
    const QStringList &UpdatedLines() const { return m_updatedLines; }

    // The workstation's section "DMS" read when the card is shown (WorkshopDmsSettings.h); none after a failing read.
    const TStringList *DmsSettingsList() const { return slTemp.get(); }
    workshopdms::TSettings DmsSettings() const { return workshopdms::Of(slTemp.get()); }
    // Closed after a transfer of the needed parts (the card handed on to the transfer it opened): its settings kept
    // and the window freed, its filter mark and its entry in the main window's list of windows gone, and every
    // screen it called (the transfer) without caller; the screen that opened the card is not brought to the front,
    // so the transfer stays where the user works. Any other close is the base's.
    void FormClose(TObject *Sender, TCloseAction &Action) override;

private:
    void listLine(TDataSet *Line);
    void accountLinePostingGroups(TDataSet *Line);
    void labourCodeChanged(TDataSet *Line);
    void markStatus(TDataSet *Lines);
    bool notSavedForTransfer();
    bool neverStored();
    bool goneMeanwhile();
    bool drawNumber();
    void postWorkOrder(bool Print);
    bool saveHeader(const char *Field, const Variant &Value);
    void queueGiveBack();
    void giveBack();
    bool ofReception();
    void placeCoTechNote();
    void placeOrzButton();
    TColor m_wcDocNoColor = clDefault;
    bool m_wcDocNoColorKept = false;
    bool m_inPosting = false;
    bool m_fillingDefaults = false;   // a new record's default values are being written
    bool m_inTransfer = false;
    // A transfer of the needed parts was made from the card: its close is the reduced one (FormClose).
    bool prvCalledBuffer = false;
    std::unique_ptr<TStringList> slTemp;
    void readDmsSettings();
    QStringList m_updatedLines;
    QStringList m_itemsToGiveBack;
    // The items whose give-back the user was told could not be made yet (told once while the card is open).
    QStringList m_toldNotGivenBack;
};
