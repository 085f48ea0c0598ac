/*
 * Converts between the importer's Base64 texts and XML, and reads a report document into lists of
 * name and value pairs. ReadImporterReports chains the two incoming steps: DecodeImporterBase64
 * yields the bytes, ReadImporterReportsXml parses them. Each step stops at its first fault with a
 * text in Error and fills its output only on success, so a failed call leaves the caller's Reports
 * as they were.
 */
#include "dealer/importer/ImporterPayload.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QXmlStreamReader>

namespace VostrelDMSAPI {

QString ImporterXmlToBase64(const QString &Text)
{
    return QString::fromLatin1(Text.toUtf8().toBase64());
}

bool DecodeImporterBase64(const QString &Base64, QByteArray &Bytes, QString &Error)
{
    QByteArray compact;
    compact.reserve(Base64.size());
    for (const QChar c : Base64) {
        const char16_t u = c.unicode();
        // Line breaks and blanks are dropped before the length is tested, so "QUI=" followed by a
        // line end still counts as 4 characters.
        if (u == u' ' || u == u'\r' || u == u'\n' || u == u'\t') continue;
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' ||
            u == u'/' || u == u'=';
        if (!ok) {
            Error = QStringLiteral("Отговорът на вносителя не е в Base64: съдържа знака „%1“.").arg(c);
            return false;
        }
        compact.append(char(u));
    }
    if (compact.isEmpty()) {
        Error = QStringLiteral("Отговорът на вносителя не съдържа документ.");
        return false;
    }
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // The strict decoder still takes a text without its filling; the importer always fills to a multiple of four.
    if (!decoded || compact.size() % 4 != 0) {
        Error = QStringLiteral("Отговорът на вносителя не е в Base64: дължината или запълването не са верни.");
        return false;
    }
    Bytes = *decoded;
    return true;
}

bool ReadImporterReportsXml(const QByteArray &Xml, QList<TImporterReport> &Reports, QString &Error)
{
    {
        // The decoded text serves only this check; the parser below reads the original bytes.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(Xml);
        if (utf8.hasError()) {
            Error = QStringLiteral("Документът от вносителя не е текст в UTF-8.");
            return false;
        }
    }
    QXmlStreamReader r(Xml);
    QList<TImporterReport> out;
    int depth = 0;
    bool root = false;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
        // A document type can declare entities of its own, so the whole document is refused
        // instead of being expanded.
        case QXmlStreamReader::EntityReference:
            Error = QStringLiteral("Документът от вносителя е отказан: съдържа декларация на вид документ.");
            return false;
        case QXmlStreamReader::StartElement:
            ++depth;
            // Depth 1 is the root, 2 a report, 3 one of its fields. A report with two fields runs
            // 1, 2, 3, back to 2, 3, back to 2, then 1 and 0 at the closing tags. Text nested
            // deeper is folded into its field's value.
            if (depth == 1) {
                root = true;
            } else if (depth == 2) {
                out.append(TImporterReport());
            } else if (depth == 3) {
                const QString name = r.name().toString();
                const QString value = r.readElementText(QXmlStreamReader::IncludeChildElements);
                // Leaves only the switch; a reader in error is at its end, so the loop stops and
                // the check below reports it.
                if (r.hasError()) break;
                out.last().append({name, value});
                --depth;   // readElementText stood on the field's end
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (r.hasError() || !root) {
        Error = QStringLiteral("Документът от вносителя не е XML: %1 (ред %2).")
                    .arg(root ? r.errorString() : QStringLiteral("няма елемент"))
                    .arg(r.lineNumber());
        return false;
    }
    // A root without children is valid and gives an empty list.
    Reports = std::move(out);
    return true;
}

bool ReadImporterReports(const QString &Base64, QList<TImporterReport> &Reports, QString &Error)
{
    QByteArray xml;
    if (!DecodeImporterBase64(Base64, xml, Error)) return false;
    return ReadImporterReportsXml(xml, Reports, Error);
}

}   // namespace VostrelDMSAPI
