// The contragent list (FormID 410): the company's customers and vendors in a grid; Enter or a double click opens
// the card of the current row (FormID 411).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/Base.h"

class TwwDBGrid;

class LEXICOR_API TfBrContragentList : public TfBase {
public:
    using TfBase::TfBase;
    CORVAN_DECLARED(TwwDBGrid, grdMaster);
};
