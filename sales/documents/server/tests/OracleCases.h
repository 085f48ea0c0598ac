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
#include <cmath>

namespace sale_oracle {

// The cases, empty with *why set when the oracle could not be run. Which: 0 the documents, 1 the lines of global
// documents, 2 the customer's line hooks, 3 whole global documents (as kind 4 and as kind 6).
inline QJsonArray Cases(const QString &script, const QString &name, QString *why, int Which = 0)
{
    const QString dir =
        qEnvironmentVariableIsSet("CORVAN_TEST_TMP") ? qEnvironmentVariable("CORVAN_TEST_TMP") : QDir::tempPath();
    QDir().mkpath(dir);
    // A folder of this call's own: the cases of one test program run side by side and would share the files.
    const QTemporaryDir own(dir + QStringLiteral("/oracle-XXXXXX"));
    if (!own.isValid()) {
        *why = QStringLiteral("no scratch folder in ") + dir;
        return {};
    }
    QStringList outs;
    for (int i = 0; i < 4; ++i) outs << own.path() + QLatin1Char('/') + QString::number(i) + QLatin1Char('-') + name;
    const QString out = outs[Which];
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{script} + outs);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why =
            QStringLiteral("the oracle did not run: ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("no table from the oracle: ") + out;
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).array();
}

// Equal to the cent: the figures are money (or prices); a difference of half a cent or more is a cent apart.
inline bool SameCent(double a, double b)
{
    return std::fabs(a - b) < 0.005;
}

}   // namespace sale_oracle
