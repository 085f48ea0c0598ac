// The rich edit on screen: formatted content shown with its formatting, bare web addresses turned into links when
// asked, and a left click on a link (through the window-system layer) running the model's handler with its address.
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include "platform/report/RtfText.h"
#include "platform/ui/RichEdit.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QTextEdit>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtRichEditTestUnit {

namespace re = realevents;

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The changes text as a server keeps it: Cyrillic in code page 1251, a heading, a link.
const QByteArray changes = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}"
                           "{\\colortbl ;\\red0\\green0\\blue255;}\\pard\\f0\\fs20"
                           "{\\b \\'c2\\'e5\\'f0\\'f1\\'e8\\'ff 5.2}\\par "
                           "\\'cf\\'ee\\'e4\\'f0\\'ee\\'e1\\'ed\\'ee: "
                           "{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/bg/changes\"}}"
                           "{\\fldrslt{\\ul\\cf1 \\'f1\\'f2\\'f0\\'e0\\'ed\\'e8\\'f6\\'e0\\'f2\\'e0}}} "
                           "\\'e8 \\'ea\\'f0\\'e0\\'e9.}";

}   // namespace

// Each test fills the model control `edit`, shows the form through `shown()`, then reads the
// QTextEdit behind it and clicks its viewport. The handler set in SetUp appends every reported
// address to `clicked`, so the list shows both which links ran and how often.
class RichEditOnScreen : public QtTest {
protected:
    void SetUp() override
    {
        // The base goes first because it installs the UI service that the form and the edit are
        // shown through.
        QtTest::SetUp();
        form = new TForm(nullptr);
        form->SetBounds(30, 30, 420, 220);
        form->SetCaption(QStringLiteral("Какво ново"));
        edit = new TRichEdit(form);
        edit->SetParent(form);
        edit->SetAlign(alClient);
        edit->SetReadOnly(true);
        edit->OnLinkClick = [this](TObject *, const QString &url) { clicked << url; };
    }
    void TearDown() override
    {
        // The form goes while this fixture's UI service is still installed; QtTest::TearDown puts
        // the earlier service back. The pending events of its destruction are processed in
        // between.
        if (form) form->Free();
        re::ProcessPending();
        QtTest::TearDown();
    }
    QTextEdit *shown()
    {
        form->Show();
        re::ProcessPending();
        auto *w = qobject_cast<QTextEdit *>(TQtUIService::WidgetOf(edit));
        // ASSERT_NE cannot be used in a function that returns a value, so a missing widget is only
        // recorded here and null is returned. Callers assert on the result before using it.
        EXPECT_NE(w, nullptr);
        return w;
    }
    // The middle of a character of the first occurrence of the text, in the viewport's co-ordinates.
    static QPoint spotOf(QTextEdit *w, const QString &text)
    {
        const QTextCursor found = w->document()->find(text);
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor at(w->document());
        // Positions start + 1 and start + 2 enclose the second character of the match, for
        // "страницата" the "т". Halfway between the two caret rectangles lies inside that
        // character, clear of the edge where the link meets its neighbour. The text needs at least
        // two characters, both on one line.
        at.setPosition(found.selectionStart() + 1);
        QTextCursor next(w->document());
        next.setPosition(found.selectionStart() + 2);
        const QRect a = w->cursorRect(at), b = w->cursorRect(next);
        return QPoint((a.center().x() + b.center().x()) / 2, a.center().y());
    }
    static QTextCharFormat formatOf(QTextEdit *w, const QString &text)
    {
        const QTextCursor found = w->document()->find(text);
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor at(w->document());
        // A cursor's charFormat() describes the character before its position, so start + 1 reads
        // the first character of the match. At start itself, "страницата" would give the format of
        // the space in front of the link.
        at.setPosition(found.selectionStart() + 1);
        return at.charFormat();
    }

    TWeak<TForm> form;
    TRichEdit *edit = nullptr;
    QStringList clicked;
};

TEST_F(RichEditOnScreen, ShowsFormattedContentAndRunsTheHandlerForAClickedLink)
{
    edit->SetRichText(RtfToHtml(changes));
    QTextEdit *w = shown();
    ASSERT_NE(w, nullptr);
    // The widget's plain text separates paragraphs with "\n", the model's Text() with "\r\n"; both
    // come from the single \par in the RTF.
    EXPECT_EQ(w->toPlainText(), QStringLiteral("Версия 5.2\nПодробно: страницата и край."));
    EXPECT_EQ(edit->Text(), QStringLiteral("Версия 5.2\r\nПодробно: страницата и край."));
    EXPECT_GT(formatOf(w, QStringLiteral("Версия")).fontWeight(), QFont::Medium);
    EXPECT_EQ(formatOf(w, QStringLiteral("страницата")).anchorHref(), QStringLiteral("https://example.com/bg/changes"));
    save(w->grab().toImage(), QStringLiteral("rich_edit_changes"));

    ASSERT_TRUE(re::ClickWidget(w->viewport(), spotOf(w, QStringLiteral("Подробно"))));
    re::ProcessPending();
    EXPECT_TRUE(clicked.isEmpty()) << "a click on plain text is no link click";
    ASSERT_TRUE(re::ClickWidget(w->viewport(), spotOf(w, QStringLiteral("страницата"))));
    re::ProcessPending();
    // Comparing the whole list also proves that one click runs the handler once.
    EXPECT_EQ(clicked, QStringList{QStringLiteral("https://example.com/bg/changes")});

    // Without a handler a click does nothing.
    edit->OnLinkClick = nullptr;
    ASSERT_TRUE(re::ClickWidget(w->viewport(), spotOf(w, QStringLiteral("страницата"))));
    re::ProcessPending();
    // The one entry is left from the earlier click; a second would mean the removed handler still
    // ran.
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(w->toPlainText(), QStringLiteral("Версия 5.2\nПодробно: страницата и край.")) << "nothing opened";
}

TEST_F(RichEditOnScreen, TurnsBareWebAddressesIntoLinksWhenAsked)
{
    // The comma and the full stop directly after the addresses must stay out of the links, while
    // "?" and "=" inside the second one belong to it.
    const QString text =
        QStringLiteral("Вижте www.example.com/changes, и https://example.org/a?b=1.\r\nБез адрес: example");
    struct Case {
        bool detect;
        bool rich;
    };
    // The cases run on the same edit, each replacing the content of the one before. The last turns
    // detection off after a case with links, so a link left behind would show.
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "detect " << c.detect << " rich " << c.rich);
        clicked.clear();
        // Set before the content, so that the text below is taken in with the option already in
        // force.
        edit->AutoUrlDetect = c.detect;
        if (c.rich) {
            edit->SetRichText(QStringLiteral("<p><b>Вижте</b> www.example.com/changes, и https://example.org/a?b=1.</p>"
                                             "<p>Без адрес: example</p>"));
        } else {
            edit->SetText(text);
        }
        QTextEdit *w = shown();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->toPlainText(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_EQ(formatOf(w, QStringLiteral("www.example")).anchorHref(),
                  c.detect ? QStringLiteral("http://www.example.com/changes") : QString());
        EXPECT_EQ(formatOf(w, QStringLiteral("example.org")).anchorHref(),
                  c.detect ? QStringLiteral("https://example.org/a?b=1") : QString());
        // formatOf reads the first character of the match, here the comma right behind the
        // address.
        EXPECT_FALSE(formatOf(w, QStringLiteral(", и")).isAnchor());
        EXPECT_FALSE(formatOf(w, QStringLiteral(": example")).isAnchor());
        if (c.rich) EXPECT_GT(formatOf(w, QStringLiteral("Вижте")).fontWeight(), QFont::Medium);
        if (c.detect) save(w->grab().toImage(), QStringLiteral("rich_edit_detected_links"));

        ASSERT_TRUE(re::ClickWidget(w->viewport(), spotOf(w, QStringLiteral("example.org"))));
        re::ProcessPending();
        EXPECT_EQ(clicked, c.detect ? QStringList{QStringLiteral("https://example.org/a?b=1")} : QStringList());
        EXPECT_EQ(edit->Text(), text) << "a click changes no text";
    }
}

TEST_F(RichEditOnScreen, PlainTextReplacesFormattedContentOnScreen)
{
    edit->SetRichText(RtfToHtml(changes));
    // The same widget pointer is used to the end of the test, so each later change of content must
    // reach the widget already on screen.
    QTextEdit *w = shown();
    ASSERT_NE(w, nullptr);
    // The same text as plain: the formatting and the link go.
    edit->SetText(edit->Text());
    re::ProcessPending();
    EXPECT_EQ(w->toPlainText(), QStringLiteral("Версия 5.2\nПодробно: страницата и край."));
    EXPECT_LE(formatOf(w, QStringLiteral("Версия")).fontWeight(), QFont::Medium);
    EXPECT_FALSE(formatOf(w, QStringLiteral("страницата")).isAnchor());
    // Formatted again, then coloured runs on plain text.
    edit->SetRichText(RtfToHtml(changes));
    re::ProcessPending();
    EXPECT_TRUE(formatOf(w, QStringLiteral("страницата")).isAnchor());
    edit->SetText(QStringLiteral("червено и синьо"));
    // "червено" takes characters 0 to 6, so the range ends before the space; "синьо" starts at 10
    // and stays outside it.
    edit->ColorRange(0, 7, clRed, true);
    re::ProcessPending();
    EXPECT_EQ(w->toPlainText(), QStringLiteral("червено и синьо"));
    EXPECT_EQ(formatOf(w, QStringLiteral("червено")).foreground().color(), QColor(Qt::red));
    // Checks that the property is absent, not that the colour is black: text without its own
    // foreground brush is painted in the widget's palette colour.
    EXPECT_FALSE(formatOf(w, QStringLiteral("синьо")).hasProperty(QTextFormat::ForegroundBrush));
}

}   // namespace QtRichEditTestUnit
