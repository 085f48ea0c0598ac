// The switched-on actions of the main window, kept in the section "Actions_State" of the client ini file: one
// line "<action name>=-1" per action that is on.
#pragma once

#include <QtCore/QStringList>

// Replaces the section with one line per name (raises what writing the file raises).
void SaveActionsState(const QStringList &CheckedNames);
// The names of the section's lines, in file order (the values are not read).
QStringList LoadActionsState();
