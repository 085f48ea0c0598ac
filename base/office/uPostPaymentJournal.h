// The posted payment journal (unit uPostPaymentJournal): the posted lines of one batch (G_LJnlLine_Archive) by the
// journal base's batch control, read only. FormID 960 shows the posted cash receipts (journal type 1), 1100 the
// posted payments of invoices (0), 2100 the posted periodic free operations (4). Its commands: the documents a
// payment touched (navigation, 2050), the annulment of the current or the marked lines (AnnulJournal; the cash
// dialog for the cash they gave back), annul-and-new (a new journal line of each annulled line,
// usp_AnnulAndNewJournal) and, on 960, printing or reprinting the fiscal receipt of cash receipts.
#pragma once

#include "base/formbases/BaseEditGridJournal.h"

class TAction;
class TEdit;
class TGroupBox;

class STEMWERK_API TfPostPaymentJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;

    CORVAN_DECLARED(TAction, acNavigate);
    CORVAN_DECLARED(TAction, acAnnulAndNew);
    CORVAN_DECLARED(TAction, acPrintFiscNote);
    CORVAN_DECLARED(TPopupMenu, pupDocument);
    CORVAN_DECLARED(TMenuItem, miNavigate);
    CORVAN_DECLARED(TMenuItem, miAnnul);
    CORVAN_DECLARED(TMenuItem, miAnnulAndNew);
    CORVAN_DECLARED(TMenuItem, miPrintFiscNote);
    CORVAN_DECLARED(TAdvGlowButton, btnDocument);
    CORVAN_DECLARED(TGroupBox, gbTotal);
    CORVAN_DECLARED(TEdit, edtTotalValue);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void GetFormSettings() override;
    Variant BuildTabFilter(Variant &Filter) override;
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override { return false; }
    void TryEditDataSet(TDataSet *, TField *) override {}
    void acPostDocumentExecute(TObject *) override {}
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;

    virtual void acNavigateExecuteExecute(TObject *Sender);
    void acAnnulDocumentExecute(TObject *Sender) override;
    virtual void acAnnulAndNewExecute(TObject *Sender);
    virtual void acPrintFiscNoteExecute(TObject *Sender);

    // Shows the total (local currency) of the lines shown.
    void UpdateAggControls();

private:
    // The lines a command acts on: the marked rows in marking order, else the current one (bookmarks).
    QList<TBookmark> commandLines();
    // Asks for the date and reason and annuls the lines (with a new journal of each when AndNew); the cash dialog
    // for the total.
    void annulLines(bool AndNew);
};
