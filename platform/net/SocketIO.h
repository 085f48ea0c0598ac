// Blocking frame I/O on a TCP socket with deadlines (used by the call connection on the UI thread and by the
// callback channel's listener thread). Raises ENetError / EProtocolError; never waits past the deadline.
#pragma once

#include "platform/net/NetExport.h"
#include "platform/net/Frame.h"

#include <QtCore/QDeadlineTimer>
#include <functional>

class QTcpSocket;

// Seconds (fractions allowed) to a deadline; 0 or less means "no waiting beyond what is already there".
CORVAN_NET_API QDeadlineTimer DeadlineIn(double seconds);

// Connects within timeoutSeconds. keepWaiting, when given, is called every few milliseconds while the connect
// waits (on the connecting thread, so it may process the thread's events); false gives the connect up at once.
CORVAN_NET_API void ConnectSocket(QTcpSocket &sock, const QString &host, quint16 port, double timeoutSeconds,
                                  const std::function<bool()> &keepWaiting = {});
CORVAN_NET_API void WriteFrame(QTcpSocket &sock, const QCborValue &item, QDeadlineTimer deadline);
// Reads until reader holds one whole frame. False when pollOnly is set and nothing whole arrived before the
// deadline (for polling loops); otherwise a missed deadline raises.
CORVAN_NET_API bool ReadFrame(QTcpSocket &sock, TFrameReader &reader, QCborValue &item, QDeadlineTimer deadline,
                              bool pollOnly = false);
// As ReadFrame, but hands the whole frame's body to use (TFrameReader::NextBody) instead of decoding it.
CORVAN_NET_API bool ReadFrameBody(QTcpSocket &sock, TFrameReader &reader,
                                  const std::function<void(const QByteArray &body)> &use, QDeadlineTimer deadline,
                                  bool pollOnly = false);
