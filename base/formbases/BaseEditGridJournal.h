// TfBaseEditGridJournal (unit uBaseEditGridJournal): the base of the journal screens. A journal shows the lines of
// one batch (a named folder of journal lines, "Папка"), chosen in the batch control above the grid; the user enters
// lines, saves them with the edit base's save and posts the whole batch. On top of the filter grid it adds:
//   - two filter controls: the batch (dbcbBatchName; its value the batch id) and the hidden journal type
//     (cbJournalType; its value the item index), whose fields the descendant names after the inherited FormCreate;
//   - the batch the journal opens on: the one a filter names (a line's Id, or Batch_Id / JournalBatch_Id), else the
//     user's last one of the journal type ("ctrlBatch_Id" of the screen's settings) when it still exists, else the
//     type's default batch (IsDefault = 1), else its first, each only when the journal allows it (BatchAllowed);
//   - values of the batch that every new line takes (pblStrBatchCopyFields into pblStrBatchCopyDefValsFldNames);
//   - the first steps of posting (finish right, pending changes saved, the question), after which the descendant
//     posts through its own server method, and the printing of the posted documents;
//   - reading the rest of a large batch packet by packet with the event loop running between packets
//     (FetchRemainingRecords), which stops cleanly when the screen closes, re-queries or loses its server.
#pragma once

#include "base/formbases/BaseEditGridFilter.h"

class TComboBox;
class TLabel;
class TwwDBComboBox;

class STEMWERK_API TfBaseEditGridJournal : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;

    CORVAN_DECLARED(TLabel, Label1);
    CORVAN_DECLARED(TwwDBComboBox, dbcbBatchName);
    CORVAN_DECLARED(TLabel, lJournalType);
    CORVAN_DECLARED(TComboBox, cbJournalType);
    CORVAN_DECLARED(TAdvGlowButton, btnArticle);
    CORVAN_DECLARED(TAdvGlowButton, btnPosting);
    CORVAN_DECLARED(TPopupMenu, pupArticle);
    CORVAN_DECLARED(TMenuItem, miCard);
    CORVAN_DECLARED(TMenuItem, miRecords);
    CORVAN_DECLARED(TPopupMenu, pupPost);
    CORVAN_DECLARED(TMenuItem, miPost);
    CORVAN_DECLARED(TAction, acShowCard);
    CORVAN_DECLARED(TAction, acItemRecords);

    // The journal type is restored from the user's settings too (False by default).
    bool pblLoadJournalTypeFromIni = false;
    // Comma-separated fields of the batch record read when a batch is chosen ("Series_Id,Post_Series_Id"); empty:
    // no batch default values.
    QString pblStrBatchCopyFields;
    // Comma-separated line fields that receive those values, position by position.
    QString pblStrBatchCopyDefValsFldNames;

    // The entries of prFilterControls.
    static constexpr int kBatchEntry = 0;
    static constexpr int kJournalTypeEntry = 1;

    // Handlers (bound by name; descendants call them as their inherited step).
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    virtual void dbcbBatchNameExit(TObject *Sender);
    virtual void cbJournalTypeExit(TObject *Sender) {}
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    // The posting prologues: the finish right (and for printing the print right), pending changes saved, the
    // question que_PostData. A refusal raises (the right texts) or aborts silently (any answer but Yes), so the
    // descendant's posting after the inherited call does not run.
    virtual void acPostDocumentExecute(TObject *Sender);
    virtual void acPostAndPrintDocumentExecute(TObject *Sender);

    // Virtual operations added here, in this order.
    // Adds a Null entry to prvDefaultValues for every name of pblStrBatchCopyDefValsFldNames it lacks.
    virtual void SetDefValuesFieldNames();
    // Writes the batch default values and the screen's placeholders into the new line of cdsMaster.
    virtual void ParseBatchDefaultValues();

    // Overrides.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void GetFormSettings() override;
    void PrintPostedDocument(const Variant &lcDocId, const QString &AForm_Id) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override { return QStringLiteral("0"); }
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    // The last record (the main window's command, the grid's printing): the rows not read yet are read packet by
    // packet with the event loop running (FetchRemainingRecords) instead of in one wait.
    void LastRecord() override;

    // The batch and journal type in use.
    Variant BatchId() const;
    int JournalType() const;
    // The batch default values (for tests and descendants).
    const TDefaultValues &BatchDefaultValues() const { return prvDefaultValues; }

    // Reads the rest of the master's rows, PacketRows a packet, running the event loop between packets, so the
    // window stays responsive. Stops when the screen closes or re-queries the master (answers false) and when the
    // server fails (the message says how many rows were read; answers false). True when every row is there.
    bool FetchRemainingRecords(int PacketRows = 2000);
    // True while FetchRemainingRecords runs.
    bool FetchingRemainingRecords() const { return m_fetching; }
    // The longest time in milliseconds one packet kept the event loop waiting in the last FetchRemainingRecords.
    qint64 LongestFetchStall() const { return m_longestStall; }

protected:
    // The restricting filter the screen was opened with; descendants rebuild pblRestrictFilter from it and the
    // batch condition in their BuildTabFilter.
    Variant pblOriginalRestrictFilter = Variant::Null();
    // The batch default values: field name (upper case when added here), value, dataset index 0.
    TDefaultValues prvDefaultValues;

    // The batch a filter names, or an empty text (the batch scan of GetFormSettings).
    QString batchFromFilter(const Variant &Filter);
    // Whether the journal may open on the batch when no filter names one (a journal whose batches hold one kind of
    // its lines each passes over the others): the user's last batch, the type's default and its first are taken in
    // that order among those it allows. All by default.
    virtual bool BatchAllowed(const QString &BatchId)
    {
        (void)BatchId;
        return true;
    }
    // The posting prologue's steps: the finish right; saving what is pending; the question.
    void checkFinishRight();
    void saveBeforePosting();
    void askPostData();

private:
    // Reads one value of the batch list's query (the catalogue entry of the batch entry's source FormID).
    Variant batchListValue(const QString &Fields, const Variant &Filter);
    // The first batch of the journal type the journal allows (BatchAllowed), among the type's default batches
    // (IsDefault 1) when DefaultOnly; empty for none.
    QString firstAllowedBatch(const Variant &TypeValue, bool DefaultOnly = false);
    bool m_fetching = false;
    // Counts the openings of the master: a re-query while FetchRemainingRecords runs ends it.
    int m_openGeneration = 0;
    qint64 m_longestStall = 0;
};
