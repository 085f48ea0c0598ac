/*
 * Serves a fingerprint reader whose library is absent: construction and opening only tell the user
 * so, enrolling gives an empty string, and a signature check comes out false on each path. The
 * wording of the messages is asked of the server, with an English text as the fallback.
 */
#include "base/connection/uFingerPrintScanners.h"
#include "base/connection/DataModule.h"
#include "base/connection/SessionState.h"
#include "base/connection/SessionTexts.h"
#include "base/utils/uCorvanUtilsMessages.h"

TFPScannerNITGEN_FDU01A::TFPScannerNITGEN_FDU01A(TComponent *AOwner) : TComponent(AOwner)
{
    // The reader library is absent: what the construction does when the reader object cannot be made.
    MessageDlgEx(MessageText(QStringLiteral("errFingerPrintDiveceNotFound"),
                             QStringLiteral("There is no installed device for reading fingerprints.")),
                 mtError, MsgButtons({mbOK}), 0);
    ACreated = false;
}

void TFPScannerNITGEN_FDU01A::Open()
{
    // Cleared before the dialog, so the reader already counts as closed while the message is up.
    AOpened = false;
    MessageDlgEx(MessageText(QStringLiteral("FingerPrintDeviceNotAccessible"),
                             QStringLiteral("The device for reading fingerprints is not accessible")),
                 mtError, MsgButtons({mbOK}), 0);
}

QString TFPScannerNITGEN_FDU01A::Enroll()
{
    return QString();
}

bool TFPScannerNITGEN_FDU01A::CheckFingerPrintSignature(const QString &inputFPdata)
{
    // A closed reader refuses without a message; the missing record is reported only when it is
    // open.
    if (!AOpened) return false;
    if (inputFPdata.isEmpty()) {
        MessageDlgEx(MessageText(QStringLiteral("FingerPrintRecordNotFound"),
                                 QStringLiteral("There is no fingerprint record for that user.")),
                     mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    return false;
}

QString TFPScannerNITGEN_FDU01A::MessageText(const QString &key, const QString &defaultText) const
{
    QString text;
    // Without DM no server is asked. The text then stays empty, as it does after an empty answer,
    // and the default is returned.
    if (DM)
        SessionLogged(QStringLiteral("TFPScannerNITGEN_FDU01A.MessageText"),
                      [&] { text = ServerConstantText(*DM->GetServerMethods(), key, AlangSurf); });
    return text.isEmpty() ? defaultText : text;
}
