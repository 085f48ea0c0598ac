// The server provider writing its packets straight from the statement into the answer frame: the frames must be
// the very bytes of the packets Open / GetNextPacket give, for every kind of column value, projection, packet size
// and for rows read into memory at a write of the session.
#include "appserver/db/ProcedureRegistry.h"
#include "platform/net/Frame.h"
#include "platform/net/Packets.h"
#include "platform/net/Protocol.h"
#include "platform/net/ProviderProtocol.h"
#include "appserver/server/ServerLog.h"
#include "appserver/server/ServerRegistry.h"
#include "appserver/server/Session.h"

#include <gtest/gtest.h>

#include <QtCore/QCborMap>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <limits>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ProviderPacketsTestUnit {

namespace {

// Every test starts from its own freshly filled database of 300 rows and one session over it. The
// providers of a test share that session, so a write through it reaches every cursor the test
// holds open.
class ProviderPacketsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps executables running at the same time apart. Tests of
        // one process reuse the same path one after the other.
        const QString dir = qEnvironmentVariable("CORVAN_TEST_TMP", QDir::tempPath());
        QDir().mkpath(dir);
        m_path = QDir(dir).filePath(QStringLiteral("provider-packets-%1.db").arg(QCoreApplication::applicationPid()));
        // A file left by a run that did not reach TearDown would make the CREATE TABLE below fail.
        QFile::remove(m_path);
        {
            // The block ends this connection, with the table filled, before the session is made
            // over the same file.
            Database db;
            db.Open(m_path, Database::DefaultSqlDir());
            // Every kind a column value reads as: integers, BIT, MONEY from integers and floats, floats, date-time
            // texts and texts that are no date-time, UTF-8 texts, texts that are not valid UTF-8, blobs, Nulls.
            db.ExecScript(QStringLiteral(
                "CREATE TABLE K_Kinds (Id INTEGER PRIMARY KEY, I INT, B BIT, M MONEY, F FLOAT, D DATETIME, T "
                "NVARCHAR(50), X BLOB);"
                "INSERT INTO K_Kinds VALUES (1, 7, 1, 12, 1.5, '2024-02-29 13:45:00', 'Склад Пловдив', NULL);"
                "INSERT INTO K_Kinds VALUES (2, -5, 0, 12.34567, -0.0, 'не е дата', '', X'41E9FF');"
                "INSERT INTO K_Kinds VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
                "INSERT INTO K_Kinds VALUES (4, 3000000000, 2, -3, 1e300, '2024-01-05', CAST(X'41C328E282' AS TEXT), "
                "X'');"
                "INSERT INTO K_Kinds VALUES (5, -9223372036854775808, 0, 0.00005, 2.5, '20240105', 'a😀b', 'текст в "
                "BLOB');"
                "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                "INSERT INTO K_Kinds SELECT i, i * 3, i % 2, i * 1.25, i / 7.0, '2023-12-' || (10 + i % 20) || ' "
                "08:00:00', "
                "'Ред ' || i, NULL FROM n;"));
        }
        m_ctx.Databases = {{QStringLiteral("test"), m_path}};
        m_ctx.SqlDir = Database::DefaultSqlDir();
        m_ctx.Procedures = ProcedureRegistry::StandardShared();
        m_ctx.Registry = &m_registry;
        m_ctx.Log = &m_log;
        m_log.Open(QStringLiteral("-"), TServerLog::Errors);
        m_session = std::make_unique<TSession>(m_ctx, QStringLiteral("test"));
    }
    void TearDown() override
    {
        // The session goes first: a file that is still open cannot be removed on Windows.
        m_session.reset();
        QFile::remove(m_path);
    }

    // Makes a new provider on the shared session at each call, with its query set but not yet
    // opened. ORDER BY Id puts the row with Id n at index n - 1, and the tests index cells by the
    // order of the SELECT: Id 0, I 1, B 2, M 3, F 4, D 5, T 6, X 7.
    std::shared_ptr<TServerProvider> provider()
    {
        auto p = m_session->Provider(m_session->CreateProvider());
        TProviderQuery q;
        q.Sql = QStringLiteral("SELECT Id, I, B, M, F, D, T, X FROM K_Kinds ORDER BY Id");
        q.BaseTable = QStringLiteral("K_Kinds");
        p->SetQuery(q);
        return p;
    }

    // The context holds pointers to the registry and the log. Members are destroyed in reverse
    // order, so the session, declared last, goes before what it works with.
    QString m_path;
    TServerRegistry m_registry;
    TServerLog m_log;
    TServerContext m_ctx;
    std::unique_ptr<TSession> m_session;
};

// The expected bytes: the packet is first turned into a CBOR value, put into a result message and
// then framed, the long way round that the written frames have to match.
QByteArray frameOf(quint64 id, const TDataPacket &p)
{
    QCborMap answer = MakeMessage(Msg::KResult, id);
    answer.insert(Msg::Packet, DataPacketToCbor(p));
    return EncodeFrame(answer);
}

// The request makers are called without an id, so it is added here. The answer carries the same
// id, which makes it part of the bytes compared.
QCborMap withId(QCborMap m, qint64 id)
{
    m.insert(Msg::Id, id);
    return m;
}

// Two providers with the same query go through the rows in step, one giving packets and the other
// frames. Each pair is compared before the next is asked for.
TEST_F(ProviderPacketsTest, WrittenPacketsAreTheBytesOfThePackets)
{
    // No fields at all, fields in another order than the query's, and a name in lower case where
    // the query has M.
    const QList<QStringList> projections = {
        {}, {QStringLiteral("T"), QStringLiteral("Id"), QStringLiteral("D")}, {QStringLiteral("m")}};
    for (const QStringList &fields : projections) {
        // 300 rows are no multiple of 7 or 64, so those sizes end on a short packet: 42 packets of
        // 7 leave 6 rows, 4 of 64 leave 44. Size 1 ends on a full one, and -1 asks for everything
        // at once.
        for (int size : {0, 1, 7, 64, -1}) {
            auto plain = provider(), written = provider();
            TDataPacket p = plain->Open(size, {}, fields);
            QByteArray frame =
                AnswerProviderRequest(*written, withId(MakeProviderOpen(QStringLiteral("x"), size, {}, fields), 1));
            // Compared as hex so that a failure prints readable bytes. ASSERT, because after a
            // difference the two providers may no longer stand at the same row.
            ASSERT_EQ(frame.toHex(), frameOf(1, p).toHex()) << fields.join(u',').toStdString() << " / " << size;
            int rows = int(p.Rows.size());
            for (qint64 id = 2; !p.AllFetched; ++id) {
                // After an opening with size 0 the rows are asked for by 50, so that the loop
                // moves on.
                const int next = size == 0 ? 50 : size;
                p = plain->GetNextPacket(next);
                frame = AnswerProviderRequest(*written, withId(MakeProviderNext(QStringLiteral("x"), next), id));
                ASSERT_EQ(frame.toHex(), frameOf(quint64(id), p).toHex()) << size << " packet " << id;
                rows += int(p.Rows.size());
            }
            // Five rows written out by hand and the generated ones with Ids 6 to 300.
            EXPECT_EQ(rows, 300);
            EXPECT_TRUE(written->AllFetched());
        }
    }
}

TEST_F(ProviderPacketsTest, CellsReadAsTheValuesOfTheColumns)
{
    // The first rows through the written frame, decoded as the client decodes them.
    auto p = provider();
    // Five rows take in just the hand-written ones, which hold the odd values.
    const QByteArray frame = AnswerProviderRequest(*p, withId(MakeProviderOpen(QStringLiteral("x"), 5, {}, {}), 1));
    // The body starts after the first four bytes of the frame.
    const TDataPacket got = CborToDataPacket(DecodeFrameBody(frame.mid(4)).toMap().value(Msg::Packet));
    ASSERT_EQ(got.Rows.size(), 5);
    // Rows with Ids 1, 2, 4 and 5; the row of Nulls, Id 3, is left out.
    const QList<Variant> &a = got.Rows[0], &b = got.Rows[1], &d = got.Rows[3], &e = got.Rows[4];
    EXPECT_EQ(a[1].ToInt(), 7);
    EXPECT_TRUE(a[2].IsBool() && a[2].BoolValue());
    EXPECT_EQ(a[3].VarType(), varCurrency);
    // A currency value is an integer count of ten-thousandths: 12 is 120000, and 12.34567 below,
    // 123456.7 of them, becomes 123457.
    EXPECT_EQ(a[3].IntValue(), 120000);
    EXPECT_TRUE(a[5].IsDate());
    EXPECT_EQ(a[6].ToString(), QStringLiteral("Склад Пловдив"));
    EXPECT_TRUE(a[7].IsNull());
    EXPECT_EQ(b[3].IntValue(), 123457);   // rounded to four decimals
    EXPECT_EQ(b[5].ToString(), QStringLiteral("не е дата"));
    // The stored bytes 41 E9 FF come as one character each, with no UTF-8 decoding.
    EXPECT_EQ(b[7].ToString(), QString::fromLatin1("A\xe9\xff"));
    // The BIT column holds 2 here, and that reads as true like 1.
    EXPECT_TRUE(d[2].BoolValue());
    EXPECT_EQ(d[1].ToInt64(), 3000000000ll);
    // C3 followed by 28 and the cut-off E2 82 at the end are not valid UTF-8. Only the leading A
    // is checked, not what the bad bytes turn into.
    EXPECT_TRUE(d[6].ToString().startsWith(u'A')) << "a text that is not UTF-8 arrives converted";
    EXPECT_EQ(e[1].ToInt64(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(e[6].ToString(), QStringLiteral("a😀b"));
    // A BLOB column is a blob field; a text it holds reads as its UTF-8 bytes, one character a byte.
    EXPECT_EQ(got.Fields[7].DataType, TFieldType::ftBlob);
    EXPECT_EQ(e[7].ToString().toLatin1(), QStringLiteral("текст в BLOB").toUtf8());
}

TEST_F(ProviderPacketsTest, BlobFieldsAreWrittenAsTheBytesTheyCarryAndFoundByThem)
{
    // All 256 byte values, among them zero and sequences that are no valid UTF-8.
    QByteArray every;
    for (int b = 0; b < 256; ++b) every.append(char(b));
    // Asks SQLite itself for the type and the hex of the cell, so the check does not pass through
    // the conversion under test, and a text stored in place of a blob shows as "text:". Empty when
    // there is no such row.
    const auto stored = [this](int id) {
        const SqlResult r = m_session->Db().Query(
            QStringLiteral("SELECT typeof(X) || ':' || hex(X) FROM K_Kinds WHERE Id = %1").arg(id), {});
        return r.rows.isEmpty() ? QString() : r.rows.first().first().ToString();
    };
    const auto blob = [](const QByteArray &b) {
        return QStringLiteral("blob:") + QString::fromLatin1(b.toHex().toUpper());
    };
    auto p = m_session->Provider(m_session->CreateProvider());
    TProviderQuery q;
    q.Sql = QStringLiteral("SELECT Id, X FROM K_Kinds ORDER BY Id");
    q.BaseTable = QStringLiteral("K_Kinds");
    q.CanEdit = q.CanInsert = true;
    p->SetQuery(q);
    p->Open(-1, {}, {});
    // The values of every record below follow the order of these fields: Id, then X.
    TChangePacket delta;
    for (const QString &name : {QStringLiteral("Id"), QStringLiteral("X")}) {
        TPacketField f;
        f.Name = name;
        delta.Fields.append(f);
    }
    // Sends one record at a time, replacing the one before, so each ErrorCount speaks of a single
    // change.
    const auto apply = [&](TChangeRecord::Kind kind, QList<Variant> oldValues, QList<Variant> newValues) {
        delta.Records = {TChangeRecord{kind, std::move(oldValues), std::move(newValues)}};
        return p->ApplyUpdates(delta, 0);
    };
    const QString latin = QString::fromLatin1(every);
    const QString asRead = QString::fromLatin1(QStringLiteral("текст в BLOB").toUtf8());

    // Inserted: every byte value as it came; a text with a character above 255 (no bytes) as its UTF-8.
    EXPECT_EQ(apply(TChangeRecord::Inserted, {}, {Variant(1000), Variant(latin)}).ErrorCount, 0);
    EXPECT_EQ(stored(1000), blob(every));
    EXPECT_EQ(apply(TChangeRecord::Inserted, {}, {Variant(1001), Variant(QStringLiteral("я"))}).ErrorCount, 0);
    EXPECT_EQ(stored(1001), blob(QStringLiteral("я").toUtf8()));

    // Modified: found by the bytes it was read with, a blob's and a stored text's alike; other bytes find nothing.
    const struct {
        // The row with Id 1000 exists only through the insert above. Both cases on Id 2 must fail,
        // so the second still meets the original bytes.
        int Id;
        Variant Old;
        bool Found;
    } cases[] = {{1000, Variant(latin), true},
                 {5, Variant(asRead), true},
                 {2, Variant(QString::fromLatin1("A\xe9")), false},
                 {2, Variant(QString::fromLatin1("A\xc3\xa9\xc3\xbf")), false}};   // the UTF-8 of what was read
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Id);
        const QString before = stored(c.Id);
        // The old values have to match for the row to be found, and the empty new value leaves Id
        // as it is. The length 3 is given because the literal begins with a zero byte, where a
        // plain C string would end.
        const TApplyResult r = apply(TChangeRecord::Modified, {Variant(c.Id), c.Old},
                                     {Variant(), Variant(QString::fromLatin1("\x00\x80\xff", 3))});
        // A record that is not found counts as one error and leaves the stored bytes alone.
        EXPECT_EQ(r.ErrorCount, c.Found ? 0 : 1) << r.Errors.join(u'|').toStdString();
        EXPECT_EQ(stored(c.Id), c.Found ? QStringLiteral("blob:0080FF") : before);
    }
}

TEST_F(ProviderPacketsTest, RowsReadIntoMemoryAtAWriteAreWrittenToo)
{
    auto plain = provider(), written = provider();
    TDataPacket p = plain->Open(10, {}, {QStringLiteral("Id"), QStringLiteral("T")});
    QByteArray frame = AnswerProviderRequest(
        *written,
        withId(MakeProviderOpen(QStringLiteral("x"), 10, {}, {QStringLiteral("Id"), QStringLiteral("T")}), 1));
    ASSERT_EQ(frame, frameOf(1, p));
    // A write of the session reads the rest of both open cursors into memory.
    m_session->Db().Query(QStringLiteral("UPDATE K_Kinds SET T = 'после' WHERE Id = 200"));
    // Ten rows were taken before the write, so -1 brings the other 290.
    p = plain->GetNextPacket(-1);
    frame = AnswerProviderRequest(*written, withId(MakeProviderNext(QStringLiteral("x"), -1), 2));
    ASSERT_EQ(frame, frameOf(2, p));
    EXPECT_EQ(p.Rows.size(), 290);
    // This packet starts at Id 11, so index 189 is Id 200, the updated row. T is still at index 6
    // although only two fields were named: they do not drop the other columns.
    EXPECT_EQ(p.Rows[189][6].ToString(), QStringLiteral("Ред 200"));   // read as the statement began (column T)
}

// An answer's packet, or its error text.
struct Answer {
    TDataPacket Packet;
    QString Error;
};
// Decodes a frame of either kind. An empty Error means that Packet holds the answer.
Answer answerOf(const QByteArray &frame)
{
    const QCborMap m = DecodeFrameBody(frame.mid(4)).toMap();
    Answer a;
    if (m.value(Msg::Kind).toString() == Msg::KError)
        a.Error = m.value(Msg::Message).toString();
    else
        a.Packet = CborToDataPacket(m.value(Msg::Packet));
    return a;
}

TEST_F(ProviderPacketsTest, APacketStopsAtAQuarterOfTheFrameAndTheRestComesInTheNextOnes)
{
    // Read without a frame limit, as the measure for the limited runs.
    const QList<QList<Variant>> all = provider()->Open(-1, {}, {}).Rows;
    ASSERT_EQ(all.size(), 300);
    constexpr quint32 kFrame = 4096;
    // Everything, more rows than there are, and a count that takes several packets in any case.
    for (int asked : {-1, 100000, 40}) {
        SCOPED_TRACE(asked);
        auto p = provider();
        QList<QList<Variant>> got;
        int packets = 0;
        Answer a = answerOf(AnswerProviderRequest(*p, withId(MakeProviderOpen(QStringLiteral("x"), asked, {}, {}), 1),
                                                  nullptr, kFrame));
        for (qint64 id = 2;; ++id) {
            ASSERT_TRUE(a.Error.isEmpty()) << a.Error.toStdString();
            ASSERT_FALSE(a.Packet.Rows.isEmpty()) << "a packet before the last one holds rows";
            got += a.Packet.Rows;
            // Bounds the loop: a provider that never reports the end fails here instead of running
            // on.
            ASSERT_LT(++packets, 300);
            if (a.Packet.AllFetched) break;
            const QByteArray frame =
                AnswerProviderRequest(*p, withId(MakeProviderNext(QStringLiteral("x"), asked), id), nullptr, kFrame);
            EXPECT_LE(frame.size(), qsizetype(kFrame));
            a = answerOf(frame);
        }
        // Without the limit, the first two counts would bring all the rows in a single packet.
        EXPECT_GT(packets, 3);
        ASSERT_EQ(got.size(), all.size());
        // Ids compared place by place show a row skipped, repeated or out of order where one
        // packet meets the next.
        for (int i = 0; i < all.size(); ++i) ASSERT_EQ(got[i][0].ToInt64(), all[i][0].ToInt64()) << i;
        EXPECT_TRUE(p->AllFetched());
    }
}

TEST_F(ProviderPacketsTest, APacketThatCannotBeSentIsNeverTakenForTheEnd)
{
    auto p = provider();
    QString error;
    // Not even the first row fits: the answer is an error, and the rows it read are lost to the client.
    Answer a =
        answerOf(AnswerProviderRequest(*p, withId(MakeProviderOpen(QStringLiteral("x"), -1, {}, {}), 1), &error, 64));
    EXPECT_TRUE(a.Error.contains(QStringLiteral("more than the 64 a frame may hold"))) << a.Error.toStdString();
    // The caller's error text and the one in the frame are the same.
    EXPECT_EQ(a.Error, error);
    EXPECT_FALSE(p->AllFetched());
    // These requests have no such small limit, so the refusal comes from the packet lost before
    // and not from the size. It is repeated to show that a refusal does not clear that state.
    for (qint64 id = 2; id < 4; ++id) {
        a = answerOf(AnswerProviderRequest(*p, withId(MakeProviderNext(QStringLiteral("x"), -1), id)));
        EXPECT_TRUE(a.Error.contains(QStringLiteral("lost a packet"))) << a.Error.toStdString();
        EXPECT_FALSE(p->AllFetched());
    }
    // A client asking whether everything was fetched must get no as well, or it would take the
    // missing rows for the end of the data.
    const QCborMap fetched = HandleProviderRequest(*p, withId(MakeProviderFetched(QStringLiteral("x")), 5));
    EXPECT_FALSE(fetched.value(Msg::Result).toBool());
    // Opened again, it reads whole.
    a = answerOf(AnswerProviderRequest(*p, withId(MakeProviderOpen(QStringLiteral("x"), -1, {}, {}), 6)));
    EXPECT_TRUE(a.Error.isEmpty()) << a.Error.toStdString();
    EXPECT_EQ(a.Packet.Rows.size(), 300);
    EXPECT_TRUE(a.Packet.AllFetched);
}

TEST_F(ProviderPacketsTest, FailuresAreErrorAnswers)
{
    auto p = m_session->Provider(m_session->CreateProvider());
    QString error;
    // This provider has neither a query nor an open cursor.
    QByteArray frame = AnswerProviderRequest(*p, withId(MakeProviderNext(QStringLiteral("x"), 5), 4), &error);
    EXPECT_TRUE(error.contains(QStringLiteral("is not open"))) << error.toStdString();
    EXPECT_EQ(frame, EncodeFrame(MakeError(4, error)));
    TProviderQuery q;
    q.Sql = QStringLiteral("SELECT NoSuchColumn FROM K_Kinds");
    p->SetQuery(q);
    // The bad column shows up as the answer to the open request, under that request's id, and
    // replaces the text left in error by the request before.
    frame = AnswerProviderRequest(*p, withId(MakeProviderOpen(QStringLiteral("x"), 5, {}, {}), 5), &error);
    EXPECT_TRUE(error.contains(QStringLiteral("NoSuchColumn"))) << error.toStdString();
    EXPECT_EQ(frame, EncodeFrame(MakeError(5, error)));
}

}   // namespace
}
