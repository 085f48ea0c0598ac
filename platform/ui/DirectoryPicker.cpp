/*
 * Holds one picker callback for the whole process and runs it on a copy of Dir, so a cancelled or
 * empty choice leaves the caller's folder unchanged.
 */
#include "platform/ui/DirectoryPicker.h"

namespace {
TDirectoryPicker &picker()
{
    static TDirectoryPicker installed;
    return installed;
}
}   // namespace

void SetDirectoryPicker(TDirectoryPicker Picker)
{
    picker() = std::move(Picker);
}

bool PickDirectory(const QString &Title, const QString &OkText, QString &Dir)
{
    if (!picker()) return false;
    QString chosen = Dir;
    if (!picker()(Title, OkText, chosen) || chosen.isEmpty()) return false;
    Dir = chosen;
    return true;
}
