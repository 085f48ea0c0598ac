// The settings home a benchmark's client runs in: a temporary folder as the user's documents and the executable's
// folder, holding the client ini that names the application server on loopback.
#pragma once

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

// False when the ini could not be written (the benchmark then stops).
inline bool PrepareClientHome(const QTemporaryDir &Home, int ServerPort)
{
    QDir().mkpath(Home.path() + QStringLiteral("/docs/Corvan"));
    SetMyDocumentsDirOverride(Home.path() + QStringLiteral("/docs"));
    SetExecutablePath(Home.path() + QStringLiteral("/CorvanClient"));
    c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
    CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
    QFile ini(Home.path() + QStringLiteral("/docs/Corvan/CorvanClient.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(ServerPort).toUtf8());
    return true;
}
