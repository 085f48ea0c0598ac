// Command-file delivery of the file-drop fiscal printers: the settings of a printer's ini section, where a
// command file goes (the watched local folder, or the staging folder and then an FTP server), how it is written
// (Windows-1251, every line ended by CR LF, no byte-order mark) and the waits that keep one file from replacing
// another the reader program has not taken yet.
//
// Waits: a writer that must wait for the reader polls every 600 ms in the reader-wait window (TfReaderWait), which
// keeps the event loop running and offers Cancel. The wait is bounded by the section's ReaderWaitSeconds (default
// 30); when the bound passes the user is told and the operation answers -1; a cancel answers -1 and is logged.
// The Accent receipt writer removes a stale receipt file from the tenth poll on instead of giving up.
#pragma once

#include "device/PeriferonExport.h"

#include "platform/ui/Forms.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TLabel;
class TButton;
class TTimer;

// The settings InitPrintObject takes from the printer's section.
struct PERIFERON_API TFileDropSettings {
    int Location = 0;         // 0 local folder, 1 FTP
    QString GrazeDirectory;   // the watched folder with its trailing separator; empty in FTP mode
    QString FTPAddress;       // host, optionally followed by the folder on the server
    QString User;             // decoded
    QString Password;         // decoded
    int Port = 21;
    int ReaderWaitSeconds = 30;   // bound of the waits for the reader (0: give up at once)
    QString PrintProgram;         // Accent: the print program started after a receipt (local mode); empty: none
    QStringList PrintArguments;   // its arguments (no shell)

    // Reads Location, then LocalDirectory (local mode; a folder without its trailing separator gets one,
    // DefaultDirectory when empty) or Address, UserName, Password (both Base64, code 4196) and Port (21 when not a
    // whole number); ReaderWaitSeconds, PrintProgram and PrintArguments in both modes.
    static TFileDropSettings Read(const QStringList &Lines, const QString &DefaultDirectory);
};

// The default watched folders of the drivers (the temporary folder; the home folder for Zeka).
PERIFERON_API QString DefaultCommandFolder();
PERIFERON_API QString DefaultZekaFolder();

// The staging folder of FTP mode: the per-user settings folder under the documents folder.
PERIFERON_API QString FiscalStagingFolder();

// Lines as a command file's bytes: Windows-1251 (a character the code page lacks becomes "?"), each line ended by
// CR LF.
PERIFERON_API QByteArray CommandFileBytes(const QStringList &Lines);

// Numbers of the command files: rounded half away from zero to Digits decimals (Digits < 0: not rounded) and
// written as the shortest general decimal text (12.5, 3, 0.25, 1250).
PERIFERON_API QString FiscalNumberText(double Value, int Digits = -1);

// How a writer waits for the reader.
enum class TReaderWaitKind {
    GiveUp,           // poll until the file is gone, at most the bound; then the failure
    DeleteAfterTen,   // poll; from the tenth poll on delete the file (the Accent receipt writer)
};

// The outcome of a wait.
enum class TReaderWaitResult { Gone, TimedOut, Cancelled };

// The window of one wait: the file awaited, the time waited and Cancel (also Esc and the close button).
class PERIFERON_API TfReaderWait : public TForm {
public:
    TfReaderWait(TComponent *AOwner, const QString &Path, TReaderWaitKind Kind, int BoundSeconds);

    // One poll: the modal loop ends (mrOk) once the file is gone, mrAbort once the bound has passed.
    void Tick();
    TReaderWaitResult Result() const;
    int Polls() const { return m_polls; }

    TLabel *lblWhat = nullptr;
    TLabel *lblElapsed = nullptr;
    TButton *btnCancel = nullptr;
    TTimer *tmrPoll = nullptr;

    static constexpr int kPollMs = 600;

private:
    void tmrPollTimer(TObject *Sender);
    void btnCancelClick(TObject *Sender);
    void refresh();

    QString m_path;
    TReaderWaitKind m_kind;
    int m_boundMs;
    int m_polls = 0;
    bool m_timedOut = false;
};

// Waits while Path exists: at once Gone when it does not; otherwise the modal wait window.
PERIFERON_API TReaderWaitResult WaitForReader(const QString &Path, TReaderWaitKind Kind, int BoundSeconds);

// The command-file writer of one driver family.
struct PERIFERON_API TCommandFileWriter {
    enum TFamily {
        Plain,           // Eltrade, Zeka: no waits
        TempName,        // MP55 family: wait, write, then rename to the name less its last character
        AccentReceipt,   // Accent receipts: stale file removed after ten polls; the print program afterwards
        AccentCommand,   // Accent single commands: wait, then write under the given name
    };
    TFamily Family = Plain;
    QString Procedure;   // "<class>.CreateBonFile", the name of the log entries
    TFileDropSettings Settings;

    // Writes Lines into the file Name (GrazeDirectory + the driver's name; staged in FTP mode) and hands it over.
    // 0 handed over, -1 failed (logged; an FTP failure and a wait that gives up also tell the user).
    int Write(const QStringList &Lines, const QString &Name) const;
};
