// The stock-keeping units (FormID 2080): the parameters of items per business group in a grid with two filter
// controls, the business group ("Обект", entry 0, its lookup the business groups 110) and the item ("Артикул No.",
// entry 1, its lookup the item list 400), each filled by a choice in its lookup. Each choice narrows the rows
// further; removing the filter clears both. A scanned barcode adds or updates the line of its item.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGridFilter.h"

class TLabel;
class TwwDBComboBox;

class LEXICOR_API TfEdStockKeepingUnit : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;

    CORVAN_DECLARED(TLabel, lbBGroup);
    CORVAN_DECLARED(TwwDBComboBox, cbBGroup);
    CORVAN_DECLARED(TLabel, lbArticle);
    CORVAN_DECLARED(TwwDBComboBox, cbArticle);

    void FormCreate(TObject *Sender) override;
    virtual void cbBGroupDropDown(TObject *Sender);
    virtual void cbArticleDropDown(TObject *Sender);
    // New rows take no values from the filter controls.
    virtual void cdsMasterAfterInsert(TDataSet *DataSet) {}

    // The rows of the non-empty controls on the fields' origins, joined to Filter.
    Variant BuildTabFilter(Variant &Filter) override;
};
