// The client's error log and import logs.
//
// Error log: one file per day, <settings folder>/<executable base name>Log/YYYYMMDD.LOG (the temporary folder
// when that folder can be neither found nor created), opened by InitLog when the base package loads and closed
// by CloseLog when it unloads (see ErrLogUnit.cpp); a run without errors leaves no file. Each entry:
//
//   [13.12.2026 09:05:07] [Error] <CR LF>
//   [Грешка]: <message> <CR LF>
//   [Процедура]: <procedure> <CR LF>
//   [Код на грешка]: <code> <CR LF>
//   [Операция]: <operation> <CR LF>
//   [Описание]: <description> <CR LF>
//   <CR LF>
//
// Files are written in the Windows-1251 code page (a character it cannot hold becomes "?", so no entry is
// ever lost to its text) and flushed after every entry. Writers may be on any thread; each entry is one
// uninterrupted write under the log's lock. No routine here lets a failure escape: they report through their
// integer results and the open flags only.
//
// Import logs: <settings folder>/ImportLog/YYYYMMDD.LOG (errors) and Info_YYYYMMDD.LOG (one line per processed
// record), opened and closed by the importing screens around one import run (ImportInitLog / ImportCloseLog).
//
// Time stamps and the day of the file names come from the run-time clock Now() (DateUtils.h).
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QString>
#include <functional>

class TStrings;

// The system's exception class. Constructing it writes the error-log entry at once and hands the message on to
// the main window's log; handlers then usually discard it (log and end), a few raise it.
class STEMWERK_API TELException : public Exception {
public:
    // Error code 0, the message Msg; writes the entry and calls the WriteToLog hook with Msg.
    TELException(const QString &Msg, const QString &PrcName);
    // Error code ErrCode, empty message; writes the entry (empty message line) and does not call the hook.
    TELException(int ErrCode, const QString &PrcName);

    QString ClassName() const override { return QStringLiteral("TELException"); }

    int ErrorCode() const { return FErrorCode; }
    void SetErrorCode(int Value) { FErrorCode = Value; }

    QString ProcName;   // class and method (or unit and routine) joined by a point
    QString OperDesc;   // operation that failed; nobody fills it before the entry is written
    QString Desc;       // further description; likewise

private:
    int FErrorCode = 0;
};

// Where TELException hands its message on: the main window's WriteToLog (adds the line to its test log while
// its screen test runs). The shell installs it when the main window exists and removes it (empty function)
// before the window goes. It is called on the constructing thread, outside the log's lock.
using TWriteToLogHook = std::function<void(const QString &S)>;
STEMWERK_API void SetWriteToLogHook(TWriteToLogHook Hook);

// Exception of the import logs: constructing it writes ImportLogError(Msg, PrcName); its own message stays empty.
class STEMWERK_API TImportException : public Exception {
public:
    TImportException(const QString &Msg, const QString &PrcName);
    QString ClassName() const override { return QStringLiteral("TImportException"); }
};

// ---- error log ----
STEMWERK_API void InitLog();          // SetLogFileName, CreateLog, then the lock exists
STEMWERK_API void SetLogFileName();   // runs InitCorvanIniSettings, then fixes LogFileName (creating its folder)
STEMWERK_API void CreateLog();   // opens today's file for appending (created when missing; recreated when unappendable)
STEMWERK_API void CloseLog();    // closes the file, deletes it when empty, removes the lock
STEMWERK_API void
WriteLog(const QString &S);   // one entry frame around S; caller holds the lock (only LogError calls it)
// Writes one entry. 0 written (or log not open), -1 no lock (before InitLog / after CloseLog), -2 write failed.
STEMWERK_API int LogError(const QString &Msg, const QString &ProcName, int ErrorCode, const QString &OperDesc,
                          const QString &Desc);
STEMWERK_API int GetFileSize(const QString &FileName);   // bytes of the first file matching the name, -1 when none
STEMWERK_API bool OldLogsExist();                        // two or more "*.LOG" entries in <settings folder>/Log
STEMWERK_API void LoadErrorLog(TStrings &Strings);       // Strings := the lines of the current error log
STEMWERK_API void CreateException(const QString &Msg, const QString &ProcName);   // entry only, no exception object
STEMWERK_API void CreateException(int ErrCode, const QString &ProcName);

STEMWERK_API QString LogFileName();   // full path of today's error log, fixed when the log was opened
STEMWERK_API bool IsLogOpened();

// ---- import logs ----
STEMWERK_API void ImportInitLog();
STEMWERK_API void ImportCloseLog();
// 0 written (or that log not open), -1 no import lock (never opened / closed), -2 write failed.
STEMWERK_API int ImportLogError(const QString &Msg, const QString &ProcName);
// Kind 0 "Обработка на запис: ", 1 "Пропускане на запис ", other "Операция "; then Text, then " -> Успешна"
// for ErrorCode 0, else " -> Неуспешна".
STEMWERK_API int ImportInfoLog(const QString &Text, int Kind, int ErrorCode);

STEMWERK_API QString ImportLogFileName();
STEMWERK_API bool ImportIsLogOpened();
STEMWERK_API QString ImportInfoFN();
STEMWERK_API bool ImportInfoOpened();
