// The recipe card (FormID 3241) and the recipe list (3240, the item card's recipe command opens it on the item's
// recipes). A recipe makes Quantity of its item from its component lines ("Суровини") and takes the labour of its
// norm map ("Нормативна карта"). The card keeps every base quantity (Quantity x QtyPerUnitOfMeasure, a factor of 0
// taken as 1), the norm map's totals (a norm and a payment times the resources), the line numbers and the
// components' business group; the server keeps each component's quantity per base unit of the product
// (BaseQuantity), which a production protocol scales by its quantity.
#pragma once

#include "base/formbases/BaseBrowseCard.h"
#include "base/formbases/BaseEditDocument.h"
#include "production/FabricoExport.h"

#include <QtCore/QStringList>

class TField;

class FABRICO_API TfBrRecipe : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrRecipe() override;
};

class FABRICO_API TfEdRecipe : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;
    ~TfEdRecipe() override;

    CORVAN_DECLARED(TIncClientDataSet, cdsDetailNormMap);
    CORVAN_DECLARED(TDataSource, dsDetailNormMap);
    CORVAN_DECLARED(TwwDBGrid, dbgDetailNormMap);
    CORVAN_DECLARED(TTabSheet, tsNormMap);

    // The process types the norm map of the session's company and business group holds, loaded when the card shows
    // and after each save.
    QStringList ProcessTypes;

    virtual void QuantityDetailOnChange(TField *Sender);
    virtual void QuantityMasterOnChange(TField *Sender);
    virtual void MeasureOnChange(TField *Sender);
    virtual void MasterMeasureOnChange(TField *Sender);
    virtual void BusinessGroupOnChange(TField *Sender);
    virtual void ResourcesCountOnChange(TField *Sender);
    virtual void PaymentCountOnChange(TField *Sender);
    virtual void NormBy8HoursCountOnChange(TField *Sender);

    void AttachDynamicEvents(TDataSet *DS) override;
    bool DoRecalcDocument() override;
    void GetActiveGrid(TwwDBGrid *&dbgAggregate) override;
    // The norm map's process type is typed freely or chosen from the process types in use (a drop-down editor);
    // every other column keeps the base's editors.
    void DBG_ColEnter(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void acSaveExecute(TObject *Sender) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    virtual void cdsDetailNormMapAfterOpen(TDataSet *DataSet);
    virtual void cdsDetailNormMapAfterInsert(TDataSet *DataSet);

    void LoadCustomComboStringList();

private:
    void OnCustomComboDropDown(TObject *Sender);
    void baseQuantity(TDataSet *DS);
    void normTotals(bool Norm, bool Payment);
    void numberLine(TDataSet *DS);
};
