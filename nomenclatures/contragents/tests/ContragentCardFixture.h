// A contragent card of full size, declared on the edit base with a pager of its own: five tabs of editor
// lines, three buttons with pop-up menus and the twenty commands that open related screens. It measures how
// long such a screen is when written with declarations, and the tests open, render and drive it.
#pragma once

#include "base/forms/BaseEdit.h"

class TfTestContragentCard : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    virtual void btnPopupClick(TObject *Sender);
    virtual void pcMasterChange(TObject *Sender);
    virtual void acCheckVATExecute(TObject *Sender);
    virtual void miSendMailClick(TObject *Sender);
    QStringList Log;
};
