// The currencies (FormID 434): edited in one grid; "Курсове" opens the rates of the current currency (140).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

class LEXICOR_API TfBrCurrency : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfBrCurrency() override;
    CORVAN_DECLARED(TAction, acRates);
};
