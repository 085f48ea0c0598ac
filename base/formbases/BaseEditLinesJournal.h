// TfBaseEditLinesJournal: the journals of general journal lines (G_LJournalLine) of one batch, which the payment
// journal (base/office) and the accounting and revaluation journals (accounting/ledger) derive. It is never opened
// by itself. On top of the journal base it adds:
// - the batch filter control (the batch's name from screen 930) and the journal types' names, the article button
//   hidden, and the batch fields every new line takes (SetUpJournalLines, in the descendant's FormCreate);
// - the lines of the chosen batch under the screen's restriction and the security filter (BuildTabFilter);
// - the batch selector on the batches of one journal type (DropDownBatches);
// - a new line takes the batch and the number after the greatest (cdsMasterAfterInsert);
// - the lines' aggregates Agg_TotalAmount (sum of Amount_LCY) and Agg_Line_No (greatest Line_No), and the change
//   handlers of the amount, local amount, currency, payment term and the two kinds of account bound when the fields
//   exist (AttachDynamicEvents; descendants bind their own with BindLineField);
// - the payment generation's selector on the open documents of a contragent (SelectOpenPayments);
// - the batch posted on the server (PostPayJournal) and the documents the posting made printed, the printing's
//   filter naming them (PostBatchOnServer, PrintPostedBatch, BuildRaveFilter);
// - a payment term gives the due date from the document date (the posting date when it has none);
// - the batch's total in local currency (Agg_TotalAmount) in the descendant's total box (BatchTotalEdit), shown
//   again after the lines open, after a line is saved and after a line is deleted.
#pragma once

#include "base/formbases/BaseEditGridJournal.h"
#include "platform/data/Field.h"

class TEdit;

class STEMWERK_API TfBaseEditLinesJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;

    // The journal type of the screen (ScreenJournalType) in the hidden type control, then the journal base's settings.
    void GetFormSettings() override;
    // The journal type whose batches the screen shows; -1 for none.
    virtual int ScreenJournalType() const { return -1; }
    Variant BuildTabFilter(Variant &Filter) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    virtual void cdsMasterAfterPost(TDataSet *DataSet);
    void acDeleteRecordExecute(TObject *Sender) override;

    // While a post-and-print prints: the archived lines the posting made; else the lines' filter.
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;

    // A line field's value as a number, 0 for Null or no field.
    static double LineNumber(TDataSet *DS, const char *Name);
    // The rate of the line's currency (the field Currency) on the line's document date (today without one): 1 for no
    // currency, 0 for a currency without a rate.
    static double LineCurrencyRate(TField *Currency);
    // A flag of the screen (pblInCalcField) set for the life of the scope, its former value put back after it.
    struct TFlagScope {
        bool &Flag;
        bool Before;
        explicit TFlagScope(bool &F) : Flag(F), Before(F) { Flag = true; }
        ~TFlagScope() { Flag = Before; }
    };
    // The hourglass while a command runs, the normal cursor after it in every case.
    struct TWaitScope {
        TWaitScope();
        ~TWaitScope();
    };

    // Shows the batch total in BatchTotalEdit ("0.00" without lines); nothing without a total box. A line being
    // edited or added counts with the amount it holds now, so the total follows an amount typed in its cell.
    void UpdateAggControls();
    // The box of the batch total; none here.
    virtual TEdit *BatchTotalEdit() const { return nullptr; }

    // The line field handlers AttachDynamicEvents binds; the amounts', the currency's and the kinds' are the
    // descendant's (nothing here).
    virtual void FieldAmountOnChange(TField *) {}
    virtual void FieldAmountLCYOnChange(TField *) {}
    virtual void CurrencyOnChange(TField *) {}
    virtual void FieldPayTermOnChange(TField *Sender);
    virtual void FieldAccountTypeOnValidate(TField *) {}
    virtual void FieldBalAccountTypeOnValidate(TField *) {}

private:
    // The line's local amount as stored when its edit began (the total counts the edited line's change from it).
    void masterAfterEdit(TDataSet *DataSet);
    void masterAfterCancel(TDataSet *DataSet);
    TDataSetNotifyEvent m_oldAfterEdit, m_oldAfterCancel;
    bool m_editWatched = false;
    double m_editStartAmount = 0;

protected:
    // The documents the post-and-print in progress created (Null at all other times).
    Variant prtPostedDocuments = Variant::Null();

    // Has the server post the batch (PostPayJournal) and says so in a box with OK; false, with a message, when it
    // posted no line.
    // Created receives what the posting made. Raises without a server.
    bool PostBatchOnServer(Variant &Created);
    // Prints the documents the posting made (Created) with the print form of the screen's posted journal
    // (fn_CheckPostFormIdForPrint); prtPostedDocuments holds them from then on.
    void PrintPostedBatch(const Variant &Created);
    // The common part of the descendants' FormCreate: the batch filter control, the journal types' names, the article
    // button hidden, and the batch's CopyFields every new line takes into DefaultValueFields.
    void SetUpJournalLines(const QString &CopyFields, const QString &DefaultValueFields);
    // Opens the batch selector (930) on the batches of the journal type; every batch for a type below 0.
    void DropDownBatches(int JournalType);
    // Opens the payment generation's selector (982 purchase, 980 sale) on the open documents of the side (0 purchase,
    // 1 sale) of Contragent (of every contragent when it is empty), copying into the current line the document, its
    // remainder into Amount_LCY, its number, payment method and type, the contragent on the side's account, its
    // posting group and payment term, and the remainder. ShowAlways and CallerField as GetSelector takes them; its
    // answer.
    int SelectOpenPayments(int Side, const QString &Contragent, bool ShowAlways, const QString &CallerField);
    // Binds the change (with Validate, the validation) of the line field Name to Handler when DS has the field.
    template <class T>
    void BindLineField(TDataSet *DS, const char *Name, void (T::*Handler)(TField *), bool Validate = false)
    {
        BindLineEvent(DS, Name, TFieldNotifyEvent(static_cast<T *>(this), Handler), Validate);
    }
    void BindLineEvent(TDataSet *DS, const char *Name, const TFieldNotifyEvent &Event, bool Validate);
};
