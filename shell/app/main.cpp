// The client's executable: the Qt application object, then the program body.
#include "shell/ClientStartup.h"

#include "platform/qt/QtUIService.h"

#include <QtCore/QCoreApplication>

#include <QtCore/QStringList>

int main(int argc, char **argv)
{
    // "--help" and a wrong command line need no display: they are answered before the Qt application exists.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (const int early = EarlyCommandLineExit(args); early >= 0) return early;
    CreateQtApplication(argc, argv);
    return RunClient(QCoreApplication::arguments().mid(1));
}
