// The remote-support program's transfer, without windows: the size of the program file on the FTP server, and its
// download into the per-user data folder, kept only when its SHA-256 digest is the one the server's settings give.
// The file arrives under a temporary name and replaces the kept copy only when it is whole and its digest matches;
// otherwise it is deleted, and nothing is left under the program's name.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

struct STEMWERK_API TRemoteSupportSource {
    QString Address;   // "host" or "host:port" (a scheme part removed by the caller)
    QString Folder;    // the folder on the server; empty: the login folder
    QString User;
    QString Password;
    QString FileName;    // a bare file name
    QByteArray Sha256;   // the expected digest, 64 hexadecimal digits
    int ConnectTimeoutMs = 2000;
};

// The downloaded file's digest is not the expected one.
class STEMWERK_API ERemoteSupportDigest : public Exception {
public:
    explicit ERemoteSupportDigest(const QString &msg) : Exception(msg) {}
    QString ClassName() const override { return QStringLiteral("ERemoteSupportDigest"); }
};

// The bytes received so far; answering false stops the transfer.
using TRemoteSupportWork = std::function<bool(qint64 Bytes)>;

// The per-user data folder the program is kept in ("<user data>/Corvan/RemoteSupport/", ending with "/"), or the
// one a test set (an empty text goes back to the user's).
STEMWERK_API QString RemoteSupportFolder();
STEMWERK_API void SetRemoteSupportFolder(const QString &Folder);

// The address as the settings store it, cleaned: the first "\" becomes "/", then the first "ftp://" and the first
// "FTP://" are removed (each in that case only). A folder written after the host ("host/sub") stays in the address.
STEMWERK_API QString CleanRemoteSupportAddress(const QString &Address);

// A name the program may be kept under: a bare file name, not "." or "..", without "/", "\" or control characters.
STEMWERK_API bool IsSafeRemoteSupportName(const QString &Name);

// A digest the settings may give: 64 hexadecimal digits (either case).
STEMWERK_API bool IsSha256Hex(const QByteArray &Digest);

class STEMWERK_API TRemoteSupportTransfer {
public:
    // Raises for an address, folder, name or digest that cannot be used.
    explicit TRemoteSupportTransfer(const TRemoteSupportSource &Source);
    ~TRemoteSupportTransfer();
    TRemoteSupportTransfer(const TRemoteSupportTransfer &) = delete;
    TRemoteSupportTransfer &operator=(const TRemoteSupportTransfer &) = delete;

    // Connects, logs in, changes to the folder and asks the file's size. Raises when a step fails.
    qint64 RemoteSize();
    // Downloads the file into Target's folder under a temporary name; when whole and matching it replaces Target.
    // Raises when the transfer fails or is stopped, and ERemoteSupportDigest when the digest differs.
    void Download(const QString &Target, const TRemoteSupportWork &OnWork);

private:
    struct TFtp;
    TFtp *m_ftp = nullptr;
    TRemoteSupportSource m_source;
};

// The file's lower-case hexadecimal SHA-256 digest, read in pieces (empty when it cannot be read).
STEMWERK_API QByteArray RemoteSupportFileDigest(const QString &FileName);
