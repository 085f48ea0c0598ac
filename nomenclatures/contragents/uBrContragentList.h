// The contragent list (FormID 410): the company's customers and vendors, a card list whose card is the contragent
// card (FormID 411): a double click, Enter or Ctrl+Enter opens the card of the current row, and opened for a
// selection they hand the current (or the marked) rows back. The card button's menu and the buttons "Продажби" and
// "Доставки" open the current row's related screens as the card's commands do; the mail goes to every marked row.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseBrowseCard.h"

class LEXICOR_API TfBrContragentList : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrContragentList() override;
    // The row's attached files are those of its card (kContragentAttachmentType).
    void FormCreate(TObject *Sender) override;
    virtual void btnMenuClick(TObject *Sender);
    virtual void miSendMailClick(TObject *Sender);
    // The e-mail addresses of the marked rows (the current row when none is marked), joined by ";".
    QString SelectedMailAddresses();
};
