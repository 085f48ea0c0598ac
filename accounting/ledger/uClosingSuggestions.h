// The closing operations: the definitions of the automatic closing postings (FormID 809, a tab each for the
// monthly and the yearly ones), the closing-operations suggestion (4260) computed by the server's
// fn_GetAccountPostingSuggestion as of a date, and the currency-correction suggestion of open purchase or sale
// documents (4140, 4270) computed by fn_CurrencyDifferencesByDocs. The suggestions' marked rows are handed to the
// screen that opened them (the accounting journal).
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/formbases/BaseEditGrid.h"

class TDateTimePicker;
class TRadioGroup;
class TTabSheet;

class LEDGERON_API TfEdAutoAccountPosting : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdAutoAccountPosting() override;
    CORVAN_DECLARED(TTabSheet, tsYearSetup);
    // The kind of the tab shown: 1 monthly, 2 yearly.
    int pblSetPostingType = 1;
    // The monthly tab's kind when the screen shows; a change of tab shows the other kind.
    void FormShow(TObject *Sender) override;
    virtual void tsMasterShow(TObject *Sender);
    virtual void tsYearSetupShow(TObject *Sender);
    virtual void pGridHolderChange(TObject *Sender);
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    void showKind(int Kind);
};

// The common part of the two suggestions: the date, the generation from a server function and the marks.
class LEDGERON_API TfClosingSuggestionBase : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfClosingSuggestionBase() override;
    CORVAN_DECLARED(TDateTimePicker, dtpToDate);
    void FormShow(TObject *Sender) override;
    virtual void acGetSuggestionExecute(TObject *Sender);
    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acUnmarkAllExecute(TObject *Sender);
    virtual void acInverseMarkExecute(TObject *Sender);
    void acSelectExecute(TObject *Sender) override;
    void FormCloseQuery(TObject *Sender, bool &CanClose) override { CanClose = true; }
    virtual void btnFunctionsClick(TObject *Sender);

protected:
    // The table expression read and the fields of each answered row, in the order of its columns.
    virtual QString SuggestionSource() const = 0;
    virtual QStringList RowFields() const = 0;
    // The field whose emptiness says that the current row can take the first answered row.
    virtual QString FirstField() const = 0;
    // The date proposed when the screen shows.
    virtual TDateTime ProposedDate() const = 0;
};

class LEDGERON_API TfAccountPostingSuggestion : public TfClosingSuggestionBase {
public:
    using TfClosingSuggestionBase::TfClosingSuggestionBase;
    // 0 none, 1 monthly, 2 yearly: the PostingType parameter the screen was opened with.
    int pblPostingType = 0;
    void FormShow(TObject *Sender) override;

protected:
    QString SuggestionSource() const override;
    QStringList RowFields() const override;
    QString FirstField() const override { return QStringLiteral("Account_id"); }
    TDateTime ProposedDate() const override;

private:
    bool postingTypeGiven = false;
};

class LEDGERON_API TfCurrencyCorrectionSuggestion : public TfClosingSuggestionBase {
public:
    using TfClosingSuggestionBase::TfClosingSuggestionBase;
    CORVAN_DECLARED(TRadioGroup, rgDocumentKind);
    // "Доставки" (0, chosen) and "Продажби" (1) before the base's show.
    void FormShow(TObject *Sender) override;

protected:
    QString SuggestionSource() const override;
    QStringList RowFields() const override;
    QString FirstField() const override { return QStringLiteral("Id"); }
    TDateTime ProposedDate() const override;
};
