// The data grid's peer: a table view over a table model of the dataset's records, with a footer row.
//
// The records are read through a clone of the client dataset's cursor (same records, same filter and order, a
// cursor of its own), so drawing any row never moves the screen's cursor and fires none of its scroll events.
// The current record is always read from the dataset itself, so a record being edited or inserted shows its
// pending values. Clicking a row moves the dataset to it; editing a cell writes the field.
#include "QtDataGrid.h"
#include "QtPeer.h"
#include "QtPeersInternal.h"

#include "ClientDataSet.h"
#include "DBGrids.h"
#include "DataSource.h"
#include "Field.h"
#include "Forms.h"
#include "QtConvert.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace {

bool isNumeric(TFieldType t)
{
    switch (t) {
    case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord: case TFieldType::ftFloat:
    case TFieldType::ftCurrency: case TFieldType::ftBCD: case TFieldType::ftLargeint: case TFieldType::ftFMTBcd:
    case TFieldType::ftAutoInc:
        return true;
    default:
        return false;
    }
}

} // namespace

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
    TDataSet *ds = dataSet();
    if (!ds) return -1;
    if (ds->State() == dsInsert) return rowCount() - 1;
    return ds->RecNo() - 1;
}

void TQtDataGridModel::rebuildClone()
{
    m_clone.reset();
    auto *cds = dynamic_cast<TClientDataSet *>(dataSet());
    if (!cds) return;
    try {
        auto clone = std::make_unique<TClientDataSet>();
        clone->CloneCursor(cds, false, false);
        for (TField *f : clone->Fields())
            if (TField *orig = cds->FindField(f->FieldName())) {
                f->SetDisplayFormat(orig->DisplayFormat());
            }
        m_clone = std::move(clone);
    } catch (const std::exception &) {
        m_clone.reset();   // rows other than the current one stay blank
    }
}

bool TQtDataGridModel::cloneInStep() const
{
    TDataSet *ds = dataSet();
    if (!ds || !m_clone) return !ds && !m_clone;
    if (m_clone->RecordCount() != ds->RecordCount()) return false;
    if (ds->State() == dsBrowse && ds->RecNo() > 0) {
        m_clone->SetRecNo(ds->RecNo());
        return m_clone->GetBookmark().Id == ds->GetBookmark().Id;
    }
    return true;
}

void TQtDataGridModel::Reload(bool layout)
{
    beginResetModel();
    TwwDBGrid *g = m_grid.get();
    m_columns = g ? g->Columns() : QList<TDBGridColumn>();
    if (layout || !cloneInStep()) rebuildClone();
    endResetModel();
}

int TQtDataGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    TDataSet *ds = dataSet();
    if (!ds) return 0;
    int n = m_clone ? m_clone->RecordCount() : (ds->IsEmpty() ? 0 : 1);
    if (ds->State() == dsInsert) ++n;
    return n;
}

int TQtDataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

TField *TQtDataGridModel::FieldOf(int column) const
{
    TDataSet *ds = dataSet();
    if (!ds || column < 0 || column >= m_columns.size()) return nullptr;
    return ds->FindField(m_columns[column].FieldName);
}

QString TQtDataGridModel::CellText(int row, int column) const
{
    TDataSet *ds = dataSet();
    if (!ds || column < 0 || column >= m_columns.size()) return QString();
    const QString &name = m_columns[column].FieldName;
    try {
        if (row == CurrentRow()) {
            TField *f = ds->FindField(name);
            return f ? f->DisplayText() : QString();
        }
        if (!m_clone || row < 0 || row >= m_clone->RecordCount()) return QString();
        m_clone->SetRecNo(row + 1);
        TField *f = m_clone->FindField(name);
        return f ? f->DisplayText() : QString();
    } catch (const std::exception &) {
        return QString();
    }
}

QVariant TQtDataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        TField *f = FieldOf(index.column());
        return f && isNumeric(f->DataType()) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // The cell-colour event sees the current record only.
        TwwDBGrid *g = m_grid.get();
        if (!g || index.row() != CurrentRow() || !g->OnCalcCellColors) return QVariant();
        TFont font;
        TBrush brush;
        const TColor fontBefore = font.Color();
        try {
            g->CalcCellColors(FieldOf(index.column()), gdSelected, true, &font, &brush);
        } catch (const std::exception &) {
            return QVariant();
        }
        if (role == Qt::BackgroundRole && brush.Color != clWindow) return qtconv::ToQColor(brush.Color);
        if (role == Qt::ForegroundRole && font.Color() != fontBefore) return qtconv::ToQColor(font.Color());
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant TQtDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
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
    if (g && f && !g->ReadOnly() && !m_columns[index.column()].ReadOnly && f->CanModify() &&
        index.row() == CurrentRow())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TQtDataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole) return false;
    TDataSet *ds = dataSet();
    TField *f = FieldOf(index.column());
    if (!ds || !f || index.row() != CurrentRow()) return false;
    TWeak<TwwDBGrid> g(m_grid.get());
    try {
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        f->SetText(value.toString());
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
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QHeaderView *h = m_view->horizontalHeader();
        const int offset = m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0;
        for (int i = 0; i < texts.size() && i < m_model->columnCount(); ++i) {
            const int x = h->sectionViewportPosition(i) + offset + m_view->frameWidth();
            const QRect r(x + 2, 0, h->sectionSize(i) - 4, height());
            TField *f = m_model->FieldOf(i);
            const bool right = f && isNumeric(f->DataType());
            p.drawText(r, Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft), texts[i]);
        }
    }

private:
    QTableView *m_view;
    TQtDataGridModel *m_model;
};

class TDataGridPeer : public TQtPeer {
public:
    TDataGridPeer(TwwDBGrid *c, TQtWindow *w) : TQtPeer(c, w) {}

    QTableView *View() const { return m_view; }
    TQtDataGridModel *Model() const { return m_model; }

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *grid = static_cast<TwwDBGrid *>(Control());
        auto *box = new QWidget(parent);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        m_view = new QTableView(box);
        m_model = new TQtDataGridModel(grid, m_view);
        m_view->setModel(m_model);
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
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
                             moveTo(cur.row(), cur.column(), prev.column());
                         });
        QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            auto *g = static_cast<TwwDBGrid *>(Control());
            if (!g || !g->TitleButtons() || section >= m_model->columnCount()) return;
            const QString name = m_model->Columns().value(section).FieldName;
            Safe([g, name] { g->TitleClick(name); });
        });
        QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer,
                         [this] { m_footer->update(); });
        QObject::connect(m_view, &QTableView::doubleClicked, this, [this] {
            TControl *c = Control();
            if (c) Safe([c] { c->DblClick(); });
        });
        return box;
    }
    void moveTo(int row, int column, int previousColumn)
    {
        TWeak<TwwDBGrid> g(static_cast<TwwDBGrid *>(Control()));
        TDataSet *ds = g ? g->DataSet() : nullptr;
        if (!ds || !ds->Active()) return;
        if (row != m_model->CurrentRow() && ds->State() != dsInsert) Safe([&] { ds->SetRecNo(row + 1); });
        if (g && column != previousColumn) Safe([&] { g->EnterColumn(column); });
        if (g && PeerOf(g.get()) == this) syncCurrent();
    }
    void syncCurrent()
    {
        TQtApplying a(m_applying);
        auto *g = static_cast<TwwDBGrid *>(Control());
        const int row = m_model->CurrentRow();
        if (row >= 0) {
            const QModelIndex idx = m_model->index(row, qBound(0, g->SelectedIndex(), qMax(0, m_model->columnCount() - 1)));
            m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_view->scrollTo(idx);
        }
    }
    void applyColumns()
    {
        auto *g = static_cast<TwwDBGrid *>(Control());
        const QList<TDBGridColumn> cols = m_model->Columns();
        const int cw = m_view->fontMetrics().averageCharWidth();
        for (int i = 0; i < cols.size(); ++i) m_view->setColumnWidth(i, qMax(24, cols[i].DisplayWidth * cw + 10));
        m_footer->setVisible(g->ShowFooter());
        QStringList texts;
        for (const TDBGridColumn &c : cols) texts.append(g->FooterValue(c.FieldName));
        m_footer->texts = texts;
        m_footer->update();
    }
    void Apply(TPeerChange what) override
    {
        auto *g = static_cast<TwwDBGrid *>(Control());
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
            m_view->setEditTriggers(g->ReadOnly() ? QAbstractItemView::NoEditTriggers
                                                  : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                        QAbstractItemView::AnyKeyPressed);
            break;
        case pcFont:
            TQtPeer::Apply(what);
            m_view->horizontalHeader()->setFont(qtconv::ToQFont(g->TitleFont(), m_view->font()));
            break;
        default: TQtPeer::Apply(what);
        }
    }

private:
    QTableView *m_view = nullptr;
    TQtDataGridModel *m_model = nullptr;
    TFooterWidget *m_footer = nullptr;
};

} // namespace

QTableView *DataGridViewOf(const TwwDBGrid *grid)
{
    auto *p = dynamic_cast<TDataGridPeer *>(PeerOf(grid));
    return p ? p->View() : nullptr;
}

void RegisterDataGridQtPeers() { RegisterQtPeer<TwwDBGrid, TDataGridPeer>(); }
