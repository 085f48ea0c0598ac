// The information file's text read and written without a document tree: one pass of QXmlStreamReader with the
// nesting counted, and the text written element by element with every character checked.
#include "base/utils/TransferInfo.h"

#include <QtCore/QHash>
#include <QtCore/QXmlStreamReader>

#include <cstdint>

namespace {

bool number(const QString &Text, qint64 Min, qint64 Max, qint64 &Value)
{
    bool ok = false;
    Value = Text.trimmed().toLongLong(&ok);
    return ok && Value >= Min && Value <= Max;
}

// Moves the fields of one entry into Record (the values the entry leaves out stay the previous entry's); the
// reason when the entry cannot be read.
QString takeEntry(const QHash<QString, QString> &Fields, TTransferRecord &Record)
{
    const auto missing = [&Fields](const char *name) {
        return QStringLiteral("Записът %1 няма елемент „%2“")
            .arg(Fields.value(QStringLiteral("Id")), QString::fromLatin1(name));
    };
    const auto invalid = [](const QString &text, const char *name) {
        return QStringLiteral("„%1“ не е валидна стойност за „%2“").arg(text, QString::fromLatin1(name));
    };
    if (!Fields.contains(QStringLiteral("Id"))) return missing("Id");
    if (!Fields.contains(QStringLiteral("FileName"))) return missing("FileName");
    Record.Id = Fields.value(QStringLiteral("Id"));
    Record.FileName = Fields.value(QStringLiteral("FileName"));
    qint64 v = 0;
    const auto checkSum = Fields.constFind(QStringLiteral("CheckSum"));
    Record.HasCheckSum = checkSum != Fields.cend();
    Record.CheckSum = 0;
    if (Record.HasCheckSum) {
        if (!number(*checkSum, INT32_MIN, INT32_MAX, v)) return invalid(*checkSum, "CheckSum");
        Record.CheckSum = qint32(v);
    }
    const auto status = Fields.constFind(QStringLiteral("Status"));
    if (status != Fields.cend()) {
        if (!number(*status, -128, 127, v)) return invalid(*status, "Status");
        Record.Status = qint8(v);
    }
    const auto error = Fields.constFind(QStringLiteral("Error"));
    if (error != Fields.cend()) Record.Error = *error;
    return QString();
}

bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
        (c >= 0x10000 && c <= 0x10FFFF);
}

// Text escaped for an element's content; characters XML cannot carry are written as \xHH / \uHHHH when
// Replace, else the result is false.
bool escape(const QString &Text, bool Replace, QString &Out)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        char32_t c = Text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            Out += Text.at(i);
            Out += Text.at(++i);
            continue;
        }
        if (QChar::isSurrogate(c) || !xmlChar(c)) {
            if (!Replace) return false;
            Out += c < 0x100 ? QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'))
                             : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            continue;
        }
        switch (c) {
        case '<':
            Out += QLatin1String("&lt;");
            break;
        case '>':
            Out += QLatin1String("&gt;");
            break;
        case '&':
            Out += QLatin1String("&amp;");
            break;
        case '\r':   // a reader would turn a bare carriage return into a line feed
            Out += QLatin1String("&#13;");
            break;
        default:
            Out += QChar(char16_t(c));
        }
    }
    return true;
}

}   // namespace

TTransferRead ReadTransferEntries(const QByteArray &Text, QList<TTransferRecord> &Items, QString &Reason)
{
    Reason.clear();
    if (Text.trimmed().isEmpty()) return TTransferRead::NoDocument;
    QXmlStreamReader r(Text);
    QList<TTransferRecord> read;
    TTransferRecord record;   // one record serves every entry: what an entry leaves out is the previous one's
    QHash<QString, QString> fields;
    QString field;       // the entry's field being read (its first element of that name only)
    bool keep = false;   // whether the text of the field is kept
    int depth = 0;       // 1: the document element, 2: an entry, 3: a field, deeper: inside a field
    bool badEntry = false;
    while (!r.atEnd() && !badEntry) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            Reason = QStringLiteral("документът обявява собствен тип (DOCTYPE)");
            return TTransferRead::NotXml;
        case QXmlStreamReader::StartElement:
            if (++depth > kTransferInfoMaxDepth) {
                Reason = QStringLiteral("елементите са вложени на повече от %1 нива").arg(kTransferInfoMaxDepth);
                return TTransferRead::NotXml;
            }
            if (depth == 2) fields.clear();
            if (depth == 3) {
                field = r.name().toString();
                keep = !fields.contains(field);
                if (keep) fields.insert(field, QString());
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2) {
                Reason = takeEntry(fields, record);
                if (!Reason.isEmpty())
                    badEntry = true;
                else
                    read.append(record);
            }
            if (depth == 3) keep = false;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth >= 3 && keep) fields[field] += r.text();
            break;
        default:
            break;
        }
    }
    if (!badEntry && r.hasError()) {
        Reason = QStringLiteral("текстът е прекъснат или неправилен (ред %2, колона %3: %1)")
                     .arg(r.errorString())
                     .arg(r.lineNumber())
                     .arg(r.columnNumber());
        return TTransferRead::NotXml;
    }
    Items.append(read);
    if (badEntry) return TTransferRead::BadEntry;
    return TTransferRead::Read;
}

bool TransferInfoText(const QList<TTransferRecord> &Items, QByteArray &Out, QString &Reason)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info>\n");
    const auto element = [&text](const char *name, const QString &value, bool replace) {
        text += QLatin1String("    <") + QLatin1String(name) + u'>';
        if (!escape(value, replace, text)) return false;
        text += QLatin1String("</") + QLatin1String(name) + QLatin1String(">\n");
        return true;
    };
    for (const TTransferRecord &r : Items) {
        text += QLatin1String("  <Table>\n");
        if (!element("Id", r.Id, false) || !element("FileName", r.FileName, false)) {
            Reason = QStringLiteral("The entry \"%1\" (file \"%2\") holds a character XML cannot carry")
                         .arg(r.Id, r.FileName);
            return false;
        }
        element("Status", QString::number(r.Status), true);
        if (r.HasCheckSum) element("CheckSum", QString::number(r.CheckSum), true);
        element("Error", r.Error, true);
        text += QLatin1String("  </Table>\n");
    }
    text += QLatin1String("</Info>\n");
    Out = text.toUtf8();
    return true;
}
