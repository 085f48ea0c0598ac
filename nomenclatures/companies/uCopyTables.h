// The table copy (FormID 124, "Kопиране" of the company list): the ticked copyable tables of the current company
// are copied into the company chosen in the drop-down by the server's CopyTables, never into the current one.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/Base.h"

class TButton;
class TCheckListBox;
class TComboBox;
class TLabel;
class TPanel;

class LEXICOR_API TfCopyTables : public TfBase {
public:
    using TfBase::TfBase;
    ~TfCopyTables() override;
    CORVAN_DECLARED(TComboBox, cbCompany);
    CORVAN_DECLARED(TButton, btnOK);
    CORVAN_DECLARED(TButton, btnCancel);
    CORVAN_DECLARED(TPanel, pTables);
    // The copyable tables, sorted by their text (made with the screen).
    TCheckListBox *clbTables = nullptr;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormDestroy(TObject *Sender) override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    virtual void btnOKClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);
    virtual void btnSelectAllClick(TObject *Sender);
    virtual void btnDeselectAllClick(TObject *Sender);
    virtual void btnInvertClick(TObject *Sender);
    // The id of the company chosen in the drop-down (empty when none).
    QString ChosenCompany() const;
};
