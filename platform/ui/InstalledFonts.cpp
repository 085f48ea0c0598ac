/*
 * Holds one program-wide callback and asks it afresh on each call, caching nothing.
 */
#include "platform/ui/InstalledFonts.h"

namespace {
std::function<QStringList()> &provider()
{
    static std::function<QStringList()> installed;
    return installed;
}
}   // namespace

void SetInstalledFontsProvider(std::function<QStringList()> Provider)
{
    provider() = std::move(Provider);
}

QStringList InstalledFontFamilies()
{
    if (!provider()) return {};
    QStringList families = provider()();
    // Compares with case, so names differing only in case both stay.
    families.removeDuplicates();
    families.sort(Qt::CaseInsensitive);
    return families;
}
