// TfBrContragentEntryDetail: the detail entries of a customer or vendor, with "Функции" → "Изтриване на
// връзка", which removes the link between an entry and its document once the server's check allows it.
#pragma once

#include "base/formbases/BaseBrowse.h"

class STEMWERK_API TfBrContragentEntryDetail : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;

    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TAction, acDelDocConnection);

    virtual void pmFunctionsPopup(TObject *Sender);
    virtual void acDelDocConnectionExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
};
