// The changes log and client update window "Какво ново": shows the program changes the server keeps (the new ones
// or all of them) as rich text, saves them as an RTF file, and runs the client update the login offers: every file
// of the server's update folder is downloaded and checked (base/update/ClientUpdate.h) before anything is replaced;
// the replaced files go into a zip archive and "_bak" copies that a stop or a failure puts back; after a
// successful update the window restarts the client with an automatic login and ends the running one.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseCommon.h"

#include <QtCore/QStringList>

#include <functional>

class TAction;
class TAdvPanel;
class TButton;
class TCheckBox;
class TLabel;
class TProgressBar;
class TRichEdit;
class TTimer;

class STEMWERK_API TfChangesLog : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TCheckBox, cbNewOnly);
    CORVAN_DECLARED(TLabel, lblShowAll);
    CORVAN_DECLARED(TAdvPanel, pUpdate);
    CORVAN_DECLARED(TLabel, lblFileProgress);
    CORVAN_DECLARED(TLabel, lblTotalProgress);
    CORVAN_DECLARED(TAction, acExportToFile);
    CORVAN_DECLARED(TButton, btnFunctions);
    // Made in code (the declarations' vocabulary has no rich edit, progress bar or timer).
    TRichEdit *mChanges = nullptr;
    TProgressBar *pbFileProgress = nullptr;
    TProgressBar *pbTotalProgress = nullptr;
    TTimer *tmrUpdate = nullptr;

    // An update is to run or runs; set by the opener, cleared when the update ends or the user stops it.
    bool Update = false;
    // The update finished without error.
    bool Success = false;
    QString str_Updater_MB_Proggress;
    // The update's source as the login's settings give it: host (elements 2 to 5) and the manifest's digest.
    QString FTPAddress;
    QString FTPFolder;
    QString FTPPass;
    QString FTPUser;
    QString ManifestDigest;
    // The connect time-out of the update's FTP connection.
    int ConnectTimeoutMs = 2000;

    // Starts the restarted client (program, arguments, working folder); true when it started. Tests replace it.
    std::function<bool(const QString &Program, const QStringList &Args, const QString &Folder)> OnStartClient;
    // Opens a link of the text. Tests replace it; by default the desktop's opener.
    std::function<void(const QString &Url)> OnOpenLink;
    // The folder the restart's login file goes to (empty: the user's runtime or temporary folder).
    QString LoginFileFolder;
    // The client program whose other copies are counted before the restart and which is restarted (empty: this
    // program's file name in the program folder; its running copies are those of this executable).
    QString ClientExecutable;
    // Runs after each file of the update was downloaded and checked (tests work the window there).
    std::function<void(const QString &Name)> OnFileDownloaded;

    void FormShow(TObject *Sender) override;
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    void tmrUpdateTimer(TObject *Sender);
    void UpdateCorvan();
    void LoadChanges();
    // Shows an RTF text in the edit; false (and the edit emptied) when it is not readable RTF.
    bool LoadTextFromString(TRichEdit *Edit, const QByteArray &Text);
    void btnOkClick(TObject *Sender);
    void lblShowAllClick(TObject *Sender);
    void cbNewOnlyClick(TObject *Sender);
    void acExportToFileExecute(TObject *Sender);
    void mChangesLinkClick(TObject *Sender, const QString &Url);

    // The status caption of pUpdate for a message text (white bold centred HTML).
    static QString StatusHtml(const QString &Text);
    // The number of other running copies of this client.
    int CheckProccesses();
    // The restart after a successful update: the new copy gets "-k All" and the login file; true when started.
    bool RestartClient();

    // The RTF text the server gave for the shown changes (empty when it gave none).
    QByteArray ChangesText;
    // What the last update did (for the caller and tests): the files changed and the backup archive.
    QStringList LastChanged;
    QString LastZipFile;
    QString LastError;

private:
    QString FProgramName;   // the executable's file name when the window was made
    bool askStop();
    void setStatus(const QString &Text);
    void onWork(qint64 FileBytes, qint64 RunningBytes);
    QString FFileName;
    qint64 FLastWork = 0;
    qint64 FWorkCount = 0;
    bool Downloading = false;
    bool FRestarting = false;
};

// The update the login offers: the elements of the login's settings answer (address, folder, password, user and
// the manifest's digest).
struct STEMWERK_API TClientUpdateOffer {
    QString Address, Folder, Password, User, ManifestDigest;
};
// Makes the window (owned by Owner), sets Update and the source, brings it to the front and shows it modally; the
// modal result.
STEMWERK_API TModalResult ShowClientUpdate(TComponent *Owner, const TClientUpdateOffer &Offer);
// Tests: run for the update window instead of its modal loop when set (the window is freed afterwards).
STEMWERK_API extern std::function<TModalResult(TfChangesLog *)> ClientUpdateWindowHook;
