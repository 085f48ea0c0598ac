// Name=value sections of the XML settings documents.
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/StringList.h"
#include "testkit/Print.h"

#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace XmlSectionsTestUnit {

namespace {

// A failed load is recorded but does not stop the test, which then goes on with whatever the
// document holds. Returning by value is cheap, since copies of a QDomDocument share one tree.
QDomDocument parse(const char *text)
{
    QDomDocument doc;
    EXPECT_TRUE(LoadXmlDocument(doc, QString::fromUtf8(text)));
    return doc;
}

// Each item is one whole "Name=value" string, stored in the order given.
TStringList lines(std::initializer_list<const char *> items)
{
    TStringList l;
    for (const char *s : items) l.Add(QString::fromUtf8(s));
    return l;
}

// Lists the root's child elements in document order. A document without a root gives an empty
// list, because the first child of a null element is null as well.
QStringList sectionNames(const QDomDocument &doc)
{
    QStringList out;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out << e.tagName();
    return out;
}

}   // namespace

// With the last argument false, a save merges: FormWidth gets its new value in its old place, and
// FormHeight, which the second save doesn't mention, stays.
TEST(XmlSections, SaveIntoEmptyDocumentMakesRootAndKeepsOtherLeaves)
{
    QDomDocument doc;
    SaveNodeToXml(&doc, QStringLiteral("Form_Id12"), lines({"FormWidth=800", "FormHeight=600"}), false);
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Root"));
    SaveNodeToXml(&doc, QStringLiteral("Form_Id12"), lines({"FormWidth=900"}), false);
    TStringList read;
    GetNodeFromXml(&doc, QStringLiteral("Form_Id12"), read);
    EXPECT_EQ(read.ToStringList(), (QStringList{"FormWidth=900", "FormHeight=600"}));

    // With true the section is emptied first, so both sizes disappear. The name ends at the first
    // "=", and everything after it, further "=" signs and markup characters included, is the
    // value.
    SaveNodeToXml(&doc, QStringLiteral("Form_Id12"), lines({"Filter=a=b & <c>"}), true);
    GetNodeFromXml(&doc, QStringLiteral("Form_Id12"), read);
    EXPECT_EQ(read.ToStringList(), QStringList{"Filter=a=b & <c>"});
    // The text survives a round trip through the document's text.
    QDomDocument again = parse(XmlDocumentText(doc).toUtf8().constData());
    GetNodeFromXml(&again, QStringLiteral("Form_Id12"), read);
    EXPECT_EQ(read.ToStringList(), QStringList{"Filter=a=b & <c>"});
}

// "Form Width" is passed over without a log entry. "1bad" can't be an element name, so it is
// logged and ends the saving: Good, written before it, stays, while Late, which follows it, is
// absent.
TEST(XmlSections, NamesWithBlanksAreSkippedAndBadNamesLoggedWithoutLosingTheRest)
{
    QDomDocument doc;
    std::vector<QString> logged;
    SetWriteToLogHook([&](const QString &s) { logged.push_back(s); });
    SaveNodeToXml(&doc, QStringLiteral("S"), lines({"Form Width=1", "Good=2", "1bad=3", "Late=4"}), false);
    // The hook holds a reference to the local vector, so it has to be removed before the test
    // returns.
    SetWriteToLogHook({});
    TStringList read;
    GetNodeFromXml(&doc, QStringLiteral("S"), read);
    EXPECT_EQ(read.ToStringList(), QStringList{"Good=2"});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("1bad")));
}

// Reading changes the document: the missing section B is added after A. The list is cleared too,
// so stale lines can't pass for values of the section.
TEST(XmlSections, ReadingAMissingSectionLeavesAnEmptyOne)
{
    QDomDocument doc = parse("<Settings><A><x>1</x></A></Settings>");
    TStringList read = lines({"stale=1"});
    GetNodeFromXml(&doc, QStringLiteral("B"), read);
    EXPECT_EQ(read.Count(), 0);
    EXPECT_EQ(sectionNames(doc), (QStringList{"A", "B"}));
}

TEST(XmlSections, RootAsSectionAndLeafWithElements)
{
    QDomDocument doc =
        parse("<IniOptions><Filter>1</Filter><Grids>0</Grids><Bad><x/></Bad><After>1</After></IniOptions>");
    TStringList read;
    // The last argument true lets the root itself serve as the section. With false, further down,
    // the same name is looked for below the root, where there is none, and the list comes back
    // empty.
    GetNodeFromXml(&doc, QStringLiteral("IniOptions"), read, true);
    // The leaf holding an element ends the reading; what was read stays.
    EXPECT_EQ(read.ToStringList(), (QStringList{"Filter=1", "Grids=0"}));
    GetNodeFromXml(&doc, QStringLiteral("IniOptions"), read, false);
    EXPECT_EQ(read.Count(), 0);
}

// Without a root there is nothing to read, and the list keeps its old content, unlike the case of
// a missing section. Saving an empty list doesn't create a root either.
TEST(XmlSections, NullOrEmptyDocumentIsLeftAlone)
{
    TStringList read = lines({"keep=1"});
    GetNodeFromXml(nullptr, QStringLiteral("A"), read);
    QDomDocument empty;
    GetNodeFromXml(&empty, QStringLiteral("A"), read);
    EXPECT_EQ(read.ToStringList(), QStringList{"keep=1"});
    SaveNodeToXml(&empty, QStringLiteral("A"), TStringList(), false);
    EXPECT_TRUE(empty.documentElement().isNull());
}

// With exact set, only the section of that very name is touched, and the result tells whether
// something was deleted. Without it, longer names such as Form_Id1 and Form_Id12 match Form_Id
// too, and the result is true even when no leaf was found. A section that loses its last leaf goes
// as well: Form_Id1 disappears with its SortOrder, while Form_Id12 still has W.
TEST(XmlSections, DeleteLeaves)
{
    struct Case {
        const char *name;
        const char *node;
        const char *leaf;
        bool clearAll, exact, result;
        QStringList sections;
    };
    const char *text =
        "<R><Form_Id1><SortOrder>a</SortOrder></Form_Id1><Form_Id12><SortOrder>b</SortOrder><W>1</W></Form_Id12>"
        "<Other><SortOrder>c</SortOrder></Other></R>";
    const Case cases[] = {
        {"exact last leaf removes section", "Form_Id1", "SortOrder", false, true, true, {"Form_Id12", "Other"}},
        {"exact leaf kept section", "Form_Id12", "SortOrder", false, true, true, {"Form_Id1", "Form_Id12", "Other"}},
        {"exact missing leaf", "Form_Id12", "Nope", false, true, false, {"Form_Id1", "Form_Id12", "Other"}},
        {"exact missing section", "Form_Id9", "SortOrder", false, true, false, {"Form_Id1", "Form_Id12", "Other"}},
        {"exact clear all", "Form_Id12", "", true, true, true, {"Form_Id1", "Other"}},
        {"contains, one leaf", "Form_Id", "SortOrder", false, false, true, {"Form_Id12", "Other"}},
        {"contains, missing leaf still true",
         "Form_Id",
         "Nope",
         false,
         false,
         true,
         {"Form_Id1", "Form_Id12", "Other"}},
        {"contains, clear all", "Form_Id", "", true, false, true, {"Other"}},
    };
    for (const Case &c : cases) {
        // Deleting changes the tree, so each case parses the text again.
        QDomDocument doc = parse(text);
        EXPECT_EQ(DeleteXMLLeaf(&doc, QString::fromUtf8(c.node), QString::fromUtf8(c.leaf), c.clearAll, c.exact),
                  c.result)
            << c.name;
        EXPECT_EQ(sectionNames(doc), c.sections) << c.name;
    }
}

// Found names are appended to what the list already holds. C is there beforehand and isn't
// repeated, A is added behind it, and B has no such leaf.
TEST(XmlSections, ParentListNamesEachSectionOnce)
{
    QDomDocument doc =
        parse("<R><A><SortOrder>1</SortOrder></A><B><Filter>x</Filter></B><C><SortOrder>2</SortOrder></C></R>");
    TStringList names = lines({"C"});
    GetNodeParentList(&doc, QStringLiteral("SortOrder"), names);
    EXPECT_EQ(names.ToStringList(), (QStringList{"C", "A"}));
}

// The document starts with a valid tree to show that a failed load discards it instead of keeping
// the old content.
TEST(XmlSections, IllFormedTextGivesEmptyDocument)
{
    QDomDocument doc = parse("<R><A/></R>");
    EXPECT_FALSE(LoadXmlDocument(doc, QStringLiteral("<R><A></R>")));
    EXPECT_TRUE(doc.documentElement().isNull());
    EXPECT_FALSE(LoadXmlDocument(doc, QStringLiteral("not xml")));
    EXPECT_FALSE(LoadXmlDocument(doc, QString()));
    EXPECT_EQ(XmlDocumentText(doc), QString());
}
}
