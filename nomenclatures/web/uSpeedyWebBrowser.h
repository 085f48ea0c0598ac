// The courier documents' window: the courier screens create it, give it a caption and the address of a waybill,
// label or return voucher (GoToAdress), show it modally and free it. A local PDF file is shown in the window
// itself (the PDF window, maximised) and removed when the window closes; a web address goes to the desktop's web
// browser and the window does not show.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/print/uPdfView.h"

class LEXICOR_API TfSpeedyWebBrowser : public TfPdfView {
public:
    explicit TfSpeedyWebBrowser(TComponent *AOwner);
    ~TfSpeedyWebBrowser() override;

    // The address shown by ShowModal: a local file (a path or a file: address) or an http(s) address.
    QString pblAddressForLoading;
    // True once the document shown has been read (a local file), or handed to the desktop's browser.
    bool FDocLoaded = false;

    // Only stores the address.
    virtual void GoToAdress(const QString &address);
    // A local file: read and shown modally (the modal result); one that cannot be shown is said and removed, and
    // the result is mrCancel. A web address: handed to the desktop's browser, mrOk (mrCancel, said, when it could
    // not be).
    TModalResult ShowModal();
    // The local file the address names, or empty for a web address.
    static QString LocalFileOf(const QString &address);
};
