// The band engine: runs one report of a print form over datasets and parameters into report pages.
//
// Bands are placed top to bottom: the page header on every page, then the title (first page), the groups and
// detail records of the detail's data view, the summary, and the page footer at the bottom of every page. A band
// that does not fit starts a new page (the page footer keeps its room); a group header marked "repeat" is printed
// again at the top of each page its group continues on. Sums and counts are exact decimal sums, rounded as their
// format says; "n/N" and the totals of bands printed before their records are filled in once the pages are laid
// out. A run that meets a fault (a missing data view or field, an image that cannot be read, a code that cannot
// be printed) stops with a message naming the form, report, band and element, and outputs nothing.
#pragma once

#include "platform/report/ReportDefinition.h"

// Runs report ReportIndex of Def; false with the fault and Out untouched. The pages are appended to Out.Pages
// (Out.Title is set to the report's name when it is empty).
CORVAN_REPORT_API bool RunReport(const TReportDefinition &Def, int ReportIndex, const TReportData &Data,
                                 TReportDocument &Out, QString &Error);
