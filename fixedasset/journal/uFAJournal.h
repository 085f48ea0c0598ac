// The fixed-asset journal (FormID 2460) and its posted lines (2470). The journal holds the unposted lines of one
// batch (chosen in the batch control: the batch list 2450, journal type 0); a new line takes the batch and its series.
// An asset typed into a line takes its book that is not the default one. "Функции" - "Генериране на амортизации"
// opens the depreciation generation (3615), whose marked lines come back as new lines keeping the current line's other
// values. Posting sends the lines the screen holds to the server (PostFAJournal) and lists the documents it made.
// The posted lines are annulled, the current one or every selected one, after TfEdAnnulDocument asks a reason and a
// day; a refusal is shown.
#pragma once

#include "base/formbases/BaseEditGridJournal.h"
#include "fixedasset/DurabelExport.h"

class TField;

class DURABEL_API TfFAJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;
    ~TfFAJournal() override;

    void FormCreate(TObject *Sender) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void acPostDocumentExecute(TObject *Sender) override;
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    virtual void miDepreciateClick(TObject *Sender);
    Variant BuildTabFilter(Variant &Filter) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    bool ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption) override;
    virtual void FieldAccountIdOnChange(TField *Sender);
    virtual void FAPostTypeOnChange(TField *Sender) {}

    // The text of the documents the last posting made (empty for none).
    QString pblPostedText;

private:
    QString m_lastAccount;   // the asset whose book was looked up last
};

class DURABEL_API TfPostFAJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;
    ~TfPostFAJournal() override;

    void FormCreate(TObject *Sender) override;
    Variant BuildTabFilter(Variant &Filter) override;
    void acAnnulDocumentExecute(TObject *Sender) override;
};
