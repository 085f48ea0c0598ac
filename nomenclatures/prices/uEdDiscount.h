// The line discounts (FormID 620 sales, 720 purchases): an editable grid of N_SalesLineDiscount rows with four
// filter controls: the kind of customer, its code, the discount level (0 the item, 1 its discount group, 2 its
// product group, 3 its product class, 4 its producer, 5 all items) and the code at that level. A condition chosen
// in the controls is joined to the filter the screen was opened with (the item card's discount levels stay).
// TfBrDiscount (445) shows them read only, with the caption of the side of its rows.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGridFilter.h"

class TComboBox;
class TLabel;
class TwwDBComboBox;

class LEXICOR_API TfEdDiscount : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfEdDiscount() override;

    CORVAN_DECLARED(TLabel, lbSaleType);
    CORVAN_DECLARED(TComboBox, cbSaleType);
    CORVAN_DECLARED(TLabel, lbSaleCode);
    CORVAN_DECLARED(TwwDBComboBox, cbSaleCode);
    CORVAN_DECLARED(TLabel, lbTypeFilter);
    CORVAN_DECLARED(TComboBox, cbTypeFilter);
    CORVAN_DECLARED(TLabel, lbCode);
    CORVAN_DECLARED(TwwDBComboBox, dbcbCode);

    void FormCreate(TObject *Sender) override;
    virtual void cbSaleCodeDropDown(TObject *Sender);
    virtual void dbcbCodeDropDown(TObject *Sender);
    Variant BuildTabFilter(Variant &Filter) override;
    // A choice in a list control re-queries the rows (the base's OnChange).
    virtual void ListControlChange(TObject *Sender) { OnChange(Sender); }

    // The FormIDs the selectors open for the chosen sale type and level (0: none).
    int SaleCodeSelector() const;
    int CodeSelector() const;
};

class LEXICOR_API TfBrDiscount : public TfEdDiscount {
public:
    using TfEdDiscount::TfEdDiscount;
    ~TfBrDiscount() override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override { return false; }
    void SetFormCaption(const QString &Caption, const QString &CaptionFields) override {}
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
};
