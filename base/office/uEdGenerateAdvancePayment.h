// The advance-payment picker (unit uEdGenerateAdvancePayment): the account dimensions of advances (3680) with what is
// open on each (sAmount), opened by the sale and purchase documents' "Добавяне на авансови плащания" over the
// contragent's dimensions of the advance account. The user marks the advances to deduct (the sum of the marked ones
// is shown) and the select hands one record per marked advance to the document, which turns each into a deduction
// line. Marks are never saved.
#pragma once

#include "base/formbases/BaseEditGridFilter.h"

class TAction;
class TEdit;
class TLabel;

class STEMWERK_API TfEdGenerateAdvancePayment : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;

    CORVAN_DECLARED(TLabel, lTotalSelected);
    CORVAN_DECLARED(TEdit, edtTotalSelectedRemaining);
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
    void acSelectExecute(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    void FormCloseQuery(TObject *Sender, bool &CanClose) override;
    // "Избор" chooses the marked advances (marks are never saved, so no save comes first).
    void btnOkClick(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    bool ApplyDataModificationColors() override;

    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acUnmarkAllExecute(TObject *Sender);
    virtual void acInverseMarkExecute(TObject *Sender);
    virtual void MarkedOnChange(TField *Sender);

    // The records handed to the document: one per marked advance (its dimension, account, open amount and a
    // description "account name/document number/document date").
    virtual void FillSelectedRecords();

    double SumSelected() const { return FSumSelected; }
    void SetSumSelected(double Value);
    int FMarkCount = 0;

private:
    double FSumSelected = 0;
};
