/*
 * Passes the model's change notices on to the control's own events, adding a Changed call when the
 * selection moves.
 */
#include "platform/ui/RichTextEdit.h"

TRichTextEdit::TRichTextEdit(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetTabStop(true);
    m_model.OnChange = [this] {
        if (!OnChange) return;
        TDispatchGuard g(this);
        OnChange(this);
    };
    m_model.OnSelectionChange = [this] {
        Changed(pcSelection);
        if (!OnSelectionChange) return;
        TDispatchGuard g(this);
        OnSelectionChange(this);
    };
}

TRichTextEdit::~TRichTextEdit()
{
    // The renderer's widget shows the model's document: it goes before the model does.
    BeginDestroy();
    // The handlers capture this, so no later notice may reach a control that is being destroyed.
    m_model.OnChange = nullptr;
    m_model.OnSelectionChange = nullptr;
}

void TRichTextEdit::SetReadOnly(bool v)
{
    if (m_readOnly == v) return;
    m_readOnly = v;
    Changed(pcReadOnly);
}

bool TRichTextEdit::WantsKey(Word key, TShiftState) const
{
    return key == 13;
}
