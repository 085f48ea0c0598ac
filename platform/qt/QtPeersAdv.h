// Peers of the pack's glow button (a push button with its caption and picture) and of the rich edit (a text
// edit showing its text). Registered after the standard peers, so they win over the button and memo peers.
#pragma once

#include "qt/QtExport.h"

CORVAN_QT_API void RegisterAdvQtPeers();
