// The currency rates (FormID 140): the company's rates in one grid, each the local-currency amount of one unit of
// a currency from a day on. A new row gets a new Id; opened from a currency, it takes that currency. Down on the
// last row adds a new row, as Ins does; on a new row nobody has changed yet it adds no other, and on a changed one
// it writes that row into the grid first (the save sends it). Esc drops the row being added or changed; with none, Esc
// closes the screen.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

#include <QtCore/QList>

class LEXICOR_API TfEdCurrencyRates : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdCurrencyRates() override;
    void GenerateID(TDataSet *DataSet) override;

    // Handlers.
    virtual void dbgMasterKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);

private:
    // The values of the new row as it was started (its defaults), to tell whether anyone has changed it since.
    QList<Variant> FNewRowValues;
    bool newRowUntouched() const;
};
