// Errors of the remote-call layer.
//
// ENetError: the transport failed (no connection, time-out, the server closed the socket, a malformed or
// unexpected answer). The connection is treated as lost when one is raised during a call.
// EProtocolError: a frame or a CBOR item that does not follow the protocol (a kind of ENetError).
// EServerError: the server answered the call with an error text (an error raised inside the server method,
// or a method the server does not publish); the connection stays usable.
#pragma once

#include "platform/rtl/RtlException.h"

CORVAN_RTL_EXCEPTION(ENetError, Exception)
CORVAN_RTL_EXCEPTION(EProtocolError, ENetError)
CORVAN_RTL_EXCEPTION(EServerError, Exception)
