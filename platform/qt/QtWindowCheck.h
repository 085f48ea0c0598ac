// The window check: what a user would see wrong in a shown window, found on its widgets. A caption, tab, page,
// column header, label or button text equal to a component's name, a class name or a raw column name of the
// window's datasets; a window or a pop-up that lies (partly) outside the work area of its screen; a column header
// whose text is wider than its column; a control that overlaps a sibling (a button embedded wholly inside a field
// is the field's design); a control cut off by the edge of its container; a check box whose caption is wider than
// the box. Each finding names the control.
#pragma once

#include "platform/qt/QtExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TCustomForm;

namespace qtcheck {

struct CORVAN_QT_API TWindowFinding {
    QString Control;   // the model control's name (the form's for the window itself)
    QString Text;      // what is wrong
};

// The findings of the form's shown window (none when it is not shown).
CORVAN_QT_API QList<TWindowFinding> CheckWindow(const TCustomForm *form);
// The shown top-level windows and pop-ups that lie outside the work area of their screen, as findings named by
// their form (or the toolkit window's kind).
CORVAN_QT_API QList<TWindowFinding> CheckTopLevelPlacement();

}   // namespace qtcheck
