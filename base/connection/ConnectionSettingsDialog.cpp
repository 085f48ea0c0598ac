/*
 * Keeps the single opener that installer and callers share.
 */
#include "base/connection/ConnectionSettingsDialog.h"

TConnectionSettingsOpener &ConnectionSettingsOpener()
{
    // Constructed on first call, so static initialisers may already assign it.
    static TConnectionSettingsOpener opener;
    return opener;
}
