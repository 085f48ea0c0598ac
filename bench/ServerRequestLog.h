// The server requests a benchmark's client made, read from the stand-in server's request log: the calls (not
// their preparation) in order. The server writes a call's line after answering it, so a snapshot is taken once the
// log has caught up: a call of the server's date is made as a marker and its line awaited.
#pragma once

#include "testkit/TestServer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <functional>

inline QStringList ServerRequestLines(TTestAppServer &Server)
{
    QStringList lines;
    for (const QString &l : Server.LogText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (l.contains(QLatin1String("TrdmCorvan.")) && !l.contains(QLatin1String("prepare "))) lines << l;
    return lines;
}

// The request lines up to and with the marker, which callMarker asks of the server (its date); empty when the
// marker never shows.
inline QStringList SettledServerRequestLines(TTestAppServer &Server, const std::function<void()> &callMarker)
{
    const int before = int(ServerRequestLines(Server).size());
    callMarker();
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

// The same for a client of the protocol: the count of the lines, -1 when the marker never shows.
inline int SettledServerRequestCount(TTestAppServer &Server, TTestClient &Client)
{
    const QStringList lines = SettledServerRequestLines(Server, [&Client] { Client.S().GetServereDate(); });
    return lines.isEmpty() ? -1 : int(lines.size());
}
