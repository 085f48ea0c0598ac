// The CRM lists' base and the contact list (FormID 2900). TfBaseBrowseCardCRM is the card list every CRM list
// derives from (editions derive theirs from it too); the contact list's card is the contact card 2901, and opened
// as a chooser (the mail composer's, the jobs') it hands back the marked contacts.
#pragma once

#include "base/formbases/BaseBrowseCard.h"
#include "crm/ClientelaExport.h"

class TButton;
class TPopupMenu;

// The button "Функции" beside OK and Cancel drops down the menu pmFuncitons, where each list puts its entries.
class CLIENTELA_API TfBaseBrowseCardCRM : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBaseBrowseCardCRM() override;
    CORVAN_DECLARED(TPopupMenu, pmFuncitons);
    CORVAN_DECLARED(TButton, btnFunctions);
    virtual void btnFunctionsClick(TObject *Sender);
};

// The contact list: "Възможности" and "Дейности" of the current contact, new ones for it, and mail to the marked
// contacts.
class CLIENTELA_API TfBrContacts : public TfBaseBrowseCardCRM {
public:
    using TfBaseBrowseCardCRM::TfBaseBrowseCardCRM;
    ~TfBrContacts() override;
    void FormCreate(TObject *Sender) override;
    virtual void miSendMailClick(TObject *Sender);
    // The e-mail addresses of the marked rows in marking order (the current row's when none is marked), rows
    // without one left out, joined by ";".
    QString SelectedMailAddresses();
};
