// The job entry card (FormID 2591): one entry charged to a job (time worked by a resource, a resource or an item
// used), its quantity, cost, price and VAT, on the pages "Запис за проект" and "Други данни". The amounts follow the
// job line rules (job/lines/JobLineRules.h) as the fields are typed; a finish time gives the hours worked.
// "Осчетов..." posts the saved entry on the server and refreshes the card and the screen that opened it.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "job/OperataExport.h"

class TAdvGlowButton;
class TField;
class TPanel;
class TPopupMenu;

class OPERATA_API TfEdJobEntry : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdJobEntry() override;

    CORVAN_DECLARED(TPanel, pnlPostButtons);
    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);

    void AttachDynamicEvents(TDataSet *DS) override;
    virtual void btnPostClick(TObject *Sender);
    virtual void acPostDocumentExecute(TObject *Sender);

    // The field handlers of the job line rules.
    virtual void ValueFieldsOnChange(TField *Sender);
    virtual void PriceOnChange(TField *Sender);
    virtual void QtyPerUnitOnChange(TField *Sender);
    virtual void PriceIncludingVATOnChange(TField *Sender);
    virtual void VATProdGroupOnChange(TField *Sender);
    virtual void JobOnChange(TField *Sender);
    virtual void CodeOnChange(TField *Sender);
    virtual void FinishTimeOnChange(TField *Sender);

private:
    // Runs a rule once: the fields it writes do not run their own handlers meanwhile.
    template <class F> void rule(const char *proc, F f);
};
