// The server requests a benchmark's client made, read from the stand-in server's request log: the calls (not
// their preparation) in order. The server writes a call's line after answering it, so a snapshot is taken once the
// log has caught up: a call of the server's date is made as a marker and its line awaited.
#pragma once

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "testkit/TestServer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QThread>

inline QStringList ServerRequestLines(TTestAppServer &Server)
{
    QStringList lines;
    for (const QString &l : Server.LogText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (l.contains(QLatin1String("TrdmCorvan.")) && !l.contains(QLatin1String("prepare "))) lines << l;
    return lines;
}

// The request lines up to and with the marker; empty when the marker never shows.
inline QStringList SettledServerRequestLines(TTestAppServer &Server, TDM &Dm)
{
    const int before = int(ServerRequestLines(Server).size());
    Dm.GetServerMethods()->GetServereDate();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        const QStringList lines = ServerRequestLines(Server);
        for (int i = before; i < lines.size(); ++i)
            if (lines[i].contains(QLatin1String("TrdmCorvan.GetServereDate"))) return lines.mid(0, i + 1);
        QThread::msleep(5);
    }
    return {};
}
