// The reconnection dialog: when the link to the application server is lost, TfReconnect tries to connect again
// every five seconds without limit, logs in again silently with the session's stored credentials, registers the
// client again and lets every open screen make its server providers anew, so the user goes on with the screens
// (and their unsaved changes) that were open. TDM::TryReconnect is the only way in: it shows the dialog modally,
// or, while it is open, brings it to the front and starts the attempts over.
//
// Every step of an attempt is bounded: connecting by the connection's time-out, the calls before the login by
// the connection's communication time-out. A status line shows while an attempt runs (pending events are
// processed), so Cancel and Escape are taken between the steps of a running attempt and end it; while the connect
// waits for the server the dialog's events run too, and Cancel gives that connect up at once.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseCommon.h"
#include "platform/ui/UiTypes.h"

class TBevel;
class TImage;
class TLabel;
class TRichEdit;
class TTimer;

class STEMWERK_API TfReconnect : public TfBaseDialog {
public:
    explicit TfReconnect(TComponent *AOwner);
    void AfterConstruction() override;

    // Where the dialog stands.
    enum class TState { Attempting, Waiting, Refused, Failed, Reconnected, Cancelled };
    TState State() const { return m_state; }
    // Attempts made since the dialog was created (StartOver counts on).
    int Attempts() const { return m_attempts; }

    CORVAN_DECLARED(TLabel, Label1);
    CORVAN_DECLARED(TBevel, mxFlatBevel1);
    CORVAN_DECLARED(TBevel, mxFlatBevel2);
    CORVAN_DECLARED(TImage, Image1);
    TRichEdit *mStatus = nullptr;
    TTimer *tmrReconnect = nullptr;   // 5000 ms, off until a connect fails

    // A status line and every open screen told to let go of its providers, then an attempt.
    void StartOver();
    // One attempt; true when the client is connected and logged in again.
    bool TryReconnect();
    // sType 0: a new line (a line break first when the log holds text); 1: the current line goes on; other
    // values add nothing. The text takes the colour and, when bold, the bold style.
    void AddToStatus(const QString &sText, int sType, TColor sColor, bool sBold);

    void FormCreate(TObject *Sender) override;
    virtual void tmrReconnectTimer(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);

    // The milliseconds between two attempts (tests of the real clock shorten it).
    static int RetryInterval();
    static void SetRetryInterval(int ms);

private:
    bool attempt();
    bool cancelled() const;
    TState m_state = TState::Attempting;
    int m_attempts = 0;
    bool m_inAttempt = false;
};
