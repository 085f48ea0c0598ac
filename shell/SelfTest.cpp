// The headless self-test's UI service.
#include "shell/SelfTest.h"
#include "shell/uMain.h"

#include "platform/ui/Forms.h"

namespace {
void logShown(const QString &text)
{
    if (fMain) fMain->WriteToLog(text);
}
}

TModalResult TSelfTestUIService::MessageBox(const TMessageBoxRequest &request)
{
    Shown << request.Text;
    logShown(QStringLiteral("message: ") + request.Text);
    if (request.UseDefault) return ModalResultOfButton(request.DefaultButton);
    for (TMsgDlgBtn b : {mbOK, mbCancel, mbNo, mbClose, mbYes, mbAbort, mbIgnore, mbRetry})
        if (request.Buttons & (1u << b)) return ModalResultOfButton(b);
    return mrOk;
}

bool TSelfTestUIService::InputQuery(const QString &caption, const QString &prompt, QString &)
{
    Shown << caption + QLatin1Char(' ') + prompt;
    logShown(QStringLiteral("question: ") + caption + QLatin1Char(' ') + prompt);
    return false;
}

bool TSelfTestUIService::OpenFileDialog(TFileDialogRequest &)
{
    return false;
}
bool TSelfTestUIService::SaveFileDialog(TFileDialogRequest &)
{
    return false;
}
bool TSelfTestUIService::ColorDialog(TColor &)
{
    return false;
}

bool TSelfTestUIService::OpenUrl(const QString &url)
{
    Opened << url;
    return true;
}

TModalResult TSelfTestUIService::RunModal(TCustomForm *form)
{
    Shown << form->Caption();
    logShown(QStringLiteral("modal window: ") + form->Caption());
    form->SetModalResult(mrCancel);
    for (int i = 0; i < 10 && !form->ModalLoopStep(); ++i) form->SetModalResult(mrCancel);
    return mrCancel;
}
