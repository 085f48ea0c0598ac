/*
 * Applies the user's look settings to windows and holds the size arithmetic behind them.
 * TuneComponentGroups scales a form once, then visits the components it owns, and tuneOne picks
 * the rules by class. Sizes follow the ratio of ScalingBase to the screen's pixels per inch. The
 * settings reader, pixels per inch, font family and selector factory are process-wide and read
 * when used, so install them before the first window is tuned or the first TRTFEdit is made. Font
 * sizes and heights build on their current value, so a second pass over the same component adds to
 * them again.
 */
#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/utils/CommonUtilsMessages.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/data/DataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/data/Field.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/RichEdit.h"
#include "platform/rtl/Variant.h"

#include <cstdlib>
#include <limits>

namespace {

// Built on first use, so a reader can be installed even while other units are still initialising
// their statics.
std::function<TLookSettings()> &lookSource()
{
    static std::function<TLookSettings()> s;
    return s;
}
int g_ppi = 96;
QString &defaultFamily()
{
    static QString f = QStringLiteral("Segoe UI");
    return f;
}
TRTFSelectorFactory &rtfFactory()
{
    static TRTFSelectorFactory f;
    return f;
}

// family := the default family; size := size + FontSize.
void tuneFont(TFont *f, const TLookSettings &s)
{
    f->SetName(DefaultFontFamily());
    f->SetSize(f->Size() + s.FontSize);
}

// family := the default family; size := S(size) + FontSize.
void tunePackFont(TFont *f, const TLookSettings &s)
{
    f->SetName(DefaultFontFamily());
    f->SetSize(ThirdGrowth(f->Size()) + s.FontSize);
}

// Children are placed relative to their parent, so the same M / D applies at every depth. A
// control with ParentFont is skipped for the font because its size comes from a parent that is
// scaled already.
void scaleControl(TControl *c, int M, int D)
{
    c->SetBounds(MulDiv(c->Left(), M, D), MulDiv(c->Top(), M, D), MulDiv(c->Width(), M, D), MulDiv(c->Height(), M, D));
    if (!c->ParentFont()) c->Font()->SetSize(MulDiv(c->Font()->Size(), M, D));
    if (auto w = dynamic_cast<TWinControl *>(c))
        for (int i = 0; i < w->ControlCount(); ++i) scaleControl(w->Controls(i), M, D);
}

// The style the pack follows the system's theme with.
constexpr int ThemeAdaptingStyle = 8;

// Stops an element from using the system font, then gives it the pack font.
void tunePackAppearance(TFontAppearance *a, const TLookSettings &s)
{
    a->SetUseSystemFont(false);
    tunePackFont(a->Font(), s);
}

void tuneGlowButton(TAdvGlowButton *b, const TLookSettings &s)
{
    b->Appearance()->SetSystemFont(false);
    tuneFont(b->Font(), s);
    b->SetParentFont(false);
    // The currency-rate buttons beside their edits are shrunk into the edit's frame, once (tag 1 marks it).
    if (b->Name().contains(QLatin1String("btnCurrRate")) && b->Tag() != 1) {
        // One pixel goes on every side: a 20 x 20 button at (5, 5) becomes 18 x 18 at (6, 6).
        // Without the tag each further pass would shrink it again.
        b->SetBounds(b->Left() + 1, b->Top() + 1, b->Width() - 2, b->Height() - 2);
        b->SetBorderStyle(bsNone);
        b->SetTag(1);
    }
    b->SetRounded(false);
    // The action's hint only fills a gap: a button with its own hint keeps it.
    if (auto a = dynamic_cast<TCustomAction *>(b->Action()); a && b->ShowHint() && b->Hint().isEmpty())
        b->SetHint(a->Hint());
}

// The rules of one component, by its class, in the order they apply.
void tuneOne(TComponent *C, const TLookSettings &s)
{
    // Most of these tests are independent, not an else chain, so a component that matches several
    // classes gets each matching rule in turn.
    if (auto f = dynamic_cast<TAdvFormStyler *>(C)) {
        f->SetStyle(s.Skin);
        f->SetAutoThemeAdapt(s.Skin == ThemeAdaptingStyle);
    }
    if (auto p = dynamic_cast<TPanel *>(C)) tuneFont(p->Font(), s);
    if (auto p = dynamic_cast<TAdvPanel *>(C)) {
        if (s.Tablet && p->Name() == QLatin1String("pTopInfo")) p->SetVisible(false);
        p->SetDoubleBuffered(true);   // as the settings dialog's page panels
        tuneFont(p->Font(), s);
        // A hidden caption keeps its font and height; only a visible one grows.
        if (p->CaptionVisible()) {
            p->CaptionFont()->SetColor(clWhite);
            tunePackFont(p->CaptionFont(), s);
            p->SetCaptionHeight(ThirdGrowth(p->CaptionHeight()));
        }
    }
    if (auto p = dynamic_cast<TAdvOfficePagerOfficeStyler *>(C)) tunePackFont(p->TabAppearance()->Font(), s);
    if (auto p = dynamic_cast<TAdvOfficePage *>(C)) tunePackFont(OfficePageTabAppearance(p)->Font(), s);
    // The glow button is the pack's own button: its rule below, not the plain button's.
    const bool plainButton = dynamic_cast<TButton *>(C) && !dynamic_cast<TAdvGlowButton *>(C);
    if (plainButton || dynamic_cast<TCustomMemo *>(C) || dynamic_cast<TCustomListBox *>(C) ||
        dynamic_cast<TEdit *>(C) || dynamic_cast<TTreeView *>(C) || dynamic_cast<TStatusBar *>(C)) {
        tuneFont(static_cast<TControl *>(C)->Font(), s);   // memos include the rich edit
    } else if (auto e = dynamic_cast<TDBEdit *>(C)) {
        e->SetParentFont(false);
        tuneFont(e->Font(), s);
    }
    if (auto t = dynamic_cast<TAdvToolBarOfficeStyler *>(C)) {
        t->ButtonAppearance()->SetUseSystemFont(false);
        tuneFont(t->Font(), s);
    }
    if (auto m = dynamic_cast<TAdvMenuOfficeStyler *>(C)) {
        m->SetUseSystemFont(false);
        tunePackFont(m->Font(), s);
        tunePackAppearance(m->ButtonAppearance(), s);
        tunePackFont(m->MenuFont(), s);
        tunePackAppearance(m->RootItem(), s);
        tunePackAppearance(m->SelectedItem(), s);
    }
    if (auto b = dynamic_cast<TAdvGlowButton *>(C)) tuneGlowButton(b, s);
    if (auto l = dynamic_cast<TCustomLabel *>(C)) {
        l->SetParentFont(false);
        tuneFont(l->Font(), s);
        l->SetTransparent(true);
    }
    if (auto g = dynamic_cast<TwwDBGrid *>(C)) {
        // The grid's records take the family only and keep their size; FontSize goes to the titles
        // alone.
        g->Font()->SetName(DefaultFontFamily());
        tuneFont(g->TitleFont(), s);
    }
    if (auto g = dynamic_cast<TAdvStringGrid *>(C)) {
        tuneFont(g->FixedFont(), s);
        tuneFont(g->Font(), s);
    }
    if (auto b = dynamic_cast<TInspectorBar *>(C)) {
        tunePackFont(b->PanelCaptionFont(), s);
        tunePackFont(b->ItemFont(), s);
        // The bar's own caption height grows here; every panel's row height and caption width grow
        // separately in the loop below.
        b->SetCaptionHeight(ThirdGrowth(b->CaptionHeight()));
        b->SetColor(clWhite);
        for (int i = 0; i < b->PanelCount(); ++i) {
            TInspectorPanel *p = b->Panels(i);
            tunePackFont(p->Font(), s);
            tunePackFont(p->CaptionFont(), s);
            p->SetCaptionColor(clWhite);
            p->SetGradientStart(clWhite);
            p->SetGradientEnd(clWhite);
            p->SetItemHeight(ThirdGrowth(p->ItemHeight()));
            p->SetCaptionWidth(ThirdGrowth(p->CaptionWidth()));
            // Flat panels of values to look at: no box around the values, none of them edited in place.
            p->SetEditBox(false);
            for (int j = 0; j < p->ItemCount(); ++j) p->Items(j)->SetReadOnly(true);
        }
    }
    if (auto t = dynamic_cast<TAdvOfficeTabSetOfficeStyler *>(C)) tunePackFont(t->TabAppearance()->Font(), s);
    if (auto t = dynamic_cast<TAdvOfficeTabSet *>(C)) {
        t->SetTabHeight(ThirdGrowth(t->TabHeight()));
        t->SetButtonSize(ThirdGrowth(t->ButtonSize()));
    }
}

}   // namespace

void SetLookSettingsSource(std::function<TLookSettings()> Source)
{
    lookSource() = std::move(Source);
}

TLookSettings LookSettings()
{
    // The reader runs on every call, and ScalingBase calls it again for each size it is asked
    // about, so it should be cheap. Without a reader the default settings leave sizes as they are.
    return lookSource() ? lookSource()() : TLookSettings();
}

void SetScreenPixelsPerInch(int Ppi)
{
    // Zero or a negative value falls back to 96, which keeps the divisor of ThirdGrowth and
    // ScaleFormBy above zero.
    g_ppi = Ppi > 0 ? Ppi : 96;
}
int ScreenPixelsPerInch()
{
    return g_ppi;
}
void SetDefaultFontFamily(const QString &Family)
{
    defaultFamily() = Family;
}
QString DefaultFontFamily()
{
    return defaultFamily();
}

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    // 128-bit arithmetic: the doubled product of two 32-bit values does not fit into 64 bits.
    const __int128 n = static_cast<__int128>(a) * b;
    const __int128 an = n < 0 ? -n : n;
    const __int128 ac = c < 0 ? -static_cast<__int128>(c) : static_cast<__int128>(c);
    // Adding half the divisor before dividing rounds to nearest, and working on magnitudes makes
    // halves go away from zero. For 7 x 144 / 96 this is (2016 + 96) / 192 = 11, from 10.5; for -7
    // it gives -11.
    __int128 q = (an * 2 + ac) / (2 * ac);
    if ((n < 0) != (c < 0)) q = -q;
    // As the system's multiply-divide: a result outside the 32-bit range is -1, like a zero divisor.
    if (q < std::numeric_limits<int>::min() || q > std::numeric_limits<int>::max()) return -1;
    return int(q);
}

int ScalingBase()
{
    // What counts is the ratio to the screen: choice 2 scales by 1.5 on a 96 screen, but by 1 on a
    // 144 screen, where nothing changes.
    switch (LookSettings().DPI) {
    case 1:
        return 115;
    case 2:
        return 144;
    case 3:
        return 192;
    default:
        return ScreenPixelsPerInch();
    }
}

int UnscaleInt(int N)
{
    const int B = ScalingBase();
    const int P = ScreenPixelsPerInch();
    // The way back from a scaled size: with choice 2 on a 96 screen, 150 becomes 150 x 96 / 144 =
    // 100.
    return B == P ? N : MulDiv(N, P, B);
}

int ThirdGrowth(int X)
{
    const int B = ScalingBase();
    if (B == 0) return X;
    // Takes a third of the full growth, cut to a whole number. At 144 over 96, 20 would scale to
    // 30 and so becomes 23, while 4 would scale to 6 and stays 4.
    return X + (MulDiv(X, B, ScreenPixelsPerInch()) - X) / 3;
}

void ScaleFormBy(TCustomForm *Form, int M, int D)
{
    if (!Form || M == D || D == 0) return;
    // The window keeps its place on the screen; only its size changes. The controls inside have
    // their positions scaled too.
    Form->SetBounds(Form->Left(), Form->Top(), MulDiv(Form->Width(), M, D), MulDiv(Form->Height(), M, D));
    Form->Font()->SetSize(MulDiv(Form->Font()->Size(), M, D));
    for (int i = 0; i < Form->ControlCount(); ++i) scaleControl(Form->Controls(i), M, D);
}

void TuneComponentGroups(TComponent *Component)
{
    if (!Component) return;
    try {
        const TLookSettings s = LookSettings();
        if (auto f = dynamic_cast<TCustomForm *>(Component)) {
            const int B = ScalingBase();
            // Scaled is set before the work and even when the ratio is 1, so a form is scaled at
            // most once here. Scaling comes before the font rules so that FontSize is not
            // multiplied: size 8 at 144 / 96 becomes 12, and FontSize 2 makes it 14, not 15.
            if (B != 0 && !f->Scaled()) {
                f->SetScaled(true);
                ScaleFormBy(f, B, ScreenPixelsPerInch());
            }
            // A snapshot of weak references: tuning one component may free another or change the
            // form's list, and those gone by their turn are skipped.
            QList<TWeak<TComponent>> owned;
            for (int i = 0; i < f->ComponentCount(); ++i) owned.append(f->Components(i));
            // Each component gets its own call and so its own try block: a failure is logged and
            // the loop goes on with the next one.
            for (const auto &c : owned)
                if (c) TuneComponentGroups(c.get());
            return;
        }
        tuneOne(Component, s);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TuneComponentGroups"));
    }
}

// --- TTZComboBox ---

void TTZComboBox::DoEnter()
{
    // The base class goes first, so that the caret set afterwards overrides any selection made on
    // entering.
    TComboBox::DoEnter();
    SetSelStart(int(Text().size()));
}

// --- TRTFEdit ---

void SetRTFSelectorFactory(TRTFSelectorFactory Factory)
{
    rtfFactory() = std::move(Factory);
}

TRTFEdit::TRTFEdit(TComponent *Sender, const QString &prSelectorDescr, TDataSet *inTrgDataSet,
                   const QString &inFieldName)
    : TwwDBComboBox(Sender)
{
    SetDataField(inFieldName);
    // The factory receives this control before its name, text and handlers are set and must not
    // rely on them. Without a factory Selector stays null and the open handlers do nothing.
    if (rtfFactory()) Selector = rtfFactory()(Sender, inTrgDataSet, inFieldName, prSelectorDescr, this);
    SetName(QStringLiteral("slct_") + (Sender ? Sender->Name() : QString()));
    SetText(QStringLiteral("..."));
    OnDropDown = TNotifyEvent(this, &TRTFEdit::SelectorEditOpen);
    OnKeyDown = TKeyEvent(this, &TRTFEdit::EditOnKeyDown);
    OnDblClick = TNotifyEvent(this, &TRTFEdit::SelectorDBClick);
    SetReadOnly(true);
}

TRTFEdit::~TRTFEdit()
{
    try {
        // The selector was given this control, so it goes while the base part of the control still
        // exists.
        delete Selector;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TSelectorEdit.Destroy"));
    }
    Selector = nullptr;
}

void TRTFEdit::SelectorEditOpen(TObject *Sender)
{
    if (Selector) Selector->Execute(Sender, Variant());
}

void TRTFEdit::SelectorDBClick(TObject *Sender)
{
    if (Selector) Selector->Execute(Sender, Variant());
}

void TRTFEdit::EditOnKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    // Any other key passes through unchanged.
    if (Key != VK_DOWN || !(Shift & ssAlt)) return;
    TField *f = Field();
    TDataSet *ds = f ? f->DataSet() : nullptr;
    bool store = false;
    if (ds) {
        // Only in these states is the typed text considered for storing. In browse state, or
        // without a dataset, Alt+Down opens the selector.
        switch (ds->State()) {
        case dsEdit:
        case dsInsert:
        case dsSetKey:
        case dsCalcFields:
        case dsFilter:
        case dsNewValue:
        case dsInternalCalc:
            store = Text() != f->Text() &&
                (f->DataType() == TFieldType::ftString || f->DataType() == TFieldType::ftWideString);
            break;
        default:
            break;
        }
    }
    // store implies a field, since it is set only when the field has a dataset.
    if (store)
        f->SetAsString(Text());
    else
        SelectorEditOpen(Sender);
    // Marks the key as handled, so the combo box does not act on Alt+Down as well.
    Key = 0;
}
