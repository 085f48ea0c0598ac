// TReportDefinition: a print form as the server stores it. A form is a JSON document holding one or more reports;
// each report has its page, its data-connection list (the description) and its bands, and each band its
// elements. Lengths in the document are millimetres; the model keeps them so, the band engine turns them into
// the page model's inches. docs/print-forms.md describes every property.
//
// Load parses and checks a whole form and refuses it with every fault found, each as
// "form <name>: report <r>, band <b>, element <e>: what is wrong"; Save writes the model back, so a form saved
// and loaded again prints the same pages.
#pragma once

#include "platform/report/ReportPages.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <map>
#include <vector>

class TDataSet;

enum class TReportBandKind : uint8_t { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
enum class TReportElementKind : uint8_t { Text, Data, Line, Rect, Image, Barcode };

// What a data element shows: a field of a data view, a parameter, or one of the computed values.
enum class TReportExpr : uint8_t { None, Sum, Count, Page, PageNo, PageCount, Date };
// Which records a sum or count covers: the group the band closes, or the whole report.
enum class TReportScope : uint8_t { Report, Group };

struct CORVAN_REPORT_API TReportElement {
    TReportElementKind Kind = TReportElementKind::Text;
    QString Name;
    double X = 0, Y = 0, Width = 0, Height = 0;   // mm from the band's top left corner
    // Content: static text (text, barcode), a field of a data view (data, image, barcode), a parameter
    // (data, barcode) or an expression (data).
    QString Text;
    QString View;   // empty: the band's data view
    QString Field;
    QString Param;
    TReportExpr Expr = TReportExpr::None;
    TReportScope Scope = TReportScope::Report;
    QString Format;   // number ("#,##0.00") or date ("dd.mm.yyyy") mask
    // Look.
    TReportFont Font;
    TReportAlign Align = TReportAlign::Left;
    bool WordWrap = false;
    uint32_t Color = 0xff000000;
    uint32_t FillColor = 0xffffffff;
    bool Fill = false;
    double LineWidth = 0.5;   // points
    // Image: embedded bytes (PNG or JPEG); KeepAspect keeps the image's proportions inside the box.
    QByteArray Image;
    bool KeepAspect = true;
    // Barcode: the symbology's name ("code128", "ean13", "qr", ...) and whether the code's text is shown under it.
    QString Symbology;
    bool ShowText = true;
};

struct CORVAN_REPORT_API TReportBand {
    TReportBandKind Kind = TReportBandKind::Detail;
    QString Name;
    double Height = 0;   // mm
    QString View;        // detail: the data view whose records it prints (other bands: the default view)
    // Group header and footer: the field of the detail's data view whose value change opens a group.
    QString GroupField;
    bool Repeat = false;   // group header: printed again at the top of a page the group continues on
    // Detail as a label sheet: Columns labels across, each ColumnWidth wide with ColumnGap between them and
    // RowGap between rows; CopiesField, when set, is the field holding how many labels each record prints.
    int Columns = 1;
    double ColumnWidth = 0;
    double ColumnGap = 0;
    double RowGap = 0;
    QString CopiesField;
    std::vector<TReportElement> Elements;
};

struct CORVAN_REPORT_API TReportPageSetup {
    double Width = 210, Height = 297;   // mm, as held upright
    bool Landscape = false;
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    double PrintWidth() const;   // mm inside the margins, oriented
    double PageWidth() const;    // oriented
    double PageHeight() const;   // oriented
};

struct CORVAN_REPORT_API TReportDef {
    QString Name;
    QString Description;   // the data-connection list: items separated by "##", fields by ";"
    TReportPageSetup Page;
    std::vector<TReportBand> Bands;
    // The data-view names the description lists (field 0 of each item).
    QStringList DescriptionViews() const;
};

// What a report run reads: datasets by data-view name, and the report parameters (name -> text).
struct CORVAN_REPORT_API TReportData {
    std::function<TDataSet *(const QString &View)> Resolve;
    std::map<QString, QString> Params;
    QString Param(const QString &Name) const;   // exact name first, then any case; empty when not given
    // Told when a page is begun (1 for the first); false stops the run, which then outputs nothing.
    std::function<bool(int Page)> OnPage;
};

class CORVAN_REPORT_API TReportDefinition {
public:
    QString Name;
    std::vector<TReportDef> Reports;

    // Parses and checks a form; false with every fault (one a line) and the model left empty. NameHint names the
    // form in messages when the document has no name of its own (a file's name, a print form's id).
    bool Load(const QByteArray &Bytes, QString &Error, const QString &NameHint = QString());
    QByteArray Save() const;

    // Every fault of the loaded model, and, when Data is given, every data view or field its datasets lack;
    // ReportIndex limits the check to one report (-1: all of them).
    QStringList Validate(const TReportData *Data = nullptr, int ReportIndex = -1) const;
    // The faults of a form's bytes (empty: a good form).
    static QStringList Check(const QByteArray &Bytes, const QString &NameHint = QString(),
                             const TReportData *Data = nullptr);

    int IndexOf(const QString &ReportName) const;   // -1 when no report has that name (any case)

    // The label of a band or element in messages: its name, else its kind (and group field) or its number.
    static QString BandLabel(const TReportBand &Band);
    static QString ElementLabel(const TReportElement &Element, int Index);
    QString Where(int Report, int Band = -1, int Element = -1) const;
};

// The view names every report may read besides those its description lists.
CORVAN_REPORT_API const QStringList &StandardReportViews();

// Whether Mask is a number mask (FormatFloat) or a date mask (FormatDateTime); neither for an unknown mask.
enum class TReportFormatKind : uint8_t { Unknown, Number, Date };
CORVAN_REPORT_API TReportFormatKind ReportFormatKind(const QString &Mask);
