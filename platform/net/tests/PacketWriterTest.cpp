// Writing CBOR without item objects (TCborWriter, TPacketFrameWriter, AnswerProviderRequest): the bytes must be
// exactly those of the item-tree encoders, which the readers of both sides are tested against.
#include "platform/net/CborVariant.h"
#include "platform/net/Frame.h"
#include "platform/net/NetErrors.h"
#include "platform/net/Packets.h"
#include "platform/net/Protocol.h"
#include "platform/net/ProviderProtocol.h"
#include "platform/data/RemoteServer.h"

#include <gtest/gtest.h>

#include <QtCore/QCborMap>
#include <cmath>
#include <limits>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PacketWriterTestUnit {

namespace {

// Produces the same value, packet or answer twice, once with the direct writers and once through a
// tree of CBOR items, and compares the bytes. It works upwards from single values through packet
// frames to whole provider answers, including the error answers and the inputs that both ways must
// refuse. The last part turns to reading: bodies put together by hand go through the streaming
// reader and the general decoder, which must agree on the texts. Small helpers build the inputs
// and the expected frames, so that both ways start from the same data.
QByteArray written(const Variant &v)
{
    TCborWriter w;
    w.Value(v);
    return w.Take();
}

// Wraps the number 1 in one-element arrays, one per step: depth 0 gives 1, depth 2 gives [[1]]. It
// is used at kMaxVariantDepth, which must be written, and one above it, which must be refused.
Variant nested(int depth)
{
    Variant v(1);
    for (int i = 0; i < depth; ++i) v = VarArrayOf({v});
    return v;
}

TEST(CborWriter, WritesEveryVariantKindAsTheItemEncoderDoes)
{
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");   // a high surrogate without its pair
    // An array whose indices run from 3 to 4. The lower bound must not make the writer skip or
    // misplace elements.
    Variant lowBound = Variant::CreateArray(3, 4);
    lowBound[3] = Variant(QStringLiteral("три"));
    lowBound[4] = Variant::Null();
    // CBOR keeps numbers up to 23 in the first byte and needs a further byte from 24 on. A
    // negative n is stored as -1 - n, so its boundary lies between -24 (stored as 23) and -25
    // (stored as 24). A text's head counts UTF-8 bytes, not characters: 12 of "я" and 8 of "€" are
    // both 24 bytes, and 30000 of "€" are 90000 bytes, which need the longest head here although
    // the character count alone would not.
    const QList<Variant> cases = {
        Variant(),
        Variant::Null(),
        Variant(true),
        Variant(false),
        // Integers at every boundary of the head's length, both signs.
        Variant(0),
        Variant(23),
        Variant(24),
        Variant(255),
        Variant(256),
        Variant(65535),
        Variant(65536),
        Variant(static_cast<long long>(0xFFFFFFFFll)),
        Variant(static_cast<long long>(0x100000000ll)),
        Variant(static_cast<long long>(std::numeric_limits<qint64>::max())),
        Variant(-1),
        Variant(-24),
        Variant(-25),
        Variant(-256),
        Variant(-257),
        Variant(static_cast<long long>(std::numeric_limits<qint64>::min())),
        Variant::FromInteger(qint64(std::numeric_limits<quint64>::max()), varUInt64),
        Variant::FromInteger(7, varUInt64),
        Variant::FromInteger(200, varByte),
        Variant::FromInteger(-3, varSmallint),
        Variant(0.0),
        Variant(-0.0),
        Variant(1.5),
        Variant(1e300),
        Variant(std::numeric_limits<double>::infinity()),
        Variant(std::nan("")),
        Variant(Currency::fromRaw(15000)),
        Variant(Currency::fromRaw(-1)),
        Variant(TDateTime(45351.5729166667)),
        Variant(TDateTime(-1.25)),
        // Texts: empty, ASCII, two- and three-byte characters, a pair of surrogates, and lengths at head boundaries.
        Variant(QString()),
        Variant(QStringLiteral("")),
        Variant(QStringLiteral("RequestValue")),
        Variant(QStringLiteral("Склад Пловдив – № 2")),
        Variant(QStringLiteral("€ 5")),
        Variant(QStringLiteral("a😀b")),
        Variant(lone),
        Variant(QString(23, u'a')),
        Variant(QString(24, u'a')),
        Variant(QString(255, u'a')),
        Variant(QString(256, u'a')),
        Variant(QString(65536, u'a')),
        Variant(QString(12, u'я')),
        Variant(QString(8, u'€')),
        Variant(QString(100, u'я')),
        Variant(QString(30000, u'€')),
        VarArrayOf({}),
        VarArrayOf({Variant(1), VarArrayOf({Variant(QStringLiteral("x")), Variant::Null()}), Variant()}),
        lowBound,
        nested(kMaxVariantDepth),
    };
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(written(cases[i]).toHex(), VariantToCbor(cases[i]).toCbor().toHex()) << "case " << i;
}

TEST(CborWriter, RefusesWhatTheItemEncoderRefuses)
{
    // The deepest allowed nesting is written in the test above, so together the two fix the limit
    // exactly, and in the same place for both encoders.
    EXPECT_THROW(written(nested(kMaxVariantDepth + 1)), EProtocolError);
    EXPECT_THROW(VariantToCbor(nested(kMaxVariantDepth + 1)), EProtocolError);
}

TEST(CborWriter, Latin1AndUtf8BytesAreTextsLikeTheirQStrings)
{
    // 14 Latin-1 bytes, three of them above 0x7F. Each of those becomes two bytes in UTF-8, so the
    // text's head must announce 17, not 14.
    const QByteArray latin1("Caf\xe9 \xa9 \xff plain");
    TCborWriter w;
    w.Latin1(latin1.constData(), latin1.size());
    // Take hands over the bytes and leaves the writer empty. The second Take below therefore holds
    // only the two texts written after this one.
    EXPECT_EQ(w.Take(), QCborValue(QString::fromLatin1(latin1)).toCbor());
    const QByteArray utf8 = QStringLiteral("Обект 7").toUtf8();
    w.Utf8(utf8.constData(), utf8.size());
    // A length of zero must still give an item, the empty text, rather than no bytes at all.
    w.Utf8("", 0);
    EXPECT_EQ(w.Take(), QCborValue(QStringLiteral("Обект 7")).toCbor() + QCborValue(QStringLiteral("")).toCbor());
}

// Builds a packet that changes with its row count: rows 0, 3, 6 and so on have a null name, and
// AllFetched is true for even counts. packet(4, true) has nulls in rows 0 and 3 and is marked as
// fetched to the end.
TDataPacket packet(int rows, bool withFields)
{
    TDataPacket p;
    if (withFields) {
        p.Fields = {TPacketField{QStringLiteral("Id"), TFieldType::ftInteger},
                    TPacketField{QStringLiteral("Име"), TFieldType::ftWideString, 40}};
        // The two fields differ in which attributes leave their defaults, so the comparison covers
        // both set and unset attributes.
        p.Fields[0].ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
        p.Fields[0].Required = true;
        p.Fields[1].Origin = QStringLiteral("N_Item.Name");
        p.Fields[1].ReadOnly = true;
        p.Fields[1].Precision = 3;
    }
    for (int r = 0; r < rows; ++r)
        p.Rows.append({Variant(r * 1000), r % 3 ? Variant(QStringLiteral("Артикул %1").arg(r)) : Variant::Null()});
    p.AllFetched = rows % 2 == 0;
    return p;
}

QByteArray answerFrame(quint64 id, const TDataPacket &p)
{
    QCborMap answer = MakeMessage(Msg::KResult, id);
    // Goes in after what MakeMessage has set. QCborMap keeps the order of insertion, so the packet
    // ends the frame, and the direct writer has to follow the same order to match byte for byte.
    answer.insert(Msg::Packet, DataPacketToCbor(p));
    return EncodeFrame(answer);
}

TEST(PacketFrameWriter, FrameIsTheEncodedAnswerWhateverTheRowCount)
{
    // Row counts around each length of the rows array's head (1, 2, 3 and 5 bytes), with and without fields.
    for (int rows : {0, 1, 23, 24, 255, 256, 65535, 65536}) {
        for (bool withFields : {true, false}) {
            const TDataPacket p = packet(rows, withFields);
            // The id grows with the row count, from 1 for no rows to 458753 for 65536 rows, so the
            // length of its own head varies as well.
            const quint64 id = quint64(rows) * 7 + 1;
            TPacketFrameWriter w(id);
            w.Fields(p.Fields);
            for (const QList<Variant> &r : p.Rows) w.Row(r);
            EXPECT_EQ(w.RowCount(), rows);
            // Only here does the writer learn that no more rows follow, although the rows array's
            // head stands before them and its length depends on their number.
            const QByteArray frame = w.Finish(p.AllFetched);
            // Stops at the first mismatch, since the larger frames hold tens of thousands of rows.
            ASSERT_EQ(frame, answerFrame(id, p)) << rows << " rows, fields " << withFields;
        }
    }
}

TEST(PacketFrameWriter, RowsWrittenValueByValueAndWithoutFieldsCall)
{
    TPacketFrameWriter w(3);   // no Fields(): an empty field list
    // Announces three values, so exactly three must be written before the frame is finished. They
    // go straight into the frame without becoming Variants.
    TCborWriter &row = w.BeginRow(3);
    row.Integer(-7);
    row.DateTime(45000.25);
    // Takes the raw scaled integer, the same number that Currency::fromRaw gets in the expected
    // packet.
    row.Currency(123456);
    TDataPacket p;
    p.Rows = {{Variant(-7), Variant(TDateTime(45000.25)), Variant(Currency::fromRaw(123456))}};
    p.AllFetched = true;
    EXPECT_EQ(w.Finish(true), answerFrame(3, p));
}

// Takes the map by value, so the request passed in keeps its own content.
QCborMap withId(QCborMap m, qint64 id)
{
    m.insert(Msg::Id, id);
    return m;
}

TEST(AnswerProviderRequest, GivesTheFrameOfTheMapAnswerForEveryOperation)
{
    TDataPacket rows = packet(10, true);
    // packet(10, true) is marked as fetched to the end because 10 is even; this resets the mark.
    rows.AllFetched = false;
    // A provider remembers how far it has been read, so each way of answering gets its own copy
    // and both go through the same sequence.
    TMemoryDataProvider a(rows), b(rows);
    QCborMap badNext = MakeProviderNext(QStringLiteral("dp"), 1);
    badNext.insert(Msg::Rows, QStringLiteral("x"));
    // The order matters, since each request meets the state left by those before it: a next before
    // the open, a fetched list after some packets, then a second open that starts over.
    const QList<QCborMap> requests = {
        MakeProviderNext(QStringLiteral("dp"), 2),   // before the open: the provider's error
        MakeProviderOpen(QStringLiteral("dp"), 3, {}, {}),
        MakeProviderNext(QStringLiteral("dp"), 4),
        MakeProviderFetched(QStringLiteral("dp")),
        MakeProviderOpen(QStringLiteral("dp"), 0, {}, {QStringLiteral("Име")}),
        MakeProviderNext(QStringLiteral("dp"), -1),
        MakeProviderFetched(QStringLiteral("dp")),
        MakeProviderClose(QStringLiteral("dp")),
        MakeProviderApply(QStringLiteral("dp"), TChangePacket{}, 0),
    };
    for (int i = 0; i < requests.size(); ++i) {
        // Numbered from 100 so that each answer carries a different id; an answer with the wrong
        // id would show up in the frame.
        const QCborMap req = withId(requests[i], 100 + i);
        const QCborMap map = HandleProviderRequest(a, req);
        QString error;
        const QByteArray frame = AnswerProviderRequest(b, req, &error);
        EXPECT_EQ(frame.toHex(), EncodeFrame(map).toHex()) << "request " << i;
        EXPECT_EQ(error,
                  map.value(Msg::Kind).toString() == Msg::KError ? map.value(Msg::Message).toString() : QString())
            << i;
    }
    // Malformed requests close the connection on both ways.
    EXPECT_THROW(AnswerProviderRequest(b, withId(badNext, 1)), EProtocolError);
    // A row count given as text breaks the protocol. Unlike a provider's failure, which becomes an
    // error answer, it must leave both functions as an exception.
    EXPECT_THROW(HandleProviderRequest(a, withId(badNext, 1)), EProtocolError);
    QCborMap unknown = withId(MakeProviderClose(QStringLiteral("dp")), 2);
    unknown.insert(Msg::Op, QStringLiteral("rewind"));
    EXPECT_THROW(AnswerProviderRequest(b, unknown), EProtocolError);
}

TEST(AnswerProviderRequest, PacketsBeyondTheFrameLimitAreErrorAnswers)
{
    const TDataPacket rows = packet(300, true);
    TMemoryDataProvider p(rows);
    // -1 asks for all rows in one packet, which is how all 300 come to be in a single frame.
    const QCborMap open = withId(MakeProviderOpen(QStringLiteral("dp"), -1, {}, {}), 5);
    const QByteArray whole = AnswerProviderRequest(p, open);
    // The frame's size without the four bytes of its length prefix, as the limit applies to the
    // body.
    const quint32 body = quint32(whole.size() - 4);
    // The limit itself is allowed (the writer's bytes before the packet's end bound the body from above).
    EXPECT_EQ(AnswerProviderRequest(p, open, nullptr, body + 16), whole);
    QString error;
    // The packet is larger than 4096 bytes. The refusal is returned as a frame and does not throw,
    // and the text handed out through error is the one sent to the client under request id 5.
    const QByteArray refused = AnswerProviderRequest(p, open, &error, 4096);
    EXPECT_TRUE(error.contains(QStringLiteral("300 rows"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("smaller packets"))) << error.toStdString();
    EXPECT_EQ(refused, EncodeFrame(MakeError(5, error)));
}

// A provider writing its packets itself: AnswerProviderRequest hands it the writer, and a failure half-way
// gives the error answer, not half a packet.
class TWritingProvider : public TMemoryDataProvider, public IPacketSource {
public:
    using TMemoryDataProvider::TMemoryDataProvider;
    // The number of rows written before the failure: 3 writes rows 0, 1 and 2 and then throws.
    // With -1 the row index never matches and all five are written.
    int FailAfter = -1;
    bool OpenInto(TPacketFrameWriter &out, int, const QList<TProviderParam> &, const QStringList &) override
    {
        out.Fields({TPacketField{QStringLiteral("N"), TFieldType::ftInteger}});
        for (int i = 0; i < 5; ++i) {
            if (i == FailAfter) throw Exception(QStringLiteral("Диск пълен"));
            out.BeginRow(1).Integer(i);
        }
        // Returned as the packet's AllFetched mark. The requested packet size is ignored here, so
        // all five rows come whatever the request says.
        return true;
    }
    bool NextPacketInto(TPacketFrameWriter &out, int) override
    {
        out.Fields({});
        return true;
    }
};

TEST(AnswerProviderRequest, UsesTheProvidersOwnWriting)
{
    // The base provider holds an empty packet, so five rows in the answer can only have come from
    // OpenInto.
    TWritingProvider p(TDataPacket{});
    TDataPacket expected;
    expected.Fields = {TPacketField{QStringLiteral("N"), TFieldType::ftInteger}};
    for (int i = 0; i < 5; ++i) expected.Rows.append({Variant(i)});
    expected.AllFetched = true;
    const QCborMap open = withId(MakeProviderOpen(QStringLiteral("dp"), 64, {}, {}), 9);
    EXPECT_EQ(AnswerProviderRequest(p, open), answerFrame(9, expected));
    p.FailAfter = 3;
    QString error;
    // Three rows were already in the writer when the exception came. The frame must equal a plain
    // error answer, with nothing left of them.
    EXPECT_EQ(AnswerProviderRequest(p, open, &error), EncodeFrame(MakeError(9, QStringLiteral("Диск пълен"))));
    EXPECT_EQ(error, QStringLiteral("Диск пълен"));
}

}   // namespace

namespace {

// The body of an answer whose packet has one row of one text, given as its raw CBOR bytes.
QByteArray bodyWithText(const QByteArray &textItem)
{
    TCborWriter w;
    w.Map(3);
    w.Text(Msg::Kind);
    w.Text(Msg::KResult);
    w.Text(Msg::Id);
    w.Integer(1);
    w.Text(Msg::Packet);
    // A packet is an array of three: the fields, empty here, then the rows, then the mark for
    // everything fetched.
    w.Array(3);
    w.Array(0);
    w.Array(2);   // two rows: the text, then the same text again (the second may share the first's storage)
    // Opens the first row with one value. The value itself is appended as raw bytes below, because
    // the writer's own text methods could not produce malformed or chunked texts.
    w.Array(1);
    QByteArray body = w.Take() + textItem;
    // 0x81 is the head of an array with one element, the same as Array(1) above, written by hand
    // because Take has already emptied the writer.
    body += char(0x81) + textItem;
    // The CBOR value true, the packet's third part.
    body += char(0xF5);
    return body;
}

QByteArray textItem(const QByteArray &bytes)
{
    TCborWriter w;
    // Major type 3 is text. The length is correct and the bytes are taken as they are, so content
    // that is not UTF-8 can be wrapped too.
    w.Head(3, quint64(bytes.size()));
    return w.Take() + bytes;
}

TEST(StreamedTexts, TakenExactlyWhenTheGeneralWayTakesThem)
{
    const QList<QByteArray> valid = {"",
                                     "a",
                                     QStringLiteral("Склад").toUtf8(),
                                     QByteArray(23, 'x'),
                                     QByteArray(24, 'x'),
                                     QByteArray(300, 'y'),
                                     QString(40000, u'я').toUtf8(),
                                     "\xe2\x82\xac",
                                     "\xf0\x9f\x98\x80",
                                     QByteArray("a\0b", 3),
                                     "\xef\xbf\xbd"};
    for (const QByteArray &t : valid) {
        // Four encodings for each text: in one piece, as a single chunk between 0x7f and 0xff, as
        // an empty chunk followed by the text twice, and chunked with no chunks at all.
        for (const QByteArray &item :
             {textItem(t), QByteArray("\x7f") + textItem(t) + QByteArray("\xff"),
              QByteArray("\x7f\x60") + textItem(t) + textItem(t) + QByteArray("\xff"), QByteArray("\x7f\xff")}) {
            const QByteArray body = bodyWithText(item);
            QCborMap rest;
            TDataPacket streamed;
            ASSERT_TRUE(StreamAnswerWithPacket(body, rest, streamed)) << item.toHex().toStdString();
            // The general decoder reads the same body and sets what is expected, so a chunked text
            // needs no separately written result.
            const TDataPacket general = CborToDataPacket(DecodeFrameBody(body).toMap().value(Msg::Packet));
            ASSERT_EQ(streamed.Rows.size(), 2);
            for (int r = 0; r < 2; ++r) {
                EXPECT_EQ(streamed.Rows[r][0].ToString(), general.Rows[r][0].ToString());
                // Checked separately because a null QString compares equal to an empty one, and
                // the line above would miss that difference.
                EXPECT_EQ(streamed.Rows[r][0].ToString().isNull(), general.Rows[r][0].ToString().isNull())
                    << item.toHex().toStdString();
            }
        }
    }
    // Not UTF-8 (the general way fails), or doubtful (left to it): never taken by the stream.
    const QList<QByteArray> refused = {"\x80",
                                       "\xc0\xaf",
                                       "\xc3",
                                       "\xe0\x80\xaf",
                                       "\xed\xa0\x80",
                                       "\xf4\x90\x80\x80",
                                       "\xf8\x88\x80\x80\x80",
                                       "ok\xff",
                                       "\xef\xbf\xbe",
                                       "\xef\xb7\x90",
                                       "\xf0\x9f\xbf\xbf"};
    // The announced length is right for each of these, so only the bytes of the text can be the
    // reason for the refusal.
    for (const QByteArray &t : refused) {
        QCborMap rest;
        TDataPacket streamed;
        EXPECT_FALSE(StreamAnswerWithPacket(bodyWithText(textItem(t)), rest, streamed)) << t.toHex().toStdString();
    }
    // A text whose announced length runs past the body.
    QCborMap rest;
    TDataPacket streamed;
    QByteArray cut = bodyWithText(textItem("abcdef"));
    // The body ends with the 7-byte text item, 0x81, the item again and 0xF5, 16 bytes in all.
    // Cutting 12 leaves 4 of them: the first item's head, which announces six letters, and just
    // "abc".
    cut.chop(12);
    EXPECT_FALSE(StreamAnswerWithPacket(cut, rest, streamed));
}

}   // namespace
}
