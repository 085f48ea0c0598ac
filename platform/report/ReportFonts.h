// Fonts of report pages: the family a report names, or the installed one drawn in its place, and the QFont of a
// report font at a given number of device units per point. Needs a QGuiApplication (the font database).
#pragma once

#include "platform/report/ReportPages.h"

#include <QtGui/QFont>

// The family itself when it is installed; else DejaVu Sans Mono for a fixed-pitch name (Courier, ... Mono,
// Consolas, Lucida Console), DejaVu Sans for every other.
CORVAN_REPORT_API QString ReportFontFamily(const QString &Name);
CORVAN_REPORT_API QFont ReportQFont(const TReportFont &Font, double UnitsPerPoint);
