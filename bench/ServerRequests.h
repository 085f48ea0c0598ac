// The server requests of a benchmark's client screens (a data module), read from the stand-in server's request log
// (ServerRequestLog.h).
#pragma once

#include "ServerRequestLog.h"
#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"

// The request lines up to and with the marker; empty when the marker never shows.
inline QStringList SettledServerRequestLines(TTestAppServer &Server, TDM &Dm)
{
    return SettledServerRequestLines(Server, [&Dm] { Dm.GetServerMethods()->GetServereDate(); });
}
