// The table model of a data grid: rows are the records of the grid's dataset (read through a private clone
// of its cursor), columns the grid's columns.
#pragma once

#include "Component.h"
#include "DBGrids.h"

#include <QtCore/QAbstractTableModel>
#include <memory>

class TClientDataSet;
class TDataSet;
class TField;
class QTableView;

class TQtDataGridModel : public QAbstractTableModel {
public:
    TQtDataGridModel(TwwDBGrid *grid, QObject *parent);
    ~TQtDataGridModel() override;

    // Reads the columns again; layout: the dataset was reopened or re-fielded (the clone is made anew).
    void Reload(bool layout);
    // The row of the dataset's current record (the pending new record is the last row), -1 when none.
    int CurrentRow() const;
    TField *FieldOf(int column) const;
    QString CellText(int row, int column) const;
    const QList<TDBGridColumn> &Columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    TDataSet *dataSet() const;
    void rebuildClone();
    bool cloneInStep() const;
    TWeak<TwwDBGrid> m_grid;
    QList<TDBGridColumn> m_columns;
    std::unique_ptr<TClientDataSet> m_clone;
};

// The table view showing a grid (when its window is shown), for tests and tools.
QTableView *DataGridViewOf(const TwwDBGrid *grid);
