/*
 * Gives the client its system services on Linux: file versions, machine and user names, file
 * operations, child processes and background threads. Version queries look for a text block
 * embedded in the file and fall back to the built-in version for the running program. Command
 * lines pass through SplitCommandLine and ProgramAndArgs before QProcess gets them, so no shell
 * interprets them. Most file functions accept either folder separator and convert it with
 * LocalPath. Two overridable settings, the os-release path and the opener program, share one
 * mutex.
 */
#include "base/utils/CommonUtilsSystem.h"

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Forms.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <thread>

#ifndef CORVAN_CLIENT_VERSION
// The value for builds that do not define a version themselves.
#define CORVAN_CLIENT_VERSION "1.0.0.0"
#endif

namespace {

// Guards the two settings below, for which empty text means the default. Readers copy the value
// under the lock and work with the copy.
QMutex g_settingsLock;
QString g_osReleaseFile;
QString g_shellOpenProgram;

// Folder separators of both kinds become "/".
QString LocalPath(const QString &S)
{
    QString P = S;
    P.replace(u'\\', u'/');
    return P;
}

// The four numbers of a version text; missing or non-numeric parts are 0.
std::array<int, 4> VersionNumbers(const QString &S)
{
    std::array<int, 4> N{0, 0, 0, 0};
    const QStringList Items = S.split(u'.');
    // toInt gives 0 for text that is no number, so "2.5.x" becomes 2, 5, 0, 0. Parts after the
    // fourth are ignored.
    for (int i = 0; i < 4 && i < Items.size(); ++i) N[size_t(i)] = Items[i].trimmed().toInt();
    return N;
}

// The name=value lines of the file's version block; false when the file has none.
bool ReadVersionBlock(const QString &FileName, QMap<QString, QString> &Values)
{
    // The marker is put together here so that this library's own bytes never hold the whole block head.
    const QByteArray Marker = QByteArray("CORVAN-") + QByteArray("VERSIONINFO") + '\n';
    QFile F(LocalPath(FileName));
    if (!F.open(QIODevice::ReadOnly)) return false;
    const qint64 Size = F.size();
    QByteArray Bytes;
    // Mapping avoids loading a large binary into memory. An empty file cannot be mapped, and a
    // failed mapping falls back to reading the whole file.
    const uchar *Mapped = Size > 0 ? F.map(0, Size) : nullptr;
    // The view owns nothing: it points into the mapping or into Bytes, so F and Bytes must live as
    // long as it is used.
    QByteArrayView View;
    if (Mapped) {
        View = QByteArrayView(reinterpret_cast<const char *>(Mapped), Size);
    } else {
        Bytes = F.readAll();
        View = QByteArrayView(Bytes);
    }
    const qsizetype At = View.indexOf(QByteArrayView(Marker));
    if (At < 0) return false;
    qsizetype P = At + Marker.size();
    // Takes one line at a time until a blank line, a zero byte or the end of the file, since
    // binary data may follow the block.
    while (P < View.size()) {
        qsizetype E = P;
        while (E < View.size() && View[E] != '\n' && View[E] != '\0') ++E;
        // Trimming also removes the CR of a CR LF line end.
        const QString Line = QString::fromUtf8(View.sliced(P, E - P)).trimmed();
        if (Line.isEmpty()) break;
        const qsizetype Eq = Line.indexOf(u'=');
        // A line without "=", or with nothing before it, is skipped; a repeated name keeps its
        // last value.
        if (Eq > 0) Values.insert(Line.left(Eq).trimmed(), Line.mid(Eq + 1).trimmed());
        // A zero byte ends the block, but only after the line before it has been stored.
        if (E >= View.size() || View[E] == '\0') break;
        P = E + 1;
    }
    return true;
}

bool IsRunningProgram(const QString &FileName)
{
    const QString Canon = QFileInfo(LocalPath(FileName)).canonicalFilePath();
    // The canonical path of a file that does not exist is empty, and two empty paths would compare
    // as equal below.
    if (Canon.isEmpty()) return false;
    // Canonical paths have symbolic links resolved, so the program is also recognised when named
    // through a link.
    return Canon == QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() ||
        Canon == QFileInfo(ExecutablePath()).canonicalFilePath();
}

// The version text of the file, empty without version information; a block without a readable version raises
// the silent abort.
QString FileVersionText(const QString &FileName)
{
    QMap<QString, QString> Values;
    if (ReadVersionBlock(FileName, Values)) {
        // One to four groups of one to five digits, separated by dots.
        static const QRegularExpression Re(QStringLiteral("^\\d{1,5}(\\.\\d{1,5}){0,3}$"));
        const QString V = Values.value(QStringLiteral("FileVersion"));
        if (!Re.match(V).hasMatch()) Abort();
        // Five digits reach 99999, but GetFileVersion packs each number into 16 bits, so anything
        // above 65535 is refused.
        for (int N : VersionNumbers(V))
            if (N > 0xFFFF) Abort();
        return V;
    }
    if (IsRunningProgram(FileName)) return ClientBuildVersion();
    return QString();
}

QString MachineName()
{
    char Buf[256] = {};
    // One byte less than the buffer is offered; as the buffer starts zeroed, the name is
    // terminated even when it is cut short.
    if (gethostname(Buf, sizeof(Buf) - 1) != 0) return QString();
    return QString::fromLocal8Bit(Buf);
}

// Files of Dir (either separator) whose names match the wildcard Mask, letter case ignored.
QStringList MatchingFiles(const QString &Dir, const QString &Mask)
{
    QDir D(LocalPath(Dir));
    // QDir takes an empty path as the current folder, so Dir itself is tested for being empty.
    if (Dir.isEmpty() || !D.exists()) return {};
    D.setNameFilters({Mask});
    // Hidden files match too; folders never do.
    D.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList Result;
    for (const QString &Name : D.entryList()) Result << D.filePath(Name);
    return Result;
}

QString ProcessErrorText(QProcess &P)
{
    return P.errorString();
}

}   // namespace

// ---- versions and names ----

QString ClientBuildVersion()
{
    return QStringLiteral(CORVAN_CLIENT_VERSION);
}

uint32_t GetFileVersion(const QString &FileName, bool High)
{
    const QString V = FileVersionText(FileName);
    if (V.isEmpty()) return 0;
    const auto N = VersionNumbers(V);
    return High ? (uint32_t(N[0]) << 16) | uint32_t(N[1]) : (uint32_t(N[2]) << 16) | uint32_t(N[3]);
}

QString GetFileVersionDetailed(const QString &FileName, int &Major, int &Minor, int &Release, int &Build)
{
    const uint32_t Hi = GetFileVersion(FileName, true);
    const uint32_t Lo = GetFileVersion(FileName, false);
    Major = int(Hi / 65536);
    Minor = int(Hi % 65536);
    Release = int(Lo / 65536);
    Build = int(Lo % 65536);
    return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
}

// Returns any entry of the version block as written, without the format check that GetFileVersion
// applies. For the running program without a block, only "FileVersion" has an answer.
QString GetFileInternalName(const QString &FileName, const QString &ValueName)
{
    QMap<QString, QString> Values;
    if (!ReadVersionBlock(FileName, Values)) {
        if (IsRunningProgram(FileName) && ValueName == QLatin1String("FileVersion")) return ClientBuildVersion();
        return QString();
    }
    return Values.value(ValueName);
}

// Compares numbers, not text, and returns the first difference: "1.10" against "1.9" gives 10 - 9
// = 1. Callers should rely on the sign only.
int CompareVersions(const QString &A, const QString &B, int Parts)
{
    const auto NA = VersionNumbers(A);
    const auto NB = VersionNumbers(B);
    // Parts outside 1 to 4 are moved to the nearest end, so 0 still compares the first number.
    const int Count = std::clamp(Parts, 1, 4);
    for (int i = 0; i < Count; ++i)
        if (NA[size_t(i)] != NB[size_t(i)]) return NA[size_t(i)] - NB[size_t(i)];
    return 0;
}

void SetOsReleaseFile(const QString &FileName)
{
    QMutexLocker L(&g_settingsLock);
    g_osReleaseFile = FileName;
}

// Takes the system's name from the os-release file, preferring PRETTY_NAME to NAME. An unreadable
// file gives empty text.
QString GetWindowsVersion()
{
    QString FileName;
    {
        QMutexLocker L(&g_settingsLock);
        FileName = g_osReleaseFile.isEmpty() ? QStringLiteral("/etc/os-release") : g_osReleaseFile;
    }
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    QString Pretty, Name;
    for (const QString &Raw : QString::fromUtf8(F.readAll()).split(u'\n')) {
        const QString Line = Raw.trimmed();
        const qsizetype Eq = Line.indexOf(u'=');
        if (Eq <= 0) continue;
        QString Value = Line.mid(Eq + 1).trimmed();
        // Quotes are removed only as a matching pair; the length test keeps a lone quote from
        // counting as both.
        if (Value.size() >= 2 && (Value.front() == u'"' || Value.front() == u'\'') && Value.back() == Value.front())
            Value = Value.mid(1, Value.size() - 2);
        Value.replace(QLatin1String("\\\""), QLatin1String("\"")).replace(QLatin1String("\\\\"), QLatin1String("\\"));
        const QString Key = Line.left(Eq);
        if (Key == QLatin1String("PRETTY_NAME"))
            Pretty = Value;
        else if (Key == QLatin1String("NAME"))
            Name = Value;
    }
    return Pretty.isEmpty() ? Name : Pretty;
}

QString GetComputerNetName()
{
    return MachineName();
}

QString IPGetComputerName()
{
    const QString N = MachineName();
    return N.isEmpty() ? QStringLiteral("(unknown)") : N;
}

// The machine name with a colon behind it; when the name is unknown the result is empty, not a
// lone colon.
QString GetHostName()
{
    const QString N = MachineName();
    return N.isEmpty() ? QString() : N + u':';
}

QString RemoveHostNameFromPath(const QString &Path)
{
    // A drive path has a colon of its own, so one colon does not prove there is a host. With three
    // items, as in host:C:/data, everything up to the first colon goes and C:/data remains.
    if (GetItemsCountInList(Path, QStringLiteral(":")) >= 3) return Path.mid(Path.indexOf(u':') + 1);
    return Path;
}

QString GetUserFromWindows()
{
    // sysconf may answer -1 for "no fixed limit"; 16384 bytes are used then.
    long Size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> Buf(size_t(Size > 0 ? Size : 16384));
    passwd Pw{};
    passwd *Found = nullptr;
    // getpwuid_r also returns 0 when there is no such user and leaves Found null, so both are
    // tested. The name lies inside Buf and is copied into a QString before Buf goes away.
    if (getpwuid_r(geteuid(), &Pw, Buf.data(), Buf.size(), &Found) == 0 && Found && Found->pw_name && *Found->pw_name)
        return QString::fromLocal8Bit(Found->pw_name).left(255);
    // The environment is only the second choice, for a user without an entry in the password
    // database.
    const QString Env = qEnvironmentVariable("USER");
    return Env.isEmpty() ? QStringLiteral("Unknown") : Env.left(255);
}

// The resident memory of this process in bytes, or -1 when it cannot be read.
int64_t GetCurrentProccessMemoryUsage()
{
    QFile F(QStringLiteral("/proc/self/statm"));
    if (!F.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> Items = F.readAll().simplified().split(' ');
    if (Items.size() < 2) return -1;
    bool Ok = false;
    // The second number of statm counts resident pages: 2500 pages of 4096 bytes make 10240000
    // bytes.
    const qint64 Pages = Items[1].toLongLong(&Ok);
    if (!Ok) return -1;
    return Pages * sysconf(_SC_PAGESIZE);
}

// ---- files ----

bool CheckFileExists(const QString &Name)
{
    // A folder counts as existing too.
    return !Name.isEmpty() && QFileInfo::exists(LocalPath(Name));
}

QString GetShortFilePath(const QString &FileName)
{
    // Linux has no short form of a path, so the name comes back unchanged.
    return FileName;
}

// Never doubles an ending that is already there; an empty S gives Ch alone.
QString EndWithDirSlash(const QString &S, QChar Ch)
{
    return S.endsWith(Ch) ? S : S + Ch;
}

// Returns 0 once the matching files have been gone through, whatever QFile::remove answered for
// each, and -1 only after an exception, which is logged.
int DeleteFilesWithExt(const QString &Dir, const QString &Ext)
{
    try {
        for (const QString &F : MatchingFiles(EndWithDirSlash(Dir, u'/'), QStringLiteral("*.") + Ext))
            QFile::remove(GetShortFilePath(F));
        return 0;
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("CommonUtils.DeleteAllFiles"));
        return -1;
    }
}

void DeleteFilesInDirectory(const QString &Dir, const QString &Mask)
{
    // Only files directly in the folder are removed; subfolders and their contents stay.
    for (const QString &F : MatchingFiles(EndWithDirSlash(LocalPath(Dir), u'/'), Mask)) QFile::remove(F);
}

bool GetTextFromFile(const QString &FileName, QString &Text)
{
    QFile F(LocalPath(FileName));
    if (!F.open(QIODevice::ReadOnly)) return false;
    const QByteArray Bytes = F.readAll();
    // An empty file is reported like an unreadable one, and Text keeps its old contents in both
    // cases.
    if (Bytes.isEmpty()) return false;
    // Latin-1 maps each byte to one character, so no byte is lost or merged, whatever the real
    // encoding.
    Text = QString::fromLatin1(Bytes);
    return true;
}

// Unlike GetTextFromFile, decodes the bytes through DecodeText and rebuilds the text line by line,
// so every line, the last one too, ends in CR LF.
QString GetTextFromFileXE(const QString &FileName)
{
    QFile F(LocalPath(FileName));
    if (!F.exists() || !F.open(QIODevice::ReadOnly)) return QString();
    TStringList Lines;
    Lines.SetText(DecodeText(F.readAll()));
    QString Result;
    for (int i = 0; i < Lines.Count(); ++i) Result += Lines[i] + QStringLiteral("\r\n");
    return Result;
}

namespace {

// Copies a file, or a folder with all its contents by calling itself. The first failure stops it,
// and what was copied before stays in place.
bool CopyEntry(const QString &From, const QString &To)
{
    const QFileInfo Fi(From);
    if (!Fi.isDir()) {
        // QFile::copy does not overwrite, so an existing target has to go first.
        if (QFileInfo::exists(To)) QFile::remove(To);
        return QFile::copy(From, To);
    }
    // mkpath also succeeds for a folder that is already there, so the contents are merged into it.
    if (!QDir().mkpath(To)) return false;
    QDir D(From);
    for (const QFileInfo &E : D.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!CopyEntry(E.filePath(), To + u'/' + E.fileName())) return false;
    return true;
}

bool RemoveEntry(const QString &Path)
{
    const QFileInfo Fi(Path);
    // A link to a folder is removed as a link; going into it would delete the files of the folder
    // it points to.
    if (Fi.isDir() && !Fi.isSymLink()) return QDir(Path).removeRecursively();
    return QFile::remove(Path);
}

// To of a copy or move into an existing folder is that folder plus the source's name.
QString TargetFor(const QString &Source, const QString &To)
{
    return QFileInfo(To).isDir() ? To + u'/' + QFileInfo(Source).fileName() : To;
}

}   // namespace

// From and To may each hold several paths separated by characters of code 0. Returns 0 on success,
// 0x57 for unusable arguments, 2 when a source is missing and 5 when an operation fails.
int ShellFileOperation(const QString &From, const QString &To, int Func)
{
    QStringList Sources, Targets;
    for (const QString &S : From.split(QChar(0), Qt::SkipEmptyParts)) Sources << LocalPath(S);
    for (const QString &S : To.split(QChar(0), Qt::SkipEmptyParts)) Targets << LocalPath(S);
    if (Sources.isEmpty() || Func < FO_MOVE || Func > FO_RENAME) return 0x57;
    // Deleting is the only operation that needs no target.
    if (Func != FO_DELETE && Targets.isEmpty()) return 0x57;
    // All sources are checked before the first one is touched. A link whose target is gone still
    // counts as present, since it can be moved or deleted.
    for (const QString &S : Sources)
        if (!QFileInfo::exists(S) && !QFileInfo(S).isSymLink()) return 2;
    for (int i = 0; i < Sources.size(); ++i) {
        const QString &S = Sources[i];
        // With as many targets as sources they pair up by position; otherwise every source goes to
        // the first target. Three files and one folder thus all land in that folder.
        const QString T =
            Targets.isEmpty() ? QString() : TargetFor(S, Targets.size() == Sources.size() ? Targets[i] : Targets[0]);
        bool Ok = false;
        switch (Func) {
        case FO_DELETE:
            Ok = RemoveEntry(S);
            break;
        case FO_COPY:
            Ok = CopyEntry(S, T);
            break;
        case FO_RENAME:
        case FO_MOVE:
            // A rename can fail, for example when the target exists or a folder would cross file
            // systems; then the source is copied and removed only if the copy succeeded.
            Ok = QFile::rename(S, T) || (CopyEntry(S, T) && RemoveEntry(S));
            break;
        }
        // Stops at the first failure without undoing the sources already handled.
        if (!Ok) return 5;
    }
    return 0;
}

// Returns the part before the first slash, or the part after a double slash: "srv/a" and "//srv/a"
// both give "srv". Text without a slash is returned whole.
QString ExtractIPHostName(const QString &S)
{
    try {
        const qsizetype First = S.indexOf(u'/');
        if (First < 0) return S;
        // A second slash right after the first means the host follows the pair, and anything
        // before it is dropped. For "//srv/a" the host starts at 2 and ends before the slash at 5.
        if (First + 1 < S.size() && S.at(First + 1) == u'/') {
            const qsizetype Start = First + 2;
            const qsizetype Next = S.indexOf(u'/', Start);
            return Next < 0 ? S.mid(Start) : S.mid(Start, Next - Start);
        }
        return S.left(First);
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("ExtractIPFileName"));
        return QString();
    }
}

// What follows the host, file name included: "srv/a/b.txt" gives "a/b.txt". Text that is only a
// host gives empty text, and one without a recognisable host, such as "/a", comes back unchanged.
QString ExtractIPDir(const QString &S)
{
    const QString Host = ExtractIPHostName(S);
    const qsizetype At = Host.isEmpty() ? -1 : S.indexOf(Host);
    if (At < 0) return S;
    const qsizetype After = At + Host.size();
    if (After >= S.size()) return QString();
    return S.mid(S.at(After) == u'/' ? After + 1 : After);
}

// Text that ends in a slash gives an empty name.
QString ExtractIPFileName(const QString &S)
{
    const qsizetype Last = S.lastIndexOf(u'/');
    return Last < 0 ? S : S.mid(Last + 1);
}

// ---- processes ----

QStringList SplitCommandLine(const QString &CmdLine)
{
    // Blanks separate arguments outside quotes, and a doubled quote inside quotes stands for one:
    // "a ""b"" c" d gives the two arguments a "b" c and d. Backslashes are ordinary characters,
    // and an unclosed quote runs to the end.
    QStringList Args;
    QString Cur;
    bool InQuotes = false, HasArg = false;
    for (qsizetype i = 0; i < CmdLine.size(); ++i) {
        const QChar C = CmdLine.at(i);
        if (C == u'"') {
            if (InQuotes && i + 1 < CmdLine.size() && CmdLine.at(i + 1) == u'"') {
                Cur += u'"';
                ++i;
            } else {
                InQuotes = !InQuotes;
            }
            // Set even when nothing stands between the quotes, so "" gives an empty argument
            // instead of vanishing.
            HasArg = true;
        } else if (!InQuotes && C.isSpace()) {
            if (HasArg) Args << Cur;
            Cur.clear();
            HasArg = false;
        } else {
            Cur += C;
            HasArg = true;
        }
    }
    // The last argument usually has no blank after it to close it.
    if (HasArg) Args << Cur;
    return Args;
}

namespace {

// Program and arguments for AppName and CmdLine; empty program when none is named.
std::pair<QString, QStringList> ProgramAndArgs(const QString &AppName, const QString &CmdLine)
{
    // CmdLine may repeat the program as its first item. With AppName "/opt/x/tool" and CmdLine
    // "tool -v", the file names match, the first item is dropped and only "-v" is passed on.
    QStringList Args = SplitCommandLine(CmdLine);
    QString Program = AppName.trimmed();
    if (Program.isEmpty()) {
        // Without AppName the first item of the command line is the program.
        if (!Args.isEmpty()) Program = Args.takeFirst();
    } else if (!Args.isEmpty() &&
               (Args.first() == Program || QFileInfo(Args.first()).fileName() == QFileInfo(Program).fileName())) {
        Args.removeFirst();
    }
    return {LocalPath(Program), Args};
}

void ReportProcessError(const QString &Msg)
{
    TELException(Msg, QStringLiteral("ExecuteNewProcess"));
    MessageDlgCustom(Msg, mtError, MsgButtons({mbOK}), 0, mbOK, false);
}

}   // namespace

// Starts a program and, with Wait, blocks until it has ended. Without Wait, true means only that
// it was started. Failures are logged and shown to the user.
bool ExecuteProcess(const QString &AppName, const QString &CmdLine, const QString &Dir, uint16_t ShowWindow, bool Wait)
{
    Q_UNUSED(ShowWindow);
    const auto [Program, Args] = ProgramAndArgs(AppName, CmdLine);
    const QString WorkDir = LocalPath(Dir);
    // A detached process is independent of P and may outlive this program.
    if (!Wait) {
        QProcess P;
        P.setProgram(Program);
        P.setArguments(Args);
        if (!WorkDir.isEmpty()) P.setWorkingDirectory(WorkDir);
        if (Program.isEmpty() || !P.startDetached()) {
            ReportProcessError(QStringLiteral("Грешка при създаване на процес"));
            return false;
        }
        return true;
    }
    QProcess P;
    P.setProgram(Program);
    P.setArguments(Args);
    // The child's output goes straight to this program's own output, so nothing has to be read or
    // buffered here.
    P.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!WorkDir.isEmpty()) P.setWorkingDirectory(WorkDir);
    if (!Program.isEmpty()) P.start();
    // -1 means no time limit; the calling thread handles no window messages while it waits.
    if (Program.isEmpty() || !P.waitForStarted(-1)) {
        ReportProcessError(QStringLiteral("Грешка при създаване на процес"));
        return false;
    }
    // waitForFinished also returns false for a process that has already ended, so the state
    // decides whether this is an error.
    if (!P.waitForFinished(-1) && P.state() != QProcess::NotRunning) {
        ReportProcessError(QStringLiteral("Грешка при приключване на процес!\r\nКод на грешката: [%1]\r\n"
                                          "Приложение: [%2]\r\nПараметри: [%3]\r\nДиректория: [%4]")
                               .arg(int(P.error()))
                               .arg(AppName, CmdLine, Dir));
        return false;
    }
    // The exit code is not examined: a program that ended with an error code gives true as well.
    return true;
}

// Runs a command, collects its output while keeping the windows responsive, and stops it when it
// takes too long. False means that it could not be started or an exception was raised.
bool ExecuteCMDCommand(const QString &Command, TCMDCommandResult &Result, const QString &Dir)
{
    // Everything is reset first, so an early return does not leave the output of a previous
    // command in Result. Both line lists are optional.
    Result.HasErrors = false;
    Result.HasMessages = false;
    Result.CMDCommand = Command;
    if (Result.ErrorLines) Result.ErrorLines->Clear();
    if (Result.MessageLines) Result.MessageLines->Clear();
    try {
        const auto [Program, Args] = ProgramAndArgs(QString(), Command);
        if (Program.isEmpty()) return false;
        QProcess P;
        P.setProgram(Program);
        P.setArguments(Args);
        if (!Dir.isEmpty()) P.setWorkingDirectory(LocalPath(Dir));
        P.start();
        if (!P.waitForStarted(5000)) return false;
        // At most 1 MiB of each stream is kept. The rest is still read and dropped, so it does not
        // pile up inside QProcess.
        constexpr qint64 Limit = 1024 * 1024;
        QByteArray Out, Err;
        auto Collect = [&] {
            const QByteArray O = P.readAllStandardOutput();
            const QByteArray E = P.readAllStandardError();
            // With 1048000 bytes held, a chunk of 4096 contributes only its first 576.
            Out += O.left(std::max<qint64>(0, Limit - Out.size()));
            Err += E.left(std::max<qint64>(0, Limit - Err.size()));
        };
        // 151 rounds of up to 100 ms give the command about 15 seconds, plus whatever the message
        // handling takes.
        for (int Round = 0; Round < 151 && P.state() != QProcess::NotRunning; ++Round) {
            P.waitForFinished(100);
            Collect();
            // Other event handlers can run here, before this function has returned, so Result and
            // its lists must stay alive meanwhile.
            if (TApplication *App = Application()) App->ProcessMessages();
        }
        // A command that ended before the first round skips the loop, and its output is fetched
        // only here.
        Collect();
        if (P.state() != QProcess::NotRunning) {
            // Still running after the time given to it: it is our own child, stop it.
            P.kill();
            // Gives the killed child up to two seconds to end before P is destroyed.
            P.waitForFinished(2000);
        }
        if (!Out.isEmpty()) {
            Result.HasMessages = true;
            if (Result.MessageLines) Result.MessageLines->SetText(QString::fromLocal8Bit(Out));
        }
        if (!Err.isEmpty()) {
            // Means that something was written to the error stream; the exit code plays no part.
            Result.HasErrors = true;
            if (Result.ErrorLines) Result.ErrorLines->SetText(QString::fromLocal8Bit(Err));
        }
        // Also reached when the command had to be stopped; the output gathered until then is kept.
        return true;
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("CommonUtils.ExecuteCMDCommand"));
        return false;
    }
}

// Starts the command detached and does not wait. Problems are only logged, with no message box and
// no result for the caller.
void ExecuteShellCommand(const QString &Cmd, bool Hide)
{
    Q_UNUSED(Hide);
    // Exactly 260 characters still pass. A longer command is not run, and only its first 80
    // characters go to the log.
    if (Cmd.size() > 260) {
        TELException(QStringLiteral("Командата е по-дълга от 260 знака и не е изпълнена: %1").arg(Cmd.left(80)),
                     QStringLiteral("CommonUtils.ExecuteShellCommand"));
        return;
    }
    const auto [Program, Args] = ProgramAndArgs(QString(), Cmd);
    if (Program.isEmpty() || !QProcess::startDetached(Program, Args)) {
        TELException(QStringLiteral("Командата не може да бъде изпълнена: %1").arg(Cmd),
                     QStringLiteral("CommonUtils.ExecuteShellCommand"));
    }
}

// Empty text brings back the default, xdg-open.
void SetShellOpenProgram(const QString &Program)
{
    QMutexLocker L(&g_settingsLock);
    g_shellOpenProgram = Program;
}

// Opens the file with the opener program and shows a message when that program cannot start,
// crashes or returns a code other than 0.
void ShellExecute_AndWait(const QString &FileName)
{
    QString Opener;
    {
        QMutexLocker L(&g_settingsLock);
        Opener = g_shellOpenProgram.isEmpty() ? QStringLiteral("xdg-open") : g_shellOpenProgram;
    }
    QProcess P;
    P.setProgram(Opener);
    P.setArguments({LocalPath(FileName)});
    // Only standard output is passed through; the error stream stays readable for the message
    // below.
    P.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    P.start();
    if (!P.waitForStarted(5000)) {
        MessageDlgCustom(QStringLiteral("Файлът „%1“ не може да бъде отворен: %2").arg(FileName, ProcessErrorText(P)),
                         mtError, MsgButtons({mbOK}), 0, mbOK, false);
        return;
    }
    while (!P.waitForFinished(50))
        if (TApplication *App = Application()) App->ProcessMessages();
    // The exit code means something only after a normal exit, so the status is tested first.
    if (P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        QString Why = QString::fromLocal8Bit(P.readAllStandardError()).trimmed();
        // An opener that failed silently is reported by its exit code.
        if (Why.isEmpty()) Why = QStringLiteral("код %1").arg(P.exitCode());
        MessageDlgCustom(QStringLiteral("Файлът „%1“ не може да бъде отворен: %2").arg(FileName, Why), mtError,
                         MsgButtons({mbOK}), 0, mbOK, false);
    }
}

// ---- threads ----

void TCommonThread::Start()
{
    // The thread is detached, so nobody can wait for it. The object deletes itself at the end of
    // Execute, so it must be created with new, and the caller must not use the pointer after
    // Start.
    std::thread([this] { Execute(); }).detach();
}

// The body of the thread: lowers its own priority, runs infunc, logs whatever it throws and frees
// the object.
void TCommonThread::Execute()
{
    sched_param Param{};
    // SCHED_IDLE accepts only priority 0. The result of the call is not checked; on failure the
    // work simply runs at normal priority.
    Param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &Param);
    // An exception that left the thread function would terminate the whole program, so every kind
    // is caught and logged.
    try {
        if (infunc) infunc();
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TCommonThread.Execute"));
    } catch (...) {
        TELException(QStringLiteral("Неизвестна грешка"), QStringLiteral("TCommonThread.Execute"));
    }
    // Must stay the last statement, as no member may be touched after it.
    delete this;
}
