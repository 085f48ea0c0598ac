/*
 * Lets the user mark open entries, or type an amount to spread over them, and hands the resulting
 * payment records to the form's owner; it also calculates penalties on overdue entries and has the
 * server create documents for them. Marks change the selected sum and the penalty total through
 * MarkedOnChange, and the payment type decides which open-amount column counts. acSelectExecute
 * posts a pending mark, FillSelectedRecords builds the records and the owner receives them. For
 * penalties, acCalculatePenaltyExecute has to fill PenaltyAmount before acGenPenaltyExecute can
 * use it. Marks and calculated penalties stay in cdsMaster, while an edited LastPenaltyDate goes
 * to the server at once.
 */
#include "base/office/uEdGeneratePayments.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>
#include <limits>
#include <memory>

// The order of cbxPayType's Items matters: the code tests index 1 for the document's currency and
// resets to index 0 for the local one. MarkedOnChange and LastPenaltyDateOnChange have no entry
// here because AttachDynamicEvents connects them to the dataset's fields.
CORVAN_DIALOG(
    TfEdGeneratePayments,
    "the open entries the payment journals open by FormID 980 or 982 to generate payments (Ctrl+G)", R"~(
set self Caption="Генериране на плащания" Width=780 Height=580
set pTabHolder Height=180
set tsMaster Caption="Неплатени документи"
object lPayType: TLabel in TabSheet1 Left=8 Top=12 Width=80 Height=15 Caption="Вид плащане"
object cbxPayType: TComboBox in TabSheet1 Left=94 Top=8 Width=150 Height=23 Items="Локална валута|Валута по документа"
object lAmount: TLabel in TabSheet1 Left=254 Top=12 Width=110 Height=15 Caption="Сума за разпред."
object edAmount: TEdit in TabSheet1 Left=368 Top=8 Width=100 Height=23 Text="0.00" Hint="Сума за разпределяне"
object lTotalRemaining: TLabel in TabSheet1 Left=8 Top=46 Width=140 Height=15 Caption="Сбор остатъчна сума"
object edtTotalRemaining: TEdit in TabSheet1 Left=162 Top=42 Width=100 Height=23 ReadOnly=True
object lTotalSelected: TLabel in TabSheet1 Left=272 Top=46 Width=150 Height=15 Caption="Сума маркирани редове"
object edtTotalSelectedRemaining: TEdit in TabSheet1 Left=426 Top=42 Width=100 Height=23 ReadOnly=True
object lPenaltyDate: TLabel in TabSheet1 Left=8 Top=80 Width=130 Height=15 Caption="Неустойки към дата"
object dtpPenalty: TDateTimePicker in TabSheet1 Left=142 Top=76 Width=110 Height=23
object acCalculatePenalty: TAction in AcListBase Caption="Изчисли" Hint="Изчисли неустойки"
object btnCalculatePenalty: TAdvGlowButton in TabSheet1 Left=258 Top=76 Width=80 Height=23 Action=acCalculatePenalty
object lPenaltySum: TLabel in TabSheet1 Left=8 Top=114 Width=130 Height=15 Caption="Сума неустойки"
object edPenaltySum: TEdit in TabSheet1 Left=142 Top=110 Width=110 Height=23 ReadOnly=True Text="0"
object acGenPenalty: TAction in AcListBase Caption="Генерирай"
object btnGenPenalty: TAdvGlowButton in TabSheet1 Left=258 Top=110 Width=90 Height=23 Action=acGenPenalty
object acMarkAll: TAction in AcListBase Caption="Маркирай всички"
object acUnmarkAll: TAction in AcListBase Caption="Отмаркирай всички"
object acInverseMark: TAction in AcListBase Caption="Инверсно маркиране"
object pupMarks: TPopupMenu
object miMarkAll: TMenuItem in pupMarks Action=acMarkAll
object miUnmarkAll: TMenuItem in pupMarks Action=acUnmarkAll
object miInverseMark: TMenuItem in pupMarks Action=acInverseMark
object btnMarks: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pupMarks
on cbxPayType.OnChange cbxPayTypeChange
on edAmount.OnEnter edAmountEnter
on edAmount.OnExit edAmountExit
on edAmount.OnKeyPress edAmountKeyPress
on acCalculatePenalty.OnExecute acCalculatePenaltyExecute
on acGenPenalty.OnExecute acGenPenaltyExecute
on acMarkAll.OnExecute acMarkAllExecute
on acUnmarkAll.OnExecute acUnmarkAllExecute
on acInverseMark.OnExecute acInverseMarkExecute
)~",
    {SCREEN_HANDLER(TfEdGeneratePayments, FormCreate), SCREEN_HANDLER(TfEdGeneratePayments, FormShow),
     SCREEN_HANDLER(TfEdGeneratePayments, cdsMasterAfterOpen), SCREEN_HANDLER(TfEdGeneratePayments, acSelectExecute),
     SCREEN_HANDLER(TfEdGeneratePayments, acSaveExecute), SCREEN_HANDLER(TfEdGeneratePayments, FormCloseQuery),
     SCREEN_HANDLER(TfEdGeneratePayments, btnOkClick), SCREEN_HANDLER(TfEdGeneratePayments, cbxPayTypeChange),
     SCREEN_HANDLER(TfEdGeneratePayments, edAmountEnter), SCREEN_HANDLER(TfEdGeneratePayments, edAmountExit),
     SCREEN_HANDLER(TfEdGeneratePayments, edAmountKeyPress),
     SCREEN_HANDLER(TfEdGeneratePayments, acCalculatePenaltyExecute),
     SCREEN_HANDLER(TfEdGeneratePayments, acGenPenaltyExecute), SCREEN_HANDLER(TfEdGeneratePayments, acMarkAllExecute),
     SCREEN_HANDLER(TfEdGeneratePayments, acUnmarkAllExecute),
     SCREEN_HANDLER(TfEdGeneratePayments, acInverseMarkExecute)});

namespace {

// The date picker of the penalty date, a control beyond the screen model's usual set.
struct TPenaltyControlClasses {
    // Runs during static initialization, so the class is known by the time the screen text above
    // is turned into controls. The check leaves an earlier registration in place.
    TPenaltyControlClasses()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TDateTimePicker)))) RegisterComponentClass<TDateTimePicker>();
    }
} const penaltyControlClasses;

using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

// Missing dataset, missing field and null all read as 0, so the walks below need no null checks of
// their own; an entry without a penalty simply adds nothing.
double number(TDataSet *ds, const QString &name)
{
    TField *f = ds ? ds->FindField(name) : nullptr;
    return !f || f->IsNull() ? 0.0 : f->AsFloat();
}

// Ends the hourglass on every way out of a scope, early returns included. The destructor sets
// crDefault rather than the cursor found at the start.
struct TWaitCursor {
    TWaitCursor() { Screen()->SetCursor(crHourGlass); }
    ~TWaitCursor() { Screen()->SetCursor(crDefault); }
};

// A number's shortest text ("0.43", "2", "-1.5").
QString shortest(double v)
{
    // Used for edPenaltySum, whose text is read back by textNumber; a format with a space between
    // thousands would not parse and would reset the running total to 0.
    return FloatToStr(v);
}

// Accepts only a dot as the decimal separator and no digit grouping: " 12.5 " gives 12.5, while "1
// 234.50" gives 0. Callers that must tell a bad text from a real zero pass ok.
double textNumber(const QString &text, bool *ok = nullptr)
{
    bool good = false;
    const double d = text.trimmed().toDouble(&good);
    if (ok) *ok = good;
    return good ? d : 0.0;
}

}   // namespace

// ---- creation and show ------------------------------------------------------------------------------------------------

void TfEdGeneratePayments::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    FSumSelected = 0;
    FMarkCount = 0;
    if (cdsMaster) {
        // Sorting by DueDate is more than display: FillSelectedRecords spreads the typed amount in
        // row order, so the earliest due entries are paid first.
        cdsMaster->IndexDefs().Clear();
        cdsMaster->SetIndexFieldNames(QStringLiteral("DueDate"));
        // All rows are fetched in one go, because the totals, the marks and the distribution walk
        // whatever is loaded.
        cdsMaster->SetPacketRecords(-1);
    }
}

void TfEdGeneratePayments::FormShow(TObject *Sender)
{
    TfBaseEditGridFilter::FormShow(Sender);
    cbxPayType->SetItemIndex(0);
    TotalRemaining();
    SetSumSelected(FSumSelected);
    // Form 982 offers no penalties, so the controls and both actions are hidden together; hiding
    // only the buttons would leave the actions visible elsewhere.
    const bool penalties = pblForm_Id != 982;
    for (TControl *c : std::initializer_list<TControl *>{lPenaltyDate, dtpPenalty, btnCalculatePenalty, lPenaltySum,
                                                         edPenaltySum, btnGenPenalty})
        c->SetVisible(penalties);
    acCalculatePenalty->SetVisible(penalties);
    acGenPenalty->SetVisible(penalties);
    // The penalty date starts as today each time the form is shown.
    if (penalties) dtpPenalty->SetDateTime(Date());
}

// The total depends on the rows, so every opening of the master computes it again; this also puts
// the payment type back to the local currency.
void TfEdGeneratePayments::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGridFilter::cdsMasterAfterOpen(DataSet);
    TotalRemaining();
}

// FSumSelected holds the number and the edit box only displays it, so the grouped format is
// harmless here: 1234.5 shows as "1 234.50" and is never parsed back.
void TfEdGeneratePayments::SetSumSelected(double Value)
{
    FSumSelected = Value;
    if (edtTotalSelectedRemaining) edtTotalSelectedRemaining->SetText(FormatFloat(QStringLiteral("### ##0.00"), Value));
}

// The single place that maps the payment type to a column. The marks, the recalculation and the
// chosen records all ask it, so their amounts agree on the currency. Before the combo box exists
// the answer is the local column.
QString TfEdGeneratePayments::openField() const
{
    return cbxPayType && cbxPayType->ItemIndex() == 1 ? QStringLiteral("Remaining_ACY") : QStringLiteral("Remaining");
}

void TfEdGeneratePayments::TotalRemaining()
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    // The total is always in local currency, so the payment type is set to match it.
    if (cbxPayType) cbxPayType->SetItemIndex(0);
    cdsMaster->DisableControls();
    double total = 0;
    try {
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next())
            total += number(cdsMaster, QStringLiteral("Remaining"));
        // The walk ends past the last row; this puts the user on the first entry again.
        cdsMaster->First();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGeneratePayments.TotalRemaining");
    }
    cdsMaster->EnableControls();
    if (edtTotalRemaining) edtTotalRemaining->SetText(FormatFloat(QStringLiteral("0.00"), total));
}

// ---- marks ------------------------------------------------------------------------------------------------------------

void TfEdGeneratePayments::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditGridFilter::AttachDynamicEvents(DS);
        // Field handlers belong on the master's fields only; another dataset may have columns of
        // the same name.
        if (!DS || DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("Marked")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdGeneratePayments::MarkedOnChange);
        if (TField *f = DS->FindField(QStringLiteral("LastPenaltyDate")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdGeneratePayments::LastPenaltyDateOnChange);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGeneratePayments.AttachDynamicEvents");
    }
}

bool TfEdGeneratePayments::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // The inherited answer is ignored after its call: marks and the last penalty date must stay
    // editable, while asking only about inserting or deleting gives false.
    TfBaseEditGridFilter::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
    return CheckEdit;
}

// Works by difference: a mark adds the row's open amount and penalty, and any other value takes
// them off. Marking a row with 120 open and a penalty of 0.43 raises the sum by 120 and the
// penalty total by 0.43.
void TfEdGeneratePayments::MarkedOnChange(TField *Sender)
{
    TDataSet *ds = Sender->DataSet();
    const double open = number(ds, openField());
    const double penalty = number(ds, QStringLiteral("PenaltyAmount"));
    // The penalty total has no field of its own; the text of edPenaltySum is where it is kept
    // between calls.
    const double sum = edPenaltySum ? textNumber(edPenaltySum->Text()) : 0.0;
    if (!Sender->IsNull() && Sender->AsInteger() == 1) {
        SetSumSelected(FSumSelected + open);
        ++FMarkCount;
        if (edPenaltySum) edPenaltySum->SetText(shortest(sum + penalty));
    } else {
        SetSumSelected(FSumSelected - open);
        --FMarkCount;
        if (edPenaltySum) edPenaltySum->SetText(shortest(sum - penalty));
    }
}

// Builds the sum anew in the current currency. The differences MarkedOnChange added were in the
// column chosen at that time, so they cannot be converted one by one. The mark count and the
// penalty total do not depend on the currency and stay as they are.
void TfEdGeneratePayments::RecalcSelectedRecords()
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    cdsMaster->DisableControls();
    // Keeps the user's row, since the walk moves the cursor through the whole dataset.
    const TBookmark at = cdsMaster->GetBookmark();
    try {
        double sum = 0;
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next())
            if (number(cdsMaster, QStringLiteral("Marked")) > 0) sum += number(cdsMaster, openField());
        SetSumSelected(sum);
        cdsMaster->GotoBookmark(at);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGeneratePayments.RecalcSelectedRecords");
    }
    cdsMaster->EnableControls();
}

void TfEdGeneratePayments::cbxPayTypeChange(TObject *)
{
    // With nothing marked the sum needs no new walk; the next mark reads the new column by itself.
    if (FMarkCount > 0) RecalcSelectedRecords();
}

void TfEdGeneratePayments::acMarkAllExecute(TObject *)
{
    // The zeros come first so that amounts added by MarkedOnChange during the marking are counted
    // from an empty sum.
    SetSumSelected(0);
    FMarkCount = 0;
    MarkRecords(cdsMaster, 0, QStringLiteral("Marked"));
}

void TfEdGeneratePayments::acUnmarkAllExecute(TObject *)
{
    // The zeros come last: unmarking subtracts through MarkedOnChange, also for a row written
    // without having been marked, and the result must still be exactly 0.
    MarkRecords(cdsMaster, 1, QStringLiteral("Marked"));
    SetSumSelected(0);
    FMarkCount = 0;
}

void TfEdGeneratePayments::acInverseMarkExecute(TObject *)
{
    // Each switched row corrects the sum by itself, so clearing it here would lose the rows that
    // were marked before.
    MarkRecords(cdsMaster, 2, QStringLiteral("Marked"));
}

// ---- the amount to distribute -------------------------------------------------------------------------------------------

void TfEdGeneratePayments::edAmountEnter(TObject *)
{
    // Empties the untouched default so the user can type at once; any other amount is left for
    // editing.
    if (edAmount->Text() == QLatin1String("0.00")) edAmount->SetText(QString());
}

void TfEdGeneratePayments::edAmountExit(TObject *)
{
    if (edAmount->Text().trimmed().isEmpty()) edAmount->SetText(QStringLiteral("0.00"));
    // Brings the text to one form: "7" becomes "7.00", and a text that is not a number, such as
    // "1.2.3", becomes "0.00", which FillSelectedRecords takes as no amount given.
    edAmount->SetText(FormatFloat(QStringLiteral("0.00"), textNumber(edAmount->Text())));
}

void TfEdGeneratePayments::edAmountKeyPress(TObject *, QChar &Key)
{
    // A minus or a comma is refused because the amount is read as a positive number with a dot.
    // Pasted text does not pass this check character by character, so edAmountExit still has to
    // normalize it.
    if (Key == QChar(8) || Key == QChar(22) || Key == u'.' || Key.isDigit()) return;
    Key = QChar(0);
}

// ---- the chosen records -------------------------------------------------------------------------------------------------

void TfEdGeneratePayments::FillSelectedRecords()
{
    if (pblSelectedRecords.isEmpty() || !cdsMaster || !cdsMaster->Active()) return;
    // The owner's first record says which fields it wants; a copy of it becomes the base of every
    // result, so it must be taken before the list is cleared.
    const TRecordLine templ = pblSelectedRecords.first();
    pblSelectedRecords.clear();
    try {
        cdsMaster->First();
        if (cdsMaster->Eof()) return;
        // The first row decides for the whole list whether these are sales, so the rows are
        // expected to be of one kind.
        const bool sale = number(cdsMaster, QStringLiteral("Gen_PostingType")) != 0;
        // Amounts are turned positive for payment: a purchase entry open with -50 is handled as
        // 50.
        const double sign = sale ? 1.0 : -1.0;
        const bool acy = cbxPayType->ItemIndex() == 1;
        const QString open = openField();
        // Builds one payment record from the current row of cdsMaster, so the caller must stand on
        // the right row when calling it.
        auto record = [&](double amount) {
            TRecordLine r = templ;
            const QStringList sources{QStringLiteral("Document_Id"),
                                      QStringLiteral("Remaining"),
                                      sale ? QStringLiteral("DocumentNo") : QStringLiteral("ExternalDocNo"),
                                      QStringLiteral("PaymentMethod_Id"),
                                      QStringLiteral("DocumentType"),
                                      QStringLiteral("Gen_PostingType"),
                                      QStringLiteral("N_Contragent_Name"),
                                      QStringLiteral("Contragent_Id"),
                                      QStringLiteral("N_Contragent_Code"),
                                      QStringLiteral("CntrPostingGroup_Id"),
                                      QStringLiteral("N_Contragent_PaymentTermsCode"),
                                      open};
            // Position i of the pattern takes sources[i]; inserting a column in the middle would
            // shift every later value. A shorter pattern simply receives the first ones.
            for (int i = 0; i < r.size() && i < sources.size(); ++i) {
                TFieldSet &fs = r[i];
                if (i == 1) {
                    fs.FieldValue = Variant(amount);
                    // The amount is written to the owner's column for the chosen currency, Amount
                    // or Amount_LCY. If the owner's dataset lacks that column, the pattern's own
                    // field is kept.
                    if (fs.cdsField && fs.cdsField->DataSet()) {
                        TField *target = fs.cdsField->DataSet()->FindField(acy ? QStringLiteral("Amount")
                                                                               : QStringLiteral("Amount_LCY"));
                        if (target) fs.cdsField = target;
                    }
                    continue;
                }
                // The posting type is replaced by a fixed value, 2 for sales and 1 otherwise,
                // instead of being copied from the entry.
                if (i == 5) {
                    fs.FieldValue = Variant(sale ? 2 : 1);
                    continue;
                }
                // The pattern's name is overwritten so that name and value both refer to the
                // column of the chosen currency.
                if (i == 11) fs.FieldName = open;
                TField *f = cdsMaster->FindField(sources[i]);
                // A column the master does not have gives a null value rather than stopping the
                // choice.
                fs.FieldValue = f ? f->Value() : Variant::Null();
            }
            pblSelectedRecords.append(r);
        };
        const double amount = textNumber(edAmount->Text());
        // Without a typed amount every marked entry is paid in full; if none is marked, the result
        // is empty.
        if (amount == 0) {
            for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next())
                if (number(cdsMaster, QStringLiteral("Marked")) > 0) record(number(cdsMaster, open) * sign);
            return;
        }
        double left = amount;
        // Starts from the full amount each time, so the second walk is not affected by the first
        // one.
        auto walk = [&](bool markedOnly) {
            double remaining = amount;
            left = amount;
            // Stops as soon as the amount is used up: 100 over entries of 60, 70 and 50 gives
            // records of 60 and 40, then remaining is -30 and the third entry is not reached.
            for (cdsMaster->First(); !cdsMaster->Eof() && remaining > 0; cdsMaster->Next()) {
                if (markedOnly && number(cdsMaster, QStringLiteral("Marked")) <= 0) continue;
                const double p = number(cdsMaster, open) * sign;
                // The last entry reached may be paid in part. An entry with a negative open amount
                // is recorded whole and enlarges what remains: 100 and -20 leave 120 for the next
                // ones.
                record(remaining >= p ? p : remaining);
                remaining -= p;
                if (number(cdsMaster, QStringLiteral("DocumentType")) == 3)
                    left += p;
                else
                    left -= p;
            }
        };
        walk(true);
        // With an amount typed but nothing marked, the amount is spread over all entries in order
        // of due date.
        if (pblSelectedRecords.isEmpty()) walk(false);
        // Tells the user that the entries could not absorb the amount: 100 against a single entry
        // of 30, with DocumentType other than 3, leaves 70.
        if (left > 0) {
            QString text =
                messageText("inf_remainingPaymentValue", QStringLiteral("Имате неразпределена сума %f лева!"));
            // The sum is put in by plain text replacement, so any wording used for this message
            // has to keep the %f.
            text.replace(QStringLiteral("%f"), FormatFloat(QStringLiteral("0.00"), left));
            MessageDlgEx(text, mtInformation, MsgButtons({mbOK}), 0);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGeneratePayments.FillSelectedRecords");
    }
}

void TfEdGeneratePayments::acSelectExecute(TObject *)
{
    TWaitCursor wait;
    // A mark clicked in the grid and not yet posted counts.
    if (cdsMaster && editing(cdsMaster->State())) cdsMaster->Post();
    FillSelectedRecords();
    TComponent *owner = Owner();
    // Only the first interface the owner supports gets the records, so the order of these tests
    // decides for an owner that has several of them.
    if (auto *base = Supports<IBaseIntf>(owner))
        base->ProcessMarkedRecords(pblSelectedRecords, pblShowOption);
    else if (auto *table = Supports<ITableFilterIntf>(owner))
        table->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
    else if (auto *field = Supports<IFieldFilterIntf>(owner))
        field->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
    // With pblSelectWithoutClose the form stays open after the records were handed over. Otherwise
    // Close serves the non-modal form and the modal result the modal one.
    if (!pblSelectWithoutClose) {
        if (!Modal()) Close();
        SetModalResult(mrOk);
    }
}

// The base's OK saves an edited row first; here the save does nothing (marks are not stored), so a mark clicked in
// the grid and still being edited would stop the choice there.
void TfEdGeneratePayments::btnOkClick(TObject *)
{
    try {
        // Every select option leads to acSelect, which posts the pending mark itself. Opened
        // without one, the form has nothing to hand over and only closes.
        if (pblShowOption.Contains(so_SelectSingle) || pblShowOption.Contains(so_SelectMulty) ||
            pblShowOption.Contains(so_SelectNew) || pblShowOption.Contains(so_SelectPreview) ||
            pblShowOption.Contains(so_SelectEdit))
            acSelect->Execute();
        else if (!pblShowOption.Contains(so_ShowModal))
            Close();
        else
            SetModalResult(mrOk);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGeneratePayments.btnOkClick");
    }
}

void TfEdGeneratePayments::acSaveExecute(TObject *)
{
    // Nothing is written; switching the action off is the whole effect. acGenPenaltyExecute also
    // calls this before its refresh.
    acSave->SetEnabled(false);
}

void TfEdGeneratePayments::FormCloseQuery(TObject *Sender, bool &CanClose)
{
    // Calls TfBaseEdit's cancel directly so the marks and calculated penalties are dropped before
    // the inherited query looks at the dataset.
    TfBaseEdit::acCancelExecute(Sender);
    TfBaseEditGridFilter::FormCloseQuery(Sender, CanClose);
}

// ---- penalties --------------------------------------------------------------------------------------------------------

void TfEdGeneratePayments::acCalculatePenaltyExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    // The total is rebuilt from zero, because writing PenaltyAmount does not pass through
    // MarkedOnChange and would leave the old penalties in it.
    edPenaltySum->SetText(QStringLiteral("0"));
    cdsMaster->DisableControls();
    TWaitCursor wait;
    const TDateTime day = dtpPenalty->Date();
    try {
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            const QString type = cdsMaster->FieldByName(QStringLiteral("DocumentType"))->AsString().trimmed();
            // Only these document types accrue penalties; acGenPenaltyExecute tests for the same
            // set, so the two lists must be changed together.
            if (!QStringList{"0", "2", "4", "5", "7"}.contains(type)) continue;
            TField *last = cdsMaster->FieldByName(QStringLiteral("LastPenaltyDate"));
            TField *due = cdsMaster->FieldByName(QStringLiteral("DueDate"));
            // Counting goes on from the last charged date if there is one, otherwise from the due
            // date, so days already charged are not charged again.
            const TDateTime start = !last->IsNull() ? last->AsDateTime() : due->AsDateTime();
            double days = 0;
            // Whole days strictly between the two dates: start 100 and penalty day 110 give 9,
            // while start 100 and day 101 give 0. A start after the penalty day also gives 0.
            if (!(double(std::floor(double(start))) > double(std::floor(double(day)))))
                days = std::max(0.0, std::floor(double(day)) - std::floor(double(start)) - 1);
            if (!editing(cdsMaster->State())) cdsMaster->Edit();
            // PunitiveInterestPerDay is a percentage for one day: 0.05 on 1000 over 9 days is 0.05
            // / 100 * 1000 * 9 = 4.50.
            const double penalty = RoundUp(number(cdsMaster, QStringLiteral("PunitiveInterestPerDay")) / 100.0 *
                                               number(cdsMaster, QStringLiteral("Remaining")) * days,
                                           2);
            cdsMaster->FieldByName(QStringLiteral("PenaltyAmount"))->SetValue(Variant(penalty));
            // Every accruing row gets its penalty, but only marked ones enter the total; a row
            // marked later adds its own through MarkedOnChange.
            if (number(cdsMaster, QStringLiteral("Marked")) == 1)
                edPenaltySum->SetText(shortest(textNumber(edPenaltySum->Text()) + penalty));
        }
        // Posts the row if the walk ended with one still being edited.
        if (editing(cdsMaster->State())) cdsMaster->Post();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGeneratePayments.acCalculatePenaltyExecute");
    }
    cdsMaster->EnableControls();
}

void TfEdGeneratePayments::LastPenaltyDateOnChange(TField *Sender)
{
    TDataSet *ds = Sender->DataSet();
    const int type = int(number(ds, QStringLiteral("DocumentType")));
    QString table;
    // Only these types have their date stored; for the others the handler returns before calling
    // the server.
    if (type == 0)
        table = QStringLiteral("G_LJnlLine_Archive");
    else if (type == 2 || type == 7)
        table = QStringLiteral("D_SaleInvoiceHeader");
    else
        return;
    // The server's routine writes that column alone, for the session's user with this screen's edit right.
    const QString date = Sender->IsNull() ? QStringLiteral("''")
                                          : QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), Sender->AsDateTime()));
    // The values are passed by position, so their order has to match the parameters of the
    // procedure.
    const QString sql = QStringLiteral("exec dbo.usp_SetLastPenaltyDate ") +
        QStringList{QuotedStr(LocalData.CompanyID),
                    QuotedStr(LocalData.BGId),
                    QuotedStr(LocalData.UserId),
                    QString::number(pblForm_Id),
                    QString::number(type),
                    QuotedStr(ds->FieldByName(QStringLiteral("Document_Id"))->AsString()),
                    date}
            .join(QStringLiteral(", "));
    try {
        TrdmCorvanClient *s = DM ? DM->GetServerMethods() : nullptr;
        Variant result;
        // A negative result means the date was not stored, and the user is told so at once, since
        // no later save would repeat the call.
        if (s && s->RequestValue(-1, sql, QStringLiteral("Result"), Variant::Null(), result, true) < 0)
            MessageDlgEx(QStringLiteral("Датата, до която е начислена неустойка, не е записана."), mtError,
                         MsgButtons({mbOK}), 0);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGeneratePayments.LastPenaltyDateOnChange");
    }
}

void TfEdGeneratePayments::acGenPenaltyExecute(TObject *)
{
    TrdmCorvanClient *s = DM ? DM->GetServerMethods() : nullptr;
    if (!s || !cdsMaster || !cdsMaster->Active()) return;
    TWaitCursor wait;
    // The overdue marked rows of the kinds that accrue penalties, before the penalty date.
    const double limit = std::floor(double(dtpPenalty->Date())) - 1;
    struct TRow {
        QString document, contragent;
        double penalty;
    };
    QList<TRow> rows;
    cdsMaster->First();
    const bool byLast = !cdsMaster->Eof() && !cdsMaster->FieldByName(QStringLiteral("LastPenaltyDate"))->IsNull();
    for (; !cdsMaster->Eof(); cdsMaster->Next()) {
        const int type = int(number(cdsMaster, QStringLiteral("DocumentType")));
        if (!(type == 0 || type == 2 || type == 4 || type == 5 || type == 7)) continue;
        if (number(cdsMaster, QStringLiteral("Marked")) != 1) continue;
        TField *start = cdsMaster->FieldByName(byLast ? QStringLiteral("LastPenaltyDate") : QStringLiteral("DueDate"));
        // limit is the day before the penalty date, which matches the day count of the
        // calculation: for day 110 the start must be 108 or earlier, the first start that gives at
        // least one day of penalty.
        if (start->IsNull() || !(std::floor(double(start->AsDateTime())) < limit)) continue;
        // Copies what is needed out of the dataset, so the later dialogs and server calls do not
        // depend on the cursor.
        rows.append({cdsMaster->FieldByName(QStringLiteral("Document_Id"))->AsString(),
                     cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString(),
                     number(cdsMaster, QStringLiteral("PenaltyAmount"))});
    }
    // Shared ending of every path below, cancelled ones included, so the grid is refreshed
    // whatever the user answered.
    auto finish = [&]() {
        acSaveExecute(this);
        acRefresh->Execute();
    };
    if (rows.isEmpty()) {
        MessageDlgEx(messageText("msg_NotHaveDocToPenalty", QStringLiteral("Няма документи за неустойки.")),
                     mtInformation, MsgButtons({mbOK}), 0);
        finish();
        return;
    }
    QString documents, contragents;
    for (const TRow &r : rows) {
        // Entries whose penalty is 0 are left out. If the calculation has not been run, this can
        // empty the list and lead to the message below.
        if (r.penalty == 0) continue;
        documents += (documents.isEmpty() ? QString() : QStringLiteral(",")) + r.document;
        if (!contragents.contains(r.contragent))
            contragents += (contragents.isEmpty() ? QString() : QStringLiteral(",")) + r.contragent;
    }
    if (documents.isEmpty() || contragents.isEmpty()) {
        MessageDlgEx(messageText("err_PenaltySumNull", QStringLiteral("Няма начислени неустойки.")), mtInformation,
                     MsgButtons({mbOK}), 0);
        finish();
        return;
    }
    QString question = messageText("que_WantToPenalty", QStringLiteral("Неустойки %s. Желаете ли да продължите?"));
    // Shows the total from the edit box, and any wording of the question must keep the %s.
    question.replace(QStringLiteral("%s"), edPenaltySum->Text());
    if (MessageDlgEx(question, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes) {
        finish();
        return;
    }
    // The position in the comma-separated list is the answer: 0 creates and posts, 1 only creates,
    // and a negative value means the user gave up.
    const int option = DoShowSelectOptionsForm(
        this, messageText("strPenaltyOptions", QStringLiteral("Създаване и осчетоводяване,Само създаване")), 0,
        messageText("str_Oschetovodqvane", QStringLiteral("Осчетоводяване")));
    if (option < 0) {
        finish();
        return;
    }
    try {
        // The ids travel as two comma-separated lists, each quoted as one argument. The final
        // prepend puts the space between the procedure's name and its first argument.
        const QString sql = QStringLiteral("exec dbo.usp_CreatePenaltyBySale") +
            QStringList{QuotedStr(LocalData.CompanyID),
                        QuotedStr(LocalData.BGId),
                        QuotedStr(LocalData.UserId),
                        QuotedStr(contragents),
                        QuotedStr(documents),
                        QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), dtpPenalty->Date()))}
                .join(QStringLiteral(", "))
                .prepend(u' ');
        Variant result;
        // The order of the requested columns fixes the indexes used below: row[0] is Doc_Id,
        // row[1] Error, row[2] ErrMsg and row[3] Doc_No.
        if (s->RequestValue(-1, sql, QStringLiteral("Doc_Id,Error,ErrMsg,Doc_No"), Variant::Null(), result, true) >=
                0 &&
            result.IsArray()) {
            QStringList numbers;
            bool failed = false;
            for (int i = result.LowBound(); i <= result.HighBound(); ++i) {
                const Variant row = result[i];
                const QString error = VarToStr(row[1]);
                // For -1, ErrMsg is a message key, used as its own text when no wording is found;
                // for other errors it is shown as it came. The first error ends the loop, but
                // documents of earlier rows may already have been posted.
                if (error != QLatin1String("0")) {
                    const QString why = error == QLatin1String("-1")
                        ? messageText(VarToStr(row[2]).toLatin1().constData(), VarToStr(row[2]))
                        : VarToStr(row[2]);
                    MessageDlgEx(messageText("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !")) +
                                     QStringLiteral("\r\n") + why,
                                 mtError, MsgButtons({mbOK}), 0);
                    failed = true;
                    break;
                }
                if (option == 0) {
                    Variant created;
                    // Each posting has its own try, so a failure is reported for that document and
                    // not as a failure of the whole generation.
                    try {
                        s->PostSale(VarToStr(row[0]), created, Variant::Null());
                    } catch (const std::exception &e) {
                        ReportCommandFailure(e, QStringLiteral("TfEdGeneratePayments.PostSale"));
                    }
                } else {
                    numbers << VarToStr(row[3]);
                }
            }
            // The numbers are listed only when the documents were just created and no row reported
            // an error; with option 0 the list stays empty.
            if (!failed && option == 1)
                MessageDlgEx(messageText("msg_CreatedDocument", QStringLiteral("Създадени документи :")) +
                                 QStringLiteral("\r\n") + numbers.join(QStringLiteral("\r\n")),
                             mtInformation, MsgButtons({mbOK}), 0);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdGeneratePayments.acGenPenaltyExecute");
    }
    finish();
}
