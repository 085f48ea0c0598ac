// A walk through the running client for the checks of a build: with the environment variable CORVAN_WALK_DIR
// naming a folder, the main window, once shown, opens two screens from its navigation tree, switches between
// them by their tabs and runs a tool-bar command on the one in front, closes them by their tabs and ends the
// program; a picture of the window after every step goes into the folder (walk-<n>-<step>.png). The program
// ends with status 0 when every step did what it should and nothing was logged as an error, else 1 (each fault
// is printed on the error output).
#pragma once

class TfMain;

// Starts the walk when CORVAN_WALK_DIR is set (the main window calls it once its commands exist).
void StartShellWalkIfAsked(TfMain &Main);
