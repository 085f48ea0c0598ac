// The item list (FormID 400): the company's items, a card list whose card is the item card (FormID 401). It is
// also the item selector of other screens: opened for a selection, Enter or a double click hands the current (or
// the marked) items back; otherwise a double click, Enter or Ctrl+Enter opens the card of the current item. Its
// menus open the screens of the current item as the card's do (prices, discounts, entries, units, numbers,
// parameters by business group, cost correction, comments, recipe).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseBrowseCard.h"

class TPopupMenu;
class TAdvGlowButton;

class LEXICOR_API TfBrArticle : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrArticle() override;

    CORVAN_DECLARED(TPopupMenu, pupSales);
    CORVAN_DECLARED(TPopupMenu, pupDelivery);
    CORVAN_DECLARED(TAdvGlowButton, btnSales);
    CORVAN_DECLARED(TAdvGlowButton, btnDelivery);

    virtual void acSaleDiscountExecute(TObject *Sender);
    virtual void acPuchDiscountExecute(TObject *Sender);
    virtual void acCalcItemCostExecute(TObject *Sender);
    virtual void btnMenuClick(TObject *Sender);
};

// The item entries (FormID 390): a list of item ledger entries; "Записи стойност" opens the value entries of the
// current entry.
class LEXICOR_API TfBrArticleEntry : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
    ~TfBrArticleEntry() override;
    virtual void miEntryValueClick(TObject *Sender);
};
