#include "platform/ui/Forms.h"
#include "platform/ui/RichEdit.h"

#include "platform/report/RtfText.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RichEditTestUnit {

TEST(RichEdit, ColouredRunsAreCutToTheTextAndDroppedWithNewText)
{
    TForm form(nullptr);
    auto *e = new TRichEdit(&form);
    e->SetText(QStringLiteral("ред 1\r\nред 2"));
    e->ColorRange(0, 5, clRed, true);
    e->ColorRange(7, 100, clGreen);   // past the end: cut to the text
    e->ColorRange(50, 3, clBlue);     // outside the text: nothing
    e->ColorRange(2, -4, clBlue);     // no length: nothing
    const QList<TTextColorRun> expected{{0, 5, clRed, true}, {7, 5, clGreen, false}};
    EXPECT_EQ(e->ColorRuns(), expected);
    e->SetText(QStringLiteral("нов текст"));
    EXPECT_TRUE(e->ColorRuns().isEmpty());
}

TEST(RichEdit, FormattedContentGivesItsPlainTextAndGoesWithNewText)
{
    TForm form(nullptr);
    auto *e = new TRichEdit(&form);
    e->SetText(QStringLiteral("стар текст"));
    e->ColorRange(0, 4, clRed);
    int changes = 0;
    e->OnChange = [&](TObject *) { ++changes; };
    const QString html = RtfToHtml(
        "{\\rtf1\\ansi\\ansicpg1251 {\\b \\'cd\\'ee\\'e2\\'ee}\\par \\'e2\\'f2\\'ee\\'f0\\'e8\\tab \\'f0\\'e5\\'e4}");
    ASSERT_FALSE(html.isEmpty());
    e->SetRichText(html);
    EXPECT_EQ(e->RichText(), html);
    EXPECT_EQ(e->Text(), QStringLiteral("Ново\r\nвтори\tред"));
    EXPECT_EQ(e->Lines()->Count(), 2);
    EXPECT_EQ(e->Lines()->Strings(1), QStringLiteral("втори\tред"));
    EXPECT_TRUE(e->ColorRuns().isEmpty());
    EXPECT_EQ(changes, 1);
    // An empty one goes back to plain text, keeping the text.
    e->SetRichText(QString());
    EXPECT_TRUE(e->RichText().isEmpty());
    EXPECT_EQ(e->Text(), QStringLiteral("Ново\r\nвтори\tред"));
    // New text drops the formatted content, the same text too.
    e->SetRichText(html);
    e->SetText(e->Text());
    EXPECT_TRUE(e->RichText().isEmpty());
    e->SetRichText(html);
    e->SetText(QStringLiteral("друг"));
    EXPECT_TRUE(e->RichText().isEmpty());
    EXPECT_EQ(e->Text(), QStringLiteral("друг"));
}

TEST(RichEdit, ALinkClickRunsTheHandlerWithTheAddress)
{
    TForm form(nullptr);
    auto *e = new TRichEdit(&form);
    e->LinkClick(QStringLiteral("https://example.com/"));   // no handler: nothing
    QStringList clicked;
    e->OnLinkClick = [&](TObject *sender, const QString &url) {
        EXPECT_EQ(sender, e);
        clicked << url;
    };
    e->LinkClick(QStringLiteral("https://example.com/a"));
    EXPECT_EQ(clicked, QStringList{QStringLiteral("https://example.com/a")});
}

TEST(RichEdit, HtmlToPlainTextJoinsLinesWithCrLf)
{
    EXPECT_EQ(HtmlToPlainText(QStringLiteral("<p>а&nbsp;б</p><p><b>в</b><br>г</p>")), QStringLiteral("а б\r\nв\r\nг"));
    EXPECT_EQ(HtmlToPlainText(QString()), QString());
}
}
