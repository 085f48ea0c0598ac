// The dealer edition's service offer card (FormID 860231; its list is 860230): a workshop estimate with the work
// order's header, part and labour lines, priced by the same sale-line rules for the invoiced customer, but without
// transfers, posting, a check list or status tracking. It stands beside the work order card (both are the workshop's
// order card with the edition's rules), not under it.
//
// "Генерирай работна карта" (the document menu) turns the saved offer into a new work order on the server
// (usp_CopySrvOrderOfferToSrvOderVostrel, the procedure its message key names): of the open reception of the offer's
// customer and vehicle, else of a new reception whose number the server draws from the edition's series in the same
// unit of work; the new work order then opens (860051). The send button's caption follows OfferStatus.
#pragma once

#include "dealer/DealrixExport.h"
#include "service/orders/SrvOrderLabourLines.h"
#include "service/orders/SrvOrderQuickLinks.h"
#include "service/orders/uEdServiceOrder.h"
#include "dealer/workshop/WorkshopDmsSettings.h"

class TAdvGlowButton;

class DEALRIX_API TfEdServiceOrderOfferVostrel : public TfEdServiceOrder {
public:
    using TfEdServiceOrder::TfEdServiceOrder;
    ~TfEdServiceOrderOfferVostrel() override;

    CORVAN_DECLARED(TAction, acGenerateSrvOrder);
    CORVAN_DECLARED(TAdvGlowButton, btnSendToWEQWeb);
    // The labour lines are the workshop card's page "Услуги" (uEdServiceOrder.h); a labour code is the offer's own
    // rule (the service's line priced for the invoiced customer, the make and model's norm hours).
    void cdsDetailSvr_CodeOnChange(TField *Sender) override;
    SrvOrderLabourLines::TPage LabourPage() override;

    // [0, 0]: a sale document of the edition.
    void GetDocumentInfo(Variant &Info) override;
    // The invoiced customer (InvToContragent_Id) and its Bulstat; every other kind the base's.
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    // After a move of the header (and once it is read): the send button's caption by OfferStatus (c_btnSendToWEQWeb_0 for 0, else _1).
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    // The offer read again from the server, its send button's caption with it; with no lines the side panel's vehicle
    // filled again and its part line section emptied.
    void acRefreshExecute(TObject *Sender) override;
    // The indicator "!" of the vehicle's warning note (N_SrvItem_WarningNote), as on the work order card: shown
    // beside the registration number exactly while the offer's vehicle has a note, again after F5 and after a vehicle
    // is typed or chosen (its note read from N_SrvItem and said as information). Its click opens the note's panel
    // right of it and above it (below it where the page has no room above); "Затвори" hides the panel.
    CORVAN_DECLARED(TPanel, pWarnings);
    void ShowHideWarningIndication();
    void btnWarningsClick(TObject *Sender) override;
    // The vehicle chosen: the workshop's rule (its owner for a missing customer), then the vehicle's warning note
    // read into the header, whose rule follows.
    void SrvItemOnChange(TField *Sender) override;
    // The note changed: the indicator shown or hidden, and a note is said (information) on an offer the user sees.
    virtual void WarningNoteOnChange(TField *Sender);
    // An empty invoiced customer takes the offer's customer.
    void ContragentFieldOnChange(TField *Sender) override;
    // A part's code and quantity priced for the invoiced customer; no stock warning, no list of changed lines.
    void CodeOnChange(TField *Sender) override;
    void QuantityOnChange(TField *Sender) override;
    void MeasureOnChange(TField *Sender) override;
    // A labour code: its service's values, then the norm hours of the vehicle's make and model (query 959) as its
    // Norm and Quantity when there are any.
    void FieldOnChange(TField *Sender) override;
    // The order type's series of orders and of invoices.
    void ServiceOrderTypeOnChange(TField *Sender);
    // The sub-document's payment method; after the question every line re-priced (err_EmptySubDocument when the
    // sub-document cannot be read: nothing changes).
    void SubDocTypeFieldOnChange(TField *Sender) override;
    // A new invoiced customer: with part lines the question whether to re-price them, the payment method from the
    // customer, the customer filled when empty, the lines taking the customer's groups.
    void InvToContragentFieldOnChange(TField *Sender) override;
    // The offer shows no stock warning.
    bool CheckItemQty() { return true; }
    // Every line brought to the header's price basis, then recalculated (no line-group spread on an offer).
    bool DoRecalcDocument() override;
    // The document base's save: the offer writes no check list and moves no stock.
    bool CorrectTransfer() override { return true; }
    void acPostDocumentExecute(TObject *) override {}
    void acPostAndPrintDocumentExecute(TObject *) override {}
    // The side panel "Бързи връзки" (SrvOrderQuickLinks.h), laid out by CreateFloatingMenu when the card is made: the
    // customer invoiced (no advance payment on an offer), the vehicle, the current part line and the current labour
    // line, their figures and the screens their items open. The stock figures of the current part line are kept in
    // prtQTYBGStore, prtQTYOrdered, prtQTYInvoiced, prtReusableAtr, prtQTYServiceUsed and prtExported.
    virtual void CreateFloatingMenu();
    void ibFloatItemClick(TObject *Sender, TInspectorPanel *AInspectorPanel, TInspectorItem *AInspectorItem) override;
    void GetPanelDetailsMaster() override;
    void GetPanelDetailsDetail() override;
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    // What the side panel reads: this card, its lines (one dataset, labour lines of Type 3), the offer, and the class
    // named in the error log.
    virtual SrvOrderQuickLinks::TCard QuickLinks();
    // "Генерирай работна карта": after que_GenerateSrvOrder, the saved offer into a new work order, which opens.
    // An unsaved offer is refused (err_SaveFirst_VKLD) so that what is typed is neither lost nor left out. A missing
    // series (err_NoSerie_Id) or a refusal of the server (err_GenerateSrvOrderFromOffer and its reason) is said and
    // opens nothing. The offer is read again in every case.
    virtual void acGenerateSrvOrderExecute(TObject *Sender);

    // The workstation's section "DMS" read when the card is shown, as on the work order (WorkshopDmsSettings.h).
    const TStringList *DmsSettingsList() const { return slTemp.get(); }
    workshopdms::TSettings DmsSettings() const { return workshopdms::Of(slTemp.get()); }

private:
    std::unique_ptr<TStringList> slTemp;
    void repriceLines();
    void applyNormHours(TDataSet *Lines);
    void labourCodeChanged(TDataSet *Lines);
    void showSendCaption();
    void placeWarningIndicator();
};
