// TBaseReport: the page-drawing object a report's print handler writes with. It keeps a cursor (the current line
// and its position), a font, tab stops and margins in inches, and writes into the pages of a TReportDocument:
// NewLine moves one line of the current font down and starts a new page when the bottom margin is reached,
// PrintTab writes into the next tab cell, footers are drawn on the page they are printed on.
#pragma once

#include "platform/report/ReportPages.h"
#include "platform/rtl/Object.h"

#include <functional>
#include <memory>

enum class TTabJustify : uint8_t { Left, Center, Right };

class CORVAN_REPORT_API TBaseReport : public TObject {
public:
    explicit TBaseReport(TReportDocument &Target, double PageWidth = 8.27, double PageHeight = 11.69);
    ~TBaseReport() override;

    // Page geometry and margins (inches).
    double PageWidth() const;
    double PageHeight() const;
    void SetMargins(double Left, double Top, double Right, double Bottom);
    void SetBottomMargin(double Inches);
    void SetLeftMargin(double Inches);
    void SetRightMargin(double Inches);

    // The current font; every new line keeps it until it is set again.
    void SetFont(const QString &Name, double Size);
    TReportFont &Font();

    // Lines: LineNum is the current line on the page (1 for the first); NewPage starts a page.
    void NewLine();
    void NewPage();
    int LineNum() const;
    int CurrentPage() const;
    double YPos() const;   // inches from the page top to the current line's baseline area

    // Text on the current line.
    void PrintLeft(const QString &Text, double X);
    void PrintCenter(const QString &Text, double X);
    void PrintRight(const QString &Text, double X);

    // Tab cells of the current line: SetTab adds a cell at X (inches) of Width, with its text justified inside,
    // a margin in hundredths of an inch on each side, the box lines Lines draws (1 left, 2 right, 4 top,
    // 8 bottom; 15 all four) and a grey shade in percent (0 none). PrintTab writes the next cell; NewLine starts
    // at the first cell again.
    void ClearTabs();
    void SetTab(double X, TTabJustify Justify, double Width, double Margin, int Lines, int Shade);
    void PrintTab(const QString &Text);

    // Footers drawn at the page's bottom margin, left or right aligned.
    void PrintFooter(const QString &Text, TTabJustify Justify);

    // Free drawing on the current page (inches).
    void TextAt(const QRectF &Box, const QString &Text, TReportAlign Align = TReportAlign::Left);
    void LineAt(double X1, double Y1, double X2, double Y2, double Width = 0.5);
    void RectAt(const QRectF &Box, double LineWidth = 0.5);
    void ImageAt(const QRectF &Box, const QByteArray &Image);

    // A report stopped by the user (the status window's Cancel) ends at its next line or page: NewLine and NewPage
    // raise EAbort from then on.
    void Abort();
    bool Aborted() const;

    // Called with the page's number (1 for the first) whenever a page is begun (the report system's status).
    std::function<void(int Page)> OnPageStart;

    TReportDocument &Document();

private:
    struct TState;
    std::unique_ptr<TState> d;
    TReportPage &page();
    void addText(const QRectF &Box, const QString &Text, TReportAlign Align);
};
