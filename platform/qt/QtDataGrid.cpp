// The data grid's peer: a table view over a table model of the dataset's rows, with a footer row.
//
// Rows are read through the dataset's display access (TwwDBGrid::RowCount, TDataSet::DisplayText, the grid's
// CalcRowCellColors): drawing any row never moves the screen's cursor, fires none of its events and fetches
// nothing, and the view asks only for the rows it draws, so a dataset of any size costs the same to show. The
// record being edited or inserted shows its pending values. Clicking a row moves the dataset to it; editing a
// cell writes the field (with a date edit for a date column whose editor is a date-time picker, with the combo's
// list for a column whose editor is a combo box).
#include "platform/qt/QtDataGrid.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtPeersInternal.h"

#include "platform/ui/DBGrids.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/Forms.h"
#include "platform/qt/QtCellButton.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtImages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ImgList.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QToolTip>
#include <QtCore/QMap>

#include <functional>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPolygon>
#include <QtWidgets/QCalendarWidget>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace {

bool isNumeric(TFieldType t)
{
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftLargeint:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftAutoInc:
        return true;
    default:
        return false;
    }
}

enum LookRole : uint8_t { lrFont = 1, lrText = 2, lrBackground = 4, lrAll = 7 };

LookRole lookRoleOf(int role)
{
    switch (role) {
    case Qt::FontRole:
        return lrFont;
    case Qt::ForegroundRole:
        return lrText;
    default:
        return lrBackground;
    }
}

}   // namespace

TQtDataGridModel::TQtDataGridModel(TwwDBGrid *grid, QObject *parent) : QAbstractTableModel(parent), m_grid(grid)
{
    Reload(true);
}

TQtDataGridModel::~TQtDataGridModel() = default;

TDataSet *TQtDataGridModel::dataSet() const
{
    TwwDBGrid *g = m_grid.get();
    TDataSet *ds = g ? g->DataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

int TQtDataGridModel::CurrentRow() const
{
    TwwDBGrid *g = m_grid.get();
    const int row = g && dataSet() ? g->CurrentRow() : -1;
    return row < m_rows ? row : -1;
}

void TQtDataGridModel::Reload(bool layout)
{
    m_look = Look();
    TwwDBGrid *g = m_grid.get();
    TDataSet *ds = dataSet();
    const int rows = g && ds ? g->RowCount() : 0;
    if (!layout && rows == m_rows) {
        // Same rows: whatever changed in them is drawn again (the view repaints what it shows).
        if (m_rows > 0 && !m_columns.isEmpty())
            emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
        if (m_rows > 0) emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);   // the current row's indicator
        return;
    }
    beginResetModel();
    if (layout || !g) {
        m_columns = g ? g->Columns() : QList<TDBGridColumn>();
        m_fields.clear();
        m_alignment.clear();
        m_columnColor.clear();
        for (const TDBGridColumn &c : std::as_const(m_columns)) {
            TField *f = ds ? ds->FindField(c.FieldName) : nullptr;
            m_fields.append(TWeak<TField>(f));
            // A column's own alignment and colour (a plain grid's layout keeps them), else by the field.
            const TAlignment a = !c.DefaultAlignment ? c.Alignment
                : f && isNumeric(f->DataType())      ? taRightJustify
                                                     : taLeftJustify;
            m_alignment.append(int(Qt::AlignVCenter |
                                   (a == taRightJustify ? Qt::AlignRight
                                        : a == taCenter ? Qt::AlignHCenter
                                                        : Qt::AlignLeft)));
            m_columnColor.append(
                c.Color != clDefault && g && c.Color != g->Color() ? QVariant(qtconv::ToQColor(c.Color)) : QVariant());
        }
    }
    m_rows = rows;
    endResetModel();
}

bool TQtDataGridModel::canFetchMore(const QModelIndex &parent) const
{
    TDataSet *ds = dataSet();
    return !parent.isValid() && ds && m_grid && ds->State() == dsBrowse && ds->CanFetchMore();
}

void TQtDataGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent)) return;
    TWeak<TwwDBGrid> g(m_grid.get());
    // The scroll bar's slider dragged to the bottom asks for the end of the records, not for one more packet: once
    // the slider is let go, the rest is read in steps with the program alive (the grid's whole-list read, which the
    // user can stop) and the view goes to its bottom. While it is held, nothing more is read.
    auto *view = qobject_cast<QAbstractItemView *>(QObject::parent());
    QScrollBar *bar = view ? view->verticalScrollBar() : nullptr;
    if (bar && bar->isSliderDown() && dynamic_cast<TClientDataSet *>(dataSet())) {
        static const char *const pending = "corvanReadRestOnRelease";
        if (bar->property(pending).toBool()) return;
        bar->setProperty(pending, true);
        QPointer<QAbstractItemView> keep(view);
        QPointer<TQtDataGridModel> self(this);
        auto readRest = [keep, self, g] {
            if (!keep) return;
            keep->verticalScrollBar()->setProperty(pending, false);
            if (!self || !g) return;
            try {
                g->ReadRestOfList();
            } catch (...) {
                Application()->HandleException(g.get());
            }
            // The event loop turned while the rows came: the screen may have gone with its grid.
            if (!keep || !self || !g) return;
            self->takeArrivedRows();
            QTimer::singleShot(0, keep, [keep] {
                if (!keep) return;
                keep->scrollToBottom();
                keep->verticalScrollBar()->setValue(keep->verticalScrollBar()->maximum());
            });
        };
        // Out of the scroll bar's own mouse event: the read turns the event loop.
        QObject::connect(
            bar, &QScrollBar::sliderReleased, view, [keep, readRest] { QTimer::singleShot(0, keep, readRest); },
            Qt::SingleShotConnection);
        return;
    }
    try {
        dataSet()->FetchMore();
    } catch (...) {
        // The dataset keeps the failure (it fetches no more and raises it on every read that needs the rest).
        Application()->HandleException(g.get());
    }
    if (g) takeArrivedRows();
}

void TQtDataGridModel::takeArrivedRows()
{
    TwwDBGrid *g = m_grid.get();
    TDataSet *ds = g ? dataSet() : nullptr;
    const int rows = ds ? g->RowCount() : 0;
    if (rows <= m_rows) return;
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

int TQtDataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TQtDataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

TField *TQtDataGridModel::FieldOf(int column) const
{
    if (column < 0 || column >= m_fields.size() || !dataSet()) return nullptr;
    return m_fields[column].get();
}

QString TQtDataGridModel::CellEditText(int row, int column) const
{
    TDataSet *ds = dataSet();
    TField *f = FieldOf(column);
    if (!ds || !f || row < 0 || row >= m_rows) return QString();
    try {
        TDataSet::TDisplayRowScope scope(ds, row);
        return TwwDBGrid::CellEditText(f);
    } catch (const std::exception &) {
        return QString();
    }
}

QString TQtDataGridModel::CellText(int row, int column) const
{
    TDataSet *ds = dataSet();
    TField *f = FieldOf(column);
    if (!ds || !f || row < 0 || row >= m_rows) return QString();
    try {
        return ds->DisplayText(row, f);
    } catch (const std::exception &) {
        return QString();   // the rows changed under a paint: the next reload draws them again
    }
}

TCustomComboBox *TQtDataGridModel::ComboEditor(int column) const
{
    TwwDBGrid *g = m_grid.get();
    if (!g || column < 0 || column >= m_columns.size()) return nullptr;
    return dynamic_cast<TCustomComboBox *>(g->ColumnEditor(m_columns[column].FieldName));
}

TDateTimePicker *TQtDataGridModel::DateEditor(int column) const
{
    TwwDBGrid *g = m_grid.get();
    TField *f = FieldOf(column);
    if (!g || !f || !f->IsDateTimeType()) return nullptr;
    return dynamic_cast<TDateTimePicker *>(g->ColumnEditor(m_columns[column].FieldName));
}

QDateTime TQtDataGridModel::FieldDateTime(int row, int column) const
{
    TField *f = FieldOf(column);
    if (!f || row < 0 || row != CurrentRow()) return QDateTime();
    try {
        return f->IsNull() ? QDateTime() : qtconv::ToQDateTime(f->AsDateTime());
    } catch (const std::exception &) {
        return QDateTime();
    }
}

QVariant TQtDataGridModel::cellLook(int row, int column, int role) const
{
    const LookRole wanted = lookRoleOf(role);
    Look &l = m_look;
    if (l.row != row || l.column != column || (l.served & wanted)) {
        l = Look();
        TwwDBGrid *g = m_grid.get();
        TField *f = FieldOf(column);
        if (!g || !f || row < 0 || row >= m_rows) return QVariant();
        l.row = row;
        l.column = column;
        const bool current = row == CurrentRow();
        bool marked = false;
        try {
            marked = !current && g->SelectedCount() > 0 && g->IsSelectedRow(row);
        } catch (const std::exception &) {}
        const bool highlight = current || marked;
        const bool ownColor = m_columnColor.value(column).isValid();
        if (ownColor && !highlight) l.background = m_columnColor.value(column);
        if (g->OnCalcCellColors || marked) {
            // The event starts from the colours the cell would have; what it changes is handed to the view.
            TFont font;
            font.Assign(*g->Font());
            TBrush brush;
            brush.Color = g->ColumnColor(m_columns[column].FieldName);
            if (highlight) {
                font.SetColor(clHighlightText);
                brush.Color = clHighlight;
            }
            const TColor fontColor = font.Color(), brushColor = brush.Color;
            const TFontStyles style = font.Style();
            TGridDrawState state = highlight ? gdSelected : 0;
            if (current && column == g->SelectedIndex()) state |= gdFocused;
            try {
                if (g->OnCalcCellColors) g->CalcRowCellColors(row, f, state, highlight, &font, &brush);
            } catch (const std::exception &) {
                l = Look();
                return QVariant();
            }
            // A marked row that is not the view's current row shows its highlight colours itself.
            if (brush.Color != brushColor || marked || (ownColor && !highlight))
                l.background = qtconv::ToQColor(brush.Color);
            if (font.Color() != fontColor || marked) l.text = qtconv::ToQColor(font.Color());
            // A highlighted cell the event gave a background of its own but not a text colour keeps its text
            // readable: dark on a light background, light on a dark one.
            if (highlight && brush.Color != brushColor && font.Color() == fontColor) {
                const QColor back = qtconv::ToQColor(brush.Color);
                l.text = back.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white);
            }
            if (font.Style() != style) l.font = qtconv::ToQFont(&font, m_baseFont);
        }
    }
    l.served |= wanted;
    const QVariant out = wanted == lrFont ? l.font : wanted == lrText ? l.text : l.background;
    if (l.served == lrAll) l = Look();
    return out;
}

QVariant TQtDataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return QVariant();
    QString ticked;
    const bool checkBox = isCheckBox(index.column(), &ticked);
    if (TImageList *images = imagesOf(index.column())) {
        // A picture column: the image of the list whose index the cell holds, centred, no text.
        if (role == Qt::DecorationRole) {
            bool ok = false;
            const int image = CellText(index.row(), index.column()).toInt(&ok);
            return ok && images->HasImage(image) ? QVariant(ImageListPixmap(*images, image)) : QVariant();
        }
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (role == Qt::DisplayRole || role == Qt::EditRole) return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (checkBox) return QVariant();   // the box alone
        if (role == Qt::DisplayRole)
            if (auto *mapped = dynamic_cast<TDBComboBox *>(ComboEditor(index.column())); mapped && mapped->MapList()) {
                // A value/text combo column shows the text of the stored value.
                const QString value = CellText(index.row(), index.column());
                const int i = mapped->IndexOfValue(value);
                return i >= 0 ? mapped->ItemText(i) : value;
            }
        // The editor starts with the edit text: a number without its digits' grouping.
        if (role == Qt::EditRole && !ComboEditor(index.column())) return CellEditText(index.row(), index.column());
        return CellText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!checkBox) return QVariant();
        return CellText(index.row(), index.column()) == ticked ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return m_alignment.value(index.column(), int(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::FontRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return cellLook(index.row(), index.column(), role);
    default:
        return QVariant();
    }
}

QVariant TQtDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row indicator column has no texts; the current record's row shows an arrow.
        if (role != Qt::DecorationRole || section != CurrentRow()) return QVariant();
        static const QPixmap arrow = [] {
            QPixmap px(8, 9);
            px.fill(Qt::transparent);
            QPainter p(&px);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygon({QPoint(1, 0), QPoint(7, 4), QPoint(1, 8)}));
            return px;
        }();
        return arrow;
    }
    if (role == Qt::DecorationRole && section >= 0 && section < m_columns.size()) {
        // The title image the grid's event names for the column's field, from the grid's title image list.
        TwwDBGrid *g = m_grid.get();
        TImageList *images = g ? g->TitleImageList() : nullptr;
        if (!images) return QVariant();
        int image = -1;
        try {
            image = g->TitleImage(FieldOf(section));
        } catch (const std::exception &) {
            return QVariant();   // a failing handler leaves the title without a picture
        }
        if (!images->HasImage(image)) return QVariant();
        return ImageListPixmap(*images, image);
    }
    if (role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const TDBGridColumn &c = m_columns[section];
    if (!c.Title.isEmpty()) return c.Title;
    TField *f = FieldOf(section);
    return f ? f->DisplayLabel() : c.FieldName;
}

Qt::ItemFlags TQtDataGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    TwwDBGrid *g = m_grid.get();
    TField *f = FieldOf(index.column());
    const bool modifiable = g && f && !g->CellsReadOnly(m_columns[index.column()].FieldName);
    // A check-box cell is toggled by one click (the click makes its row the current one first); it has no
    // text editor.
    if (isCheckBox(index.column())) return modifiable ? fl | Qt::ItemIsUserCheckable : fl;
    if (modifiable && index.row() == CurrentRow()) fl |= Qt::ItemIsEditable;
    return fl;
}

TImageList *TQtDataGridModel::imagesOf(int column) const
{
    TwwDBGrid *g = m_grid.get();
    if (!g || column < 0 || column >= m_columns.size()) return nullptr;
    return ImageColumnList(g->Owner(), g->ControlType(m_columns[column].FieldName));
}

bool TQtDataGridModel::isCheckBox(int column, QString *ticked) const
{
    TwwDBGrid *g = m_grid.get();
    return g && column >= 0 && column < m_columns.size() && g->IsCheckBoxColumn(m_columns[column].FieldName, ticked);
}

bool TQtDataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole) {
        TwwDBGrid *g = m_grid.get();
        TDataSet *ds = dataSet();
        if (!g || !ds || !isCheckBox(index.column())) return false;
        TWeak<TwwDBGrid> weak(g);
        try {
            // The box takes the press itself, so the click on another row's box moves to that row here.
            if (index.row() != CurrentRow()) {
                if (ds->State() == dsInsert) return false;
                const TBookmark b = ds->DisplayBookmark(index.row());
                if (b.IsEmpty()) return false;
                ds->GotoBookmark(b);
                if (!weak || index.row() != CurrentRow()) return false;
            }
            return g->ToggleCheckBox(m_columns[index.column()].FieldName);
        } catch (...) {
            Application()->HandleException(weak.get());
            return false;
        }
    }
    if (role != Qt::EditRole) return false;
    TDataSet *ds = dataSet();
    TField *f = FieldOf(index.column());
    if (!ds || !f || index.row() != CurrentRow()) return false;
    TWeak<TwwDBGrid> g(m_grid.get());
    try {
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        if (value.metaType().id() != QMetaType::QDateTime)
            f->SetText(TwwDBGrid::CellInputText(f, value.toString()));
        else if (const QDateTime d = value.toDateTime(); d.isValid())
            f->SetAsDateTime(qtconv::FromQDateTime(d));
        else
            f->Clear();
    } catch (...) {
        Application()->HandleException(g.get());
        return false;
    }
    return true;
}

namespace {

// The footer: each column's footer text under its header section.
class TFooterWidget : public QWidget {
public:
    TFooterWidget(QWidget *parent, QTableView *view, TQtDataGridModel *model)
        : QWidget(parent), m_view(view), m_model(model)
    {
        setFixedHeight(fontMetrics().height() + 6);
    }
    QStringList texts;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A row under the view's frame, with the columns' separators, so it reads as the grid's last row.
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, -1, -1, -1));
        QHeaderView *h = m_view->horizontalHeader();
        const int offset =
            (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0) + m_view->frameWidth();
        const int inner = width() - m_view->frameWidth();
        for (int i = 0; i < m_model->columnCount(); ++i) {
            const int x = h->sectionViewportPosition(i) + offset;
            const int right = x + h->sectionSize(i);
            if (x >= inner) break;
            if (right < inner) p.drawLine(right - 1, 0, right - 1, height() - 1);
            if (i >= texts.size() || texts[i].isEmpty()) continue;
            const QRect r(QPoint(qMax(x, offset) + 3, 0), QPoint(qMin(right, inner) - 5, height() - 1));
            if (r.width() <= 0) continue;
            TField *f = m_model->FieldOf(i);
            const bool alignRight = f && isNumeric(f->DataType());
            p.save();
            p.setPen(palette().color(QPalette::ButtonText));
            p.setClipRect(r);
            p.drawText(r, Qt::AlignVCenter | (alignRight ? Qt::AlignRight : Qt::AlignLeft), texts[i]);
            p.restore();
        }
    }

private:
    QTableView *m_view;
    TQtDataGridModel *m_model;
};

// The table view: a paint runs the grid's cell-colour event under one paint scope.
// The column titles: the end of a drag is told, so the widths dragged go to the grid once.
class TGridHeader : public QHeaderView {
public:
    explicit TGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) { setSectionsClickable(true); }
    std::function<void()> onRelease;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QPointer<QHeaderView> alive(this);
        QHeaderView::mouseReleaseEvent(e);
        if (alive && onRelease) onRelease();
    }
};

// A click passes its Shift and Ctrl to the grid (range selection and marking in a multi-select grid).
class TGridTableView : public QTableView {
public:
    TGridTableView(QWidget *parent, TwwDBGrid *grid) : QTableView(parent), m_grid(grid) {}
    TwwDBGrid *Grid() const { return m_grid.get(); }

    // The modifiers of the click under way (0 outside a click); whether the click moved the current row.
    TShiftState clickShift = 0;
    bool clickMoved = false;
    bool pressing = false;   // a mouse press is moving the current cell (a row chosen by the user)
    std::function<void(int row, TShiftState shift)> onClickRow;
    std::function<void()> onResize;
    // The button a cell shows at rest (the cells' delegate says).
    std::function<qtcell::TCellButton(const QWidget *view, const QModelIndex &index)> cellButton;

    // The cell scrolled into the grid's view is brought into the window's view too, where the window's client area
    // scrolls (a window smaller than its controls): the current cell never lies in the hidden part.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override
    {
        QTableView::scrollTo(index, hint);
        const QRect cell = visualRect(index).intersected(viewport()->rect());
        if (!index.isValid() || cell.isEmpty()) return;
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(w);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
            const QPoint at = viewport()->mapTo(area->widget(), cell.center());
            area->ensureVisible(at.x(), at.y(), qMin(cell.width() / 2 + 1, area->viewport()->width() / 2),
                                qMin(cell.height() / 2 + 1, area->viewport()->height() / 2));
        }
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QTableView::resizeEvent(e);
        if (onResize) onResize();
    }
    void paintEvent(QPaintEvent *e) override
    {
        TwwDBGrid::TPaintScope scope(m_grid.get());
        QTableView::paintEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        const QModelIndex at = indexAt(e->position().toPoint());
        m_buttonPressed = e->button() == Qt::LeftButton && e->type() == QEvent::MouseButtonPress &&
                cellButtonAt(e->position().toPoint())
            ? QPersistentModelIndex(at)
            : QPersistentModelIndex();
        const TShiftState shift = qtconv::ToShiftState(e->modifiers()) & (ssShift | ssCtrl);
        clickShift = shift;
        clickMoved = false;
        QPointer<QTableView> alive(this);
        // The selection model would extend or toggle its own selection: the grid keeps the marks itself.
        QMouseEvent plain(e->type(), e->position(), e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                          Qt::NoModifier);
        pressing = true;
        QTableView::mousePressEvent(&plain);
        if (!alive) return;
        pressing = false;
        clickShift = 0;
        // A Ctrl click on the current row toggles its mark without moving.
        if (at.isValid() && !clickMoved && shift && onClickRow) onClickRow(at.row(), shift);
        if (!alive) return;
        // The grid's own mouse-down comes once the press has moved the current cell, with the grid's
        // coordinates (the title row at its top). A left press on a check box cell ticks it once: by the
        // screen's mouse-down handler when the grid has one, else by the grid.
        TWeak<TwwDBGrid> g(m_grid.get());
        if (!g || !g->Enabled()) return;
        const TMouseButton b = e->button() == Qt::RightButton ? mbRight
            : e->button() == Qt::MiddleButton                 ? mbMiddle
                                                              : mbLeft;
        const QPoint p = gridPoint(e->position().toPoint());
        const TShiftState all =
            qtconv::ToShiftState(e->modifiers()) | (e->type() == QEvent::MouseButtonDblClick ? ssDouble : 0);
        const bool handled = bool(g->OnMouseDown);
        struct PressRow {
            TWeak<TwwDBGrid> &g;
            ~PressRow()
            {
                if (g) g->SetPressOnRow(true);
            }
        } pressRow{g};
        try {
            g->SetPressOnRow(at.isValid());
            g->MouseDown(b, all, p.x(), p.y());
            if (g && !handled && b == mbLeft && at.isValid() && !(all & ssDouble) && checkBoxAt(at))
                if (auto *m = dynamic_cast<TQtDataGridModel *>(model()); m && at.row() == m->CurrentRow())
                    g->ToggleCheckBox(m->Columns().value(at.column()).FieldName);
        } catch (...) {
            Application()->HandleException(g.get());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        // A check box cell takes the second press of a double click as a press of its own (one tick each).
        const QModelIndex at = indexAt(e->position().toPoint());
        if (at.isValid() && checkBoxAt(at)) return mousePressEvent(e);
        QTableView::mouseDoubleClickEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Alt+Down on a cell with a list or a chooser opens it, as the control on its own does.
        const QModelIndex cur = currentIndex();
        const bool opens = e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier);
        auto *m = dynamic_cast<TQtDataGridModel *>(model());
        if (opens && cur.isValid() && m && m->ComboEditor(cur.column()) && state() != EditingState &&
            (m->flags(cur) & Qt::ItemIsEditable)) {
            openCell(cur);
            e->accept();
            return;
        }
        // Ctrl+End goes to the last record of the dataset, fetching the rows not fetched yet (the view alone knows
        // only the fetched ones) in steps with the program alive (TwwDBGrid::GoToLastRecord).
        if (e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier) &&
            !(e->modifiers() & Qt::ShiftModifier) && state() != EditingState) {
            TWeak<TwwDBGrid> g(m_grid.get());
            TDataSet *ds = g ? g->DataSet() : nullptr;
            if (ds && ds->Active() && ds->State() == dsBrowse) {
                QPointer<QTableView> view(this);
                try {
                    g->GoToLastRecord();
                } catch (...) {
                    Application()->HandleException(g.get());
                }
                // The event loop may have turned while the rows came: the screen may have gone with its grid.
                if (!view) return;
                // The rows fetched now are the model's before the view is scrolled to the last one.
                if (auto *m = dynamic_cast<TQtDataGridModel *>(model()); m && g) {
                    if (m->rowCount() < g->RowCount()) m->Reload(false);
                    // Once the view has laid them out: the last row in sight.
                    QPointer<QTableView> self(this);
                    QTimer::singleShot(0, this, [self] {
                        if (self) self->scrollToBottom();
                    });
                }
                e->accept();
                return;
            }
        }
        // Shift+Ctrl+End marks the rows down to the last record: the rows not fetched yet are read first, in steps
        // with the program alive; when the user stops the read, down to the last row that arrived.
        if (e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier) && (e->modifiers() & Qt::ShiftModifier) &&
            state() != EditingState) {
            TWeak<TwwDBGrid> g(m_grid.get());
            auto *cds = g ? dynamic_cast<TClientDataSet *>(g->DataSet()) : nullptr;
            if (cds && cds->Active() && cds->State() == dsBrowse && !cds->AllFetched()) {
                QPointer<QTableView> view(this);
                TWeak<TClientDataSet> data(cds);
                bool whole = false;
                try {
                    whole = g->ReadRestOfList();
                } catch (...) {
                    Application()->HandleException(g.get());
                }
                if (!view || !g || !data) return;
                if (auto *m = dynamic_cast<TQtDataGridModel *>(model()); m && m->rowCount() < g->RowCount())
                    m->Reload(false);
                const bool onDemand = data->FetchOnDemand();
                if (!whole) data->SetFetchOnDemand(false);
                QTableView::keyPressEvent(e);
                if (data) data->SetFetchOnDemand(onDemand);
                // Once the view has laid out the rows read now: the row reached in sight.
                QTimer::singleShot(0, this, [view] {
                    if (view) view->scrollTo(view->currentIndex());
                });
                return;
            }
        }
        QTableView::keyPressEvent(e);
    }
    // Opens the cell's editor and drops its list down (a chooser's drop-down runs the chooser).
    void openCell(const QModelIndex &cell)
    {
        if (state() == EditingState) return;
        QPointer<QTableView> alive(this);
        edit(cell);
        if (!alive) return;
        if (auto *box = qobject_cast<QComboBox *>(indexWidget(cell) ? indexWidget(cell) : focusWidget()))
            box->showPopup();
    }
    // The viewport point lies on the button a cell shows at rest.
    bool cellButtonAt(QPoint viewportPoint) const
    {
        const QModelIndex at = indexAt(viewportPoint);
        return at.isValid() && cellButton && cellButton(this, at) != qtcell::TCellButton::None &&
            qtcell::ButtonRect(visualRect(at)).contains(viewportPoint);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A left click on a cell's button at rest (pressed and released on it) opens the cell's list or chooser,
        // once the release is done, as Alt+Down does.
        const QModelIndex at = indexAt(e->position().toPoint());
        const bool buttonClick = e->button() == Qt::LeftButton && at.isValid() && at == m_buttonPressed &&
            cellButtonAt(e->position().toPoint());
        m_buttonPressed = QPersistentModelIndex();
        if (buttonClick) {
            QPointer<TGridTableView> self(this);
            const QPersistentModelIndex cell(at);
            QTimer::singleShot(0, this, [self, cell] {
                if (self && cell.isValid() && cell == self->currentIndex()) self->openCell(cell);
            });
        }
        // The release would deselect the current row on a Ctrl click: the view's own selection stays the row.
        QMouseEvent plain(e->type(), e->position(), e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                          Qt::NoModifier);
        QPointer<QTableView> alive(this);
        QTableView::mouseReleaseEvent(&plain);
        if (!alive) return;
        TWeak<TwwDBGrid> g(m_grid.get());
        if (!g || !g->Enabled()) return;
        const TMouseButton b = e->button() == Qt::RightButton ? mbRight
            : e->button() == Qt::MiddleButton                 ? mbMiddle
                                                              : mbLeft;
        const QPoint p = gridPoint(e->position().toPoint());
        try {
            g->MouseUp(b, qtconv::ToShiftState(e->modifiers()), p.x(), p.y());
        } catch (...) {
            Application()->HandleException(g.get());
        }
    }
    // A cell whose text does not fit (or a memo's) shows its text as a hint, shaped by the grid's hint event.
    bool viewportEvent(QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip) return QTableView::viewportEvent(e);
        auto *help = static_cast<QHelpEvent *>(e);
        const QModelIndex index = indexAt(help->pos());
        auto *m = dynamic_cast<TQtDataGridModel *>(model());
        TwwDBGrid *g = m_grid.get();
        TField *f = m && index.isValid() ? m->FieldOf(index.column()) : nullptr;
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        const QRect r = visualRect(index);
        if (g && f && !text.isEmpty() && (f->IsBlobType() || fontMetrics().horizontalAdvance(text) > r.width() - 6)) {
            TGridHintInfo hint;
            try {
                hint = g->CellHint(f, TRect{r.left(), r.top(), r.right(), r.bottom()});
            } catch (...) {
                Application()->HandleException(g);
            }
            if (hint.DoDefault) {
                QToolTip::showText(help->globalPos(), GridHintText(text, hint, fontMetrics()), viewport(), r);
                return true;
            }
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    // Tab and Shift+Tab go to the next column the user may type into, passing read-only ones; past the row's
    // last such column to the first of the next row (Shift+Tab: the other way). At the grid's end the focus goes
    // on to the next control.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        TwwDBGrid *g = m_grid.get();
        const QModelIndex cur = currentIndex();
        if ((action != MoveNext && action != MovePrevious) || !g || !cur.isValid())
            return QTableView::moveCursor(action, modifiers);
        const bool forward = action == MoveNext;
        try {
            int column = g->TabColumn(cur.column(), forward);
            if (column >= 0) return model()->index(cur.row(), column);
            const int row = cur.row() + (forward ? 1 : -1);
            if (row < 0 || row >= model()->rowCount()) return cur;
            column = g->TabColumn(forward ? -1 : model()->columnCount(), forward);
            return column >= 0 ? model()->index(row, column) : cur;
        } catch (const std::exception &) {
            return QTableView::moveCursor(action, modifiers);
        }
    }

private:
    // A point of the viewport in the grid's own coordinates (its frame, the title row and the row indicator
    // before the cells).
    QPoint gridPoint(QPoint viewportPoint) const
    {
        const QWidget *box = parentWidget();
        return viewport()->mapTo(box ? box : this, viewportPoint);
    }
    bool checkBoxAt(const QModelIndex &index) const
    {
        TwwDBGrid *g = m_grid.get();
        auto *m = dynamic_cast<TQtDataGridModel *>(model());
        return g && m && g->IsCheckBoxColumn(m->Columns().value(index.column()).FieldName);
    }
    TWeak<TwwDBGrid> m_grid;
    QPersistentModelIndex m_buttonPressed;   // the cell whose button at rest the left button went down on
};

// The editor of a cell whose column has a date-time picker as its editor: a date, time or date-time edit by the
// field's type (a calendar pops up for a date), showing the picker's format when it has one. The field's Null is
// shown blank: the edit's lowest value (1 January 100, midnight) stands for it. Delete (or Backspace over the
// whole text) blanks the value, which writes Null; typing or stepping in a blank edit starts from today. Only a
// value the user changed is written.
class TGridDateTimeEdit : public QDateTimeEdit {
public:
    TGridDateTimeEdit(QWidget *parent, TFieldType type, const TDateTimePicker *picker)
        : QDateTimeEdit(parent), m_type(type)
    {
        setTimeSpec(Qt::UTC);
        setDateTimeRange(blankValue(), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
        setSpecialValueText(QStringLiteral(" "));
        QString fmt;
        if (!picker->Format().isEmpty())
            fmt = qtconv::ToQtDateFormat(picker->Format());
        else if (type == TFieldType::ftTime)
            fmt = QStringLiteral("HH:mm:ss");
        else {
            fmt = picker->DateFormat() == dfLong ? QStringLiteral("d MMMM yyyy") : QStringLiteral("dd.MM.yyyy");
            if (type != TFieldType::ftDate) fmt += QStringLiteral(" HH:mm:ss");
        }
        setDisplayFormat(fmt);
        if (displayedSections() & DateSections_Mask) {
            setCalendarPopup(true);
            // A blank value opens the calendar on this month, not on the edit's lowest date.
            calendarWidget()->installEventFilter(this);
        }
    }

    // The field's value (an invalid date-time: Null).
    void Load(const QDateTime &value)
    {
        setDateTime(value.isValid() ? value : blankValue());
        m_loaded = dateTime();
    }
    // The value differs from the loaded one (opening and closing the calendar, or stepping there and back, is
    // no change).
    bool Changed() const { return dateTime() != m_loaded; }
    bool IsBlank() const { return dateTime() == blankValue(); }
    // The value to write: invalid for blank; a date alone for a date field, a time of day alone for a time field.
    QDateTime Value() const
    {
        if (IsBlank()) return QDateTime();
        const QDateTime d = dateTime();
        if (m_type == TFieldType::ftDate) return QDateTime(d.date(), QTime(0, 0), Qt::UTC);
        if (m_type == TFieldType::ftTime) return QDateTime(QDate(1899, 12, 30), d.time(), Qt::UTC);
        return d;
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool clear = e->modifiers() == Qt::NoModifier &&
            (e->key() == Qt::Key_Delete ||
             (e->key() == Qt::Key_Backspace && lineEdit()->selectedText() == lineEdit()->text()));
        if (clear) {
            setDateTime(blankValue());
            return;
        }
        const bool starts = !e->text().trimmed().isEmpty() || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down ||
            e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown;
        if (IsBlank() && starts) setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
        QDateTimeEdit::keyPressEvent(e);
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && IsBlank())
            if (auto *cal = qobject_cast<QCalendarWidget *>(watched)) {
                const QDate today = QDate::currentDate();
                cal->setCurrentPage(today.year(), today.month());
            }
        return QDateTimeEdit::eventFilter(watched, e);
    }

private:
    // The lowest value a Qt date edit takes (also the lowest the standalone picker shows).
    static QDateTime blankValue() { return QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC); }
    TFieldType m_type;
    QDateTime m_loaded;
};

// The editor of a cell whose column has a combo box as its editor: the combo's items (a value/text combo's
// texts). Opening and closing the list runs the combo's drop-down and close-up as its own window does (a
// drop-down handler may fill the list, or run a selector instead); the list shows the items as they are then.
class TGridComboBox : public QComboBox {
public:
    TGridComboBox(QWidget *parent, TCustomComboBox *combo) : QComboBox(parent), m_combo(combo)
    {
        Fill();
        setEditable(combo->Style() == csDropDown || combo->Style() == csSimple);
    }
    void Fill()
    {
        TCustomComboBox *combo = m_combo.get();
        if (!combo) return;
        // The chosen item stays chosen (found again by its text), a typed text stays typed.
        const QString text = currentText();
        const bool chosen = currentIndex() >= 0;
        clear();
        addItems(ComboItemTexts(combo));
        const int i = chosen ? findText(text) : -1;
        setCurrentIndex(i);
        if (i < 0 && isEditable()) setEditText(text);
    }
    void showPopup() override
    {
        QPointer<QComboBox> alive(this);
        if (TCustomComboBox *combo = m_combo.get()) {
            try {
                combo->DropDown();
            } catch (...) {
                Application()->HandleException(m_combo.get());
            }
        }
        if (!alive || !m_combo) return;
        Fill();
        // A drop-down that ran a chooser instead of filling the list leaves no empty list open.
        if (count() == 0) return;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QPointer<QComboBox> alive(this);
        QComboBox::hidePopup();
        if (!alive) return;
        if (TCustomComboBox *combo = m_combo.get()) {
            try {
                combo->CloseUp();
            } catch (...) {
                Application()->HandleException(m_combo.get());
            }
        }
    }

private:
    TWeak<TCustomComboBox> m_combo;
};

// Cells of the current row keep the colours the cell-colour event gave them over the selection colours.
class TGridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The text brush is set only when the model gives a text colour: a blank brush beforehand tells.
        const QBrush text = option->palette.brush(QPalette::Text);
        option->palette.setBrush(QPalette::Text, QBrush());
        QStyledItemDelegate::initStyleOption(option, index);
        const QBrush given = option->palette.brush(QPalette::Text);
        if (given.style() == Qt::NoBrush) option->palette.setBrush(QPalette::Text, text);
        if (!(option->state & QStyle::State_Selected)) return;
        if (option->backgroundBrush.style() != Qt::NoBrush)
            option->palette.setBrush(QPalette::Highlight, option->backgroundBrush);
        if (given.style() != Qt::NoBrush) option->palette.setBrush(QPalette::HighlightedText, given);
    }

    // A cell edited with a list or a chooser shows its button at rest too.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const qtcell::TCellButton kind = CellButtonOf(option.widget, index);
        if (kind == qtcell::TCellButton::None) return QStyledItemDelegate::paint(painter, option, index);
        // The text keeps clear of the button; the cell's background goes on behind it.
        const QRect button = qtcell::ButtonRect(option.rect);
        QStyleOptionViewItem text(option);
        text.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionViewItem behind(option);
        initStyleOption(&behind, index);
        behind.rect = button;
        behind.text.clear();
        behind.icon = QIcon();
        behind.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &behind, painter, widget);
        qtcell::DrawButton(painter, option.rect, kind, widget);
    }

public:
    // The button a cell shows: where the cell is edited with a combo box, a list's arrow, or "..." when the combo
    // box has no items of its own and its drop-down runs a handler (a chooser opens there); none where the cell
    // is not typed into.
    static qtcell::TCellButton CellButtonOf(const QWidget *view, const QModelIndex &index)
    {
        TCustomComboBox *combo = comboOf(index);
        auto *table = dynamic_cast<const TGridTableView *>(view);
        TwwDBGrid *g = table ? table->Grid() : nullptr;
        const TQtDataGridModel *m = gridModel(index);
        if (!combo || !g || !m || table->editTriggers() == QAbstractItemView::NoEditTriggers ||
            g->CellsReadOnly(m->Columns().value(index.column()).FieldName))
            return qtcell::TCellButton::None;
        const bool chooser = combo->Items()->Count() == 0 && bool(combo->OnDropDown);
        return chooser ? qtcell::TCellButton::Chooser : qtcell::TCellButton::List;
    }

protected:
    // A check box cell is ticked by the grid's press (once per press); the box's own release and double click
    // change nothing more. Space still ticks it from the keyboard.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const QEvent::Type t = event->type();
        // The press goes on to the view, which makes the row and the cell the current ones.
        if (t == QEvent::MouseButtonPress && (index.flags() & Qt::ItemIsUserCheckable)) return false;
        if ((t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) &&
            (index.flags() & Qt::ItemIsUserCheckable))
            return true;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // A column with a combo box as its editor is edited by choosing from that combo's list; a value/text
    // combo writes the chosen item's value.
    // A column with a date-time picker as its editor (and a date or time field) is edited with a date-time edit.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (TDateTimePicker *picker = pickerOf(index)) {
            TField *f = gridModel(index)->FieldOf(index.column());
            return new TGridDateTimeEdit(parent, f->DataType(), picker);
        }
        TCustomComboBox *combo = comboOf(index);
        if (!combo) return QStyledItemDelegate::createEditor(parent, option, index);
        return new TGridComboBox(parent, combo);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *date = dynamic_cast<TGridDateTimeEdit *>(editor)) {
            date->Load(gridModel(index)->FieldDateTime(index.row(), index.column()));
            return;
        }
        TCustomComboBox *combo = comboOf(index);
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!combo || !box) return QStyledItemDelegate::setEditorData(editor, index);
        const QString value = index.data(Qt::EditRole).toString();
        auto *mapped = dynamic_cast<TDBComboBox *>(combo);
        const int i = mapped && mapped->MapList() ? mapped->IndexOfValue(value) : box->findText(value);
        box->setCurrentIndex(i);
        if (i < 0 && box->isEditable()) box->setEditText(value);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        // A date edit narrower than its text and button grows over the next cells.
        if (dynamic_cast<TGridDateTimeEdit *>(editor) && editor->width() < editor->sizeHint().width())
            editor->resize(editor->sizeHint().width(), editor->height());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *date = dynamic_cast<TGridDateTimeEdit *>(editor)) {
            if (date->Changed()) model->setData(index, QVariant::fromValue(date->Value()), Qt::EditRole);
            return;
        }
        TCustomComboBox *combo = comboOf(index);
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!combo || !box) return QStyledItemDelegate::setModelData(editor, model, index);
        auto *mapped = dynamic_cast<TDBComboBox *>(combo);
        const int i = box->currentIndex();
        const QString value =
            mapped && mapped->MapList() ? (i >= 0 ? mapped->ItemValue(i) : QString()) : box->currentText();
        if (value != index.data(Qt::EditRole).toString()) model->setData(index, value, Qt::EditRole);
    }

private:
    static const TQtDataGridModel *gridModel(const QModelIndex &index)
    {
        return dynamic_cast<const TQtDataGridModel *>(index.model());
    }
    static TCustomComboBox *comboOf(const QModelIndex &index)
    {
        auto *m = gridModel(index);
        return m ? m->ComboEditor(index.column()) : nullptr;
    }
    static TDateTimePicker *pickerOf(const QModelIndex &index)
    {
        auto *m = gridModel(index);
        return m ? m->DateEditor(index.column()) : nullptr;
    }
};

class TDataGridPeer : public TQtPeer {
public:
    TDataGridPeer(TwwDBGrid *c, TQtWindow *w) : TQtPeer(c, w) {}
    // The view names this peer as its own: once the peer is gone the name goes too, so that an event the view
    // still gets while its window is torn down (the release of the key whose press closed the screen) finds no
    // peer instead of a freed one.
    ~TDataGridPeer() override
    {
        if (QWidget *box = Widget())
            if (auto *view = box->findChild<QTableView *>()) view->setProperty("corvanPeer", QVariant());
    }

    QTableView *View() const { return m_view; }
    // The grid's focus is the view's: the screen's SetFocus on the grid puts the keyboard where the typed codes,
    // the arrows and the scanner's keys are read, never into the box around the view.
    QWidget *FocusTarget() const override { return Widget() && m_view ? static_cast<QWidget *>(m_view) : Widget(); }
    TQtDataGridModel *Model() const { return m_model; }

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *grid = static_cast<TwwDBGrid *>(Control());
        auto *box = new QWidget(parent);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        m_view = new TGridTableView(box, grid);
        auto *header = new TGridHeader(m_view);
        m_view->setHorizontalHeader(header);
        m_model = new TQtDataGridModel(grid, m_view);
        m_model->SetBaseFont(m_view->font());
        m_view->setModel(m_model);
        m_view->setItemDelegate(new TGridCellDelegate(m_view));
        m_view->cellButton = &TGridCellDelegate::CellButtonOf;
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
        qtconv::KeepSelectionColours(m_view);
        m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
        m_view->verticalHeader()->setFixedWidth(14);
        m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
        v->addWidget(m_view, 1);
        m_footer = new TFooterWidget(box, m_view, m_model);
        v->addWidget(m_footer);
        m_view->setProperty("corvanPeer", QVariant::fromValue(static_cast<void *>(this)));

        QObject::connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                         [this](const QModelIndex &cur, const QModelIndex &prev) {
                             if (Applying() || !cur.isValid()) return;
                             m_view->clickMoved = true;
                             moveTo(cur.row(), cur.column(), prev.column(), m_view->clickShift);
                         });
        QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            auto *g = static_cast<TwwDBGrid *>(Control());
            // A plain grid reports every title click (its column event); the title-button event needs title buttons.
            if (!g || section >= m_model->columnCount()) return;
            const QString name = m_model->Columns().value(section).FieldName;
            auto *plain = dynamic_cast<TDBGrid *>(g);
            if (g->TitleButtons())
                Safe([g, name] { g->TitleClick(name); });
            else if (plain)
                Safe([plain, name] { plain->ColumnTitleClick(name); });
        });
        QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer,
                         [this] { m_footer->update(); });
        // The view can be resized while its window is torn down, after the peer or the grid is gone.
        m_view->onResize = [self = QPointer<TDataGridPeer>(this)] {
            if (self) self->tellPageRows();
        };
        m_view->onClickRow = [this](int row, TShiftState shift) {
            TWeak<TwwDBGrid> g(static_cast<TwwDBGrid *>(Control()));
            if (g) Safe([&] { g->GotoRow(row, shift); });
            if (g && PeerOf(g.get()) == this) syncCurrent();
        };
        // The user's resizing and moving of columns goes to the grid (its layout and events); the grid's columns
        // then come back through the model.
        m_view->horizontalHeader()->setSectionsMovable(true);
        QObject::connect(
            m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
                if (Applying()) return;
                auto *g = static_cast<TwwDBGrid *>(Control());
                g->SetCharWidth(m_view->fontMetrics().averageCharWidth());
                QHeaderView *titles = m_view->horizontalHeader();
                const bool arrow = titles->isSortIndicatorShown() && titles->sortIndicatorSection() == section;
                m_pendingResize.insert(section, g->CharsOfPixels(newSize - (arrow ? arrowRoom() : 0)));
                // While the mouse drags the edge the widths wait for the release.
                if (QGuiApplication::mouseButtons() == Qt::NoButton) flushResizes();
            });
        header->onRelease = [this] { flushResizes(); };
        QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this,
                         [this](int, int oldVisual, int newVisual) {
                             if (Applying()) return;
                             {
                                 TQtApplying a(m_applying);
                                 m_view->horizontalHeader()->moveSection(newVisual, oldVisual);
                             }
                             auto *g = static_cast<TwwDBGrid *>(Control());
                             Safe([&] { g->MoveColumn(oldVisual, newVisual); });
                         });
        QObject::connect(m_view, &QTableView::doubleClicked, this, [this] {
            TControl *c = Control();
            if (c) Safe([c] { c->DblClick(); });
        });
        return box;
    }
    // The width the header's sort arrow takes beside a title.
    int arrowRoom() const
    {
        QStyle *st = m_view->style();
        return st->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, m_view) +
            2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_view);
    }
    // The rows one page of the view shows, for the grid's PageUp and PageDown.
    void tellPageRows()
    {
        auto *g = static_cast<TwwDBGrid *>(Control());
        if (!g) return;
        const int rowHeight = qMax(1, m_view->verticalHeader()->defaultSectionSize());
        g->SetPageRows(qMax(1, m_view->viewport()->height() / rowHeight));
    }
    void flushResizes()
    {
        const QMap<int, int> pending = std::exchange(m_pendingResize, {});
        TWeak<TwwDBGrid> g(static_cast<TwwDBGrid *>(Control()));
        for (auto it = pending.begin(); it != pending.end() && g; ++it)
            Safe([&] { g->ResizeColumn(it.key(), it.value()); });
    }
    void moveTo(int row, int column, int previousColumn, TShiftState shift)
    {
        TWeak<TwwDBGrid> g(static_cast<TwwDBGrid *>(Control()));
        TDataSet *ds = g ? g->DataSet() : nullptr;
        if (!ds || !ds->Active()) return;
        // A new line open leaves its row only for a row the user clicked (the view's own moves of its current
        // index, as rows come and go, do not end it).
        if (row != m_model->CurrentRow() && (ds->State() != dsInsert || m_view->pressing))
            Safe([&] { g->GotoRow(row, shift); });
        if (g && column != previousColumn) Safe([&] { g->EnterColumn(column); });
        if (g && PeerOf(g.get()) == this) syncCurrent();
    }
    void syncCurrent()
    {
        TQtApplying a(m_applying);
        auto *g = static_cast<TwwDBGrid *>(Control());
        const int row = m_model->CurrentRow();
        if (row >= 0) {
            const QModelIndex idx =
                m_model->index(row, qBound(0, g->SelectedIndex(), qMax(0, m_model->columnCount() - 1)));
            m_view->selectionModel()->setCurrentIndex(idx,
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_view->scrollTo(idx);
        }
    }
    void applyColumns()
    {
        auto *g = static_cast<TwwDBGrid *>(Control());
        const QList<TDBGridColumn> cols = m_model->Columns();
        const int cw = m_view->fontMetrics().averageCharWidth();
        g->SetCharWidth(cw);
        // The column the client ordered the rows by carries the sort arrow, pointing up as the rows grow. (The
        // header draws Qt's descending order with the arrow up; the client's index orders ascending only.) The
        // arrow gets room of its own, so the title keeps its width.
        const int sorted = g->SortedColumn();
        // A column is as wide as its field's display width, or as its title when that is wider; a column that shows
        // one of the texts of its list editor (a value/text combo, or a list of captions stored as their index) as
        // its widest text, so no text is cut to the value's width.
        QHeaderView *titles = m_view->horizontalHeader();
        const QFontMetrics titleMetrics(titles->font());
        const int titleMargin = 2 * m_view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles) + 6;
        const QFontMetrics cellMetrics(m_view->font());
        for (int i = 0; i < cols.size(); ++i) {
            const QString title = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            int texts = 0;
            if (auto *mapped = dynamic_cast<TDBComboBox *>(m_model->ComboEditor(i)))
                for (int k = 0; k < mapped->Items()->Count(); ++k)
                    texts = qMax(texts, cellMetrics.horizontalAdvance(mapped->ItemText(k)) + titleMargin);
            const int width = qMax(qMax(qMax(24, g->PixelsOfChars(cols[i].DisplayWidth)), texts),
                                   titleMetrics.horizontalAdvance(title) + titleMargin);
            m_view->setColumnWidth(i, width + (i == sorted ? arrowRoom() : 0));
        }
        m_view->horizontalHeader()->setSortIndicatorShown(sorted >= 0);
        if (sorted >= 0) m_view->horizontalHeader()->setSortIndicator(sorted, Qt::DescendingOrder);
        tellPageRows();
        m_footer->setVisible(g->ShowFooter());
        QStringList texts;
        for (const TDBGridColumn &c : cols) texts.append(g->FooterValue(c.FieldName));
        m_footer->texts = texts;
        m_footer->update();
    }
    void Apply(TPeerChange what) override
    {
        auto *g = static_cast<TwwDBGrid *>(Control());
        if (g->Painting() && (what == pcColumns || what == pcLayout || what == pcData)) {
            // A cell-colour handler changed the grid while it is painted: the model is read again after the
            // paint, never inside it.
            if (!m_deferred) {
                m_deferred = true;
                QTimer::singleShot(0, m_view, [this, g = TWeak<TwwDBGrid>(g)] {
                    // The peer may be gone while its view waits to be deleted: touch nothing of it then.
                    if (!g || PeerOf(g.get()) != this) return;
                    m_deferred = false;
                    Changed(g.get(), pcColumns);
                });
            }
            return;
        }
        switch (what) {
        case pcColumns:
        case pcLayout:
            m_model->Reload(true);
            applyColumns();
            syncCurrent();
            break;
        case pcData:
            m_model->Reload(false);
            if (m_model->columnCount() != int(g->Columns().size())) m_model->Reload(true);
            applyColumns();
            syncCurrent();
            break;
        case pcSelection:
            syncCurrent();
            break;
        case pcReadOnly:
            // The cells' flags carry the whole rule (CellsReadOnly); the own flag stops editing at once.
            m_view->setEditTriggers(g->ReadOnly() ? QAbstractItemView::NoEditTriggers
                                                  : QAbstractItemView::DoubleClicked |
                                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
            break;
        case pcFont:
            TQtPeer::Apply(what);
            m_model->SetBaseFont(m_view->font());
            m_view->horizontalHeader()->setFont(qtconv::ToQFont(g->TitleFont(), m_view->font()));
            break;
        default:
            TQtPeer::Apply(what);
        }
    }

private:
    TGridTableView *m_view = nullptr;
    TQtDataGridModel *m_model = nullptr;
    TFooterWidget *m_footer = nullptr;
    bool m_deferred = false;
    QMap<int, int> m_pendingResize;   // column -> width in characters, until the mouse is released
};

}   // namespace

QString GridHintText(const QString &text, const TGridHintInfo &hint, const QFontMetrics &fm)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (!hint.WordWrap || hint.MaxWidth <= 0) {
            lines << paragraph;
            continue;
        }
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && fm.horizontalAdvance(longer) > hint.MaxWidth) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    if (hint.MaxHeight > 0) {
        const int fit = qMax(1, hint.MaxHeight / qMax(1, fm.lineSpacing()));
        if (lines.size() > fit) {
            lines = lines.mid(0, fit);
            lines.last() += QStringLiteral("...");
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QTableView *DataGridViewOf(const TwwDBGrid *grid)
{
    auto *p = dynamic_cast<TDataGridPeer *>(PeerOf(grid));
    return p ? p->View() : nullptr;
}

TQtDataGridModel *DataGridModelOf(const TwwDBGrid *grid)
{
    auto *p = dynamic_cast<TDataGridPeer *>(PeerOf(grid));
    return p ? p->Model() : nullptr;
}

void RegisterDataGridQtPeers()
{
    RegisterQtPeer<TwwDBGrid, TDataGridPeer>();
}
