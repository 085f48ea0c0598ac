// Other running copies of a program: found through /proc among the processes of the same user whose executable is
// the very same file (a program whose name merely contains the client's name is another program), and ended.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <sys/types.h>

// The processes of this user, other than the calling one, running the given executable file (this process's own
// by default).
STEMWERK_API QList<pid_t> SameClientProcesses(const QString &ExecutablePath = QString());
// Ends every process SameClientProcesses finds (SIGTERM); the calling process is spared. Returns the ids signalled.
STEMWERK_API QList<pid_t> StopProcess(const QString &ExecutablePath = QString());
// The number of other running copies of this program (or of the given executable).
STEMWERK_API int CheckProccesses(const QString &ExecutablePath = QString());
