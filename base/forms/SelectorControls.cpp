/*
 * Gives a field on a screen its way into a lookup or a calendar. TSelectorButton and TSelectorEdit
 * each own a TSelector and pass clicks, Alt+Down or the drop-down on to its Execute;
 * TDateSelectorButton opens a calendar form instead. The handlers are wired in the constructors,
 * those of an edit when a button is attached to it, so a selector button made by name can be
 * clicked before it has a selector. Failures caught in the handlers are logged with TELException
 * and go no further. The classes are registered by name while the unit section is active.
 */
#include "base/forms/SelectorControls.h"
#include "base/formbases/uDateSelectorForm.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/Packages.h"
#include "base/forms/Selectors.h"
#include "platform/rtl/Classes.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"

namespace {
using base_helpers::editing;
using base_helpers::errorText;

// Null for a null component and for controls other than a TDBEdit, so a selector attached to
// another kind of control starts without a field.
TField *fieldOfEdit(TComponent *c)
{
    if (auto *e = dynamic_cast<TDBEdit *>(c)) return e->Field();
    return nullptr;
}

// The description of a field from its screen's description row (element 16); empty when there is none.
QString fieldSelectorDescription(TField *Field)
{
    if (!Field || !Field->DataSet()) return QString();
    auto *screen = dynamic_cast<TfBase *>(Field->DataSet()->Owner());
    // The descriptions are kept by the screen, so a dataset whose owner is not a TfBase has none
    // to give.
    if (!screen) return QString();
    Variant d;
    screen->GetFieldDescription(Field, 16, d);
    return VarToStr(d);
}

// Backspace that clears the whole looked-up value: the target fields of the applying item become Null, their
// change handlers detached meanwhile, so the selector does not run again.
bool clearTargets(TSelector *Selector, TCustomEdit *Edit)
{
    if (!Selector || !Selector->TargetDataSet) return false;
    // With "12345" in the edit and two characters selected, Backspace is ordinary editing and
    // nothing is cleared; with all five selected, or with just one character left, the whole value
    // is meant to go. A null Edit skips this test.
    if (Edit && Edit->Text().size() > 1 && Edit->SelLength() < Edit->Text().size()) return false;
    // The item whose condition holds now decides which targets are cleared; with none there is
    // nothing to clear.
    const int i = Selector->GetIndex();
    if (i < 0) return false;
    TDataSet *ds = Selector->TargetDataSet;
    if (!ds->Active()) return false;
    if (!editing(ds->State())) ds->Edit();
    for (const QString &name : Selector->items[i].TrgFields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        TField *f = ds->FindField(name.trimmed());
        if (!f) continue;
        // The handler is taken off for this one field and put back on both ways out, so a Clear
        // that throws does not leave the field without it.
        const TFieldNotifyEvent kept = f->OnChange;
        f->OnChange = nullptr;
        try {
            f->Clear();
        } catch (...) {
            f->OnChange = kept;
            throw;
        }
        f->OnChange = kept;
    }
    // True means the clearing ran, even when no named field was found in the dataset.
    return true;
}
}

void PlaceSelectorButton(TControl *Button, TControl *Edit)
{
    // For an edit at left 10, width 100 and height 21 the button is 17 high and 19 wide and starts
    // at 10 + 100 - 17 - 4 = 89, so it ends at 108, two pixels before the edit's right end at 110.
    const int height = Edit->Height() - 4;
    // The edit's Left and Top count from its parent, so the button needs the same parent for the
    // bounds below to land on the edit.
    Button->SetParent(Edit->Parent());
    Button->SetBounds(Edit->Left() + Edit->Width() - height - 4, Edit->Top() + 2, Edit->Height() - 2, height);
    Button->SetVisible(Edit->Visible());
}

// ---------------------------------------------------------------------------------------------------------------
// TSelectorButton

TSelectorButton::TSelectorButton(TComponent *AOwner) : TAdvGlowButton(AOwner)
{
    SetCaption(QStringLiteral("..."));
    SetTabStop(false);
    SetRounded(false);
    OnClick = TNotifyEvent(this, &TSelectorButton::SLBTN_Click);
}

TSelectorButton::TSelectorButton(TComponent *FormOwner, TWinControl *Owner, const QString &SelectorDescr,
                                 TDataSet *inTrgDataSet)
    : TSelectorButton(Owner)
{
    // The delegated constructor has already made the edit the owner and wired the click. Attach
    // logs its failures itself, so the button is constructed even when its selector could not be
    // built.
    Attach(FormOwner, Owner, SelectorDescr, inTrgDataSet);
}

TSelectorButton::~TSelectorButton()
{
    try {
        FSelector.reset();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelectorButton.Destroy"));
    }
}

void TSelectorButton::Attach(TComponent *FormOwner, TWinControl *Owner, const QString &SelectorDescr,
                             TDataSet *inTrgDataSet)
{
    try {
        // A second Attach replaces the earlier selector, which is freed here.
        FSelector = std::make_unique<TSelector>(FormOwner, Owner, SelectorDescr, inTrgDataSet);
        FSelector->pblField = fieldOfEdit(Owner);
        SetName(QStringLiteral("slct_") + CreateUniqueID());
        SetCaption(QStringLiteral("..."));
        SetTabStop(false);
        SetRounded(false);
        if (Owner) PlaceSelectorButton(this, Owner);
        // The edit's key handler is replaced, not chained: a screen that wants its own has to set
        // it after Attach, and then takes over Alt+Down and Backspace too.
        if (auto *edit = dynamic_cast<TDBEdit *>(Owner))
            edit->OnKeyDown = TKeyEvent(this, &TSelectorButton::EditOnKeyDown);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelectorButton.Create"));
    }
}

void TSelectorButton::SLBTN_Click(TObject *Sender)
{
    // A button made by name has no selector until Attach; a click before that is logged with the
    // button's name and opens nothing.
    if (!FSelector) {
        TELException(QStringLiteral("The selector button %1 belongs to no edit").arg(Name()),
                     QStringLiteral("TSelectorButton.SLBTN_Click"));
        return;
    }
    FSelector->Execute(Sender);
}

void TSelectorButton::EditOnKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    try {
        if (Key == VK_DOWN && (Shift & ssAlt)) {
            if (FSelector) FSelector->Execute(Sender);
            // Alt+Down is used up here, with or without a selector, so the edit does not act on it
            // as well.
            Key = 0;
        } else if (Key == VK_BACK) {
            // Key is left alone, so Backspace still reaches the edit after the targets are
            // cleared.
            clearTargets(FSelector.get(), dynamic_cast<TCustomEdit *>(Sender));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelectorButton.EditOnKeyDown"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// TSelectorEdit

TSelectorEdit::TSelectorEdit(TComponent *AOwner) : TwwDBComboBox(AOwner)
{
    SetBounds(Left(), Top(), 145, 21);
    // The drop-down and Alt+Down both end in openOrStore, so they follow the same rule on typed
    // text.
    OnDropDown = TNotifyEvent(this, &TSelectorEdit::SelectorEditOpen);
    OnKeyDown = TKeyEvent(this, &TSelectorEdit::EditOnKeyDown);
}

TSelectorEdit::TSelectorEdit(TComponent *Sender, const QString &prSelectorDescr, TDataSet *inTrgDataSet,
                             const QString &inFieldName)
    : TSelectorEdit(Sender)
{
    SetDataField(inFieldName);
    FSelector = std::make_unique<TSelector>(Sender, this, prSelectorDescr, inTrgDataSet);
    if (Sender) SetName(QStringLiteral("slct_") + Sender->Name() + QStringLiteral("_") + CreateUniqueID());
    SetText(QStringLiteral("..."));
}

TSelectorEdit::~TSelectorEdit()
{
    try {
        FSelector.reset();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelectorEdit.Destroy"));
    }
}

TSelector *TSelectorEdit::Selector()
{
    // Built on first use and then kept: a data field or description changed later does not reach a
    // selector that already exists.
    if (!FSelector) {
        // Declared by name: the selector of the bound field's description, for the form that owns the combo box.
        TField *f = Field();
        TComponent *form = Owner();
        while (form && !dynamic_cast<TCustomForm *>(form)) form = form->Owner();
        // Without a bound field the description is empty and the dataset null. The selector then
        // has no items, its GetIndex gives -1 and Execute opens no lookup.
        FSelector = std::make_unique<TSelector>(form, this, fieldSelectorDescription(f), f ? f->DataSet() : nullptr);
    }
    return FSelector.get();
}

void TSelectorEdit::openOrStore(TObject *Sender, bool &Handled)
{
    Handled = true;
    TField *f = Field();
    // Typed text is stored first when the record is being edited and the field holds text. With
    // "ab" in the field and "abc" typed, the first call writes "abc" and returns; a second one
    // finds them equal and opens the lookup. A number field, or a dataset not in an editing state,
    // goes straight to the lookup.
    if (f && f->DataSet() && editing(f->DataSet()->State()) && Text() != f->AsString() &&
        (f->DataType() == TFieldType::ftString || f->DataType() == TFieldType::ftWideString)) {
        f->SetAsString(Text());
        return;
    }
    Selector()->Execute(Sender);
}

void TSelectorEdit::SelectorEditOpen(TObject *Sender)
{
    bool handled = false;
    try {
        openOrStore(Sender, handled);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelectorEdit.SelectorEditOpen"));
    }
    if (DroppedDown()) CloseUp();   // the list of a selector edit is the lookup screen; its own stays shut
}

void TSelectorEdit::EditOnKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key != VK_DOWN || !(Shift & ssAlt)) return;
    bool handled = false;
    try {
        openOrStore(Sender, handled);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelectorEdit.EditOnKeyDown"));
    }
    // Cleared after a logged failure too, so the combo box does not answer Alt+Down with its own
    // list.
    Key = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// TDateSelectorButton

TDateSelectorButton::TDateSelectorButton(TComponent *AOwner) : TAdvGlowButton(AOwner)
{
    SetCaption(QStringLiteral("▼"));
    SetTabStop(false);
    SetRounded(false);
    OnClick = TNotifyEvent(this, &TDateSelectorButton::SLBTN_Click);
}

TDateSelectorButton::TDateSelectorButton(TComponent *FormOwner, TWinControl *Owner, const QString &,
                                         TDataSet *inTrgDataSet)
    : TAdvGlowButton(Owner)
{
    try {
        // An edit knows its field; for a combo box the field is looked up by name in the given
        // dataset. Other owners leave pblField null, and the calendar then opens at today.
        if (auto *edit = dynamic_cast<TDBEdit *>(Owner))
            pblField = edit->Field();
        else if (auto *combo = dynamic_cast<TDBComboBox *>(Owner); combo && inTrgDataSet)
            pblField = inTrgDataSet->FindField(combo->DataField());
        SetCaption(QStringLiteral("▼"));
        // Three sizes smaller, but at least 1: 8 becomes 5, and 2 becomes 1.
        Font()->SetSize(qMax(1, Font()->Size() - 3));
        SetRounded(false);
        SetTabStop(false);
        OnClick = TNotifyEvent(this, &TDateSelectorButton::SLBTN_Click);
        if (Owner) PlaceSelectorButton(this, Owner);
        if (auto *edit = dynamic_cast<TDBEdit *>(Owner))
            edit->OnKeyDown = TKeyEvent(this, &TDateSelectorButton::EditOnKeyDown);
        (void)FormOwner;   // the picker has no owner until the screen sets pblFormOwner
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TDateSelectorButton.create"));
    }
}

void TDateSelectorButton::SLBTN_Click(TObject *)
{
    try {
        // The drop-down calendar under the edit, at the field's date (today for none); it writes into the edit's
        // field and goes away by itself.
        // Owned by the screen (the owner of the edit the button belongs to, unless the screen set its own).
        TComponent *screen = pblFormOwner ? pblFormOwner : Owner() ? Owner()->Owner() : nullptr;
        // Either the flag the screen sets or the field's own ReadOnly is enough to open the
        // calendar read-only.
        auto *picker = New<TfDateSelectorForm>(screen, this, isReadOnly || (pblField && pblField->ReadOnly()));
        picker->Calendar->SetDate(pblField && !pblField->IsNull() ? pblField->AsDateTime() : Now());
        picker->Show();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TDateSelectorButton.SLBTN_Click"));
    }
}

void TDateSelectorButton::EditOnKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key == VK_DOWN && (Shift & ssAlt)) SLBTN_Click(Sender);
}

// ---------------------------------------------------------------------------------------------------------------

static void Initialization()
{
    RegisterComponentClass<TSelectorButton>();
    RegisterComponentClass<TSelectorEdit>();
    RegisterComponentClass<TDateSelectorButton>();
}
static void Finalization()
{
    // These are names as text, so renaming a class has to be repeated here, or its registration
    // outlasts the unit section.
    UnRegisterClass(QStringLiteral("TSelectorButton"));
    UnRegisterClass(QStringLiteral("TSelectorEdit"));
    UnRegisterClass(QStringLiteral("TDateSelectorButton"));
}
static const TUnitSection unit("SelectorControls", Initialization, Finalization);
