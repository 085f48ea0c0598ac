// TfBaseEdit (unit uBaseEdit): the base of every screen that edits data. It adds to the base screen the OK, Cancel
// and Help buttons, the caption line, the close guard and the four record operations against the application
// server: save, cancel, insert/edit and delete.
//
// Saving is all or nothing: the pending changes of every dataset of the screen go to the server in one
// UpdateClientData call, which the server applies in one transaction. A refused save keeps every change on
// screen (the change logs stay, an edited master is put back into edit on the same record) and says so; a save
// that fails before it reaches the server (a required field left empty) names the reason and keeps the values in
// the edit buffer. pblSuccessSave holds the outcome of the last save for the save shortcuts, the OK button, the
// close guard and descendants, which run TfBaseEdit::acSaveExecute as the inherited step of their own save.
//
// Operation templates, copy templates, import and barcode entry fill the datasets without typing each value
// (BaseEditTemplates.cpp, BaseEditImport.cpp).
#pragma once

#include "base/forms/Base.h"

class TAdvGlowButton;
class TDataSet;
class TLabel;
class TPanel;

class STEMWERK_API TfBaseEdit : public TfBase {
public:
    using TfBase::TfBase;
    void AfterConstruction() override;

    // Components (declared; filled and checked when the declarations are applied).
    CORVAN_DECLARED(TPanel, pTopInfo);
    CORVAN_DECLARED(TLabel, lbTopInfo);
    CORVAN_DECLARED(TPanel, pMainHolder);
    CORVAN_DECLARED(TAdvGlowButton, btnOk);
    CORVAN_DECLARED(TAdvGlowButton, btnCancel);
    CORVAN_DECLARED(TAdvGlowButton, btnHelp);
    CORVAN_DECLARED(TAction, acLoadOperationTemplate);
    CORVAN_DECLARED(TAction, acSaveOperationTemplate);
    CORVAN_DECLARED(TAction, acLoadCopyTemplate);

    // Handlers (bound by name; each calls the base screen's handler of the same name first where it has one).
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormKeyPress(TObject *Sender, QChar &Key) override;
    // The close guard: with unsaved changes in any dataset of the screen (the master or its lines) asks whether
    // to save them (Yes saves and closes only when the save went through, No drops them, Cancel stays).
    virtual void FormCloseQuery(TObject *Sender, bool &CanClose);
    virtual void acSaveExecute(TObject *Sender);
    void acCancelExecute(TObject *Sender) override;
    void acInsertRecordExecute(TObject *Sender) override;
    void acEditRecordExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    virtual void acCloseExecute(TObject *Sender);
    virtual void acSaveAndCloseExecute(TObject *Sender);
    virtual void acSaveAndNewExecute(TObject *Sender);
    virtual void btnOkClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);
    virtual void btnHelpClick(TObject *Sender) {}
    virtual void acLoadOperationTemplateExecute(TObject *Sender);
    virtual void acSaveOperationTemplateExecute(TObject *Sender);
    virtual void acLoadCopyTemplateExecute(TObject *Sender);

    // Virtual operations added here.
    // The number-series requests sent with a save (Null when there are none); anything but 0 stops the save. A
    // request that cannot be built is shown, logged and answers -1.
    virtual int GetOwnerData(Variant &OwnerData);
    virtual void LoadOperationTemplateDataSets(const QString &TemplateId);
    virtual void SaveOperationTemplateDataSets(const QString &TemplateId, bool OnlyLines);
    // Operation templates of one dataset (BaseEditTemplates.cpp): its flagged fields' values stored under the
    // template's rows (all records, or the current one only), or loaded back into it.
    void LoadOperationTemplateDataSet(TDataSet *DataSet, int DsIndex, const QString &TemplateId);
    void SaveOperationTemplateDataSet(TDataSet *DataSet, int DsIndex, bool CurrentRecordOnly,
                                      const QString &TemplateId);
    // Loads a template from code.
    void DoLoadOperationTemplate(const QString &TemplateId);
    // The selection callback: a template chosen in the template list is loaded; anything else goes to the base.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectWithoutClose) override;
    // Import into the screen (BaseEditImport.cpp).
    void acImportExecute(TObject *Sender) override;
    // Runs after the server accepted a save, before the change logs are dropped.
    virtual bool OnSaveBeforeGetData() { return true; }
    // The number series of a numbered field; empty: the record's own Series_Id.
    virtual QString GetSerieIdByFieldName(const QString &FieldName) { return QString(); }
    // The business group sent with a number-series request: the dataset's BusinessGroup_ID, else empty.
    virtual QString GetBusinessGroupForSN(TDataSet *DataSet);

    // Overrides of the base screen.
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override { return true; }
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;
    void TryEditDataSet(TDataSet *ADataSet, TField *AField) override;

    // Whether any dataset of the screen is being edited or holds changes not yet saved.
    bool HasPendingChanges() const;

protected:
    // Writes what the focused editor holds into its field (save step 3).
    void CommitFocusedEditor();
    bool InSelectionMode() const;

private:
    // Moving the master away from lines with unsaved changes asks first (their reload would drop them).
    void masterBeforeScroll(TDataSet *DataSet);
    // A line dataset going into or out of edit brings the save action's state up to date.
    void detailStateChange(TObject *Sender);
    TDataSetNotifyEvent m_masterBeforeScroll;
    QList<TNotifyEvent> m_detailStateChange;
    bool m_askingToMove = false;
};
