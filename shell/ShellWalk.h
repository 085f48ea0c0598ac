// A walk through the running client for the checks of a build, driven as a user drives it: with the environment
// variable CORVAN_WALK_DIR naming a folder, the main window, once shown, gets clicks through the window system
// (qt/QtUserInput.h): two screens opened by clicks on their navigation tree nodes, the first brought back by its
// tab, the tool button "Следващ" on it, a double click on its list's row opening the card, the second screen and
// the card chosen by their tabs, the card closed by its window's close button and the others by their tabs' close
// buttons. After every step it checks what the user sees (the window in front, one tab per screen, the data
// commands off at the end); a picture of the window after the steps goes into the folder (walk-<n>-<step>.png).
// The program ends with status 0 when every step did what it should and nothing was logged as an error, else 1
// (each fault is printed on the error output).
#pragma once

class TfMain;

// Starts the walk when CORVAN_WALK_DIR is set (the main window calls it once its commands exist).
void StartShellWalkIfAsked(TfMain &Main);
