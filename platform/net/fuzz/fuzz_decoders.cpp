// libFuzzer target: every decoder that reads bytes from the peer (frames, CBOR items, variants, typed values,
// signatures, data packets, change packets, apply results, provider parameters, and the server's handling of
// provider requests). Any input must end in a
// value or an Exception, never a crash, a hang or unbounded memory.
#include "CborVariant.h"
#include "Frame.h"
#include "Packets.h"
#include "Protocol.h"
#include "ProviderProtocol.h"
#include "RemoteServer.h"
#include "RtlException.h"

#include <QtCore/QCborMap>
#include <cstddef>
#include <cstdint>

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
    guarded([&] { (void)MessageId(item); (void)MessageKind(item); });
    for (int k = int(TParamKind::Int32); k <= int(TParamKind::Variant); ++k)
        guarded([&] { (void)DecodeTyped(TParamKind(k), item); });
    static constexpr TMethodInfo m{"M", TParamKind::Int32,
                                   {{"A", TParamKind::Text, TParamDir::In}, {"B", TParamKind::Variant, TParamDir::Out}}};
    QString why;
    (void)SignatureMatches(m, item, &why);
    if (item.isMap()) {
        TDataPacket rows;
        rows.Fields = {TPacketField{QStringLiteral("ID"), TFieldType::ftInteger}};
        rows.Rows = {{Variant(1)}, {Variant(2)}, {Variant(3)}};
        TMemoryDataProvider provider(rows);
        guarded([&] { (void)HandleProviderRequest(provider, item.toMap()); });
    }
    const QCborMap map = item.toMap();
    for (const QString &key : {QStringLiteral("packet"), QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("sig")}) {
        const QCborValue v = map.value(key);
        guarded([&] { (void)CborToDataPacket(v); });
        guarded([&] { (void)CborToVariant(v); });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        DecodeItem(DecodeFrameBody(bytes));
    } catch (const Exception &) {
    }
    TFrameReader reader(1u << 20);
    reader.Append(bytes);
    try {
        QCborValue item;
        while (reader.Next(item))
            DecodeItem(item);
    } catch (const Exception &) {
    }
    return 0;
}
