// The window check: what a user would see wrong in a shown window, found on its widgets. A caption, tab, page,
// column header, label or button text equal to a component's name, a class name or a raw column name of the
// window's datasets; a window or a pop-up that lies (partly) outside the work area of its screen; a column header
// whose text is wider than its column; a control that overlaps a sibling (a button embedded wholly inside a field
// is the field's design); a control cut off by the edge of its container; a check box whose caption is wider than
// the box; a label or check box whose text is set and whose size is 0; a data combo box that shows a stored code
// where its list has a caption for it; a window without a control a user can work with; a grid that shows none
// of its open data's columns. Each finding names the control.
#pragma once

#include "platform/qt/QtExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TCustomForm;
struct TMessageBoxRequest;

namespace qtcheck {

struct CORVAN_QT_API TWindowFinding {
    QString Control;   // the model control's name (the form's for the window itself)
    QString Text;      // what is wrong
};

// The findings of the form's shown window (none when it is not shown).
CORVAN_QT_API QList<TWindowFinding> CheckWindow(const TCustomForm *form);
// The findings of the shown window that do not depend on the display's size and the window manager (the names,
// the empty window, the grids, the labels and combo boxes): the self-test's check of every window on any platform.
CORVAN_QT_API QList<TWindowFinding> CheckWindowContent(const TCustomForm *form);
// What is wrong in a message box a user is about to read: no text, a lone "Не" button (a box that can only be
// answered "no"), a raw database error or an English run-time error text.
CORVAN_QT_API QStringList CheckMessageBox(const TMessageBoxRequest &request);
// A text a user should not read: a database's own error (SQL, constraints, columns) or a run-time error in
// English (more English words than Bulgarian ones).
CORVAN_QT_API bool IsRawErrorText(const QString &text);
// The shown top-level windows and pop-ups that lie outside the work area of their screen, as findings named by
// their form (or the toolkit window's kind).
CORVAN_QT_API QList<TWindowFinding> CheckTopLevelPlacement();

}   // namespace qtcheck
