// TfBaseEditMaster (unit uBaseEditMaster): the card that edits one master record at a time on the pages of the
// pager pcMaster (first page tsMainData "Общи данни"); nearly every card and document screen derives from it.
// Once shown it runs with so_SingleRecordView (a save reloads only the saved record); showing it, inserting a
// record and changing the page put the focus on the first control of the active page. Enter and Down move the
// focus to the next control and Up to the previous one, except in controls that use those keys themselves.
#pragma once

#include "base/forms/BaseEdit.h"

class TAdvOfficePager;
class TTabSheet;

class STEMWERK_API TfBaseEditMaster : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;

    CORVAN_DECLARED(TAdvOfficePager, pcMaster);
    CORVAN_DECLARED(TTabSheet, tsMainData);

    void FormShow(TObject *Sender) override;
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) override;
    void acInsertRecordExecute(TObject *Sender) override;
    void acRemoveFilterExecute(TObject *Sender) override;
    virtual void pcMasterChange(TObject *Sender);

    // acInsertRecord is enabled exactly while the master is not inserting.
    void CustomUpdateActionState() override;
    // A new current master record sets the editors' read-only state for it.
    void CDS_AfterScroll(TDataSet *DataSet) override;

protected:
    // Shows page 0 of pcMaster and focuses its first control.
    void showFirstPage();

    // The steps the master-detail bases share (BaseEditMasterDetail.cpp).
    // The session's user is SYSADMIN (any case): exempt from the detail rights.
    static bool isSysAdmin();
    // A detail dataset (Sender: it or its data source) going into edit or insert: the master goes into edit (a new
    // master when there is none), then the user's detail rights and CheckDataModification are checked; a refusal
    // cancels the detail's edit or insert and raises the message. RefuseEditInFieldChange: the missing update
    // right refuses an edit also while a field change is written.
    void checkDetailState(TObject *Sender, bool RefuseEditInFieldChange);
    // The detail is editing while its data source shows another state (its controls are disabled).
    bool detailStateUnreported(TDataSet *DataSet) const;
    // Deletes in the grid in focus (its selected rows, else the current one) or, with no grid in focus, the
    // master after a question. ProcName names the log entry of a failure.
    void deleteInFocus(const char *ProcName);
    // A master inserted because a line was typed into an empty master: the lines are neither asked about nor
    // reloaded, and the focus stays in the grid.
    bool prtMasterFromDetail = false;
};
