/*
 * Wraps PickDirectory, handing it Dir with forward slashes and giving the result back with native
 * separators.
 */
#include "base/utils/uSelectDirectory.h"

#include "base/connection/DataModule.h"
#include "platform/ui/DirectoryPicker.h"

#include <QtCore/QDir>

QString SelectDirecoryDlg(const QString &Dir)
{
    QString folder = QDir::fromNativeSeparators(Dir);
    // A cancel returns Dir itself, not folder, so its separators stay as passed.
    if (!PickDirectory(MessageTextOr(QStringLiteral("c_SelectDirectory"), QStringLiteral("Изберете папка")),
                       MessageTextOr(QStringLiteral("str_Select"), QStringLiteral("Избери")), folder))
        return Dir;
    return QDir::toNativeSeparators(folder);
}
