/*
 * Turns line-oriented print calls into positioned items on the pages of a caller's report
 * document, with all measures in inches. A cursor (line top, line number, next tab) and the
 * current font live in one shared state; the print calls read them to build a box, while the calls
 * that take explicit coordinates skip the cursor. Each item goes through one page accessor, which
 * creates the page on first use and runs the page-start callback for page one. Only starting a new
 * line or page moves the cursor down or resets it, and these are also the calls that stop an
 * aborted report.
 */
#include "platform/report/ReportBase.h"

#include "platform/rtl/RtlException.h"

#include <algorithm>
#include <cmath>

// The cursor: the current line is a band from lineTop down by the line height of the font it was begun with;
// text of the line is drawn in that band. A page is made only when something is drawn on it (or NewPage passes
// over it), so a report that draws nothing has no pages.
namespace {

// A line is 1.2 times the font's size, the usual leading of a printed line.
constexpr double kLineFactor = 1.2;
constexpr double kBoxLineWidth = 0.5;   // points

// Points become inches at 72 to the inch, so a 10-point font gives 10 * 1.2 / 72 = 0.167. The
// floor keeps the height positive even when a zero or negative size was set through Font().
double lineHeightOf(const TReportFont &Font)
{
    return std::max(0.01, Font.Size) * kLineFactor / 72.0;
}

struct TTab {
    double X = 0;
    TTabJustify Justify = TTabJustify::Left;
    double Width = 0;
    double Margin = 0;   // inches
    int Lines = 0;
    int Shade = 0;
};

TReportAlign alignOf(TTabJustify J)
{
    switch (J) {
    case TTabJustify::Center:
        return TReportAlign::Center;
    case TTabJustify::Right:
        return TReportAlign::Right;
    case TTabJustify::Left:
        break;
    }
    return TReportAlign::Left;
}

// NaN and infinities are turned away before they reach the cursor or an item's box; setters that
// get one keep their previous value.
bool usable(double V)
{
    return std::isfinite(V);
}

}   // namespace

struct TBaseReport::TState {
    // Not owned: the document passed to the constructor must outlive the report.
    TReportDocument *doc = nullptr;
    double pageWidth = 8.27;
    double pageHeight = 11.69;
    double left = 0.5, top = 0.5, right = 0.5, bottom = 0.5;
    TReportFont font;
    int page = 0;            // pages begun (0: none yet)
    bool pageMade = false;   // the current page exists in the document
    int lineNum = 1;
    double lineTop = 0.5;
    std::vector<TTab> tabs;
    // Index of the tab the next PrintTab uses; it returns to 0 with each new line or page.
    size_t nextTab = 0;
    bool aborted = false;
};

TBaseReport::TBaseReport(TReportDocument &Target, double PageWidth, double PageHeight) : d(std::make_unique<TState>())
{
    d->doc = &Target;
    if (usable(PageWidth) && PageWidth > 0) d->pageWidth = PageWidth;
    if (usable(PageHeight) && PageHeight > 0) d->pageHeight = PageHeight;
    d->lineTop = d->top;
}

TBaseReport::~TBaseReport() = default;

double TBaseReport::PageWidth() const
{
    return d->pageWidth;
}

double TBaseReport::PageHeight() const
{
    return d->pageHeight;
}

void TBaseReport::SetMargins(double Left, double Top, double Right, double Bottom)
{
    SetLeftMargin(Left);
    SetRightMargin(Right);
    SetBottomMargin(Bottom);
    if (usable(Top) && Top >= 0) {
        // A top margin set on a page nothing was written to yet moves its first line too.
        if (d->lineNum == 1 && !d->pageMade) d->lineTop = Top;
        d->top = Top;
    }
}

void TBaseReport::SetBottomMargin(double Inches)
{
    if (usable(Inches) && Inches >= 0) d->bottom = Inches;
}

void TBaseReport::SetLeftMargin(double Inches)
{
    if (usable(Inches) && Inches >= 0) d->left = Inches;
}

void TBaseReport::SetRightMargin(double Inches)
{
    if (usable(Inches) && Inches >= 0) d->right = Inches;
}

void TBaseReport::SetFont(const QString &Name, double Size)
{
    d->font.Name = Name;
    if (usable(Size) && Size > 0) d->font.Size = Size;
}

TReportFont &TBaseReport::Font()
{
    return d->font;
}

// The page being written, made in the document when first needed.
TReportPage &TBaseReport::page()
{
    // The number is set before the callback runs, so drawing inside OnPageStart comes back here
    // without starting page one again.
    if (d->page == 0) {
        d->page = 1;
        if (OnPageStart) OnPageStart(1);
    }
    // Tested after the callback, because anything drawn there has already made the page.
    if (!d->pageMade) {
        TReportPage p;
        p.Width = d->pageWidth;
        p.Height = d->pageHeight;
        d->doc->Pages.push_back(std::move(p));
        d->pageMade = true;
    }
    // The current page is taken to be the last in the document, so nothing else may append pages
    // while a report is being written.
    return d->doc->Pages.back();
}

void TBaseReport::NewLine()
{
    if (d->aborted) throw EAbort(QStringLiteral("Справката е прекратена"));
    // The step uses the font in force now, so a size changed in mid-line changes how far the
    // cursor moves.
    d->lineTop += lineHeightOf(d->font);
    ++d->lineNum;
    d->nextTab = 0;
    // Breaks as soon as the next line would not fit, before anything is printed on it. With the
    // default page the limit is 11.69 - 0.5 = 11.19, so 64 lines of 10 points fit from 0.5 down.
    // The small tolerance keeps a line that fits exactly from being pushed over by rounding.
    if (d->lineTop + lineHeightOf(d->font) > d->pageHeight - d->bottom + 1e-9) NewPage();
}

void TBaseReport::NewPage()
{
    if (d->aborted) throw EAbort(QStringLiteral("Справката е прекратена"));
    // The page being left exists even when nothing was written on it.
    if (!d->pageMade) page();
    ++d->page;
    d->pageMade = false;
    d->lineNum = 1;
    d->lineTop = d->top;
    d->nextTab = 0;
    // Called last, with the cursor already at the top margin, so a heading printed by the callback
    // lands on the new page.
    if (OnPageStart) OnPageStart(d->page);
}

int TBaseReport::LineNum() const
{
    return d->lineNum;
}

int TBaseReport::CurrentPage() const
{
    return std::max(1, d->page);
}

// Gives the bottom of the current line, not its top.
double TBaseReport::YPos() const
{
    return d->lineTop + lineHeightOf(d->font);
}

// Empty text returns before page() is called, so it does not bring a page into being.
void TBaseReport::addText(const QRectF &Box, const QString &Text, TReportAlign Align)
{
    if (Text.isEmpty() || !usable(Box.x()) || !usable(Box.y()) || !usable(Box.width()) || !usable(Box.height())) return;
    TPageItem item;
    item.Kind = TPageItemKind::Text;
    item.Box = Box;
    item.Text = Text;
    item.Font = d->font;
    item.Align = Align;
    page().Items.push_back(std::move(item));
}

void TBaseReport::PrintLeft(const QString &Text, double X)
{
    const double h = lineHeightOf(d->font);
    addText(QRectF(X, d->lineTop, std::max(0.0, d->pageWidth - X), h), Text, TReportAlign::Left);
}

void TBaseReport::PrintCenter(const QString &Text, double X)
{
    const double h = lineHeightOf(d->font);
    // The box reaches equally far on both sides of X and stops at the nearer page edge: X = 2 on a
    // page 8.27 wide gives a box from 0 to 4.
    const double half = std::max(0.0, std::min(X, d->pageWidth - X));
    addText(QRectF(X - half, d->lineTop, 2 * half, h), Text, TReportAlign::Center);
}

void TBaseReport::PrintRight(const QString &Text, double X)
{
    const double h = lineHeightOf(d->font);
    addText(QRectF(0, d->lineTop, std::max(0.0, X), h), Text, TReportAlign::Right);
}

void TBaseReport::ClearTabs()
{
    d->tabs.clear();
    d->nextTab = 0;
}

// Tabs are used in the order they are set, not sorted by X. A tab with an unusable number is not
// added, so later cells move up one place.
void TBaseReport::SetTab(double X, TTabJustify Justify, double Width, double Margin, int Lines, int Shade)
{
    if (!usable(X) || !usable(Width) || !usable(Margin)) return;
    TTab tab;
    tab.X = X;
    tab.Justify = Justify;
    tab.Width = std::max(0.0, Width);
    // Margin comes in hundredths of an inch (5 becomes 0.05) and is held to half the width, so the
    // text box never gets a negative width.
    tab.Margin = std::clamp(Margin / 100.0, 0.0, tab.Width / 2);
    tab.Lines = Lines & 15;
    tab.Shade = std::clamp(Shade, 0, 100);
    d->tabs.push_back(tab);
}

void TBaseReport::PrintTab(const QString &Text)
{
    // A cell beyond the last tab has no place on the line: it is left out.
    if (d->nextTab >= d->tabs.size()) return;
    // The tab is used up even when Text is empty, which lets a blank cell keep its shade and
    // lines.
    const TTab &tab = d->tabs[d->nextTab++];
    const double h = lineHeightOf(d->font);
    const QRectF cell(tab.X, d->lineTop, tab.Width, h);
    TReportPage &target = page();
    if (tab.Shade > 0) {
        TPageItem shade;
        shade.Kind = TPageItemKind::Rect;
        shade.Box = cell;
        shade.Fill = true;
        // Shade is a percentage of black: 20 gives 255 - 51 = 204, a light grey.
        const int grey = 255 - tab.Shade * 255 / 100;
        shade.FillColor = 0xff000000u | uint32_t(grey) << 16 | uint32_t(grey) << 8 | uint32_t(grey);
        shade.LineWidth = 0;
        target.Items.push_back(shade);
    }
    addText(cell.adjusted(tab.Margin, 0, -tab.Margin, 0), Text, alignOf(tab.Justify));
    const QPointF tl = cell.topLeft(), tr = cell.topRight(), bl = cell.bottomLeft(), br = cell.bottomRight();
    const struct {
        int bit;
        QPointF a, b;
    } sides[] = {{1, tl, bl}, {2, tr, br}, {4, tl, tr}, {8, bl, br}};
    // Bits of Lines choose the sides: 1 left, 2 right, 4 top, 8 bottom; 15 draws the full box.
    // They are added after the shade and the text.
    for (const auto &side : sides)
        if (tab.Lines & side.bit) LineAt(side.a.x(), side.a.y(), side.b.x(), side.b.y(), kBoxLineWidth);
}

// Fills the last line height above the bottom margin, between the side margins, and leaves the
// cursor where it was.
void TBaseReport::PrintFooter(const QString &Text, TTabJustify Justify)
{
    const double h = lineHeightOf(d->font);
    const QRectF box(d->left, d->pageHeight - d->bottom - h, std::max(0.0, d->pageWidth - d->left - d->right), h);
    addText(box, Text, alignOf(Justify));
}

void TBaseReport::TextAt(const QRectF &Box, const QString &Text, TReportAlign Align)
{
    addText(Box, Text, Align);
}

void TBaseReport::LineAt(double X1, double Y1, double X2, double Y2, double Width)
{
    if (!usable(X1) || !usable(Y1) || !usable(X2) || !usable(Y2) || !usable(Width)) return;
    TPageItem item;
    item.Kind = TPageItemKind::Line;
    // The corners are kept as given, so a line running up or to the left has a negative height or
    // width here.
    item.Box = QRectF(QPointF(X1, Y1), QPointF(X2, Y2));
    item.LineWidth = std::max(0.0, Width);
    page().Items.push_back(std::move(item));
}

void TBaseReport::RectAt(const QRectF &Box, double LineWidth)
{
    if (!usable(Box.x()) || !usable(Box.y()) || !usable(Box.width()) || !usable(Box.height()) || !usable(LineWidth))
        return;
    TPageItem item;
    item.Kind = TPageItemKind::Rect;
    item.Box = Box;
    item.LineWidth = std::max(0.0, LineWidth);
    page().Items.push_back(std::move(item));
}

void TBaseReport::ImageAt(const QRectF &Box, const QByteArray &Image)
{
    if (Image.isEmpty() || !usable(Box.x()) || !usable(Box.y()) || !usable(Box.width()) || !usable(Box.height()))
        return;
    TPageItem item;
    item.Kind = TPageItemKind::Image;
    item.Box = Box;
    item.Image = Image;
    page().Items.push_back(std::move(item));
}

// Only sets the flag; the next NewLine or NewPage throws EAbort. Items already drawn stay in the
// document.
void TBaseReport::Abort()
{
    d->aborted = true;
}

bool TBaseReport::Aborted() const
{
    return d->aborted;
}

TReportDocument &TBaseReport::Document()
{
    return *d->doc;
}
