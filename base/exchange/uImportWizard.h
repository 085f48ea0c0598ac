// The choice of an import definition: SelectImportFilter reads the definitions of a screen (server table
// S_DataPort) and lets the user pick one in the dialog TfImportWizard, which lists the chosen definition's columns
// with the captions of the screen's fields (key columns, used to find existing records, marked).
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Forms.h"

class TButton;
class TComboBox;
class TImportFilter;
class TLabel;
class TListItem;
class TListView;

class STEMWERK_API TfImportWizard : public TForm, public TScreenDeclared {
public:
    // AFieldsDescr: one element per dataset of the screen (0 the master, 1 the first lines), each the screen's
    // field-description rows (element 0 the field name, element 1 its caption); Null for none.
    TfImportWizard(TComponent *AOwner, const Variant &AFieldsDescr);
    ~TfImportWizard() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TLabel, lbFilters);
    CORVAN_DECLARED(TComboBox, lbSelectFilter);
    CORVAN_DECLARED(TLabel, lbKeyFields);
    CORVAN_DECLARED(TLabel, lbColumnNo);
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnCancel);
    TListView *lvFields = nullptr;

    // Fills the field list from the definition at that position of the combo box.
    void LoadFilterFields(int AIndex);
    // The colour a row of the field list is drawn in: red for a key column, else the window text's.
    static TColor lvFieldsCustomDrawItem(const TListItem *Item);

    virtual void FormShow(TObject *Sender);
    virtual void lbSelectFilterChange(TObject *Sender);

protected:
    void AddText(const QString &Caption, const QString &Label, bool IsKey);
    Variant prvFieldsDescr;
};

// Lets the user choose a definition for ImpFilter->FormId and loads it into the filter; False when none is
// registered (a message says so), the dialog was cancelled or the definitions could not be read (import log).
// Raises when ImpFilter is none.
STEMWERK_API bool SelectImportFilter(TImportFilter *ImpFilter, const Variant &FieldsDescr);
