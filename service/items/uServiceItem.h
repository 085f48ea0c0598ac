// The service items, the vehicles the workshop serves: their list (FormID 2210), whose card is 2211, and the card
// of one item. The card derives the make and model from the VIN, fills the VIN pattern of a chosen model, computes
// the end dates of the three warranty periods, keeps the extras as a check list (stored in vExtras as the quoted
// ids joined by ","), refuses a VIN another item of the company has and a registration number with characters
// other than Latin letters, digits and blanks, and draws a new code from the item's series. Both carry the
// service item's commands (components, history, comments, maintenance, movement records; the card also its attached
// files). The make, the model, the vendor and the preferred resource are chosen from their lists.
#pragma once

#include "base/formbases/BaseBrowseCard.h"
#include "base/forms/BaseEditMaster.h"
#include "platform/rtl/Events.h"
#include "service/AtelixExport.h"

#include <memory>
#include <vector>

class TButton;
class TCheckListBox;
class TField;
class TIdStore;
class TPopupMenu;

class ATELIX_API TfBrServiceItem : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrServiceItem() override;
};

class ATELIX_API TfEdServiceItem : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdServiceItem() override;

    CORVAN_DECLARED(TButton, btnSrvItem);
    CORVAN_DECLARED(TPopupMenu, pupSrvItem);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void acSaveExecute(TObject *Sender) override;
    // The VIN's OnValidate: a template that matches fills an empty make and an empty model. Never refuses.
    virtual void SerialNoOnValidate(TField *Field);
    virtual void btnSrvItemClick(TObject *Sender);

    void MakeIdOnChange(TField *Sender);
    void ModelOnChange(TField *Sender);
    void WarrantyEndDateSet(TField *Sender);
    void dbeRegistrNoKeyPress(TObject *Sender, QChar &Key);
    void dbeVINKeyPress(TObject *Sender, QChar &Key);
    void AnnulClick(TObject *Sender);

    // The extras: the catalogue as the check list, ticked by vExtras; the ticked ones as vExtras' text.
    void LoadExtras();
    QString GetSelectedExtras() const;
    TCheckListBox *ExtrasList() const { return cboxListExtras; }
    // A registration number's character the card takes: backspace, blank, digits, Latin letters.
    static bool IsRegistrationChar(QChar c);

private:
    TCheckListBox *cboxListExtras = nullptr;
    std::vector<std::unique_ptr<TIdStore>> m_extras;
    TFieldNotifyEvent m_makeChange, m_modelChange;
    bool m_inMakeChange = false;
    std::vector<std::pair<TField *, TFieldNotifyEvent>> m_dateChanges;
    void enableAnnulDescriptions();
};
