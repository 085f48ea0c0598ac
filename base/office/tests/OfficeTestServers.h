// The office tests' local services on 127.0.0.1: the FTP and SMTP servers of base/utils/tests/transfer_servers.py
// (pyftpdlib, aiosmtpd) and the slow FTP server of office_servers.py, a certificate authority made with openssl
// (one trusted, one not), and the server-side rows the tests configure through a SYSADMIN connection.
#pragma once

#include "testkit/PythonServer.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace office_test {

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

// A server process that prints "PORT n" and ends when its standard input closes.
using TServerProcess = TPythonServer;

inline QString TransferServers()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/base/utils/tests/transfer_servers.py");
}

inline QString OfficeServers()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/base/office/tests/office_servers.py");
}

inline bool RunTool(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// A certificate authority "<name>-ca.pem" and a server certificate for 127.0.0.1 signed by it, in dir.
inline void MakeAuthority(const QString &dir, const QString &name)
{
    QDir().mkpath(dir);
    const QString o = QStringLiteral("openssl");
    ASSERT_TRUE(RunTool(o,
                        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                         "/CN=Corvan Office Test CA " + name, "-keyout", name + "-ca.key", "-out", name + "-ca.pem"},
                        dir));
    ASSERT_TRUE(RunTool(o,
                        {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                         name + "-server.key", "-out", name + "-server.csr"},
                        dir));
    WriteBytes(dir + u'/' + name + QStringLiteral("-ext.cnf"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ASSERT_TRUE(
        RunTool(o,
                {"x509", "-req", "-in", name + "-server.csr", "-CA", name + "-ca.pem", "-CAkey", name + "-ca.key",
                 "-CAcreateserial", "-days", "2", "-extfile", name + "-ext.cnf", "-out", name + "-server.pem"},
                dir));
}

}   // namespace office_test
