/*
 * Lets the user tick rows of a job entry list and hands copies of a template record, one per
 * ticked row, to the component that owns the screen. Ticks come from a click in the grid or from
 * the mark actions, and both kinds end up in the Marked column of cdsMaster. On selection
 * FillSelectedJobEntries turns the ticks into pblSelectedRecords, which holds the template before
 * the call and the answer after it. acSelectExecute passes that list on only when the filling
 * succeeded.
 */
#include "sales/orders/uBrSelectJobEntry.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

// Opened by the sale invoice as the lookup of its customer's job entries; no menu node of its own.
CORVAN_DIALOG(
    TfBrSelectJobEntry, "the job entries chosen into a sale document: a document card opens it", R"~(
set self Caption="Избор на записи по проекти"
object acMarkAll: TAction in AcListBase Caption="Маркирай всички"
object acMarkInverse: TAction in AcListBase Caption="Маркирай инверсно"
object acUnmarkAll: TAction in AcListBase Caption="Отмаркирай всички"
on acMarkAll.OnExecute acMarkAllExecute
on acMarkInverse.OnExecute acMarkInverseExecute
on acUnmarkAll.OnExecute acUnmarkAllExecute
object pmFunctions: TPopupMenu
object miMarkAll: TMenuItem in pmFunctions Action=acMarkAll
object miMarkInverse: TMenuItem in pmFunctions Action=acMarkInverse
object miUnmarkAll: TMenuItem in pmFunctions Action=acUnmarkAll
object btnFunctions: TAdvGlowButton in pButtons Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunctions
on btnFunctions.OnClick btnFunctionsClick
on dbgMaster.OnMouseDown dbgMasterMouseDown
on dbgMaster.OnColEnter dbgMasterColEnter
)~",
    {SCREEN_HANDLER(TfBrSelectJobEntry, acMarkAllExecute), SCREEN_HANDLER(TfBrSelectJobEntry, acMarkInverseExecute),
     SCREEN_HANDLER(TfBrSelectJobEntry, acUnmarkAllExecute), SCREEN_HANDLER(TfBrSelectJobEntry, btnFunctionsClick),
     SCREEN_HANDLER(TfBrSelectJobEntry, dbgMasterMouseDown), SCREEN_HANDLER(TfBrSelectJobEntry, dbgMasterColEnter)});

namespace {

const QString kMarked = QStringLiteral("Marked");

// Takes the text from Message() when the error is the platform's own Exception; any other standard
// exception gives its what() read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The row's fields in the answer's positions from 2 on (0 is the Id, 1 the line kind).
const char *const kAnswerFields[] = {"Code",
                                     "Description",
                                     "Measure_Id",
                                     "PriceIncludingVAT",
                                     "Quantity",
                                     "UnitPrice",
                                     "UnitCost",
                                     "Discount",
                                     "VATPercent",
                                     "VATProdPostGroup_Id",
                                     "InventoryPostGroup_Id",
                                     "GenProdPostGroup_Id"};

}   // namespace

TfBrSelectJobEntry::~TfBrSelectJobEntry() = default;

// The inherited check still runs, but the answer is CheckEdit alone: ticking a row counts as an
// edit, while a question about deleting or inserting only gets false.
bool TfBrSelectJobEntry::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    TfBrSelectDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
    return CheckEdit;
}

// Runs after the inherited FormShow so that its settings win: the grid must accept input and the
// source must go into edit by itself, or the tick column could not be changed.
void TfBrSelectJobEntry::FormShow(TObject *Sender)
{
    TfBrSelectDocument::FormShow(Sender);
    if (dbgMaster) dbgMaster->SetReadOnly(false);
    if (dsMaster) dsMaster->SetAutoEdit(true);
}

void TfBrSelectJobEntry::dbgMasterDblClick(TObject *)
{
    // Clicks tick rows here; a double click opens nothing.
}

// Makes the grid writable again at each change of column, so a grid set to read-only after
// FormShow accepts ticks as soon as the user moves to another column.
void TfBrSelectJobEntry::dbgMasterColEnter(TObject *Sender)
{
    if (auto *grid = dynamic_cast<TwwDBGrid *>(Sender)) grid->SetReadOnly(false);
}

// The three mark actions differ only in the number given to MarkRecords: 0 here, 1 for unmarking,
// 2 for inverting.
void TfBrSelectJobEntry::acMarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 0, kMarked);
}

void TfBrSelectJobEntry::acUnmarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 1, kMarked);
}

void TfBrSelectJobEntry::acMarkInverseExecute(TObject *)
{
    MarkRecords(cdsMaster, 2, kMarked);
}

void TfBrSelectJobEntry::btnFunctionsClick(TObject *)
{
    const TPoint p = btnFunctions->ClientToScreen(TPoint{0, btnFunctions->Height()});
    pmFunctions->Popup(p.X, p.Y);
}

void TfBrSelectJobEntry::dbgMasterMouseDown(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    try {
        auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
        if (!grid || Button != mbLeft || !grid->PressOnRow()) return;
        TField *field = grid->SelectedField();
        // The checkbox bit in the field's Tag decides what a click may toggle, so a click on a
        // code or a price column changes nothing.
        if (!field || !field->DataSet() || !(field->Tag() & ftbCheckBox)) return;
        TDataSet *ds = field->DataSet();
        // A value can be set only while the row is in edit or insert. The toggled tick then stays
        // in the unposted row until something posts it.
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        field->SetAsInteger(!field->IsNull() && field->AsInteger() == 1 ? 0 : 1);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrSelectJobEntry.dbgMasterMouseDown"));
    }
}

bool TfBrSelectJobEntry::FillSelectedJobEntries()
{
    try {
        if (!cdsMaster || !cdsMaster->Active()) throw Exception(QStringLiteral("The list of job entries is closed"));
        // Posts the row still being edited, so that the tick set last is part of the walk below.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        if (pblSelectedRecords.isEmpty()) return true;
        // The first record passed by the opener is the template. Its copy keeps the field names
        // and any value at a position that is not overwritten.
        const TRecordLine pattern = pblSelectedRecords.first();
        TSelectionList answer;
        cdsMaster->DisableControls();
        // Enables the controls again on every way out of the block, also when a missing field
        // raises an exception in the middle of the walk.
        struct Enable {
            TDataSet *ds;
            ~Enable() { ds->EnableControls(); }
        } enable{cdsMaster};
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            TField *marked = cdsMaster->FieldByName(kMarked);
            // An empty tick counts as unticked, as do zero and negative values.
            if (marked->IsNull() || marked->AsInteger() <= 0) continue;
            TRecordLine line = pattern;
            auto set = [&line](int at, const Variant &v) {
                // Positions beyond the template's length are dropped. A template of five fields,
                // for example, gets the Id, the line kind, Code, Description and Measure_Id, and
                // nothing more.
                if (at < line.size()) line[at].FieldValue = v;
            };
            set(0, cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
            set(1, Variant(cdsMaster->FieldByName(QStringLiteral("Type"))->AsInteger() == 0 ? 6 : 1));
            // Positions 0 and 1 are already set, so the names of kAnswerFields fill from 2
            // upwards: Code goes to 2, Description to 3, GenProdPostGroup_Id to 13. Reordering
            // that array moves values into other fields of the opener's record.
            int at = 2;
            for (const char *name : kAnswerFields)
                set(at++, cdsMaster->FieldByName(QString::fromLatin1(name))->Value());
            answer.append(line);
        }
        cdsMaster->First();
        // The answer replaces the template only after the whole walk succeeded, so an exception
        // leaves pblSelectedRecords as it was.
        pblSelectedRecords = answer;
        return true;
    } catch (const std::exception &e) {
        // Nothing half-made is handed over.
        TELException(errorText(e), QStringLiteral("TfBrSelectJobEntry.FillSelectedJobEntries"));
        return false;
    }
}

void TfBrSelectJobEntry::acSelectExecute(TObject *)
{
    // Returning here leaves the screen open with its ticks, so the user can try again.
    if (!FillSelectedJobEntries()) {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("msg_OperNotCompleted"), QStringLiteral("Операцията приключи с грешки !")),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    try {
        TComponent *owner = Owner();
        // The first interface the owner supports decides the call. Only an IBaseIntf owner gets
        // the marked records as well, before the selected ones, and is told whether the screen
        // stays open.
        if (auto *base = dynamic_cast<IBaseIntf *>(owner)) {
            base->ProcessMarkedRecords(pblSelectedRecords, pblShowOption);
            base->ProcessSelectedRecords(pblSelectedRecords, pblShowOption, pblSelectWithoutClose);
        } else if (auto *table = dynamic_cast<ITableFilterIntf *>(owner)) {
            table->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
        } else if (auto *field = dynamic_cast<IFieldFilterIntf *>(owner)) {
            field->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
        }
        if (!pblSelectWithoutClose) {
            // The modal result ends a modal screen; one shown non-modally has to be closed
            // explicitly. An exception in the hand-over skips both, so the screen stays open.
            SetModalResult(mrOk);
            if (!Modal()) Close();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrSelectJobEntry.acSelectExecute"));
    }
}
