// The fiscal printers driven through their maker's COM automation driver: TFPDatecs and its successor TFPDatecs8.
//
// The driver's late-bound methods are the dispatch interface IFiscalDispatch; an implementation is bound to a
// ProgID with RegisterFiscalDispatch (one registration each) and created when the printer takes its settings.
// This system binds none: a ProgID nobody registered is the "invalid class string" of the maker's platform, so
// InitPrintObject tells the user "Липсва драйвер за фискален принтер!", the driver stays in its slot without a
// dispatch object, and its receipts, copies and reports fail with -1 (CashInOut does nothing and answers 0). The
// tests register a scripted double.
#pragma once

#include "device/PeriferonExport.h"

#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QStringList>
#include <functional>
#include <memory>

// The maker's COM driver: its methods, arguments in order; references stand for the arguments passed by
// reference. True answers success.
class PERIFERON_API IFiscalDispatch {
public:
    virtual ~IFiscalDispatch() = default;
    virtual void Init(quint8 &Port, int &BaudRate, int A, int B, quint8 &Byte) = 0;
    virtual void SetHeaderAndFooter(int Line, const QString &Text) = 0;
    virtual bool GetPrinterStatus(bool A, quint8 S[6]) = 0;
    // Pass by reference at a receipt's first opening, as an ANSI text by value at a reopening after a split: both
    // reach the driver as text.
    virtual bool OpenFiscalCheck(quint8 &OperCode, const QString &Pass, int A) = 0;
    virtual bool Sell(const QString &Line1, const QString &Line2, quint16 TaxGroup, double Amount,
                      double &Discount) = 0;
    virtual bool PrintFiscalText(const QString &Text) = 0;
    virtual bool SubTotal(bool A, bool B, int C, double D[5]) = 0;
    virtual bool Total(QString &Line1, QString &Line2, quint16 PayType, double &Amount) = 0;
    virtual bool CloseFiscalCheck() = 0;
    virtual bool CheckFiscalCloseStatus(bool A, bool B, int &C, double &D1, double &D2) = 0;
    virtual bool CloseNonFiscalCheck(int &A) = 0;
    virtual bool PrintDoubleCheck(int A) = 0;
    virtual bool DailyReport(int &Kind, int &A, double D[5]) = 0;
    virtual bool GetSumsByPeriod(TDateTime &From, TDateTime &To, double D[5]) = 0;
    virtual bool PrintFiscalMemoryByDates(TDateTime &From, TDateTime &To) = 0;
    virtual void CUSTOM_CMD_1(int &Command, QString &Data, QString &Answer) = 0;
    virtual bool DAILY_REPORT_8(int &Kind, bool A, int &B, double D[9]) = 0;
    virtual bool PRINT_FMBYDATES(TDateTime &From, TDateTime &To, bool Detailed) = 0;
};

// Makes the dispatch object of a ProgID on a computer (empty: this workstation); may raise.
using TFiscalDispatchFactory = std::function<std::unique_ptr<IFiscalDispatch>(const QString &Computer)>;
// Binds ProgID to a factory (a second registration replaces the first); an empty factory takes the binding out.
PERIFERON_API void RegisterFiscalDispatch(const QString &ProgID, TFiscalDispatchFactory Factory);
// The dispatch object of ProgID; raises EOleSysError "Invalid class string" when nothing is bound to it.
PERIFERON_API std::unique_ptr<IFiscalDispatch> CreateFiscalDispatch(const QString &ProgID, const QString &Computer);

CORVAN_RTL_EXCEPTION(EOleSysError, Exception)

// Records of the receipt.
struct TFiscalCheckItem {
    QString Article;
    double SngPrice = 0;
    double Quantity = 0;
    double Discount = 0;
    QChar TaxGroup = QLatin1Char('A');
    double TotalVat = 0;
};
struct TCheckTotalData {
    QString Line1;
    QString Line2;
    QChar PayType = QLatin1Char('P');
    double Amount = 0;
};
struct TDatecsPrinterError {
    int ResultId = 0;
    QString ErrCode;
};

class PERIFERON_API TFPDatecs : public TComponent, public IFiscalPrinterIntf {
public:
    using TComponent::TComponent;

    int PrintInvoice(const Variant &CommonParams, const Variant &ItemParams) override;
    int PrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) override;
    int PrintLastFiscalCheck() override;
    int PrintDayReportWithAnnul() override;
    int PrintDayReportWithoutAnnul() override;
    void InitPrintObject(const QStringList &slParams) override;
    int PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType) override;
    int CashInOut(double aAmount) override;

    // The item's printed lines by the template (tags <NAME>, <NEWLINE>, <QUANTITY>, <PRICE>, <TOTAL>; at most 24
    // characters a line): 0, or -1 for a blank template, a line too long (told to the user) or an error.
    int FormatCheckLine(const QString &Template, const TFiscalCheckItem &Item, QStringList &Lines);
    // Status byte ByteIndex AND Mask: -1 no driver, -3 the query failed, -2 a byte beyond 5, -4 an error.
    int GetPrinterStatusBit(int ByteIndex, quint8 Mask);
    // The messages of the status bits that hold, run together; false when the status cannot be read.
    bool GetPrinterStatus(QString &Status);
    void HandlePrinterError(const TCheckTotalData &TotalData, TDatecsPrinterError &E);

    IFiscalDispatch *Printer() const { return FPrinter.get(); }

    QString FPComputer, FPDriver, FPFiscalCheckFormat, FPHeaderLines, FPFooterLines, FPOperator, FPOperatorPass;
    quint8 FPPort = 0, FPByte = 8, FPTimeOut = 0, FPOperCode = 1, FPOperPlace = 0;
    int FPBaudRate = 9600;
    bool FPFreeLineHeader = false, FPFreeLineTaxNo = false, FPFreeLineFooter = false, FPFreeLineTotal = false;

protected:
    virtual bool _PrintDailyReport(bool AFiscalRest);
    int _PrintFiscalCheck(const QList<TFiscalCheckItem> &Items, const QString &Format, TCheckTotalData TotalData);
    int _PrintDuplicate();
    bool InitFiscalPrinter(const QStringList &slParams);

    std::unique_ptr<IFiscalDispatch> FPrinter;
};

class PERIFERON_API TFPDatecs8 : public TFPDatecs {
public:
    using TFPDatecs::TFPDatecs;
    int PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType) override;

protected:
    bool _PrintDailyReport(bool AFiscalRest) override;
};
