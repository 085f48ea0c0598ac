/*
 * Places and paints a small button at the right end of a grid cell, using the view's own style;
 * the painting takes its rectangle from the same function callers can use to find the button.
 */
#include "platform/qt/QtCellButton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

namespace qtcell {

QRect ButtonRect(const QRect &cell)
{
    const int w = qMin(qMin(cell.height(), 20), cell.width());
    // QRect::right() is the last pixel inside, hence the + 1: a cell over x 100 to 149 and 18 high
    // gets its button at 132 to 149.
    return QRect(cell.right() + 1 - w, cell.top(), w, cell.height());
}

void DrawButton(QPainter *painter, const QRect &cell, TCellButton kind, const QWidget *view)
{
    if (kind == TCellButton::None || !painter || !view) return;
    const QRect r = ButtonRect(cell).adjusted(1, 1, -1, -1);
    if (r.width() < 6 || r.height() < 6) return;
    QStyle *style = view->style();
    QStyleOptionButton button;
    button.initFrom(view);
    button.rect = r;
    // Keeps only the enabled flag, so the view's focus or hover does not show on the button.
    button.state = (button.state & QStyle::State_Enabled) | QStyle::State_Raised;
    painter->save();
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, painter, view);
    if (kind == TCellButton::List) {
        QStyleOption arrow = button;
        const int side = qMax(5, qMin(r.width(), r.height()) / 2);
        arrow.rect = QRect(0, 0, side, side);
        arrow.rect.moveCenter(r.center());
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, view);
    } else {
        painter->setPen(button.palette.color(QPalette::ButtonText));
        painter->drawText(r, Qt::AlignCenter, QStringLiteral("..."));
    }
    painter->restore();
}

}   // namespace qtcell
