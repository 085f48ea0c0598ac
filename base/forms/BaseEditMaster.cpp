/*
 * Moves the keyboard focus through the editors of a one-record card and keeps their read-only
 * state in step with the current master record. Showing the card and starting an insert run the
 * inherited step first and then go to page 0; a change of page focuses the first control of the
 * new page. Key presses pass through the inherited handler before the navigation here, which
 * leaves alone the controls that use the key themselves. The declaration at the top ties the pager
 * and the handlers to the screen by name, so renaming a handler means changing it there too.
 */
#include "base/forms/BaseEditMaster.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/SelectorControls.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"

// The pager of the master's editors; descendants put their editors on its pages (tsMainData first).
static const TScreenDeclaration EditMasterDeclaration(typeid(TfBaseEditMaster), R"~(
object pcMaster: TAdvOfficePager Align=alClient
tab pcMaster tsMainData "Общи данни"
on pcMaster.OnChange pcMasterChange
)~",
                                                      {
#define H(m) SCREEN_HANDLER(TfBaseEditMaster, m)
                                                          H(FormShow),
                                                          H(FormKeyDown),
                                                          H(acInsertRecordExecute),
                                                          H(acRemoveFilterExecute),
                                                          H(pcMasterChange),
#undef H
                                                      });

namespace {
using base_helpers::errorText;

// Controls that use Enter and Down themselves: the focus does not move on from them.
bool keepsEnterAndDown(TWinControl *c)
{
    // These keep the keys whatever their state: grids move between rows, memos and rich text break
    // or change lines, a button reacts to Enter.
    if (dynamic_cast<TPageControl *>(c) || dynamic_cast<TStringGrid *>(c) || dynamic_cast<TwwDBGrid *>(c) ||
        dynamic_cast<TDBMemo *>(c) || dynamic_cast<TAdvGlowButton *>(c) || dynamic_cast<TSelectorEdit *>(c) ||
        dynamic_cast<TwwDBComboBox *>(c) || dynamic_cast<TRichEdit *>(c) || dynamic_cast<TRichTextEdit *>(c))
        return true;
    // Any other combo keeps the keys just while its list is open, where Down picks an item and
    // Enter accepts it; closed, it lets the focus move on.
    auto *combo = dynamic_cast<TCustomComboBox *>(c);
    return combo && combo->DroppedDown();
}

// Controls that use Up themselves.
bool keepsUp(TWinControl *c)
{
    // Shorter than the list for Enter and Down: a TAdvGlowButton, for example, holds Enter, yet Up
    // leaves it for the previous control.
    if (dynamic_cast<TStringGrid *>(c) || dynamic_cast<TwwDBGrid *>(c) || dynamic_cast<TDBMemo *>(c) ||
        dynamic_cast<TwwDBComboBox *>(c) || dynamic_cast<TRichTextEdit *>(c))
        return true;
    auto *combo = dynamic_cast<TCustomComboBox *>(c);
    return combo && combo->DroppedDown();
}
}   // namespace

void TfBaseEditMaster::showFirstPage()
{
    if (!pcMaster || pcMaster->PageCount() == 0) return;
    pcMaster->SetActivePageIndex(0);
    TTabSheet *page = pcMaster->ActivePage();
    // The page is switched even while the form is hidden, but a hidden window cannot take the
    // focus, so focusing is left out then.
    if (!Visible() || !page || !page->CanFocus()) return;
    page->SelectFirst();
}

void TfBaseEditMaster::FormShow(TObject *Sender)
{
    TfBaseEdit::FormShow(Sender);
    pblShowOption.Include(so_SingleRecordView);
    try {
        showFirstPage();
    } catch (const std::exception &e) {
        // Not thrown on, unlike in acInsertRecordExecute: a failed focus move does not stop the
        // card from showing.
        TELException(errorText(e), "TfBaseEditMaster.FormShow");
    }
}

void TfBaseEditMaster::acInsertRecordExecute(TObject *Sender)
{
    // A repeated insert leaves the new record being typed as it is.
    if (dsMaster && dsMaster->State() == dsInsert) return;
    TfBaseEdit::acInsertRecordExecute(Sender);
    // The record is already inserted here; what follows just moves the focus.
    if (!Visible() || prtMasterFromDetail) return;
    try {
        showFirstPage();
        // Focus that ended up outside the active page, such as on a button of the form, is not
        // moved.
        if (TWinControl *first = ActiveControl();
            first && pcMaster && pcMaster->ActivePage() && pcMaster->ActivePage()->ContainsControl(first))
            SelectNext(first, true, true);
    } catch (const std::exception &e) {
        throw TELException(errorText(e), "TfBaseEditMaster.acInsertRecordExecute");
    }
}

void TfBaseEditMaster::acRemoveFilterExecute(TObject *Sender)
{
    TfBase::acRemoveFilterExecute(Sender);
    // Skipped during an edit or insert, so the reload cannot disturb values not yet posted.
    if (cdsMaster && cdsMaster->Active() && !base_helpers::editing(cdsMaster->State())) cdsMaster->Refresh();
}

void TfBaseEditMaster::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    TfBaseEdit::FormKeyDown(Sender, Key, Shift);
    TWinControl *focused = ActiveControl();
    // A Key of 0 means the inherited handler has used the key up; moving the focus as well would
    // act on it twice.
    if (!focused || !Key) return;
    // Alt is excluded because Alt+Down is the usual way to open a drop-down list.
    if ((Key == VK_RETURN || Key == VK_DOWN) && !(Shift & ssAlt) && !keepsEnterAndDown(focused)) {
        SelectNext(focused, true, true);
    } else if (Key == VK_UP && !keepsUp(focused)) {
        SelectNext(focused, false, true);
        Key = 0;
    }
}

void TfBaseEditMaster::pcMasterChange(TObject *)
{
    TTabSheet *page = pcMaster ? pcMaster->ActivePage() : nullptr;
    if (page && Visible() && page->CanFocus()) page->SelectFirst();
}

void TfBaseEditMaster::CustomUpdateActionState()
{
    TfBaseEdit::CustomUpdateActionState();
    // The base's own conditions (the dataset can be modified) stay; an insert under way disables it.
    if (acInsertRecord && dsMaster && dsMaster->State() == dsInsert) acInsertRecord->SetEnabled(false);
}

void TfBaseEditMaster::CDS_AfterScroll(TDataSet *DataSet)
{
    TfBaseEdit::CDS_AfterScroll(DataSet);
    // Scrolling in another dataset, such as the lines, leaves the master's editors as they are.
    if (cdsMaster && DataSet == static_cast<TDataSet *>(cdsMaster.get())) SetEditControlsReadOnly();
}

static void Initialization()
{
    RegisterFormClass<TfBaseEditMaster>(
        QStringLiteral("the base of the single-record cards: packages derive their cards from it, it is no screen "
                       "itself"));
}
static const TUnitSection unit("uBaseEditMaster", Initialization);
