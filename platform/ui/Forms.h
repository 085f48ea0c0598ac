// Forms, the screen and the application object.
//
// TCustomForm: Show, Hide, Close (CloseQuery, OnClose with its close action: hide, minimise, free, none),
// Release (free after the current handler and message processing), ShowModal with ModalResult (the UI service
// runs the modal loop: the Qt renderer a nested event loop, tests a scripted callback; loops nest), normal or
// MDI child style, position, window state, key preview, and the events OnCreate, OnShow, OnActivate,
// OnDeactivate, OnHide, OnCloseQuery, OnClose, OnDestroy.
//
// TScreen keeps the forms, the active form and the cursor; TApplication the main form, the deferred work
// queue (safe to fill from any thread), ProcessMessages, idle action updates and HandleException (EAbort is
// silent; other exceptions go to OnException or to an error box).
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

#include <exception>
#include <functional>
#include <mutex>

class TMainMenu;
class TActionList;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

using TCloseEvent = TEvent<void(TObject *Sender, TCloseAction &Action)>;
using TCloseQueryEvent = TEvent<void(TObject *Sender, bool &CanClose)>;
using TShortCutEvent = TEvent<void(Word Key, TShiftState Shift, bool &Handled)>;

class CORVAN_UI_API TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent *AOwner);
    ~TCustomForm() override;

    void AfterConstruction() override;   // OnCreate
    void BeforeDestruction() override;   // OnDestroy

    void SetVisible(bool v) override;
    void SetParent(TWinControl *parent) override;
    // Asks the form to close (close query, close action). A form that is closing already (inside its own
    // Close) or released does nothing more: a second press of a window's close button asks nothing twice.
    void Close();
    bool CloseQuery();
    // Frees the form once the running handlers have returned: the running event loop does it right after the
    // event being handled (before it next waits); without an event loop the next ProcessMessages does.
    void Release();
    // The form was released and waits to be freed.
    bool Releasing() const { return m_released; }
    // Shows the form modally and returns its ModalResult. Raises EInvalidOperation for a form that is already
    // visible, disabled or modal.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult r);
    bool Modal() const { return m_modal; }
    // One turn of the modal loop, for the UI service: ends the loop when ModalResult is set and the close is
    // not refused (OnCloseQuery/OnClose with caNone clear ModalResult again). True when the loop is to end.
    bool ModalLoopStep();
    // Brings the form to the front and makes it the active form: SetZOrder(true).
    void BringToFront();
    // To the top: a visible form becomes the screen's active form (an MDI child also the MDI form's active child)
    // and the renderer raises and activates its window. Not to the top: the renderer's window goes behind the
    // others. The one model call for "this window in front"; a form may override it around the change.
    virtual void SetZOrder(bool TopMost);
    bool Active() const;

    TWinControl *ActiveControl() const { return m_activeControl; }
    // Moves the focus: OnExit of the old control and of its containers that do not hold the new one (an OnExit
    // may raise and keep the focus), then OnEnter of the new one's containers, outermost first, and of the
    // control. On a hidden form the control is only named; it is entered when the form shows. Raises
    // EInvalidOperation for a control of another form and for one that is hidden or disabled (itself or a
    // container).
    void SetActiveControl(TWinControl *c);
    // Internal: the focused control was hidden, disabled or destroyed.
    void FocusLost(TControl *c);
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool v) { m_keyPreview = v; }
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle s);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition p)
    {
        m_position = p;
        Changed(pcBounds);
    }
    TWindowState WindowState() const { return m_windowState; }
    void SetWindowState(TWindowState s);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle b)
    {
        m_borderStyle = b;
        Changed(pcState);
    }
    bool Scaled() const { return m_scaled; }
    void SetScaled(bool v) { m_scaled = v; }
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool v) { m_doubleBuffered = v; }
    // Translucency of a window of its own: with AlphaBlend on the renderer draws it with AlphaBlendValue (0 clear
    // to 255 opaque); off, it is opaque.
    bool AlphaBlend() const { return m_alphaBlend; }
    void SetAlphaBlend(bool v)
    {
        m_alphaBlend = v;
        Changed(pcLayout);
    }
    int AlphaBlendValue() const { return m_alphaBlendValue; }
    void SetAlphaBlendValue(int v)
    {
        m_alphaBlendValue = qBound(0, v, 255);
        Changed(pcLayout);
    }
    // A drop-down window of its own (a calendar under a date field): shown, it has the keyboard and the mouse
    // without the window manager's activation, and a press outside it deactivates it (OnDeactivate) as a switch
    // to another window does.
    bool DropDown() const { return m_dropDown; }
    void SetDropDown(bool v)
    {
        m_dropDown = v;
        Changed(pcState);
    }
    TMainMenu *Menu() const { return m_menu; }
    void SetMenu(TMainMenu *m);

    // Menus, pop-up menus of the focused control's chain and the action lists of the form.
    bool IsShortCut(Word key, TShiftState shift);

    // MDI children of an MDI form: visible fsMDIChild forms, the most recently active first.
    int MDIChildCount() const;
    TCustomForm *MDIChildren(int index) const;
    TCustomForm *ActiveMDIChild() const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TNotifyEvent OnDestroy;
    TShortCutEvent OnShortCut;

    // Internal: activation bookkeeping of TScreen.
    void DoActivate();
    void DoDeactivate();

protected:
    void Notification(TComponent *component, TOperation operation) override;
    void DoClose(TCloseAction &action);
    void CloseModal();

private:
    TWinControl *m_activeControl = nullptr;
    TMainMenu *m_menu = nullptr;
    TModalResult m_modalResult = mrNone;
    bool m_modal = false;
    bool m_keyPreview = false;
    bool m_scaled = true;
    bool m_doubleBuffered = false;
    bool m_created = false;
    bool m_destroyed = false;
    bool m_inShow = false;
    bool m_closing = false;         // inside Close()
    bool m_released = false;        // Release() asked for the free
    bool m_activeEntered = false;   // the OnEnter chain of m_activeControl has run
    TFormStyle m_formStyle = fsNormal;
    bool m_alphaBlend = false;
    bool m_dropDown = false;
    int m_alphaBlendValue = 255;
    TPosition m_position = poDefaultPosOnly;
    TWindowState m_windowState = wsNormal;
    TBorderStyle m_borderStyle = bsSizeable;
};

class CORVAN_UI_API TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

class CORVAN_UI_API TScreen {
public:
    int FormCount() const { return int(m_forms.size()); }
    TCustomForm *Forms(int index) const { return m_forms.value(index); }
    TCustomForm *ActiveForm() const { return m_activeForm; }
    TWinControl *ActiveControl() const;
    TCursor Cursor() const { return m_cursor; }
    // Tells the UI service, which shows the cursor.
    void SetCursor(TCursor c);
    // Logical dots per inch of the screen: 96 until the renderer reads the real screen when it starts.
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void SetPixelsPerInch(int ppi);   // values below 1 are ignored
    // Size of the primary screen and its work area (without the task bar), in pixels. The renderer sets them
    // from the real screen when it starts; headless they are 1920 x 1080 with the whole screen as work area.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TRect WorkAreaRect() const { return m_workArea; }
    int WorkAreaLeft() const { return m_workArea.Left; }
    int WorkAreaTop() const { return m_workArea.Top; }
    int WorkAreaWidth() const { return m_workArea.Width(); }
    int WorkAreaHeight() const { return m_workArea.Height(); }
    // Sizes below 1 are ignored; an empty work area stands for the whole screen.
    void SetMetrics(int width, int height, const TRect &workArea);

    // Internal.
    void AddForm(TCustomForm *f);
    void RemoveForm(TCustomForm *f);
    // Makes f the active form (first in the z-order) and tells the UI service (FormToFront), so the window in
    // front and the model's active form never differ, whoever changed it.
    void Activate(TCustomForm *f);
    void FormHidden(TCustomForm *f);
    QList<TCustomForm *> ZOrder() const { return m_zOrder; }

private:
    QList<TCustomForm *> m_forms;    // creation order
    QList<TCustomForm *> m_zOrder;   // most recently active first
    TCustomForm *m_activeForm = nullptr;
    TCursor m_cursor = crDefault;
    int m_pixelsPerInch = 96;
    int m_width = 1920;
    int m_height = 1080;
    TRect m_workArea{0, 0, 1920, 1080};
};

using TExceptionEvent = TEvent<void(TObject *Sender, const std::exception &E)>;

class CORVAN_UI_API TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    TCustomForm *MainForm() const { return m_mainForm; }
    void SetMainForm(TCustomForm *f) { m_mainForm = f; }
    // Creates a form owned by the application; the first form created becomes the main form.
    template <class T> T *CreateForm()
    {
        T *f = new T(this);
        if (!m_mainForm) m_mainForm = f;
        f->Construct();
        return f;
    }
    QString Title() const { return m_title; }
    void SetTitle(const QString &t) { m_title = t; }
    QString ExeName() const;

    bool Terminated() const { return m_terminated; }
    void Terminate() { m_terminated = true; }
    // Starts a new run after Terminate (the shell's change of session, tests).
    void ClearTerminated() { m_terminated = false; }
    int ExitCode() const { return m_exitCode; }
    void SetExitCode(int c) { m_exitCode = c; }

    // Lets Qt process its events (when there is a Qt application object), then runs queued work and deferred
    // frees. Safe to call from a handler. As the classic call, it runs no idle step: action updates come from
    // UpdateActions, which the event loop's idle time calls.
    void ProcessMessages();
    // Runs the queued work and the deferred frees (and what they queue in turn), without processing events.
    void ProcessDeferred();
    // Queues work for the UI thread; callable from any thread. It runs in the next ProcessMessages, or as soon
    // as the running event loop gets to it.
    void Queue(std::function<void()> work);
    // Frees a component after the running event (Release of forms): the event loop, woken as by Queue, runs the
    // free before it next waits; a component whose handler still runs is freed when the handler returns.
    void QueueFree(TComponent *c);
    int PendingCount() const;
    // Updates the actions of the visible forms (OnUpdate) as the idle step does.
    void UpdateActions();
    // Installs the function that wakes the real event loop after Queue and QueueFree (by default one posted call
    // of ProcessDeferred on Qt's application object, when there is one).
    void SetWakeUp(std::function<void()> wake) { m_wakeUp = std::move(wake); }

    // Call inside a catch block: EAbort is dropped silently; other exceptions go to OnException or are shown
    // in an error box through the UI service.
    void HandleException(TObject *Sender);
    void ShowException(const std::exception &e);
    TExceptionEvent OnException;
    TNotifyEvent OnIdle;

    TScreen *Screen() { return &m_screen; }

private:
    TCustomForm *m_mainForm = nullptr;
    QString m_title;
    bool m_terminated = false;
    int m_exitCode = 0;
    mutable std::mutex m_lock;
    QList<std::function<void()>> m_queue;
    QList<TWeak<TComponent>> m_frees;
    std::function<void()> m_wakeUp;
    bool m_wakePosted = false;   // a deferred run is posted and has not started yet
    void wake();
    TScreen m_screen;
};

// The one application object of the process.
CORVAN_UI_API TApplication *Application();
CORVAN_UI_API TScreen *Screen();
