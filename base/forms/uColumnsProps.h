// The column-setup dialog: which columns of a grid are shown, in which order, and how many stay fixed at the
// left. Its list holds the shown columns in their order, a separator (a single blank), then the hidden columns
// in alphabetical order; an entry above the separator is ticked, one below it unticked.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseCommon.h"

#include <QtCore/QHash>

class TButton;
class TCheckBox;
class TCheckListBox;
class TSpinEdit;
class TwwDBGrid;
struct TListItemLook;

struct TColRec {
    TColor Color = clDefault;
    int Size = 0;   // the column's display width
    QString DisplayLabel;
};

class STEMWERK_API TfColumnsProps : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    void AfterConstruction() override;

    TCheckListBox *lbxColumns = nullptr;
    TSpinEdit *edFixedCol = nullptr;
    CORVAN_DECLARED(TCheckBox, cbMarkAll);
    CORVAN_DECLARED(TButton, btnApply);

    TwwDBGrid *pblGrid = nullptr;
    int prevIndex = -1;
    int Form_Id = 0;
    int pblForm_Id = 2710;

    static const QString Separator;

    // Takes the grid and remembers its fixed columns.
    void SetPblGrid(TwwDBGrid *Grid);
    // Fills the list from the grid's dataset (the fields flagged visible to the user) and sorts it.
    void FillColumns();
    // Shown entries first, then the separator, then the hidden ones alphabetically.
    void SortList();
    // The position of the separator in the list.
    int SeparatorIndex() const;
    // Makes the grid show the ticked entries in the list's order, with their widths and the fixed columns.
    void DoShowGrig();
    // A drag of the entry From onto the entry To (refused from the separator): it moves there, is selected,
    // and is ticked above the separator, unticked below it.
    bool DragEntry(int From, int To);

    // The list's drag (the entry From under the previous mouse position reaches To; a drag from the separator
    // or from no entry ends) and its look: the separator as a line, the fixed columns on the scroll-bar colour.
    virtual void lbxColumnsItemDragOver(TObject *Sender, int From, int To, bool &Accept);
    virtual void lbxColumnsGetItemLook(TObject *Sender, int Index, TListItemLook &Look);

    virtual void lbxColumnsClickCheck(TObject *Sender);
    virtual void lbxColumnsDblClick(TObject *Sender);
    virtual void cbMarkAllClick(TObject *Sender);
    virtual void edFixedColChange(TObject *Sender);
    virtual void btnApplyClick(TObject *Sender);
    virtual void btnOkClick(TObject *Sender);
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;

private:
    void updateMarkAll();
    int prvFixedCount = 0;
    bool prMarkAll = false;
    QHash<QString, TColRec> prvColumns;   // by display label
};
