// The text storage of the records: texts shared by a record, its original copy and an edit buffer are not garbage,
// so edits of other fields never compact; real garbage is compacted and every text keeps its value.
#include "DataTestUtil.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace TextStorageTestUnit {

namespace {

constexpr int kRecords = 20000;   // about 400,000 code units of names: well past the compaction threshold

QString NameOf(int i, int round)
{
    return QStringLiteral("Име %1 кръг %2").arg(i, 6, 10, QChar(u'0')).arg(round);
}

std::unique_ptr<TClientDataSet> NamesDataSet()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger);
    ds->AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 40);
    ds->AddFieldDef(QStringLiteral("Price"), TFieldType::ftFloat);
    ds->CreateDataSet();
    for (int i = 0; i < kRecords; ++i) {
        ds->Append();
        ds->Fields()[0]->SetAsInteger(i);
        ds->Fields()[1]->SetAsString(NameOf(i, 0));
        ds->Fields()[2]->SetAsFloat(i);
        ds->Post();
    }
    ds->MergeChangeLog();
    return ds;
}

// Every record holds the name of the given round (records in natural order).
void ExpectNames(TClientDataSet &ds, int round)
{
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        if (ds.Fields()[1]->AsString() != NameOf(i, round)) {
            ADD_FAILURE() << "record " << i << ": " << ds.Fields()[1]->AsString().toStdString();
            return;
        }
    }
    EXPECT_EQ(i, kRecords);
}

void EditAll(TClientDataSet &ds, int field, int round)
{
    TField *f = ds.Fields()[field];
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
        ds.Edit();
        if (field == 1)
            f->SetAsString(NameOf(i, round));
        else
            f->SetAsFloat(f->AsFloat() + 1);
        ds.Post();
    }
}

TEST(TextStorage, EditsOfOtherFieldsLeaveTheTextsAlone)
{
    for (bool log : {true, false}) {
        auto ds = NamesDataSet();
        ds->SetLogChanges(log);
        const auto before = ds->StorageStats();
        ASSERT_EQ(before.TextGarbage, 0u);
        EditAll(*ds, 2, 0);
        // Edits opened and dropped share the texts too.
        for (int i = 0; i < 100; ++i) {
            ds->Edit();
            ds->Fields()[2]->SetAsFloat(-1);
            ds->Cancel();
        }
        const auto after = ds->StorageStats();
        EXPECT_EQ(after.Compactions, 0u) << log;
        EXPECT_EQ(after.TextGarbage, 0u) << log;
        EXPECT_EQ(after.TextUnits, before.TextUnits) << log;
        EXPECT_EQ(ds->ChangeCount(), log ? kRecords : 0);
        ExpectNames(*ds, 0);
        ds->CancelUpdates();
        EXPECT_EQ(ds->StorageStats().TextGarbage, 0u);
        ExpectNames(*ds, 0);
    }
}

TEST(TextStorage, DeadTextIsCompactedAndSharedTextsKeepTheirValues)
{
    auto ds = NamesDataSet();
    const size_t live = ds->StorageStats().TextUnits;
    // Every record gets an original copy sharing its name.
    EditAll(*ds, 2, 0);
    EXPECT_EQ(ds->StorageStats().TextGarbage, 0u);
    // The even records' names are replaced again and again (the originals keep round 0): the replaced ones die and
    // are compacted away while the odd records and all the originals still share theirs.
    TField *name = ds->Fields()[1];
    const int rounds = 6;
    for (int round = 1; round <= rounds; ++round) {
        int i = 0;
        for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
            if (i % 2) continue;
            ds->Edit();
            name->SetAsString(NameOf(i, round));
            ds->Post();
        }
    }
    const auto stats = ds->StorageStats();
    EXPECT_GE(stats.Compactions, 1u);
    EXPECT_LE(stats.TextUnits, 3 * live);
    int i = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++i) ASSERT_EQ(name->AsString(), NameOf(i, i % 2 ? 0 : rounds)) << i;
    for (ds->First(), i = 0; !ds->Eof(); ds->Next(), ++i) ASSERT_EQ(name->OldValue().ToString(), NameOf(i, 0)) << i;
    ds->CancelUpdates();
    ExpectNames(*ds, 0);
    // The counts stay exact through the compactions: once every record is gone, all the text is dead.
    ds->EmptyDataSet();
    const auto empty = ds->StorageStats();
    EXPECT_GT(empty.TextUnits, 0u);
    EXPECT_EQ(empty.TextGarbage, empty.TextUnits);
}

TEST(TextStorage, WithoutTheLogReplacedTextsAreCompactedAway)
{
    auto ds = NamesDataSet();
    ds->SetLogChanges(false);
    const size_t live = ds->StorageStats().TextUnits;
    for (int round = 1; round <= 4; ++round) EditAll(*ds, 1, round);
    const auto stats = ds->StorageStats();
    EXPECT_GE(stats.Compactions, 2u);
    EXPECT_LE(stats.TextUnits, 3 * live);   // bounded: dead text never outweighs the live text for long
    ExpectNames(*ds, 4);
}

}   // namespace
}
