// The embeddable rich-text window headless: the text in and out as RTF and HTML, the change event, the tool bar
// acting on the text typed next, the colour menus.
#include "nomenclatures/attachments/urtfEditor.h"

#include "base/office/RtfFormatBar.h"
#include "platform/report/RtfText.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RtfEditorWindowTestUnit {

namespace {
// The editor has the host form as its owner and is embedded in a panel that fills it, so each test
// works on a shown, embedded window. TearDown frees only the host and relies on that ownership for
// the rest.
class RtfEditorWindowTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host = New<TForm>(nullptr);
        auto *panel = new TPanel(host);
        panel->SetParent(host);
        panel->SetAlign(alClient);
        editor = New<TfrtfEditor>(host);
        editor->Embed(panel);
        host->Show();
    }
    void TearDown() override
    {
        // The form goes before the base fixture is taken down, in the reverse order of SetUp.
        host->Free();
        UiTest::TearDown();
    }
    TForm *host = nullptr;
    TfrtfEditor *editor = nullptr;
};
}   // namespace

TEST_F(RtfEditorWindowTest, AssigningTheTextRaisesNoChangeTypingDoes)
{
    int changes = 0;
    TObject *sender = nullptr;
    // The handler is set before the text is assigned, so a change raised by the assignment itself
    // would be counted.
    editor->OnChange = TNotifyEvent([&](TObject *s) {
        ++changes;
        sender = s;
    });
    editor->SetRichText(
        "{\\rtf1\\ansi\\ansicpg1251 {\\b \\'c7\\'e0\\'e3\\'eb\\'e0\\'e2\\'e8\\'e5}\\par \\'f2\\'e5\\'ea\\'f1\\'f2}");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(editor->reDescription->Model().PlainText(), QStringLiteral("Заглавие\r\nтекст"));
    // The model counts a paragraph break as one position although PlainText writes it as two
    // characters: 8 letters of the title, 1 break and 5 letters of the second line put the end of
    // the text at 14.
    editor->reDescription->Model().SetSelection(14, 14);
    editor->reDescription->Model().InsertText(QStringLiteral("ове"));
    // One insertion may raise the event more than once, so the test asks for at least one call and
    // not for an exact count.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(sender, editor->reDescription);
    EXPECT_TRUE(editor->htmlText().contains(QStringLiteral("текстове")));
    EXPECT_TRUE(editor->htmlText().contains(QStringLiteral("font-weight:700")));
    // The RTF read back gives the same text and the title's bold.
    TRtfEditorModel back;
    ASSERT_TRUE(back.SetRtf(editor->RichText()));
    EXPECT_EQ(back.PlainText(), QStringLiteral("Заглавие\r\nтекстове"));
    // Positions 0 to 8 cover the title's eight letters and leave out the second line, which is not
    // bold.
    back.SetSelection(0, 8);
    EXPECT_TRUE(back.Attributes().Bold);
}

TEST_F(RtfEditorWindowTest, AnEmptyControlReadsAsAnEmptyRtfDocument)
{
    // No text has been assigned at this point; the control must still give a complete RTF document
    // that a second model can read.
    const QByteArray rtf = editor->RichText();
    EXPECT_TRUE(IsRtfText(rtf));
    TRtfEditorModel back;
    ASSERT_TRUE(back.SetRtf(rtf));
    EXPECT_TRUE(back.IsEmpty());
}

TEST_F(RtfEditorWindowTest, WithNoSelectionTheButtonsActOnTheTextTypedNextAndSizeZeroChangesNothing)
{
    TRtfFormatBar &bar = *editor->FormatBar;
    // The bar is read before any text is set, so these are the font and size it starts with.
    EXPECT_EQ(bar.FontName->Text(), QStringLiteral("Arial Unicode MS"));
    EXPECT_EQ(bar.FontSize->Value(), 8);
    editor->SetRichText("{\\rtf1\\ansi plain}");
    TRtfEditorModel &m = editor->reDescription->Model();
    // The caret stands after the five letters of "plain" with nothing selected, so the three
    // actions below have no existing text to change.
    m.SetSelection(5, 5);
    bar.acBold->Execute();
    bar.acItalic->Execute();
    bar.acSubScript->Execute();
    m.InsertText(QStringLiteral("x"));
    // The typed letter occupies 5 to 6. Checking it apart from 0 to 5 shows that the formatting
    // reached the new text and not the old.
    m.SetSelection(5, 6);
    TRtfAttributes a = m.Attributes();
    EXPECT_TRUE(a.Bold && a.Italic);
    EXPECT_EQ(a.Script, TRtfScript::Subscript);
    m.SetSelection(0, 5);
    EXPECT_FALSE(m.Attributes().Bold);
    EXPECT_FALSE(bar.acBold->Checked());   // the bar follows the selection
    // The size is remembered first because the run's own size is not given in the RTF above; zero
    // must leave it as it was, while 14 must be applied.
    const int size = m.Attributes().FontSize;
    bar.FontSize->SetValue(0);
    EXPECT_EQ(m.Attributes().FontSize, size);
    bar.FontSize->SetValue(14);
    EXPECT_EQ(m.Attributes().FontSize, 14);
    // The alignment buttons are tagged left 0, right 1, centre 2, justify 3 and one of them is down.
    EXPECT_EQ(bar.acALeft->Tag(), 0);
    EXPECT_EQ(bar.acARight->Tag(), 1);
    EXPECT_EQ(bar.acACenter->Tag(), 2);
    EXPECT_EQ(bar.acAJustify->Tag(), 3);
    // The alignment actions exclude one another: running this one must also release the left
    // button, which is checked below.
    bar.acAJustify->Execute();
    EXPECT_EQ(m.Attributes().Align, TRtfAlign::Justify);
    EXPECT_TRUE(bar.acAJustify->Checked());
    EXPECT_FALSE(bar.acALeft->Checked());
}

TEST_F(RtfEditorWindowTest, TheColourMenusHoldTheBasicColoursAndEndWithAutomatic)
{
    // The lists are compared whole, so the order counts too: sixteen colours, then Automatic as
    // the seventeenth entry. The text and background menus must hold the same entries.
    const QStringList names = {"Black", "Maroon", "Green",  "Olive", "Navy",    "Purple", "Teal",  "Gray",     "Silver",
                               "Red",   "Lime",   "Yellow", "Blue",  "Fuchsia", "Aqua",   "White", "Automatic"};
    for (TPopupMenu *menu : {editor->FormatBar->pmColorMenu, editor->FormatBar->pmBackgroundMenu}) {
        QStringList captions;
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            captions << menu->Items()->Items(i)->Caption();
            EXPECT_TRUE(menu->Items()->Items(i)->RadioItem());
        }
        EXPECT_EQ(captions, names);
    }
    EXPECT_EQ(editor->FormatBar->acColor->Hint(), QStringLiteral("Цвят на текста"));
    EXPECT_EQ(editor->FormatBar->acBackground->Hint(), QStringLiteral("Цвят на фона"));
    EXPECT_EQ(editor->FormatBar->acBulets->Hint(), QStringLiteral("Водещи символи"));
    // A colour chosen for the selection, then Automatic again.
    editor->SetRichText("{\\rtf1\\ansi word}");
    TRtfEditorModel &m = editor->reDescription->Model();
    m.SetSelection(0, 4);
    editor->FormatBar->pmColorMenu->Items()->Find(QStringLiteral("Navy"))->Click();
    EXPECT_TRUE(m.Attributes().HasColor);
    // The value holds red in the high byte and blue in the low one, so 0x000080 is red 0, green 0,
    // blue 128, the same triple the RTF colour table must show below.
    EXPECT_EQ(m.Attributes().Color, 0x000080u);
    EXPECT_TRUE(editor->RichText().contains("\\red0\\green0\\blue128"));
    editor->FormatBar->pmColorMenu->Items()->Find(QStringLiteral("Automatic"))->Click();
    // Automatic takes the colour attribute away; it does not set black, which is an entry of its
    // own.
    EXPECT_FALSE(m.Attributes().HasColor);
}

}   // namespace RtfEditorWindowTestUnit
