// The depreciation generation (FormIDs 3615 from the fixed-asset journal, 3610 from the accounting journals): the
// depreciation each asset of the company kept in a chosen book has due up to a chosen day, as the server proposes it
// (fn_GenerateDeficitInAccOfAmort). The user marks the lines to take; OK hands them back to the journal that opened
// the screen, each a copy of the journal's template line with the values written by position: the fixed-asset
// journal's template of 8 fields or the accounting journals' of 9 and more. Closing never asks to save: the list is
// never stored.
#pragma once

#include "base/formbases/BaseEditGridFilter.h"
#include "fixedasset/DurabelExport.h"

class TDateTimePicker;
class TDBEdit;
class TField;

class DURABEL_API TfEdDepreciate : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfEdDepreciate() override;

    CORVAN_DECLARED(TDateTimePicker, dtpToDate);
    CORVAN_DECLARED(TDBEdit, dbeDeprBook_Id);

    void FormShow(TObject *Sender) override;
    virtual void btnGenerateClick(TObject *Sender);
    void acSelectExecute(TObject *Sender) override;
    void btnOkClick(TObject *Sender) override;
    void FormCloseQuery(TObject *Sender, bool &CanClose) override;
    virtual void miSelectAllClick(TObject *Sender);
    virtual void miDeselectAllClick(TObject *Sender);
    virtual void miSelectInverseClick(TObject *Sender);
    void AttachDynamicEvents(TDataSet *DS) override;
    bool ApplyDataModificationColors() override { return false; }
    virtual void DeprBook_IdOnChange(TField *Sender);
    virtual void FillSelectedRecords();

    // The chosen book.
    QString pblDeprBook_Id;
};
