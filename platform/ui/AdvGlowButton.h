// The pack's glow button: a push button (caption, default/cancel, modal result, pop-up menu) with its own
// appearance, an optional picture, rounded corners and a border. A button linked to an action shows the action's
// checked state: pressed while it is checked.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QByteArray>

class CORVAN_UI_API TGlowButtonAppearance {
public:
    // The caption uses the system font instead of the button's own.
    bool SystemFont() const { return m_systemFont; }
    void SetSystemFont(bool v) { m_systemFont = v; }

private:
    bool m_systemFont = true;
};

class CORVAN_UI_API TAdvGlowButton : public TButton {
public:
    using TButton::TButton;
    TGlowButtonAppearance *Appearance() { return &m_appearance; }
    // The action's caption, hint, enabled and visible state (the control's), and its checked state shown.
    void ActionChanged() override
    {
        TButton::ActionChanged();
        Changed(pcState);
    }
    // The linked action is checked.
    bool ActionChecked() const
    {
        const auto *a = dynamic_cast<const TCustomAction *>(Action());
        return a && a->Checked();
    }
    bool Rounded() const { return m_rounded; }
    void SetRounded(bool v)
    {
        m_rounded = v;
        Changed(pcState);
    }
    // bsNone or bsSingle.
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle b)
    {
        m_borderStyle = b;
        Changed(pcState);
    }
    // The picture beside the caption: the bytes of an image file (empty: none).
    const QByteArray &PictureData() const { return m_picture; }
    void SetPictureData(const QByteArray &d)
    {
        m_picture = d;
        Changed(pcImage);
    }

private:
    TGlowButtonAppearance m_appearance;
    QByteArray m_picture;
    bool m_rounded = true;
    TBorderStyle m_borderStyle = bsSingle;
};
