/*
 * Writes an order as one line of XML and, for sending, wraps it in Base64. Each value goes through
 * one helper that first refuses characters XML cannot carry and then drops line breaks, while the
 * stream writer does the escaping. OrderXmlBase64 builds on OrderXmlText, so both give the same
 * document or fail with the same Exception.
 */
#include "base/exchange/OrderXml.h"

#include "platform/rtl/RtlException.h"

#include <QtCore/QXmlStreamWriter>

namespace {

// Works on UTF-16 units: a high surrogate passes only together with the low one after it, and a
// lone half is refused.
void checkText(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)) continue;
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        throw Exception(QStringLiteral("Поръчката съдържа знаци, които не могат да бъдат изпратени"));
    }
}

}   // namespace

QString OrderXmlText(const TOrderXml &Order)
{
    QString out;
    QXmlStreamWriter w(&out);
    auto element = [&](const char *name, QString value) {
        checkText(value);
        // Line breaks leave the values too (the writer would keep a CR as a character reference).
        value.remove(u'\r');
        value.remove(u'\n');
        w.writeTextElement(QString::fromLatin1(name), value);
    };
    w.writeStartDocument();
    // Must precede the root element, which then carries the declaration; the elements below have
    // no prefix and so fall into the same namespace.
    w.writeDefaultNamespace(kCorvanOrderNamespace);
    w.writeStartElement(kCorvanOrderNamespace, QStringLiteral("Order"));
    w.writeStartElement(QStringLiteral("Credentials"));
    element("Username", Order.Username);
    element("Password", Order.Password);
    w.writeEndElement();
    element("ContragentOrderNo", Order.ContragentOrderNo);
    element("Comment", Order.Comment);
    // The flag decides, not the text: when set, the element is written even if empty.
    if (Order.WriteSubDocumentTypeId) element("SubDocumentTypeId", Order.SubDocumentTypeId);
    w.writeStartElement(QStringLiteral("Items"));
    for (const TOrderXmlLine &l : Order.Items) {
        w.writeStartElement(QStringLiteral("Item"));
        element("Code", l.Code);
        element("Quantity", l.Quantity);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // The writer's declaration names no encoding for a string; the text goes out as UTF-8.
    out.replace(QStringLiteral("<?xml version=\"1.0\"?>"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

QString OrderXmlBase64(const TOrderXml &Order)
{
    return QString::fromLatin1(OrderXmlText(Order).toUtf8().toBase64());
}
