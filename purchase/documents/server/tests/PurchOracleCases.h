// The tables of cases of the purchase calculations' oracle (purchase/documents/tests/oracle/purch_oracle.py), made by
// running the oracle into the test's scratch folder: 0 the documents, 1 the line edits, 2 the global documents, 3 the global
// line edits; each case with the figures it must give.
// It lies beside the server's tests, which include only headers of their own folder; the client's tests include it
// too.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include "testkit/OracleRun.h"

#include <cmath>

namespace purch_oracle {

inline QString Script()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/purchase/documents/tests/oracle/purch_oracle.py");
}

// The cases of table Which, empty with *why set when the oracle could not be run.
inline QJsonArray Cases(const QString &name, int Which, QString *why)
{
    return testkit::RunOracle(Script(), testkit::FourTables(name), Which, why).array();
}

// Equal to the cent: a difference of half a cent or more is a cent apart.
inline bool SameCent(double a, double b)
{
    return std::fabs(a - b) < 0.005;
}

inline double Value(const QJsonObject &o, const char *name, double def = 0)
{
    const QJsonValue v = o.value(QString::fromLatin1(name));
    return v.isDouble() ? v.toDouble() : def;
}

}   // namespace purch_oracle
