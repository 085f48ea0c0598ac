// Questions, warnings and errors (MessageDlgEx) and the toast: a short notice over the main window that needs
// no answer and goes away by itself.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/UiTypes.h"

#include <QtCore/QString>

class TAdvSmoothMessageDialog;
class TComponent;
class TObject;
class TTimer;

// The box with the service's own default button.
STEMWERK_API int MessageDlgEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// The box with DefaultButton as its default button.
STEMWERK_API int MessageDlgEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                              TMsgDlgBtn DefaultButton);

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
