/*
 * Turns a JSON print form into a report definition and back, and checks whether such a definition
 * can be printed. Bytes go through parseForm, where a Reader per JSON object picks out properties
 * and adds faults to one shared list. Load and Check run Validate only when that list is empty, so
 * layout rules are tested on fully read values. Validate then tests names, page, bands and
 * elements, and also datasets when the caller supplies them. Save writes the same property names
 * from the same tables that parsing uses, leaving out many values that equal their defaults.
 */
#include "platform/report/ReportDefinition.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportBarcode.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtGui/QImage>

namespace {

constexpr double kMaxLength = 5000;   // mm: nothing printed here is larger

// Pairs a name used in the form's JSON with an enum value held as int, so that one set of lookup
// templates serves the different enum types; callers cast the result back to the enum they asked
// for.
struct KindName {
    const char *Name;
    int Value;
};

// These names are part of the file format: kindOf reads them and nameOf writes them, so renaming
// one makes existing forms that use it fail with an unknown band kind. A new band kind needs a row
// here, or Save would write it without a usable name. The row order only affects the list shown in
// fault messages.
constexpr KindName kBandKinds[] = {
    {"title", int(TReportBandKind::Title)},
    {"pageHeader", int(TReportBandKind::PageHeader)},
    {"groupHeader", int(TReportBandKind::GroupHeader)},
    {"detail", int(TReportBandKind::Detail)},
    {"groupFooter", int(TReportBandKind::GroupFooter)},
    {"summary", int(TReportBandKind::Summary)},
    {"pageFooter", int(TReportBandKind::PageFooter)},
};

constexpr KindName kElementKinds[] = {
    {"text", int(TReportElementKind::Text)},   {"data", int(TReportElementKind::Data)},
    {"line", int(TReportElementKind::Line)},   {"rect", int(TReportElementKind::Rect)},
    {"image", int(TReportElementKind::Image)}, {"barcode", int(TReportElementKind::Barcode)},
};

constexpr KindName kExprs[] = {
    {"sum", int(TReportExpr::Sum)},       {"count", int(TReportExpr::Count)},         {"page", int(TReportExpr::Page)},
    {"pageNo", int(TReportExpr::PageNo)}, {"pageCount", int(TReportExpr::PageCount)}, {"date", int(TReportExpr::Date)},
};

constexpr KindName kAligns[] = {
    {"left", int(TReportAlign::Left)},
    {"center", int(TReportAlign::Center)},
    {"right", int(TReportAlign::Right)},
};

// Searches the table for an exact, case-sensitive match, so "Detail" does not find "detail". The
// result -1 means no match and must be tested before it is cast to an enum. Taking the array by
// reference lets N be deduced, so no table length has to be passed.
template <size_t N> int kindOf(const KindName (&table)[N], const QString &name)
{
    for (const KindName &k : table)
        if (name == QLatin1String(k.Name)) return k.Value;
    return -1;
}

// The reverse of kindOf. A value without a row gives an empty text instead of a fault, so a gap in
// a table shows up only in the written form or in a label.
template <size_t N> QString nameOf(const KindName (&table)[N], int value)
{
    for (const KindName &k : table)
        if (k.Value == value) return QString::fromLatin1(k.Name);
    return QString();
}

template <size_t N> QString namesOf(const KindName (&table)[N])
{
    QStringList l;
    for (const KindName &k : table) l << QString::fromLatin1(k.Name);
    return l.join(QStringLiteral(", "));
}

// Sizes are in millimetres and portrait, the width being the shorter side; landscape is applied
// later by TReportPageSetup, which swaps the two.
struct PageSize {
    const char *Name;
    double Width, Height;
};
constexpr PageSize kPageSizes[] = {{"A3", 297, 420}, {"A4", 210, 297},         {"A5", 148, 210},
                                   {"A6", 105, 148}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};

// Writes the short form when the top byte, the alpha, is ff, and eight digits otherwise:
// 0xff336699 becomes "#336699" and 0x80336699 becomes "#80336699". The zero padding matters,
// because parseColor accepts only these two lengths: 0xff000012 has to come out as "#000012".
QString colorText(uint32_t c)
{
    if ((c >> 24) == 0xff) return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
    return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0'));
}

// Counts the length with the leading #, hence 7 or 9. Six digits get full alpha added, so
// "#336699" gives 0xff336699, while eight digits are taken as they are, alpha first. On failure
// out keeps its old value, which lets callers leave a default colour in it.
bool parseColor(const QString &s, uint32_t &out)
{
    if (!s.startsWith(QLatin1Char('#')) || (s.size() != 7 && s.size() != 9)) return false;
    bool ok = false;
    const uint32_t v = s.mid(1).toUInt(&ok, 16);
    if (!ok) return false;
    out = s.size() == 7 ? (0xff000000u | v) : v;
    return true;
}

// Reads one JSON object's properties, noting every fault under the given place.
class Reader {
public:
    // The object and the fault list are held by reference, so both must outlive the Reader.
    // Callers therefore store the result of toObject() in a named local first; passing the
    // temporary directly would leave m_o dangling.
    Reader(const QJsonObject &o, QStringList &faults, QString where)
        : m_o(o), m_faults(faults), m_where(std::move(where))
    {}

    void fault(const QString &what) { m_faults << m_where + what; }

    bool has(const char *key) const { return m_o.contains(QLatin1String(key)); }

    // A missing property and a JSON null are treated alike: a fault if required, otherwise an
    // empty text. Reading also marks the key as known, even when the value is faulty, so that
    // finish does not report the same property a second time as unknown.
    QString text(const char *key, bool required = false)
    {
        m_known.insert(QLatin1String(key));
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            if (required) fault(QStringLiteral("missing required property \"%1\"").arg(QLatin1String(key)));
            return QString();
        }
        if (!v.isString()) {
            fault(QStringLiteral("property \"%1\" must be a text").arg(QLatin1String(key)));
            return QString();
        }
        // A required text of blanks only is a fault, yet the text is still returned; the fault in
        // the list is what makes Load refuse the form.
        if (required && v.toString().trimmed().isEmpty())
            fault(QStringLiteral("property \"%1\" must not be empty").arg(QLatin1String(key)));
        return v.toString();
    }

    // Returns def for an absent, mistyped or out-of-range value, so the caller always goes on with
    // a usable number and further faults can still be collected. Both limits are inclusive, and
    // without explicit ones the range is 0 to 5000, which rejects negative positions and lengths.
    double number(const char *key, double def, bool required = false, double min = 0, double max = kMaxLength)
    {
        m_known.insert(QLatin1String(key));
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            if (required) fault(QStringLiteral("missing required property \"%1\"").arg(QLatin1String(key)));
            return def;
        }
        if (!v.isDouble()) {
            fault(QStringLiteral("property \"%1\" must be a number").arg(QLatin1String(key)));
            return def;
        }
        const double d = v.toDouble();
        if (d < min || d > max) {
            fault(QStringLiteral("property \"%1\" is %2, outside %3 to %4")
                      .arg(QLatin1String(key))
                      .arg(d)
                      .arg(min)
                      .arg(max));
            return def;
        }
        return d;
    }

    bool boolean(const char *key, bool def)
    {
        m_known.insert(QLatin1String(key));
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return def;
        if (!v.isBool()) {
            fault(QStringLiteral("property \"%1\" must be true or false").arg(QLatin1String(key)));
            return def;
        }
        return v.toBool();
    }

    // Hands out the value unchecked for nested objects and lists, but marks the key as known. The
    // caller has to test the type itself.
    QJsonValue raw(const char *key)
    {
        m_known.insert(QLatin1String(key));
        return m_o.value(QLatin1String(key));
    }

    // Returns true only when a valid colour was stored in out. An absent or empty property gives
    // false without a fault, which is how readElement learns whether an element has a fill at all.
    bool color(const char *key, uint32_t &out)
    {
        const QString s = text(key);
        if (s.isEmpty()) return false;
        if (!parseColor(s, out)) {
            fault(QStringLiteral("property \"%1\" is \"%2\", not a colour (#rrggbb)").arg(QLatin1String(key), s));
            return false;
        }
        return true;
    }

    // Every property not read is unknown (a misspelt one would otherwise be ignored silently).
    void finish()
    {
        // Compares the object's keys with those asked for so far, so finish must come after the
        // last read; a property read later would already have been reported as unknown.
        for (auto it = m_o.begin(); it != m_o.end(); ++it)
            if (!m_known.contains(it.key())) fault(QStringLiteral("unknown property \"%1\"").arg(it.key()));
    }

    const QString &where() const { return m_where; }

private:
    const QJsonObject &m_o;
    QStringList &m_faults;
    QString m_where;
    QSet<QString> m_known;
};

// Changes only what the JSON gives for name and size, keeping the values already in f otherwise;
// the three style flags are set to false when absent.
void readFont(Reader &r, TReportFont &f)
{
    const QJsonValue v = r.raw("font");
    if (v.isUndefined() || v.isNull()) return;
    if (!v.isObject()) {
        r.fault(QStringLiteral("property \"font\" must be an object"));
        return;
    }
    const QJsonObject o = v.toObject();
    QStringList faults;
    // The nested Reader collects into its own list with no place text, because r.fault puts the
    // element's place in front later. A size of 300 thus ends up as the element's place, then
    // "font: ", then the message that 300 is outside 1 to 200.
    Reader fr(o, faults, QString());
    const QString name = fr.text("name");
    if (!name.isEmpty()) f.Name = name;
    f.Size = fr.number("size", f.Size, false, 1, 200);
    f.Bold = fr.boolean("bold", false);
    f.Italic = fr.boolean("italic", false);
    f.Underline = fr.boolean("underline", false);
    fr.finish();
    for (const QString &s : faults) r.fault(QStringLiteral("font: ") + s);
}

QJsonObject fontJson(const TReportFont &f)
{
    QJsonObject o;
    // A default-constructed font is the yardstick for what may be left out: readFont starts from
    // the element's default font, so an omitted name or size returns to the same value. An object
    // that stays empty tells elementJson to write no font at all.
    const TReportFont def;
    if (f.Name != def.Name) o[QStringLiteral("name")] = f.Name;
    if (f.Size != def.Size) o[QStringLiteral("size")] = f.Size;
    if (f.Bold) o[QStringLiteral("bold")] = true;
    if (f.Italic) o[QStringLiteral("italic")] = true;
    if (f.Underline) o[QStringLiteral("underline")] = true;
    return o;
}

// Decodes the bytes completely instead of looking at a signature, so a damaged image fails here,
// during validation, and not first when the report is printed.
bool imageReadable(const QByteArray &bytes)
{
    if (bytes.isEmpty()) return false;
    QImage img;
    return img.loadFromData(bytes) && !img.isNull();
}

// Reads the kind first, because it decides which properties are asked for; one that belongs to
// another kind is then reported as unknown by finish. A "format" on a rect, for example, is a
// fault.
void readElement(Reader &r, TReportElement &e)
{
    const QString kind = r.text("kind", true);
    e.Name = r.text("name");
    const int k = kindOf(kElementKinds, kind);
    if (!kind.isEmpty() && k < 0) {
        r.fault(QStringLiteral("unknown element kind \"%1\" (known: %2)").arg(kind, namesOf(kElementKinds)));
        // With an unknown kind there is no telling which properties are legal, so reading stops
        // before finish and only this one fault is reported instead of a string of misleading
        // ones.
        return;
    }
    if (k < 0) return;
    e.Kind = TReportElementKind(k);
    e.X = r.number("x", 0);
    e.Y = r.number("y", 0);
    // A line may leave out width or height, since a horizontal one has no height and a vertical
    // one no width. The other kinds must give both, and both must be above 0.
    const bool isLine = e.Kind == TReportElementKind::Line;
    e.Width = r.number("width", 0, !isLine);
    e.Height = r.number("height", 0, !isLine);
    // The has tests keep a missing width or height, already noted by number, from being reported
    // again because its default is 0.
    if (!isLine && r.has("width") && r.has("height") && (e.Width <= 0 || e.Height <= 0))
        r.fault(QStringLiteral("width and height must be greater than 0"));

    switch (e.Kind) {
    case TReportElementKind::Text:
        e.Text = r.text("text", true);
        break;
    case TReportElementKind::Data: {
        e.View = r.text("view");
        e.Field = r.text("field");
        e.Param = r.text("param");
        const QString expr = r.text("expr");
        if (!expr.isEmpty()) {
            const int x = kindOf(kExprs, expr);
            if (x < 0)
                r.fault(QStringLiteral("unknown expression \"%1\" (known: %2)").arg(expr, namesOf(kExprs)));
            else
                e.Expr = TReportExpr(x);
        }
        const QString scope = r.text("scope");
        if (scope == QLatin1String("group"))
            e.Scope = TReportScope::Group;
        else if (!scope.isEmpty() && scope != QLatin1String("report"))
            r.fault(QStringLiteral("unknown scope \"%1\" (known: report, group)").arg(scope));
        // Tests the text expr and not e.Expr, so a misspelt expression still counts as given and
        // does not also cause the "missing" fault. The rules that result are: a parameter stands
        // alone, sum needs a field, the other expressions take none, and a field alone is fine.
        if (!e.Param.isEmpty() && (!e.Field.isEmpty() || !expr.isEmpty()))
            r.fault(QStringLiteral("a data element shows a field, a parameter or an expression, not several"));
        else if (e.Param.isEmpty() && e.Field.isEmpty() && expr.isEmpty())
            r.fault(QStringLiteral("missing required property \"field\", \"param\" or \"expr\""));
        else if (e.Expr == TReportExpr::Sum && e.Field.isEmpty())
            r.fault(QStringLiteral("the expression \"sum\" needs the property \"field\""));
        else if (e.Expr != TReportExpr::None && e.Expr != TReportExpr::Sum && !e.Field.isEmpty())
            r.fault(QStringLiteral("the expression \"%1\" takes no field").arg(expr));
        e.Format = r.text("format");
        break;
    }
    case TReportElementKind::Line:
    case TReportElementKind::Rect:
        e.LineWidth = r.number("lineWidth", 0.5, false, 0, 20);
        break;
    case TReportElementKind::Image: {
        const QString data = r.text("data");
        e.View = r.text("view");
        e.Field = r.text("field");
        e.KeepAspect = r.boolean("keepAspect", true);
        // The two sides are equal when both sources are missing or both are given, so one
        // comparison catches both mistakes.
        if (data.isEmpty() == e.Field.isEmpty()) {
            r.fault(QStringLiteral("an image needs either the property \"data\" or \"field\""));
        } else if (!data.isEmpty()) {
            // Strict decoding is chosen so that a stray character gives a fault; the default mode
            // of Qt would skip it and yield different bytes. Whether the bytes form an image is
            // tested later, in Validate.
            const auto decoded =
                QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                r.fault(QStringLiteral("the image data is not Base64"));
            else
                e.Image = *decoded;
        }
        break;
    }
    case TReportElementKind::Barcode:
        e.Symbology = r.text("symbology", true);
        e.Text = r.text("text");
        e.View = r.text("view");
        e.Field = r.text("field");
        e.Param = r.text("param");
        e.ShowText = r.boolean("showText", true);
        // Adds up the three conditions as 0 or 1, so both none and several sources fail: a text
        // together with a field gives 2.
        if (int(!e.Text.isEmpty()) + int(!e.Field.isEmpty()) + int(!e.Param.isEmpty()) != 1)
            r.fault(QStringLiteral("a barcode needs exactly one of the properties \"text\", \"field\", \"param\""));
        break;
    }
    if (e.Kind == TReportElementKind::Text || e.Kind == TReportElementKind::Data) {
        readFont(r, e.Font);
        const QString align = r.text("align");
        if (!align.isEmpty()) {
            const int a = kindOf(kAligns, align);
            if (a < 0)
                r.fault(QStringLiteral("unknown alignment \"%1\" (known: %2)").arg(align, namesOf(kAligns)));
            else
                e.Align = TReportAlign(a);
        }
        e.WordWrap = r.boolean("wordWrap", false);
    }
    if (e.Kind != TReportElementKind::Image && e.Kind != TReportElementKind::Barcode) r.color("color", e.Color);
    // Fill records whether a fill colour was given, because no value of FillColor could express
    // "none"; e.Color needs no such flag, as it keeps its default when absent.
    if (e.Kind == TReportElementKind::Text || e.Kind == TReportElementKind::Data || e.Kind == TReportElementKind::Rect)
        e.Fill = r.color("fillColor", e.FillColor);
    r.finish();
}

// Writes only properties that readElement asks for with the same kind, as an extra one would make
// the saved form fail to load. Position and size are written even when 0; flags and texts are
// mostly written only when they differ from what reading would assume.
QJsonObject elementJson(const TReportElement &e)
{
    QJsonObject o;
    o[QStringLiteral("kind")] = nameOf(kElementKinds, int(e.Kind));
    if (!e.Name.isEmpty()) o[QStringLiteral("name")] = e.Name;
    o[QStringLiteral("x")] = e.X;
    o[QStringLiteral("y")] = e.Y;
    o[QStringLiteral("width")] = e.Width;
    o[QStringLiteral("height")] = e.Height;
    auto put = [&o](const char *key, const QString &v) {
        if (!v.isEmpty()) o[QLatin1String(key)] = v;
    };
    switch (e.Kind) {
    case TReportElementKind::Text:
        o[QStringLiteral("text")] = e.Text;
        break;
    case TReportElementKind::Data:
        put("view", e.View);
        put("field", e.Field);
        put("param", e.Param);
        if (e.Expr != TReportExpr::None) o[QStringLiteral("expr")] = nameOf(kExprs, int(e.Expr));
        if (e.Scope == TReportScope::Group) o[QStringLiteral("scope")] = QStringLiteral("group");
        put("format", e.Format);
        break;
    case TReportElementKind::Line:
    case TReportElementKind::Rect:
        o[QStringLiteral("lineWidth")] = e.LineWidth;
        break;
    case TReportElementKind::Image:
        // Image bytes are written only when there is no field, since reading refuses an element
        // with both sources.
        if (e.Field.isEmpty()) o[QStringLiteral("data")] = QString::fromLatin1(e.Image.toBase64());
        put("view", e.View);
        put("field", e.Field);
        if (!e.KeepAspect) o[QStringLiteral("keepAspect")] = false;
        break;
    case TReportElementKind::Barcode:
        o[QStringLiteral("symbology")] = e.Symbology;
        put("text", e.Text);
        put("view", e.View);
        put("field", e.Field);
        put("param", e.Param);
        if (!e.ShowText) o[QStringLiteral("showText")] = false;
        break;
    }
    if (e.Kind == TReportElementKind::Text || e.Kind == TReportElementKind::Data) {
        const QJsonObject f = fontJson(e.Font);
        if (!f.isEmpty()) o[QStringLiteral("font")] = f;
        if (e.Align != TReportAlign::Left) o[QStringLiteral("align")] = nameOf(kAligns, int(e.Align));
        if (e.WordWrap) o[QStringLiteral("wordWrap")] = true;
    }
    if (e.Kind != TReportElementKind::Image && e.Kind != TReportElementKind::Barcode && e.Color != 0xff000000)
        o[QStringLiteral("color")] = colorText(e.Color);
    if (e.Fill) o[QStringLiteral("fillColor")] = colorText(e.FillColor);
    return o;
}

// Leaves the Reader unfinished on purpose: parseForm still has to read "elements" from the same
// object and calls finish after that.
void readBand(Reader &r, TReportBand &b)
{
    const QString kind = r.text("kind", true);
    b.Name = r.text("name");
    const int k = kindOf(kBandKinds, kind);
    if (!kind.isEmpty() && k < 0)
        r.fault(QStringLiteral("unknown band kind \"%1\" (known: %2)").arg(kind, namesOf(kBandKinds)));
    if (k >= 0) b.Kind = TReportBandKind(k);
    b.Height = r.number("height", 0, true);
    b.View = r.text("view");
    // When the kind was not recognised, b.Kind still holds its initial value, so the reads that
    // depend on the kind also test k >= 0. Without that, a band with a misspelt kind would be read
    // by the rules of a kind it never named.
    const bool group = b.Kind == TReportBandKind::GroupHeader || b.Kind == TReportBandKind::GroupFooter;
    if (k >= 0 && group) b.GroupField = r.text("groupField", true);
    if (k >= 0 && b.Kind == TReportBandKind::GroupHeader) b.Repeat = r.boolean("repeat", false);
    if (k >= 0 && b.Kind == TReportBandKind::Detail) {
        // The range is checked before the cast to int, so Columns is at least 1 and the arithmetic
        // on the column gaps in Validate cannot go below zero gaps.
        b.Columns = int(r.number("columns", 1, false, 1, 100));
        b.ColumnWidth = r.number("columnWidth", 0);
        b.ColumnGap = r.number("columnGap", 0);
        b.RowGap = r.number("rowGap", 0);
        b.CopiesField = r.text("copiesField");
        if (b.Columns > 1 && b.ColumnWidth <= 0)
            r.fault(QStringLiteral("a detail band of several columns needs \"columnWidth\""));
    }
}

// The counterpart of readBand plus the element loop of parseForm. The column properties are
// written for detail bands only, because on another kind they would be read back as unknown;
// "elements" is written even when the band is empty.
QJsonObject bandJson(const TReportBand &b)
{
    QJsonObject o;
    o[QStringLiteral("kind")] = nameOf(kBandKinds, int(b.Kind));
    if (!b.Name.isEmpty()) o[QStringLiteral("name")] = b.Name;
    o[QStringLiteral("height")] = b.Height;
    if (!b.View.isEmpty()) o[QStringLiteral("view")] = b.View;
    if (!b.GroupField.isEmpty()) o[QStringLiteral("groupField")] = b.GroupField;
    if (b.Repeat) o[QStringLiteral("repeat")] = true;
    if (b.Kind == TReportBandKind::Detail) {
        if (b.Columns != 1) o[QStringLiteral("columns")] = b.Columns;
        if (b.ColumnWidth > 0) o[QStringLiteral("columnWidth")] = b.ColumnWidth;
        if (b.ColumnGap > 0) o[QStringLiteral("columnGap")] = b.ColumnGap;
        if (b.RowGap > 0) o[QStringLiteral("rowGap")] = b.RowGap;
        if (!b.CopiesField.isEmpty()) o[QStringLiteral("copiesField")] = b.CopiesField;
    }
    QJsonArray els;
    for (const TReportElement &e : b.Elements) els.append(elementJson(e));
    o[QStringLiteral("elements")] = els;
    return o;
}

// Builds a label from the raw JSON, because the place text is needed before the item has been
// parsed and even if it is not an object. The third band, unnamed, of kind groupHeader with
// groupField "Cust" becomes "#3 groupHeader(Cust)"; an item without any of these is just "#3". The
// index is zero-based, the label counts from 1.
QString rawLabel(const QJsonValue &v, const char *kindKey, int index)
{
    const QJsonObject o = v.toObject();
    const QString name = o.value(QStringLiteral("name")).toString();
    if (!name.isEmpty()) return name;
    QString kind = o.value(QLatin1String(kindKey)).toString();
    const QString group = o.value(QStringLiteral("groupField")).toString();
    if (!group.isEmpty()) kind += QStringLiteral("(%1)").arg(group);
    return kind.isEmpty() ? QStringLiteral("#%1").arg(index + 1) : QStringLiteral("#%1 %2").arg(index + 1).arg(kind);
}

// Parses the document into Def; every fault found goes to the list.
QStringList parseForm(const QByteArray &bytes, const QString &nameHint, TReportDefinition &def)
{
    QStringList faults;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    const QString hint = nameHint.isEmpty() ? QStringLiteral("(unnamed)") : nameHint;
    // A document that is not JSON, or not an object, ends the parse at once, as nothing in it can
    // be read. Later faults mostly let the parse continue, so that one run lists as many of them
    // as possible.
    if (pe.error != QJsonParseError::NoError) {
        faults << QStringLiteral("form %1: not a JSON document: %2 at offset %3")
                      .arg(hint, pe.errorString())
                      .arg(pe.offset);
        return faults;
    }
    if (!doc.isObject()) {
        faults << QStringLiteral("form %1: not a print form (the document must be a JSON object)").arg(hint);
        return faults;
    }
    const QJsonObject root = doc.object();
    // The name is taken directly from the root before the Reader exists, because the Reader's
    // place text already contains it. It is read again through the Reader just below, which checks
    // its type and marks it as known.
    def.Name = root.value(QStringLiteral("name")).toString();
    const QString form = QStringLiteral("form %1: ").arg(def.Name.isEmpty() ? hint : def.Name);
    Reader rr(root, faults, form);
    rr.text("name");
    const QString format = rr.text("format", true);
    if (!format.isEmpty() && format != QLatin1String("corvan-print-form"))
        rr.fault(QStringLiteral("not a print form (\"format\" is \"%1\", not \"corvan-print-form\")").arg(format));
    // The default is 1, the supported version, so that a missing version gives only the "missing"
    // fault and not an unknown version as well.
    const double version = rr.number("version", 1, true, 0, 1e9);
    if (version != 1) rr.fault(QStringLiteral("version %1 is not known (this program reads version 1)").arg(version));
    const QJsonValue reps = rr.raw("reports");
    rr.finish();
    if (!reps.isArray() || reps.toArray().isEmpty()) {
        faults << form + QStringLiteral("missing required property \"reports\" (a list of at least one report)");
        return faults;
    }
    const QJsonArray ra = reps.toArray();
    for (int ri = 0; ri < ra.size(); ++ri) {
        const QString rwhere = form + QStringLiteral("report %1: ").arg(rawLabel(ra.at(ri), "", ri));
        TReportDef rep;
        if (!ra.at(ri).isObject()) {
            faults << rwhere + QStringLiteral("a report must be an object");
            // A placeholder report is added even for a broken item, so positions in def.Reports
            // stay in step with the JSON list.
            def.Reports.push_back(rep);
            continue;
        }
        const QJsonObject ro = ra.at(ri).toObject();
        Reader r(ro, faults, rwhere);
        rep.Name = r.text("name", true);
        rep.Description = r.text("description");
        const QJsonValue page = r.raw("page");
        const QJsonValue bands = r.raw("bands");
        r.finish();
        if (!page.isUndefined() && !page.isObject()) faults << rwhere + QStringLiteral("\"page\" must be an object");
        if (page.isObject()) {
            const QJsonObject po = page.toObject();
            // The last two characters, ": ", are cut off so that the places can be chained with
            // commas, as in "form F: report R, page: ". The same is done for bands and elements
            // below, so a place text must keep ending in ": ".
            Reader pr(po, faults, rwhere.chopped(2) + QStringLiteral(", page: "));
            const QString size = pr.text("size");
            if (!size.isEmpty()) {
                bool found = false;
                for (const PageSize &ps : kPageSizes)
                    if (size.compare(QLatin1String(ps.Name), Qt::CaseInsensitive) == 0) {
                        rep.Page.Width = ps.Width;
                        rep.Page.Height = ps.Height;
                        found = true;
                    }
                if (!found)
                    pr.fault(
                        QStringLiteral("unknown page size \"%1\" (known: A3, A4, A5, A6, Letter, Legal)").arg(size));
            }
            // Width and height are read after the named size and use it as their default, so they
            // override it one by one: size "A5" with width 100 gives 100 x 210 mm. Explicit sides
            // must be at least 10 mm.
            rep.Page.Width = pr.number("width", rep.Page.Width, false, 10);
            rep.Page.Height = pr.number("height", rep.Page.Height, false, 10);
            const QString orient = pr.text("orientation");
            if (orient == QLatin1String("landscape"))
                rep.Page.Landscape = true;
            else if (!orient.isEmpty() && orient != QLatin1String("portrait"))
                pr.fault(QStringLiteral("unknown orientation \"%1\" (known: portrait, landscape)").arg(orient));
            const QJsonValue m = pr.raw("margins");
            // Only an absent "margins" keeps the defaults; null is refused here, unlike in the
            // Reader's typed reads. The four values are stored only if the whole list passes, so a
            // bad list never changes some of the margins.
            if (!m.isUndefined()) {
                const QJsonArray ma = m.toArray();
                bool ok = m.isArray() && ma.size() == 4;
                for (const QJsonValue &x : ma) ok = ok && x.isDouble() && x.toDouble() >= 0 && x.toDouble() < 1000;
                if (!ok)
                    pr.fault(QStringLiteral("\"margins\" must be a list of four lengths (left, top, right, bottom)"));
                else {
                    rep.Page.MarginLeft = ma.at(0).toDouble();
                    rep.Page.MarginTop = ma.at(1).toDouble();
                    rep.Page.MarginRight = ma.at(2).toDouble();
                    rep.Page.MarginBottom = ma.at(3).toDouble();
                }
            }
            pr.finish();
        }
        if (!bands.isArray() || bands.toArray().isEmpty())
            faults << rwhere + QStringLiteral("missing required property \"bands\" (a list of at least one band)");
        // For a missing or mistyped "bands" toArray gives an empty list, so the loop does not run
        // and the fault above stands alone. The same holds for "elements" further down.
        const QJsonArray ba = bands.toArray();
        for (int bi = 0; bi < ba.size(); ++bi) {
            const QString bwhere =
                rwhere.chopped(2) + QStringLiteral(", band %1: ").arg(rawLabel(ba.at(bi), "kind", bi));
            TReportBand band;
            if (!ba.at(bi).isObject()) {
                faults << bwhere + QStringLiteral("a band must be an object");
                // A band that is not an object is dropped, which shifts the positions of those
                // after it. That does no harm because the noted fault keeps the definition from
                // being validated or used.
                continue;
            }
            const QJsonObject bo = ba.at(bi).toObject();
            Reader br(bo, faults, bwhere);
            readBand(br, band);
            const QJsonValue els = br.raw("elements");
            br.finish();
            if (!els.isUndefined() && !els.isArray()) faults << bwhere + QStringLiteral("\"elements\" must be a list");
            const QJsonArray ea = els.toArray();
            for (int ei = 0; ei < ea.size(); ++ei) {
                const QString ewhere =
                    bwhere.chopped(2) + QStringLiteral(", element %1: ").arg(rawLabel(ea.at(ei), "kind", ei));
                TReportElement e;
                if (!ea.at(ei).isObject()) {
                    faults << ewhere + QStringLiteral("an element must be an object");
                    continue;
                }
                const QJsonObject eo = ea.at(ei).toObject();
                Reader er(eo, faults, ewhere);
                readElement(er, e);
                band.Elements.push_back(e);
            }
            rep.Bands.push_back(band);
        }
        def.Reports.push_back(rep);
    }
    return faults;
}

}   // namespace

// Width and Height stay as entered and the swap happens on reading them: A4 is stored as 210 x 297
// and gives a page width of 297 in landscape. Layout code must use these methods and not the
// fields, while Save writes the fields and the orientation separately.
double TReportPageSetup::PageWidth() const
{
    return Landscape ? Height : Width;
}

double TReportPageSetup::PageHeight() const
{
    return Landscape ? Width : Height;
}

// The width between the side margins, 190 mm for portrait A4 with 10 mm on each side. It can be
// zero or negative when the margins are too wide, which Validate reports.
double TReportPageSetup::PrintWidth() const
{
    return PageWidth() - MarginLeft - MarginRight;
}

// Items in the description are separated by "##" and their parts by ";", the first part being the
// view's name. "Orders;;12##Items" thus gives Orders and Items. Items that are blank or have no
// name are skipped here; Validate reports the latter.
QStringList TReportDef::DescriptionViews() const
{
    QStringList views;
    for (const QString &item : Description.split(QStringLiteral("##"))) {
        if (item.trimmed().isEmpty()) continue;
        const QString name = item.trimmed().section(QLatin1Char(';'), 0, 0).trimmed();
        if (!name.isEmpty()) views << name;
    }
    return views;
}

// An exact match wins; only then is case ignored, and if several names differ only in case the
// first in the map's order is taken. An unknown name gives an empty text, so the caller cannot
// tell it from a parameter that is blank.
QString TReportData::Param(const QString &Name) const
{
    const auto it = Params.find(Name);
    if (it != Params.end()) return it->second;
    for (const auto &p : Params)
        if (p.first.compare(Name, Qt::CaseInsensitive) == 0) return p.second;
    return QString();
}

const QStringList &StandardReportViews()
{
    static const QStringList views = {QStringLiteral("dscMaster"), QStringLiteral("dscDetail"),
                                      QStringLiteral("dscDetail2"), QStringLiteral("dscDetailSub")};
    return views;
}

// Classifies a mask by the characters it uses: "#,##0.00" is a number, "dd.mm.yyyy" a date.
// Punctuation is ignored. A mask that mixes both, contains an unknown letter or has no placeholder
// at all is Unknown, as is an empty one, so callers must test for empty separately.
TReportFormatKind ReportFormatKind(const QString &Mask)
{
    if (Mask.isEmpty()) return TReportFormatKind::Unknown;
    bool digits = false, date = false, other = false;
    for (int i = 0; i < Mask.size(); ++i) {
        const QChar c = Mask.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {   // quoted literal
            // Jumps to the closing quote so that letters inside do not count: 0 'pcs' remains a
            // number mask. A quote that is not closed makes the mask Unknown.
            const int end = Mask.indexOf(c, i + 1);
            if (end < 0) return TReportFormatKind::Unknown;
            i = end;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            digits = true;
            continue;
        }
        // An exponent such as the one in "0.00E+00" is consumed together with its sign; otherwise
        // the E would count as an unknown letter. Only the capital E followed by a sign is
        // accepted.
        if (c == QLatin1Char('E') && i + 1 < Mask.size() &&
            (Mask.at(i + 1) == QLatin1Char('+') || Mask.at(i + 1) == QLatin1Char('-'))) {
            ++i;
            continue;
        }
        // Must come before the single letters, because the a and p in it would otherwise be
        // unknown. Adding 4 here and 1 in the loop header steps over the five characters.
        if (Mask.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            date = true;
            i += 4;
            continue;
        }
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') || l == QLatin1Char('h') ||
            l == QLatin1Char('n') || l == QLatin1Char('s') || l == QLatin1Char('z')) {
            date = true;
            continue;
        }
        if (c.isLetterOrNumber()) other = true;   // a letter no mask knows
    }
    if (other || (digits && date)) return TReportFormatKind::Unknown;
    if (date) return TReportFormatKind::Date;
    if (digits) return TReportFormatKind::Number;
    return TReportFormatKind::Unknown;
}

QString TReportDefinition::BandLabel(const TReportBand &Band)
{
    if (!Band.Name.isEmpty()) return Band.Name;
    QString kind = nameOf(kBandKinds, int(Band.Kind));
    if (!Band.GroupField.isEmpty()) kind += QStringLiteral("(%1)").arg(Band.GroupField);
    return kind;
}

QString TReportDefinition::ElementLabel(const TReportElement &Element, int Index)
{
    if (!Element.Name.isEmpty()) return Element.Name;
    return QStringLiteral("#%1 %2").arg(Index + 1).arg(nameOf(kElementKinds, int(Element.Kind)));
}

// Builds the place text from indexes and goes only as deep as they are valid, so -1 stands for
// "the report itself" or "the band itself". The result looks like "form F: report R, band #2
// detail, element #1 text: ", the same pattern parseForm uses.
QString TReportDefinition::Where(int Report, int Band, int Element) const
{
    QString w = QStringLiteral("form %1: ").arg(Name.isEmpty() ? QStringLiteral("(unnamed)") : Name);
    if (Report < 0 || Report >= int(Reports.size())) return w;
    const TReportDef &r = Reports[size_t(Report)];
    w += QStringLiteral("report %1: ").arg(r.Name.isEmpty() ? QStringLiteral("#%1").arg(Report + 1) : r.Name);
    if (Band < 0 || Band >= int(r.Bands.size())) return w;
    const TReportBand &b = r.Bands[size_t(Band)];
    const QString bl = b.Name.isEmpty() ? QStringLiteral("#%1 %2").arg(Band + 1).arg(BandLabel(b)) : b.Name;
    w.chop(2);
    w += QStringLiteral(", band %1: ").arg(bl);
    if (Element < 0 || Element >= int(b.Elements.size())) return w;
    w.chop(2);
    w += QStringLiteral(", element %1: ").arg(ElementLabel(b.Elements[size_t(Element)], Element));
    return w;
}

int TReportDefinition::IndexOf(const QString &ReportName) const
{
    for (size_t i = 0; i < Reports.size(); ++i)
        if (Reports[i].Name.compare(ReportName, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Parses into a local definition and moves it over this one only when no fault was found, so a
// failed Load leaves the current definition as it was. Error then holds one fault per line.
// Validate runs without data here, so views are checked by name only and fields not at all.
bool TReportDefinition::Load(const QByteArray &Bytes, QString &Error, const QString &NameHint)
{
    TReportDefinition def;
    QStringList faults = parseForm(Bytes, NameHint, def);
    if (def.Name.isEmpty()) def.Name = NameHint;
    if (faults.isEmpty()) faults = def.Validate();
    if (!faults.isEmpty()) {
        Error = faults.join(QLatin1Char('\n'));
        return false;
    }
    *this = std::move(def);
    Error.clear();
    return true;
}

// Takes the same path as Load but keeps nothing, returns the faults as a list and can also check
// against real datasets.
QStringList TReportDefinition::Check(const QByteArray &Bytes, const QString &NameHint, const TReportData *Data)
{
    TReportDefinition def;
    QStringList faults = parseForm(Bytes, NameHint, def);
    if (def.Name.isEmpty()) def.Name = NameHint;
    if (faults.isEmpty()) faults = def.Validate(Data);
    return faults;
}

// Writes without validating, so a definition changed in memory can be saved in a state that Load
// will refuse. The page is written as width and height even if it was read from a named size.
QByteArray TReportDefinition::Save() const
{
    QJsonObject root;
    root[QStringLiteral("format")] = QStringLiteral("corvan-print-form");
    root[QStringLiteral("version")] = 1;
    if (!Name.isEmpty()) root[QStringLiteral("name")] = Name;
    QJsonArray reps;
    for (const TReportDef &r : Reports) {
        QJsonObject ro;
        ro[QStringLiteral("name")] = r.Name;
        if (!r.Description.isEmpty()) ro[QStringLiteral("description")] = r.Description;
        QJsonObject po;
        po[QStringLiteral("width")] = r.Page.Width;
        po[QStringLiteral("height")] = r.Page.Height;
        po[QStringLiteral("orientation")] = r.Page.Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
        po[QStringLiteral("margins")] =
            QJsonArray{r.Page.MarginLeft, r.Page.MarginTop, r.Page.MarginRight, r.Page.MarginBottom};
        ro[QStringLiteral("page")] = po;
        QJsonArray bands;
        for (const TReportBand &b : r.Bands) bands.append(bandJson(b));
        ro[QStringLiteral("bands")] = bands;
        reps.append(ro);
    }
    root[QStringLiteral("reports")] = reps;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

bool isNumberField(const TField *f)
{
    return f->IsNumericType();
}

}   // namespace

// Gathers the faults instead of stopping at the first. A negative ReportIndex checks the whole
// form, otherwise just that report. Without Data the checks that need an open dataset are left
// out.
QStringList TReportDefinition::Validate(const TReportData *Data, int ReportIndex) const
{
    QStringList faults;
    if (Reports.empty()) faults << Where(-1) + QStringLiteral("the form holds no report");
    if (ReportIndex >= int(Reports.size()))
        faults << Where(-1) + QStringLiteral("the form has no report %1").arg(ReportIndex + 1);
    QSet<QString> reportNames;
    for (int ri = 0; ri < int(Reports.size()); ++ri) {
        const TReportDef &r = Reports[size_t(ri)];
        auto fault = [&](int b, int e, const QString &what) { faults << Where(ri, b, e) + what; };
        // Names are registered before reports outside the selection are skipped, so a selected
        // report is still compared with those ahead of it. Of two reports with equal names,
        // ignoring case, the later one gets the fault.
        const bool dup = reportNames.contains(r.Name.toLower());
        reportNames.insert(r.Name.toLower());
        if (ReportIndex >= 0 && ri != ReportIndex) continue;
        if (r.Name.trimmed().isEmpty()) fault(-1, -1, QStringLiteral("missing required property \"name\""));
        if (dup) fault(-1, -1, QStringLiteral("another report of the form has the same name"));
        const TReportPageSetup &pg = r.Page;
        const double printHeight = pg.PageHeight() - pg.MarginTop - pg.MarginBottom;
        if (pg.PrintWidth() <= 0 || printHeight <= 0)
            fault(-1, -1, QStringLiteral("the margins leave no room on the page"));
        if (r.Bands.empty()) fault(-1, -1, QStringLiteral("the report has no bands"));

        // Which views the report may read.
        QStringList allowed = StandardReportViews();
        // A view is allowed if it is one of the four standard names or is listed in the report's
        // description; viewKnown ignores case.
        allowed += r.DescriptionViews();
        auto viewKnown = [&](const QString &v) {
            for (const QString &a : allowed)
                if (a.compare(v, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        for (const QString &item : r.Description.split(QStringLiteral("##"))) {
            if (item.trimmed().isEmpty()) continue;
            const QStringList f = item.split(QLatin1Char(';'));
            if (f.value(0).trimmed().isEmpty())
                fault(-1, -1, QStringLiteral("description item \"%1\" names no data connection").arg(item.trimmed()));
            else if (f.value(1).trimmed().isEmpty() && !f.value(2).trimmed().isEmpty()) {
                bool ok = false;
                f.value(2).trimmed().toInt(&ok);
                if (!ok)
                    fault(-1, -1,
                          QStringLiteral("description item \"%1\": the query number \"%2\" is not a number")
                              .arg(item.trimmed(), f.value(2).trimmed()));
            }
        }

        // Bands: one each of the single kinds, one detail, groups in pairs over the detail's view.
        int detail = -1, pageHeader = -1, pageFooter = -1;
        std::map<int, int> singles;
        QStringList headers, footers;
        for (int bi = 0; bi < int(r.Bands.size()); ++bi) {
            const TReportBand &b = r.Bands[size_t(bi)];
            switch (b.Kind) {
            case TReportBandKind::GroupHeader:
                if (headers.contains(b.GroupField, Qt::CaseInsensitive))
                    fault(bi, -1, QStringLiteral("a second group header for the same field"));
                headers << b.GroupField;
                break;
            case TReportBandKind::GroupFooter:
                if (footers.contains(b.GroupField, Qt::CaseInsensitive))
                    fault(bi, -1, QStringLiteral("a second group footer for the same field"));
                footers << b.GroupField;
                break;
            default:
                if (singles.count(int(b.Kind)))
                    fault(bi, -1,
                          QStringLiteral("a second %1 band (a report has one)").arg(nameOf(kBandKinds, int(b.Kind))));
                singles[int(b.Kind)] = bi;
            }
            if (b.Kind == TReportBandKind::Detail) detail = bi;
            if (b.Kind == TReportBandKind::PageHeader) pageHeader = bi;
            if (b.Kind == TReportBandKind::PageFooter) pageFooter = bi;
        }
        // A second pass is needed because bands may stand in any order: a footer can precede its
        // header, and the detail can come last. A header without a footer is accepted, but not the
        // reverse.
        for (int bi = 0; bi < int(r.Bands.size()); ++bi) {
            const TReportBand &b = r.Bands[size_t(bi)];
            if (b.Kind == TReportBandKind::GroupFooter && !headers.contains(b.GroupField, Qt::CaseInsensitive))
                fault(bi, -1, QStringLiteral("no group header groups by \"%1\"").arg(b.GroupField));
            if ((b.Kind == TReportBandKind::GroupFooter || b.Kind == TReportBandKind::GroupHeader) && detail < 0)
                fault(bi, -1, QStringLiteral("a group needs a detail band"));
        }
        const QString detailView = detail >= 0 ? r.Bands[size_t(detail)].View : QString();
        if (detail >= 0 && detailView.isEmpty())
            fault(detail, -1,
                  QStringLiteral("missing required property \"view\" (the data view whose records it prints)"));
        // The height left for the other bands on a page: portrait A4 with 10 mm margins has 277
        // mm, and a 20 mm header and a 10 mm footer leave 247 mm.
        const double room = printHeight - (pageHeader >= 0 ? r.Bands[size_t(pageHeader)].Height : 0) -
            (pageFooter >= 0 ? r.Bands[size_t(pageFooter)].Height : 0);

        // Datasets, when given.
        auto dataSet = [&](const QString &view) -> TDataSet * {
            if (!Data || !Data->Resolve || view.isEmpty()) return nullptr;
            return Data->Resolve(view);
        };
        // Remembers views already reported as closed or unconnected, so that a dataset used by
        // twenty elements gives one fault per report and not twenty.
        QSet<QString> missingViews;
        // Returns a dataset only if it is known, connected and open. Null means that there is
        // nothing more to check, either because a fault was noted or because no data was given, so
        // callers skip their field checks without adding a message. The name check comes first, as
        // it works without data.
        auto checkView = [&](int bi, int ei, const QString &view) -> TDataSet * {
            if (view.isEmpty()) return nullptr;
            if (!viewKnown(view)) {
                fault(bi, ei,
                      QStringLiteral("the data view \"%1\" is neither a standard connection nor listed in the "
                                     "report's description")
                          .arg(view));
                return nullptr;
            }
            if (!Data) return nullptr;
            TDataSet *ds = dataSet(view);
            if (!ds || !ds->Active()) {
                if (!missingViews.contains(view))
                    fault(bi, ei,
                          ds ? QStringLiteral("the data view \"%1\" is not open").arg(view)
                             : QStringLiteral("no dataset is connected to the data view \"%1\"").arg(view));
                missingViews.insert(view);
                return nullptr;
            }
            return ds;
        };
        // Checks the view on the way, so callers need not do that too. Null can mean an unknown
        // field, a view that failed or no data to test against; type checks therefore run only on
        // a non-null result.
        auto checkField = [&](int bi, int ei, const QString &view, const QString &field) -> TField * {
            TDataSet *ds = checkView(bi, ei, view);
            if (!ds || field.isEmpty()) return nullptr;
            TField *f = ds->FindField(field);
            if (!f) fault(bi, ei, QStringLiteral("the data view \"%1\" has no field \"%2\"").arg(view, field));
            return f;
        };

        for (int bi = 0; bi < int(r.Bands.size()); ++bi) {
            const TReportBand &b = r.Bands[size_t(bi)];
            const bool group = b.Kind == TReportBandKind::GroupHeader || b.Kind == TReportBandKind::GroupFooter;
            if (b.Height <= 0) fault(bi, -1, QStringLiteral("the height must be greater than 0"));
            // The gap below a detail row is counted with it, since a row needs both.
            const double bandHeight = b.Height + (b.Kind == TReportBandKind::Detail ? b.RowGap : 0);
            if (b.Kind != TReportBandKind::PageHeader && b.Kind != TReportBandKind::PageFooter &&
                bandHeight > room + 1e-9)
                fault(bi, -1,
                      QStringLiteral("the band (%1 mm) is taller than the room a page has for it (%2 mm)")
                          .arg(bandHeight)
                          .arg(room));
            if ((b.Kind == TReportBandKind::PageHeader || b.Kind == TReportBandKind::PageFooter) && room <= 0)
                fault(bi, -1, QStringLiteral("the page header and footer leave no room for the other bands"));
            double bandWidth = pg.PrintWidth();
            if (b.Kind == TReportBandKind::Detail && b.Columns > 1) {
                // N columns have N - 1 gaps between them: three of 60 mm with 5 mm gaps need 3 *
                // 60 + 2 * 5 = 190 mm, which just fits portrait A4 with 10 mm side margins.
                // Elements of such a band are then measured against one column, not the whole
                // width.
                const double sheet = b.Columns * b.ColumnWidth + (b.Columns - 1) * b.ColumnGap;
                if (sheet > pg.PrintWidth() + 1e-9)
                    fault(bi, -1,
                          QStringLiteral("%1 columns of %2 mm need %3 mm, the page has %4 mm inside its margins")
                              .arg(b.Columns)
                              .arg(b.ColumnWidth)
                              .arg(sheet)
                              .arg(pg.PrintWidth()));
                bandWidth = b.ColumnWidth;
            }
            const QString bandView = b.View.isEmpty() ? (group ? detailView : QString()) : b.View;
            if (!b.View.isEmpty() || b.Kind == TReportBandKind::Detail) checkView(bi, -1, b.View);
            if (group) {
                // Groups are formed over the detail's records, so a group band may leave its view
                // out or repeat the detail's, and its group field is looked up there.
                if (!b.View.isEmpty() && b.View.compare(detailView, Qt::CaseInsensitive) != 0)
                    fault(bi, -1, QStringLiteral("a group band reads the detail's data view \"%1\"").arg(detailView));
                checkField(bi, -1, detailView, b.GroupField);
            }
            if (b.Kind == TReportBandKind::Detail && !b.CopiesField.isEmpty()) {
                TField *f = checkField(bi, -1, b.View, b.CopiesField);
                if (f && !isNumberField(f))
                    fault(bi, -1, QStringLiteral("the copies field \"%1\" is not a number").arg(b.CopiesField));
            }
            for (int ei = 0; ei < int(b.Elements.size()); ++ei) {
                const TReportElement &e = b.Elements[size_t(ei)];
                // Negative sizes count as 0, so they cannot make an element that starts outside
                // its band appear to end inside it. An element at x 150 that is 50 wide ends at
                // 200 and fails in a band of 190.
                if (e.X + std::max(e.Width, 0.0) > bandWidth + 1e-9 || e.Y + std::max(e.Height, 0.0) > b.Height + 1e-9)
                    fault(bi, ei,
                          QStringLiteral("the element (%1, %2, %3 x %4 mm) lies outside its band (%5 x %6 mm)")
                              .arg(e.X)
                              .arg(e.Y)
                              .arg(e.Width)
                              .arg(e.Height)
                              .arg(bandWidth)
                              .arg(b.Height));
                // The nearest view wins: the element's own, then the band's, then the detail's. A
                // title element that names no view therefore reads from the detail's.
                const QString view = !e.View.isEmpty() ? e.View : (!bandView.isEmpty() ? bandView : detailView);
                TField *field = nullptr;
                if (!e.Field.isEmpty()) {
                    if (view.isEmpty())
                        fault(bi, ei, QStringLiteral("the field \"%1\" has no data view to come from").arg(e.Field));
                    else
                        field = checkField(bi, ei, view, e.Field);
                } else if (!e.View.isEmpty()) {
                    checkView(bi, ei, e.View);
                }
                switch (e.Kind) {
                case TReportElementKind::Data: {
                    const TReportFormatKind fk = ReportFormatKind(e.Format);
                    if (!e.Format.isEmpty() && fk == TReportFormatKind::Unknown)
                        fault(bi, ei, QStringLiteral("unknown format \"%1\"").arg(e.Format));
                    const bool numeric = e.Expr == TReportExpr::Sum || e.Expr == TReportExpr::Count;
                    if (numeric || e.Expr == TReportExpr::Date) {
                        // Only the opposite kind is a fault here, that is, a date mask on a sum or
                        // count or a number mask on a date. An unreadable mask has been reported
                        // above, and an empty one also classifies as Unknown and passes.
                        if (fk == (numeric ? TReportFormatKind::Date : TReportFormatKind::Number))
                            fault(bi, ei,
                                  QStringLiteral("the format \"%1\" does not fit the expression").arg(e.Format));
                    }
                    if (e.Expr == TReportExpr::Page || e.Expr == TReportExpr::PageNo ||
                        e.Expr == TReportExpr::PageCount) {
                        if (!e.Format.isEmpty() && fk != TReportFormatKind::Number)
                            fault(bi, ei, QStringLiteral("the format \"%1\" does not fit a page number").arg(e.Format));
                    }
                    if (numeric) {
                        if (detail < 0) fault(bi, ei, QStringLiteral("a sum or count needs a detail band"));
                        if (!e.View.isEmpty() && e.View.compare(detailView, Qt::CaseInsensitive) != 0)
                            fault(bi, ei,
                                  QStringLiteral("a sum or count runs over the detail's data view \"%1\"")
                                      .arg(detailView));
                        if (e.Expr == TReportExpr::Sum && e.View.isEmpty() && view != detailView && detail >= 0)
                            field = checkField(bi, ei, detailView, e.Field);
                        // A group's sum or count has a meaning only where a group begins or ends,
                        // so the group scope is confined to group headers and footers.
                        if (e.Scope == TReportScope::Group && !group)
                            fault(bi, ei, QStringLiteral("a sum or count over the group belongs in a group band"));
                        if (e.Expr == TReportExpr::Sum && field && !isNumberField(field))
                            fault(bi, ei, QStringLiteral("the field \"%1\" is not a number").arg(e.Field));
                    } else if (field && !e.Format.isEmpty()) {
                        // Runs only when the field was found in an open dataset, so without data a
                        // mask is checked for its form but not against the field's type.
                        if (fk == TReportFormatKind::Number && !isNumberField(field))
                            fault(bi, ei,
                                  QStringLiteral("the number format \"%1\" on the field \"%2\", which is not a number")
                                      .arg(e.Format, e.Field));
                        if (fk == TReportFormatKind::Date && !field->IsDateTimeType())
                            fault(bi, ei,
                                  QStringLiteral("the date format \"%1\" on the field \"%2\", which is not a date")
                                      .arg(e.Format, e.Field));
                    }
                    break;
                }
                case TReportElementKind::Image:
                    // Only an embedded image can be tried now; one that comes from a field differs
                    // per record, so for that just the field's type is checked.
                    if (e.Field.isEmpty() && !imageReadable(e.Image))
                        fault(bi, ei, QStringLiteral("the image cannot be read (not a PNG or JPEG image)"));
                    if (field && !field->IsBlobType())
                        fault(bi, ei, QStringLiteral("the image field \"%1\" is not a blob").arg(e.Field));
                    break;
                case TReportElementKind::Barcode: {
                    TBarcodeKind kind;
                    if (!BarcodeKindFromName(e.Symbology, kind)) {
                        fault(bi, ei,
                              QStringLiteral("unknown symbology \"%1\" (known: %2)")
                                  .arg(e.Symbology, BarcodeKindNames().join(QStringLiteral(", "))));
                    } else if (!e.Text.isEmpty()) {
                        QByteArray png;
                        QString err;
                        // Renders the fixed text once and discards the picture, which applies the
                        // symbology's own rules to it before anything is printed. Codes from a
                        // field or parameter are not tried, as their text is not part of the form.
                        if (!RenderBarcode(kind, e.Text, false, png, err))
                            fault(bi, ei, QStringLiteral("the code \"%1\" cannot be printed: %2").arg(e.Text, err));
                    }
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
    return faults;
}
