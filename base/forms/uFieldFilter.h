// The field filter dialog: the user types a criterion for one field of a screen's master (the field under the
// cursor, or another filterable field chosen by caption) and the screen reloads filtered by it, added to its
// filter or in its place. Its two check boxes are kept in the user's settings (node "Form_Id2700").
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseCommon.h"

#include <QtCore/QStringList>

class TAction;
class TButton;
class TCheckBox;
class TClientDataSet;
class TComboBox;
class TField;
class TGroupBox;
class TLabel;
class TSelector;

class STEMWERK_API TfFilterFields : public TfBaseDialog, public IFieldFilterIntf {
public:
    using TfBaseDialog::TfBaseDialog;
    ~TfFilterFields() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TGroupBox, gbxFilter);
    CORVAN_DECLARED(TComboBox, cbxFilter);         // the value
    CORVAN_DECLARED(TComboBox, cbxFilterFields);   // the field, by caption
    CORVAN_DECLARED(TCheckBox, chbAddToFilter);
    CORVAN_DECLARED(TCheckBox, chbFullMatch);
    CORVAN_DECLARED(TButton, btnTable);
    CORVAN_DECLARED(TButton, btnSelector);   // the look-up of a selector field's values
    TSelector *Selector = nullptr;
    CORVAN_DECLARED(TLabel, lblFilter);
    CORVAN_DECLARED(TLabel, lblIn);

    TField *Fld = nullptr;
    Variant FldDescr;
    TAction *acLocalTableAction = nullptr;
    QString FieldCaption;
    QString FldValue;
    TClientDataSet *cdsLocal = nullptr;
    Variant OleFieldDescr;
    int pblForm_Id = 2700;
    QStringList SlFields;

    // Fills the field list and the value box from the field and its description, reads the two options, and
    // shows the dialog.
    void DoShowFieldFilter();
    // The value the dialog hands to the typed-criterion reader, from the box and the options.
    QString FilterValue() const;

    // IFieldFilterIntf: the values the look-up chose for the field, joined by "|", become the typed value.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override;
    void SetActiveSelector(TCustomForm *ActiveSelector) override { ActiveSelectorForm = ActiveSelector; }
    bool CheckFormID(const QString &inID) override { return inID == InstanceId(); }

    virtual void btnSelectorClick(TObject *Sender);
    // The "▼" button of a date field's box: a small window with a calendar, starting at the box's (first) date or
    // today; the date chosen there becomes the box's text. It never writes into the screen's record: the box
    // holds a criterion, not the record's value.
    virtual void btnDateClick(TObject *Sender);
    void FormActivate(TObject *Sender) override;
    virtual void btnOKClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender) { Close(); }
    virtual void btnTableClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void FormDestroy(TObject *Sender) override;

private:
    TWeak<TCustomForm> ActiveSelectorForm;   // null once the selector is freed
    QString descrColumn(const Variant &Row, int Col) const;
    QString fieldKind() const;
};
