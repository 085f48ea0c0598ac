#include "base/forms/DeviceFactories.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/FormClasses.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"

#include <exception>

namespace {

// The object of a registered device class, owned by the application object; nullptr for an empty or unregistered
// name. The class must be known to the platform's class registry by its own name too (registration puts it in
// both); FindClass raises otherwise.
TComponent *createRegistered(const QString &ClassName)
{
    if (ClassName.isEmpty()) return nullptr;
    const TFormClass *cls = GetRegisterFormClass(ClassName);
    if (!cls) return nullptr;
    FindClass(cls->Name);
    return CreateComponentByClassName(cls->Name, Application());
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

}

bool CreateFiscalPrinterObject(const QString &ClassName, const QStringList &Params, int Index)
{
    try {
        // The slots are 1 to 3; another number names no slot and is refused rather than written past the table.
        if (Index < 1 || Index > 3) {
            TELException(QStringLiteral("Няма фискален принтер с номер %1 (1 до 3)").arg(Index),
                         QStringLiteral("uCorvanUtils.CreateFiscalPrinterObject"));
            return false;
        }
        TComponent *object = createRegistered(ClassName);
        if (!object) return false;
        auto *printer = Supports<IFiscalPrinterIntf>(object);
        if (!printer) return false;
        LocalData.FiscalPrinters[Index - 1].FPComp = object;
        printer->InitPrintObject(Params);
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("uCorvanUtils.CreateFiscalPrinterObject"));
    }
    return false;
}

bool CreatePaintsMIXObject(const QString &ClassName, const QStringList &Params)
{
    try {
        TComponent *object = createRegistered(ClassName);
        if (!object) return false;
        auto *mix = Supports<IPaintMIXIntf>(object);
        if (!mix || !DM) return false;
        DM->PaintMIX = object;
        mix->InitPaintsMIX(Params);
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("uCorvanUtils.CreatePaintsMIXObject"));
    }
    return false;
}

void CreateBarcodeForm()
{
    try {
        if (!DM) return;
        if (TComponent *form = createRegistered(QStringLiteral("TfBarcodeInput"))) DM->BarcodeForm = form;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("uCorvanUtils.CreateBarcodeForm"));
    }
}
