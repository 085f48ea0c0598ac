/*
 * Turns the raw bytes of a tab-separated file into checked text rows. Parse drives the rest: it
 * decodes the bytes, evens out line ends, splits each line and checks its first three columns. It
 * stops at the first bad line, and nothing is kept between calls.
 */
#include "inventory/warehousecheck/AllocationImport.h"

#include "platform/rtl/CodePages.h"

#include <QtCore/QStringDecoder>

#include <cmath>

namespace AllocationImport {

// Parse caps a row at this list's size and checks columns 0 to 2 by index, so order and length
// both matter.
const QStringList &ColumnFields()
{
    static const QStringList fields = {QStringLiteral("Item_Id"),        QStringLiteral("DocumentQuantity"),
                                       QStringLiteral("DocumentType"),   QStringLiteral("DocumentNo"),
                                       QStringLiteral("ContragentName"), QStringLiteral("BusinessGroup_Id"),
                                       QStringLiteral("Comment")};
    return fields;
}

QString DecodeText(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b = b.mid(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(b);
    // The error flag is meaningful only once the decoded text has been built, hence the check
    // after the conversion.
    if (!utf8.hasError()) return text;
    return Win1251ToString(b);
}

QStringList SplitLine(const QString &line)
{
    QStringList out;
    for (const QString &raw : line.split(u'\t')) {
        QString v = raw;
        // The length test keeps a lone quotation mark from counting as both opening and closing
        // one.
        if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) {
            v = v.mid(1, v.size() - 2);
            v.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        }
        out << v;
    }
    return out;
}

TResult Parse(const QByteArray &bytes)
{
    TResult r;
    QString text = AllocationImport::DecodeText(bytes);
    // Pairs go first; otherwise each CRLF would become two line ends and shift the line numbers.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    const int columns = ColumnFields().size();
    for (int i = 1; i < lines.size(); ++i) {
        // Trimming also removes tabs, so a row of bare tabs is skipped, not refused; skipped lines
        // still count in lineNo.
        if (lines[i].trimmed().isEmpty()) continue;
        QStringList values = SplitLine(lines[i]);
        while (values.size() > columns) values.removeLast();
        auto refuse = [&](const QString &why) {
            r.lines.clear();
            r.failedLine = i;
            r.error = why;
        };
        if (values.value(0).trimmed().isEmpty()) {
            refuse(QStringLiteral("няма артикул"));
            return r;
        }
        if (values.size() > 1) {
            bool ok = false;
            QString q = values[1].trimmed();
            q.replace(u',', u'.');
            // "nan" and "inf" read as numbers too: no quantity.
            if (!q.isEmpty()) {
                const double d = q.toDouble(&ok);
                ok = ok && std::isfinite(d);
            }
            // An empty quantity passes and stays empty text.
            if (!q.isEmpty() && !ok) {
                refuse(QStringLiteral("количеството \"%1\" не е число").arg(values[1]));
                return r;
            }
            values[1] = q;
        }
        if (values.size() > 2 && !values[2].trimmed().isEmpty()) {
            bool ok = false;
            const int kind = values[2].trimmed().toInt(&ok);
            if (!ok || kind < 0 || kind > 5) {
                refuse(QStringLiteral("видът на документа \"%1\" не е от 0 до 5").arg(values[2]));
                return r;
            }
            values[2] = values[2].trimmed();
        }
        r.lines.append({i, values});
    }
    return r;
}

}   // namespace AllocationImport
