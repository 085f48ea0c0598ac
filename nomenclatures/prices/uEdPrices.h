// The item prices (FormID 440 sale prices, 710 purchase prices): an editable grid of N_SalesPrice rows with three
// filter controls: the price type ("Вид цена": contragent, price group, all customers), the sale code (a contragent
// or price group, by the price type) and the item. Each change of a control rebuilds the screen's user filter from
// the controls. On the purchase prices the price type list is hidden and the code is the supplier's.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGridFilter.h"

class TComboBox;
class TLabel;
class TwwDBComboBox;

class LEXICOR_API TfEdPrices : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfEdPrices() override;

    CORVAN_DECLARED(TLabel, lbContragenType);
    CORVAN_DECLARED(TComboBox, dbcbContragenType);
    CORVAN_DECLARED(TLabel, lbSaleCode);
    CORVAN_DECLARED(TwwDBComboBox, cbSaleCode);
    CORVAN_DECLARED(TLabel, lbArticle);
    CORVAN_DECLARED(TwwDBComboBox, cbArticle);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    virtual void cbArticleDropDown(TObject *Sender);
    virtual void cbSaleCodeDropDown(TObject *Sender);
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    Variant BuildTabFilter(Variant &Filter) override;
    // A choice in a list control re-queries the rows (the base's OnChange).
    virtual void ListControlChange(TObject *Sender) { OnChange(Sender); }

    // The FormID the sale-code selector opens for the chosen price type (0: none).
    int SaleCodeSelector() const;
};
