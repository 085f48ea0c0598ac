/*
 * Works out the sizes behind scroll boxes, collapsing panels and splitters, and loads image bytes.
 * Sizes are computed from the children or siblings at each call, not cached. The panel and the
 * splitter change their state first and raise their events afterwards, under a dispatch guard, so
 * handlers see the finished layout.
 */
#include "platform/ui/ExtCtrls.h"

#include <algorithm>

#include <QtCore/QFile>

TCustomPanel::TCustomPanel(TComponent *AOwner) : TCustomControl(AOwner) {}

TScrollBox::TScrollBox(TComponent *AOwner) : TWinControl(AOwner) {}

int TScrollBox::ContentHeight() const
{
    int bottom = 0, top = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        if (!c->Visible()) continue;
        // Top-aligned heights are also summed, so a stack counts in full even if its Top values do
        // not show it yet: two children of height 30, both at Top 0, give 60.
        if (c->Align() == alTop) top += c->Height();
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    return std::max(bottom, top);
}

int TScrollBox::ContentWidth() const
{
    int right = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        if (c->Visible() && c->Align() != alTop && c->Align() != alBottom && c->Align() != alClient)
            right = std::max(right, c->Left() + c->Width());
    }
    return right;
}

TAdvPanel::TAdvPanel(TComponent *AOwner) : TCustomPanel(AOwner), m_captionFont(this) {}

void TAdvPanel::SetCollapsed(bool v)
{
    if (m_collapsed == v) return;
    if (v) {
        // The size must be saved before the resize below replaces it; expanding restores from
        // these two fields.
        m_fullWidth = Width();
        m_fullHeight = Height();
        m_collapsed = true;
        // Collapsed to the caption bar: across the panel's alignment.
        if (Align() == alLeft || Align() == alRight)
            SetWidth(m_captionHeight);
        else
            SetHeight(m_captionHeight);
        Changed(pcCollapsed);
        TDispatchGuard g(this);
        OnMinimize(this);
    } else {
        m_collapsed = false;
        SetBounds(Left(), Top(), m_fullWidth, m_fullHeight);
        Changed(pcCollapsed);
        TDispatchGuard g(this);
        OnMaximize(this);
    }
}

void TAdvPanel::SetFullWidth(int w)
{
    if (m_collapsed)
        m_fullWidth = w;
    else
        SetWidth(w);
}

void TAdvPanel::CaptionClick()
{
    TDispatchGuard g(this);
    OnCaptionClick(this);
}

TSplitter::TSplitter(TComponent *AOwner) : TGraphicControl(AOwner)
{
    SetAlign(alLeft);
}

TControl *TSplitter::ResizeControl() const
{
    TWinControl *p = Parent();
    if (!p) return nullptr;
    TControl *found = nullptr;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl *c = p->Controls(i);
        // Only siblings before the splitter count, and the last match wins, which makes it the
        // nearest one.
        if (c == this) break;
        if (c->Align() == Align() && c->Visible()) found = c;
    }
    return found;
}

void TSplitter::Drag(int delta)
{
    TControl *c = ResizeControl();
    if (!c) return;
    TDispatchGuard g(this);
    switch (Align()) {
    case alLeft:
        c->SetWidth(qMax(m_minSize, c->Width() + delta));
        break;
    case alRight:
        // The control lies to the right, so a positive delta narrows it: width 100, delta 80 and
        // minimum 30 give max(30, 20) = 30.
        c->SetWidth(qMax(m_minSize, c->Width() - delta));
        break;
    case alTop:
        c->SetHeight(qMax(m_minSize, c->Height() + delta));
        break;
    case alBottom:
        c->SetHeight(qMax(m_minSize, c->Height() - delta));
        break;
    default:
        return;
    }
    OnMoved(this);
}

void TImage::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    // Thrown before any field changes, so a failed open keeps the previous picture.
    if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    m_data = f.readAll();
    m_file = fileName;
    Changed(pcImage);
}
