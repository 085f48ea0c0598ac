// The currency rates (FormID 140): the company's rates in one grid, each the local-currency amount of one unit of
// a currency from a day on. A new row gets a new Id; opened from a currency, it takes that currency.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

class LEXICOR_API TfEdCurrencyRates : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdCurrencyRates() override;
    void GenerateID(TDataSet *DataSet) override;
};
