/*
 * Carries the user's ticks from the grid to the owner of the window. FormCreate asks for the whole
 * query, then clicks and menu actions write the Marked column of cdsMaster. acSelectExecute has
 * FillSelectedRecords walk those rows and passes the result to Owner through whichever interface
 * it supports. pblSelectedRecords serves both ways: the opener leaves its template there and the
 * picked rows replace it, so the template must be in place before the selection runs.
 */
#include "base/formbases/uSelectQueryRows.h"

#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"

// The menu items take their work from the three actions, so the handlers hang on the actions and
// not on the items. Each handler named in an "on" line also stands in the list after the text;
// keep the two in step when renaming one.
static const TScreenDeclaration Declaration(
    typeid(TfSelectQueryRows), R"~(
object btnCard: TAdvGlowButton in pButtons Caption="Документ" Align=alLeft Width=110
object acMarkAll: TAction in AcListBase Caption="Маркирай всички"
object acInverseMark: TAction in AcListBase Caption="Маркирай инверсно"
object acUnmarkAll: TAction in AcListBase Caption="Отмаркирай всички"
object pmCard: TPopupMenu
object miMarkAll: TMenuItem in pmCard Action=acMarkAll Caption="Маркирай всички"
object miInverseMark: TMenuItem in pmCard Action=acInverseMark Caption="Маркирай инверсно"
object miUnmarkAll: TMenuItem in pmCard Action=acUnmarkAll Caption="Отмаркирай всички"
on acMarkAll.OnExecute acMarkAllExecute
on acInverseMark.OnExecute acInverseMarkExecute
on acUnmarkAll.OnExecute acUnmarkAllExecute
on btnCard.OnClick btnCardClick
on dbgMaster.OnMouseDown dbgMasterMouseDown
on self.OnCreate FormCreate
)~",
    {SCREEN_HANDLER(TfSelectQueryRows, FormCreate), SCREEN_HANDLER(TfSelectQueryRows, acSelectExecute),
     SCREEN_HANDLER(TfSelectQueryRows, dbgMasterMouseDown), SCREEN_HANDLER(TfSelectQueryRows, acMarkAllExecute),
     SCREEN_HANDLER(TfSelectQueryRows, acUnmarkAllExecute), SCREEN_HANDLER(TfSelectQueryRows, acInverseMarkExecute),
     SCREEN_HANDLER(TfSelectQueryRows, btnCardClick)});

namespace {
using base_helpers::errorText;
// The query must deliver this column: without it FillSelectedRecords ends with an empty list.
const QString kMarked = QStringLiteral("Marked");
}

void TfSelectQueryRows::FormCreate(TObject *Sender)
{
    TfBaseBrowse::FormCreate(Sender);
    // Every row at once: the marks are the user's and a later packet must not come without them.
    if (cdsMaster) cdsMaster->SetPacketRecords(-1);
}

void TfSelectQueryRows::FillSelectedRecords()
{
    try {
        if (!cdsMaster || !cdsMaster->Active()) return;
        cdsMaster->First();
        if (pblSelectedRecords.isEmpty()) return;   // no template: nothing is selected
        // Copied before the list is cleared, because the template is itself the first entry of
        // that list.
        const TRecordLine pattern = pblSelectedRecords.first();
        pblSelectedRecords.clear();
        // Looked up once: the field object follows the cursor, so it gives the mark of whichever
        // row is current.
        TField *marked = cdsMaster->FindField(kMarked);
        if (!marked) return;
        while (!cdsMaster->Eof()) {
            if (marked->AsInteger() > 0) {
                TRecordLine line = pattern;
                // A field the master lacks keeps the template's value, so the opener can send
                // constants along with the row's own values.
                for (TFieldSet &set : line)
                    if (TField *f = cdsMaster->FindField(set.FieldName)) set.FieldValue = f->Value();
                pblSelectedRecords.append(line);
            }
            cdsMaster->Next();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfSelectQueryRows.FillSelectedRecords");
    }
}

void TfSelectQueryRows::acSelectExecute(TObject *)
{
    {
        base_helpers::THourGlass wait;
        // The packet size is 0 during the walk, so reaching the last loaded row asks for no
        // further records. FillSelectedRecords logs its own failures, so the old size is put back
        // after those too.
        const int packets = cdsMaster ? cdsMaster->PacketRecords() : -1;
        if (cdsMaster) cdsMaster->SetPacketRecords(0);
        FillSelectedRecords();
        if (cdsMaster) cdsMaster->SetPacketRecords(packets);
    }
    TComponent *owner = Owner();
    // The first match wins: an owner that supports several of these interfaces is called through
    // one only, and an owner with none of them gets nothing.
    if (auto *screen = Supports<IBaseIntf>(owner))
        screen->ProcessMarkedRecords(pblSelectedRecords, pblShowOption);
    else if (auto *table = Supports<ITableFilterIntf>(owner))
        table->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
    else if (auto *field = Supports<IFieldFilterIntf>(owner))
        field->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
    if (pblSelectWithoutClose) return;
    if (pblShowOption.Contains(so_ShowModal))
        SetModalResult(mrOk);
    else
        Close();
}

void TfSelectQueryRows::ToggleCheckBox(TField *Field)
{
    // Only a field tagged as a check box and not as read-only reacts, so a click in another column
    // leaves the row alone.
    if (!Field || !(Field->Tag() & ftbCheckBox) || (Field->Tag() & ftbReadOnly)) return;
    if (!CheckDataModification(true, false, false)) return;
    TDataSet *ds = Field->DataSet();
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    // 1 becomes 0; anything else, an empty mark included, becomes 1. The row is left in edit
    // state, not posted here.
    Field->SetAsInteger(Field->AsInteger() == 1 ? 0 : 1);
}

void TfSelectQueryRows::dbgMasterMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    try {
        // A press on the empty area under the rows marks nothing.
        if (Button == mbLeft && dbgMaster->PressOnRow()) ToggleCheckBox(dbgMaster->SelectedField());
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfSelectQueryRows.dbgMasterMouseDown");
    }
}

void TfSelectQueryRows::acMarkAllExecute(TObject *)
{
    // The number chooses the work of the shared routine: 0 marks all, 1 clears all and 2 inverts,
    // as the three handlers here use it.
    MarkRecords(cdsMaster, 0, kMarked);
}

void TfSelectQueryRows::acUnmarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 1, kMarked);
}

void TfSelectQueryRows::acInverseMarkExecute(TObject *)
{
    MarkRecords(cdsMaster, 2, kMarked);
}

void TfSelectQueryRows::btnCardClick(TObject *)
{
    // Popup takes screen coordinates, so the button's lower left corner is converted first and the
    // menu drops from under the button.
    const TPoint at = btnCard->ClientToScreen(TPoint{0, btnCard->Height()});
    pmCard->Popup(at.X, at.Y);
}

// A menu node opens it (the demo screen of its kind).
static void Initialization()
{
    RegisterFormClass<TfSelectQueryRows>();
}
static const TUnitSection unit("uSelectQueryRows", Initialization);
