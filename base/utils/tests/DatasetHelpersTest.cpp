/*
 * Checks helpers around datasets and forms: marking and locating records, silencing scroll events,
 * adding aggregates, evaluating selector conditions, and putting values into controls and HTML
 * into a browser. The dataset tests share a fixture of three records, and several of them check
 * that a helper leaves the current record, the index or the browse state as it found them. The
 * condition tests supply operand values through a local function, and the browser test uses a fake
 * that reports itself ready after a few polls.
 */
#include "base/utils/CommonUtilsDataSet.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/Clock.h"
#include "testkit/LogSpy.h"
#include "testkit/Print.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DatasetHelpersTestUnit {

namespace {

// Documents with a two-field key and a mark field.
class Docs : public ::testing::Test {
public:
    // Serves as both the before and the after handler, so one move of the cursor counts twice.
    void OnScroll(TDataSet *) { ++scrolls; }

protected:
    void SetUp() override
    {
        ds.AddFieldDef(QStringLiteral("Doc_Id"), TFieldType::ftInteger);
        ds.AddFieldDef(QStringLiteral("Line_No"), TFieldType::ftInteger);
        ds.AddFieldDef(QStringLiteral("Amount"), TFieldType::ftFloat);
        ds.AddFieldDef(QStringLiteral("Mark"), TFieldType::ftInteger);
        ds.CreateDataSet();
        // Columns are document, line, amount and mark. Sorting by amount (5, 10, 20) gives a
        // different order from the key, which the locating tests rely on.
        const int rows[][4] = {{1, 1, 10, 1}, {1, 2, 20, 0}, {2, 1, 5, 1}};
        for (const auto &r : rows) {
            ds.Append();
            ds.FieldByName(QStringLiteral("Doc_Id"))->SetAsInteger(r[0]);
            ds.FieldByName(QStringLiteral("Line_No"))->SetAsInteger(r[1]);
            ds.FieldByName(QStringLiteral("Amount"))->SetAsFloat(r[2]);
            ds.FieldByName(QStringLiteral("Mark"))->SetAsInteger(r[3]);
            ds.Post();
        }
    }
    // Walks the whole dataset and returns to the bookmark, so that reading the marks does not
    // itself disturb the position the tests check next.
    QList<int> Marks()
    {
        QList<int> m;
        const TBookmark b = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next()) m << ds.FieldByName(QStringLiteral("Mark"))->AsInteger();
        ds.GotoBookmark(b);
        return m;
    }
    int Current()
    {
        return ds.FieldByName(QStringLiteral("Doc_Id"))->AsInteger() * 10 +
            ds.FieldByName(QStringLiteral("Line_No"))->AsInteger();
    }
    TClientDataSet ds;
    int scrolls = 0;
};

}   // namespace

TEST_F(Docs, MarkingAllNoneAndInvertingKeepsTheCurrentRecord)
{
    ds.First();
    ds.Next();   // 1/2 current
    // The cases build on each other, so their order matters. Mode 2 inverts the initial 1, 0, 1 to
    // 0, 1, 0; mode 0 marks all, mode 1 clears all, and mode 2 then inverts the zeros to ones. The
    // unknown mode 7 changes nothing.
    struct Case {
        int mode;
        QList<int> expect;
    } cases[] = {{2, {0, 1, 0}}, {0, {1, 1, 1}}, {1, {0, 0, 0}}, {2, {1, 1, 1}}, {7, {1, 1, 1}}};
    for (const auto &c : cases) {
        MarkRecords(&ds, c.mode, QStringLiteral("Mark"));
        EXPECT_EQ(Marks(), c.expect) << "mode " << c.mode;
        EXPECT_EQ(Current(), 12) << "mode " << c.mode;
        EXPECT_EQ(ds.State(), dsBrowse);
    }
    TLogSpy log;
    // A missing field gives one log line, and the dataset must not be left in an edit state or on
    // another record.
    MarkRecords(&ds, 0, QStringLiteral("NoSuchField"));
    EXPECT_EQ(log.lines.size(), 1);
    EXPECT_EQ(Current(), 12);
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(Docs, LocatingByOneOrSeveralKeyFields)
{
    // The index in use does not match the key fields. Locating must work regardless and leave this
    // index set, whether the record is found or not.
    ds.SetIndexFieldNames(QStringLiteral("Amount"));
    EXPECT_TRUE(LocateCDS(&ds, QStringLiteral("Doc_Id;Line_No"), VarArrayOf({2, 1})));
    EXPECT_EQ(Current(), 21);
    EXPECT_TRUE(LocateCDS(&ds, QStringLiteral("Doc_Id;Line_No"), VarArrayOf({1, 2})));
    EXPECT_EQ(Current(), 12);
    EXPECT_FALSE(LocateCDS(&ds, QStringLiteral("Doc_Id;Line_No"), VarArrayOf({3, 1})));
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("Amount"));
    // A single key field takes a plain value instead of an array. Only one record has line number
    // 2, so the match is unambiguous.
    EXPECT_TRUE(LocateCDS(&ds, QStringLiteral("Line_No"), Variant(2)));
    EXPECT_EQ(Current(), 12);
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("Amount"));
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(Docs, LocatingWithAMismatchOrAMissingFieldFailsAndLogs)
{
    ds.SetIndexFieldNames(QStringLiteral("Amount"));
    // Three values for two fields, a plain value for two fields, and a field that does not exist.
    // Each must return false and log exactly one line.
    struct Case {
        const char *keys;
        Variant values;
        const char *message;
    } cases[] = {
        {"Doc_Id;Line_No", VarArrayOf({1, 2, 3}), "Bound of array do not match with count of KeyFields"},
        {"Doc_Id;Line_No", Variant(1), "Bound of array do not match with count of KeyFields"},
        {"Doc_Id;Nothing", VarArrayOf({1, 2}), "Field Nothing not found"},
    };
    for (const auto &c : cases) {
        // A new spy for each case, so that lines logged by the previous one are not counted.
        TLogSpy log;
        EXPECT_FALSE(LocateCDS(&ds, QString::fromUtf8(c.keys), c.values)) << c.message;
        EXPECT_EQ(log.lines, QStringList({QString::fromUtf8(c.message)}));
        EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("Amount"));
        EXPECT_EQ(ds.State(), dsBrowse);
    }
}

TEST_F(Docs, ScrollEventsAreSwitchedOffAndBack)
{
    ds.AfterScroll = TDataSetNotifyEvent(this, &Docs::OnScroll);
    ds.BeforeScroll = TDataSetNotifyEvent(this, &Docs::OnScroll);
    ds.SetAutoCalcFields(true);
    // Copies taken before the switch, to prove later that the same handlers came back and not
    // merely some handlers.
    const TDataSetNotifyEvent before = ds.BeforeScroll, after = ds.AfterScroll;
    TScrollEvents *events = nullptr;
    // Fills the pointer with the saved events. The caller must pass it to EnableDependencies and
    // delete it afterwards, in that order.
    DisableDependencies(&ds, events);
    ASSERT_NE(events, nullptr);
    EXPECT_FALSE(ds.AutoCalcFields());
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.First();
    ds.Next();
    EXPECT_EQ(scrolls, 0);
    EnableDependencies(&ds, events);
    delete events;
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_TRUE(ds.AutoCalcFields());
    EXPECT_TRUE(ds.BeforeScroll == before);
    EXPECT_TRUE(ds.AfterScroll == after);
    ds.Next();
    // Only the last move counts, once before and once after. The two moves made while the events
    // were off added nothing.
    EXPECT_EQ(scrolls, 2);
}

TEST_F(Docs, AggregatesAddedAtRunTime)
{
    ds.SetAggregatesActive(true);
    CreateDynamicAggregate(&ds, QStringLiteral("Total"), QStringLiteral("SUM(Amount)"));
    TAggregate *a = ds.Aggregates().Find(QStringLiteral("Total"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Active());
    // 10 + 20 + 5. Raising the first amount to 12 must then give 37 without the aggregate being
    // created again.
    EXPECT_EQ(a->Value().ToDouble(), 35.0);
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Amount"))->SetAsFloat(12);
    ds.Post();
    EXPECT_EQ(a->Value().ToDouble(), 37.0);

    TLogSpy log;
    // The expression names a field that does not exist. The error is logged and the aggregate is
    // not kept, so the count stays at one.
    CreateDynamicAggregate(&ds, QStringLiteral("Bad"), QStringLiteral("SUM(NoField)"));
    EXPECT_EQ(log.lines.size(), 1);
    EXPECT_EQ(ds.Aggregates().Find(QStringLiteral("Bad")), nullptr);
    EXPECT_EQ(ds.Aggregates().Count(), 1);
}

namespace {

// The index lookup is given a list of these and needs no more of an element than its Condition.
struct Item {
    Variant Condition;
};

// One condition row: left operand, operator, right operand, and the word that joins it to the row
// after it. The joiner of the last row is left empty.
Variant Row(const char *a, const char *op, const char *b, const char *joiner)
{
    return VarArrayOf({QString::fromUtf8(a), QString::fromUtf8(op), QString::fromUtf8(b), QString::fromUtf8(joiner)});
}

// Operand texts: names of values, or numbers as they are.
Variant Value(TDataSet *, TObject *, TComponent *, const QString &operand)
{
    if (operand == QLatin1String("Kind")) return QStringLiteral("Sale");
    if (operand == QLatin1String("Qty")) return 5;
    if (operand == QLatin1String("Name")) return QStringLiteral("Sales invoice");
    if (operand == QLatin1String("Boom")) throw Exception(QStringLiteral("unknown operand"));
    // A text that is neither a known name nor a number becomes 0.
    return operand.toInt();
}

}   // namespace

TEST(SelectorConditions, RowsAreJoinedLeftToRight)
{
    // Null or a value that is no array holds, yet an empty array does not. LIKE looks for the left
    // text inside the right: "Sale" is in "Sales invoice", not the reverse. In "no precedence",
    // (true OR false) AND false gives false, while binding AND first would give true. An unknown
    // joiner drops the result so far and keeps that of the next row.
    struct Case {
        const char *why;
        Variant condition;
        bool holds;
    } cases[] = {
        {"null", Variant::Null(), true},
        {"no array", Variant(QStringLiteral("x")), true},
        {"empty array", VarArrayOf({}), false},
        {"greater", VarArrayOf({Row("Qty", ">", "4", "")}), true},
        {"not greater", VarArrayOf({Row("Qty", ">", "5", "")}), false},
        {">=", VarArrayOf({Row("Qty", ">=", "5", "")}), true},
        {"<=", VarArrayOf({Row("Qty", "<=", "4", "")}), false},
        {"<", VarArrayOf({Row("Qty", "<", "6", "")}), true},
        {"=", VarArrayOf({Row("Qty", "=", "5", "")}), true},
        {"<>", VarArrayOf({Row("Qty", "<>", "5", "")}), false},
        {"like any case", VarArrayOf({Row("Kind", " like ", "Name", "")}), true},
        {"like is a contains test", VarArrayOf({Row("Name", "LIKE", "Kind", "")}), false},
        {"unknown operator", VarArrayOf({Row("Qty", "!=", "1", "")}), false},
        {"or: second holds", VarArrayOf({Row("Qty", "=", "1", "OR"), Row("Qty", "=", "5", "")}), true},
        {"and: second holds only", VarArrayOf({Row("Qty", "=", "1", "AND"), Row("Qty", "=", "5", "")}), false},
        {"no precedence",
         VarArrayOf({Row("Qty", "=", "5", "OR"), Row("Qty", "=", "1", "AND"), Row("Qty", "=", "2", "")}), false},
        {"other joiner replaces", VarArrayOf({Row("Qty", "=", "5", "XOR"), Row("Qty", "=", "1", "")}), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectorConditionHolds(c.condition, nullptr, nullptr, nullptr, Value), c.holds) << c.why;

    // The first item fails and the second holds through its second row. The null condition would
    // hold too, but the first match wins, hence index 1.
    const QList<Item> items = {{VarArrayOf({Row("Qty", ">", "10", "")})},
                               {VarArrayOf({Row("Qty", "=", "1", "OR"), Row("Kind", "LIKE", "Name", "")})},
                               {Variant::Null()}};
    EXPECT_EQ(GetSelectorIndexFromCondition(items, nullptr, nullptr, nullptr, Value), 1);
    EXPECT_EQ(GetSelectorIndexFromCondition(items.mid(0, 1), nullptr, nullptr, nullptr, Value), -1);
    EXPECT_EQ(GetSelectorIndexFromCondition(QList<Item>(), nullptr, nullptr, nullptr, Value), -1);
    // An exception from the operand function must reach the caller and not be turned into a false
    // condition.
    EXPECT_THROW(SelectorConditionHolds(VarArrayOf({Row("Boom", "=", "1", "")}), nullptr, nullptr, nullptr, Value),
                 Exception);
}

TEST(ControlValues, EditsCheckBoxesAndPickers)
{
    // Fixes the present moment, because a null date makes the picker show today. The expected
    // value is the date alone, without the 9:30.
    TFixedClock clock(EncodeDateTime(2026, 3, 14, 9, 30, 0, 0));
    TEdit edit(nullptr);
    TCheckBox box(nullptr);
    TDateTimePicker picker(nullptr);
    SetControlValue(QStringLiteral("TEdit"), &edit, QStringLiteral("Иван"));
    EXPECT_EQ(edit.Text(), QStringLiteral("Иван"));
    SetControlValue(QStringLiteral("TEdit"), &edit, Variant::Null());
    EXPECT_EQ(edit.Text(), QString());

    struct BoxCase {
        Variant value;
        bool checked;
    } boxes[] = {
        {Variant(QStringLiteral("1")), true},     {Variant(0), false}, {Variant::Null(), false}, {Variant(1), true},
        {Variant(QStringLiteral("true")), false}, {Variant(), false}};
    for (const auto &c : boxes) {
        // Starts from the opposite state, so a call that did nothing would fail. The text "1"
        // checks the box, but the text "true" does not.
        box.SetChecked(!c.checked);
        SetControlValue(QStringLiteral("TCheckBox"), &box, c.value);
        EXPECT_EQ(box.Checked(), c.checked) << VarToStr(c.value).toStdString();
    }

    SetControlValue(QStringLiteral("TDateTimePicker"), &picker, Variant::Null());
    EXPECT_EQ(double(picker.DateTime()), double(EncodeDate(2026, 3, 14)));
    SetControlValue(QStringLiteral("TDateTimePicker"), &picker, QStringLiteral("01.02.2025 13:45:00"));
    EXPECT_EQ(double(picker.DateTime()), double(EncodeDateTime(2025, 2, 1, 13, 45, 0, 0)));
    // A number is taken as a date serial in days, the fraction being the time: .25 is six in the
    // morning.
    SetControlValue(QStringLiteral("TDateTimePicker"), &picker, Variant(45000.25));
    EXPECT_DOUBLE_EQ(double(picker.DateTime()), 45000.25);
    SetControlValue(QStringLiteral("TDateTimePicker"), &picker, QStringLiteral("not a date"));   // swallowed
    EXPECT_DOUBLE_EQ(double(picker.DateTime()), 45000.25);
    // The class name passed as text decides what happens, not the control itself. An unhandled
    // name leaves the edit empty, as the null value above left it.
    SetControlValue(QStringLiteral("TMemo"), &edit, QStringLiteral("ignored"));
    EXPECT_EQ(edit.Text(), QString());
}

namespace {

// A browser that becomes ready after a few polls and keeps what its document read.
class FakeBrowser : public IHTMLBrowser {
public:
    void Navigate(const QString &url) override
    {
        navigated << url;
        // Restarts the countdown, so that the document counts as loading again after each
        // navigation.
        polls = 0;
    }
    // Each query counts as a poll, which is why the counter is mutable. With readyAfter at 3 the
    // first three answers are "loading" and the fourth is "complete".
    TReadyState ReadyState() const override { return ++polls > readyAfter ? rsComplete : rsLoading; }
    bool HasDocument() const override { return hasDocument; }
    void LoadDocumentFromStream(const QByteArray &b) override { loaded = b; }
    QStringList navigated;
    mutable int polls = 0;
    int readyAfter = 3;
    bool hasDocument = true;
    QByteArray loaded;
};

}   // namespace

TEST(Browser, HtmlIsLoadedIntoABlankDocument)
{
    FakeBrowser b;
    WB_LoadHTML(&b, QStringLiteral("<p>Здравей</p>\n<p>2</p>"));
    EXPECT_EQ(b.navigated, QStringList({"about:blank"}));
    // More than three polls proves that the loader waited until the blank page was complete.
    EXPECT_GT(b.polls, 3);
    // The stream starts with the UTF-8 byte order mark. Line breaks become CR LF, and one is added
    // after the last line.
    EXPECT_EQ(b.loaded, QByteArray("\xEF\xBB\xBF") + QStringLiteral("<p>Здравей</p>\r\n<p>2</p>\r\n").toUtf8());

    // The blank page becomes ready but offers no document. The call must then return without
    // loading anything.
    FakeBrowser noDoc;
    noDoc.hasDocument = false;
    WB_LoadHTML(&noDoc, QStringLiteral("<p>x</p>"));
    EXPECT_TRUE(noDoc.loaded.isEmpty());
}
}
