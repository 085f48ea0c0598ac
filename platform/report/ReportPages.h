// The report engine's page model: what a report run produces and every output (preview, printer, PDF, text,
// snapshot file) reads. A page is a list of drawn items placed in inches from the page's top left corner; the
// items are already laid out, so an output only draws them.
//
// This header needs QtCore only, so the screen model can hold documents without painting them.
#pragma once

#include "platform/report/ReportExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <vector>

// A font as the report names it; the painter substitutes an installed family for one that is missing.
struct CORVAN_REPORT_API TReportFont {
    QString Name = QStringLiteral("DejaVu Sans");
    double Size = 10.0;   // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TReportFont &) const = default;
};

enum class TPageItemKind : uint8_t { Text, Line, Rect, Image };

// Horizontal placement of a text inside its box.
enum class TReportAlign : uint8_t { Left, Center, Right };

// One drawn item. Box is in inches from the page's top left corner.
//   Text:  Text drawn with Font and Color inside Box (clipped to it), aligned by Align, vertically centred when
//          the box is taller than a line; WordWrap breaks it over several lines inside the box.
//   Line:  from Box.topLeft() to Box.bottomRight(), LineWidth points wide, in Color.
//   Rect:  the box's frame (LineWidth points, Color; none when LineWidth is 0), filled with FillColor when Fill.
//   Image: Image (PNG, BMP or JPEG bytes) scaled into Box, keeping its aspect ratio when KeepAspect.
struct CORVAN_REPORT_API TPageItem {
    TPageItemKind Kind = TPageItemKind::Text;
    QRectF Box;
    QString Text;
    TReportFont Font;
    TReportAlign Align = TReportAlign::Left;
    bool WordWrap = false;
    uint32_t Color = 0xff000000;       // ARGB
    uint32_t FillColor = 0xffffffff;   // ARGB
    bool Fill = false;
    double LineWidth = 0.5;   // points
    QByteArray Image;
    bool KeepAspect = true;
};

struct CORVAN_REPORT_API TReportPage {
    double Width = 8.27;     // inches (A4 portrait)
    double Height = 11.69;   // inches
    std::vector<TPageItem> Items;
};

enum class TReportDuplex : uint8_t { Default = 0, On = 1, Off = 2 };

// A whole report: its pages and the print-job settings that travel with it.
struct CORVAN_REPORT_API TReportDocument {
    QString Title;
    std::vector<TReportPage> Pages;
    uint16_t Copies = 1;
    bool Collate = true;
    TReportDuplex Duplex = TReportDuplex::Default;
};

// The snapshot file (".ndr"): a report's pages saved for a later preview or print. Its header keeps the print-job
// settings at fixed byte offsets, so a preview can change them in the stream itself before it prints:
//   offset 53: collate (1 byte, 0 or 1); offset 54: duplex (1 byte: 1 on, 0 off; any other value the printer's
//   default); offsets 55-56: copies (16-bit little-endian).
namespace ReportSnapshot {
constexpr int CollateOffset = 53;
constexpr int DuplexOffset = 54;
constexpr int CopiesOffset = 55;
// The file extension and the save dialog's filter entry of snapshot files.
CORVAN_REPORT_API QString Extension();   // "ndr"
CORVAN_REPORT_API QByteArray Save(const TReportDocument &Doc);
// False with a message naming what is wrong when Bytes are no snapshot (or a damaged one); Doc is then untouched.
CORVAN_REPORT_API bool Load(const QByteArray &Bytes, TReportDocument &Doc, QString *Error = nullptr);
}   // namespace ReportSnapshot
