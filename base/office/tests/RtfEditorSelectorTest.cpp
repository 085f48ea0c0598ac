// The rich-text editor (4610) against the real application server: opened as a selector with the text as its
// default value, formatted through its tool bar and confirmed, it hands back the RTF, HTML and plain text; read-only
// it formats nothing but bullets; embedded in a card it keeps the text the card gave and tells its changes.
#include "base/office/RtfFormatBar.h"
#include "base/office/urtfEditorSelector.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RtfText.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RtfEditorSelectorTestUnit {

QByteArray sample()
{
    QFile f(QStringLiteral(CORVAN_SOURCE_DIR "/platform/report/tests/rtf/richedit-formats.rtf"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

namespace {
class RtfEditorSelectorTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("office")); }
    // Opens 4610 with the text as its default value; the script runs while it is shown modally.
    int open(const QByteArray &rtf, const std::function<void(TfRTFEditorSelector *)> &script,
             TShowOption options = {so_Normal})
    {
        ui.ExpectModal([&](TCustomForm *form) { script(dynamic_cast<TfRTFEditorSelector *>(form)); },
                       QStringLiteral("TfRTFEditorSelector"));
        const TDefaultValues defaults{
            TDefaultValue{QStringLiteral("RTF"), Variant(QString::fromLatin1(rtf)), 0, false}};
        return RequestForm(4610, options, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults);
    }
};
}   // namespace

TEST_F(RtfEditorSelectorTest, ConfirmedItHandsBackTheFormattedTextAsRtfHtmlAndPlainText)
{
    login("DEMO", "demo");
    QString rtf, html, txt;
    const int result = open(sample(), [&](TfRTFEditorSelector *f) {
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->Get_Text().startsWith(QStringLiteral("Описание на артикула\r\n")));
        TRtfEditorModel &m = f->reDescription->Model();
        // "Маслен" of the second paragraph: bold and a yellow background through the bar.
        const int at = int(f->Get_Text().indexOf(QStringLiteral("Маслен")) - 2);   // one CR LF before it
        m.SetSelection(at, at + 6);
        EXPECT_FALSE(f->FormatBar->acBold->Checked());
        f->FormatBar->acBold->Execute();
        EXPECT_TRUE(f->FormatBar->acBold->Checked());
        TMenuItem *yellow = f->FormatBar->pmBackgroundMenu->Items()->Find(QStringLiteral("Yellow"));
        ASSERT_NE(yellow, nullptr);
        yellow->Click();
        EXPECT_TRUE(yellow->Checked());
        f->FormatBar->acACenter->Execute();
        EXPECT_TRUE(f->FormatBar->acACenter->Checked());
        EXPECT_FALSE(f->FormatBar->acALeft->Checked());
        EXPECT_TRUE(f->FormatBar->acUndo->Enabled());
        f->acOk->Execute();
        rtf = f->cdsMaster->FieldByName("RTF")->AsString();
        html = f->cdsMaster->FieldByName("HTML")->AsString();
        txt = f->cdsMaster->FieldByName("TXT")->AsString();
    });
    EXPECT_EQ(result, int(mrOk));
    ASSERT_TRUE(IsRtfText(rtf.toLatin1()));
    EXPECT_TRUE(rtf.contains(QLatin1String("\\pnlvlblt")));   // the sample's bullets kept
    EXPECT_TRUE(rtf.contains(QLatin1String("\\qc")));
    EXPECT_TRUE(html.contains(QLatin1String("background-color:#ffff00")));
    EXPECT_TRUE(html.contains(QLatin1String("font-weight:700")));
    EXPECT_TRUE(txt.startsWith(QStringLiteral("Описание на артикула\r\nМаслен филтър")));
    // What was handed back reads again to the same text.
    TRtfEditorModel back;
    ASSERT_TRUE(back.SetRtf(rtf.toLatin1()));
    EXPECT_EQ(back.PlainText(), txt);
}

TEST_F(RtfEditorSelectorTest, ReadOnlyItFormatsNothingButBulletsAndCannotConfirm)
{
    login("DEMO", "demo");
    open("{\\rtf1\\ansi plain words}",
         [&](TfRTFEditorSelector *f) {
             ASSERT_NE(f, nullptr);
             EXPECT_FALSE(f->acOk->Enabled());
             EXPECT_TRUE(f->reDescription->ReadOnly());
             f->reDescription->Model().SetSelection(0, 5);
             f->FormatBar->acBold->Execute();
             f->FormatBar->acSuperscript->Execute();
             f->FormatBar->acARight->Execute();
             f->FormatBar->pmColorMenu->Items()->Find(QStringLiteral("Red"))->Click();
             const TRtfAttributes a = f->reDescription->Model().Attributes();
             EXPECT_FALSE(a.Bold);
             EXPECT_EQ(a.Script, TRtfScript::Normal);
             EXPECT_EQ(a.Align, TRtfAlign::Left);
             EXPECT_FALSE(a.HasColor);
             f->FormatBar->acBulets->Execute();
             EXPECT_TRUE(f->reDescription->Model().Attributes().Bullets);
             f->acExit->Execute();
         },
         {so_Normal, so_CannotSelect});
}

TEST_F(RtfEditorSelectorTest, EmbeddedItKeepsTheCardsTextAndTellsItsChanges)
{
    login("DEMO", "demo");
    auto *card = New<TForm>(nullptr);
    auto *holder = new TPanel(card);
    holder->SetParent(card);
    holder->SetAlign(alClient);
    auto *editor = New<TfRTFEditorSelector>(nullptr);
    int changes = 0;
    editor->OnChange = TNotifyEvent([&](TObject *) { ++changes; });
    // A text set before the editor is shown stays; loading it is no change.
    editor->Set_RichText("{\\rtf1\\ansi\\ansicpg1251 \\'f2\\'e5\\'ea\\'f1\\'f2}");
    editor->Embed(holder);
    EXPECT_TRUE(editor->Embedded());
    // Its text and tool bars live in the holder; the editor's own window is no open screen.
    EXPECT_EQ(editor->reDescription->Parent(), holder);
    EXPECT_EQ(editor->FormatBar->Bar->Parent(), holder);
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(FindOpenScreen<TfRTFEditorSelector>(), nullptr);
    EXPECT_FALSE(editor->btnOk->Visible());
    EXPECT_FALSE(editor->btnClose->Visible());
    EXPECT_FALSE(editor->FormatBar->FirstSeparator->Visible());
    EXPECT_EQ(editor->Get_Text(), QStringLiteral("текст"));
    EXPECT_EQ(changes, 0);
    editor->reDescription->Model().SetSelection(5, 5);
    editor->reDescription->Model().InsertText(QStringLiteral(" още"));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(editor->Get_Text(), QStringLiteral("текст още"));
    // A load started from a notification of a load under way is ignored.
    editor->reDescription->OnSelectionChange = TNotifyEvent([&](TObject *) { editor->Set_RichText("{\\rtf1 other}"); });
    editor->Set_RichText("{\\rtf1\\ansi first}");
    EXPECT_EQ(editor->Get_Text(), QStringLiteral("first"));
    editor->reDescription->OnSelectionChange = nullptr;
    // A refused text opens with the part read and says what was left out.
    editor->Set_RichText("{\\rtf1\\ansi kept {\\b part}\\zzword ");
    EXPECT_EQ(editor->Get_Text(), QStringLiteral("kept part"));
    ASSERT_FALSE(editor->LastLoadNotes.isEmpty());
    EXPECT_TRUE(editor->LastLoadNotes.join(u' ').contains(QStringLiteral("zzword")));
    // An empty document is an empty RTF document, its plain text empty.
    editor->Set_RichText(QByteArray());
    EXPECT_TRUE(IsRtfText(editor->Get_RichText()));
    EXPECT_EQ(editor->Get_Text(), QString());
    editor->Free();
    card->Free();
}

}   // namespace RtfEditorSelectorTestUnit
