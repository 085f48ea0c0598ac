// Registration of the renderer's built-in peers, by group, and what several peers share.
#pragma once

#include "platform/qt/QtExport.h"

#include <QtCore/QStringList>

class TCustomComboBox;

CORVAN_QT_API void RegisterStdQtPeers();
CORVAN_QT_API void RegisterComQtPeers();
CORVAN_QT_API void RegisterDataGridQtPeers();

// A memo's text as its widget shows it (LF line breaks, no line break after the last line unless the widget
// already shows that text, as it does right after the user typed it).
CORVAN_QT_API QString MemoWidgetText(const QString &modelText, const QString &shown);

// The texts a combo box's list shows: its items, or a value/text combo's texts.
CORVAN_QT_API QStringList ComboItemTexts(TCustomComboBox *c);
