/*
 * Lays a banded report out as pages of positioned items while walking the detail dataset from
 * first to last record. RunReport validates the definition and hands it to an Engine, whose run
 * resolves bands and fields, then prints title, groups, details and summary down a vertical
 * position, starting a new page when a band does not fit. Texts not known yet, such as sums and
 * page totals, are placed empty and filled in later through their page and item index. Sums are
 * kept as scaled integers, not doubles. The caller's document receives pages only when the whole
 * run succeeded.
 */
#include "platform/report/ReportBands.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportBarcode.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtGui/QImage>

#include <cmath>
#include <memory>

namespace {

constexpr double kMmPerInch = 25.4;
// Slack for comparing heights in inches: converted millimetres add up with tiny errors, and
// without it a band that fits exactly could be pushed to the next page.
constexpr double kEps = 1e-9;
// The finest scale parseDecimal hands out; further decimals are rounded away so that the mantissa
// keeps room for large totals.
constexpr int kMaxScale = 18;
constexpr int kMaxCopies = 10000;   // labels one record may print

// The definition measures in millimetres while the engine places in inches, so a length from the
// definition goes through here before it meets a page coordinate.
double in(double mm)
{
    return mm / kMmPerInch;
}

// An exact decimal: Mant / 10^Scale.
struct Decimal {
    // The sign lives in the mantissa: -12.5 is Mant -125 with Scale 1. One value has several
    // forms, as 125/1 and 1250/2 are equal, so scales must be aligned before mantissas are added.
    __int128 Mant = 0;
    int Scale = 0;
};

// Needs n of at most 38, since 10^39 no longer fits a signed 128-bit integer; a zero or negative n
// gives 1.
__int128 pow10(int n)
{
    __int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The mantissas a sum keeps exactly: below 10^37 in magnitude (37 digits), so adding two never overflows.
const __int128 kMantLimit = pow10(37);

__int128 magnitude(__int128 m)
{
    return m < 0 ? -m : m;
}

// False (a unchanged) when the mantissa at the finer scale would leave the exact range.
bool align(Decimal &a, int scale)
{
    // Scales are only ever raised, which loses nothing; a value already as fine or finer is left
    // alone.
    if (a.Scale >= scale) return true;
    const int up = scale - a.Scale;
    // The limit is divided instead of the mantissa multiplied, so the test itself cannot overflow.
    // Moving 12.5 (125 at scale 1) to scale 3 multiplies by 100 and gives 12500. Zero passes at
    // any step up to 37, having no digits to lose.
    if (up > 37 || (a.Mant != 0 && magnitude(a.Mant) >= kMantLimit / pow10(up))) return false;
    a.Mant *= pow10(up);
    a.Scale = scale;
    return true;
}

// False (acc unchanged) when the sum leaves the exact range.
bool addTo(Decimal &acc, Decimal v)
{
    // Works on copies and assigns at the end, which keeps acc whole on failure. Adding 0.1 and
    // 0.25 aligns both to scale 2, so 10 + 25 gives 35, that is 0.35.
    Decimal a = acc;
    const int s = std::max(a.Scale, v.Scale);
    if (!align(a, s) || !align(v, s)) return false;
    a.Mant += v.Mant;
    if (magnitude(a.Mant) >= kMantLimit) return false;
    acc = a;
    return true;
}

// Parses a plain decimal text ("-12.5", "3e-05", "1.25E+3"); false when it is none.
bool parseDecimal(const QString &text, Decimal &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    int i = 0;
    bool neg = false;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
        neg = t.at(0) == QLatin1Char('-');
        ++i;
    }
    __int128 mant = 0;
    int scale = 0, digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit()) {
            // Leading zeros do not use up the 36 digits, because counting starts once the mantissa
            // is not zero. Past 36 digits a further decimal is dropped without raising the scale,
            // while a further integer digit fails, as dropping it would change the magnitude.
            if (digits < 36) {
                mant = mant * 10 + c.digitValue();
                if (mant != 0) ++digits;
                if (point) ++scale;
            } else if (!point) {
                return false;   // too large to sum exactly
            }
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            // Comma and point both serve as the decimal mark, but only one may occur: "1,234.5"
            // stops at the second mark and is refused below as unread text.
            point = true;
        } else {
            break;
        }
    }
    int exp = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        bool ok = false;
        exp = t.mid(i + 1).toInt(&ok);
        if (!ok) return false;
        i = int(t.size());
    }
    // The whole text must have been used, so a trailing unit or letter makes it no number.
    if (i != t.size()) return false;
    if (exp > 400 || exp < -400) return false;   // no exact sum reaches that far
    // The exponent just moves the point: "3e-05" becomes 3 at scale 5, and "1.25E+3" becomes 125
    // at scale -1, which the next loop turns into 1250 at scale 0.
    scale -= exp;
    while (scale < 0) {
        if (mant >= kMantLimit / 10) return false;   // beyond the exact range
        mant *= 10;
        ++scale;
    }
    while (scale > kMaxScale) {   // beyond what a sum keeps: round half away from zero
        const bool up = mant % 10 >= 5;
        mant = mant / 10 + (up ? 1 : 0);
        --scale;
    }
    out.Mant = neg ? -mant : mant;
    out.Scale = scale;
    return true;
}

// Reads a field as an exact decimal by the route that loses least for its type. NULL reads as zero
// and succeeds, so it adds nothing to a sum and does not stop the report. False means that the
// value is not finite, is no plain number or is out of range.
bool fieldDecimal(const TField *f, Decimal &out)
{
    out = Decimal();
    if (f->IsNull()) return true;
    const Variant v = f->Value();
    // The raw currency integer counts ten-thousandths, so 12.5 arrives as 125000 at scale 4
    // without passing through a double.
    if (v.VarType() == varCurrency) {
        out.Mant = v.ToCurrency().raw;
        out.Scale = 4;
        return true;
    }
    if (v.IsOrdinal() || v.IsBool()) {
        out.Mant = v.ToInt64();
        return true;
    }
    if (v.IsStr()) return parseDecimal(v.ToString(), out);
    const double d = v.ToDouble();
    if (!std::isfinite(d)) return false;
    // The shortest text that reads back as the same double is the decimal the value was written as.
    return parseDecimal(QString::number(d, 'g', QLocale::FloatingPointShortest), out);
}

// Decimal places of a number mask's first section (digits after the point).
int maskDecimals(const QString &mask)
{
    int decimals = 0;
    bool after = false;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        // Quoted text in a mask is literal, so a point or zero inside it must not count as a
        // decimal place; a quote that is never closed ends the scan.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = mask.indexOf(c, i + 1);
            if (end < 0) break;
            i = end;
            continue;
        }
        // A semicolon ends the first section and an E starts the exponent, whose zeros are no
        // decimals: "0.00;-0.000" gives 2.
        if (c == QLatin1Char(';') || c == QLatin1Char('E') || c == QLatin1Char('e')) break;
        if (c == QLatin1Char('.'))
            after = true;
        else if (after && (c == QLatin1Char('0') || c == QLatin1Char('#')))
            ++decimals;
    }
    return decimals;
}

// The sum rounded half away from zero to Decimals places, as text ("-12.50" for 2), with "." as the point.
QString decimalText(Decimal v, int decimals)
{
    if (v.Scale > decimals) {
        // The magnitude is rounded and the sign put back, which makes halves go away from zero on
        // both sides: -12.345 to 2 places leaves 1234 with rest 5 of 10, so it becomes -12.35.
        const __int128 p = pow10(v.Scale - decimals);
        const bool neg = v.Mant < 0;
        __int128 m = neg ? -v.Mant : v.Mant;
        const __int128 rest = m % p;
        m /= p;
        if (rest * 2 >= p) ++m;
        v.Mant = neg ? -m : m;
        v.Scale = decimals;
    }
    // The sign is taken again after rounding, so -0.004 at 2 places comes out as "0.00" and not
    // "-0.00".
    const bool neg = v.Mant < 0;
    __int128 m = neg ? -v.Mant : v.Mant;
    QString digits;
    // A do loop, so that zero still yields one digit. The padding after it guarantees a digit
    // before the point: 5 at scale 2 becomes "005" and then "0.05".
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m > 0);
    while (digits.size() <= v.Scale) digits.prepend(QLatin1Char('0'));
    if (v.Scale > 0) digits.insert(digits.size() - v.Scale, QLatin1Char('.'));
    if (decimals > v.Scale)   // the places the value lacks, as written zeros (no scaling that could overflow)
        digits += (v.Scale > 0 ? QString() : QStringLiteral(".")) + QString(decimals - v.Scale, QLatin1Char('0'));
    return (neg ? QStringLiteral("-") : QString()) + digits;
}

// Takes the text of decimalText rather than a Decimal, so rounding is settled in decimal before
// the mask formatter sees a double. An empty mask gives the plain number form.
QString formatNumberText(const QString &decimal, const QString &mask)
{
    // The text already holds the value rounded to the mask's places, so the double it reads as formats exactly.
    const double d = decimal.toDouble();
    return mask.isEmpty() ? FloatToStr(d) : FormatFloat(mask, d);
}

// Running total and record count of one scope. Assigning a fresh Accum is how closeSlots starts
// the next group from zero.
struct Accum {
    Decimal Sum;
    qint64 Count = 0;
};

// A sum or count element: its field and the accumulator of the scope it runs over.
struct SumSlot {
    // Points into the report definition, which therefore has to stay unchanged while the engine
    // runs.
    const TReportElement *Element = nullptr;
    TField *Field = nullptr;   // null for a count
    int Level = -1;            // group level, -1 for the whole report
    Accum Value;
    // Items printed before the scope closed, filled in when it does.
    std::vector<std::pair<size_t, size_t>> Pending;
};

// One nesting level of grouping. Levels are stored in the order of their header bands, outermost
// first, and an index of -1 means the level has no such band.
struct GroupLevel {
    int HeaderBand = -1;
    int FooterBand = -1;
    TField *Field = nullptr;
    // The group value as text when the group was opened; run compares the next record with it to
    // find where the group ends.
    QString Key;
};

// One run of one report. Positions, sums and pages build up in the members and are not reset, so
// an Engine is built for a single call of run. It holds references to the definition and the data,
// which must outlive it.
class Engine {
public:
    Engine(const TReportDefinition &def, int ri, const TReportData &data)
        : m_def(def), m_ri(ri), m_rep(def.Reports[size_t(ri)]), m_data(data)
    {}

    bool run(TReportDocument &out, QString &error);

private:
    // Stores the message with its place in the definition and returns false, so a caller can leave
    // with "return fail(...)". A later call replaces the message; run copies it to the caller.
    bool fail(int band, int element, const QString &what)
    {
        m_error = m_def.Where(m_ri, band, element) + what;
        return false;
    }

    TDataSet *view(const QString &name) const
    {
        return name.isEmpty() || !m_data.Resolve ? nullptr : m_data.Resolve(name);
    }
    // The nearest name wins: the element's own view, then its band's, then that of the detail
    // band.
    QString elementView(const TReportBand &b, const TReportElement &e) const
    {
        if (!e.View.isEmpty()) return e.View;
        if (!b.View.isEmpty()) return b.View;
        return m_detail >= 0 ? m_rep.Bands[size_t(m_detail)].View : QString();
    }

    bool prepare();
    void startPage();
    bool finishPage();
    bool newPage(int repeatLevels);
    bool printBand(int band, int repeatLevels);
    bool closeSlots(int level);
    bool ensureRoom(double h, int repeatLevels);
    bool placeBand(int band, double x, double y);
    bool placeElement(int band, int ei, double x, double y);
    void addText(const TReportElement &e, const QRectF &box, const QString &text);
    bool closeLevels(int from);
    bool openLevels(int from);
    bool detailCell();
    void finishRow();

    const TReportDefinition &m_def;
    int m_ri;
    const TReportDef &m_rep;
    const TReportData &m_data;
    QString m_error;
    TReportDocument m_doc;

    // Band indexes found by prepare; -1 means the report has no such band and the step that would
    // print it is skipped.
    int m_title = -1, m_pageHeader = -1, m_pageFooter = -1, m_detail = -1, m_summary = -1;
    std::vector<GroupLevel> m_levels;
    int m_open = 0;          // group levels open now
    bool m_inData = false;   // between the first group or detail and the summary
    // Null when the report has no detail band; the record loop is then skipped and only the page
    // bands, title and summary remain.
    TDataSet *m_detailSet = nullptr;
    // Null prints one copy for each record.
    TField *m_copies = nullptr;

    // Page geometry in inches. m_limit is the lowest edge a flowing band may reach, above the
    // bottom margin and the page footer.
    double m_pageW = 0, m_pageH = 0, m_left = 0, m_top = 0, m_limit = 0, m_printW = 0;
    double m_y = 0;
    double m_contentTop = 0;   // where the bands of a page start below its header
    int m_col = 0;             // label column of the current row

    // Per band and element: the field an element reads, resolved once.
    std::vector<std::vector<TField *>> m_fields;
    std::vector<std::vector<int>> m_slotOf;   // element -> sum slot, -1 for none
    std::vector<SumSlot> m_slots;
    std::vector<std::pair<size_t, size_t>> m_pageCount;   // items that show the page count
    // Runs parallel to m_pageCount: entry i is the element behind item i and decides between the
    // forms "3/12" and "12".
    std::vector<const TReportElement *> m_pageCountEl;
    // Finished PNGs by symbology, text flag and code, so a code repeated on many labels is
    // rendered once while the cache has room.
    QHash<QString, QByteArray> m_barcodes;
    // Whether given picture bytes could be decoded, so that a picture repeated in many records is
    // checked once while the cache has room.
    QHash<QByteArray, bool> m_images;
};

// Resolves what the run needs before the first page exists: band indexes, page geometry, group
// levels, the field behind each element and the sum slots. Datasets must already be open. A
// missing view or field ends the run here with a message naming its place.
bool Engine::prepare()
{
    const TReportPageSetup &pg = m_rep.Page;
    m_pageW = in(pg.PageWidth());
    m_pageH = in(pg.PageHeight());
    m_left = in(pg.MarginLeft);
    m_top = in(pg.MarginTop);
    m_printW = in(pg.PrintWidth());
    for (int bi = 0; bi < int(m_rep.Bands.size()); ++bi) {
        switch (m_rep.Bands[size_t(bi)].Kind) {
        case TReportBandKind::Title:
            m_title = bi;
            break;
        case TReportBandKind::PageHeader:
            m_pageHeader = bi;
            break;
        case TReportBandKind::PageFooter:
            m_pageFooter = bi;
            break;
        case TReportBandKind::Detail:
            m_detail = bi;
            break;
        case TReportBandKind::Summary:
            m_summary = bi;
            break;
        case TReportBandKind::GroupHeader: {
            GroupLevel g;
            g.HeaderBand = bi;
            m_levels.push_back(g);
            break;
        }
        default:
            break;
        }
    }
    // Computed after the band loop because the page footer may stand anywhere in the list and its
    // height has to be known.
    m_limit = m_pageH - in(pg.MarginBottom) - (m_pageFooter >= 0 ? in(m_rep.Bands[size_t(m_pageFooter)].Height) : 0);
    if (m_detail >= 0) {
        const TReportBand &d = m_rep.Bands[size_t(m_detail)];
        m_detailSet = view(d.View);
        if (!m_detailSet || !m_detailSet->Active())
            return fail(m_detail, -1,
                        QStringLiteral("no open dataset is connected to the data view \"%1\"").arg(d.View));
        if (!d.CopiesField.isEmpty()) m_copies = m_detailSet->FindField(d.CopiesField);
        for (GroupLevel &g : m_levels) {
            const TReportBand &h = m_rep.Bands[size_t(g.HeaderBand)];
            g.Field = m_detailSet->FindField(h.GroupField);
            if (!g.Field)
                return fail(g.HeaderBand, -1,
                            QStringLiteral("the data view \"%1\" has no field \"%2\"").arg(d.View, h.GroupField));
            for (int bi = 0; bi < int(m_rep.Bands.size()); ++bi) {
                const TReportBand &f = m_rep.Bands[size_t(bi)];
                // A footer belongs to the header that groups by the same field, whatever the
                // letter case; the position of the footer band plays no part.
                if (f.Kind == TReportBandKind::GroupFooter &&
                    f.GroupField.compare(h.GroupField, Qt::CaseInsensitive) == 0)
                    g.FooterBand = bi;
            }
        }
    }
    m_fields.resize(m_rep.Bands.size());
    m_slotOf.resize(m_rep.Bands.size());
    for (int bi = 0; bi < int(m_rep.Bands.size()); ++bi) {
        const TReportBand &b = m_rep.Bands[size_t(bi)];
        // The group this band opens or closes, or -1 for other bands. A group-scoped sum in a band
        // that is neither a group's header nor its footer therefore runs over the whole report.
        int level = -1;
        for (int l = 0; l < int(m_levels.size()); ++l)
            if (m_levels[size_t(l)].HeaderBand == bi || m_levels[size_t(l)].FooterBand == bi) level = l;
        // Both tables get one entry for each element, so placeElement can index them without
        // checks; nullptr and -1 stand for "none".
        m_fields[size_t(bi)].assign(b.Elements.size(), nullptr);
        m_slotOf[size_t(bi)].assign(b.Elements.size(), -1);
        for (int ei = 0; ei < int(b.Elements.size()); ++ei) {
            const TReportElement &e = b.Elements[size_t(ei)];
            const bool sum = e.Expr == TReportExpr::Sum || e.Expr == TReportExpr::Count;
            if (!e.Field.isEmpty() || (e.Kind == TReportElementKind::Data && sum)) {
                const QString v = sum ? m_rep.Bands[size_t(std::max(m_detail, 0))].View : elementView(b, e);
                // A sum or count runs over the detail records, so its field is looked up in the
                // detail dataset even if the element or its band names another view.
                TDataSet *ds = sum ? m_detailSet : view(v);
                if (sum && m_detail < 0) return fail(bi, ei, QStringLiteral("a sum or count needs a detail band"));
                if (!ds || !ds->Active())
                    return fail(bi, ei, QStringLiteral("no open dataset is connected to the data view \"%1\"").arg(v));
                TField *f = e.Field.isEmpty() ? nullptr : ds->FindField(e.Field);
                if (!e.Field.isEmpty() && !f)
                    return fail(bi, ei, QStringLiteral("the data view \"%1\" has no field \"%2\"").arg(v, e.Field));
                m_fields[size_t(bi)][size_t(ei)] = f;
            }
            if (e.Kind == TReportElementKind::Data && sum) {
                SumSlot s;
                s.Element = &e;
                // A count keeps no field, so it counts records, NULL values included.
                s.Field = e.Expr == TReportExpr::Sum ? m_fields[size_t(bi)][size_t(ei)] : nullptr;
                s.Level = e.Scope == TReportScope::Group ? level : -1;
                m_slotOf[size_t(bi)][size_t(ei)] = int(m_slots.size());
                m_slots.push_back(s);
            }
        }
    }
    return true;
}

// Adds an element's text to the current page, with its background if it has one. The background
// goes in first, so the text is the page's last item; placeElement relies on that when it notes
// the item's index.
void Engine::addText(const TReportElement &e, const QRectF &box, const QString &text)
{
    TReportPage &page = m_doc.Pages.back();
    if (e.Fill) {
        TPageItem bg;
        bg.Kind = TPageItemKind::Rect;
        bg.Box = box;
        bg.Fill = true;
        bg.FillColor = e.FillColor;
        bg.LineWidth = 0;
        page.Items.push_back(bg);
    }
    TPageItem it;
    it.Kind = TPageItemKind::Text;
    it.Box = box;
    it.Text = text;
    it.Font = e.Font;
    it.Align = e.Align;
    it.WordWrap = e.WordWrap;
    it.Color = e.Color;
    page.Items.push_back(std::move(it));
}

// The printed form of a plain field; a missing field or NULL gives an empty text. With a number
// mask the value is rounded as a decimal first: 1.005 is stored as a double slightly below that,
// yet prints as 1.01 under "0.00".
QString fieldText(const TField *f, const QString &format)
{
    if (!f || f->IsNull()) return QString();
    switch (ReportFormatKind(format)) {
    case TReportFormatKind::Number: {
        Decimal d;
        // Values that do not fit an exact decimal fall through to formatting the double directly.
        if (fieldDecimal(f, d)) return formatNumberText(decimalText(d, std::max(maskDecimals(format), 0) + 0), format);
        return FormatFloat(format, f->AsFloat());
    }
    case TReportFormatKind::Date:
        return FormatDateTime(format, f->AsDateTime());
    default:
        return f->DisplayText();
    }
}

// Adds one element to the last page, with x and y as the band's top left corner in inches. Field
// values come from the record the cursor stands on now, so callers must position the dataset
// first.
bool Engine::placeElement(int bi, int ei, double x, double y)
{
    const TReportBand &b = m_rep.Bands[size_t(bi)];
    const TReportElement &e = b.Elements[size_t(ei)];
    TField *field = m_fields[size_t(bi)][size_t(ei)];
    const QRectF box(x + in(e.X), y + in(e.Y), in(e.Width), in(e.Height));
    TReportPage &page = m_doc.Pages.back();
    switch (e.Kind) {
    case TReportElementKind::Text:
        addText(e, box, e.Text);
        break;
    case TReportElementKind::Data: {
        const int slot = m_slotOf[size_t(bi)][size_t(ei)];
        if (slot >= 0) {
            // The total is not known until its scope closes, so an empty text holds the place and
            // its address is noted for closeSlots. Indexes are kept, not pointers, because the
            // page and item vectors still grow. This also lets a group header show the total of
            // the records below it.
            addText(e, box, QString());
            m_slots[size_t(slot)].Pending.emplace_back(m_doc.Pages.size() - 1, page.Items.size() - 1);
        } else if (!e.Param.isEmpty()) {
            addText(e, box, m_data.Param(e.Param));
        } else if (e.Expr == TReportExpr::Page || e.Expr == TReportExpr::PageCount) {
            addText(e, box, QString());
            // The number of pages is known only at the end of the run, which fills this item in.
            m_pageCount.emplace_back(m_doc.Pages.size() - 1, page.Items.size() - 1);
            m_pageCountEl.push_back(&e);
        } else if (e.Expr == TReportExpr::PageNo) {
            // The page being laid out is the last one, so the size of the list is its number,
            // starting from 1.
            const int n = int(m_doc.Pages.size());
            addText(e, box, e.Format.isEmpty() ? QString::number(n) : FormatFloat(e.Format, n));
        } else if (e.Expr == TReportExpr::Date) {
            addText(e, box, FormatDateTime(e.Format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : e.Format, Date()));
        } else {
            addText(e, box, fieldText(field, e.Format));
        }
        break;
    }
    case TReportElementKind::Line: {
        TPageItem it;
        it.Kind = TPageItemKind::Line;
        it.Box = QRectF(box.topLeft(), QPointF(box.left() + in(e.Width), box.top() + in(e.Height)));
        it.LineWidth = e.LineWidth;
        it.Color = e.Color;
        page.Items.push_back(it);
        break;
    }
    case TReportElementKind::Rect: {
        TPageItem it;
        it.Kind = TPageItemKind::Rect;
        it.Box = box;
        it.LineWidth = e.LineWidth;
        it.Color = e.Color;
        it.Fill = e.Fill;
        it.FillColor = e.FillColor;
        page.Items.push_back(it);
        break;
    }
    case TReportElementKind::Image: {
        QByteArray bytes = field ? field->AsBytes() : e.Image;
        if (field) {
            if (field->IsNull()) break;   // a record without a picture prints none
            auto known = m_images.constFind(bytes);
            bool ok;
            if (known != m_images.constEnd()) {
                ok = *known;
            } else {
                QImage img;
                ok = img.loadFromData(bytes) && !img.isNull();
                // The cache stops growing at 1000 entries; pictures after that are decoded again
                // each time, which costs time but not memory.
                if (m_images.size() < 1000) m_images.insert(bytes, ok);
            }
            if (!ok)
                return fail(bi, ei,
                            QStringLiteral("the image in the field \"%1\" cannot be read (record %2)")
                                .arg(e.Field)
                                .arg(field->DataSet()->RecNo()));
        }
        TPageItem it;
        it.Kind = TPageItemKind::Image;
        it.Box = box;
        it.Image = std::move(bytes);
        it.KeepAspect = e.KeepAspect;
        page.Items.push_back(std::move(it));
        break;
    }
    case TReportElementKind::Barcode: {
        // A field comes first, then a parameter, then the fixed text of the element.
        const QString code = field ? field->AsString() : (!e.Param.isEmpty() ? m_data.Param(e.Param) : e.Text);
        if (code.isEmpty()) break;   // nothing to encode: no code printed
        TBarcodeKind kind = TBarcodeKind::Code128;
        if (!BarcodeKindFromName(e.Symbology, kind))
            return fail(bi, ei, QStringLiteral("unknown symbology \"%1\"").arg(e.Symbology));
        // The flag for the printed text belongs to the key, since the same code with and without
        // it gives two pictures. The separator keeps the symbology's name apart from what follows.
        const QString key =
            e.Symbology + QLatin1Char('\x1f') + (e.ShowText ? QLatin1Char('1') : QLatin1Char('0')) + code;
        QByteArray png = m_barcodes.value(key);
        if (png.isEmpty()) {
            QString err;
            if (!RenderBarcode(kind, code, e.ShowText, png, err))
                return fail(bi, ei, QStringLiteral("the code \"%1\" cannot be printed: %2").arg(code, err));
            if (m_barcodes.size() < 1000) m_barcodes.insert(key, png);
        }
        TPageItem it;
        it.Kind = TPageItemKind::Image;
        it.Box = box;
        it.Image = std::move(png);
        // The square matrix codes keep their proportions, while the linear codes may stretch to
        // fill the box.
        it.KeepAspect = kind == TBarcodeKind::Qr || kind == TBarcodeKind::DataMatrix;
        page.Items.push_back(std::move(it));
        break;
    }
    }
    return true;
}

bool Engine::placeBand(int bi, double x, double y)
{
    const TReportBand &b = m_rep.Bands[size_t(bi)];
    for (int ei = 0; ei < int(b.Elements.size()); ++ei)
        if (!placeElement(bi, ei, x, y)) return false;
    return true;
}

// Starts a blank page at the top margin and first label column. It prints nothing; newPage adds
// the headers.
void Engine::startPage()
{
    TReportPage page;
    page.Width = m_pageW;
    page.Height = m_pageH;
    m_doc.Pages.push_back(std::move(page));
    m_y = m_top;
    m_col = 0;
}

// Puts the page footer at its fixed place above the bottom margin, wherever the bands ended. It
// writes to the last page, so it must run before startPage adds the next one; run calls it for the
// final page.
bool Engine::finishPage()
{
    if (m_pageFooter < 0 || m_doc.Pages.empty()) return true;
    const double h = in(m_rep.Bands[size_t(m_pageFooter)].Height);
    return placeBand(m_pageFooter, m_left, m_pageH - in(m_rep.Page.MarginBottom) - h);
}

// Closes the current page, if there is one, and opens the next with the page header and the
// repeated headers of the outermost repeatLevels groups.
bool Engine::newPage(int repeatLevels)
{
    if (!m_doc.Pages.empty() && !finishPage()) return false;
    startPage();
    // Called with the number of the page just begun; a false answer ends the run with an error, so
    // no pages reach the caller.
    if (m_data.OnPage && !m_data.OnPage(int(m_doc.Pages.size())))
        return fail(-1, -1, QStringLiteral("the run was stopped"));
    if (m_pageHeader >= 0) {
        if (!placeBand(m_pageHeader, m_left, m_y)) return false;
        m_y += in(m_rep.Bands[size_t(m_pageHeader)].Height);
    }
    for (int l = 0; l < repeatLevels && l < int(m_levels.size()); ++l) {
        const int hb = m_levels[size_t(l)].HeaderBand;
        // Only headers marked to repeat come back on a new page.
        if (!m_rep.Bands[size_t(hb)].Repeat) continue;
        if (!placeBand(hb, m_left, m_y)) return false;
        m_y += in(m_rep.Bands[size_t(hb)].Height);
    }
    // ensureRoom takes a position still at this height to mean that the page has no bands yet.
    m_contentTop = m_y;
    return true;
}

bool Engine::ensureRoom(double h, int repeatLevels)
{
    // A band taller than an empty page's room is placed anyway (and clipped by the page) rather than looping.
    if (m_y + h <= m_limit + kEps || m_y <= m_contentTop + kEps) return true;
    return newPage(repeatLevels);
}

// Prints a full-width band and moves down by its height. If it needs a new page, the headers of
// the outermost repeatLevels groups are repeated above it.
bool Engine::printBand(int bi, int repeatLevels)
{
    const double h = in(m_rep.Bands[size_t(bi)].Height);
    if (!ensureRoom(h, repeatLevels) || !placeBand(bi, m_left, m_y)) return false;
    m_y += h;
    return true;
}

// Prints the current record into the next label cell, filling a row from left to right before
// moving down.
bool Engine::detailCell()
{
    const TReportBand &d = m_rep.Bands[size_t(m_detail)];
    const double h = in(d.Height);
    // Room is checked only at the start of a row: its cells share one top edge, so a page break in
    // the middle would tear the row apart.
    if (m_col == 0 && !ensureRoom(h, m_open)) return false;
    // With columns 60 mm wide and a gap of 5 mm, the third cell starts 130 mm right of the margin.
    const double x = m_left + (d.Columns > 1 ? m_col * in(d.ColumnWidth + d.ColumnGap) : 0);
    if (!placeBand(m_detail, x, m_y)) return false;
    if (++m_col >= d.Columns) {
        m_col = 0;
        m_y += h + in(d.RowGap);
    }
    return true;
}

// Moves below a row of labels that is only partly filled, so that the next band does not print
// over it. After a full row m_col is 0 already and nothing happens.
void Engine::finishRow()
{
    if (m_col == 0 || m_detail < 0) return;
    const TReportBand &d = m_rep.Bands[size_t(m_detail)];
    m_y += in(d.Height) + in(d.RowGap);
    m_col = 0;
}

// The digits a number mask writes exactly: the formatting reads the value as a double.
constexpr int kMaskDigits = 15;

// The text of a sum or count; false when a sum to be written with a mask has more significant digits, at the
// mask's places, than the mask writes exactly (it would print another figure).
bool slotText(const SumSlot &s, QString &text)
{
    const QString &fmt = s.Element->Format;
    if (s.Element->Expr == TReportExpr::Count) {
        text = fmt.isEmpty() ? QString::number(s.Value.Count) : FormatFloat(fmt, double(s.Value.Count));
        return true;
    }
    if (fmt.isEmpty()) {
        text = decimalText(s.Value.Sum, s.Value.Sum.Scale);
        // Only decimals are trimmed, "12.500" to "12.5" and "12.00" to "12"; a whole number such
        // as "100" keeps its zeros.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        }
        return true;
    }
    const QString exact = decimalText(s.Value.Sum, maskDecimals(fmt));
    // Significant digits: from the first digit that is not 0 to the last one that is not 0.
    qsizetype first = -1, last = -1, point = exact.indexOf(QLatin1Char('.'));
    for (qsizetype i = 0; i < exact.size(); ++i)
        if (exact.at(i).isDigit() && exact.at(i) != QLatin1Char('0')) {
            if (first < 0) first = i;
            last = i;
        }
    // The point is subtracted only when it lies between the two digits: "-1200.50" runs from the 1
    // to the 5 over six characters, so it has 5 significant digits, and "12000.00" has 2.
    const qsizetype digits = first < 0 ? 0 : last - first + 1 - (point > first && point < last ? 1 : 0);
    if (digits > kMaskDigits) return false;
    text = formatNumberText(exact, fmt);
    return true;
}

// Ends the scope of one level: writes the total into the items waiting for it, then clears the
// slots for the next group. Level -1 is the whole report. Bands showing the total must be printed
// before this call, or they would wait for the next scope.
bool Engine::closeSlots(int level)
{
    for (SumSlot &s : m_slots) {
        if (s.Level != level) continue;
        QString text;
        if (!slotText(s, text)) {
            // The slot knows its element only by address, so the band and element numbers for the
            // message are searched for here.
            for (int bi = 0; bi < int(m_rep.Bands.size()); ++bi)
                for (int ei = 0; ei < int(m_rep.Bands[size_t(bi)].Elements.size()); ++ei)
                    if (&m_rep.Bands[size_t(bi)].Elements[size_t(ei)] == s.Element)
                        return fail(bi, ei,
                                    QStringLiteral("the sum %1 has more than the %2 digits the format \"%3\" writes "
                                                   "exactly")
                                        .arg(decimalText(s.Value.Sum, s.Value.Sum.Scale))
                                        .arg(kMaskDigits)
                                        .arg(s.Element->Format));
            return false;
        }
        for (const auto &[page, item] : s.Pending) m_doc.Pages[page].Items[item].Text = text;
        s.Pending.clear();
        s.Value = Accum();
    }
    return true;
}

// Opens the groups from level "from" inwards for the record under the cursor and prints their
// headers, outermost first.
bool Engine::openLevels(int from)
{
    const int n = int(m_levels.size());
    // The room asked for covers the headers to come and one detail row: headers of 10 and 8 mm
    // with a 6 mm detail need 24 mm, or the lot moves to a new page.
    double need = m_detail >= 0 ? in(m_rep.Bands[size_t(m_detail)].Height) : 0;
    for (int l = from; l < n; ++l) need += in(m_rep.Bands[size_t(m_levels[size_t(l)].HeaderBand)].Height);
    finishRow();
    // A group header keeps the first record of its group on its page.
    if (!ensureRoom(need, from)) return false;
    for (int l = from; l < n; ++l) {
        GroupLevel &g = m_levels[size_t(l)];
        g.Key = g.Field->AsString();
        if (!printBand(g.HeaderBand, l)) return false;
        // Raised after each header, so that a page break among the details repeats just the groups
        // whose headers were printed.
        m_open = l + 1;
    }
    return true;
}

// Closes the groups from the innermost out to level "from". The cursor must stand on a record of
// the closing group, because footers read their fields from it.
bool Engine::closeLevels(int from)
{
    for (int l = int(m_levels.size()) - 1; l >= from; --l) {
        const GroupLevel &g = m_levels[size_t(l)];
        if (g.FooterBand >= 0) {
            finishRow();
            // Passing l + 1 includes the group's own header, so a footer pushed to a new page
            // still appears under it.
            if (!printBand(g.FooterBand, l + 1)) return false;
        }
        // Follows the footer, whose own total has just been noted as waiting.
        if (!closeSlots(l)) return false;
        m_open = l;
    }
    return true;
}

// Holds the dataset's controls disabled during the run and puts the cursor back afterwards, on
// early returns and exceptions too. A null dataset is accepted, for reports without a detail band.
struct CursorGuard {
    explicit CursorGuard(TDataSet *ds) : DataSet(ds)
    {
        if (!DataSet) return;
        DataSet->DisableControls();
        Mark = DataSet->GetBookmark();
    }
    ~CursorGuard()
    {
        if (!DataSet) return;
        try {
            if (!Mark.IsEmpty() && DataSet->BookmarkValid(Mark)) DataSet->GotoBookmark(Mark);
        } catch (...) {   // the run's result stands; the cursor stays where the run left it
        }
        DataSet->EnableControls();
    }
    TDataSet *DataSet;
    TBookmark Mark;
};

// Runs the report into m_doc and hands the pages over at the end. On failure it returns false with
// a message and leaves out untouched.
bool Engine::run(TReportDocument &out, QString &error)
{
    try {
        if (!prepare()) {
            error = m_error;
            return false;
        }
        CursorGuard guard(m_detailSet);
        // Precedes the first page, so that a field in the page header or title finds the cursor on
        // the first record.
        if (m_detailSet) m_detailSet->First();
        if (!newPage(0)) return error = m_error, false;
        if (m_title >= 0 && !printBand(m_title, 0)) return error = m_error, false;
        if (m_detailSet) {
            const int n = int(m_levels.size());
            while (!m_detailSet->Eof() && !m_detailSet->IsEmpty()) {
                // m_open is the outermost level that is not open: 0 at the start, or the level at
                // which the last change of group closed.
                if (m_open < n && !openLevels(m_open)) return error = m_error, false;
                int copies = 1;
                if (m_copies) {
                    const double c = m_copies->IsNull() ? 0 : m_copies->AsFloat();
                    // NULL, zero and negative numbers print no copy, 2.6 prints 3, and anything
                    // from kMaxCopies up is capped there.
                    copies = c >= kMaxCopies ? kMaxCopies : (c > 0 ? int(std::llround(c)) : 0);
                }
                for (int c = 0; c < copies; ++c)
                    if (!detailCell()) return error = m_error, false;
                // Outside the copies loop, so a record counts once in the sums however many labels
                // it prints, even none.
                for (SumSlot &s : m_slots) {
                    ++s.Value.Count;
                    if (!s.Field) continue;
                    Decimal d;
                    const bool read = fieldDecimal(s.Field, d);
                    if (!read || !addTo(s.Value.Sum, d)) {
                        const QString why = read
                            ? QStringLiteral("the sum of the field \"%1\" passes the 37 digits a sum keeps exactly "
                                             "(record %2)")
                                  .arg(s.Field->FieldName())
                                  .arg(m_detailSet->RecNo())
                            : QStringLiteral("the value \"%1\" of the field \"%2\" is not a number a sum keeps "
                                             "exactly (record %3)")
                                  .arg(s.Field->AsString(), s.Field->FieldName())
                                  .arg(m_detailSet->RecNo());
                        for (int bi = 0; bi < int(m_rep.Bands.size()); ++bi)
                            for (int ei = 0; ei < int(m_rep.Bands[size_t(bi)].Elements.size()); ++ei)
                                if (&m_rep.Bands[size_t(bi)].Elements[size_t(ei)] == s.Element) fail(bi, ei, why);
                        error = m_error;
                        return false;
                    }
                }
                m_detailSet->Next();
                // The outermost level to close, or -1 while the groups go on.
                int close = -1;
                if (m_detailSet->Eof()) {
                    close = 0;
                } else {
                    // Searched from the outside in, since a change in an outer group ends the
                    // inner ones as well: with country and city, a new country closes both even if
                    // the city's name stays the same.
                    for (int l = 0; l < n; ++l)
                        if (m_levels[size_t(l)].Field->AsString() != m_levels[size_t(l)].Key) {
                            close = l;
                            break;
                        }
                }
                if (close >= 0 && n > 0) {
                    // Footers show the group's last record.
                    const bool back = !m_detailSet->Eof();
                    // The cursor has already moved to the next group's first record, so it steps
                    // back while the footers print and forward again afterwards.
                    if (back) m_detailSet->Prior();
                    if (!closeLevels(close)) return error = m_error, false;
                    if (back) m_detailSet->Next();
                }
            }
            finishRow();
        }
        if (m_summary >= 0 && !printBand(m_summary, 0)) return error = m_error, false;
        if (!finishPage()) return error = m_error, false;
        // Report totals may stand in the summary and in the last page footer, so they are filled
        // in only after both are placed.
        if (!closeSlots(-1)) return error = m_error, false;
        const int pages = int(m_doc.Pages.size());
        for (size_t i = 0; i < m_pageCount.size(); ++i) {
            const TReportElement &e = *m_pageCountEl[i];
            const auto [page, item] = m_pageCount[i];
            const QString total = e.Format.isEmpty() ? QString::number(pages) : FormatFloat(e.Format, pages);
            const QString n = e.Format.isEmpty() ? QString::number(page + 1) : FormatFloat(e.Format, double(page + 1));
            // For the third of twelve pages, a Page element reads "3/12" and the other kind "12".
            m_doc.Pages[page].Items[item].Text = e.Expr == TReportExpr::Page ? n + QLatin1Char('/') + total : total;
        }
    } catch (const std::exception &ex) {
        // Exceptions raised while reading the data become an ordinary error message.
        error = m_def.Where(m_ri) + QString::fromUtf8(ex.what());
        return false;
    }
    // A title already set is kept and pages are appended, so a document can gather several runs;
    // page numbers and totals count the pages of this run alone.
    if (out.Title.isEmpty()) out.Title = m_rep.Name;
    for (TReportPage &p : m_doc.Pages) out.Pages.push_back(std::move(p));
    error.clear();
    return true;
}

}   // namespace

bool RunReport(const TReportDefinition &Def, int ReportIndex, const TReportData &Data, TReportDocument &Out,
               QString &Error)
{
    // Checked before the Engine is built, because its constructor already takes a reference to the
    // report at this index. The message counts reports from 1.
    if (ReportIndex < 0 || ReportIndex >= int(Def.Reports.size())) {
        Error = Def.Where(-1) + QStringLiteral("the form has no report %1").arg(ReportIndex + 1);
        return false;
    }
    // Validation reports its faults together, one to a line, and nothing is laid out if there is
    // one.
    const QStringList faults = Def.Validate(&Data, ReportIndex);
    if (!faults.isEmpty()) {
        Error = faults.join(QLatin1Char('\n'));
        return false;
    }
    Engine engine(Def, ReportIndex, Data);
    return engine.run(Out, Error);
}
