// The sort dialog: the user builds a screen's sort order (items "<origin> ASC|DESC" joined by ", ") from the
// visible fields of its master, moving captions from the list of unsorted fields to the grid of sorted ones and
// choosing each one's direction.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseCommon.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class TAction;
class TComboBox;
class TDataSet;
class TGroupBox;
class TListBox;
class TStringGrid;

struct TIPSortGroup {
    QString FieldName;   // the field's origin ("Table.Field")
    QString CDSFieldName;
    QString DisplayLabel;
    int Index = 0;
    bool Sorted = false;
    bool Visible = false;
    int lbUnsorted = -1;
    int lbSorted = -1;
};
using TIPSort = QList<TIPSortGroup>;

class STEMWERK_API TfSort : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TGroupBox, gbxHolder);
    CORVAN_DECLARED(TListBox, lbUnsorted);
    CORVAN_DECLARED(TStringGrid, sgSorted);
    CORVAN_DECLARED(TComboBox, cbxOrder);   // the direction of the grid's current row
    CORVAN_DECLARED(TAction, acTransfToSort);
    CORVAN_DECLARED(TAction, acRemoveFromSort);

    // Shows the dialog modally over the dataset's fields: mrOk with the new order when a non-empty order was
    // confirmed; mrCancel otherwise (the order emptied when an empty grid was confirmed, else unchanged).
    TModalResult ShowSortForm(TDataSet *inCDS, QString &outSortOrder);
    // Fills the list and the grid for the dataset and the current order (what ShowSortForm does before showing).
    void PrepareSortForm(TDataSet *inCDS, const QString &SortOrder);
    void AddSortedItems(const QString &SortOrder);
    QStringList SortOrderToStringList(const QString &SortOrder) const;
    void FillGridFromOrder(const QString &SortOrder);
    // The order the grid's rows make now.
    QString BuildOrder() const;
    // Rows of the grid that hold a field (the title row excluded).
    int SortedCount() const;

    virtual void acTransfToSortExecute(TObject *Sender);
    virtual void acRemoveFromSortExecute(TObject *Sender);
    virtual void lbUnsortedDblClick(TObject *Sender) { acTransfToSortExecute(Sender); }
    virtual void sgSortedDblClick(TObject *Sender) { acRemoveFromSortExecute(Sender); }
    virtual void sgSortedSelectCell(TObject *Sender, int ACol, int ARow, bool &CanSelect);
    virtual void cbxOrderChange(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action) override;

    const TIPSort &FieldsInfo() const { return pblFieldsInfo; }

private:
    // The direction box shows the direction of the grid's selected row (nothing without a sorted row there).
    void showDirectionOf(int Row);
    int entryByLabel(const QString &Label) const;
    QStringList slOrder;
    TIPSort pblFieldsInfo;
};
