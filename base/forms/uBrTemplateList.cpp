/*
 * Declares a list screen with one read-only grid over dsMaster and narrows what the base edit
 * screen allows on it. CustomUpdateActionState switches actions off, while acDeleteRecordExecute
 * checks again and asks before it passes the deletion to the base. A double click runs acSelect,
 * and only in selection mode.
 */
#include "base/forms/uBrTemplateList.h"

#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"

CORVAN_SCREEN(TfBrTemplateList, R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster ReadOnly=true PopupMenu=pupGrid
on grdMaster.OnDblClick grdMasterDblClick
)~",
              {SCREEN_HANDLER(TfBrTemplateList, grdMasterDblClick)});

void TfBrTemplateList::FormShow(TObject *Sender)
{
    TfBaseEdit::FormShow(Sender);
    if (grdMaster->CanFocus()) SetActiveControl(grdMaster);
}

void TfBrTemplateList::acDeleteRecordExecute(TObject *Sender)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // Same condition as in CustomUpdateActionState, so the deletion is also refused when this
    // handler is reached other than through the action.
    if (InSelectionMode() && !pblShowOption.Contains(so_AllowDelete)) return;
    if (MessageDlgEx(base_helpers::messageText("que_ConfirmDelete", QStringLiteral("Желаете ли да изтриете записа?")),
                     mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
        return;
    TfBaseEdit::acDeleteRecordExecute(Sender);
}

void TfBrTemplateList::CustomUpdateActionState()
{
    // The base sets its states first; the lines below only disable, so they must have the last
    // word.
    TfBaseEdit::CustomUpdateActionState();
    acInsertRecord->SetEnabled(false);
    acEditRecord->SetEnabled(false);
    acCopyNew->SetEnabled(false);
    if (InSelectionMode() && !pblShowOption.Contains(so_AllowDelete)) acDeleteRecord->SetEnabled(false);
}

void TfBrTemplateList::grdMasterDblClick(TObject *)
{
    if (InSelectionMode()) acSelect->Execute();
}
