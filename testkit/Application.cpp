/*
 * Returns the process's Qt application, making a core one if there is none yet.
 */
#include "testkit/Application.h"

#include <QtCore/QCoreApplication>

QCoreApplication *EnsureCoreApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance()) return app;
    // Static because QCoreApplication keeps referring to argc and argv after its constructor
    // returns.
    static int argc = 1;
    static char name[] = "corvan_tests";
    static char *argv[] = {name, nullptr};
    return new QCoreApplication(argc, argv);
}
