// Frames, the variant encoding and the packet encodings: the bytes another server has to produce and accept.
#include "platform/net/CborVariant.h"
#include "platform/net/Frame.h"
#include "platform/net/NetErrors.h"
#include "platform/net/Packets.h"
#include "platform/net/Protocol.h"
#include "testkit/Variants.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>

// Its own scope: the test files of an executable are compiled together in batches.
namespace CodecTestUnit {

namespace {

// Checks the encodings layer by layer: length-prefixed frames, variants as CBOR items, typed
// values and method signatures, then data and change packets. Valid values go to bytes and back or
// are compared with fixed hex, and malformed ones have to raise EProtocolError. SamplePacket,
// SampleDelta and RichPacket supply the packets that the tests share. The last group reads the
// same answer bodies in two ways, through StreamAnswerWithPacket and through ReadGenerally, and
// holds the first to the results of the second.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

TEST(Frame, LengthIsFourBytesBigEndianThenOneCborItem)
{
    // The text "a" is the two bytes 61 61 in CBOR (text of length 1, then the letter), so the
    // length in front is 00 00 00 02; it doesn't count its own four bytes.
    const QByteArray f = EncodeFrame(QCborValue(QStringLiteral("a")));
    EXPECT_EQ(f, Hex("000000026161"));
}

TEST(Frame, ReaderJoinsFramesSplitAnywhere)
{
    QByteArray stream;
    for (int i = 0; i < 3; ++i) stream += EncodeFrame(QCborValue(QStringLiteral("кадър %1").arg(i)));
    // A frame here is 17 bytes: 4 of length, 1 CBOR head, and 12 of UTF-8 text, as each of the
    // five Cyrillic letters takes two. Chunks of 1 to 7 bytes therefore cut inside the length,
    // inside the text and across the border of two frames.
    for (int chunk = 1; chunk <= 7; ++chunk) {
        TFrameReader r;
        QStringList got;
        for (qsizetype pos = 0; pos < stream.size(); pos += chunk) {
            r.Append(stream.mid(pos, chunk));
            QCborValue item;
            while (r.Next(item)) got.append(item.toString());
        }
        EXPECT_EQ(got, (QStringList{QStringLiteral("кадър 0"), QStringLiteral("кадър 1"), QStringLiteral("кадър 2")}));
        // Nothing may stay in the buffer once the last frame has been taken.
        EXPECT_EQ(r.Pending(), 0);
    }
}

TEST(Frame, BadFramesRaiseAndTruncatedOnesWait)
{
    // The cases that raise can't be cured by more bytes; the last two can. "0000000561" announces
    // five bytes and brings one, so Next has to return false and keep waiting.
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
        // The limit is 65536 and the "over the limit" case announces 0x00010001 = 65537, one more.
        // Only four bytes of its body are there, so the error has to come from the announced
        // length, without waiting for the body.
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
    // The map is written in the order of insertion, so the bytes below depend on MakeMessage
    // putting the kind and the id first and on Method going in before Params. The body is 53
    // bytes, hence 00 00 00 35.
    QCborMap call = MakeMessage(Msg::KCall, 7);
    call.insert(Msg::Method, QStringLiteral("TrdmCorvan.CreateDynamicProvider"));
    call.insert(Msg::Params, QCborArray{QString(), true});
    EXPECT_EQ(EncodeFrame(call).toHex(' '),
              QByteArray("00 00 00 35 a4 61 6b 64 63 61 6c 6c 62 69 64 07 61 6d 78 20 54 72 64 6d 43 6f 72 76 61 6e "
                         "2e 43 72 65 61 74 65 44 79 6e 61 6d 69 63 50 72 6f 76 69 64 65 72 61 70 82 60 f5"));
    TFrameReader r;
    // The length 1b is 27 bytes. In the body, 82 opens the array of two positions: 65 64705f3137
    // is the text dp_17 and f7 is undefined, for a position without a value. The result, under the
    // key "r", is 00.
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
    // An array with bounds 1 to 2. A CBOR array carries no bounds, so this one needs a form of its
    // own on the wire to come back with the same indexes.
    Variant lowBound = Variant::CreateArray(1, 2);
    lowBound[1] = Variant(QStringLiteral("a"));
    lowBound[2] = Variant(2);
    // Unassigned and Null are separate values and must stay so, also inside nested arrays. The
    // integers include the largest of 32 bits and 2^40, which needs 64; Currency::fromRaw(123456)
    // is 12.3456.
    const Variant values[] = {
        Variant(),
        Variant::Null(),
        Variant(true),
        Variant(false),
        Variant(0),
        Variant(-1),
        Variant(2147483647),
        Variant(static_cast<long long>(1) << 40),
        Variant(-0.5),
        Variant(1e300),
        Variant(Currency::fromRaw(123456)),
        Variant(QStringLiteral("Текст с кирилица")),
        Variant(QString()),
        Variant(TDateTime(45291.75)),
        VarArrayOf({Variant(), Variant::Null(), VarArrayOf({Variant(1), VarArrayOf({Variant(QStringLiteral("x"))})})}),
        Variant(TVariantArray()),
        lowBound,
    };
    for (const Variant &v : values) {
        SCOPED_TRACE(VarTypeAsText(v.VarType()).toStdString());
        const QCborValue c = VariantToCbor(v);
        // Goes through real bytes and not just through the item tree, so that a form which CBOR
        // can't carry would show up here.
        const Variant back = CborToVariant(QCborValue::fromCbor(c.toCbor()));
        EXPECT_TRUE(SameVariant(v, back)) << VarToStr(back).toStdString();
    }
}

TEST(VariantCbor, WireFormOfEachKind)
{
    // The Currency case, read byte by byte: c4 is the tag for a decimal fraction, 82 an array of
    // two, 23 the exponent -4 and 19 3a98 the number 15000, giving 15000 * 10^-4 = 1.5. The
    // date-time is a tag of its own (da 004f4c45) around the double 1.5; without the tag it would
    // read as the plain number two cases above.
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
    // Starts as one empty array and is wrapped kMaxVariantDepth + 2 times, so it's nested
    // kMaxVariantDepth + 3 levels deep, past the limit.
    QCborValue deep = QCborArray();
    for (int i = 0; i < kMaxVariantDepth + 2; ++i) deep = QCborArray{deep};
    // These are items that CBOR itself can express, so the refusal has to come from CborToVariant.
    // Some have a known tag around the wrong content: a date-time holding a text, a decimal
    // fraction holding a plain 5.
    const QCborValue bad[] = {
        QCborMap{{1, 2}},
        QCborValue(QByteArray("xx")),
        QCborValue(QCborTag(99), 1),
        QCborValue(QCborTag(kCborTagOleDate), QStringLiteral("x")),
        QCborValue(QCborTag(4), 5),
        deep,
        QCborValue(QCborSimpleType(40)),
        QCborValue(QCborTag(kCborTagLowBound), QCborArray{1}),
    };
    for (const QCborValue &c : bad)
        EXPECT_THROW(CborToVariant(c), EProtocolError) << c.toDiagnosticNotation().toStdString();
}

TEST(TypedValues, RangesAndKindsAreChecked)
{
    EXPECT_EQ(DecodeTyped(TParamKind::Int32, QCborValue(-5)).ToInt(), -5);
    // An integer is taken where a double is expected, but not the other way round: 1.0 for Int32
    // is among the refused values below.
    EXPECT_EQ(DecodeTyped(TParamKind::Double, QCborValue(3)).ToDouble(), 3.0);
    // The numbers lie just outside or beyond their kind: 2^31 is one more than Int32 holds, 40000
    // exceeds the 32767 of Int16, and -129 is one below Int8. A bare double is no DateTime, as the
    // date-time tag is missing, and null is no Text.
    const struct {
        TParamKind k;
        QCborValue c;
    } bad[] = {
        {TParamKind::Int32, QCborValue(qint64(1) << 31)},
        {TParamKind::Int16, QCborValue(40000)},
        {TParamKind::Int8, QCborValue(-129)},
        {TParamKind::Int32, QCborValue(1.0)},
        {TParamKind::Bool, QCborValue(1)},
        {TParamKind::Text, QCborValue(nullptr)},
        {TParamKind::DateTime, QCborValue(45000.0)},
        {TParamKind::Double, QCborValue(QStringLiteral("1"))},
    };
    for (const auto &b : bad) EXPECT_THROW(DecodeTyped(b.k, b.c), EProtocolError) << ParamKindName(b.k).toStdString();
}

TEST(Signature, PrepareAnswerMatchesOnlyTheSameSignature)
{
    const TMethodInfo m{
        "X", TParamKind::Int32, {{"A", TParamKind::Text, TParamDir::In}, {"B", TParamKind::Variant, TParamDir::Out}}};
    QString why;
    EXPECT_TRUE(SignatureMatches(m, SignatureToCbor(m), &why)) << why.toStdString();
    TMethodInfo other = m;
    other.Params[1].Dir = TParamDir::Var;
    EXPECT_FALSE(SignatureMatches(m, SignatureToCbor(other), &why));
    // Starts again from m, so that the result kind is the only difference and the changed
    // direction of the second parameter is gone.
    other = m;
    other.Result = TParamKind::None;
    EXPECT_FALSE(SignatureMatches(m, SignatureToCbor(other), &why));
    EXPECT_FALSE(SignatureMatches(m, QCborValue(1), &why));
}

// The values of a row stand in the order of Fields, one for each field. The second row has Null in
// both optional columns, and only the first field carries an origin and the where and key flags.
TDataPacket SamplePacket()
{
    TDataPacket p;
    TPacketField id{QStringLiteral("ID"),  TFieldType::ftInteger, 0, 0, true, false, pfInUpdate | pfInWhere | pfInKey,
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
    // A record is its kind, then the old values, then the new ones. The modified record has new
    // values Variant(), "Петър", Variant(): unassigned, not Null, in the columns that have no new
    // value. An inserted record has an empty old list, a deleted one an empty new list.
    d.Records = {
        {TChangeRecord::Modified,
         {Variant(1), Variant(QStringLiteral("Иван")), Variant::Null()},
         {Variant(), Variant(QStringLiteral("Петър")), Variant()}},
        {TChangeRecord::Inserted, {}, {Variant(3), Variant(QStringLiteral("Нов")), Variant::Null()}},
        {TChangeRecord::Deleted, {Variant(2), Variant::Null(), Variant::Null()}, {}},
    };
    return d;
}

void ExpectSameFields(const QList<TPacketField> &a, const QList<TPacketField> &b)
{
    // An ASSERT in a helper leaves only the helper. The calling test goes on after a difference in
    // size, so callers that index both lists need their own bounds.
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
        for (int f = 0; f < 3; ++f) EXPECT_TRUE(SameVariant(p.Rows[r][f], back.Rows[r][f]));
    EXPECT_TRUE(back.AllFetched);
}

TEST(Packets, PacketsOnTheWireAreTheVariantEncodingOfTheDataLayersForms)
{
    const TDataPacket p = SamplePacket();
    // Two routes to the bytes: the direct encoder, and the packet turned into a variant first.
    // Comparing bytes and not decoded values also catches a difference in form that both readers
    // would accept.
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
        // The sizes are asserted first because the loops below index both lists by the size in d.
        // The lists may be empty, as the old values of the inserted record are.
        ASSERT_EQ(back.Records[i].NewValues.size(), d.Records[i].NewValues.size());
        ASSERT_EQ(back.Records[i].OldValues.size(), d.Records[i].OldValues.size());
        for (qsizetype k = 0; k < d.Records[i].NewValues.size(); ++k)
            EXPECT_TRUE(SameVariant(back.Records[i].NewValues[k], d.Records[i].NewValues[k]));
        for (qsizetype k = 0; k < d.Records[i].OldValues.size(); ++k)
            EXPECT_TRUE(SameVariant(back.Records[i].OldValues[k], d.Records[i].OldValues[k]));
    }
}

TEST(Packets, MalformedPacketsAreRejected)
{
    // Replaces one part of a well-formed packet: index 0 is the field list, 1 the rows, 2 the
    // all-fetched flag.
    auto packetWith = [](int index, const QCborValue &value) {
        QCborArray a = DataPacketToCbor(SamplePacket()).toArray();
        a[index] = value;
        return QCborValue(a);
    };
    // A list of one field, with the type, size and required flag chosen by the case and plain
    // values in the other positions.
    auto field = [](const QCborValue &type, const QCborValue &size, const QCborValue &required) {
        return QCborArray{QCborArray{QStringLiteral("F"), type, size, 0, required, false, 0, QString()}};
    };
    const QCborValue badData[] = {
        QCborValue(1),
        QCborArray{QCborArray(), QCborArray()},
        packetWith(1, QCborArray{QCborArray{1}}),   // too few values for the fields
        packetWith(2, 1),
        packetWith(0, field(99, 0, false)),
        packetWith(0, field(1, -1, false)),
        packetWith(0, field(1, 0, 1)),
        packetWith(1, QCborArray{QCborMap{}}),
        packetWith(1, QCborArray{QCborArray{1, QCborMap{}, 3}}),
    };
    for (const QCborValue &c : badData)
        EXPECT_THROW(CborToDataPacket(c), EProtocolError) << c.toDiagnosticNotation().toStdString();

    // A real encoded list of three fields, so the bad deltas differ in their records: none at all,
    // the unknown kind 7, one old value for three fields, or both lists filled for kind 1.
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

// The client reads answers with a data packet by streaming them (StreamAnswerWithPacket). Whatever it takes
// must be exactly what the general way (the item tree, then CborToDataPacket) gives; whatever the general way
// refuses, it must refuse too, so that the general way gives the error.
struct TGeneralAnswer {
    // Set last, after everything has decoded. While it's false, rest and packet may be half filled
    // and mean nothing.
    bool ok = false;
    // The answer without its packet entry, in the form in which StreamAnswerWithPacket hands it
    // over.
    QCborMap rest;
    TDataPacket packet;
};

TGeneralAnswer ReadGenerally(const QByteArray &body)
{
    TGeneralAnswer g;
    try {
        const QCborValue item = DecodeFrameBody(body);
        if (!item.isMap()) return g;
        g.rest = item.toMap();
        // When the map has no packet, value() gives an undefined item, and CborToDataPacket
        // refuses that like any other item that is no packet.
        g.packet = CborToDataPacket(g.rest.value(Msg::Packet));
        g.rest.remove(Msg::Packet);
        g.ok = true;
    } catch (const EProtocolError &) {}
    return g;
}

// Tells a null QString from an empty one, which compare equal in Qt, and goes down into nested
// arrays. Values other than texts and arrays pass here, as SameVariant compares them. The argument
// b has to have the shape of a, because it's indexed with a's bounds.
bool SameText(const Variant &a, const Variant &b)
{
    if (!a.IsArray()) return !a.IsStr() || a.StrRef().isNull() == b.StrRef().isNull();
    for (int i = a.LowBound(); i <= a.HighBound(); ++i)
        if (!SameText(a[i], b[i])) return false;
    return true;
}

void ExpectSameAsGeneral(const QByteArray &body, const QCborMap &rest, const TDataPacket &p)
{
    const TGeneralAnswer g = ReadGenerally(body);
    ASSERT_TRUE(g.ok) << "streamed what the general way refuses: " << body.toHex().toStdString();
    EXPECT_EQ(rest, g.rest);
    ExpectSameFields(p.Fields, g.packet.Fields);
    // ExpectSameFields doesn't stop this function when the sizes differ, hence the smaller of the
    // two as the bound.
    for (qsizetype i = 0; i < std::min(p.Fields.size(), g.packet.Fields.size()); ++i)
        EXPECT_EQ(p.Fields[i].Precision, g.packet.Fields[i].Precision);
    EXPECT_EQ(p.AllFetched, g.packet.AllFetched);
    ASSERT_EQ(p.Rows.size(), g.packet.Rows.size());
    for (qsizetype r = 0; r < p.Rows.size(); ++r) {
        ASSERT_EQ(p.Rows[r].size(), g.packet.Rows[r].size());
        for (qsizetype f = 0; f < p.Rows[r].size(); ++f) {
            EXPECT_TRUE(SameVariant(p.Rows[r][f], g.packet.Rows[r][f])) << "row " << r << " value " << f;
            EXPECT_TRUE(SameText(p.Rows[r][f], g.packet.Rows[r][f])) << "row " << r << " value " << f;
        }
    }
}

// The map keeps the order of insertion, so packetFirst decides whether the packet comes before or
// after the kind and id. A reader that streams must cope with either.
QByteArray AnswerBody(const QCborValue &packet, bool packetFirst = false)
{
    QCborMap m;
    if (packetFirst) m.insert(Msg::Packet, packet);
    m.insert(Msg::Kind, Msg::KResult);
    m.insert(Msg::Id, 7);
    if (!packetFirst) m.insert(Msg::Packet, packet);
    return QCborValue(m).toCbor();
}

TDataPacket RichPacket()
{
    TDataPacket p = SamplePacket();
    p.Fields.append(TPacketField{QStringLiteral("Amount"), TFieldType::ftCurrency, 0, 4, false, false, 0,
                                 QStringLiteral("T.AMOUNT")});
    p.Fields.append(TPacketField{QStringLiteral("Tags"), TFieldType::ftVariant});
    // The rows now need five values, for the two fields just added. Many values don't fit the type
    // of their column: -5000000000 in the ftInteger ID, true in Amount, a plain double in When. A
    // packet carries each value in its own kind, so these have to come through unchanged.
    p.Rows = {
        {Variant(1), Variant(QStringLiteral("бр.")), Variant(TDateTime(45000.5)), Variant(Currency::fromRaw(-12345)),
         Variant(TVariantArray{Variant(QStringLiteral("a")), Variant(TVariantArray{Variant(2.5), Variant()})})},
        {Variant(-7), Variant(QStringLiteral("бр.")), Variant::Null(), Variant(static_cast<long long>(1) << 40),
         Variant(QString())},
        {Variant(static_cast<long long>(-5000000000)), Variant(QString()), Variant(), Variant(true), Variant(false)},
        {Variant(0), Variant(QStringLiteral("кг")), Variant(-0.5), Variant(1e300), Variant(TVariantArray())},
    };
    p.AllFetched = false;
    return p;
}

TEST(PacketStream, TakesWhatTheGeneralWayGivesExactly)
{
    // Without fields there is no width to hold the rows to, and rows of one, two and no values are
    // all valid.
    TDataPacket noFields;
    noFields.Rows = {{Variant(1)}, {Variant(1), Variant(QStringLiteral("x"))}, {}};
    // An answer with a text in two chunks (indefinite length) and a nested array of indefinite length.
    const QByteArray chunked = Hex("a3616b66726573756c7462696407667061636b657483"
                                   "80"
                                   "82"
                                   "827f616162c3a8ff"
                                   "9f0102ff"
                                   "81"
                                   "60"
                                   "f5");
    const QByteArray bodies[] = {
        AnswerBody(DataPacketToCbor(SamplePacket())), AnswerBody(DataPacketToCbor(SamplePacket()), true),
        AnswerBody(DataPacketToCbor(RichPacket())),   AnswerBody(DataPacketToCbor(noFields)),
        AnswerBody(DataPacketToCbor(TDataPacket())),  chunked,
    };
    for (const QByteArray &body : bodies) {
        SCOPED_TRACE(body.toHex().toStdString());
        // Fresh for each body, so nothing left by the one before can hide a missing entry.
        QCborMap rest;
        TDataPacket p;
        ASSERT_TRUE(StreamAnswerWithPacket(body, rest, p));
        ExpectSameAsGeneral(body, rest, p);
    }
    QCborMap rest;
    TDataPacket p;
    ASSERT_TRUE(StreamAnswerWithPacket(chunked, rest, p));
    ASSERT_EQ(p.Rows.size(), 2);
    // The chunks are 61 61 ("a") and 62 c3a8 ("è"), between 7f and ff. They have to be joined into
    // one text.
    EXPECT_EQ(p.Rows[0][0].ToString(), QStringLiteral("aè"));
    // 9f 01 02 ff is an array whose end is marked by ff in place of a count: two values, 1 and 2.
    EXPECT_EQ(p.Rows[0][1].Count(), 2);
}

TEST(PacketStream, RefusesWhatTheGeneralWayRefusesAndTakesOnlyWhatItAccepts)
{
    const QByteArray body = AnswerBody(DataPacketToCbor(RichPacket()));
    // Every truncation.
    for (qsizetype n = 0; n < body.size(); ++n) {
        QCborMap rest;
        TDataPacket p;
        // The prefixes run from no bytes at all to one byte short of the whole body.
        EXPECT_FALSE(StreamAnswerWithPacket(body.left(n), rest, p)) << n;
    }
    // Every byte changed in a few ways: the stream takes a body only where the general way gives the same.
    int taken = 0, refusedByBoth = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // The top three bits of a CBOR head are the major type and the rest its length or value,
        // so the masks disturb both. For example 0x61 ^ 0x20 = 0x41 turns a text of one byte into
        // a byte string of one byte.
        for (const uchar mask : {0x01, 0x02, 0x08, 0x20, 0x40, 0x80, 0xff}) {
            QByteArray b = body;
            b[i] = char(uchar(b[i]) ^ mask);
            QCborMap rest;
            TDataPacket p;
            // There are three outcomes. If the stream takes the body, the general way must give
            // the same; if both refuse, that is counted; if only the stream refuses, that is
            // allowed, since the caller then reads the general way.
            if (StreamAnswerWithPacket(b, rest, p)) {
                ++taken;
                ExpectSameAsGeneral(b, rest, p);
                // ExpectSameAsGeneral can't end this test by itself, so the first failure is
                // looked up here and reported with the byte and mask that caused it.
                if (::testing::Test::HasFailure())
                    FAIL() << "byte " << i << " ^ " << int(mask) << ": " << b.toHex().toStdString();
            } else if (!ReadGenerally(b).ok) {
                ++refusedByBoth;
            }
        }
    }
    // Keeps the loop above from passing without having tested much: both outcomes have to occur
    // often.
    EXPECT_GT(taken, 50);
    EXPECT_GT(refusedByBoth, 50);
    // Packets the general way refuses; answers that are not a map of distinct text keys with a packet; trailing
    // bytes.
    const QCborValue packet = DataPacketToCbor(SamplePacket());
    const auto packetWith = [&packet](int index, const QCborValue &value) {
        QCborArray a = packet.toArray();
        a[index] = value;
        return AnswerBody(a);
    };
    // A list of one field with the item at one position replaced: 0 name, 1 type, 2 size, 3
    // precision, 4 required, 5 read-only, 6 provider flags, 7 origin.
    const auto field = [](int at, const QCborValue &value) {
        QCborArray f{QStringLiteral("F"), 1, 0, 0, false, false, 0, QString()};
        f[at] = value;
        return QCborArray{f};
    };
    QCborArray tooManyFields;
    // Gives 4097 fields, F0 to F4096, with distinct names; at(0) takes the field out of its
    // one-element list.
    for (int i = 0; i <= 4096; ++i) tooManyFields.append(field(0, QStringLiteral("F%1").arg(i)).at(0));
    const QByteArray others[] = {
        packetWith(1, QCborArray{QCborArray{1, 2}}),         // a row shorter than the fields
        packetWith(1, QCborArray{QCborArray{1, 2, 3, 4}}),   // and one longer
        packetWith(2, 1),
        packetWith(0, field(0, QString())),
        packetWith(0, field(1, 99)),
        packetWith(0, field(2, -1)),
        packetWith(0, field(3, 1001)),
        packetWith(0, field(4, 1)),
        packetWith(0, field(6, 256)),
        packetWith(0, field(7, 0)),
        packetWith(0, tooManyFields),
        packetWith(1, QCborArray{QCborArray{1, QCborMap{}, 3}}),
        packetWith(1, QCborArray{QCborArray{1, QCborValue(QByteArray("x")), 3}}),
        packetWith(1, QCborArray{QCborArray{1, QCborValue(QCborTag(kCborTagOleDate), qInf()), 3}}),
        packetWith(1, QCborArray{QCborArray{1, QCborValue(QCborTag(99), 1), 3}}),
        packetWith(1, QCborArray{QCborArray{1, QCborValue(QCborSimpleType(99)), 3}}),
        QCborValue(QCborArray{packet}).toCbor(),
        QCborValue(QCborMap{{Msg::Kind, Msg::KResult}, {Msg::Id, 1}}).toCbor(),
        QCborValue(QCborMap{{1, packet}}).toCbor(),
        Hex("a2667061636b657480667061636b657480"),   // "packet" twice
        Hex("a2616b01616b02"),                       // "k" twice, no packet
        AnswerBody(packet) + Hex("00"),
    };
    for (const QByteArray &b : others) {
        QCborMap rest;
        TDataPacket p;
        EXPECT_FALSE(StreamAnswerWithPacket(b, rest, p)) << b.toHex().toStdString();
        // The general way has to refuse as well, otherwise the body would belong among the rare
        // valid forms of the next test.
        EXPECT_FALSE(ReadGenerally(b).ok) << b.toHex().toStdString();
    }
}

TEST(PacketStream, RareValidFormsAreLeftToTheGeneralWay)
{
    // Valid packets the stream does not take: the caller reads them the general way, and gets them whole.
    const auto oneValue = [](const QCborValue &v) {
        // A packet with no fields and a single row holding the value, so no field has a say in
        // whether the value is accepted.
        return AnswerBody(QCborArray{QCborArray(), QCborArray{QCborArray{v}}, true});
    };
    // In the last form 150 * 10^-2 is 1.5, the amount that the encoder writes as 15000 * 10^-4.
    const QByteArray forms[] = {
        oneValue(VariantToCbor(Variant::CreateArray(1, 2))),                  // low bound
        oneValue(QCborValue(QCborTag(kCborTagOleDate), QCborValue(45000))),   // integer date-time
        oneValue(QCborValue(QCborTag(4), QCborArray{-2, 150})),               // other exponent
    };
    for (qsizetype i = 0; i < qsizetype(std::size(forms)); ++i) {
        QCborMap rest;
        TDataPacket p;
        // A false from the stream doesn't mean a bad body; only the general reading decides that.
        EXPECT_FALSE(StreamAnswerWithPacket(forms[i], rest, p)) << i;
        EXPECT_TRUE(ReadGenerally(forms[i]).ok) << i;
    }
    // A float of 32 bits and an unsigned integer beyond the signed range: valid, left to the general way.
    for (const char *hex : {"fa3fc00000", "1bffffffffffffffff"}) {
        QByteArray b = oneValue(QCborValue(0));
        // The items are spliced in as bytes because QCborValue wouldn't write them: it holds
        // integers as signed 64-bit numbers and writes 1.5 as a 64-bit double by default. The
        // bytes 81 00 f5 are the row, its value 0 and the all-fetched flag; the middle one is
        // exchanged.
        b.replace(b.indexOf(Hex("8100f5")), 3, Hex("81") + Hex(hex) + Hex("f5"));
        QCborMap rest;
        TDataPacket p;
        EXPECT_FALSE(StreamAnswerWithPacket(b, rest, p)) << hex;
        EXPECT_TRUE(ReadGenerally(b).ok) << hex;
    }
}

}   // namespace
}
