// The user's look settings applied to windows: scaling, fonts, caption and row heights (TuneComponentGroups),
// the size conversion between the chosen scaling base and the screen (UnscaleInt), and two small controls:
// TTZComboBox (caret at the end of its text on focus) and TRTFEdit (read-only data-aware edit with a selector).
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QString>
#include <functional>

class TComponent;
class TCustomForm;
class TDataSet;
class Variant;

// The per-user look settings of the session (section Style of the client ini file).
struct STEMWERK_API TLookSettings {
    int FontSize = 0;   // added to every font size
    int DPI = 0;        // scaling choice: 1 = 125 %, 2 = 150 %, 3 = 175 %, anything else = none
    bool Tablet = false;
    int Skin = 0;   // form style
};
// Where the settings come from (the session record installs its reader; by default all zero).
STEMWERK_API void SetLookSettingsSource(std::function<TLookSettings()> Source);
STEMWERK_API TLookSettings LookSettings();

// The screen's pixels per inch P (96 until the renderer or the shell tells otherwise).
STEMWERK_API void SetScreenPixelsPerInch(int Ppi);
STEMWERK_API int ScreenPixelsPerInch();
// The application's default font family (given to every tuned control).
STEMWERK_API void SetDefaultFontFamily(const QString &Family);
STEMWERK_API QString DefaultFontFamily();

// The scaling base B: 115, 144 or 192 for DPI 1, 2, 3; else P.
STEMWERK_API int ScalingBase();
// N x P / B, rounded to the nearest integer (halves away from zero); N itself when B = P.
STEMWERK_API int UnscaleInt(int N);
// The third-growth rule for heights and pack fonts: x + (x x B / P - x) div 3.
STEMWERK_API int ThirdGrowth(int X);
// a x b / c rounded to the nearest integer, halves away from zero; -1 when c is 0 or the result does not fit
// into 32 bits.
STEMWERK_API int MulDiv(int a, int b, int c);

// Scales a form and every control on it by M / D: positions, sizes and the fonts not taken from the parent.
STEMWERK_API void ScaleFormBy(TCustomForm *Form, int M, int D);

// Applies the look settings to a form and everything it owns, or to one component by its class. Failures
// are logged as "TuneComponentGroups" and end that call; the window stays usable.
STEMWERK_API void TuneComponentGroups(TComponent *Component);

// A combo box that puts the caret after its text, with nothing selected, when it gets the focus.
class STEMWERK_API TTZComboBox : public TComboBox {
public:
    using TComboBox::TComboBox;
    void DoEnter() override;
};

// What TRTFEdit needs of a selector: run it for the control with a filter. The selector of the base screens
// provides it; TRTFEdit owns the one it is given.
class STEMWERK_API TRTFSelector {
public:
    virtual ~TRTFSelector() = default;
    virtual void Execute(TObject *Sender, const Variant &Filter) = 0;
};
// Makes the selector of a rich-text field (owner, field of the target dataset, selector description, control).
using TRTFSelectorFactory =
    std::function<TRTFSelector *(TComponent *Sender, TDataSet *TrgDataSet, const QString &FieldName,
                                 const QString &SelectorDescr, TControl *Control)>;
STEMWERK_API void SetRTFSelectorFactory(TRTFSelectorFactory Factory);

// A read-only data-aware combo box for a rich-text field that opens a selector: drop-down, double click and
// Alt+Down run it; Alt+Down with changed typed text in an editing string field stores the text instead.
class STEMWERK_API TRTFEdit : public TwwDBComboBox {
public:
    TRTFEdit(TComponent *Sender, const QString &prSelectorDescr, TDataSet *inTrgDataSet, const QString &inFieldName);
    ~TRTFEdit() override;

    bool FieldIsReadOnly = false;
    TRTFSelector *Selector = nullptr;   // owned

    void SelectorEditOpen(TObject *Sender);
    void SelectorDBClick(TObject *Sender);
    void EditOnKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
};
