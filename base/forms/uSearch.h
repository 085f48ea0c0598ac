// The search dialog: finds the next record of a client dataset whose value in one field contains a text, moving
// record by record forward or backward, from the first (last) or the current record, with case and whole-word
// options, optionally while the user types. Its options live in the user's settings under "SearchOptions".
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseCommon.h"

class TAction;
class TButton;
class TCheckBox;
class TDataSet;
class TEdit;
class TField;
class TRadioGroup;
class TwwDBGrid;

class STEMWERK_API TfSearch : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TEdit, eSearchValue);
    CORVAN_DECLARED(TRadioGroup, rgDirection);
    CORVAN_DECLARED(TRadioGroup, rgScope);
    CORVAN_DECLARED(TCheckBox, cbCaseSensitive);
    CORVAN_DECLARED(TCheckBox, cbWholeWords);
    CORVAN_DECLARED(TCheckBox, cbEditOnTyping);
    CORVAN_DECLARED(TButton, btnSearch);
    CORVAN_DECLARED(TButton, btnNext);
    CORVAN_DECLARED(TButton, btnExit);
    CORVAN_DECLARED(TButton, btnStop);
    CORVAN_DECLARED(TAction, acSearch);
    CORVAN_DECLARED(TAction, acSearchNext);
    CORVAN_DECLARED(TAction, acEditSearch);
    bool Stopped = false;

    // Searches the grid's dataset in the grid's selected field; strValue is the starting text and, afterwards,
    // the text last searched. The modal result.
    TModalResult ShowSearchForm(TwwDBGrid *Grid, QString &strValue);
    TModalResult ShowSearchFormNoGrid(TDataSet *DataSet, TField *SelectedField, QString &strValue);
    // Sets the dataset, the field and the text searched (what the two above do before showing).
    void PrepareSearch(TDataSet *DataSet, TField *SelectedField, const QString &strValue);

    // One search; the action's tag says which (0 search, 1 next, 2 while typing). LastSearchFound says whether
    // it matched.
    virtual void acSearchExecute(TObject *Sender);
    bool LastSearchFound() const { return prvFound; }
    virtual void eSearchValueChange(TObject *Sender);
    virtual void btnStopClick(TObject *Sender) { Stopped = true; }
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;

private:
    void readOptions();
    void writeOptions();
    bool matches(const QString &value, const QString &text) const;
    TDataSet *prvCdsSearch = nullptr;
    TwwDBGrid *prvDbgSearch = nullptr;
    TField *prvSelectedField = nullptr;
    bool prvFound = false;
};
