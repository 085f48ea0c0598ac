// The weight-barcode template dialog (FormID 4100): the user picks stored template parts (table
// N_BarcodeTemplate: "Template" the part's text, "Caption" its caption) and appends them with "Добави" to the
// template being composed; OK hands the composed text to the caller's result variable.
#pragma once

#include "base/formbases/uBaseHintDialog.h"

#include <memory>
#include <vector>

class TComboBox;
class TEdit;
class TIdStore;

class STEMWERK_API TfBaseCreatTemplate : public TfBaseHintDialog {
public:
    explicit TfBaseCreatTemplate(TComponent *AOwner);
    ~TfBaseCreatTemplate() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TComboBox, dbcbChTemplate);
    CORVAN_DECLARED(TEdit, dbeTemplate);
    CORVAN_DECLARED(TButton, btnAddTemplate);

    // The rows offered in the list, [template part, caption] each: the stored template parts.
    virtual Variant GetcbxFilterItems();
    // Fills the list from GetcbxFilterItems (the caption shown, the part attached) and selects the first item
    // when none is selected. Rows that are no array leave the list as it is.
    void LoadCbxFilterItems();
    // The template part of the selected item, or an empty text.
    QString SelectedPart() const;

    // The rights of its own menu node; without one (the dialog has none in the demo menu) the read and edit rights
    // of the screen that opened it, as a dialog its screen opens by class runs under that screen's rights.
    void SetFormRights(int inForm_ID, bool SetFullIfNotDefined) override;

    void FormShow(TObject *Sender) override;
    virtual void btnAddTemplateClick(TObject *Sender);
    // OK: the composed template into the caller's result variable.
    void SetResultValues() override;

private:
    std::vector<std::unique_ptr<TIdStore>> m_parts;
};
