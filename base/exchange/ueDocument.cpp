/*
 * Builds an e-document by walking a template tree and copying it into a new XML document, with
 * values taken from the screen's datasets. GetResultXML parses both texts, limits the template's
 * depth and hands the work to TFiller. Fill then calls itself for each child and looks up every
 * node's key among the schema entries to decide whether to leave it out, give it a value or repeat
 * its children. Bad XML, an unknown dataset or an unknown field raises, and GetResultXML turns
 * that into a reported failure with an empty result.
 */
#include "base/exchange/ueDocument.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QHash>
#include <QtXml/QDomDocument>

namespace {

QDomDocument parse(const QString &text, const char *what)
{
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!doc.setContent(text, &error, &line, &column))
        throw Exception(QStringLiteral("%1 не е XML текст: %2 (ред %3, колона %4)")
                            .arg(QString::fromUtf8(what), error)
                            .arg(line)
                            .arg(column));
    return doc;
}

// The deepest template the filling walks (each level is a step of its own): a real document has a few dozen.
constexpr int kMostTemplateDepth = 256;

// The depth of the element tree under Root, walked without recursion; stops counting past Most.
int depthOf(const QDomElement &Root, int Most)
{
    // The root counts as 0 and each level below it adds 1. A tree deeper than Most returns Most +
    // 1 at once, which is enough for the caller's comparison.
    int depth = 0, deepest = 0;
    QDomNode n = Root;
    while (!n.isNull()) {
        deepest = qMax(deepest, depth);
        if (deepest > Most) return deepest;
        if (const QDomNode c = n.firstChild(); !c.isNull()) {
            n = c;
            ++depth;
            continue;
        }
        // Climbs until a node has a next sibling. The test against Root keeps the walk from
        // leaving the subtree.
        while (!n.isNull() && n != Root && n.nextSibling().isNull()) {
            n = n.parentNode();
            --depth;
        }
        if (n.isNull() || n == Root) break;
        n = n.nextSibling();
    }
    return deepest;
}

// The filling of one template into one result document.
class TFiller {
public:
    TFiller(const QDomElement &SchemaRoot, const QList<TCDSOptions *> &UsedCDS, QDomDocument &Result)
        : schema(SchemaRoot), used(UsedCDS), out(Result)
    {
        // When two entries share a tag name, the first one counts.
        for (QDomElement e = schema.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (!entries.contains(e.tagName())) entries.insert(e.tagName(), e);
    }

    void Fill(const QDomNode &N, QDomNode P, const QString &K, int R)
    {
        // Text, comments and prefixed names end here, so callers may pass every child without
        // sorting them first.
        if (!N.isElement() || N.nodeName().contains(QLatin1Char(':'))) return;
        const QString name = N.nodeName();
        QDomElement E = out.createElement(name);
        if (P.isNull())
            out.appendChild(E);
        else
            P.appendChild(E);
        // For example, Line under Invoice has the key Invoice_Line with R = -1, and Invoice_Line_2
        // with R = 2. The root has no parent key and uses its bare name.
        const QString key = K.isEmpty() ? name
            : R <= -1                   ? K + QLatin1Char('_') + name
                                        : K + QLatin1Char('_') + name + QLatin1Char('_') + QString::number(R);
        // Only an element whose single child is text can receive a value. An empty element, or one
        // with child elements, uses its entry just for Skip, Loop and Index.
        const bool singleText = N.childNodes().count() == 1 && N.firstChild().isText();
        int loop = -1;
        bool index = false;
        const auto entry = entries.constFind(key);
        if (entry == entries.constEnd()) {
            if (singleText) E.appendChild(out.createTextNode(N.toElement().text()));
        } else {
            const TNodeSettings s = settingsOf(*entry);
            // E already hangs in the result at this point, so it is taken out again, and returning
            // here leaves out its attributes and children too.
            if (s.Skip && skipped(s)) {
                E.parentNode().removeChild(E);
                return;
            }
            if (singleText) {
                bool has = false;
                const QString v = valueOf(s, has);
                // With an entry that yields no value the element stays empty; the template's own
                // text is copied only when there is no entry.
                if (has) E.appendChild(out.createTextNode(v));
            }
            loop = s.Loop;
            index = s.Index;
        }

        const QDomNamedNodeMap attrs = N.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            const auto ae = entries.constFind(QStringLiteral("ATTR_") + key + QLatin1Char('_') + a.name());
            if (ae == entries.constEnd()) {
                E.setAttribute(a.name(), a.value());
                continue;
            }
            const TNodeSettings s = settingsOf(*ae);
            // For an attribute Skip alone decides; SkipIfEmpty and SkipWithValue are not
            // consulted.
            if (s.Skip) continue;
            bool has = false;
            const QString v = valueOf(s, has);
            // Unlike an element, an attribute without a mapped value keeps the template's one.
            E.setAttribute(a.name(), has ? v : a.value());
        }

        const QDomNodeList children = N.childNodes();
        if (children.isEmpty()) return;
        if (loop >= 0) {
            // Moves the caller's own dataset, so fields read below come from the current row, and
            // the dataset is left at its end. With no rows the element stays without children.
            // Under Index the number in the key is the child's position from 0, the same in every
            // row.
            TClientDataSet *ds = dataSet(loop);
            for (ds->First(); !ds->Eof(); ds->Next())
                for (int i = 0; i < children.count(); ++i) Fill(children.at(i), E, key, index ? i : -1);
        } else if (!index) {
            for (int i = 0; i < children.count(); ++i) Fill(children.at(i), E, key, -1);
        } else {
            // Numbers siblings of the same name: the first keeps the plain key and later ones get
            // 2, 3 and so on. Line, Note, Line gives the keys ending in Line, Note and Line_2.
            QHash<QString, int> seen;
            for (int i = 0; i < children.count(); ++i) {
                const int n = ++seen[children.at(i).nodeName()];
                Fill(children.at(i), E, key, n == 1 ? -1 : n);
            }
        }
    }

private:
    static QString child(const QDomElement &e, const char *name, const QString &def = QString())
    {
        const QDomElement c = e.firstChildElement(QString::fromLatin1(name));
        return c.isNull() ? def : c.text();
    }
    static int number(const QString &s, int def)
    {
        bool ok = false;
        const int n = s.trimmed().toInt(&ok);
        return ok ? n : def;
    }
    static TNodeSettings settingsOf(const QDomElement &e)
    {
        TNodeSettings s;
        // Only the exact text "1" switches a flag on; a missing element or other text leaves it
        // off.
        s.Skip = child(e, "Skip", QStringLiteral("0")) == QLatin1String("1");
        s.SkipIfEmpty = child(e, "SkipIfEmpty", QStringLiteral("0")) == QLatin1String("1");
        s.SkipWithValue = child(e, "SkipWithValue", QStringLiteral("0")) == QLatin1String("1");
        s.SkipValue = child(e, "SkipValue");
        s.Loop = number(child(e, "Loop", QStringLiteral("-1")), -1);
        s.dsIndex = number(child(e, "dsIndex", QStringLiteral("-1")), -1);
        s.Field = child(e, "Field");
        s.DefVal = child(e, "DefVal");
        s.Index = child(e, "Index", QStringLiteral("0")) == QLatin1String("1");
        s.FieldType = child(e, "FieldType");
        s.FieldFormat = child(e, "TypeFormat");
        return s;
    }
    TClientDataSet *dataSet(int i) const
    {
        if (i < 0 || i >= used.size() || !used[i] || !used[i]->CDS)
            throw Exception(QStringLiteral("Съответствието на е-документа назовава набор от данни %1, а екранът има %2")
                                .arg(i)
                                .arg(used.size()));
        return used[i]->CDS;
    }
    TField *field(int ds, const QString &name) const
    {
        TClientDataSet *set = dataSet(ds);
        if (TField *f = set->FindField(name)) return f;
        throw Exception(QStringLiteral("Съответствието на е-документа назовава поле \"%1\", което наборът от данни %2 "
                                       "няма")
                            .arg(name)
                            .arg(ds));
    }
    bool skipped(const TNodeSettings &s) const
    {
        // Skip without a condition always leaves the node out. With conditions, either one that
        // holds is enough.
        if (!s.SkipIfEmpty && !s.SkipWithValue) return true;
        if (s.SkipIfEmpty && s.dsIndex != -1 && !s.Field.isEmpty() && field(s.dsIndex, s.Field)->AsString().isEmpty())
            return true;
        if (s.SkipWithValue) {
            // SkipValue has the form dataset,field,value: "0,Kind,A" skips while field Kind of
            // dataset 0 reads A. Any other number of parts never matches.
            const QStringList items = s.SkipValue.split(QLatin1Char(','));
            if (items.size() == 3 && field(number(items[0], 0), items[1])->AsString() == items[2]) return true;
        }
        return false;
    }
    QString valueOf(const TNodeSettings &s, bool &has) const
    {
        has = true;
        // A dataset index takes precedence over DefVal: an empty field gives an empty value and
        // does not fall back to the default.
        if (s.dsIndex >= 0) {
            TField *f = field(s.dsIndex, s.Field);
            if (s.FieldType == QLatin1String("Decimal") && !s.FieldFormat.isEmpty())
                return FormatFloat(s.FieldFormat, f->AsFloat());
            // An empty date is returned as empty text instead of being formatted.
            if (s.FieldType == QLatin1String("DateTime") && !s.FieldFormat.isEmpty())
                return f->AsString().isEmpty() ? f->AsString() : FormatDateTime(s.FieldFormat, f->AsDateTime());
            return f->AsString();
        }
        has = !s.DefVal.isEmpty();
        return s.DefVal;
    }

    QDomElement schema;
    QHash<QString, QDomElement> entries;
    // Both references belong to GetResultXML, so the filler must not outlive that call.
    const QList<TCDSOptions *> &used;
    QDomDocument &out;
};

}   // namespace

void TeDocument::LoadOptions(const QStringList &) {}

void TeDocument::SaveOptions(QStringList &) {}

void TeDocument::DoConfig(TComponent *) {}

bool TeDocument::GetResultXML(const QString &AXMLSchema, const QString &AXMLTemplate, QString &AResultXML,
                              const QList<TCDSOptions *> &AUsedCDS)
{
    AResultXML.clear();
    if (AXMLSchema.isEmpty() || AXMLTemplate.isEmpty()) return false;
    try {
        const QDomDocument schema = parse(AXMLSchema, "Съответствието на е-документа");
        const QDomDocument tmpl = parse(AXMLTemplate, "Шаблонът на е-документа");
        // Checked before Fill, which recurses once per level and would otherwise use stack
        // according to the template's depth.
        if (depthOf(tmpl.documentElement(), kMostTemplateDepth) > kMostTemplateDepth)
            throw Exception(QStringLiteral("Шаблонът на е-документа е вложен на повече от %1 нива: документът не е "
                                           "съставен.")
                                .arg(kMostTemplateDepth));
        QDomDocument result;
        result.appendChild(result.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        TFiller filler(schema.documentElement(), AUsedCDS, result);
        // The null parent makes the first element the document's root, and the empty key starts
        // the key chain.
        filler.Fill(tmpl.documentElement(), QDomNode(), QString(), -1);
        AResultXML = result.toString(2);
    } catch (const std::exception &e) {
        AResultXML.clear();
        // Logged, and the user is told why no document was made.
        ReportCommandFailure(e, QStringLiteral("TeDocument.GetResultXML"));
    }
    return false;
}

bool TeDocument::ExportEDoc(const QString &, const QString &, const QList<TCDSOptions *> &)
{
    return true;
}

void TBSeDocument::DoConfig(TComponent *AOwner)
{
    // The cast gives a null caller when AOwner is not a form or is null.
    RequestForm(3740, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, AOwner,
                dynamic_cast<TCustomForm *>(AOwner));
}

namespace {
void Initialization()
{
    const QString how = QStringLiteral("an e-document provider the main window makes from the client ini's eDocuments");
    RegisterFormClass<TSEPeDocument>(how);
    RegisterFormClass<TBSeDocument>(how);
}
const TUnitSection unit("ueDocument", Initialization);
}   // namespace
