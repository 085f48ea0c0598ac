// A contragent card of full size, declared on the base screen with a pager of its own: five tabs of editor
// lines, three buttons with pop-up menus and the twenty commands that open related screens. It measures how
// long such a screen is when written with declarations, and the tests open, render and drive it.
#pragma once

#include "forms/Base.h"

class TfTestContragentCard : public TfBase {
public:
    using TfBase::TfBase;
    void btnPopupClick(TObject *Sender);
    void pcMasterChange(TObject *Sender);
    virtual void acCheckVATExecute(TObject *Sender);
    virtual void miSendMailClick(TObject *Sender);
    QStringList Log;
};
