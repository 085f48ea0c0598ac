// Frames, the variant encoding and the packet encodings: the bytes another server has to produce and accept.
#include "CborVariant.h"
#include "Frame.h"
#include "NetErrors.h"
#include "Packets.h"
#include "Protocol.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>

namespace {

bool Same(const Variant &a, const Variant &b)
{
    if (a.VarType() != b.VarType())
        return false;
    if (a.IsArray()) {
        if (a.Count() != b.Count() || a.LowBound() != b.LowBound())
            return false;
        for (int i = a.LowBound(); i <= a.HighBound(); ++i)
            if (!Same(a[i], b[i]))
                return false;
        return true;
    }
    if (a.IsFloat() || a.IsDate())
        return a.DoubleValue() == b.DoubleValue() || (a.VarType() == varCurrency && a.IntValue() == b.IntValue());
    return a.IsEmpty() || a.IsNull() || a == b;
}

QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

TEST(Frame, LengthIsFourBytesBigEndianThenOneCborItem)
{
    const QByteArray f = EncodeFrame(QCborValue(QStringLiteral("a")));
    EXPECT_EQ(f, Hex("000000026161"));
}

TEST(Frame, ReaderJoinsFramesSplitAnywhere)
{
    QByteArray stream;
    for (int i = 0; i < 3; ++i)
        stream += EncodeFrame(QCborValue(QStringLiteral("кадър %1").arg(i)));
    for (int chunk = 1; chunk <= 7; ++chunk) {
        TFrameReader r;
        QStringList got;
        for (qsizetype pos = 0; pos < stream.size(); pos += chunk) {
            r.Append(stream.mid(pos, chunk));
            QCborValue item;
            while (r.Next(item))
                got.append(item.toString());
        }
        EXPECT_EQ(got, (QStringList{QStringLiteral("кадър 0"), QStringLiteral("кадър 1"), QStringLiteral("кадър 2")}));
        EXPECT_EQ(r.Pending(), 0);
    }
}

TEST(Frame, BadFramesRaiseAndTruncatedOnesWait)
{
    const struct {
        const char *name;
        QByteArray bytes;
        bool raises;
    } cases[] = {
        {"zero length", Hex("00000000"), true},
        {"over the limit", Hex("00010001") + QByteArray(4, 'x'), true},
        {"huge announcement, no body", Hex("ffffffff"), true},
        {"bad CBOR (reserved additional info)", Hex("000000011c"), true},
        {"CBOR item cut short inside the frame", Hex("000000026261"), true},
        {"bytes after the item", Hex("00000002f6f6"), true},
        {"break without indefinite item", Hex("00000001ff"), true},
        {"text that is not UTF-8", Hex("000000036280ff"), true},
        {"header only", Hex("000000"), false},
        {"body not all there", Hex("0000000561"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFrameReader r(65536);
        r.Append(c.bytes);
        QCborValue item;
        if (c.raises)
            EXPECT_THROW(r.Next(item), EProtocolError);
        else
            EXPECT_FALSE(r.Next(item));
    }
}

// The call and answer of the protocol document's example, byte for byte.
TEST(Frame, TheDocumentedCallExampleIsWhatTheCodecsWriteAndRead)
{
    QCborMap call = MakeMessage(Msg::KCall, 7);
    call.insert(Msg::Method, QStringLiteral("TrdmCorvan.CreateDynamicProvider"));
    call.insert(Msg::Params, QCborArray{QString(), true});
    EXPECT_EQ(EncodeFrame(call).toHex(' '),
              QByteArray("00 00 00 35 a4 61 6b 64 63 61 6c 6c 62 69 64 07 61 6d 78 20 54 72 64 6d 43 6f 72 76 61 6e "
                         "2e 43 72 65 61 74 65 44 79 6e 61 6d 69 63 50 72 6f 76 69 64 65 72 61 70 82 60 f5"));
    TFrameReader r;
    r.Append(Hex("0000001ba4616b66726573756c74626964076170826564705f3137f7617200"));
    QCborValue answer;
    ASSERT_TRUE(r.Next(answer));
    EXPECT_EQ(MessageKind(answer), Msg::KResult);
    EXPECT_EQ(MessageId(answer), 7u);
    EXPECT_EQ(DecodeTyped(TParamKind::Text, answer.toMap().value(Msg::Params).toArray().at(0)).ToString(),
              QStringLiteral("dp_17"));
    EXPECT_EQ(DecodeTyped(TParamKind::Int32, answer.toMap().value(Msg::Result)).ToInt(), 0);
}

TEST(VariantCbor, KindsMapOneToOne)
{
    Variant lowBound = Variant::CreateArray(1, 2);
    lowBound[1] = Variant(QStringLiteral("a"));
    lowBound[2] = Variant(2);
    const Variant values[] = {
        Variant(), Variant::Null(), Variant(true), Variant(false), Variant(0), Variant(-1), Variant(2147483647),
        Variant(static_cast<long long>(1) << 40), Variant(-0.5), Variant(1e300), Variant(Currency::fromRaw(123456)),
        Variant(QStringLiteral("Текст с кирилица")), Variant(QString()), Variant(TDateTime(45291.75)),
        VarArrayOf({Variant(), Variant::Null(), VarArrayOf({Variant(1), VarArrayOf({Variant(QStringLiteral("x"))})})}),
        Variant(TVariantArray()), lowBound,
    };
    for (const Variant &v : values) {
        SCOPED_TRACE(VarTypeAsText(v.VarType()).toStdString());
        const QCborValue c = VariantToCbor(v);
        const Variant back = CborToVariant(QCborValue::fromCbor(c.toCbor()));
        EXPECT_TRUE(Same(v, back)) << VarToStr(back).toStdString();
    }
}

TEST(VariantCbor, WireFormOfEachKind)
{
    const struct {
        Variant v;
        const char *hex;
    } cases[] = {
        {Variant(), "f7"},
        {Variant::Null(), "f6"},
        {Variant(true), "f5"},
        {Variant(10), "0a"},
        {Variant(-1), "20"},
        {Variant(1.5), "fb3ff8000000000000"},
        {Variant(QStringLiteral("я")), "62d18f"},
        {Variant(TDateTime(1.5)), "da004f4c45fb3ff8000000000000"},
        {Variant(Currency::fromRaw(15000)), "c48223193a98"},
        {VarArrayOf({Variant(1), Variant::Null()}), "8201f6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(VariantToCbor(c.v).toCbor().toHex(), QByteArray(c.hex));
    }
}

TEST(VariantCbor, NonVariantItemsAreRejected)
{
    QCborValue deep = QCborArray();
    for (int i = 0; i < kMaxVariantDepth + 2; ++i)
        deep = QCborArray{deep};
    const QCborValue bad[] = {
        QCborMap{{1, 2}}, QCborValue(QByteArray("xx")), QCborValue(QCborTag(99), 1),
        QCborValue(QCborTag(kCborTagOleDate), QStringLiteral("x")), QCborValue(QCborTag(4), 5), deep,
        QCborValue(QCborSimpleType(40)), QCborValue(QCborTag(kCborTagLowBound), QCborArray{1}),
    };
    for (const QCborValue &c : bad)
        EXPECT_THROW(CborToVariant(c), EProtocolError) << c.toDiagnosticNotation().toStdString();
}

TEST(TypedValues, RangesAndKindsAreChecked)
{
    EXPECT_EQ(DecodeTyped(TParamKind::Int32, QCborValue(-5)).ToInt(), -5);
    EXPECT_EQ(DecodeTyped(TParamKind::Double, QCborValue(3)).ToDouble(), 3.0);
    const struct {
        TParamKind k;
        QCborValue c;
    } bad[] = {
        {TParamKind::Int32, QCborValue(qint64(1) << 31)}, {TParamKind::Int16, QCborValue(40000)},
        {TParamKind::Int8, QCborValue(-129)}, {TParamKind::Int32, QCborValue(1.0)},
        {TParamKind::Bool, QCborValue(1)}, {TParamKind::Text, QCborValue(nullptr)},
        {TParamKind::DateTime, QCborValue(45000.0)}, {TParamKind::Double, QCborValue(QStringLiteral("1"))},
    };
    for (const auto &b : bad)
        EXPECT_THROW(DecodeTyped(b.k, b.c), EProtocolError) << ParamKindName(b.k).toStdString();
}

TEST(Signature, PrepareAnswerMatchesOnlyTheSameSignature)
{
    const TMethodInfo m{"X", TParamKind::Int32,
                        {{"A", TParamKind::Text, TParamDir::In}, {"B", TParamKind::Variant, TParamDir::Out}}};
    QString why;
    EXPECT_TRUE(SignatureMatches(m, SignatureToCbor(m), &why)) << why.toStdString();
    TMethodInfo other = m;
    other.Params[1].Dir = TParamDir::Var;
    EXPECT_FALSE(SignatureMatches(m, SignatureToCbor(other), &why));
    other = m;
    other.Result = TParamKind::None;
    EXPECT_FALSE(SignatureMatches(m, SignatureToCbor(other), &why));
    EXPECT_FALSE(SignatureMatches(m, QCborValue(1), &why));
}

TDataPacket SamplePacket()
{
    TDataPacket p;
    TPacketField id{QStringLiteral("ID"), TFieldType::ftInteger, 0, 0, true, false, pfInUpdate | pfInWhere | pfInKey,
                    QStringLiteral("T.ID")};
    TPacketField name{QStringLiteral("Name"), TFieldType::ftWideString, 50, 0, false, true, pfInUpdate, QString()};
    TPacketField when{QStringLiteral("When"), TFieldType::ftDateTime, 0, 0, false, false, pfInUpdate, QString()};
    p.Fields = {id, name, when};
    p.Rows = {{Variant(1), Variant(QStringLiteral("Иван")), Variant(TDateTime(45000.5))},
              {Variant(2), Variant::Null(), Variant::Null()}};
    p.AllFetched = true;
    return p;
}

TChangePacket SampleDelta()
{
    TChangePacket d;
    d.Fields = SamplePacket().Fields;
    d.Records = {
        {TChangeRecord::Modified, {Variant(1), Variant(QStringLiteral("Иван")), Variant::Null()},
         {Variant(), Variant(QStringLiteral("Петър")), Variant()}},
        {TChangeRecord::Inserted, {}, {Variant(3), Variant(QStringLiteral("Нов")), Variant::Null()}},
        {TChangeRecord::Deleted, {Variant(2), Variant::Null(), Variant::Null()}, {}},
    };
    return d;
}

void ExpectSameFields(const QList<TPacketField> &a, const QList<TPacketField> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Name, b[i].Name);
        EXPECT_EQ(a[i].DataType, b[i].DataType);
        EXPECT_EQ(a[i].Size, b[i].Size);
        EXPECT_EQ(a[i].Required, b[i].Required);
        EXPECT_EQ(a[i].ReadOnly, b[i].ReadOnly);
        EXPECT_EQ(a[i].ProviderFlags, b[i].ProviderFlags);
        EXPECT_EQ(a[i].Origin, b[i].Origin);
    }
}

TEST(Packets, DataPacketRoundTrip)
{
    const TDataPacket p = SamplePacket();
    const TDataPacket back = CborToDataPacket(QCborValue::fromCbor(DataPacketToCbor(p).toCbor()));
    ExpectSameFields(p.Fields, back.Fields);
    ASSERT_EQ(back.Rows.size(), 2);
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < 3; ++f)
            EXPECT_TRUE(Same(p.Rows[r][f], back.Rows[r][f]));
    EXPECT_TRUE(back.AllFetched);
}

TEST(Packets, PacketsOnTheWireAreTheVariantEncodingOfTheDataLayersForms)
{
    const TDataPacket p = SamplePacket();
    EXPECT_EQ(DataPacketToCbor(p).toCbor(), VariantToCbor(DataPacketToVariant(p)).toCbor());
    const TChangePacket d = SampleDelta();
    // The delta a screen puts into UpdateClientData's variant travels exactly as a provider's change packet.
    EXPECT_EQ(ChangePacketToCbor(d).toCbor(), VariantToCbor(ChangePacketToVariant(d)).toCbor());
}

TEST(Packets, ChangePacketRoundTrip)
{
    const TChangePacket d = SampleDelta();
    const TChangePacket back = CborToChangePacket(QCborValue::fromCbor(ChangePacketToCbor(d).toCbor()));
    ExpectSameFields(d.Fields, back.Fields);
    ASSERT_EQ(back.Records.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Records[i].Change, d.Records[i].Change);
        ASSERT_EQ(back.Records[i].NewValues.size(), d.Records[i].NewValues.size());
        ASSERT_EQ(back.Records[i].OldValues.size(), d.Records[i].OldValues.size());
        for (qsizetype k = 0; k < d.Records[i].NewValues.size(); ++k)
            EXPECT_TRUE(Same(back.Records[i].NewValues[k], d.Records[i].NewValues[k]));
        for (qsizetype k = 0; k < d.Records[i].OldValues.size(); ++k)
            EXPECT_TRUE(Same(back.Records[i].OldValues[k], d.Records[i].OldValues[k]));
    }
}

TEST(Packets, MalformedPacketsAreRejected)
{
    auto packetWith = [](int index, const QCborValue &value) {
        QCborArray a = DataPacketToCbor(SamplePacket()).toArray();
        a[index] = value;
        return QCborValue(a);
    };
    auto field = [](const QCborValue &type, const QCborValue &size, const QCborValue &required) {
        return QCborArray{QCborArray{QStringLiteral("F"), type, size, 0, required, false, 0, QString()}};
    };
    const QCborValue badData[] = {
        QCborValue(1),
        QCborArray{QCborArray(), QCborArray()},
        packetWith(1, QCborArray{QCborArray{1}}),                 // too few values for the fields
        packetWith(2, 1),
        packetWith(0, field(99, 0, false)),
        packetWith(0, field(1, -1, false)),
        packetWith(0, field(1, 0, 1)),
        packetWith(1, QCborArray{QCborMap{}}),
        packetWith(1, QCborArray{QCborArray{1, QCborMap{}, 3}}),
    };
    for (const QCborValue &c : badData)
        EXPECT_THROW(CborToDataPacket(c), EProtocolError) << c.toDiagnosticNotation().toStdString();

    const QCborArray fields = ChangePacketToCbor(SampleDelta()).toArray().at(0).toArray();
    const QCborValue badDelta[] = {
        QCborValue(1),
        QCborArray{fields},
        QCborArray{fields, QCborArray{QCborArray{7, QCborArray(), QCborArray()}}},
        QCborArray{fields, QCborArray{QCborArray{0, QCborArray{1}, QCborArray{1, 2, 3}}}},
        QCborArray{fields, QCborArray{QCborArray{1, QCborArray{1, 2, 3}, QCborArray{1, 2, 3}}}},
    };
    for (const QCborValue &c : badDelta)
        EXPECT_THROW(CborToChangePacket(c), EProtocolError) << c.toDiagnosticNotation().toStdString();
}

} // namespace
