// The posted sale invoice card (FormID 10121): the header and lines of one invoice the server posted, read only.
// "Анулиране" (with the annulment right) asks for the date and reason of the annulment and has the server annul
// the invoice (AnnulDocument); the card and its caller then show the invoice as annulled. The chain of related
// documents and the editing of the attributes that may change after posting come from the posted-document base.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseEditPostedDocument.h"

class VENDARA_API TfEdPostedSale : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;

    CORVAN_DECLARED(TAction, acAnnul);

    // Drops down the menu of the document base's "Документ" and "Ред" buttons (the base's own declaration binds
    // them to this name, which the base's handler table does not list yet): the root screen's drop-down.
    virtual void PopUpButtonClick(TObject *Sender) { TfBaseEditPostedDocument::PopUpButtonClick(Sender); }
    // [0, 0]: sale side, invoice.
    void GetDocumentInfo(Variant &Info) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override;
    void CustomUpdateActionState() override;
    // The annulment: refused without the annulment right or for an invoice already annulled; otherwise the dialog
    // TfEdAnnulDocument (today's date, an empty reason) and, confirmed with a reason, AnnulDocument on the server.
    // A refusal of the server is shown with its reason and changes nothing.
    virtual void acAnnulExecute(TObject *Sender);
    // The server's annulment of the current invoice; true when done (a refusal is shown and logged).
    bool AnnulCurrent(const QString &Reason, TDateTime AnnulDate);
};
