// The remote-support window "Отдалечен достъп" (FormID 2971 for its right): fetches the program the support staff
// use to reach this workstation and starts it. Where the program lies comes from the server (GetConfigOptions
// "RemoteSupport": FTP address, login and the program's SHA-256, given only to users with the window's read right;
// the file's name and folder are message texts). The program is kept in the per-user data folder
// (RemoteSupportDownload.h), downloaded again only when the kept copy's digest differs, kept only when the digest
// of what arrived matches, and started (an argument list, never a shell) after the user confirms. The window
// works by itself 500 ms after it shows and closes when it is done; its cancel button stops a transfer.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseCommon.h"

#include <functional>

class TAdvPanel;
class TLabel;
class TProgressBar;
class TTimer;

class STEMWERK_API TfRemoteSupport : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TAdvPanel, pUpdate);
    CORVAN_DECLARED(TLabel, lblProgress);
    // Made in code (the declarations' vocabulary has no progress bar or timer).
    TProgressBar *pgFileProgress = nullptr;
    TTimer *tmrStartDownload = nullptr;

    QString FTPAddress;   // cleaned (CleanRemoteSupportAddress)
    QString FTPUser;
    QString FTPPass;
    QString FTPFile;
    QString FTPFolder;
    QByteArray FTPSha256;
    qint64 FTPFileSize = 0;
    qint64 WorkCount = 0;
    qint64 LastWork = 0;
    QString str_Updater_MB_Proggress;
    bool Downloading = false;
    int ConnectTimeoutMs = 2000;

    // Starts the program (file, arguments, working folder); true when it started. Tests may replace it.
    std::function<bool(const QString &Program, const QStringList &Args, const QString &Folder)> OnStartProgram;

    // The window's creation steps: the settings from the server and the two message texts; false (after the
    // message) when something is missing or the server refuses.
    bool LoadSettings();
    bool Configured() const { return FConfigured; }
    // The kept copy: the per-user data folder + FTPFile.
    QString LocalFile() const;
    void FormShow(TObject *Sender) override;
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void tmrStartDownloadTimer(TObject *Sender);
    // The download and start; the window closes at its end.
    void Download();

    // What the last run did (for the caller and tests).
    bool Transferred = false;
    bool Started = false;
    QString LastError;

    // The status caption of pUpdate for a text (white bold centred HTML).
    static QString StatusHtml(const QString &Text);

private:
    bool onWork(qint64 Bytes);
    void setStatus(const QString &Text);
    bool FConfigured = false;
    bool FStopAsked = false;
};

// Makes the window (owned by Owner), reads its settings and, when they are usable, shows it modally; the modal
// result (mrCancel when the settings were missing or refused, after their message).
STEMWERK_API TModalResult ShowRemoteSupport(TComponent *Owner);
// Tests: run for the window instead of its modal loop when set (the window is freed afterwards).
STEMWERK_API extern std::function<TModalResult(TfRemoteSupport *)> RemoteSupportWindowHook;
