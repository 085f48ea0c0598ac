// The e-shop setup of the company (FormID 10920): on the page "Настройка" the numbering series of e-shop orders and
// promotions, the business group, document sub-type and largest quantity of e-shop orders (read only); on the page
// "Изпращане на поръчки" where incoming orders go: "Към текуща база" (0), "Всички поръчки към:" (1, its database
// shown) or "За доставка в :" (2, the delivery rules' grid shown: a city and the database its orders go to). A click
// on an option puts the setup into edit and keeps the option; showing the card sets the option of the record without
// editing it. Typing into the rules puts the setup into edit (a new setup when there is none). Editions derive their
// own setup from this class.
#pragma once

#include "base/forms/BaseEditMasterDetail.h"
#include "commerce/MercatelExport.h"

class TRadioButton;
class TLabel;

class MERCATEL_API TfCommerceSetup : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfCommerceSetup() override;

    CORVAN_DECLARED(TRadioButton, rbCurrentBase);
    CORVAN_DECLARED(TRadioButton, rbAllOrdersTo);
    CORVAN_DECLARED(TRadioButton, rbDelivery);

    void FormShow(TObject *Sender) override;
    virtual void rbCurrentBaseClick(TObject *Sender);
    virtual void rbAllOrdersToClick(TObject *Sender);
    virtual void rbDeliveryClick(TObject *Sender);
    // The option chosen (0, 1, 2): the buttons, the editor and the grid follow; outside the show the record is put
    // into edit and keeps it. When the edit is refused the record's own option is shown again and the refusal raised.
    void ChooseOption(int Option);
    int ShownOption() const;
    // The record's SendOrderOption (0 for no record or none; -1 for a value outside 0-2).
    int RecordOption() const;

protected:
    bool InFormShow = false;

private:
    void showOption(int Option);
};
