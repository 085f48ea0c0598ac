/*
 * Walks the numeric folders of /proc, keeps the processes of the same user whose exe link equals
 * the wanted path, and counts or signals them. The list is a snapshot: processes may start or end
 * while it is read.
 */
#include "base/utils/ProcessUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString selfExecutable()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}
}   // namespace

QList<pid_t> SameClientProcesses(const QString &ExecutablePath)
{
    QList<pid_t> found;
    // canonicalFilePath resolves links, as the exe links are resolved too, and is empty for a
    // missing file, which then matches nothing.
    const QString exe = ExecutablePath.isEmpty() ? selfExecutable() : QFileInfo(ExecutablePath).canonicalFilePath();
    if (exe.isEmpty()) return found;
    const pid_t self = getpid();
    const uid_t uid = getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool ok = false;
        const pid_t pid = pid_t(e.toInt(&ok));
        // Entries such as "sys" are no number and fail the conversion.
        if (!ok || pid == self) continue;
        struct stat st {};
        if (::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) != 0 || st.st_uid != uid)
            continue;
        // Another user's process cannot be read here; a process that ended meanwhile has no link any more.
        const QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (!target.isEmpty() && target == exe) found.append(pid);
    }
    return found;
}

QList<pid_t> StopProcess(const QString &ExecutablePath)
{
    QList<pid_t> stopped;
    // A result of 0 from kill means the signal was sent, not that the process has ended.
    for (pid_t pid : SameClientProcesses(ExecutablePath))
        if (::kill(pid, SIGTERM) == 0) stopped.append(pid);
    return stopped;
}

int CheckProccesses(const QString &ExecutablePath)
{
    return int(SameClientProcesses(ExecutablePath).size());
}
