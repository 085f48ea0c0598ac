// The production plan (FormID 3790, table N_ProductionPlan): the plan lines of one plan folder at a time in the filter
// grid, the folder chosen in the combo "Папки планове" and remembered per user ("ctrlBatch_Id" of the screen's
// settings; none remembered, or one that is gone: the default folder, else the first). A line's TotalPrice_LCY is
// Quantity x UnitPrice_LCY. "Функции" / "Генериране на протокол за производство" has the server make a production
// protocol of the current line's recipe and quantity (usp_GenProductionProtocol) and opens it (11421).
#pragma once

#include "base/formbases/BaseEditGridFilter.h"
#include "production/FabricoExport.h"

#include <QtCore/QStringList>

class TButton;
class TComboBox;
class TField;

class FABRICO_API TfEdProductionPlan : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfEdProductionPlan() override;

    CORVAN_DECLARED(TComboBox, dbcbBatchName);
    CORVAN_DECLARED(TAction, acGenProductionProtocol);
    CORVAN_DECLARED(TAction, acGenTransfer);

    // The folders of the combo, in its order.
    QStringList BatchIds;
    // Whether each folder is the company's default one.
    QList<bool> BatchDefaults;

    void FormCreate(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void GetFormSettings() override;
    Variant BuildTabFilter(Variant &Filter) override;
    // The folder combo keeps its folder when the base shows the screen's filters in the controls.
    void CheckPblFilter() override;
    // A folder chosen in the combo: its lines.
    void OnChange(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    virtual void FieldQuantityOnChange(TField *Sender);
    virtual void FieldUnitPrice_LCYOnChange(TField *Sender);
    virtual void acGenProductionProtocolExecute(TObject *Sender);
    // "Генериране на трансфер": the plan transfer (12030) of the current line.
    virtual void acGenTransferExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);

    // The folder shown; empty when none.
    QString BatchId() const;

private:
    void loadBatches();
    void showBatch();
    QString m_batch;
    void totalPrice();
};
