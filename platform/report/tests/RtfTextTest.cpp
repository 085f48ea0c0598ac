/*
 * Checks the conversion between RTF, QTextDocument and HTML in two ways: against fixed
 * expectations, and against the external unrtf program where it is installed. The helpers at the
 * top reduce a document to comparable strings (bold runs, background runs, links, one line per
 * fragment), and the tests compare those reductions instead of the documents themselves. Round
 * trips read a text, write it, read it again and compare the two readings, so the bytes written
 * may differ from the source. The test of refused texts lowers the reader's limits, which the
 * whole process shares, and has to put them back before the tests after it run.
 */
#include "platform/report/RtfText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>

#include <gtest/gtest.h>

namespace RtfTextTestUnit {

// The two comparisons with unrtf and the round-trip test go over this list. A file added here has
// to give the same text and formats in unrtf, both as it stands and after WriteRtf has written it
// back, and has to survive a round trip unchanged.
const QStringList samples = {QStringLiteral("wordpad-cyrillic.rtf"), QStringLiteral("word-unicode.rtf"),
                             QStringLiteral("unicode-only.rtf"), QStringLiteral("richedit-formats.rtf"),
                             QStringLiteral("word-shading.rtf")};

// The path is joined to CORVAN_SOURCE_DIR at compile time, so the tests find the files from
// whatever directory they are started in.
QByteArray sample(const QString &name)
{
    QFile f(QStringLiteral(CORVAN_SOURCE_DIR "/platform/report/tests/rtf/") + name);
    // An ASSERT cannot be used in a function that returns a value. A missing file is therefore
    // recorded as a failure and an empty array goes back, which ReadRtf then refuses as not being
    // RTF.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// White space (tabs, line and paragraph breaks, no-break spaces) counts as one space: the readers differ in how
// they show a tab or a break, not in the text.
QString squeezed(QString s)
{
    // A block's own text() holds a line break as U+2028, while toPlainText() gives a newline for
    // it. Both come out as one space here, so texts obtained in either way can be compared.
    s.replace(QChar(0x2028), u' ').replace(QChar(0xa0), u' ').replace(QChar(0x2029), u' ');
    return s.simplified();
}

// The runs of text having a property (bold, italic), white space between two such runs joining them.
QStringList runsOf(const QTextDocument &doc, bool (*has)(const QTextCharFormat &))
{
    // Each character without the property is replaced by U+0001 and white space becomes a space
    // whether it has the property or not. Splitting at U+0001 then leaves the runs: bold "one", a
    // plain space and bold "two" give the single run "one two", while a plain "x" between them
    // gives "one" and "two".
    QString marked;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const bool on = has(it.fragment().charFormat());
            for (const QChar c : it.fragment().text())
                marked += c.isSpace() || c == QChar(0x2028) ? QChar(u' ') : on ? c : QChar(u'\x01');
        }
        // The end of a paragraph counts as white space too, so two bold paragraphs in a row make
        // one run and differences in paragraph breaks do not show up here.
        marked += u' ';
    }
    QStringList runs;
    for (const QString &r : marked.split(u'\x01')) {
        // Several plain characters side by side leave empty pieces between their marks, and spaces
        // among plain text leave blank ones. Neither is a run, so both are dropped.
        const QString s = r.simplified();
        if (!s.isEmpty()) runs << s;
    }
    return runs;
}

// Semi-bold and heavier weights count as bold, medium does not. A format with no weight set
// reports the normal weight and so is not bold.
bool isBold(const QTextCharFormat &f)
{
    return f.fontWeight() > QFont::Medium;
}
bool isItalic(const QTextCharFormat &f)
{
    return f.fontItalic();
}
bool isSuper(const QTextCharFormat &f)
{
    return f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
}
bool isSub(const QTextCharFormat &f)
{
    return f.verticalAlignment() == QTextCharFormat::AlignSubScript;
}
// A background colour's name, empty for none. unrtf writes the end of a highlight (\highlight0) as a black
// background, so black counts as none.
QString backgroundOf(const QTextCharFormat &f)
{
    // A background that was never set and one set to no brush both count as none.
    if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush) return QString();
    // The name has the form #rrggbb in lower case, which is how the expected colours in the tests
    // have to be written. A black background cannot be told from none through this helper.
    const QString name = f.background().color().name();
    return name == QLatin1String("#000000") ? QString() : name;
}
// The runs of text of each background colour, as "colour: text".
QStringList backgroundRunsOf(const QTextDocument &doc)
{
    QStringList runs;
    QString colour, text;
    // Puts out the run gathered so far, if it has a colour and more than white space, and empties
    // the text. The colour is left as it is: the caller sets the next one.
    auto close = [&] {
        if (!colour.isEmpty() && !text.simplified().isEmpty())
            runs << colour + QStringLiteral(": ") + text.simplified();
        text.clear();
    };
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString c = backgroundOf(it.fragment().charFormat());
            // A fragment of another colour, or of none, ends the run, even when it is only a
            // space. That differs from runsOf, where white space joins two runs. The old run must
            // be closed before the colour changes, or its text would be put out under the new
            // colour.
            if (c != colour) {
                close();
                colour = c;
            }
            // Nothing is added between paragraphs: "ab" and "cd" in two neighbouring paragraphs of
            // the same colour give one run, "abcd".
            text += it.fragment().text();
        }
    // Runs are put out when the colour changes, so the one still open at the end of the document
    // needs closing by hand.
    close();
    return runs;
}
// The plain text with a bullet in front of each paragraph of a bulleted list, as readers without lists show it.
QString plainWithBullets(const QTextDocument &doc)
{
    // Any list counts as bulleted here, whatever its style. Line breaks inside a paragraph stay
    // U+2028 in the result, which squeezed() evens out later.
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << (b.textList() ? QStringLiteral("\u2022 ") : QString()) + b.text();
    return lines.join(u'\n');
}

// Reads a text that is expected to be accepted. On a refusal the failure is recorded with its
// reason, and what was read still goes back, so the caller's comparison shows how far the reading
// got. In the result toPlainText() has turned paragraph and line breaks into newlines and no-break
// spaces into plain ones.
QString readPlain(const QByteArray &rtf)
{
    QTextDocument d;
    QString error;
    EXPECT_TRUE(ReadRtf(rtf, d, &error)) << error.toStdString();
    return d.toPlainText();
}

// unrtf's HTML of an RTF text.
std::optional<QString> unrtfHtml(const QByteArray &rtf)
{
    // No value means that the program is not installed. Other troubles, such as a timeout, are
    // recorded as test failures and whatever output there is goes back.
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (exe.isEmpty()) return std::nullopt;
    // The directory is deleted together with its content when this object goes out of scope, so it
    // has to live until the process has finished.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("in.rtf")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rtf);
    // Closing writes out what QFile still buffers. Without it unrtf could find an incomplete file.
    f.close();
    QProcess p;
    p.start(exe, {QStringLiteral("--html"), f.fileName()});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The links of a document: address and shown text, one entry per fragment.
QList<std::pair<QString, QString>> linksOf(const QTextDocument &doc)
{
    // A link whose text changes format is made of several fragments and gives several entries with
    // the same address, for example one for a bold word and one for the plain rest. Callers must
    // not take the number of entries for the number of links.
    QList<std::pair<QString, QString>> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                out.append({it.fragment().charFormat().anchorHref(), it.fragment().text()});
    return out;
}

// The text, bold and italic runs and links of our reading of an RTF text against unrtf's. unrtf shows a link it
// recognises by a fixed word and misses one whose instruction carries formatting, so link texts are compared
// apart: every address unrtf finds is one of ours, and the texts are compared without the links.
void expectSameAsUnrtf(const QByteArray &rtf, const QString &what)
{
    // unrtf shows no \chcbpat shading: the backgrounds of a text holding one are not compared.
    const bool compareBackgrounds = !rtf.contains("\\chcbpat");
    const std::optional<QString> html = unrtfHtml(rtf);
    // A failed ASSERT returns from this function only, so the calling test goes on with its next
    // sample.
    ASSERT_TRUE(html.has_value());
    QString theirHtml = *html;
    QStringList theirHrefs;
    // One or more quotes are accepted on both sides of the address: href="x" and href=""x"" both
    // capture x. The lazy match stops at the first closing tag, so two links in one paragraph stay
    // two matches, and the dot option lets a link's text run over a line break.
    static const QRegularExpression link(QStringLiteral("<a href=\"+([^\"]*)\"+>.*?</a>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // The addresses have to be collected before the next statement cuts the links out of the HTML.
    for (const QRegularExpressionMatch &m : link.globalMatch(theirHtml)) theirHrefs << m.captured(1);
    theirHtml.replace(link, QString());
    // Qt's own HTML import turns unrtf's output into a document as well, so the same helpers can
    // reduce both sides.
    QTextDocument theirs;
    theirs.setHtml(theirHtml);
    QTextDocument ours;
    QString error;
    ASSERT_TRUE(ReadRtf(rtf, ours, &error)) << error.toStdString();
    SCOPED_TRACE(what.toStdString());
    QStringList ourHrefs;
    QString ourText = squeezed(plainWithBullets(ours));
    QString theirText = squeezed(theirs.toPlainText());
    // The link texts are removed from both sides. For a link unrtf recognised, its fixed word went
    // with the tag above; for one it missed, the text still stands in its output and goes here.
    // remove() takes out every occurrence, so a word that is also used outside a link disappears
    // from both sides alike.
    for (const auto &[href, text] : linksOf(ours)) {
        ourHrefs << href;
        ourText.remove(text);
        theirText.remove(text);
    }
    for (const QString &href : theirHrefs) EXPECT_TRUE(ourHrefs.contains(href)) << href.toStdString();
    // Two empty texts would compare equal, so a reading that lost everything has to be caught
    // separately.
    EXPECT_FALSE(ourText.isEmpty());
    // Cutting a link out leaves the spaces on both sides of it: "see here now" becomes "see  now".
    // Simplifying again makes one space of them.
    EXPECT_EQ(ourText.simplified(), theirText.simplified());
    EXPECT_EQ(runsOf(ours, isBold), runsOf(theirs, isBold));
    EXPECT_EQ(runsOf(ours, isItalic), runsOf(theirs, isItalic));
    EXPECT_EQ(runsOf(ours, isSuper), runsOf(theirs, isSuper));
    EXPECT_EQ(runsOf(ours, isSub), runsOf(theirs, isSub));
    if (compareBackgrounds) {
        EXPECT_EQ(backgroundRunsOf(ours), backgroundRunsOf(theirs));
    }
}

// The skip stands in the test itself because GTEST_SKIP leaves only the function it is used in. It
// also keeps expectSameAsUnrtf from failing for want of the program.
TEST(RtfText, ReadsTheSamplesAsUnrtfDoes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty()) GTEST_SKIP() << "unrtf is not installed";
    for (const QString &name : samples) expectSameAsUnrtf(sample(name), name);
}

// Here the text handed to unrtf comes from WriteRtf. A mistake that writer and reader make in the
// same way would pass a round trip through both of them, but shows up against a second reader.
TEST(RtfText, UnrtfReadsWhatTheWriterWrites)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty()) GTEST_SKIP() << "unrtf is not installed";
    for (const QString &name : samples) {
        QTextDocument d;
        ASSERT_TRUE(ReadRtf(sample(name), d));
        expectSameAsUnrtf(WriteRtf(d), name + QStringLiteral(" written back"));
    }
}

// The format of the first fragment holding a text.
QTextCharFormat formatAt(const QTextDocument &d, const QString &text)
{
    // The search ignores case and stops at the first match, so the text passed in has to be one
    // whose first occurrence, in any case, is the place meant.
    const QTextCursor c = d.find(text);
    EXPECT_FALSE(c.isNull()) << text.toStdString();
    // QTextCursor takes a document that is not const, though nothing is changed through this one.
    QTextCursor at(const_cast<QTextDocument *>(&d));
    // A cursor's charFormat() is that of the character before it. For a match starting at 4 the
    // cursor goes to 5, which gives the format of character 4, the first of the match.
    at.setPosition(c.selectionStart() + 1);
    return at.charFormat();
}

// Most formats are checked twice: on a word that has them and on one near by that must not, so a
// format running on past its end is noticed as well as one that is lost.
TEST(RtfText, ReadsTheCharacterAndParagraphFormats)
{
    QTextDocument pad;
    ASSERT_TRUE(ReadRtf(sample(QStringLiteral("wordpad-cyrillic.rtf")), pad));
    EXPECT_EQ(pad.begin().text(), QStringLiteral("Нови промени във версия 5.2"));
    // The mask keeps the horizontal part of the alignment, so vertical flags cannot disturb the
    // comparison.
    EXPECT_EQ(pad.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(pad.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QTextCharFormat f = formatAt(pad, QStringLiteral("Нови"));
    EXPECT_TRUE(isBold(f));
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 14);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    f = formatAt(pad, QStringLiteral("Поправки"));
    EXPECT_FALSE(isBold(f));
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 11);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Calibri")});
    EXPECT_TRUE(formatAt(pad, QStringLiteral("Наличности")).fontUnderline());
    EXPECT_FALSE(formatAt(pad, QStringLiteral("показва")).fontUnderline());
    EXPECT_TRUE(formatAt(pad, QStringLiteral("Бележка")).fontItalic());
    f = formatAt(pad, QStringLiteral("Важно"));
    EXPECT_EQ(f.foreground().color(), QColor(192, 0, 0));
    // The automatic colour is the absence of the property. Comparing colours would not do, since a
    // brush that was never set reports black too.
    EXPECT_FALSE(formatAt(pad, QStringLiteral("Преди")).hasProperty(QTextFormat::ForegroundBrush));
    f = formatAt(pad, QStringLiteral("example.com"));
    EXPECT_TRUE(f.isAnchor());
    EXPECT_EQ(f.anchorHref(), QStringLiteral("https://example.com/bg/novini"));
    EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255));
    EXPECT_FALSE(formatAt(pad, QStringLiteral("Край")).isAnchor());
    EXPECT_TRUE(pad.toPlainText().contains(QStringLiteral("\tКрай на списъка\nпоследен ред")));

    QTextDocument word;
    ASSERT_TRUE(ReadRtf(sample(QStringLiteral("word-unicode.rtf")), word));
    EXPECT_EQ(word.begin().text(), QStringLiteral("Промени в програмата"));
    EXPECT_FALSE(word.toPlainText().contains(QStringLiteral("Normal")));   // the style sheet is not text
    EXPECT_FALSE(word.toPlainText().contains(QStringLiteral("504b03")));   // nor the theme data
    f = formatAt(word, QStringLiteral("Промени"));
    EXPECT_TRUE(isBold(f));
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 16);
    EXPECT_EQ(word.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    f = formatAt(word, QStringLiteral("цените"));
    EXPECT_TRUE(isBold(f) && f.fontItalic());
    f = formatAt(word, QStringLiteral("Caf"));
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Verdana")});
    EXPECT_EQ(f.foreground().color(), QColor(0, 128, 0));
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 10);
    f = formatAt(word, QStringLiteral("страницата"));
    EXPECT_EQ(f.anchorHref(), QStringLiteral("http://example.org/help/changes.html"));
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_FALSE(formatAt(word, QStringLiteral(".")).isAnchor());
}

// A table's cells come out as paragraphs of their own, in row order; the row's end adds no empty paragraph, and
// a nested table's cells do the same. What is written back reads again to the same paragraphs.
TEST(RtfText, KeepsTheTextOfTableCellsAsParagraphs)
{
    // The empty strings among the expected blocks are paragraphs of cells without text. In
    // "x\cell\cell one" the second \cell ends a cell with nothing in it. In the nested table
    // \nestcell has already ended the paragraph of "in2", so the outer \cell that follows ends an
    // empty one.
    struct Case {
        const char *what;
        QByteArray rtf;
        QStringList blocks;
    } cases[] = {
        {"two rows of two cells",
         R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}Before\par)"
         R"(\trowd\cellx2000\cellx4000\pard\intbl {\b Code}\cell Name\cell\row)"
         R"(\trowd\cellx2000\cellx4000\pard\intbl A-1\cell First item\cell\row)"
         R"(\pard After})",
         {"Before", "Code", "Name", "A-1", "First item", "After"}},
        {"an empty cell and a cell of two paragraphs",
         R"({\rtf1\ansi \trowd\cellx1000\cellx2000\cellx3000\intbl x\cell\cell one\par two\cell\row\pard end})",
         {"x", "", "one", "two", "end"}},
        {"a nested table",
         R"({\rtf1\ansi \trowd\cellx3000\intbl outer\par{\*\nesttableprops\trowd\cellx1000\nestrow}in1\nestcell)"
         R"( in2\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}\cell\row\pard end})",
         {"outer", "in1", "in2", "", "end"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        QString error;
        ASSERT_TRUE(ReadRtf(c.rtf, doc, &error)) << error.toStdString();
        QStringList blocks;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) blocks << b.text();
        EXPECT_EQ(blocks, c.blocks);
        QTextDocument back;
        // Comparing the plain texts also shows that the writer keeps the empty paragraphs, as each
        // of them is a newline of its own.
        ASSERT_TRUE(ReadRtf(WriteRtf(doc), back, &error)) << error.toStdString();
        EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    }
    QTextDocument bold;
    // This relies on the first case being the one with a bold "Code" cell. The bold ends with its
    // group, before the \cell, so the next cell must not inherit it.
    ASSERT_TRUE(ReadRtf(cases[0].rtf, bold));
    EXPECT_TRUE(isBold(formatAt(bold, QStringLiteral("Code"))));
    EXPECT_FALSE(isBold(formatAt(bold, QStringLiteral("Name"))));
}

// The same byte is used under different character sets to show which one applies: \'e9 is "é" in
// code page 1252 and "й" in 1251. With \deff1 the first \'e0 is read in font 1, which gives a
// Cyrillic letter, and after \f0 the same byte gives "à". Character set 1 names no code page of
// its own, so the document's 1251 applies.
TEST(RtfText, DecodesByTheFontCharacterSetAndUnicodeEscapes)
{
    struct Case {
        const char *rtf;
        QString plain;
    };
    const Case cases[] = {
        // The document's code page, then the font's character set: 204 is 1251, 0 is 1252.
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'ec\'e5\'f0})", QStringLiteral("Пример")},
        {R"({\rtf1\ansi \'e9t\'e9})", QStringLiteral("été")},
        {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Arial;}}\f0 \'e9{\f1 \'e9}})",
         QStringLiteral("éй")},
        {R"({\rtf1\ansi\ansicpg1252\deff1{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset204 B;}}\'e0\f0\'e0})",
         QStringLiteral("аà")},
        {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset1 Arial;}}\f0\'e0})", QStringLiteral("а")},
        // \uN drops the next \ucN characters; a group's end stops the dropping.
        {R"({\rtf1\ansi\uc1\u1040\'c0\u1041?})", QStringLiteral("АБ")},
        {R"({\rtf1\ansi\uc0\u1040\u1041 B})", QStringLiteral("АБB")},
        {R"({\rtf1\ansi\uc2\u1040\'c0\'c0B})", QStringLiteral("АB")},
        {R"({\rtf1\ansi{\uc3\u1040 ab}c})", QStringLiteral("Аc")},
        {R"({\rtf1\ansi{\u1040}B})", QStringLiteral("АB")},
        {R"({\rtf1\ansi\u-4064?})", QString(QChar(0xf020))},
        {R"({\rtf1\ansi\u-10179?\u-8704?})", QString::fromUcs4(U"\U0001F600")},
        {R"({\rtf1\ansi\u55357?x})", QString(QChar(0xfffd)) + u'x'},
        {R"({\rtf1\ansi\u99999?x})", QString(QChar(0xfffd)) + u'x'},
        // Symbols, special characters and escaped braces.
        {R"({\rtf1\ansi a\{b\}c\\d\~e\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
         QStringLiteral("a{b}c\\d e—–•‘’“”")},
        {"{\\rtf1\\ansi a\\par b\\line c\\tab d\r\ne\\\ng}", QStringLiteral("a\nb\nc\tde\ng")},
        // Control characters are no text; a paragraph separator is a line break.
        {"{\\rtf1\\ansi a\x01\\u10?b\\u8233?c\\u65532?d\\u9?e}", QStringLiteral("ab\nc\ufffdd\te")},
        // So too in the number text a paragraph shows.
        {"{\\rtf1\\ansi{\\pntext\\'10 1.\\u8233?\\tab}one}", QStringLiteral(" 1.\n\tone")},
        // Ignorable and skipped destinations leave no text; unknown words are ignored.
        {R"({\rtf1\ansi{\*\unknowndest text}{\info{\title T}}{\stylesheet{S;}}{\pict\pngblip 89504e47}a\unknownword b})",
         QStringLiteral("ab")},
        {R"({\rtf1\ansi a\bin3 {}}b})", QStringLiteral("ab")},
        // A field other than a link shows its result.
        {R"({\rtf1\ansi {\field{\*\fldinst PAGE}{\fldrslt 7}}})", QStringLiteral("7")},
    };
    // In the \bin3 row the three bytes after the space are the braces "{}}". They are skipped as
    // data; counted as braces they would end the document before "b".
    for (const Case &c : cases) EXPECT_EQ(readPlain(c.rtf), c.plain) << c.rtf;
}

// The raw strings hold a doubled backslash, the RTF escape for one, so the field's instruction
// reads \l "part2". That part is appended after "#", and stands alone when no file is named, as in
// "#top". The addresses come quoted and unquoted, and directly in the instruction or in a group
// inside it.
TEST(RtfText, ReadsLinksWithTheirAddresses)
{
    struct Case {
        const char *rtf;
        QString href;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi{\field{\*\fldinst{HYPERLINK "http://a.example/x?y=1"}}{\fldrslt{\ul here}}} after})",
         QStringLiteral("http://a.example/x?y=1")},
        {R"({\rtf1\ansi{\field{\*\fldinst { HYPERLINK  https://b.example/ }}{\fldrslt here}} after})",
         QStringLiteral("https://b.example/")},
        {R"({\rtf1\ansi{\field{\*\fldinst HYPERLINK "file.doc" \\l "part2"}{\fldrslt here}} after})",
         QStringLiteral("file.doc#part2")},
        {R"({\rtf1\ansi{\field{\*\fldinst HYPERLINK \\l "top"}{\fldrslt here}} after})", QStringLiteral("#top")},
        {R"({\rtf1\ansi{\field{\*\fldinst PAGE}{\fldrslt here}} after})", QString()},
    };
    for (const Case &c : cases) {
        QTextDocument d;
        ASSERT_TRUE(ReadRtf(c.rtf, d)) << c.rtf;
        EXPECT_EQ(d.toPlainText(), QStringLiteral("here after")) << c.rtf;
        // The row with another kind of field passes through the same check, because a format that
        // is no link has an empty address.
        EXPECT_EQ(formatAt(d, QStringLiteral("here")).anchorHref(), c.href) << c.rtf;
        // The searched text starts with the space right behind the link, so this looks at the very
        // first character after it.
        EXPECT_EQ(formatAt(d, QStringLiteral(" after")).isAnchor(), false) << c.rtf;
    }
}

TEST(RtfText, RefusesBadAndHostileTextsKeepingWhatWasRead)
{
    struct Case {
        QByteArray rtf;
        bool ok;
        QString plain;       // what the document holds afterwards
        QString reasonHas;   // a word of the reason
    };
    // The limits lowered for the test (their defaults keep the same kind of text out).
    const TRtfReadLimits saved = RtfReadLimits();
    // RtfReadLimits() gives access to the limits themselves, so the copy has to be taken before
    // these lines. 4096 bytes leave room for the other rows: the deepest text takes 2010 bytes and
    // the one with 301 paragraph breaks 1514, so these are refused for their own reason and not
    // for their size.
    RtfReadLimits().MaxParagraphs = 300;
    RtfReadLimits().MaxBytes = 4096;
    // Nesting counts open groups: 1001 of them are refused and the text before the limit, "a", is
    // kept, while the next text with 151 is read whole.
    const QByteArray deep = "{\\rtf1 a" + QByteArray(1000, '{') + "b" + QByteArray(1000, '}') + "}";
    const QByteArray shallow = "{\\rtf1 a" + QByteArray(150, '{') + "b" + QByteArray(150, '}') + "}";
    const Case cases[] = {
        {"", false, QString(), QStringLiteral("not RTF")},
        {"Plain text, not rich", false, QString(), QStringLiteral("not RTF")},
        {"{\\rtf1 Hello {\\b world", false, QStringLiteral("Hello world"), QStringLiteral("ends inside")},
        {"{\\rtf1 Hello}} more", false, QStringLiteral("Hello"), QStringLiteral("unbalanced")},
        {"{\\rtf1 Hello} \r\n", true, QStringLiteral("Hello"), QString()},
        {QByteArray("{\\rtf1 Hello}\0\0", 15), true, QStringLiteral("Hello"), QString()},
        {deep, false, QStringLiteral("a"), QStringLiteral("nested")},
        {shallow, true, QStringLiteral("ab"), QString()},
        {"{\\rtf1 ab\\'4", false, QStringLiteral("ab"), QStringLiteral("escape")},
        {"{\\rtf1 ab\\'", false, QStringLiteral("ab"), QStringLiteral("escape")},
        {"{\\rtf1 ab\\'zz}", false, QStringLiteral("ab"), QStringLiteral("hex")},
        {"{\\rtf1 ab\\", false, QStringLiteral("ab"), QStringLiteral("control word")},
        {"{\\rtf1 ab\\bin999999 xyz}", false, QStringLiteral("ab"), QStringLiteral("bin")},
        {"{\\rtf1 ab\\bin-5 xyz}", false, QStringLiteral("ab"), QStringLiteral("bin")},
        {"{\\rtf1 a\\u99999999999999999999 b}", false, QStringLiteral("a"), QStringLiteral("digits")},
        {"{\\rtf1 a\\u-2147483648 b}", true, QString(QChar(u'a')) + QChar(0xfffd), QString()},
        {"{\\rtf1 a\\fs999999999 b\\uc999999 \\u1040 cd}", true, QStringLiteral("abА"), QString()},
        {"{\\rtf1 a\\" + QByteArray(100, 'x') + " b}", false, QStringLiteral("a"), QStringLiteral("longer")},
        {"{\\rtf1 a" + QByteArray(301, '\\').replace("\\", "\\par ") + "}", false,
         QStringLiteral("a") + QString(300, u'\n'), QStringLiteral("paragraphs")},
        {"{\\rtf1 a" + QByteArray(300, '\\').replace("\\", "\\par ") + "}", true,
         QStringLiteral("a") + QString(300, u'\n'), QString()},
        {"{\\rtf1 " + QByteArray(5000, ' ') + "}", false, QString(), QStringLiteral("larger")},
        {"{\\rtf1 a{\\*\\x{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt{\\fonttbl{\\f0 F;}}y}}}b\\bin2 {{}", true,
         QStringLiteral("ab"), QString()},
        {"{\\rtf1{\\colortbl;\\red999\\green-5\\blue1;}{\\fonttbl{\\f-3 X;}}\\cf99\\f77 a\\cf1 b}", true,
         QStringLiteral("ab"), QString()},
    };
    for (const Case &c : cases) {
        QTextDocument d;
        // The document starts with a content of its own to show that a refused text replaces it as
        // well: for a text that is not RTF the result is empty, not the old content.
        d.setPlainText(QStringLiteral("old content"));
        QString error;
        EXPECT_EQ(ReadRtf(c.rtf, d, &error), c.ok) << c.rtf.left(60).constData();
        EXPECT_EQ(d.toPlainText(), c.plain) << c.rtf.left(60).constData();
        if (c.ok) {
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_TRUE(error.contains(c.reasonHas)) << error.toStdString();
            // The conversion to HTML gives nothing for a refused text, unlike ReadRtf, which
            // leaves what it had read in the document.
            EXPECT_TRUE(RtfToHtml(c.rtf).isEmpty());
        }
    }
    // The checks in the loop are EXPECTs, so a failing row cannot leave the function before this
    // line. An ASSERT there could leave the low limits in force for the tests that follow.
    RtfReadLimits() = saved;
}

// Everything the reader keeps of a document, fragment by fragment, for comparing two documents.
QStringList describe(const QTextDocument &d)
{
    // Fragment borders are part of the result: the same text cut into other fragments gives
    // another list. For a paragraph in a list it notes that there is one, not which list it
    // belongs to.
    QStringList out;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        out << QStringLiteral("block %1%2")
                   .arg(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask))
                   .arg(b.textList() ? QStringLiteral(" bullet") : QString());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            out << QStringLiteral("%1|b%2 i%3 u%4 %5pt %6 %7 %8 bg%9 v%10")
                       .arg(it.fragment().text())
                       .arg(isBold(f))
                       .arg(f.fontItalic())
                       .arg(f.fontUnderline())
                       .arg(f.fontPointSize())
                       .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                        : QStringLiteral("auto"))
                       .arg(f.fontFamilies().toStringList().join(u','))
                       .arg(f.isAnchor() ? f.anchorHref() : QString())
                       .arg(backgroundOf(f))
                       .arg(int(f.verticalAlignment()));
        }
    }
    return out;
}

TEST(RtfText, WritesWhatItReadsBackUnchanged)
{
    QList<QByteArray> texts;
    for (const QString &name : samples) texts << sample(name);
    // Texts the fuzzer found coming back changed.
    const QList<QByteArray> found = {
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}{\\pntext\\'10 1.\\tab}one\\par}"};
    texts << found;
    QTextDocument html;
    html.setHtml(QStringLiteral(
        "<p align=center><b>Заглавие</b> <i>курсив</i> <u>подчертан</u></p>"
        "<p><span style='font-size:18pt; color:#123456; font-family:Courier New'>{скоби} и \\ наклонена</span></p>"
        "<p>Ελληνικά, 漢字, 😀, € и №<br>нов ред\tтаб</p><p><a href='https://x.example/a?b=\"c\"&amp;d'>връзка</a>"
        " <a href='https://y.example/'><b>удебелена</b> връзка</a></p><p></p><p>край</p>"
        "<p><span style='background-color:#ffff00'>жълт фон</span> m<sup>2</sup> H<sub>2</sub>O</p>"
        "<ul><li>първа точка</li><li><b>втора</b> точка</li></ul><p>след списъка</p>"));
    // This has to stay the last entry: the checks after the loop find the HTML document's RTF with
    // texts.last().
    texts << WriteRtf(html);
    // The two readings are compared, not the RTF, since the writer puts the same content in its
    // own words and with its own header.
    for (const QByteArray &rtf : texts) {
        QTextDocument first;
        ASSERT_TRUE(ReadRtf(rtf, first));
        const QByteArray written = WriteRtf(first);
        EXPECT_TRUE(written.startsWith("{\\rtf1\\ansi\\ansicpg1251")) << written.left(40).constData();
        // Where char is signed, a byte of 0x80 or more is negative and would pass the comparison
        // without the cast.
        for (const char c : written) ASSERT_LT(uchar(c), 0x80) << "the RTF is 7-bit text";
        QTextDocument second;
        QString error;
        ASSERT_TRUE(ReadRtf(written, second, &error)) << error.toStdString();
        EXPECT_EQ(describe(second), describe(first)) << written.constData();
    }
    // The HTML document's text made it through, characters outside code page 1251 as \uN.
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(texts.last(), back));
    EXPECT_EQ(back.toPlainText(), html.toPlainText());
    EXPECT_TRUE(texts.last().contains("\\u955\\'3f"));
    EXPECT_TRUE(texts.last().contains("\\u-10179\\'3f\\u-8704\\'3f"));
    EXPECT_TRUE(texts.last().contains("\\'b9"));   // "№" in code page 1251
    EXPECT_EQ(formatAt(back, QStringLiteral("удебелена")).anchorHref(), QStringLiteral("https://y.example/"));
    EXPECT_EQ(formatAt(back, QStringLiteral("скоби")).fontFamilies().toStringList(),
              QStringList{QStringLiteral("Courier New")});
}

// The format of the last character of the first place holding a text.
QTextCharFormat lastCharFormat(const QTextDocument &d, const QString &text)
{
    const QTextCursor c = d.find(text);
    EXPECT_FALSE(c.isNull()) << text.toStdString();
    QTextCursor at(const_cast<QTextDocument *>(&d));
    // The end of the match is just behind its last character, and charFormat() looks at the
    // character before the cursor. For "cm3" this gives the format of the "3", where formatAt
    // would give that of the "c".
    at.setPosition(c.selectionEnd());
    return at.charFormat();
}

// Background colours (\cb, \highlight, \chcbpat), super- and subscript and the rich edit's bullets: each control
// on a small text, what ends it, and the samples.
TEST(RtfText, ReadsBackgroundsScriptsAndBullets)
{
    // The colour table starts with an empty entry, number 0, so \cb1 is #ffff00 and \cb2 is
    // #00b050. The document's group is left open here and closed by the last brace of each body.
    const QByteArray head = R"({\rtf1\ansi{\colortbl ;\red255\green255\blue0;\red0\green176\blue80;})";
    // Where two spaces follow a control word, the first ends the word and the second is text.
    // Several rows put "target" after the control that ends a format, so they check that nothing
    // of the format is left.
    struct Case {
        QByteArray body;
        const char *text;     // the text whose format is checked
        QString background;   // its background colour ("" none)
        int valign;           // QTextCharFormat::VerticalAlignment
    } cases[] = {
        {R"(a {\cb1 target} b})", "target", QStringLiteral("#ffff00"), QTextCharFormat::AlignNormal},
        {R"(a \highlight2 target\highlight0  b})", "target", QStringLiteral("#00b050"), QTextCharFormat::AlignNormal},
        {R"(a \highlight2 x\highlight0  target})", "target", QString(), QTextCharFormat::AlignNormal},
        {R"(a \chcbpat1 target\chcbpat0  b})", "target", QStringLiteral("#ffff00"), QTextCharFormat::AlignNormal},
        {R"(a \cb2 x\plain  target})", "target", QString(), QTextCharFormat::AlignNormal},
        {R"(a \cb9 target})", "target", QString(), QTextCharFormat::AlignNormal},   // no such colour
        {R"(m\super target\nosupersub  b})", "target", QString(), QTextCharFormat::AlignSuperScript},
        {R"(H\sub target\nosupersub O})", "target", QString(), QTextCharFormat::AlignSubScript},
        {R"(x\super 2\nosupersub  target})", "target", QString(), QTextCharFormat::AlignNormal},
        {R"(x\super 2\sub target})", "target", QString(), QTextCharFormat::AlignSubScript},
        {R"(x{\super 2} target})", "target", QString(), QTextCharFormat::AlignNormal},
        {R"(x\super0 target})", "target", QString(), QTextCharFormat::AlignNormal},
        {R"(x\super\plain target})", "target", QString(), QTextCharFormat::AlignNormal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        QTextDocument d;
        QString error;
        ASSERT_TRUE(ReadRtf(head + c.body, d, &error)) << error.toStdString();
        const QTextCharFormat f = formatAt(d, QString::fromUtf8(c.text));
        EXPECT_EQ(backgroundOf(f), c.background);
        EXPECT_EQ(int(f.verticalAlignment()), c.valign);
    }

    // Bullets: consecutive bulleted paragraphs make one list, \pard ends it, the bullet's own text (\pntext) is
    // not text of the paragraph; another numbering keeps its number text.
    struct ListCase {
        QByteArray rtf;
        QStringList blocks;   // "* " marks a paragraph of a bulleted list
        int lists;
    } lists[] = {
        {R"({\rtf1\ansi a\par\pard{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-360\li360 one\par)"
         R"({\pntext\f1\'B7\tab}two\par\pard after})",
         {"a", "* one", "* two", "after"},
         1},
        {R"({\rtf1\ansi\pard{\*\pn\pnlvlblt}x\par\pard y\par\pard{\*\pn\pnlvlblt}z})", {"* x", "y", "* z"}, 2},
        {R"({\rtf1\ansi\pard{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec}one\par\pard end})", {"1.\tone", "end"}, 0},
        {R"({\rtf1\ansi\pard{\pntext\'95\tab}\par\pard end})", {"\u2022\t", "end"}, 0},
    };
    // In the first case the second paragraph has no \pn of its own: the bullets last until \pard,
    // so "one" and "two" share a list. A \pard between "x" and "z" makes two lists. The last two
    // cases have no bulleted numbering, so the number text stays in the paragraph; there \'95 is
    // the bullet character of code page 1252.
    for (const ListCase &c : lists) {
        SCOPED_TRACE(c.rtf.constData());
        QTextDocument d;
        ASSERT_TRUE(ReadRtf(c.rtf, d));
        QStringList blocks;
        // Paragraphs of one list return the same QTextList pointer, so the size of the set is the
        // number of separate lists.
        QSet<QTextList *> seen;
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
            blocks << (b.textList() ? QStringLiteral("* ") : QString()) + b.text();
            if (b.textList()) {
                seen.insert(b.textList());
                EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDisc);
            }
        }
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(seen.size(), c.lists);
    }

    QTextDocument pad;
    ASSERT_TRUE(ReadRtf(sample(QStringLiteral("richedit-formats.rtf")), pad));
    EXPECT_EQ(backgroundOf(formatAt(pad, QStringLiteral("1,6 TDI"))), QStringLiteral("#ffff00"));
    EXPECT_EQ(backgroundOf(formatAt(pad, QStringLiteral("обем"))), QString());
    EXPECT_TRUE(isSuper(lastCharFormat(pad, QStringLiteral("cm3"))));
    EXPECT_FALSE(isSuper(lastCharFormat(pad, QStringLiteral("cm"))));
    EXPECT_TRUE(isSub(lastCharFormat(pad, QStringLiteral("yi"))));
    EXPECT_EQ(formatAt(pad, QStringLiteral("Внимание")).foreground().color(), QColor(192, 0, 0));
    EXPECT_EQ(backgroundOf(formatAt(pad, QStringLiteral("Внимание"))), QStringLiteral("#00b050"));
    const QTextBlock item = pad.find(QStringLiteral("Оригинален")).block();
    // This has to stop the test on failure, because the next line uses the pointer.
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.textList()->count(), 3);
    EXPECT_EQ(item.text(), QStringLiteral("Оригинален номер 06A115561B"));
    EXPECT_EQ(pad.find(QStringLiteral("Край")).block().textList(), nullptr);

    QTextDocument word;
    ASSERT_TRUE(ReadRtf(sample(QStringLiteral("word-shading.rtf")), word));
    EXPECT_EQ(backgroundOf(formatAt(word, QStringLiteral("засенчен"))), QStringLiteral("#d9e2f3"));
    EXPECT_EQ(backgroundOf(formatAt(word, QStringLiteral("текст"))), QString());
    EXPECT_EQ(backgroundOf(formatAt(word, QStringLiteral("маркиран"))), QStringLiteral("#ffff00"));
    EXPECT_EQ(backgroundOf(formatAt(word, QStringLiteral("фон"))), QStringLiteral("#00ff00"));
    EXPECT_TRUE(isSub(lastCharFormat(word, QStringLiteral("CO2"))));
    EXPECT_TRUE(isSuper(lastCharFormat(word, QStringLiteral("102"))));
    EXPECT_FALSE(isSuper(formatAt(word, QStringLiteral("бележка"))));

    // The HTML export keeps them.
    const QString html = RtfToHtml(sample(QStringLiteral("richedit-formats.rtf")));
    EXPECT_TRUE(html.contains(QStringLiteral("vertical-align:super")));
    EXPECT_TRUE(html.contains(QStringLiteral("vertical-align:sub")));
    EXPECT_TRUE(html.contains(QStringLiteral("background-color:#ffff00")));
    EXPECT_TRUE(html.contains(QStringLiteral("<ul")));
}

// What the reading leaves out is told: unknown control words, pictures and objects, binary data; a text read
// whole with nothing left out tells nothing.
TEST(RtfText, TellsWhatWasDropped)
{
    // The expected lists are in alphabetical order and not in that of the text: \zzdest comes last
    // in its RTF but first in the message, and objects are named before pictures. Groups of one
    // kind are counted together in one entry. The last row shows that a refused text still reports
    // what was left out up to the point where it ended.
    struct Case {
        QByteArray rtf;
        bool ok;
        QStringList dropped;
    } cases[] = {
        {R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0 Arial;}}\pard\qc\b a\b0\par})", true, {}},
        {R"({\rtf1\ansi a\zzfancy b\zzother{\*\zzdest x}c})",
         true,
         {QStringLiteral("unknown control words: \\zzdest, \\zzfancy, \\zzother")}},
        {R"({\rtf1\ansi a{\pict\pngblip 89504e47}{\pict\wmetafile8 0100}{\object\objemb x}b})",
         true,
         {QStringLiteral("object group(s): 1"), QStringLiteral("pict group(s): 2")}},
        {R"({\rtf1\ansi a\bin4 wxyzb})", true, {QStringLiteral("binary data: 4 bytes")}},
        {R"({\rtf1\ansi a\zzfancy {\pict x} b)",
         false,
         {QStringLiteral("unknown control words: \\zzfancy"), QStringLiteral("pict group(s): 1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf.constData());
        QTextDocument d;
        QStringList dropped;
        QString error;
        EXPECT_EQ(ReadRtf(c.rtf, d, &error, &dropped), c.ok) << error.toStdString();
        EXPECT_EQ(dropped, c.dropped);
    }
    // A 5 MB picture: skipped, the text around it kept, the picture named.
    const QByteArray big = "{\\rtf1\\ansi before{\\pict\\jpegblip " + QByteArray(5 * 1024 * 1024, 'a') + "}after}";
    // The text is over 5 million bytes, so this also needs the default size limit to be in force
    // again after the test that lowers it.
    QTextDocument d;
    QStringList dropped;
    // A caller not interested in the reason can pass a null pointer for it and still get the list
    // of what was dropped.
    ASSERT_TRUE(ReadRtf(big, d, nullptr, &dropped));
    EXPECT_EQ(d.toPlainText(), QStringLiteral("beforeafter"));
    EXPECT_EQ(dropped, QStringList{QStringLiteral("pict group(s): 1")});
}

TEST(RtfText, ConvertsThroughHtml)
{
    const QString html = RtfToHtml(sample(QStringLiteral("wordpad-cyrillic.rtf")));
    QTextDocument d;
    d.setHtml(html);
    EXPECT_TRUE(d.toPlainText().startsWith(QStringLiteral("Нови промени")));
    // The HTML takes two ways into a document: directly through setHtml above, and through
    // HtmlToRtf and ReadRtf. Both have to end in the same plain text.
    const QByteArray rtf = HtmlToRtf(html);
    EXPECT_TRUE(IsRtfText(rtf));
    EXPECT_EQ(readPlain(rtf), d.toPlainText());
    QString error;
    EXPECT_TRUE(RtfToHtml("not rtf", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

}   // namespace RtfTextTestUnit
