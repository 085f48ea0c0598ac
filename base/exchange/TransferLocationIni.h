// Where a settings dialog's files go, as an ini section keeps it: a local folder ("Location=0",
// "LocalDirectory=") or an FTP server ("Location=1", "Address=", "UserName=", "Password=" Base64-encoded, "Port=").
// The e-document provider's settings and the file-drop fiscal printers' settings read and write it the same way.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

class TStringList;

struct STEMWERK_API TTransferLocation {
    bool Ftp = false;   // an FTP server; else a local folder
    QString LocalDirectory;
    QString Address;
    int Port = 21;
    QString UserName;
    QString Password;   // as typed (the ini holds it Base64-encoded)
};

// The location the section's lines give: an FTP server only for "Location=1"; a port that is missing, no number or
// 0 is 21.
STEMWERK_API TTransferLocation ReadTransferLocation(const TStringList &Lines);
// Appends the location's lines: "Location=", then "LocalDirectory=" for a folder, or "Address=", "UserName=",
// "Password=" and "Port=" for an FTP server.
STEMWERK_API void AppendTransferLocation(TStringList &Lines, const TTransferLocation &Location);
