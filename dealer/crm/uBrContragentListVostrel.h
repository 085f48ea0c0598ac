// The dealer edition's contragent list (FormID 860420): the contragent list with its four entries of "Маркетинг"
// opening the edition's CRM screens: "Дейности" and "Контакти" open the general list and then the edition's
// (860180, 860330) restricted to the contragent; "Създай Дейност" and "Създай Контакт" open the edition's new activity
// (860181) and new contact (860331), the contact with the contragent's Bulstat and VAT number as well.
#pragma once

#include "dealer/DealrixExport.h"
#include "nomenclatures/contragents/uBrContragentList.h"

class DEALRIX_API TfBrContragentListVostrel : public TfBrContragentList {
public:
    using TfBrContragentList::TfBrContragentList;
    ~TfBrContragentListVostrel() override;
    virtual void miActivitiesClick(TObject *Sender);
    virtual void miContactClick(TObject *Sender);
    virtual void miGenerateActivityClick(TObject *Sender);
    virtual void miGenerateContactClick(TObject *Sender);

private:
    // Brings the window this list called to the front.
    void bringCalled();
};
