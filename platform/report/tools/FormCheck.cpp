// corvan-formcheck: checks print-form files and prints every fault found, one a line.
// Exit status: 0 when every file is a good print form, 1 when any has faults, 2 on wrong use or an unreadable file.
#include "platform/report/ReportDefinition.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2 || QByteArray(argv[1]) == "--help" || QByteArray(argv[1]) == "-h") {
        std::fprintf(stderr,
                     "usage: corvan-formcheck <print-form file>...\n"
                     "Checks each print form and prints its faults; exits non-zero when any file has one.\n");
        return 2;
    }
    // The image plugins (JPEG) are found through the application's library paths.
    QCoreApplication app(argc, argv);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot be read: %s\n", qPrintable(path), qPrintable(file.errorString()));
            status = 2;
            continue;
        }
        const QStringList faults = TReportDefinition::Check(file.readAll(), QFileInfo(path).completeBaseName());
        for (const QString &f : faults) std::printf("%s: %s\n", qPrintable(path), f.toUtf8().constData());
        if (faults.isEmpty())
            std::printf("%s: ok\n", qPrintable(path));
        else if (status == 0)
            status = 1;
    }
    return status;
}
