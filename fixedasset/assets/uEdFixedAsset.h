// The fixed-asset card (FormID 2411): one asset with its depreciation books in the line grid. An asset saved without
// a code draws it from its series; a new asset takes the company's FirstOrLastDay (C_FASetup, 1 without one). A book
// line keeps its period fields together: a start and months give the end day and the years, the years the
// straight-line rate. The button "ДА" opens the asset's entries (2420) and computes the depreciation of the asset in
// the current line's book up to a day asked in TfCalcAmortization, from its last depreciation in the book (or its
// start): a book that puts depreciation in the ledger hands one prepared line to a new accounting journal (2780),
// any other to the fixed-asset journal (2460). Nothing is posted here.
#pragma once

#include "base/forms/BaseEditMasterDetail.h"
#include "fixedasset/DurabelExport.h"

#include <QtCore/QDate>

class TField;

class DURABEL_API TfEdFixedAsset : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdFixedAsset() override;

    void acSaveExecute(TObject *Sender) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    virtual void acDepreciationExecute(TObject *Sender);
    virtual void DeprYearsOnChange(TField *Sender);
    virtual void DeprMonthsOnChange(TField *Sender);

    // The values of the last prepared line (empty when none was prepared).
    TDefaultValues pblPreparedLine;

private:
    bool m_inMonths = false;
};
