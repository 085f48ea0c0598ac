// The update tests' FTP server (base/utils/tests/transfer_servers.py over pyftpdlib, on 127.0.0.1) and their file
// helpers.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace update_test {

inline const QString kUser = QStringLiteral("upd");
inline const QString kPassword = QStringLiteral("Upd-secret-31");

inline QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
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
class TFtpServer {
public:
    explicit TFtpServer(const QString &root)
    {
        p.setProgram(Python());
        p.setArguments(
            {QStringLiteral(CORVAN_SOURCE_DIR "/base/utils/tests/transfer_servers.py"), "ftp", root, kUser, kPassword});
        p.start();
        if (!p.waitForStarted(5000)) return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && port == 0) {
            if (!p.canReadLine() && !p.waitForReadyRead(500)) {
                if (p.state() == QProcess::NotRunning) break;
                continue;
            }
            const QByteArray line = p.readLine().trimmed();
            if (line.startsWith("PORT ")) port = line.mid(5).toInt();
        }
    }
    ~TFtpServer()
    {
        p.closeWriteChannel();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    QProcess p;
    int port = 0;
};

}   // namespace update_test
