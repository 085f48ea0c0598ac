// TfBaseEditPostedDocument (unit uBaseEditPostedDocument): the base of every posted-document screen. The server
// has booked the document, so the header and lines are shown read-only: insert, delete and posting do nothing,
// the screen never counts as modified and closing it never asks to save. It offers two commands on the
// "Документ" menu: the chain of related documents (screen 2050, opened with the document's identity as default
// values) and the editing of the attributes that may still change after posting (the same FormID opened with
// so_EditPostDocument, which the form registry serves with TfEdPostDocumentEdit).
#pragma once

#include "base/formbases/BaseEditDocument.h"
#include "platform/rtl/DateUtils.h"

#include <functional>

class TCustomComboBox;
class TCustomForm;

class STEMWERK_API TfBaseEditPostedDocument : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;

    // The FormID of the document chain screen.
    static constexpr int NavigateDocFormId = 2050;

    CORVAN_DECLARED(TAction, acNavigateDoc);
    CORVAN_DECLARED(TAction, acEditPostDoc);
    CORVAN_DECLARED(TMenuItem, N1);
    CORVAN_DECLARED(TMenuItem, miEditPostDoc);

    // The master's step, then every dataset of pblUsedCDS is made read-only.
    void FormShow(TObject *Sender) override;
    // The document base's step, then edit on, insert and delete off.
    void CustomUpdateActionState() override;
    // Never modified: the root's checks never permit a change.
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override { return false; }
    void acInsertRecordExecute(TObject *Sender) override {}
    void acDeleteRecordExecute(TObject *Sender) override {}
    // Passes to TfBaseEdit's step.
    void acEditRecordExecute(TObject *Sender) override;
    // Posting a posted document does nothing.
    void acPostDocumentExecute(TObject *Sender) override {}
    void acPostAndPrintDocumentExecute(TObject *Sender) override {}
    // Opens screen 2050 with the default values of NavigateDefaultValues; err_DocumentTypeNotDefined when the
    // document type is not known.
    virtual void acNavigateDocExecute(TObject *Sender);
    // Opens this FormID with so_EditPostDocument under the filter this screen shows; raises
    // err_EditPropsRightNotAllowed without the attribute-editing right.
    virtual void acEditPostDocExecute(TObject *Sender);

    // The default values with which the chain opens, all of dataset 0: "Id", "DocumentNo", "DocumentDate",
    // "SaleOrPurchase" and "DocType" (from GetDocumentInfo), then, as the header has them, the applied-to
    // document ("AppliesToDocID", or "AppliesToDoc_ID" from AppliesToDoc_Id), "AppliesToDoc_Type" and
    // "Contragent_Id"; an entry below the last one present whose field is missing stays empty. False (and the
    // error shown) when GetDocumentInfo gives no array.
    bool NavigateDefaultValues(TDefaultValues &Values);

protected:
    // The annulment of the posted cards that have one, AnnulledField naming the header's annulment flag.
    // Allowed with the annulment right on a document not annulled yet.
    bool AnnulAllowed(const QString &AnnulledField);
    // The command: raises err_AnnullNotAllowed without the annulment right; err_DocumentIsAnnulled for a document
    // already annulled; otherwise the dialog TfEdAnnulDocument (today's date, an empty reason), an empty reason
    // refused (err_EmptyAnnulReason). Annul makes the server's call (see AnnulAnswered); done, the card says
    // "Документ № N е анулиран.", reads itself again and has its caller read again.
    void RunAnnulment(const QString &AnnulledField, const std::function<bool(const QString &, TDateTime)> &Annul);
    // The server's answer to an annulment: true when done; else err_AnnulDocument with the reason (Why, or the
    // failure's own text) shown and logged under Where, nothing changed.
    bool AnnulAnswered(int Answer, const QString &Why, const char *Where);
    // The text of a failure as the user reads it.
    static QString FailureText(const std::exception &E);

    // A follow-up document made from this one by the company's copy template from this screen to TargetFormId: the
    // target screen opens (this card its caller, Defaults its default values), is filled from this document
    // (ProcessCopyData) and let go of this card; BeforeClose runs, this card closes and the new screen comes to the
    // front. No template, or more than one: err_NotFountCopyTemplate with err_NoUniqueRecord is said and raised. The
    // new screen, or nullptr when none opened.
    TCustomForm *OpenFollowUpDocument(int TargetFormId, const TDefaultValues &Defaults,
                                      const std::function<void()> &BeforeClose = {});
    // The ledger-subject list: Combo gets every Id of N_LedgerSubjectTypes, in the order read, and shows the
    // header's LedgerSubjectType (its item chosen when there is one); left empty when the table gives none.
    void FillLedgerSubjectTypes(TCustomComboBox *Combo);

    // Document type and sale-or-purchase kind, for descendants; the base neither sets nor reads them.
    int pblDocType = 0;
    int pblSaleOrPurchase = 0;
};
