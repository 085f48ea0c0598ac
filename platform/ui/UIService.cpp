/*
 * Holds the pointer to the current UI service and sends the classic dialog functions through it.
 * Those functions look the service up at each call, so a newly installed one takes effect with the
 * next dialog. The base class answers notifications and optional features with empty bodies or a
 * "not done" result, which leaves a concrete service only the dialogs and the modal run to
 * implement. Text width and tree hits are worked out from the model, without a window.
 */
#include "platform/ui/UIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

TUIService::~TUIService() = default;
void TUIService::FormShown(TCustomForm *) {}
void TUIService::FormHidden(TCustomForm *) {}
void TUIService::FormDestroying(TCustomForm *) {}
void TUIService::FormToFront(TCustomForm *) {}
void TUIService::SetMDIAreaRedraw(TCustomForm *, bool) {}
int TUIService::ShowToast(const TToastRequest &)
{
    return 0;
}
void TUIService::CloseToast(int) {}
void TUIService::PopupMenu(TPopupMenu *, int, int) {}
void TUIService::CursorChanged(TCursor) {}
void TUIService::PlaySystemSound(const QString &) {}
bool TUIService::OpenUrl(const QString &)
{
    return false;
}
bool TUIService::ShowTrayIcon(const QString &, std::function<void(TTrayMouse, int, int)>)
{
    return false;
}
void TUIService::HideTrayIcon() {}
void TUIService::ShowBalloonHint(const QString &, const QString &, int, int, int) {}
void TUIService::HideBalloonHint() {}

int TUIService::TextWidth(const QString &text, const TFont &font)
{
    // About eleven twentieths of the character height per character, as for a proportional sans-serif face.
    const int height = -font.Height();
    const int perHundred = (font.Style() & fsBold) ? 61 : 55;
    // Adding 99 rounds up to a whole pixel: 5 regular characters at height 11 give 5 * 11 * 55 =
    // 3025, so 31; in bold 3355, so 34.
    return (int(text.size()) * height * perHundred + 99) / 100;
}

TTreeNode *TUIService::TreeNodeAt(TTreeView *tree, int, int Y)
{
    // A small negative Y has to be turned away here, since the division below truncates towards
    // zero and would make it row 0.
    if (!tree || Y < 0) return nullptr;
    int row = Y / TTreeView::HeadlessRowHeight;
    for (TTreeNode *n = tree->Items()->GetFirstNode(); n;) {
        // Counts down one row per shown node. With A expanded over A1 and followed by B, row 2
        // passes A and A1, climbs back to A and returns B.
        if (row-- == 0) return n;
        // The next shown node: the first child of an expanded node, else the next sibling of it or of a parent.
        if (n->Expanded() && n->GetFirstChild()) {
            n = n->GetFirstChild();
            continue;
        }
        while (n && !n->GetNextSibling()) n = n->Parent();
        // Null once the climb has passed the top level, which ends the loop: the point lies below
        // the last node.
        n = n ? n->GetNextSibling() : nullptr;
    }
    return nullptr;
}

namespace {

// No user to ask: every question is refused loudly.
class THeadlessUIService : public TUIService {
public:
    // Marked noreturn because the overrides below have results to return but end in this throw.
    [[noreturn]] static void refuse(const QString &what)
    {
        throw EUIServiceError(QStringLiteral("No UI service is installed to show %1").arg(what));
    }
    TModalResult MessageBox(const TMessageBoxRequest &r) override
    {
        refuse(QStringLiteral("the message \"%1\"").arg(r.Text));
    }
    bool InputQuery(const QString &, const QString &prompt, QString &) override
    {
        refuse(QStringLiteral("the question \"%1\"").arg(prompt));
    }
    bool OpenFileDialog(TFileDialogRequest &) override { refuse(QStringLiteral("an open dialog")); }
    bool SaveFileDialog(TFileDialogRequest &) override { refuse(QStringLiteral("a save dialog")); }
    bool ColorDialog(TColor &) override { refuse(QStringLiteral("a colour dialog")); }
    TModalResult RunModal(TCustomForm *form) override
    {
        refuse(QStringLiteral("the modal form %1").arg(form->ClassName()));
    }
};

// Returns a reference, so SetUIService can assign through it.
TUIService *&installed()
{
    static TUIService *s = nullptr;
    return s;
}

TUIService *headless()
{
    // Never deleted, so it can still be called while other static objects are being destroyed.
    static THeadlessUIService *h = new THeadlessUIService;
    return h;
}

}   // namespace

TUIService *UIService()
{
    TUIService *s = installed();
    return s ? s : headless();
}

TUIService *SetUIService(TUIService *service)
{
    // Read through UIService(), so the first installation returns the headless default instead of
    // null, and the result can be handed back later to restore it.
    TUIService *old = UIService();
    installed() = service;
    return old;
}

TModalResult MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    TMessageBoxRequest r;
    r.Text = msg;
    r.DlgType = type;
    r.Buttons = buttons;
    r.HelpCtx = helpCtx;
    return UIService()->MessageBox(r);
}

TModalResult MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                        TMsgDlgBtn defaultButton)
{
    TMessageBoxRequest r;
    r.Text = msg;
    r.DlgType = type;
    r.Buttons = buttons;
    r.HelpCtx = helpCtx;
    r.DefaultButton = defaultButton;
    // Without this flag the service would ignore DefaultButton, as it does for the overload above.
    r.UseDefault = true;
    return UIService()->MessageBox(r);
}

void ShowMessage(const QString &msg)
{
    TMessageBoxRequest r;
    r.Caption = Application()->Title();
    r.Text = msg;
    r.DlgType = mtCustom;
    r.Buttons = mbOKOnly;
    UIService()->MessageBox(r);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return UIService()->InputQuery(caption, prompt, value);
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    // The service writes into a copy, so a cancelled question gives the default even if the text
    // was edited. The caller can't tell that from a confirmed default.
    QString v = defaultValue;
    return UIService()->InputQuery(caption, prompt, v) ? v : defaultValue;
}
