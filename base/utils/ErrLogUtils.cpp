/*
 * Appends error reports and import results to dated text files, each family of logs kept in one
 * static state object with its own mutex. A TELException or CreateException goes through LogError
 * and writeLogLocked to LogFileHandle, which encodes, writes and flushes; TImportException reaches
 * the import files through ImportLogError. InitLog or ImportInitLog must run first, since until
 * then these writers return -1, and the matching close routine brings that state back. QMutex is
 * not recursive, so helpers ending in Locked expect the lock to be held already.
 */
#include "base/utils/ErrLogUtils.h"

#include "platform/rtl/CodePages.h"
#include "base/utils/CommonUtilsIni.h"
#include "platform/rtl/StringList.h"
#include "base/utils/uCorvanUtilsIni.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <climits>
#include <memory>

namespace {

// The files are opened without QIODevice::Text, so line ends reach the disk exactly as given here.
const QString kCRLF = QStringLiteral("\r\n");

// One text file of the logs, kept open for appending.
struct LogFileHandle {
    std::unique_ptr<QFile> file;

    bool isOpen() const { return file && file->isOpen(); }
    void close()
    {
        if (file) file->close();
        file.reset();
    }
    // Opens Name for appending when it exists (when that fails it is deleted and created anew if RecreateOnFail),
    // else creates it empty. Returns true when the file is open.
    bool open(const QString &name, bool recreateOnFail)
    {
        close();
        file = std::make_unique<QFile>(name);
        if (QFileInfo::exists(name)) {
            if (file->open(QIODevice::WriteOnly | QIODevice::Append)) return true;
            if (!recreateOnFail) return false;
            QFile::remove(name);
        }
        return file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // Writes Text and a final CR LF in the ANSI code page and flushes. False when the write failed.
    bool writeLine(const QString &text)
    {
        if (!isOpen()) return false;
        const QByteArray bytes = StringToWin1251(text + kCRLF);
        // The count is compared in encoded bytes, not in characters of the text. The flush hands
        // QFile's buffer to the system, so the entry outlives a crash of the program.
        if (file->write(bytes) != bytes.size()) return false;
        return file->flush();
    }
    // Closes the file and deletes it when it holds nothing.
    void closeAndDropEmpty(const QString &name)
    {
        // Closing comes first: it writes out buffered bytes, so the size read below is the final
        // one.
        close();
        if (!name.isEmpty()) {
            QFileInfo fi(name);
            if (fi.exists() && fi.isFile() && fi.size() == 0) QFile::remove(name);
        }
    }
};

// Read and changed only while mutex is held. The two flags are independent: when InitLog could not
// open the file, csExists is true and opened false, and entries are dropped while LogError returns
// 0.
struct ErrorLogState {
    QMutex mutex;   // the log's lock ("CS"); csExists tells whether the lock is in force
    bool csExists = false;
    QString fileName;
    LogFileHandle file;
    bool opened = false;
};

struct ImportLogState {
    QMutex mutex;   // "ImportCS"
    bool csExists = false;
    QString errorFileName;
    LogFileHandle errorFile;
    bool errorOpened = false;
    QString infoFileName;
    LogFileHandle infoFile;
    bool infoOpened = false;
};

// Built on the first call, so the static constructor in ErrLogUnit finds it ready whatever the
// order of initialization. As it is complete before that constructor ends, it is destroyed only
// after the destructor that calls CloseLog.
ErrorLogState &errorLog()
{
    static ErrorLogState s;
    return s;
}

ImportLogState &importLog()
{
    static ImportLogState s;
    return s;
}

struct Hooks {
    QMutex mutex;
    TWriteToLogHook writeToLog;
};

Hooks &hooks()
{
    static Hooks h;
    return h;
}

// Time stamps and day names come from the run-time clock (Now), which tests can fix.
QString stamp(TDateTime t)
{
    return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), t);
}
QString dayName(TDateTime t)
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), t);
}

// Needs s.mutex held. A log that is not open counts as success, which is why LogError then gives 0
// and not -2. The text from LogError already ends in CR LF and writeLine adds another, which makes
// the empty line between entries.
bool writeLogLocked(ErrorLogState &s, const QString &S)
{
    if (!s.opened) return true;
    return s.file.writeLine(QLatin1Char('[') + stamp(Now()) + QStringLiteral("] [Error] ") + kCRLF + S);
}

void createLogLocked(ErrorLogState &s)
{
    s.opened = false;
    try {
        if (!s.fileName.isEmpty()) s.opened = s.file.open(s.fileName, true);
    } catch (...) {
        s.opened = false;
    }
}

}   // namespace

// ---------------------------------------------------------------------------------------------------------------

TELException::TELException(const QString &Msg, const QString &PrcName) : Exception(Msg)
{
    FErrorCode = 0;
    ProcName = PrcName;
    LogError(Message(), ProcName, ErrorCode(), OperDesc, Desc);
    // The hook is copied under its lock and called after the release, so it may itself call
    // SetWriteToLogHook without blocking. The entry is already written, so a failing hook cannot
    // lose it.
    TWriteToLogHook hook;
    {
        QMutexLocker lock(&hooks().mutex);
        hook = hooks().writeToLog;
    }
    if (hook) {
        try {
            hook(Msg);
        } catch (...) {
            // The main window's test log is a convenience; a failure there must not turn the report into a crash.
        }
    }
}

TELException::TELException(int ErrCode, const QString &PrcName) : Exception(QString())
{
    FErrorCode = ErrCode;
    ProcName = PrcName;
    LogError(Message(), ProcName, ErrorCode(), OperDesc, Desc);
}

void SetWriteToLogHook(TWriteToLogHook Hook)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().writeToLog = std::move(Hook);
}

TImportException::TImportException(const QString &Msg, const QString &PrcName) : Exception(QString())
{
    ImportLogError(Msg, PrcName);
}

// ---- error log ----

void InitLog()
{
    // The lock is taken only for the last step, because SetLogFileName and CreateLog take it
    // themselves. On the first start csExists is still false during both, so an error reported
    // meanwhile gets -1 from LogError.
    SetLogFileName();
    CreateLog();
    ErrorLogState &s = errorLog();
    QMutexLocker lock(&s.mutex);
    s.csExists = true;
}

void SetLogFileName()
{
    try {
        InitCorvanIniSettings();
    } catch (...) {}
    // The day is fixed here, so a program running past midnight goes on writing to the file of the
    // day it started.
    const QString day = dayName(Now()) + QStringLiteral(".LOG");
    QString folder;
    try {
        // Worked out before the lock is taken: if one of these calls reported an error, LogError
        // would wait for a mutex its own thread holds.
        folder = GetInitialDir() + ExecutableBaseName() + QStringLiteral("Log/");
        if (!QDir().mkpath(folder)) folder.clear();
    } catch (...) {
        folder.clear();
    }
    if (folder.isEmpty()) folder = GetTempDirectory();
    ErrorLogState &s = errorLog();
    QMutexLocker lock(&s.mutex);
    s.fileName = folder + day;
}

void CreateLog()
{
    ErrorLogState &s = errorLog();
    QMutexLocker lock(&s.mutex);
    createLogLocked(s);
}

void CloseLog()
{
    ErrorLogState &s = errorLog();
    QMutexLocker lock(&s.mutex);
    try {
        s.file.closeAndDropEmpty(s.fileName);
    } catch (...) {}
    // The file name is kept, so LogFileName still answers after closing, while LogError returns -1
    // until the next InitLog.
    s.opened = false;
    s.csExists = false;
}

void WriteLog(const QString &S)
{
    ErrorLogState &s = errorLog();
    QMutexLocker lock(&s.mutex);
    try {
        writeLogLocked(s, S);
    } catch (...) {}
}

int LogError(const QString &Msg, const QString &ProcName, int ErrorCode, const QString &OperDesc, const QString &Desc)
{
    ErrorLogState &s = errorLog();
    QMutexLocker lock(&s.mutex);
    if (!s.csExists) return -1;
    try {
        const QString text = QStringLiteral("[Грешка]: ") + Msg + kCRLF + QStringLiteral("[Процедура]: ") + ProcName +
            kCRLF + QStringLiteral("[Код на грешка]: ") + QString::number(ErrorCode) + kCRLF +
            QStringLiteral("[Операция]: ") + OperDesc + kCRLF + QStringLiteral("[Описание]: ") + Desc + kCRLF;
        // Calls writeLogLocked directly, because WriteLog would lock the same mutex again.
        return writeLogLocked(s, text) ? 0 : -2;
    } catch (...) {
        return -2;
    }
}

int GetFileSize(const QString &FileName)
{
    try {
        const QFileInfo fi(FileName);
        QString path;
        if (FileName.contains(u'*') || FileName.contains(u'?')) {
            // A pattern stands for its first match by name: "*.LOG" over b.LOG and a.LOG gives the
            // size of a.LOG.
            const QDir dir = fi.dir();
            const QStringList found = dir.entryList(
                {fi.fileName()}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            if (found.isEmpty()) return -1;
            path = dir.filePath(found.first());
        } else {
            if (!fi.exists()) return -1;
            path = FileName;
        }
        const qint64 size = QFileInfo(path).size();
        // The result is an int, so a file of 3 GB is reported as 2147483647 instead of a wrapped
        // number.
        return size > INT_MAX ? INT_MAX : int(size);
    } catch (...) {
        return -1;
    }
}

bool OldLogsExist()
{
    try {
        const QDir dir(GetInitialDir() + QStringLiteral("Log"));
        if (!dir.exists()) return false;
        const QStringList found = dir.entryList({QStringLiteral("*.LOG")},
                                                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return found.size() >= 2;
    } catch (...) {
        return false;
    }
}

void LoadErrorLog(TStrings &Strings)
{
    // The file is read under the lock (no entry is half written then); the list is filled after the lock is
    // released, since its change handlers may themselves report to the log.
    QString text;
    {
        ErrorLogState &s = errorLog();
        QMutexLocker lock(&s.mutex);
        // Without a started log the caller's list stays as it was; a file that cannot be read, in
        // contrast, sets it to an empty text.
        if (!s.csExists) return;
        try {
            QFile f(s.fileName);
            if (f.open(QIODevice::ReadOnly)) text = Win1251ToString(f.readAll());
        } catch (...) {}
    }
    try {
        Strings.SetText(text);
    } catch (...) {}
}

void CreateException(const QString &Msg, const QString &ProcName)
{
    LogError(Msg, ProcName, 0, QString(), QString());
}

void CreateException(int ErrCode, const QString &ProcName)
{
    LogError(QString(), ProcName, ErrCode, QString(), QString());
}

QString LogFileName()
{
    ErrorLogState &s = errorLog();
    QMutexLocker lock(&s.mutex);
    return s.fileName;
}

bool IsLogOpened()
{
    ErrorLogState &s = errorLog();
    QMutexLocker lock(&s.mutex);
    return s.opened;
}

// ---- import logs ----

void ImportInitLog()
{
    ImportLogState &s = importLog();
    QMutexLocker lock(&s.mutex);
    // One reading of the clock serves both names and the stamp, so a run starting around midnight
    // cannot get files of two days.
    const TDateTime t = Now();
    QString folder;
    try {
        folder = GetInitialDir() + QStringLiteral("ImportLog/");
        QDir().mkpath(folder);   // no fall-back: when this fails the opens below fail
    } catch (...) {
        folder.clear();
    }
    s.errorFileName = folder.isEmpty() ? QString() : folder + dayName(t) + QStringLiteral(".LOG");
    s.infoFileName =
        folder.isEmpty() ? QString() : folder + QStringLiteral("Info_") + dayName(t) + QStringLiteral(".LOG");

    s.errorOpened = false;
    try {
        if (!s.errorFileName.isEmpty()) s.errorOpened = s.errorFile.open(s.errorFileName, false);
    } catch (...) {
        s.errorOpened = false;
    }

    s.infoOpened = false;
    try {
        if (!s.infoFileName.isEmpty()) {
            // Asked before open(), which creates the file. A new file gets no stamp, so it stays
            // empty and ImportCloseLog deletes it when no record was logged.
            const bool existed = QFileInfo::exists(s.infoFileName);
            s.infoOpened = s.infoFile.open(s.infoFileName, false);
            if (s.infoOpened && existed)
                s.infoOpened = s.infoFile.writeLine(stamp(t));   // separates this run from earlier ones
        }
    } catch (...) {
        s.infoOpened = false;
    }
    // Set even when neither file opened: the writers then return 0 for a closed log, not -1.
    s.csExists = true;
}

void ImportCloseLog()
{
    ImportLogState &s = importLog();
    QMutexLocker lock(&s.mutex);
    // Each file has its own try, so a failure with the error log does not keep the info log from
    // being closed.
    try {
        s.errorFile.closeAndDropEmpty(s.errorFileName);
    } catch (...) {}
    s.errorOpened = false;
    try {
        s.infoFile.closeAndDropEmpty(s.infoFileName);
    } catch (...) {}
    s.infoOpened = false;
    s.csExists = false;
}

int ImportLogError(const QString &Msg, const QString &ProcName)
{
    ImportLogState &s = importLog();
    QMutexLocker lock(&s.mutex);
    if (!s.csExists) return -1;
    if (!s.errorOpened) return 0;
    try {
        const QString text = QLatin1Char('[') + FormatDateTime(FormatSettings.LongTimeFormat, Now()) +
            QStringLiteral(" Процедура: ") + ProcName + QLatin1Char(']') + kCRLF + QStringLiteral("[Грешка]: ") + Msg +
            kCRLF;
        return s.errorFile.writeLine(text) ? 0 : -2;
    } catch (...) {
        return -2;
    }
}

int ImportInfoLog(const QString &Text, int Kind, int ErrorCode)
{
    ImportLogState &s = importLog();
    QMutexLocker lock(&s.mutex);
    if (!s.csExists) return -1;
    if (!s.infoOpened) return 0;
    try {
        QString prefix;
        if (Kind == 0)
            prefix = QStringLiteral("Обработка на запис: ");
        else if (Kind == 1)
            prefix = QStringLiteral("Пропускане на запис ");
        else
            prefix = QStringLiteral("Операция ");
        // Kind 1 with Text "17" and ErrorCode 5 gives "Пропускане на запис 17 -> Неуспешна".
        const QString result = ErrorCode == 0 ? QStringLiteral(" -> Успешна") : QStringLiteral(" -> Неуспешна");
        return s.infoFile.writeLine(prefix + Text + result) ? 0 : -2;
    } catch (...) {
        return -2;
    }
}

// The name stays set after ImportCloseLog, even when the empty file was deleted, so it does not
// prove that the file exists.
QString ImportLogFileName()
{
    QMutexLocker lock(&importLog().mutex);
    return importLog().errorFileName;
}

bool ImportIsLogOpened()
{
    QMutexLocker lock(&importLog().mutex);
    return importLog().errorOpened;
}

QString ImportInfoFN()
{
    QMutexLocker lock(&importLog().mutex);
    return importLog().infoFileName;
}

bool ImportInfoOpened()
{
    QMutexLocker lock(&importLog().mutex);
    return importLog().infoOpened;
}
