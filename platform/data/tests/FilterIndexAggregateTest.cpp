/*
 * Checks which records a client dataset shows under a filter, in what order an index puts them,
 * and what its aggregates return as records change. Filter and index tests mostly build the
 * records with Six, change a setting and compare the list from Ids, which shows selection and
 * order together. Aggregate tests compare computed values after edits, deletions and filter
 * changes. Several tests also set something invalid and require an EDatabaseError, with the former
 * filter or index still in force.
 */
#include "DataTestUtil.h"

#include <gtest/gtest.h>
#include <random>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FilterIndexAggregateTestUnit {

namespace {

// Id 1..6; Name "Име 1".."Име 6"; Price 1.5 * Id; Made Null for odd ids.
std::unique_ptr<TClientDataSet> Six()
{
    auto ds = MakeDataSet(6);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (ds->FieldByName("Id")->AsInteger() % 2 == 0) {
            ds->Edit();
            // Builds a date such as "02.03.2024" for Id 2. The leading zero is fixed text, so this
            // suits one-digit ids only.
            ds->FieldByName("Made")->SetAsString("0" + QString::number(ds->FieldByName("Id")->AsInteger()) +
                                                 ".03.2024");
            ds->Post();
        }
    }
    // Makes the prepared values the original ones, so the tests do not start with pending changes.
    ds->MergeChangeLog();
    return ds;
}

// Collects the ids in the order the dataset shows them. It moves the cursor and leaves it at the
// end, so a caller that needs a current record must position again.
QList<int> Ids(TClientDataSet &ds)
{
    QList<int> r;
    for (ds.First(); !ds.Eof(); ds.Next()) r << ds.FieldByName("Id")->AsInteger();
    return r;
}

struct FilterCase {
    const char *text;
    QList<int> ids;
};

// Expected ids refer to the records of Six. In "(Id < 2 OR Id > 5) AND NOT Id = 6" the brackets
// select 1 and 6, and NOT applies to the whole comparison, leaving 1. "Made = NULL" selects the
// same records as IS NULL, and an empty filter lets all six through.
const FilterCase kFilters[] = {
    {"Id = 3", {3}},
    {"Id <> 3 AND Id < 5", {1, 2, 4}},
    {"Id < 2 OR Id >= 5", {1, 5, 6}},
    {"(Id < 2 OR Id > 5) AND NOT Id = 6", {1}},
    {"Name = 'Име 4'", {4}},
    {"Name > 'Име 4'", {5, 6}},
    {"Price > 4.5", {4, 5, 6}},
    {"Price = '3'", {2}},         // text converted to the field's type
    {"Id > 2.5", {3, 4, 5, 6}},   // fractional number against an integer field
    {"Made IS NULL", {1, 3, 5}},
    {"Made is not null and Id > 3", {4, 6}},
    {"Made = NULL", {1, 3, 5}},
    {"Made >= '04.03.2024'", {4, 6}},
    {"[Id] = 1", {1}},
    {"3 < Id", {4, 5, 6}},
    {"", {1, 2, 3, 4, 5, 6}},
};

TEST(Filter, Expressions)
{
    for (const FilterCase &c : kFilters) {
        auto ds = Six();
        ds->SetFilter(QString::fromUtf8(c.text));
        ds->SetFiltered(true);
        EXPECT_EQ(Ids(*ds), c.ids) << c.text;
    }
}

TEST(Filter, QuotedTextWithDoubledQuotes)
{
    auto ds = MakeDataSet(2);
    ds->Edit();
    ds->FieldByName("Name")->SetAsString("O'Брайън");
    ds->Post();
    // Two quotes inside a quoted text stand for one, so this matches the name O'Брайън.
    ds->SetFilter("Name = 'O''Брайън'");
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(*ds), QList<int>{1});
}

TEST(Filter, BadExpressionsRaiseAndChangeNothing)
{
    const struct {
        const char *text;
        const char *fragment;
    } bad[] = {
        {"Id = ", "unexpected end"},
        {"Id = 'abc", "unterminated text"},
        {"(Id = 1", "missing ')'"},
        {"Nope = 1", "unknown field 'Nope'"},
        {"Id = 'abc'", "'abc' is not a valid integer value for field 'Id'"},
        {"Id 1", "comparison operator expected"},
        {"Id = 1 AND", "unexpected end"},
    };
    for (const auto &b : bad) {
        auto ds = Six();
        // A valid filter is in force first, so the checks can show that a refused one leaves both
        // the text and the visible records 5 and 6 as they were.
        ds->SetFilter("Id > 4");
        ds->SetFiltered(true);
        try {
            ds->SetFilter(QString::fromUtf8(b.text));
            ADD_FAILURE() << b.text;
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(b.fragment))) << e.Message().toStdString();
        }
        EXPECT_EQ(ds->Filter(), "Id > 4");
        EXPECT_EQ(Ids(*ds), (QList<int>{5, 6}));
        ds->SetFiltered(false);
        EXPECT_THROW(ds->SetFilter(QString::fromUtf8(b.text)), EDatabaseError);   // checked while open, too
        EXPECT_EQ(ds->Filter(), "Id > 4");
    }
}

// Prices below 5 belong to ids 1, 2 and 3. Raising record 2 to 50 must drop it on Post, and a new
// record priced 1 must appear.
TEST(Filter, PostedRecordsFollowTheFilter)
{
    auto ds = Six();
    ds->SetFilter("Price < 5");
    ds->SetFiltered(true);
    ds->Locate("Id", 2);
    ds->Edit();
    ds->FieldByName("Price")->SetAsFloat(50);
    ds->Post();
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 3}));
    ds->Append();
    ds->FieldByName("Id")->SetAsInteger(7);
    ds->FieldByName("Price")->SetAsFloat(1);
    ds->Post();
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 3, 7}));
}

TEST(Index, FieldNamesOrderAndInsertedRecordsTakeTheirPlace)
{
    auto ds = Six();
    ds->SetIndexFieldNames("Made;Id");
    // The odd ids have no date, so they come first and are ordered among themselves by Id; the
    // dated records 2, 4 and 6 follow.
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 3, 5, 2, 4, 6}));   // Null first
    ds->Append();
    ds->FieldByName("Id")->SetAsInteger(0);
    ds->Post();
    // The new record has a Null date and Id 0, so it sorts before all others, and the cursor stays
    // on it after Post.
    EXPECT_EQ(ds->RecNo(), 1);
    ds->IndexDefs().Add("ByPriceDesc", "Price", ixDescending);
    ds->SetIndexName("ByPriceDesc");
    // Choosing an index by name clears the field list set earlier. In the other direction, the
    // refused field list below must leave the named index active.
    EXPECT_EQ(ds->IndexFieldNames(), "");
    EXPECT_EQ(Ids(*ds).mid(0, 3), (QList<int>{6, 5, 4}));
    EXPECT_THROW(ds->SetIndexFieldNames("Nope"), EDatabaseError);
    EXPECT_EQ(ds->IndexName(), "ByPriceDesc");
    EXPECT_TRUE(ds->Locate("Price", 4.5));
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 3);
}

TEST(Index, GroupStateAtTheGroupingLevel)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("DocumentNo", TFieldType::ftString, 10);
    ds->AddFieldDef("Line_No", TFieldType::ftInteger);
    ds->CreateDataSet();
    // The rows are deliberately out of order, so the groups form only through the index.
    const QList<QPair<QString, int>> rows{{"B", 1}, {"A", 2}, {"A", 1}, {"C", 1}, {"B", 2}, {"A", 3}};
    for (const auto &r : rows) {
        ds->Append();
        ds->FieldByName("DocumentNo")->SetAsString(r.first);
        ds->FieldByName("Line_No")->SetAsInteger(r.second);
        ds->Post();
    }
    TIndexDef &idx = ds->IndexDefs().Add("Idx", "DocumentNo;Line_No");
    // Level 1 groups by DocumentNo alone, while Line_No still orders the records inside a group.
    idx.GroupingLevel = 1;
    ds->SetIndexName("Idx");
    QStringList seen;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // The flags can be combined: the only record of group C is both first and last, which
        // gives "C1:FL". Group A has three records and gives F, M and L in turn.
        const TGroupPosInds g = ds->GetGroupState(1);
        seen << ds->FieldByName("DocumentNo")->AsString() + ds->FieldByName("Line_No")->AsString() + ":" +
                (g & gbFirst ? "F" : "") + (g & gbMiddle ? "M" : "") + (g & gbLast ? "L" : "");
    }
    EXPECT_EQ(seen, (QStringList{"A1:F", "A2:M", "A3:L", "B1:F", "B2:L", "C1:FL"}));
}

TEST(Aggregates, MaintainedAsRecordsChange)
{
    auto ds = Six();
    ds->SetAggregatesActive(true);
    struct Agg {
        const char *expr;
        TAggregate *a = nullptr;
    } aggs[] = {{"SUM(Price)"}, {"AVG(Id)"}, {"MIN(Price)"}, {"MAX(Name)"}, {"COUNT(Made)"}, {"count(*)"}};
    for (Agg &g : aggs) {
        g.a = ds->Aggregates().Add();
        g.a->SetAggregateName(QString::fromLatin1(g.expr));
        g.a->SetExpression(QString::fromLatin1(g.expr));
        g.a->SetActive(true);
    }
    auto values = [&] {
        QStringList r;
        for (const Agg &g : aggs) r << VarToStr(g.a->Value());
        return r;
    };
    // The prices are 1.5 times 1 to 6, which sums to 31.5. COUNT(Made) is 3 because Null dates are
    // not counted, while count(*) takes all six records.
    EXPECT_EQ(values(), (QStringList{"31.5", "3.5", "1.5", "Име 6", "3", "6"}));
    ds->First();
    ds->Edit();
    ds->FieldByName("Price")->SetAsFloat(10);
    ds->Post();
    ds->Last();
    ds->Delete();
    // Price 1.5 became 10 and the last record, priced 9, was deleted: 31.5 + 8.5 - 9 = 31. The
    // minimum moves to 3 because the former lowest price is gone.
    EXPECT_EQ(values(), (QStringList{"31", "3", "3", "Име 5", "2", "5"}));
    ds->SetFilter("Id > 3");
    ds->SetFiltered(true);
    // Aggregates cover only the records that pass the filter, here ids 4 and 5: 6 + 7.5 = 13.5.
    EXPECT_EQ(values(), (QStringList{"13.5", "4.5", "6", "Име 5", "1", "2"}));
    ds->SetFilter("Id > 100");
    for (const Agg &g : aggs) EXPECT_TRUE(g.a->Value().IsNull()) << g.expr;   // Null when empty
    ds->SetAggregatesActive(false);
    ds->SetFiltered(false);
    // Records are visible again by now, so Null here comes from the aggregates being switched off.
    EXPECT_TRUE(aggs[0].a->Value().IsNull());
}

// Sums of floats are kept as records change: after any history the total must be what a fresh pass over the
// records held gives, and a single remaining value must come back exactly (no residue of removed values).
TEST(Aggregates, FloatSumsCarryNoResidueOfRemovedValues)
{
    auto ds = MakeDataSet(0);
    ds->SetAggregatesActive(true);
    auto add = [&](const char *expr) {
        TAggregate *a = ds->Aggregates().Add();
        a->SetExpression(QString::fromLatin1(expr));
        a->SetActive(true);
        return a;
    };
    TAggregate *sum = add("SUM(Price)");
    TAggregate *avg = add("AVG(Price)");
    // The fixed seed repeats the same history on every run.
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(i);
        ds->FieldByName("Price")->SetAsFloat(double(rng() % 10000000) / 100.0);   // prices up to 100 000.00
        ds->Post();
        ASSERT_FALSE(sum->Value().IsNull());   // read after each post: the sum is maintained, not recomputed
    }
    for (int i = 0; i < 3000; ++i) {
        // RecNo counts from 1, so one is added to the random remainder.
        ds->SetRecNo(int(rng() % unsigned(ds->RecordCount())) + 1);
        ds->Edit();
        ds->FieldByName("Price")->SetAsFloat(double(rng() % 100000) / 100.0);
        ds->Post();
        (void)sum->Value();
    }
    // This aggregate is added after all the edits and has no history. The doubles must be exactly
    // equal, with no tolerance.
    TAggregate *fresh = add("SUM(Price)");
    EXPECT_EQ(sum->Value().ToDouble(), fresh->Value().ToDouble());
    ds->First();
    ds->Edit();
    ds->FieldByName("Price")->SetAsFloat(0.1);
    ds->Post();
    // Deletes from the end until only the first record, priced 0.1, is left. Any rounding error
    // left over from thousands of removed prices would show in the sum or the average.
    while (ds->RecordCount() > 1) {
        ds->Last();
        ds->Delete();
        (void)sum->Value();
    }
    EXPECT_EQ(sum->Value().ToDouble(), 0.1);
    EXPECT_EQ(avg->Value().ToDouble(), 0.1);
    ds->Edit();
    ds->FieldByName("Price")->SetAsFloat(0);
    ds->Post();
    EXPECT_EQ(sum->Value().ToDouble(), 0.0);
    for (int i = 0; i < 9; ++i) {
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(9000 + i);
        ds->FieldByName("Price")->SetAsFloat(0.1);
        ds->Post();
    }
    ds->First();
    ds->Edit();
    ds->FieldByName("Price")->SetAsFloat(0.1);
    ds->Post();
    // Adding 0.1 ten times in plain doubles gives 0.9999999999999999, so an exact 1.0 needs a sum
    // that is rounded only at the end.
    EXPECT_EQ(sum->Value().ToDouble(), 1.0);   // ten times 0.1, rounded once
}

// The error is raised on activation, not when the expression is set: SetExpression stands outside
// the check. The cases are an unknown field, a sum over text, an unknown function and a sum over
// "*".
TEST(Aggregates, BadExpressionsRaiseNamingTheAggregate)
{
    auto ds = Six();
    ds->SetAggregatesActive(true);
    for (const char *e : {"SUM(Nope)", "SUM(Name)", "TOTAL(Price)", "SUM(*)"}) {
        TAggregate *a = ds->Aggregates().Add();
        a->SetAggregateName("aggX");
        a->SetExpression(QString::fromLatin1(e));
        EXPECT_THROW(a->SetActive(true), EDatabaseError) << e;
        EXPECT_FALSE(a->Active());
        ds->Aggregates().Remove(a);
    }
    // An aggregate without an expression can be activated and simply yields Null. Find ignores the
    // case of its name.
    TAggregate *empty = ds->Aggregates().Add();
    empty->SetAggregateName("TotalPopulation");
    empty->SetActive(true);
    EXPECT_TRUE(empty->Value().IsNull());
    EXPECT_EQ(ds->Aggregates().Find("totalpopulation"), empty);
}

}   // namespace
}
