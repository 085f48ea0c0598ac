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

#include <cmath>

namespace purch_oracle {

inline QString Script()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/purchase/documents/tests/oracle/purch_oracle.py");
}

// The cases of table Which, empty with *why set when the oracle could not be run.
inline QJsonArray Cases(const QString &name, int Which, QString *why)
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
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{Script()} + outs);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why =
            QStringLiteral("the oracle did not run: ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    QFile f(outs[Which]);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("no table from the oracle: ") + outs[Which];
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).array();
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
