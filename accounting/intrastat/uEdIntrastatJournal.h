// The Intrastat journal (FormIDs 11160 dispatches, 11230 arrivals; table G_IntrastatDeclaration): the lines of one
// batch of journal type 6, filled from the period's goods movements (the selection 11300) and written as the XML
// files of the declaration: the bare list of items, or the declaration in its envelope after the dialog that
// confirms its header ("Генериране на интрастат декларация"), whose number is then stored for the company
// (C_GLSetup.IntrastatDeclarationNo). Posting is off. Lines unfit for a declaration (a code that is not eight
// digits, a missing amount, lines of both flows) are refused with the row named, before anything is written.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/forms/BaseCommon.h"
#include "base/formbases/BaseEditGridJournal.h"

#include <functional>

class TComboBox;
class TEdit;
class TLabel;
class TSpinEdit;

namespace intrastat {
struct THeader;
}

class LEDGERON_API TfIntrastatDeclaration : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    ~TfIntrastatDeclaration() override;
    CORVAN_DECLARED(TEdit, edCompBulstat);
    CORVAN_DECLARED(TComboBox, cbCompEIKtype);
    CORVAN_DECLARED(TEdit, edCompName);
    CORVAN_DECLARED(TEdit, edCompAddress);
    CORVAN_DECLARED(TEdit, edCompCity);
    CORVAN_DECLARED(TEdit, edCompPostCode);
    CORVAN_DECLARED(TEdit, edCompPhone);
    CORVAN_DECLARED(TEdit, edCompFaxNo);
    CORVAN_DECLARED(TEdit, edEmploeeName);
    CORVAN_DECLARED(TEdit, edEmployeeAddress);
    CORVAN_DECLARED(TEdit, edEmployeeCity);
    CORVAN_DECLARED(TEdit, edEmployeepostCode);
    CORVAN_DECLARED(TEdit, edEmployeePhone);
    CORVAN_DECLARED(TEdit, edEmployeeMoble);
    CORVAN_DECLARED(TEdit, edEmployeeEmail);
    CORVAN_DECLARED(TSpinEdit, edDeclarationNo);
    CORVAN_DECLARED(TEdit, edAccPeriod);
    CORVAN_DECLARED(TComboBox, cbFunction);
    CORVAN_DECLARED(TComboBox, cbFlowCode);
    CORVAN_DECLARED(TEdit, edTotalAmount);
    CORVAN_DECLARED(TEdit, edStatisticVAlue);
    CORVAN_DECLARED(TEdit, edTotalMass);
    CORVAN_DECLARED(TEdit, edLinesCount);
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    virtual void ControlExit(TObject *Sender);
    virtual void btnOkClick(TObject *Sender);
    // Paints the label of every empty required control red (its normal colour otherwise); true when none is red.
    bool ValidateDeclaration();
    // The label of a required control (nullptr for the others).
    TLabel *LabelOf(TControl *Control) const;
    // Fills the controls from a header row of fn_GetIntrastatDeclarationInfo (columns in the Part's order).
    void FillFromHeader(const Variant &Row);
    // The header as the dialog holds it; AccPeriod is the header row's "mmyyyy".
    intrastat::THeader Header(const QString &AccPeriod) const;
};

class LEDGERON_API TfEdIntrastatJournal : public TfBaseEditGridJournal {
public:
    using TfBaseEditGridJournal::TfBaseEditGridJournal;
    ~TfEdIntrastatJournal() override;
    CORVAN_DECLARED(TAction, acGenerateRecords);
    CORVAN_DECLARED(TAction, acGenerateXMLFile);
    CORVAN_DECLARED(TAction, acGenerateDeclarationXML);
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void GetFormSettings() override;
    Variant BuildTabFilter(Variant &Filter) override;
    // The controls shown back from the screen's filters, and "Папка" naming the batch shown (the batch's row of the
    // restricting filter is not one the controls read back).
    void CheckPblFilter() override;
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    // The rows marked in the selection become lines that take over the current line's values (but its keys, flow
    // and batch).
    bool ProcessMarkedRecords(const TSelectionList &SelectedRecords, const TShowOption &ShowOption) override;
    // A batch holds the lines of one flow: the batch chooser lists the batches without lines of the other flow, and
    // the screen opens on one of them (the default batch of the other flow's screen is passed over).
    virtual void dbcbBatchNameDropDown(TObject *Sender);
    bool BatchAllowed(const QString &BatchId) override;
    // The company's batches that hold lines of the other flow than the screen's.
    QStringList OtherFlowBatches();
    virtual void btnFunctionsClick(TObject *Sender);
    virtual void acGenerateRecordsExecute(TObject *Sender);
    virtual void acGenerateXMLFileExecute(TObject *Sender);
    virtual void acGenerateDeclarationXMLExecute(TObject *Sender);
    // The flow of the screen's FormID: 1 dispatches (11160), 0 arrivals (11230), -1 otherwise.
    int RowTypeOfForm() const;
    // The dialog's step, replaceable by tests (real-event tests drive the dialog itself): shows it modally,
    // true when it closed with OK.
    std::function<bool(TfIntrastatDeclaration *)> ShowDeclarationDialog;
    // The selection's step (the selection screen 11300 with the period and the flow), replaceable by tests.
    std::function<int(const Variant &Params)> OpenSelection;
    // The last file written (empty when none).
    QString LastFile() const { return m_lastFile; }

private:
    // Saves the lines not saved yet; false (and said) when they could not be saved: the files are made from the
    // saved lines only, as the server's totals are.
    bool savedLines();
    // The save dialog; empty when cancelled.
    QString askFileName();
    // Writes the bytes to the file; a refusal or failure is said in an error box. True when written.
    bool writeFile(const QString &FileName, const QByteArray &Bytes);
    QString m_lastFile;
};
