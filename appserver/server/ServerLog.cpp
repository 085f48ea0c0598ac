#include "server/ServerLog.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <mutex>
#include <stdexcept>
#include <cstdio>

struct TServerLog::Impl {
    std::mutex mu;
    QFile file;
    bool toStderr = true;
    bool off = false;
    Level level = Requests;
};

TServerLog::TServerLog() : d(std::make_unique<Impl>()) {}
TServerLog::~TServerLog() = default;

void TServerLog::Open(const QString &path, Level level)
{
    std::lock_guard lock(d->mu);
    d->level = level;
    d->file.close();
    d->off = path == QLatin1String("-");
    d->toStderr = path.isEmpty();
    if (d->off || d->toStderr)
        return;
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::Append | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Cannot open the log file %1: %2").arg(path, d->file.errorString()).toStdString());
}

QString TServerLog::Path() const
{
    std::lock_guard lock(d->mu);
    return d->file.isOpen() ? QFileInfo(d->file).absoluteFilePath() : QString();
}

TServerLog::Level TServerLog::LogLevel() const { return d->level; }

void TServerLog::write(const QString &line)
{
    const QByteArray bytes = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + line + u'\n').toUtf8();
    std::lock_guard lock(d->mu);
    if (d->off)
        return;
    if (d->toStderr) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    } else {
        d->file.write(bytes);
        d->file.flush();
    }
}

void TServerLog::Request(const QString &session, const QString &what, double ms, const QString &outcome)
{
    if (d->level < Requests)
        return;
    write(QStringLiteral("[%1] %2 %3 ms %4").arg(session, what).arg(ms, 0, 'f', 2).arg(outcome));
}

void TServerLog::Error(const QString &session, const QString &what, const QString &message)
{
    write(QStringLiteral("[%1] ERROR %2: %3").arg(session, what, message));
}

void TServerLog::Info(const QString &message) { write(message); }
