// Where the outside services are and how long the client waits for them: section [Services] of the client ini
// file (docs/services.md). The section is read at every call, so a changed file counts from the next call on.
//
//   CAFile=<path>               authorities (PEM) trusted instead of the system's, for every service
//   ConnectTimeoutMs=<n>        the limit for making a connection (default 10000)
//   MaxAnswerKB=<n>             the largest answer accepted (default 16384)
//   <Service>Url=<address>      the endpoint of service <Service> (the name of its table) instead of its default
//   <Service>TimeoutMs=<n>      the limit for a whole call of that service instead of the one its caller gives
//
// A value that is missing, not a number or out of range (time-outs 1..600000 ms, answers 1..1048576 KB) leaves
// the default in force.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

struct STEMWERK_API TServiceSettings {
    QString CAFile;
    int ConnectTimeoutMs = 10000;
    qint64 MaxAnswerBytes = qint64(16384) * 1024;
    QString Url;         // empty: the service's default
    int TimeoutMs = 0;   // 0: the caller's
};

// The settings for service Name (empty: only those shared by every service). A missing or unreadable file
// gives the defaults.
STEMWERK_API TServiceSettings ServiceSettings(const QString &Name = QString());
