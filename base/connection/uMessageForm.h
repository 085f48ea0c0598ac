// Messages the application server pushes to a logged-in client: the callback that receives them on the callback
// channel's listener thread, and the message window TfMessageForm that shows them (an always-on-top window whose
// text the user can mail, with the client's and the server's logs, to the address set on the server).
#pragma once

#include "base/StemwerkExport.h"
#include "platform/net/CallbackChannel.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UiTypes.h"

#include <QtCore/QCborArray>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TAction;
class TActionList;
class TAdvPanel;
class TBevel;
class TButton;
class TImage;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TRichEdit;

// Receives the pushed messages: an object whose first pair holds the text and whose second the level as text.
// A text beginning with "$" is a command: "$Close" runs onClose on the UI thread, any other is dropped. Other
// texts are queued to the UI thread with their level (QueueMessage). Answers true; false for a message it could
// not take (not an object of two pairs, a level that is not an integer).
class STEMWERK_API TMyCallback : public TChannelCallback {
public:
    TMyCallback(std::function<void(const QString &msg, int level)> queue, std::function<void()> onClose);
    QCborValue Execute(const QCborValue &Arg) override;

private:
    std::function<void(const QString &, int)> m_queue;
    std::function<void()> m_onClose;
};

// The server's automation commands come on the same channel as a map {"command": name, "params": [...]}; the
// callback hands them to the handler the shell installs, on the listener thread (it queues the work to the UI
// thread and raises for a command it refuses, which goes back to the server as the push's error). Without a
// handler a command is refused. Returns the previous handler.
using TServerCommandHandler = std::function<QCborValue(const QString &command, const QCborArray &params)>;
STEMWERK_API TServerCommandHandler SetServerCommandHandler(TServerCommandHandler handler);

// One block of the window: the heading and the message, bold, in the level's colour.
struct STEMWERK_API TServerMessageBlock {
    QString Heading;
    QString Text;
    TColor Color = clBlack;
};

// What the window's mail action hands to the mail sender.
struct STEMWERK_API TServerMessageMail {
    QString Host;
    int Port = 25;
    QString From;   // also the SMTP user name
    QString Password;
    QString To;
    QString Subject;
    QString Body;
    QStringList Attachments;
    QString ContentType;
    QString CharSet;
    bool UseTLS = true;
};
// The mail sender the window uses: by default SMTP through the shared utilities' SendMail (TLS demanded,
// certificates verified); tests install their own. Without one nothing can be sent and the user is told so.
// Returns the previous sender.
using TServerMessageMailSender = std::function<bool(const TServerMessageMail &mail, QString &error)>;
STEMWERK_API TServerMessageMailSender SetServerMessageMailSender(TServerMessageMailSender sender);

class STEMWERK_API TfMessageForm : public TForm {
public:
    explicit TfMessageForm(TComponent *AOwner);
    ~TfMessageForm() override;

    TAdvPanel *advPanelHolder = nullptr;
    TLabel *Label1 = nullptr;
    TImage *Image1 = nullptr;
    TBevel *Bevel1 = nullptr;
    TBevel *Bevel2 = nullptr;
    TButton *btnClose = nullptr;
    TButton *btnSend = nullptr;
    TRichEdit *mInfo = nullptr;
    TPopupMenu *acmInfo = nullptr;
    TMenuItem *N1 = nullptr;
    TMenuItem *N2 = nullptr;
    TMenuItem *N3 = nullptr;
    TActionList *acInfo = nullptr;
    TAction *acCut = nullptr;
    TAction *acCopy = nullptr;
    TAction *acPaste = nullptr;
    TAction *acSendEMail = nullptr;

    // Adds a block (an empty line before it when the window holds text).
    void AddMessage(const QString &heading, const QString &text, TColor color);
    const QList<TServerMessageBlock> &Blocks() const { return m_blocks; }
    // Shows the window when it is hidden (what the window's notify message does).
    void WMNotifyClient();

    void FormCreate(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void btnCloseClick(TObject *Sender);
    void EditCut(TObject *Sender);
    void EditCopy(TObject *Sender);
    void EditPaste(TObject *Sender);
    void acSendEMailExecute(TObject *Sender);
    void EMailMessageInitializeISO(QChar &VHeaderEncoding, QString &VCharSet);

    // The text the edit actions cut or copied last (the model's own clipboard).
    static QString &ClipboardText();

private:
    QList<TServerMessageBlock> m_blocks;
};

// The message window, owned by the application; none until the first message (or until the shell makes it).
extern STEMWERK_API TfMessageForm *fMessageForm;
