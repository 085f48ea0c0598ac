/*
 * Keeps a docking tab as wide as the panels in it need. Panels are found by walking the tab's
 * child controls, so the parent link is the only record of which tab holds a panel. A change of a
 * panel's lock, open width, parent or visibility leads to the tab's UpdateWidth, which derives the
 * width afresh. Rolling in or out does not, because the width depends on locked and visible panels
 * alone.
 */
#include "platform/ui/ToolPanel.h"

#include <algorithm>

// ---- panel --------------------------------------------------------------------------------------------------

TAdvToolPanel::TAdvToolPanel(TComponent *AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, m_openWidth, 300);
}

TAdvToolPanel::~TAdvToolPanel()
{
    // The tab gives up the place the panel took.
    if (TAdvToolPanelTab *tab = Tab(); tab && !tab->Destroying()) {
        SetParent(nullptr);
        tab->UpdateWidth();
    }
}

TAdvToolPanelTab *TAdvToolPanel::Tab() const
{
    return dynamic_cast<TAdvToolPanelTab *>(Parent());
}

void TAdvToolPanel::fire(const TNotifyEvent &e)
{
    if (e) e(this);
}

void TAdvToolPanel::SetLocked(bool v)
{
    if (m_locked == v) return;
    m_locked = v;
    // Read before the flag is set below: locking a rolled-in panel fires OnRollOut and then
    // OnLock, locking one already out fires OnLock alone. Handlers run last, so they see the new
    // state and width.
    const bool rolledOutNow = v && !m_rolledOut;
    if (v) m_rolledOut = true;
    Changed(pcState);
    if (TAdvToolPanelTab *tab = Tab()) tab->UpdateWidth();
    if (rolledOutNow) fire(OnRollOut);
    fire(v ? OnLock : OnUnlock);
}

void TAdvToolPanel::RollOut()
{
    if (m_rolledOut) return;
    m_rolledOut = true;
    Changed(pcState);
    fire(OnRollOut);
}

void TAdvToolPanel::RollIn()
{
    if (!m_rolledOut || m_locked) return;
    m_rolledOut = false;
    Changed(pcState);
    fire(OnRollIn);
}

void TAdvToolPanel::SetOpenWidth(int w)
{
    // Clamped before the comparison, so asking for 40 while the width is 60 changes nothing.
    w = std::max(MinOpenWidth, w);
    if (m_openWidth == w) return;
    m_openWidth = w;
    SetBounds(Left(), Top(), w, Height());
    Changed(pcLayout);
    if (TAdvToolPanelTab *tab = Tab()) tab->UpdateWidth();
}

void TAdvToolPanel::SetParent(TWinControl *parent)
{
    // Taken before the base call changes the parent, so that a move between two tabs updates both.
    TAdvToolPanelTab *before = Tab();
    // The tab places the panel itself.
    if (dynamic_cast<TAdvToolPanelTab *>(parent)) SetAlign(alNone);
    TWinControl::SetParent(parent);
    if (before && before != parent && !before->Destroying()) before->UpdateWidth();
    if (TAdvToolPanelTab *tab = Tab()) tab->UpdateWidth();
}

void TAdvToolPanel::VisibleChanged()
{
    if (TAdvToolPanelTab *tab = Tab()) tab->UpdateWidth();
}

// ---- tab ----------------------------------------------------------------------------------------------------

TAdvToolPanelTab::TAdvToolPanelTab(TComponent *AOwner) : TWinControl(AOwner)
{
    SetAlign(alLeft);
    SetWidth(0);
}

TAdvToolPanelTab::~TAdvToolPanelTab() = default;

void TAdvToolPanelTab::SetPosition(TToolPanelTabPosition p)
{
    m_position = p;
    SetAlign(p == ppRight ? alRight : alLeft);
    Changed(pcLayout);
}

int TAdvToolPanelTab::PanelCount() const
{
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TAdvToolPanel *>(Controls(i))) ++n;
    return n;
}

TAdvToolPanel *TAdvToolPanelTab::Panels(int index) const
{
    // The index drops only at tool panels, so other child controls don't count; a negative or too
    // large index gives nullptr.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto *p = dynamic_cast<TAdvToolPanel *>(Controls(i)); p && index-- == 0) return p;
    return nullptr;
}

TAdvToolPanel *TAdvToolPanelTab::LockedPanel() const
{
    for (int i = 0; i < PanelCount(); ++i)
        if (Panels(i)->Locked() && Panels(i)->Visible()) return Panels(i);
    return nullptr;
}

bool TAdvToolPanelTab::HasStrip() const
{
    for (int i = 0; i < PanelCount(); ++i)
        if (!Panels(i)->Locked() && Panels(i)->Visible()) return true;
    return false;
}

void TAdvToolPanelTab::InsertPanel(TAdvToolPanel *panel)
{
    if (panel) panel->SetParent(this);
}

void TAdvToolPanelTab::RemovePanel(TAdvToolPanel *panel)
{
    if (panel && panel->Parent() == this) panel->SetParent(nullptr);
}

void TAdvToolPanelTab::UpdateWidth()
{
    // An unlocked visible panel beside one locked at 200 gives 24 + 200 = 224; with no visible
    // panel the tab shrinks to 0.
    int w = HasStrip() ? StripWidth : 0;
    if (TAdvToolPanel *locked = LockedPanel()) w += locked->OpenWidth();
    if (w != Width()) SetWidth(w);
    Changed(pcState);
}
