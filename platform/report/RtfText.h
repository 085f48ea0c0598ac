// Rich text files (RTF) of the system's texts (the changes log, descriptions kept as rich text): read into a Qt
// text document and written back. The subset handled and what is dropped is described in docs/rtf.md.
//
// The header includes no Qt Gui header, so screens can convert texts without the renderer's headers: the HTML forms
// below are what the rich edit control shows (platform/ui/RichEdit.h).
#pragma once

#include "platform/report/ReportExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QTextDocument;

// Reads an RTF text into the document (its old content replaced). False, with the reason in Error when given,
// for a text that is not RTF or is malformed beyond reading; the document then holds what was read. Dropped, when
// given, receives what the reading left out (unknown control words, pictures and objects, binary data), a line
// each, whether the text was read whole or not.
CORVAN_REPORT_API bool ReadRtf(const QByteArray &Rtf, QTextDocument &Document, QString *Error = nullptr,
                               QStringList *Dropped = nullptr);
// Writes the document as RTF (ANSI code page 1251, every character outside it as \uN).
CORVAN_REPORT_API QByteArray WriteRtf(const QTextDocument &Document);

// The same through HTML: the HTML of the document an RTF text gives (empty text and the reason in Error when
// it cannot be read), and the RTF of an HTML text.
CORVAN_REPORT_API QString RtfToHtml(const QByteArray &Rtf, QString *Error = nullptr);
CORVAN_REPORT_API QByteArray HtmlToRtf(const QString &Html);
// The reader's limits: a text beyond them is refused with a reason rather than exhausting the stack or the
// memory. Process-wide; tests lower them.
struct TRtfReadLimits {
    int MaxDepth = 200;                      // nested groups
    qsizetype MaxBytes = 16 * 1024 * 1024;   // the RTF text
    int MaxParagraphs = 200000;
};
CORVAN_REPORT_API TRtfReadLimits &RtfReadLimits();

// The plain text of an HTML text, its lines joined with CR LF (as a memo's text is).
CORVAN_REPORT_API QString HtmlToPlainText(const QString &Html);
// True when the text starts as an RTF text does ("{\rtf").
CORVAN_REPORT_API bool IsRtfText(const QByteArray &Text);
