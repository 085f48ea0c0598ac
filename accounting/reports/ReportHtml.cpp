#include "accounting/reports/ReportHtml.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QtCore/QHash>
#include <QtCore/QStringConverter>

namespace reports {

namespace {

bool isText(TFieldType t)
{
    return t == TFieldType::ftString || t == TFieldType::ftWideString || t == TFieldType::ftFixedChar ||
        t == TFieldType::ftFixedWideChar || t == TFieldType::ftMemo || t == TFieldType::ftWideMemo;
}

bool flag(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() && f->AsInteger() == 1;
}

// Windows-1251 bytes; a character the code page lacks becomes its character reference.
QByteArray cp1251(const QString &text)
{
    static const QHash<char16_t, char> upper = [] {
        QHash<char16_t, char> table;
        QStringDecoder dec("windows-1251");
        for (int b = 0x80; b <= 0xff; ++b) {
            const char byte = char(b);
            const QString c = dec.decode(QByteArray(&byte, 1));
            if (c.size() == 1 && c[0] != QChar::ReplacementCharacter) table.insert(c[0].unicode(), byte);
        }
        return table;
    }();
    QByteArray out;
    out.reserve(text.size());
    const QList<uint> codes = text.toUcs4();
    for (uint code : codes) {
        if (code < 0x80) {
            out += char(code);
            continue;
        }
        const auto it = code <= 0xffff ? upper.constFind(char16_t(code)) : upper.cend();
        if (it != upper.cend())
            out += *it;
        else
            out += "&#" + QByteArray::number(code) + ';';
    }
    return out;
}

}   // namespace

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
    QStringList lines;
    lines << QStringLiteral(
        "<head> <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"> </head> ");
    lines << HtmlEscaped(Header.Company) + QStringLiteral("<Br>");
    if (!Header.Object.trimmed().isEmpty())
        lines << QStringLiteral("Обект : ") + HtmlEscaped(Header.Object) + QStringLiteral("<Br>");
    lines << QStringLiteral("Справка : ") + HtmlEscaped(Header.Report) + QStringLiteral("<Br>");
    lines << QStringLiteral("Начална дата : ") + HtmlEscaped(Header.StartDate) + QStringLiteral("<Br>");
    lines << QStringLiteral("Крайна дата : ") + HtmlEscaped(Header.EndDate) + QStringLiteral("<Br><Br>");
    lines << QStringLiteral("<table border=\"1\">");
    QList<TField *> columns;
    if (Rows && Rows->Active())
        for (int i = 0; i < Rows->FieldCount(); ++i)
            if (Rows->Fields()[i]->Visible()) columns << Rows->Fields()[i];
    QString title = QStringLiteral("<tr>");
    for (TField *f : columns)
        title += QStringLiteral("<th>") + HtmlEscaped(f->DisplayLabel()) + QStringLiteral("</th>");
    lines << title + QStringLiteral("</tr>");
    if (Rows && Rows->Active()) {
        for (Rows->First(); !Rows->Eof(); Rows->Next()) {
            const bool b = flag(Rows, "Bold"), i = flag(Rows, "Italic"), u = flag(Rows, "Underline");
            QString row = QStringLiteral("<tr>");
            for (TField *f : columns) {
                QString cell = HtmlEscaped(f->DisplayText());
                if (b) cell = QStringLiteral("<b>") + cell + QStringLiteral("</b>");
                if (i) cell = QStringLiteral("<i>") + cell + QStringLiteral("</i>");
                if (u) cell = QStringLiteral("<u>") + cell + QStringLiteral("</u>");
                row += (isText(f->DataType()) ? QStringLiteral("<td align=\"left\">")
                                              : QStringLiteral("<td align=\"right\">")) +
                    cell + QStringLiteral("</td>");
            }
            lines << row + QStringLiteral("</tr>");
        }
        Rows->First();
    }
    lines << QStringLiteral("</table>");
    return cp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

}   // namespace reports
