// The posted purchase invoice card (FormID 10021): the header and lines of one purchase invoice or debit memo the
// server posted, read only, on four pages (the document, its finance data, the other data and the foreign trade).
// "Анулиране на документ" (with the annulment right) asks for the date (the invoice's posting date offered) and
// reason of the annulment, for a confirmation and, when journal payments pay the invoice, whether they are annulled
// with it, and has the server annul it (AnnulDocument, or AnnulGlobalDoc for a global invoice); the card then closes.
// The line menu's "Разпределение на доп. разход" lists the posted shares of the current item charge line (10620).
// From "Документ" the invoice becomes a purchase credit memo (10181) or a payment of its vendor (1040) by the
// company's copy templates, the card handing itself over and closing; "Генериране на протокол" asks the server for
// the invoice's purchase protocol (11001); the "$" buttons show the invoice's currency rate without changing it;
// "Описание ДДС дневник" lists the ledger subject types with the invoice's own shown. The chain of related documents
// and the editing of the attributes that may change after posting come from the posted-document base.
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseEditPostedDocument.h"

class TButton;
class TComboBox;
class TPopupMenu;

class EMPTORA_API TfEdPostedPurchInvoice : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;

    CORVAN_DECLARED(TAction, acItemChargeAssigned);
    CORVAN_DECLARED(TAction, acGenerateCrMemo);
    CORVAN_DECLARED(TAction, acGeneratePayment);
    CORVAN_DECLARED(TAction, acGeneratePurchProtocol);
    CORVAN_DECLARED(TAction, acShowCurrencyFactor);
    CORVAN_DECLARED(TButton, btnCurrRate);
    CORVAN_DECLARED(TButton, btnCurrRate2);
    CORVAN_DECLARED(TPopupMenu, pupFunctions);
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
    // The annulment: refused without the annulment right (the base's message); nothing for an invoice annulled
    // already. Otherwise the dialog TfEdAnnulDocument (the posting date, an empty reason), que_AnnulDocument, the
    // payments' question when the invoice's vendor entry has payments applied (que_ToAnnulPaymentJurnal: Yes annuls
    // them with it) and the server's annulment: AnnulDocument kind 0, or AnnulGlobalDoc kind 0 for a global invoice.
    // The cash back is offered in the change dialog when the local settings ask for it. A refusal of the server is
    // shown with its reason and changes nothing. Once the dialog has been shown the card closes, its caller read
    // again.
    void acAnnulDocumentExecute(TObject *Sender) override;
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
    // 1 when the journals' payments of the invoice are annulled with it, 0 when not (also when none pays it).
    int PaymentJournalQuestion(const QString &Id);
    void ShowChangeDialog(double Amount);
};
