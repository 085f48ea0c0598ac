// The review screens of the VAT routine.
//
// TfEdVatReport: the lines of a VAT ledger (FormID 1140 purchases, 1142 sales) in a grid with the sum of every
// amount column in its footer ("|-|" for a column without a value), the period of the opening default values in
// "Дата начало" / "Дата край" (opened without one, from the menu: the tax periods of the lines it lists, else the
// current month), and "Преизчесляване" that numbers the lines 1, 2, ... in date order (saved with
// the screen's save).
//
// TfEdVATMountLedger: the monthly VAT return (FormID 3180, G_VATMonthLedger), its cells on one scrolling page,
// keeping the computed ones in step while the accountant corrects the others: cell 01 = 11 + ... + 16, 20 = 21 +
// ... + 24, 40 = 42 x 33 + 41 + 43 (rounded to 2 decimals), and 50 / 60 the payable or refundable difference of
// 20 and 40.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/forms/BaseEditMaster.h"
#include "base/formbases/BaseEditGridFilter.h"

#include <QtCore/QPair>

class TDateTimePicker;

class LEDGERON_API TfEdVatReport : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfEdVatReport() override;
    CORVAN_DECLARED(TDateTimePicker, eStartDate);
    CORVAN_DECLARED(TDateTimePicker, eFinalDate);
    CORVAN_DECLARED(TAction, acRecalculate);
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void dbgMasterUpdateFooter(TObject *Sender) override;
    virtual void acRecalculateExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
    // The footer text of a grid column (the field's name).
    QString FooterOf(const QString &Field) const;
    // The first day of the earliest and the last day of the latest tax period of the lines (the current month when
    // there are none).
    QPair<TDateTime, TDateTime> ShownPeriod();
};

class LEDGERON_API TfEdVATMountLedger : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdVATMountLedger() override;
    void FormShow(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;
    void SaleVATBaseAmountCalculation(TField *Sender);
    void SaleVATAmountCalculation(TField *Sender);
    void ResultALLVATAmountCalculation(TField *Sender);
    void ResultVATAmountForImportOrGetCalculation(TField *Sender);
};
