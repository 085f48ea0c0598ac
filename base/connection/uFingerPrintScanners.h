// The fingerprint reader of the login dialog and the user card. No reader or reader library exists on this
// system: creating the reader reports that no device is installed and leaves SuccessCreated false, so callers
// do nothing further; enrolment gives an empty template and no finger ever matches.
#pragma once

#include "base/StemwerkExport.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/Classes.h"

#include <QtCore/QString>

class STEMWERK_API TFPScannerNITGEN_FDU01A : public TComponent, public IFingerPrintIntf {
public:
    explicit TFPScannerNITGEN_FDU01A(TComponent *AOwner);

    // Looks for the reader: none here, so the "no device" message is shown and nothing is opened.
    void Open();
    // The template text of a new enrolment; empty on failure (always, without a reader).
    QString Enroll();
    // True only for a live finger matching inputFPdata; without an open reader False at once.
    bool CheckFingerPrintSignature(const QString &inputFPdata);

    const QString &langSurf() const { return AlangSurf; }
    void setLangSurf(const QString &s) { AlangSurf = s; }
    bool SuccessCreated() const { return ACreated; }
    bool Opened() const { return AOpened; }

    // A message text: S_Constants in column "Caption" + langSurf, else the English default.
    QString MessageText(const QString &key, const QString &defaultText) const;

private:
    QString AlangSurf;
    bool AOpened = false;
    bool ACreated = false;
};
