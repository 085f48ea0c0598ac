// The choice of the two business groups (objects) of a stock transfer (FormID 10760): the source object and the
// transit object, from the company's groups but the user's own; the transit one preselected from the inventory
// setup's default transit group. The opener hands the hint caption and text in the dialog parameters, and may
// rename the source label by a default value named "lSourceObject" (the receiving object of a free-quantity
// transfer). OK answers [source id, source name, transit id, transit name]; Cancel leaves the answer untouched.
#pragma once

#include "base/formbases/uBaseHintDialog.h"
#include "service/AtelixExport.h"

#include <memory>
#include <vector>

class TComboBox;
class TGroupBox;
class TIdStore;
class TLabel;

class ATELIX_API TfSelectObjectsForTransfer : public TfBaseHintDialog {
public:
    explicit TfSelectObjectsForTransfer(TComponent *AOwner);
    ~TfSelectObjectsForTransfer() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TGroupBox, gbTransferObjects);
    CORVAN_DECLARED(TLabel, lSourceObject);
    CORVAN_DECLARED(TLabel, lTranzitObject);
    CORVAN_DECLARED(TComboBox, cboxSourceObject);
    CORVAN_DECLARED(TComboBox, cboxTranzitObject);

    // Fills both lists and preselects; a missing default transit group raises "Errog getting DefaultTransitBG!".
    virtual void LoadObjectValues();
    void SetResultValues() override;
    void FormShow(TObject *Sender) override;

private:
    std::vector<std::unique_ptr<TIdStore>> m_items;
    bool m_loaded = false;
};
