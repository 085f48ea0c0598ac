// The fiscal printers' settings and report screens, opened by the client settings dialog for a printer slot with
// the parameter rows ("PrinterIdx", slot) and ("PrinterType", driver class):
//
//   TfFiscalPrinterSettings          117, 3750   where a file-drop printer's command files go (folder or FTP)
//   TfDatecsFiscalPrinterSettings    116         a COM printer's connection, receipt layout and operator
//   TfFiscalPrinterReport            118         copy, daily reports, cash in and out (Zeka: no period reports)
//   TfFiscalPrinterReportWithPeriod  2810        ... and a report for a date period (COM printers)
//   TfFiscalPrinterReportDatecsMP55  2812        ... and month and year reports (the other file-drop printers)
//
// The settings screens write the printer's section <class>_<slot> of the client ini file and make the slot's driver
// again; the report screens call the slot's driver through IFiscalPrinterIntf and log what fails.
#pragma once

#include "device/PeriferonExport.h"

#include "base/forms/Base.h"
#include "platform/rtl/StringList.h"

#include <memory>

class TButton;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPanel;
class TRadioButton;
class TRadioGroup;
class TSpinEdit;

class PERIFERON_API TfFiscalPrinterSettings : public TfBase {
public:
    using TfBase::TfBase;

    CORVAN_DECLARED(TRadioGroup, rgOption);
    CORVAN_DECLARED(TPanel, pLocalDirectory);
    CORVAN_DECLARED(TEdit, edLocalDir);
    CORVAN_DECLARED(TButton, btnLocalDir);
    CORVAN_DECLARED(TPanel, pFTP);
    CORVAN_DECLARED(TEdit, edFtpAddress);
    CORVAN_DECLARED(TEdit, edFtpUserName);
    CORVAN_DECLARED(TEdit, edFtpPass);
    CORVAN_DECLARED(TSpinEdit, edPort);
    CORVAN_DECLARED(TSpinEdit, edReaderWait);
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnCancel);

    void FormCreate(TObject *Sender) override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    virtual void rgOptionClick(TObject *Sender);
    virtual void btnLocalDirClick(TObject *Sender);
    virtual void btnOkClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);

    TStringList slTemp;
    int prPrinterIdx = 1;
    QString prPrinterType;
};

class PERIFERON_API TfDatecsFiscalPrinterSettings : public TfBase {
public:
    using TfBase::TfBase;

    CORVAN_DECLARED(TEdit, edtFPComputer);
    CORVAN_DECLARED(TEdit, edtFPDriver);
    CORVAN_DECLARED(TEdit, edtFPPort);
    CORVAN_DECLARED(TEdit, edtFPSpeed);
    CORVAN_DECLARED(TEdit, edtFPByte);
    CORVAN_DECLARED(TEdit, edtFPTimeOut);
    CORVAN_DECLARED(TAction, acTestFiscalDriverConnect);
    CORVAN_DECLARED(TButton, btnTest);
    CORVAN_DECLARED(TEdit, edtFiscalCheckFormat);
    CORVAN_DECLARED(TMemo, mHeader);
    CORVAN_DECLARED(TMemo, mFooter);
    CORVAN_DECLARED(TCheckBox, cbHeader);
    CORVAN_DECLARED(TCheckBox, cbTaxNo);
    CORVAN_DECLARED(TCheckBox, cbFooter);
    CORVAN_DECLARED(TCheckBox, cbTotal);
    CORVAN_DECLARED(TSpinEdit, edtOperCode);
    CORVAN_DECLARED(TEdit, edtOperator);
    CORVAN_DECLARED(TEdit, edtPassword);
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnCancel);

    void FormCreate(TObject *Sender) override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    virtual void acTestFiscalDriverConnectUpdate(TObject *Sender);
    virtual void acTestFiscalDriverConnectExecute(TObject *Sender);
    virtual void btnOkClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);

    TStringList slTemp;
    int prPrinterIdx = 1;
    QString prPrinterType;
};

class PERIFERON_API TfFiscalPrinterReport : public TfBase {
public:
    using TfBase::TfBase;

    CORVAN_DECLARED(TRadioButton, rbInAmount);
    CORVAN_DECLARED(TRadioButton, rbOutAmount);
    CORVAN_DECLARED(TEdit, edInOutAmount);
    CORVAN_DECLARED(TButton, btnInOutAmountExecute);
    CORVAN_DECLARED(TButton, btnFiscalCheck);
    CORVAN_DECLARED(TButton, btnAccountReport);
    CORVAN_DECLARED(TButton, btnInfoReport);
    CORVAN_DECLARED(TButton, Button1);

    void FormCreate(TObject *Sender) override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    virtual void edInOutAmountKeyPress(TObject *Sender, QChar &Key);
    virtual void btnFiscalCheckClick(TObject *Sender);
    virtual void btnAccountReportClick(TObject *Sender);
    virtual void btnInfoReportClick(TObject *Sender);
    virtual void btnInOutAmountExecuteClick(TObject *Sender);
    virtual void Button1Click(TObject *Sender);

    int pblPrinterIdx = 1;

protected:
    // Runs Call on the slot's driver; a slot without one, and every error, is logged under the handler's name.
    void WithPrinter(const char *Handler, const std::function<void(IFiscalPrinterIntf *)> &Call);
};

class PERIFERON_API TfFiscalPrinterReportWithPeriod : public TfFiscalPrinterReport {
public:
    using TfFiscalPrinterReport::TfFiscalPrinterReport;

    CORVAN_DECLARED(TDateTimePicker, dpStartPeriod);
    CORVAN_DECLARED(TDateTimePicker, dpEndPeriod);
    CORVAN_DECLARED(TRadioButton, rbtnShortReport);
    CORVAN_DECLARED(TRadioButton, rbtnDetailReport);
    CORVAN_DECLARED(TButton, btnInfoReportByPeriod);

    void FormCreate(TObject *Sender) override;
    // The month proposed: the current one from its 15th on, else the previous one.
    void InitPeriod();
    virtual void btnInfoReportByPeriodClick(TObject *Sender);
};

class PERIFERON_API TfFiscalPrinterReportDatecsMP55 : public TfFiscalPrinterReport {
public:
    using TfFiscalPrinterReport::TfFiscalPrinterReport;

    CORVAN_DECLARED(TRadioButton, rbtnShortReport);
    CORVAN_DECLARED(TRadioButton, rbtnDetailReport);
    CORVAN_DECLARED(TSpinEdit, eYear);
    CORVAN_DECLARED(TComboBox, cbMonths);
    CORVAN_DECLARED(TButton, btnMonthReport);
    CORVAN_DECLARED(TButton, btnYearReport);

    void FormCreate(TObject *Sender) override;
    // The first day of the month before the month of Date.
    static TDateTime GetPeviousMonth(TDateTime Date);
    virtual void btnMonthReportClick(TObject *Sender);
    virtual void btnYearReportClick(TObject *Sender);
};
