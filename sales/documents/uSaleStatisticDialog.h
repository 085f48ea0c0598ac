// The statistics of a sale document (FormID 2840): a read-only dialog that shows the figures its opener computed
// and handed over as the dialog's default values, by position: value, VAT, value with VAT, discount, cost, profit
// and margin in per cent. A value not handed over leaves its edit empty. OK closes it; it has no Cancel.
#pragma once

#include "base/formbases/uBaseHintDialog.h"
#include "sales/VendaraExport.h"

class TEdit;
class TLabel;

class VENDARA_API TfSaleStatisticDialog : public TfBaseHintDialog {
public:
    explicit TfSaleStatisticDialog(TComponent *AOwner);
    ~TfSaleStatisticDialog() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TEdit, edTotalValue);
    CORVAN_DECLARED(TEdit, edVATValue);
    CORVAN_DECLARED(TEdit, edTotalVAT);
    CORVAN_DECLARED(TEdit, edDiscCalcValue);
    CORVAN_DECLARED(TEdit, edRazhod);
    CORVAN_DECLARED(TEdit, edPechalba);
    CORVAN_DECLARED(TEdit, edMargine);

    // The seven edits in the order of the figures handed over.
    QList<TEdit *> Edits() const;
    void FormShow(TObject *Sender) override;
};
