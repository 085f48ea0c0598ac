/*
 * Builds one filter criterion for a screen and hands it to the screen that owns the dialog. The
 * caller sets the field, its description row and the starting value, then DoShowFieldFilter shapes
 * the value box by the field's kind and shows the window without waiting for it. From there the
 * user types, picks a date or calls a look-up, whose choice comes back through
 * ProcessSelectedRecords as text in the same box. OK turns the box into a value with FilterValue
 * and passes a built filter to the owner through IBaseIntf, while the table button passes the raw
 * text on to the table filter. While open, the dialog is registered as the owner's active
 * selector, and it is freed on closing.
 */
#include "base/forms/uFieldFilter.h"
#include "base/formbases/uTableFilter.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanIntf.h"

// The handlers close the dialog themselves: it is opened with Show, so OK and Cancel carry
// ModalResult 0. The look-up button starts hidden and appears just for a field of kind 2. A
// handler named in an "on" line also needs its entry in the list after the text.
static const TScreenDeclaration
    Declaration(typeid(TfFilterFields), R"~(
set self Caption="Филтриране по поле" Width=470 Height=250
object gbxFilter: TGroupBox in tsBaseSheet Align=alClient
object lblFilter: TLabel in gbxFilter Caption="Филтрирай" Left=12 Top=22 Width=70 Height=20
object cbxFilter: TComboBox in gbxFilter Left=90 Top=20 Width=350 Height=24
object lblIn: TLabel in gbxFilter Caption="в" Left=12 Top=56 Width=70 Height=20
object cbxFilterFields: TComboBox in gbxFilter Left=90 Top=54 Width=350 Height=24
object chbAddToFilter: TCheckBox in gbxFilter Caption="Добави към филтър" Left=90 Top=88 Width=200 Height=22
object chbFullMatch: TCheckBox in gbxFilter Caption="Пълно съвпадение" Left=90 Top=112 Width=200 Height=22
object btnSelector: TButton in gbxFilter Caption="..." Hint="Избор" Left=444 Top=20 Width=24 Height=24 \
    Visible=false
object btnTable: TButton in gbxFilter Caption="Табл. филтър..." Hint="Табличен филтър" Left=310 Top=100 \
    Width=130 Height=26
set btnOk Caption="Филтрирай" ModalResult=0
set btnCancel ModalResult=0
on btnOk.OnClick btnOKClick
on btnCancel.OnClick btnCancelClick
on btnTable.OnClick btnTableClick
on btnSelector.OnClick btnSelectorClick
on self.OnActivate FormActivate
on self.OnClose FormClose
on self.OnDestroy FormDestroy
)~",
                {SCREEN_HANDLER(TfFilterFields, btnOKClick), SCREEN_HANDLER(TfFilterFields, btnCancelClick),
                 SCREEN_HANDLER(TfFilterFields, btnTableClick), SCREEN_HANDLER(TfFilterFields, btnSelectorClick),
                 SCREEN_HANDLER(TfFilterFields, FormActivate), SCREEN_HANDLER(TfFilterFields, FormClose),
                 SCREEN_HANDLER(TfFilterFields, FormDestroy)});

namespace {
using base_helpers::messageText;

// The settings node follows the form number, so 2700 gives "Form_Id2700". Reading and saving both
// go through here and so meet at the same node; another pblForm_Id means another set of stored
// options.
QString nodeName(int formId)
{
    return QStringLiteral("Form_Id") + QString::number(formId);
}
}

void TfFilterFields::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    tsBaseSheet->SetTabVisible(false);
    pblForm_Id = 2700;
    SetHelpContext(pblForm_Id);
    cbxFilterFields->SetStyle(csDropDownList);
    // Starting states for a user with nothing stored; DoShowFieldFilter replaces them just for
    // options it finds in the settings.
    chbAddToFilter->SetChecked(true);
    chbFullMatch->SetChecked(false);
}

// Columns count from zero whatever the array's lower bound is: with a lower bound of 1, column 2
// reads element 3. A row that is no array, or is too short, gives an empty text, so callers
// compare the result without checking first. The columns used here are 0 for the field name, 1 for
// the caption, 2 for the kind, 6 for filterable, 15 for the pick list and 16 for the look-up.
QString TfFilterFields::descrColumn(const Variant &Row, int Col) const
{
    if (!VarIsArray(Row)) return QString();
    const int i = VarArrayLowBound(Row) + Col;
    return i <= VarArrayHighBound(Row) ? VarToStr(Row[i]) : QString();
}

// The kind is that of FldDescr, the description the dialog was opened with; choosing another
// caption in the field list does not change it. Without a description it is empty, and the value
// box stays a plain text box.
QString TfFilterFields::fieldKind() const
{
    return descrColumn(FldDescr, 2);
}

// Fld, FldDescr, FldValue, OleFieldDescr and cdsLocal must be set before this call, as the list
// and the value box are built from them. Showing is the last step, so an error on the way is
// reported and the window is not shown by this call.
void TfFilterFields::DoShowFieldFilter()
{
    try {
        if (auto *owner = Supports<IBaseIntf>(Owner())) owner->SetActiveSelector(this);
        TStringList opts;
        if (DM && DM->xmlSettings()) GetNodeFromXml(DM->xmlSettings(), nodeName(pblForm_Id), opts);
        // The name is looked up first because a missing one would read as an empty text, which
        // differs from "0" and would tick the box. Any stored value but "0" counts as ticked,
        // including the "-1" that btnOKClick writes.
        if (opts.IndexOfName(QStringLiteral("AddToFilter")) >= 0)
            chbAddToFilter->SetChecked(opts.Values(QStringLiteral("AddToFilter")) != QLatin1String("0"));
        if (opts.IndexOfName(QStringLiteral("FullMatch")) >= 0)
            chbFullMatch->SetChecked(opts.Values(QStringLiteral("FullMatch")) != QLatin1String("0"));
        // The filterable fields with a caption, by caption, after an empty entry.
        SlFields.clear();
        if (VarIsArray(OleFieldDescr))
            for (int r = VarArrayLowBound(OleFieldDescr); r <= VarArrayHighBound(OleFieldDescr); ++r) {
                const Variant &row = OleFieldDescr[r];
                const QString caption = descrColumn(row, 1), type = descrColumn(row, 2);
                if (!caption.isEmpty() && descrColumn(row, 6) == QLatin1String("1") && type != QLatin1String("8") &&
                    type != QLatin1String("9"))
                    SlFields << caption;
            }
        // The empty entry goes in after the sort and so has index 0. Leaving it selected means
        // that the field stays as it is.
        SlFields.sort();
        SlFields.prepend(QString());
        // The field's caption: a pick-list box without items could not take it as its text before.
        const QString current =
            cbxFilterFields->Text().isEmpty() && Fld ? Fld->DisplayLabel() : cbxFilterFields->Text();
        // The current caption was taken before this line, since replacing the items can lose the
        // box's text.
        cbxFilterFields->Items()->Assign(SlFields);
        // A caption that is not in the list, such as that of a field not marked filterable, gives
        // -1 and leaves nothing selected.
        cbxFilterFields->SetItemIndex(int(SlFields.indexOf(current)));
        // The value box by the field's kind.
        const QString kind = fieldKind();
        if (kind == QLatin1String("2")) {
            // A selector field: its values are chosen in the look-up of its description (column 16).
            delete Selector;
            // The old selector is deleted just above, so preparing the dialog again does not leave
            // two of them. The new one belongs to this dialog, whose destructor deletes it.
            Selector =
                new TSelector(this, nullptr, descrColumn(FldDescr, 16), cdsLocal, Fld ? Fld->FieldName() : QString());
            btnSelector->SetVisible(true);
            cbxFilter->SetText(FldValue);
        } else if (kind == QLatin1String("1")) {
            cbxFilter->SetStyle(csDropDownList);
            cbxFilter->Items()->Assign(descrColumn(FldDescr, 15).split(u','));
            bool ok = false;
            // The value of a pick-list field is the position of its item. With items "A,B,C" the
            // value "2" selects C, and an empty or non-numeric value selects the first item.
            const int index = FldValue.toInt(&ok);
            cbxFilter->SetItemIndex(ok ? index : 0);
        } else if (kind == QLatin1String("4")) {
            cbxFilter->SetStyle(csDropDownList);
            cbxFilter->Items()->Assign(QStringList{messageText("c_No", "Не"), messageText("c_Yes", "Да")});
            cbxFilter->SetItemIndex(FldValue == QLatin1String("1") ? 0 : 1);
        } else {
            cbxFilter->SetText(FldValue);
            if (kind == QLatin1String("7") && Fld && Fld->IsDateTimeType()) {
                // A date field: the "▼" button of a date field sits in the box's right end.
                const QString name = QStringLiteral("btn_") + Fld->FieldName();
                // The button knows no field: what it chooses goes into the box's text alone, never into the
                // record under the cursor (a bound box would write the criterion into the user's data).
                if (!cbxFilter->FindComponent(name)) {
                    auto *button = new TDateSelectorButton(this, cbxFilter, QString(), nullptr);
                    button->SetName(name);
                    button->pblField = nullptr;
                    // The click is led to the dialog's own calendar, which writes to the box and
                    // to no field.
                    button->OnClick = TNotifyEvent(this, &TfFilterFields::btnDateClick);
                }
            }
        }
        SetActiveControl(cbxFilter);
        Show();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "uFieldFilter.DoShowFieldFilter");
    }
}

TfFilterFields::~TfFilterFields()
{
    delete Selector;
}

// Selector exists just for fields of kind 2; without it the click does nothing. The chosen records
// arrive later in ProcessSelectedRecords.
void TfFilterFields::btnSelectorClick(TObject *)
{
    try {
        if (Selector) Selector->Execute(this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "uFilterField.btnSelectorClick");
    }
}

void TfFilterFields::btnDateClick(TObject *)
{
    try {
        // A range "from..to" starts the calendar at its lower end; a text that is no date, at today.
        TDateTime start = Date();
        // For "01.02.2024..05.02.2024" this takes "01.02.2024"; a text without ".." is taken
        // whole.
        const QString first = cbxFilter->Text().section(QStringLiteral(".."), 0, 0).trimmed();
        const QString typed = first.isEmpty() ? QString() : GenerateDate(first, true);
        // Eight characters are read as year, month and day: "20240201" gives 2024, 2 and 1. A
        // result of another length leaves the start at today.
        if (typed.size() == 8)
            TryEncodeDate(typed.left(4).toInt(), typed.mid(4, 2).toInt(), typed.right(2).toInt(), start);
        // ShowModal runs the message loop, during which this dialog can be freed. The weak pointer
        // tells afterwards whether it still exists.
        TWeak<TComponent> self(this);
        auto *chooser = New<TForm>(this);
        chooser->SetName(QStringLiteral("fFilterDate"));
        chooser->SetCaption(Caption());
        chooser->SetBorderStyle(bsDialog);
        chooser->SetBounds(Left() + 90, Top() + 60, 236, 110);
        auto *picker = new TDateTimePicker(chooser);
        picker->SetName(QStringLiteral("dtpDate"));
        picker->SetParent(chooser);
        picker->SetKind(dtkDate);
        picker->SetBounds(8, 8, 204, 24);
        picker->SetDate(start);
        auto *ok = new TButton(chooser);
        ok->SetName(QStringLiteral("btnOk"));
        ok->SetParent(chooser);
        ok->SetCaption(QStringLiteral("Ok"));
        ok->SetModalResult(mrOk);
        ok->SetDefault(true);
        ok->SetBounds(40, 44, 82, 24);
        auto *cancel = new TButton(chooser);
        cancel->SetName(QStringLiteral("btnCancel"));
        cancel->SetParent(chooser);
        cancel->SetCaption(QStringLiteral("Отказ"));
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
        cancel->SetBounds(130, 44, 82, 24);
        chooser->SetActiveControl(picker);
        const bool chosen = chooser->ShowModal() == mrOk;
        // Once the dialog is gone no member may be touched, and the chooser, which it owned, went
        // with it.
        if (!self) return;
        if (chosen) cbxFilter->SetText(FormatDateTime(QStringLiteral("dd.mm.yyyy"), picker->Date()));
        FreeComponentNow(chooser);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "uFilterField.btnDateClick");
    }
}

void TfFilterFields::FormActivate(TObject *Sender)
{
    TfBaseCommon::FormActivate(Sender);
    // While a look-up is open it stays in front, even when the user clicks this dialog.
    if (ActiveSelectorForm) ActiveSelectorForm->BringToFront();
}

// Collects one value per chosen record for the dialog's field. With sources "ID,NAME", targets
// "CLIENT_ID,CLIENT_NAME" and the field CLIENT_ID, two records with ID 12 and 15 give "12|15".
// Without a field it returns false and leaves the box alone.
bool TfFilterFields::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &)
{
    try {
        if (!Fld) return false;
        // The source fields of the look-up and the target fields they fill, by position.
        QStringList sources, targets;
        // The last item of the selector describes the field mapping. With no selector or no items
        // both lists stay empty, and the records' own field names are compared.
        if (Selector && !Selector->items.isEmpty()) {
            sources = Selector->items.last().SrcFields.split(u',');
            targets = Selector->items.last().TrgFields.split(u',');
        }
        QStringList values;
        for (const TRecordLine &record : inSelectedRecords)
            for (const TFieldSet &set : record) {
                const qsizetype at = sources.indexOf(set.FieldName);
                // A source with no target at its position gives an empty name, which matches no
                // named field. The comparison below ignores case.
                const QString target = at >= 0 ? targets.value(at).trimmed() : set.FieldName.trimmed();
                if (target.toUpper() == Fld->FieldName().toUpper()) {
                    values << VarToStr(set.FieldValue);
                    // The first matching field of a record is enough; going on could add a second
                    // value for the same record.
                    break;
                }
            }
        cbxFilter->SetText(values.join(u'|'));
        return true;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "uFilterField.ProcessSelectedRecords");
        return false;
    }
}

// List and yes/no kinds give the position of the chosen item, not its caption. For text fields
// without full match a plain "abc" becomes "*abc*", so it is found anywhere in the value. A text
// that already holds %, *, | or & is only trimmed, and other field types get the box's text
// unchanged.
QString TfFilterFields::FilterValue() const
{
    const QString kind = fieldKind();
    if (kind == QLatin1String("4") || kind == QLatin1String("1")) return QString::number(cbxFilter->ItemIndex());
    QString v = cbxFilter->Text();
    const bool textField =
        Fld && (Fld->DataType() == TFieldType::ftString || Fld->DataType() == TFieldType::ftWideString);
    if (!chbFullMatch->Checked() && textField) {
        v = v.trimmed();
        // A list of values ("a|b", as a look-up hands them over) is compared exactly: the typed-criterion reader
        // would keep only the first value of a list with wildcards.
        if (!v.isEmpty() && !v.contains(u'%') && !v.contains(u'*') && !v.contains(u'|') && !v.contains(u'&'))
            v = u'*' + v + u'*';
    }
    return v;
}

void TfFilterFields::btnOKClick(TObject *)
{
    try {
        // The options are saved before the filter is built, so they are kept even if building it
        // fails.
        if (DM && DM->xmlSettings()) {
            TStringList opts;
            opts.Add(QStringLiteral("AddToFilter=") +
                     (chbAddToFilter->Checked() ? QStringLiteral("-1") : QStringLiteral("0")));
            opts.Add(QStringLiteral("FullMatch=") +
                     (chbFullMatch->Checked() ? QStringLiteral("-1") : QStringLiteral("0")));
            SaveNodeToXml(DM->xmlSettings(), nodeName(pblForm_Id), opts, false);
        }
        FldValue = FilterValue();
        // Another field chosen by caption.
        const QString chosen = cbxFilterFields->Text();
        // An empty choice keeps the field the dialog was opened for.
        if (!chosen.isEmpty() && cdsLocal && VarIsArray(OleFieldDescr))
            for (int r = VarArrayLowBound(OleFieldDescr); r <= VarArrayHighBound(OleFieldDescr); ++r)
                if (descrColumn(OleFieldDescr[r], 1) == chosen) {
                    // The field changes just when the dataset really has it; otherwise the earlier
                    // one stays. The first row with the chosen caption decides, even if another
                    // row has the same one.
                    if (TField *f = cdsLocal->FindField(descrColumn(OleFieldDescr[r], 0))) Fld = f;
                    break;
                }
        if (auto *owner = Supports<IBaseIntf>(Owner())) {
            // The server names the column by the field's origin; a field without one by its own name.
            const Variant filter = !Fld    ? Variant::Null()
                : !Fld->Origin().isEmpty() ? BuildFilter(Fld, FldValue, QString())
                                           : BuildFilterOfType(true, Fld->DataType(), Fld->FieldName(), FldValue);
            // Only an array is a usable filter. With no field the variant is null and the owner's
            // filter stays as it was.
            if (VarIsArray(filter)) owner->SetPblFilter(filter, Variant::Null(), chbAddToFilter->Checked());
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fFilterFields.btnOKClick");
        if (auto *owner = Supports<IBaseIntf>(Owner())) owner->Refresh();
    }
    // Stands outside the try block, so the dialog closes after an error too.
    Close();
}

// The owner lets go of this dialog first, since the table filter takes over. The two uTableFilter
// variables must be filled before the action runs. The box's text goes over as typed, without the
// wildcards FilterValue would add.
void TfFilterFields::btnTableClick(TObject *)
{
    if (auto *owner = Supports<IBaseIntf>(Owner())) owner->SetActiveSelector(nullptr);
    FieldCaption = Caption();
    // The table filter window starts with this field and the typed value as its criterion.
    uTableFilter::FieldCaption = FieldCaption;
    uTableFilter::fieldValue = cbxFilter->Text();
    if (acLocalTableAction) acLocalTableAction->Execute();
    Close();
}

void TfFilterFields::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseDialog::FormClose(Sender, Action);
    // Set after the base handler so that its choice cannot replace it. The dialog is shown without
    // a waiting caller, so closing has to free it.
    Action = caFree;
}

void TfFilterFields::FormDestroy(TObject *Sender)
{
    // An owner that is itself being destroyed must not be called any more. Otherwise it drops its
    // pointer to this dialog before the dialog is gone.
    if (Owner() && !Owner()->Destroying())
        if (auto *owner = Supports<IBaseIntf>(Owner())) owner->SetActiveSelector(nullptr);
    TfBaseDialog::FormDestroy(Sender);
}
