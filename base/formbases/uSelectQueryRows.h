// TfSelectQueryRows: picks rows of a query by ticking their "Marked" column and hands them to the screen or
// filter window that opened it. The opener's first record line is the template: every ticked row gives a copy
// of it in which each field the master has takes that row's value. Without a template nothing is handed over.
// The rows come all at once; "Документ" offers marking all rows, none, or the others.
#pragma once

#include "base/formbases/BaseBrowse.h"

class STEMWERK_API TfSelectQueryRows : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;

    CORVAN_DECLARED(TAdvGlowButton, btnCard);
    CORVAN_DECLARED(TPopupMenu, pmCard);
    CORVAN_DECLARED(TAction, acMarkAll);
    CORVAN_DECLARED(TAction, acInverseMark);
    CORVAN_DECLARED(TAction, acUnmarkAll);

    // Builds pblSelectedRecords from the ticked rows and the template.
    virtual void FillSelectedRecords();

    void FormCreate(TObject *Sender) override;
    void acSelectExecute(TObject *Sender) override;
    virtual void dbgMasterMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Ticks or clears the check-box field of the current row (what a left click on its cell does).
    void ToggleCheckBox(TField *Field);
    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acUnmarkAllExecute(TObject *Sender);
    virtual void acInverseMarkExecute(TObject *Sender);
    virtual void btnCardClick(TObject *Sender);
};
