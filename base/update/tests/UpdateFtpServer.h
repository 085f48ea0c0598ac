// The update tests' FTP server (base/utils/tests/transfer_servers.py over pyftpdlib, on 127.0.0.1) and their file
// helpers.
#pragma once

#include "testkit/PythonServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace update_test {

inline const QString kUser = QStringLiteral("upd");
inline const QString kPassword = QStringLiteral("Upd-secret-31");

inline QString Python()
{
    return PythonProgram();
}

inline void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of a folder (names and contents), sub-folders by their names.
inline QMap<QString, QByteArray> Snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        files.insert(fi.fileName(), fi.isDir() ? QByteArray("<dir>") : ReadBytes(fi.filePath()));
    return files;
}

// The FTP server of base/utils/tests/transfer_servers.py over a folder; it ends when its standard input closes.
class TFtpServer : public TPythonServer {
public:
    explicit TFtpServer(const QString &root)
        : TPythonServer(QStringLiteral(CORVAN_SOURCE_DIR "/base/utils/tests/transfer_servers.py"),
                        {QStringLiteral("ftp"), root, kUser, kPassword})
    {}
};

}   // namespace update_test
