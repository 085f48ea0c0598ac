// The shared helpers of uCorvanUtils: the description of a filter, the tag and Base64 texts, address checks,
// variant arrays, copying a client dataset and deleting a screen's saved settings.
#include "base/utils/uCorvanUtils.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/Print.h"

#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

namespace CorvanUtilsTestUnit {

// Wraps a braced list in one variant array. A filter, a parameter list and the caption rows are
// all arrays of such arrays, so VarArrayOf({row({"n.Name", "=", "A"})}) is a filter with a single
// row.
Variant row(const TVariantArray &items)
{
    return VarArrayOf(items);
}

// Replaces the session services for one test: fixed ids, captions from the given rows, recorded requests.
class FilterTextScope {
public:
    // The whole set of services is copied in the initializer, before the body replaces four of
    // them, so the copy holds the originals. Services that are not replaced here stay as they
    // were.
    explicit FilterTextScope(Variant captions) : m_saved(CorvanUtilsDeps())
    {
        auto &d = CorvanUtilsDeps();
        // The function keeps a pointer to this scope in order to record into its list, so it must
        // not be called after the scope has ended. It returns the same rows whatever it is asked,
        // which leaves the choice of the matching caption to the code under test.
        d.FilterCaptions = [this, captions](const QString &table) {
            requests << table;
            return captions;
        };
        d.CompanyID = [] { return QStringLiteral("7"); };
        d.LanguageID = [] { return QStringLiteral("2"); };
        // Returns the message key in angle brackets, so an expected line such as "<c_Yes>" proves
        // which message was asked for and does not depend on the language.
        d.MessageText = [](const QString &key, const QString &) { return QLatin1Char('<') + key + QLatin1Char('>'); };
    }
    // Puts the originals back from the destructor, so a failed ASSERT that leaves the test early
    // does not leak the replaced services into the next test.
    ~FilterTextScope() { CorvanUtilsDeps() = m_saved; }
    // One entry for each call of FilterCaptions, with the exact text that was passed.
    QStringList requests;

private:
    TCorvanUtilsDeps m_saved;
};

// Each row gives a name, its caption and a number that goes with how the value is written: the
// expectations show dates for 7 and 9, yes or no for 4, and plain text for 1. The names n.Comp_id,
// b.Batch_id and Master_id have captions here on purpose, so when their lines are left out it is
// because of the name and not for want of a caption.
Variant captionRows()
{
    return VarArrayOf({
        row({"d.DocDate", "Дата", 7}),
        row({"d.Stamp", "Създаден", 9}),
        row({"d.Closed", "Приключен", 4}),
        row({"n.Name", "Име", 1}),
        row({"n.Comp_id", "Фирма", 1}),
        row({"b.Batch_id", "Партида", 1}),
        row({"pFrom", "От дата", 7}),
        row({"pActive", "Активни", 4}),
        row({"pStore", "Склад", 1}),
        row({"Master_id", "Главен", 1}),
    });
}

// Each case is a filter of one row without parameters, so the result is one line or nothing. Dates
// turn from year-first digits into a quoted day.month.year, and a time part is dropped: "20231105
// 10:11" gives "05.11.2023". LIKE loses its outer percent signs and gets quotes, while a plain
// text compared with "=" stays unquoted.
TEST(FilterText, EachFilterRowBecomesOneLine)
{
    struct Case {
        TVariantArray filterRow;
        const char *line;   // nullptr: the row is left out
    } cases[] = {
        {{"d.DocDate", ">=", "20240131"}, "Дата >= \"31.01.2024\"\r\n"},
        {{"d.Stamp", "<", "20231105 10:11"}, "Създаден < \"05.11.2023\"\r\n"},
        {{"d.Closed", "=", 1}, "Приключен = <c_Yes>\r\n"},
        {{"d.Closed", "=", 0}, "Приключен = <c_No>\r\n"},
        {{"n.Name", "LIKE", "%bolt%"}, "Име <c_Like> \"bolt\"\r\n"},
        {{"n.Name", "=", "Винт"}, "Име = Винт\r\n"},
        {{"n.Comp_id", "=", 3}, nullptr},    // technical field
        {{"b.BATCH_ID", "=", 3}, nullptr},   // technical, whatever its case
        {{"n.Name", "=", ""}, nullptr},      // no value
        {{"n.Name", "=", Variant::Null()}, nullptr},
        {{"NoPoint", "=", "x"}, nullptr},     // no field part after the point
        {{"n.Unknown", "=", "x"}, nullptr},   // no caption
        {{"n.Name"}, nullptr},                // a short row is left out, not a failure
    };
    for (const Case &c : cases) {
        // A new scope for each case, so no case sees the services or requests of the one before.
        FilterTextScope scope(captionRows());
        const QString text = TransformFilterToText(VarArrayOf({row(c.filterRow)}), Variant::Null(), 411);
        // A null QString equals an empty one in Qt, so a row that is left out is simply expected
        // to give empty text.
        EXPECT_EQ(text, c.line ? QString::fromUtf8(c.line) : QString()) << ::testing::PrintToString(row(c.filterRow));
    }
}

// A parameter row has only a name and a value, so the operator in the line is "=" throughout.
// Unlike in a filter row, plain text is quoted here: the value Централен gives Склад =
// "Централен".
TEST(FilterText, EachParameterBecomesOneLineWithQuotedValue)
{
    struct Case {
        TVariantArray paramRow;
        const char *line;
    } cases[] = {
        {{"pFrom", "20240229"}, "От дата = \"29.02.2024\"\r\n"},
        {{"pActive", 1}, "Активни = <c_Yes>\r\n"},
        {{"pActive", 0}, "Активни = <c_No>\r\n"},
        {{"pStore", "Централен"}, "Склад = \"Централен\"\r\n"},
        {{"Master_id", 5}, nullptr},
        {{"pStore", ""}, nullptr},
        {{"pOther", "x"}, nullptr},
    };
    for (const Case &c : cases) {
        FilterTextScope scope(captionRows());
        const QString text = TransformFilterToText(Variant::Null(), VarArrayOf({row(c.paramRow)}), 12);
        EXPECT_EQ(text, c.line ? QString::fromUtf8(c.line) : QString()) << ::testing::PrintToString(row(c.paramRow));
    }
}

// The names of the filter rows and then of the parameters go into one comma-separated request, and
// the lines come out in that same order. The fourth item of a filter row, the "AND" that joins it
// to the next, does not show in the text.
TEST(FilterText, AsksTheServerOnceWithAllNamesAndKeepsRowOrder)
{
    FilterTextScope scope(captionRows());
    const Variant filter = VarArrayOf({row({"n.Name", "=", "A", "AND"}), row({"d.DocDate", "=", "20240101", ""})});
    const Variant params = VarArrayOf({row({"pStore", "S1"})});
    const QString text = TransformFilterToText(filter, params, 411);
    EXPECT_EQ(text, QString::fromUtf8("Име = A\r\nДата = \"01.01.2024\"\r\nСклад = \"S1\"\r\n"));
    // An ASSERT, because the next line reads the first entry, which must exist.
    ASSERT_EQ(scope.requests.size(), 1);
    // 7 and 2 are the company and language ids fixed by the scope, and 411 is the number given to
    // TransformFilterToText.
    EXPECT_EQ(scope.requests[0], QStringLiteral("fn_GetFilterCation('7',411,'n.Name,d.DocDate,pStore','2')"));
}

// A single quote inside a name must be doubled, so that the server reads it as part of the quoted
// list: "n.x')" is sent as "n.x'')". The name has no caption and would give no line, so only the
// request is checked.
TEST(FilterText, QuotesInNamesCannotLeaveTheirTextInTheRequest)
{
    FilterTextScope scope(captionRows());
    TransformFilterToText(VarArrayOf({row({"n.x');DROP TABLE t;--", "=", "1"})}), Variant::Null(), 1);
    ASSERT_EQ(scope.requests.size(), 1);
    EXPECT_EQ(scope.requests[0], QStringLiteral("fn_GetFilterCation('7',1,'n.x'');DROP TABLE t;--','2')"));
}

// Three ways to end with empty text: no names at all, a server that answers Null, and a request
// that throws. In the last two the caller cannot tell the failure from an empty description.
TEST(FilterText, NothingToDescribeOrNoCaptionsGivesEmptyText)
{
    {
        FilterTextScope scope(captionRows());
        EXPECT_EQ(TransformFilterToText(Variant::Null(), Variant::Null(), 411), QString());
        EXPECT_TRUE(scope.requests.isEmpty());   // no names: the server is not asked
    }
    {
        FilterTextScope scope(Variant::Null());
        EXPECT_EQ(TransformFilterToText(VarArrayOf({row({"n.Name", "=", "A"})}), Variant::Null(), 411), QString());
        EXPECT_EQ(scope.requests.size(), 1);
    }
    {
        FilterTextScope scope(captionRows());
        // Replaces the service a second time inside the scope. The destructor still restores the
        // original, since it puts back the set saved at the start.
        CorvanUtilsDeps().FilterCaptions = [](const QString &) -> Variant { throw std::runtime_error("no server"); };
        EXPECT_EQ(TransformFilterToText(VarArrayOf({row({"n.Name", "=", "A"})}), Variant::Null(), 411), QString());
    }
}

// The tag name is matched without regard to case, attributes are skipped up to the ">", and the
// first complete pair wins. Every input that does not fit gives empty text, which is also the
// result for an empty element such as "<b></b>".
TEST(TextHelpers, TextBetweenTags)
{
    struct Case {
        const char *tag, *text, *expected;
    } cases[] = {
        {"b", "<b class=x>text</b>", "text"},
        {"b", "before <b>one</b> and <b>two</b>", "one"},
        {"title", "<html><TITLE>Заглавие</title></html>", "Заглавие"},
        {"b", "<b>never closed", ""},
        {"b", "no tag at all</b>", ""},
        {"b", "<b class=x text</b>", ""},   // the opening tag has no ">" before the closing tag
        {"b", "<br>line</b>", ""},          // <br> is not an opening b
        {"b", "<b></b>", ""},
        {"", "<b>x</b>", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetTextBetweenTags(QString::fromUtf8(c.tag), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected))
            << c.tag << " in " << c.text;
}

// The first case encodes its own Cyrillic text, so it checks the whole way back through UTF-8.
// Line breaks inside the encoded text are skipped, but a text with characters foreign to Base64
// gives nothing at all and not the part that could be read.
TEST(TextHelpers, Base64ReadAsUtf8)
{
    struct Case {
        QString encoded, expected;
    } cases[] = {
        {QString::fromLatin1(QString::fromUtf8("Корван ООД").toUtf8().toBase64()), QString::fromUtf8("Корван ООД")},
        {QStringLiteral("aGVsbG8="), QStringLiteral("hello")},
        {QStringLiteral("aGVs\r\nbG8="), QStringLiteral("hello")},   // line breaks of long texts
        {QString(), QString()},
        {QStringLiteral("not base64!"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeBase64ToUTF8(c.encoded), c.expected) << ::testing::PrintToString(c.encoded);
}

// The function answers true for a wrong address. Right means exactly four numbers from 0 to 255
// with nothing around them: a leading blank, a trailing point or a sign makes it wrong, and so
// does a four-digit part such as 0004, although its value is in range.
TEST(Addresses, OnlyADottedIPv4AddressIsRight)
{
    struct Case {
        const char *text;
        bool wrong;
    } cases[] = {
        {"10.0.0.1", false}, {"255.255.255.255", false}, {"0.0.0.0", false},     {"10.0.0", true},  {"10.0.0.1.", true},
        {"256.1.1.1", true}, {"1.2.3.4.5", true},        {"server.local", true}, {"", true},        {"1..2.3", true},
        {"1.2.3.-4", true},  {" 1.2.3.4", true},         {"1.2.3.0004", true},   {"1.2.3.x", true},
    };
    for (const Case &c : cases) EXPECT_EQ(IsWrongIP(QString::fromUtf8(c.text)), c.wrong) << c.text;
}

// The first expectation needs a machine where localhost has the IPv4 address 127.0.0.1. The
// top-level name "invalid" is reserved and does not resolve, so that text must come back
// unchanged, as the empty one does.
TEST(Addresses, NamesResolveToDottedAddressesAndUnknownNamesStay)
{
    EXPECT_EQ(GetIP(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(GetIP(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(GetIP(QStringLiteral("no-such-host.invalid")), QStringLiteral("no-such-host.invalid"));
    EXPECT_EQ(GetIP(QString()), QString());
}

// Null counts as an array without elements, so the first value lands at index 0. An array that is
// appended becomes one element and is not spread out: after {3, 4} the high bound is 2 and not 3.
TEST(VariantArrays, AppendingToNullGrowsFromZero)
{
    Variant v = Variant::Null();
    AddVarArrayToVariant(v, 1);
    AddVarArrayToVariant(v, QStringLiteral("две"));
    AddVarArrayToVariant(v, VarArrayOf({3, 4}));
    ASSERT_TRUE(v.IsArray());
    EXPECT_EQ(v.LowBound(), 0);
    EXPECT_EQ(v.HighBound(), 2);
    EXPECT_EQ(v[0].ToInt(), 1);
    EXPECT_EQ(v[1].ToString(), QStringLiteral("две"));
    EXPECT_EQ(v[2].Count(), 2);
}

TEST(CloneDataSet, CopiesStructureAndOptionallyRecords)
{
    TClientDataSet source;
    source.AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger);
    source.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 40);
    source.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        source.Append();
        source.FieldByName(QStringLiteral("Id"))->SetValue(i);
        source.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Ред %1").arg(i));
        source.Post();
    }
    // Both modes must give the same two fields. Only the number of records differs, 0 or 3.
    for (bool structureOnly : {false, true}) {
        // Starts as null, which makes CloneCDS create the dataset and hand it back through this
        // pointer.
        TClientDataSet *target = nullptr;
        ASSERT_TRUE(CloneCDS(&source, target, structureOnly));
        // The created dataset belongs to the caller, so it is taken over at once and is freed even
        // if a later ASSERT leaves the test.
        std::unique_ptr<TClientDataSet> owned(target);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->Active());
        ASSERT_EQ(target->FieldCount(), 2);
        EXPECT_EQ(target->Fields()[1]->FieldName(), QStringLiteral("Name"));
        EXPECT_EQ(target->Fields()[1]->Size(), 40);
        EXPECT_EQ(target->RecordCount(), structureOnly ? 0 : 3);
        if (!structureOnly) {
            // Goes to the second record from the start, so the check does not depend on where the
            // copying left the cursor.
            target->First();
            target->Next();
            EXPECT_EQ(target->FieldByName(QStringLiteral("Id"))->Value().ToInt(), 2);
            EXPECT_EQ(target->FieldByName(QStringLiteral("Name"))->Value().ToString(), QStringLiteral("Ред 2"));
        }
    }
    // A target that already has a structure of its own takes the source's instead.
    TClientDataSet existing;
    existing.AddFieldDef(QStringLiteral("Other"), TFieldType::ftString, 5);
    existing.CreateDataSet();
    existing.Append();
    existing.FieldByName(QStringLiteral("Other"))->SetValue(QStringLiteral("x"));
    existing.Post();
    // CloneCDS may change the pointer it is given, so it gets a variable of its own. The pointer
    // must still be that of the local dataset afterwards, which shows that the dataset was
    // refilled in place and not exchanged for a new one.
    TClientDataSet *into = &existing;
    ASSERT_TRUE(CloneCDS(&source, into, false));
    EXPECT_EQ(into, &existing);
    ASSERT_EQ(existing.FieldCount(), 2);
    EXPECT_EQ(existing.FindField(QStringLiteral("Other")), nullptr);
    // Three and not four: the record "x" went away together with the old structure.
    EXPECT_EQ(existing.RecordCount(), 3);

    TClientDataSet *target = nullptr;
    // Without a source the call reports false and creates nothing, so there is nothing to free.
    EXPECT_FALSE(CloneCDS(nullptr, target, false));
    EXPECT_EQ(target, nullptr);
}

TEST(UserSettings, DeletesTheChosenLeavesOfOneScreen)
{
    // The number 411 begins with 41, so a search for sections by the start of their name would
    // also hit the other screen. Its two sections must come through every case untouched.
    const char *text = "<Root>"
                       "<Form_Id41><Filter>f</Filter><SortOrder>s</SortOrder><FormWidth>800</FormWidth>"
                       "<FormHeight>600</FormHeight></Form_Id41>"
                       "<Form_Id41Tag_Id1><Col>1</Col></Form_Id41Tag_Id1>"
                       "<Form_Id41Tag_Id2><Col>2</Col></Form_Id41Tag_Id2>"
                       "<Form_Id411><Filter>other</Filter></Form_Id411>"
                       "<Form_Id411Tag_Id1><Col>3</Col></Form_Id411Tag_Id1>"
                       "</Root>";
    struct Case {
        bool grids, filterAndSort, size;
        const char *left;   // the section names and leaves left, in order
    } cases[] = {
        {false, true, false,
         "Form_Id41:FormWidth,FormHeight Form_Id41Tag_Id1:Col Form_Id41Tag_Id2:Col Form_Id411:Filter "
         "Form_Id411Tag_Id1:Col"},
        {false, false, true,
         "Form_Id41:Filter,SortOrder Form_Id41Tag_Id1:Col Form_Id41Tag_Id2:Col Form_Id411:Filter "
         "Form_Id411Tag_Id1:Col"},
        {true, false, false, "Form_Id41:Filter,SortOrder,FormWidth,FormHeight Form_Id411:Filter Form_Id411Tag_Id1:Col"},
        {true, true, true, "Form_Id411:Filter Form_Id411Tag_Id1:Col"},
    };
    for (const Case &c : cases) {
        // The deletion changes the document, so each case parses the text again.
        QDomDocument doc;
        ASSERT_TRUE(LoadXmlDocument(doc, QString::fromUtf8(text)));
        DeleteUserSettings(&doc, 41, c.grids, c.filterAndSort, c.size);
        QStringList sections;
        for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            QStringList leaves;
            for (QDomElement l = e.firstChildElement(); !l.isNull(); l = l.nextSiblingElement()) leaves << l.tagName();
            // A section without leaves would still be listed, as "Form_Id41:". The last case
            // expects no such entry, which means the section itself is removed once all its leaves
            // are gone.
            sections << e.tagName() + QLatin1Char(':') + leaves.join(QLatin1Char(','));
        }
        EXPECT_EQ(sections.join(QLatin1Char(' ')), QString::fromUtf8(c.left)) << c.grids << c.filterAndSort << c.size;
    }
    DeleteUserSettings(nullptr, 41, true, true, true);   // no document: nothing happens
}

}   // namespace CorvanUtilsTestUnit
