// PDF files as report pages: each page of the file becomes a page of the engine's page model holding one picture
// of it, at the file's page size, so the engine's page view shows it and its printers print it like any report.
// The pages are drawn by poppler.
#pragma once

#include "platform/report/ReportPages.h"

namespace PdfPages {
// The resolution the pages are drawn at (dots per inch): sharp enough for labels and waybills on paper.
constexpr double DefaultDpi = 150.0;
// A file above this size is refused (a PDF of the couriers is a few pages; a bigger one is no such document).
constexpr qint64 MaxFileSize = 64ll * 1024 * 1024;
// The most pages read.
constexpr int MaxPages = 500;

// Reads the file's pages into Doc (its title the file's name). False with a message naming the file and what is
// wrong (missing, unreadable, too big, no PDF, password-protected, no pages, too many pages); Doc is then untouched.
CORVAN_REPORT_API bool Load(const QString &FileName, TReportDocument &Doc, QString *Error = nullptr,
                            double Dpi = DefaultDpi);
}   // namespace PdfPages
