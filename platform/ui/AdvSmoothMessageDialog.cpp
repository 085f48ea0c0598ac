#include "platform/ui/AdvSmoothMessageDialog.h"

#include "platform/ui/UIService.h"

namespace {

// The request being shown by a dialog's Execute (toasts are shown on the UI thread only).
struct TShowing {
    const TToastRequest *Request = nullptr;
    TAdvSmoothMessageDialog *Dialog = nullptr;
};
thread_local TShowing g_showing;

class TShowingScope {
public:
    TShowingScope(const TToastRequest *r, TAdvSmoothMessageDialog *d) : m_saved(g_showing) { g_showing = {r, d}; }
    ~TShowingScope() { g_showing = m_saved; }

private:
    TShowing m_saved;
};

}   // namespace

TAdvSmoothMessageDialog::~TAdvSmoothMessageDialog()
{
    try {
        Close();
    } catch (...) {   // a service failing to close must not throw out of a destructor
    }
}

void TAdvSmoothMessageDialog::Execute()
{
    Close();
    TToastRequest r;
    r.Owner = Owner();
    r.Text = m_html;
    r.ImageIndex = m_imageIndex;
    r.IntervalMs = m_autoClose && m_timeout > 0 ? m_timeout : 0;
    TShowingScope scope(&r, this);
    m_handle = UIService()->ShowToast(r);
}

void TAdvSmoothMessageDialog::Close()
{
    if (!m_handle) return;
    const int h = m_handle;
    m_handle = 0;
    UIService()->CloseToast(h);
}

TAdvSmoothMessageDialog *ToastDialogOf(const TToastRequest &Request)
{
    return g_showing.Request == &Request ? g_showing.Dialog : nullptr;
}
