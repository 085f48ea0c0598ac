/*
 * Builds forms in memory, runs TuneComponentGroups over them and checks what the look settings do
 * to sizes, fonts, colours and options of the controls. The settings reach the code through a
 * global source function, which the fixture's set installs, so a test calls set before it tunes.
 * The arithmetic behind the scaling is tested first, and later tests use ThirdGrowth to work out
 * what they expect. The last two tests need no tuning: they cover the caret of a combo box on
 * focus and the keys of the RTF edit.
 */
#include "base/utils/uCorvanUtilsAppearance.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/data/Field.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/RichEdit.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <climits>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FormAppearanceTestUnit {

namespace {

// Keeps the two global inputs of the scaling, the settings source and the screen's pixels per
// inch, under control. Both are reset after each test, so no test sees the settings of another.
class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set(0, 0, false);
        SetScreenPixelsPerInch(96);
    }
    void TearDown() override
    {
        SetLookSettingsSource(nullptr);
        SetScreenPixelsPerInch(96);
    }
    void set(int dpi, int fontSize, bool tablet, int skin = 0)
    {
        // The values are captured by copy, so the source does not depend on the fixture or on this
        // call. Calling set again simply replaces the source, which the tests with loops rely on.
        SetLookSettingsSource([=] {
            TLookSettings s;
            s.DPI = dpi;
            s.FontSize = fontSize;
            s.Tablet = tablet;
            s.Skin = skin;
            return s;
        });
    }
};

}   // namespace

// UnscaleInt brings a size from the chosen base back to the screen's: with choice 2 that is 144 *
// 96 / 144 = 96. ThirdGrowth adds only a third of what full scaling would add, and the division
// drops the remainder, so a small growth can vanish altogether.
TEST_F(AppearanceTest, ScalingBaseUnscaleAndThirdGrowth)
{
    struct Case {
        int dpi, ppi, n, unscaled, s12;
    } cases[] = {
        {0, 96, 115, 115, 12},    // no scaling: both identities
        {1, 96, 115, 96, 12},     // 12 + (14 - 12) div 3
        {2, 96, 144, 96, 14},     // 12 + (18 - 12) div 3
        {3, 96, 192, 96, 16},     // 12 + (24 - 12) div 3
        {7, 120, 50, 50, 12},     // an unknown choice means the screen's own
        {1, 120, 115, 120, 12},   // base below the screen: 12 + (12 - 12) div 3 (11.5 rounds up)
    };
    for (const Case &c : cases) {
        set(c.dpi, 0, false);
        SetScreenPixelsPerInch(c.ppi);
        EXPECT_EQ(UnscaleInt(c.n), c.unscaled) << c.dpi << "/" << c.ppi;
        EXPECT_EQ(ThirdGrowth(12), c.s12) << c.dpi << "/" << c.ppi;
    }
}

// The product must be held in more than 32 bits: INT_MAX * INT_MAX / INT_MAX still gives INT_MAX.
// The range is checked after rounding: 1431655765 * 3 / 2 is 2147483647.5, which rounds up to one
// more than INT_MAX and gives -1, while a factor smaller by one just fits. A caller cannot tell a
// true result of -1 from a failure.
TEST_F(AppearanceTest, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, r;
    } cases[] = {{5, 1, 2, 3},
                 {-5, 1, 2, -3},
                 {5, -1, 2, -3},
                 {7, 3, 2, 11},
                 {4, 1, 3, 1},
                 {1, 1, 0, -1},
                 // A result outside the 32-bit range is -1, as a zero divisor is.
                 {INT_MAX, 2, 1, -1},
                 {INT_MIN, 1, -1, -1},
                 {INT_MIN, INT_MIN, 1, -1},
                 {INT_MAX, 192, 96, -1},
                 {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                 {INT_MIN, 1, 1, INT_MIN},
                 {INT_MIN, -1, -1, INT_MIN},
                 {2000000000, 3, 2, -1},
                 {1431655765, 3, 2, -1},
                 {1431655764, 3, 2, 2147483646}};
    for (const Case &c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(AppearanceTest, FormIsScaledOnceButFontsGrowEachTime)
{
    set(2, 1, false);
    TForm form(nullptr);
    // An unscaled form is what asks for scaling. Tuning sets the flag, and the flag then keeps the
    // second tuning from scaling again. At 144 to 96 the width goes from 400 to 600 and the left
    // edge from 10 to 15.
    form.SetScaled(false);
    form.SetBounds(0, 0, 400, 300);
    auto *edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 20, 100, 24);
    TuneComponentGroups(&form);
    EXPECT_TRUE(form.Scaled());
    EXPECT_EQ(form.Width(), 600);
    EXPECT_EQ(edit->Left(), 15);
    EXPECT_EQ(edit->Width(), 150);
    EXPECT_EQ(edit->Font()->Size(), 9);
    EXPECT_EQ(edit->Font()->Name(), DefaultFontFamily());
    TuneComponentGroups(&form);
    EXPECT_EQ(form.Width(), 600);
    EXPECT_EQ(edit->Width(), 150);
    // Nothing marks a font as done, so every tuning adds the font setting again: 8, 9, 10. The
    // scaling of the form leaves fonts alone. Code that tunes a form twice must reckon with larger
    // text.
    EXPECT_EQ(edit->Font()->Size(), 10);
}

// A new form has its Scaled flag on, and here nothing turns it off. The width therefore stays 400,
// although choice 3 would double it.
TEST_F(AppearanceTest, AFormDesignedScaledIsNeverScaledHere)
{
    set(3, 0, false);
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    TuneComponentGroups(&form);
    EXPECT_EQ(form.Width(), 400);
}

TEST_F(AppearanceTest, ControlsAreTunedByTheirClass)
{
    set(1, 2, true);
    TForm form(nullptr);
    auto *label = new TLabel(&form);
    auto *top = new TAdvPanel(&form);
    // The name decides here, not the class: in tablet mode this panel is hidden, while the other
    // panel of the same class stays visible.
    top->SetName(QStringLiteral("pTopInfo"));
    auto *other = new TAdvPanel(&form);
    other->SetCaptionVisible(false);
    auto *tabs = new TAdvOfficeTabSet(&form);
    auto *bar = new TInspectorBar(&form);
    TInspectorPanel *p = bar->AddPanel(QStringLiteral("Бързи връзки"));
    p->SetItemHeight(30);
    auto *grid = new TwwDBGrid(&form);
    grid->Font()->SetName(QStringLiteral("Arial"));
    // Taken before the tuning, because the checks below are relative to each control's own
    // defaults and not to fixed numbers.
    const int gridSize = grid->Font()->Size();
    const int titleSize = grid->TitleFont()->Size();
    auto *check = new TCheckBox(&form);   // no rule for check boxes
    const int labelSize = label->Font()->Size();
    const int tabHeight = tabs->TabHeight();
    const int captionHeight = top->CaptionHeight();

    TuneComponentGroups(&form);

    // A label that still took its parent's font would not keep the size it is given here.
    EXPECT_FALSE(label->ParentFont());
    EXPECT_TRUE(label->Transparent());
    EXPECT_EQ(label->Font()->Size(), labelSize + 2);
    EXPECT_FALSE(top->Visible()) << "tablet mode hides the top info panel";
    EXPECT_TRUE(other->Visible());
    EXPECT_EQ(top->CaptionFont()->Color(), clWhite);
    EXPECT_EQ(top->CaptionHeight(), ThirdGrowth(captionHeight));
    EXPECT_NE(other->CaptionFont()->Color(), clWhite) << "a hidden caption keeps its font";
    EXPECT_EQ(tabs->TabHeight(), ThirdGrowth(tabHeight));
    EXPECT_EQ(p->ItemHeight(), ThirdGrowth(30));
    EXPECT_EQ(p->CaptionColor(), clWhite);
    EXPECT_EQ(bar->Color(), clWhite);
    EXPECT_EQ(grid->Font()->Name(), DefaultFontFamily());
    EXPECT_EQ(grid->Font()->Size(), gridSize) << "the grid keeps its size, only its family changes";
    EXPECT_EQ(grid->TitleFont()->Size(), titleSize + 2);
    EXPECT_EQ(check->Font()->Size(), 8);
}

TEST_F(AppearanceTest, AdvancedPanelsAndInspectorPanelsTakeTheirPackOptions)
{
    // Whatever the settings, every advanced panel is double-buffered (as the settings dialog's page panels), and
    // every inspector panel is flat and white with no value boxes and only read-only items.
    struct Settings {
        // The four settings mix scaling, growing and shrinking fonts and tablet mode, to show that
        // the options below depend on none of them.
        int dpi, fontSize;
        bool tablet;
    } settings[] = {{0, 0, false}, {2, 1, false}, {1, 0, true}, {3, -1, true}};
    for (const Settings &st : settings) {
        SCOPED_TRACE(::testing::Message() << "DPI " << st.dpi << " font " << st.fontSize << " tablet " << st.tablet);
        set(st.dpi, st.fontSize, st.tablet);
        TForm form(nullptr);
        auto *top = new TAdvPanel(&form);
        top->SetName(QStringLiteral("pTopInfo"));
        // One panel without a caption and one collapsed, since other rules skip a hidden caption
        // and double buffering must not. The inspector panels vary likewise: one has a hidden
        // item, one is closed and one is empty.
        auto *captionless = new TAdvPanel(&form);
        captionless->SetCaptionVisible(false);
        auto *collapsed = new TAdvPanel(&form);
        collapsed->SetCollapsed(true);
        auto *bar = new TInspectorBar(&form);
        TInspectorPanel *open = bar->AddPanel(QStringLiteral("Клиенти"));
        open->AddItem(QStringLiteral("Карта"), ptButton);
        open->AddItem(QStringLiteral("Разполагаем кредит"), ptFloat);
        open->AddItem(QStringLiteral("Скрит"), ptText)->SetVisible(false);
        TInspectorPanel *closed = bar->AddPanel(QStringLiteral("Артикул"));
        closed->AddItem(QStringLiteral("История (F10)"), ptInteger);
        closed->SetOpen(false);
        TInspectorPanel *empty = bar->AddPanel(QStringLiteral("Празен"));
        for (TInspectorPanel *p : {open, closed, empty}) {
            // Colours other than white, so the white found afterwards can only come from the
            // tuning. The assertions below secure the other starting values in the same way.
            p->SetGradientStart(clBlue);
            p->SetGradientEnd(clNavy);
        }
        for (TAdvPanel *p : {top, captionless, collapsed}) ASSERT_FALSE(p->DoubleBuffered());
        ASSERT_TRUE(open->EditBox());
        ASSERT_FALSE(open->Items(0)->ReadOnly());

        TuneComponentGroups(&form);

        for (TAdvPanel *p : {top, captionless, collapsed}) EXPECT_TRUE(p->DoubleBuffered()) << p->Name().toStdString();
        EXPECT_EQ(top->Visible(), !st.tablet);
        for (TInspectorPanel *p : {open, closed, empty}) {
            SCOPED_TRACE(p->Caption().toStdString());
            EXPECT_FALSE(p->EditBox());
            EXPECT_EQ(p->GradientStart(), clWhite);
            EXPECT_EQ(p->GradientEnd(), clWhite);
            EXPECT_EQ(p->CaptionColor(), clWhite);
            for (int i = 0; i < p->ItemCount(); ++i) EXPECT_TRUE(p->Items(i)->ReadOnly()) << i;
        }
        // The options are set, not toggled: a second tuning keeps them.
        TuneComponentGroups(&form);
        EXPECT_TRUE(top->DoubleBuffered());
        EXPECT_FALSE(open->EditBox());
        EXPECT_TRUE(closed->Items(0)->ReadOnly());
    }
}

TEST_F(AppearanceTest, FormStylerTakesTheSkinAndAdaptsToTheThemeOnlyWithStyle8)
{
    struct Case {
        int skin;
        bool adapt;
    } cases[] = {{0, false}, {8, true}, {3, false}, {9, false}};
    for (const Case &c : cases) {
        set(0, 0, false, c.skin);
        TForm form(nullptr);
        auto *styler = new TAdvFormStyler(&form);
        // Starts from the opposite of what is expected, so that both true and false must be set by
        // the tuning. A rule that only switched the option on would fail for three of the four
        // skins.
        styler->SetAutoThemeAdapt(!c.adapt);
        TuneComponentGroups(&form);
        EXPECT_EQ(styler->Style(), c.skin);
        EXPECT_EQ(styler->AutoThemeAdapt(), c.adapt) << c.skin;
    }
}

TEST_F(AppearanceTest, StylerAndTabFontsGetThePackOrThePlainFontAndLeaveTheSystemFont)
{
    set(2, 1, false);   // S(x) = x + (x * 144 / 96 - x) div 3: S(8) = 9, S(10) = 11, S(12) = 14
    TForm form(nullptr);
    auto *pagerStyler = new TAdvOfficePagerOfficeStyler(&form);
    auto *pager = new TAdvOfficePager(&form);
    auto *page = new TAdvOfficePage(&form);
    page->SetPageControl(pager);
    auto *tabStyler = new TAdvOfficeTabSetOfficeStyler(&form);
    auto *toolbar = new TAdvToolBarOfficeStyler(&form);
    auto *menu = new TAdvMenuOfficeStyler(&form);
    auto *rich = new TRichEdit(&form);
    // Sizes that differ from the default 8 show that each font grows from its own size: 10 goes to
    // 15 in full, a third of 5 is 1, and the setting adds 1 more, which makes 12.
    menu->MenuFont()->SetSize(10);
    menu->RootItem()->Font()->SetSize(12);
    // Two rules meet here. Fonts under the pack's rule take ThirdGrowth and then the font setting,
    // 8 to 9 to 10, while those under the plain rule take the setting only, 8 to 9.
    struct Case {
        const char *what;
        TFont *font;
        int expected;                  // from size 8 (10 and 12 where set above)
        TFontAppearance *appearance;   // whose system font is turned off, when any
    } cases[] = {
        {"pager styler tabs", pagerStyler->TabAppearance()->Font(), 9 + 1, nullptr},
        {"office page tabs", OfficePageTabAppearance(page)->Font(), 9 + 1, nullptr},
        {"tab set styler tabs", tabStyler->TabAppearance()->Font(), 9 + 1, nullptr},
        {"toolbar styler font", toolbar->Font(), 8 + 1, toolbar->ButtonAppearance()},
        {"toolbar button font", toolbar->ButtonAppearance()->Font(), 8, nullptr},   // no rule for it
        {"menu font", menu->Font(), 9 + 1, nullptr},
        {"menu button font", menu->ButtonAppearance()->Font(), 9 + 1, menu->ButtonAppearance()},
        {"second menu font", menu->MenuFont(), 11 + 1, nullptr},
        {"root item font", menu->RootItem()->Font(), 14 + 1, menu->RootItem()},
        {"selected item font", menu->SelectedItem()->Font(), 9 + 1, menu->SelectedItem()},
        {"rich edit (once, as a memo)", rich->Font(), 8 + 1, nullptr},
    };
    for (const Case &c : cases) c.font->SetName(QStringLiteral("Arial"));
    TuneComponentGroups(&form);
    for (const Case &c : cases) {
        EXPECT_EQ(c.font->Size(), c.expected) << c.what;
        // An expected size of 8 marks the one font without a rule, whose family is not checked.
        // Every font with a rule ends at 9 or more.
        if (c.expected != 8) {
            EXPECT_EQ(c.font->Name(), DefaultFontFamily()) << c.what;
        }
        if (c.appearance) {
            EXPECT_FALSE(c.appearance->UseSystemFont()) << c.what;
        }
    }
    EXPECT_FALSE(menu->UseSystemFont());
}

// The tag is the memory of this rule: a currency rate button whose tag is not 1 moves in by one
// pixel on each side, from 24 x 22 to 22 x 20, and its tag becomes 1. Any other tag, such as 5, is
// overwritten, so these buttons cannot use it for something else. A button that starts with tag 1
// counts as done.
TEST_F(AppearanceTest, GlowButtonsTakeTheirRuleAndTheCurrencyRateButtonShrinksOnce)
{
    set(0, 1, false);
    struct Case {
        const char *name;
        int tag;
        bool shrinks;
    } cases[] = {{"btnCurrRate", 0, true}, {"btnCurrRate2", 5, true}, {"btnCurrRate", 1, false}, {"btnPost", 0, false}};
    for (const Case &c : cases) {
        TForm form(nullptr);
        auto *b = new TAdvGlowButton(&form);
        b->SetName(QString::fromLatin1(c.name));
        b->SetTag(c.tag);
        b->SetParent(&form);
        b->SetBounds(200, 40, 24, 22);
        TuneComponentGroups(&form);
        TuneComponentGroups(&form);   // a second tuning moves nothing again
        const TRect r = b->BoundsRect();
        if (c.shrinks) {
            EXPECT_EQ(r.Left, 201) << c.name;
            EXPECT_EQ(r.Top, 41);
            EXPECT_EQ(b->Width(), 22);
            EXPECT_EQ(b->Height(), 20);
            EXPECT_EQ(b->BorderStyle(), bsNone);
            EXPECT_EQ(b->Tag(), 1);
        } else {
            EXPECT_EQ(r.Left, 200) << c.name;
            EXPECT_EQ(b->Width(), 24);
            EXPECT_EQ(b->BorderStyle(), bsSingle);
            EXPECT_EQ(b->Tag(), c.tag);
        }
        // Two tunings at a setting of 1 make 8 into 10. Only the shrinking is guarded by the tag;
        // the font is not.
        EXPECT_EQ(b->Font()->Size(), 10) << "the glow button's font grows once per tuning, not as a plain button too";
        EXPECT_FALSE(b->Appearance()->SystemFont());
        EXPECT_FALSE(b->ParentFont());
        EXPECT_FALSE(b->Rounded());
    }
}

TEST_F(AppearanceTest, GlowButtonWithoutAHintOfItsOwnTakesItsActionsWhenHintsAreOn)
{
    struct Case {
        bool action, showHint;
        const char *own;
        const char *expected;
    } cases[] = {{true, true, "", "Курс"}, {true, false, "", ""}, {true, true, "Свой", "Свой"}, {false, true, "", ""}};
    for (const Case &c : cases) {
        TForm form(nullptr);
        auto *list = new TActionList(&form);
        auto *a = new TAction(&form);
        a->SetActionList(list);
        a->SetHint(QStringLiteral("Курс"));
        auto *b = new TAdvGlowButton(&form);
        if (c.action) b->SetAction(a);
        b->SetShowHint(c.showHint);
        // Set after the action, so each case starts from exactly this hint, whatever assigning the
        // action did to it.
        b->SetHint(QString::fromUtf8(c.own));
        TuneComponentGroups(&form);
        EXPECT_EQ(b->Hint(), QString::fromUtf8(c.expected)) << c.action << c.showHint << c.own;
    }
}

TEST_F(AppearanceTest, TZComboBoxPutsTheCaretAfterItsTextOnFocus)
{
    TForm form(nullptr);
    auto *first = new TEdit(&form);
    first->SetParent(&form);
    first->SetTabStop(true);
    auto *combo = new TTZComboBox(&form);
    combo->SetParent(&form);
    combo->SetTabStop(true);
    combo->SetText(QStringLiteral("abc"));
    // The caret starts at the front with two characters selected, so position 3 with nothing
    // selected must come from the focus. The edit before it gives the form another tab stop, and
    // the form is shown first because a hidden control cannot take the focus.
    combo->SetSelStart(0);
    combo->SetSelLength(2);
    form.Show();
    combo->SetFocus();
    EXPECT_EQ(combo->SelStart(), 3);
    EXPECT_EQ(combo->SelLength(), 0);
    form.Hide();
}

namespace {

// Counts into variables of the test and not into its own fields, because the test reads the counts
// after the selector has been destroyed. Those variables must therefore outlive it.
class CountingSelector : public TRTFSelector {
public:
    explicit CountingSelector(int *runs, int *freed) : runs(runs), freed(freed) {}
    ~CountingSelector() override { ++*freed; }
    void Execute(TObject *, const Variant &) override { ++*runs; }
    int *runs;
    int *freed;
};

}   // namespace

TEST_F(AppearanceTest, RTFEditAltDownStoresChangedTextOrRunsTheSelector)
{
    int runs = 0, freed = 0;
    // The factory is global and captures local variables by reference, so it is removed at the end
    // of the test; a later call would otherwise use counters that no longer exist.
    SetRTFSelectorFactory([&](TComponent *, TDataSet *, const QString &, const QString &, TControl *) {
        return new CountingSelector(&runs, &freed);
    });
    TClientDataSet cds;
    cds.AddFieldDef(QStringLiteral("Note"), TFieldType::ftString, 200);
    cds.AddFieldDef(QStringLiteral("Qty"), TFieldType::ftInteger);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("старо"));
    cds.Post();
    TDataSource ds(&cds);
    {
        // The form lives in an inner block, so the edit and its selector go while the dataset and
        // the data source still exist, and the freed count can be read afterwards. Its name is set
        // before the edit is made, since the edit builds its own name from it.
        TForm form(nullptr);
        form.SetName(QStringLiteral("fDoc"));
        auto *edit = new TRTFEdit(&form, QStringLiteral("sel"), &cds, QStringLiteral("Note"));
        edit->SetDataSource(&ds);
        EXPECT_EQ(edit->Name(), QStringLiteral("slct_fDoc"));
        EXPECT_TRUE(edit->ReadOnly());

        struct Case {
            bool editing;
            QString typed;
            TShiftState shift;
            QString stored;
            // A running total over all cases, not a count for each one.
            int runs;
        } cases[] = {
            {true, QStringLiteral("ново"), ssAlt, QStringLiteral("ново"), 0},     // typed text is stored
            {true, QStringLiteral("ново"), ssAlt, QStringLiteral("ново"), 1},     // same text: the selector
            {false, QStringLiteral("друго"), ssAlt, QStringLiteral("ново"), 2},   // browsing: the selector
        };
        // The cases build on each other: the first stores the text that the second then finds
        // unchanged. In the third the dataset is only browsing, so the typed text is not stored
        // and the selector runs instead.
        for (const Case &c : cases) {
            if (c.editing && cds.State() != dsEdit) cds.Edit();
            if (!c.editing && cds.State() == dsEdit) cds.Post();
            edit->TCustomComboBox::SetText(c.typed);
            // Set anew for each case, because the handler takes the key by reference and sets it
            // to 0 once it has used it.
            Word key = VK_DOWN;
            edit->OnKeyDown(edit, key, c.shift);
            EXPECT_EQ(key, 0) << "the key is consumed";
            EXPECT_EQ(cds.FieldByName(QStringLiteral("Note"))->AsString(), c.stored);
            EXPECT_EQ(runs, c.runs);
        }
        Word plain = VK_DOWN;
        edit->OnKeyDown(edit, plain, 0);
        EXPECT_EQ(plain, VK_DOWN) << "only Alt+Down is handled";
        edit->OnDblClick(edit);
        edit->DropDown();
        // Two runs from the loop, one from the double click and one from DropDown; the plain Down
        // key added none.
        EXPECT_EQ(runs, 4);
    }
    // Four runs but one destruction: the edit keeps a single selector, which goes when the form
    // does.
    EXPECT_EQ(freed, 1);
    SetRTFSelectorFactory(nullptr);
}
}
