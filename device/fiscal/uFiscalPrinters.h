// The file-drop fiscal printer drivers: each operation composes a command text and a file name and hands the file
// to the maker's reader program through the delivery of uFiscalDelivery.h. TFileDropPrinter holds what the six
// share (the settings InitPrintObject takes and the two writers); the makers' formats:
//
//   TFPEltrade       ".bon" files, no waits
//   TFPZeka          ".txt" blocks, no waits; no period reports, no cash notes
//   TFPDatecsMP55    ";"-separated lines under the names of the server's texts, temporary name and waits
//   TFPDaisyMicroC   MP55 with its own daily reports and the copy as a second file
//   TFPDatecsFP600   MP55 with its own receipt (tax group 4, the fifth column, a line for the whole amount)
//   TPFAccent        tab-separated receipts (stale file replaced after ten polls, optional print program) and
//                    one-line command files
//
// An operation answers 0 when its file was handed over and -1 when not. Item data that cannot be read (a price
// that is no number) and common data without the element a format reads unconditionally are logged and answer -1
// before any file is written.
#pragma once

#include "device/PeriferonExport.h"
#include "device/fiscal/uFiscalDelivery.h"

#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/Variant.h"

CORVAN_RTL_EXCEPTION(EFiscalData, Exception)

class PERIFERON_API TFileDropPrinter : public TComponent, public IFiscalPrinterIntf {
public:
    using TComponent::TComponent;

    int PrintInvoice(const Variant &CommonParams, const Variant &ItemParams) override;
    // The maker's receipt (DoPrintFiscalCheck); data it cannot read is logged under "<class>.PrintFiscalCheck" and
    // answers -1, nothing written.
    int PrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) final;
    void InitPrintObject(const QStringList &slParams) override;

    const TFileDropSettings &Settings() const { return m_settings; }
    QString GrazeDirectory() const { return m_settings.GrazeDirectory; }

protected:
    // The receipt of the maker's format; raises EFiscalData for data it cannot read.
    virtual int DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) = 0;
    // The folder used when LocalDirectory is empty.
    virtual QString DefaultDirectory() const { return DefaultCommandFolder(); }
    // The class whose writers the driver uses ("TFPDatecsMP55" for its two descendants).
    virtual QString WriterClass() const { return ClassName(); }
    int CreateBonFile(const QStringList &Lines, const QString &FileName,
                      TCommandFileWriter::TFamily Family = TCommandFileWriter::Plain) const;
    int CreateBonFile(const QString &Text, const QString &FileName,
                      TCommandFileWriter::TFamily Family = TCommandFileWriter::Plain) const;
    // The text of a server message key, empty when missing.
    static QString MessageText(const char *Key);
    // Whether slot Idx (1 to 3) prints a copy after every receipt.
    static bool Duplicate(int Idx);

    TFileDropSettings m_settings;
};

class PERIFERON_API TFPEltrade : public TFileDropPrinter {
public:
    using TFileDropPrinter::TFileDropPrinter;
    int DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) override;
    int PrintLastFiscalCheck() override;
    int PrintDayReportWithAnnul() override;
    int PrintDayReportWithoutAnnul() override;
    int PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType) override;
    int CashInOut(double aAmount) override;
};

class PERIFERON_API TFPZeka : public TFileDropPrinter {
public:
    using TFileDropPrinter::TFileDropPrinter;
    int DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) override;
    int PrintLastFiscalCheck() override;
    int PrintDayReportWithAnnul() override;
    int PrintDayReportWithoutAnnul() override;
    int PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType) override;
    int CashInOut(double aAmount) override;

protected:
    QString DefaultDirectory() const override { return DefaultZekaFolder(); }
};

class PERIFERON_API TFPDatecsMP55 : public TFileDropPrinter {
public:
    using TFileDropPrinter::TFileDropPrinter;
    int DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) override;
    int PrintLastFiscalCheck() override;
    int PrintDayReportWithAnnul() override;
    int PrintDayReportWithoutAnnul() override;
    int PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType) override;
    int CashInOut(double aAmount) override;

protected:
    QString WriterClass() const override { return QStringLiteral("TFPDatecsMP55"); }
    int WriteMP55(const QStringList &Lines, const QString &FileName) const;
    // The receipt file's name: the text of c_DatecsFiscalCheckFileName with "<DocNo>" replaced.
    QString ReceiptFileName(const Variant &CommonParams) const;
    // The sale lines, the document-number line and the payment line of the MP55 receipt.
    QStringList ReceiptLines(const Variant &CommonParams, const Variant &ItemParams) const;
};

class PERIFERON_API TFPDaisyMicroC : public TFPDatecsMP55 {
public:
    using TFPDatecsMP55::TFPDatecsMP55;
    int DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) override;
    int PrintDayReportWithAnnul() override;
    int PrintDayReportWithoutAnnul() override;
};

class PERIFERON_API TFPDatecsFP600 : public TFPDatecsMP55 {
public:
    using TFPDatecsMP55::TFPDatecsMP55;
    int DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) override;
};

class PERIFERON_API TPFAccent : public TFileDropPrinter {
public:
    using TFileDropPrinter::TFileDropPrinter;
    int DoPrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) override;
    int PrintLastFiscalCheck() override;
    int PrintDayReportWithAnnul() override;
    int PrintDayReportWithoutAnnul() override;
    int PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType) override;
    int CashInOut(double aAmount) override;

    // The sequence character of receipt row i.
    static QString SequenceChar(int i);

private:
    int Command(const QString &Line, const char *FileNameKey) const;
};
