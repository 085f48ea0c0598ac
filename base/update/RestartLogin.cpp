/*
 * Hands a login from one process to the next through a short-lived text file of "key=value" lines.
 * Writing and reading share one key table and one field lookup, so both sides agree on names and
 * order. The writer returns a path only once the whole text is written and closed. The reader
 * takes the bytes, removes the file if this user owns it, and only then refuses or parses it.
 */
#include "base/update/RestartLogin.h"

#include "platform/rtl/RtlException.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Index i must mean the same value here and in field(): 3 is "Object" and BGId. A new entry
// changes both arrays and the limit of 5 in both loops.
const char *const kKeys[] = {"User", "Password", "Company", "Object", "Language"};

QString *field(TRestartLogin &L, int i)
{
    QString *const Fields[] = {&L.UserName, &L.Password, &L.CompanyID, &L.BGId, &L.LanguageId};
    return Fields[i];
}
}   // namespace

QString LoginFileSwitch()
{
    return QStringLiteral("--login-file");
}

QString WriteRestartLoginFile(const TRestartLogin &Login, const QString &Folder)
{
    QString Dir = Folder;
    if (Dir.isEmpty()) Dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Dir.isEmpty()) Dir = QDir::tempPath();
    const QString Path =
        QDir(Dir).filePath(QStringLiteral("corvan-login-") + QUuid::createUuid().toString(QUuid::Id128) + ".txt");
    QByteArray Text;
    TRestartLogin Copy = Login;
    for (int i = 0; i < 5; ++i) {
        const QString Value = *field(Copy, i);
        // A line break would split the value into a second line, which the reader could take as
        // another key. The check runs before the file exists, so raising leaves nothing behind.
        if (Value.contains(u'\n') || Value.contains(u'\r'))
            throw Exception(QStringLiteral("Данните за вход не могат да бъдат записани."));
        Text += QByteArray(kKeys[i]) + '=' + Value.toUtf8() + '\n';
    }
    const QByteArray Name = QFile::encodeName(Path);
    const int Fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0) throw Exception(QStringLiteral("Файлът за вход „%1“ не може да бъде създаден.").arg(Path));
    // The umask may have taken bits off the mode given to open; this sets exactly 0600.
    bool Ok = ::fchmod(Fd, 0600) == 0;
    for (qsizetype Done = 0; Ok && Done < Text.size();) {
        const ssize_t N = ::write(Fd, Text.constData() + Done, size_t(Text.size() - Done));
        if (N <= 0)
            Ok = false;
        else
            Done += N;
    }
    if (::close(Fd) != 0) Ok = false;
    if (!Ok) {
        ::unlink(Name.constData());
        throw Exception(QStringLiteral("Файлът за вход „%1“ не може да бъде записан.").arg(Path));
    }
    return Path;
}

TRestartLogin ReadRestartLoginFile(const QString &FileName)
{
    const QByteArray Name = QFile::encodeName(FileName);
    const int Fd = ::open(Name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) throw Exception(QStringLiteral("Файлът за вход „%1“ не може да бъде прочетен.").arg(FileName));
    struct stat St {};
    const bool Stat = ::fstat(Fd, &St) == 0;
    const bool Own = Stat && St.st_uid == ::getuid();
    QByteArray Text;
    // Tested on the open descriptor, so the file checked is the one read. Mode 0640 & 077 leaves
    // 040 and is refused; 0600 leaves 0.
    if (Stat && Own && S_ISREG(St.st_mode) && (St.st_mode & 077) == 0) {
        char Buf[4096];
        for (ssize_t N; (N = ::read(Fd, Buf, sizeof Buf)) > 0 && Text.size() < 65536;) Text.append(Buf, N);
    }
    ::close(Fd);
    // Read once: the file goes whether it was accepted or not (another user's file is left alone).
    if (Own) ::unlink(Name.constData());
    if (!Stat || !Own || !S_ISREG(St.st_mode) || (St.st_mode & 077) != 0)
        throw Exception(QStringLiteral("Файлът за вход „%1“ е отказан: той трябва да е обикновен файл на "
                                       "потребителя, недостъпен за другите.")
                            .arg(FileName));
    TRestartLogin L;
    for (const QByteArray &Line : Text.split('\n')) {
        const qsizetype Eq = Line.indexOf('=');
        // Skips the empty piece after the last line break. The first "=" splits, so "Password=a=b"
        // gives "a=b".
        if (Eq <= 0) continue;
        const QByteArray Key = Line.left(Eq);
        for (int i = 0; i < 5; ++i)
            if (Key == kKeys[i]) *field(L, i) = QString::fromUtf8(Line.mid(Eq + 1));
    }
    return L;
}
