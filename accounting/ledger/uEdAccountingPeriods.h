// The accounting periods (FormID 807, table G_LAccountingPeriods) and the dialog that asks the start, the number
// and the length of the periods of a new fiscal year ("Създаване на счетоводен период", made by the screen
// itself). "Създаване на фискална година" appends the periods of the year (and the first period of the next one,
// marked as a new fiscal year) to the grid; the user saves them.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/forms/ScreenDecl.h"
#include "base/formbases/BaseEditGrid.h"
#include "platform/ui/Forms.h"

class TButton;
class TComboBox;
class TDateTimePicker;
class TSpinEdit;
class TLabel;

class LEDGERON_API TfAccPeriodsSetup : public TForm, public TScreenDeclared {
public:
    explicit TfAccPeriodsSetup(TComponent *AOwner);
    ~TfAccPeriodsSetup() override;
    void AfterConstruction() override;
    CORVAN_DECLARED(TDateTimePicker, dtpStartDate);
    CORVAN_DECLARED(TSpinEdit, seNumberOfPeriods);
    CORVAN_DECLARED(TComboBox, cbPeriodLength);
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnCancel);
    // The screen's FormID, also the help context.
    int FormID = 2710;
    // Puts the values into the controls, shows the dialog modally and writes the controls back (whatever closed
    // it); the modal result.
    TModalResult DoShowSetupForm(TDateTime &StartDate, int &NumberOfPeriods, int &PeriodLength);
};

class LEDGERON_API TfEdAccountingPeriods : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfEdAccountingPeriods() override;
    CORVAN_DECLARED(TAction, acCreateFiscalYear);
    CORVAN_DECLARED(TAction, acCloseFiscYear);
    virtual void acCreateFiscalYearExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
};
