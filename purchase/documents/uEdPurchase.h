// The demo purchase document card: the header of a purchase document on the pages of the card and its lines in the
// grid under it, on the purchase document base. A new document takes the local currency (factor 1) and the kind of
// a purchase invoice and its company's purchase series, from which the save numbers it; a new line takes the next
// line number. A line's discount, unit cost, net value, VAT and local
// amounts follow its quantity, price, discount, indirect cost and VAT group as they are typed (the purchase-line
// procedures); saving recalculates the document and has the server recalculate it, whose figures the card then shows.
#pragma once

#include "purchase/EmptoraExport.h"
#include "purchase/documents/uEdBasePurchDocument.h"

class EMPTORA_API TfEdPurchase : public TfEdBasePurchDocument {
public:
    using TfEdBasePurchDocument::TfEdBasePurchDocument;

    // The side panel laid out as the purchase screens lay it out: the vendor's panel and the item's, their items by
    // position with their Tags (the base fills and dispatches them).
    void FormCreate(TObject *Sender) override;
    // A new document takes its company's active purchase series (an id starting with PurchaseSeriesPrefix).
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    // The header's and the lines' calculated fields bound to the base's handlers.
    void AttachDynamicEvents(TDataSet *DS) override;
    // A document without a number is numbered from its series on the save; one without a series is refused with
    // the missing series named (nothing is saved).
    int GetOwnerData(Variant &OwnerData) override;
    static QString PurchaseSeriesPrefix();

private:
    QString companyPurchaseSeries();
};
