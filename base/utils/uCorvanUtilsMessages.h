// Questions, warnings and errors (MessageDlgEx) and the toast: a short notice over the main window that needs
// no answer and goes away by itself.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/UiTypes.h"

#include <QtCore/QString>

#include <exception>

class TAdvSmoothMessageDialog;
class TComponent;
class TObject;
class TTimer;

// The box with the service's own default button.
STEMWERK_API int MessageDlgEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// The box with DefaultButton as its default button.
STEMWERK_API int MessageDlgEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                              TMsgDlgBtn DefaultButton);

// A command of the user's that failed (a posting, an annulment, a routine run on the server): the failure is logged
// under ProcName and the user is told in an error box, never left with a command that seemed to do nothing. A
// refusal by the server (its answer to the call is its reason) and any failure with a Bulgarian text show that
// text; a lost connection says so; any other failure says the command was not carried out and that its cause is
// in the error log. An EAbort (the user's own stop) is neither logged nor shown.
STEMWERK_API void ReportCommandFailure(const std::exception &E, const QString &ProcName);
// A command of the user's that was carried out (a posting): a notice over Owner's window that needs no answer.
STEMWERK_API void ReportCommandDone(TComponent *Owner, const QString &Msg);
// The text ReportCommandFailure shows for the failure.
STEMWERK_API QString CommandFailureText(const std::exception &E);

// The images a toast can show: the number of images of the list the caller hands over.
class STEMWERK_API TToastImages {
public:
    virtual ~TToastImages() = default;
    virtual int Count() const = 0;
};

// A toast. Create shows it at once (a smooth message dialog owned by AOwner, in the style of AOwner's form
// styler "AdvFormStyler1") and returns; the caller keeps no reference. Its timer (owned by AOwner too) runs
// three stages: 10 ms, then Interval ms of display, then 10 ms before the dialog is closed and freed; the
// object frees itself afterwards. When the owner goes first, the toast goes with it.
class STEMWERK_API TToastMessage {
public:
    static TToastMessage *Create(TComponent *AOwner, const QString &Msg, int ImageIndex, int Interval,
                                 const TToastImages *ImageList);
    // The notice's text as shown: an image reference "IDX:<n>" when the image exists, then the centred message.
    static QString ToastHtml(const QString &Msg, int ImageIndex, const TToastImages *ImageList);

    void ShowForm(TObject *Sender);
    void WaitTimeOut(TObject *Sender);
    void CloseForm(TObject *Sender);

    int Interval() const { return FInterval; }

private:
    friend class TToastTimer;
    TToastMessage() = default;
    ~TToastMessage() = default;
    void OwnerGone();
    TTimer *FTimer = nullptr;
    TAdvSmoothMessageDialog *FMsgDlg = nullptr;
    int FInterval = 0;
};
