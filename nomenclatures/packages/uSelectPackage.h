// The package dialog (FormID 4450): the company's packages, each with a quantity to add typed in the grid, and the
// lines of the current package in the collapsible panel "Редове". "Добави" sends each package with a quantity
// above 0 to the server (usp_AddPackageToDoc) for the document whose id the caller gave as default value 0 ("Id"),
// of the kind in default value 1 ("DocumentType": 0 a sale document, 1 a service order), reports each package's
// outcome in one message, asks the caller to refresh and closes. Opened without a document (from the menu),
// "Добави" is off.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class LEXICOR_API TfSelectPackage : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfSelectPackage() override;

    virtual void QtyToAddOnChange(TField *Sender);
    void AttachDynamicEvents(TDataSet *DS) override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;
    void FormShow(TObject *Sender) override;
    void dbgMasterColEnter(TObject *Sender) override;
    void btnOKClick(TObject *Sender) override;
    void acShowCardExecute(TObject *Sender) override {}

    // The report the last "Добави" showed, one line per package sent.
    QString pblLastReport;

private:
    // The id of the document the caller gave as default value 0 ("Id"); empty when opened without one.
    QString documentId() const;
};
