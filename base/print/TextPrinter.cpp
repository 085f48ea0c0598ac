/*
 * Hands a finished file to a printer unchanged, either through the system's lp command or by
 * writing straight to a path. SendToTextPrinter clears the error, lets IsTextPrinterQueue choose
 * the route and checks a queue name before lp is started. Both routes block the caller until they
 * end, and a failure comes back as false with its reason in Error.
 */
#include "base/print/TextPrinter.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {
// The time the queue command may take to take the file over.
constexpr int kQueueStartMs = 10000;
constexpr int kQueueFinishMs = 60000;

// A queue name as the print system allows it: no blank, no control character, no "/" or "#", and not starting
// with "-" (it could be read as an option).
bool validQueueName(const QString &Name)
{
    // The first character has a class of its own that also bars "-", so "office-2" passes and
    // "-office" fails. An empty name, as a bare "lp:" gives, fails too because one character is
    // required.
    static const QRegularExpression valid(QStringLiteral("^[^\\s/#\\-\\x00-\\x1f\\x7f][^\\s/#\\x00-\\x1f\\x7f]*$"));
    return valid.match(Name).hasMatch();
}

bool writeFile(const QString &FileName, const QString &Target, QString &Error)
{
    QFile in(FileName);
    if (!in.open(QIODevice::ReadOnly)) {
        Error = in.errorString();
        return false;
    }
    // Read before the target is opened, since opening truncates it: a source that cannot be opened
    // leaves the target untouched.
    const QByteArray bytes = in.readAll();
    QFile out(Target);
    // A device file is written as it is; a plain file is written over.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        Error = out.errorString();
        return false;
    }
    qint64 done = 0;
    // One write may take only part of the bytes, so the rest is offered again from done onward;
    // zero counts as a failure, or the loop might never end.
    while (done < bytes.size()) {
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            Error = out.errorString();
            return false;
        }
        done += n;
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        Error = out.errorString();
        return false;
    }
    return true;
}

bool sendToQueue(const QString &FileName, const QString &Queue, QString &Error)
{
    QProcess lp;
    lp.setProgram(QStringLiteral("lp"));
    lp.setArguments({QStringLiteral("-d"), Queue, QStringLiteral("-o"), QStringLiteral("raw"), FileName});
    // Puts lp's error output into what readAll returns below, so its own words can become the
    // reason.
    lp.setProcessChannelMode(QProcess::MergedChannels);
    lp.start(QIODevice::ReadOnly);
    if (!lp.waitForStarted(kQueueStartMs)) {
        Error = QStringLiteral("lp: ") + lp.errorString();
        return false;
    }
    if (!lp.waitForFinished(kQueueFinishMs)) {
        lp.kill();
        lp.waitForFinished(1000);
        Error = QStringLiteral("lp: the queue did not take the file in time");
        return false;
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(lp.readAll()).trimmed();
        Error = QStringLiteral("lp: ") + (said.isEmpty() ? QStringLiteral("exit code %1").arg(lp.exitCode()) : said);
        return false;
    }
    return true;
}
}   // namespace

bool IsTextPrinterQueue(const QString &Target, QString *Queue)
{
    // For example, " LP: office " and "office" both give the queue "office". The prefix is tested
    // before the slash, so "lp:a/b" counts as a queue too and is then refused by validQueueName,
    // not written as a path.
    const QString t = Target.trimmed();
    QString name;
    if (t.startsWith(QLatin1String("lp:"), Qt::CaseInsensitive))
        name = t.mid(3).trimmed();
    else if (!t.isEmpty() && !t.contains(QLatin1Char('/')))
        name = t;
    else
        return false;
    if (Queue) *Queue = name;
    return true;
}

bool SendToTextPrinter(const QString &FileName, const QString &Target, QString &Error)
{
    Error.clear();
    if (Target.trimmed().isEmpty()) {
        Error = QStringLiteral("no text printer is set");
        return false;
    }
    QString queue;
    if (IsTextPrinterQueue(Target, &queue)) {
        if (!validQueueName(queue)) {
            Error = QStringLiteral("\"%1\" is no print queue name").arg(queue);
            return false;
        }
        return sendToQueue(FileName, queue, Error);
    }
    return writeFile(FileName, Target, Error);
}
