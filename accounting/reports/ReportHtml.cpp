/*
 * Builds a report page from a dataset in one pass, as a single Unicode string held in memory.
 * ReportHtml picks the visible fields first, then walks the records from the first to the end,
 * sending header, caption and cell texts through HtmlEscaped. Only the finished string goes
 * through cp1251, which turns it into bytes. Walking moves the dataset's own cursor, so a caller's
 * position in it is lost.
 */
#include "accounting/reports/ReportHtml.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QtCore/QStringConverter>

namespace reports {

namespace {

// Decides the cell alignment: the types listed here go left, whatever else a field holds (numbers,
// dates) goes right.
bool isText(TFieldType t)
{
    return t == TFieldType::ftString || t == TFieldType::ftWideString || t == TFieldType::ftFixedChar ||
        t == TFieldType::ftFixedWideChar || t == TFieldType::ftMemo || t == TFieldType::ftWideMemo;
}

// Windows-1251 bytes; a character the code page lacks becomes its character reference.
QByteArray cp1251(const QString &text)
{
    // The byte of every UTF-16 unit the code page has above ASCII (0: none).
    static const QByteArray upper = [] {
        // Indexed by UTF-16 unit, hence 0x10000 entries; built once, on the first call. Byte 0xC0
        // decodes to U+0410, so table[0x0410] holds 0xC0.
        QByteArray table(0x10000, '\0');
        QStringDecoder dec("windows-1251");
        for (int b = 0x80; b <= 0xff; ++b) {
            const char byte = char(b);
            const QString c = dec.decode(QByteArray(&byte, 1));
            // A byte the code page leaves undefined gets no entry.
            if (c.size() == 1 && c[0] != QChar::ReplacementCharacter) table[c[0].unicode()] = byte;
        }
        return table;
    }();
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = chars[i].unicode();
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        // Zero can mean "not in the code page" because U+0000 has already left through the ASCII
        // branch.
        if (const char b = upper.at(u)) {
            out += b;
            continue;
        }
        char32_t code = u;
        // A surrogate pair is one character and must give one reference: D83D DE00 becomes
        // &#128512;. The ++i consumes the low half, which would otherwise be written a second
        // time.
        if (QChar::isHighSurrogate(u) && i + 1 < n && chars[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(u, chars[++i].unicode());
        out += "&#" + QByteArray::number(uint(code)) + ';';
    }
    return out;
}

}   // namespace

// Works character by character, so the "&" of an entity just written is not escaped again.
QString HtmlEscaped(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (QChar c : Text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray ReportHtml(TDataSet *Rows, const THtmlHeader &Header)
{
    const QLatin1String crlf("\r\n");
    QString page;
    page += QStringLiteral(
        "<head> <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"> </head> ");
    page += crlf + HtmlEscaped(Header.Company) + QStringLiteral("<Br>");
    // A blank object drops its line entirely, while the other header lines appear even when empty.
    if (!Header.Object.trimmed().isEmpty())
        page += crlf + QStringLiteral("Обект : ") + HtmlEscaped(Header.Object) + QStringLiteral("<Br>");
    page += crlf + QStringLiteral("Справка : ") + HtmlEscaped(Header.Report) + QStringLiteral("<Br>");
    page += crlf + QStringLiteral("Начална дата : ") + HtmlEscaped(Header.StartDate) + QStringLiteral("<Br>");
    page += crlf + QStringLiteral("Крайна дата : ") + HtmlEscaped(Header.EndDate) + QStringLiteral("<Br><Br>");
    page += crlf + QStringLiteral("<table border=\"1\">");
    QList<TField *> columns;
    QList<bool> left;
    // Without an open dataset both lists stay empty and the page still closes properly, with an
    // empty heading row.
    if (Rows && Rows->Active())
        for (TField *f : Rows->Fields())
            if (f->Visible()) {
                columns << f;
                left << isText(f->DataType());
            }
    page += crlf + QStringLiteral("<tr>");
    for (TField *f : columns) page += QStringLiteral("<th>") + HtmlEscaped(f->DisplayLabel()) + QStringLiteral("</th>");
    page += QStringLiteral("</tr>");
    if (Rows && Rows->Active()) {
        // Looked up by name rather than among the columns, so hidden style fields still take
        // effect. A missing or null one counts as off.
        TField *bold = Rows->FindField(QStringLiteral("Bold")), *italic = Rows->FindField(QStringLiteral("Italic")),
               *underline = Rows->FindField(QStringLiteral("Underline"));
        auto on = [](TField *f) { return f && !f->IsNull() && f->AsInteger() == 1; };
        const QLatin1String leftCell("<td align=\"left\">"), rightCell("<td align=\"right\">"), end("</td>");
        for (Rows->First(); !Rows->Eof(); Rows->Next()) {
            const bool b = on(bold), i = on(italic), u = on(underline);
            page += crlf + QLatin1String("<tr>");
            for (int c = 0; c < columns.size(); ++c) {
                page += left[c] ? leftCell : rightCell;
                if (u) page += QLatin1String("<u>");
                if (i) page += QLatin1String("<i>");
                if (b) page += QLatin1String("<b>");
                page += HtmlEscaped(columns[c]->DisplayText());
                if (b) page += QLatin1String("</b>");
                if (i) page += QLatin1String("</i>");
                if (u) page += QLatin1String("</u>");
                page += end;
            }
            page += QLatin1String("</tr>");
        }
        Rows->First();
    }
    page += crlf + QStringLiteral("</table>") + crlf;
    // Encoding comes after escaping: the other way round, a reference such as &#8804; would turn
    // into &amp;#8804; and show as plain text.
    return cp1251(page);
}

}   // namespace reports
