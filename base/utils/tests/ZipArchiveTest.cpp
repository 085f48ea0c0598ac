// The program's zip writer: archives read back by Python's zipfile (names, contents, a second file added to an
// existing archive), and the refusals for a missing file and an archive that cannot be written.
#include "base/utils/ZipArchive.h"

#include "platform/rtl/RtlException.h"
#include "testkit/TestFolder.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace ZipArchiveTestUnit {

// The file is closed when f goes out of scope, so the content is complete on disk before the
// caller packs it. A failed open ends only this helper.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// "name<TAB>sha256 of the contents" per entry, as Python's zipfile reads the archive (testzip checks every CRC).
QString readBack(const QString &archive)
{
    // Needs python3 on the search path. An unreadable archive or a wrong CRC raises an exception
    // in the script, which ends it with a non-zero exit code and its message on the error output.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile, hashlib\n"
                            "z = zipfile.ZipFile(sys.argv[1])\n"
                            "assert z.testzip() is None\n"
                            "for i in z.infolist():\n"
                            "    print(i.filename + '\\t' + hashlib.sha256(z.read(i)).hexdigest())\n"),
             archive});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// toHex gives lower-case digits just as hexdigest does, so the two can be compared as text.
QString sha(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

TEST(ZipArchiveTest, FilesAddedToANewAndThenAnExistingArchiveReadBackWhole)
{
    auto dir = MakeTestFolder(QStringLiteral("zip"));
    ASSERT_TRUE(dir->isValid());
    const QString root = dir->path() + u'/';
    // The byte c0 never occurs in valid UTF-8, and the lines end in CR LF, so treating the content
    // as text on the way would change its hash.
    const QByteArray text = QByteArray("BORR 12345\r\n") + QByteArray::fromHex("c0e1e2") + QByteArray("\r\n");
    QByteArray big;
    // Gives nearly 186,000 bytes of varied digits, the same on every run.
    for (int i = 0; i < 20000; ++i) big += QByteArray::number(i * 7919) + ' ';
    write(root + QStringLiteral("BORR_12345_24030500_W1251.txt"), text);
    write(root + QStringLiteral("отчет.txt"), big);
    const QString archive = root + QStringLiteral("out.zip");
    // Without an entry name the file is stored under its own name, without the folder. This first
    // call also creates the archive.
    ZipAddFile(archive, root + QStringLiteral("BORR_12345_24030500_W1251.txt"));
    EXPECT_EQ(readBack(archive), QStringLiteral("BORR_12345_24030500_W1251.txt\t%1\n").arg(sha(text)));
    // The backslash in the entry name is stored as a slash, the separator zip uses. The new entry
    // goes behind the first one, which must still read back unchanged.
    ZipAddFile(archive, root + QStringLiteral("отчет.txt"), QStringLiteral("папка\\отчет.txt"));
    EXPECT_EQ(readBack(archive),
              QStringLiteral("BORR_12345_24030500_W1251.txt\t%1\nпапка/отчет.txt\t%2\n").arg(sha(text), sha(big)));
}

TEST(ZipArchiveTest, AMissingFileOrAnUnwritableArchiveIsRefusedByName)
{
    auto dir = MakeTestFolder(QStringLiteral("zip"));
    ASSERT_TRUE(dir->isValid());
    const QString root = dir->path() + u'/';
    // FAIL returns from the test without throwing, so the handler below sees only what ZipAddFile
    // throws. The message has to name the file at fault: here the source, in the second attempt
    // the archive.
    try {
        ZipAddFile(root + QStringLiteral("a.zip"), root + QStringLiteral("missing.txt"));
        FAIL() << "a missing file was packed";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("missing.txt"))) << e.what();
    }
    // A refused source must not leave an empty archive behind.
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("a.zip")));
    write(root + QStringLiteral("x.txt"), "x");
    try {
        ZipAddFile(root + QStringLiteral("no/such/folder/a.zip"), root + QStringLiteral("x.txt"));
        FAIL() << "an archive in a missing folder was written";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("a.zip"))) << e.what();
    }
}

}   // namespace ZipArchiveTestUnit
