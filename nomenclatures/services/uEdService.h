// The service card (FormID 2201): one service of N_Service on the pages "Услуга", "Фактуриране" and
// "Допълнителни данни", with the menu button "Услуга" (entries, material norms, prices, discounts, norm hours). A
// new service takes the company's service template; a service saved without a code draws it from its numbering
// series for the logged-in user's business group.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "nomenclatures/LexicorExport.h"

class TButton;
class TDBMemo;
class TPanel;
class TPopupMenu;

class LEXICOR_API TfEdService : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdService() override;

    CORVAN_DECLARED(TPanel, pnlServiceButtons);
    CORVAN_DECLARED(TPopupMenu, pService);
    CORVAN_DECLARED(TButton, btnService);

    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    void acSaveExecute(TObject *Sender) override;
    virtual void btnServiceClick(TObject *Sender);
    virtual void miDiscountsClick(TObject *Sender);
    virtual void miNormHoursClick(TObject *Sender);
};
