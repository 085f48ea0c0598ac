// TfEdColorOptions (unit uEdColorOptions): the editor of a screen's row colour rules. Its record is the screen's
// catalogue row (ID: the FormID of the configured screen, Caption, LineColors, SingleColorApply); each dataset of
// that screen gets a page with a rule grid (field, operator, value, colour kind, colour number, colour button).
// Saving writes the rules of every page into LineColors as the XML text TfBase::LoadColorOptionsFromXML reads;
// a page without rules still writes its empty "DsIndex", and with no rule at all the text is empty. The record
// is only edited: never inserted or deleted here.
#pragma once

#include "base/forms/BaseEditMaster.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

class TAdvGlowButton;
class TColorDialog;
class TColorOptionsGrid;
class TDBCheckBox;
class TDBEdit;
class TLabel;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TSelector;
class TTabSheet;
enum class TColorGridEditor;

// One page of the editor: the captions its field drop-down offers (an empty entry first, then sorted), the field
// description rows of the page's dataset and its rule grid.
struct TDynamicTab {
    QStringList slFields;
    Variant OleFieldDescr;
    TColorOptionsGrid *ColorGrid = nullptr;
    TTabSheet *Page = nullptr;
};
using TDynamicTabList = QList<TDynamicTab>;

class STEMWERK_API TfEdColorOptions : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;

    CORVAN_DECLARED(TDBEdit, dbeId);
    CORVAN_DECLARED(TDBEdit, dbeCaption);
    CORVAN_DECLARED(TDBCheckBox, chbSingleColorApply);
    CORVAN_DECLARED(TLabel, lblSingleColorApply);
    CORVAN_DECLARED(TPageControl, pcDynamicPages);
    CORVAN_DECLARED(TAdvGlowButton, sbtnUp);
    CORVAN_DECLARED(TAdvGlowButton, sbtnDown);
    CORVAN_DECLARED(TAdvGlowButton, SpeedButton1);
    CORVAN_DECLARED(TAdvGlowButton, sbtnAddColorRow);
    CORVAN_DECLARED(TAction, acLevelUp);
    CORVAN_DECLARED(TAction, acLevelDown);
    CORVAN_DECLARED(TAction, acDeleteColorRow);
    CORVAN_DECLARED(TAction, acAddColorRow);
    CORVAN_DECLARED(TPopupMenu, pmValues);
    CORVAN_DECLARED(TMenuItem, miParams);
    CORVAN_DECLARED(TMenuItem, miCurrCompany);
    CORVAN_DECLARED(TMenuItem, miCurrBG);
    CORVAN_DECLARED(TMenuItem, miCurrUser);
    CORVAN_DECLARED(TMenuItem, miCurrDate);
    CORVAN_DECLARED(TMenuItem, miFields);
    CORVAN_DECLARED(TPopupMenu, pmStrGrid);
    CORVAN_DECLARED(TMenuItem, miAddRow);
    CORVAN_DECLARED(TMenuItem, miDeleteRow);
    // The colour dialog (made with the screen).
    TColorDialog *dlgColor = nullptr;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormDestroy(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    // The record cannot be deleted here.
    void acDeleteRecordExecute(TObject *Sender) override;
    virtual void miRuntimeClick(TObject *Sender);
    virtual void acLevelUpExecute(TObject *Sender);
    virtual void acLevelUpUpdate(TObject *Sender);
    virtual void acLevelDownExecute(TObject *Sender);
    virtual void acLevelDownUpdate(TObject *Sender);
    virtual void acDeleteColorRowExecute(TObject *Sender);
    virtual void acDeleteColorRowUpdate(TObject *Sender);
    virtual void acAddColorRowExecute(TObject *Sender);
    virtual void miCurrCompanyClick(TObject *Sender);
    virtual void miCurrBGClick(TObject *Sender);
    virtual void miCurrUserClick(TObject *Sender);
    virtual void miCurrDateClick(TObject *Sender);
    virtual void miFieldsClick(TObject *Sender);
    virtual void miAddRowClick(TObject *Sender);

    // The rule grids' events (AssignGridProps binds them to every page's grid).
    virtual void sgFilterGetEditorType(TObject *Sender, int ACol, int ARow, TColorGridEditor &AEditor);
    virtual void sgFilterSelectCell(TObject *Sender, int ACol, int ARow, bool &CanSelect);
    virtual void sgFilterEllipsClick(TObject *Sender, int ACol, int ARow);
    virtual void sgFilterGetCellColor(TObject *Sender, int ARow, int ACol, TColor &ABrush, TColor &AFont);
    virtual void sgFilterComboChange(TObject *Sender, int ACol, int ARow, int AItemIndex, const QString &ASelection);
    virtual void sgFilterKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void sgFilterCellsChanged(TObject *Sender, int ACol, int ARow);
    virtual void sgFilterRightClickCell(TObject *Sender, int ARow, int ACol);
    virtual void sgFilterCanEditCell(TObject *Sender, int ARow, int ACol, bool &CanEdit) {}
    virtual void sgFilterGetEditorProp(TObject *Sender, int ACol, int ARow) {}

    // One page per dataset of the configured screen (its queries of dataset index 0 to 19), then the stored rules.
    void InitPages();
    // The rule grid's columns, options and events.
    void AssignGridProps(TColorOptionsGrid *Grid);
    // Shows the stored rules of LineColors in the pages' grids.
    void LoadDataFromXml();
    // The rules of every page as the stored text; empty when no row is valid or a row is invalid (then the user
    // was told why: see StoreDataFailed).
    QString StoreDataToXml();
    // The last StoreDataToXml stopped at an invalid row (or failed): its empty text is no "no rules".
    bool StoreDataFailed() const { return m_storeFailed; }
    // Puts the record into edit unless it is being edited already.
    void SetCdsState();
    // The field choice for a "<#Field(...)#>" value of the current row.
    void LoadFields(const Variant &FieldsDescr);

    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // What a lookup started from the value column chose: the values of the looked-up field joined with "|".
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectWithoutClose) override;

    // The day chosen in the drop-down calendar of a date rule goes into the value of the row it was opened for.
    virtual void DateChosen(TObject *Sender);
    // The drop-down calendar open for a value cell, or nullptr.
    TCustomForm *DateSelector() const;

    // For the screen's callers and tests.
    const TDynamicTabList &Pages() const { return slFieldsList; }
    const QStringList &Operators() const { return slOperators; }
    const QStringList &ColorTypes() const { return slColorType; }
    // The grid of the active page, or nullptr.
    TColorOptionsGrid *ActiveGrid() const;

private:
    // The description row of a page whose Caption (trimmed when Trimmed) is the text; Null when none.
    static Variant descriptionByCaption(const Variant &Descr, const QString &Caption, bool Trimmed = false);
    // The grid the row actions work on: the active control when it is a rule grid.
    TColorOptionsGrid *activeRuleGrid() const;
    void putIntoCurrentCell(const QString &Text);
    bool storeDataToXml(QString &Text);

    QStringList slOperators;
    QStringList slColorType;
    QMap<QString, TSelector *> SlSelectors;
    QStringList slTmp;
    TDynamicTabList slFieldsList;
    bool m_storeFailed = false;
    TWeak<TCustomForm> m_dateSelector;
    TWeak<TColorOptionsGrid> m_dateGrid;
    int m_dateRow = -1;
};
