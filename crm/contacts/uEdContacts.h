// The CRM contact card (FormID 2901): a person with names, the contragent it works at, job data, phones, two
// addresses, e-mail addresses, the characteristics checked for it and where it came from. A contact saved without
// a code takes the next number of the CRM setup's contact series for the user's business group; the phone boxes
// take only "+", digits and ";"; a contragent name typed by hand unlinks the contact from its contragent, the button
// beside it chooses one. The button "Функции" opens the contact's activities and opportunities, new ones for it, a
// contragent made from it (the copy template 2901 to 411) and mail to it.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "crm/ClientelaExport.h"
#include "platform/rtl/Events.h"

#include <memory>
#include <vector>

class TButton;
class TCheckListBox;
class TField;
class TIdStore;
class TPopupMenu;
class TTabSheet;

// The kind of record (DocumentType) of a contact's attached files.
inline constexpr int kCRMContactAttachmentType = 20;

class CLIENTELA_API TfEdContacts : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdContacts() override;

    CORVAN_DECLARED(TTabSheet, tsCharacteristic);
    CORVAN_DECLARED(TPopupMenu, pmFuncitons);
    CORVAN_DECLARED(TButton, btnFunction);
    CORVAN_DECLARED(TButton, btnSelectContactContragent);
    CORVAN_DECLARED(TAction, acSelectContactContragent);
    CORVAN_DECLARED(TAction, acGenerateContragent);

    // The company's characteristics, one check box each (made with the card, on the page "Характеристики"); each
    // item carries a TIdStore with the characteristic's Id and Description.
    TCheckListBox *cboxListCharacteristic = nullptr;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void acSaveExecute(TObject *Sender) override;
    virtual void ContragentNameOnChange(TField *Sender);
    virtual void cboxListCharacteristicClick(TObject *Sender);
    virtual void acSelectContactContragentExecute(TObject *Sender);
    virtual void dbePhone_HomeKeyPress(TObject *Sender, QChar &Key);
    virtual void btnFunctionClick(TObject *Sender);
    virtual void miGenerateContragentClick(TObject *Sender);

    // The checked characteristics as the field Characteristics keeps them: their quoted Ids joined by ",".
    QString GetSelectedCharacteristic() const;
    // Fills the check list with the company's characteristics, those of the field Characteristics checked.
    void LoadCharacteristic();

private:
    TFieldNotifyEvent m_contragentNameChange;
    std::vector<std::unique_ptr<TIdStore>> m_characteristics;
};

// True when Key may be typed into a phone box: "+", a digit, ";" or a control key (Backspace, the clipboard's).
CLIENTELA_API bool IsPhoneKey(QChar Key);
