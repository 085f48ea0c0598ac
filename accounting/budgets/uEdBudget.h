// The budget screen (FormID 11961, table N_BudgetDetails): the lines of one budget at a time in the filter grid, the
// budget chosen with "..." from the budget list (FormID 11960) and remembered per user ("ctrlBatch_Id" of the
// screen's settings; none remembered: the budget of the current year, else the latest year's); a whole budget is copied under a new name and year by the server (usp_CopyBudgetToNew) after
// the dialog "Копиране в нов" (TfSetNewBudgetData, made by the screen, not registered).
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/forms/BaseCommon.h"
#include "base/formbases/BaseEditGridFilter.h"

#include <functional>

class TButton;
class TEdit;
class TSpinEdit;

class LEDGERON_API TfSetNewBudgetData : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    ~TfSetNewBudgetData() override;
    CORVAN_DECLARED(TEdit, edName);
    CORVAN_DECLARED(TSpinEdit, speYear);
    void FormCreate(TObject *Sender) override;
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
};

class LEDGERON_API TfEdBudget : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfEdBudget() override;
    CORVAN_DECLARED(TEdit, edMaster_Id);
    CORVAN_DECLARED(TEdit, edBudgetName);
    CORVAN_DECLARED(TButton, btnBudgetSelector);
    void FormCreate(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void GetFormSettings() override;
    Variant BuildTabFilter(Variant &Filter) override;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    void acCopyNewExecute(TObject *Sender) override;
    virtual void btnBudgetSelectorClick(TObject *Sender);
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    // Copies the shown budget under a new name and year (the dialog, then usp_CopyBudgetToNew); the screen then
    // shows the new budget.
    void CopyEntireBudget();
    // The budget shown (empty when none).
    QString BudgetId() const;
    // Shows the budget (its id and name) and reads its lines.
    void ShowBudget(const QString &Id, const QString &Name);
    // The dialog's step, replaceable by tests: fills name and year, true for OK.
    std::function<bool(QString &Name, int &Year)> AskNewBudget;
    // The copy choice's step (0 the line, 1 the whole budget, -1 cancelled), replaceable by tests.
    std::function<int()> AskCopyKind;

private:
    Variant m_originalRestrictFilter = Variant::Null();
    // The budget (Master_Id) of the first line under the filter; empty when none.
    QString lineBudget(const Variant &Filter);
    // The budget list's row [Id, Name] under the filter; empty when none.
    QStringList budgetRow(const Variant &Filter);
    // The row [Id, Name] of the company's budget of the latest year (the first by name of that year); empty when the
    // company has none.
    QStringList latestBudget();
};
