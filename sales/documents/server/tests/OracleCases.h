// The table of cases of the sale calculations' oracle (sales/documents/tests/oracle/sale_oracle.py), made by
// running the oracle into the test's scratch folder: every case a document (header values, lines) with the figures
// it must give.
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

namespace sale_oracle {

// The cases, empty with *why set when the oracle could not be run. Which: 0 the documents, 1 the lines of global
// documents, 2 the customer's line hooks, 3 whole global documents (as kind 4 and as kind 6).
inline QJsonArray Cases(const QString &script, const QString &name, QString *why, int Which = 0)
{
    return testkit::RunOracle(script, testkit::FourTables(name), Which, why).array();
}

// Equal to the cent: the figures are money (or prices); a difference of half a cent or more is a cent apart.
inline bool SameCent(double a, double b)
{
    return std::fabs(a - b) < 0.005;
}

}   // namespace sale_oracle
