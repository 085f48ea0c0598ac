// The posted service orders: their list (FormID 10490), whose card is 10491, and the card of one posted order, read
// only: its header (how it was finished, the invoice it made, its payments) and lines. "Анулиране" (with the annul
// right) asks for the date and reason and has the server annul the order with what its posting made
// (AnnulServiceOrder); the card and its caller then show it annulled.
#pragma once

#include "base/formbases/BaseBrowseDocument.h"
#include "base/formbases/BaseEditPostedDocument.h"
#include "service/AtelixExport.h"

class TPopupMenu;
class TAdvStringGrid;

class ATELIX_API TfBrPostSrvItemOrder : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;
    ~TfBrPostSrvItemOrder() override;
    // [2, 0]: the workshop's side, a posted order.
    void GetDocumentInfo(Variant &Info) override;

    CORVAN_DECLARED(TPopupMenu, pmFunction);
    CORVAN_DECLARED(TAction, acGenerateNewServiceOrder);
    virtual void btnFuncionsClick(TObject *Sender);
    // "Копирай в нова сервизна поръчка": asked first (que_GenerateNewServiceOrder); the server copies the current
    // posted order into a new open one (usp_CopyInvoicedSrvOrderToNewSrvOder) under an id made here, whose card then
    // opens; a refusal says err_CopySrvLinesDescriptins and opens nothing.
    virtual void acGenerateNewServiceOrderExecute(TObject *Sender);
};

class ATELIX_API TfEdPostSrvItemOrder : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    ~TfEdPostSrvItemOrder() override;

    CORVAN_DECLARED(TAction, acAnnul);
    CORVAN_DECLARED(TAction, acShowInnerOrder);
    CORVAN_DECLARED(TAction, acGenerateSale);
    CORVAN_DECLARED(TAction, acShowItemsHistory);
    CORVAN_DECLARED(TAdvStringGrid, dbgCheck);

    virtual void FormShow(TObject *Sender);
    void acRefreshExecute(TObject *Sender) override;
    // The vehicle check list of the order, read only (empty: only the sheet's labels).
    void LoadCheckList();
    // "Генериране на продажба": a new sale invoice (10111) filled from this order by the company's one copy template
    // 10491 -> 10111; none or several: the three-part message and nothing opens. The card then closes.
    virtual void miGenerateSaleClick(TObject *Sender);
    // "История на артикули и услуги": the history of the order's lines (11460).
    virtual void acShowItemsHistoryExecute(TObject *Sender);
    bool prvLoadingCheckData = false;

    virtual void PopUpButtonClick(TObject *Sender) { TfBaseEditPostedDocument::PopUpButtonClick(Sender); }
    void GetDocumentInfo(Variant &Info) override;
    void CustomUpdateActionState() override;
    // Refused without the annul right or for an annulled order; otherwise the annulment dialog (today, an empty
    // reason) and, confirmed with a reason, AnnulServiceOrder on the server. A refusal is shown and changes nothing.
    virtual void acAnnulExecute(TObject *Sender);
    // "Вътрешни поръчки": the list of the order's inner orders (11480).
    virtual void acShowInnerOrderExecute(TObject *Sender);
    // The details of the current line (2370), restricted to the line.
    virtual void miDetailLinesClick(TObject *Sender);
    // The server's annulment of the current order; true when done (a refusal is shown and logged).
    bool AnnulCurrent(const QString &Reason, TDateTime AnnulDate);
};
