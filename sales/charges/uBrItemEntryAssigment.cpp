/*
 * Lets the user tick rows of a list and hands the ticked ones to the form that owns it. The tick
 * lives in the marked field of cdsMaster, which the menu actions set in bulk and a filter reads.
 * On selection, acSelectExecute has FillSelectedRecords turn the template in pblSelectedRecords
 * into one line per ticked row, then passes the lines to the owner's ProcessMarkedRecords. The
 * template must therefore be in place before the selection, and the hand-over must come before the
 * close, which cancels the edits.
 */
#include "sales/charges/uBrItemEntryAssigment.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

// Opened by the item charge grid for its charge line; no menu node of its own.
CORVAN_DIALOG(TfBrItemEntryAssigment, "the item entries chosen into an item charge's shares: the charge grid opens it",
              R"~(
set self Caption="Избор на складови записи за допълнителен разход"
object acMarkAll: TAction in AcListBase Caption="Маркирай всички"
object acUnmarkAll: TAction in AcListBase Caption="Отмаркирай всички"
object acInverseMark: TAction in AcListBase Caption="Инверсно маркиране"
on acMarkAll.OnExecute acMarkAllExecute
on acUnmarkAll.OnExecute acUnmarkAllExecute
on acInverseMark.OnExecute acInverseMarkExecute
object pmFunctions: TPopupMenu
object miSelectAll: TMenuItem in pmFunctions Action=acMarkAll
object miDeselectAll: TMenuItem in pmFunctions Action=acUnmarkAll
object miSelectInverse: TMenuItem in pmFunctions Action=acInverseMark
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunctions
on btnFunctions.OnClick btnFunctionsClick
)~",
              {SCREEN_HANDLER(TfBrItemEntryAssigment, acMarkAllExecute),
               SCREEN_HANDLER(TfBrItemEntryAssigment, acUnmarkAllExecute),
               SCREEN_HANDLER(TfBrItemEntryAssigment, acInverseMarkExecute),
               SCREEN_HANDLER(TfBrItemEntryAssigment, btnFunctionsClick)});

namespace {

// The bulk marking and the filter in FillSelectedRecords must name the same field.
const QString kMarked = QStringLiteral("marked");

// The platform's Exception carries its text in Message(), so that type is tried first; other
// exceptions give what(), read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

}   // namespace

TfBrItemEntryAssigment::~TfBrItemEntryAssigment() = default;

// The inherited result is dropped: the answer is CheckEdit as passed, so asking about a deletion
// or an insertion alone gives false.
bool TfBrItemEntryAssigment::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    TfBaseEditGrid::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
    return CheckEdit;
}

void TfBrItemEntryAssigment::FormShow(TObject *Sender)
{
    TfBaseEditGrid::FormShow(Sender);
    if (btnOk) btnOk->SetCaption(QStringLiteral("O&k"));
    FMarkCount = 0;
}

void TfBrItemEntryAssigment::FormCloseQuery(TObject *Sender, bool &CanClose)
{
    // The ticks are never stored.
    if (acCancel) acCancel->Execute();
    TfBaseEditGrid::FormCloseQuery(Sender, CanClose);
}

void TfBrItemEntryAssigment::acSaveExecute(TObject *)
{
    if (cdsMaster && editing(cdsMaster->State())) cdsMaster->Post();
    pblSuccessSave = true;
}

void TfBrItemEntryAssigment::acMarkAllExecute(TObject *)
{
    LastRecord();
    FMarkCount = 0;
    // The second argument picks the operation: 0 here ticks, 1 in acUnmarkAllExecute clears, 2 in
    // acInverseMarkExecute inverts.
    MarkRecords(cdsMaster, 0, kMarked);
}

void TfBrItemEntryAssigment::acUnmarkAllExecute(TObject *)
{
    LastRecord();
    MarkRecords(cdsMaster, 1, kMarked);
    FMarkCount = 0;
}

void TfBrItemEntryAssigment::acInverseMarkExecute(TObject *)
{
    LastRecord();
    MarkRecords(cdsMaster, 2, kMarked);
}

void TfBrItemEntryAssigment::btnFunctionsClick(TObject *)
{
    // The button's lower left corner in screen coordinates, so the menu opens beneath it.
    const TPoint p = btnFunctions->ClientToScreen(TPoint{0, btnFunctions->Height()});
    pmFunctions->Popup(p.X, p.Y);
}

void TfBrItemEntryAssigment::FillSelectedRecords()
{
    try {
        if (pblSelectedRecords.isEmpty() || !cdsMaster || !cdsMaster->Active()) return;
        // A tick still in the edit buffer is posted first, so that the filter below sees it.
        if (editing(cdsMaster->State())) cdsMaster->Post();
        // Copied before the list is cleared, since each line built below starts from it.
        const TRecordLine pattern = pblSelectedRecords.first();
        cdsMaster->DisableControls();
        // The destructor turns the controls back on however the block is left, also when a field
        // access throws.
        struct Enable {
            TDataSet *ds;
            ~Enable() { ds->EnableControls(); }
        } enable{cdsMaster};
        cdsMaster->SetFilter(kMarked + QStringLiteral(" > 0"));
        cdsMaster->SetFiltered(true);
        // Three ticked rows give three lines; with no row ticked the list ends up empty, the
        // template gone as well.
        pblSelectedRecords.clear();
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            TRecordLine line = pattern;
            // A template field that cdsMaster lacks keeps the template's value.
            for (TFieldSet &fs : line)
                if (TField *f = cdsMaster->FindField(fs.FieldName.trimmed())) fs.FieldValue = f->Value();
            pblSelectedRecords.append(line);
        }
        cdsMaster->First();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrItemEntryAssigment.FillSelectedRecords"));
    }
}

void TfBrItemEntryAssigment::acSelectExecute(TObject *)
{
    TCursor cursor = ::Screen()->Cursor();
    const bool onDemand = cdsMaster && cdsMaster->FetchOnDemand();
    ::Screen()->SetCursor(crHourGlass);
    try {
        if (cdsMaster) cdsMaster->SetFetchOnDemand(false);
        FillSelectedRecords();
        // The lines reach only an owner that implements IBaseIntf.
        if (auto *base = Supports<IBaseIntf>(Owner())) base->ProcessMarkedRecords(pblSelectedRecords, pblShowOption);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrItemEntryAssigment.acSelectExecute"));
    }
    if (cdsMaster) cdsMaster->SetFetchOnDemand(onDemand);
    ::Screen()->SetCursor(cursor);
    if (!pblSelectWithoutClose) {
        SetModalResult(mrOk);
        // A modal list ends through its modal result; one shown modelessly has to be closed
        // explicitly.
        if (!Modal()) Close();
    }
}
