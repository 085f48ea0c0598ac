#include "platform/report/RtfText.h"

#include <QtGui/QTextDocument>

// The reader and writer are being written; until then every text is refused.
bool ReadRtf(const QByteArray &, QTextDocument &Document, QString *Error)
{
    Document.clear();
    if (Error) *Error = QStringLiteral("RTF is not supported yet");
    return false;
}

QByteArray WriteRtf(const QTextDocument &)
{
    return QByteArray();
}

QString RtfToHtml(const QByteArray &Rtf, QString *Error)
{
    QTextDocument d;
    return ReadRtf(Rtf, d, Error) ? d.toHtml() : QString();
}

QByteArray HtmlToRtf(const QString &Html)
{
    QTextDocument d;
    d.setHtml(Html);
    return WriteRtf(d);
}

bool IsRtfText(const QByteArray &Text)
{
    return Text.trimmed().startsWith("{\\rtf");
}
