/*
 * Shows a courier document whose address was stored beforehand, so GoToAdress has to come before
 * ShowModal. LocalFileOf decides the way: a local file is loaded into the inherited PDF window,
 * while an address it answers with an empty text goes to the desktop's browser and no window
 * appears.
 */
#include "nomenclatures/web/uSpeedyWebBrowser.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "nomenclatures/web/WebAddress.h"
#include "platform/ui/Dialogs.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>

CORVAN_DIALOG(TfSpeedyWebBrowser, "the courier screens create it to show waybills, labels and return vouchers", R"~(
set self Caption="Corvan Browser"
)~");

TfSpeedyWebBrowser::TfSpeedyWebBrowser(TComponent *AOwner) : TfPdfView(AOwner)
{
    SetPosition(poScreenCenter);
    SetWindowState(wsMaximized);
}

TfSpeedyWebBrowser::~TfSpeedyWebBrowser() = default;

void TfSpeedyWebBrowser::GoToAdress(const QString &address)
{
    pblAddressForLoading = address;
}

QString TfSpeedyWebBrowser::LocalFileOf(const QString &address)
{
    const QString text = address.trimmed();
    const QUrl url(text);
    if (url.isLocalFile()) return url.toLocalFile();
    // A path: no scheme, or a Windows drive letter read as one.
    if (text.startsWith(u'/') || url.scheme().isEmpty() || url.scheme().size() == 1) return text;
    return QString();
}

TModalResult TfSpeedyWebBrowser::ShowModal()
{
    // Reset first, so a second showing that fails does not keep the first one's success.
    FDocLoaded = false;
    const QString file = LocalFileOf(pblAddressForLoading);
    if (file.isEmpty()) {
        QString error;
        if (!OpenInDesktopBrowser(pblAddressForLoading, error)) {
            TELException(error, "TfSpeedyWebBrowser.ShowModal");
            MessageDlgEx(error, mtError, MsgButtons({mbOK}), 0);
            return mrCancel;
        }
        FDocLoaded = true;
        return mrOk;
    }
    // The file is the courier's temporary copy: it goes with the window, shown or not.
    DeleteFileOnClose = true;
    if (!LoadFile(file)) {
        // A window that was never shown gets no close of its own, so FormClose is called directly
        // to carry out the removal asked for above.
        TCloseAction action = caHide;
        FormClose(this, action);
        return mrCancel;
    }
    FDocLoaded = true;
    return TfPdfView::ShowModal();
}
