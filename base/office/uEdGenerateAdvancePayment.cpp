/*
 * Lets the user mark rows in a grid of open advances and turns the marked rows into records for
 * the form's owner. FormCreate prepares the load and AttachDynamicEvents hooks the Marked column,
 * so that marking a row runs MarkedOnChange, which keeps a running sum and a mark count. The
 * choice goes from btnOkClick through acSelect to acSelectExecute, which fills pblSelectedRecords
 * and passes it to the owner. The marks live only in cdsMaster: the save does nothing and closing
 * cancels them.
 */
#include "base/office/uEdGenerateAdvancePayment.h"

#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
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
#include "platform/ui/StdCtrls.h"

// The methods named on the "on" lines are listed again as SCREEN_HANDLER entries, so renaming one
// means changing both places and the class.
CORVAN_DIALOG(TfEdGenerateAdvancePayment,
              "the advances of a contragent the sale and purchase documents open by FormID 3680 to deduct them", R"~(
set self Caption="Авансови плащания" Width=780 Height=500
set pTabHolder Height=48
set tsMaster Caption="Аванси"
object lTotalSelected: TLabel in TabSheet1 Left=8 Top=12 Width=150 Height=15 Caption="Сума маркирани редове"
object edtTotalSelectedRemaining: TEdit in TabSheet1 Left=162 Top=8 Width=110 Height=23 ReadOnly=True
object acMarkAll: TAction in AcListBase Caption="Маркирай всички"
object acUnmarkAll: TAction in AcListBase Caption="Отмаркирай всички"
object acInverseMark: TAction in AcListBase Caption="Инверсно маркиране"
object pupMarks: TPopupMenu
object miMarkAll: TMenuItem in pupMarks Action=acMarkAll
object miUnmarkAll: TMenuItem in pupMarks Action=acUnmarkAll
object miInverseMark: TMenuItem in pupMarks Action=acInverseMark
object btnMarks: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pupMarks
on acMarkAll.OnExecute acMarkAllExecute
on acUnmarkAll.OnExecute acUnmarkAllExecute
on acInverseMark.OnExecute acInverseMarkExecute
)~",
              {SCREEN_HANDLER(TfEdGenerateAdvancePayment, FormCreate),
               SCREEN_HANDLER(TfEdGenerateAdvancePayment, FormShow),
               SCREEN_HANDLER(TfEdGenerateAdvancePayment, acSelectExecute),
               SCREEN_HANDLER(TfEdGenerateAdvancePayment, acSaveExecute),
               SCREEN_HANDLER(TfEdGenerateAdvancePayment, FormCloseQuery),
               SCREEN_HANDLER(TfEdGenerateAdvancePayment, btnOkClick),
               SCREEN_HANDLER(TfEdGenerateAdvancePayment, acMarkAllExecute),
               SCREEN_HANDLER(TfEdGenerateAdvancePayment, acUnmarkAllExecute),
               SCREEN_HANDLER(TfEdGenerateAdvancePayment, acInverseMarkExecute)});

namespace {

using base_helpers::errorText;

// A missing dataset, a missing field and a null all give 0, so a row without a Marked value counts
// as not marked.
double number(TDataSet *ds, const QString &name)
{
    TField *f = ds ? ds->FindField(name) : nullptr;
    return !f || f->IsNull() ? 0.0 : f->AsFloat();
}

QString text(TDataSet *ds, const QString &name)
{
    TField *f = ds ? ds->FindField(name) : nullptr;
    return f ? f->AsString() : QString();
}

// The destructor restores the cursor on an early return or an exception too. It sets crDefault,
// not the earlier cursor, so an inner scope ends the hourglass of an outer one.
struct TWaitCursor {
    TWaitCursor() { Screen()->SetCursor(crHourGlass); }
    ~TWaitCursor() { Screen()->SetCursor(crDefault); }
};

}   // namespace

void TfEdGenerateAdvancePayment::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    FSumSelected = 0;
    FMarkCount = 0;
    // -1 fetches all rows at once; marking and FillSelectedRecords walk the loaded rows.
    if (cdsMaster) cdsMaster->SetPacketRecords(-1);
}

void TfEdGenerateAdvancePayment::FormShow(TObject *Sender)
{
    TfBaseEditGridFilter::FormShow(Sender);
    // FormCreate sets only the field, so this call first writes the sum into the edit box.
    SetSumSelected(FSumSelected);
}

void TfEdGenerateAdvancePayment::SetSumSelected(double Value)
{
    FSumSelected = Value;
    if (edtTotalSelectedRemaining) edtTotalSelectedRemaining->SetText(FormatFloat(QStringLiteral("### ##0.00"), Value));
}

void TfEdGenerateAdvancePayment::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditGridFilter::AttachDynamicEvents(DS);
        // Other datasets get only the inherited hooks; the sum follows the master's marks alone.
        if (!DS || DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("Marked")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdGenerateAdvancePayment::MarkedOnChange);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGenerateAdvancePayment.AttachDynamicEvents");
    }
}

// Marks may be edited; no row is added or deleted.
bool TfEdGenerateAdvancePayment::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // The inherited call is made for its effects and its answer is dropped: (true, false, false)
    // gives true, (false, true, true) gives false.
    TfBaseEditGridFilter::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
    return CheckEdit;
}

bool TfEdGenerateAdvancePayment::ApplyDataModificationColors()
{
    return false;
}

// Adjusts the sum by one row's amount instead of walking the grid. Any value other than 1, null
// included, subtracts, so the handler relies on the mark having really changed.
void TfEdGenerateAdvancePayment::MarkedOnChange(TField *Sender)
{
    const double amount = number(Sender->DataSet(), QStringLiteral("sAmount"));
    if (!Sender->IsNull() && Sender->AsInteger() == 1) {
        SetSumSelected(FSumSelected + amount);
        ++FMarkCount;
    } else {
        SetSumSelected(FSumSelected - amount);
        --FMarkCount;
    }
}

void TfEdGenerateAdvancePayment::acMarkAllExecute(TObject *)
{
    // Reset before marking, because every mark written afterwards may add its amount through
    // MarkedOnChange; a later reset would wipe the new total.
    SetSumSelected(0);
    FMarkCount = 0;
    MarkRecords(cdsMaster, 0, QStringLiteral("Marked"));
}

void TfEdGenerateAdvancePayment::acUnmarkAllExecute(TObject *)
{
    // Reset after unmarking, since MarkedOnChange subtracts even when a row that had no mark is
    // written; the final zeros hold whatever was subtracted.
    MarkRecords(cdsMaster, 1, QStringLiteral("Marked"));
    SetSumSelected(0);
    FMarkCount = 0;
}

void TfEdGenerateAdvancePayment::acInverseMarkExecute(TObject *)
{
    // No reset here: the changes balance out. With 100 marked and 40 unmarked, the sum goes 100 -
    // 100 + 40 = 40.
    MarkRecords(cdsMaster, 2, QStringLiteral("Marked"));
}

void TfEdGenerateAdvancePayment::FillSelectedRecords()
{
    if (pblSelectedRecords.isEmpty() || !cdsMaster || !cdsMaster->Active()) return;
    // The caller's first record is the pattern for the results; it is copied before the list is
    // cleared, and without it nothing can be filled.
    const TRecordLine templ = pblSelectedRecords.first();
    pblSelectedRecords.clear();
    try {
        // A mark typed in the grid and not yet posted counts.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            if (number(cdsMaster, QStringLiteral("Marked")) <= 0) continue;
            TRecordLine r = templ;
            const QString date = cdsMaster->FindField(QStringLiteral("DocumentDate")) &&
                    !cdsMaster->FieldByName(QStringLiteral("DocumentDate"))->IsNull()
                ? FormatDateTime(QStringLiteral("dd.mm.yyyy"),
                                 cdsMaster->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime())
                : QString();
            // The order is the contract with the pattern record, whose fields are filled by
            // position. A null DocumentDate leaves the description ending in a slash, as in
            // "Advances/17/".
            const QList<Variant> values{cdsMaster->FieldByName(QStringLiteral("Id"))->Value(),
                                        cdsMaster->FieldByName(QStringLiteral("Account_Id"))->Value(),
                                        Variant(number(cdsMaster, QStringLiteral("sAmount"))),
                                        Variant(text(cdsMaster, QStringLiteral("AccountName")) + u'/' +
                                                text(cdsMaster, QStringLiteral("DocumentNo")) + u'/' + date)};
            // Stops at the shorter list, so extra fields of the pattern keep their values.
            for (int i = 0; i < r.size() && i < values.size(); ++i) r[i].FieldValue = values[i];
            pblSelectedRecords.append(r);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGenerateAdvancePayment.FillSelectedRecords");
    }
}

void TfEdGenerateAdvancePayment::acSelectExecute(TObject *)
{
    {
        // The inner block ends the hourglass before the owner starts processing the records.
        TWaitCursor wait;
        FillSelectedRecords();
    }
    if (auto *base = Supports<IBaseIntf>(Owner()))
        base->ProcessSelectedRecords(pblSelectedRecords, pblShowOption, pblSelectWithoutClose);
    if (!pblSelectWithoutClose) {
        // Close ends a form shown non-modally, the modal result a modal one; with
        // pblSelectWithoutClose the form stays open for another choice.
        if (!Modal()) Close();
        SetModalResult(mrOk);
    }
}

// Any select option runs the choice; without one the button just closes the form, by mrOk when it
// was shown modally.
void TfEdGenerateAdvancePayment::btnOkClick(TObject *)
{
    try {
        if (pblShowOption.Contains(so_SelectSingle) || pblShowOption.Contains(so_SelectMulty) ||
            pblShowOption.Contains(so_SelectNew) || pblShowOption.Contains(so_SelectPreview) ||
            pblShowOption.Contains(so_SelectEdit))
            acSelect->Execute();
        else if (!pblShowOption.Contains(so_ShowModal))
            Close();
        else
            SetModalResult(mrOk);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGenerateAdvancePayment.btnOkClick");
    }
}

// Empty on purpose: the override keeps the inherited save from running on edited marks.
void TfEdGenerateAdvancePayment::acSaveExecute(TObject *) {}

// Marks are never stored: closing drops them first.
void TfEdGenerateAdvancePayment::FormCloseQuery(TObject *Sender, bool &CanClose)
{
    // The qualified call runs TfBaseEdit's own cancel, bypassing overrides, and must precede the
    // inherited close query, which would otherwise meet the edited marks.
    TfBaseEdit::acCancelExecute(Sender);
    TfBaseEditGridFilter::FormCloseQuery(Sender, CanClose);
}
