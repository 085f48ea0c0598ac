// The controls that offer a selector on a screen: a "..." button glued inside the right end of a data-aware edit
// (TSelectorButton), a data-aware combo box whose drop-down opens the lookup (TSelectorEdit), and a "▼" button
// beside a date field (TDateSelectorButton). The screen makes them for the fields whose descriptions ask for them
// (TfBase::SetSelectorFieldsProp); TSelectorEdit and TSelectorButton are also registered by class name, so a
// screen may declare them (a declared one without a description takes its field's description when it first
// runs). They are drawn by the renderer's button and combo-box peers.
//
// Keys: Alt+Down opens the lookup (in the edit of a button, or in the selector edit); Backspace in an edit whose
// whole text is selected (or that holds one character or none) clears every target field of the applying item
// without running the selector again.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"

#include <memory>

class TDataSet;
class TField;
class TSelector;

class STEMWERK_API TSelectorButton : public TAdvGlowButton {
public:
    // A button made by name (a declaration): no selector until one is attached with Attach.
    explicit TSelectorButton(TComponent *AOwner);
    // FormOwner: the screen; Owner: the edit the button belongs to (it owns the button).
    TSelectorButton(TComponent *FormOwner, TWinControl *Owner, const QString &SelectorDescr, TDataSet *inTrgDataSet);
    ~TSelectorButton() override;

    // Builds the selector for the edit and places the button inside the edit's right end.
    void Attach(TComponent *FormOwner, TWinControl *Owner, const QString &SelectorDescr, TDataSet *inTrgDataSet);
    void SLBTN_Click(TObject *Sender);
    void EditOnKeyDown(TObject *Sender, Word &Key, TShiftState Shift);

    TSelector *Selector() const { return FSelector.get(); }

private:
    std::unique_ptr<TSelector> FSelector;
};

class STEMWERK_API TSelectorEdit : public TwwDBComboBox {
public:
    // A combo box made by name (a declaration): its selector takes the description of its field when it first
    // runs.
    explicit TSelectorEdit(TComponent *AOwner);
    // Sender: the screen (owner and name source); the combo box is bound to inFieldName (the caller gives it its
    // data source).
    TSelectorEdit(TComponent *Sender, const QString &prSelectorDescr, TDataSet *inTrgDataSet,
                  const QString &inFieldName);
    ~TSelectorEdit() override;

    void SelectorEditOpen(TObject *Sender);
    void EditOnKeyDown(TObject *Sender, Word &Key, TShiftState Shift);

    TSelector *Selector();

private:
    // Alt+Down and the drop-down: a typed text not yet in a text field is written into it; otherwise the lookup.
    void openOrStore(TObject *Sender, bool &Handled);
    std::unique_ptr<TSelector> FSelector;
};

class STEMWERK_API TDateSelectorButton : public TAdvGlowButton {
public:
    explicit TDateSelectorButton(TComponent *AOwner);
    TDateSelectorButton(TComponent *FormOwner, TWinControl *Owner, const QString &SelectorDescr,
                        TDataSet *inTrgDataSet);

    // Opens the drop-down calendar (TfDateSelectorForm) under the edit.
    void SLBTN_Click(TObject *Sender);
    void EditOnKeyDown(TObject *Sender, Word &Key, TShiftState Shift);

    TComponent *pblFormOwner = nullptr;
    TComponent *pblOwner = nullptr;
    TDataSet *pblTrgDataset = nullptr;
    TField *pblField = nullptr;
    bool isReadOnly = false;
};

// Places a button inside the right end of an edit: top + 2, height - 4, width height - 2, its right edge 2 pixels
// inside the edit's; same parent and visibility, in front.
STEMWERK_API void PlaceSelectorButton(TControl *Button, TControl *Edit);
