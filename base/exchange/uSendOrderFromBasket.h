// TfSendOrderFromBasket (unit uSendOrderFromBasket, FormID 2997): the user's basket lines. The user marks lines
// ("Checked"), types an order number and a comment, and "Изпращане на  поръчка" sends one order per vendor of the
// marked lines through the vendor's B2B service (PlaceOrder with the Base64 Order XML); one message then lists
// the documents made at the vendors and the errors, and the lines of placed orders leave the basket (deleted and
// saved). The "Функции" button marks all lines, none, or inverts the marks.
#pragma once

#include "base/formbases/BaseEditGridFilter.h"

class TAdvGlowButton;
class TEdit;
class TLabel;
class TPopupMenu;
class TMenuItem;

class STEMWERK_API TfSendOrderFromBasket : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;

    CORVAN_DECLARED(TLabel, lbOrderNo);
    CORVAN_DECLARED(TEdit, edtOrderNo);
    CORVAN_DECLARED(TLabel, lbComment);
    CORVAN_DECLARED(TEdit, edtComment);
    CORVAN_DECLARED(TAdvGlowButton, btnSendOrder);
    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TAction, acSendOrder);
    CORVAN_DECLARED(TAction, acMarkAll);
    CORVAN_DECLARED(TAction, acUnmarkAll);
    CORVAN_DECLARED(TAction, acInverseMark);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);

    virtual void acSendOrderExecute(TObject *Sender);
    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acUnmarkAllExecute(TObject *Sender);
    virtual void acInverseMarkExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
    // Lines are marked (edited) and leave when their order is placed; the user inserts none.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override { return !CheckInsert; }
};
