// The suppliers' screen of the sales package (FormID 10102): a plain data screen over the company's contragents,
// read-only, with nothing of its own beyond its grid.
#pragma once

#include "sales/VendaraExport.h"
#include "base/forms/Base.h"

class TwwDBGrid;

class VENDARA_API TfSales : public TfBase {
public:
    using TfBase::TfBase;
    ~TfSales() override;
    CORVAN_DECLARED(TwwDBGrid, grdMaster);
};
