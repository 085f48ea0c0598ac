// Peers of the pack's glow button (a push button with its caption and picture) and of the rich edit (a text
// edit showing its text). Registered after the standard peers, so they win over the button and memo peers.
#pragma once

#include "platform/qt/QtExport.h"

CORVAN_QT_API void RegisterAdvQtPeers();

// Peers of the tool bar and its buttons (ui/ToolBar.h); RegisterAdvQtPeers registers them too.
CORVAN_QT_API void RegisterToolBarQtPeers();
// Peers of the tool panels and their side tabs (ui/ToolPanel.h); RegisterAdvQtPeers registers them too.
CORVAN_QT_API void RegisterToolPanelQtPeers();
// The Edit menu's clipboard commands on the focused widget (ui/EditCommands.h); RegisterAdvQtPeers installs them.
CORVAN_QT_API void InstallQtEditCommands();
// The rich-text editing control (ui/RichTextEdit.h).
CORVAN_QT_API void RegisterRichTextEditQtPeer();
