// The write-off protocol (FormID 631) and the posted protocol (633). The protocol's lines carry an item, a quantity,
// a unit cost and the VAT rate of their VAT posting groups; the card keeps each line's value (Quantity x UnitCost)
// and VAT up to date while the user types, works the header's totals out per VAT rate when the document is saved or
// a line deleted (the VAT of each rate on the rate's summed value), draws the number from the header's series at the
// first save, and posts on the server (PostCondemnProtocol). The header's posting groups go to every line.
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseEditDocument.h"
#include "base/formbases/BaseEditPostedDocument.h"

class TField;

class STOCKVANE_API TfEdCondemnProtocol : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;
    ~TfEdCondemnProtocol() override;

    CORVAN_DECLARED(TAdvGlowButton, btnPost);
    CORVAN_DECLARED(TPopupMenu, popPost);

    // Set while the header's posting groups are copied to the lines.
    bool pInTranseringBusPostGrouips = false;

    virtual void QuantityOnChange(TField *Sender);
    virtual void UnitCostOnChange(TField *Sender);
    virtual void TotalValueOnChange(TField *Sender);
    virtual void VATBusPostGroup_IdOnChange(TField *Sender);
    virtual void GenBusPostGroup_IdOnChange(TField *Sender);
    virtual void Item_IdOnChange(TField *Sender);
    virtual void VATPercentOnChange(TField *Sender);
    virtual void VATBusPostGroup_IdOnChangeDetail(TField *Sender);
    virtual void VATProdPostGroup_IdOnChangeDetail(TField *Sender);
    // The current line's value and VAT.
    virtual void CalcTotalAmounts();
    virtual void UpdateVATAmounts();
    // The header's posting groups on every line.
    virtual void TransferBusPostGroups();
    // The current line's VAT rate from the VAT posting setup of its groups (kept when none or several rows match).
    virtual void TakeVATPercent();

    // The three totals' labels are bold.
    void AfterConstruction() override;
    void AttachDynamicEvents(TDataSet *DS) override;
    bool DoRecalcDocument() override;
    void acSaveExecute(TObject *Sender) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterDelete(TDataSet *DataSet) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;

private:
    void post();
};

class STOCKVANE_API TfEdPostCondemnProtocol : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    ~TfEdPostCondemnProtocol() override;
    void AfterConstruction() override;
};
