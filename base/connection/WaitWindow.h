// The busy window of a long server call and the data module's wait observer that shows it.
//
// The connection hands a call to the observer once it has waited a short while (TNetWaitSettings::BusyDelay).
// The observer shows TfWaitWindow modally: the modal loop keeps the screen's events flowing (painting, moving
// windows) while the other windows take no input, and the window's timer polls the wait until it is over, then
// closes the window. Once stopping is offered (at once before the login, after OfferStopAfter seconds later on)
// the Stop button shows; pressing it (or closing the window) stops the wait, and the call fails as a lost
// connection. A window that cannot be shown (no UI service, a refused dialog) never fails the call: the
// connection then waits it out by itself.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/net/Heartbeat.h"
#include "platform/ui/Forms.h"

class TLabel;
class TButton;
class TTimer;

class STEMWERK_API TfWaitWindow : public TForm {
public:
    TfWaitWindow(TComponent *AOwner, INetWait &wait);

    // One turn of the window: polls the wait for at most maxMs milliseconds, updates the texts, shows the Stop
    // button once stopping is offered and ends the modal loop (mrOk) once the wait is over. The timer calls it.
    void Tick(int maxMs = 0);
    // True once the wait ended (answered, failed or stopped).
    bool Over() const { return m_over; }

    TLabel *lblWhat = nullptr;
    TLabel *lblElapsed = nullptr;
    TLabel *lblStopHint = nullptr;
    TButton *btnStop = nullptr;
    TTimer *tmrPoll = nullptr;

private:
    void tmrPollTimer(TObject *Sender);
    void btnStopClick(TObject *Sender);
    void formCloseQuery(TObject *Sender, bool &CanClose);
    void stop();
    void refresh();

    INetWait &m_wait;
    bool m_over = false;
};

// Shows every long wait of the data module's connection in a TfWaitWindow.
class STEMWERK_API TDMWaitObserver : public INetWaitObserver {
public:
    void Wait(INetWait &wait) override;
    // Milliseconds between two polls of the window's timer.
    static constexpr int kPollIntervalMs = 40;
};
