// The copy-company wizard (FormID 433, "new" of the company list): five pages collect the new company, its first
// business group, its first employee and user with the password, the user's rights groups and the tables to copy;
// then the server makes the company as a copy of the current one (CopyCompany) and copies the ticked tables
// (CopyTables). Nothing is written before the last page's "Ok"; closing the wizard asks nothing.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class TButton;
class TCheckListBox;
class TClientDataSet;
class TEdit;
class TListView;
class TPanel;
class TTabSheet;

class LEXICOR_API TfCopyCompanyWizard : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfCopyCompanyWizard() override;
    CORVAN_DECLARED(TTabSheet, tsBGroup);
    CORVAN_DECLARED(TTabSheet, tsUser);
    CORVAN_DECLARED(TTabSheet, tsRights);
    CORVAN_DECLARED(TTabSheet, tsTables);
    CORVAN_DECLARED(TEdit, eCompanyCode);
    CORVAN_DECLARED(TEdit, eCompanyName);
    CORVAN_DECLARED(TEdit, eBGCode);
    CORVAN_DECLARED(TEdit, eBGName);
    CORVAN_DECLARED(TEdit, eBGType);
    CORVAN_DECLARED(TEdit, eBGCity);
    CORVAN_DECLARED(TEdit, eEmployee);
    CORVAN_DECLARED(TEdit, eUser);
    CORVAN_DECLARED(TEdit, ePassword);
    CORVAN_DECLARED(TEdit, ePassword2);
    CORVAN_DECLARED(TAction, acPrev);
    CORVAN_DECLARED(TAction, acNext);
    CORVAN_DECLARED(TAction, acSelectBGType);
    CORVAN_DECLARED(TAction, acSelectBG_City);
    CORVAN_DECLARED(TButton, btnNext);
    CORVAN_DECLARED(TButton, btnPrev);
    CORVAN_DECLARED(TButton, btnSelBGType);
    CORVAN_DECLARED(TButton, btnSelBGCity);
    CORVAN_DECLARED(TPanel, pRights);
    CORVAN_DECLARED(TPanel, pTables);
    // The rights groups of the current company ("Код", "Име"), with check boxes; the copyable tables (made with
    // the wizard).
    TListView *lvRights = nullptr;
    TCheckListBox *clbTables = nullptr;
    // The business group's choices: BGType_Id and BGCity (one record, made with the wizard).
    TClientDataSet *cdsBGroup = nullptr;
    // The selectors always show their list (cleared while the focus leaves a box).
    bool pblSelectorAlways = true;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormDestroy(TObject *Sender) override;
    void FormCloseQuery(TObject *Sender, bool &CanClose) override;
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) override;
    void CustomUpdateActionState() override;
    void acSaveExecute(TObject *Sender) override;
    virtual void acPrevExecute(TObject *Sender);
    virtual void acNextExecute(TObject *Sender);
    // The idle step and each box's change: "Напред >>" on while the page's boxes are filled, "<< Назад" on pages 2
    // to 4.
    virtual void acNextUpdate(TObject *Sender);
    virtual void acSelectBGTypeExecute(TObject *Sender);
    virtual void acSelectBG_CityExecute(TObject *Sender);
    virtual void eBGTypeExit(TObject *Sender);
    virtual void eBGCityExit(TObject *Sender);
    virtual void eBGKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void eUserChange(TObject *Sender);
    virtual void btnSelectAllClick(TObject *Sender);
    virtual void btnDeselectAllClick(TObject *Sender);
    virtual void btnInvertClick(TObject *Sender);

    // The page shown (0 to 4) and showing one: the caption, the focus and the Next caption follow it.
    int PageNo() const;
    void ShowPage(int Page);
    // The parameter array of CopyCompany as the boxes give it.
    Variant CopyParams() const;
    // The table copy of the wizard into the new company: true when the server answered 0.
    bool CopyTables();

private:
    void loadRights();
    void selectInto(int FormId, const QString &Field, TEdit *Box, const char *Target, const QString &Where,
                    bool Always);
    // The lookup of a code typed into the type or city box (Target: its field of cdsBGroup), once the box is left.
    void lookUpTyped(TEdit *Box, const char *Target);
    QString prvFirstCaption;
    bool prvLookingUp = false;
};
