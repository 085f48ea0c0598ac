// The item shipments to jobs (FormID 3200): a grid of job journal lines, each an item taken from stock for a job
// with its quantity, cost and price (the job line rules of job/lines/JobLineRules.h). The job card opens it for one
// job, its new lines taking the job's values. "Осчетов..." posts the lines one by one on the server, each becoming a
// job entry that takes the item out of the job's store; the first refusal stops the rest and is shown, the lines
// posted before it stay posted, and the grid is read again. "Осчетоводяване и печат" posts the same way, then prints
// through the print-form choice the job entries of the lines that posted (none posted: nothing printed).
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "job/OperataExport.h"

class TAdvGlowButton;
class TField;
class TPanel;
class TPopupMenu;

class OPERATA_API TfEdItemJobShip : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdItemJobShip() override;

    CORVAN_DECLARED(TPanel, pnlPostButtons);
    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);

    void AttachDynamicEvents(TDataSet *DS) override;
    virtual void btnPostClick(TObject *Sender);
    virtual void acPostDocumentExecute(TObject *Sender);
    virtual void acPostAndPrintDocumentExecute(TObject *Sender);
    // The print reads the job entries of the lines the posting with printing posted.
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;

    virtual void ValueFieldsOnChange(TField *Sender);
    virtual void PriceOnChange(TField *Sender);
    virtual void QtyPerUnitOnChange(TField *Sender);

private:
    // Posts the grid's lines in order until the first refusal (shown); the codes of the lines that posted.
    // False when nothing was tried (unsaved changes, or the confirmation declined).
    bool postLines(QStringList &Posted);
    QStringList printedLines;
    template <class F> void rule(const char *proc, F f);
};
