// libFuzzer target: every decoder that reads bytes from the peer (frames, CBOR items, variants, typed values,
// signatures, data packets, change packets, apply results, provider parameters, and the server's handling of
// provider requests, whose answer written as a frame must equal the encoded map answer). Any input must end in a
// value or an Exception, never a crash, a hang or unbounded memory. The client's streaming reader of answers
// with a packet must take a body only when the general way (item tree, then CborToDataPacket) gives the very
// same map and packet; a difference aborts.
#include "platform/net/CborVariant.h"
#include "platform/net/Frame.h"
#include "platform/net/Packets.h"
#include "platform/net/Protocol.h"
#include "platform/net/ProviderProtocol.h"
#include "platform/data/RemoteServer.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QCborMap>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void DecodeItem(const QCborValue &item)
{
    const auto guarded = [](auto &&fn) {
        try {
            fn();
        } catch (const Exception &) {
        } catch (const std::runtime_error &) {   // EVariantError from a conversion
        }
    };
    guarded([&] { (void)CborToVariant(item); });
    guarded([&] { (void)CborToDataPacket(item); });
    guarded([&] { (void)CborToChangePacket(item); });
    guarded([&] { (void)CborToApplyResult(item); });
    guarded([&] { (void)CborToProviderParams(item); });
    guarded([&] {
        (void)MessageId(item);
        (void)MessageKind(item);
    });
    for (int k = int(TParamKind::Int32); k <= int(TParamKind::Variant); ++k)
        guarded([&] { (void)DecodeTyped(TParamKind(k), item); });
    static constexpr TMethodInfo m{
        "M", TParamKind::Int32, {{"A", TParamKind::Text, TParamDir::In}, {"B", TParamKind::Variant, TParamDir::Out}}};
    QString why;
    (void)SignatureMatches(m, item, &why);
    if (item.isMap()) {
        TDataPacket rows;
        rows.Fields = {TPacketField{QStringLiteral("ID"), TFieldType::ftInteger}};
        rows.Rows = {{Variant(1)}, {Variant(2)}, {Variant(3)}};
        TMemoryDataProvider provider(rows), writing(rows);
        QByteArray tree, written;
        bool treeRaised = false, writtenRaised = false;
        try {
            tree = EncodeFrame(HandleProviderRequest(provider, item.toMap()));
        } catch (const Exception &) {
            treeRaised = true;
        }
        // The answer written as a frame straight away must be the frame of the map answer.
        try {
            written = AnswerProviderRequest(writing, item.toMap());
        } catch (const Exception &) {
            writtenRaised = true;
        }
        if (treeRaised != writtenRaised || tree != written) {
            std::fprintf(stderr, "the written provider answer differs from the encoded map answer\n");
            std::abort();
        }
    }
    const QCborMap map = item.toMap();
    for (const QString &key :
         {QStringLiteral("packet"), QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("sig")}) {
        const QCborValue v = map.value(key);
        guarded([&] { (void)CborToDataPacket(v); });
        guarded([&] { (void)CborToVariant(v); });
    }
}

[[noreturn]] void differs(const char *what)
{
    std::fprintf(stderr, "streamed answer differs from the general decoding: %s\n", what);
    std::abort();
}

// Values compared kind for kind and bit for bit (texts also for null against empty).
bool sameValue(const Variant &a, const Variant &b)
{
    if (a.VarType() != b.VarType() || a.LowBound() != b.LowBound()) return false;
    if (a.IsArray()) {
        if (a.Count() != b.Count()) return false;
        for (int i = a.LowBound(); i <= a.HighBound(); ++i)
            if (!sameValue(a[i], b[i])) return false;
        return true;
    }
    if (a.IsStr()) return a.StrRef() == b.StrRef() && a.StrRef().isNull() == b.StrRef().isNull();
    if (a.IsFloat() || a.IsDate()) {
        if (a.VarType() == varCurrency) return a.IntValue() == b.IntValue();
        const double x = a.DoubleValue(), y = b.DoubleValue();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (a.IsBool()) return a.BoolValue() == b.BoolValue();
    return a.IsEmpty() || a.IsNull() || a.IntValue() == b.IntValue();
}

// A body taken for a heartbeat must decode to a map of that kind (the readers skip it without decoding).
void CheckHeartbeat(const QByteArray &body)
{
    const THeartbeat beat = HeartbeatOf(body);
    if (beat == THeartbeat::None) return;
    try {
        const QString kind = MessageKind(DecodeFrameBody(body));
        if (kind != (beat == THeartbeat::Ping ? Msg::KPing : Msg::KPong)) differs("a heartbeat of another kind");
    } catch (const Exception &) {
        differs("a heartbeat that does not decode");
    }
}

void CompareStreamed(const QByteArray &body)
{
    QCborMap rest;
    TDataPacket streamed;
    if (!StreamAnswerWithPacket(body, rest, streamed)) return;
    QCborMap general;
    TDataPacket p;
    try {
        const QCborValue item = DecodeFrameBody(body);
        if (!item.isMap()) differs("not a map");
        general = item.toMap();
        p = CborToDataPacket(general.value(QStringLiteral("packet")));
    } catch (const Exception &) {
        differs("the general way raises");
    }
    general.remove(QStringLiteral("packet"));
    if (general != rest) differs("other entries");
    if (p.AllFetched != streamed.AllFetched || p.Fields.size() != streamed.Fields.size() ||
        p.Rows.size() != streamed.Rows.size())
        differs("packet shape");
    for (qsizetype i = 0; i < p.Fields.size(); ++i) {
        const TPacketField &a = p.Fields[i], &b = streamed.Fields[i];
        if (a.Name != b.Name || a.DataType != b.DataType || a.Size != b.Size || a.Precision != b.Precision ||
            a.Required != b.Required || a.ReadOnly != b.ReadOnly || a.ProviderFlags != b.ProviderFlags ||
            a.Origin != b.Origin || a.Origin.isNull() != b.Origin.isNull())
            differs("a field");
    }
    for (qsizetype r = 0; r < p.Rows.size(); ++r) {
        if (p.Rows[r].size() != streamed.Rows[r].size()) differs("a row's length");
        for (qsizetype f = 0; f < p.Rows[r].size(); ++f)
            if (!sameValue(p.Rows[r][f], streamed.Rows[r][f])) differs("a value");
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CompareStreamed(bytes);
    CheckHeartbeat(bytes);
    try {
        DecodeItem(DecodeFrameBody(bytes));
    } catch (const Exception &) {}
    TFrameReader reader(1u << 20);
    reader.Append(bytes);
    try {
        while (reader.NextBody([](const QByteArray &body) {
            CompareStreamed(body);
            CheckHeartbeat(body);
            DecodeItem(DecodeFrameBody(body));
        })) {}
    } catch (const Exception &) {}
    return 0;
}
