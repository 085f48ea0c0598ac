// The sub-document type choice (FormID 10770): a small modal dialog in which the user picks one sub-type (a row of
// N_SubDocument of the session's company) of the document kind the opener names, for the document it is about to
// make. The opener hands the kind over as the custom parameter of the dialog parameters: its first decimal digit is
// the sub-types' DocumentType, its second (a number of 10 or more) their SaleOrPurchase, else the sale side (0);
// further digits are not read. OK with a sub-type chosen answers [Id, Code] in the opener's result variable; Cancel,
// or OK over an empty list, leaves it untouched.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/uBaseHintDialog.h"

#include <memory>
#include <vector>

class TComboBox;
class TGroupBox;
class TIdStore;
class TLabel;

class VENDARA_API TfSelectSubDocumentType : public TfBaseHintDialog {
public:
    explicit TfSelectSubDocumentType(TComponent *AOwner);
    ~TfSelectSubDocumentType() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TGroupBox, gbSubDocuments);
    CORVAN_DECLARED(TLabel, lblSubDocumentType);
    CORVAN_DECLARED(TComboBox, cboxSubDocumentType);

    // The kind code read as [DocumentType, SaleOrPurchase] texts.
    static void DocumentKind(int Code, QString &DocumentType, QString &SaleOrPurchase);
    // Fills the list with the company's sub-types of the kind (by code, "Code - Name" each) and selects the first.
    virtual void LoadSubDocumentTypeValues();
    // OK with an item chosen: [Id, Code] of the item into the opener's result variable.
    void SetResultValues() override;
    void FormShow(TObject *Sender) override;

private:
    std::vector<std::unique_ptr<TIdStore>> m_items;
};
