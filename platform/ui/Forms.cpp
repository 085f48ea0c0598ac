/*
 * Runs the life of forms and the application state around them: showing, closing, modal loops,
 * keyboard focus, activation and deferred work. Event handlers may free a form or move the focus,
 * so many methods hold a TWeak and look again after calling out, while TDispatchGuard makes a free
 * asked for meanwhile wait. Release only queues a form; ProcessDeferred frees it later. The screen
 * keeps its z-order front first and activates the next visible form when the active one hides or
 * goes. Exceptions from many handlers end in HandleException, which must be called from inside a
 * catch block.
 */
#include "platform/ui/Forms.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UIService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

namespace {
// The control and its containers up to the form are visible and enabled.
bool focusable(const TWinControl *c, const TCustomForm *form)
{
    // The form's own state is not looked at, so a control can be made active while its form is
    // still hidden.
    for (const TControl *p = c; p && p != form; p = p->Parent())
        if (!p->Visible() || !p->Enabled()) return false;
    return true;
}

// The control and its containers below the form that do not hold other, innermost first.
QList<TWeak<TWinControl>> chainBelow(TWinControl *c, const TCustomForm *form, const TControl *other)
{
    QList<TWeak<TWinControl>> out;
    for (TWinControl *x = c; x && x != form; x = x->Parent()) {
        // With an edit in panel A inside panel B, and other elsewhere in B, the result is the edit
        // and A. A null other takes the chain all the way up to the form.
        if (other && x->ContainsControl(other)) break;
        out.append(x);
    }
    return out;
}

void enterChain(const QList<TWeak<TWinControl>> &chain)
{
    // Walks the innermost-first list backwards, so containers are entered before the controls
    // inside them. An entry freed by an earlier handler is skipped.
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        if (TWinControl *x = it->get()) {
            TDispatchGuard g(x);
            x->DoEnter();
        }
    }
}
}   // namespace

// --- TCustomForm ---

TCustomForm::TCustomForm(TComponent *AOwner) : TWinControl(AOwner)
{
    // A form starts hidden. The qualified call passes by this class's SetVisible, with its OnHide
    // event and UI service calls.
    TControl::SetVisible(false);
    Screen()->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    if (!m_destroyed) {
        // Deleted without Free(): the descendant's parts are gone, so its OnDestroy cannot run any more.
        m_destroyed = true;
        UIService()->FormDestroying(this);
    }
    Screen()->RemoveForm(this);
    if (Application()->MainForm() == this) Application()->SetMainForm(nullptr);
    // Cleared before the components are destroyed, so the form does not keep pointing at a control
    // that is going.
    m_activeControl = nullptr;
    DestroyComponents();
}

void TCustomForm::AfterConstruction()
{
    // OnCreate runs once, however often this is called. If it throws, the exception is reported
    // and the form still counts as constructed.
    if (m_created) return;
    m_created = true;
    SetComponentState(csConstructed, true);
    TDispatchGuard g(this);
    try {
        OnCreate(this);
    } catch (...) {
        Application()->HandleException(this);
    }
}

void TCustomForm::BeforeDestruction()
{
    if (m_destroyed) return;
    // Set before any handler runs: it makes OnDestroy run once, stops Close and Release from
    // starting again, and tells the destructor that FormDestroying has been taken care of.
    m_destroyed = true;
    if (Visible()) {
        // Hides through the base class, so no OnHide is raised here; the service and the screen
        // are told directly.
        TControl::SetVisible(false);
        UIService()->FormHidden(this);
        Screen()->FormHidden(this);
    }
    try {
        OnDestroy(this);
    } catch (...) {
        Application()->HandleException(this);
    }
    UIService()->FormDestroying(this);
}

void TCustomForm::SetParent(TWinControl *parent)
{
    TWinControl::SetParent(parent);
}

void TCustomForm::SetVisible(bool v)
{
    if (v == Visible()) return;
    // A form made on the stack or by a plain new is built here at the latest: it never shows without its controls.
    if (v && !Constructed()) Construct();
    // Checked again because building the form may itself have changed its visibility.
    if (v == Visible()) return;
    TWeak<TCustomForm> self(this);
    TDispatchGuard g(this);
    if (v) {
        if (m_destroyed) throw EInvalidOperation(QStringLiteral("Cannot show a form that is being destroyed"));
        TControl::SetVisible(true);
        OnShow(this);
        // OnShow may have freed or hidden the form; then there is nothing left to activate.
        if (!self || !Visible()) return;
        // A modal form is left out here because ShowModal hands it to RunModal instead.
        if (!m_modal) UIService()->FormShown(this);
        Screen()->Activate(this);
        if (!self || !Visible()) return;
        // The control named while the form was hidden is entered now; one that can no longer take the focus
        // gives way to the first control in tab order.
        if (m_activeControl && !focusable(m_activeControl, this)) {
            m_activeControl->NotifyChanged(pcFocus);
            m_activeControl = nullptr;
        }
        if (!m_activeControl) {
            if (TWinControl *first = FindNextControl(nullptr, true, true, false)) SetActiveControl(first);
        } else if (!m_activeEntered) {
            // Set before the handlers run, since they may move the focus, and SetActiveControl
            // raises exit events only for a control that was entered.
            m_activeEntered = true;
            enterChain(chainBelow(m_activeControl, this, nullptr));
        }
    } else {
        OnHide(this);
        if (!self) return;
        TControl::SetVisible(false);
        if (!m_modal) UIService()->FormHidden(this);
        Screen()->FormHidden(this);
    }
}

bool TCustomForm::CloseQuery()
{
    TDispatchGuard g(this);
    if (m_formStyle == fsMDIForm) {
        // The first child that refuses ends the query, and the form's own OnCloseQuery is then not
        // asked.
        for (int i = 0; i < MDIChildCount(); ++i)
            if (!MDIChildren(i)->CloseQuery()) return false;
    }
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction &action)
{
    TDispatchGuard g(this);
    OnClose(this, action);
}

void TCustomForm::Close()
{
    // m_closing stops a handler that calls Close again from starting a second round of questions.
    if (m_closing || m_released || m_destroyed) return;
    if (m_modal) {
        // A modal form only gets a result here. ModalLoopStep notices it and asks the close
        // questions through CloseModal.
        SetModalResult(mrCancel);
        return;
    }
    TWeak<TCustomForm> self(this);
    m_closing = true;
    // Clears m_closing on each way out, exceptions included. The weak reference matters because a
    // close handler may have freed the form.
    struct Reset {
        TWeak<TCustomForm> form;
        ~Reset()
        {
            if (TCustomForm *f = form.get()) f->m_closing = false;
        }
    } reset{self};
    if (!CloseQuery() || !self) return;
    TCloseAction action = m_formStyle == fsMDIChild ? caMinimize : caHide;
    DoClose(action);
    if (!self || action == caNone) return;
    // Closing the main form ends the application whatever the action is, except caNone, which has
    // already returned.
    if (Application()->MainForm() == this) {
        Application()->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TCustomForm::Release()
{
    if (m_destroyed) return;
    // From here until the queued free, Close and SetZOrder do nothing for this form.
    m_released = true;
    Application()->QueueFree(this);
}

void TCustomForm::SetModalResult(TModalResult r)
{
    m_modalResult = r;
    Changed(pcModal);
}

TModalResult TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || m_modal || m_destroyed)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    TWeak<TCustomForm> self(this);
    TModalResult result = mrNone;
    {
        TDispatchGuard g(this);                                // a free asked for during the loop waits for it to end
        TWeak<TCustomForm> previous(Screen()->ActiveForm());   // it may go away during the loop
        m_modal = true;
        // Cleared before showing, because a result left from an earlier run would end the new loop
        // at its first step. A handler run by Show may already set a new one.
        m_modalResult = mrNone;
        try {
            Show();
            if (self && Visible()) result = UIService()->RunModal(this);
        } catch (...) {
            if (self) {
                m_modal = false;
                // The failure path hides the form without OnHide, so no further handler runs while
                // the exception is on its way out.
                if (Visible()) {
                    TControl::SetVisible(false);
                    Screen()->FormHidden(this);
                }
            }
            throw;
        }
        if (self) {
            // The field is read again after the loop, so it overrides what RunModal returned. If
            // the form was freed meanwhile, RunModal's value stands.
            result = m_modalResult;
            m_modal = false;
            Changed(pcModal);
            // m_modal is already false, so hiding takes the non-modal path in SetVisible and the
            // UI service is told.
            if (Visible()) Hide();
            TCustomForm *back = previous.get();
            if (back && back != this && Screen()->ActiveForm() != back && back->Visible()) Screen()->Activate(back);
        }
    }
    return result;
}

// True tells the loop to end. A result set by a handler first goes through CloseModal, which may
// put it back to mrNone and so keep the loop running. Once the application is terminated, the
// close questions are skipped and a missing result becomes mrCancel.
bool TCustomForm::ModalLoopStep()
{
    if (Application()->Terminated()) {
        if (m_modalResult == mrNone) m_modalResult = mrCancel;
    } else if (m_modalResult != mrNone) {
        CloseModal();
    }
    return m_modalResult != mrNone;
}

void TCustomForm::CloseModal()
{
    TWeak<TCustomForm> self(this);
    try {
        // Starting from caNone lets a refused CloseQuery and an OnClose that answers caNone share
        // one path: the result is reset and the form stays open.
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        if (!self) return;
        if (action == caNone)
            m_modalResult = mrNone;
        else if (action == caFree)
            Release();
    } catch (...) {
        // A handler that throws also cancels the close, so the user stays in the form after the
        // error is reported.
        if (self) m_modalResult = mrNone;
        Application()->HandleException(this);
    }
}

void TCustomForm::BringToFront()
{
    SetZOrder(true);
}

void TCustomForm::SetZOrder(bool TopMost)
{
    // A released form is going: nothing brings it forward again (a click on the tab of a closing screen).
    if (!Visible() || m_destroyed || m_released) return;
    if (TopMost) {
        TWeak<TCustomForm> self(this);
        Screen()->Activate(this);
        // Already the active form in the model: the window may still lie behind another one.
        if (self && Visible()) UIService()->FormToFront(this);
    }
}

bool TCustomForm::Active() const
{
    return Screen()->ActiveForm() == this;
}

void TCustomForm::SetActiveControl(TWinControl *c)
{
    if (c == m_activeControl) return;
    // Null is allowed and clears the focus. Otherwise the control must belong to this form and
    // must not be the form itself.
    if (c && (c == this || GetParentForm(c) != this)) throw EInvalidOperation(QStringLiteral("Invalid control"));
    if (c && !focusable(c, this))
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    TWeak<TWinControl> newOne(c);
    TWinControl *old = m_activeControl;
    TWeak<TWinControl> weakOld(old);
    if (old && Visible() && m_activeEntered) {
        // Leaving: the control, then its containers that do not hold the new one. A raise keeps the focus.
        for (const auto &w : chainBelow(old, this, c)) {
            if (TWinControl *x = w.get()) {
                TDispatchGuard g(x);
                x->DoExit();
            }
            // If the old control was freed and m_activeControl cleared on the way, both sides are
            // null and the change goes on.
            if (m_activeControl != weakOld.get()) return;   // an OnExit moved the focus itself
        }
    }
    if (c && !newOne) return;
    m_activeControl = c;
    // Stays false while the form is hidden: the control is then only named, and SetVisible enters
    // it later.
    m_activeEntered = false;
    if (TWinControl *o = weakOld.get()) o->NotifyChanged(pcFocus);
    if (c) {
        c->NotifyChanged(pcFocus);
        if (Visible()) {
            m_activeEntered = true;
            enterChain(chainBelow(c, this, weakOld.get()));
        }
    }
}

// Clears the active control when c is that control or one of its containers. No exit events are
// raised, and no other control is chosen.
void TCustomForm::FocusLost(TControl *c)
{
    if (!m_activeControl || !c) return;
    for (TControl *p = m_activeControl; p; p = p->Parent())
        if (p == c) {
            m_activeControl = nullptr;
            m_activeEntered = false;
            return;
        }
}

void TCustomForm::SetFormStyle(TFormStyle s)
{
    if (m_formStyle == s) return;
    m_formStyle = s;
    Changed(pcState);
}

void TCustomForm::SetWindowState(TWindowState s)
{
    if (m_windowState == s) return;
    m_windowState = s;
    Changed(pcWindowState);
}

void TCustomForm::SetMenu(TMainMenu *m)
{
    // The old menu's notification is dropped before the pointer changes. The new one lets
    // Notification clear m_menu when the menu is removed.
    if (m_menu) m_menu->RemoveFreeNotification(this);
    m_menu = m;
    if (m) m->FreeNotification(this);
    Changed(pcState);
}

void TCustomForm::Notification(TComponent *component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == m_menu) m_menu = nullptr;
}

// Offers the key in a fixed order: OnShortCut, the main menu, the popup menus from the active
// control upwards, the form's action lists, then the main form for an MDI child. The first taker
// ends the search. A form found freed on the way counts as handled, so the key goes no further.
bool TCustomForm::IsShortCut(Word key, TShiftState shift)
{
    TWeak<TCustomForm> self(this);
    bool handled = false;
    OnShortCut(key, shift, handled);
    if (handled || !self) return true;
    if (m_menu && m_menu->IsShortCut(key, shift)) return true;
    for (TControl *c = m_activeControl; c && self; c = c->Parent())
        if (c->PopupMenu() && c->PopupMenu()->IsShortCut(key, shift)) return true;
    if (!self) return true;
    // Collected as weak references first, because a shortcut may run code that changes the form's
    // components.
    QList<TWeak<TActionList>> lists;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto l = dynamic_cast<TActionList *>(Components(i))) lists.append(l);
    for (const auto &l : lists)
        if (l && l->IsShortCut(key, shift)) return true;
    if (self && m_formStyle == fsMDIChild) {
        TCustomForm *main = Application()->MainForm();
        if (main && main != this && main->Enabled() && main->IsShortCut(key, shift)) return true;
    }
    return false;
}

int TCustomForm::MDIChildCount() const
{
    if (m_formStyle != fsMDIForm) return 0;
    int n = 0;
    for (TCustomForm *f : Screen()->ZOrder())
        if (f->FormStyle() == fsMDIChild && f->Visible()) ++n;
    return n;
}

TCustomForm *TCustomForm::MDIChildren(int index) const
{
    if (m_formStyle != fsMDIForm) return nullptr;
    // The index counts down only on visible MDI children, as the tests before it must pass first.
    // With children B and A in z-order, index 1 passes B, drops to 0 and returns A.
    for (TCustomForm *f : Screen()->ZOrder())
        if (f->FormStyle() == fsMDIChild && f->Visible() && index-- == 0) return f;
    return nullptr;
}

TCustomForm *TCustomForm::ActiveMDIChild() const
{
    // The z-order runs front first, so child 0 is the frontmost visible one; null if there is
    // none.
    return MDIChildren(0);
}

void TCustomForm::DoActivate()
{
    TDispatchGuard g(this);
    try {
        OnActivate(this);
    } catch (...) {
        Application()->HandleException(this);
    }
}

void TCustomForm::DoDeactivate()
{
    TDispatchGuard g(this);
    try {
        OnDeactivate(this);
    } catch (...) {
        Application()->HandleException(this);
    }
}

// --- TScreen ---

TWinControl *TScreen::ActiveControl() const
{
    return m_activeForm ? m_activeForm->ActiveControl() : nullptr;
}

void TScreen::SetCursor(TCursor c)
{
    if (c == m_cursor) return;
    m_cursor = c;
    UIService()->CursorChanged(c);
}

void TScreen::SetPixelsPerInch(int ppi)
{
    if (ppi > 0) m_pixelsPerInch = ppi;
}

void TScreen::SetMetrics(int width, int height, const TRect &workArea)
{
    if (width < 1 || height < 1) return;
    m_width = width;
    m_height = height;
    // An empty work area falls back to the full screen: 1920 by 1080 with a zero-width area gives
    // the rectangle 0, 0, 1920, 1080.
    m_workArea = workArea.Width() > 0 && workArea.Height() > 0 ? workArea : TRect{0, 0, width, height};
}

void TScreen::AddForm(TCustomForm *f)
{
    m_forms.append(f);
}

void TScreen::RemoveForm(TCustomForm *f)
{
    m_forms.removeOne(f);
    m_zOrder.removeOne(f);
    if (m_activeForm == f) {
        // Cleared before Activate, so the form being removed is not seen as the old one and gets
        // no DoDeactivate in the middle of its destruction.
        m_activeForm = nullptr;
        for (TCustomForm *o : std::as_const(m_zOrder))
            if (o->Visible()) {
                // Activate reorders m_zOrder, the list being walked here, so the loop must be left
                // right after it.
                Activate(o);
                break;
            }
    }
}

void TScreen::Activate(TCustomForm *f)
{
    if (!f) return;
    m_zOrder.removeOne(f);
    m_zOrder.prepend(f);
    if (m_activeForm == f) return;
    TCustomForm *old = m_activeForm;
    // Switched before the handlers run, so OnDeactivate already sees the new form as the active
    // one.
    m_activeForm = f;
    TWeak<TCustomForm> weakNew(f);
    if (f->Visible()) UIService()->FormToFront(f);
    if (old) old->DoDeactivate();
    // The old form's handler may have freed f or activated another form; f is then not told that
    // it is active.
    if (weakNew && m_activeForm == f) f->DoActivate();
}

void TScreen::FormHidden(TCustomForm *f)
{
    if (m_activeForm != f) return;
    m_activeForm = nullptr;
    f->DoDeactivate();
    // OnDeactivate may have activated a form itself, and that choice is kept.
    if (m_activeForm) return;
    for (TCustomForm *o : std::as_const(m_zOrder))
        if (o != f && o->Visible()) {
            Activate(o);
            break;
        }
}

// --- TApplication ---

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

QString TApplication::ExeName() const
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void TApplication::wake()
{
    // An installed wake-up function replaces the posted Qt call entirely.
    if (m_wakeUp) {
        m_wakeUp();
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return;
    {
        std::lock_guard<std::mutex> l(m_lock);
        // One posted call serves whatever is queued before it runs: three Queue calls in a row
        // post once. ProcessDeferred clears the flag under the same lock as it takes the queue, so
        // later work posts again.
        if (m_wakePosted) return;
        m_wakePosted = true;
    }
    // A posted call runs right after the event being handled, in whichever loop (the main or a modal one) runs.
    QMetaObject::invokeMethod(
        app, [] { Application()->ProcessDeferred(); }, Qt::QueuedConnection);
}

void TApplication::Queue(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_queue.append(std::move(work));
    }
    // Called after the lock is released, because wake may take m_lock itself and a std::mutex
    // cannot be locked twice by one thread.
    wake();
}

void TApplication::QueueFree(TComponent *c)
{
    if (!c) return;
    {
        std::lock_guard<std::mutex> l(m_lock);
        // A component already waiting is not added again, so repeated Release calls queue one
        // free.
        for (const auto &w : std::as_const(m_frees))
            if (w.get() == c) return;
        m_frees.append(TWeak<TComponent>(c));
    }
    wake();
}

int TApplication::PendingCount() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return int(m_queue.size() + m_frees.size());
}

void TApplication::ProcessMessages()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    ProcessDeferred();
}

void TApplication::ProcessDeferred()
{
    // Work queued by the items below is picked up in the next round. The limit of 1000 rounds
    // keeps work that always queues more from holding the caller forever.
    for (int round = 0; round < 1000; ++round) {
        QList<std::function<void()>> work;
        QList<TWeak<TComponent>> frees;
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_wakePosted = false;
            // Both lists are taken under the lock but run outside it, so the work may call Queue
            // or QueueFree itself. Within a round, work runs before frees.
            work.swap(m_queue);
            frees.swap(m_frees);
        }
        if (work.isEmpty() && frees.isEmpty()) break;
        for (auto &w : work) {
            try {
                w();
            } catch (...) {
                HandleException(this);
            }
        }
        for (auto &f : frees) {
            // A component destroyed since it was queued gives null here and is skipped.
            if (TComponent *c = f.get()) {
                try {
                    c->Free();
                } catch (...) {
                    HandleException(this);
                }
            }
        }
    }
}

void TApplication::UpdateActions()
{
    // Gathered before any update runs, because an update may free a list or change the z-order
    // being walked.
    QList<TWeak<TActionList>> lists;
    for (TCustomForm *f : m_screen.ZOrder()) {
        if (!f->Visible()) continue;
        for (int i = 0; i < f->ComponentCount(); ++i)
            if (auto l = dynamic_cast<TActionList *>(f->Components(i))) lists.append(l);
    }
    for (const auto &l : lists)
        if (l) l->UpdateActions();
    OnIdle(this);
}

void TApplication::HandleException(TObject *Sender)
{
    std::exception_ptr p = std::current_exception();
    // Without an exception being handled there is nothing to report, so a call from outside a
    // catch block does nothing.
    if (!p) return;
    try {
        std::rethrow_exception(p);
    } catch (const EAbort &) {
        // EAbort ends an operation silently: neither OnException nor a message follows.
        return;
    } catch (const std::exception &e) {
        try {
            if (OnException)
                OnException(Sender, e);
            else
                ShowException(e);
        } catch (...) {
            // The handler itself failed (no UI service, a scripted failure): nothing more can be shown.
        }
    } catch (...) {
        try {
            ShowException(Exception(QStringLiteral("Unknown error")));
        } catch (...) {}
    }
}

void TApplication::ShowException(const std::exception &e)
{
    QString msg;
    if (auto ex = dynamic_cast<const Exception *>(&e))
        msg = ex->Message();
    else
        msg = QString::fromUtf8(e.what());
    // Adds a full stop only when the last character sorts after one: "Failed" becomes "Failed.",
    // while "Failed!" or a text ending in a double quote stays as it is.
    if (!msg.isEmpty() && msg.back() > QLatin1Char('.')) msg += QLatin1Char('.');
    TMessageBoxRequest r;
    r.Caption = m_title;
    r.Text = msg;
    r.DlgType = mtError;
    r.Buttons = mbOKOnly;
    UIService()->MessageBox(r);
}

namespace {
// Deferred frees (a form released from its own handler) report their exceptions through the application.
[[maybe_unused]] const bool g_handlerInstalled = [] {
    // The lambda asks for Application() only when an exception arrives, so installing it does not
    // create the application.
    SetApplicationHandleException([](TObject *Sender) { Application()->HandleException(Sender); });
    return true;
}();
}   // namespace

TApplication *Application()
{
    static TApplication *app = new TApplication;   // lives for the whole run
    return app;
}

TScreen *Screen()
{
    return Application()->Screen();
}
