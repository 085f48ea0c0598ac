// Registration of the renderer's built-in peers, by group.
#pragma once

void RegisterStdQtPeers();
void RegisterComQtPeers();
void RegisterDataGridQtPeers();
