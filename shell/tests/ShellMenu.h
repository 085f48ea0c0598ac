// The menu of the shell's tests of the main window: the test's own (server/menu.sql beside this file), loaded
// after the packages' server data in place of their menu nodes and favourites, so that a screen or node a
// package adds changes nothing the tests compare. A fixture holds one from before its server starts.
#pragma once

#include "appserver/db/PackageData.h"

class TShellTestMenu {
public:
    TShellTestMenu()
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs() << QStringLiteral(CORVAN_SOURCE_DIR "/shell/tests/server"));
    }
    ~TShellTestMenu() { SetPackageServerDirs({}); }
    TShellTestMenu(const TShellTestMenu &) = delete;
    TShellTestMenu &operator=(const TShellTestMenu &) = delete;
};
