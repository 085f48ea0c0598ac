/*
 * Resolves the scratch root to an absolute, existing folder path ending in one slash, so the other
 * functions can append names to it directly.
 */
#include "testkit/TestFolder.h"

#include <QtCore/QDir>

QString TestScratchRoot()
{
    QString base = qEnvironmentVariable("CORVAN_TEST_TMP");
    if (base.isEmpty()) base = QDir::tempPath();
    base = QDir::cleanPath(QDir(base).absolutePath());
    QDir().mkpath(base);
    // cleanPath keeps the trailing slash only on a root such as "/", where adding another would
    // give "//".
    return base.endsWith(u'/') ? base : base + u'/';
}

QString TestScratchFolder(const QString &name)
{
    QString dir = QDir::cleanPath(TestScratchRoot() + name);
    QDir().mkpath(dir);
    return dir + u'/';
}

std::unique_ptr<QTemporaryDir> MakeTestFolder(const QString &prefix)
{
    return std::make_unique<QTemporaryDir>(TestScratchRoot() + prefix + QStringLiteral("-XXXXXX"));
}
