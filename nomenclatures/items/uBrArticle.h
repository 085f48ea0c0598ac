// The item list (FormID 400): the company's items, a card list whose card is the item card (FormID 401). It is
// also the item selector of other screens: opened for a selection, Enter or a double click hands the current (or
// the marked) items back; otherwise a double click, Enter or Ctrl+Enter opens the card of the current item.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseBrowseCard.h"

class LEXICOR_API TfBrArticle : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrArticle() override;
};
