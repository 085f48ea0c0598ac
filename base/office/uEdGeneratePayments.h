// The payment generation screen (unit uEdGeneratePayments): the open entries of the contragents (980 sale entries,
// dv_SalePayments; 982 purchase entries, dv_PurchPayments) in due-date order. The user marks the entries to pay
// (the sum of the marked ones in local currency or in the document's currency), optionally distributes an amount
// over them in due-date order, and the select hands one record per entry to the opener (the payment journal turns
// them into lines). On 980 the penalties of overdue entries are computed up to a day, the day charged up to is stored
// at once, and penalty sale documents are made on the server (usp_CreatePenaltyBySale), optionally posted. Marks are
// never saved.
#pragma once

#include "base/formbases/BaseEditGridFilter.h"

class TAction;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;

class STEMWERK_API TfEdGeneratePayments : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;

    CORVAN_DECLARED(TLabel, lPayType);
    CORVAN_DECLARED(TComboBox, cbxPayType);
    CORVAN_DECLARED(TLabel, lAmount);
    CORVAN_DECLARED(TEdit, edAmount);
    CORVAN_DECLARED(TLabel, lTotalRemaining);
    CORVAN_DECLARED(TEdit, edtTotalRemaining);
    CORVAN_DECLARED(TLabel, lTotalSelected);
    CORVAN_DECLARED(TEdit, edtTotalSelectedRemaining);
    CORVAN_DECLARED(TLabel, lPenaltyDate);
    CORVAN_DECLARED(TDateTimePicker, dtpPenalty);
    CORVAN_DECLARED(TAction, acCalculatePenalty);
    CORVAN_DECLARED(TAdvGlowButton, btnCalculatePenalty);
    CORVAN_DECLARED(TLabel, lPenaltySum);
    CORVAN_DECLARED(TEdit, edPenaltySum);
    CORVAN_DECLARED(TAction, acGenPenalty);
    CORVAN_DECLARED(TAdvGlowButton, btnGenPenalty);
    CORVAN_DECLARED(TAction, acMarkAll);
    CORVAN_DECLARED(TAction, acUnmarkAll);
    CORVAN_DECLARED(TAction, acInverseMark);
    CORVAN_DECLARED(TPopupMenu, pupMarks);
    CORVAN_DECLARED(TMenuItem, miMarkAll);
    CORVAN_DECLARED(TMenuItem, miUnmarkAll);
    CORVAN_DECLARED(TMenuItem, miInverseMark);
    CORVAN_DECLARED(TAdvGlowButton, btnMarks);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void acSelectExecute(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    void FormCloseQuery(TObject *Sender, bool &CanClose) override;
    // "Избор" chooses the marked entries (marks are never saved, so no save comes first).
    void btnOkClick(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;

    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acUnmarkAllExecute(TObject *Sender);
    virtual void acInverseMarkExecute(TObject *Sender);
    virtual void cbxPayTypeChange(TObject *Sender);
    virtual void edAmountEnter(TObject *Sender);
    virtual void edAmountExit(TObject *Sender);
    virtual void edAmountKeyPress(TObject *Sender, QChar &Key);
    virtual void MarkedOnChange(TField *Sender);
    virtual void LastPenaltyDateOnChange(TField *Sender);
    virtual void acCalculatePenaltyExecute(TObject *Sender);
    virtual void acGenPenaltyExecute(TObject *Sender);

    // The records handed to the opener: one per marked entry (or per entry the distributed amount reaches).
    virtual void FillSelectedRecords();
    // The sum of what is left of every entry, shown in edtTotalRemaining; the pay type back to local currency.
    void TotalRemaining();
    // The sum of the marked entries' open amounts in the pay type's currency.
    void RecalcSelectedRecords();

    double SumSelected() const { return FSumSelected; }
    void SetSumSelected(double Value);
    int FMarkCount = 0;

private:
    double FSumSelected = 0;
    // The open amount's field of the pay type.
    QString openField() const;
};
