/*
 * Shows a message box through the UI service, with the error sound started before the box opens,
 * and turns a caught exception into text, choosing the source by the exception's dynamic type.
 */
#include "base/utils/CommonUtilsMessages.h"

#include "platform/rtl/RtlException.h"
#include "platform/ui/UIService.h"

int MessageDlgCustom(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                     TMsgDlgBtn DefaultButton, bool UseDefault)
{
    if (DlgType == mtError) UIService()->PlaySystemSound(QStringLiteral("SystemHAND"));
    if (UseDefault) return MessageDlg(Msg, DlgType, Buttons, HelpCtx, DefaultButton);
    return MessageDlg(Msg, DlgType, Buttons, HelpCtx);
}

QString ErrorMessageOf(const std::exception &e)
{
    if (auto *ex = dynamic_cast<const Exception *>(&e)) return ex->Message();
    return QString::fromUtf8(e.what());
}
