// The poppler tools the report tests read PDF files with (poppler-utils): a PDF's text, fonts and page count.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The standard output of a program run with Args (empty when it cannot be run or fails).
inline QString RunTool(const QString &Program, const QStringList &Args)
{
    QProcess p;
    p.start(Program, Args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF laid out as on its pages; pages are separated by form feeds.
inline QString PdfText(const QString &File)
{
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), File, QStringLiteral("-")});
}

// The font table of `pdffonts`: one line per font after the two heading lines.
inline QStringList PdfFonts(const QString &File)
{
    return RunTool(QStringLiteral("pdffonts"), {File}).split(u'\n', Qt::SkipEmptyParts).mid(2);
}

inline int PdfPageCount(const QString &File)
{
    for (const QString &line : RunTool(QStringLiteral("pdfinfo"), {File}).split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}
