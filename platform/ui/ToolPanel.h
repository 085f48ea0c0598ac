// Docked tool panels: a tool panel (TAdvToolPanel) sits in a side tab (TAdvToolPanelTab) on the left or the right
// edge of a window. A locked panel is docked beside the window's work area at its open width, under a caption bar
// with a pin; an unlocked panel is rolled in to a narrow strip of the tab that shows its caption across, rolls
// out over the work area when the strip is clicked and rolls in again when the user works elsewhere (a click
// outside it, a screen activated). The pin locks and unlocks it; dragging its inner edge sets its open width.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

class TAdvToolPanelTab;

class CORVAN_UI_API TAdvToolPanel : public TWinControl {
public:
    explicit TAdvToolPanel(TComponent *AOwner);
    ~TAdvToolPanel() override;

    // The tab that holds the panel (its parent), or none.
    TAdvToolPanelTab *Tab() const;

    // Locked: docked beside the work area. Locking rolls the panel out; unlocking leaves it out (over the work
    // area) until it rolls in.
    bool Locked() const { return m_locked; }
    void SetLocked(bool v);
    // Rolled out: open, docked while locked, else over the work area beside its tab's strip.
    bool RolledOut() const { return m_rolledOut; }
    void RollOut();
    // Rolls the panel in to its tab's strip; a locked panel stays out.
    void RollIn();
    // The width of the open panel (at least MinOpenWidth).
    int OpenWidth() const { return m_openWidth; }
    void SetOpenWidth(int w);
    static constexpr int MinOpenWidth = 60;
    // Whether the panel may float off its tab (kept for the layout the window saves; this client always docks).
    bool Docking() const { return m_docking; }
    void SetDocking(bool v) { m_docking = v; }

    TNotifyEvent OnLock;
    TNotifyEvent OnUnlock;
    TNotifyEvent OnRollOut;
    TNotifyEvent OnRollIn;

    void SetParent(TWinControl *parent) override;

protected:
    void VisibleChanged() override;

private:
    void fire(const TNotifyEvent &e);
    bool m_locked = false;
    bool m_rolledOut = false;
    bool m_docking = false;
    int m_openWidth = 200;
};

enum TToolPanelTabPosition { ppLeft, ppRight };

class CORVAN_UI_API TAdvToolPanelTab : public TWinControl {
public:
    explicit TAdvToolPanelTab(TComponent *AOwner);
    ~TAdvToolPanelTab() override;

    // The edge the tab sits on (its alignment: left or right).
    TToolPanelTabPosition Position() const { return m_position; }
    void SetPosition(TToolPanelTabPosition p);

    int PanelCount() const;
    TAdvToolPanel *Panels(int index) const;
    // The panel locked in this tab, else none.
    TAdvToolPanel *LockedPanel() const;
    // Puts the panel into this tab (its parent becomes the tab) or takes it out (no parent).
    void InsertPanel(TAdvToolPanel *panel);
    void RemovePanel(TAdvToolPanel *panel);

    // The strip of the rolled-in panels' captions along the edge.
    static constexpr int StripWidth = 24;
    bool HasStrip() const;
    // Width of the tab: the strip while a panel is unlocked, and the locked panel's open width.
    void UpdateWidth();

private:
    TToolPanelTabPosition m_position = ppLeft;
};
