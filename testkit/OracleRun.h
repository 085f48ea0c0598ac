// An oracle of the calculations (a Python script of decimal arithmetic written apart from the code under test) run
// into a scratch folder of the call's own: the cases of one test program run side by side as processes of their own
// and would otherwise read each other's half-written tables.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

namespace testkit {

// Runs `python3 script <folder>/<file>...` and reads the table written to files[which]; a null document with *why set
// when the oracle could not be run or wrote no table there.
inline QJsonDocument RunOracle(const QString &script, const QStringList &files, int which, QString *why,
                               int timeoutMs = 120000)
{
    const QString dir =
        qEnvironmentVariableIsSet("CORVAN_TEST_TMP") ? qEnvironmentVariable("CORVAN_TEST_TMP") : QDir::tempPath();
    QDir().mkpath(dir);
    const QTemporaryDir own(dir + QStringLiteral("/oracle-XXXXXX"));
    if (!own.isValid()) {
        *why = QStringLiteral("no scratch folder in ") + dir;
        return {};
    }
    QStringList outs;
    for (const QString &file : files) outs << own.path() + QLatin1Char('/') + file;
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{script} + outs);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why =
            QStringLiteral("the oracle did not run: ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    QFile f(outs.value(which));
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("no table from the oracle: ") + outs.value(which);
        return {};
    }
    return QJsonDocument::fromJson(f.readAll());
}

// The four tables' file names the sale and purchase oracles write: 0-<name> to 3-<name>.
inline QStringList FourTables(const QString &name)
{
    QStringList files;
    for (int i = 0; i < 4; ++i) files << QString::number(i) + QLatin1Char('-') + name;
    return files;
}

}   // namespace testkit
