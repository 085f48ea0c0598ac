/*
 * Converts between RTF bytes and a QTextDocument in both directions. The reader walks the bytes
 * once with a stack of group states: a brace copies or drops a state, control words change the top
 * one, and characters gather in a pending run that is flushed into the document before anything
 * about its format changes. The writer walks the document twice, first to gather the fonts and
 * colours whose tables stand ahead of the text, then to write the paragraphs as differences
 * between neighbouring runs. The functions at the end wrap the two, with HTML passing through a
 * temporary document.
 */
#include "platform/report/RtfText.h"

#include "platform/rtl/CodePages.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QSet>
#include <QtCore5Compat/QTextCodec>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace {

// Limits that keep a hostile text from exhausting the stack or the memory.
constexpr int MaxWordLength = 32;
// Ten digits reach 9999999999 at most, which a long long holds, so controlWord can add up the
// digits without overflow; applyWord then clamps the value to the range of an int.
constexpr int MaxDigits = 10;

// One byte to character table per single-byte code page.
using TByteTable = std::array<char16_t, 256>;

// Decodes all 256 byte values in one go and keeps the result per code page, so later characters
// cost one array lookup. The tables sit behind shared pointers: the returned reference stays valid
// when the hash grows and moves its entries.
const TByteTable &byteTable(int codePage)
{
    static QHash<int, std::shared_ptr<TByteTable>> tables;
    if (auto it = tables.find(codePage); it != tables.end()) return **it;
    auto t = std::make_shared<TByteTable>();
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = char(i);
    QString decoded;
    if (codePage == 1251) {
        decoded = Win1251ToString(all);
    } else if (QTextCodec *codec = QTextCodec::codecForName("windows-" + QByteArray::number(codePage))) {
        decoded = codec->toUnicode(all);
    } else if (QTextCodec *cp = QTextCodec::codecForName("CP" + QByteArray::number(codePage))) {
        decoded = cp->toUnicode(all);
    }
    // A multi-byte or unknown code page: bytes above ASCII read as in 1252.
    if (decoded.size() != 256) decoded = QTextCodec::codecForName("windows-1252")->toUnicode(all);
    // The index is the byte and the value its UTF-16 unit: in the table of 1251, entry 0xE0 holds
    // U+0430.
    for (int i = 0; i < 256; ++i) (*t)[i] = decoded[i].unicode();
    tables.insert(codePage, t);
    return *t;
}

// The code page a font's character set stands for (0 when it names none and the document's one applies).
int charsetCodePage(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

// Where the characters of a group go. Text and FieldResult reach the document, FieldInst,
// FontTable and ParaNumberText are collected in strings of their own, ColorTable looks at
// semicolons alone, and Skip and ParaNumbering drop their text. A nested group inherits the
// destination with the rest of the state.
enum class TDest { Text, Skip, FontTable, ColorTable, FieldInst, FieldResult, ParaNumbering, ParaNumberText };

struct TFontEntry {
    QString Name;
    // 0 leaves the choice to the document's code page (currentCodePage, putByte).
    int CodePage = 0;
};

// What a group carries: its destination, the character and paragraph properties and the field it belongs to.
struct TState {
    TDest Dest = TDest::Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    // The font size in half points, as \fs counts it: 24 is 12 points.
    int HalfPoints = 24;
    // Index into m_colors as \cf gives it; 0 is the automatic colour.
    int Color = 0;
    int Background = 0;   // colour table entry of the background (\cb, \highlight, \chcbpat); 0: none
    QTextCharFormat::VerticalAlignment VAlign = QTextCharFormat::AlignNormal;
    // Key into m_fonts; -1 falls back to the font \deff named.
    int Font = -1;
    int Uc = 1;
    Qt::Alignment Align = Qt::AlignLeft;
    bool Bullet = false;   // the paragraph is an item of a bulleted list
    int Field = -1;        // the field whose group this is (index into the reader's fields)
    QString Href;          // inside a link's result
    int FontEntry = -1;    // in the font table: the entry being read
};

// Reads one RTF text into a document. An object serves one Read: the position, the stack, the
// tables and the counters start from their member initialisers and are not reset. It refers to the
// caller's bytes and document, so both must outlive it.
class TRtfReader {
public:
    TRtfReader(const QByteArray &Rtf, QTextDocument &Document) : m_in(Rtf), m_doc(Document), m_cursor(&Document) {}

    bool Read(QString &error, QStringList *dropped)
    {
        // The summary is made after a failed parse too, so the caller also learns what was left
        // out of the part that was read.
        const bool ok = readAll(error);
        if (dropped) *dropped = droppedSummary();
        return ok;
    }

private:
    bool readAll(QString &error)
    {
        // Cleared ahead of the checks, so a text refused for its size or its start leaves an empty
        // document and not the previous content.
        m_doc.clear();
        m_cursor = QTextCursor(&m_doc);
        if (m_in.size() > m_limits.MaxBytes)
            return fail(error, QStringLiteral("the text is larger than %1 bytes").arg(m_limits.MaxBytes));
        if (!IsRtfText(m_in)) return fail(error, QStringLiteral("the text is not RTF (it does not start with {\\rtf)"));
        const bool ok = parse(error);
        // Runs after a failure as well: the characters still pending when the parser stopped
        // belong to the part read so far.
        flush();
        return ok;
    }

    // What the reading left out, for the log: the unknown control words, the skipped pictures and objects, the
    // binary data.
    QStringList droppedSummary() const
    {
        QStringList out;
        if (!m_unknownWords.isEmpty()) {
            QStringList words(m_unknownWords.begin(), m_unknownWords.end());
            // A QSet has no fixed order; sorting gives the same line for the same text.
            words.sort();
            QString line = QStringLiteral("unknown control words: \\") + words.join(QStringLiteral(", \\"));
            if (m_unknownMore) line += QStringLiteral(" and more");
            out << line;
        }
        for (const auto &[what, count] : m_droppedGroups)
            out << QStringLiteral("%1 group(s): %2").arg(QString::fromLatin1(what)).arg(count);
        if (m_binBytes > 0) out << QStringLiteral("binary data: %1 bytes").arg(m_binBytes);
        return out;
    }

    // Returns false so that callers can set the reason and leave in one statement.
    bool fail(QString &error, const QString &reason)
    {
        error = reason;
        return false;
    }
    // Adds the reading position to the reason. It may lie just past the character at fault, as
    // several callers have already stepped over it.
    bool failAt(QString &error, const QString &reason)
    {
        return fail(error, QStringLiteral("%1 (at byte %2)").arg(reason).arg(m_pos));
    }

    // The main loop: it handles the braces and plain bytes and passes whatever starts with a
    // backslash to controlWord. For "{\rtf1 a\b b}" the root state is pushed, "a" waits in
    // m_pending, \b flushes it as plain text and turns bold on, "b" waits, and the closing brace
    // flushes it in bold and empties the stack. True is returned only when the root group has
    // closed.
    bool parse(QString &error)
    {
        // Leading white space before the root group.
        while (m_pos < m_in.size() && m_in[m_pos] != '{') ++m_pos;
        bool rootClosed = false;
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos];
            if (rootClosed) {
                // After the root group white space and NUL padding may follow; other text is ignored, a brace
                // closing a group that never opened is an error.
                if (c == '}')
                    return failAt(error, QStringLiteral("unbalanced braces: a group closes that never opened"));
                ++m_pos;
                continue;
            }
            if (c == '{') {
                ++m_pos;
                // Checked before the push, so the stack never holds more than MaxDepth states.
                if (int(m_stack.size()) >= m_limits.MaxDepth)
                    return failAt(error, QStringLiteral("groups are nested more than %1 deep").arg(m_limits.MaxDepth));
                flush();
                // The new group starts with a copy of the outer state and changes only its copy.
                // Popping it therefore restores the outer formatting without any undo work.
                m_stack.push_back(m_stack.empty() ? TState() : m_stack.back());
                m_skipChars = 0;
                m_ignorable = false;
                continue;
            }
            if (c == '}') {
                ++m_pos;
                if (m_stack.empty())
                    return failAt(error, QStringLiteral("unbalanced braces: a group closes that never opened"));
                // Must come before endGroup: the run belongs to the closing group's format, and
                // text after the brace would otherwise be appended to it.
                flush();
                endGroup();
                m_skipChars = 0;
                m_ignorable = false;
                if (m_stack.empty()) rootClosed = true;
                continue;
            }
            if (m_stack.empty()) return failAt(error, QStringLiteral("text outside the root group"));
            if (c == '\\') {
                if (!controlWord(error)) return false;
                // putPar only counts the paragraph over the limit and inserts nothing, having no
                // way to report an error; the failure is raised here, once the control word is
                // done.
                if (m_paragraphs > m_limits.MaxParagraphs)
                    return failAt(error, QStringLiteral("more than %1 paragraphs").arg(m_limits.MaxParagraphs));
                continue;
            }
            ++m_pos;
            if (c == '\r' || c == '\n' || c == '\0') continue;
            if (c == '\t') {
                putChar(u'\t');
                continue;
            }
            putByte(uchar(c));
        }
        // The input ran out with groups still open. What was read stays in the document, as
        // readAll flushes it.
        if (!rootClosed)
            return fail(error,
                        QStringLiteral("unbalanced braces: the text ends inside %1 open group(s)").arg(m_stack.size()));
        return true;
    }

    // The state of the innermost open group. It needs a non-empty stack, which parse ensures
    // before it handles text or control words; the reference must not be kept across a push or
    // pop.
    TState &st() { return m_stack.back(); }

    // A control word, control symbol or \'hh escape starting at the backslash.
    bool controlWord(QString &error)
    {
        ++m_pos;
        if (m_pos >= m_in.size()) return failAt(error, QStringLiteral("the text ends in a control word"));
        const char c = m_in[m_pos];
        if (!isLetter(c)) {
            ++m_pos;
            // A \* counts for the next control word or symbol only, so the flag is taken and
            // cleared here whatever the symbol is.
            const bool ignorable = m_ignorable;
            m_ignorable = false;
            switch (c) {
            case '\'': {
                // Both hex digits must lie inside the text before either is read.
                if (m_pos + 2 > m_in.size()) return failAt(error, QStringLiteral("the text ends in a \\' escape"));
                const int hi = hexValue(m_in[m_pos]), lo = hexValue(m_in[m_pos + 1]);
                if (hi < 0 || lo < 0) return failAt(error, QStringLiteral("a \\' escape without two hex digits"));
                m_pos += 2;
                // For \'e0 the digits give 14 * 16 + 0 = 224, which putByte turns into U+0430
                // under code page 1251.
                putByte(uchar(hi * 16 + lo));
                return true;
            }
            case '*':
                m_ignorable = true;
                return true;
            case '\\':
            case '{':
            case '}':
                putByte(uchar(c));
                return true;
            case '~':
                putChar(u'\u00a0');
                return true;
            case '_':
                putChar(u'\u2011');
                return true;
            case '-':
                skipOne();
                return true;   // optional hyphen: not shown
            case '\r':
            case '\n':
                // A backslash before a line break is another way to write \par.
                if (!ignorable) putPar();
                return true;
            case '|':
            case ':':
                skipOne();
                return true;
            default:
                skipOne();
                return true;
            }
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos])) {
            if (m_pos - start >= MaxWordLength)
                return failAt(error, QStringLiteral("a control word longer than %1 letters").arg(MaxWordLength));
            ++m_pos;
        }
        const QByteArray word = m_in.mid(start, m_pos - start);
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            // Tested before the digit is added, so the sum cannot grow past the limit.
            if (++digits > MaxDigits)
                return failAt(error, QStringLiteral("a number longer than %1 digits").arg(MaxDigits));
            param = param * 10 + (m_in[m_pos] - '0');
            hasParam = true;
            ++m_pos;
        }
        if (negative) param = -param;
        // One space after a control word ends the word and is not text; a second space would be.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
        // Cleared before the word is applied, so \* marks one word and does not leak to the next.
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        return applyWord(word, hasParam, param, ignorable, error);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    // The value of a hex digit in either case, -1 for any other character.
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Characters following \uN stand in for readers without Unicode: the next Uc of them are dropped.
    bool skipOne()
    {
        // True tells the caller to drop its character. Callers ask before they act, and the count
        // falls by one for each character or control word dropped.
        if (m_skipChars <= 0) return false;
        --m_skipChars;
        return true;
    }

    bool applyWord(const QByteArray &w, bool hasParam, long long p, bool ignorable, QString &error)
    {
        TState &s = st();
        // Toggles such as \b are on without a number or with a non-zero one; \b0 turns them off.
        const bool on = !hasParam || p != 0;
        // Clamped before the cast, so ten digits cannot overflow an int: 9999999999 becomes
        // 1000000000.
        const int ip = int(std::clamp<long long>(p, -1000000000, 1000000000));
        // Inside a skipped group only binary data needs reading past.
        if (s.Dest == TDest::Skip && w != "bin") return true;
        // Destinations.
        if (w == "fonttbl") return setDest(TDest::FontTable);
        if (w == "colortbl") {
            setDest(TDest::ColorTable);
            // A later colour table replaces the earlier one. Pending text is not affected, as it
            // already holds its colour in m_pendingFormat.
            m_colors.clear();
            m_colorPending = QColor();
            m_colorHas = false;
            return true;
        }
        if (w == "field") {
            flush();
            m_fields.append(TFieldInfo{});
            // An index and not a pointer, because the list may move its entries when another field
            // is added. The instruction and result groups inside inherit it.
            s.Field = int(m_fields.size()) - 1;
            return true;
        }
        if (w == "fldinst") {
            // An instruction outside a field has nothing to belong to and is dropped.
            if (s.Field < 0) return setDest(TDest::Skip);
            return setDest(TDest::FieldInst);
        }
        if (w == "fldrslt") {
            // A result outside a field is read as ordinary text.
            if (s.Field < 0) return true;
            if (s.Dest == TDest::Skip) return true;
            s.Dest = TDest::FieldResult;
            // The address is worked out at this point, so the instruction group has to come before
            // the result group. Nested groups inherit it, and charFormat makes their text part of
            // the link.
            s.Href = hyperlinkOf(m_fields[s.Field].Inst);
            return true;
        }
        // Destinations that hold no text of the document.
        static const QSet<QByteArray> skipped = [] {
            QSet<QByteArray> words;
            for (const QByteArray &word :
                 QByteArray(
                     "info stylesheet pict object header headerl headerr headerf footer footerl footerr footerf "
                     "footnote annotation themedata colorschememapping latentstyles datastore xmlnstbl listtable "
                     "listoverridetable rsidtbl generator pnseclvl pntxta pntxtb filetbl revtbl private objdata "
                     "nonshppict shppict shp mmathPr bkmkstart bkmkend xe tc txe comment author operator title "
                     "subject keywords doccomm fchars lchars pgdsctbl protusertbl userprops template "
                     "wgrffmtfilter pgptbl")
                     .split(' '))
                words.insert(word);
            return words;
        }();
        // Tested ahead of the \* rule further down: the numbering group is written as {\*\pn ...}
        // and would be skipped there as an unknown destination.
        if (w == "pn") return setDest(TDest::ParaNumbering);
        if (w == "pntext") {
            // A new number text replaces one that no paragraph has used.
            m_pnText.clear();
            return setDest(TDest::ParaNumberText);
        }
        if (s.Dest == TDest::ParaNumbering) {
            // The rich edit's bullets: the paragraph the numbering group belongs to is a bulleted one; other
            // numbering kinds keep the number text the paragraph carries.
            if (w == "pnlvlblt" && m_stack.size() >= 2) {
                // Set in the enclosing group, since the numbering group's own state is gone at its
                // closing brace. From there putPar carries the bullet on to the following
                // paragraphs.
                m_stack[m_stack.size() - 2].Bullet = true;
                // putPar affects new paragraphs only, so the current one is put into the list
                // directly.
                setBullet(true);
            }
            // The group's other words, and through putUnicode its text, are ignored.
            return true;
        }
        if (skipped.contains(w)) {
            // Counted once for the outermost such group: a \pict inside a \shppict is already in a
            // skipped group, where the test at the top returns before reaching this line.
            if (w == "pict" || w == "object" || w == "shp" || w == "nonshppict" || w == "shppict") ++m_droppedGroups[w];
            return setDest(TDest::Skip);
        }
        // \* marks a destination that a reader may pass over when it does not know it. Without
        // this its content would show as text.
        if (ignorable) {
            noteUnknown(w);
            return setDest(TDest::Skip);
        }

        // Reached inside skipped groups too. The run is raw data that may hold braces and
        // backslashes, so reading it as RTF would upset the group stack. The length is checked
        // against the bytes left before the position moves.
        if (w == "bin") {
            if (!hasParam || p < 0 || p > m_in.size() - m_pos)
                return failAt(error, QStringLiteral("a \\bin run longer than the text"));
            m_pos += qsizetype(p);
            m_binBytes += p;
            return true;
        }
        if (w == "u") {
            if (!hasParam) return true;
            // The number is a signed 16-bit value: -10179 + 65536 = 55357, which is 0xD83D, the
            // first half of a surrogate pair. Values still out of range become U+FFFD.
            long long code = p < 0 ? p + 65536 : p;
            putUnicode(code >= 0 && code <= 0xffff ? char16_t(code) : char16_t(0xfffd));
            m_skipChars = s.Uc;
            return true;
        }
        if (skipOne()) return true;

        if (s.Dest == TDest::FontTable) {
            if (w == "f" && hasParam) {
                // Later \fcharset, \cpg and name characters go to this entry until the group ends
                // or another \f starts one.
                s.FontEntry = ip;
                m_fontName.clear();
                m_fonts[ip];
            } else if (w == "fcharset" && s.FontEntry >= 0) {
                // When an entry has both \fcharset and \cpg, the later one decides.
                m_fonts[s.FontEntry].CodePage = charsetCodePage(ip);
            } else if (w == "cpg" && s.FontEntry >= 0 && hasParam) {
                m_fonts[s.FontEntry].CodePage = ip;
            }
            return true;
        }
        if (s.Dest == TDest::ColorTable) {
            if (w == "red" || w == "green" || w == "blue") {
                // The first component starts from black, so components left out stay 0. putByte
                // adds the finished colour at the semicolon.
                if (!m_colorHas) m_colorPending = QColor(0, 0, 0);
                m_colorHas = true;
                const int v = std::clamp(ip, 0, 255);
                if (w == "red") m_colorPending.setRed(v);
                if (w == "green") m_colorPending.setGreen(v);
                if (w == "blue") m_colorPending.setBlue(v);
            }
            return true;
        }
        if (s.Dest == TDest::Skip) return true;

        // The code pages set here serve text whose font names none. \ansi followed by \ansicpg1251
        // sets 1252 and then 1251. Further down the chain, the test for FieldInst stands before
        // the formatting words, so these do nothing inside an instruction.
        if (w == "ansi")
            m_codePage = 1252;
        else if (w == "mac")
            m_codePage = 10000;
        else if (w == "pc")
            m_codePage = 437;
        else if (w == "pca")
            m_codePage = 850;
        else if (w == "ansicpg" && hasParam && ip > 0)
            m_codePage = ip;
        else if (w == "deff" && hasParam)
            m_defaultFont = ip;
        else if (w == "uc" && hasParam)
            s.Uc = std::clamp(ip, 0, 10);
        else if (s.Dest == TDest::FieldInst)
            return true;
        else if (w == "par" || w == "sect" || w == "cell" || w == "nestcell")
            putPar();   // a table's cell ends its text as a paragraph; the row's end adds nothing
        else if (const char16_t c = symbolOf(w))
            putChar(c);
        else if (w == "b")
            setFormat([&] { s.Bold = on; });
        else if (w == "i")
            setFormat([&] { s.Italic = on; });
        else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave")
            setFormat([&] { s.Underline = on; });
        else if (w == "ulnone")
            setFormat([&] { s.Underline = false; });
        else if (w == "fs")
            setFormat([&] { s.HalfPoints = hasParam && ip > 0 ? std::min(ip, 3276) : 24; });
        else if (w == "cf")
            setFormat([&] { s.Color = std::max(ip, 0); });
        else if (w == "cb" || w == "highlight" || w == "chcbpat")
            setFormat([&] { s.Background = std::max(ip, 0); });
        else if (w == "super")
            setFormat([&] { s.VAlign = on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal; });
        else if (w == "sub")
            setFormat([&] { s.VAlign = on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal; });
        else if (w == "nosupersub")
            setFormat([&] { s.VAlign = QTextCharFormat::AlignNormal; });
        else if (w == "f" && hasParam)
            setFormat([&] { s.Font = ip; });
        else if (w == "plain")
            setFormat([&] {
                // Only character properties go back to their defaults; alignment, bullet and link
                // stay.
                s.Bold = s.Italic = s.Underline = false;
                s.HalfPoints = 24;
                s.Color = 0;
                s.Background = 0;
                s.VAlign = QTextCharFormat::AlignNormal;
                s.Font = -1;
            });
        else if (w == "pard") {
            // Resets the group's state, for paragraphs to come, and the current paragraph.
            // Character formatting stays, which the writer relies on when it carries its run from
            // one paragraph to the next.
            setAlign(Qt::AlignLeft);
            s.Bullet = false;
            setBullet(false);
        } else if (w == "ql")
            setAlign(Qt::AlignLeft);
        else if (w == "qc")
            setAlign(Qt::AlignHCenter);
        else if (w == "qr")
            setAlign(Qt::AlignRight);
        else if (w == "qj")
            setAlign(Qt::AlignJustify);
        else if (!knownWords().contains(w))
            noteUnknown(w);
        // An unknown word is no error: it is noted at most, and reading goes on.
        return true;
    }

    // Words the reader understands or leaves out on purpose (paragraph and page layout, table properties, the
    // document's settings); any other is noted as dropped.
    static const QSet<QByteArray> &knownWords()
    {
        // Looked up after the other tests of applyWord, so it also catches words whose condition
        // failed there, such as \f without a number.
        static const QSet<QByteArray> words = [] {
            QSet<QByteArray> out;
            for (const QByteArray &word :
                 QByteArray("rtf ansi mac pc pca ansicpg deff deflang deflangfe uc par sect cell nestcell row nestrow "
                            "b i ul uld uldb ulw uldash ulth ulwave ulnone fs cf cb highlight chcbpat super sub "
                            "nosupersub f plain pard ql qc qr qj fi li ri sa sb sl slmult lang langfe langnp "
                            "langfenp viewkind trowd cellx intbl nesttableprops clbrdrt clbrdrl clbrdrb clbrdrr brdrs "
                            "brdrw trgaph trleft fnil froman fswiss fmodern fscript fdecor ftech fbidi fcharset fprq "
                            "red green blue fldinst fldrslt field fonttbl colortbl sectd paperw paperh margl margr "
                            "margt margb widowctrl nowidctlpar lnbrkrule hyphpar kerning loch hich dbch ltrpar "
                            "ltrch rtlch cs s tx sectdefaultcl pnf pnindent pnstart pnlvlbody pnlvlcont pndec "
                            "fldedit lsdlockeddef nouicompat wrapdefault pgnstarts noqfpromote")
                     .split(' '))
                out.insert(word);
            return out;
        }();
        return words;
    }

    void noteUnknown(const QByteArray &w)
    {
        if (m_unknownWords.contains(w)) return;
        // Twenty different words are kept; further new ones only set the flag for "and more", so a
        // text full of invented words cannot make the set grow.
        if (m_unknownWords.size() >= 20) {
            m_unknownMore = true;
            return;
        }
        m_unknownWords.insert(w);
    }

    // Puts the current paragraph into a bulleted list (the one of the paragraph before when that is bulleted too)
    // or takes it out of its list.
    void setBullet(bool on)
    {
        flush();
        QTextBlock block = m_cursor.block();
        if (!on) {
            if (QTextList *list = block.textList()) {
                list->remove(block);
                // Read after the removal. The format taken before it would still name the list and
                // put the block back, and Qt adds the list's indent to a block it removes, which
                // the next line sets back to 0.
                QTextBlockFormat f = block.blockFormat();
                f.setIndent(0);
                m_cursor.setBlockFormat(f);
            }
            return;
        }
        // Already an item, perhaps through putPar: a second call must not start a new list.
        if (block.textList()) return;
        const QTextBlock before = block.previous();
        if (QTextList *list = before.isValid() ? before.textList() : nullptr;
            list && list->format().style() == QTextListFormat::ListDisc) {
            // Joining the list of the paragraph before keeps neighbouring items in one list.
            list->add(block);
            return;
        }
        QTextListFormat f;
        f.setStyle(QTextListFormat::ListDisc);
        m_cursor.createList(f);
    }

    // The number text of a paragraph (its \pntext group) shows unless the paragraph is a bulleted one, whose bullet
    // the list draws.
    void emitNumberText()
    {
        // The number text waits until the paragraph's first character or its end, because \pntext
        // comes before the \pn group that tells whether the paragraph is bulleted.
        if (m_pnText.isEmpty()) return;
        // Taking the text also empties it, so a paragraph shows its number once.
        const QString text = std::exchange(m_pnText, QString());
        if (st().Bullet || m_cursor.block().textList()) return;
        if (m_pending.isEmpty()) m_pendingFormat = charFormat();
        m_pending += text;
    }

    // The character a symbol word stands for (0 for other words).
    static char16_t symbolOf(const QByteArray &w)
    {
        static const QHash<QByteArray, char16_t> symbols = {
            {"line", u'\u2028'},      {"tab", u'\t'},         {"emdash", u'\u2014'},  {"endash", u'\u2013'},
            {"bullet", u'\u2022'},    {"lquote", u'\u2018'},  {"rquote", u'\u2019'},  {"ldblquote", u'\u201c'},
            {"rdblquote", u'\u201d'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'}, {"qmspace", u'\u2005'}};
        return symbols.value(w, 0);
    }

    // Changes the innermost group only, so the outer destination applies again after its brace.
    // The result is true so that applyWord can return it directly.
    bool setDest(TDest d)
    {
        st().Dest = d;
        return true;
    }

    // Flushes before the change: the pending run has a single format, and text read under the old
    // one must be written with it.
    template <class F> void setFormat(F change)
    {
        flush();
        change();
    }

    void setAlign(Qt::Alignment a)
    {
        flush();
        // Kept in the state for the paragraphs putPar starts later; the lines below align the
        // current one.
        st().Align = a;
        // Starts from the block's present format, so its list and indent survive the change of
        // alignment.
        QTextBlockFormat f = m_cursor.blockFormat();
        f.setAlignment(a);
        m_cursor.setBlockFormat(f);
    }

    void endGroup()
    {
        // A copy, because the pop destroys the state that the lines below still need.
        const TState closing = m_stack.back();
        m_stack.pop_back();
        // Completes a name that no semicolon ended. When one did, m_fontName is already empty and
        // nothing changes.
        if (closing.Dest == TDest::FontTable && closing.FontEntry >= 0) finishFontName(closing.FontEntry);
        // Saves a last colour without its semicolon. The parent is checked so that a group nested
        // in the table does not end the entry early.
        if (closing.Dest == TDest::ColorTable && (m_stack.empty() || m_stack.back().Dest != TDest::ColorTable) &&
            m_colorHas) {
            m_colors.append(m_colorPending);
            m_colorHas = false;
        }
    }

    void finishFontName(int entry)
    {
        QString name = m_fontName.trimmed();
        if (name.endsWith(u';')) name.chop(1);
        name = name.trimmed();
        // The first name found for an entry stays; an empty or later one does not replace it.
        if (!name.isEmpty() && m_fonts[entry].Name.isEmpty()) m_fonts[entry].Name = name;
        m_fontName.clear();
    }

    int currentCodePage() const
    {
        const TState &s = m_stack.back();
        // Falls back from the group's font to the document's default, and below from a font
        // without a code page to the document's.
        const int font = s.Font >= 0 ? s.Font : m_defaultFont;
        if (auto it = m_fonts.find(font); it != m_fonts.end() && it->second.CodePage > 0) return it->second.CodePage;
        return m_codePage;
    }

    void putByte(uchar b)
    {
        if (skipOne()) return;
        const TState &s = st();
        if (s.Dest == TDest::Skip) return;
        if (s.Dest == TDest::ColorTable) {
            if (b == ';') {
                // An entry without components becomes an invalid QColor, which charFormat takes as
                // automatic. It still takes its place, so the numbers of the colours after it stay
                // right.
                m_colors.append(m_colorHas ? m_colorPending : QColor());
                m_colorHas = false;
            }
            return;
        }
        if (s.Dest == TDest::FontTable) {
            if (s.FontEntry < 0) return;
            // The name is decoded in the entry's own code page, so \fcharset must stand before the
            // name to have an effect.
            const int cp = m_fonts[s.FontEntry].CodePage > 0 ? m_fonts[s.FontEntry].CodePage : m_codePage;
            m_fontName.append(QChar(byteTable(cp)[b]));
            if (b == ';') finishFontName(s.FontEntry);
            return;
        }
        putUnicode(byteTable(currentCodePage())[b]);
    }

    void putChar(char16_t c)
    {
        if (skipOne()) return;
        putUnicode(c);
    }

    // A character as the document's text, 0 for none: control characters are no text (a line feed would even
    // start a paragraph); a paragraph separator is a line break and an object mark, having no object, a
    // replacement character.
    static char16_t textChar(char16_t c)
    {
        if (c < 0x20 && c != u'\t') return 0;
        if (c == 0x2029) return 0x2028;
        if (c == 0xfffc) return 0xfffd;
        return c;
    }

    void putUnicode(char16_t c)
    {
        TState &s = st();
        if (s.Dest == TDest::FieldInst) {
            // The instruction stops growing at 4096 characters and the rest is dropped.
            if (m_fields[s.Field].Inst.size() < 4096) m_fields[s.Field].Inst.append(QChar(c));
            return;
        }
        if (s.Dest == TDest::FontTable) {
            if (s.FontEntry >= 0) m_fontName.append(QChar(c));
            return;
        }
        if (s.Dest == TDest::ParaNumberText) {
            // The number text becomes the paragraph's text (emitNumberText), so it is kept as text is.
            c = textChar(c);
            if (c && m_pnText.size() < 64) m_pnText.append(QChar(c));
            return;
        }
        if (s.Dest != TDest::Text && s.Dest != TDest::FieldResult) return;
        // Comes before the character is added, so that the number stands in front of the
        // paragraph's text.
        emitNumberText();
        c = textChar(c);
        if (!c) return;
        // Taken at the first character of a run. It holds for the rest because the format words,
        // the links and the braces flush before they change anything.
        if (m_pending.isEmpty()) m_pendingFormat = charFormat();
        m_pending.append(QChar(c));
    }

    void putPar()
    {
        if (skipOne()) return;
        const TState &s = st();
        if (s.Dest != TDest::Text && s.Dest != TDest::FieldResult) return;
        // Over the limit nothing is inserted; parse sees the count after the control word and
        // stops with the error.
        if (++m_paragraphs > m_limits.MaxParagraphs) return;
        // Lets a numbered paragraph without text of its own still show its number.
        emitNumberText();
        // Before insertBlock, as the pending text belongs to the paragraph that ends here.
        flush();
        QTextBlockFormat f;
        f.setAlignment(s.Align);
        m_cursor.insertBlock(f, charFormat());
        // The fresh block format above carries the alignment alone, so the new paragraph is in no
        // list until this call adds it to the one before.
        if (s.Bullet) setBullet(true);
    }

    QTextCharFormat charFormat() const
    {
        const TState &s = m_stack.back();
        QTextCharFormat f;
        f.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.Italic);
        f.setFontUnderline(s.Underline);
        // An odd count keeps its half point: \fs23 gives 11.5.
        f.setFontPointSize(s.HalfPoints / 2.0);
        // Number 0, a number beyond the table and an automatic entry all leave the colour unset.
        if (s.Color > 0 && s.Color < m_colors.size() && m_colors[s.Color].isValid()) f.setForeground(m_colors[s.Color]);
        if (s.Background > 0 && s.Background < m_colors.size() && m_colors[s.Background].isValid())
            f.setBackground(m_colors[s.Background]);
        if (s.VAlign != QTextCharFormat::AlignNormal) f.setVerticalAlignment(s.VAlign);
        const int font = s.Font >= 0 ? s.Font : m_defaultFont;
        if (auto it = m_fonts.find(font); it != m_fonts.end() && !it->second.Name.isEmpty())
            f.setFontFamilies(QStringList{it->second.Name});
        if (!s.Href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(s.Href);
        }
        return f;
    }

    // Writes the text read so far in its format; an unpaired surrogate becomes the replacement character.
    void flush()
    {
        if (m_pending.isEmpty()) return;
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            const QChar c = m_pending[i];
            if (c.isHighSurrogate() && i + 1 < m_pending.size() && m_pending[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate()) m_pending[i] = QChar(0xfffd);
        }
        m_cursor.insertText(m_pending, m_pendingFormat);
        m_pending.clear();
    }

    // The address of a HYPERLINK field instruction (with its \l anchor), empty for other fields.
    static QString hyperlinkOf(const QString &inst)
    {
        // Captures a quoted address in group 1 or an unquoted one in group 2.
        static const QRegularExpression re(QStringLiteral("^\\s*HYPERLINK\\s+(?:\"([^\"]*)\"|(\\S+))(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = re.match(inst);
        if (!m.hasMatch()) return QString();
        QString url = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
        // In HYPERLINK \l "part" the unquoted branch takes the \l itself for the address; it is
        // emptied and the result is "#part". For this case the anchor is searched in the whole
        // match and not only in what follows the address.
        if (url == QLatin1String("\\l")) url.clear();
        static const QRegularExpression anchor(QStringLiteral("\\\\l\\s+\"([^\"]*)\""));
        const QRegularExpressionMatch a = anchor.match(m.captured(0));
        if (a.hasMatch()) url += u'#' + a.captured(1);
        return url.trimmed();
    }

    struct TFieldInfo {
        QString Inst;
    };

    // A copy made with the reader, so changing RtfReadLimits() does not affect a reading under
    // way.
    const TRtfReadLimits m_limits = RtfReadLimits();
    const QByteArray &m_in;
    QTextDocument &m_doc;
    QTextCursor m_cursor;
    qsizetype m_pos = 0;
    // The open groups, the root first; empty before the root opens and after it closes.
    std::vector<TState> m_stack;
    bool m_ignorable = false;
    int m_skipChars = 0;
    int m_codePage = 1252;
    int m_defaultFont = -1;
    // Keyed by the number after \f, which need not be consecutive.
    std::map<int, TFontEntry> m_fonts;
    QString m_fontName;
    // Position N is the colour of \cfN; an invalid QColor is the automatic colour.
    QList<QColor> m_colors;
    QColor m_colorPending;
    bool m_colorHas = false;
    int m_paragraphs = 0;
    QList<TFieldInfo> m_fields;
    QString m_pnText;
    QSet<QByteArray> m_unknownWords;
    bool m_unknownMore = false;
    std::map<QByteArray, int> m_droppedGroups;
    long long m_binBytes = 0;
    QString m_pending;
    // Has a meaning only while m_pending is not empty.
    QTextCharFormat m_pendingFormat;
};

}   // namespace

// One object for the whole program, returned by reference: a change applies to readers created
// after it.
TRtfReadLimits &RtfReadLimits()
{
    static TRtfReadLimits limits;
    return limits;
}

bool ReadRtf(const QByteArray &Rtf, QTextDocument &Document, QString *Error, QStringList *Dropped)
{
    QString error;
    TRtfReader reader(Rtf, Document);
    const bool ok = reader.Read(error, Dropped);
    // A success clears the caller's message, so an old reason does not linger.
    if (Error) *Error = ok ? QString() : error;
    return ok;
}

namespace {

// The character properties the writer keeps: what a run changes is written as the control words of the difference.
struct TRun {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    // These defaults equal the state the reader starts with, so a document that begins with plain
    // 12-point text in the default font needs no formatting words.
    int HalfPoints = 24;
    int Color = 0;
    int Background = 0;
    QTextCharFormat::VerticalAlignment VAlign = QTextCharFormat::AlignNormal;
    int Font = 0;
};

// Writes one document as RTF. The index functions both look up and add table entries: the first
// pass of Write fills the tables through them, and the second finds the same numbers again.
class TRtfWriter {
public:
    explicit TRtfWriter(const QTextDocument &Document) : m_doc(Document) {}

    QByteArray Write()
    {
        // Entry 0 is the document's default font, the one \deff0 names and fontIndex returns for a
        // run without a family.
        m_fonts.append(familyOf(m_doc.defaultFont().families().value(0, m_doc.defaultFont().family())));
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                // The results are not needed here; the calls are made to enter the font and the
                // colours before the tables are written.
                fontIndex(f);
                colorIndex(f);
                backgroundIndex(f);
            }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1026{\\fonttbl";
        // Each entry carries \fcharset204, which the reader maps to code page 1251, the one escape
        // uses for its \'hh bytes.
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 " + escape(m_fonts[i]) + ";}";
        // The semicolon right after the word is the empty entry 0, so the colours that follow
        // count from 1, as tableIndex does.
        out += "}\r\n{\\colortbl ;";
        for (const QColor &c : std::as_const(m_colors))
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                QByteArray::number(c.blue()) + ';';
        out += "}\r\n\\viewkind4\\uc1";
        // Follows the properties last written and carries across paragraphs, as \pard resets no
        // character properties.
        TRun cur;
        bool first = true;
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            // Written between paragraphs and not after the last: two paragraphs give one \par, and
            // reading them back adds no empty third.
            if (!first) out += "\\par\r\n";
            first = false;
            // \pard first clears the alignment and bullet of the paragraph before, which would
            // otherwise go on.
            out += "\\pard" + alignWord(b.blockFormat().alignment());
            // A bulleted paragraph as the rich edit writes one: the bullet's text for readers without lists, then
            // the numbering group and the indent.
            if (isBulleted(b))
                out += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}\\fi-360\\li360";
            // Ends the last control word; a letter of the text placed directly after it would be
            // read as part of the word.
            out += ' ';
            for (auto it = b.begin(); !it.atEnd();) {
                const QTextCharFormat f = it.fragment().charFormat();
                const QString href = f.isAnchor() ? f.anchorHref() : QString();
                if (href.isEmpty()) {
                    out += textRun(cur, f, it.fragment().text());
                    ++it;
                    continue;
                }
                // Neighbouring fragments of one link make one field.
                QString url = href;
                // A quotation mark in the address would end the quoted part of the instruction.
                url.replace(u'"', QLatin1String("%22"));
                out += "{\\field{\\*\\fldinst{HYPERLINK \"" + escape(url) + "\"}}{\\fldrslt{";
                // Formatting written inside the field is lost at its closing brace, so it is
                // tracked in a copy, and cur keeps what holds after the field.
                TRun inField = cur;
                while (!it.atEnd() && it.fragment().charFormat().isAnchor() &&
                       it.fragment().charFormat().anchorHref() == href) {
                    out += textRun(inField, it.fragment().charFormat(), it.fragment().text());
                    ++it;
                }
                out += "}}}";
            }
        }
        out += "}\r\n";
        return out;
    }

private:
    static QString familyOf(const QString &name)
    {
        QString n = name;
        // A semicolon ends a name in the font table, so it cannot be part of one.
        n.remove(u';');
        return n.trimmed();
    }

    int fontIndex(const QTextCharFormat &f)
    {
        const QString family = familyOf(f.fontFamilies().toStringList().value(0));
        // Entry 0 already stands for the default font, so nothing is added.
        if (family.isEmpty()) return 0;
        const int i = int(m_fonts.indexOf(family));
        if (i >= 0) return i;
        m_fonts.append(family);
        return int(m_fonts.size()) - 1;
    }

    static bool isBulleted(const QTextBlock &b)
    {
        const QTextList *list = b.textList();
        if (!list) return false;
        const QTextListFormat::Style style = list->format().style();
        // Circles and squares are written with the same words as discs, so reading them back gives
        // discs.
        return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
            style == QTextListFormat::ListSquare;
    }

    int colorIndex(const QTextCharFormat &f)
    {
        // Without a foreground of its own the run takes entry 0, the automatic colour.
        if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush) return 0;
        return tableIndex(f.foreground().color());
    }

    int backgroundIndex(const QTextCharFormat &f)
    {
        if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush) return 0;
        return tableIndex(f.background().color());
    }

    // The colour table's entry of a colour (from 1; the entry 0 is the automatic colour), added when new.
    int tableIndex(const QColor &color)
    {
        const QColor c = color.toRgb();
        // The table holds red, green and blue alone; dropping the transparency first lets colours
        // that differ only in it share an entry.
        const QColor opaque(c.red(), c.green(), c.blue());
        const int i = int(m_colors.indexOf(opaque));
        if (i >= 0) return i + 1;
        m_colors.append(opaque);
        // The size after the append is already the number counted from 1: the first colour gives
        // 1.
        return int(m_colors.size());
    }

    static QByteArray alignWord(Qt::Alignment a)
    {
        if (a & Qt::AlignJustify) return "\\qj";
        if (a & Qt::AlignHCenter) return "\\qc";
        if (a & Qt::AlignRight) return "\\qr";
        // Left needs no word, as the \pard before it has set it.
        return QByteArray();
    }

    TRun runOf(const QTextCharFormat &f)
    {
        TRun r;
        // RTF's \b knows on and off only, so weights above Medium, such as DemiBold, count as
        // bold.
        r.Bold = f.fontWeight() > QFont::Medium;
        r.Italic = f.fontItalic();
        r.Underline = f.fontUnderline();
        // A run without a size of its own has the document's: written as its size, so a reader whose default
        // differs reads the text at the size it was shown.
        double pt = f.fontPointSize();
        // This can still be -1 for a font sized in pixels; the run then keeps the 24 half points
        // it starts with.
        if (pt <= 0) pt = m_doc.defaultFont().pointSizeF();
        // 10.5 points become 21. The upper bound is the one the reader applies to \fs.
        if (pt > 0) r.HalfPoints = std::clamp(int(std::lround(pt * 2)), 1, 3276);
        r.Color = colorIndex(f);
        r.Background = backgroundIndex(f);
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript ||
            f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            r.VAlign = f.verticalAlignment();
        r.Font = fontIndex(f);
        return r;
    }

    // The control words taking the properties from `cur` to those of f, then the text; `cur` follows.
    QByteArray textRun(TRun &cur, const QTextCharFormat &f, const QString &text)
    {
        // From a plain 12-point run to a bold one of 14 points, "Hi" is written as "\b\fs28 Hi".
        const TRun to = runOf(f);
        QByteArray words;
        if (to.Bold != cur.Bold) words += to.Bold ? "\\b" : "\\b0";
        if (to.Italic != cur.Italic) words += to.Italic ? "\\i" : "\\i0";
        if (to.Underline != cur.Underline) words += to.Underline ? "\\ul" : "\\ulnone";
        if (to.HalfPoints != cur.HalfPoints) words += "\\fs" + QByteArray::number(to.HalfPoints);
        if (to.Color != cur.Color) words += "\\cf" + QByteArray::number(to.Color);
        if (to.Background != cur.Background) words += "\\highlight" + QByteArray::number(to.Background);
        if (to.VAlign != cur.VAlign)
            words += to.VAlign == QTextCharFormat::AlignSuperScript ? "\\super"
                : to.VAlign == QTextCharFormat::AlignSubScript      ? "\\sub"
                                                                    : "\\nosupersub";
        if (to.Font != cur.Font) words += "\\f" + QByteArray::number(to.Font);
        // The space ends the last control word. Without words there is none to end, and it would
        // show up as text.
        if (!words.isEmpty()) words += ' ';
        cur = to;
        return words + escape(text);
    }

    // Text as RTF: code page 1251 where it has the character, otherwise \uN with a "?" for readers without
    // Unicode, written as \'3f (some readers lose the text after a bare "?"); objects (pictures) and control
    // characters are dropped.
    static QByteArray escape(const QString &text)
    {
        QByteArray out;
        out.reserve(text.size());
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += char(u);
            } else if (u == u'\t') {
                // The trailing space belongs to the control word, so text that follows does not
                // run into it.
                out += "\\tab ";
            } else if (u == 0x2028 || u == u'\n') {
                // U+2028 is how a QTextDocument stores a line break within a paragraph.
                out += "\\line ";
            } else if (u < 0x20 || u == 0xfffc) {
                continue;
            } else if (u < 0x80) {
                out += char(u);
            } else {
                const QByteArray b = StringToWin1251(QString(c), '\0');
                if (b.size() == 1 && b[0] != '\0') {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\'";
                    out += hex[uchar(b[0]) >> 4];
                    out += hex[uchar(b[0]) & 15];
                } else {
                    out += "\\u" + QByteArray::number(int(qint16(u))) + "\\'3f";
                }
            }
        }
        return out;
    }

    const QTextDocument &m_doc;
    QStringList m_fonts;
    QList<QColor> m_colors;
};

}   // namespace

QByteArray WriteRtf(const QTextDocument &Document)
{
    return TRtfWriter(Document).Write();
}

QString RtfToHtml(const QByteArray &Rtf, QString *Error)
{
    QTextDocument d;
    // A text the reader refuses gives an empty string, not the part read so far.
    return ReadRtf(Rtf, d, Error) ? d.toHtml() : QString();
}

QByteArray HtmlToRtf(const QString &Html)
{
    QTextDocument d;
    d.setHtml(Html);
    return WriteRtf(d);
}

QString HtmlToPlainText(const QString &Html)
{
    QTextDocument d;
    d.setHtml(Html);
    QString text = d.toPlainText();
    // toPlainText separates lines with a single line feed.
    text.replace(u'\n', QLatin1String("\r\n"));
    return text;
}

bool IsRtfText(const QByteArray &Text)
{
    // Leading white space is allowed, and parse skips it in turn. The version digit after \rtf is
    // not checked.
    return Text.trimmed().startsWith("{\\rtf");
}
