// The operating system as the client sees it: its own version and the versions of other files, the machine's
// and the user's names, the system's name, files by pattern, text files, FTP-style addresses, version texts,
// other programs and a thread that runs one routine.
//
// Version information: a file carries it as a block of its own bytes, the line "CORVAN-VERSIONINFO" followed by
// name=value lines up to an empty line (or a zero byte):
//   CORVAN-VERSIONINFO
//   FileVersion=3.2.1.40
//   InternalName=CorvanClient
// The running program without such a block has the version it was built with (CORVAN_CLIENT_VERSION of the
// build). Files without it have no version information.
//
// Programs are started with an argument list, never through a command interpreter: a command line is split into
// the program and its arguments by the usual quoting rules (double quotes group, a doubled quote is a quote), and
// nothing in it is expanded or redirected.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

class TStrings;

// ---- versions and names ----

// The version the client was built with ("major.minor.release.build").
STEMWERK_API QString ClientBuildVersion();

// The high (major and minor) or low (release and build) 32-bit half of the file's version; 0 without version
// information. A version block without a readable FileVersion raises the silent abort.
STEMWERK_API uint32_t GetFileVersion(const QString &FileName, bool High);
// The four numbers of the file's version joined with "." ("0.0.0.0" without version information).
STEMWERK_API QString GetFileVersionDetailed(const QString &FileName, int &Major, int &Minor, int &Release, int &Build);
// The entry ValueName ("InternalName", "FileDescription", ...) of the file's version block, or empty text.
STEMWERK_API QString GetFileInternalName(const QString &FileName, const QString &ValueName);
// Negative, 0 or positive as A is lower than, equal to or higher than B in the first Parts numbers (1 to 4);
// missing or non-numeric numbers count as 0.
STEMWERK_API int CompareVersions(const QString &A, const QString &B, int Parts);

// The system's name: PRETTY_NAME of /etc/os-release (NAME when it has none); empty text when unreadable.
STEMWERK_API QString GetWindowsVersion();
// Tests point the system-name file elsewhere; an empty text restores /etc/os-release.
STEMWERK_API void SetOsReleaseFile(const QString &FileName);

STEMWERK_API QString GetComputerNetName();   // the machine's name, or empty text
STEMWERK_API QString IPGetComputerName();    // the machine's name, or "(unknown)"
STEMWERK_API QString GetHostName();          // the machine's name + ":" (empty text stays empty)
// Path without a leading "HOST:" part ('PC1:C:\Data' gives 'C:\Data'); a path of fewer than three items
// separated by ":" is returned as it is.
STEMWERK_API QString RemoveHostNameFromPath(const QString &Path);
STEMWERK_API QString GetUserFromWindows();   // the user's login name, or "Unknown"
// The resident memory of the client process in bytes, -1 when it cannot be read.
STEMWERK_API int64_t GetCurrentProccessMemoryUsage();

// ---- files ----

STEMWERK_API bool CheckFileExists(const QString &Name);   // a file or a folder of that name exists
// The file name itself: there are no short name forms here.
STEMWERK_API QString GetShortFilePath(const QString &FileName);
// S with Ch appended when it does not end with it already (empty text gives Ch).
STEMWERK_API QString EndWithDirSlash(const QString &S, QChar Ch);
// Deletes the files of Dir whose extension is Ext (letter case ignored); folders and files that cannot be
// deleted are skipped. 0, or -1 (logged) on an error.
STEMWERK_API int DeleteFilesWithExt(const QString &Dir, const QString &Ext);
// Deletes the files of Dir matching Mask ("*" and "?" wildcards, letter case ignored); reports nothing.
STEMWERK_API void DeleteFilesInDirectory(const QString &Dir, const QString &Mask);
// Text receives the file's bytes, one character per byte; False for a missing or empty file.
STEMWERK_API bool GetTextFromFile(const QString &FileName, QString &Text);
// The file's text (byte-order mark, else UTF-8 when valid, else Windows-1251) with CR LF after every line;
// empty text for a missing file.
STEMWERK_API QString GetTextFromFileXE(const QString &FileName);

// Operation codes of ShellFileOperation.
enum : int { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };
// Moves, copies, deletes or renames From to To (several names separated by a zero character; folders are
// copied and deleted with their contents). No confirmation is asked. 0 on success, else an error code:
// 2 a source does not exist, 5 the operation failed, 0x57 an unknown operation or missing names.
STEMWERK_API int ShellFileOperation(const QString &From, const QString &To, int Func);

// FTP-style addresses 'host/folder/file', optionally with a scheme part ending in "//" ('ftp://host/in').
STEMWERK_API QString ExtractIPHostName(const QString &S);
STEMWERK_API QString ExtractIPDir(const QString &S);
STEMWERK_API QString ExtractIPFileName(const QString &S);

// ---- processes and threads ----

// Program and arguments of a command line (double quotes group; a doubled quote inside them is a quote).
STEMWERK_API QStringList SplitCommandLine(const QString &CmdLine);

// Starts AppName with the arguments of CmdLine (a first argument naming AppName itself is dropped), or, with a
// blank AppName, the program CmdLine names; Dir is the current folder (the client's own when empty).
// ShowWindow has no meaning here. With Wait the call returns when the program has ended. A program that cannot
// be started or waited for is logged and shown in an error box; the result is then False.
STEMWERK_API bool ExecuteProcess(const QString &AppName, const QString &CmdLine, const QString &Dir,
                                 uint16_t ShowWindow, bool Wait);

struct STEMWERK_API TCMDCommandResult {
    bool HasErrors = false;
    bool HasMessages = false;
    TStrings *ErrorLines = nullptr;     // owned by the caller, may be null
    TStrings *MessageLines = nullptr;   // owned by the caller, may be null
    QString CMDCommand;
};
// Runs Command without a window and collects its standard output and standard error for at most about 15
// seconds (UI messages keep being processed); a program still running then is stopped. HasMessages and
// MessageLines tell the output, HasErrors and ErrorLines the error output. True when the program ran.
STEMWERK_API bool ExecuteCMDCommand(const QString &Command, TCMDCommandResult &Result, const QString &Dir);
// Starts the program Cmd names without waiting (Hide has no meaning here). Longer lines than 260 characters and
// lines that name no program are refused (logged).
STEMWERK_API void ExecuteShellCommand(const QString &Cmd, bool Hide);
// Opens the file with the desktop's program for it and returns when the opener has ended (UI messages are
// processed meanwhile); an opener that fails has its error shown in a message box.
STEMWERK_API void ShellExecute_AndWait(const QString &FileName);
// Tests replace the desktop's opener ("xdg-open"); an empty text restores it.
STEMWERK_API void SetShellOpenProgram(const QString &Program);

// A thread that runs one routine at the lowest priority and frees itself when the routine has ended. It is
// created suspended; Start runs it. An exception of the routine is logged.
class STEMWERK_API TCommonThread {
public:
    using TThreadProc = std::function<void()>;
    static TCommonThread *Create(TThreadProc infunc) { return new TCommonThread(std::move(infunc)); }
    void Start();
    TThreadProc infunc;

private:
    explicit TCommonThread(TThreadProc f) : infunc(std::move(f)) {}
    ~TCommonThread() = default;
    void Execute();
};
