// A local stand-in service written in Python, for tests: the script is started with its arguments, prints
// "PORT n" once it listens on 127.0.0.1, and ends when its standard input closes (header only).
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The Python interpreter: the system's when it is there, else the one on the path.
inline QString PythonProgram()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// The server process: `port` is 0 when it did not say its port within 15 s (Errors() tells why). Destroying it
// closes its standard input and waits for it to end (killed after 3 s).
class TPythonServer {
public:
    TPythonServer(const QString &script, const QStringList &args)
    {
        p.setProgram(PythonProgram());
        p.setArguments(QStringList{script} + args);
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
    ~TPythonServer()
    {
        p.closeWriteChannel();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    TPythonServer(const TPythonServer &) = delete;
    TPythonServer &operator=(const TPythonServer &) = delete;
    QString Errors() { return QString::fromUtf8(p.readAllStandardError()); }

    QProcess p;
    int port = 0;
};
