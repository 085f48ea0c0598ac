// The service order card (FormID 10481; its list is 10480): the header of a workshop order (the vehicle, the customer
// and the one the invoice goes to, the complaint and the repair) on the pages of the card and its lines in the grid
// under it, written and priced as a sale document is (the sale-line procedures, SaleScreenCommands.h). A line is a
// part (Type 1, an item: priced by the price lookup) or labour (Type 3, a service: its description, unit, price and
// norm hours from the service's card, the norm as the quantity). The line groups share their wanted totals over
// their lines at each recalculation. A new order takes the company's series of service orders and the workshop's
// first order type.
//
// Posting ("Приключване", F6) saves the order and asks how it is finished (str_ServiceOrderPostKinds): 0 with an
// invoice paid by the order's payment method, 1 with an invoice on the customer's account, 2 without an invoice (the
// parts leave at their cost); the server's PostServiceOrder does it, the order becomes a posted one (10491) and the
// card closes. A refusal of the server is shown with its reason and leaves the order as it was.
//
// Transfers (the document menu): "Генериране на трансфер от склад" works out per part line what the workshop's stock
// lacks (_CalculatedQty), has the server write a transfer of it from the workshop's parts store (the order's business
// group's SrvStoreBG_Id, else chosen in 10760) and opens it (10411); "Трансфер на свободни количества" opens a new
// transfer of the free quantities of the user's store (fn_GetAllFreeQty) to the object chosen. After a successful
// save that cut or changed a saved part line, the parts the order no longer needs go back to the parts store in a
// saved transfer (usp_CorrectTransfer); a failed save sends nothing and the next successful one does it.
#pragma once

#include <QtCore/QSet>

#include "sales/documents/uEdBaseSaleDocument.h"
#include "service/AtelixExport.h"
#include "service/orders/SrvOrderLabourLines.h"
#include "service/orders/SrvOrderQuickLinks.h"

#include <QtCore/QHash>

class TMenuItem;
class TAdvStringGrid;
class TAdvGlowButton;
class TButton;
class TPopupMenu;
class TPanel;
class TMemo;

class ATELIX_API TfEdServiceOrder : public TfEdBaseSaleDocument {
public:
    using TfEdBaseSaleDocument::TfEdBaseSaleDocument;
    ~TfEdServiceOrder() override;

    CORVAN_DECLARED(TAction, acSetCurrencyFactor);
    // The vehicle check list (VehicleCheckList.h), stored in CheckData at every save.
    CORVAN_DECLARED(TAdvStringGrid, dbgCheck);
    CORVAN_DECLARED(TAction, acTransferNeededQty);
    CORVAN_DECLARED(TAction, acGenerateTransferWithFreeQty);
    CORVAN_DECLARED(TAction, acGetPaintsMIX);
    CORVAN_DECLARED(TAction, acShowInnerOrder);
    CORVAN_DECLARED(TAction, acShowSubDetail);
    CORVAN_DECLARED(TAction, acGetTransferInformation);
    CORVAN_DECLARED(TAction, acLoadComplain);
    CORVAN_DECLARED(TAction, acAddPackage);
    CORVAN_DECLARED(TAction, acGenerateAdvancePayment);
    CORVAN_DECLARED(TButton, fsbLoadClientComplains);
    // The tool bar's "Осчетов..." (its menu: posting, posting and printing) and "$" beside the currency (the
    // document's currency factor).
    CORVAN_DECLARED(TAdvGlowButton, btnPost);
    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TButton, btnCurrRate);
    virtual void btnPostClick(TObject *Sender);
    // "!" beside the vehicle shows its warning note (N_SrvItem_WarningNote) in a panel; "Затвори" hides it.
    CORVAN_DECLARED(TButton, btnWarnings);
    CORVAN_DECLARED(TPanel, pShowWarning);
    CORVAN_DECLARED(TMemo, mWarningNote);
    CORVAN_DECLARED(TButton, btnpWarningClose);
    virtual void btnWarningsClick(TObject *Sender);
    virtual void btnpWarningCloseClick(TObject *Sender);
    // "!" is shown exactly while the order's vehicle has a warning note; hidden, its note's panel goes with it.
    virtual void ShowHideWarningIndication();
    // The note changed (a vehicle chosen brings its own): "!" shown or hidden, and a note is said (information) on a
    // card the user sees.
    virtual void WarningNoteOnChange(TField *Sender);
    // The order type chosen: its series of orders and of invoices and, when it has one, its sale sub-document (code,
    // name, VAT-ledger flag), whose own rule (SubDocTypeFieldOnChange) then runs. A type without a sub-document
    // changes only the two series.
    virtual void ServiceOrderTypeOnChange(TField *Sender);

    // The kinds of finishing, as the server's PostServiceOrder numbers them.
    enum TPostKind { pkInvoicePaid = 0, pkInvoiceOnAccount = 1, pkWithoutInvoice = 2 };

    // Has the server post the saved order as Kind; true when it answered, with what it made in Created
    // ([invoice, shipment, posted order, number, payments]); false with the server's reason in Why. Payments: the
    // split of kind 0 (rows [method, amount, DirectPay, fiscal payment type]), Null for the others.
    bool PostOrder(int Kind, Variant &Created, QString &Why, const Variant &Payments = Variant::Null());
    // The kind the user chose for the order's posting (-1: none, the posting is left).
    virtual int AskPostKind();
    // The parts' stock before posting, by the company's C_ServiceSetup.PostSrvOrderUnderAvailQty: 0 (or no setup)
    // true unread; otherwise each part line (Type 1) whose base quantity is above its store's stock (G_LItemEntry_0
    // level 3, no entries: 0) is listed by its code; 1 asks (que_QTYOverAvailable, Yes: true), 2 refuses
    // (err_QTYOverAvailable). Any failure: false.
    virtual bool CheckItemQTYAvailable();
    // The check list read again from CheckData; loading never marks the order changed.
    void LoadCheckList();
    // Whether the check grid is the order's check list, written into CheckData with every save (a card that shows
    // no check list answers false and leaves CheckData to its own rule).
    virtual bool WritesCheckList() const { return true; }
    // A value typed in the check list marks the order changed.
    void dbgCheckSetEditText(TObject *Sender, int ACol, int ARow, const QString &Value);
    void acRefreshExecute(TObject *Sender) override;

    void AttachDynamicEvents(TDataSet *DS) override;
    void LineDiscountOnChange(TField *Sender) override;
    // The customer chosen on an order without a customer invoiced: it is the one invoiced too (the invoiced
    // customer's rule runs for it); nothing else changes with the customer.
    virtual void ContragentFieldOnChange(TField *Sender);
    // The customer invoiced chosen: the panel's customer figures. On an order whose type sells at unit cost the lines
    // take the header's groups and VAT without new prices, and, asked with queReCalculateDiscount when there are part
    // lines, Yes prices the parts at their cost again. Otherwise the lines are priced again for it (asked with
    // queChangeContragent when there are part lines; No keeps their prices but they still take the header's groups
    // and VAT), an empty payment method takes the customer's (none found: "Errog getting PayMethodCode from
    // contragent!", said, nothing changed) and an empty customer takes the invoiced one. The lines are the part lines
    // and those of the card's labour page (LabourLines), if it has one.
    virtual void InvToContragentFieldOnChange(TField *Sender);
    // The vehicle chosen: an order missing either customer takes the vehicle's owner for it (each one's rule runs);
    // the labour lines take the norm of the order's vehicle class again; the vehicle's warning note is read into the
    // header (N_SrvItem_WarningNote), whose rule follows.
    virtual void SrvItemOnChange(TField *Sender);
    // The invoice's sub-type chosen: its series of invoices and of posted invoices and its payment method (a sub-type
    // the company lacks: err_EmptySubDocument, nothing copied); with lines (part lines or the labour page's), one
    // queReCalculateDiscount, and Yes prices them all again for the customer invoiced (an order sold at unit cost:
    // its parts at their cost).
    virtual void SubDocTypeFieldOnChange(TField *Sender);
    // The business group chosen: the sale rule for the part lines (their business group, and their prices again when
    // asked with queChangeBusinessGroup), then for the labour page's lines (its own question).
    virtual void BusinessGroupOnChange(TField *Sender);
    // An odometer value below the vehicle's stored one warns (err_SmallCounterValue); the value is kept.
    virtual void CounterValueOnChange(TField *Sender);
    // A labour line's damage level: the norm of its service for the order's vehicle class and that level as its
    // quantity (nothing without a vehicle class).
    void DamageLevelOnChange(TField *Sender);
    virtual void QuantityOnChange(TField *Sender);
    virtual void MeasureOnChange(TField *Sender);
    // A part's code is priced by the price lookup; a labour line's takes its service's values.
    virtual void CodeOnChange(TField *Sender);
    virtual void LineDiscountAmountOnChange(TField *Sender);
    // The part lines at their items' unit cost (uEdServiceOrderParts.cpp): every part line (its business group the
    // header's) with AllLines, else the current one; a line whose item has no cost keeps its price.
    virtual void GetItemPrice(bool AllLines);
    // The free-quantity warning of the current part line: the item information window when its base quantity is
    // above the business group's free stock (store - invoiced - used by service + a negative export); false then.
    virtual bool CheckItemQty();
    // The order's type sells its parts at their unit cost (SrvType_SaleWithUnitCost).
    bool SellsAtUnitCost() const;
    // The header field the part lines are priced for: InvToContragent_Id when set, else Contragent_Id.
    QString PricedForField() const;
    // A labour line's code typed: its service's values, without the item choice; any other change is the base's.
    void FieldOnChange(TField *Sender) override;
    // A labour line's code opens no item choice: its service is looked up when the code changes.
    int SetSelectorAction(TField *Sender) override;
    // The line groups' wanted totals shared over their lines (the cents left to a group's first part line), then
    // every line by the line-discount rule; the header's totals are the VAT groups' (no currency difference is moved
    // onto a line: the local total is the lines' sum). False, said, when a line failed.
    bool DoRecalcDocument() override;
    // [2, 0]: the workshop's side, an order.
    void GetDocumentInfo(Variant &Info) override;
    // Has the server recalculate the saved order by the same rules (usp_RecalcDocument kind 2); true when it answered
    // 0. The card then reads the server's figures.
    bool OnSaveBeforeGetData() override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterDelete(TDataSet *DataSet) override;
    // The line being typed is posted first, so that the totals sent count it. An order another user saved after this
    // card read it is not saved (err_SrvOrderChangedMeanwhile): nothing is sent, everything typed stays.
    void acSaveExecute(TObject *Sender) override;
    // Cancelled changes keep the paint-mixing file of their imported lines, to be imported again.
    void acCancelExecute(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // The print after posting: form 10490 is the posted order itself (kind "5", the company's forms whatever the
    // sub-document), 10120 the sale document (kind "2", the forms of the order's sub-document). The kind is kept in
    // FlagDocType for GetPrintDocument.
    QString GetPrintDocumentType(const QString &FormId) override;
    void GetPrintDocument(Variant &Result) override;
    // The base parameters, then the check list's value cells as X12 .. X44 (X, column, row).
    void SetRaveParams(TObject *Project, TDataSet *&DataSet) override;
    // The checks before a sale look at the customer the invoice goes to: its id and its BULSTAT.
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    QString FlagDocType;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    virtual void PopUpButtonClick(TObject *Sender) { TfEdBaseSaleDocument::PopUpButtonClick(Sender); }
    // The rate dialog: the typed rate becomes the order's currency factor and every line, parts and labour alike, is
    // recomputed with it (SrvOrderLinesDisc.cpp).
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    // The line groups' wanted totals spread over their lines (SrvOrderLinesDisc.cpp): each group's lines get the
    // percent that brings them to the group's total, the cents it leaves go to the group's first part line. A group
    // whose percent is above a line's maximum discount (for a user who may not exceed it) is refused with
    // err_LinesGroupOverMaxDiscount: every line the spread touched gets its values back, in place.
    virtual void CalcLinesDisc();
    // The labour lines (the order's lines of Type 3, the card's third query) on their own page "Услуги" beside the
    // part and account lines' "Артикули" (SrvOrderLabourLines.h). Both datasets go to the server in one save; the
    // recalculation, the line groups' spread and the header's totals take both as the order's lines.
    CORVAN_DECLARED(TTabSheet, pDetailSvrPanel);
    CORVAN_DECLARED(TwwDBGrid, dbgDetailSvr);
    CORVAN_DECLARED(TDataSource, dsDetailSvr);
    CORVAN_DECLARED(TIncClientDataSet, cdsDetailSvr);
    // A new labour line: its order, kind 3, the next number and the header's defaults; the code column in focus.
    virtual void cdsDetailSvrAfterInsert(TDataSet *DataSet);
    // The labour lines opened: the grid's layout and footer, the aggregates the header's totals read.
    virtual void cdsDetailSvrAfterOpen(TDataSet *DataSet);
    // A labour line's service: its line from the service's card in the header's price basis, priced by the lookup for
    // the invoiced customer, then the norm of the order's vehicle class and the line's damage level, and the make and
    // model's norm hours (query 959) over it, as Norm and Quantity. A service the card writes itself keeps its price
    // but still takes the norm hours.
    virtual void cdsDetailSvr_CodeOnChange(TField *Sender);
    // A labour line's price or discount: the line's amounts; a discount above the line's maximum (for a user who may
    // not exceed it; 0 is no limit) is said (err_OverMaxDiscountNotAllowed) and the change undone.
    virtual void cdsDetailSvr_LineDiscountOnChange(TField *Sender);
    // The order's diagnostics (dataset 3, D_ServiceOrderDiagnostic) under the check list; Ins in their grid appends
    // one, numbered after the greatest line number.
    CORVAN_DECLARED(TIncClientDataSet, cdsMasterDiag);
    CORVAN_DECLARED(TDataSource, dsMasterDiag);
    CORVAN_DECLARED(TwwDBGrid, dbgMasterDiag);
    virtual void cdsMasterDiagAfterInsert(TDataSet *DataSet);
    virtual void cdsMasterDiagAfterOpen(TDataSet *DataSet);
    // The header's totals of both line datasets after a line is posted.
    void cdsDetailAfterPost(TDataSet *DataSet) override;
    // The grid of the page shown ("Артикули" or "Услуги").
    void GetActiveGrid(TwwDBGrid *&dbgAggregate) override;
    void RefreshGrid() override;
    // Ins in the labour grid appends a labour line, else the base's.
    void acAppendDetailExecute(TObject *Sender) override;
    void FormActivate(TObject *Sender) override;
    // The labour page's lines, which the currency factor and the line groups' spread take with the part lines.
    virtual TDataSet *LabourLines();
    // What the shared labour rules read of this card; a card deriving from it names its own class.
    virtual SrvOrderLabourLines::TPage LabourPage();

    // The side panel "Бързи връзки" (SrvOrderQuickLinks.h, wired in uEdServiceOrderPanel.cpp): the invoiced
    // customer, the vehicle, the current part line and the current labour line, their figures and the screens their
    // items open. The current part line's stock figures are kept in prtQTYBGStore, prtQTYOrdered, prtQTYInvoiced,
    // prtReusableAtr, prtQTYServiceUsed (GetItemParams' figure 12) and prtExported.
    void FormCreate(TObject *Sender) override;
    void ibFloatItemClick(TObject *Sender, TInspectorPanel *AInspectorPanel, TInspectorItem *AInspectorItem) override;
    void GetPanelDetailsMaster() override;
    void GetPanelDetailsDetail() override;
    // What the side panel reads: this card, its part and labour lines and its class for the error log; a card
    // deriving from it gives its own.
    virtual SrvOrderQuickLinks::TCard QuickLinks();

    // The transfer of needed parts: the objects from the business group's setup, else from the dialog 10760.
    virtual void acTransferNeededQtyExecute(TObject *Sender);
    // Objects: [source id, source name, transit id, transit name]. Saves the order, sets each part line's
    // _CalculatedQty (what the store's free stock lacks, at most the line's base quantity), saves again and has the
    // server write the transfer, which then opens.
    virtual void CallTransferForNeededQtys(const Variant &Objects);
    // A new transfer (10411, unsaved) of the free quantities of the user's store to the object chosen in 10760.
    virtual void acGenerateTransferWithFreeQtyExecute(TObject *Sender);
    // A saved part line deleted: its code is kept for the correcting transfer of the next successful save.
    void cdsDetailBeforeDelete(TDataSet *DataSet) override;
    // The correcting transfer after a successful save (see above); true when nothing is left to correct.
    virtual bool CorrectTransfer();
    // "Импорт бои": the paint-mixing driver's file of the order into its part lines, after the options dialog
    // (TfPaintsSumQty); unsaved changes are saved first when the user agrees. The file goes once the order is saved.
    virtual void acGetPaintsMIXExecute(TObject *Sender);
    // "Вътрешни поръчки": the inner orders of this order (11470), a new one taking the order, its customer and vehicle.
    virtual void acShowInnerOrderExecute(TObject *Sender);
    // The worksheet of the current line (2340), restricted to it, with the order, the line, the order type's (else
    // the bill-to customer's) general and the order's VAT business posting group for new rows; while the lines hold
    // unsaved changes only err_ServiceOrderSubLine is said.
    virtual void acShowSubDetailExecute(TObject *Sender);
    // The transfers written for the order (11750, the parameter Doc_Id the order).
    virtual void acGetTransferInformationExecute(TObject *Sender);
    // "История на артикули и услуги": the history of the order's lines (11460, filtered on the order and its
    // company): the parts and labour of the other posted orders of its vehicle.
    CORVAN_DECLARED(TAction, acShowItemsHistory);
    virtual void acShowItemsHistoryExecute(TObject *Sender);
    // A part line's (LinesDscrOnChange) or a labour line's (LinesDscrSvrOnChange) group text emptied: the line leaves
    // its group (LinesDscr_id emptied) and keeps its last discount; a text typed changes nothing.
    virtual void LinesDscrOnChange(TField *Sender);
    virtual void LinesDscrSvrOnChange(TField *Sender);
    // "..." at the complaint: the complaint templates (2560) chosen, one or several, their texts added to the
    // complaint after "; " (or as it, when it was empty).
    virtual void acLoadComplainExecute(TObject *Sender);
    // "Добави пакети": the package chooser (4450) for the saved order, whose server adds the packages' items as part
    // lines (usp_AddPackageToDoc, type 1) and recalculates it; unsaved changes are refused first.
    virtual void acAddPackageExecute(TObject *Sender);
    // "Генериране на авансово плащане": a new advance payment (11051) filled from the order by the company's one copy
    // template from this screen to it (none or several: the three-part message, nothing opened), the order's number
    // on its line, left unsaved for the user and no longer the order's.
    virtual void acGenerateAdvancePaymentExecute(TObject *Sender);
    // The advances offered are the bill-to customer's (else the customer's).
    QString AdvanceContragentId() override;
    // The complaint templates chosen while their chooser is open; advances chosen on an order with a currency factor
    // of 0 are refused with nothing written; any other choice is the base's.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    // Whether CodeOnChange runs for the item's choice, the line filled (the code's own change comes first).
    bool CodeChosen() const { return m_codeChosen; }
    // Whether a correcting transfer waits for the next successful save.
    bool TransferToCorrect() const { return m_correctTransfer; }

private:
    void leaveGroupWhenCleared(TField *Sender);
    // The lines read again: the trade base empties its second section, which here is the vehicle's: the vehicle is
    // shown again and the part line's section emptied.
    void panelLinesRead();
    void post(bool Print);
    bool postingDateToday();
    bool workFinished();
    // Fills a labour line from its service's card; false when the company has no such service.
    bool fillLabourLine(const QString &Code);
    // The norm hours of the labour line's service for the vehicle's make and model (query 959), when there are
    // any: its Norm and Quantity, the line's amounts following.
    void takeNormHours(TDataSet *Line);
    // The norm of the labour line's service for the order's vehicle class and the line's damage level
    // (N_ServiceOperations) as its quantity; nothing without a vehicle class.
    void takeDamageLevelNorm(TDataSet *Line);
    void labourNorms(TDataSet *Line);
    // Whether the order shown has lines of its own.
    bool ownLines();
    // Whether the order shown has labour lines of its own.
    bool ownLabour();
    // The customer invoiced into the order's own lines, parts then the labour page's: their posting groups and VAT,
    // and with RePrice their prices for him.
    void linesForCustomer(bool RePrice);
    // The hours as the line's quantity (and base quantity), its amounts following.
    void setHours(TDataSet *Line, double Hours);
    // The current part line priced at its item's cost; false (unchanged) without an item, a cost or a factor.
    bool priceLineAtCost();
    // A part line of an order sold at cost after a change of its item, quantity or unit: at its item's cost, else
    // at its own price, its base quantity and amounts following.
    void lineAtCost();
    bool m_codeChosen = false;   // CodeOnChange runs for the item's choice (the code's own change came first)
    QHash<TField *, TFieldNotifyEvent> m_bound;
    int m_lastLineNo = 0;
    bool m_posting = false;
    bool m_inInvoicedRule = false;
    bool m_loadingCheck = false;
    // The complaint templates' chooser is open: its choice goes into the complaint.
    bool m_complainSelection = false;
    // A saved part line was cut or changed since the last correcting transfer; the codes of the cut ones.
    bool m_correctTransfer = false;
    bool m_inTransfer = false;
    QStringList m_itemsToTransfer;
    void noteSavedPartChange(TDataSet *Line, TField *Changed = nullptr);
    // The screen a RequestForm just opened with this card as its caller: the newest such screen that was not open
    // before the call (Before, taken by OpenScreens() just ahead of it), so that a card the caller opened earlier and
    // that still keeps it as its caller (the needed parts' transfer) never takes what is meant for the new one.
    IBaseIntf *openedByMe(TCustomForm **Form = nullptr, const QSet<TCustomForm *> &Before = {});
    static QSet<TCustomForm *> OpenScreens();
    // The order's last save on the server (C_Datetime and C_User_Id) when this card read it.
    QString m_readStamp;
    // The order number a paint-mixing import wrote lines into (its file waits for the save), and the card's number.
    QString m_importedInto;
    QString orderNumber() const;
    QString serverStamp();
};
