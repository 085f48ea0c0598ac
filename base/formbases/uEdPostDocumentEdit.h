// TfEdPostDocumentEdit (unit uEdPostDocumentEdit): the attribute editor of a posted document. The form registry
// creates it instead of a screen's own class when that screen's FormID is requested with so_EditPostDocument, and
// calls CreateMasterComponents first: the header editors are built at run time from the field descriptions of the
// FormID's dataset 0, so one class serves every kind of posted document. The screen has three datasets (header,
// first lines, second lines) opened with the FormID's queries 0, 1 and 2. A changed contragent is written by the
// server's usp_ChangePostDocContragent in a transaction before the header is saved; a refusal rolls it back and
// saves nothing.
#pragma once

#include "base/formbases/BaseEditDocument.h"
#include "base/forms/PostDocumentEditIntf.h"

class TAdvPanel;
class TField;

class STEMWERK_API TfEdPostDocumentEdit : public TfBaseEditDocument, public IPostDocumentEditIntf {
public:
    using TfBaseEditDocument::TfBaseEditDocument;

    CORVAN_DECLARED(TAdvPanel, sbMainData);
    CORVAN_DECLARED(TTabSheet, pDetailSvrPanel);
    CORVAN_DECLARED(TwwDBGrid, dbgDetailSvr);
    CORVAN_DECLARED(TDataSource, dsDetail2);
    CORVAN_DECLARED(TIncClientDataSet, cdsDetail2);

    // Builds a label and a data-aware editor on sbMainData for every visible field of the FormID's header
    // query, two to a row: a combo box ("dbcb", type 1), a check box storing "1"/"0" ("dbcb", type 4) or an edit
    // box ("dbe"), 102 pixels right of its label. A field list the server does not give builds nothing; a
    // failure is logged and keeps what was built.
    void CreateMasterComponents(int Form_Id) override;

    void FormCreate(TObject *Sender) override;
    // The root's step; the header's Contragent_Id marks the contragent changed when it changes.
    void AttachDynamicEvents(TDataSet *DS) override;
    // A changed contragent goes through usp_ChangePostDocContragent in a transaction (committed on the answer 0,
    // else err_ChangeDocContragent and a rollback), then the document base's save; any failure rolls back and is
    // logged.
    void acSaveExecute(TObject *Sender) override;
    virtual void ContragentFieldOnChange(TField *Sender);

    // The header's Contragent_Id was changed in this screen.
    bool ContragentChanged() const { return bChangeContragent; }
    // The kind code the server's procedure takes: 3 for DocumentType 3, 2 for any other, 20 without the field.
    static int ContragentKindCode(TDataSet *Master);

private:
    bool bChangeContragent = false;
};
