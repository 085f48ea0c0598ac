// The item entries offered to an item charge (FormID 10610): the value entries of the company's item entries (of the
// kinds the charge grid asks for, those of one invoice when a memo corrects it), in which the user ticks the entries
// that receive a share ("marked") and hands them to the charge grid that opened it (its ProcessMarkedRecords). The
// answer is the opener's template record copied once per ticked row, each of its fields the row has taking the
// row's value. The ticks are never stored: rows may be ticked, not added or removed, and closing the list drops them.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseEditGrid.h"

class TAdvGlowButton;
class TPopupMenu;

class VENDARA_API TfBrItemEntryAssigment : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfBrItemEntryAssigment() override;

    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TAction, acMarkAll);
    CORVAN_DECLARED(TAction, acUnmarkAll);
    CORVAN_DECLARED(TAction, acInverseMark);

    // The ticked rows as copies of the template record (nothing without a template); the list stays filtered to
    // the ticked rows.
    void FillSelectedRecords();

    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    void FormShow(TObject *Sender) override;
    void FormCloseQuery(TObject *Sender, bool &CanClose) override;
    void acSelectExecute(TObject *Sender) override;
    // Nothing is sent: a tick being typed is taken into the list, so that OK hands it over.
    void acSaveExecute(TObject *Sender) override;
    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acUnmarkAllExecute(TObject *Sender);
    virtual void acInverseMarkExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);

    // The ticks since the list was shown or all were (un)ticked.
    int FMarkCount = 0;
};
