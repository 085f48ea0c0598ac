// The posted purchase invoice card (FormID 10021): the header and lines of one purchase invoice or debit memo the
// server posted, read only. "Анулиране" (with the annulment right) asks for the date and reason of the annulment and
// whether the journals' payments of the invoice are annulled with it, and has the server annul it (AnnulDocument);
// the card and its caller then show it annulled. The line menu's "Разпределение на доп. разход" lists the posted
// shares of the current item charge line (10620). From "Документ" the invoice becomes a purchase credit memo
// (10181) or a payment of its vendor (1040) by the company's copy templates, the card handing itself over and
// closing; "Генериране на протокол" asks the server for the invoice's purchase protocol (11001); the "$" buttons show
// the invoice's currency rate without changing it; "Описание ДДС дневник" lists the ledger subject types with the
// invoice's own shown. The chain of related documents and the editing of the attributes that may change after
// posting come from the posted-document base.
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseEditPostedDocument.h"

class TButton;
class TComboBox;

class EMPTORA_API TfEdPostedPurchInvoice : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;

    CORVAN_DECLARED(TAction, acAnnul);
    CORVAN_DECLARED(TAction, acItemChargeAssigned);
    CORVAN_DECLARED(TAction, acGenerateCrMemo);
    CORVAN_DECLARED(TAction, acGeneratePayment);
    CORVAN_DECLARED(TAction, acGeneratePurchProtocol);
    CORVAN_DECLARED(TAction, acShowCurrencyFactor);
    CORVAN_DECLARED(TButton, btnCurrRate);
    CORVAN_DECLARED(TComboBox, cbxLedgerSubjectType);

    // The purchase side's invoice (pblSaleOrPurchase 1, pblDocType 0); its attachments are filed under kind 6.
    void FormCreate(TObject *Sender) override;
    // The posted base's step; the credit memo only for an invoice in force that is no global invoice; the ledger
    // subject types listed; the rate button beside the currency.
    void FormShow(TObject *Sender) override;
    // Handed over to the payment journal, the card only keeps its settings and goes (the journal is not sent back
    // to the card's caller); otherwise the base's close.
    void FormClose(TObject *Sender, TCloseAction &Action) override;

    virtual void PopUpButtonClick(TObject *Sender) { TfBaseEditPostedDocument::PopUpButtonClick(Sender); }
    // [1, 0]: purchase side, invoice.
    void GetDocumentInfo(Variant &Info) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override { return QStringLiteral("2"); }
    void CustomUpdateActionState() override;
    // The annulment: refused without the annulment right or for an invoice annulled already; otherwise the dialog
    // TfEdAnnulDocument (today's date, an empty reason) and, confirmed with a reason, AnnulDocument on the server,
    // the journals' payments annulled with it when the user says so. A refusal of the server is shown with its reason
    // and changes nothing.
    virtual void acAnnulExecute(TObject *Sender);
    // The posted shares of the current line's item charge (Type 3) in this invoice, read only (10620, this card its
    // caller); another line says inf_SelectPostItemCharge.
    virtual void acItemChargeAssignedExecute(TObject *Sender);
    // A purchase credit memo (10181) of this invoice by the copy template 10021 -> 10181; the card closes.
    virtual void acGenerateCrMemoExecute(TObject *Sender);
    // A payment of what is left of the invoice (1040, by the copy template 10021 -> 1040); the card closes and the
    // journal comes to the front.
    virtual void acGeneratePaymentExecute(TObject *Sender);
    // On while something of the invoice is left to pay (Remaining above 0 at 2 decimals).
    virtual void acGeneratePaymentUpdate(TObject *Sender);
    // The invoice's purchase protocol from the server (usp_CreatePurchaseProtocol, or the routine its message key
    // names), opened in 11001; a refusal is said with the server's reason and nothing opens. The card stays open.
    virtual void acGeneratePurchProtocolExecute(TObject *Sender);
    // The invoice's rate (its CURRENCYFACTOR, else the day's rate of its currency on its date) in the rate dialog,
    // read only; nothing is written back.
    virtual void acShowCurrencyFactorExecute(TObject *Sender);

private:
    bool prvCalledBuffer = false;   // handed over to the payment journal and closing
    bool FRateButtonPlaced = false;
};
