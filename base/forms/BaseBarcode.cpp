// The root screen's share of the barcode window: F3 (acShowBarcodeForm) toggles the client's one barcode window
// bound to this screen, and the scanner's start character opens it on any screen with the focus on the code. The
// window belongs to the devices package, made by name (CreateBarcodeForm) and reached through IBarcodeIntf; it
// calls the screen it was last bound to (BarcodeCallBack, empty here, which screens override).
#include "base/forms/Base.h"

#include "base/connection/DataModule.h"
#include "base/forms/DeviceFactories.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/ui/UIService.h"

#include <exception>

namespace {

// Without the devices package there is no window to open: said, so a user or a scanner is not left guessing.
void barcodeWindowMissing(const char *ProcName)
{
    const QString text = QStringLiteral("Прозорецът за въвеждане от баркод четец не е наличен: пакетът на "
                                        "устройствата не е зареден.");
    TELException(text, QString::fromLatin1(ProcName));
    MessageDlg(text, mtInformation, {mbOK}, 0);
}

// The callback that hands a code to the screen while it exists: a window left bound to a screen that has been
// closed calls nothing.
TBCFunction screenCallBack(TfBase *Screen)
{
    return TBCFunction([screen = TWeak<TfBase>(Screen)](const QString &Barcode, double Quantity, int CodeType) {
        if (TfBase *s = screen.get()) {
            s->BarcodeCallBack(Barcode, Quantity, CodeType);
            return;
        }
        TELException(QStringLiteral("Кодът \"%1\" не е приет: екранът, за който е прочетен, е затворен.").arg(Barcode),
                     QStringLiteral("TfBase.BarcodeCallBack"));
    });
}

}   // namespace

IBarcodeIntf *TfBase::BarcodeWindow()
{
    return DM && DM->BarcodeForm ? Supports<IBarcodeIntf>(DM->BarcodeForm) : nullptr;
}

void TfBase::ShowBarcodeForm(bool FocusQty, bool ScannerCodeType)
{
    IBarcodeIntf *window = BarcodeWindow();
    // A window made now starts with barcodes; one made earlier is set back to them when the scanner asks.
    if (!window) {
        CreateBarcodeForm();
        window = BarcodeWindow();
    } else if (ScannerCodeType) {
        window->SetCodeType(1);
    }
    if (!window) {
        barcodeWindowMissing(FocusQty ? "TfBase.acShowBarcodeFormExecute" : "TfBase.FormKeyPress");
        return;
    }
    window->SetCallBack(screenCallBack(this));
    window->DoShowForm(FocusQty);
}

bool TfBase::BarcodeStartKeyPress(QChar &Key)
{
    if (Key.isNull() || !DM || Key != DM->gl_BarcodeStartSymbol) return false;
    // The start character never reaches the control with the focus, also when the window cannot be shown.
    Key = QChar();
    try {
        ShowBarcodeForm(false, true);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBase.FormKeyPress"));
    }
    return true;
}

void TfBase::acShowBarcodeFormExecute(TObject *)
{
    try {
        IBarcodeIntf *window = BarcodeWindow();
        if (window && window->IsFormVisible())
            window->DoHideForm();
        else
            ShowBarcodeForm(true, false);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBase.acShowBarcodeFormExecute"));
    }
}
