// Selector descriptions, conditions, filter placeholders, selection lists and the selector controls, without a
// server (the lookups against the real server are tested with the item list of the nomenclatures package).
#include "base/forms/BaseUtils.h"
#include "base/formbases/uDateSelectorForm.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

#include "testkit/LogSpy.h"
#include "testkit/UiFixture.h"
#include "testkit/Print.h"
#include "testkit/Variants.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SelectorsTestUnit {

namespace {
// Joins the names in the order Names() gives them, not the order written in the description:
// "so_LockMainPanel;so_ReusableArticles" comes out as "so_ReusableArticles|so_LockMainPanel".
// Expected texts in the table must follow that order.
QString optionNames(const TShowOption &o)
{
    return o.Names().join(QLatin1Char('|'));
}
}

// ---------------------------------------------------------------------------------------------------------------
// The description

TEST(SelectorDescriptionTest, ItemsAndTheirParts)
{
    // One description and what the reader must make of it. With items 0 the remaining members are
    // not looked at, so such rows leave them blank.
    struct Case {
        const char *descr;
        int items;
        int formId;   // of the last item read
        const char *src, *trg, *filter, *restrict, *options;
    };
    // An item is written as condition;form;source fields;target fields;filter;restricting
    // filter;options, and "$" stands between items. A leading ";" therefore means an empty
    // condition. In ";400;Id;Item;a b;" the blank ends the first item after "a", which leaves it
    // five parts, so nothing is read at all.
    const Case cases[] = {
        {";400;Id,Description;Item_Id,ItemName;N_Item.Id,LIKE,<#Field(Item_Id)#>,;N_Item.Blocked,=,0,", 1, 400,
         "Id,Description", "Item_Id,ItemName", "N_Item.Id,LIKE,<#Field(Item_Id)#>,", "N_Item.Blocked,=,0,",
         "so_SelectSingle"},
        // Blanks separate items and parts unless quoted; a quoted part keeps its separators (an item holding one is
        // quoted as a whole, its own quotes doubled).
        {R"(";410;Code;""Contr Code"";""N_Contragent.Name,LIKE,a b,"";")", 1, 410, "Code", "Contr Code",
         "N_Contragent.Name,LIKE,a b,", "", "so_SelectSingle"},
        {";400;Id;Item;a b;", 0, 0, "", "", "", "", ""},
        // The first alternative's condition; the second applies always.
        {"<#Field(Kind)#>,=,1,;410;Code;Contr;;$;400;Id;Item;;", 2, 400, "Id", "Item", "", "", "so_SelectSingle"},
        // Not a number: -1.
        {";abc;Id;Item;;", 1, -1, "Id", "Item", "", "", "so_SelectSingle"},
        // Option words: known ones add, any other word replaces what was collected by [so_SelectSingle].
        {";400;Id;Item;;;so_SelectMulty", 1, 400, "Id", "Item", "", "", "so_SelectMulty"},
        {";400;Id;Item;;;\"so_ShowModal;so_Unknown\"", 1, 400, "Id", "Item", "", "", "so_SelectSingle"},
        {";400;Id;Item;;;\"so_Unknown;so_ShowModal\"", 1, 400, "Id", "Item", "", "", "so_SelectSingle|so_ShowModal"},
        {";400;Id;Item;;;\"so_LockMainPanel;so_ReusableArticles\"", 1, 400, "Id", "Item", "", "",
         "so_ReusableArticles|so_LockMainPanel"},
        // An item with fewer than six parts ends the reading; what was read stays.
        {";400;Id;Item;;$;410;Code;Contr;$;420;X;Y;;", 1, 400, "Id", "Item", "", "", "so_SelectSingle"},
        {";400;Id;Item", 0, 0, "", "", "", "", ""},
        {"", 0, 0, "", "", "", "", ""},
    };
    for (const Case &c : cases) {
        // The source texts are UTF-8, so they are converted explicitly before the reader splits
        // them.
        const TSelectorItemArray items = getSelectorItemsByDescription(QString::fromUtf8(c.descr));
        ASSERT_EQ(items.size(), c.items) << c.descr;
        // last() needs a non-empty list, so the rows that expect no items stop here, after their
        // count has been checked.
        if (!c.items) continue;
        const TSelectorItem &it = items.last();
        EXPECT_EQ(it.FormID, c.formId) << c.descr;
        EXPECT_EQ(it.SrcFields, c.src) << c.descr;
        EXPECT_EQ(it.TrgFields, c.trg) << c.descr;
        EXPECT_EQ(it.Filter, c.filter) << c.descr;
        EXPECT_EQ(it.RestrictFilter, c.restrict) << c.descr;
        EXPECT_EQ(optionNames(it.ShowOption), c.options) << c.descr;
    }
}

// The second argument decides whether the seventh part is read. With false the option set stays
// empty, and it does not even get the so_SelectSingle that a description without options receives
// otherwise.
TEST(SelectorDescriptionTest, WithoutOptionsOnlySixPartsAreRead)
{
    const TSelectorItemArray items = getSelectorItemsByDescription(";400;Id;Item;;;so_ShowModal", false);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].ShowOption.Empty());
    // An empty first part is stored as Null and not as an empty text, so "no condition" can be
    // told apart from a condition.
    EXPECT_TRUE(VarIsNull(items[0].Condition));
    const TSelectorItemArray conditioned = getSelectorItemsByDescription("<#Field(Kind)#>,=,1,;410;Code;Contr;;");
    ASSERT_EQ(conditioned.size(), 1);
    // The condition is kept in the form BuildFilterFromStr gives, with <#Field(Kind)#> still in
    // it. It has to stay unresolved, because the record it is tested against changes later.
    EXPECT_EQ(VariantText(conditioned[0].Condition), VariantText(BuildFilterFromStr("<#Field(Kind)#>,=,1,")));
}

// Every selector description of the packages' field descriptions (fields.json, not the tests' own) is read whole: each item has its
// six parts, and its option words are words the reader knows, several of them separated by ";" inside quotes (a
// word it does not know would turn the options into a plain single choice).
TEST(SelectorDescriptionTest, TheTreesDescriptionsHaveTheirPartsAndKnownOptionWords)
{
    // The words accepted in the packages' descriptions. A new option word has to be added here
    // too, or the first description that uses it fails this test.
    const QSet<QString> known = {QStringLiteral("so_SelectSingle"), QStringLiteral("so_SelectMulty"),
                                 QStringLiteral("so_ReusableArticles"), QStringLiteral("so_ShowModal"),
                                 QStringLiteral("so_LockMainPanel")};
    // Splits without strict delimiters, so blanks separate as well and a quoted piece stays whole
    // and loses its outer quotes. That is why it can be applied in steps: first to "$", then to
    // ";" within an item, then to ";" within the unquoted option part.
    auto split = [](const QString &text, QChar delimiter) {
        TStringList list;
        list.SetDelimiter(delimiter);
        list.SetQuoteChar(QLatin1Char('"'));
        list.SetStrictDelimiter(false);
        list.SetDelimitedText(text);
        QStringList out;
        for (int i = 0; i < list.Count(); ++i) out << list.Strings(i);
        return out;
    };
    QStringList descriptions;
    // Gathers the SelectorDesc texts at any depth of objects and arrays. It is a std::function
    // because it calls itself, which a lambda held in an auto variable cannot do by its own name.
    std::function<void(const QJsonValue &)> collect = [&](const QJsonValue &v) {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (it.key() == QLatin1String("SelectorDesc") && it.value().isString())
                    descriptions << it.value().toString();
                else
                    collect(it.value());
            }
        } else if (v.isArray()) {
            for (const QJsonValue &e : v.toArray()) collect(e);
        }
    };
    const QDir root(QStringLiteral(CORVAN_SOURCE_DIR));
    QStringList pending{root.absolutePath()};
    int files = 0;
    // Walks the source tree with a list of directories still to visit instead of recursion.
    // Symbolic links are left out of the listing, so a link back to a parent directory cannot make
    // the walk endless. Names starting with "build" are skipped only directly under the root; a
    // package directory deeper down may be called that.
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeLast());
        for (const QFileInfo &e :
             dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            // The tests' own packages hold faulty descriptions on purpose.
            if (e.fileName().startsWith(QLatin1Char('.')) || e.fileName() == QLatin1String("tests") ||
                (dir == root && e.fileName().startsWith(QLatin1String("build"))))
                continue;
            if (e.isDir()) {
                pending << e.absoluteFilePath();
            } else if (e.fileName() == QLatin1String("fields.json")) {
                QFile f(e.absoluteFilePath());
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << e.absoluteFilePath().toStdString();
                collect(QJsonDocument::fromJson(f.readAll()).object());
                ++files;
            }
        }
    }
    // Without these lower bounds a wrong root directory would find nothing, the loop below would
    // have nothing to check, and the test would pass.
    ASSERT_GT(files, 10);
    ASSERT_GT(descriptions.size(), 20);
    int withOptions = 0;
    for (const QString &d : descriptions) {
        const QStringList written = split(d, QLatin1Char('$'));
        // The reader stops at the first item with fewer than six parts, so a malformed item shows
        // up as a smaller count than the number of pieces between "$" signs.
        EXPECT_EQ(getSelectorItemsByDescription(d).size(), written.size()) << d.toStdString();
        for (const QString &item : written) {
            const QStringList parts = split(item, QLatin1Char(';'));
            // Option words written without quotes become parts of their own:
            // ";400;Id;Item;;;so_ShowModal;so_SelectMulty" splits into eight parts, and the reader
            // would take only the seventh as options.
            EXPECT_LE(parts.size(), 7) << d.toStdString() << ": option words outside quotes";
            if (parts.size() < 7) continue;
            ++withOptions;
            for (const QString &word : split(parts[6], QLatin1Char(';')))
                EXPECT_TRUE(known.contains(word)) << d.toStdString() << ": \"" << word.toStdString() << "\"";
        }
    }
    // Makes sure the check of the option words has really run on some descriptions.
    EXPECT_GE(withOptions, 2);
}

// ---------------------------------------------------------------------------------------------------------------
// Conditions and the applying item

namespace {
// A data set in memory with one posted record: Kind 1, Code K-0001 and a Name. Item_Id and Posted
// are deliberately left without a value, because the tests use them as the empty text field and
// the empty date.
struct TRecordFixture {
    TRecordFixture()
    {
        cds = std::make_unique<TClientDataSet>(nullptr);
        cds->AddFieldDef("Kind", TFieldType::ftInteger);
        cds->AddFieldDef("Code", TFieldType::ftWideString, 20);
        cds->AddFieldDef("Name", TFieldType::ftWideString, 40);
        cds->AddFieldDef("Item_Id", TFieldType::ftWideString, 20);
        cds->AddFieldDef("Posted", TFieldType::ftDateTime);
        cds->CreateDataSet();
        cds->Append();
        cds->FieldByName("Kind")->SetValue(Variant(1));
        cds->FieldByName("Code")->SetAsString("K-0001");
        cds->FieldByName("Name")->SetAsString("Тракия Трейд ООД");
        cds->Post();
    }
    // Changes one field and posts, so the data set is not left in edit mode. A test that needs a
    // pending edit has to call Edit itself.
    void set(const char *field, const Variant &v)
    {
        cds->Edit();
        cds->FieldByName(field)->SetValue(v);
        cds->Post();
    }
    // The fixture owns the data set. Selectors and forms that point to it are declared after the
    // fixture in the tests, so they are destroyed first.
    std::unique_ptr<TClientDataSet> cds;
};
}

TEST(SelectorConditionTest, TheFirstItemWhoseConditionHoldsApplies)
{
    TRecordFixture r;
    // The second item has no condition and so catches every record the first one refuses: Kind 1
    // gives index 0, while 2 and 0 give index 1.
    TSelector s(nullptr, nullptr, "<#Field(Kind)#>,=,1,;410;Code;Code;;$;400;Id;Item_Id;;", r.cds.get());
    struct Case {
        int kind;
        int index;
    };
    for (const Case &c : {Case{1, 0}, Case{2, 1}, Case{0, 1}}) {
        // The selector is made once and the record changes under it, which shows that GetIndex
        // evaluates the conditions on each call instead of remembering a result.
        r.set("Kind", Variant(c.kind));
        EXPECT_EQ(s.GetIndex(), c.index) << c.kind;
    }
    TSelector none(nullptr, nullptr, "<#Field(Kind)#>,=,7,;410;Code;Code;;", r.cds.get());
    // -1 stands for "no item applies", both when the conditions fail and when there are no items
    // at all. Callers must check for it before indexing the items.
    EXPECT_EQ(none.GetIndex(), -1);
    TSelector empty(nullptr, nullptr, QString(), r.cds.get());
    EXPECT_EQ(empty.GetIndex(), -1);
}

// Each condition is tested through a selector with a single item, so index 0 means that it holds
// and -1 that it does not.
TEST(SelectorConditionTest, OperatorsAndLeftToRightJoins)
{
    TRecordFixture r;   // Kind 1, Code K-0001
    struct Case {
        const char *condition;
        bool holds;
    };
    // Joins are evaluated strictly from left to right. The row that shows it is Kind=1 | Kind=2 &
    // Code=K-0002: (true or false) and false is false, whereas with "and" binding tighter it would
    // be true. The IN row does not hold although the value matches, so IN cannot be used in a
    // condition.
    const Case cases[] = {
        {"<#Field(Kind)#>,>,0,", true},
        {"<#Field(Kind)#>,<,1,", false},
        {"<#Field(Kind)#>,>=,1,", true},
        {"<#Field(Kind)#>,<=,0,", false},
        {"<#Field(Kind)#>,<>,2,", true},
        // LIKE: the left text occurs in the right one.
        {"0001,like,<#Field(Code)#>,", true},
        {"<#Field(Code)#>,LIKE,0001,", false},
        {"<#Field(Kind)#>,IN,1,", false},
        // (first or second) and third, without precedence.
        {"<#Field(Kind)#>,=,2,|<#Field(Kind)#>,=,1,&<#Field(Code)#>,=,K-0001,", true},
        {"<#Field(Kind)#>,=,2,|<#Field(Kind)#>,=,1,&<#Field(Code)#>,=,K-0002,", false},
        {"<#Field(Kind)#>,=,1,|<#Field(Kind)#>,=,2,&<#Field(Code)#>,=,K-0002,", false},
        // A field left empty compares as an empty text.
        {"<#Field(Item_Id)#>,=,,", true},
    };
    for (const Case &c : cases) {
        // The conditions contain neither blanks nor ";", so they can stand as the first part
        // without quotes. A new row that contains either needs quoting here.
        TSelector s(nullptr, nullptr, QStringLiteral("%1;400;Id;Item_Id;;").arg(c.condition), r.cds.get());
        // Checked first because a description that could not be read would also give -1 and pass
        // for a condition that does not hold.
        ASSERT_EQ(s.items.size(), 1) << c.condition;
        EXPECT_EQ(s.GetIndex(), c.holds ? 0 : -1) << c.condition;
    }
}

// The fields come from the conditions of all items, in the order of first mention. Kind and kind
// are one field and appear once, and a name the data set does not have is left out.
TEST(SelectorConditionTest, DependentFieldsAreThoseTheConditionsName)
{
    TRecordFixture r;
    TSelector s(nullptr, nullptr,
                "<#Field(Kind)#>,=,1,&<#Field(kind)#>,<,<#Field(Code)#>,;410;Code;Code;;$"
                "<#Field(Missing)#>,=,1,;400;Id;Item_Id;;",
                r.cds.get());
    QStringList names;
    for (TField *f : s.GetDependantFields()) names << f->FieldName();
    EXPECT_EQ(names, (QStringList{"Kind", "Code"}));
}

TEST(SelectorConditionTest, ChangedItemResetsTheTargetsOfBothItems)
{
    TRecordFixture r;
    TSelector s(nullptr, nullptr, "<#Field(Kind)#>,=,1,;410;Code,Name;Code,Name;;$;400;Id;Item_Id;;", r.cds.get());
    // This also records the item that applies now, index 0 for Kind 1. Later changes are judged
    // against that index, so it has to run before ModifySelectorFieldsIfChanged.
    s.SetDependantFields();
    EXPECT_EQ(s.oldSelectorIndex, 0);
    // Fills the target of the second item, which is empty in the fixture; otherwise its clearing
    // further down could not be observed.
    r.set("Item_Id", Variant(QStringLiteral("A-1001")));
    // The record stays in edit mode from here on, since the selector writes to its fields when the
    // applying item changes.
    r.cds->Edit();
    s.ModifySelectorFieldsIfChanged(r.cds->FieldByName("Kind"));   // still kind 1: nothing changes
    EXPECT_EQ(r.cds->FieldByName("Code")->AsString(), QStringLiteral("K-0001"));
    // Kind 2 moves the choice from item 0 to item 1. Code and Name belong to the old item and
    // Item_Id to the new one, and all three are cleared, so no value found through one form
    // remains beside the other form's choice.
    r.cds->FieldByName("Kind")->SetValue(Variant(2));
    s.ModifySelectorFieldsIfChanged(r.cds->FieldByName("Kind"));
    EXPECT_TRUE(r.cds->FieldByName("Code")->IsNull());
    EXPECT_TRUE(r.cds->FieldByName("Name")->IsNull());
    EXPECT_TRUE(r.cds->FieldByName("Item_Id")->IsNull());
    EXPECT_EQ(s.oldSelectorIndex, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Placeholders

TEST(SelectorPlaceholderTest, ValuesResolvedAgainstTheRecordTheSessionAndTheControl)
{
    // LocalData is shared by the whole process, so it is copied here and put back at the end. The
    // checks in between are EXPECT_ ones on purpose of that: an ASSERT_ that failed would return
    // early and leave the changed session values to the tests that follow.
    const TLocalData saved = LocalData;
    LocalData.CompanyID = "3";
    LocalData.BGId = "7";
    TRecordFixture r;
    r.set("Posted", Variant(EncodeDate(2024, 3, 5)));
    TForm form(nullptr);
    auto *src = new TDataSource(&form);
    src->SetDataSet(r.cds.get());
    auto *edit = new TDBEdit(&form);
    edit->SetDataSource(src);
    edit->SetDataField("Code");
    // Bound to a field without a value: OwnerValue then gives an empty text, while the Field
    // placeholder for the same field gives Null.
    auto *blank = new TDBEdit(&form);
    blank->SetDataSource(src);
    blank->SetDataField("Item_Id");
    // A control that has no value to offer, so OwnerValue cannot be resolved through it.
    auto *label = new TLabel(&form);
    struct Case {
        const char *value;
        TDataSet *ds;
        TComponent *owner;
        Variant expected;
    };
    // What cannot be resolved comes back exactly as written: a missing field, no data set, no
    // suitable owner, or an unknown parameter. A date becomes text without separators, so 5 March
    // 2024 is 20240305. OwnerValue must be written in exactly this case, and Const gives the text
    // between its brackets.
    const Case cases[] = {
        {"<#Field(Code)#>", r.cds.get(), nullptr, Variant(QStringLiteral("K-0001"))},
        {"<#Field(Kind)#>", r.cds.get(), nullptr, Variant(1)},
        {"<#Field(Posted)#>", r.cds.get(), nullptr, Variant(QStringLiteral("20240305"))},
        {"<#Field(Item_Id)#>", r.cds.get(), nullptr, Variant::Null()},
        {"<#Field(Missing)#>", r.cds.get(), nullptr, Variant(QStringLiteral("<#Field(Missing)#>"))},
        {"<#Field(Code)#>", nullptr, nullptr, Variant(QStringLiteral("<#Field(Code)#>"))},
        {"<#Param(OwnerValue)#>", nullptr, edit, Variant(QStringLiteral("K-0001"))},
        {"<#Param(OwnerValue)#>", nullptr, blank, Variant(QString())},
        {"<#Param(OwnerValue)#>", nullptr, nullptr, Variant(QStringLiteral("<#Param(OwnerValue)#>"))},
        {"<#Param(OwnerValue)#>", nullptr, label, Variant(QStringLiteral("<#Param(OwnerValue)#>"))},
        {"<#Param(ownervalue)#>", nullptr, edit, Variant(QStringLiteral("<#Param(ownervalue)#>"))},
        {"<#Param(company_id)#>", nullptr, nullptr, Variant(QStringLiteral("3"))},
        {"<#Param(BUSINESSGROUP_ID)#>", nullptr, nullptr, Variant(QStringLiteral("7"))},
        {"<#Param(USER_FILTER)#>", nullptr, nullptr, Variant(QStringLiteral("<#Param(USER_FILTER)#>"))},
        {"<#Const(ЕДРО)#>", nullptr, nullptr, Variant(QStringLiteral("ЕДРО"))},
        {"<#SqlParam(Doc)#>", r.cds.get(), nullptr, Variant(QStringLiteral("<#SqlParam(Doc)#>"))},
        {"plain", r.cds.get(), edit, Variant(QStringLiteral("plain"))},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(SameVariant(ReturnFilterFieldValue(QString::fromUtf8(c.value), c.ds, c.owner, nullptr), c.expected))
            << c.value << " gave "
            << VariantText(ReturnFilterFieldValue(QString::fromUtf8(c.value), c.ds, c.owner, nullptr)).toStdString();
    // An empty date stays Null and is not turned into a formatted text.
    r.set("Posted", Variant::Null());
    EXPECT_TRUE(ReturnFilterFieldValue("<#Field(Posted)#>", r.cds.get(), nullptr, nullptr).IsNull());
    LocalData = saved;
}

TEST(SelectorPlaceholderTest, SelectorFilterRowsCarryTheResolvedValues)
{
    TRecordFixture r;
    // Each condition becomes a row of four cells: field, operator, value and join. The "&" after
    // the first condition becomes AND in the first row, and the last row has its fourth cell
    // although nothing follows it.
    const Variant rows = BuildSelectorFilter("N_Item.Id,LIKE,<#Field(Code)#>,&N_Item.Blocked,=,<#Const(0)#>,",
                                             r.cds.get(), nullptr, nullptr);
    ASSERT_TRUE(VarIsArray(rows));
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(VarToStr(rows[0][0]), QStringLiteral("N_Item.Id"));
    EXPECT_EQ(VarToStr(rows[0][1]), QStringLiteral("LIKE"));
    EXPECT_TRUE(SameVariant(rows[0][2], Variant(QStringLiteral("K-0001"))));
    EXPECT_EQ(VarToStr(rows[0][3]), QStringLiteral("AND"));
    // A constant is always text, so <#Const(0)#> gives "0" and not the number 0.
    EXPECT_TRUE(SameVariant(rows[1][2], Variant(QStringLiteral("0"))));
    EXPECT_EQ(rows[1].Count(), 4);
    // An empty filter gives Null, not an array without rows.
    EXPECT_TRUE(BuildSelectorFilter(QString(), r.cds.get(), nullptr, nullptr).IsNull());
}

TEST(SelectorPlaceholderTest, FieldRelativeItemsAreStripped)
{
    // The third row loses more than the condition that names a field: "a or b" without b would be
    // narrower than what was written, so a goes as well and only c remains. Conditions joined by
    // "&" can be dropped one by one, and a join left at the end is removed.
    const std::pair<const char *, const char *> cases[] = {
        {"a,=,1,&b,=,<#Field(X)#>,&c,=,3,&", "a,=,1,&c,=,3,"},
        {"a,=,<#Field(X)#>,", ""},
        {"a,=,1,|b,=,<#Field(X)#>,&c,=,3,", "c,=,3,"},
        {"a,=,1,&c,=,3,", "a,=,1,&c,=,3,"},
        {"", ""},
    };
    for (const auto &[in, out] : cases) {
        QString f = QString::fromUtf8(in);
        RemoveFilterLinesWithFieldRels(f);
        EXPECT_EQ(f, out) << in;
    }
    // Only the filter texts are edited, so no data set is needed. Both filters of the item are
    // stripped, and one with nothing left becomes an empty text.
    TSelector s(nullptr, nullptr, ";400;Id;Item_Id;\"a,=,<#Field(X)#>,&b,=,2,\";\"c,=,<#Field(Y)#>,\"", nullptr);
    RemoveSelectorFilterLinesWithFieldRels(&s);
    EXPECT_EQ(s.items[0].Filter, QStringLiteral("b,=,2,"));
    EXPECT_EQ(s.items[0].RestrictFilter, QString());
}

// ---------------------------------------------------------------------------------------------------------------
// Selection lists

namespace {
// Builds a selected record from name and value pairs, keeping their order and the exact case of
// the names, so that tests can mix Id and id.
TRecordLine line(std::initializer_list<std::pair<const char *, Variant>> values)
{
    TRecordLine l;
    for (const auto &[name, v] : values) {
        TFieldSet fs;
        fs.FieldName = QString::fromUtf8(name);
        fs.FieldValue = v;
        l.append(fs);
    }
    return l;
}
}

TEST(SelectionListTest, FindInArrayWithAllOrAnyName)
{
    // The third line spells its names differently from the others, so finding it proves that names
    // are compared without regard to case.
    const TSelectionList list{line({{"Id", Variant(QStringLiteral("A-1"))}, {"Qty", Variant(2)}}),
                              line({{"Id", Variant(QStringLiteral("A-2"))}, {"Qty", Variant(5)}}),
                              line({{"id", Variant(QStringLiteral("A-2"))}, {"QTY", Variant(7)}})};
    struct Case {
        const char *names;
        Variant values;
        bool all;
        bool found;
        int index;
    };
    const Case cases[] = {
        {"Id;Qty", VarArrayOf({Variant(QStringLiteral("A-2")), Variant(7)}), true, true, 2},
        {"Id;Qty", VarArrayOf({Variant(QStringLiteral("A-1")), Variant(5)}), true, false, -1},
        {"Id;Qty", VarArrayOf({Variant(QStringLiteral("A-1")), Variant(5)}), false, true, 0},
        {"Qty", VarArrayOf({Variant(5)}), true, true, 1},
        {"Name", VarArrayOf({Variant(5)}), false, false, -1},
    };
    for (const Case &c : cases) {
        // Starts from -1 for each case, so an index left from the previous case cannot pass for a
        // result.
        int index = -1;
        EXPECT_EQ(FindInArray(list, c.names, c.values, index, c.all), c.found) << c.names;
        EXPECT_EQ(index, c.index) << c.names;
    }
}

TEST(SelectionListTest, LineValuesByNameAndRemovingLines)
{
    TRecordLine l = line({{"Id", Variant(QStringLiteral("A-1"))}, {"Qty", Variant(2)}});
    EXPECT_TRUE(SameVariant(GetRecLineFldValue(l, "qty"), Variant(2)));
    EXPECT_TRUE(GetRecLineFldValue(l, "Name").IsNull());
    EXPECT_TRUE(SetRecLineFldValue(l, "ID", Variant(QStringLiteral("B-1"))));
    // A name the line does not have is reported by false, so a caller can tell that nothing was
    // stored.
    EXPECT_FALSE(SetRecLineFldValue(l, "Name", Variant(1)));
    EXPECT_TRUE(SameVariant(l[0].FieldValue, Variant(QStringLiteral("B-1"))));
    TSelectionList list{l, line({{"Id", Variant(QStringLiteral("A-2"))}}),
                        line({{"Id", Variant(QStringLiteral("A-3"))}})};
    // An index past the end is ignored: the list has three lines and keeps them.
    DeleteCell(list, 5);
    EXPECT_EQ(list.size(), 3);
    DeleteCell(list, 1);
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(SameVariant(list[1][0].FieldValue, Variant(QStringLiteral("A-3"))));
}

// ---------------------------------------------------------------------------------------------------------------
// The controls

namespace {
// A form with a panel and an edit bound to Item_Id of a one-record data set. Everything is created
// with the form as owner, so the plain pointers own nothing and are valid only while the form
// lives.
struct TEditFixture {
    TEditFixture() : form(nullptr)
    {
        cds = new TClientDataSet(&form);
        cds->AddFieldDef("Item_Id", TFieldType::ftWideString, 20);
        cds->AddFieldDef("ItemName", TFieldType::ftWideString, 60);
        cds->CreateDataSet();
        cds->Append();
        cds->FieldByName("Item_Id")->SetAsString("A-1001");
        cds->FieldByName("ItemName")->SetAsString("Цимент");
        cds->Post();
        src = new TDataSource(&form);
        src->SetDataSet(cds);
        panel = new TPanel(&form);
        panel->SetParent(&form);
        edit = new TDBEdit(&form);
        edit->SetParent(panel);
        edit->SetDataSource(src);
        edit->SetDataField("Item_Id");
        // The positions expected of the buttons follow from these numbers: the right edge is 10 +
        // 100 = 110 and the height is 21.
        edit->SetBounds(10, 30, 100, 21);
    }
    TForm form;
    TClientDataSet *cds;
    TDataSource *src;
    TPanel *panel;
    TDBEdit *edit;
};
}

TEST(SelectorControlsTest, TheButtonSitsInsideTheEditsRightEnd)
{
    TEditFixture f;
    auto *button = new TSelectorButton(&f.form, f.edit, ";400;Id,Description;Item_Id,ItemName;;", f.cds);
    // The button is owned by the edit but placed on the edit's parent, so it lives no longer than
    // the edit and shares its coordinates.
    EXPECT_EQ(button->Owner(), f.edit);
    EXPECT_EQ(button->Parent(), f.panel);
    // Two pixels are kept free on each side: the height is 21 - 4 = 17, the top 30 + 2 = 32, and
    // the right end 110 - 2 = 108, which with a width of 19 puts the left at 89.
    EXPECT_EQ(button->Height(), 17);
    EXPECT_EQ(button->Width(), 19);
    EXPECT_EQ(button->Left(), 89);
    EXPECT_EQ(button->Left() + button->Width(), 108);
    EXPECT_EQ(button->Top(), 32);
    EXPECT_EQ(button->Caption(), QStringLiteral("..."));
    EXPECT_FALSE(button->TabStop());
    EXPECT_TRUE(button->Name().startsWith(QLatin1String("slct_")));
    ASSERT_NE(button->Selector(), nullptr);
    EXPECT_EQ(button->Selector()->pblOwner, f.edit);
    EXPECT_EQ(button->Selector()->pblField, f.cds->FieldByName("Item_Id"));
    auto *date = new TDateSelectorButton(&f.form, f.edit, QString(), f.cds);
    EXPECT_EQ(date->Left(), 89);
    EXPECT_EQ(date->Caption(), QStringLiteral("▼"));
    EXPECT_EQ(date->pblField, f.cds->FieldByName("Item_Id"));
}

TEST(SelectorControlsTest, OnlyADataAwareOwnerMakesTheSelectorReadOnly)
{
    TEditFixture f;
    auto *plain = new TEdit(&f.form);
    plain->SetParent(f.panel);
    auto *combo = new TSelectorEdit(&f.form, ";400;Id;Item_Id;;", f.cds, "Item_Id");
    combo->SetDataSource(f.src);
    // Exactly one of Edit and Combo is set in each row, because SetReadOnly is reached through two
    // different classes.
    struct TCase {
        const char *Owner;
        TCustomEdit *Edit;
        TCustomComboBox *Combo;
        bool Expected;
    };
    const TCase cases[] = {{"data-aware edit", f.edit, nullptr, true},
                           {"selector edit", nullptr, combo, true},
                           {"plain edit", plain, nullptr, false}};
    for (const TCase &c : cases) {
        TComponent *owner = c.Edit ? static_cast<TComponent *>(c.Edit) : c.Combo;
        TSelector selector(&f.form, owner, ";400;Id;Item_Id;;", f.cds);
        if (c.Edit)
            c.Edit->SetReadOnly(true);
        else
            c.Combo->SetReadOnly(true);
        // The same selector is asked again after the flag is taken back, so the control's state
        // has to be read on each call and not kept from construction.
        EXPECT_EQ(selector.GetReadOnlyByControl(), c.Expected) << c.Owner;
        if (c.Edit)
            c.Edit->SetReadOnly(false);
        else
            c.Combo->SetReadOnly(false);
        EXPECT_FALSE(selector.GetReadOnlyByControl()) << c.Owner;
    }
}

TEST(SelectorControlsTest, BackspaceClearsTheWholeLookedUpValueOnlyWhenAllIsSelected)
{
    TEditFixture f;
    TLogSpy log;
    // Created only for its effect on the edit: it hooks the edit's OnKeyDown, which the test then
    // calls directly. The edit owns it, so no pointer is kept.
    new TSelectorButton(&f.form, f.edit, ";400;Id,Description;Item_Id,ItemName;;", f.cds);
    f.edit->SetText("A-1001");
    f.edit->SetSelStart(3);
    Word key = VK_BACK;
    f.edit->OnKeyDown(f.edit, key, 0);   // in the middle of a longer text: an ordinary Backspace
    EXPECT_EQ(f.cds->FieldByName("ItemName")->AsString(), QStringLiteral("Цимент"));
    f.edit->SelectAll();
    // The handler receives the key by reference and may change it, so it is set again before the
    // second call.
    key = VK_BACK;
    f.edit->OnKeyDown(f.edit, key, 0);
    // Both target fields are cleared together, although the edit shows only Item_Id; otherwise the
    // name of an item no longer chosen would remain in the record.
    EXPECT_TRUE(f.cds->FieldByName("Item_Id")->IsNull());
    EXPECT_TRUE(f.cds->FieldByName("ItemName")->IsNull());
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

TEST(SelectorControlsTest, AltDownInASelectorEditStoresTypedTextFirst)
{
    TEditFixture f;
    auto *combo = new TSelectorEdit(&f.form, ";400;Id;Item_Id;;", f.cds, "ItemName");
    combo->SetDataSource(f.src);
    combo->SetParent(f.panel);
    EXPECT_TRUE(combo->Name().startsWith(QLatin1String("slct_")));
    // The data set is put in edit mode first, so that the typed text can be written to the field.
    f.cds->Edit();
    combo->TypeText("Цимент бял");
    Word key = VK_DOWN;
    combo->OnKeyDown(combo, key, ssAlt);
    // A key of 0 means that the handler has used it, so the control does not act on Alt+Down a
    // second time.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(f.cds->FieldByName("ItemName")->AsString(), QStringLiteral("Цимент бял"));
}

namespace {
class SelectorControlsUiTest : public UiTest {};
}

TEST_F(SelectorControlsUiTest, TheDateButtonDropsTheCalendarDownByAClickAndByAltDown)
{
    TEditFixture f;
    TLogSpy log;
    auto *date = new TDateSelectorButton(&f.form, f.edit, QString(), f.cds);
    // Finds the open calendar among the form's components. One that is already being destroyed
    // does not count, since a closed form may remain in the list until it is actually freed.
    auto dropped = [&f]() -> TfDateSelectorForm * {
        for (int i = 0; i < f.form.ComponentCount(); ++i)
            if (auto *p = dynamic_cast<TfDateSelectorForm *>(f.form.Components(i)); p && !p->Destroying()) return p;
        return nullptr;
    };
    date->Click();
    TfDateSelectorForm *picker = dropped();
    ASSERT_NE(picker, nullptr);   // owned by the screen the edit is on
    EXPECT_EQ(picker->OwnerControl, f.edit);
    EXPECT_FALSE(picker->isReadOnly);
    Word key = VK_ESCAPE;
    picker->FormKeyDown(picker, key, 0);
    // Closing by Escape may finish only when pending messages are handled, so they are processed
    // before the calendar is looked for again.
    Application()->ProcessMessages();
    EXPECT_EQ(dropped(), nullptr);
    key = VK_DOWN;
    f.edit->OnKeyDown(f.edit, key, ssAlt);
    ASSERT_NE(dropped(), nullptr);
    // This calendar was not closed by a key, so the test frees it at once and does not leave it
    // open for the form's destruction.
    FreeComponentNow(dropped());
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}
}
