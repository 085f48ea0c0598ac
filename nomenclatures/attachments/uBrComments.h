// The comments on a record of another screen (FormID 1190): a card list of the record's comments; its card is the
// comment card 1191.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseBrowseCard.h"

class LEXICOR_API TfBrComments : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrComments() override;
};
