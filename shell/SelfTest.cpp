// The headless self-test's UI service.
#include "shell/SelfTest.h"
#include "shell/uMain.h"

#include "platform/qt/QtReportPrinters.h"
#include "platform/qt/QtUserInput.h"
#include "platform/qt/QtWindow.h"
#include "platform/qt/QtWindowCheck.h"
#include "platform/ui/DirectoryPicker.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace {
void logShown(const QString &text)
{
    if (fMain) fMain->WriteToLog(text);
}

// Lets the renderer (and the window manager, where there is one) show and place what was asked.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (t.elapsed() < ms);
}
}   // namespace

TSelfTestUIService::TSelfTestUIService()
{
    SetDirectoryPicker([this](const QString &Title, const QString &, QString &) {
        Shown << Title;
        if (Trace) Trace->Dialogs << QStringLiteral("folder dialog");
        return false;
    });
    RemoveQtReportPrinters();
}

TSelfTestUIService::~TSelfTestUIService()
{
    InstallQtReportPrinters();   // the renderer's service removes it once more as it goes
}

TModalResult TSelfTestUIService::MessageBox(const TMessageBoxRequest &request)
{
    Shown << request.Text;
    if (Trace) {
        Trace->Boxes << request.Text;
        for (const QString &fault : qtcheck::CheckMessageBox(request))
            Trace->Faults << fault + QStringLiteral(": \"") + request.Text.left(200) + QLatin1Char('"');
    } else {
        logShown(QStringLiteral("message: ") + request.Text);
    }
    // A command's question is declined ("Не", else Cancel): nothing is posted or dropped on the run's behalf, and a
    // window asking whether to save its changes closes without them.
    if (Trace) {
        for (TMsgDlgBtn b : {mbNo, mbCancel, mbOK, mbClose, mbIgnore, mbAbort, mbYes, mbRetry})
            if (request.Buttons.Contains(b)) return ModalResultOfButton(b);
        return mrOk;
    }
    if (request.UseDefault) return ModalResultOfButton(request.DefaultButton);
    for (TMsgDlgBtn b : {mbOK, mbCancel, mbNo, mbClose, mbYes, mbAbort, mbIgnore, mbRetry})
        if (request.Buttons.Contains(b)) return ModalResultOfButton(b);
    return mrOk;
}

bool TSelfTestUIService::InputQuery(const QString &caption, const QString &prompt, QString &)
{
    Shown << caption + QLatin1Char(' ') + prompt;
    if (Trace)
        Trace->Boxes << caption + QLatin1Char(' ') + prompt;
    else
        logShown(QStringLiteral("question: ") + caption + QLatin1Char(' ') + prompt);
    return false;
}

bool TSelfTestUIService::OpenFileDialog(TFileDialogRequest &)
{
    if (Trace) Trace->Dialogs << QStringLiteral("file dialog");
    return false;
}
bool TSelfTestUIService::SaveFileDialog(TFileDialogRequest &)
{
    if (Trace) Trace->Dialogs << QStringLiteral("file dialog");
    return false;
}
bool TSelfTestUIService::ColorDialog(TColor &)
{
    if (Trace) Trace->Dialogs << QStringLiteral("colour dialog");
    return false;
}

bool TSelfTestUIService::OpenUrl(const QString &url)
{
    Opened << url;
    return true;
}

void TSelfTestUIService::PopupMenu(TPopupMenu *menu, int, int)
{
    Shown << (menu ? menu->Name() : QString());
}

TModalResult TSelfTestUIService::RunModal(TCustomForm *form)
{
    Shown << form->Caption();
    if (!Trace) {
        logShown(QStringLiteral("modal window: ") + form->Caption());
        form->SetModalResult(mrCancel);
        for (int i = 0; i < 10 && !form->ModalLoopStep(); ++i) form->SetModalResult(mrCancel);
        return mrCancel;
    }
    // A command's dialog: shown as a user sees it, looked at, then closed as a user closes it.
    TCommandTrace *trace = Trace;
    trace->Dialogs << form->Caption();
    TWeak<TCustomForm> weak(form);
    EnsureWindow(form)->Show(true);
    settle(trace->WindowCheck ? 300 : 40);
    if (!weak) return mrCancel;
    const QString name = form->ClassName() + QStringLiteral(" \"") + form->Caption() + QLatin1Char('"');
    QList<qtcheck::TWindowFinding> findings =
        trace->WindowCheck ? qtcheck::CheckWindow(form) : qtcheck::CheckWindowContent(form);
    for (const qtcheck::TWindowFinding &f : findings)
        trace->Faults << QStringLiteral("dialog %1%2: %3")
                             .arg(name, f.Control.isEmpty() ? QString() : QLatin1Char(' ') + f.Control, f.Text);
    auto ended = [&] {
        for (int i = 0; i < 5; ++i) {
            if (!weak) return true;
            if (form->ModalLoopStep()) return true;
            if (!form->Visible() && form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
            settle(10);
        }
        return !weak || form->ModalLoopStep();
    };
    // Esc, as a user first tries; then the window's close button (the close event its frame's button sends).
    if (QWindow *window = qtinput::TopWindowOf(form)) qtinput::PressKey(window, Qt::Key_Escape);
    if (!ended()) {
        if (weak) qtinput::PressCloseButton(form);
        if (!ended()) {
            trace->Faults << QStringLiteral("dialog %1 closes neither by Esc nor by its close button").arg(name);
            for (int i = 0; weak && i < 10 && !form->ModalLoopStep(); ++i) form->SetModalResult(mrCancel);
        }
    }
    if (!weak) return mrCancel;
    if (TQtWindow *w = WindowOfForm(form)) w->Hide();
    return form->ModalResult() == mrNone ? mrCancel : form->ModalResult();
}
