// A client dataset's XML form transformed by a transformation description into another XML document, returned and
// written to a file.
#include "base/utils/uCorvanCommonUtils.h"

#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "UtilsTestFolder.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <iterator>

namespace XmlTransformTestUnit {

// The two forms of CreateXMLFromCDS log under different names: the one without a file under
// kProc2, the one with a file under kProc3. As kProc3 is the beginning of kProc2, a search for it
// has to include the end of the line.
const QString kProc2 = QStringLiteral("uCorvanCommonUtils.CreateXMLFromCDS 2");
const QString kProc3 = QStringLiteral("uCorvanCommonUtils.CreateXMLFromCDS");

// Orders to customers: one <order> per record, the id as an attribute, the customer's name as an element (a
// missing name gives "-") and the id again on the shared <customer> element; the first field's name on the root.
const QString kOrders = QStringLiteral(R"(<?xml version="1.0"?>
<XmlTransformation Version="1.0">
  <Transform Direction="ToXml">
    <!-- the root first, so that a dataset without records still gives a document -->
    <Select from="METADATA/FIELDS/FIELD/@attrname" dest="orders\@firstField"/>
    <SelectEach from="ROWDATA\ROW" dest="orders\order">
      <Select from="@Id" dest="@number"/>
      <Select from="@Name" dest="customer\name" default="-"/>
      <Select from="@Id" dest="customer/@ref"/>
      <Select from="@Name" dest="@label"/>
    </SelectEach>
  </Transform>
</XmlTransformation>)");

// Puts rules into an otherwise valid description, so that a case fails because of its rules or
// direction and not its frame. Both arguments go into a single arg call, which doesn't look for
// place markers inside the inserted text.
QString transformation(const QString &transform, const QString &direction = QStringLiteral("ToXml"))
{
    return QStringLiteral("<XmlTransformation Version=\"1.0\"><Transform Direction=\"%1\">%2</Transform>"
                          "</XmlTransformation>")
        .arg(direction, transform);
}

// Adds a log in the temporary folder and an open dataset without records to the scratch folders.
// The order of the steps matters: the base class sets the paths before the log is opened, and the
// log is closed before the paths are reset and the folder goes away.
class XmlTransformTest : public UtilsFolderTest {
protected:
    void SetUp() override
    {
        UtilsFolderTest::SetUp();
        CloseLog();
        InitLog();
        orders.AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger);
        orders.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 40);
        orders.CreateDataSet();
    }
    void TearDown() override
    {
        CloseLog();
        UtilsFolderTest::TearDown();
    }
    // A null name leaves the field unassigned, which is how a test gets a record with a missing
    // name. An empty but non-null string would be assigned.
    void add(int id, const QString &name)
    {
        orders.Append();
        orders.FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
        if (!name.isNull()) orders.FieldByName(QStringLiteral("Name"))->SetAsString(name);
        orders.Post();
    }
    // The log is decoded as Windows-1251 before the Cyrillic label is searched for. The line end
    // in the pattern keeps entries of kProc2 from being counted for kProc3.
    int logEntries(const QString &procedure) const
    {
        const QString text = Win1251ToString(readBytes(LogFileName()));
        return int(text.count(QStringLiteral("[Процедура]: ") + procedure + QStringLiteral("\r\n")));
    }
    static QString readText(const QString &path) { return QString::fromUtf8(readBytes(path)); }

    TClientDataSet orders;
};

TEST_F(XmlTransformTest, RecordsAreMappedWithTheirTextsEscaped)
{
    // Mixes Cyrillic, typographic quotes, both plain quote characters and markup, because element
    // text and attribute values need different escaping.
    const QString tricky = QStringLiteral("„Тест“ \"ООД\" <&> 'Ъ'");
    add(1, tricky);
    add(2, QString());
    add(3, QStringLiteral("Петров & синове"));
    orders.First();
    orders.Next();   // the current record stays where it was

    const QString xml = CreateXMLFromCDS(&orders, kOrders);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(orders.FieldByName(QStringLiteral("Id"))->AsInteger(), 2);
    EXPECT_EQ(logEntries(kProc2), 0);

    // The texts come back exactly when the result is read as XML, so every special character was escaped.
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml)) << xml.toStdString();
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("orders"));
    EXPECT_EQ(root.attribute(QStringLiteral("firstField")), QStringLiteral("Id"));
    // The second order has no name. Its customer name falls back to the rule's default "-", while
    // the label rule has no default, so the attribute is left out altogether instead of being
    // written empty.
    struct Expected {
        const char *number;
        QString name;
        bool hasLabel;
    };
    const Expected expected[] = {
        {"1", tricky, true}, {"2", QStringLiteral("-"), false}, {"3", QStringLiteral("Петров & синове"), true}};
    QDomElement order = root.firstChildElement();
    for (const Expected &e : expected) {
        ASSERT_FALSE(order.isNull());
        EXPECT_EQ(order.tagName(), QStringLiteral("order"));
        EXPECT_EQ(order.attribute(QStringLiteral("number")), QString::fromLatin1(e.number));
        const QDomElement customer = order.firstChildElement(QStringLiteral("customer"));
        // Two rules lead into customer, one written with a backslash and one with a slash. Both
        // must reach the same element, so the second rule reuses what the first one made.
        EXPECT_TRUE(customer.nextSiblingElement().isNull()) << "one customer element per order";
        EXPECT_EQ(customer.attribute(QStringLiteral("ref")), QString::fromLatin1(e.number));
        EXPECT_EQ(customer.firstChildElement(QStringLiteral("name")).text(), e.name);
        EXPECT_EQ(order.hasAttribute(QStringLiteral("label")), e.hasLabel);
        if (e.hasLabel) EXPECT_EQ(order.attribute(QStringLiteral("label")), e.name);
        order = order.nextSiblingElement();
    }
    EXPECT_TRUE(order.isNull());
    // Cyrillic stays as it is; the markup characters never stand bare in the text.
    EXPECT_TRUE(xml.contains(QStringLiteral("Петров &amp; синове"))) << xml.toStdString();
    // In element text only "<" and "&" are replaced; a lone ">" is allowed there and stays.
    EXPECT_TRUE(xml.contains(QStringLiteral("&lt;&amp;>"))) << xml.toStdString();
    // Inside an attribute the double quote is escaped too, since it delimits the value. The
    // apostrophe may stay.
    EXPECT_TRUE(xml.contains(QStringLiteral("label=\"„Тест“ &quot;ООД&quot; &lt;&amp;> 'Ъ'\""))) << xml.toStdString();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
}

// The root comes from the rule on METADATA, which reads the field definitions and so works without
// records. The SelectEach over the rows then has nothing to repeat and adds no child.
TEST_F(XmlTransformTest, DatasetWithoutRecordsGivesTheRootAlone)
{
    const QString xml = CreateXMLFromCDS(&orders, kOrders);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml)) << xml.toStdString();
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("orders"));
    EXPECT_TRUE(doc.documentElement().firstChildElement().isNull());
}

TEST_F(XmlTransformTest, FailuresGiveEmptyTextAndOneLogEntry)
{
    // Two records are needed for the case of a second root: its rule makes one top-level element
    // per record, and XML allows a single one.
    add(1, QStringLiteral("A"));
    add(2, QStringLiteral("B"));
    struct Case {
        const char *what;
        QString transform;
    };
    const Case cases[] = {
        {"empty", QString()},
        {"blank", QStringLiteral(" \r\n ")},
        {"malformed", QStringLiteral("<XmlTransformation><Transform Direction=\"ToXml\">")},
        {"another document", QStringLiteral("<orders/>")},
        {"unknown version",
         QStringLiteral("<XmlTransformation Version=\"2.0\"><Transform Direction=\"ToXml\"/>"
                        "</XmlTransformation>")},
        {"no Transform", QStringLiteral("<XmlTransformation/>")},
        {"another direction",
         transformation(QStringLiteral("<Select from=\"@Id\" dest=\"r\\@id\"/>"), QStringLiteral("ToCds"))},
        {"unknown element", transformation(QStringLiteral("<Copy from=\"@Id\" dest=\"r\\@id\"/>"))},
        {"unknown attribute", transformation(QStringLiteral("<Select from=\"@Id\" dest=\"r\\@id\" to=\"x\"/>"))},
        {"Select without dest", transformation(QStringLiteral("<Select from=\"@Id\"/>"))},
        {"attribute in the middle of a path", transformation(QStringLiteral("<Select from=\"@Id/x\" dest=\"r\"/>"))},
        {"empty step", transformation(QStringLiteral("<Select from=\"METADATA//FIELDS\" dest=\"r\"/>"))},
        {"a second root per record", transformation(QStringLiteral("<SelectEach from=\"ROWDATA\\ROW\" dest=\"r\"/>"))},
        {"nothing made", transformation(QString())},
    };
    for (const Case &c : cases) {
        // The log keeps growing through the test, so each case is judged by the difference and not
        // by the total.
        const int before = logEntries(kProc2);
        EXPECT_EQ(CreateXMLFromCDS(&orders, c.transform), QString()) << c.what;
        EXPECT_EQ(logEntries(kProc2) - before, 1) << c.what;
    }
    // CreateDataSet is never called on this one, so it isn't open. Together with the null pointer
    // it accounts for the 2 entries added to the 14 cases below.
    TClientDataSet closed;
    EXPECT_EQ(CreateXMLFromCDS(&closed, kOrders), QString());
    EXPECT_EQ(CreateXMLFromCDS(nullptr, kOrders), QString());
    EXPECT_EQ(logEntries(kProc2), int(std::size(cases)) + 2);
    EXPECT_EQ(logEntries(kProc3), 0);
}

// What would not be well-formed XML is never returned: a value with a control character, a destination name that
// is no XML name; a description nested without end is refused before it is walked. Each gives an empty text and
// one log entry, and the file form leaves its file as it was.
TEST_F(XmlTransformTest, ResultsThatWouldNotBeWellFormedAreFailures)
{
    // U+0001 is not allowed in XML 1.0, not even as a character reference, so escaping can't
    // rescue the value. The hex escape ends where it does only because the next letter is a
    // Cyrillic one; a Latin letter from A to F in its place would be read as part of the number.
    add(1, QStringLiteral("Тест\x01ООД"));
    const QString deep = QStringLiteral("<XmlTransformation><Transform Direction=\"ToXml\">") +
        QStringLiteral("<SelectEach from=\"ROWDATA\" dest=\"r\\x\">").repeated(100000);
    // Unlike the text above, every element is closed here, so the depth itself has to be refused.
    // The loop wraps the single Select 300 times, and the case below puts one more SelectEach
    // around it.
    QString nested = QStringLiteral("<Select from=\"@Id\" dest=\"@n\"/>");
    for (int i = 0; i < 300; ++i)
        nested = QStringLiteral("<SelectEach from=\"ROW\" dest=\"x\">%1</SelectEach>").arg(nested);
    struct Case {
        const char *what;
        QString transform;
    } cases[] = {
        {"a control character in a value", kOrders},
        {"a name starting with a digit", transformation(QStringLiteral("<Select from=\"@Id\" dest=\"1orders\"/>"))},
        {"a name with a blank",
         transformation(QStringLiteral("<SelectEach from=\"ROWDATA\\ROW\" dest=\"r\\an order\"/>"))},
        {"an attribute name with a quote",
         transformation(QStringLiteral("<Select from=\"@Id\" dest=\"r\\@a&quot;b\"/>"))},
        {"100,000 levels, never closed", deep},
        {"300 levels of rules",
         transformation(QStringLiteral("<SelectEach from=\"ROWDATA\" dest=\"r\\d\">%1"
                                       "</SelectEach>")
                            .arg(nested))},
    };
    const QString path = root + QStringLiteral("out.xml");
    // The file exists beforehand with known content, so a form that emptied it before finding the
    // failure would be noticed.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("<previous/>");
    old.close();
    // Each case runs through both forms, and each form must add exactly one entry under its own
    // name.
    for (const Case &c : cases) {
        const int before = logEntries(kProc2);
        EXPECT_EQ(CreateXMLFromCDS(&orders, c.transform), QString()) << c.what;
        EXPECT_EQ(logEntries(kProc2) - before, 1) << c.what;
        const int beforeFile = logEntries(kProc3);
        EXPECT_EQ(CreateXMLFromCDS(&orders, c.transform, path), QString()) << c.what;
        EXPECT_EQ(logEntries(kProc3) - beforeFile, 1) << c.what;
        EXPECT_EQ(readBytes(path), QByteArray("<previous/>")) << c.what;
    }
}

TEST_F(XmlTransformTest, FileFormWritesTheTextItReturns)
{
    add(1, QStringLiteral("Иванов <ЕТ>"));
    const QString file = root + QStringLiteral("out/orders.xml");
    QDir().mkpath(root + QStringLiteral("out"));
    // Old content in the target shows that a successful run replaces it whole instead of appending
    // to it.
    writeBytes(file, "old");

    const QString xml = CreateXMLFromCDS(&orders, kOrders, file);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(xml, CreateXMLFromCDS(&orders, kOrders));
    EXPECT_EQ(readText(file), xml);
    // The target must be the only file in its folder, so no helper file may be left beside it.
    EXPECT_EQ(QDir(root + QStringLiteral("out")).entryList(QDir::Files), QStringList{QStringLiteral("orders.xml")});
    EXPECT_EQ(logEntries(kProc3), 0);

    // A failed transformation leaves the file as it was; a folder that does not exist gets nothing.
    EXPECT_EQ(CreateXMLFromCDS(&orders, QString(), file), QString());
    EXPECT_EQ(readText(file), xml);
    // The description is valid here, and only the writing can fail. The call still returns an
    // empty text, so a caller never gets a result whose file is missing.
    const QString nowhere = root + QStringLiteral("missing/orders.xml");
    EXPECT_EQ(CreateXMLFromCDS(&orders, kOrders, nowhere), QString());
    EXPECT_FALSE(QFile::exists(nowhere));
    // One entry is for the empty description and one for the missing folder. The plain call made
    // for comparison succeeded and logged nothing.
    EXPECT_EQ(logEntries(kProc3), 2);
    EXPECT_EQ(logEntries(kProc2), 0);
}

}
