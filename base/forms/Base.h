// TfBase: the root of every data screen. It owns the screen's client datasets and binds each to a dynamic
// provider of the server, loads the master through RequestData when it is shown, applies the server's field
// descriptions, holds the user's rights on the screen and the screen's filter, order, default values and
// selection, enables its actions from them, answers the record commands and keys, and implements IBaseIntf.
//
// Its components are declared (forms/ScreenDecl.h): the action list AcListBase with the record actions,
// dsMaster over cdsMaster, the grid pop-up menu. Descendants declare their own components, editors and command
// rows; the screen applies the declarations of its class and its ancestors when it is created, and a faulty
// declaration is logged as an error and fails the creation.
//
// Operations whose work belongs to screens and dialogs the system does not have yet (posting documents, cash
// receipts) take their failure or no-op path; those a user starts say so in a message ("not available yet") and
// log it. Saving and the other record operations of edit screens are
// TfBaseEdit's (forms/BaseEdit.h).
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/ScreenDecl.h"
#include "platform/ui/DBGrids.h"
#include "base/utils/uCorvanIntf.h"

#include <QtCore/QList>

class TAction;
class TActionList;
class TClientDataSet;
class TDataSource;
class TIncClientDataSet;
class TMenuItem;
class TPopupMenu;
class TwwDBGrid;
class TPageControl;
class TStringGrid;
class TCustomRemoteServer;
class TImportLine;
struct TFormatSettings;

// Field tag packing: bits 16 to 23 of a field's Tag hold its description row (low 8 bits of the index).
STEMWERK_API intptr_t DecodeFieldIndexToTag(int Index, intptr_t Tag);
STEMWERK_API int EncodeFieldIndexFromTag(intptr_t Tag);

// The kind bits and flags of a field's Tag.
enum TFieldTagBits : int {
    ftbFilterable = 1,
    ftbReadOnly = 2,
    ftbCopyField = 4,
    ftbVisible = 8,
    ftbDefaultColumn = 16,
    ftbPlain = 32,
    ftbOptionList = 64,
    ftbSelector = 128,
    ftbSelector3 = 256,
    ftbCheckBox = 512,
    ftbSeries = 1024,
    ftbDate = 2048,
    ftbRichText = 4096,
};

// The master fields the sale-document checks read, in this order.
enum TCHSaleDocFN : int {
    chfnDocId,
    chfnContrId,
    chfnPayMethodId,
    chfnTotalValue,
    chfnDirectPay,
    chfnBulStat,
    chfnDoNotIncInVatLedger,
};

// Shows and logs that a command's screen or dialog is not available yet (procedure name "<Class>.<Method>").
STEMWERK_API void ShowNotAvailableYet(const QString &ProcName, const QString &What);

class STEMWERK_API TfBase : public TForm, public TScreenDeclared, public IBaseIntf {
public:
    explicit TfBase(TComponent *AOwner);
    ~TfBase() override;
    void AfterConstruction() override;
    // Bringing the screen forward redraws the main window's MDI area once, with its windows, instead of piece by
    // piece while the windows change places.
    void SetZOrder(bool TopMost) override;

    // Components (declared; filled and checked when the declarations are applied).
    CORVAN_DECLARED(TActionList, AcListBase);
    CORVAN_DECLARED(TAction, acSave);
    CORVAN_DECLARED(TAction, acCancel);
    CORVAN_DECLARED(TAction, acDeleteRecord);
    CORVAN_DECLARED(TAction, acExport);
    CORVAN_DECLARED(TAction, acInsertRecord);
    CORVAN_DECLARED(TAction, acCopyRecord);
    CORVAN_DECLARED(TAction, acEditRecord);
    CORVAN_DECLARED(TAction, acFieldFilter);
    CORVAN_DECLARED(TAction, acTableFilter);
    CORVAN_DECLARED(TAction, acRemoveFilter);
    CORVAN_DECLARED(TAction, acFind);
    CORVAN_DECLARED(TAction, acRefresh);
    CORVAN_DECLARED(TAction, acPrint);
    CORVAN_DECLARED(TAction, acPrintSelect);
    CORVAN_DECLARED(TAction, acGetDetails);
    CORVAN_DECLARED(TAction, acSort);
    CORVAN_DECLARED(TAction, acClose);
    CORVAN_DECLARED(TAction, acTextPrint);
    CORVAN_DECLARED(TAction, acPreview);
    CORVAN_DECLARED(TAction, acSelect);
    CORVAN_DECLARED(TAction, acCopyNew);
    CORVAN_DECLARED(TAction, acPostDocument);
    CORVAN_DECLARED(TAction, acImport);
    CORVAN_DECLARED(TAction, acPostAndPrintDocument);
    CORVAN_DECLARED(TAction, acReCalcDocument);
    CORVAN_DECLARED(TAction, acAnnulDocument);
    CORVAN_DECLARED(TAction, acHelp);
    CORVAN_DECLARED(TAction, acAttachFile);
    CORVAN_DECLARED(TAction, acGetDetailLines);
    CORVAN_DECLARED(TAction, acPrintLabelSelect);
    CORVAN_DECLARED(TAction, acShowBarcodeForm);
    CORVAN_DECLARED(TAction, acSaveAndNew);
    CORVAN_DECLARED(TAction, acSaveAndClose);
    CORVAN_DECLARED(TAction, acSelectWebReports);
    CORVAN_DECLARED(TAction, acSelectWithoutClose);
    CORVAN_DECLARED(TDataSource, dsMaster);
    CORVAN_DECLARED(TIncClientDataSet, cdsMaster);
    CORVAN_DECLARED(TPopupMenu, pupGrid);
    CORVAN_DECLARED(TMenuItem, miColumnProps);

    // Fields.
    bool prtDoSaveCds = true;
    bool pblAppendMasterFromSelector = false;
    QString pblMasterField = QStringLiteral("Master_Id");
    QList<TIncClientDataSet *> CreatedCDS;
    QList<TCDSOptions> pblUsedCDS;
    TShowOption pblShowOption;
    Variant pblParams = Variant::Null();
    TSelectionList pblSelectedRecords;
    int pblForm_Id = 0;
    Variant pblRestrictFilter = Variant::Null();
    Variant pblFilter = Variant::Null();
    QString pblSortOrder;
    bool pblFiltered = false;
    bool pblSorted = false;
    TDefaultValues pblDefaultValues;
    bool pblInFieldChange = false;
    bool pblInCopyData = false;
    bool pblInCalcField = false;
    TSelectorDependantFieldsArray SelectorDependantFields;
    TRecFormRights pblFormRights;
    TComponent *pblFormOwner = nullptr;
    bool pblSuccessSave = false;
    bool pblBringActSelectorForm = true;
    bool pblSelectorWithoutLike = false;
    bool pblIsImport = false;
    int pblPostForm_id = -1;
    bool pblCheckItemQty = true;
    bool pblUseGridInsertedColor = true;
    bool pblUseGridModifiedColor = true;
    bool pblSaveing = false;
    // Why the last save or post of a record did not go through. While an import runs (pblIsImport) the screen
    // says it in no box: the import names it with its record.
    QString pblSaveError;
    bool pblSelectWithoutClose = false;

    // Form events and action handlers (bound by name through the declaration; virtual, so a descendant's handler
    // of the same name takes the place of the base's, listed in its table or not, and may call it).
    virtual void FormCreate(TObject *Sender);
    virtual void FormShow(TObject *Sender);
    virtual void FormActivate(TObject *Sender);
    virtual void FormDeactivate(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void FormDestroy(TObject *Sender);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    virtual void FormClick(TObject *Sender) {}
    virtual void dsMasterStateChange(TObject *Sender);
    virtual void dsMasterDataChange(TObject *Sender, TField *Field) {}
    virtual void cdsMasterBeforeGetRecords(TObject *Sender, Variant &OwnerData);
    virtual void cdsMasterAfterGetRecords(TObject *Sender, Variant &OwnerData);
    virtual void acCancelExecute(TObject *Sender);
    virtual void acDeleteRecordExecute(TObject *Sender);
    virtual void acExportExecute(TObject *Sender);
    virtual void acInsertRecordExecute(TObject *Sender);
    virtual void acCopyRecordExecute(TObject *Sender);
    virtual void acEditRecordExecute(TObject *Sender);
    virtual void acFieldFilterExecute(TObject *Sender);
    virtual void acTableFilterExecute(TObject *Sender);
    virtual void acRemoveFilterExecute(TObject *Sender);
    virtual void acFindExecute(TObject *Sender);
    virtual void acRefreshExecute(TObject *Sender);
    virtual void acPrintExecute(TObject *Sender);
    virtual void acPrintSelectExecute(TObject *Sender);
    virtual void acSortExecute(TObject *Sender);
    virtual void acTextPrintExecute(TObject *Sender);
    virtual void acPreviewExecute(TObject *Sender);
    virtual void acSelectExecute(TObject *Sender);
    virtual void miColumnPropsClick(TObject *Sender);
    virtual void acCopyNewExecute(TObject *Sender);
    virtual void acImportExecute(TObject *Sender);
    virtual void acReCalcDocumentExecute(TObject *Sender);
    virtual void acAnnulDocumentExecute(TObject *Sender);
    virtual void acHelpExecute(TObject *Sender);
    virtual void acAttachFileExecute(TObject *Sender);
    virtual void acGetDetailLinesExecute(TObject *Sender);
    virtual void acPrintLabelSelectExecute(TObject *Sender);
    virtual void acShowBarcodeFormExecute(TObject *Sender);
    virtual void acSelectWebReportsExecute(TObject *Sender);
    virtual void acSelectWithoutCloseExecute(TObject *Sender);
    // First-letter search of the fixed-list combo boxes of grid columns (BaseSaveOps.cpp).
    void wwDBComboBoxKeyPress(TObject *Sender, QChar &Key);

    // Virtual operations.
    virtual void acGetDetailsExecute(TObject *Sender);
    // Fills the line-colour rules from the catalogue's XML text: one node per dataset, one rule per row; the
    // user, company, business-group and date placeholders of the values are resolved now. False for an empty
    // text or a rule that cannot be read (logged; the nodes read so far stay).
    virtual bool LoadColorOptionsFromXML(TDSColorOptionList &Options, const QString &LineColors);
    virtual void SetEditControlsReadOnly();
    virtual void AttachDynamicEvents(TDataSet *DS) {}
    virtual void AttachDynamicAggregateEvents(TDataSet *DS) {}
    virtual void SetFormCaption(const QString &Caption, const QString &CaptionFields);
    void UpdateActionState() override;
    virtual void CustomUpdateActionState() {}
    // The user's stored size, sort order and filter of the screen (BaseSettings.cpp): read before the screen
    // loads its master, written when it closes, in the section FormSettingsNodeName() of the settings document.
    virtual void GetFormSettings();
    virtual void SaveFormSetings();
    QString FormSettingsNodeName() const;
    virtual void GetDocumentInfo(Variant &Info) { Info = Variant::Null(); }
    virtual void FindDialogExecute(const QString &Text);
    virtual Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id)
    {
        return Variant::Null();
    }
    virtual void GenerateID(TDataSet *DataSet);
    virtual void CDS_ParseDefaultValues(TDataSet *DataSet);
    // A title click sorts the records the grid's dataset has fetched by the column, keeping the footer totals.
    virtual void GridTitleButtonClick(TObject *Sender, const QString &AFieldName);
    // The title click of a plain data grid (Sender, the index of the column clicked): the fetched records are
    // ordered by a data or internal-calculated column, the first becomes current and the column is selected.
    virtual void DBGridTitleClick(TObject *Sender, int Column);
    // Copying another screen's document by a copy template (BaseCopyData.cpp).
    bool ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                         bool AlwaysAppend, Variant *DetailFilter) override;
    // Default values and field events (BaseDefaults.cpp). The change handler of selector fields runs the field's
    // selector; the series handler refuses a typed number the series does not allow; option-list fields show and
    // take the captions of their options; FieldOnValidate refuses a change of a locked field.
    virtual void FieldOnChange(TField *Sender);
    void SetFieldOnChange(TField *Field, TSelector *Selector);
    void SerieFieldOnChange(TField *Sender);
    void SetSerieFieldOnChange(TField *Field, TSelector *Selector);
    void DS_OnGetText(TField *Sender, QString &Text, bool DisplayText);
    void DS_OnSetText(TField *Sender, const QString &Text);
    void FieldOnValidate(TField *Field);
    // The value a default text stands for (the placeholder words, "<#MasterField(name)#>", else the text).
    Variant ResolveDefaultText(const QString &Value);
    // The server's document defaults of the master (fn_DefaultValueField); none when the server has no such rows.
    virtual void ApplyDocumentDefaults(TDataSet *DataSet);
    // The look-up selectors of a field (BaseSelectors.cpp): fills the record from the selector of the description
    // ("<#CALLSELECTOR#>"), and runs the selector a changed selector field is hooked to (exactly matched when
    // writing given values); False when there is none.
    virtual bool FillFieldFromSelector(TField *Field, const QString &SelectorDesc);
    virtual bool ExecuteFieldSelector(TField *Field, bool ExactMatch);
    virtual bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) { return true; }
    virtual void GetPrintDocument(Variant &Doc) { Doc = Variant::Null(); }
    // Imports a data file record by record through the screen (BaseImportData.cpp).
    bool ImportData(int Form_Id, TImportFilter *ImportFilter, const QString &FileName, const QString &KeyField,
                    const QString &KeyValue, QString &ErrMsg, const TShowOption &ShowOption, bool Silent) override;
    virtual bool isLockedField(TField *Field) { return false; }
    bool ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption) override { return false; }
    virtual bool DoRecalcDocument() { return true; }
    virtual bool ApplyDataModificationColors() { return true; }
    virtual bool ApplyReadOnlyColors() { return true; }
    virtual int SetFormProperties();
    // Makes the screen a child window of the main window when the main window is an MDI frame (BaseSelectors.cpp).
    void BecomeMDIChild();
    // Selector fields (BaseSelectors.cpp): dresses the screen's data controls (all, or only Component) from their
    // fields' descriptions: selector buttons beside edits of selector fields, date buttons, option lists, "1"/"0"
    // check boxes, labels from the field captions (required ones marked); 0, or -1 when it failed (logged).
    virtual int SetSelectorFieldsProp(TComponent *Component);
    // Gives every selector field of the screen's datasets that runs no selector yet one owned by the screen.
    void CreateFieldSelectors();
    // The in-cell editors of a grid's option-list, check-box, selector and series fields.
    void dressGrid(TwwDBGrid *Grid);
    virtual void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) {}
    // The barcode window bound to this screen, opened by F3 and the scanner's start character (BaseBarcode.cpp).
    void ShowBarcodeForm(bool FocusQty, bool ScannerCodeType);
    bool BarcodeStartKeyPress(QChar &Key);
    static IBarcodeIntf *BarcodeWindow();
    virtual QString GetPrintDocumentType(const QString &FormId) { return QString(); }
    virtual int GetRavConIndex() { return 2; }
    virtual void RefreshGrid() {}
    void SetPblInFieldChange(bool Value) override { pblInFieldChange = Value; }
    virtual void InitGridColumns() {}
    // What copy as new copies (BaseCopyNew.cpp): the base copies the master's current record.
    virtual void SetCopyInfo(TCopyInfoSet &lcCopyInfo);
    virtual QString SpellNumber(bool SpellCurrency);
    virtual bool SelectPrintFormGeneral(const QString &AForm_Id, const QString &ADocSubType, Variant &SelPrintForm);
    virtual bool CanPrintPostedDoc();
    // Report printing, label printing, cash receipts and the import into one dataset come with the printing and
    // import screens; until then they say so (or answer False) and log it.
    virtual void SetRaveProject(const QString &PF_Id, int Form_Id, const QString &SubDoc_Id, int Copies,
                                const QString &Doc_Id);
    virtual void SetLabelRaveProject(const QString &PF_Id, int Form_Id, bool Select, const QString &Doc_Id, int Copies);
    virtual void SetRaveParams(TObject *Project, TDataSet *&DataSet);
    virtual void SetLabelRaveParams(TObject *Project, TDataSet *&DataSet) {}
    virtual void PrintPostedDocument(const Variant &Doc, const QString &FormId);
    virtual void PrintLabel(bool Select);
    // The payment of a document (BaseCashPrint.cpp): the fiscal receipt of its cash rows, True when the receipt
    // step ran; the split of its amount over the methods of a combined payment method, False when the user
    // cancelled (Payments Null when the method has no component methods). Server failures reach the caller.
    virtual bool DoCashPrint(const QString &DocId, const QString &PaymentDocIds, const QString &DocumentNo,
                             const Variant &Payments, int PrintMode, bool IsInvoice);
    virtual bool DistributeDocumentPaymant(double TotalVat_LCY, const QString &PayMethod, int Reserved,
                                           Variant &Payments);
    // Reads the line parts of a data file into CDS without saving (BaseImportData.cpp).
    virtual bool ImportDataInToCds(TImportFilter *ImportFilter, const QString &FileName, TIncClientDataSet *&CDS,
                                   QString &ErrMsg, bool Silent);
    virtual void CDS_AfterOpen(TDataSet *DataSet);
    virtual void CDS_AfterClose(TDataSet *DataSet);
    virtual void CDS_BeforePost(TDataSet *DataSet);
    virtual void CDS_AfterScroll(TDataSet *DataSet);
    virtual void CDS_BeforeClose(TDataSet *DataSet);
    // Guards a screen hooks to the before-insert, before-edit and before-delete events of a detail dataset the user
    // may not change: each refuses the operation with its message, the dataset staying as it was.
    virtual void CDS_BeforeInsert(TDataSet *DataSet);
    virtual void CDS_BeforeEdit(TDataSet *DataSet);
    virtual void CDS_BeforeDelete(TDataSet *DataSet);
    // The master's field a sale check reads for the kind ("Id", "Contragent_Id", "PayMethod_id", "TotalVAT_LCY",
    // "DirectPay", "N_Contragent_BulStat", "DoNotIncInVATLedger"); nullptr when the master has none. Screens whose
    // master names them otherwise override it.
    virtual TField *GetCheckSaleField(TCHSaleDocFN Kind);
    // Whether a document may be posted: a direct payment (PayKind 1, or 2 with a payment method whose cash
    // operation is paid at once) needs the cashier right; unless the document stays out of the VAT ledger, an
    // invalid client identifier is posted only when the user says so. Each refusal shows its message.
    virtual bool CheckCanPostDocument(const QString &PayMethodId, const QString &ClientId, int DoNotIncInVatLedger,
                                      int PayKind);
    // The checks before a sale document of the master is posted (BaseSaleChecks.cpp), in order: the fields of every
    // kind, the cashier right of a direct payment (PayKind 1, or 2 with the master's DirectPay 1; such a sale skips
    // the credit steps), a document id, the client identifier, the contragent's credit limit and overdue debt
    // (CheckCredit, by the user's check mode; NoTotal counts the total as 0), the analytic dimensions and the unit
    // costs (CheckUnitCost). Each refusal shows its message or asks the user as the user's rights say; a server
    // failure or any other error is logged only. True when the document may be posted.
    virtual bool CheckSaleDocument(bool CheckUnitCost, int PayKind, uint8_t CheckOption, bool CheckCashier,
                                   bool NoTotal, bool CheckCredit);
    // Whether every line of the document carries the analytic dimensions its account asks for; otherwise lists the
    // lines that do not in an error box. False also when the server could not be asked (logged).
    bool CheckForAccountDimension(const QString &DocId, int Kind, int SubKind);
    // Marks the entered column read-only in the grid's column list when its field is read-only, and redraws.
    virtual void DBG_ColEnter(TObject *Sender);
    // Grid behaviour (BaseGrid.cpp). HookGridEvents gives a data grid the handlers below (those it has none for),
    // the grid pop-up menu and title buttons; HookScreenGrids does it for every data grid of the screen.
    void HookGridEvents(TwwDBGrid *Grid);
    void HookScreenGrids();
    // Cell colours: the catalogue's line-colour rules (with the user's option on), then the colours of modified
    // and inserted records and the grey of read-only fields.
    void DBG_CalcCellColors(TObject *Sender, TField *Field, TGridDrawState State, bool Highlight, TFont *AFont,
                            TBrush *ABrush);
    // Ctrl+Delete swallowed; arrows clear the marked records, with Shift select a range; Enter moves between
    // the editable cells, to the next record (appending one at the end while the master is edited).
    void DBGridKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    // A moved or resized column stores the grid's layout at once.
    void GridColumnMoved(TObject *Sender, int FromIndex, int ToIndex);
    void GridColWidthChanged(TObject *Sender, int Column);
    void GridCalcTitleImage(TObject *Sender, TField *Field, int &ImageIndex) {}
    void GridCreateHintWindow(TObject *Sender, TObject *HintWindow, TField *Field, const TRect &R, bool &WordWrap,
                              int &MaxWidth, int &MaxHeight, bool &DoDefault);
    // A button with a pop-up menu opens it at its right edge, half-way down.
    void PopUpButtonClick(TObject *Sender);
    // Numbers the visible pages " [&1]", " [&2]" ... (Alt+1, Alt+2), replacing an earlier number.
    void SetPageControlCaptions(TPageControl *Pager);
    // Edit error of the master: a required field without a value is named in a message and the edit aborted
    // quietly; any other error is left as it is.
    void cdsMasterEditError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);
    // Post error of every used dataset: a required field left empty is named in a message and the post aborted
    // quietly; any other error is left as it is.
    void CDS_OnPostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);

    // IBaseIntf.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override;
    bool SaveDocument() override;
    bool CanBringActSelectorForm() override { return pblBringActSelectorForm; }
    void DeleteRecord() override;
    void ExportCDS() override;
    void ImportCDS() override;
    void InsertRecord(int CDSIndex) override;
    void CopyRecord() override;
    void EditRecord() override;
    void FieldFilter() override;
    void TableFilter() override;
    void RemoveFilter() override;
    void Find() override;
    void Refresh() override;
    void Print() override;
    void Preview() override;
    void PrintSelect() override;
    void PrintTXT() override;
    void CancelChanges() override;
    void Sort() override;
    void CopyNew() override;
    void NextRecord() override;
    void PrevRecord() override;
    void FirstRecord() override;
    void LastRecord() override;
    void ReCalcDocument() override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void SetActiveSelector(TCustomForm *ActiveSelector) override;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectWithoutClose) override;
    void SetFormRights(int inForm_ID, bool SetFullIfNotDefined) override;
    void SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter) override;
    void SetSecurityFilter(const Variant &filter) override {}
    void SetFormOwner(TComponent *FormOwner) override { pblFormOwner = FormOwner; }
    TSelectorDependantFields GetSelectorDependantFields() override { return SelectorDependantFields; }
    // A field whose change re-runs the selector's check of the fields it fills (BaseSelection.cpp).
    void SetDependantSelectorField(TObject *Sender, TSelector *Selector) override;
    void DependantSelectorFieldOnChange(TField *Sender);
    void SelectAll() override;
    // -1 (the selector must not run) for a read-only selector field, else 1.
    int SetSelectorAction(TField *Sender) override;
    Variant GetSqlParams() override { return pblParams; }
    TClientDataSet *GetCdsMaster() override;
    Variant GetFieldDefaultValue(int CDSIndex, int FieldIndex) override;
    Variant GetFieldValue(int CDSIndex, const QString &FieldName) override;
    Variant ParseDefaultValue(const QString &Value, TField *Field) override;
    bool ifInCopyData() override { return pblInCopyData; }
    void SetFormCaller(TCustomForm *frm) override { Caller = frm; }
    TCustomForm *GetFormCaller() override { return Caller; }
    bool CheckFormID(const QString &inID) override { return inID == Id; }
    bool CheckQueryFormID(int inID) override { return inID == pblForm_Id; }
    void SetFormPosition(int X, int Y) override;
    void SetCdsValues(const TDefaultValues &Values, bool B1, bool B2, bool B3) override;
    void PostDocument(bool Print) override;
    void PrintLabelSelect() override;
    void SaveAndClose() override;
    void SaveAndNew() override;
    bool GetSelectorWithoutLikeFlag() override { return pblSelectorWithoutLike; }
    void SetSelectorWithoutLikeFlag(bool Value) override { pblSelectorWithoutLike = Value; }
    void SetCheckItemQtyFlag(bool Value) override { pblCheckItemQty = Value; }
    void SelectWebReport() override;
    void TryEditDataSet(TDataSet *ADataSet, TField *AField) override {}
    TCustomForm *GetActiveSelectorForm() override;
    // Around a reconnection (BaseReconnect.cpp): the first forgets the providers of the lost connection (nothing
    // is sent); the second, once the client is registered again, posts a pending edit, keeps the pending changes
    // of each dataset in a copy ("<dataset>_tmp"), binds every dataset to a new provider, loads the screen again
    // without showing it anew and puts the kept changes back, so they can still be saved.
    bool RecreateDynamicProviders() override;
    bool DeleteDynamicProviders() override;

    // Look-ups over the dataset entries: a copy of the entry of the dataset (of the field's dataset), or an
    // empty one; the entry's index, or -1.
    TCDSOptions GetCdsOpts(TDataSet *DataSet) const;
    int GetCdsOptPos(TDataSet *DataSet) const;
    TCDSOptions GetCdsOptsByFld(TField *Field) const;
    int GetCdsOptsPosByFld(TField *Field) const;
    // The rights on the detail dataset of that index (all three when no detail rights are defined).
    TDetailCDSRights GetDetailCDSRight(int AdsIndex) const;
    virtual void DoSaveGridView(TwwDBGrid *Grid);
    virtual void DoLoadGridView(TwwDBGrid *Grid);
    // The same for a plain string grid: its column widths.
    virtual void DoSaveStaticGridView(TStringGrid *Grid);
    virtual void DoLoadStaticGridView(TStringGrid *Grid);
    virtual void EMailMessageInitializeISO(QChar &VHeaderEncoding, QString &VCharSet);

    // Printing with print forms and web reports (BasePrint.cpp, BaseLabels.cpp).
    // The FormID whose print forms and web reports the screen uses: a card's odd FormID uses its list's, the even
    // one below. The master's document sub-type (empty without the field). The filter of the screen's report forms
    // or label forms for that sub-type (those of the sub-type and those of none).
    int PrintFormId() const;
    QString MasterDocSubType() const;
    Variant PrintFormFilter(int FormId, bool LabelForms) const;
    // Binds the data connections the selected report of DM's project lists to the screen's datasets or to new
    // query datasets (kept in CreatedCDS); 0, or -1 when the report cannot run (logged).
    int ConnectPFDataSets(int inForm_Id, const QString &Doc_Id);
    // A web report: the company's base address; the reports of a FormID (rows [Code, Description]); an address
    // with the current record's values put in for its "<#Field('Name')#>" placeholders (raises for a field the
    // master lacks or a placeholder left open); the web-page screen (99) opened at it.
    QString WebReportBaseAddress() const;
    QList<QList<Variant>> ReadWebReports(const Variant &FormId) const;
    QString FillWebReportAddress(const QString &Address) const;
    void OpenWebReport(const QString &Address, bool UrlEncode);
    // The print-form choice of acPrintSelect and acPreview (Preview: the preview box ticked at first).
    void ChoosePrintForm(bool Preview);
    // The report engine's output for the next print runs: the preview, else the printer.
    void SetReportDestination(bool Preview);

    // Other public operations.
    bool CheckState() const;
    static QChar BoolTo01(bool Value) { return Value ? QLatin1Char('1') : QLatin1Char('0'); }
    void GetFieldDescription(TField *Field, int Index, Variant &Value);
    bool QueryToSaveBeforeToDo();
    // Frees the datasets the screen created at run time (CreatedCDS), last first, each after its server-side
    // provider is dropped; 0 when the list is empty at the end, -1 (logged) when a step failed: the entries not
    // yet freed stay in the list.
    int DestroyCreatedDataSets();
    // Text print forms (BaseTextPrint.cpp): the template's datasets, the output file, one page line, a parameter.
    int CreateTextPFDataSets(const QStringList &Template, QStringList &DataSetNames);
    QString CreateDOSFile(const QStringList &Template, const QStringList &DataSetNames);
    QString ParsePFLine(const QString &Line, const QStringList &DataSetNames, const QStringList &Tags);
    QString GetParamValue(const QString &Param);
    // Shows a message in the server-message window as if the server had sent it: red below 0, black at 0, green
    // above 0, with a timed heading when InitParam is not 0; a red one is also logged as an error.
    void SimulateMessageFromServer(const QString &Msg, int InitParam, bool AutoScroll);
    // Places the master for one imported master line (BaseImportLines.cpp, actions and answers in
    // forms/BaseImport.h): 0 the master is inserting or editing, 1 skip the line, -1 error (ErrMsg, import log).
    int PrepareImportCDS(int ImportAction, const TImportLine &MasterLine, const TFormatSettings &Fs, QString &ErrMsg);
    // Runs the insert or edit action for an imported line and leaves the master inserting or editing.
    void StartImportRecord(bool Insert);
    const QString &InstanceId() const { return Id; }
    bool Closed() const { return prvClosed; }

protected:
    // Commands of the declared command rows open their screens through RequestForm, with this screen as owner
    // and caller.
    int OpenCommand(const TCommandRequest &Request) override;
    // The remote server every dataset of the screen goes through (the data module's connection broker).
    virtual TCustomRemoteServer *ScreenRemoteServer();
    // The message of a refused right: the key's text with the FormID, a line break, "call the administrator".
    QString RightMessage(const QString &Key, const QString &Default) const;
    // Raises the refusal of printing (err_PrintNotAllowed) when the user has no print right on the screen.
    void CheckPrintRight() const;
    // A dataset of the screen whose data the server has just loaded: its pending changes dropped, then refreshed
    // (or opened), without an index.
    void ShowRequestedData(TCDSOptions &Entry);
    int UsedCDSIndexOf(const TDataSet *DataSet) const;
    // While the reconnection dialog is open it comes to the front, and true: the screen's activation then does
    // nothing else (BaseReconnect.cpp).
    bool BringReconnectDialogToFront();
    void SetChangeHandler(TField *Field, TSelector *Selector, const TFieldNotifyEvent &Handler, const char *Proc);
    const TChangeFields *ChangeFieldsEntry(TField *Field) const;

    bool prvClosed = false;
    bool prvHasRuntimeParameter = false;
    uint8_t prvAttachDocumentType = 0;
    QString Id;
    TCustomForm *Caller = nullptr;
    QString prtFormCaption;
    QString prtCaptionFields;
    TWeak<TCustomForm> ActiveSelectorForm;   // null once the selector is freed
    bool prtSingleColorApply = false;
    TDSColorOptionList prtColorOptions;

private:
    void bindDataSets();
    void reattachFieldSelectors(int Index);
    void checkDeclaredFields(TDataSet *DataSet);
    void reportActions();
    void failShow(const QString &Message);
    bool FInDoShowForm = false;
    // A keyboard range selection (Shift with an arrow) under way in usedDBGrid; the next scroll ends it.
    bool prvIsSelectingRecord = false;
    TWeak<TwwDBGrid> usedDBGrid;
    void FinishGridRangeSelection();
};
