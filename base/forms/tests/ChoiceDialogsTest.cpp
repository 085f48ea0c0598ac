// The small choice dialogs of the base package, headless: one option out of a list, checked entries with hidden
// ids, an XML schema, the pick list that drops under an edit, a quantity within a ceiling and values typed into a
// small grid.
#include "base/forms/uChoiceFromCheckList.h"
#include "base/forms/uEdSetQuantity.h"
#include "base/forms/uEditGrid.h"
#include "base/forms/uSelectGrid.h"
#include "base/forms/uSelectListItem.h"
#include "base/forms/uSelectOptions.h"
#include "base/forms/uSelectXMLSchemas.h"

#include "base/forms/FormClasses.h"
#include "platform/rtl/StringList.h"
#include "testkit/UiFixture.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsIds.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ChoiceDialogsTestUnit {

namespace {
// Gives each test a named, empty form to act as the caller that owns the dialogs. The form has no
// owner of its own, so TearDown frees it, before the base class tears down the user interface it
// lives in.
class ChoiceDialogsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetName(QStringLiteral("fCaller"));
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        UiTest::TearDown();
    }
    TForm *owner = nullptr;
};

// Counts the identifier objects that are freed.
int freedStores = 0;
class TCountedIdStore : public TIdStore {
public:
    using TIdStore::TIdStore;
    // The count is a global, so a test that relies on it sets it to zero first.
    ~TCountedIdStore() override { ++freedStores; }
};
}   // namespace

TEST_F(ChoiceDialogsTest, OneOptionOfAListIsChosenWithEnterAndCancelledWithEsc)
{
    struct TCase {
        const char *Name;
        QString Options;
        int DefPos;
        Word Key;
        int Items, Height, Checked, Result;
    };
    // The height grows by 35 for each option over a base of 50: one option gives 85, two give 120,
    // three give 155. Position 3 lies past the last index of "A,B,C", which is 2, so nothing is
    // checked and even Enter returns -1, the same result as Esc.
    for (const TCase &c : {TCase{"Enter confirms the preselected", "A,B,C", 1, VK_RETURN, 3, 155, 1, 1},
                           TCase{"Esc cancels", "A,B,C", 1, VK_ESCAPE, 3, 155, 1, -1},
                           TCase{"a position beyond the options checks nothing", "A,B,C", 3, VK_RETURN, 3, 155, -1, -1},
                           TCase{"an empty list is one empty option", "", 0, VK_RETURN, 1, 85, 0, 0},
                           TCase{"blanks are kept", " склад , магазин", 1, VK_RETURN, 2, 120, 1, 1}}) {
        SCOPED_TRACE(c.Name);
        // The handler is queued before the call because the call does not return until the dialog
        // is closed; the key pressed at the end of the handler is what closes it.
        ui.ExpectModal([&](TCustomForm *form) {
            auto *dialog = dynamic_cast<TfSelectOption *>(form);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->Caption(), "Количество за връщане");
            EXPECT_EQ(dialog->Owner(), owner);
            ASSERT_EQ(dialog->rgOptions->Items()->Count(), c.Items);
            // Only the case with blanks starts with one. It shows that splitting at the comma does
            // not trim the options.
            if (c.Options.startsWith(' ')) {
                EXPECT_EQ(dialog->rgOptions->Items()->Strings(0), " склад ");
            }
            EXPECT_EQ(dialog->Height(), c.Height);
            EXPECT_EQ(dialog->rgOptions->ItemIndex(), c.Checked);
            dialog->PressKey(c.Key);
        });
        EXPECT_EQ(DoShowSelectOptionsForm(owner, c.Options, c.DefPos, QStringLiteral("Количество за връщане")),
                  c.Result);
        EXPECT_EQ(owner->ComponentCount(), 0);   // the dialog is freed
    }
    // The arrows move the choice wherever the focus is, within the options; Enter then confirms it. A long option
    // widens the dialog to its text.
    struct TMove {
        const char *Name;
        int DefPos;
        QList<Word> Keys;
        int Result;
    };
    // With three options the index stays between 0 and 2 and does not wrap round. Position 3
    // leaves the index at -1, so one step down lands on 0.
    for (const TMove &m : {TMove{"Down the next", 1, {VK_DOWN, VK_RETURN}, 2},
                           TMove{"Down at the last stays", 2, {VK_DOWN, VK_DOWN, VK_RETURN}, 2},
                           TMove{"Up the one before", 1, {VK_UP, VK_RETURN}, 0},
                           TMove{"Up at the first stays", 0, {VK_UP, VK_RETURN}, 0},
                           TMove{"Down with nothing checked the first", 3, {VK_DOWN, VK_RETURN}, 0}}) {
        SCOPED_TRACE(m.Name);
        ui.ExpectModal([&](TCustomForm *form) {
            // The keys go to the form and not to the option group, which is what makes the arrows
            // independent of the focus.
            for (Word k : m.Keys) form->PressKey(k);
        });
        EXPECT_EQ(DoShowSelectOptionsForm(owner, QStringLiteral("A,B,C"), m.DefPos, QStringLiteral("Избор")), m.Result);
    }
    // The widths are read inside the handler, since the dialog no longer exists when the call
    // returns. The short list shows the usual 300 and the long one has to exceed it.
    int narrow = 0, wide = 0;
    for (auto [options, width] : {std::pair<const char *, int *>{"A,B", &narrow},
                                  {"A,Приключване с фактура по сметка на клиента и плащане по банка", &wide}}) {
        ui.ExpectModal([width](TCustomForm *form) {
            *width = form->Width();
            form->PressKey(VK_RETURN);
        });
        DoShowSelectOptionsForm(owner, QString::fromUtf8(options), 0, QStringLiteral("Избор"));
    }
    EXPECT_EQ(narrow, 300);
    EXPECT_GT(wide, 300);

    // Without an owner (a caller that is no screen): asked and freed all the same.
    const int forms = Screen()->FormCount();
    // There is no owner whose component count could reveal a dialog left behind, so the number of
    // forms on the screen is compared instead.
    ui.ExpectModal([](TCustomForm *form) { form->PressKey(VK_RETURN); });
    EXPECT_EQ(DoShowSelectOptionsForm(nullptr, QStringLiteral("A,B"), 0, QStringLiteral("Избор")), 0);
    EXPECT_EQ(Screen()->FormCount(), forms);
}

TEST_F(ChoiceDialogsTest, CheckedEntriesGiveTheirHiddenIdsAndANonArrayLeavesTheList)
{
    auto *dialog = New<TfSelectListItem>(owner);
    EXPECT_EQ(dialog->Width(), 380);
    EXPECT_EQ(dialog->Height(), 270);
    ASSERT_EQ(dialog->lvSelectListItem->ColumnCount(), 2);
    EXPECT_EQ(dialog->lvSelectListItem->Column(0).Caption, "Описание");
    EXPECT_EQ(dialog->lvSelectListItem->Column(0).Width, 347);
    // The second column has no width: it carries the id of the entry out of the user's sight.
    EXPECT_EQ(dialog->lvSelectListItem->Column(1).Width, 0);
    // Each row is an id followed by a description, the reverse of the column order: the
    // description becomes the caption and the id goes to the hidden column.
    dialog->AddListItems(
        VarArrayOf({VarArrayOf({Variant(7), Variant("Ремонт")}), VarArrayOf({Variant(9), Variant("Боядисване")})}));
    ASSERT_EQ(dialog->lvSelectListItem->Count(), 2);
    EXPECT_EQ(dialog->lvSelectListItem->Items(1)->Caption, "Боядисване");
    // A value that is no array is ignored without an exception, and the two entries already added
    // stay.
    dialog->AddListItems(Variant("не е масив"));
    EXPECT_EQ(dialog->lvSelectListItem->Count(), 2);
    ui.ExpectModal([](TCustomForm *form) {
        auto *d = static_cast<TfSelectListItem *>(form);
        // Checking the second entry alone must give id 9, which tells the id apart from the
        // entry's index and caption.
        d->lvSelectListItem->Items(1)->Checked = true;
        d->btnOk->Click();
    });
    ASSERT_EQ(dialog->ShowModal(), 1);
    EXPECT_EQ(dialog->GetSelectedItemsId()->ToStringList(), QStringList{"9"});
    // The same dialog object is shown a second time: closing it does not free it, so the test does
    // that itself.
    ui.ExpectModal([](TCustomForm *form) { static_cast<TfSelectListItem *>(form)->btnCancel->Click(); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    FreeComponentNow(dialog);
}

TEST_F(ChoiceDialogsTest, ACheckedListReportsItsCheckedCaptions)
{
    auto *dialog = New<TfChoiceFromCheckList>(owner);
    EXPECT_TRUE(dialog->clbItems->Checkboxes());
    EXPECT_EQ(dialog->clbItems->ViewStyle(), vsReport);
    dialog->clbItems->AddColumn(QStringLiteral("Склад"), 200);
    for (const char *name : {"Централен", "Пловдив", "Варна"})
        dialog->clbItems->Add()->Caption = QString::fromUtf8(name);
    // The result follows the order of the list and leaves out the unchecked middle entry, so
    // indexes 0 and 2 give the first and third names.
    dialog->clbItems->Items(0)->Checked = dialog->clbItems->Items(2)->Checked = true;
    EXPECT_EQ(dialog->CheckedCaptions(), (QStringList{"Централен", "Варна"}));
    FreeComponentNow(dialog);
}

TEST_F(ChoiceDialogsTest, AnXmlSchemaIsConfirmedByADoubleClickAndItsIdsGoWithTheDialog)
{
    freedStores = 0;
    auto *dialog = New<TfSelectXMLSchemas>(owner);
    // The identifier objects are handed over to the list here and are not deleted by the test; the
    // destructor count after the dialog is freed proves that they went with it.
    dialog->lbXMLSchemas->Items()->AddObject(QStringLiteral("Декларация по ЗДДС"), new TCountedIdStore("12", "VAT"));
    dialog->lbXMLSchemas->Items()->AddObject(QStringLiteral("Интрастат"), new TCountedIdStore("14", "INTRA"));
    ui.ExpectModal([](TCustomForm *form) {
        auto *d = static_cast<TfSelectXMLSchemas *>(form);
        // The click selects the entry and the double click confirms it. Without the first step
        // ItemIndex would not point at the second schema when it is read below.
        d->lbXMLSchemas->ClickItem(1);
        d->lbXMLSchemas->DblClick();
    });
    ASSERT_EQ(dialog->ShowModal(), 1);
    // The chosen object is read while the dialog is alive, because freeing the dialog also frees
    // the identifiers and would leave this pointer dangling.
    auto *chosen = dynamic_cast<TIdStore *>(dialog->lbXMLSchemas->Items()->Objects(dialog->lbXMLSchemas->ItemIndex()));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Code, "INTRA");
    FreeComponentNow(dialog);
    EXPECT_EQ(freedStores, 2);
}

TEST_F(ChoiceDialogsTest, ThePickListDropsUnderTheEditFillsTheCallersControlsAndHandsTypingBack)
{
    auto *edCode = new TEdit(owner);
    edCode->SetName(QStringLiteral("edCode"));
    edCode->SetParent(owner);
    edCode->SetBounds(100, 60, 120, 21);
    auto *mmName = new TMemo(owner);
    mmName->SetName(QStringLiteral("mmName"));
    mmName->SetParent(owner);
    auto *lbNote = new TLabel(owner);
    lbNote->SetName(QStringLiteral("lbNote"));
    lbNote->SetParent(owner);
    owner->SetBounds(200, 100, 600, 400);
    owner->Show();
    QStringList typed;
    struct TTyping {
        QStringList *Log;
        // Logs the text of the edit together with the key, which shows whether the character was
        // already in the edit when its handler ran.
        void KeyPress(TObject *Sender, QChar &Key) { *Log << static_cast<TEdit *>(Sender)->Text() + "|" + Key; }
    } typing{&typed};
    edCode->OnKeyPress = TKeyPressEvent(&typing, &TTyping::KeyPress);

    // Each pair names a control of the caller and the grid column that fills it: column 0 goes to
    // edCode, column 1 to mmName. The label and edGone, which does not exist, are there to show
    // that unsuitable targets do no harm.
    const Variant out =
        VarArrayOf({VarArrayOf({Variant("edCode"), Variant("0")}), VarArrayOf({Variant("mmName"), Variant("1")}),
                    VarArrayOf({Variant("lbNote"), Variant("1")}), VarArrayOf({Variant("edGone"), Variant("0")})});
    TfSelectGrid *popup = TfSelectGrid::Create2(owner, edCode, out);
    const TPoint origin = edCode->ClientToScreen(TPoint{0, 0});
    // The pop-up is placed from the screen position of the edit: 2 to the left and 18 below its
    // top. The edit is 21 high, so the list overlaps its lower edge by 3.
    EXPECT_EQ(popup->Left(), origin.X - 2);
    EXPECT_EQ(popup->Top(), origin.Y + 18);
    EXPECT_EQ(popup->pblCallerName, "edCode");
    TStringGrid *grid = popup->sgSelect;
    grid->SetColCount(2);
    grid->SetRowCount(5);
    grid->SetColWidths(0, 64);
    grid->SetColWidths(1, 262);
    grid->SetRows(0, {"Код", "Име"});
    grid->SetRows(1, {"K-0001", "Тракия Трейд ООД"});
    grid->SetRows(2, {"K-0005", "Балкан Логистик ООД"});
    popup->Show();
    // The width is the sum of the columns plus 40: 64 + 262 + 40 = 366. The height is five rows of
    // 24 plus 47, which makes 167, although only three of the five rows hold text.
    EXPECT_EQ(popup->Width(), 366);
    EXPECT_EQ(popup->Height(), 5 * 24 + 22 + 0 + 25);

    // Enter takes the chosen row into the edit and the memo; the label and a missing control are skipped.
    grid->SetRow(2);
    popup->TypeChar(QChar(VK_RETURN));
    EXPECT_EQ(edCode->Text(), "K-0005");
    EXPECT_EQ(mmName->Text(), "Балкан Логистик ООД");
    EXPECT_EQ(lbNote->Caption(), "");
    EXPECT_FALSE(popup->Visible());
    // The Enter that makes the choice is used up by the pop-up and does not reach the key handler
    // of the edit.
    EXPECT_TRUE(typed.isEmpty());

    // A Latin letter goes on in the edit (its key handler runs), a Cyrillic one only closes.
    struct TKey {
        QChar Key;
        const char *Text;
        int Handled;
    };
    // Handled is the running total of handler calls, not the calls of one key. It goes 1, 2 and
    // stays at 2 for the Cyrillic letter, which also leaves the text as it was.
    for (const TKey &k : {TKey{u'a', "K-0005a", 1}, TKey{u'7', "K-0005a7", 2}, TKey{u'б', "K-0005a7", 2}}) {
        popup->Show();
        popup->TypeChar(k.Key);
        EXPECT_EQ(edCode->Text(), QString::fromUtf8(k.Text));
        // The caret has to stand at the end, so that the next character typed continues the text
        // instead of landing inside it.
        EXPECT_EQ(edCode->SelStart(), edCode->Text().size());
        EXPECT_EQ(typed.size(), k.Handled);
        EXPECT_FALSE(popup->Visible());
    }
    // The handler saw "K-0005a" for the key "a", so the character is inserted first and the
    // handler is called after it.
    EXPECT_EQ(typed.value(0), "K-0005a|a");
    // A double click chooses too; the pop-up stays the caller's until the caller goes.
    popup->Show();
    grid->SetRow(1);
    grid->DblClick();
    EXPECT_EQ(edCode->Text(), "K-0001");
    // Choosing hides the pop-up but does not free it, which is why the same object can be shown
    // again below.
    EXPECT_EQ(popup->Owner(), owner);
    // A click elsewhere (another window becomes active) closes it without a choice.
    popup->Show();
    ASSERT_TRUE(popup->Active());
    // The grid is moved to another row first, so that the unchanged code in the edit proves that
    // closing this way takes nothing over.
    grid->SetRow(2);
    owner->BringToFront();
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(edCode->Text(), "K-0001");
}

TEST_F(ChoiceDialogsTest, ThePickListStaysWithinTheWorkArea)
{
    // The pop-up can be made without an edit and without a column map; its position is then set by
    // hand.
    TfSelectGrid *popup = TfSelectGrid::Create2(owner, nullptr, Variant::Null());
    TStringGrid *grid = popup->sgSelect;
    grid->SetColCount(3);
    grid->SetRowCount(100);
    // Three columns of 900 ask for 2700 and a hundred rows of 24 for 2400, meant to exceed the
    // work area in both directions.
    for (int c = 0; c < 3; ++c) grid->SetColWidths(c, 900);
    popup->SetLeft(500);
    popup->SetTop(300);
    popup->ResizeForm();
    EXPECT_EQ(popup->Width(), Screen()->WorkAreaWidth());
    // A list as wide as the work area fits only from the left edge, so Left moves from 500 to 0.
    // The height is instead cut to what remains below the top at 300.
    EXPECT_EQ(popup->Left(), 0);
    EXPECT_EQ(popup->Height(), Screen()->WorkAreaHeight() - 300);
}

TEST_F(ChoiceDialogsTest, AQuantityIsHeldUnderItsCeilingAndEnterConfirms)
{
    struct TCase {
        double Max;
        const char *Typed;
        double Value;
    };
    // A maximum of 0 means no ceiling, so 70 is kept. A typed 7 is lowered to the ceiling of 5,
    // and a typed 0 becomes 1 rather than going back to the 2 that was set before.
    for (const TCase &c : {TCase{5, "7", 5}, TCase{5, "4.5", 4.5}, TCase{0, "70", 70}, TCase{5, "0", 1}}) {
        SCOPED_TRACE(c.Typed);
        auto *dialog = New<TfEdSetQuantity>(owner);
        EXPECT_EQ(dialog->Caption(), "Избор на к-во");
        dialog->sedtQuantuty->SetMaxValue(c.Max);
        dialog->sedtQuantuty->SetValue(2);
        ui.ExpectModal([&](TCustomForm *) {
            // The text is still unchecked when Enter is pressed; it must be turned into a value
            // and limited before the dialog closes, because the caller reads Value afterwards.
            dialog->sedtQuantuty->SetText(QString::fromLatin1(c.Typed));
            dialog->sedtQuantuty->PressKey(VK_RETURN);
        });
        EXPECT_EQ(dialog->ShowModal(), 1);
        EXPECT_DOUBLE_EQ(dialog->sedtQuantuty->Value(), c.Value);
        EXPECT_FALSE(dialog->pblQtyChange);
        FreeComponentNow(dialog);
    }
    auto *dialog = New<TfEdSetQuantity>(owner);
    dialog->sedtQuantuty->SetValue(1);
    // One step is a tenth, so 1 becomes 1.1.
    dialog->sedtQuantuty->StepUp();
    EXPECT_DOUBLE_EQ(dialog->sedtQuantuty->Value(), 1.1);
    ui.ExpectModal([](TCustomForm *form) { form->PressKey(VK_ESCAPE); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    FreeComponentNow(dialog);
}

TEST_F(ChoiceDialogsTest, TheEditGridTakesDigitsAndOnePointAndAlwaysConfirms)
{
    auto *dialog = New<TfEditGrid>(owner);
    dialog->SetCaption(QStringLiteral("Тегла на пакетите"));
    TStringGrid *grid = dialog->sgEditGrid;
    grid->SetRowCount(3);
    grid->SetRows(0, {"Пакет", "Тегло"});
    QList<TEdit *> edits;
    for (int r = 1; r < 3; ++r) {
        grid->SetCells(0, r, QString::number(r));
        // The dialog owns the edits and frees them, while the grid is only their visual parent.
        auto *edit = new TEdit(dialog);
        edit->SetParent(grid);
        edit->OnKeyPress = TKeyPressEvent(dialog, &TfEditGrid::edtWeightKeyPress);
        edits << edit;
    }
    // The cell filter: what a cell holding the text keeps of the typed key.
    struct TKey {
        const char *Text;
        QChar Key;
        bool Kept;
    };
    // A refused key is reported by setting it to null, without a message. A second point is
    // refused in "1.5", and the control codes 3 and 18 pass through.
    for (const TKey &k :
         {TKey{"1", u'5', true}, TKey{"1", u'.', true}, TKey{"1.5", u'.', false}, TKey{"1.", u'.', true},
          TKey{"1.5", u'x', false}, TKey{"1.5", QChar(8), false}, TKey{"", QChar(13), false}, TKey{"1", QChar(3), true},
          TKey{"1", QChar(18), true}, TKey{"1", u'-', false}}) {
        edits[0]->SetText(QString::fromLatin1(k.Text));
        QChar key = k.Key;
        dialog->edtWeightKeyPress(edits[0], key);
        EXPECT_EQ(!key.isNull(), k.Kept) << k.Text << " + " << int(k.Key.unicode());
    }
    // Keys on the grid itself: a letter is refused with a message, Esc closes, and the dialog always confirms.
    QChar letter = u'x';
    // The grid's own handler is stricter in form than the cell's: it throws for a letter where the
    // cell handler quietly drops it. Codes 8 and 13 are accepted here.
    EXPECT_THROW(dialog->sgEditGridKeyPress(grid, letter), Exception);
    for (QChar ok : {QChar(u'4'), QChar(u'.'), QChar(8), QChar(13)})
        EXPECT_NO_THROW(dialog->sgEditGridKeyPress(grid, ok));
    ui.ExpectModal([&](TCustomForm *) {
        edits[0]->SetText(QStringLiteral("2.5"));
        QChar esc = QChar(VK_ESCAPE);
        dialog->sgEditGridKeyPress(grid, esc);
    });
    // Esc in the grid also ends with 1, so the caller gets the typed 2.5 and cannot tell Esc from
    // a confirmation.
    EXPECT_EQ(dialog->ShowModal(), 1);
    EXPECT_EQ(edits[0]->Text(), "2.5");
    EXPECT_EQ(dialog->Width(), 64 * 2 + 40);
    FreeComponentNow(dialog);
}

// The dialogs a screen opens by class name are registered under it and are made with their declared parts bound.
TEST_F(ChoiceDialogsTest, TheDialogsOpenedByClassAreMadeByTheirNameWithTheirDeclaredParts)
{
    struct TCase {
        const char *Class;
        const char *Part;
        // A plain function pointer is enough because the lambdas below capture nothing. It lets
        // one table reach a differently typed member of each dialog class.
        TComponent *(*Member)(TComponent *);
    };
    for (const TCase &c :
         {TCase{"TfEdSetQuantity", "sedtQuantuty",
                [](TComponent *d) -> TComponent * { return dynamic_cast<TfEdSetQuantity *>(d)->sedtQuantuty; }},
          TCase{"TfEditGrid", "sgEditGrid",
                [](TComponent *d) -> TComponent * { return dynamic_cast<TfEditGrid *>(d)->sgEditGrid; }},
          TCase{"TfSelectGrid", "sgSelect",
                [](TComponent *d) -> TComponent * { return dynamic_cast<TfSelectGrid *>(d)->sgSelect; }}}) {
        SCOPED_TRACE(c.Class);
        const TFormClass *cls = GetRegisterFormClass(QString::fromLatin1(c.Class));
        ASSERT_NE(cls, nullptr);
        TComponent *dialog = cls->Create(owner);
        // Creation takes two steps, and the parts are looked at only after the second one.
        dialog->Construct();
        EXPECT_EQ(dialog->ClassName(), QString::fromLatin1(c.Class));
        TComponent *part = c.Member(dialog);
        ASSERT_NE(part, nullptr);
        // The member and the component found by name must be the same object; a separate component
        // of that name would leave the member pointing elsewhere.
        EXPECT_EQ(part, dialog->FindComponent(QString::fromLatin1(c.Part)));
        FreeComponentNow(dialog);
    }
}
}
