// The service list (FormID 2200): the company's services, a card list whose card is the service card (2201). The
// slide-out panel "Групи услуги" on the right (rolled in to its strip, rolled out by a click on it, locked
// open by its pin) holds the tree of the service groups (read once, through query 2260); a
// group chosen in it shows the services of that group and of every group below it, always within the filter the
// list was opened with. The panel's locked state, docking and open width are kept in the user's settings
// ("PanelOptions"). The card popup holds the service menu (entries, material norms, prices, discounts, norm hours).
#pragma once

#include "base/formbases/BaseBrowseCard.h"
#include "nomenclatures/LexicorExport.h"

class TDataSource;
class TIncClientDataSet;
class TAdvToolPanel;
class TAdvToolPanelTab;
class TPanel;
class TTreeNode;
class TTreeView;

class LEXICOR_API TfBrService : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrService() override;

    CORVAN_DECLARED(TIncClientDataSet, cdsServices);
    CORVAN_DECLARED(TDataSource, dsServices);
    CORVAN_DECLARED(TAdvToolPanelTab, pSlideShow);
    CORVAN_DECLARED(TAdvToolPanel, tpServiceGroups);
    CORVAN_DECLARED(TTreeView, tvServiceGroups);

    void AfterConstruction() override;
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    virtual void tvServiceGroupsChange(TObject *Sender, TTreeNode *Node);
    virtual void miDiscountsClick(TObject *Sender);
    virtual void miNormHoursClick(TObject *Sender);

    // The side panel's state as it is read from and written to "PanelOptions": the slide-out panel's own lock,
    // docking and open width.
    bool PanelLocked() const;
    void SetPanelLocked(bool Locked);
    bool PanelDocking() const;
    int PanelOpenWidth() const;
    void SetPanelOpenWidth(int Width);
};
