// The XML reader: rows and fields of an XML file through the definition's mapping document (its DPSchema column;
// docs/import.md, "XML mapping"). The mapping names the elements that are rows by their path from the document
// element, and, in order, the path from such a row to each field's value: child elements, ".." for the parent,
// "." for the row itself, "@name" for an attribute as the last step.
#include "base/exchange/uImportUtils.h"

#include "base/exchange/ImportInternal.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

using namespace ImportInternal;

namespace {

QString messageOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// An element's name without its namespace prefix.
QString localName(const QDomElement &e)
{
    // Only the part up to the first colon goes: ns:Item becomes Item, and a name without a prefix
    // is returned whole.
    const QString n = e.tagName();
    const qsizetype colon = n.indexOf(QLatin1Char(':'));
    return colon >= 0 ? n.mid(colon + 1) : n;
}

bool nameMatches(const QDomElement &e, const QString &step)
{
    return step == QLatin1String("*") || localName(e) == step;
}

// Turns down the characters of richer path syntax, so Item[1] or a=b raises an error instead of
// silently matching nothing. The steps *, . and .. pass here, and the callers decide whether they
// are allowed.
bool isName(const QString &s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('@') || c == QLatin1Char('[') ||
            c == QLatin1Char(']') || c == QLatin1Char('='))
            return false;
    return true;
}

// The way from a row element to one value. With ../@id the steps are just .. and the attribute is
// id; with @id there are no steps and the row's own attribute is read.
struct TFieldPath {
    QStringList steps;   // element steps: a name, "." or ".."
    QString attribute;   // the attribute read at the end, none for the element's text
};

// names and fields run in parallel, one entry per <Field>. Once parseMapping returns, rowPath has
// at least one step and fields at least one entry.
struct TMapping {
    QStringList rowPath;
    QStringList names;
    QList<TFieldPath> fields;
};

// Checks the whole mapping up front and throws at the first mistake, so collectRows and fieldValue
// can use the paths without testing them again.
TMapping parseMapping(const QString &schema)
{
    if (schema.trimmed().isEmpty()) throw Exception(QStringLiteral("Дефиницията за импорт няма XML описание."));
    const QString problem = XmlInputProblem(schema);
    if (!problem.isEmpty())
        throw Exception(QStringLiteral("XML описанието на импорта не е валиден XML: %1.").arg(problem));
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!doc.setContent(schema, &error, &line, &column))
        throw Exception(QStringLiteral("XML описанието на импорта не е валиден XML (ред %1, колона %2: %3).")
                            .arg(line)
                            .arg(column)
                            .arg(error));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("ImportMapping"))
        throw Exception(
            QStringLiteral("Коренният елемент на XML описанието е <%1>, а не <ImportMapping>.").arg(root.tagName()));
    TMapping m;
    QString rowPath = root.attribute(QStringLiteral("row")).trimmed();
    // One leading slash is optional: /Order/Line and Order/Line both give two steps. With //Line,
    // or no row attribute at all, an empty step remains, which isName refuses.
    if (rowPath.startsWith(QLatin1Char('/'))) rowPath.remove(0, 1);
    m.rowPath = rowPath.split(QLatin1Char('/'));
    // A * is accepted here and matches any element at that level, whereas field paths do not allow
    // it.
    for (const QString &step : m.rowPath)
        if (!isName(step) || step == QLatin1String(".") || step == QLatin1String(".."))
            throw Exception(QStringLiteral("Пътят на редовете „%1“ в XML описанието не е път от имена на елементи.")
                                .arg(root.attribute(QStringLiteral("row"))));
    // Counts fields from 1, for the error text and for default names: an unnamed third field
    // becomes F3.
    int n = 0;
    for (QDomElement f = root.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        if (f.tagName() != QLatin1String("Field"))
            throw Exception(QStringLiteral("XML описанието съдържа <%1> на мястото на <Field>.").arg(f.tagName()));
        ++n;
        const QString path = f.attribute(QStringLiteral("path")).trimmed();
        TFieldPath fp;
        const QStringList steps = path.split(QLatin1Char('/'));
        for (int i = 0; i < steps.size(); ++i) {
            const QString &s = steps.at(i);
            // An attribute can only end a path, since nothing lies below it; @a/b ends in the
            // error. An empty path is one empty step and is refused as well.
            if (s.startsWith(QLatin1Char('@')) && i == steps.size() - 1 && isName(s.mid(1)))
                fp.attribute = s.mid(1);
            else if (isName(s) && s != QLatin1String("*"))
                fp.steps << s;
            else
                throw Exception(QStringLiteral("Пътят „%1“ на поле %2 в XML описанието е невалиден.")
                                    .arg(f.attribute(QStringLiteral("path")))
                                    .arg(n));
        }
        m.fields << fp;
        // The default applies only when the attribute is absent; a name given as empty stays
        // empty.
        m.names << (f.hasAttribute(QStringLiteral("name")) ? f.attribute(QStringLiteral("name"))
                                                           : QStringLiteral("F%1").arg(n));
    }
    if (m.fields.isEmpty()) throw Exception(QStringLiteral("XML описанието не посочва нито едно поле."));
    return m;
}

// The elements at the row path, in document order.
void collectRows(const QDomElement &e, const QStringList &path, int depth, QList<QDomElement> &out)
{
    // The first step is compared with the document element itself, not with its children. Each
    // level down uses the next step, and depth never passes the end of the path because the last
    // step returns. Elements inside a found row are not searched for further rows.
    if (!nameMatches(e, path.at(depth))) return;
    if (depth == path.size() - 1) {
        out << e;
        return;
    }
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        collectRows(c, path, depth + 1, out);
}

// Walks the steps from the row and returns an empty text as soon as one leads nowhere, so a
// missing optional element gives an empty field and not an error.
QString fieldValue(const QDomElement &row, const TFieldPath &path)
{
    QDomElement e = row;
    for (const QString &s : path.steps) {
        if (s == QLatin1String(".")) continue;
        if (s == QLatin1String("..")) {
            // Above the document element lies the document node, which is no element: toElement()
            // then gives a null element and the value is empty.
            e = e.parentNode().toElement();
        } else {
            // Takes the first child with the name. If a later step fails below it, its siblings of
            // the same name are not tried.
            QDomElement c = e.firstChildElement();
            while (!c.isNull() && localName(c) != s) c = c.nextSiblingElement();
            e = c;
        }
        if (e.isNull()) return QString();
    }
    // text() joins the text of all nested elements too, so a step that stops at a container yields
    // everything inside it.
    if (path.attribute.isEmpty()) return e.text();
    const QDomNamedNodeMap attrs = e.attributes();
    // Compares without the prefix, as localName does for elements, so @type also finds xsi:type;
    // the first match in the map wins.
    for (int i = 0; i < attrs.size(); ++i) {
        const QString n = attrs.item(i).nodeName();
        const qsizetype colon = n.indexOf(QLatin1Char(':'));
        if ((colon >= 0 ? n.mid(colon + 1) : n) == path.attribute) return attrs.item(i).nodeValue();
    }
    return QString();
}

}   // namespace

TImportXML::TImportXML(const QString &FileName, TImportFilter *ImpFilter) : TImportDS(FileName, ImpFilter)
{
    try {
        if (!ImpFilter) throw Exception(QStringLiteral("Няма дефиниция за импорт"));
        // The mapping is parsed before the data file is opened, so a mistake in the definition is
        // reported even when the file is missing.
        const TMapping mapping = parseMapping(ImpFilter->DpSchema);
        QFile f(FileName);
        if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("%1: %2").arg(FileName, f.errorString()));
        // Handed to the parser as raw bytes, so that the encoding named in the file's own
        // declaration is applied.
        const QByteArray bytes = f.readAll();
        const QString problem = XmlInputProblem(bytes);
        if (!problem.isEmpty()) throw Exception(QStringLiteral("%1 не е валиден XML: %2").arg(FileName, problem));
        QDomDocument doc;
        QString error;
        int line = 0, column = 0;
        if (!doc.setContent(bytes, &error, &line, &column))
            throw Exception(QStringLiteral("%1 не е валиден XML (ред %2, колона %3: %4)")
                                .arg(FileName)
                                .arg(line)
                                .arg(column)
                                .arg(error));
        QList<QDomElement> rowElements;
        // Finding no row is not an error: the import then has its field names and no data.
        collectRows(doc.documentElement(), mapping.rowPath, 0, rowElements);
        TImportRows rows;
        rows.Names = mapping.names;
        rows.FieldCount = int(mapping.fields.size());
        rows.Rows.reserve(rowElements.size());
        for (const QDomElement &r : rowElements) {
            QStringList values;
            values.reserve(mapping.fields.size());
            // One value per field, empty where nothing was found, so every row is FieldCount long
            // and stays in step with Names.
            for (const TFieldPath &p : mapping.fields) values << fieldValue(r, p);
            rows.Rows << values;
        }
        *m_rows = std::move(rows);
        RowsLoaded();
    } catch (const std::exception &e) {
        // Set before the error is passed on, so the flag already holds whatever that call does.
        FileOpened = false;
        TELException(messageOf(e), QStringLiteral("TImportXML.Create"));
    }
}
