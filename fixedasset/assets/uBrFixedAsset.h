// The fixed-asset list (FormID 2410): the company's assets with their book values; a record opens, and a new one is
// made, in the fixed-asset card (2411).
#pragma once

#include "base/formbases/BaseBrowseCard.h"
#include "fixedasset/DurabelExport.h"

class DURABEL_API TfBrFixedAsset : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrFixedAsset() override;
};
