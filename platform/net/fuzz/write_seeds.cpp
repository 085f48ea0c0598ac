// Writes a few well-formed frames as the fuzzer's starting corpus.
#include "platform/net/CborVariant.h"
#include "platform/net/Frame.h"
#include "platform/net/Packets.h"
#include "platform/net/Protocol.h"
#include "platform/net/ProviderProtocol.h"

#include <QtCore/QCborArray>
#include <QtCore/QFile>

// Takes the output directory as its argument; it must exist, as QFile does not create it. Returns
// 2 without an argument and 1 at the first file that cannot be opened, leaving those already
// written.
int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    TDataPacket p;
    p.Fields = {TPacketField{QStringLiteral("ID"), TFieldType::ftInteger},
                TPacketField{QStringLiteral("Name"), TFieldType::ftWideString, 20}};
    p.Rows = {{Variant(1), Variant(QStringLiteral("Име"))}, {Variant(2), Variant::Null()}};
    TChangePacket d;
    d.Fields = p.Fields;
    d.Records = {{TChangeRecord::Modified,
                  {Variant(1), Variant(QStringLiteral("a"))},
                  {Variant(), Variant(QStringLiteral("b"))}}};
    QCborMap result = MakeMessage(Msg::KResult, 3);
    result.insert(Msg::Packet, DataPacketToCbor(p));
    TDataPacket rich = p;
    // The fields stay as they were, so the ID column, declared ftInteger, now holds a number
    // beyond 32 bits, a currency, a date and an array. The null QString matters too: the fuzz
    // target's comparison tells null text from empty.
    rich.Rows = {{Variant(static_cast<long long>(-5000000000)), Variant(QStringLiteral("бр."))},
                 {Variant(Currency::fromRaw(-125)), Variant(QStringLiteral("бр."))},
                 {Variant(TDateTime(45000.25)), Variant(QString())},
                 {VarArrayOf({Variant(2.5), Variant(true), Variant()}), Variant(QStringLiteral("x"))}};
    QCborMap richResult = MakeMessage(Msg::KResult, 5);
    richResult.insert(Msg::Packet, DataPacketToCbor(rich));
    QCborMap call = MakeMessage(Msg::KResult, 1);
    call.insert(Msg::Params,
                QCborArray{QCborValue(QCborSimpleType::Undefined),
                           VariantToCbor(VarArrayOf({Variant(TDateTime(45000.5)), Variant(Currency::fromRaw(5))}))});
    call.insert(Msg::Result, 0);
    const TMethodInfo m{
        "M", TParamKind::Int32, {{"A", TParamKind::Text, TParamDir::In}, {"B", TParamKind::Variant, TParamDir::Out}}};
    QCborMap sig = MakeMessage(Msg::KResult, 2);
    sig.insert(Msg::Signature, SignatureToCbor(m));
    // The position gives the file name: the plain result is seed0 and the pong seed9. The change
    // packet, seed4, goes in bare, without a message around it.
    const QCborValue seeds[] = {
        result,
        richResult,
        call,
        sig,
        ChangePacketToCbor(d),
        MakeError(4, QStringLiteral("грешка")),
        MakeProviderOpen(QStringLiteral("dp"), 2, {{QStringLiteral("Id"), Variant(1)}}, {QStringLiteral("ID")}),
        MakeProviderApply(QStringLiteral("dp"), d, 0),
        MakePing(),
        MakePong()};
    int i = 0;
    for (const QCborValue &s : seeds) {
        QFile f(dir + QStringLiteral("/seed%1").arg(i++));
        if (!f.open(QIODevice::WriteOnly)) return 1;
        // Written with its framing, so that the seed also gets through the TFrameReader half of
        // the fuzz target. The file is flushed and closed as f leaves scope.
        f.write(EncodeFrame(s));
    }
    return 0;
}
