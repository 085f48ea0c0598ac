// The employee card (FormID 415): the company's employee with contacts, personal number, letter of attorney and
// identity card. Ticking "Блокиран" asks whether the employee's users are to be blocked too and, on Yes, makes them
// inactive in the current company at once, before and whatever the card's save. A new employee gets a new Id.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class LEXICOR_API TfEdEmployee : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdEmployee() override;
    CORVAN_DECLARED(TAction, acBlockEmployee);

    void FormCreate(TObject *Sender) override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    virtual void acBlockEmployeeExecute(TObject *Sender);
    // The click of the "Блокиран" check box: runs acBlockEmployee.
    virtual void BlockedClick(TObject *Sender);
    // The statement that makes the employee's users of the current company inactive.
    static QString BlockUsersSql(const QString &EmployeeId);
};
