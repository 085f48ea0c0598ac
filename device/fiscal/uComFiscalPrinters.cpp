#include "device/fiscal/uComFiscalPrinters.h"

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/ui/UIService.h"

QString TFPDatecs::AbsentReason() const
{
    return QStringLiteral("Фискалният принтер %1 се управлява през COM драйвера на производителя, който не "
                          "съществува на тази система; принтерът не може да печата.")
        .arg(ClassName());
}

int TFPDatecs::Refuse(const char *Operation)
{
    const QString reason = AbsentReason();
    TELException(reason, ClassName() + QLatin1Char('.') + QLatin1String(Operation));
    MessageDlg(reason, mtError, {mbOK}, 0);
    return -1;
}

void TFPDatecs::InitPrintObject(const QStringList &)
{
    throw EFiscalDriverAbsent(AbsentReason());
}

int TFPDatecs::PrintInvoice(const Variant &, const Variant &)
{
    return Refuse("PrintInvoice");
}
int TFPDatecs::PrintFiscalCheck(const Variant &, const Variant &, int)
{
    return Refuse("PrintFiscalCheck");
}
int TFPDatecs::PrintLastFiscalCheck()
{
    return Refuse("PrintLastFiscalCheck");
}
int TFPDatecs::PrintDayReportWithAnnul()
{
    return Refuse("PrintDayReportWithAnnul");
}
int TFPDatecs::PrintDayReportWithoutAnnul()
{
    return Refuse("PrintDayReportWithoutAnnul");
}
int TFPDatecs::PrintReportByPeriod(TDateTime, TDateTime, TFiscPrinterReportType)
{
    return Refuse("PrintReportByPeriod");
}
int TFPDatecs::CashInOut(double)
{
    return Refuse("CashInOut");
}

namespace {
void Initialization()
{
    const QString how = QStringLiteral("a fiscal printer driver the main window makes from the client ini's devices");
    RegisterFormClass<TFPDatecs>(how);
    RegisterFormClass<TFPDatecs8>(how);
}
const TUnitSection unit("uComFiscalPrinters", Initialization);
}   // namespace
