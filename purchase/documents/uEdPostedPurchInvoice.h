// The posted purchase invoice card (FormID 10021): the header and lines of one purchase invoice or debit memo the
// server posted, read only. "Анулиране" (with the annulment right) asks for the date and reason of the annulment and
// whether the journals' payments of the invoice are annulled with it, and has the server annul it (AnnulDocument);
// the card and its caller then show it annulled. The line menu's "Разпределение на доп. разход" lists the posted
// shares of the current item charge line (10620). The chain of related documents and the editing of the attributes
// that may change after posting come from the posted-document base.
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseEditPostedDocument.h"

class EMPTORA_API TfEdPostedPurchInvoice : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;

    CORVAN_DECLARED(TAction, acAnnul);
    CORVAN_DECLARED(TAction, acItemChargeAssigned);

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
};
