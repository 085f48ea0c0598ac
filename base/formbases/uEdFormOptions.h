// TfEdFormOptions (unit uEdFormOptions): the editor of a screen's default filter and sort order. Its record is the
// screen's catalogue row (ID: the FormID of the configured screen, Caption, FormFilter, OrderBy: the first query of
// the screen); the filter is edited as criteria rows (field, operator, value, joiner) and stored as a compact
// filter text, the order as rows (field, direction) stored as an ORDER BY list. Both name fields by the filter
// expression of the screen's field descriptions. A save also updates the in-memory screen catalogue, so the next
// opening of the configured screen uses the new filter and order. The record is only edited: never inserted or
// deleted here.
#pragma once

#include "base/forms/BaseEditMaster.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class TColorOptionsGrid;
class TDBEdit;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TSelector;
class TStringGrid;
enum class TColorGridEditor;

class STEMWERK_API TfEdFormOptions : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;

    CORVAN_DECLARED(TDBEdit, dbeId);
    CORVAN_DECLARED(TDBEdit, dbeCaption);
    CORVAN_DECLARED(TColorOptionsGrid, sgFilter);
    CORVAN_DECLARED(TColorOptionsGrid, sgOrder);
    CORVAN_DECLARED(TPopupMenu, pmValues);
    CORVAN_DECLARED(TMenuItem, miParams);
    CORVAN_DECLARED(TMenuItem, miCurrCompany);
    CORVAN_DECLARED(TMenuItem, miCurrBG);
    CORVAN_DECLARED(TMenuItem, miCurrUser);
    CORVAN_DECLARED(TMenuItem, miCurrDate);
    CORVAN_DECLARED(TMenuItem, miRuntime);
    CORVAN_DECLARED(TPopupMenu, pmStrGrid);
    CORVAN_DECLARED(TMenuItem, miAddRow);
    CORVAN_DECLARED(TMenuItem, miDeleteRow);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormDestroy(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    // There is no new record on this screen: insert puts the record into edit.
    void acInsertRecordExecute(TObject *Sender) override;
    // The record cannot be deleted here.
    void acDeleteRecordExecute(TObject *Sender) override;
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    // Another catalogue row made current: its descriptions and stored texts are shown.
    void CDS_AfterScroll(TDataSet *DataSet) override;

    virtual void sgFilterKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void sgFilterSelectCell(TObject *Sender, int ACol, int ARow, bool &CanSelect);
    virtual void sgFilterRightClickCell(TObject *Sender, int ARow, int ACol);
    virtual void sgFilterCellsChanged(TObject *Sender, int ACol, int ARow);
    virtual void sgFilterGetEditorType(TObject *Sender, int ACol, int ARow, TColorGridEditor &AEditor);
    virtual void sgFilterEllipsClick(TObject *Sender, int ACol, int ARow);
    virtual void sgOrderKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void sgOrderSelectCell(TObject *Sender, int ACol, int ARow, bool &CanSelect);
    virtual void sgOrderCellsChanged(TObject *Sender, int ACol, int ARow);
    virtual void sgOrderGetEditorType(TObject *Sender, int ACol, int ARow, TColorGridEditor &AEditor);
    virtual void miCurrCompanyClick(TObject *Sender);
    virtual void miCurrBGClick(TObject *Sender);
    virtual void miCurrUserClick(TObject *Sender);
    virtual void miCurrDateClick(TObject *Sender);
    virtual void miRuntimeClick(TObject *Sender);
    virtual void miAddRowClick(TObject *Sender);
    virtual void miDeleteRowClick(TObject *Sender);
    // Brings the order grid to the front for a non-zero tab, the filter grid for tab 0.
    virtual void tsGridChooserChange(TObject *Sender, int NewTab, bool &AllowChange);

    // Loads the field descriptions of the configured screen (the record's ID).
    void IDFieldonChange(TField *Sender);
    // The grids as stored texts. GenerateFilter gives False (and the user was told why) when a row cannot be
    // stored; Text is then undefined.
    bool GenerateFilter(QString &Text);
    QString GenerateOrder();
    // Shows a stored filter from grid row `row` on (row ends after the last row written) and a stored order.
    void FillGridFromFilter(const QString &Filter, int &row);
    void FillGridFromOrder(const QString &Order);
    // Puts the record into edit unless it is being edited already.
    void SetCdsState();

    // The record may be edited, never deleted or inserted.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    // What a lookup started from the filter grid chose: the values of the looked-up field joined with "|".
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectWithoutClose) override;

    // The day chosen in the drop-down calendar of a date criterion goes into the value of its row.
    virtual void DateChosen(TObject *Sender);
    TCustomForm *DateSelector() const;

    // For the screen's callers and tests.
    const QStringList &Fields() const { return slFields; }
    const QStringList &Operators() const { return slOperators; }
    const QStringList &Orders() const { return slOrder; }
    const QStringList &Unions() const { return slUnions; }
    const Variant &FieldDescriptions() const { return OleFieldDescr; }

private:
    // The first description row whose Caption (trimmed when Trimmed) is the text; Null when none.
    Variant descriptionByCaption(const QString &Caption, bool Trimmed = false) const;
    Variant descriptionByFilter(const QString &Expression) const;
    // The grid the row commands work on: the active control when it is one of the two grids.
    TColorOptionsGrid *activeGrid() const;
    void putIntoCurrentCell(const QString &Text);
    // Loads the descriptions and the stored texts of the current record when its FormID is not the one shown.
    void showRecord(bool Force);
    void clearGrid(TColorOptionsGrid *Grid);
    // The stored value of a criterion's cell, by its field kind; False (the user told) for a value that cannot be
    // stored.
    bool storedValue(const Variant &Descr, int Row, QString &Value);

    QStringList slFields;
    QStringList slOperators;
    QStringList slOrder;
    QMap<QString, TSelector *> slSelectors;
    QStringList slTmp;
    QStringList slUnions;
    Variant OleFieldDescr;
    QString m_shownFormId;
    // Stored order items of columns that are no filter field, kept as they stand.
    QSet<QString> m_keptOrder;
    bool m_loading = false;
    TWeak<TCustomForm> m_dateSelector;
    int m_dateRow = -1;
};
