// Drawing report pages with Qt's painting: the one routine every graphic output (preview, printer, PDF) uses.
#pragma once

#include "platform/report/ReportPages.h"

class QPainter;

// Draws Page into Target (device coordinates of the painter), scaled so the page's width and height fill it.
CORVAN_REPORT_API void PaintReportPage(QPainter &Painter, const TReportPage &Page, const QRectF &Target);
