// The resources (performers of work): their list (FormID 468) with the card 469, the resource groups' editable
// grid (471), and the small browse window the catalogue may name. The card's buttons "Ресурс" and "Цени" and the
// groups' button "Цени" open the related records, units, skills, prices and costs of the current row.
#pragma once

#include "base/formbases/BaseBrowseCard.h"
#include "base/formbases/BaseEditGrid.h"
#include "base/forms/BaseEditMaster.h"
#include "nomenclatures/LexicorExport.h"

class TAdvGlowButton;
class TButton;
class TPanel;
class TPopupMenu;

class LEXICOR_API TfBrResources : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrResources() override;
};

class LEXICOR_API TfEdResource : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdResource() override;
    CORVAN_DECLARED(TPopupMenu, pResource);
    CORVAN_DECLARED(TPopupMenu, pPrices);
    CORVAN_DECLARED(TButton, btnResource);
    CORVAN_DECLARED(TButton, btnPrices);
    virtual void btnMenuClick(TObject *Sender);
};

class LEXICOR_API TfEdResourceGroup : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfEdResourceGroup() override;
    CORVAN_DECLARED(TPopupMenu, pPrices);
    CORVAN_DECLARED(TAdvGlowButton, btnPrices);
    virtual void btnPricesClick(TObject *Sender);
};

// A small browse window (client area 350 x 214) with nothing beyond the browse base.
class LEXICOR_API TfBaseBrowseSmall : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
    ~TfBaseBrowseSmall() override;
};
