// The client's automation object: the application server's calls into a running client. They arrive as commands
// on the callback channel the client keeps open (docs/protocol.md 6.2) with the arguments of the classic calls:
//   WakeUpClient()                          answers, nothing else
//   NotifyClient(Msg text, InitParam int)   a server message in the message window, as a pushed message
//   Disconnect()                            the client ends
//   ManageeShopOrders(vCount int, Orders text)   the e-shop orders panel gets the count (a text is no list)
// A command comes on the channel's listener thread: its arguments are checked there (a wrong one is refused with
// a message naming the command and what was expected, which goes back to the server and into the error log) and
// its effect is queued to the UI thread. The server learns where the client takes its commands through
// UpdateClientInterface (InterfaceValue).
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QCborArray>
#include <QtCore/QCborValue>
#include <functional>
#include <memory>

class TfMain;

class TCorvanClientIntf : public TComponent {
public:
    explicit TCorvanClientIntf(TComponent *AOwner);
    ~TCorvanClientIntf() override;

    // The commands' effects, on the UI thread.
    void WakeUpClient();
    void NotifyClient(const QString &Msg, int InitParam);
    void Disconnect();
    void ManageeShopOrders(int vCount, const QString &Orders);

    // A command as the channel hands it (any thread): true once its effect is queued; raises for an unknown command
    // or wrong arguments.
    QCborValue Execute(const QString &Command, const QCborArray &Params);
    // This object takes the channel's commands (until it is destroyed).
    void Install();
    // What the client hands to the server as its interface: the channel that carries the commands.
    static Variant InterfaceValue();
    // Ends the client (by default the data module's quit request, as the server's "$Close").
    std::function<void()> OnQuit;

    // The same for the object Target points at (cleared when it is destroyed).
    static QCborValue Dispatch(const std::shared_ptr<TCorvanClientIntf *> &Target, const QString &Command,
                               const QCborArray &Params);

private:
    std::shared_ptr<TCorvanClientIntf *> m_target;
    bool m_installed = false;
};

// The automation object of a main window: made, installed as the channel's command handler and kept in the
// window's FClientInterface.
void InstallServerCommands(TfMain &Main);
