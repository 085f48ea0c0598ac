// The XML reader through the definition's mapping document: rows found by their path, fields by child elements,
// parents and attributes, documents of several rows, and mappings or files that cannot be read.
#include "base/exchange/uImportUtils.h"

#include "ImportFixture.h"
#include "base/utils/ErrLogUtils.h"

#include <gtest/gtest.h>

namespace ImportXmlTestUnit {

namespace {

// Two sales with three Line rows between them, and a Note that is no sale. The gaps are
// deliberate: the second Line has no unit, D2 has no Date, and the item Шайба is padded with
// spaces. Elements carry the prefix s: while the mapping paths carry none, so the reader has to
// match on the name without its prefix.
const char kSales[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<s:Sales xmlns:s="urn:example:sales">
  <s:Sale Number="D1" Date="2024-03-05">
    <s:Customer><s:Code>K-0001</s:Code><s:Name>Тракия Трейд ООД</s:Name></s:Customer>
    <s:Line><s:Item>Болт М8</s:Item><s:Qty unit="бр.">2</s:Qty></s:Line>
    <s:Line><s:Item> Шайба </s:Item><s:Qty>12.5</s:Qty></s:Line>
  </s:Sale>
  <s:Note>not a sale</s:Note>
  <s:Sale Number="D2">
    <s:Customer><s:Code>K-0002</s:Code></s:Customer>
    <s:Line><s:Item>Гайка</s:Item><s:Qty unit="кг">1</s:Qty></s:Line>
  </s:Sale>
</s:Sales>
)";

// Import definitions refer to these fields by position, counted from 1: DocNo is 1, Unit is 5 and
// the row element itself is 7. Moving or inserting a Field changes what the numbers in the tests'
// definitions mean. Paths start at the row, so ../ reaches the Sale around a Line.
const char kMapping[] = R"(<ImportMapping row="Sales/Sale/Line">
  <Field name="DocNo" path="../@Number"/>
  <Field name="Customer" path="../Customer/Code"/>
  <Field name="Item" path="Item"/>
  <Field name="Qty" path="Qty"/>
  <Field name="Unit" path="Qty/@unit"/>
  <Field name="Date" path="../@Date"/>
  <Field name="Line" path="."/>
</ImportMapping>)";

// Adds the error log to the folder fixture. A reader that cannot be opened reports it through
// FileOpened, and the reason is found only in the log.
class ImportXml : public ImportFolderTest {
protected:
    void SetUp() override
    {
        ImportFolderTest::SetUp();
        InitLog();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the log is closed before the base class tears down.
        CloseLog();
        ImportFolderTest::TearDown();
    }
    // Reads the whole log anew on each call and decodes it from windows-1251. A log that cannot be
    // opened gives an empty string, so a check for some text in it fails.
    QString errorLog() const
    {
        QFile f(LogFileName());
        return f.open(QIODevice::ReadOnly) ? Win1251ToString(f.readAll()) : QString();
    }
};

TEST_F(ImportXml, RowsAndFieldsFollowTheMapping)
{
    const QString path = write(QStringLiteral("sales.xml"), kSales);
    // The second and third arguments describe the document's head and its lines. In an entry such
    // as 6=1|0|Date||n/a, 6 is the mapping field, Date the target and n/a the value used when the
    // file has none; a 1 in place of the 0 shows up as the star before the name in the answers.
    auto f = filter(definition(QStringLiteral("NEW_DOCSEP=1"),
                               QStringLiteral("1=1|1|DocNo##2=1|0|Customer##6=1|0|Date||n/a"),
                               QStringLiteral("3=1|1|Item##4=1|0|Qty##5=1|0|Unit||бр.")),
                    QString::fromUtf8(kMapping));
    TImportXML r(path, f.get());
    ASSERT_TRUE(r.FileOpened) << errorLog().toStdString();
    // Three Line rows give two documents, because the first two share DocNo D1.
    EXPECT_EQ(r.GetRecordCount(), 2);   // the documents, as they are read
    const auto answers = readAll(r);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].master, QStringLiteral("*DocNo=D1; Customer=K-0001; Date=2024-03-05"));
    // The second line shows two rules at once: the spaces around Шайба are trimmed, and its
    // missing unit becomes the default бр.
    EXPECT_EQ(answers[0].lines, QStringList({"*Item=Болт М8; Qty=2; Unit=бр.", "*Item=Шайба; Qty=12.5; Unit=бр."}));
    EXPECT_EQ(answers[1].master, QStringLiteral("*DocNo=D2; Customer=K-0002; Date=n/a"));
    // A unit present in the file, here кг, wins over the default.
    EXPECT_EQ(answers[1].lines, QStringList({"*Item=Гайка; Qty=1; Unit=кг"}));
    EXPECT_TRUE(answers[1].end);

    // Field 7 is the row element itself: the text of all it holds.
    auto whole = filter(definition(QString(), QStringLiteral("7=1|0|Text")), QString::fromUtf8(kMapping));
    TImportXML w(path, whole.get());
    // Item "Болт М8" and Qty "2" are joined with nothing between them; the unit attribute is not
    // part of the text.
    EXPECT_EQ(readAll(w).front().master, QStringLiteral("Text=Болт М82"));
}

TEST_F(ImportXml, AFileInTheWindows1251CodePageIsReadByItsDeclaration)
{
    QString text = QString::fromUtf8(kSales);
    // The declaration and the bytes must change together, or the Cyrillic item would be decoded
    // with the wrong code page.
    text.replace(QStringLiteral("UTF-8"), QStringLiteral("windows-1251"));
    const QString path = write(QStringLiteral("sales1251.xml"), StringToWin1251(text));
    auto f = filter(definition(QString(), QStringLiteral("1=1|1|DocNo##3=1|0|Item")), QString::fromUtf8(kMapping));
    TImportXML r(path, f.get());
    ASSERT_TRUE(r.FileOpened) << errorLog().toStdString();
    EXPECT_EQ(readAll(r).front().master, QStringLiteral("*DocNo=D1; Item=Болт М8"));
}

TEST_F(ImportXml, ARowPathThatMatchesNothingGivesNoRecordAndAnyNameMatchesAStar)
{
    const QString path = write(QStringLiteral("sales.xml"), kSales);
    const struct {
        const char *row;
        int count;
    } cases[] = {{"Sales/Sale/Line", 3}, {"/Sales/*/Line", 3},    {"Sales/*", 3},
                 {"Sales/Sale", 2},      {"Orders/Sale/Line", 0}, {"Sale/Line", 0}};
    for (const auto &c : cases) {
        auto f = filter(definition(QString(), QStringLiteral("1=1|1|A")),
                        QStringLiteral("<ImportMapping row=\"%1\"><Field path=\"@Number\"/></ImportMapping>")
                            .arg(QString::fromUtf8(c.row)));
        TImportXML r(path, f.get());
        EXPECT_TRUE(r.FileOpened) << c.row;
        EXPECT_EQ(r.GetRecordCount(), c.count) << c.row;
        // With no matching row the file still counts as opened, but the end of the data is reached
        // before the first read.
        EXPECT_EQ(r.EndOfImportData, c.count == 0) << c.row;
    }
}

TEST_F(ImportXml, ABadMappingOrABadFileIsNotOpenedAndIsLogged)
{
    const QString good = write(QStringLiteral("sales.xml"), kSales);
    // The first 200 bytes end inside the first Sale, so the root element is never closed.
    const QString bad = write(QStringLiteral("bad.xml"), QByteArray(kSales).left(200));
    // Each mapping but the last breaks one rule, and logged is a part of the message expected for
    // it. Fields are numbered from 1 there: an empty path after a good one is reported as поле 2.
    // The step .. is refused in the row path, although field paths may use it. The last mapping is
    // good, so that the damaged file is what fails.
    const struct {
        const char *mapping;
        bool badFile;
        const char *logged;
    } cases[] = {
        {"", false, "няма XML описание"},
        {"<ImportMapping row='Sales/Sale'><Field path='Item'></ImportMapping>", false, "не е валиден XML"},
        {"<Mapping row='Sales/Sale'/>", false, "а не <ImportMapping>"},
        {"<ImportMapping row='Sales/../Sale'><Field path='a'/></ImportMapping>", false, "Пътят на редовете"},
        {"<ImportMapping row=''><Field path='a'/></ImportMapping>", false, "Пътят на редовете"},
        {"<ImportMapping row='Sales/Sale'/>", false, "не посочва нито едно поле"},
        {"<ImportMapping row='Sales/Sale'><Field path='a/@b/c'/></ImportMapping>", false, "поле 1"},
        {"<ImportMapping row='Sales/Sale'><Field path='a'/><Field path=''/></ImportMapping>", false, "поле 2"},
        {"<ImportMapping row='Sales/Sale'><Column path='a'/></ImportMapping>", false, "<Column>"},
        {"<ImportMapping row='Sales/Sale'><Field path='@Number'/></ImportMapping>", true, "bad.xml не е валиден XML"},
    };
    for (const auto &c : cases) {
        auto f = filter(definition(QString(), QStringLiteral("1=1|1|A")), QString::fromUtf8(c.mapping));
        TImportXML r(c.badFile ? bad : good, f.get());
        EXPECT_FALSE(r.FileOpened) << c.mapping;
        TImportLine m;
        TImportSet d;
        QString err;
        // Reading from a reader that did not open is allowed: it returns -1 and explains itself in
        // err.
        EXPECT_EQ(r.ReadRecord(m, d, err), -1);
        EXPECT_TRUE(err.endsWith(QStringLiteral("Файлът не е отворен!")));
        const QString log = errorLog();
        EXPECT_TRUE(log.contains(QStringLiteral("[Процедура]: TImportXML.Create"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << c.logged << "\n" << log.toStdString();
    }
    // A missing file as well.
    auto f = filter(definition(QString(), QStringLiteral("1=1|1|A")), QString::fromUtf8(kMapping));
    TImportXML missing(file(QStringLiteral("none.xml")), f.get());
    EXPECT_FALSE(missing.FileOpened);
}

// A file or mapping nested far deeper than any import is refused before a document tree is built from it.
TEST_F(ImportXml, ADeeplyNestedFileOrMappingIsRefused)
{
    // Every tag is closed, so the depth alone can be the reason for refusal.
    const QByteArray deep =
        "<Sales>" + QByteArray("<Sale>").repeated(100000) + QByteArray("</Sale>").repeated(100000) + "</Sales>";
    const QString path = write(QStringLiteral("deep.xml"), deep);
    auto f = filter(definition(QString(), QStringLiteral("1=1|1|A")), QString::fromUtf8(kMapping));
    TImportXML r(path, f.get());
    EXPECT_FALSE(r.FileOpened);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("вложени на повече от 256 нива"))) << errorLog().toStdString();
    // 300 nested fields exceed the 256 levels too, and the data file below is a good one, so only
    // the mapping can stop the reader.
    const QString mapping = QStringLiteral("<ImportMapping row='Sales/Sale'>") +
        QStringLiteral("<Field path='a'>").repeated(300) + QStringLiteral("</Field>").repeated(300) +
        QStringLiteral("</ImportMapping>");
    auto g = filter(definition(QString(), QStringLiteral("1=1|1|A")), mapping);
    TImportXML m(write(QStringLiteral("sales.xml"), kSales), g.get());
    EXPECT_FALSE(m.FileOpened);
}

}   // namespace

}   // namespace ImportXmlTestUnit
