// The transfer information file: the list's order and look-ups, the checksums of the table files, the file read and
// written back, and the names that would leave the file's folder.
#include "base/utils/TransferInfo.h"

#include "base/utils/ErrLogUtils.h"
#include "testkit/LogSpy.h"
#include "testkit/TestFolder.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>

namespace TransferInfoTestUnit {

namespace {
// Sets only the key and the sending index; the other fields keep their defaults, which tests below
// rely on.
TTransferRecord record(const QString &id, int sendIndex = 0)
{
    TTransferRecord r;
    r.Id = id;
    r.SendIndex = sendIndex;
    return r;
}

// Reduces a list to its Ids in list order, so one comparison checks both the order and the number
// of records.
QStringList ids(const TTransferInfo &info)
{
    QStringList out;
    for (const TTransferRecord &r : info.Items) out << r.Id;
    return out;
}

// The checksum computed independently: the bytes of the MD5 digest added up.
int digestSum(const QByteArray &content)
{
    // An MD5 digest has 16 bytes, so the sum lies between 0 and 4080. The cast is needed where
    // char is signed: the byte 0xFF would otherwise count as -1 instead of 255.
    int sum = 0;
    for (const char b : QCryptographicHash::hash(content, QCryptographicHash::Md5))
        sum += static_cast<unsigned char>(b);
    return sum;
}

class TransferInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = MakeTestFolder(QStringLiteral("transfer-info"));
        ASSERT_TRUE(tmp->isValid());
        // The working folder lies one level below the temporary one, so a test can write a file
        // outside of it, such as ../outside.xml, and still stay within the temporary folder.
        dir = tmp->path() + QStringLiteral("/set");
        ASSERT_TRUE(QDir().mkpath(dir));
    }
    // Replaces an existing file of that name, so table-driven tests can reuse one name, and
    // returns the full path. The check is an EXPECT because a fatal assertion cannot be used in a
    // function that returns a value.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty, so a comparison with expected content fails
    // instead of stopping the test.
    QByteArray read(const QString &name) const
    {
        QFile f(dir + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString dir;
};
}   // namespace

// The result is the index at which the record was put. When no record with a higher index follows,
// it is appended and the result is -1, which here does not mean a failure.
TEST(TransferInfo, InsertSortedKeepsTheSendingOrderAndEqualIndexesInTheirOrderOfArrival)
{
    TTransferInfo info;
    EXPECT_EQ(info.InsertSorted(record("a", 5)), -1);   // appended
    EXPECT_EQ(info.InsertSorted(record("b", 1)), 0);
    EXPECT_EQ(info.InsertSorted(record("c", 3)), 1);
    EXPECT_EQ(info.InsertSorted(record("d", 3)), 2);   // after the first 3, before the 5
    EXPECT_EQ(ids(info), (QStringList{"b", "c", "d", "a"}));
    EXPECT_EQ(info.InsertSorted(record("e", 9)), -1);
    EXPECT_EQ(ids(info), (QStringList{"b", "c", "d", "a", "e"}));
}

TEST(TransferInfo, InsertDeleteIndexOfAndCopies)
{
    TTransferInfo info;
    for (const char *id : {"T1", "T2", "T3"}) info.Add(record(id));
    struct Case {
        int index;
        QStringList after;
    };
    // Insert at an index equal to Count (or beyond, or negative) changes nothing.
    for (const Case &c : {Case{3, {"T1", "T2", "T3"}}, Case{7, {"T1", "T2", "T3"}}, Case{-1, {"T1", "T2", "T3"}},
                          Case{1, {"T1", "X", "T2", "T3"}}}) {
        // Each case works on its own copy, so the three records of the source are the starting
        // point every time.
        TTransferInfo copy(&info);
        copy.Insert(record("X"), c.index);
        EXPECT_EQ(ids(copy), c.after) << c.index;
    }
    EXPECT_EQ(info.IndexOf("T2"), 1);
    EXPECT_EQ(info.IndexOf("t2"), -1);   // exact, case-sensitive
    EXPECT_EQ(info.IndexOf("T9"), -1);
    TTransferInfo copy(&info);
    copy.Items[0].Error = "changed";
    EXPECT_EQ(info.Items[0].Error, QString()) << "the copy holds records of its own";
    copy.Delete(0);
    EXPECT_EQ(ids(copy), (QStringList{"T2", "T3"}));
    // An index beyond the end is ignored, as it is by Insert.
    copy.Delete(5);
    EXPECT_EQ(copy.Count(), 2);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    // The source still has its three records after Delete and Clear on the copy.
    EXPECT_EQ(info.Count(), 3);
}

TEST(TransferInfo, SetInvalidCheckSumLeavesOneFailureRecord)
{
    TTransferInfo info;
    info.Add(record("T1"));
    info.Add(record("T2"));
    // The records already in the list are discarded, and a single one with the status -1 and the
    // file name in its error text takes their place.
    info.SetInvalidCheckSum("a.xml");
    ASSERT_EQ(info.Count(), 1);
    EXPECT_EQ(info.Items[0].Status, -1);
    EXPECT_EQ(info.Items[0].Error, QStringLiteral("Invalid check sum for items : a.xml"));
    EXPECT_EQ(info.Items[0].Id, QString());
    EXPECT_EQ(info.Items[0].CheckSum, 0);
}

TEST(TransferInfo, NamesThatLeaveTheFolderHaveNoPath)
{
    struct Case {
        const char *name;
        const char *path;   // empty: refused
    };
    // A backslash separates folders just like a slash, so both spellings are judged alike:
    // sub\a.xml is accepted and ..\a.xml refused. A path that starts inside and then climbs out is
    // refused, and so is ./a.xml, although it would stay in the folder. A name of blanks counts as
    // empty.
    for (const Case &c : {Case{"a.xml", "/set/a.xml"}, Case{"sub/a.xml", "/set/sub/a.xml"},
                          Case{"sub\\a.xml", "/set/sub/a.xml"}, Case{"../a.xml", ""}, Case{"sub/../../a.xml", ""},
                          Case{"..\\a.xml", ""}, Case{"/etc/passwd", ""}, Case{"\\a.xml", ""}, Case{"C:\\a.xml", ""},
                          Case{"./a.xml", ""}, Case{"..", ""}, Case{"", ""}, Case{"  ", ""}})
        EXPECT_EQ(TransferFilePath("/set", QString::fromUtf8(c.name)), QString::fromUtf8(c.path)) << c.name;
}

TEST_F(TransferInfoTest, ValidateNamesTheFilesWhoseChecksumFails)
{
    const QByteArray a = "<Rows><Row>1</Row></Rows>", b = "<Rows><Row>2</Row></Rows>", c = "други данни";
    write("a.xml", a);
    write("b.xml", b);
    write("c.xml", c);
    TTransferInfo info;
    // Gives Validate the folder in which the table files are looked up. The information file
    // itself is not written in this test.
    info.InfoFile = dir + QStringLiteral("/Info_S.xml");
    for (const auto &[name, content] : {std::pair{"a.xml", a}, std::pair{"b.xml", b}, std::pair{"c.xml", c}}) {
        TTransferRecord r = record(name);
        r.FileName = name;
        r.CheckSum = digestSum(content);
        info.Add(r);
    }
    EXPECT_EQ(info.Validate(), QString());
    // One checksum is off by one and another belongs to different content. Both files are named,
    // in list order and joined by commas, while b.xml still matches and is left out.
    info.Items[0].CheckSum += 1;
    info.Items[2].CheckSum = digestSum("something else");
    EXPECT_EQ(info.Validate(), QStringLiteral("a.xml,c.xml"));
    // A record with checksum 0 is named for it as well as for the mismatch.
    info.Items[1].CheckSum = 0;
    EXPECT_EQ(info.Validate(), QStringLiteral("a.xml,b.xml,b.xml,c.xml"));
}

TEST_F(TransferInfoTest, ValidateStopsAtAFileItCannotReadOrThatLeavesTheFolder)
{
    write("a.xml", "x");
    // This file exists, and its record below carries the matching checksum. Only the rule about
    // the folder can therefore make Validate report it.
    write("../outside.xml", "secret");
    struct Case {
        const char *name;
        const char *says;
    };
    for (const Case &c : {Case{"missing.xml", "missing.xml"}, Case{"../outside.xml", "leaves the folder"}}) {
        TTransferInfo info;
        info.InfoFile = dir + QStringLiteral("/Info_S.xml");
        TTransferRecord first = record("1");
        first.FileName = "a.xml";
        // Wrong on purpose: the name of this file has to be in the result before the error that
        // ends the validation, which shows that earlier findings are kept.
        first.CheckSum = 1;   // fails
        info.Add(first);
        TTransferRecord bad = record("2");
        bad.FileName = c.name;
        bad.CheckSum = digestSum("secret");
        info.Add(bad);
        TLogSpy log;
        const QString result = info.Validate();
        EXPECT_TRUE(result.startsWith(QStringLiteral("a.xml,Error during validating check sum : ")))
            << result.toStdString();
        EXPECT_TRUE(result.contains(QString::fromUtf8(c.says))) << result.toStdString();
        // Only the error is logged; the mismatch of a.xml appears in the result alone.
        EXPECT_EQ(log.lines.size(), 1);
    }
}

TEST_F(TransferInfoTest, AListWrittenAndReadBackKeepsItsStoredFields)
{
    TTransferInfo info;
    struct Row {
        const char *id, *file;
        int status, checksum;
        const char *error;
    };
    // The rows cover what a text file could easily lose: Cyrillic names, a negative status, markup
    // characters and quotes, and blanks at both ends of a text.
    for (const Row &r : {Row{"T1", "Sales", 1, 2040, ""}, Row{"T2", "Клиенти", -1, 0, "Грешка <при> & \"четене\""},
                         Row{"T3", "sub/Items", 0, 4080, "  с интервали  "}}) {
        TTransferRecord rec = record(QString::fromUtf8(r.id), 7);
        rec.FileName = QString::fromUtf8(r.file);
        // The status is a signed 8-bit number, so it can hold -128 to 127.
        rec.Status = qint8(r.status);
        rec.CheckSum = r.checksum;
        rec.Error = QString::fromUtf8(r.error);
        // Filter and the sending index 7 are given values only to show that they do not come back:
        // the record read has an empty Filter and the index 0.
        rec.Filter = "not stored";
        info.Add(rec);
    }
    // The result is 0 for a written file and -1 for a failure, which is also logged.
    ASSERT_EQ(CreateTransferInfoFile(info, dir, QStringLiteral("Info_S.xml")), 0);
    EXPECT_TRUE(read("Info_S.xml").contains("<Status>-1</Status>"));
    TTransferInfo back;
    ASSERT_TRUE(FillTranferArrayFromFile(dir + QStringLiteral("/Info_S.xml"), back));
    ASSERT_EQ(back.Count(), info.Count());
    for (int i = 0; i < info.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.Items[i].Id, info.Items[i].Id);
        EXPECT_EQ(back.Items[i].FileName, info.Items[i].FileName);
        EXPECT_EQ(back.Items[i].Status, info.Items[i].Status);
        EXPECT_EQ(back.Items[i].CheckSum, info.Items[i].CheckSum);
        EXPECT_EQ(back.Items[i].Error, info.Items[i].Error);
        EXPECT_EQ(back.Items[i].Filter, QString());   // not in the file
        EXPECT_EQ(back.Items[i].SendIndex, 0);
    }
    // A folder given with its separator, and one that does not exist.
    EXPECT_EQ(CreateTransferInfoFile(info, dir + QLatin1Char('/'), QStringLiteral("again.xml")), 0);
    // Writing the same list gives the same bytes, whether or not the folder is given with its
    // separator.
    EXPECT_EQ(read("again.xml"), read("Info_S.xml"));
    // Created only now, so that it counts the entry of the failing call alone.
    TLogSpy log;
    EXPECT_EQ(CreateTransferInfoFile(info, dir + QStringLiteral("/no/such"), QStringLiteral("x.xml")), -1);
    EXPECT_EQ(log.lines.size(), 1);
}

TEST_F(TransferInfoTest, ReadingTakesMissingStatusAndErrorFromThePreviousEntryAndStopsAtABadOne)
{
    struct Case {
        const char *content;
        bool result;
        QStringList entries;   // Id:FileName:Status:CheckSum:Error of each entry read
        int logged;
    };
    // In the third case entry 2 lacks Status and Error and takes 3 and e from entry 1. Entry 3 has
    // an empty Error, which counts as given, so e is not carried on; its element name Other makes
    // no difference. CheckSum is never taken over: in the fourth case entry 2 reads 0 and not 10.
    // An empty file gives false without a log entry, a bad entry gives false with one.
    const Case cases[] = {
        {"<Info/>", true, {}, 0},
        {"", false, {}, 0},
        {"<Info><Table><Id>1</Id><FileName>a</FileName><Status>3</Status><CheckSum>10</CheckSum><Error>e</Error>"
         "</Table><Table><Id>2</Id><FileName>b</FileName><CheckSum>20</CheckSum></Table>"
         "<Other><Id>3</Id><FileName>c</FileName><CheckSum>30</CheckSum><Status>0</Status><Error/></Other></Info>",
         true,
         {"1:a:3:10:e", "2:b:3:20:e", "3:c:0:30:"},
         0},
        // An entry without CheckSum is read (with none); the entries after it follow.
        {"<Info><Table><Id>1</Id><FileName>a</FileName><CheckSum>10</CheckSum></Table>"
         "<Table><Id>2</Id><FileName>b</FileName></Table>"
         "<Table><Id>3</Id><FileName>c</FileName><CheckSum>30</CheckSum></Table></Info>",
         true,
         {"1:a:0:10:", "2:b:0:0:", "3:c:0:30:"},
         0},
        // A missing FileName ends the reading: the entries before it stay.
        {"<Info><Table><Id>1</Id><FileName>a</FileName><CheckSum>10</CheckSum></Table>"
         "<Table><Id>2</Id><CheckSum>5</CheckSum></Table>"
         "<Table><Id>3</Id><FileName>c</FileName><CheckSum>30</CheckSum></Table></Info>",
         false,
         {"1:a:0:10:"},
         1},
        // The first element of a name counts, with the text of what it holds.
        {"<Info><Table><Id>1<x>2</x></Id><FileName>a</FileName><FileName>z</FileName><CheckSum> 4 </CheckSum>"
         "</Table></Info>",
         true,
         {"12:a:0:4:"},
         0},
        {"<Info><Table><Id>1</Id><FileName>a</FileName><CheckSum>many</CheckSum></Table></Info>", false, {}, 1},
        {"<Info><Table><Id>1</Id><FileName>a</FileName><CheckSum>1</CheckSum><Status>300</Status></Table></Info>",
         false,
         {},
         1},
        {"<Info><Table><FileName>a</FileName><CheckSum>1</CheckSum></Table></Info>", false, {}, 1},
    };
    // In the last three cases the only entry is bad: a checksum that is no number, a status of 300
    // that does not fit 8 bits, and a missing Id. None of them leaves a partly filled record in
    // the list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        const QString path = write("Info_R.xml", c.content);
        TTransferInfo info;
        info.Add(record("before"));   // the entries are appended
        TLogSpy log;
        EXPECT_EQ(FillTranferArrayFromFile(path, info), c.result);
        QStringList got;
        // Starts at 1 to pass over the record that was in the list before the reading.
        for (int i = 1; i < info.Count(); ++i) {
            const TTransferRecord &r = info.Items[i];
            got << QStringLiteral("%1:%2:%3:%4:%5").arg(r.Id, r.FileName).arg(r.Status).arg(r.CheckSum).arg(r.Error);
        }
        EXPECT_EQ(got, c.entries);
        EXPECT_EQ(log.lines.size(), c.logged);
    }
}

TEST_F(TransferInfoTest, AMissingFileOrOneThatIsNoXmlRaisesToTheCaller)
{
    // Two entries, so that a cut inside the second one leaves a complete first one in front of the
    // break.
    const QByteArray whole = "<Info><Table><Id>1</Id><FileName>a</FileName><CheckSum>10</CheckSum></Table>"
                             "<Table><Id>2</Id><FileName>b</FileName><CheckSum>20</CheckSum></Table></Info>";
    // Each case has a part of the message it must raise, so a refusal for another reason does not
    // pass. The 300 nested elements are all closed, which makes that document well-formed: only
    // the limit on depth can refuse it.
    const struct {
        const char *what;
        QByteArray content;
        const char *says;
    } cases[] = {
        {"broken off in an entry", "<Info><Table>", "не е XML документ"},
        {"broken off after an entry", whole.left(whole.indexOf("<Table><Id>2") + 14), "не е XML документ"},
        {"broken off in a text", whole.left(whole.size() - 30), "не е XML документ"},
        {"no XML at all", "Id;FileName\r\n1;a\r\n", "не е XML документ"},
        {"a document type", "<!DOCTYPE Info [<!ENTITY e \"x\">]><Info/>", "собствен тип"},
        {"100,000 levels deep", QByteArray("<Info>") + QByteArray("<a>").repeated(100000), "вложени на повече от"},
        {"nested deep and closed",
         QByteArray("<Info><Table><Id>") + QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300) +
             "</Id></Table></Info>",
         "вложени на повече от"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TTransferInfo info;
        const QString path = write("bad.xml", c.content);
        // Caught by hand instead of with EXPECT_THROW because the message is examined as well.
        try {
            FillTranferArrayFromFile(path, info);
            ADD_FAILURE() << "read";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says))) << e.Message().toStdString();
        }
        // Unlike a bad entry, a document that is not well-formed leaves nothing behind: entry 1,
        // complete before the break, is not added either.
        EXPECT_EQ(info.Count(), 0);
    }
    TTransferInfo info;
    EXPECT_THROW(FillTranferArrayFromFile(dir + QStringLiteral("/none.xml"), info), Exception);
    // Larger than the bound: refused by its size, before it is read.
    QFile big(dir + QStringLiteral("/big.xml"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte above the bound, reached by setting the size instead of writing that much content.
    ASSERT_TRUE(big.resize(kTransferInfoMaxBytes + 1));
    big.close();
    EXPECT_THROW(FillTranferArrayFromFile(big.fileName(), info), Exception);
    // A FIFO nobody writes to would block a reader for ever: it is no regular file and is not opened.
    const QByteArray fifo = QFile::encodeName(dir + QStringLiteral("/fifo.xml"));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    EXPECT_THROW(FillTranferArrayFromFile(QString::fromUtf8(fifo), info), Exception);
    // The checksum of a table file follows the same rule. If either function opened the FIFO, the
    // test would hang here instead of failing.
    EXPECT_THROW(TransferFileCheckSum(QString::fromUtf8(fifo)), Exception);
    EXPECT_EQ(info.Count(), 0);
}

// What is written back keeps every entry as read: one without a checksum stays without one, texts with characters
// XML cannot carry are still a well-formed file, and an entry whose key such a character would change is refused
// while the old file stays.
TEST_F(TransferInfoTest, WritingBackKeepsEntriesWithoutChecksumAndWritesOnlyValidXml)
{
    const QString path = write("Info_K.xml",
                               "<Info><Table><Id>1</Id><FileName>a</FileName><CheckSum>9</CheckSum>"
                               "</Table><Table><Id>2</Id><FileName>b</FileName></Table></Info>");
    TTransferInfo info;
    ASSERT_TRUE(FillTranferArrayFromFile(path, info));
    ASSERT_EQ(info.Count(), 2);
    // The flag is what tells a missing checksum from a stored 0, since CheckSum reads 0 in both
    // cases.
    EXPECT_FALSE(info.Items[1].HasCheckSum);
    // Mixes characters that XML allows, such as the tab and the line end, with some it cannot
    // carry: two control characters and half of a surrogate pair.
    info.Items[0].Error = QStringLiteral("ред 1\r\nбайт \x01\x1f и\tтаб") + QChar(0xD800) + QStringLiteral(" <&>");
    info.Items[1].Status = 1;
    ASSERT_EQ(CreateTransferInfoFile(info, dir, QStringLiteral("Info_K.xml")), 0);
    const QByteArray text = read("Info_K.xml");
    // A plain XML parser judges the file, independently of the reading code. The loop also ends at
    // an error, so hasError has to be asked after it.
    QXmlStreamReader x(text);
    while (!x.atEnd()) x.readNext();
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString() << "\n" << text.toStdString();
    // Entry 2 had no checksum and must not get one by being written: a stored 0 would be read back
    // as a given value.
    EXPECT_EQ(text.count("<CheckSum>"), 1) << text.toStdString();
    TTransferInfo back;
    ASSERT_TRUE(FillTranferArrayFromFile(path, back));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items[0].CheckSum, 9);
    EXPECT_EQ(back.Items[0].Error, QStringLiteral("ред 1\r\nбайт \\x01\\x1f и\tтаб\\ud800 <&>"));
    EXPECT_EQ(back.Items[1].Id, QStringLiteral("2"));
    EXPECT_EQ(back.Items[1].Status, 1);
    EXPECT_FALSE(back.Items[1].HasCheckSum);

    TTransferInfo bad(&back);
    // An error text may be spelled out differently, but a changed FileName would point to another
    // file, so here the same kind of character makes the call fail.
    bad.Items[1].FileName = QStringLiteral("b\x02");
    TLogSpy log;
    EXPECT_EQ(CreateTransferInfoFile(bad, dir, QStringLiteral("Info_K.xml")), -1);
    EXPECT_EQ(log.lines.size(), 1);
    // Compared with the bytes read before the failed call, so neither a truncated nor a partly
    // written file would pass.
    EXPECT_EQ(read("Info_K.xml"), text) << "the old file stays";
}
}
