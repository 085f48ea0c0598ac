// The shared interfaces through which the shell, the screens, the selectors and the device code reach each
// other without knowing each other's classes.
//
// An interface is an abstract class; an object answers for it when its class derives from it. Callers ask
// with Supports<I>(obj) (or Supports(obj, IID) by identifier) and use the pointer they get while the object
// lives: the objects are components whose lifetime their owners govern, so asking for and dropping an interface
// never frees anything (no reference counting). The operations are declared in their fixed order.
//
// The parameter types named here by forward declaration (TShowOption, TSelectionList, TDefaultValues,
// TDialogParams, TCDSOptions, TSelector, TSelectorDependantFields) belong to the form registry and the base
// screen; they are classes there.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Events.h"
#include "platform/ui/UiTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class Variant;
class TObject;
class TComponent;
class TControl;
class TCustomForm;
class TDataSet;
class TClientDataSet;
class TField;
class TShowOption;
class TSelectionList;
class TDefaultValues;
class TDialogParams;
class TCDSOptions;
class TSelector;
class TSelectorDependantFields;

// Barcode callback: the scanned code, the quantity and the code type.
using TBCFunction = TEvent<void(const QString &Barcode, double Quantity, int CodeType)>;

// Kind of a fiscal printer's period report.
enum TFiscPrinterReportType { fprtSimple, fprtDetail };

// Interface identifiers.
inline constexpr const char IID_IMainFormIntf[] = "{1B9DCF5B-3FBA-462B-8FE0-5B04D6C82C82}";
inline constexpr const char IID_ISplashIntf[] = "{81E423DE-2951-4B10-BCD8-C5FA6DB651AC}";
inline constexpr const char IID_IUsingSelectorIntf[] = "{DF040830-40F5-43C2-BD27-33479B8ADB16}";
inline constexpr const char IID_IBaseIntf[] = "{D4E9351E-D7D5-4F40-8BBA-BA4613F6506D}";
inline constexpr const char IID_ITableFilterIntf[] = "{180AD071-6D40-44F3-A6C7-B70BC5493C89}";
inline constexpr const char IID_IFieldFilterIntf[] = "{B0E9162B-73A7-4D36-8A98-3B69798251DD}";
inline constexpr const char IID_IFiscalPrinterIntf[] = "{349D21BB-FB27-4570-806C-C7F6FFECE82A}";
inline constexpr const char IID_IBarcodeIntf[] = "{975E78A6-F268-42DB-8DD4-EF342EAC5969}";
inline constexpr const char IID_IBaseCommonIntf[] = "{97FB1C9D-B4D1-441B-8DA4-46B5800A7D8F}";
inline constexpr const char IID_IProcessRecordIntf[] = "{0D80198D-2A84-4D91-BC49-4BB1AACE66D5}";
inline constexpr const char IID_ieDocumentIntf[] = "{F6C4B77A-D64B-40BE-8DBC-B78200786306}";
inline constexpr const char IID_IPaintMIXIntf[] = "{A234E593-6B01-4C29-8CA3-C7369D34A3E2}";
inline constexpr const char IID_IFingerPrintIntf[] = "{CC7972A2-B7B3-4C1B-8A66-AA2306183D9D}";

// The root of the interfaces.
class STEMWERK_API IInterface {
public:
    virtual ~IInterface() = default;
};

class STEMWERK_API IMainFormIntf : public IInterface {
public:
    static constexpr const char *IID = IID_IMainFormIntf;
    virtual void SetGlobalActionsEnabled(bool Enabled) = 0;
    virtual void SetActionsState(const QStringList &States) = 0;
    virtual void SetFilterIndicator(bool Filtered) = 0;
    virtual void AddWindowTab(TControl *Control) = 0;
    virtual void DeleteWindowTab(int Index) = 0;
    virtual void SetMemos(int Count, const Variant &Rows) = 0;
    virtual void AddMdiChildInTV(TControl *Control) = 0;
    virtual void DeleteMdiChildFromTV(TCustomForm *Form) = 0;
    virtual void SetMenuHolderEnabled(bool Enabled) = 0;
    virtual void SetSecondOrders(int Count, const Variant &Rows) = 0;
    virtual TObject *GetClientInterface() = 0;
    virtual void setConnectionState(bool Connected) = 0;
    virtual void WriteToLog(const QString &S) = 0;
    virtual void ShowToastMessage(TComponent *Owner, const QString &Msg, int ImageIndex) = 0;
    virtual void SetFormStyle(int Style) = 0;
};

class STEMWERK_API ISplashIntf : public IInterface {
public:
    static constexpr const char *IID = IID_ISplashIntf;
    virtual void NotifySplash(int inOption) = 0;
};

class STEMWERK_API IUsingSelectorIntf : public IInterface {
public:
    static constexpr const char *IID = IID_IUsingSelectorIntf;
    virtual bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) = 0;
};

class STEMWERK_API IBaseIntf : public IUsingSelectorIntf {
public:
    static constexpr const char *IID = IID_IBaseIntf;
    using IUsingSelectorIntf::ProcessSelectedRecords;
    virtual bool SaveDocument() = 0;
    virtual bool CanBringActSelectorForm() = 0;
    virtual void DeleteRecord() = 0;
    virtual void ExportCDS() = 0;
    virtual void ImportCDS() = 0;
    virtual void InsertRecord(int CDSIndex) = 0;
    virtual void CopyRecord() = 0;
    virtual void EditRecord() = 0;
    virtual void FieldFilter() = 0;
    virtual void TableFilter() = 0;
    virtual void RemoveFilter() = 0;
    virtual void Find() = 0;
    virtual void Refresh() = 0;
    virtual void Print() = 0;
    virtual void Preview() = 0;
    virtual void PrintSelect() = 0;
    virtual void PrintTXT() = 0;
    virtual void CancelChanges() = 0;
    virtual void Sort() = 0;
    virtual void CopyNew() = 0;
    virtual void NextRecord() = 0;
    virtual void PrevRecord() = 0;
    virtual void FirstRecord() = 0;
    virtual void LastRecord() = 0;
    virtual void ReCalcDocument() = 0;
    virtual TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                    const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                    const TDefaultValues &DefValues, const Variant &Params) = 0;
    virtual void SetActiveSelector(TCustomForm *ActiveSelector) = 0;
    virtual bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                        bool inSelectWithoutClose) = 0;
    virtual void SetFormRights(int inForm_ID, bool SetFullIfNotDefined) = 0;
    virtual void SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter) = 0;
    virtual void SetSecurityFilter(const Variant &filter) = 0;
    virtual void SetFormOwner(TComponent *FormOwner) = 0;
    virtual TSelectorDependantFields GetSelectorDependantFields() = 0;
    virtual void SetDependantSelectorField(TObject *Sender, TSelector *Selector) = 0;
    virtual void SelectAll() = 0;
    virtual int SetSelectorAction(TField *Sender) = 0;
    virtual Variant GetSqlParams() = 0;
    virtual bool ImportData(int Form_Id, class TImportFilter *ImportFilter, const QString &FileName,
                            const QString &KeyField, const QString &KeyValue, QString &ErrMsg,
                            const TShowOption &ShowOption, bool Silent) = 0;
    virtual TClientDataSet *GetCdsMaster() = 0;
    virtual Variant GetFieldDefaultValue(int CDSIndex, int FieldIndex) = 0;
    virtual Variant GetFieldValue(int CDSIndex, const QString &FieldName) = 0;
    virtual Variant ParseDefaultValue(const QString &Value, TField *Field) = 0;
    virtual bool ifInCopyData() = 0;
    // Copies the document SrcDocId of screen SrcFormId into this screen by the copy template TemplateId; OnlyLines or
    // AlwaysAppend puts the source master's values into new records; DetailFilter, when given, reads the source's
    // datasets after the first instead of their Master_Id. True when the copy ran to the end.
    virtual bool ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                                 bool AlwaysAppend, Variant *DetailFilter) = 0;
    virtual void SetFormCaller(TCustomForm *frm) = 0;
    virtual TCustomForm *GetFormCaller() = 0;
    virtual bool ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption) = 0;
    virtual bool CheckFormID(const QString &inID) = 0;
    virtual bool CheckQueryFormID(int inID) = 0;
    virtual void SetFormPosition(int X, int Y) = 0;
    virtual void SetCdsValues(const TDefaultValues &Values, bool B1, bool B2, bool B3) = 0;
    virtual void UpdateActionState() = 0;
    virtual void PostDocument(bool Print) = 0;
    virtual void PrintLabelSelect() = 0;
    virtual void SaveAndClose() = 0;
    virtual void SaveAndNew() = 0;
    virtual bool GetSelectorWithoutLikeFlag() = 0;
    virtual void SetSelectorWithoutLikeFlag(bool Value) = 0;
    virtual void SetCheckItemQtyFlag(bool Value) = 0;
    virtual void SelectWebReport() = 0;
    virtual void TryEditDataSet(TDataSet *ADataSet, TField *AField) = 0;
    virtual TCustomForm *GetActiveSelectorForm() = 0;
    virtual bool RecreateDynamicProviders() = 0;
    virtual bool DeleteDynamicProviders() = 0;
    virtual void SetPblInFieldChange(bool Value) = 0;
};

// The filter windows, acting as a screen's active selector. Their first own operation has the inherited
// signature: both reach the one member.
class STEMWERK_API ITableFilterIntf : public IUsingSelectorIntf {
public:
    static constexpr const char *IID = IID_ITableFilterIntf;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override = 0;
    virtual void SetActiveSelector(TCustomForm *ActiveSelector) = 0;
    virtual bool CheckFormID(const QString &inID) = 0;
};

class STEMWERK_API IFieldFilterIntf : public IUsingSelectorIntf {
public:
    static constexpr const char *IID = IID_IFieldFilterIntf;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override = 0;
    virtual void SetActiveSelector(TCustomForm *ActiveSelector) = 0;
    virtual bool CheckFormID(const QString &inID) = 0;
};

class STEMWERK_API IFiscalPrinterIntf : public IInterface {
public:
    static constexpr const char *IID = IID_IFiscalPrinterIntf;
    virtual int PrintInvoice(const Variant &CommonParams, const Variant &ItemParams) = 0;
    virtual int PrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) = 0;
    virtual int PrintLastFiscalCheck() = 0;
    virtual int PrintDayReportWithAnnul() = 0;
    virtual int PrintDayReportWithoutAnnul() = 0;
    virtual void InitPrintObject(const QStringList &slParams) = 0;
    virtual int PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType) = 0;
    // Positive amounts go in, negative ones out.
    virtual int CashInOut(double aAmount) = 0;
};

class STEMWERK_API IBarcodeIntf : public IInterface {
public:
    static constexpr const char *IID = IID_IBarcodeIntf;
    virtual void SetCallBack(const TBCFunction &Func) = 0;
    virtual void DoShowForm(bool FocusQty) = 0;
    virtual void DoHideForm() = 0;
    virtual bool IsFormVisible() = 0;
    virtual void SetCodeType(quint8 codeType) = 0;
};

class STEMWERK_API IBaseCommonIntf : public IInterface {
public:
    static constexpr const char *IID = IID_IBaseCommonIntf;
    virtual TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption) = 0;
    virtual TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                                    Variant *ResultValues) = 0;
    virtual void SetFormRights(int inForm_ID, bool SetFullIfNotDefined) = 0;
    virtual bool CheckFormID(const QString &inID) = 0;
    virtual bool CheckQueryFormID(int inID) = 0;
};

class STEMWERK_API IProcessRecordIntf : public IInterface {
public:
    static constexpr const char *IID = IID_IProcessRecordIntf;
    virtual bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) = 0;
};

class STEMWERK_API ieDocumentIntf : public IInterface {
public:
    static constexpr const char *IID = IID_ieDocumentIntf;
    virtual void LoadOptions(const QStringList &AOptions) = 0;
    virtual void SaveOptions(QStringList &AOptions) = 0;
    virtual void DoConfig(TComponent *AOwner) = 0;
    virtual bool GetResultXML(const QString &AXMLSchema, const QString &AXMLTemplate, QString &AResultXML,
                              const QList<TCDSOptions *> &AUsedCDS) = 0;
    virtual bool ExportEDoc(const QString &AXMLSchema, const QString &AXMLTemplate,
                            const QList<TCDSOptions *> &AUsedCDS) = 0;
};

class STEMWERK_API IPaintMIXIntf : public IInterface {
public:
    static constexpr const char *IID = IID_IPaintMIXIntf;
    virtual int ImportPaintsMIX(TClientDataSet *&cdsMaster, TClientDataSet *&cdsDetail, bool SumQty,
                                IBaseIntf *Intf) = 0;
    virtual void InitPaintsMIX(const QStringList &slParams) = 0;
};

// A marker: the object is a fingerprint scanner.
class STEMWERK_API IFingerPrintIntf : public IInterface {
public:
    static constexpr const char *IID = IID_IFingerPrintIntf;
};

// The supports query: the interface when Obj's class implements it, else nullptr (also for a null Obj).
template <class I> I *Supports(TObject *Obj)
{
    return Obj ? dynamic_cast<I *>(Obj) : nullptr;
}
template <class I> bool Supports(TObject *Obj, I *&Intf)
{
    Intf = Supports<I>(Obj);
    return Intf != nullptr;
}
// By identifier (the GUID text, braces optional, any letter case): the object as the root interface when it
// implements the interface with that identifier, else nullptr. An unknown identifier answers nullptr.
STEMWERK_API IInterface *QueryInterface(TObject *Obj, const QString &IID);
STEMWERK_API bool Supports(TObject *Obj, const QString &IID);
// The identifiers of the interfaces Obj implements, in the order of the table above.
STEMWERK_API QStringList SupportedInterfaces(TObject *Obj);
