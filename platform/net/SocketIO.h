// Blocking frame I/O on a TCP socket with deadlines (used by the call connection on the UI thread and by the
// callback channel's listener thread). Raises ENetError / EProtocolError; never waits past the deadline.
#pragma once

#include "net/Frame.h"

#include <QtCore/QDeadlineTimer>

class QTcpSocket;

// Seconds (fractions allowed) to a deadline; 0 or less means "no waiting beyond what is already there".
QDeadlineTimer DeadlineIn(double seconds);

void ConnectSocket(QTcpSocket &sock, const QString &host, quint16 port, double timeoutSeconds);
void WriteFrame(QTcpSocket &sock, const QCborValue &item, QDeadlineTimer deadline);
// Reads until reader holds one whole frame. False when pollOnly is set and nothing whole arrived before the
// deadline (for polling loops); otherwise a missed deadline raises.
bool ReadFrame(QTcpSocket &sock, TFrameReader &reader, QCborValue &item, QDeadlineTimer deadline,
               bool pollOnly = false);
// As ReadFrame, but hands the whole frame's body to use (TFrameReader::NextBody) instead of decoding it.
bool ReadFrameBody(QTcpSocket &sock, TFrameReader &reader, const std::function<void(const QByteArray &body)> &use,
                   QDeadlineTimer deadline, bool pollOnly = false);
