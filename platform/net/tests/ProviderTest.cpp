// Remote providers through the connection broker, against providers served by the scripted server.
#include "platform/net/ConnectionBroker.h"
#include "platform/net/NetErrors.h"
#include "platform/net/Packets.h"
#include "platform/net/ProviderProtocol.h"
#include "platform/net/Protocol.h"
#include "platform/data/RemoteServer.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ProviderTestUnit {

namespace {

// A provider over fixed rows that records what it was asked.
class TRowsProvider : public IDataProvider {
public:
    TDataPacket Data;
    // Index of the first row not yet handed out: Open sets it back to 0 and Slice moves it
    // forward, so it also decides what AllFetched answers.
    int Next = 0;
    QList<TProviderParam> Params;
    QStringList PacketFields;
    TChangePacket LastDelta;
    int Closes = 0;

    // Cuts the next packet out of Data and moves Next past it; a negative count means all the rows
    // that are left. With 10 rows and Next at 4, a count of -1 gives 6 rows, leaves Next at 10 and
    // marks the packet as the last. The field list stays empty here, since Open alone adds it.
    TDataPacket Slice(int count)
    {
        TDataPacket p;
        // The minimum keeps Next within the rows: asking for 4 when 2 are left gives 2.
        const int n = count < 0 ? int(Data.Rows.size()) - Next : std::min<int>(count, int(Data.Rows.size()) - Next);
        p.Rows = Data.Rows.mid(Next, n);
        Next += n;
        p.AllFetched = Next >= Data.Rows.size();
        return p;
    }
    // Rewinds first, so one provider object can be opened again and again and starts at row 0 each
    // time. The requested field names are recorded but not applied: the packet describes every
    // field of Data even when only one was asked for.
    TDataPacket Open(int packetRecords, const QList<TProviderParam> &params, const QStringList &fields) override
    {
        Next = 0;
        Params = params;
        PacketFields = fields;
        TDataPacket p = Slice(packetRecords);
        p.Fields = Data.Fields;
        return p;
    }
    TDataPacket GetNextPacket(int count) override { return Slice(count); }
    bool AllFetched() const override { return Next >= Data.Rows.size(); }
    // The size of the delta picks the answer: with no record or one it succeeds, with two or more
    // it reports one error. The error limit is ignored, and the delta is kept in both cases so a
    // test can inspect what arrived.
    TApplyResult ApplyUpdates(const TChangePacket &delta, int) override
    {
        LastDelta = delta;
        if (delta.Records.size() > 1) return {1, {QStringLiteral("Записът е променен от друг потребител")}};
        return {};
    }
    void Close() override { ++Closes; }
};

// The order of the members matters, because they are destroyed in reverse: the broker goes before
// the provider connection it was given, that one before the SQL connection it points to, and the
// server last.
class ProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rows = std::make_shared<TRowsProvider>();
        rows->Data.Fields = {TPacketField{QStringLiteral("ID"), TFieldType::ftInteger},
                             TPacketField{QStringLiteral("Name"), TFieldType::ftWideString, 40}};
        // IDs run from 0 to 9 and equal the row index, and the name repeats the number, so a value
        // found in a packet tells which row it came from.
        for (int i = 0; i < 10; ++i) rows->Data.Rows.append({Variant(i), Variant(QStringLiteral("ред %1").arg(i))});
        server.AddProvider(QStringLiteral("dp_1"), rows);
        // The port is known only from the running server and must be set before Open, which
        // connects to it.
        conn.Port = server.Port();
        conn.CommunicationTimeout = 5;
        conn.Open();
        provConn.SQLConnection = &conn;
        broker.SetConnection(&provConn);
    }
    TScriptedServer server;
    TSQLConnection conn;
    TDSProviderConnection provConn;
    TConnectionBroker broker;
    std::shared_ptr<TRowsProvider> rows;
};

// Reads the 10 rows in packets of 4, 4 and 2, and checks on both sides: what the client gets back
// and what the provider recorded.
TEST_F(ProviderTest, OpenNextFetchAllAndClose)
{
    auto p = broker.GetDataProvider(QStringLiteral("dp_1"));
    // One parameter and one field name go out with the request; the checks on rows->Params and
    // rows->PacketFields below show that both reached the provider.
    const TDataPacket first = p->Open(4, {{QStringLiteral("Id"), Variant(5)}}, {QStringLiteral("ID")});
    ASSERT_EQ(first.Fields.size(), 2);
    EXPECT_EQ(first.Fields[1].Size, 40);
    ASSERT_EQ(first.Rows.size(), 4);
    EXPECT_FALSE(first.AllFetched);
    EXPECT_EQ(rows->Params.size(), 1);
    EXPECT_EQ(rows->Params[0].Value.ToInt(), 5);
    EXPECT_EQ(rows->PacketFields, QStringList{QStringLiteral("ID")});
    EXPECT_FALSE(p->AllFetched());
    const TDataPacket second = p->GetNextPacket(4);
    // The first packet took IDs 0 to 3, so the second has to start at 4.
    EXPECT_EQ(second.Rows[0][0].ToInt(), 4);
    // After 8 rows, -1 asks for whatever is left: IDs 8 and 9.
    const TDataPacket rest = p->GetNextPacket(-1);
    ASSERT_EQ(rest.Rows.size(), 2);
    EXPECT_EQ(rest.Rows[1][1].ToString(), QStringLiteral("ред 9"));
    EXPECT_TRUE(rest.AllFetched);
    EXPECT_TRUE(p->AllFetched());
    // The all-fetched state comes with every packet: the client never asks for it.
    EXPECT_EQ(server.Count(QStringLiteral("provider"), QStringLiteral("fetched")), 0);
    p->Close();
    EXPECT_EQ(rows->Closes, 1);
}

// A provider that does not mark its packets; only its AllFetched says when the last row went out.
class TUnmarkedProvider : public TRowsProvider {
public:
    // The base still cuts the rows and moves Next, so AllFetched() stays right; only the flag in
    // the packet is cleared. The client can then learn of the last row only if the serving side
    // asks the provider itself.
    TDataPacket Open(int packetRecords, const QList<TProviderParam> &params, const QStringList &fields) override
    {
        TDataPacket p = TRowsProvider::Open(packetRecords, params, fields);
        p.AllFetched = false;
        return p;
    }
    TDataPacket GetNextPacket(int count) override
    {
        TDataPacket p = TRowsProvider::GetNextPacket(count);
        p.AllFetched = false;
        return p;
    }
};

// Runs the five cases against both providers, expecting the same result whether or not the
// provider marks its packets, and no extra request to find out.
TEST_F(ProviderTest, TheAnswerOfEachPacketSaysWhetherRowsFollow)
{
    auto unmarked = std::make_shared<TUnmarkedProvider>();
    // This provider gets its own Data and Next, so reading it does not move the position of the
    // one in the fixture.
    unmarked->Data = rows->Data;
    server.AddProvider(QStringLiteral("dp_unmarked"), unmarked);
    const struct {
        const char *name;
        // Both counts are passed on as they are, so -1 asks for all the rows left. With 10 rows, 3
        // and 3 leave 4 unread and neither packet is the last, while 0 and then -1 sends no rows
        // first and all 10 after.
        int open;   // rows of the first packet
        int next;   // rows of the second packet (no second packet when the first was the last)
        bool firstLast, secondLast;
    } cases[] = {
        {"all rows at once", -1, 0, true, true},
        {"a first packet of exactly the rows there are", 10, 0, true, true},
        {"a first packet with rows left", 4, 6, false, true},
        {"two packets with rows left", 3, 3, false, false},
        {"field descriptions only", 0, -1, false, true},
    };
    for (const char *provider : {"dp_1", "dp_unmarked"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(provider) + ": " + c.name);
            // The server serves all ten runs and its count keeps growing, so each run compares
            // against the count at its own start.
            const int asked = server.Count(QStringLiteral("provider"), QString());
            auto p = broker.GetDataProvider(QLatin1String(provider));
            const TDataPacket first = p->Open(c.open, {}, {});
            EXPECT_EQ(first.AllFetched, c.firstLast);
            EXPECT_EQ(p->AllFetched(), c.firstLast);
            int requests = 1;
            if (!c.firstLast) {
                const TDataPacket second = p->GetNextPacket(c.next);
                EXPECT_EQ(second.AllFetched, c.secondLast);
                EXPECT_EQ(p->AllFetched(), c.secondLast);
                ++requests;
            }
            // Counted before Close, so that only the packet requests are in the difference. The
            // AllFetched calls above must add nothing: one packet means one request, two packets
            // mean two.
            EXPECT_EQ(server.Count(QStringLiteral("provider"), QString()) - asked, requests);
            p->Close();
        }
    }
    EXPECT_EQ(server.Count(QStringLiteral("provider"), QStringLiteral("fetched")), 0);
}

TEST_F(ProviderTest, RowsTheStreamDoesNotTakeArriveWholeTheGeneralWay)
{
    // A variant array with a low bound travels tagged; the client's streaming reader leaves such a packet to the
    // general decoding, which must give the same rows as a streamed packet would.
    Variant bounded = Variant::CreateArray(1, 2);
    // The array's elements are numbered 1 and 2, not 0 and 1; that low bound is what the checks
    // below expect to get back.
    bounded[1] = Variant(QStringLiteral("a"));
    bounded[2] = Variant(3);
    // Only the middle row of the first packet is changed. The plain rows 0 and 2 around it show
    // that the other decoding does not lose or shift its neighbours.
    rows->Data.Rows[1][1] = bounded;
    auto p = broker.GetDataProvider(QStringLiteral("dp_1"));
    const TDataPacket first = p->Open(3, {}, {});
    ASSERT_EQ(first.Rows.size(), 3);
    EXPECT_EQ(first.Rows[0][1].ToString(), QStringLiteral("ред 0"));
    ASSERT_TRUE(first.Rows[1][1].IsArray());
    EXPECT_EQ(first.Rows[1][1].LowBound(), 1);
    EXPECT_EQ(first.Rows[1][1][1].ToString(), QStringLiteral("a"));
    EXPECT_EQ(first.Rows[1][1][2].ToInt(), 3);
    EXPECT_EQ(first.Rows[2][0].ToInt(), 2);
    // Rows 3 and 4 hold no array, and the last one must carry the name made for ID 4.
    const TDataPacket next = p->GetNextPacket(2);   // streamed again
    ASSERT_EQ(next.Rows.size(), 2);
    EXPECT_EQ(next.Rows[1][1].ToString(), QStringLiteral("ред 4"));
    // Leaving a packet to the general decoding is not a protocol error, so the connection has to
    // stay usable.
    EXPECT_FALSE(conn.DBXConnection()->Lost());
}

// A count of 0 takes no rows in Slice, but Open still adds the two field descriptions, so a client
// can learn the columns without reading data.
TEST_F(ProviderTest, OpenWithNoRowsGivesMetadataOnly)
{
    auto p = broker.GetDataProvider(QStringLiteral("dp_1"));
    const TDataPacket meta = p->Open(0, {}, {});
    EXPECT_EQ(meta.Fields.size(), 2);
    EXPECT_TRUE(meta.Rows.isEmpty());
}

// Sends the same change packet twice: with one record the provider accepts it, and with a second
// record added it answers with one error and its text.
TEST_F(ProviderTest, ApplyUpdatesCarriesTheChangePacketAndTheResult)
{
    auto p = broker.GetDataProvider(QStringLiteral("dp_1"));
    TChangePacket d;
    d.Fields = rows->Data.Fields;
    // The new ID is an empty Variant, and it must still be empty at the provider rather than turn
    // into 0 or some other value.
    d.Records = {{TChangeRecord::Modified,
                  {Variant(1), Variant(QStringLiteral("ред 1"))},
                  {Variant(), Variant(QStringLiteral("нов"))}}};
    EXPECT_EQ(p->ApplyUpdates(d, 0).ErrorCount, 0);
    ASSERT_EQ(rows->LastDelta.Records.size(), 1);
    EXPECT_TRUE(rows->LastDelta.Records[0].NewValues[0].IsEmpty());
    EXPECT_EQ(rows->LastDelta.Records[0].NewValues[1].ToString(), QStringLiteral("нов"));
    // A deleted row has old values and no new ones. As the second record it also takes the
    // provider over its limit of one, which brings the error answer.
    d.Records.append({TChangeRecord::Deleted, {Variant(2), Variant(QStringLiteral("ред 2"))}, {}});
    const TApplyResult r = p->ApplyUpdates(d, 0);
    EXPECT_EQ(r.ErrorCount, 1);
    EXPECT_EQ(r.Errors, QStringList{QStringLiteral("Записът е променен от друг потребител")});
}

// Asking the broker for a name the server does not have succeeds; the error comes with the first
// request. It is the server's answer and not a broken exchange, so the connection stays up.
TEST_F(ProviderTest, UnknownProviderIsAServerError)
{
    auto p = broker.GetDataProvider(QStringLiteral("missing"));
    EXPECT_THROW(p->Open(-1, {}, {}), EServerError);
    EXPECT_FALSE(conn.DBXConnection()->Lost());
}

// The provider object is obtained once and kept while the broker moves to another connection, and
// then to none.
TEST_F(ProviderTest, ReconnectOnlyRePointsTheBroker)
{
    auto p = broker.GetDataProvider(QStringLiteral("dp_1"));
    p->Open(2, {}, {});
    TScriptedServer second;
    auto rows2 = std::make_shared<TRowsProvider>();
    rows2->Data = rows->Data;
    // Both servers use the name "dp_1", so the row count tells them apart: 3 rows can only come
    // from the second. Shortening this list leaves the fixture's 10 rows as they were.
    rows2->Data.Rows.resize(3);
    second.AddProvider(QStringLiteral("dp_1"), rows2);
    TSQLConnection conn2;
    conn2.Port = second.Port();
    conn2.Open();
    TDSProviderConnection provConn2;
    provConn2.SQLConnection = &conn2;
    broker.SetConnection(&provConn2);
    EXPECT_EQ(p->Open(-1, {}, {}).Rows.size(), 3);   // the same provider object, now on the new connection
    // Also needed for lifetime: provConn2 is a local and ends before the fixture's broker, which
    // must not be left pointing to it.
    broker.SetConnection(nullptr);
    EXPECT_FALSE(broker.Connected());
    EXPECT_THROW(p->GetNextPacket(1), ENetError);
}

// The connection is closed without telling the broker, which still has to report itself as not
// connected and raise on the next use.
TEST_F(ProviderTest, ClosedConnectionRaises)
{
    auto p = broker.GetDataProvider(QStringLiteral("dp_1"));
    conn.Close();
    EXPECT_FALSE(broker.Connected());
    EXPECT_THROW(p->Open(-1, {}, {}), ENetError);
}

// A provider whose answers break the packet rules (as a faulty server would send them).
class TFaultyProvider : public IDataProvider {
public:
    // Only Open looks at this value. GetNextPacket and ApplyUpdates answer wrongly whatever it is,
    // so the test picks the fault by the operation it calls.
    enum Fault { ShortRowOnOpen, WideRowOnNext, NegativeErrorCount } What;
    explicit TFaultyProvider(Fault f) : What(f) {}
    TDataPacket Open(int, const QList<TProviderParam> &, const QStringList &) override
    {
        TDataPacket p;
        p.Fields = {TPacketField{QStringLiteral("ID"), TFieldType::ftInteger},
                    TPacketField{QStringLiteral("Name"), TFieldType::ftWideString, 10}};
        p.Rows = {{Variant(1), Variant(QStringLiteral("a"))}};
        // Two fields are described but this row has one value. Without this fault the answer is
        // well formed, so the test for the wide row gets past Open.
        if (What == ShortRowOnOpen) p.Rows.append({Variant(2)});
        return p;
    }
    TDataPacket GetNextPacket(int) override
    {
        TDataPacket p;
        p.Fields = {TPacketField{QStringLiteral("ID"), TFieldType::ftInteger}};
        // Two values against the single field this packet describes.
        p.Rows = {{Variant(3), Variant(QStringLiteral("extra"))}};
        return p;
    }
    bool AllFetched() const override { return false; }
    TApplyResult ApplyUpdates(const TChangePacket &, int) override { return {-1, {}}; }
    void Close() override {}
};

TEST_F(ProviderTest, AMalformedAnswerEndsTheOperationAndLosesTheConnection)
{
    const struct {
        const char *name;
        TFaultyProvider::Fault fault;
    } cases[] = {
        {"a row shorter than the field list", TFaultyProvider::ShortRowOnOpen},
        {"a row wider than the packet's field list", TFaultyProvider::WideRowOnNext},
        {"an apply result with a negative error count", TFaultyProvider::NegativeErrorCount},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("bad_%1").arg(int(c.fault));
        server.AddProvider(name, std::make_shared<TFaultyProvider>(c.fault));
        // The previous case ended with a lost connection, so every case starts on a fresh one.
        conn.Close();
        conn.Open();
        auto p = broker.GetDataProvider(name);
        const auto run = [&] {
            if (c.fault == TFaultyProvider::ShortRowOnOpen) {
                p->Open(-1, {}, {});
            } else if (c.fault == TFaultyProvider::WideRowOnNext) {
                p->Open(1, {}, {});
                p->GetNextPacket(1);
            } else {
                TChangePacket d;
                p->ApplyUpdates(d, 0);
            }
        };
        // The error must be the client's own finding about the answer's shape, not an error
        // reported by the server.
        EXPECT_THROW(run(), EProtocolError);
        EXPECT_TRUE(conn.DBXConnection()->Lost());
        // Taken after the failed operation, so an equal count later proves that Close raised
        // without sending a request.
        const int before = server.Count(QStringLiteral("provider"));
        EXPECT_THROW(p->Close(), ENetError);   // nothing more goes over a lost connection
        EXPECT_EQ(server.Count(QStringLiteral("provider")), before);
    }
}

// The server side of the provider operations (shared by every server): a malformed request raises, so the
// server closes the connection; a failure inside the provider is an error answer naming it.
TEST(ProviderRequests, MalformedRequestsRaiseAndProviderFailuresAreErrorAnswers)
{
    class TFailing : public TMemoryDataProvider {
    public:
        using TMemoryDataProvider::TMemoryDataProvider;
        // Throws a plain Exception, not the EProtocolError of a malformed request, so the two
        // outcomes can be told apart.
        void Close() override { throw Exception(QStringLiteral("Курсорът не може да се затвори")); }
    };
    TDataPacket data;
    data.Fields = {TPacketField{QStringLiteral("ID"), TFieldType::ftInteger}};
    data.Rows = {{Variant(1)}, {Variant(2)}};
    TFailing provider(data);
    // Builds a request with id 9, a provider name and an operation, but none of the values the
    // operation needs; a "next" request taken straight from here is already malformed.
    const auto request = [](const QString &op) {
        QCborMap m = MakeMessage(Msg::KProvider, 9);
        m.insert(Msg::Provider, QStringLiteral("dp"));
        m.insert(Msg::Op, op);
        return m;
    };
    QCborMap noRows = request(Msg::OpNext);
    QCborMap rowsBelowAll = request(Msg::OpNext);
    // -1 is the lowest valid count, meaning all the rows, so -2 is the first value to refuse.
    rowsBelowAll.insert(Msg::Rows, -2);
    QCborMap rowsAsText = request(Msg::OpNext);
    rowsAsText.insert(Msg::Rows, QStringLiteral("10"));
    QCborMap openWithoutFields = MakeProviderOpen(QStringLiteral("dp"), 10, {}, {});
    // Starting from a complete request and removing or replacing one entry leaves that entry as
    // the only reason for the refusal.
    openWithoutFields.remove(Msg::Fields);
    QCborMap openWithNumberField = MakeProviderOpen(QStringLiteral("dp"), 10, {}, {});
    openWithNumberField.insert(Msg::Fields, QCborArray{1});
    QCborMap openWithBadParams = MakeProviderOpen(QStringLiteral("dp"), 10, {}, {});
    openWithBadParams.insert(Msg::ProvParams, QCborArray{QCborArray{1, 2}});
    QCborMap applyWithoutLimit = MakeProviderApply(QStringLiteral("dp"), TChangePacket{data.Fields, {}}, 0);
    applyWithoutLimit.remove(Msg::MaxErrors);
    QCborMap applyWithBadDelta = request(Msg::OpApply);
    applyWithBadDelta.insert(Msg::MaxErrors, 0);
    // The delta is a field list followed by the records, each a change kind with two value lists.
    // The kind 7 is the part to be refused.
    applyWithBadDelta.insert(Msg::Delta,
                             QCborArray{QCborArray{}, QCborArray{QCborArray{7, QCborArray{}, QCborArray{}}}});
    QCborMap noId = request(Msg::OpClose);
    noId.remove(Msg::Id);
    const struct {
        const char *name;
        QCborMap request;
    } malformed[] = {
        {"no row count", noRows},
        {"a row count below -1", rowsBelowAll},
        {"a row count as text", rowsAsText},
        {"open without a field list", openWithoutFields},
        {"open naming a field with a number", openWithNumberField},
        {"open parameters that are no [name, value]", openWithBadParams},
        {"apply without an error limit", applyWithoutLimit},
        {"apply with an unknown change kind", applyWithBadDelta},
        {"unknown operation", request(QStringLiteral("rewind"))},
        {"no id", noId},
    };
    for (const auto &c : malformed) EXPECT_THROW(HandleProviderRequest(provider, c.request), EProtocolError) << c.name;

    // After all the refused requests the same provider still answers a good one: 1 of its 2 rows,
    // under id 0.
    const QCborMap opened = HandleProviderRequest(provider, MakeProviderOpen(QStringLiteral("dp"), 1, {}, {}));
    EXPECT_EQ(MessageKind(opened), Msg::KResult);
    EXPECT_EQ(MessageId(opened), 0u);
    EXPECT_EQ(CborToDataPacket(opened.value(Msg::Packet)).Rows.size(), 1);
    // The exception from Close does not escape: it becomes an error answer with the request's id 9
    // and the exception's text.
    const QCborMap failed = HandleProviderRequest(provider, request(Msg::OpClose));
    EXPECT_EQ(MessageKind(failed), Msg::KError);
    EXPECT_EQ(MessageId(failed), 9u);
    EXPECT_EQ(failed.value(Msg::Message).toString(), QStringLiteral("Курсорът не може да се затвори"));
}

}   // namespace
}
