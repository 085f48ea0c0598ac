// The item list (FormID 400): the company's items in a grid. It is also the item selector of other screens: opened
// for a selection, Enter or a double click hands the current item back; otherwise a double click opens the item's
// card (FormID 401), which is not part of the system yet and says so.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/Base.h"

class TwwDBGrid;

class LEXICOR_API TfBrArticle : public TfBase {
public:
    using TfBase::TfBase;
    CORVAN_DECLARED(TwwDBGrid, dbgMaster);
    virtual void dbgMasterDblClick(TObject *Sender);
};
