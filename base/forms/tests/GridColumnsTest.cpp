// Grid columns from field descriptions, tree nodes from paths of captions, imported values by field type.
#include "base/forms/GridColumns.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "testkit/Print.h"
#include "testkit/UiFixture.h"
#include "testkit/Variants.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "base/utils/ErrLogUtils.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace GridColumnsTestUnit {

namespace {

// Makes one field description: a 20-item array with the field name in item 0, the caption in item
// 1 and the visibility text, "1" or "0", in item 5. The other items stay Null.
Variant describe(const char *name, const char *caption, const char *visible)
{
    TVariantArray row;
    // The items are appended first because the assignments by index below need places to write to.
    for (int i = 0; i < 20; ++i) row.append(Variant::Null());
    row[0] = Variant(QString::fromUtf8(name));
    row[1] = Variant(QString::fromUtf8(caption));
    row[5] = Variant(QString::fromLatin1(visible));
    return VarArrayOf(row);
}

class GridColumnsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        owner = New<TForm>(nullptr);
        cds = new TClientDataSet(owner);
        cds->AddFieldDef("Code", TFieldType::ftWideString, 10);
        cds->AddFieldDef("Name", TFieldType::ftWideString, 40);
        cds->AddFieldDef("Note", TFieldType::ftWideString, 40);
        cds->CreateDataSet();
        src = new TDataSource(owner);
        src->SetDataSet(cds);
        grid = new TDBGrid(owner);
        grid->SetDataSource(src);
        TCDSOptions o;
        // The order differs from the field order above, so a result that followed the dataset
        // would show. "Note" has a field but is described as not visible; "Hidden" is described as
        // visible but has no field.
        o.vFieldsDescr = VarArrayOf({describe("Name", "Име", "1"), describe("Code", "Код", "1"),
                                     describe("Note", "Бележка", "0"), describe("Hidden", "Скрито", "1")});
        options = {o};
    }
    void TearDown() override
    {
        // The hook holds this fixture's address, so it has to go before the fixture does; a later
        // log line would otherwise be appended to a list that no longer exists.
        SetWriteToLogHook(nullptr);
        UiTest::TearDown();
    }
    // Reads the name from part 0 of each tab-separated line and adds "*" when part 3 is "T":
    // "Name\t20\t\tT" gives "Name*", while "Code\t8", which has no part 3, gives plain "Code".
    QStringList names() const
    {
        QStringList out;
        for (const QString &line : grid->Selected())
            out << line.section('\t', 0, 0) + (line.section('\t', 3, 3) == "T" ? "*" : "");
        return out;
    }

    TForm *owner = nullptr;
    TClientDataSet *cds = nullptr;
    TDataSource *src = nullptr;
    TDBGrid *grid = nullptr;
    // Holds a single entry, so 0 is the only valid index to pass to CreateGridColumns.
    QList<TCDSOptions> options;
    QStringList logged;
};

TEST_F(GridColumnsTest, AClosedDataSetGetsAColumnPerVisibleDescription)
{
    // SetUp leaves the dataset open, and the columns are built from the descriptions only when it
    // is closed.
    cds->Close();
    grid->SetSelected({"Old\t5"});
    grid->SetVisible(true);
    CreateGridColumns(grid, 0, options, 0);
    EXPECT_TRUE(grid->Visible());
    // Described and visible, in the descriptions' order; the old columns are gone.
    EXPECT_EQ(names(), (QStringList{"Name", "Code", "Hidden"}));
    // The parts are name, width, caption and read-only flag. The width is 10 here although the
    // field "Name" is defined with size 40.
    EXPECT_EQ(grid->Selected().value(0), "Name\t10\tИме\tF");
}

TEST_F(GridColumnsTest, AnOpenDataSetOnlySetsTheColumnsReadOnlyFlags)
{
    // Both flags start out opposite to the expected result, so the call has to clear one and set
    // the other.
    grid->SetSelected({"Name\t20\t\tT", "Code\t8"});
    // Only "Code" is given a tag, 2 | 8 = 10, and only "Code" ends up read-only.
    cds->FieldByName("Code")->SetTag(2 | 8);
    CreateGridColumns(grid, 0, options, 0);
    // Three descriptions are visible, yet the two existing columns stay: with an open dataset the
    // list is not rebuilt.
    EXPECT_EQ(grid->Columns().size(), 2);
    EXPECT_FALSE(grid->ColumnReadOnly("Name"));
    EXPECT_TRUE(grid->ColumnReadOnly("Code"));
}

TEST_F(GridColumnsTest, AMissingDataSetEntryIsLoggedAndTheGridShownAgain)
{
    cds->Close();
    CreateGridColumns(grid, 3, options, 0);
    EXPECT_TRUE(grid->Visible());
    // Stops the test on any other count, because the next line reads logged[0].
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("индекс 3")) << logged[0].toStdString();
    // The data grid of the other kind builds its own columns: untouched.
    auto *own = new TwwDBGrid(owner);
    own->SetSelected({"Code\t8"});
    CreateGridColumns(own, 0, options, 0);
    EXPECT_EQ(own->Selected(), QStringList{"Code\t8"});
}

class TreePathTest : public UiTest {
protected:
    // GetNodeByPath uses up the list it is given, which the count check confirms, so each call
    // fills a new list from the captions.
    TTreeNode *path(TTreeNode *start, const QStringList &captions)
    {
        TStringList list;
        for (const QString &c : captions) list.Add(c);
        TTreeNode *n = GetNodeByPath(tree, start, &list);
        EXPECT_EQ(list.Count(), 0);
        return n;
    }
    // The tree as "A(B(C)),A" text.
    static QString shape(TTreeNode *first)
    {
        QStringList parts;
        // Walks one level through the siblings and recurses only into nodes that have children, so
        // a leaf gets no parentheses. A null first node gives an empty text.
        for (TTreeNode *n = first; n; n = n->GetNextSibling())
            parts << n->Text() + (n->Count() ? "(" + shape(n->GetFirstChild()) + ")" : QString());
        return parts.join(',');
    }
    QString shape() const { return shape(tree->Items()->GetFirstNode()); }

    void SetUp() override
    {
        UiTest::SetUp();
        owner = New<TForm>(nullptr);
        tree = new TTreeView(owner);
    }
    TForm *owner = nullptr;
    TTreeView *tree = nullptr;
};

TEST_F(TreePathTest, APathIsFoundOrMadeLevelByLevel)
{
    TTreeNode *c = path(nullptr, {"A", "B", "C"});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), "C");
    EXPECT_EQ(shape(), "A(B(C))");
    TTreeNode *root = tree->Items()->GetFirstNode();
    // The first caption is matched against the start node itself, not its children: "A" is root,
    // then "B" and "C" are looked up below it.
    EXPECT_EQ(path(root, {"A", "B", "C"}), c);   // found again, nothing made
    EXPECT_EQ(tree->Items()->Count(), 3);
    TTreeNode *d = path(root, {"A", "D"});   // a new sibling of B
    EXPECT_EQ(d->Parent(), root);
    EXPECT_EQ(shape(), "A(B(C),D)");
    EXPECT_EQ(path(root, {"A", "D"}), d);
    path(nullptr, {"A"});   // no start node: always a new root
    EXPECT_EQ(shape(), "A(B(C),D),A");
}

TEST_F(TreePathTest, SiblingsAfterTheStartAreSearchedAndCaptionsCompareExactly)
{
    TTreeNode *x = path(nullptr, {"X"});
    TTreeNode *y = tree->Items()->Add(x, "Y");
    // "Y" does not match the start node x, so the search moves on to its next sibling y and makes
    // "1" under that.
    EXPECT_EQ(path(x, {"Y", "1"})->Parent(), y);
    EXPECT_EQ(path(x, {"y"})->Parent(), nullptr);   // "y" is not "Y": a new root after them
    EXPECT_EQ(shape(), "X,Y(1),y");
    // Siblings before the start are not searched.
    TTreeNode *again = path(y, {"X"});
    EXPECT_NE(again, x);
    EXPECT_EQ(shape(), "X,Y(1),y,X");
    // No start and no path: none.
    TStringList empty;
    EXPECT_EQ(GetNodeByPath(tree, nullptr, &empty), nullptr);
}

TEST(ParseAsFieldTypeTest, ValuesTakeTheirFieldsType)
{
    // The separators and the date format are set explicitly so that "12,5" and "15.03.2024" read
    // the same whatever the machine's regional settings.
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ShortDateFormat = "dd.mm.yyyy";
    fs.DateSeparator = '.';
    // As a day number this is 45366: 1 January 2024 is 45292, and 15 March comes 74 days later.
    // The day-number case below relies on it.
    const TDateTime march15 = EncodeDate(2024, 3, 15);
    // The field type decides the conversion, not the look of the value: "12,5" becomes 12.5 for
    // ftFloat but stays a text for ftWideString. A text that cannot be converted is expected to
    // give Null, not an exception.
    struct Case {
        const char *what;
        Variant value;
        TFieldType type;
        Variant expected;
    } cases[] = {
        {"a text for a float, under the settings", Variant(QStringLiteral("12,5")), TFieldType::ftFloat, Variant(12.5)},
        {"a text for a BCD", Variant(QStringLiteral(" 3,25 ")), TFieldType::ftBCD, Variant(3.25)},
        {"a number for a float stays", Variant(7), TFieldType::ftFloat, Variant(7)},
        {"a date text under the settings", Variant(QStringLiteral("15.03.2024")), TFieldType::ftDate, Variant(march15)},
        {"a date variant stays that date", Variant(march15), TFieldType::ftDateTime, Variant(march15)},
        {"Null stays Null", Variant::Null(), TFieldType::ftDate, Variant::Null()},
        {"Empty gives Null", Variant(), TFieldType::ftTimeStamp, Variant::Null()},
        {"a day number becomes that date", Variant(45366), TFieldType::ftDate, Variant(march15)},
        {"other kinds are copied", Variant(QStringLiteral("12,5")), TFieldType::ftWideString,
         Variant(QStringLiteral("12,5"))},
        {"a text that is no number gives Null", Variant(QStringLiteral("дванадесет")), TFieldType::ftFloat,
         Variant::Null()},
        {"a text that is no date gives Null", Variant(QStringLiteral("утре")), TFieldType::ftDate, Variant::Null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Variant got = ParseAsFieldType(c.value, c.type, fs);
        // A mismatch does not end the loop, so the remaining cases still run, and the trace above
        // names the one that failed.
        EXPECT_TRUE(SameVariant(got, c.expected)) << VariantText(got).toStdString();
    }
}

}   // namespace
}
