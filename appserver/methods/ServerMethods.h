// The server methods of the stand-in application server (module TrdmCorvan): every method of the catalogue
// (platform/net/ServerMethodsCatalogue.h) is published with its signature; the methods the client calls do
// the least their callers rely on, the others answer an error naming the method. Before a successful LogIn only
// the methods the login needs answer.
#pragma once

#include <QtCore/QCborMap>
#include <QtCore/QCborValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct TMethodInfo;
class TSession;

// The catalogue entry of a command text ("TrdmCorvan.<Name>"), or nullptr.
const TMethodInfo *FindServerMethod(const QString &methodText);

// Runs one call and returns the answer message ("result" with the var/out values and the result, or "error").
QCborMap CallServerMethod(TSession &session, quint64 id, const QString &methodText, const QCborValue &params);

// The names of the methods that do work on this server, and of those that answer before login.
QStringList ImplementedServerMethods();
QStringList PreLoginServerMethods();
