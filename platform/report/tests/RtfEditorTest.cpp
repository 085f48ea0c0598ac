// The rich-text editor's model, headless: loading and saving, formatting of the selection and of the text typed
// next, the change notifications, undo and redo, refused texts.
#include "platform/report/RtfEditor.h"
#include "platform/report/RtfText.h"

#include <QtCore/QFile>
#include <QtGui/QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace RtfEditorTestUnit {

QByteArray sample(const QString &name)
{
    QFile f(QStringLiteral(CORVAN_SOURCE_DIR "/platform/report/tests/rtf/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// The attributes of the characters from Start to Start + Length of a model's document.
TRtfAttributes attributesOf(TRtfEditorModel &m, int start, int length)
{
    m.SetSelection(start, start + length);
    return m.Attributes();
}

TEST(RtfEditor, LoadingRaisesNoChangeTypingDoes)
{
    TRtfEditorModel m;
    int changes = 0;
    m.OnChange = [&] { ++changes; };
    ASSERT_TRUE(m.SetRtf(sample(QStringLiteral("richedit-formats.rtf"))));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(m.CanUndo());   // the loaded text is the start of the history
    m.SetSelection(0, 0);
    m.InsertText(QStringLiteral("Ново: "));
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(m.PlainText().startsWith(QStringLiteral("Ново: Описание на артикула\r\n")));
    EXPECT_TRUE(m.CanUndo());
    m.Undo();
    EXPECT_TRUE(m.PlainText().startsWith(QStringLiteral("Описание на артикула")));
    EXPECT_TRUE(m.CanRedo());
    m.Redo();
    EXPECT_TRUE(m.PlainText().startsWith(QStringLiteral("Ново: ")));
}

TEST(RtfEditor, AnEmptyDocumentIsAnEmptyRtfDocumentAndAnEmptyText)
{
    TRtfEditorModel m;
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_TRUE(IsRtfText(m.Rtf()));
    EXPECT_TRUE(m.Rtf().trimmed().endsWith('}'));
    EXPECT_EQ(m.PlainText(), QString());
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(m.Rtf(), back));
    EXPECT_TRUE(back.isEmpty());
    // Plain text that is not RTF loads as text.
    ASSERT_TRUE(m.SetRtf("just text"));
    EXPECT_EQ(m.PlainText(), QStringLiteral("just text"));
}

// Each command on a selected word: the word's attributes change, the text around it keeps its own, and the saved
// RTF read into a new model gives the same; HTML shows it.
TEST(RtfEditor, FormatsTheSelectionAndKeepsItThroughRtf)
{
    struct Case {
        const char *what;
        std::function<void(TRtfEditorModel &)> command;
        std::function<bool(const TRtfAttributes &)> has;
        const char *html;   // a piece of the HTML export
    } cases[] = {
        {"bold", [](TRtfEditorModel &m) { m.SetBold(true); }, [](const TRtfAttributes &a) { return a.Bold; },
         "font-weight:700"},
        {"italic", [](TRtfEditorModel &m) { m.SetItalic(true); }, [](const TRtfAttributes &a) { return a.Italic; },
         "font-style:italic"},
        {"underline", [](TRtfEditorModel &m) { m.SetUnderline(true); },
         [](const TRtfAttributes &a) { return a.Underline; }, "text-decoration: underline"},
        {"colour", [](TRtfEditorModel &m) { m.SetColor(false, 0x800000); },
         [](const TRtfAttributes &a) { return a.HasColor && a.Color == 0x800000; }, "color:#800000"},
        {"background", [](TRtfEditorModel &m) { m.SetBackground(false, 0xffff00); },
         [](const TRtfAttributes &a) { return a.HasBackground && a.Background == 0xffff00; },
         "background-color:#ffff00"},
        {"superscript", [](TRtfEditorModel &m) { m.SetScript(TRtfScript::Superscript); },
         [](const TRtfAttributes &a) { return a.Script == TRtfScript::Superscript; }, "vertical-align:super"},
        {"subscript", [](TRtfEditorModel &m) { m.SetScript(TRtfScript::Subscript); },
         [](const TRtfAttributes &a) { return a.Script == TRtfScript::Subscript; }, "vertical-align:sub"},
        {"font", [](TRtfEditorModel &m) { m.SetFontName(QStringLiteral("Courier New")); },
         [](const TRtfAttributes &a) { return a.FontName == QLatin1String("Courier New"); }, "Courier New"},
        {"size", [](TRtfEditorModel &m) { m.SetFontSize(20); },
         [](const TRtfAttributes &a) { return a.FontSize == 20; }, "font-size:20pt"},
        {"centre", [](TRtfEditorModel &m) { m.SetAlign(TRtfAlign::Center); },
         [](const TRtfAttributes &a) { return a.Align == TRtfAlign::Center; }, "align=\"center\""},
        {"right", [](TRtfEditorModel &m) { m.SetAlign(TRtfAlign::Right); },
         [](const TRtfAttributes &a) { return a.Align == TRtfAlign::Right; }, "align=\"right\""},
        {"justify", [](TRtfEditorModel &m) { m.SetAlign(TRtfAlign::Justify); },
         [](const TRtfAttributes &a) { return a.Align == TRtfAlign::Justify; }, "align=\"justify\""},
        {"bullets", [](TRtfEditorModel &m) { m.SetBullets(true); }, [](const TRtfAttributes &a) { return a.Bullets; },
         "<ul"},
    };
    const QByteArray start =
        "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'fa\\'f0\\'e2\\'e0 \\'e4\\'f3\\'ec\\'e0 \\'f2\\'f3\\'ea\\par "
        "\\'c2\\'f2\\'EE\\'f0\\'e0}";   // "Първа дума тук" / "Втора"
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TRtfEditorModel m;
        ASSERT_TRUE(m.SetRtf(start));
        ASSERT_FALSE(c.has(attributesOf(m, 6, 4)));
        m.SetSelection(6, 10);   // "дума"
        c.command(m);
        EXPECT_TRUE(c.has(m.Attributes()));
        EXPECT_TRUE(m.Html().contains(QLatin1String(c.html))) << m.Html().toStdString();
        TRtfEditorModel back;
        QString error;
        ASSERT_TRUE(back.SetRtf(m.Rtf(), &error)) << error.toStdString();
        EXPECT_EQ(back.PlainText(), QStringLiteral("Първа дума тук\r\nВтора"));
        EXPECT_TRUE(c.has(attributesOf(back, 6, 4)));
        EXPECT_EQ(attributesOf(back, 15, 5).Bullets || attributesOf(back, 15, 5).Align != TRtfAlign::Left ||
                      attributesOf(back, 15, 5).Bold || attributesOf(back, 15, 5).HasBackground,
                  false);   // the second paragraph keeps its own
    }
}

// Without a selection the commands set the attributes of the text typed next; the text there keeps its own.
TEST(RtfEditor, WithoutASelectionTheCommandsActOnTheTextTypedNext)
{
    TRtfEditorModel m;
    ASSERT_TRUE(m.SetRtf("{\\rtf1\\ansi abc}"));
    m.SetSelection(3, 3);
    m.SetBold(true);
    m.SetScript(TRtfScript::Superscript);
    m.SetBackground(false, 0x00ff00);
    EXPECT_TRUE(m.Attributes().Bold);
    EXPECT_FALSE(attributesOf(m, 0, 3).Bold);
    m.SetSelection(3, 3);
    m.SetBold(true);
    m.SetScript(TRtfScript::Superscript);
    m.SetBackground(false, 0x00ff00);
    m.InsertText(QStringLiteral("2"));
    const TRtfAttributes typed = attributesOf(m, 3, 1);
    EXPECT_TRUE(typed.Bold);
    EXPECT_EQ(typed.Script, TRtfScript::Superscript);
    EXPECT_TRUE(typed.HasBackground);
    EXPECT_FALSE(attributesOf(m, 0, 3).Bold);
    // A font size of 0 or below changes nothing.
    m.SetSelection(0, 3);
    const int before = m.Attributes().FontSize;
    m.SetFontSize(0);
    m.SetFontSize(-4);
    EXPECT_EQ(m.Attributes().FontSize, before);
    // Back to the automatic colours and normal script.
    m.SetSelection(3, 4);
    m.SetBackground(true, 0);
    m.SetScript(TRtfScript::Normal);
    m.SetBold(false);
    EXPECT_FALSE(m.Attributes().HasBackground);
    EXPECT_EQ(m.Attributes().Script, TRtfScript::Normal);
    EXPECT_FALSE(m.Rtf().contains("\\highlight"));
    // Bullets off again leave no list.
    m.SetSelection(0, 0);
    m.SetBullets(true);
    EXPECT_TRUE(m.Attributes().Bullets);
    m.SetBullets(false);
    EXPECT_FALSE(m.Attributes().Bullets);
    EXPECT_FALSE(m.Rtf().contains("\\pnlvlblt"));
}

TEST(RtfEditor, ARefusedTextOpensWithWhatWasReadAndSaysWhy)
{
    TRtfEditorModel m;
    QString error;
    QStringList dropped;
    EXPECT_FALSE(m.SetRtf("{\\rtf1\\ansi Hello {\\b world}\\zzunknown {\\pict 0102} more", &error, &dropped));
    EXPECT_TRUE(error.contains(QStringLiteral("unbalanced"))) << error.toStdString();
    EXPECT_EQ(m.PlainText(), QStringLiteral("Hello world more"));
    EXPECT_EQ(dropped,
              (QStringList{QStringLiteral("unknown control words: \\zzunknown"), QStringLiteral("pict group(s): 1")}));
    EXPECT_TRUE(RtfToHtml("{\\rtf1\\ansi Hello {\\b world}").isEmpty());
    // What is kept saves as a whole document.
    TRtfEditorModel back;
    ASSERT_TRUE(back.SetRtf(m.Rtf()));
    EXPECT_EQ(back.PlainText(), m.PlainText());
    EXPECT_TRUE(attributesOf(back, 6, 5).Bold);
}

}   // namespace RtfEditorTestUnit

namespace RtfEditorTestUnit {

// A text saved and opened again, over and over, as a card saves its description on each OK: from the second save on
// the RTF and the HTML are what the first save wrote (no span, size or font is added on each round).
TEST(RtfEditor, SavingAndOpeningAgainChangesNeitherTheRtfNorTheHtml)
{
    struct Case {
        const char *what;
        std::function<void(TRtfEditorModel &)> fill;
    };
    const Case cases[] = {
        {"typed at the default size",
         [](TRtfEditorModel &m) {
             m.InsertText(QStringLiteral("aa"));
             m.InsertText(QStringLiteral("\r\nbb"));
         }},
        {"a coloured bold word",
         [](TRtfEditorModel &m) {
             m.InsertText(QStringLiteral("Боя бяла 15 л"));
             m.SetSelection(0, 3);
             m.SetBold(true);
             m.SetColor(false, 0x0000FF);
             m.SetSelection(4, 8);
             m.SetFontSize(14);
         }},
        {"richedit-formats.rtf", [](TRtfEditorModel &m) { m.SetRtf(sample(QStringLiteral("richedit-formats.rtf"))); }},
        {"wordpad-cyrillic.rtf", [](TRtfEditorModel &m) { m.SetRtf(sample(QStringLiteral("wordpad-cyrillic.rtf"))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TRtfEditorModel first;
        c.fill(first);
        QByteArray rtf = first.Rtf();
        QString html;
        QByteArray rtfBefore;
        for (int round = 0; round < 4; ++round) {
            TRtfEditorModel again;
            ASSERT_TRUE(again.SetRtf(rtf));
            const QByteArray nextRtf = again.Rtf();
            const QString nextHtml = again.Html();
            if (round > 0) {
                EXPECT_EQ(nextRtf, rtfBefore) << "round " << round;
                EXPECT_EQ(nextHtml, html) << "round " << round;
            }
            rtfBefore = nextRtf;
            html = nextHtml;
            rtf = nextRtf;
        }
        EXPECT_EQ(html.count(QLatin1String("<span")), [&] {
            TRtfEditorModel once;
            EXPECT_TRUE(once.SetRtf(first.Rtf()));
            return once.Html().count(QLatin1String("<span"));
        }());
    }
}

}   // namespace RtfEditorTestUnit
