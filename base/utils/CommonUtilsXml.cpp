/*
 * Keeps settings in a two-level XML tree: sections under the document element, and leaves under a
 * section whose text is the value. The functions move a section to and from a list of name=value
 * lines, remove leaves and find the sections that hold a given leaf. Tree work runs inside logged,
 * so a failure there ends in the error log and edits made before it stay. Text becomes a document
 * only after a streaming pass has checked its syntax and nesting depth.
 */
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"

#include "platform/rtl/StringList.h"

#include <QtCore/QXmlStreamReader>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <exception>

namespace {

// Runs step; a failure is written to the error log under procName and goes no further.
template <typename F> void logged(const char *procName, F &&step)
{
    try {
        step();
    } catch (const std::exception &e) {
        // The object is constructed and not thrown, so the caller carries on after the failed
        // step.
        TELException log(ErrorMessageOf(e), QString::fromLatin1(procName));
    } catch (...) {
        TELException log(QStringLiteral("Unknown error"), QString::fromLatin1(procName));
    }
}

// The child element of parent named name, made (empty, at the end) when there is none.
QDomElement childOrNew(QDomDocument &doc, QDomElement &parent, const QString &name)
{
    // Among children of the same name the first one is used. QDomElement is a handle to a shared
    // node, so changes through the returned value reach the document.
    QDomElement child = parent.firstChildElement(name);
    if (child.isNull()) {
        child = doc.createElement(name);
        parent.appendChild(child);
    }
    return child;
}

// Collects the elements before the caller works on them, so DeleteXMLLeaf can remove sections
// while looping; a removed node has no next sibling to continue from. Text and comments are passed
// over.
QList<QDomElement> childElements(const QDomElement &parent)
{
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) out.append(e);
    return out;
}

// An XML element name of the simple kind the settings use: a letter or "_", then letters, digits, "_", "-", ".".
bool isElementName(const QString &name)
{
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_'))) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    return true;
}

void removeAllChildren(QDomElement &e)
{
    while (!e.firstChild().isNull()) e.removeChild(e.firstChild());
}

void setText(QDomDocument &doc, QDomElement &leaf, const QString &value)
{
    // Old content must go first, since text() joins all text nodes: "1" followed by "2" would read
    // back as "12". An empty value leaves a childless element, which reads back as "name=".
    removeAllChildren(leaf);
    if (!value.isEmpty()) leaf.appendChild(doc.createTextNode(value));
}

// Clears one section (all leaves, or the one leaf); removes it from the document element when left empty.
// False when a single leaf was asked for and the section has none of that name.
bool clearSection(QDomElement &root, QDomElement section, const QString &leafName, bool clearAll)
{
    bool found = true;
    if (clearAll) {
        removeAllChildren(section);
    } else {
        QDomElement leaf = section.firstChildElement(leafName);
        if (leaf.isNull())
            found = false;
        else
            section.removeChild(leaf);
    }
    // Only child elements count here, so a section left with nothing but text or comments is
    // removed too. The section must be a direct child of root.
    if (section.firstChildElement().isNull()) root.removeChild(section);
    return found;
}

}   // namespace

void GetNodeFromXml(QDomDocument *XML, const QString &NodeName, TStrings &List, bool RootIsNode)
{
    if (!XML || XML->documentElement().isNull()) return;
    List.Clear();
    logged("GetNodeFromXml", [&] {
        QDomElement root = XML->documentElement();
        // A missing section is created here, so even a read can add an empty element to the
        // document.
        QDomElement section = (RootIsNode && root.tagName() == NodeName) ? root : childOrNew(*XML, root, NodeName);
        for (const QDomElement &leaf : childElements(section)) {
            // The exception ends the reading, but leaves added before this one remain in List.
            if (!leaf.firstChildElement().isNull())
                throw Exception(QStringLiteral("The setting %1 of %2 holds elements instead of a value")
                                    .arg(leaf.tagName(), NodeName));
            List.Add(leaf.tagName() + QLatin1Char('=') + leaf.text());
        }
    });
}

void SaveNodeToXml(QDomDocument *XML, const QString &NodeName, const TStrings &List, bool ClearFirst)
{
    // An empty List returns before ClearFirst is looked at, so the section keeps its leaves.
    if (!XML || List.Count() == 0) return;
    logged("SaveNodeToXml", [&] {
        if (XML->documentElement().isNull()) XML->appendChild(XML->createElement(QStringLiteral("Root")));
        QDomElement root = XML->documentElement();
        QDomElement section = childOrNew(*XML, root, NodeName);
        if (ClearFirst) removeAllChildren(section);
        for (int i = 0; i < List.Count(); ++i) {
            const QString name = List.Names(i);
            // A name with a space skips just that entry, whereas another unusable name throws and
            // leaves the later entries unsaved.
            if (name.contains(QLatin1Char(' '))) continue;
            if (!isElementName(name)) throw Exception(QStringLiteral("\"%1\" cannot name a setting").arg(name));
            // A repeated name reuses its leaf: "A=1" then "A=2" leaves one A holding 2.
            QDomElement leaf = childOrNew(*XML, section, name);
            setText(*XML, leaf, List.ValueFromIndex(i));
        }
    });
}

bool DeleteXMLLeaf(QDomDocument *XML, const QString &NodeName, const QString &LeafName, bool ClearAll, bool ExactName)
{
    bool result = true;
    if (!XML) return result;
    logged("DeleteXMLLeaf", [&] {
        QDomElement root = XML->documentElement();
        if (root.isNull()) {
            if (ExactName) result = false;
            return;
        }
        if (ExactName) {
            QDomElement section = root.firstChildElement(NodeName);
            if (section.isNull())
                result = false;
            else
                result = clearSection(root, section, LeafName, ClearAll);
            return;
        }
        // NodeName may stand anywhere in the tag: "Grid" matches both "Grid1" and "MainGrid".
        // Misses are not reported in this mode, so the result stays true.
        for (const QDomElement &section : childElements(root))
            if (section.tagName().contains(NodeName)) clearSection(root, section, LeafName, ClearAll);
    });
    return result;
}

void GetNodeParentList(QDomDocument *XML, const QString &ChildName, TStrings &List)
{
    if (!XML) return;
    logged("GetNodeParentList", [&] {
        // List is not cleared first; sections are added to what it already holds, and a tag
        // already listed is not repeated.
        for (const QDomElement &section : childElements(XML->documentElement()))
            if (!section.firstChildElement(ChildName).isNull() && List.IndexOf(section.tagName()) < 0)
                List.Add(section.tagName());
    });
}

QString XmlDocumentText(const QDomDocument &XML)
{
    if (XML.documentElement().isNull()) return QString();
    return XML.toString(-1);
}

bool LoadXmlDocument(QDomDocument &XML, const QString &Text)
{
    // The caller's document is emptied first, so after False it holds no earlier settings.
    XML = QDomDocument();
    if (Text.trimmed().isEmpty()) return false;
    QDomDocument doc;
    // The depth check runs before setContent, so text nested too deeply never gets built into a
    // tree.
    if (!XmlInputProblem(Text).isEmpty() || !doc.setContent(Text)) return false;
    XML = doc;
    return true;
}

namespace {
QString xmlProblem(QXmlStreamReader &r, int MaxDepth)
{
    int depth = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            // The document element is level 1: with MaxDepth 1, "<a><b/></a>" is reported at b.
            if (++depth > MaxDepth)
                return QStringLiteral("Елементите на XML текста са вложени на повече от %1 нива (ред %2, колона %3)")
                    .arg(MaxDepth)
                    .arg(r.lineNumber())
                    .arg(r.columnNumber());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // The reader also counts as at its end after an error, so the loop's end alone does not mean
    // the text was well formed.
    if (!r.hasError()) return QString();
    return QStringLiteral("Текстът не е правилен XML (ред %2, колона %3): %1")
        .arg(r.errorString())
        .arg(r.lineNumber())
        .arg(r.columnNumber());
}
}   // namespace

QString XmlInputProblem(const QByteArray &Text, int MaxDepth)
{
    QXmlStreamReader r(Text);
    return xmlProblem(r, MaxDepth);
}

QString XmlInputProblem(const QString &Text, int MaxDepth)
{
    QXmlStreamReader r(Text);
    return xmlProblem(r, MaxDepth);
}
