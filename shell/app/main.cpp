// The client's executable: the Qt application object, then the program body.
#include "shell/ClientStartup.h"

#include "qt/QtUIService.h"

#include <QtCore/QCoreApplication>

int main(int argc, char **argv)
{
    CreateQtApplication(argc, argv);
    return RunClient(QCoreApplication::arguments().mid(1));
}
