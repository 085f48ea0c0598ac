// FTP transfers and mail sending (libcurl).
//
// FTP address: 'host/folder/sub', optionally with a scheme part ('ftp://host/in'); the host and folder come from
// ExtractIPHostName and ExtractIPDir. Sessions are passive and binary. The scheme "ftps://" (or "ftpes://")
// demands TLS on the control and data connections; otherwise TLS is used when the server offers it. Mail goes
// over SMTP, with STARTTLS demanded when UseTLS is set and used when offered otherwise. Certificates are always
// verified (against the system's authorities, or the file SetTransferSettings names, or else [Services] CAFile of
// the client ini). Passwords are handed to
// libcurl apart from the address and never written to the log.
//
// Every failure is logged (TELException) and reported by the result only; nothing is shown to the user here.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

struct STEMWERK_API TTransferSettings {
    QString CAFile;               // certificate authorities to trust instead of the system's (PEM); empty: system
    int ConnectTimeoutSec = 15;   // connecting and the server's greeting
    int StallTimeoutSec = 60;     // a transfer or an answer that stands still this long fails
};
STEMWERK_API void SetTransferSettings(const TTransferSettings &Settings);
// The settings in force: those set, with CAFile, when none was set, from [Services] CAFile of the client ini.
STEMWERK_API TTransferSettings TransferSettings();

// Stores the local file in the address's folder under its own name. With TempName it is stored under its name
// without extension first and renamed on the server when complete, so a reader polling the folder never sees a
// half-written file under its final name. 0 uploaded, -1 on failure.
STEMWERK_API int UploadFileOnFTP(const QString &FileName, const QString &FtpAddress, const QString &UserName,
                                 const QString &Password, int Port, bool TempName);
// Fetches folder + RemoteName into LocalDir (created when missing) under the last part of RemoteName, replacing
// a local file of that name only when the transfer succeeded; with DeleteAfter the remote file is then deleted.
// 0 when the file was fetched, -1 otherwise.
STEMWERK_API int DownloadFileFromFTP(const QString &RemoteName, const QString &LocalDir, const QString &FtpAddress,
                                     const QString &UserName, const QString &Password, int Port, bool DeleteAfter);
// The names of the files in the address's folder (NLST); false on failure.
STEMWERK_API bool ListFilesOnFTP(const QString &FtpAddress, const QString &UserName, const QString &Password, int Port,
                                 QStringList &Names);
// Deletes folder + RemoteName on the server. 0 deleted, -1 otherwise.
STEMWERK_API int DeleteFileOnFTP(const QString &RemoteName, const QString &FtpAddress, const QString &UserName,
                                 const QString &Password, int Port);
// True when the login succeeds; otherwise *Why (when given) names the cause (the server and what failed).
STEMWERK_API bool TestFTPConnection(const QString &FtpAddress, const QString &UserName, const QString &Password,
                                    int Port, QString *Why = nullptr);

// Lets the caller choose how non-ASCII header texts are written: HeaderEncoding 'B' (base64, the default) or
// 'Q', and CharSet ("UTF-8", the default, or "windows-1251").
using TInitializeISOEvent = std::function<void(QChar &HeaderEncoding, QString &CharSet)>;

// Sends one mail from the address UserName (also the login; no login when the server offers none) to every
// recipient, with Body as one text part (ContentType, "text/plain" when empty; quoted-printable, so a line of any
// length arrives whole) and one attachment per file of Attachments. Port 0 means 25. True when the server
// accepted the mail; otherwise Error, when given, gets what went wrong, for the user.
STEMWERK_API bool SendMail(const QString &Host, const QString &UserName, const QString &Password,
                           const QString &Subject, const QString &Body, const QStringList &Recipients,
                           const QStringList &Attachments, uint16_t Port, const TInitializeISOEvent &OnInitializeISO,
                           const QString &ContentType, bool UseTLS, QString *Error = nullptr);

// True when every address of the list (separated by "," or ";", items not trimmed) has a non-empty local part
// before its first "@" and after it a domain of at least 4 characters (5 with the "@") holding a "." followed by
// at least two characters; both parts may use only letters A-Z a-z, digits, "-", "." and "_".
STEMWERK_API bool IsValidEmail(const QString &S);
