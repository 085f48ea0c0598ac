// The warranty card (FormID 11551; its list is 11550): a header (number, customer, the sale invoice it belongs to,
// receiver, phone) and numbered lines, the items under warranty. A new card takes the company's warranty series of
// the sales setup; a card saved without a number draws it from that series for the user's business group, passing
// over numbers the company's cards hold already (another business group draws the same series), and a number typed
// that another card of the company holds is refused before the save, with the typed data kept. A new line is
// numbered one above the highest line number of the card (1 for the first).
#pragma once

#include "base/formbases/BaseEditDocument.h"
#include "sales/VendaraExport.h"

class VENDARA_API TfEdWarranty : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;
    ~TfEdWarranty() override;

    void acSaveExecute(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;

    // The company's warranty series (C_SalesSetup.Warranty_Series_Id); empty when the setup names none.
    static QString CompanySeries();
    // True when another card of the company (not the one of OwnId) has the number.
    static bool NumberTaken(const QString &DocumentNo, const QString &OwnId);
};
