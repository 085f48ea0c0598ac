// Registration of the renderer's built-in peers, by group, and what several peers share.
#pragma once

#include <QtCore/QStringList>

class TCustomComboBox;

void RegisterStdQtPeers();
void RegisterComQtPeers();
void RegisterDataGridQtPeers();

// The texts a combo box's list shows: its items, or a value/text combo's texts.
QStringList ComboItemTexts(TCustomComboBox *c);
