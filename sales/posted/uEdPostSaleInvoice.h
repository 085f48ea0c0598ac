// The posted sale invoice card (FormID 10121): one invoice the server posted, read only, its header on four pages
// ("Общи данни", "Финансови данни", "Други данни", "Външна търговия") and its lines in the grid. Its document menu
// annuls the invoice ("Анулиране на документ") or annuls it and re-creates it as an editable sale invoice
// ("Анулиране и преиздаване", the screen lcAnnulAndNewFormId) that the user corrects and posts again. The
// annulments run on the server (AnnulDocument, AnnulGlobalDoc for a global invoice); the re-creation is the stored
// procedure sAnnulAndNewInvoice, and a re-created invoice whose old one the server then refuses to annul is deleted
// again, so that no orphan is left.
#pragma once

#include "base/formbases/BaseEditPostedDocument.h"
#include "sales/VendaraExport.h"

class TComboBox;

class VENDARA_API TfEdPostSaleInvoice : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;

    CORVAN_DECLARED(TAction, acAnnulAndNew);
    CORVAN_DECLARED(TAction, acShowCurrencyFactor);
    CORVAN_DECLARED(TMenuItem, miAnnulAndNew);
    CORVAN_DECLARED(TComboBox, cbxLedgerSubjectType);

    // The screen that shows the re-created invoice (the sale invoice's card here; a derived card sets its own
    // after the inherited FormShow) and the stored procedure that re-creates it (the text of
    // proc_AnnulAndNewInvoice, else usp_AnnulAndNewInvoice; read once per card).
    int lcAnnulAndNewFormId = 10111;
    QString sAnnulAndNewInvoice;

    void FormCreate(TObject *Sender) override;
    // The posted base's step, then the ledger descriptions of N_LedgerSubjectTypes in the combo box, the invoice's
    // own shown and chosen; at the first show the header pages are laid out in columns that fit a 1280-wide window
    // (the rate buttons beside their currencies, the ledger description as the last line of its page).
    void FormShow(TObject *Sender) override;
    // Drops down the menus of the "Документ" and "Ред" buttons.
    virtual void PopUpButtonClick(TObject *Sender) { TfBaseEditPostedDocument::PopUpButtonClick(Sender); }

    // [0, 0]: sale side, invoice.
    void GetDocumentInfo(Variant &Info) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override;
    void CustomUpdateActionState() override;

    // The annulment: the base's right check; for an invoice not annulled the annul dialog (the posting date, an
    // empty reason), the question que_AnnulDocument, the payment-journal question of a non-cash invoice, then the
    // server's annulment (AnnulDocument kind 1, or AnnulGlobalDoc kind 2 for a global invoice), the change dialog
    // of a cash invoice and a refresh. The card closes once the dialog has been shown, whatever the outcome.
    void acAnnulDocumentExecute(TObject *Sender) override;
    // The annulment with re-creation (see the class comment); the card stays open with the annulled invoice.
    virtual void acAnnulAndNewExecute(TObject *Sender);
    // Off for a global invoice.
    virtual void acAnnulAndNewUpdate(TObject *Sender);
    // The document's currency and its rate, as a message.
    virtual void acShowCurrencyFactorExecute(TObject *Sender);
    // Called after a successful annulment of an invoice that is not global, with its Id; AndNew after a
    // re-creation. Nothing here: a hook for derived cards.
    virtual void AfterAnnulDocument(const QString &Id, bool AndNew) {}

    // Whether the invoice's payment-journal entries are annulled with it: 0 unless the invoice has exactly one
    // contragent entry whose applications (payments applied to it) sum above 0, else the user's answer to
    // que_ToAnnulPaymentJurnal (Yes 1, No 0).
    int PaymentJournalQuestion(const QString &Id);
    // The cash-refund dialog with both amounts set to Amount.
    void ShowChangeDialog(double Amount);

private:
    bool FColumnsLaid = false;   // the header pages laid out in columns (once, at the first show)
    bool deleteRecreated(const QString &NewId);
};
