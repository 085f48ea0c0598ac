// VAT protocols (margin scheme, FormID 887 open, 888 posted; tables D_VATProtocol and D_VATProtocolLine): the
// protocol of a purchase invoice with its lines, its purchase and sale values with VAT, the margin and the VAT the
// margin holds at the rate of its VAT posting groups. The open protocol keeps the margin and its VAT in step with
// every edit, numbers its lines and posts on the server (PostProtocol); the posted one is read-only and annuls
// (AnnulProtocol). The server refuses a protocol dated on or before the closed day, an annulment too; the screens
// show the refusal.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/formbases/BaseEditDocument.h"
#include "base/formbases/BaseEditPostedDocument.h"

#include <functional>

class LEDGERON_API TfEdProtocol : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;
    ~TfEdProtocol() override;
    void FormCreate(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    bool DoRecalcDocument() override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    virtual void cdsDetailAfterPost(TDataSet *DataSet);
    virtual void FieldVATPostingGroupOnChange(TField *Sender);
    void cdsMasterTotalVATOnChange(TField *Sender);
    // The post button drops down its menu: post, post and print.
    virtual void btnPostClick(TObject *Sender);

private:
    // Posts the header's protocol; the server's answer (>= 0 posted), its refusal in *Why.
    int post(QString *Why);
};

class LEDGERON_API TfEdPostProtocol : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    ~TfEdPostProtocol() override;
    void FormCreate(TObject *Sender) override;
    void acAnnulDocumentExecute(TObject *Sender) override;
    // The annulment dialog's step, replaceable by tests: presets the date, answers OK with the reason and date.
    std::function<bool(QString &, TDateTime &)> AskAnnulment;
};
