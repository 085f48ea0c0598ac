// Remote calls on loopback: the round trip of a small call, rows fetched per second through a remote
// provider (packets of 64 rows and one packet), bytes on the wire per row, and the packet codecs alone (the
// item-tree encoding, the row-by-row writing the application server uses, streamed and general decoding).
#include "platform/net/ConnectionBroker.h"
#include "platform/net/DBXCommand.h"
#include "platform/net/DSAdminClient.h"
#include "platform/net/Frame.h"
#include "platform/net/Packets.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/ScriptedServer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <sys/resource.h>

namespace {

// Minor page faults of the process so far (a fresh 4 KiB page each).
double PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt);
}

constexpr TMethodInfo kEcho{
    "Echo",
    TParamKind::Int32,
    {{"Value", TParamKind::Text, TParamDir::In}, {"Back", TParamKind::Variant, TParamDir::Out}}};

class TBenchProxy : public TDSAdminClient {
public:
    using TDSAdminClient::TDSAdminClient;
    int Echo(const QString &Value, Variant &Back)
    {
        TProxyArg a[] = {{const_cast<QString *>(&Value)}, {&Back}};
        int r = 0;
        Invoke(m_echo, kEcho, a, &r);
        return r;
    }
    std::unique_ptr<TDBXCommand> m_echo;
};

void BM_SmallCallRoundTrip(benchmark::State &state)
{
    TScriptedServer server;
    server.Publish(kEcho);
    server.On(QStringLiteral("Echo"), [](const TScriptedServer::TCall &c) {
        return TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined), c.Params.at(0)}, 0);
    });
    TSQLConnection conn;
    conn.Port = server.Port();
    conn.Open();
    TBenchProxy proxy(conn.DBXConnection(), true);
    Variant back;
    for (auto _ : state) benchmark::DoNotOptimize(proxy.Echo(QStringLiteral("RequestValue"), back));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallCallRoundTrip)->UseRealTime();

class TRowsProvider : public IDataProvider {
public:
    TDataPacket Data;
    int Next = 0;
    TDataPacket Slice(int count)
    {
        TDataPacket p;
        const int n = count < 0 ? int(Data.Rows.size()) - Next : std::min<int>(count, int(Data.Rows.size()) - Next);
        p.Rows = Data.Rows.mid(Next, n);
        Next += n;
        p.AllFetched = Next >= Data.Rows.size();
        return p;
    }
    TDataPacket Open(int rows, const QList<TProviderParam> &, const QStringList &) override
    {
        Next = 0;
        TDataPacket p = Slice(rows);
        p.Fields = Data.Fields;
        return p;
    }
    TDataPacket GetNextPacket(int count) override { return Slice(count); }
    bool AllFetched() const override { return Next >= Data.Rows.size(); }
    TApplyResult ApplyUpdates(const TChangePacket &, int) override { return {}; }
    void Close() override {}
};

// 100,000 rows of ten fields: ids, codes, names, amounts, dates, flags and a Null.
TDataPacket Rows(int count = 100000)
{
    TDataPacket p;
    const TFieldType types[] = {TFieldType::ftInteger,   TFieldType::ftWideString, TFieldType::ftWideString,
                                TFieldType::ftFloat,     TFieldType::ftFloat,      TFieldType::ftDateTime,
                                TFieldType::ftInteger,   TFieldType::ftBoolean,    TFieldType::ftWideString,
                                TFieldType::ftWideString};
    for (int f = 0; f < 10; ++f) p.Fields.append(TPacketField{QStringLiteral("F%1").arg(f), types[f], 40});
    for (int r = 0; r < count; ++r)
        p.Rows.append({Variant(r), Variant(QStringLiteral("A%1").arg(r, 6, 10, QLatin1Char('0'))),
                       Variant(QStringLiteral("Артикул номер %1").arg(r)), Variant(r * 1.25), Variant(19.99),
                       Variant(TDateTime(45000 + r % 365)), Variant(r % 7), Variant(r % 2 == 0),
                       Variant(QStringLiteral("бр.")), Variant::Null()});
    return p;
}

void BM_FetchRows(benchmark::State &state)
{
    const int packet = int(state.range(0));
    TScriptedServer server;
    auto rows = std::make_shared<TRowsProvider>();
    rows->Data = Rows();
    server.AddProvider(QStringLiteral("dp"), rows);
    TSQLConnection conn;
    conn.Port = server.Port();
    conn.Open();
    TDSProviderConnection pc;
    pc.SQLConnection = &conn;
    TConnectionBroker broker;
    broker.SetConnection(&pc);
    auto p = broker.GetDataProvider(QStringLiteral("dp"));
    qint64 fetched = 0;
    for (auto _ : state) {
        TDataPacket got = p->Open(packet, {}, {});
        fetched += got.Rows.size();
        while (!got.AllFetched) {
            got = p->GetNextPacket(packet);
            fetched += got.Rows.size();
        }
    }
    state.SetItemsProcessed(fetched);
    state.counters["rows/s"] = benchmark::Counter(double(fetched), benchmark::Counter::kIsRate);
    state.counters["bytes/row"] = double(DataPacketToCbor(rows->Data).toCbor().size()) / double(rows->Data.Rows.size());
}
BENCHMARK(BM_FetchRows)->Arg(64)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The server's answer frame carrying the packet.
QByteArray AnswerFrame(const TDataPacket &rows)
{
    QCborMap answer = MakeMessage(Msg::KResult, 1);
    answer.insert(Msg::Packet, DataPacketToCbor(rows));
    return EncodeFrame(answer);
}

// Rows handled per second over all iterations.
void CountRows(benchmark::State &state, const TDataPacket &rows)
{
    state.counters["rows/s"] =
        benchmark::Counter(double(state.iterations()) * double(rows.Rows.size()), benchmark::Counter::kIsRate);
}

// The two ends of a fetch without the socket: the server's encoding of one packet of 100,000 rows into a frame,
// and the client's decoding of that frame into a data packet (streamed, no CBOR item tree).
void BM_EncodePacketFrame(benchmark::State &state)
{
    const TDataPacket rows = Rows(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = AnswerFrame(rows).size();
        benchmark::DoNotOptimize(bytes);
    }
    CountRows(state, rows);
}
BENCHMARK(BM_EncodePacketFrame)->Arg(64)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame written row by row without an item tree, as the application server writes its packets
// (TPacketFrameWriter; the server writes straight from its SQL rows, here from the packet's variants).
void BM_WritePacketFrame(benchmark::State &state)
{
    const TDataPacket rows = Rows(int(state.range(0)));
    for (auto _ : state) {
        TPacketFrameWriter w(1);
        w.Fields(rows.Fields);
        for (const QList<Variant> &r : rows.Rows) w.Row(r);
        const QByteArray frame = w.Finish(rows.AllFetched);
        benchmark::DoNotOptimize(frame.size());
    }
    TPacketFrameWriter check(1);
    check.Fields(rows.Fields);
    for (const QList<Variant> &r : rows.Rows) check.Row(r);
    if (check.Finish(rows.AllFetched) != AnswerFrame(rows))
        state.SkipWithError("the written frame differs from the encoded one");
    CountRows(state, rows);
}
BENCHMARK(BM_WritePacketFrame)->Arg(64)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodePacketFrame(benchmark::State &state)
{
    const TDataPacket rows = Rows(int(state.range(0)));
    const QByteArray frame = AnswerFrame(rows);
    const double faults = PageFaults();
    for (auto _ : state) {
        // As the client reads an answer with a packet (TDBXConnection::RequestWithPacket): streamed.
        TFrameReader reader;
        reader.Append(frame);
        TDataPacket p;
        QCborMap rest;
        bool streamed = false;
        reader.NextBody([&](const QByteArray &body) { streamed = StreamAnswerWithPacket(body, rest, p); });
        if (!streamed || p.Rows.size() != rows.Rows.size()) state.SkipWithError("the packet did not stream");
        benchmark::DoNotOptimize(p.Rows.size());
    }
    state.counters["faults"] = (PageFaults() - faults) / double(state.iterations());
    CountRows(state, rows);
}
BENCHMARK(BM_DecodePacketFrame)->Arg(64)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The general way of decoding the same frame (the CBOR item tree, then the packet decoder): what the client
// falls back to for forms the stream does not take, and what it did for every packet before.
void BM_DecodePacketFrameTree(benchmark::State &state)
{
    const TDataPacket rows = Rows(int(state.range(0)));
    const QByteArray frame = AnswerFrame(rows);
    const double faults = PageFaults();
    for (auto _ : state) {
        TFrameReader reader;
        reader.Append(frame);
        QCborValue item;
        reader.Next(item);
        const TDataPacket p = CborToDataPacket(item.toMap().value(Msg::Packet));
        benchmark::DoNotOptimize(p.Rows.size());
    }
    state.counters["faults"] = (PageFaults() - faults) / double(state.iterations());
    CountRows(state, rows);
}
BENCHMARK(BM_DecodePacketFrameTree)->Arg(64)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

BENCHMARK_MAIN();
