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

    TEdit *eSearchValue = nullptr;
    TRadioGroup *rgDirection = nullptr, *rgScope = nullptr;
    TCheckBox *cbCaseSensitive = nullptr, *cbWholeWords = nullptr, *cbEditOnTyping = nullptr;
    TButton *btnSearch = nullptr, *btnNext = nullptr, *btnExit = nullptr, *btnStop = nullptr;
    TAction *acSearch = nullptr, *acSearchNext = nullptr, *acEditSearch = nullptr;
    bool Stopped = false;

    // Searches the grid's dataset in the grid's selected field; strValue is the starting text and, afterwards,
    // the text last searched. The modal result.
    TModalResult ShowSearchForm(TwwDBGrid *Grid, QString &strValue);
    TModalResult ShowSearchFormNoGrid(TDataSet *DataSet, TField *SelectedField, QString &strValue);
    // Sets the dataset, the field and the text searched (what the two above do before showing).
    void PrepareSearch(TDataSet *DataSet, TField *SelectedField, const QString &strValue);

    // One search; the action's tag says which (0 search, 1 next, 2 while typing). True on a match.
    void acSearchExecute(TObject *Sender);
    bool LastSearchFound() const { return prvFound; }
    void eSearchValueChange(TObject *Sender);
    void btnStopClick(TObject *Sender) { Stopped = true; }
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);

private:
    void readOptions();
    void writeOptions();
    bool matches(const QString &value, const QString &text) const;
    TDataSet *prvCdsSearch = nullptr;
    TwwDBGrid *prvDbgSearch = nullptr;
    TField *prvSelectedField = nullptr;
    bool prvFound = false;
};
