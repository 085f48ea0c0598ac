/*
 * Exercises the tuning of forms by the look settings: integer scaling, growth of controls by
 * class, and two combo boxes with their own focus and key handling. The settings come from a
 * replaceable source and the screen's pixels per inch from a global value, so the fixture sets
 * both before each test and resets them afterwards. Tests pick a DPI choice, a font step and
 * tablet mode through set, call TuneComponentGroups on a form built in memory, and compare the
 * controls with their earlier values. The RTF edit test swaps in a selector factory that counts
 * its calls.
 */
#include "uCorvanUtilsAppearance.h"

#include "ComCtrls.h"
#include "DBGrids.h"
#include "ClientDataSet.h"
#include "DataSource.h"
#include "ExtCtrls.h"
#include "Field.h"
#include "Forms.h"
#include "InspectorBar.h"
#include "Variant.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { set(0, 0, false); SetScreenPixelsPerInch(96); }
    void TearDown() override { SetLookSettingsSource(nullptr); SetScreenPixelsPerInch(96); }
    void set(int dpi, int fontSize, bool tablet)
    {
        // The values are copied into the lambda, because the source is called later, when the
        // arguments of set are gone.
        SetLookSettingsSource([=] {
            TLookSettings s;
            s.DPI = dpi;
            s.FontSize = fontSize;
            s.Tablet = tablet;
            return s;
        });
    }
};

} // namespace

// Choices 1, 2 and 3 stand for 115, 144 and 192 pixels per inch, and UnscaleInt leads from there
// back to the screen: 144 * 96 / 144 = 96. ThirdGrowth adds a third of what full scaling would
// add, so 12 at choice 2 would become 18 and gets 14.
TEST_F(AppearanceTest, ScalingBaseUnscaleAndThirdGrowth)
{
    struct Case {
        int dpi, ppi, n, unscaled, s12;
    } cases[] = {
        {0, 96, 115, 115, 12},   // no scaling: both identities
        {1, 96, 115, 96, 12},    // 12 + (14 - 12) div 3
        {2, 96, 144, 96, 14},    // 12 + (18 - 12) div 3
        {3, 96, 192, 96, 16},    // 12 + (24 - 12) div 3
        {7, 120, 50, 50, 12},    // an unknown choice means the screen's own
        {1, 120, 115, 120, 12},  // base below the screen: 12 + (12 - 12) div 3 (11.5 rounds up)
    };
    for (const Case &c : cases) {
        set(c.dpi, 0, false);
        SetScreenPixelsPerInch(c.ppi);
        EXPECT_EQ(UnscaleInt(c.n), c.unscaled) << c.dpi << "/" << c.ppi;
        EXPECT_EQ(ThirdGrowth(12), c.s12) << c.dpi << "/" << c.ppi;
    }
}

// The product has to be formed in more than 32 bits, or INT_MAX * INT_MAX / INT_MAX could not come
// back as INT_MAX. The range is checked after rounding: 1431655765 * 3 / 2 is 2147483647.5, which
// rounds past the limit and gives -1, while one less in the first factor gives 2147483646.
TEST_F(AppearanceTest, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, r;
    } cases[] = {{5, 1, 2, 3}, {-5, 1, 2, -3}, {5, -1, 2, -3}, {7, 3, 2, 11}, {4, 1, 3, 1}, {1, 1, 0, -1},
                 // A result outside the 32-bit range is -1, as a zero divisor is.
                 {INT_MAX, 2, 1, -1}, {INT_MIN, 1, -1, -1}, {INT_MIN, INT_MIN, 1, -1}, {INT_MAX, 192, 96, -1},
                 {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, 1, 1, INT_MIN}, {INT_MIN, -1, -1, INT_MIN},
                 {2000000000, 3, 2, -1}, {1431655765, 3, 2, -1}, {1431655764, 3, 2, 2147483646}};
    for (const Case &c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

// Choice 2 scales by 144 / 96, so 400 becomes 600 and 10 becomes 15. The first call leaves Scaled
// set, which keeps the second from scaling again. The font step has no such mark, so each call
// adds 1 to the size.
TEST_F(AppearanceTest, FormIsScaledOnceButFontsGrowEachTime)
{
    set(2, 1, false);
    TForm form(nullptr);
    // A new form already counts as scaled, as the next test shows. Without this line the width
    // would stay at 400.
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
    EXPECT_EQ(edit->Font()->Size(), 10);
}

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
    // Tablet mode picks the panel to hide by this name; the unnamed one stays visible.
    top->SetName(QStringLiteral("pTopInfo"));
    auto *other = new TAdvPanel(&form);
    other->SetCaptionVisible(false);
    auto *tabs = new TAdvOfficeTabSet(&form);
    auto *bar = new TInspectorBar(&form);
    TInspectorPanel *p = bar->AddPanel(QStringLiteral("Бързи връзки"));
    p->SetItemHeight(30);
    auto *grid = new TwwDBGrid(&form);
    grid->Font()->SetName(QStringLiteral("Arial"));
    // Tuning overwrites the sizes and heights, so the values to compare with are taken before the
    // call.
    const int gridSize = grid->Font()->Size();
    const int titleSize = grid->TitleFont()->Size();
    auto *check = new TCheckBox(&form);   // no rule for check boxes
    const int labelSize = label->Font()->Size();
    const int tabHeight = tabs->TabHeight();
    const int captionHeight = top->CaptionHeight();

    TuneComponentGroups(&form);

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
    // Selects the first two letters, so the caret at 3 with nothing selected can only be the
    // result of taking the focus.
    combo->SetSelStart(0);
    combo->SetSelLength(2);
    form.Show();
    combo->SetFocus();
    EXPECT_EQ(combo->SelStart(), 3);
    EXPECT_EQ(combo->SelLength(), 0);
    form.Hide();
}

namespace {

// Counts through pointers to the test's own variables, since the object is destroyed before the
// last count is checked. The counters therefore have to outlive it.
class CountingSelector : public TRTFSelector {
public:
    explicit CountingSelector(int *runs, int *freed) : runs(runs), freed(freed) {}
    ~CountingSelector() override { ++*freed; }
    void Execute(TObject *, const Variant &) override { ++*runs; }
    int *runs;
    int *freed;
};

} // namespace

TEST_F(AppearanceTest, RTFEditAltDownStoresChangedTextOrRunsTheSelector)
{
    int runs = 0, freed = 0;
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
        // The inner block destroys the form, and with it the edit, while the dataset and data
        // source are still alive, so that the count of freed selectors can be checked after it.
        TForm form(nullptr);
        // Has to come before the edit is created, because the edit builds its own name from the
        // form's: "slct_" plus "fDoc".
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
            int runs;
        } cases[] = {
            {true, QStringLiteral("ново"), ssAlt, QStringLiteral("ново"), 0},   // typed text is stored
            {true, QStringLiteral("ново"), ssAlt, QStringLiteral("ново"), 1},   // same text: the selector
            {false, QStringLiteral("друго"), ssAlt, QStringLiteral("ново"), 2}, // browsing: the selector
        };
        // The cases build on each other. The first stores the typed text, which makes the same
        // text in the second count as unchanged. The third posts the record first, so its text is
        // not stored and the selector runs instead.
        for (const Case &c : cases) {
            if (c.editing && cds.State() != dsEdit) cds.Edit();
            if (!c.editing && cds.State() == dsEdit) cds.Post();
            // The qualified call runs the base class's SetText directly, past any override in
            // TRTFEdit.
            edit->TCustomComboBox::SetText(c.typed);
            Word key = VK_DOWN;
            edit->OnKeyDown(edit, key, c.shift);
            EXPECT_EQ(key, 0) << "the key is consumed";
            EXPECT_EQ(cds.FieldByName(QStringLiteral("Note"))->AsString(), c.stored);
            EXPECT_EQ(runs, c.runs);
        }
        Word plain = VK_DOWN;
        edit->OnKeyDown(edit, plain, 0);
        EXPECT_EQ(plain, VK_DOWN) << "only Alt+Down is handled";
        // A double click and opening the list each run the selector as well, which takes the count
        // from 2 to 4.
        edit->OnDblClick(edit);
        edit->DropDown();
        EXPECT_EQ(runs, 4);
    }
    EXPECT_EQ(freed, 1);
    // The factory refers to the local counters and must not stay installed after the test.
    SetRTFSelectorFactory(nullptr);
}
