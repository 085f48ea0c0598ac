// The contragent card (FormID 411): the contragent's data by tab, laid out from its declaration. Saving comes
// with the edit bases; until then the card shows and checks, and its commands open the related screens.
#pragma once

#include "contragents/LexicorExport.h"
#include "forms/Base.h"

class LEXICOR_API TfEdContragent : public TfBase {
public:
    using TfBase::TfBase;
    virtual void pcMasterChange(TObject *Sender) {}
    virtual void acCheckVATExecute(TObject *Sender);
};
