// Reading every record of a provider (last record, fetch-all, a missed Locate, an index, all records at open): packet
// by packet, never one request for everything, and a packet that fails leaves the dataset marked as not whole.
#include "DataTestUtil.h"

#include "platform/data/Field.h"
#include "platform/data/RemoteServer.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WholeReadTestUnit {

namespace {

TDataPacket Rows(int count)
{
    TDataPacket p;
    p.Fields = {TPacketField{"Id", TFieldType::ftInteger}, TPacketField{"Name", TFieldType::ftWideString, 30}};
    for (int i = 1; i <= count; ++i) p.Rows.append({Variant(i), Variant(QStringLiteral("Ред %1").arg(i))});
    p.AllFetched = true;
    return p;
}

// A provider that hands over at most Cap rows a packet (as a server bounds a packet by its size), fails the
// packet numbered FailAt (counting the open as 1) or sends it empty, and records what it was asked.
class TBoundedProvider : public TMemoryDataProvider {
public:
    TBoundedProvider(int rows, int cap) : TMemoryDataProvider(Rows(rows)), Cap(cap) {}
    int Cap;
    int FailAt = 0;
    bool EmptyInstead = false;
    int Packets = 0;
    QList<int> Asked;
    TDataPacket Open(int packetRecords, const QList<TProviderParam> &params, const QStringList &fields) override
    {
        Packets = 0;
        Asked = {packetRecords};
        check();
        return TMemoryDataProvider::Open(bound(packetRecords), params, fields);
    }
    TDataPacket GetNextPacket(int count) override
    {
        Asked << count;
        check();
        if (EmptyInstead && Packets == FailAt) return {};
        return TMemoryDataProvider::GetNextPacket(bound(count));
    }

private:
    int bound(int count) const { return count < 0 || count > Cap ? Cap : count; }
    void check()
    {
        ++Packets;
        if (!EmptyInstead && Packets == FailAt)
            throw Exception(QStringLiteral("A packet of 9 rows takes 70000000 bytes, more than the frame holds"));
    }
};

// The whole reads of a list.
struct WholeRead {
    const char *name;
    void (*read)(TIncClientDataSet &);
};
const WholeRead kReads[] = {
    {"Last", [](TIncClientDataSet &d) { d.Last(); }},
    {"FetchAll", [](TIncClientDataSet &d) { d.FetchAll(); }},
    {"a Locate that misses the fetched rows",
     [](TIncClientDataSet &d) { d.Locate(QStringLiteral("Id"), Variant(100), {}); }},
    {"an index on a column", [](TIncClientDataSet &d) { d.SetIndexFieldNames(QStringLiteral("Name")); }},
};

}   // namespace

TEST(WholeRead, EveryRecordArrivesInBoundedPackets)
{
    for (const WholeRead &r : kReads) {
        SCOPED_TRACE(r.name);
        auto provider = std::make_shared<TBoundedProvider>(100, 7);
        TIncClientDataSet ds;
        ds.SetProvider(provider);
        ds.SetPacketSize(4);
        ds.Open();
        r.read(ds);
        EXPECT_EQ(ds.RecordCount(), 100);
        EXPECT_TRUE(ds.AllFetched());
        EXPECT_FALSE(ds.CanFetchMore());
        EXPECT_FALSE(provider->Asked.contains(-1)) << "a whole read asks for packets, never for everything";
        EXPECT_EQ(provider->Packets, 1 + (100 - 4 + 6) / 7);   // the open with its four, then packets of seven
    }
    // All records at open: the provider's packets until its last one.
    auto provider = std::make_shared<TBoundedProvider>(100, 7);
    TClientDataSet all;
    all.SetProvider(provider);
    all.SetPacketRecords(-1);
    all.Open();
    EXPECT_EQ(all.RecordCount(), 100);
    EXPECT_TRUE(all.AllFetched());
    all.Last();
    EXPECT_EQ(all.FieldByName(QStringLiteral("Id"))->AsInteger(), 100);
}

TEST(WholeRead, AFailedPacketLeavesTheListMarkedAsNotWholeAndEveryWholeReadSaysSo)
{
    for (bool empty : {false, true}) {
        for (const WholeRead &r : kReads) {
            SCOPED_TRACE(std::string(r.name) + (empty ? " (an empty packet)" : " (a failed packet)"));
            auto provider = std::make_shared<TBoundedProvider>(100, 7);
            provider->FailAt = 4;   // the open, then two packets, then the failure
            provider->EmptyInstead = empty;
            TIncClientDataSet ds;
            ds.SetName(QStringLiteral("cdsList"));
            ds.SetProvider(provider);
            ds.SetPacketSize(4);
            ds.Open();
            try {
                r.read(ds);
                ADD_FAILURE() << "the whole read went through";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().contains(empty ? QStringLiteral("empty packet") : QStringLiteral("70000000")))
                    << e.Message().toStdString();
            }
            const int fetched = ds.RecordCount();
            EXPECT_LT(fetched, 100);
            EXPECT_FALSE(ds.AllFetched()) << "part of the rows is never all of them";
            EXPECT_FALSE(ds.CanFetchMore());
            // Every later whole read raises the same failure without asking the provider again.
            const int asked = provider->Packets;
            for (const WholeRead &again : kReads) {
                try {
                    again.read(ds);
                    ADD_FAILURE() << again.name << " went through";
                } catch (const Exception &e) {
                    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Not every record could be read (cdsList)")))
                        << e.Message().toStdString();
                }
            }
            EXPECT_EQ(provider->Packets, asked);
            EXPECT_EQ(ds.RecordCount(), fetched);
            // Opened again, the list reads whole.
            ds.Close();
            provider->FailAt = 0;
            ds.Open();
            ds.Last();
            EXPECT_EQ(ds.RecordCount(), 100);
            EXPECT_TRUE(ds.AllFetched());
        }
    }
}

TEST(WholeRead, AllRecordsAtOpenThatFailDoNotOpen)
{
    auto provider = std::make_shared<TBoundedProvider>(100, 7);
    provider->FailAt = 3;
    TClientDataSet ds;
    ds.SetProvider(provider);
    ds.SetPacketRecords(-1);
    EXPECT_THROW(ds.Open(), Exception);
    EXPECT_FALSE(ds.Active());
    provider->FailAt = 0;
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 100);
}

TEST(WholeRead, ScrollingFetchesPacketsUntilTheLastAndStopsAtAFailure)
{
    auto provider = std::make_shared<TBoundedProvider>(20, 7);
    TIncClientDataSet ds;
    ds.SetProvider(provider);
    ds.SetPacketSize(4);
    ds.Open();
    int packets = 0;
    while (ds.CanFetchMore()) {
        ASSERT_TRUE(ds.FetchMore());
        ASSERT_LT(++packets, 10);
    }
    EXPECT_EQ(ds.RecordCount(), 20);
    EXPECT_TRUE(ds.AllFetched());
    EXPECT_FALSE(ds.FetchMore());

    provider->FailAt = 2;
    ds.Close();
    ds.Open();
    EXPECT_TRUE(ds.CanFetchMore());
    EXPECT_THROW(ds.FetchMore(), Exception);
    EXPECT_FALSE(ds.CanFetchMore());
    EXPECT_FALSE(ds.AllFetched());
    EXPECT_THROW(ds.MoveBy(10), Exception);
    // While a record is edited nothing is fetched.
    provider->FailAt = 0;
    ds.Close();
    ds.Open();
    ds.Edit();
    EXPECT_FALSE(ds.FetchMore());
    ds.Cancel();
    EXPECT_TRUE(ds.FetchMore());
}

}   // namespace WholeReadTestUnit
