// The button a grid draws at the right end of a cell edited with a drop-down list or a chooser: shown at rest, not
// only while the cell is edited, so the user sees which cells offer one; one click on it opens the list or runs the
// chooser.
#pragma once

#include "platform/qt/QtExport.h"

#include <QtCore/QRect>

class QPainter;
class QWidget;

namespace qtcell {

enum class TCellButton { None, List, Chooser };

// The button's place in the cell: a square of the cell's height (at most 20 pixels wide) at its right end.
CORVAN_QT_API QRect ButtonRect(const QRect &cell);
// Draws the button over the cell's right end: a raised button with the list's arrow, or with "..." for a chooser.
CORVAN_QT_API void DrawButton(QPainter *painter, const QRect &cell, TCellButton kind, const QWidget *view);

}   // namespace qtcell
