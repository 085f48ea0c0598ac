/*
 * Runs SQL text into an in-memory dataset, sorts database tables by their references, and reshapes
 * a dataset's XML by a description. The dataset fetches its rows through a replaceable runner and
 * opens on a packet built from them; the table sorting reopens one such dataset again and again,
 * first for the table names and then for the references of each table. The transformation checks
 * its description, walks it beside the source XML and builds a new document. Inner code raises
 * exceptions, and the table and XML entry points catch them and hand the message to TELException.
 */
#include "base/utils/uCorvanCommonUtils.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsFiles.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/Field.h"
#include "platform/data/RemoteServer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

#include <QtCore/QSaveFile>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>

namespace {

// Restores the cursor it found.
class TWaitCursor {
public:
    // The destructor does the restoring, so the cursor also comes back when an exception leaves
    // the scope, and nested waits unwind in reverse order.
    TWaitCursor() : FOld(Screen()->Cursor()) { Screen()->SetCursor(crHourGlass); }
    ~TWaitCursor() { Screen()->SetCursor(FOld); }
    // A copy would put the old cursor back a second time, at the end of its own life.
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    TCursor FOld;
};

// ---------------------------------------------------------------------------------------------------------------
// The transformation (docs/xml-transform.md)

[[noreturn]] void fail(const QString &Msg)
{
    // Errors of the transformation leave through here and end in the catch of CreateXMLFromCDS, so
    // a half-built result is not handed out.
    throw Exception(Msg);
}

// A colon is refused, so prefixed names such as "a:b" do not pass; "a-9" does, "9a" does not.
// Letters are judged by Unicode class, not by the XML name tables, which is one reason why
// transformed checks its finished text again.
bool isXmlName(const QString &s)
{
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == u'_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; });
}

// The steps of a path ("a\b/@c"); each an element name, the last one may be "@" and an attribute name.
QStringList pathSteps(const QDomElement &e, const QString &attr)
{
    const QString path = e.attribute(attr);
    // Empty parts are kept and then fail the name check, so "a//b", "/a" and an empty attribute
    // are all refused. The returned list therefore has at least one step, and callers may use
    // last() and takeLast() without asking.
    const QStringList steps = QString(path).replace(u'\\', u'/').split(u'/');
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps[i];
        const bool attribute = step.startsWith(u'@');
        const QString name = attribute ? step.mid(1) : step;
        // The "a\b/@c" above gives a, b and @c and passes; "@c/a" fails, because nothing can lie
        // below an attribute.
        if (!isXmlName(name) || (attribute && i != steps.size() - 1))
            fail(QStringLiteral("<%1 %2=\"%3\">: \"%4\" is no step of a path").arg(e.tagName(), attr, path, step));
    }
    return steps;
}

bool isAttributeStep(const QString &step)
{
    // After pathSteps only the last step can be one, so callers test just that.
    return step.startsWith(u'@');
}

// Checks both ways: what is required must be there, and what is there must be known. A misspelt
// optional attribute, say "defualt" on a Select, thus raises an error instead of being ignored.
void checkAttributes(const QDomElement &e, std::initializer_list<const char *> required,
                     std::initializer_list<const char *> optional = {})
{
    for (const char *name : required)
        if (!e.hasAttribute(QString::fromLatin1(name)))
            fail(QStringLiteral("<%1> needs the attribute %2").arg(e.tagName(), QString::fromLatin1(name)));
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QString name = attrs.item(i).nodeName();
        const auto is = [&name](const char *n) { return name == QLatin1String(n); };
        if (std::none_of(required.begin(), required.end(), is) && std::none_of(optional.begin(), optional.end(), is))
            fail(QStringLiteral("<%1> has no attribute %2").arg(e.tagName(), name));
    }
}

// Walks the rules and the source side by side. Source is the element where "from" paths start and
// Dest the node where "dest" paths start; SelectEach moves both one level on and calls RunChildren
// again for its nested rules. QDomNode is a handle to shared data, so a Dest passed by value still
// changes Result.
class TTransformer {
public:
    QDomDocument Result;

    // Rules run in the order they are written, which is also the order in which their elements are
    // appended to the result.
    void RunChildren(const QDomElement &Rule, const QDomElement &Source, QDomNode Dest)
    {
        for (QDomNode n = Rule.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (n.isComment() || n.isProcessingInstruction()) continue;
            // The indentation between rules arrives as text nodes and must not count as content.
            if (n.isText() && n.nodeValue().trimmed().isEmpty()) continue;
            const QDomElement e = n.toElement();
            if (e.isNull())
                fail(QStringLiteral("<%1> holds text; only <SelectEach> and <Select> may stand in it")
                         .arg(Rule.tagName()));
            if (e.tagName() == QLatin1String("SelectEach"))
                SelectEach(e, Source, Dest);
            else if (e.tagName() == QLatin1String("Select"))
                Select(e, Source, Dest);
            else
                fail(QStringLiteral("Unknown element <%1> in <%2>").arg(e.tagName(), Rule.tagName()));
        }
    }

private:
    // A new element under Parent; the document takes one only (its root).
    QDomElement Create(QDomNode Parent, const QString &Name)
    {
        // Asked before appending, as an XML document has exactly one root. A top-level SelectEach
        // with a one-step "dest" and two matches ends here on the second.
        if (Parent.isDocument() && !Result.documentElement().isNull())
            fail(QStringLiteral("<%1> would be a second root of the result beside <%2>")
                     .arg(Name, Result.documentElement().tagName()));
        return Parent.appendChild(Result.createElement(Name)).toElement();
    }

    // The element reached from Dest through Steps: each step's first element of that name, made when missing.
    QDomNode Reach(QDomNode Dest, const QStringList &Steps)
    {
        // With no steps Dest itself comes back. Otherwise existing elements are reused: on an
        // empty result the steps r and a make both elements, and a later call with r and b only
        // adds b to the same r.
        for (const QString &step : Steps) {
            // The document offers its root whatever the name; if that differs from the step,
            // Create below raises the second-root error.
            const QDomElement found = Dest.isDocument() ? Result.documentElement() : Dest.firstChildElement(step);
            if (!found.isNull() && found.tagName() == step)
                Dest = found;
            else
                Dest = Create(Dest, step);
        }
        return Dest;
    }

    // Makes one new element per match. The last step of "dest" is repeated, while the steps before
    // it are shared: from="a/b" dest="list/item", with two a elements holding two and one b, gives
    // three item elements in a single list.
    void SelectEach(const QDomElement &Rule, const QDomElement &Source, QDomNode Dest)
    {
        checkAttributes(Rule, {"from", "dest"});
        const QStringList from = pathSteps(Rule, QStringLiteral("from"));
        QStringList to = pathSteps(Rule, QStringLiteral("dest"));
        if (isAttributeStep(from.last()) || isAttributeStep(to.last()))
            fail(QStringLiteral("<SelectEach> selects elements, not attributes"));
        const QString each = to.takeLast();
        // Reached before the search, so the enclosing elements exist even when nothing matches.
        const QDomNode parent = Reach(Dest, to);
        QList<QDomElement> matches{Source};
        // Each round replaces the matches by their children of the next name, going through them
        // in order, so document order is kept.
        for (const QString &step : from) {
            QList<QDomElement> next;
            for (const QDomElement &m : matches)
                for (QDomElement c = m.firstChildElement(step); !c.isNull(); c = c.nextSiblingElement(step)) next << c;
            matches = next;
        }
        // The match becomes the source of the nested rules, so their "from" paths are relative to
        // it.
        for (const QDomElement &m : matches) RunChildren(Rule, m, Create(parent, each));
    }

    // Carries one value from the first element that fits the path to an attribute or a new
    // element. Later elements of the same name are not looked at; repeating is the task of
    // SelectEach.
    void Select(const QDomElement &Rule, const QDomElement &Source, QDomNode Dest)
    {
        checkAttributes(Rule, {"from", "dest"}, {"default"});
        if (Rule.hasChildNodes()) fail(QStringLiteral("<Select> holds nothing"));
        QStringList from = pathSteps(Rule, QStringLiteral("from"));
        QStringList to = pathSteps(Rule, QStringLiteral("dest"));
        // For "a/@b" this leaves the step a and the attribute b. For "@b" no step is left, and the
        // attribute is read from Source itself.
        const QString attribute = isAttributeStep(from.last()) ? from.takeLast().mid(1) : QString();
        QDomElement node = Source;
        for (const QString &step : from) node = node.isNull() ? node : node.firstChildElement(step);
        // Found is kept apart from the value: an element that exists but is empty counts as found,
        // gives an empty string and does not bring in the default.
        bool found = !node.isNull() && (attribute.isEmpty() || node.hasAttribute(attribute));
        QString value = !found ? QString() : attribute.isEmpty() ? node.text() : node.attribute(attribute);
        if (!found && Rule.hasAttribute(QStringLiteral("default"))) {
            value = Rule.attribute(QStringLiteral("default"));
            found = true;
        }
        const QString last = to.takeLast();
        if (isAttributeStep(last)) {
            // The elements on the way are made even when there is no value; only the attribute is
            // then left out.
            const QDomNode parent = Reach(Dest, to);
            // Happens when "dest" is a bare "@x" directly under Transform, where Dest is still the
            // document.
            if (parent.isDocument()) fail(QStringLiteral("The attribute %1 has no element to stand on").arg(last));
            if (found) parent.toElement().setAttribute(last.mid(1), value);
            return;
        }
        // Leaving before Reach means that a missing value creates neither the element nor the path
        // to it.
        if (!found) return;
        // The last element is made anew each time, so two Selects with the same "dest" give two
        // siblings.
        Create(Reach(Dest, to), last).appendChild(Result.createTextNode(value));
    }
};

// The dataset's XML form transformed by the description, as text; raises what went wrong.
QString transformed(TClientDataSet *CDS, const QString &TransformXML)
{
    if (TransformXML.trimmed().isEmpty()) fail(QStringLiteral("The transformation description is empty"));
    QDomDocument description;
    QString error = XmlInputProblem(TransformXML);
    int line = 0;
    int column = 0;
    if (!error.isEmpty()) fail(QStringLiteral("The transformation description cannot be read: %1").arg(error));
    if (!description.setContent(TransformXML, &error, &line, &column))
        fail(QStringLiteral("The transformation description is no XML document (line %1, column %2): %3")
                 .arg(line)
                 .arg(column)
                 .arg(error));
    const QDomElement root = description.documentElement();
    if (root.tagName() != QLatin1String("XmlTransformation"))
        fail(QStringLiteral("<%1> is no transformation description").arg(root.tagName()));
    checkAttributes(root, {}, {"Version"});
    // Version may be missing, but if given it must be exactly 1.0.
    if (root.hasAttribute(QStringLiteral("Version")) && root.attribute(QStringLiteral("Version")) != u"1.0")
        fail(QStringLiteral("The transformation's version %1 is not known")
                 .arg(root.attribute(QStringLiteral("Version"))));
    QDomElement transform;
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isComment() || n.isProcessingInstruction()) continue;
        if (n.isText() && n.nodeValue().trimmed().isEmpty()) continue;
        // A text node has no tag name once turned into an element, so stray text is refused here
        // along with foreign elements and a second Transform.
        if (n.toElement().tagName() != QLatin1String("Transform") || !transform.isNull())
            fail(QStringLiteral("<XmlTransformation> holds one <Transform> and nothing else"));
        transform = n.toElement();
    }
    if (transform.isNull()) fail(QStringLiteral("<XmlTransformation> holds no <Transform>"));
    checkAttributes(transform, {"Direction"});
    if (transform.attribute(QStringLiteral("Direction")) != u"ToXml")
        fail(QStringLiteral("The direction %1 is not supported").arg(transform.attribute(QStringLiteral("Direction"))));

    // The dataset is turned into XML only after the frame of the description has passed its
    // checks; the rules inside are checked as they run.
    const QDomDocument source = CDSToXMLDocument(CDS);
    TTransformer t;
    // Appended first because the XML declaration has to precede the root. The encoding it names
    // agrees with the toUtf8 used when the text is written to a file.
    t.Result.appendChild(t.Result.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    // "from" paths start below the source's root element, so they do not name it.
    t.RunChildren(transform, source.documentElement(), t.Result);
    // Possible without any error before, for instance when the only rule is a Select that found
    // nothing and has no default.
    if (t.Result.documentElement().isNull()) fail(QStringLiteral("The transformation made no document element"));
    const QString text = t.Result.toString(2);
    // A name the description gives that is no XML name, or a value with a character XML cannot carry, would give
    // a text no reader takes.
    const QString problem = XmlInputProblem(text, std::numeric_limits<int>::max());
    if (!problem.isEmpty()) fail(QStringLiteral("The transformation's result is no well-formed XML: %1").arg(problem));
    return text;
}

}

// ---------------------------------------------------------------------------------------------------------------
// TSqlTextDataSet

QList<QList<Variant>> SqlTextServerRows(const QString &Sql, const QStringList &Columns)
{
    if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
    Variant rows;
    // A negative count is treated as failure, while zero, or an answer that is no array, gives an
    // empty list.
    const int found = DM->GetServerMethods()->RequestValue(-1, Sql, Columns.join(u','), Variant::Null(), rows, true);
    if (found < 0) throw Exception(QStringLiteral("The server did not run the statement: %1").arg(Sql));
    QList<QList<Variant>> result;
    if (found == 0 || !VarIsArray(rows)) return result;
    for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
        const Variant &row = rows[i];
        QList<Variant> values;
        for (int c = 0; c < Columns.size(); ++c) {
            // Every row is brought to the width of Columns: short rows are filled with Null and
            // surplus values dropped. A row that is a single value goes into the first column, so
            // 5 for two columns becomes 5 and Null.
            if (VarIsArray(row))
                values << (row.LowBound() + c <= row.HighBound() ? row[row.LowBound() + c] : Variant::Null());
            else
                values << (c == 0 ? row : Variant::Null());
        }
        result << values;
    }
    return result;
}

TSqlTextDataSet::TSqlTextDataSet(TComponent *AOwner) : TClientDataSet(AOwner) {}

// Runs the statement at each open, packs the rows as read-only text columns and lets the base
// class open on that packet.
void TSqlTextDataSet::InternalOpen()
{
    QStringList columns;
    // Blank names are dropped, so "a, ,b" gives the two columns a and b.
    for (const QString &name : FFieldNames.split(u',', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty()) columns << name.trimmed();
    if (FCommandText.trimmed().isEmpty()) throw Exception(QStringLiteral("The dataset has no command text"));
    if (columns.isEmpty()) throw Exception(QStringLiteral("The dataset names no columns of its statement"));
    TDataPacket packet;
    // A runner set on the dataset takes the place of the server call; it gets the same statement
    // and column names.
    const TSqlTextRunner run = FRunner ? FRunner : TSqlTextRunner(SqlTextServerRows);
    const QList<QList<Variant>> rows = run(FCommandText, columns);
    // Starting at 1 keeps a column that holds only nulls from getting the size 0.
    QList<int> widths(columns.size(), 1);
    for (const QList<Variant> &row : rows) {
        QList<Variant> values;
        for (int c = 0; c < columns.size(); ++c) {
            const Variant v = c < row.size() ? row[c] : Variant::Null();
            if (v.IsNull() || v.IsEmpty()) {
                values << Variant::Null();
                continue;
            }
            const QString text = VarToStr(v);
            // The size of a column is its longest text: "ab" and "abcde" give 5. The fields can
            // therefore be described only after all rows have been seen.
            widths[c] = std::max(widths[c], int(text.size()));
            values << Variant(text);
        }
        packet.Rows << values;
    }
    for (int c = 0; c < columns.size(); ++c) {
        TPacketField f;
        f.Name = columns[c];
        f.DataType = TFieldType::ftWideString;
        f.Size = widths[c];
        f.ReadOnly = true;
        packet.Fields << f;
    }
    packet.AllFetched = true;
    // The provider must be in place before the base class opens, since that is where it gets the
    // packet from.
    SetProvider(std::make_shared<TMemoryDataProvider>(packet));
    SetPacketRecords(-1);
    TClientDataSet::InternalOpen();
}

// ---------------------------------------------------------------------------------------------------------------
// Table order

QString GetDependenceTableList(TSqlTextDataSet *DataSet, const QString &TableName, bool UseReferenceTable)
{
    // Collects the tables that TableName refers to as one string such as "A;B", which
    // OrderUserTables splits again. An empty string means no references.
    QString result;
    try {
        if (!DataSet) throw Exception(QStringLiteral("No dataset to read the references with"));
        // The dataset is shared between calls, and the new command text takes effect only when it
        // is opened again.
        if (DataSet->Active()) DataSet->Close();
        if (UseReferenceTable)
            DataSet->SetCommandText(QStringLiteral("select PK_Table from S_ReferenceTable where FK_Table = ") +
                                    QuotedStr(TableName));
        else
            DataSet->SetCommandText(
                QStringLiteral("SELECT DISTINCT  sor.name Pk_table, sof.name FK_table FROM sysforeignkeys sysfrk "
                               "INNER JOIN sysobjects soc ON soc.id = sysfrk.constid INNER JOIN sysobjects sof ON "
                               "sof.id = sysfrk.fkeyid  INNER JOIN sysobjects sor ON sor.id = sysfrk.rkeyid  where "
                               "sof.name = ") +
                QuotedStr(TableName));
        DataSet->SetFieldNames(QStringLiteral("PK_Table"));
        DataSet->Open();
        TField *pk = DataSet->FieldByName(QStringLiteral("PK_Table"));
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            if (!result.isEmpty()) result += u';';
            result += pk->AsString();
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("uCorvanCommonUtils.GetDependences"));
    }
    if (DataSet) DataSet->Close();
    return result;
}

// Places tables so that those referred to come before those that refer to them. If Orders refers
// to Customers, the first pass skips Orders and places Customers, and the second pass adds Orders
// behind it.
void OrderUserTables(TSqlTextDataSet *DataSet, TStrings *Tables, bool UseReferenceTable)
{
    TWaitCursor wait;
    try {
        if (!Tables) throw Exception(QStringLiteral("No list to receive the tables"));
        Tables->Clear();
        if (!DataSet) throw Exception(QStringLiteral("No dataset to read the tables with"));
        QStringList pending;
        if (DataSet->Active()) DataSet->Close();
        DataSet->SetCommandText(QStringLiteral("Select name from sysobjects where  Type = ") +
                                QuotedStr(QStringLiteral("u")));
        DataSet->SetFieldNames(QStringLiteral("name"));
        DataSet->Open();
        TField *name = DataSet->FieldByName(QStringLiteral("name"));
        // All names are taken out first, because the same dataset is reused below to read the
        // references.
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) pending << name->AsString();
        DataSet->Close();

        // Keeps the references by table, so each table is queried once however many passes it
        // waits.
        QHash<QString, QStringList> dependences;
        while (!pending.isEmpty()) {
            bool moved = false;
            // Going backwards lets removeAt drop the current entry without shifting those still to
            // be visited.
            for (int i = pending.size() - 1; i >= 0; --i) {
                const QString table = pending[i];
                if (!dependences.contains(table))
                    dependences.insert(
                        table,
                        GetDependenceTableList(DataSet, table, UseReferenceTable).split(u';', Qt::SkipEmptyParts));
                const QStringList &refs = dependences[table];
                // A table whose sole reference is to itself counts as independent; otherwise it
                // would wait for itself.
                const bool independent =
                    refs.isEmpty() || (refs.size() == 1 && refs[0].compare(table, Qt::CaseInsensitive) == 0);
                // Going to the front cannot break the order already reached, as this table needs
                // nothing before it.
                if (independent)
                    Tables->Insert(0, table);
                else if (std::all_of(refs.begin(), refs.end(),
                                     [Tables](const QString &r) { return Tables->IndexOf(r) >= 0; }))
                    Tables->Add(table);
                else
                    continue;
                pending.removeAt(i);
                moved = true;
            }
            // A pass that places nothing would be repeated for ever: what is left references itself in a cycle
            // or a table that is not in the list.
            if (!moved) {
                for (const QString &table : pending) Tables->Add(table);
                TELException(QStringLiteral("The references of these tables cannot all be placed before them; "
                                            "they follow at the end: %1")
                                 .arg(pending.join(QStringLiteral(", "))),
                             QStringLiteral("EnumerateTransferTables"));
                break;
            }
        }
    } catch (const std::exception &e) {
        if (DataSet) DataSet->Close();
        TELException(ErrorMessageOf(e), QStringLiteral("EnumerateTransferTables"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// XML transformation

QString CreateXMLFromCDS(TClientDataSet *CDS, const QString &TransformXML)
{
    try {
        // A successful text always holds a root element, so it is never empty and callers can tell
        // it from the empty string of a failure.
        return transformed(CDS, TransformXML);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("uCorvanCommonUtils.CreateXMLFromCDS 2"));
        return QString();
    }
}

QString CreateXMLFromCDS(TClientDataSet *CDS, const QString &TransformXML, const QString &FileName)
{
    try {
        const QString text = transformed(CDS, TransformXML);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing file as it was.
        QSaveFile file(FileName);
        const QByteArray bytes = text.toUtf8();
        // The order matters: open, write, then commit, and the first failure stops the rest. The
        // count compared is in bytes, since one character can take several in UTF-8.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw Exception(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
        return text;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("uCorvanCommonUtils.CreateXMLFromCDS"));
        return QString();
    }
}
