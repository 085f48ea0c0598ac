// The fiscal printers driven through their maker's COM automation server: TFPDatecs and its successor TFPDatecs8.
// That server is a Windows component and does not exist on this system, so both classes are registered (their
// names stay valid printer types in the client settings) as absent drivers: taking the settings fails with the
// reason, so the device factory answers False and logs it, and every printing operation of an absent driver left
// in a slot answers -1 ("not handed over") and says why, instead of printing or crashing.
#pragma once

#include "device/PeriferonExport.h"

#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/RtlException.h"

CORVAN_RTL_EXCEPTION(EFiscalDriverAbsent, Exception)

class PERIFERON_API TFPDatecs : public TComponent, public IFiscalPrinterIntf {
public:
    using TComponent::TComponent;

    // Why the driver cannot work here (names the class).
    QString AbsentReason() const;

    int PrintInvoice(const Variant &CommonParams, const Variant &ItemParams) override;
    int PrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) override;
    int PrintLastFiscalCheck() override;
    int PrintDayReportWithAnnul() override;
    int PrintDayReportWithoutAnnul() override;
    // Raises EFiscalDriverAbsent with AbsentReason.
    void InitPrintObject(const QStringList &slParams) override;
    int PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType) override;
    int CashInOut(double aAmount) override;

private:
    // Logs and shows the reason for the operation; -1.
    int Refuse(const char *Operation);
};

class PERIFERON_API TFPDatecs8 : public TFPDatecs {
public:
    using TFPDatecs::TFPDatecs;
};
