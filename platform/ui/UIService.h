// The UI service: every message box, question, file or colour dialog, modal screen, toast, pop-up menu and
// cursor change passes through the one installed service. The Qt renderer installs the real one; tests install
// TScriptedUIService, which answers from a queue and records what was shown. With no service installed the
// headless default refuses every interaction with EUIServiceError, so nothing silently answers for a user.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/UiTypes.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class TCustomForm;
class TComponent;
class TFont;
class TPopupMenu;
class TTreeNode;
class TTreeView;

CORVAN_RTL_EXCEPTION(EUIServiceError, Exception)

struct CORVAN_UI_API TMessageBoxRequest {
    QString Caption;   // empty: the platform's caption for the dialog type
    QString Text;
    TMsgDlgType DlgType = mtInformation;
    TMsgDlgButtons Buttons = mbOKOnly;
    TMsgDlgBtn DefaultButton = mbOK;
    bool UseDefault = false;   // false: the platform chooses the default button
    int HelpCtx = 0;
};

struct CORVAN_UI_API TFileDialogRequest {
    QString Title;
    QString Filter;        // "Text files|*.txt|All files|*.*"
    int FilterIndex = 1;   // from 1, as the classic dialogs count
    QString InitialDir;
    QString FileName;   // in: proposed name; out: the chosen file
    QString DefaultExt;
    bool MultiSelect = false;
    bool OverwritePrompt = false;
    QStringList Files;   // out: the chosen files (MultiSelect)
};

// Mouse events on the notification-area icon.
enum class TTrayMouse { LeftDown, LeftDoubleClick, RightDown };

struct CORVAN_UI_API TToastRequest {
    TComponent *Owner = nullptr;
    QString Text;
    int ImageIndex = -1;
    int IntervalMs = 2000;
};

class CORVAN_UI_API TUIService {
public:
    virtual ~TUIService();
    // Returns the modal result of the button that closed the box.
    virtual TModalResult MessageBox(const TMessageBoxRequest &request) = 0;
    // True when confirmed; value holds the answer.
    virtual bool InputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    virtual bool OpenFileDialog(TFileDialogRequest &request) = 0;
    virtual bool SaveFileDialog(TFileDialogRequest &request) = 0;
    virtual bool ColorDialog(TColor &color) = 0;
    // Runs the modal loop of a form that ShowModal made visible; returns when form->ModalLoopStep() says so.
    virtual TModalResult RunModal(TCustomForm *form) = 0;
    // A non-modal form was shown or hidden (the renderer creates or hides its window).
    virtual void FormShown(TCustomForm *form);
    virtual void FormHidden(TCustomForm *form);
    // A form is being destroyed: drop every reference to it.
    virtual void FormDestroying(TCustomForm *form);
    // The form came to the front of the model (the screen's active form; for an MDI child, the MDI form's active
    // child): the renderer raises and activates its window when it is not in front already.
    virtual void FormToFront(TCustomForm *form);
    // Redrawing of an MDI form's MDI area off, or on again: on redraws the area with every window in it once.
    virtual void SetMDIAreaRedraw(TCustomForm *mdiForm, bool on);
    // Shows a toast that closes by itself; returns a handle for CloseToast.
    virtual int ShowToast(const TToastRequest &request);
    virtual void CloseToast(int handle);
    // Shows a pop-up menu at screen coordinates (after its OnPopup ran).
    virtual void PopupMenu(TPopupMenu *menu, int x, int y);
    virtual void CursorChanged(TCursor cursor);
    // Plays a system sound by its alias ("SystemHAND"), without waiting.
    virtual void PlaySystemSound(const QString &alias);
    // Opens an address (a web page, a local file as a file: URL) in the desktop's program for it, without waiting.
    // False when it could not be handed over; the headless default opens nothing.
    virtual bool OpenUrl(const QString &url);
    // The application's icon in the desktop's notification area, with its tip; mouse events on it go to the
    // handler (screen coordinates). False when the desktop has no notification area (the default).
    virtual bool ShowTrayIcon(const QString &tip, std::function<void(TTrayMouse event, int x, int y)> onMouse);
    virtual void HideTrayIcon();
    // A balloon with a title and a text pointing at a screen point, hidden after hideAfterMs or by HideBalloonHint.
    virtual void ShowBalloonHint(const QString &title, const QString &text, int x, int y, int hideAfterMs);
    virtual void HideBalloonHint();
    // The width in pixels of one line of text in the font. The plain service has no font metrics and estimates it
    // from the number of characters and the font's size (bold a little wider); a real renderer measures.
    virtual int TextWidth(const QString &text, const TFont &font);
    // The node of the tree shown at a point of its area (nullptr: none). The plain service counts the shown nodes
    // (those whose parents are all expanded) in rows of TTreeView::HeadlessRowHeight from the top.
    virtual TTreeNode *TreeNodeAt(TTreeView *tree, int X, int Y);
};

// The installed service (never null: the headless default when none was installed).
CORVAN_UI_API TUIService *UIService();
// Installs a service (nullptr: the headless default) and returns the previous one. The caller keeps ownership.
CORVAN_UI_API TUIService *SetUIService(TUIService *service);

// The classic dialogs, through the service.
CORVAN_UI_API TModalResult MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);
CORVAN_UI_API TModalResult MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                                      TMsgDlgBtn defaultButton);
CORVAN_UI_API void ShowMessage(const QString &msg);
CORVAN_UI_API bool InputQuery(const QString &caption, const QString &prompt, QString &value);
CORVAN_UI_API QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);

// Open/save/colour dialog components' logic lives in Dialogs.h.
