// The UI service on Qt Widgets: message boxes (the classic buttons and results), input questions, open/save
// file dialogs with classic filter strings, the colour dialog, modal forms in nested event loops, windows of
// shown forms (built by the renderer only when a form is really shown), toasts, pop-up menus, the screen cursor
// and the system sound. Install it once a QApplication exists: SetUIService(&service).
//
// The service also runs the application's idle step: whenever the Qt event loop (the main loop or a modal
// form's nested one) is about to wait for more events and events were delivered since the last step, one
// Application()->UpdateActions() is posted and run, so the actions' OnUpdate handlers keep the linked buttons
// and menu items enabled or disabled as the classic run-time does when its message queue goes idle. At most
// one step runs per batch of events, never inside another step. ProcessMessages runs no idle step.
#pragma once

#include "platform/qt/QtExport.h"
#include "platform/ui/UIService.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <functional>
#include <memory>

class QCoreApplication;
class QMessageBox;
class QWidget;
class TControl;
class TCustomForm;

// The picture of an image index of the application's image list, for the toasts. Until a provider is installed
// (the data module's image lists), and for an index the provider gives no picture for, a standard style icon
// stands in, chosen by the index's range. Installing nullptr goes back to the style icons.
using TQtIconProvider = std::function<QIcon(int imageIndex)>;
CORVAN_QT_API void SetQtIconProvider(TQtIconProvider provider);
// The icon of an image index (a null icon for an index below 0).
CORVAN_QT_API QIcon QtIconOfImageIndex(int imageIndex);

// The program's Qt application object (a widgets application), made once: programs that may not include the
// toolkit's widget headers (the client shell) make it here. The caller keeps it until the program ends.
CORVAN_QT_API QCoreApplication *CreateQtApplication(int &argc, char **argv);

class CORVAN_QT_API TQtUIService : public TUIService {
public:
    TQtUIService();
    ~TQtUIService() override;

    TModalResult MessageBox(const TMessageBoxRequest &request) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool OpenFileDialog(TFileDialogRequest &request) override;
    bool SaveFileDialog(TFileDialogRequest &request) override;
    bool ColorDialog(TColor &color) override;
    TModalResult RunModal(TCustomForm *form) override;
    void FormShown(TCustomForm *form) override;
    void FormHidden(TCustomForm *form) override;
    void FormDestroying(TCustomForm *form) override;
    void FormToFront(TCustomForm *form) override;
    void SetMDIAreaRedraw(TCustomForm *mdiForm, bool on) override;
    int ShowToast(const TToastRequest &request) override;
    void CloseToast(int handle) override;
    void PopupMenu(TPopupMenu *menu, int x, int y) override;
    void CursorChanged(TCursor cursor) override;
    void PlaySystemSound(const QString &alias) override;
    // Through the desktop's services (xdg-open's choice of program).
    bool OpenUrl(const QString &url) override;
    // The width of the text drawn in the font, from the font metrics of the font a control's window gets.
    int TextWidth(const QString &text, const TFont &font) override;
    TTreeNode *TreeNodeAt(TTreeView *tree, int X, int Y) override;
    // The notification-area icon (QSystemTrayIcon, when the desktop has a notification area) and the balloon
    // (a tool tip at the point, hidden after its time).
    bool ShowTrayIcon(const QString &tip, std::function<void(TTrayMouse event, int x, int y)> onMouse) override;
    void HideTrayIcon() override;
    void ShowBalloonHint(const QString &title, const QString &text, int x, int y, int hideAfterMs) override;
    void HideBalloonHint() override;

    // The window shown for a form (nullptr when it has none), the widget of a control of a shown form, the
    // window of a shown toast (a label; its picture, when it has one, is its child label "toastIcon").
    static QWidget *WindowOf(const TCustomForm *form);
    static QWidget *WidgetOf(const TControl *control);
    QWidget *ToastWidget(int handle) const;
    // A picture of the form's window as it is drawn now (a null image for a form that is not shown).
    static QImage Grab(const TCustomForm *form);
    // A message box whose text would be taller than three fifths of the screen shows it in a scrolling area of
    // that height, so that its buttons stay on the screen (a report of hundreds of lines).
    static void ScrollLongMessage(QMessageBox &box);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
