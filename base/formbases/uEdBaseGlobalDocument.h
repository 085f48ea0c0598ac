// TfEdBaseGlobalDocument (unit uEdBaseGlobalDocument): the card of a global document, one document (a summary invoice
// or credit memo) made of lines taken from several source documents of one contragent. A line taken from a source
// remembers its source line in SrcLine_Id: its Code, Description and Quantity stay read-only and it is not deleted
// from the lines grid (the whole source goes through acDeleteLinesFromDocs). A new line takes the header's posting
// groups and business group and is numbered from the aggregate "Agg_Line_No" when the lines define it. The header's
// sub-type brings its numbering series and payment method; its contragent brings the payment method when none is
// set, and every line follows the contragent's posting groups, VAT setup and price basis. A posted global document
// (GlobDocIsPosted = 1) is shown read-only. Choosing the sources (acChooseDocuments) and taking one out
// (acDeleteLinesFromDocs) open the posted-document picker in the descendants.
#pragma once

#include "base/formbases/BaseEditDocument.h"

class STEMWERK_API TfEdBaseGlobalDocument : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;

    CORVAN_DECLARED(TAction, acChooseDocuments);
    CORVAN_DECLARED(TAction, acDeleteLinesFromDocs);
    CORVAN_DECLARED(TMenuItem, miChooseDocs);
    CORVAN_DECLARED(TMenuItem, miDelDocLines);

    // The source documents' two commands are put at the top of the document's menu.
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    // A new document is recalculated and saved; the form closes in every case.
    void btnOkClick(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterScroll(TDataSet *DataSet) override;
    // A line taken from a source is refused with err_DeleteGlobalDetailRows (shown, then raised).
    void acDeleteRecordExecute(TObject *Sender) override;
    // Nothing here; descendants open the picker of the source documents after it.
    virtual void acChooseDocumentsExecute(TObject *Sender) {}
    // Refresh, recalculation and save after the sources were taken out on the server.
    virtual void acDeleteLinesFromDocsExecute(TObject *Sender);

    virtual void SubDocTypeFieldOnChange(TField *Field);
    virtual void ContragentFieldOnChange(TField *Field);
    // False exactly when the lines grid has the focus and the current line came from a source.
    virtual bool CheckCanDeleteRecord();
    // The contragent's identification number before posting (shared with the global documents' list).
    virtual bool CheckCanPostDoc();
};

// The identification check of a global document's header before posting: the identification and VAT-ledger fields
// must exist; a document in the VAT ledger with an invalid number is posted only when the user says so.
STEMWERK_API bool CheckGlobalDocCanPost(TfBase *Screen, const QString &ProcName);
