/*
 * Turns a blocked server call into a modal window and the call's outcome into a modal result.
 * Timer ticks go through Tick, which polls the wait with no delay and then either refreshes the
 * texts or ends the modal loop. The Stop button and the close box share stop(), and m_over keeps
 * later ticks from polling a finished wait. The window borrows the wait by reference, so the wait
 * must outlive it; the observer creates, shows and frees the form within one call.
 */
#include "base/connection/WaitWindow.h"

#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"

namespace {

// The method or provider operation as the user reads it: without the server class prefix.
QString shortName(const QString &what)
{
    // "TrdmCorvan.GetSessionId" is shown as "GetSessionId"; text without the prefix stays as it
    // is.
    const QString prefix = QStringLiteral("TrdmCorvan.");
    return what.startsWith(prefix) ? what.mid(prefix.size()) : what;
}

}   // namespace

TfWaitWindow::TfWaitWindow(TComponent *AOwner, INetWait &wait) : TForm(AOwner), m_wait(wait)
{
    SetName(QStringLiteral("fWaitWindow"));
    SetCaption(QStringLiteral("Изчакване на сървъра"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 420, 170);

    lblWhat = new TLabel(this);
    lblWhat->SetName(QStringLiteral("lblWhat"));
    lblWhat->SetParent(this);
    lblWhat->SetBounds(16, 16, 388, 20);
    lblWhat->SetCaption(m_wait.Bounded()
                            ? QStringLiteral("Свързване със сървъра (%1)...").arg(shortName(m_wait.What()))
                            : QStringLiteral("Сървърът обработва заявката (%1)...").arg(shortName(m_wait.What())));

    lblElapsed = new TLabel(this);
    lblElapsed->SetName(QStringLiteral("lblElapsed"));
    lblElapsed->SetParent(this);
    lblElapsed->SetBounds(16, 44, 388, 20);

    lblStopHint = new TLabel(this);
    lblStopHint->SetName(QStringLiteral("lblStopHint"));
    lblStopHint->SetParent(this);
    lblStopHint->SetBounds(16, 72, 388, 40);
    lblStopHint->SetWordWrap(true);
    lblStopHint->SetCaption(QStringLiteral("Сървърът все още работи и може да завърши операцията. Ако спрете "
                                           "изчакването, връзката се прекъсва и резултатът няма да бъде показан."));
    lblStopHint->SetVisible(false);

    btnStop = new TButton(this);
    btnStop->SetName(QStringLiteral("btnStop"));
    btnStop->SetParent(this);
    btnStop->SetBounds(264, 124, 140, 28);
    btnStop->SetCaption(m_wait.Bounded() ? QStringLiteral("Отказ") : QStringLiteral("Спри изчакването"));
    btnStop->SetCancel(true);
    btnStop->OnClick = TNotifyEvent(this, &TfWaitWindow::btnStopClick);
    btnStop->SetVisible(false);

    tmrPoll = new TTimer(this);
    tmrPoll->SetName(QStringLiteral("tmrPoll"));
    tmrPoll->SetInterval(TDMWaitObserver::kPollIntervalMs);
    tmrPoll->OnTimer = TNotifyEvent(this, &TfWaitWindow::tmrPollTimer);

    OnCloseQuery = TCloseQueryEvent(this, &TfWaitWindow::formCloseQuery);
    // Runs last because it needs the labels and the button; if stopping is offered already, Stop
    // is visible from the start.
    refresh();
}

void TfWaitWindow::Tick(int maxMs)
{
    if (m_over) return;
    if (!m_wait.Poll(maxMs)) {
        m_over = true;
        tmrPoll->SetEnabled(false);
        // A result that was set earlier is kept; otherwise a stopped wait gives mrAbort and any
        // other end gives mrOk.
        if (ModalResult() == mrNone) SetModalResult(m_wait.Stopped() ? mrAbort : mrOk);
        return;
    }
    refresh();
}

void TfWaitWindow::refresh()
{
    lblElapsed->SetCaption(QStringLiteral("Изминало време: %1 сек.").arg(int(m_wait.Elapsed())));
    // The visibility test makes this a single step. The hint about the server finishing its work
    // belongs to unbounded waits, not to connecting.
    if (m_wait.StopOffered() && !btnStop->Visible()) {
        btnStop->SetVisible(true);
        lblStopHint->SetVisible(!m_wait.Bounded());
    }
}

void TfWaitWindow::tmrPollTimer(TObject *)
{
    Tick(0);
}

void TfWaitWindow::stop()
{
    if (m_over) return;
    m_wait.Stop();
    m_over = true;
    tmrPoll->SetEnabled(false);
}

void TfWaitWindow::btnStopClick(TObject *)
{
    // The button also answers Escape through SetCancel, so the offer is checked here and not left
    // to its visibility.
    if (!m_wait.StopOffered()) return;
    stop();
    SetModalResult(mrAbort);
}

void TfWaitWindow::formCloseQuery(TObject *, bool &CanClose)
{
    // Closing the window is stopping the wait, which is possible only once it is offered.
    if (m_over) return;
    if (!m_wait.StopOffered()) {
        CanClose = false;
        return;
    }
    stop();
}

void TDMWaitObserver::Wait(INetWait &wait)
{
    // The form has no owner, so both the normal path and the exception path must free it.
    auto *form = new TfWaitWindow(nullptr, wait);
    form->Construct();
    try {
        form->ShowModal();
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
}
