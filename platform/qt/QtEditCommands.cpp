// The clipboard commands of the Edit menu on the focused widget: line edits (also inside spin boxes, date
// fields and editable combo boxes) and plain or rich text edits. Commands on a read-only widget copy only.
#include "platform/qt/QtPeersAdv.h"

#include "platform/ui/EditCommands.h"

#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace {

QLineEdit *lineEditOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e;
    if (auto *c = qobject_cast<QComboBox *>(w)) return c->lineEdit();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) return s->findChild<QLineEdit *>();
    return nullptr;
}

template <class Edit> bool textCommand(Edit *e, TEditCommand c, bool readOnly)
{
    switch (c) {
    case ecCut:
        if (readOnly)
            e->copy();
        else
            e->cut();
        return true;
    case ecCopy:
        e->copy();
        return true;
    case ecPaste:
        if (!readOnly) e->paste();
        return !readOnly;
    case ecSelectAll:
        e->selectAll();
        return true;
    }
    return false;
}

bool performOnFocus(TEditCommand c)
{
    QWidget *w = QApplication::focusWidget();
    if (!w) return false;
    if (QLineEdit *e = lineEditOf(w)) return textCommand(e, c, e->isReadOnly());
    if (auto *e = qobject_cast<QPlainTextEdit *>(w)) return textCommand(e, c, e->isReadOnly());
    if (auto *e = qobject_cast<QTextEdit *>(w)) return textCommand(e, c, e->isReadOnly());
    // A text widget's viewport may hold the focus.
    if (QWidget *p = w->parentWidget()) {
        if (auto *e = qobject_cast<QPlainTextEdit *>(p)) return textCommand(e, c, e->isReadOnly());
        if (auto *e = qobject_cast<QTextEdit *>(p)) return textCommand(e, c, e->isReadOnly());
    }
    return false;
}

}   // namespace

void InstallQtEditCommands()
{
    SetEditCommandHandler(performOnFocus);
}
