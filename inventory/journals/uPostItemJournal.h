// The posted journals: the archived lines (G_ItemJrnlLine_Archive) of the item (FormID 792), physical inventory
// (2530) and revaluation (2800) journals, batch by batch as the journals show their open lines, read-only. Their post
// commands post nothing; the revaluation one still runs the journal base's prologue (right check and question).
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseEditGridJournal.h"

// What the three posted journals share: the batch controls of their journal type, the batch condition on the
// archive and no change of any line.
class STOCKVANE_API TfPostedJournalBase : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;

    void FormCreate(TObject *Sender) override;
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    Variant BuildTabFilter(Variant &Filter) override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;

    // The journal type of the posted lines shown.
    virtual int PostedJournalType() const = 0;
};

class STOCKVANE_API TfPostItemJournal : public TfPostedJournalBase {
public:
    using TfPostedJournalBase::TfPostedJournalBase;
    int PostedJournalType() const override { return 0; }
    // The post menu item is left without its action.
    void FormCreate(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
};

class STOCKVANE_API TfPostPhysInventoryJournal : public TfPostedJournalBase {
public:
    using TfPostedJournalBase::TfPostedJournalBase;
    int PostedJournalType() const override { return 2; }
    void acPostDocumentExecute(TObject *Sender) override;
    // Prints what the screen shows: its restriction joined with its filter.
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;
};

class STOCKVANE_API TfPostItemRevalJournal : public TfPostedJournalBase {
public:
    using TfPostedJournalBase::TfPostedJournalBase;
    int PostedJournalType() const override { return 3; }
};
