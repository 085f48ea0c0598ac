// The client update's steps, without windows: the update folder of an FTP server is listed, every file of it is
// downloaded into a staging folder beside the program, checked against the update's manifest and only then
// installed over the program's files, with a zip archive and "_bak" copies of the files replaced, which a stop or
// a failure puts back.
//
// The manifest "CorvanUpdate.sha256" lies in the update folder: one line per file, "<64 hexadecimal digits>  <name>"
// (the SHA-256 digest of the file, two blanks, the bare file name; the form sha256sum writes). Its own SHA-256
// digest comes from the server over the logged-in connection (the login's settings answer), so a file changed on
// the FTP server, or a manifest changed with it, is refused. Nothing is installed unless every file of the folder is
// listed, every listed file is present, every digest matches and no name leaves the program folder.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

// The manifest's file name in the update folder.
STEMWERK_API QString UpdateManifestName();

// The folder the update installs into, ending with "/": the executable's folder unless a test set another one
// (an empty text goes back to the executable's folder).
STEMWERK_API QString UpdateProgramFolder();
STEMWERK_API void SetUpdateProgramFolder(const QString &Folder);

// The clean-up of the server's address and folder, in this order: the first "\" of the folder becomes "/"; the
// first "\" of the address becomes "/", then its first "ftp://" and its first "FTP://" are removed (each case
// exactly, first occurrence only); a folder that does not begin with "/" gets one. Then an address ending in "/"
// loses that "/" (the host needs none).
STEMWERK_API void CleanUpdateAddress(QString &Address, QString &Folder);

// A name the update may write: a bare file name, not "." or "..", with no "/", "\", control character or drive.
STEMWERK_API bool IsSafeUpdateName(const QString &Name);

// The manifest's entries (name -> lower-case hexadecimal digest). Raises with a clear message for a line that is not
// "<digest>  <name>", an unsafe name or a name listed twice.
STEMWERK_API QMap<QString, QByteArray> ParseUpdateManifest(const QByteArray &Text);

// The lower-case hexadecimal SHA-256 digest of bytes or of a file (empty when the file cannot be read).
STEMWERK_API QByteArray Sha256Hex(const QByteArray &Bytes);
STEMWERK_API QByteArray FileSha256Hex(const QString &FileName);

// Where the update comes from: the cleaned address ("host" or "host:port"), the folder ("/..."), the login, and
// the manifest's digest the server handed over.
struct STEMWERK_API TUpdateSource {
    QString Address;
    QString Folder;
    QString User;
    QString Password;
    QString ManifestDigest;
    int ConnectTimeoutMs = 2000;
};

// What a download reports while it runs: the bytes of this file so far and the running count of the whole update.
using TUpdateWorkEvent = std::function<void(qint64 FileBytes, qint64 RunningBytes)>;

class STEMWERK_API TClientUpdate {
public:
    explicit TClientUpdate(const TUpdateSource &Source);
    ~TClientUpdate();
    TClientUpdate(const TClientUpdate &) = delete;
    TClientUpdate &operator=(const TClientUpdate &) = delete;

    // Connects and lists the update folder: the file names in the server's order (no "." or ".."). Raises when the
    // server cannot be reached or the folder read, and for a name that would leave the program folder.
    QStringList List();
    // The size the server reports for a file of the folder (-1 when it reports none).
    qint64 RemoteSize(const QString &Name);
    // Downloads one file of the listing into the staging folder. The manifest is downloaded and checked first
    // (DownloadManifest); every other file is checked against it as it arrives. Raises on any failure.
    void DownloadManifest(const TUpdateWorkEvent &OnWork);
    void Download(const QString &Name, const TUpdateWorkEvent &OnWork);
    // Raises unless every file of the listing was downloaded and matched and the manifest lists no other file.
    void VerifyAll() const;

    // Installs one downloaded file over the program folder's file: an older "_bak" copy is deleted, the present
    // file goes into the zip archive and is renamed with "_bak" appended, the name is added to Changed(), and the
    // downloaded file takes its place (with the replaced file's permissions). Raises when a step fails.
    void Install(const QString &Name);
    // Puts the old files back: every changed file is deleted and its "_bak" copy renamed back (a missing copy is
    // passed over). The zip archive stays.
    void RestoreChangedFiles();
    // Deletes the staging folder.
    void DiscardStaging();

    QStringList Changed() const { return m_changed; }
    // The backup archive: the program folder's "Backups/yyyymmdd_hhss.zip", fixed when the update begins; it is
    // written when the first present file is replaced (an archive of that name already there is added to).
    QString ZipFile() const { return m_zipFile; }
    QString StagingFolder() const { return m_staging; }
    qint64 RunningBytes() const { return m_running; }

private:
    struct TFtp;
    std::unique_ptr<TFtp> m_ftp;
    QString m_dir, m_staging, m_zipFile;
    QStringList m_listing, m_changed;
    QMap<QString, QByteArray> m_manifest;
    QStringList m_downloaded;
    QByteArray m_expectedManifest;
    qint64 m_running = 0;
    bool m_manifestChecked = false;
    void fetch(const QString &Name, const QString &Target, const TUpdateWorkEvent &OnWork);
    void addToZip(const QString &Name, const QString &FileName);
};
